// The edit box that takes only a number: digits, one point, one exponent and a minus sign at
// the start or after the exponent, typed; nothing pasted, by any road. With the two functions
// that put a number into a window's text ("%G") and read it back (the leading number, else 0).
#pragma once

#include <wx/textctrl.h>

class CNumberEdit : public wxTextCtrl
{
public:
	CNumberEdit(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
};

// The number box's filter put on a text box that another window made (the Properties bar's
// in-place editor of a number row): the same keys pass, no paste comes in.
void FilterNumberTyping(wxTextCtrl& box);

void SetWindowTextFromDouble(double value, wxWindow* window);
double GetWindowTextAsDouble(const wxWindow* window);
