/*
 * Draws into a texture with the shared device and reads the result back as pixels. Create makes
 * the texture and its depth surface, Begin saves the device state and redirects drawing to them,
 * and End restores that state. Begin and End must be paired around each drawing, because the
 * rasterizer's target, depth buffer and viewport are shared with the other views.
 */
#include "OffscreenTarget.h"

#include "L_Texture.h"
#include "L_TextureManager.h"

#include <cstring>

bool OffscreenTarget::Create(uint32_t width, uint32_t height)
{
	if (m_texture != nullptr && m_width == width && m_height == height)
		return true;
	// Also sets the size to 0, so a failed Create leaves an empty object that the next call tries
	// to build again.
	Release();
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr || width == 0 || height == 0)
		return false;
	m_texture = L_TextureManager::CreateTexture(width, height, D3DFMT_X8R8G8B8, true);
	// The device's own depth buffer is the size of the 3D view, which may be smaller than the
	// picture: the picture gets one of its own size.
	if (m_texture == nullptr || FAILED(device->CreateDepthStencilSurface(width, height, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true, &m_depth)))
	{
		// The texture may exist while the depth surface failed; Release copes with either one
		// missing.
		Release();
		return false;
	}
	m_width = width;
	m_height = height;
	return true;
}

void OffscreenTarget::Release()
{
	// A drawing still open is ended first, so the device is not left pointing at a texture and
	// depth surface about to be released.
	if (m_begun)
		End();
	if (m_depth != nullptr)
		m_depth->Release();
	m_depth = nullptr;
	if (m_texture != nullptr)
		L_TextureManager::ReleaseTexture(m_texture);
	m_texture = nullptr;
	m_width = m_height = 0;
}

bool OffscreenTarget::Begin()
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (m_begun || m_texture == nullptr || device == nullptr)
		return false;
	// Saved before the target changes, since End can only put back what was read here.
	m_swapChain = L_Rasterizer::GetSwapChain();
	m_viewport = L_Rasterizer::GetViewport();
	if (!L_Rasterizer::SetRenderTarget(m_texture))
	{
		// End runs although m_begun is still false, to undo whatever the failed switch may have
		// changed.
		End();
		return false;
	}
	m_begun = true;
	device->SetDepthStencilSurface(m_depth);
	L_Viewport whole;
	whole.X = whole.Y = 0;
	whole.Width = m_width;
	whole.Height = m_height;
	L_Rasterizer::SetViewport(whole);
	return true;
}

void OffscreenTarget::End()
{
	m_begun = false;
	// The swap chain's target first: it also gives the depth buffer back.
	if (m_swapChain == nullptr || !L_Rasterizer::SetSwapChain(m_swapChain))
		L_Rasterizer::RestoreRenderTarget();
	L_Rasterizer::RestoreZBuffer();
	L_Rasterizer::SetViewport(m_viewport);
}

bool OffscreenTarget::ReadPixels(std::vector<uint32_t>& pixels) const
{
	pixels.clear();
	const L_Texture* texture = L_TextureManager::GetObject(m_texture);
	RenderSurface* surface = nullptr;
	if (L_Rasterizer::GetDevice() == nullptr || texture == nullptr || texture->texture == nullptr || FAILED(texture->texture->GetSurfaceLevel(0, &surface)))
		return false;
	// A render target's lock reads it back from the device.
	D3DLOCKED_RECT locked{};
	const bool read = SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
	if (read)
	{
		CopyOpaquePixels(locked.pBits, locked.Pitch, m_width, m_height, pixels);
		surface->UnlockRect();
	}
	// GetSurfaceLevel added a reference, which is given back whether or not the lock succeeded.
	surface->Release();
	return read;
}

void CopyOpaquePixels(const void* bits, int32_t pitch, uint32_t width, uint32_t height, std::vector<uint32_t>& pixels)
{
	pixels.resize(size_t(width) * height);
	for (uint32_t row = 0; row < height; ++row)
	{
		// Rows are stepped by pitch, not by width: with 100 pixels and a pitch of 512, row 2
		// starts at byte 1024, not 800.
		const uint8_t* source = static_cast<const uint8_t*>(bits) + size_t(row) * uint32_t(pitch);
		for (uint32_t column = 0; column < width; ++column)
		{
			uint32_t pixel = 0;
			std::memcpy(&pixel, source + size_t(column) * 4, 4);
			// The top byte of an X8R8G8B8 pixel carries no defined alpha, so it is forced:
			// 0x00123456 becomes 0xFF123456.
			pixels[size_t(row) * width + column] = pixel | 0xFF000000u;
		}
	}
}
