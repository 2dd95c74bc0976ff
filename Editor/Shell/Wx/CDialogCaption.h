// A dialog's caption drawn in its own client area, for a dialog the window manager shows bare:
// the title and a close box. A drag on it moves the dialog, the close box closes it, and a
// double click is the dialog's to answer (Brush Options rolls up to its caption). The window
// manager's caption could not tell the dialog of a double click, and without a window manager
// there is none; this one behaves the same with or without.
#pragma once

#include <wx/window.h>

#include <functional>

class wxDialog;

class CDialogCaption final : public wxWindow
{
public:
	CDialogCaption(wxDialog* dialog, const wxString& title);

	void SetDoubleClickCallback(std::function<void()> callback) { m_doubleClicked = std::move(callback); }
	wxRect GetCloseBox() const; // in the caption's client coordinates

private:
	void OnPaint(wxPaintEvent& event);
	void OnLeftDown(wxMouseEvent& event);
	void OnMotion(wxMouseEvent& event);
	void OnLeftUp(wxMouseEvent& event);
	void OnDoubleClick(wxMouseEvent& event);
	void OnCaptureLost(wxMouseCaptureLostEvent& event);
	void EndDrag();

	wxDialog* m_dialog;
	wxString m_title;
	std::function<void()> m_doubleClicked;
	bool m_dragging = false;
	wxPoint m_grab; // the pointer's offset from the dialog's corner while it drags
	bool m_closePressed = false;
};
