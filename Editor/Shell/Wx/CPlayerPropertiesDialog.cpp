/*
 * Holds two modal dialogs: one edits a row of settings per player, the other the stances of one
 * player at a time towards the player slots. Both copy their model into the controls, and copy the
 * controls back before the model accepts. The first opens the second over the players its own
 * model hands out, so both work on the same player data. Selections travel as list indices, so the
 * lists must be filled in the model's order before a selection is set.
 */
#include "CPlayerPropertiesDialog.h"

#include "CColorComboBox.h"
#include "CWedDoc.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CPlayerPropertiesDialog::CPlayerPropertiesDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Player Properties")
{
	SetName("PlayerPropertiesDialog");
	wxFlexGridSizer* grid = new wxFlexGridSizer(4, 4, 8);
	// An empty cell above the check boxes keeps the three headings over their own columns in the
	// grid of four.
	grid->AddSpacer(0);
	for (const char* heading : {"Clan", "Color", "Control"})
		grid->Add(new wxStaticText(this, wxID_ANY, heading));
	for (uint32_t row = 0; row < PlayerPropertiesDialog::RowCount; ++row)
	{
		// The check boxes have consecutive ids, so row 3 gets 1222 + 3 = 1225. The other controls'
		// ids have gaps and come from tables.
		m_inUse[row] = new wxCheckBox(this, IdInUse + int(row), wxString::Format("%u", row));
		m_clans[row] = new wxChoice(this, ClanIds[row]);
		m_colors[row] = new CColorComboBox(this, ColorIds[row]);
		m_controls[row] = new wxChoice(this, ControlIds[row]);
		for (const char* item : PlayerPropertiesDialog::ControlItems)
			m_controls[row]->Append(item);
		grid->Add(m_inUse[row], 0, wxALIGN_CENTER_VERTICAL);
		grid->Add(m_clans[row]);
		grid->Add(m_colors[row]);
		grid->Add(m_controls[row]);
	}
	wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
	buttons->Add(new wxButton(this, IdAlliances, "Alliances"));
	buttons->AddStretchSpacer();
	buttons->Add(new wxButton(this, wxID_OK, "&Ok"), 0, wxRIGHT, 6);
	buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"));
	wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
	all->Add(grid, 0, wxALL, 10);
	all->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
	SetSizerAndFit(all);

	// The result of Run is not needed: on OK the inner dialog has its own model accept the
	// stances.
	Bind(
		wxEVT_BUTTON, [this](wxCommandEvent&)
		{
			CPlayerAlliancesDialog alliances(this);
			alliances.Run(m_model.GetPlayers()); },
		IdAlliances);
	Bind(
		wxEVT_BUTTON, [this](wxCommandEvent&)
		{
			// The model sees the controls only through ReadRows, so it must run before Accept, or
			// the edits on screen would be lost.
			ReadRows();
			m_model.Accept();
			EndModal(wxID_OK); },
		wxID_OK);
}

bool CPlayerPropertiesDialog::Run(CWedDoc& document)
{
	m_model.Open(MapSettingsDocument::Of(document));
	for (uint32_t row = 0; row < PlayerPropertiesDialog::RowCount; ++row)
	{
		m_inUse[row]->SetValue(m_model.inUse[row]);
		// The names depend on the document, so the list is emptied first; a second Run would
		// otherwise append them again.
		m_clans[row]->Clear();
		for (const PlayerPropertiesDialog::ClanItem& clan : m_model.GetClans())
			m_clans[row]->Append(ToWx(clan.name));
		m_clans[row]->SetSelection(m_model.clanSelection[row]);
		m_colors[row]->Clear();
		for (const PlayerPropertiesDialog::ColorItem& color : m_model.GetColors())
			m_colors[row]->AddColor(ToWx(color.name), color.colorRef);
		m_colors[row]->SetSelection(m_model.colorSelection[row]);
		// The control items are fixed and were added by the constructor, so only the selection is
		// set here.
		m_controls[row]->SetSelection(m_model.controlSelection[row]);
	}
	// The lists are as wide as their longest names, which come with the document.
	for (uint32_t row = 0; row < PlayerPropertiesDialog::RowCount; ++row)
	{
		// A control remembers its best size; without this the layout below would use the width
		// from before the names were added.
		m_clans[row]->InvalidateBestSize();
		m_colors[row]->InvalidateBestSize();
	}
	GetSizer()->SetSizeHints(this);
	CentreOnParent();
	const bool accepted = ShowModal() == wxID_OK;
	// Reached by every way out except OK, so the model learns of it also when the dialog is closed
	// by its close box.
	if (!accepted)
		m_model.Cancel();
	return accepted;
}

// Copies every row, whether or not its player is in use. A wxChoice with nothing selected gives
// wxNOT_FOUND, which is -1.
void CPlayerPropertiesDialog::ReadRows()
{
	for (uint32_t row = 0; row < PlayerPropertiesDialog::RowCount; ++row)
	{
		m_model.inUse[row] = m_inUse[row]->GetValue();
		m_model.clanSelection[row] = m_clans[row]->GetSelection();
		m_model.colorSelection[row] = m_colors[row]->GetSelection();
		m_model.controlSelection[row] = m_controls[row]->GetSelection();
	}
}

CPlayerAlliancesDialog::CPlayerAlliancesDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Player Alliances")
{
	SetName("PlayerAlliancesDialog");
	m_player = new wxChoice(this, IdPlayer);
	for (uint32_t i = 1; i <= CPlayerSettings::PlayerSlotCount; ++i)
		m_player->Append(wxString::Format("%u", i));
	wxFlexGridSizer* grid = new wxFlexGridSizer(2, 4, 8);
	grid->Add(new wxStaticText(this, wxID_ANY, "Player"), 0, wxALIGN_CENTER_VERTICAL);
	grid->Add(m_player);
	for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
	{
		m_stances[i] = new wxChoice(this, StanceIds[i]);
		for (const char* item : PlayerAlliancesDialog::StanceItems)
			m_stances[i]->Append(item);
		grid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("Player %u", i)), 0, wxALIGN_CENTER_VERTICAL);
		grid->Add(m_stances[i]);
	}
	wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
	all->Add(grid, 0, wxALL, 10);
	all->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
	SetSizerAndFit(all);

	// The order matters: the stances on screen belong to the player selected until now, so they
	// are stored first. Only then does the model switch, and the controls take the new player's
	// stances.
	m_player->Bind(wxEVT_CHOICE, [this](wxCommandEvent&)
		{
			ReadStances();
			m_model.SelectPlayer(m_player->GetSelection());
			ShowStances(); });
	Bind(
		wxEVT_BUTTON, [this](wxCommandEvent&)
		{
			// The stances of the player on screen have not been stored since the last switch, so
			// they are read before accepting.
			ReadStances();
			m_model.Accept();
			EndModal(wxID_OK); },
		wxID_OK);
}

// The dialog reads no length: players must point to PlayerSlotCount slots and stay valid until Run
// returns.
bool CPlayerAlliancesDialog::Run(CPlayerSettings* players)
{
	m_model.Open(players);
	ShowStances();
	CentreOnParent();
	return ShowModal() == wxID_OK;
}

void CPlayerAlliancesDialog::ReadStances()
{
	for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
		m_model.stances[i] = m_stances[i]->GetSelection();
}

// Also sets the player list from the model, so the list and the stances below it speak of the same
// player.
void CPlayerAlliancesDialog::ShowStances()
{
	m_player->SetSelection(m_model.GetSelectedPlayer());
	for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
		m_stances[i]->SetSelection(m_model.stances[i]);
}
