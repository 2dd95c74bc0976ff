// The Object and Effect View window (343): a small modeless window floating over the frame that
// shows the unit, building, object or effect the object panel chose, turning slowly, as a
// bitmap drawn into a render target, with its background colour, zoom and tilt. Its logic is
// PreviewWindowCore; the close box clears the document's flag, which unchecks command 344.
#pragma once

#include "CToolWindow.h"
#include "PreviewWindowCore.h"

#include <wx/bitmap.h>
#include <wx/timer.h>

class CWedDoc;
class L_MFC_ColorStatic;
class L_String;
class RasterViewCore;
class wxSlider;

class CPreviewWindow final : public CToolWindow
{
public:
	// The controls' ids.
	static constexpr int PreviewAreaId = 1655;
	static constexpr int BackgroundId = 1656;
	static constexpr int ZoomId = 1657;
	static constexpr int TiltId = 1658;

	CPreviewWindow(wxWindow* parent, RasterViewCore& view, PreviewWindowCore::Clock clock = PreviewWindowCore::Clock());
	~CPreviewWindow() override;

	// The document it follows: tilt 0, its repaint timer started, the effects' queue made again.
	void Attach(CWedDoc& document);
	// What the object panel feeds it.
	void SetZoomRange(float minimum, float maximum);
	void SetZoom(float zoom);
	void SetTiltRange(int32_t maximum);
	void SetTilt(float tilt);
	void SetItemName(const L_String& name);
	void SetBackgroundColor(L_Color color);
	// Screen position, kept as "PreviewWindowX" and "PreviewWindowY".
	void MoveTo(int x, int y) { Move(x, y); }
	int GetLeft() const { return GetPosition().x; }
	int GetTop() const { return GetPosition().y; }
	// Gives the render target back before the engine goes.
	void ReleasePicture();

	PreviewWindowCore& GetCore() { return m_core; }

private:
	void SyncTrackbars();
	void OnTimer(wxTimerEvent& event);
	void OnPaintArea(wxPaintEvent& event);
	void OnSlider(wxCommandEvent& event);
	void OnBackground(wxCommandEvent& event);
	void OnMove(wxMoveEvent& event);
	void OnClose(wxCloseEvent& event);

	RasterViewCore& m_view;
	PreviewWindowCore m_core;
	wxWindow* m_area = nullptr;
	L_MFC_ColorStatic* m_background = nullptr;
	wxSlider* m_zoom = nullptr;
	wxSlider* m_tilt = nullptr;
	wxTimer m_timer;
	wxBitmap m_picture;
};
