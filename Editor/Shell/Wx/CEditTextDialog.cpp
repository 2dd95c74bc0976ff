/*
 * Asks for one line of text: Run loads the prompt and text into the controls and the model, shows
 * the dialog modally, and copies the text back from the model only when OK ended it.
 */
#include "CEditTextDialog.h"

#include "WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CEditTextDialog::CEditTextDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Dialog")
{
	SetName("EditTextDialog");
	m_prompt = new wxStaticText(this, IdPrompt, wxEmptyString);
	m_text = new wxTextCtrl(this, IdText, wxEmptyString, wxDefaultPosition, wxSize(300, -1));
	wxButton* ok = new wxButton(this, wxID_OK, "OK");
	ok->SetDefault();
	wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
	all->Add(m_prompt, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
	all->Add(m_text, 0, wxEXPAND | wxALL, 10);
	all->Add(ok, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
	SetSizerAndFit(all);

	// With no Cancel button the toolkit would take Escape and the close box for OK.
	SetEscapeId(wxID_NONE);
	// The hook sees the key before the focused edit does; every key but Escape is passed on.
	Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event)
		{
			if (event.GetKeyCode() == WXK_ESCAPE)
				EndModal(wxID_CANCEL);
			else
				event.Skip(); });
	Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&)
		{ EndModal(wxID_CANCEL); });
	Bind(
		wxEVT_BUTTON, [this](wxCommandEvent&)
		{
			m_model.Accept(FromWx(m_text->GetValue()));
			EndModal(wxID_OK); },
		wxID_OK);
}

bool CEditTextDialog::Run(const L_String& prompt, L_String& text)
{
	m_model.prompt.Copy(prompt);
	m_model.text.Copy(text);
	m_prompt->SetLabel(ToWx(prompt));
	m_text->ChangeValue(ToWx(text));
	// The prompt differs from run to run, so the dialog is fitted to it again before it is
	// centred.
	GetSizer()->Fit(this);
	CentreOnParent();
	m_text->SetFocus();
	if (ShowModal() != wxID_OK)
		return false;
	text.Copy(m_model.text);
	return true;
}
