// A picture drawn with the device for a window that shows it as a bitmap instead of holding a
// GL canvas (the minimap, the object and effect preview): a render-target texture and a
// depth-stencil surface of the same size, made the device's target with a viewport over them
// for one drawing, then the target, depth buffer and viewport in force before put back.
#pragma once

#include "L_Rasterizer.h"
#include "L_ResourcePool.h"

#include <cstdint>
#include <vector>

class RenderSurface;

class OffscreenTarget
{
public:
	OffscreenTarget() = default;
	~OffscreenTarget() { Release(); }
	OffscreenTarget(const OffscreenTarget&) = delete;
	OffscreenTarget& operator=(const OffscreenTarget&) = delete;

	// The texture and depth surface at this size (kept when they have it already); false
	// without a device or when either cannot be made.
	bool Create(uint32_t width, uint32_t height);
	void Release();

	// Begin makes the target current (false, nothing changed, when it cannot); End puts the
	// swap chain or frame buffer, the depth buffer and the viewport of before back.
	bool Begin();
	void End();

	// The pixels drawn, 0xAARRGGBB rows from the top with the alpha made opaque; false (empty)
	// when they cannot be read.
	bool ReadPixels(std::vector<uint32_t>& pixels) const;

	HLTEXTURE GetTexture() const { return m_texture; }
	uint32_t GetWidth() const { return m_width; }
	uint32_t GetHeight() const { return m_height; }

private:
	HLTEXTURE m_texture = nullptr;
	RenderSurface* m_depth = nullptr;
	uint32_t m_width = 0, m_height = 0;
	// What Begin replaced.
	bool m_begun = false;
	HLSWAPCHAIN m_swapChain = nullptr;
	L_Viewport m_viewport;
};

// Locked 32-bit rows (pitch bytes apart) as 0xFFRRGGBB pixels, rows from the top.
void CopyOpaquePixels(const void* bits, int32_t pitch, uint32_t width, uint32_t height, std::vector<uint32_t>& pixels);
