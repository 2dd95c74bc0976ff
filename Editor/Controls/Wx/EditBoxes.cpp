/*
 * Builds the EditState that the edit boxes' filters judge, either from the box as it stands or
 * from the point of a press, and reads the two sources of a paste.
 */
#include "EditBoxes.h"

#include "WxText.h"

#include <wx/clipbrd.h>
#include <wx/textctrl.h>

EditState EditStateOf(const wxTextCtrl& box)
{
	EditState edit;
	edit.text = FromWx(box.GetValue());
	// Clamped before the cast, as -1 would become 4294967295.
	edit.caret = uint32_t(std::max<long>(box.GetInsertionPoint(), 0));
	long from = 0, to = 0;
	box.GetSelection(&from, &to);
	edit.selectionStart = uint32_t(std::max<long>(from, 0));
	edit.selectionEnd = uint32_t(std::max<long>(to, from));
	return edit;
}

bool TypesACharacter(const wxKeyEvent& key)
{
	switch (key.GetKeyCode())
	{
	// These keys can carry character codes of their own (Tab is 9, Escape 27), so the test below
	// would not sort them out.
	case WXK_DELETE:
	case WXK_TAB:
	case WXK_RETURN:
	case WXK_NUMPAD_ENTER:
	case WXK_ESCAPE:
		return false;
	default:
		return key.GetUnicodeKey() != WXK_NONE;
	}
}

bool ReadClipboard(L_String& text)
{
	return text.PasteFromClipboard();
}

bool ReadPrimarySelection(L_String& text)
{
	if (wxTheClipboard == nullptr)
		return false;
	wxTheClipboard->UsePrimarySelection(true);
	bool read = false;
	if (wxTheClipboard->Open())
	{
		wxTextDataObject data;
		read = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data) && !data.GetText().empty();
		if (read)
			text = FromWx(data.GetText());
		wxTheClipboard->Close();
	}
	// The switch is on the shared clipboard object, so it is undone even when Open fails;
	// otherwise later ordinary pastes would read the selection.
	wxTheClipboard->UsePrimarySelection(false);
	return read;
}

EditState EditStateAtPress(const wxTextCtrl& box, const wxMouseEvent& event)
{
	EditState edit;
	edit.text = FromWx(box.GetValue());
	long position = box.GetLastPosition();
	if (box.HitTest(event.GetPosition(), &position) == wxTE_HT_UNKNOWN)
		position = box.GetLastPosition();
	// A point the box cannot place counts as the end of the text.
	edit.caret = uint32_t(std::max<long>(position, 0));
	edit.selectionStart = edit.selectionEnd = edit.caret;
	return edit;
}
