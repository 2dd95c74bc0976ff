#include "CMainToolBar.h"

#include "ShellCommands.h"
#include "ToolBarImages.h"
#include "WxCommandIds.h"

CMainToolBar::CMainToolBar(wxWindow* parent, ShellCommands& commands)
	: wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORIZONTAL), m_commands(commands)
{
	SetName("MainToolBar");
	SetToolBitmapSize(wxSize(ImageSize, ImageSize));
	// Each button is its image and a margin, 43 by 42 pixels in all.
	SetMargins((ButtonWidth - ImageSize) / 2, (ButtonWidth - ImageSize) / 2, (ButtonHeight - ImageSize) / 2, (ButtonHeight - ImageSize) / 2);
	for (uint32_t i = 0; i < ToolModeCount; ++i)
		AddTool(WxIdOfCommand(ToolModes[i].command), wxEmptyString, MakeToolBarImage(ToolBarImage(i)), wxString::FromUTF8(ToolModes[i].tip), wxITEM_CHECK);
	AddSeparator();
	AddTool(WxIdOfCommand(CommandAnimateWorld), wxEmptyString, MakeToolBarImage(ToolBarImageAnimate), "Animate On/Off (A)", wxITEM_CHECK);
	AddSeparator();
	AddTool(WxIdOfCommand(CommandSelectionToggle), wxEmptyString, MakeToolBarImage(ToolBarImageSelect), "Selection On/Off (SPACE)", wxITEM_CHECK);
	Realize();
	Bind(wxEVT_SHOW, &CMainToolBar::OnShow, this);
}

void CMainToolBar::OnShow(wxShowEvent& event)
{
	m_commands.OnToolBarShown(event.IsShown());
	event.Skip();
}
