/*
 * Puts the model's verdict between the user's input and the text control. Typed keys and paste
 * events are judged by m_model, and the toolkit makes the edit only if the handler calls Skip; a
 * middle press is judged too, but its handler inserts the text itself. Values set from code are
 * formatted by the model and written without these checks.
 */
#include "L_MFC_FilterEdit.h"

#include "EditBoxes.h"
#include "WxText.h"

L_MFC_FilterEdit::L_MFC_FilterEdit(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
	: wxTextCtrl(parent, id, wxEmptyString, position, size)
{
	Bind(wxEVT_CHAR, &L_MFC_FilterEdit::OnChar, this);
	Bind(wxEVT_TEXT_PASTE, &L_MFC_FilterEdit::OnPaste, this);
	Bind(wxEVT_MIDDLE_DOWN, &L_MFC_FilterEdit::OnMiddleDown, this);
}

void L_MFC_FilterEdit::SetKind(FilterEditModel::Kind kind)
{
	m_model.SetKind(kind);
	// ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so handlers of text changes don't hear of
	// text set from code.
	ChangeValue(wxEmptyString);
}

void L_MFC_FilterEdit::SetText(const L_String& text)
{
	ChangeValue(ToWx(text));
}

void L_MFC_FilterEdit::SetInt(int32_t value)
{
	L_String text;
	// When the model declines to format the value, the box keeps its old text.
	if (m_model.FormatInt(value, text))
		SetText(text);
}

void L_MFC_FilterEdit::SetUnsigned(uint32_t value)
{
	L_String text;
	if (m_model.FormatUnsigned(value, text))
		SetText(text);
}

void L_MFC_FilterEdit::SetFloat(float value)
{
	L_String text;
	if (m_model.FormatFloat(value, text))
		SetText(text);
}

int32_t L_MFC_FilterEdit::GetInt() const
{
	return m_model.ReadInt(FromWx(GetValue()));
}

uint32_t L_MFC_FilterEdit::GetUnsigned() const
{
	return m_model.ReadUnsigned(FromWx(GetValue()));
}

float L_MFC_FilterEdit::GetFloat() const
{
	return m_model.ReadFloat(FromWx(GetValue()));
}

void L_MFC_FilterEdit::OnChar(wxKeyEvent& event)
{
	if (!TypesACharacter(event))
	{
		event.Skip();
		return;
	}
	const wxChar typed = event.GetUnicodeKey();
	const EditState edit = EditStateOf(*this);
	switch (m_model.Typed(edit, char16_t(typed)))
	{
	case FilterEditModel::Accept:
		event.Skip();
		break;
	case FilterEditModel::CheckPaste:
	{
		L_String pasted;
		// A clipboard that can't be read counts as a refusal: without Skip the key ends here.
		if (ReadClipboard(pasted) && m_model.AcceptsPaste(edit, pasted))
			event.Skip();
		break;
	}
	case FilterEditModel::Refuse:
		break;
	}
}

void L_MFC_FilterEdit::OnPaste(wxClipboardTextEvent& event)
{
	// Every paste, however it is asked for, is the one Ctrl+V makes.
	L_String pasted;
	if (ReadClipboard(pasted) && m_model.AcceptsPaste(EditStateOf(*this), pasted))
		event.Skip();
}

void L_MFC_FilterEdit::OnMiddleDown(wxMouseEvent& event)
{
	// The window system's own middle-button paste would bypass the filter: this one runs it.
	L_String pasted;
	// Taken before the focus moves; the same state serves the check and the insertion, so the text
	// is judged for the place where it goes in.
	const EditState edit = EditStateAtPress(*this, event);
	SetFocus();
	if (!ReadPrimarySelection(pasted) || !m_model.AcceptsPaste(edit, pasted))
		return;
	SetInsertionPoint(long(edit.caret));
	WriteText(ToWx(pasted));
}
