// A surface of the OpenGL device: a level (and face) of a texture, which the texture owns, or a
// depth-stencil buffer of its own. A colour surface makes its framebuffer the first time it is
// a render target; whatever depth-stencil the device holds is attached when it is bound.
#pragma once

#include "RenderDevice.h"

class GlDevice;
class GlTextureStorage;

class GlSurface final : public RenderSurface
{
public:
	GlSurface(GlTextureStorage* owner, uint32_t face, uint32_t level, const D3DSURFACE_DESC& desc);
	GlSurface(GlDevice& device, const D3DSURFACE_DESC& desc);
	~GlSurface() override;

	// RenderSurface.
	HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
	HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override;
	HRESULT UnlockRect() override;

	const D3DSURFACE_DESC& Desc() const { return m_desc; }
	bool IsDepthStencil() const { return m_owner == nullptr; }
	uint32_t Renderbuffer() const { return m_renderbuffer; }
	GlTextureStorage* Owner() const { return m_owner; }
	uint32_t Face() const { return m_face; }
	uint32_t Level() const { return m_level; }
	// Binds the framebuffer drawing into this colour surface, with depthStencil (null: none)
	// attached, and returns it.
	uint32_t BindFramebuffer(const GlSurface* depthStencil);
	// The owning texture is going; the surface stays valid as an empty shell.
	void Orphan();

private:
	GlTextureStorage* m_owner = nullptr;
	uint32_t m_face = 0;
	uint32_t m_level = 0;
	D3DSURFACE_DESC m_desc;
	uint32_t m_renderbuffer = 0;
	uint32_t m_depthGeneration = 0; // of a depth-stencil buffer
	uint32_t m_framebuffer = 0;
	uint32_t m_attachedDepth = 0; // generation of the depth-stencil attached, 0 for none
};
