/*
 * Converts between the engine's UTF-16 text and wxString by way of UTF-8; a null pointer becomes
 * an empty string.
 */
#include "WxText.h"

#include "L_CodePage.h"

wxString WideToWx(const char16_t* text)
{
	return text != nullptr ? wxString::FromUTF8(WideToUtf8(text)) : wxString();
}

L_String FromWx(const wxString& text)
{
	const wxScopedCharBuffer utf8 = text.utf8_str();
	return L_String(Utf8ToWide(utf8.data(), utf8.length()).c_str());
}
