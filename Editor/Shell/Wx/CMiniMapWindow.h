// The MiniMap View window (147): a small modeless window floating over the frame that shows the
// minimap's picture as a bitmap stretched to its client area, bars included, and moves the 3D
// view's camera where the designer clicks or drags. Its logic is MiniMapWindowCore; the close
// box clears the document's Show MiniMap View flag, which unchecks the menu command.
#pragma once

#include "CToolWindow.h"
#include "MiniMapWindowCore.h"

#include <wx/bitmap.h>

class CWedDoc;
class RasterViewCore;

class CMiniMapWindow final : public CToolWindow
{
public:
	static constexpr int ClientSide = 200;

	CMiniMapWindow(wxWindow* parent, CWedDoc& document, RasterViewCore& view);

	// The document's world pictured afresh (a new or opened world).
	void AttachDocument();
	// The document's notice: a new world attached, the same one drawn again while shown.
	void Refresh();
	// The picture drawn again (the frame's rebuild after Undo, Redo and showing the window).
	void UpdateImage();
	// Gives the renderer's textures back before the engine goes.
	void ReleasePicture();

	MiniMapWindowCore& GetCore() { return m_core; }

private:
	void ShowPicture();
	void MoveViewTo(const wxPoint& point);
	void OnPaint(wxPaintEvent& event);
	void OnLeftDown(wxMouseEvent& event);
	void OnLeftUp(wxMouseEvent& event);
	void OnMotion(wxMouseEvent& event);
	void OnCaptureLost(wxMouseCaptureLostEvent& event);
	void OnMove(wxMoveEvent& event);
	void OnClose(wxCloseEvent& event);

	CWedDoc& m_document;
	RasterViewCore& m_view;
	MiniMapWindowCore m_core;
	wxBitmap m_picture;
};
