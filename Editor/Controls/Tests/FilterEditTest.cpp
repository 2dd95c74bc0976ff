// The edit boxes' filters: the filtered edit's typing and paste rules for each kind and its
// values, the number box's characters, its "%G" text and leading-number read, and the colour
// swatch's exchange of red and blue with the engine's colours.
#include "ColourSwatchModel.h"
#include "FilterEditModel.h"
#include "L_Startup.h"
#include "NumberEditFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Kind = FilterEditModel::Kind;

// Builds the state an edit box would hand to a filter. Equal selection ends, as in the default 0
// and 0, stand for no selection. The caret is given separately, so a case can place it away from
// the selection's start.
EditState Edit(const char* text, uint32_t caret, uint32_t selectionStart = 0, uint32_t selectionEnd = 0)
{
	EditState edit;
	edit.text = L_String(text);
	edit.caret = caret;
	edit.selectionStart = selectionStart;
	edit.selectionEnd = selectionEnd;
	return edit;
}

class FilterEditTest : public testing::Test
{
protected:
	// Runs before each test body, so EngineStartup is called once per test and has to bear
	// repeated calls when the tests share one process.
	void SetUp() override { EngineStartup(); }
};
}

TEST_F(FilterEditTest, TypedCharactersFollowTheKind)
{
	struct Case
	{
		Kind kind;
		const char* text;
		uint32_t caret, selectionStart, selectionEnd;
		char16_t typed;
		FilterEditModel::Verdict verdict;
	};
	using V = FilterEditModel::Verdict;
	// The selected characters count as already gone when the typed one is judged. With "-12" and 1
	// to 3 selected, the minus sign survives, so a second one is refused; with 0 to 3 selected,
	// nothing survives and it is accepted. A paste key gets CheckPaste for the float and unsigned
	// kinds, whose result depends on the pasted text, but a plain Accept for an identifier.
	const Case cases[] = {
		{Kind::KindFloat, "1", 1, 0, 0, u'.', V::Accept},
		{Kind::KindFloat, "1.", 2, 0, 0, u'5', V::Accept},
		{Kind::KindFloat, "12", 1, 0, 0, u'-', V::Refuse}, // between the digits
		{Kind::KindFloat, "12", 0, 0, 0, u'-', V::Accept},
		{Kind::KindFloat, "-12", 0, 0, 0, u'-', V::Refuse},
		{Kind::KindFloat, "-12", 0, 0, 0, u'5', V::Refuse}, // before the minus sign
		{Kind::KindFloat, "-12", 3, 0, 3, u'5', V::Accept}, // over the whole text
		{Kind::KindFloat, "-12", 3, 0, 3, u'-', V::Accept},
		{Kind::KindFloat, "-12", 3, 1, 3, u'-', V::Refuse},
		{Kind::KindFloat, "1", 1, 0, 0, u'x', V::Refuse},
		{Kind::KindFloat, "1", 1, 0, 0, CharBackspace, V::Accept},
		{Kind::KindFloat, "1", 1, 0, 0, CharCopy, V::Accept},
		{Kind::KindFloat, "1", 1, 0, 0, CharPaste, V::CheckPaste},
		{Kind::KindSigned, "1", 1, 0, 0, u'.', V::Accept}, // a point even in an integer
		{Kind::KindSigned, "", 0, 0, 0, u'-', V::Accept},
		{Kind::KindUnsigned, "", 0, 0, 0, u'-', V::Refuse},
		{Kind::KindUnsigned, "1", 1, 0, 0, CharPaste, V::CheckPaste},
		{Kind::KindIdentifier, "", 0, 0, 0, u'_', V::Refuse},
		{Kind::KindIdentifier, "", 0, 0, 0, u'1', V::Refuse},
		{Kind::KindIdentifier, "", 0, 0, 0, u'a', V::Accept},
		{Kind::KindIdentifier, "a", 1, 0, 0, u'_', V::Accept},
		{Kind::KindIdentifier, "a_", 2, 0, 0, u'1', V::Accept},
		{Kind::KindIdentifier, "a", 1, 0, 0, u'-', V::Refuse},
		{Kind::KindIdentifier, "", 0, 0, 0, CharPaste, V::Accept},
		{Kind::KindText, "", 0, 0, 0, u'%', V::Accept},
	};
	for (const Case& c : cases)
	{
		// A fresh model for each case, so no state passes from one kind to the next.
		FilterEditModel edit;
		edit.SetKind(c.kind);
		EXPECT_EQ(edit.Typed(Edit(c.text, c.caret, c.selectionStart, c.selectionEnd), c.typed), c.verdict)
			<< "kind " << c.kind << " text \"" << c.text << "\" caret " << c.caret << " typed " << int(c.typed);
	}
}

