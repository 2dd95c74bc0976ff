// The Switch Tileset wizard's first page: the current tileset's name and the list of sets to
// switch to. Next is offered once a target is chosen.
#pragma once

#include <wx/wizard.h>

class SwitchTilesetsModel;
class wxChoice;

class CSwitchTilesetPage1 final : public wxWizardPageSimple
{
public:
	static constexpr int SourceEditId = 1694;
	static constexpr int TargetListId = 1620;

	CSwitchTilesetPage1(wxWizard* parent, SwitchTilesetsModel& model);
	// Next enabled while a target is chosen.
	void SetWizardButtons();

private:
	void OnTarget(wxCommandEvent& event);

	SwitchTilesetsModel& m_model;
	wxChoice* m_targets = nullptr;
};
