/*
 * Builds the wizard page that names the current tileset and offers the possible targets. A pick
 * goes to the shared model as a list position, and the model then decides whether the forward
 * button is enabled. The page itself keeps no record of the choice beyond the list control.
 */
#include "CSwitchTilesetPage1.h"

#include "SwitchTilesetsModel.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CSwitchTilesetPage1::CSwitchTilesetPage1(wxWizard* parent, SwitchTilesetsModel& model) : wxWizardPageSimple(parent), m_model(model)
{
	SetName("SwitchTilesetPage1");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(new wxStaticText(this, wxID_ANY,
					"This wizard will allow you to switch tilesets from the current tileset to a new one, and map each "
					"terrain type to a specific terrain type in the new set."),
		0, wxEXPAND | wxALL, 6);
	column->Add(new wxStaticText(this, wxID_ANY, "Source Tileset Name"), 0, wxLEFT | wxTOP, 6);
	wxTextCtrl* source = new wxTextCtrl(this, SourceEditId, wxString::FromUTF8(model.GetSourceName().GetNarrow()),
		wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
	column->Add(source, 0, wxEXPAND | wxALL, 6);
	column->Add(new wxStaticText(this, wxID_ANY, "Please choose a tileset to switch to."), 0, wxLEFT | wxTOP, 6);
	column->Add(new wxStaticText(this, wxID_ANY, "Target Tileset"), 0, wxLEFT | wxTOP, 6);
	m_targets = new wxChoice(this, TargetListId);
	m_targets->SetName("TargetTileset");
	// Appended in the model's order, since OnTarget hands back the bare list position; sorting or
	// filtering here would select a different set.
	for (const L_String& name : model.GetTargetNames())
		m_targets->Append(wxString::FromUTF8(name.GetNarrow()));
	column->Add(m_targets, 0, wxEXPAND | wxALL, 6);
	SetSizer(column);
	m_targets->Bind(wxEVT_CHOICE, &CSwitchTilesetPage1::OnTarget, this);
}

void CSwitchTilesetPage1::SetWizardButtons()
{
	// The button belongs to the wizard, this page's parent, so it is looked up there by its
	// standard id, and nothing happens if it is not found.
	if (wxWindow* next = GetParent()->FindWindow(wxID_FORWARD))
		next->Enable(m_model.CanGoNext());
}

void CSwitchTilesetPage1::OnTarget(wxCommandEvent&)
{
	// The model has to take the choice first, because the button's state is read from it.
	m_model.SelectTarget(m_targets->GetSelection());
	SetWizardButtons();
}
