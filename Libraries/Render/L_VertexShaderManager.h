// The vertex-shader slots: 11 precompiled programs created into slots 1 to 11 when the device
// supports their version, and the selection of one slot (0 for none, the fixed pipeline).
#pragma once

#include "L_Color.h"
#include "L_Matrix.h"
#include "RenderDevice.h"

class L_VertexShaderManager
{
public:
	static constexpr uint32_t SlotCount = 12;
	static constexpr uint32_t ReflectionSlot = 2;

	// True for a version the engine knows (1.1, 2.0, 3.0) that the device reaches.
	static bool CheckVersion(float version);
	static void Init();
	static void Kill();
	static void LoadVertexShader(uint32_t slot, const D3DVERTEXELEMENT9* elements, const uint32_t* tokens);
	static void SetD3DVertexShader(uint32_t slot);
	static void ClearVertexShader() { SetD3DVertexShader(0); }
	static void SelectReflectionShader() { SetD3DVertexShader(ReflectionSlot); }
	static void SetConstant(uint32_t startRegister, const L_Matrix& matrix); // four registers, as stored
	static void SetConstant(uint32_t startRegister, const L_Vector& vector); // x, y, z, 1
	static bool HasSlot(uint32_t slot);
	static void ForgetSelection(); // after a device reset
};
