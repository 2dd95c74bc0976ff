#include "CMainToolBar.h"

#include "CommandPrompts.h"
#include "ShellCommands.h"
#include "ShellMenus.h"
#include "ToolBarImages.h"
#include "WxCommandIds.h"

#include <wx/frame.h>

CMainToolBar::CMainToolBar(wxFrame* frame, ShellCommands& commands)
	: wxAuiToolBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORIZONTAL), m_frame(*frame), m_commands(commands)
{
	SetName("MainToolBar");
	SetToolBitmapSize(wxSize(ImageSize, ImageSize));
	// Each button is its image and a margin, 43 by 42 pixels in all.
	SetMargins((ButtonWidth - ImageSize) / 2, (ButtonWidth - ImageSize) / 2, (ButtonHeight - ImageSize) / 2, (ButtonHeight - ImageSize) / 2);
	// A button's tip shows by the pointer; its prompt, the tool's long help, in the status bar.
	const auto addButton = [this](int32_t command, ToolBarImage image, const char* tip)
	{
		AddTool(WxIdOfCommand(command), wxEmptyString, MakeToolBarImage(image), wxNullBitmap, wxITEM_CHECK, wxString::FromUTF8(tip),
			wxString::FromUTF8(FindCommandPrompt(command)), nullptr);
	};
	for (uint32_t i = 0; i < ToolModeCount; ++i)
		addButton(ToolModes[i].command, ToolBarImage(i), ToolModes[i].tip);
	for (uint32_t i = 0; i < ToolBarSwitchCount; ++i)
	{
		AddSeparator();
		addButton(ToolBarSwitches[i].command, ToolBarImage(ToolModeCount + i), ToolBarSwitches[i].tip);
	}
	Realize();
	Bind(wxEVT_SHOW, &CMainToolBar::OnShow, this);
	Bind(wxEVT_MOTION, &CMainToolBar::OnPointerMotion, this);
	Bind(wxEVT_LEAVE_WINDOW, &CMainToolBar::OnPointerLeave, this);
}

void CMainToolBar::OnShow(wxShowEvent& event)
{
	m_commands.OnToolBarShown(event.IsShown());
	event.Skip();
}

void CMainToolBar::OnPointerMotion(wxMouseEvent& event)
{
	const wxAuiToolBarItem* item = FindToolByPosition(event.GetX(), event.GetY());
	ShowPromptOf(item != nullptr && item->GetKind() != wxITEM_SEPARATOR ? item->GetId() : wxID_NONE);
	// The tool bar's own handler lights the button and sets its tip.
	event.Skip();
}

void CMainToolBar::OnPointerLeave(wxMouseEvent& event)
{
	ShowPromptOf(wxID_NONE);
	event.Skip();
}

void CMainToolBar::ShowPromptOf(int id)
{
	if (id == m_prompted)
		return;
	m_prompted = id;
	// Through the frame's help, as the toolkit's own tool bar gives it: shown while the pointer is
	// over a button, taken away when it leaves the buttons.
	const wxAuiToolBarItem* item = id != wxID_NONE ? FindTool(id) : nullptr;
	m_frame.DoGiveHelp(item != nullptr ? item->GetLongHelp() : wxString(), id != wxID_NONE);
}
