// The window of the main frame that last had the keyboard focus, and the focus given back to it
// when something took it away. A progress dialog disables the frame's windows while New, Open or
// Save runs, and GTK forgets a focused window that is disabled: once the dialog went, no window
// of the frame had the keys (after a Save As chosen from the keyboard, F-keys and arrows did
// nothing until the pointer moved). The focus noted is the last one inside the frame, not the
// focus at the dialog's start, which a file dialog that has just closed may leave nowhere.
#pragma once

#include <type_traits> // the toolkit's weak reference uses it without including it
#include <wx/weakref.h>
#include <wx/window.h>

class wxActivateEvent;
class wxTopLevelWindow;

class FocusReturn
{
public:
	explicit FocusReturn(wxTopLevelWindow& frame);
	~FocusReturn();
	FocusReturn(const FocusReturn&) = delete;
	FocusReturn& operator=(const FocusReturn&) = delete;

	// A window took the keyboard focus (the application's event filter sees every one): kept
	// when it is a window of the frame, not of a dialog or a floating window.
	void Note(wxWindow* focused);

	// The focus given back to the window that had it last: at once while the frame is the active
	// window, else when it is active again (given to a window of an inactive frame, the toolkit
	// would raise the frame over its floating tool windows).
	void GiveBack();

private:
	void OnActivate(wxActivateEvent& event);

	wxTopLevelWindow& m_frame;
	wxWeakRef<wxWindow> m_last; // null once destroyed
	bool m_waiting = false; // for the frame's activation
};
