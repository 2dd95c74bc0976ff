// The main frame's tool bar: the eight tool modes, Animate and the selection toggle, with their
// tips. Shown or hidden by any means, it keeps the "Show Toolbar" switch in step with it.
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

private:
	void OnShow(wxShowEvent& event);

	ShellCommands& m_commands;
};
