// "Switch Tileset Wizard": the two pages over SwitchTilesetsModel. Finish hands back the target
// set's name and the letter mapping; the caller switches.
#pragma once

#include "SwitchTilesetsModel.h"

#include <wx/wizard.h>

class CSwitchTilesetPage1;
class CSwitchTilesetPage2;
class CWedDoc;
class UpdateHints;

class CSwitchTilesetsPropertySheet final : public wxWizard
{
public:
	CSwitchTilesetsPropertySheet(wxWindow* parent, CWedDoc& document);

	// Shows the wizard modally; true on Finish, with the target and the mapping.
	bool Run(L_String& targetName, TilesetMapping& mapping);
	SwitchTilesetsModel& GetModel() { return m_model; }

private:
	void OnPageChanged(wxWizardEvent& event);
	void OnMoved(wxMoveEvent& event);

	CWedDoc& m_document;
	SwitchTilesetsModel m_model;
	CSwitchTilesetPage1* m_page1 = nullptr;
	CSwitchTilesetPage2* m_page2 = nullptr;
};

// Frame command 366: the wizard, then the switch; a target that cannot be loaded is reported
// and changes nothing.
void RunSwitchTilesetsWizard(wxWindow* parent, CWedDoc& document, UpdateHints& hints);
