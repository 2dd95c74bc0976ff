// The Switch Tileset wizard's second page: one row per texture of the current set, each with
// a list of the target set's textures. Finish is offered once every row has a choice.
#pragma once

#include <wx/wizard.h>

#include <vector>

class SwitchTilesetsModel;
class wxChoice;
class wxFlexGridSizer;
class wxStaticBoxSizer;
class wxTextCtrl;

class CSwitchTilesetPage2 final : public wxWizardPageSimple
{
public:
	static constexpr int SourceEditId = 1694;
	static constexpr int TargetEditId = 1695;
	static constexpr int MappingBoxId = 1711;
	static constexpr int FirstRowId = 3; // each row's list; its edit is the id less 2

	CSwitchTilesetPage2(wxWizard* parent, SwitchTilesetsModel& model);
	// The page is shown: rows made afresh when the target changed, then the buttons.
	void Shown();
	void SetWizardButtons();

private:
	void RebuildRows();
	void OnRowChoice(wxCommandEvent& event);

	SwitchTilesetsModel& m_model;
	wxTextCtrl* m_source = nullptr;
	wxTextCtrl* m_target = nullptr;
	wxStaticBoxSizer* m_mapping = nullptr;
	wxFlexGridSizer* m_rows = nullptr;
	std::vector<wxChoice*> m_choices;
};
