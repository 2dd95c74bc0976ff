// The 3D view: the right-hand pane of the main frame, a GL canvas (24-bit depth, 8-bit stencil)
// whose first initial update starts the engine under it and whose end takes the engine down.
// It paints only when dirty, reacts to the update hints it knows and checks the device after
// the frame's size changes.
#pragma once

#include "UpdateHints.h"
#include "ViewCamera.h"
#include "ViewLife.h"

#include <wx/glcanvas.h>

#include <memory>

class CMainFrame;
class CWedDoc;
class PcmMixer;
class WxGlCanvasContext;

class CRasterView final : public wxGLCanvas, public HintReceiver
{
public:
	CRasterView(wxWindow* parent, CMainFrame& frame, UpdateHints& hints);
	~CRasterView() override;

	// The framework's initial update: the engine starts the first time; every call resets the
	// camera. Needs the canvas shown.
	void InitialUpdate(CWedDoc& document, PcmMixer* mixer);
	// The engine taken down; the document's history cleared without a new start.
	void Teardown();
	bool IsStarted() const { return m_life.IsStarted(); }
	WxGlCanvasContext* GetGlContext() const { return m_glContext.get(); }

	// State the frame and the tick use.
	void SuspendInput() { m_inputSuspended = true; }
	bool IsInputSuspended() const { return m_inputSuspended; }
	void MarkDirty() { m_dirty = true; }
	void InvalidateView(); // dirty, repainted without erasing
	bool IsActiveView() const { return m_activeView; }
	void SetActiveView(bool active) { m_activeView = active; }
	bool IsCursorOver() const;
	void CheckDeviceReset();
	void RunViewCommand(int32_t command);

	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override;

private:
	void OnPaint(wxPaintEvent& event);
	void OnSize(wxSizeEvent& event);
	void OnIdle(wxIdleEvent& event);
	void OnMouseMove(wxMouseEvent& event);
	void Render();
	void ResetCamera(bool keepCamera);

	CMainFrame& m_frame;
	UpdateHints& m_hints;
	CWedDoc* m_document = nullptr;
	ViewLife m_life;
	ViewCamera m_camera;
	std::unique_ptr<WxGlCanvasContext> m_glContext;
	bool m_dirty = true;
	bool m_rendering = false;
	bool m_inputSuspended = false;
	bool m_activeView = false;
	bool m_sizeChanged = false;
};
