/*
 * Filters what may be entered in an edit box, by the kind of content it holds, and converts
 * numbers to and from its text. Typed judges one character from the caret, the selection and a
 * leading minus sign. For a paste into a number box it answers CheckPaste, and AcceptsPaste then
 * judges the whole resulting text. The format and read methods serve only their own kind: the
 * others get false or zero.
 */
#include "FilterEditModel.h"

namespace
{
bool IsDigit(char16_t ch)
{
	return ch >= u'0' && ch <= u'9';
}

bool IsLetter(char16_t ch)
{
	return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}
}

FilterEditModel::Verdict FilterEditModel::Typed(const EditState& edit, char16_t ch) const
{
	if (m_kind == KindText)
		return Accept;
	const uint32_t p = edit.caret;
	if (m_kind == KindIdentifier)
	{
		if (ch == CharCopy || ch == CharPaste || IsLetter(ch) || ch == CharBackspace || ch == u'.')
			return Accept;
		// Digits and underscores may not come first in an identifier.
		return (IsDigit(ch) || ch == u'_') && p != 0 ? Accept : Refuse;
	}
	if (!IsNumber())
		return Refuse;
	// The selection counts when it starts the text: typing over it replaces any minus sign.
	const bool selectionFromStart = edit.selectionStart == 0 && edit.HasSelection();
	const bool startsWithMinus = !edit.text.IsEmpty() && edit.text[0] == u'-';
	if (ch == CharCopy)
		return Accept;
	if (ch == CharPaste)
		return CheckPaste;
	// A digit put before the minus sign would turn -3 into 5-3.
	if (IsDigit(ch))
		return p == 0 && startsWithMinus && !selectionFromStart ? Refuse : Accept;
	if (ch == CharBackspace || ch == u'.')
		return Accept;
	if (ch == u'-')
	{
		// A minus sign belongs at the start, or over a selection that begins there.
		if (m_kind == KindUnsigned || (p != 0 && !selectionFromStart))
			return Refuse;
		return startsWithMinus && !selectionFromStart ? Refuse : Accept;
	}
	return Refuse;
}

bool FilterEditModel::AcceptsPaste(const EditState& edit, const L_String& pasted) const
{
	if (!IsNumber())
		return true;
	// The text the paste would leave: the selection replaced, or the text put in at the caret.
	L_String result(edit.text);
	uint32_t at = edit.caret;
	// A selection reaching past the text is ignored, and the paste goes in at the caret.
	if (edit.HasSelection() && edit.selectionEnd <= result.GetLength())
	{
		result.Erase(edit.selectionStart, edit.selectionEnd - edit.selectionStart);
		at = edit.selectionStart;
	}
	if (at > result.GetLength())
		at = result.GetLength();
	result.Insert(pasted, at);
	uint32_t points = 0;
	// An empty result passes, since no character is refused.
	for (uint32_t i = 0; i < result.GetLength(); ++i)
	{
		const char16_t ch = result[i];
		if (IsDigit(ch))
			continue;
		if (ch == u'-' && i == 0 && m_kind != KindUnsigned)
			continue;
		// The count goes up only for a point in a float box, so the second one fails: .2 pasted
		// after 1.5 leaves 1.5.2, which is refused.
		if (ch == u'.' && m_kind == KindFloat && ++points == 1)
			continue;
		return false;
	}
	return true;
}

bool FilterEditModel::FormatInt(int32_t value, L_String& text) const
{
	// On a refusal the text stays as it was.
	if (m_kind != KindSigned)
		return false;
	text.Format("%d", value);
	return true;
}

bool FilterEditModel::FormatUnsigned(uint32_t value, L_String& text) const
{
	if (m_kind != KindUnsigned)
		return false;
	text.Format("%u", value);
	return true;
}

bool FilterEditModel::FormatFloat(float value, L_String& text) const
{
	if (m_kind != KindFloat)
		return false;
	text.Format("%.*f", m_decimals, double(value));
	return true;
}

int32_t FilterEditModel::ReadInt(const L_String& text) const
{
	return m_kind == KindSigned ? text.ToInt() : 0;
}

uint32_t FilterEditModel::ReadUnsigned(const L_String& text) const
{
	return m_kind == KindUnsigned ? text.ToUnsigned() : 0;
}

float FilterEditModel::ReadFloat(const L_String& text) const
{
	if (m_kind != KindFloat || text.IsEmpty())
		return 0.0f;
	// Through the box's decimals, so that the value is what the box would show.
	L_String rounded;
	// With two decimals, 1.239 is formatted as 1.24 and read back as that.
	FormatFloat(text.ToFloat(), rounded);
	return rounded.ToFloat();
}
