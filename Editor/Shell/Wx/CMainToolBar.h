// The main frame's tool bar: the eight tool modes, Animate and the selection toggle, with their
// tips. Shown or hidden by any means, it keeps the "Show Toolbar" switch in step with it. Its
// buttons' states are refreshed by the frame's picture tick: the toolkit refreshes them only in
// idle time, which the editor's timers may never leave it.
// The button under the pointer has its prompt (CommandPrompts) in the frame's status bar, as the
// toolkit's own tool bar gives it, until the pointer leaves it: the docking tool bar gives none
// by itself, only the tip.
#pragma once

#include <wx/aui/auibar.h>

class ShellCommands;
class wxFrame;

class CMainToolBar final : public wxAuiToolBar
{
public:
	static constexpr int ButtonWidth = 43;
	static constexpr int ButtonHeight = 42;
	static constexpr int ImageSize = 36;

	// The prompts go to the frame's status bar, wherever the tool bar is docked or floated.
	CMainToolBar(wxFrame* frame, ShellCommands& commands);

	// Every button checked and enabled as the frame's update handlers say now.
	void RefreshButtons() { DoIdleUpdate(); }

private:
	void OnShow(wxShowEvent& event);
	void OnPointerMotion(wxMouseEvent& event);
	void OnPointerLeave(wxMouseEvent& event);
	// The prompt of the button with that id in the status bar; wxID_NONE: none there.
	void ShowPromptOf(int id);

	wxFrame& m_frame;
	ShellCommands& m_commands;
	int m_prompted = wxID_NONE; // the button whose prompt the status bar shows
};
