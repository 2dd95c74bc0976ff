/*
 * Converts texts both ways through UTF-8; paths also pass through ProgramPath coming in and
 * ShownPath going out.
 */
#include "WxText.h"

#include "L_CodePage.h"
#include "L_Path.h"

wxString WideToWx(const char16_t* text)
{
	return text != nullptr ? wxString::FromUTF8(WideToUtf8(text)) : wxString();
}

L_String FromWx(const wxString& text)
{
	// The buffer is held in a local so that its bytes outlive the conversion.
	const wxScopedCharBuffer utf8 = text.utf8_str();
	return L_String(Utf8ToWide(utf8.data(), utf8.length()).c_str());
}

L_String PathFromWx(const wxString& path)
{
	L_String program;
	ProgramPath(path.utf8_str().data(), program);
	return program;
}

wxString PathToWx(const L_String& path)
{
	return wxString::FromUTF8(ShownPath(path));
}