TEST_F(FilterEditTest, APasteGoesThroughOnlyWhenTheTextItLeavesFitsTheKind)
{
	struct Case
	{
		Kind kind;
		const char* text;
		uint32_t caret, selectionStart, selectionEnd;
		const char* pasted;
		bool accepted;
	};
	// The verdict is on the whole text after the paste, not on the pasted piece. "-3" after "5"
	// would leave "5-3" and is refused, while "-" before "5" leaves "-5". In the case with "-1.5",
	// replacing the selected sign gives "-1.5" again; inserting at the caret would give "1.5-".
	// Text and identifier kinds take a paste unchecked, even "9-x", whose first character could
	// not be typed into an empty identifier.
	const Case cases[] = {
		{Kind::KindFloat, "", 0, 0, 0, "1.2.3", false},
		{Kind::KindFloat, "", 0, 0, 0, "3.5", true},
		{Kind::KindUnsigned, "", 0, 0, 0, "3.5", false},
		{Kind::KindUnsigned, "", 0, 0, 0, "-3", false},
		{Kind::KindSigned, "", 0, 0, 0, "-3", true},
		{Kind::KindSigned, "5", 1, 0, 0, "-3", false},
		{Kind::KindSigned, "5", 0, 0, 0, "-", true},
		{Kind::KindSigned, "12", 2, 0, 0, "1a", false},
		{Kind::KindFloat, "1.5", 3, 0, 0, ".2", false},
		{Kind::KindFloat, "1.5", 3, 0, 3, "2.5", true}, // the selection goes
		{Kind::KindFloat, "-1.5", 4, 0, 1, "-", true}, // at the selection, not the caret
		{Kind::KindText, "abc", 3, 0, 0, "1a", true},
		{Kind::KindIdentifier, "", 0, 0, 0, "9-x", true},
	};
	for (const Case& c : cases)
	{
		FilterEditModel edit;
		edit.SetKind(c.kind);
		EXPECT_EQ(edit.AcceptsPaste(Edit(c.text, c.caret, c.selectionStart, c.selectionEnd), L_String(c.pasted)), c.accepted)
			<< "kind " << c.kind << " text \"" << c.text << "\" pasted \"" << c.pasted << "\"";
	}
}

TEST_F(FilterEditTest, ValuesAreWrittenAndReadOnlyByTheirKind)
{
	FilterEditModel edit;
	// A marker value: a format call of the wrong kind must return false and leave the string as it
	// was.
	L_String text("untouched");
	edit.SetKind(FilterEditModel::KindSigned);
	EXPECT_FALSE(edit.FormatFloat(1.5f, text));
	EXPECT_EQ(std::string(text.GetNarrow()), "untouched");
	ASSERT_TRUE(edit.FormatInt(-42, text));
	EXPECT_EQ(std::string(text.GetNarrow()), "-42");
	EXPECT_EQ(edit.ReadInt(text), -42);
	// The text still holds "-42", but a signed box answers an unsigned read with 0.
	EXPECT_EQ(edit.ReadUnsigned(text), 0u);
	EXPECT_EQ(edit.ReadInt(L_String()), 0);

	edit.SetKind(FilterEditModel::KindUnsigned);
	// Above 2147483647, so a detour through a signed 32-bit integer would show up here.
	ASSERT_TRUE(edit.FormatUnsigned(4000000000u, text));
	EXPECT_EQ(edit.ReadUnsigned(text), 4000000000u);

	edit.SetKind(FilterEditModel::KindFloat);
	ASSERT_TRUE(edit.FormatFloat(1.5f, text));
	EXPECT_EQ(std::string(text.GetNarrow()), "1.50");
	EXPECT_FLOAT_EQ(edit.ReadFloat(L_String("2.3456")), 2.35f); // through the two decimals
	// The decimals shape reading as well as writing: the same "2.3456" now gives 2.346 instead of
	// 2.35.
	edit.SetDecimals(3);
	EXPECT_FLOAT_EQ(edit.ReadFloat(L_String("2.3456")), 2.346f);
	EXPECT_EQ(edit.ReadFloat(L_String("")), 0.0f);
	// The kind is still float, so the integer read gives 0 although "7" is a valid integer.
	EXPECT_EQ(edit.ReadInt(L_String("7")), 0);
}

