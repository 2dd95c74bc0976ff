// The OpenGL hook of the editor: one wxGLContext (4.5 compatibility profile) shared by every
// canvas the editor registers. Windows are the handles the editor gives the rasterizer; a
// present makes the context current on the window's canvas and swaps its buffers.
#pragma once

#include "GlContextHook.h"

#include <map>

class wxGLCanvas;
class wxGLContext;
class wxGLContextAttrs;

class WxGlCanvasContext final : public GlContextHook
{
public:
	// The context is made for the first canvas, which must be shown (realised) already.
	explicit WxGlCanvasContext(wxGLCanvas& firstCanvas);
	~WxGlCanvasContext() override;

	bool IsOk() const { return m_context != nullptr; }
	// What the context is asked for: OpenGL 4.5 with the compatibility profile, rendered
	// directly, RGBA. The attributes' window-system flags are plain members that only
	// PlatformDefaults sets; left as they were, a zero byte asks the X server for an indirect
	// context, which servers without indirect GLX (Xvfb, Xorg since 1.20) refuse with BadValue.
	static void RequestAttributes(wxGLContextAttrs& attributes);
	// Canvases are known by the window handle the rasterizer is given for them.
	void AddCanvas(WindowHandle window, wxGLCanvas* canvas);
	void RemoveCanvas(WindowHandle window);

	// GlContextHook.
	bool MakeCurrent() override;
	bool GetDrawableSize(WindowHandle window, uint32_t& width, uint32_t& height) override;
	bool BeginPresent(WindowHandle window, uint32_t& framebuffer) override;
	void EndPresent(WindowHandle window) override;

private:
	WxGlCanvasContext(const WxGlCanvasContext&) = delete;
	WxGlCanvasContext& operator=(const WxGlCanvasContext&) = delete;

	wxGLCanvas* Find(WindowHandle window) const;

	wxGLCanvas* m_home;
	wxGLContext* m_context = nullptr;
	wxGLCanvas* m_current = nullptr;
	std::map<WindowHandle, wxGLCanvas*> m_canvases;
};
