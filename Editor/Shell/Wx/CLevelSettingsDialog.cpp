/*
 * Carries a map's settings from the model into the controls and, on OK, back again. Run opens the
 * model on the document, fills every control and blocks in the modal loop; OnOk copies the
 * controls back, has the model accept them and ends the loop. On Cancel the typed text and the
 * list's selection stay in the controls, and the model does not accept anything. Because Run
 * refills everything, one dialog can be shown repeatedly.
 */
#include "CLevelSettingsDialog.h"

#include "CWedDoc.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CLevelSettingsDialog::CLevelSettingsDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Level Settings")
{
	SetName("LevelSettingsDialog");
	m_name = new wxTextCtrl(this, IdMapName, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
	m_description = new wxTextCtrl(this, IdDescription, wxEmptyString, wxDefaultPosition, wxSize(260, 80), wxTE_MULTILINE);
	m_width = new wxTextCtrl(this, IdWidth, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
	m_depth = new wxTextCtrl(this, IdDepth, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
	// Width and depth are for display: Run fills them and OnOk does not read them back.
	m_width->Disable();
	m_depth->Disable();
	m_gameTypes = new wxListBox(this, IdGameTypes, wxDefaultPosition, wxSize(180, 140), 0, nullptr, wxLB_EXTENDED);
	// The text-resource controls keep the ids they carry, out of sight.
	m_useTextResources = new wxCheckBox(this, IdUseTextResources, "Use text resources for map name and description");
	wxStaticText* nameLabel = new wxStaticText(this, IdNameLabel, "Name:");
	m_nameTextId = new wxTextCtrl(this, IdNameTextId);
	wxStaticText* descriptionLabel = new wxStaticText(this, IdDescriptionLabel, "Desc:");
	m_descriptionTextId = new wxTextCtrl(this, IdDescriptionTextId);
	// These controls join no sizer, so they take no room in the layout. Run still fills them and
	// OnOk still reads them, which carries their values through unseen.
	for (wxWindow* hidden : {static_cast<wxWindow*>(m_useTextResources), static_cast<wxWindow*>(nameLabel),
			 static_cast<wxWindow*>(m_nameTextId), static_cast<wxWindow*>(descriptionLabel), static_cast<wxWindow*>(m_descriptionTextId)})
	{
		hidden->Disable();
		hidden->Hide();
	}

	wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
	left->Add(new wxStaticText(this, wxID_ANY, "Map Name"));
	left->Add(m_name, 0, wxEXPAND | wxBOTTOM, 8);
	left->Add(new wxStaticText(this, wxID_ANY, "Description"));
	left->Add(m_description, 1, wxEXPAND | wxBOTTOM, 8);
	wxStaticBoxSizer* dimensions = new wxStaticBoxSizer(wxHORIZONTAL, this, "Map Dimensions");
	dimensions->Add(new wxStaticText(this, wxID_ANY, "Width:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
	dimensions->Add(m_width, 0, wxRIGHT, 12);
	dimensions->Add(new wxStaticText(this, wxID_ANY, "Depth:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
	dimensions->Add(m_depth);
	left->Add(dimensions, 0, wxEXPAND);
	wxStaticBoxSizer* types = new wxStaticBoxSizer(wxVERTICAL, this, "Supported Game Types");
	types->Add(m_gameTypes, 1, wxEXPAND);
	wxBoxSizer* columns = new wxBoxSizer(wxHORIZONTAL);
	columns->Add(left, 1, wxEXPAND | wxRIGHT, 10);
	columns->Add(types, 0, wxEXPAND);
	wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
	all->Add(columns, 1, wxEXPAND | wxALL, 10);
	all->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
	SetSizerAndFit(all);

	// Writes the model at once, before OK, since AreTextIdsEnabled is asked right after to enable
	// or grey the two id fields.
	m_useTextResources->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&)
		{
			m_model.useTextResources = m_useTextResources->GetValue();
			m_nameTextId->Enable(m_model.AreTextIdsEnabled());
			m_descriptionTextId->Enable(m_model.AreTextIdsEnabled()); });
	// OnOk does not skip the event, so wxDialog's own OK handling does not follow and OnOk must
	// end the modal loop itself.
	Bind(wxEVT_BUTTON, &CLevelSettingsDialog::OnOk, this, wxID_OK);
}

bool CLevelSettingsDialog::Run(CWedDoc& document)
{
	m_model.Open(MapSettingsDocument::Of(document));
	// ChangeValue, unlike SetValue, sends no text event while the fields are filled.
	m_name->ChangeValue(ToWx(m_model.mapName));
	m_description->ChangeValue(ToWx(m_model.description));
	m_width->ChangeValue(ToWx(m_model.GetWidthText()));
	m_depth->ChangeValue(ToWx(m_model.GetDepthText()));
	m_gameTypes->Clear();
	for (const LevelSettingsDialog::GameTypeItem& item : m_model.GetGameTypes())
	{
		const int at = m_gameTypes->Append(ToWx(item.name));
		// The list allows multiple selection, so each call adds a row to the selection instead of
		// replacing the last one.
		if (item.selected)
			m_gameTypes->SetSelection(at);
	}
	m_useTextResources->SetValue(m_model.useTextResources);
	m_nameTextId->ChangeValue(ToWx(m_model.nameTextId));
	m_descriptionTextId->ChangeValue(ToWx(m_model.descriptionTextId));
	m_nameTextId->Enable(m_model.AreTextIdsEnabled());
	m_descriptionTextId->Enable(m_model.AreTextIdsEnabled());
	CentreOnParent();
	return ShowModal() == wxID_OK;
}

void CLevelSettingsDialog::OnOk(wxCommandEvent&)
{
	m_model.mapName = FromWx(m_name->GetValue());
	m_model.description = FromWx(m_description->GetValue());
	m_model.useTextResources = m_useTextResources->GetValue();
	m_model.nameTextId = FromWx(m_nameTextId->GetValue());
	m_model.descriptionTextId = FromWx(m_descriptionTextId->GetValue());
	// Rows were appended in the model's order and the list is unsorted, so row i is still
	// items[i]: with rows 0 and 2 of three selected, the flags become true, false, true. Sorting
	// the list or changing the vector while the dialog is open would break this match.
	std::vector<LevelSettingsDialog::GameTypeItem>& items = m_model.GetGameTypes();
	for (size_t i = 0; i < items.size(); ++i)
		items[i].selected = m_gameTypes->IsSelected(int(i));
	// Accept comes after all the fields are copied, so that it works on what the controls now
	// show.
	m_model.Accept();
	EndModal(wxID_OK);
}