TEST_F(FilterEditTest, TheNumberBoxTakesOnlyTheCharactersOfANumber)
{
	struct Case
	{
		const char* text;
		uint32_t caret;
		char16_t typed;
		bool accepted;
	};
	// A minus sign fits at the start or right after the exponent letter, so "1.5e" may become
	// "1.5e-". The exponent letter needs a digit before it and may come only once; typed inside
	// "12" it gives "1E2". Unlike the filtered edit, this box refuses the paste character
	// outright.
	const Case cases[] = {
		{"1.5e", 4, u'-', true},
		{"1.5e", 4, u'.', false},
		{"1.5e", 4, u'e', false},
		{"1.5e", 4, u'E', false},
		{"-", 1, u'e', false},
		{"", 0, u'e', false},
		{"12", 1, u'E', true},
		{"1e5", 3, u'.', false}, // after the exponent
		{"15", 1, u'.', true},
		{"1e5", 1, u'.', true}, // before it
		{"-5", 0, u'-', false},
		{"", 0, u'-', true},
		{"5", 1, u'-', false},
		{"5", 1, u'7', true},
		{"5", 1, CharBackspace, true},
		{"", 0, CharPaste, false},
		{"", 0, u'x', false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(NumberEditAccepts(Edit(c.text, c.caret), c.typed), c.accepted)
			<< "\"" << c.text << "\" caret " << c.caret << " typed " << int(c.typed);
}

TEST_F(FilterEditTest, NumbersGoIntoTextAsPercentGAndComeBackFromItsStart)
{
	struct Case
	{
		double value;
		const char* text;
	};
	// "%G" keeps six significant digits and turns to an exponent below 0.0001 or from a million
	// up, hence the neighbouring 0.0001 and 0.00001.
	const Case cases[] = {
		{1.5, "1.5"},
		{-2.0, "-2"},
		{0.0001, "0.0001"},
		{0.00001, "1E-05"},
		{123456789.0, "1.23457E+08"},
	};
	for (const Case& c : cases)
	{
		L_String text;
		FormatNumberText(c.value, text);
		EXPECT_EQ(std::string(text.GetNarrow()), c.text);
		// The tolerance is relative because the text drops digits: 123456789 comes back as
		// 123457000, off by 211 where about 1235 is allowed.
		EXPECT_NEAR(ReadNumberText(text), c.value, std::abs(c.value) * 1e-5);
	}
	// Reading stops at the first character that cannot continue the number, and text with no
	// leading number gives 0.
	EXPECT_EQ(ReadNumberText(L_String("12abc")), 12.0);
	EXPECT_EQ(ReadNumberText(L_String("abc")), 0.0);
	EXPECT_EQ(ReadNumberText(L_String("")), 0.0);
	EXPECT_EQ(ReadNumberText(L_String("-1.5e3x")), -1500.0);
}

TEST_F(FilterEditTest, TheSwatchExchangesRedAndBlueWithTheEnginesColours)
{
	ColourSwatchModel swatch;
	swatch.SetColorValue(L_Color(0x80102030u)); // alpha 0x80, red 0x10, green 0x20, blue 0x30
	EXPECT_EQ(swatch.GetColor(), 0x00302010u); // red low, blue high, no alpha
	L_Color back;
	swatch.GetColorValue(back);
	// The swatch holds no alpha, so the 0x80 that went in comes back as 0xFF, fully opaque.
	EXPECT_EQ(back.value, 0xFF102030u);
	// The top byte is dropped on this path too. The low byte is red, so 0xFF there becomes
	// 0xFFFF0000 in the engine's order.
	swatch.SetColor(0xAB0000FFu);
	EXPECT_EQ(swatch.GetColor(), 0x000000FFu);
	swatch.GetColorValue(back);
	EXPECT_EQ(back.value, 0xFFFF0000u);
}
