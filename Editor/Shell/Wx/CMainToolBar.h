// The main frame's tool bar: the eight tool modes, Animate and the selection toggle, with their
// tips. Shown or hidden by any means, it keeps the "Show Toolbar" switch in step with it. Its
// buttons' states are refreshed by the frame's picture tick: the toolkit refreshes them only in
// idle time, which the editor's timers may never leave it.
#pragma once

#include <wx/aui/auibar.h>

class ShellCommands;

class CMainToolBar final : public wxAuiToolBar
{
public:
	static constexpr int ButtonWidth = 43;
	static constexpr int ButtonHeight = 42;
	static constexpr int ImageSize = 36;

	CMainToolBar(wxWindow* parent, ShellCommands& commands);

	// Every button checked and enabled as the frame's update handlers say now.
	void RefreshButtons() { DoIdleUpdate(); }

private:
	void OnShow(wxShowEvent& event);

	ShellCommands& m_commands;
};
