/*
 * Shares one OpenGL context among the canvases registered by window handle, remembering in
 * m_current the one it was last made current on. Drawing needs only MakeCurrent, which keeps that
 * canvas; a present goes through BeginPresent, which moves the context to the window's canvas, and
 * then EndPresent, which swaps it. Canvases are not owned, so RemoveCanvas must come before a
 * canvas is destroyed.
 */
#include "WxGlCanvasContext.h"

#include <wx/glcanvas.h>

#include <algorithm>

WxGlCanvasContext::WxGlCanvasContext(wxGLCanvas& firstCanvas)
	: m_home(&firstCanvas)
{
	wxGLContextAttrs attributes;
	RequestAttributes(attributes);
	wxGLContext* context = new wxGLContext(&firstCanvas, nullptr, &attributes);
	if (!context->IsOK())
	{
		// m_context stays null, which makes IsOk, MakeCurrent and BeginPresent all report false.
		delete context;
		return;
	}
	m_context = context;
}

void WxGlCanvasContext::RequestAttributes(wxGLContextAttrs& attributes)
{
	// Empties lists filled earlier, so that the new attributes do not follow old ones.
	attributes.Reset();
	attributes.PlatformDefaults().CompatibilityProfile().OGLVersion(4, 5).EndList();
}

WxGlCanvasContext::~WxGlCanvasContext()
{
	delete m_context;
}

void WxGlCanvasContext::AddCanvas(WindowHandle window, wxGLCanvas* canvas)
{
	m_canvases[window] = canvas;
}

void WxGlCanvasContext::RemoveCanvas(WindowHandle window)
{
	auto found = m_canvases.find(window);
	if (found == m_canvases.end())
		return;
	// Forgetting it makes the next MakeCurrent choose another canvas.
	if (found->second == m_current)
		m_current = nullptr;
	if (found->second == m_home)
		m_home = nullptr;
	m_canvases.erase(found);
}

wxGLCanvas* WxGlCanvasContext::Find(WindowHandle window) const
{
	auto found = m_canvases.find(window);
	return found != m_canvases.end() ? found->second : nullptr;
}

bool WxGlCanvasContext::MakeCurrent()
{
	if (m_context == nullptr)
		return false;
	// The device draws into its own framebuffers: any canvas will do as the drawable.
	if (m_current != nullptr)
		return true;
	wxGLCanvas* canvas = m_home != nullptr ? m_home : (m_canvases.empty() ? nullptr : m_canvases.begin()->second);
	if (canvas == nullptr || !m_context->SetCurrent(*canvas))
		return false;
	m_current = canvas;
	return true;
}

bool WxGlCanvasContext::GetDrawableSize(WindowHandle window, uint32_t& width, uint32_t& height)
{
	wxGLCanvas* canvas = Find(window);
	if (canvas == nullptr)
		return false;
	// Client size scaled to pixels: 100 at a factor of 1.5 gives 150.
	const wxSize size = canvas->GetClientSize() * canvas->GetContentScaleFactor();
	// An empty canvas still reports 1 x 1.
	width = uint32_t(std::max(size.x, 1));
	height = uint32_t(std::max(size.y, 1));
	return true;
}

bool WxGlCanvasContext::BeginPresent(WindowHandle window, uint32_t& framebuffer)
{
	wxGLCanvas* canvas = Find(window);
	if (canvas == nullptr || m_context == nullptr || !m_context->SetCurrent(*canvas))
		return false;
	m_current = canvas;
	// Framebuffer 0 is the canvas's own.
	framebuffer = 0;
	return true;
}

void WxGlCanvasContext::EndPresent(WindowHandle window)
{
	if (wxGLCanvas* canvas = Find(window))
		canvas->SwapBuffers();
}
