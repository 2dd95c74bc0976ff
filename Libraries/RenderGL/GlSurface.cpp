#include "GlSurface.h"

#include "GlTexture.h"

#include <epoxy/gl.h>

namespace
{
// Bumped for every depth-stencil buffer made. GL reuses the names of deleted buffers, and a
// framebuffer that is not bound keeps a deleted buffer attached, so a colour surface compares
// generations, not names, before it trusts its attachment.
uint32_t g_depthGeneration = 0;
}

GlSurface::GlSurface(GlTextureStorage* owner, uint32_t face, uint32_t level, const D3DSURFACE_DESC& desc)
	: m_owner(owner), m_face(face), m_level(level), m_desc(desc)
{
}

GlSurface::GlSurface(GlDevice&, const D3DSURFACE_DESC& desc)
	: m_desc(desc)
{
	// Every depth format is held with a stencil: one buffer serves every target and test.
	glCreateRenderbuffers(1, &m_renderbuffer);
	glNamedRenderbufferStorage(m_renderbuffer, GL_DEPTH24_STENCIL8, GLsizei(desc.Width), GLsizei(desc.Height));
	m_depthGeneration = ++g_depthGeneration;
}

GlSurface::~GlSurface()
{
	if (m_framebuffer != 0)
		glDeleteFramebuffers(1, &m_framebuffer);
	if (m_renderbuffer != 0)
		glDeleteRenderbuffers(1, &m_renderbuffer);
}

void GlSurface::Orphan()
{
	if (m_framebuffer != 0)
		glDeleteFramebuffers(1, &m_framebuffer);
	m_framebuffer = 0;
	m_owner = nullptr;
}

HRESULT GlSurface::GetDesc(D3DSURFACE_DESC* desc)
{
	if (desc == nullptr)
		return D3DERR_INVALIDCALL;
	*desc = m_desc;
	return D3D_OK;
}

HRESULT GlSurface::LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags)
{
	if (m_owner == nullptr)
		return D3DERR_INVALIDCALL; // depth buffers are not lockable
	return m_owner->Lock(m_face, m_level, locked, rect, flags);
}

HRESULT GlSurface::UnlockRect()
{
	if (m_owner == nullptr)
		return D3DERR_INVALIDCALL;
	return m_owner->Unlock(m_face, m_level);
}

uint32_t GlSurface::BindFramebuffer(const GlSurface* depthStencil)
{
	if (m_owner == nullptr)
		return 0;
	if (m_framebuffer == 0)
	{
		glCreateFramebuffers(1, &m_framebuffer);
		if (m_owner->FaceCount() == 6)
			glNamedFramebufferTextureLayer(m_framebuffer, GL_COLOR_ATTACHMENT0, m_owner->Name(), GLint(m_level), GLint(m_face));
		else
			glNamedFramebufferTexture(m_framebuffer, GL_COLOR_ATTACHMENT0, m_owner->Name(), GLint(m_level));
		m_attachedDepth = 0;
	}
	const uint32_t generation = depthStencil != nullptr ? depthStencil->m_depthGeneration : 0;
	if (m_attachedDepth != generation)
	{
		glNamedFramebufferRenderbuffer(m_framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
			depthStencil != nullptr ? depthStencil->m_renderbuffer : 0);
		m_attachedDepth = generation;
	}
	glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
	return m_framebuffer;
}
