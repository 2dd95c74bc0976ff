/*
 * Keeps two tables from command number to function, one for panel makers and one for dialog
 * runners. Tools fill them through the Register functions, and the frame's side looks commands up
 * later. A tool mode without a maker still gets a plain titled form, while a command without a
 * runner is simply refused.
 */
#include "ToolPanels.h"

#include "CFormView.h"
#include "ShellCommands.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <map>

namespace
{
std::map<int32_t, ToolDialogRunner>& DialogRunners()
{
	// Built on first use, so registering works however early it happens.
	static std::map<int32_t, ToolDialogRunner> runners;
	return runners;
}

std::map<int32_t, ToolPanelMaker>& Makers()
{
	static std::map<int32_t, ToolPanelMaker> makers;
	return makers;
}

// The tool bar's tip without its key: "Edit Terrain (F1)" shows as "Edit Terrain".
wxString PanelTitle(const ToolModeRow& mode)
{
	// The cut is at the last bracket; a tip with none would give an empty title.
	wxString title = wxString::FromUTF8(mode.tip);
	return title.BeforeLast('(').Trim();
}
}

void RegisterToolPanel(int32_t command, ToolPanelMaker maker)
{
	Makers()[command] = maker;
}

CFormView* MakeToolPanel(wxWindow* parent, int32_t command, CWedDoc& document, UpdateHints& hints)
{
	// Checked before the makers, so one registered for a command that is not a tool mode is never
	// called.
	const ToolModeRow* mode = FindToolMode(command);
	if (mode == nullptr)
		return nullptr;
	auto found = Makers().find(command);
	if (found != Makers().end())
		return found->second(parent, document, hints);
	CFormView* panel = new CFormView(parent);
	panel->SetName("ToolPanel");
	wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
	sizer->Add(new wxStaticText(panel, wxID_ANY, PanelTitle(*mode)), 0, wxALL, 8);
	panel->SetSizer(sizer);
	return panel;
}

void RegisterToolDialog(int32_t command, ToolDialogRunner runner)
{
	DialogRunners()[command] = runner;
}

bool HasToolDialog(int32_t command)
{
	return DialogRunners().count(command) != 0;
}

bool RunToolDialog(wxWindow* parent, int32_t command, CWedDoc& document, UpdateHints& hints)
{
	auto found = DialogRunners().find(command);
	if (found == DialogRunners().end())
		return false;
	found->second(parent, document, hints);
	return true;
}
