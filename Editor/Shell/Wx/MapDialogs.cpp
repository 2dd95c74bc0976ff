/*
 * Matches a command to its modal dialog: three are built here on the stack, and other commands
 * fall through to the dialogs the tools register.
 */
#include "MapDialogs.h"

#include "CLevelSettingsDialog.h"
#include "CMainFrame.h"
#include "CPlayerPropertiesDialog.h"
#include "CProgramOptionSheet.h"
#include "CWedDoc.h"
#include "ShellCommandIds.h"
#include "ToolPanels.h"

// Names the same commands as the switch in RunMapDialog, so a case added there belongs here too.
bool HasMapDialog(int32_t command)
{
	return command == CommandLevelSettings || command == CommandPlayerSettings || command == CommandProgramOptions ||
		HasToolDialog(command);
}

bool RunMapDialog(CMainFrame& frame, CWedDoc& document, int32_t command)
{
	switch (command)
	{
	case CommandLevelSettings:
	{
		CLevelSettingsDialog dialog(&frame);
		dialog.Run(document);
		return true;
	}
	case CommandPlayerSettings:
	{
		CPlayerPropertiesDialog dialog(&frame);
		dialog.Run(document);
		return true;
	}
	case CommandProgramOptions:
	{
		CProgramOptionSheet sheet(&frame, document.GetSettings(), frame.GetHints());
		sheet.ShowModal();
		// True means the command was handled, whatever the user answered.
		return true;
	}
	default:
		return RunToolDialog(&frame, command, document, frame.GetHints());
	}
}
