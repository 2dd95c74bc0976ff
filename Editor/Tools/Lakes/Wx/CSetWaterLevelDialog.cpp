/*
 * Lets the user edit one water level as text or by arrows, with the model as the only holder of
 * the value. Each handler first hands the edit's current text to the model, so a typed figure
 * counts even if it was never confirmed. Only an arrow click writes back into the edit.
 */
#include "CSetWaterLevelDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CSetWaterLevelDialog::CSetWaterLevelDialog(wxWindow* parent, float level)
	: wxDialog(parent, wxID_ANY, "Set Lake Water Level"), m_model(level)
{
	SetName("SetWaterLevel");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
	row->Add(new wxStaticText(this, wxID_ANY, "Water Level"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
	m_edit = new wxTextCtrl(this, LevelEditId, wxString::FromUTF8(m_model.GetText().GetNarrow()));
	m_edit->SetName("WaterLevel");
	row->Add(m_edit, 1, wxALL, 4);
	wxSpinButton* spin = new wxSpinButton(this, LevelSpinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
	// The button's own position is never read. The wide range keeps it from reaching an end, where
	// an arrow would stop sending events.
	spin->SetRange(-1000000, 1000000);
	row->Add(spin, 0, wxALL, 4);
	column->Add(row, 0, wxEXPAND);
	column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 4);
	SetSizerAndFit(column);
	Centre();

	spin->Bind(wxEVT_SPIN_UP, &CSetWaterLevelDialog::OnSpin, this);
	spin->Bind(wxEVT_SPIN_DOWN, &CSetWaterLevelDialog::OnSpin, this);
	m_edit->Bind(wxEVT_KILL_FOCUS, &CSetWaterLevelDialog::OnLevelKillFocus, this);
}

void CSetWaterLevelDialog::OnSpin(wxSpinEvent& event)
{
	m_model.SetText(L_String(m_edit->GetValue().utf8_str().data()));
	// The arrow up raises the level.
	m_model.Spin(event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1);
	m_edit->ChangeValue(wxString::FromUTF8(m_model.GetText().GetNarrow()));
}

void CSetWaterLevelDialog::OnLevelKillFocus(wxFocusEvent& event)
{
	m_model.SetText(L_String(m_edit->GetValue().utf8_str().data()));
	// The native text control needs the focus event too, so it is passed on.
	event.Skip();
}

bool CSetWaterLevelDialog::TransferDataFromWindow()
{
	// Enter can accept the dialog while the edit still has the focus, so the text is read once
	// more here.
	m_model.SetText(L_String(m_edit->GetValue().utf8_str().data()));
	return true;
}
