// The 3D view: the right-hand pane of the main frame, a GL canvas (24-bit depth, 8-bit stencil)
// over the view's logic (RasterViewCore). It paints when the core is dirty, passes the wheel,
// double clicks, scroll messages and panel keys on, keeps the arrow keys (the camera's) from the
// window system's focus moves, takes the focus when the cursor comes over it, releases the keys
// it holds when it loses the focus and checks the device on every size
// change.
#pragma once

#include "RasterViewCore.h"
#include "ViewWindow.h"

#include <wx/glcanvas.h>

#include <memory>

class CMainFrame;
class CWedDoc;
class PcmMixer;
class TimerClock;
class UpdateHints;
class WxGlCanvasContext;

class CRasterView final : public wxGLCanvas, public ViewWindow
{
public:
	CRasterView(wxWindow* parent, CMainFrame& frame, UpdateHints& hints);
	~CRasterView() override;

	// The framework's initial update: the engine starts the first time; every call resets the
	// camera. Needs the canvas shown. With a sound clock of its own, the caller runs the
	// streaming ticks itself.
	void InitialUpdate(CWedDoc& document, PcmMixer* mixer, TimerClock* soundClock = nullptr);
	// The engine taken down; the document's history cleared without a new start.
	void Teardown();
	bool IsStarted() const { return m_core.IsStarted(); }
	WxGlCanvasContext* GetGlContext() const { return m_glContext.get(); }
	RasterViewCore& GetCore() { return m_core; }

	// State the frame and the tick use.
	void InvalidateView() { m_core.InvalidateView(); }
	bool IsCursorOver() const;
	void RunViewCommand(int32_t command) { m_core.RunViewCommand(command); }
	// The device checked when the size changed since the last call (the frame's ticks call it).
	void CheckSizeChange();

	// The keys the view reads on its input ticks, by the toolkit's key codes; Count for every
	// other key.
	static ViewKey ViewKeyOf(int keyCode);

	// ViewWindow.
	void GetClientSize(uint32_t& width, uint32_t& height) const override;
	bool HasKeyboardFocus() const override;
	bool IsInputHeldElsewhere() const override;
	void Invalidate(bool erase) override { Refresh(erase); }
	void SetStatusText(int pane, const char* text) override;
	void RunFrameCommand(int32_t command) override;

private:
	void OnPaint(wxPaintEvent& event);
	void OnSize(wxSizeEvent& event);
	void OnPointerOver(wxMouseEvent& event); // a move or the entry
	void OnMouseWheel(wxMouseEvent& event);
	void OnDoubleClick(wxMouseEvent& event);
	void OnScroll(wxScrollWinEvent& event);
	void OnKeyDown(wxKeyEvent& event);
	void OnKillFocus(wxFocusEvent& event);

	CMainFrame& m_frame;
	RasterViewCore m_core;
	std::unique_ptr<WxGlCanvasContext> m_glContext;
	bool m_sizeChanged = false;
};
