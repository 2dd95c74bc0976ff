/*
 * Judges a typed character by the text and the caret position alone, and converts numbers to and
 * from text.
 */
#include "NumberEditFilter.h"

#include "L_WideString.h"

bool NumberEditAccepts(const EditState& edit, char16_t ch)
{
	const L_String& text = edit.text;
	const uint32_t at = edit.caret;
	if (ch == CharBackspace || (ch >= u'0' && ch <= u'9'))
		return true;
	if (ch == u'-')
	{
		if (at == 0)
			return text.IsEmpty() || text[0] != u'-';
		// At any caret past 0 a minus must directly follow the exponent letter.
		return at <= text.GetLength() && (text[at - 1] == u'e' || text[at - 1] == u'E');
	}
	if (ch == u'e' || ch == u'E')
	{
		if (at == 0 || (at == 1 && !text.IsEmpty() && text[0] == u'-'))
			return false;
		return text.Find(0, u'e', false) < 0;
	}
	if (ch == u'.')
	{
		if (text.Find(0, u'.') >= 0)
			return false;
		const int exponent = text.Find(0, u'e', false);
		// In "15e3" the exponent is at index 2, so a point fits at carets 0 to 2.
		return exponent < 0 || uint32_t(exponent) >= at;
	}
	return false;
}

void FormatNumberText(double value, L_String& text)
{
	text.Format("%G", value);
}

double ReadNumberText(const L_String& text)
{
	return text.IsEmpty() ? 0.0 : WideToDouble(text.GetText());
}
