#include "CNumberEdit.h"

#include "EditBoxes.h"
#include "NumberEditFilter.h"
#include "WxText.h"

CNumberEdit::CNumberEdit(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
	: wxTextCtrl(parent, id, wxEmptyString, position, size)
{
	Bind(wxEVT_CHAR, &CNumberEdit::OnChar, this);
	Bind(wxEVT_TEXT_PASTE, &CNumberEdit::OnPaste, this);
	Bind(wxEVT_MIDDLE_DOWN, &CNumberEdit::OnMiddleDown, this);
}

void CNumberEdit::OnChar(wxKeyEvent& event)
{
	if (!TypesACharacter(event))
	{
		event.Skip();
		return;
	}
	const wxChar typed = event.GetUnicodeKey();
	if (NumberEditAccepts(EditStateOf(*this), char16_t(typed)))
		event.Skip();
}

void CNumberEdit::OnPaste(wxClipboardTextEvent&)
{
	// Ctrl+V's character is refused, and so is every other road to a paste.
}

void CNumberEdit::OnMiddleDown(wxMouseEvent&)
{
	SetFocus();
}

void SetWindowTextFromDouble(double value, wxWindow* window)
{
	if (window == nullptr)
		return;
	L_String text;
	FormatNumberText(value, text);
	if (wxTextCtrl* box = dynamic_cast<wxTextCtrl*>(window))
		box->ChangeValue(ToWx(text));
	else
		window->SetLabel(ToWx(text));
	window->Refresh();
}

double GetWindowTextAsDouble(const wxWindow* window)
{
	if (window == nullptr)
		return 0.0;
	const wxTextCtrl* box = dynamic_cast<const wxTextCtrl*>(window);
	return ReadNumberText(FromWx(box != nullptr ? box->GetValue() : window->GetLabel()));
}
