// The pixel-shader slots: 11 precompiled programs in slots 1 to 11, selected by materials.
#pragma once

#include "RenderDevice.h"

class L_PixelShaderManager
{
public:
	static constexpr uint32_t SlotCount = 12;

	// True for a version the engine knows (1.1 to 1.4, 2.0, 3.0) that the device reaches.
	static bool CheckVersion(float version);
	static void Init();
	static void Kill();
	static void LoadPixelShader(uint32_t slot, const uint32_t* tokens);
	static void SetD3DPixelShader(uint32_t slot);
	static void SelectPixelShader(uint32_t slot);
	static void ClearPixelShader();
	static bool HasSlot(uint32_t slot);
	static void ForgetSelection(); // after a device reset
};
