#include "CNumberEdit.h"

#include "EditBoxes.h"
#include "NumberEditFilter.h"
#include "WxText.h"

#include <memory>

CNumberEdit::CNumberEdit(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
	: wxTextCtrl(parent, id, wxEmptyString, position, size)
{
	FilterNumberTyping(*this);
}

void FilterNumberTyping(wxTextCtrl& box)
{
	// The box as the key found it: GTK takes the selection away before the box hears the
	// character that is to replace it, so a refused character puts the selection back.
	struct Before
	{
		wxString text;
		long from = 0, to = 0;
	};
	auto before = std::make_shared<Before>();
	wxTextCtrl* filtered = &box;
	box.Bind(wxEVT_KEY_DOWN, [filtered, before](wxKeyEvent& event)
		{
			before->text = filtered->GetValue();
			filtered->GetSelection(&before->from, &before->to);
			event.Skip(); });
	box.Bind(wxEVT_CHAR, [filtered, before](wxKeyEvent& event)
		{
			if (!TypesACharacter(event) || NumberEditAccepts(EditStateOf(*filtered), char16_t(event.GetUnicodeKey())))
			{
				event.Skip();
				return;
			}
			// Put back once the toolkit has finished with the key, not in the middle of it.
			if (filtered->GetValue() != before->text)
				filtered->CallAfter([filtered, kept = *before]
					{
						filtered->ChangeValue(kept.text);
						filtered->SetSelection(kept.from, kept.to); }); });
	// Ctrl+V's character is refused, and so is every other road to a paste.
	box.Bind(wxEVT_TEXT_PASTE, [](wxClipboardTextEvent&) {});
	box.Bind(wxEVT_MIDDLE_DOWN, [filtered](wxMouseEvent&)
		{ filtered->SetFocus(); });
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
