/*
 * Builds the wizard page that maps each source texture to a target texture. The constructor lays
 * out only the fixed frame; the rows are made in Shown, once the model knows the target picked on
 * the first page. Each row's list writes its choice into the shared model, which in turn decides
 * whether the wizard may finish.
 */
#include "CSwitchTilesetPage2.h"

#include "SwitchTilesetsModel.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
wxString Text(const L_String& text)
{
	return wxString::FromUTF8(text.GetNarrow());
}
} // namespace

CSwitchTilesetPage2::CSwitchTilesetPage2(wxWizard* parent, SwitchTilesetsModel& model) : wxWizardPageSimple(parent), m_model(model)
{
	SetName("SwitchTilesetPage2");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(new wxStaticText(this, wxID_ANY,
					"Please choose a mapping from each type in the source tileset to a type in the target tileset.  "
					"This will allow the program to replace the tiles on the map with tiles in the new tileset"),
		0, wxEXPAND | wxALL, 6);
	wxFlexGridSizer* names = new wxFlexGridSizer(2, 4, 8);
	names->AddGrowableCol(0);
	names->AddGrowableCol(1);
	names->Add(new wxStaticText(this, wxID_ANY, "Source Tileset"));
	names->Add(new wxStaticText(this, wxID_ANY, "Target Tileset"));
	m_source = new wxTextCtrl(this, SourceEditId, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
	m_target = new wxTextCtrl(this, TargetEditId, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
	names->Add(m_source, 0, wxEXPAND);
	names->Add(m_target, 0, wxEXPAND);
	column->Add(names, 0, wxEXPAND | wxALL, 6);
	m_mapping = new wxStaticBoxSizer(wxVERTICAL, this, "Mapping");
	// The sizer creates its static box itself, so the id can only be given afterwards.
	m_mapping->GetStaticBox()->SetId(MappingBoxId);
	m_rows = new wxFlexGridSizer(3, 4, 8);
	m_rows->AddGrowableCol(0);
	m_rows->AddGrowableCol(2);
	m_mapping->Add(m_rows, 1, wxEXPAND | wxALL, 6);
	column->Add(m_mapping, 1, wxEXPAND | wxALL, 6);
	SetSizer(column);
}

void CSwitchTilesetPage2::Shown()
{
	// Rows are rebuilt only when the model asks for it, so going back and forth otherwise keeps
	// the existing controls and their choices.
	if (m_model.ShowPage2())
		RebuildRows();
	SetWizardButtons();
}

void CSwitchTilesetPage2::RebuildRows()
{
	// Passing true destroys the row windows as well as their sizer items. The pointers in
	// m_choices dangle from then on, so that list is emptied straight away.
	m_rows->Clear(true);
	m_choices.clear();
	m_source->ChangeValue(Text(m_model.GetSourceName()));
	m_target->ChangeValue(Text(m_model.GetTargetName()));
	// The row controls are children of the static box, the window their sizer lays them out in.
	wxWindow* box = m_mapping->GetStaticBox();
	// Ids advance by three per row: the first row has edit 1 and list 3, the second edit 4 and
	// list 6.
	int id = FirstRowId;
	for (uint32_t row = 0; row < m_model.GetRowCount(); ++row, id += 3)
	{
		wxTextCtrl* name = new wxTextCtrl(box, id - 2, Text(m_model.GetSourceTextures()[row].name), wxDefaultPosition,
			wxDefaultSize, wxTE_READONLY);
		wxChoice* choice = new wxChoice(box, id);
		choice->SetName(wxString::Format("MappingRow%u", row + 1));
		for (const CTileSetTexture& texture : m_model.GetTargetTextures())
			choice->Append(Text(texture.name));
		// A negative choice means the row has none yet, and its list is then left without a
		// selection.
		if (m_model.GetRowChoice(row) >= 0)
			choice->SetSelection(m_model.GetRowChoice(row));
		choice->Bind(wxEVT_CHOICE, &CSwitchTilesetPage2::OnRowChoice, this);
		m_rows->Add(name, 0, wxEXPAND);
		m_rows->Add(new wxStaticText(box, wxID_ANY, "->"), 0, wxALIGN_CENTER);
		m_rows->Add(choice, 0, wxEXPAND);
		m_choices.push_back(choice);
	}
	// The rows were added after the page was first laid out, so they need a new layout to get
	// their places.
	Layout();
}

void CSwitchTilesetPage2::SetWizardButtons()
{
	// On the last page wxWizard uses the same forward button as Finish, hence the same id as on
	// the first page.
	if (wxWindow* finish = GetParent()->FindWindow(wxID_FORWARD))
		finish->Enable(m_model.CanFinish());
}

void CSwitchTilesetPage2::OnRowChoice(wxCommandEvent& event)
{
	// All rows share this handler, so the row is found by comparing control pointers. The position
	// in m_choices equals the model's row number because RebuildRows fills it in row order.
	for (uint32_t row = 0; row < m_choices.size(); ++row)
		if (m_choices[row] == event.GetEventObject())
			m_model.ChooseRow(row, m_choices[row]->GetSelection());
	SetWizardButtons();
}
