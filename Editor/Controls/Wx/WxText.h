// Engine texts (UTF-16) to the toolkit's strings and back.
#pragma once

#include "L_String.h"

#include <wx/string.h>

wxString WideToWx(const char16_t* text);
inline wxString ToWx(const L_String& text)
{
	return WideToWx(text.GetText());
}
L_String FromWx(const wxString& text);
// Paths cross here: the program writes '\' between components, the window system '/'. What
// goes to the toolkit is the form every path is shown in (ShownPath).
L_String PathFromWx(const wxString& path);
wxString PathToWx(const L_String& path);
