// The one-line text prompt the tools ask names with: a prompt above an edit and "OK". OK trims
// what was typed (EditTextDialog); Escape and the close box leave the text as it was.
#pragma once

#include "ProgramOptions.h"

#include <wx/dialog.h>

class wxStaticText;
class wxTextCtrl;

class CEditTextDialog final : public wxDialog
{
public:
	enum ControlId
	{
		IdText = 1689,
		IdPrompt = 1690
	};

	explicit CEditTextDialog(wxWindow* parent);

	// Shows the prompt with the text in the edit: true on OK, the text then what was typed.
	bool Run(const L_String& prompt, L_String& text);

private:
	EditTextDialog m_model;
	wxStaticText* m_prompt;
	wxTextCtrl* m_text;
};
