/*
 * Pins down the UTF-16 string classes: growth and cutting at capacity, number and wide formatting,
 * editing, searching, parsing and the narrow copy. Most tests build a string, act on it and
 * compare its units with a literal, or with what the standard library or the narrow formatting
 * gives. The fixture starts the engine before each of its tests and shuts it down after, while the
 * tests of the bare buffer functions run without it. The clipboard and locale tests change state
 * shared by the whole process, so each puts the old reader or locale back at its end.
 */
#include "L_FixedString.h"
#include "L_String.h"
#include "L_Startup.h"
#include "L_WideString.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdarg>
#include <cstdint>
#include <charconv>
#include <clocale>
#include <limits>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Takes the length from the string instead of stopping at a terminator, so a wrong length or a
// zero unit inside the text shows up in the comparison.
std::u16string Text(const L_String& s)
{
	return std::u16string(s.GetText(), s.GetLength());
}

std::u16string Repeat(char16_t ch, size_t count)
{
	return std::u16string(count, ch);
}

class StringTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }
};
}

TEST_F(StringTest, GrowableStringsGrowToWhatTheyNeedAndStopAt4096)
{
	L_String s;
	EXPECT_EQ(s.GetCapacity(), 64u);
	EXPECT_TRUE(s.IsGrowable());

	const std::string big(5000, 'x');
	EXPECT_EQ(s.SetNarrow(big.c_str()), 4096u);
	EXPECT_EQ(s.GetCapacity(), 4096u);
	// The capacity leaves out the terminator: a full string of 4096 units has its 0 at index 4096.
	EXPECT_EQ(s.GetText()[4096], 0);
	EXPECT_FALSE(s.Reserve(4097));
	EXPECT_EQ(s.GetCapacity(), 4096u);

	L_String grown;
	grown.SetNarrow(std::string(100, 'y').c_str());
	EXPECT_EQ(grown.GetCapacity(), 100u) << "growth is to exactly the size needed";
	// 100 + 4096 units would make 4196; the append keeps what fits and returns the new length, not
	// the number of units added.
	EXPECT_EQ(grown.Append(L_String(std::string(4096, 'z').c_str())), 4096u);
	EXPECT_EQ(grown.GetText()[4096], 0);
}

TEST_F(StringTest, FixedStringsCutAtTheirCapacity)
{
	struct Case
	{
		const char* text;
		uint32_t capacity;
		std::u16string expected;
	};
	L_FixedString<1> one("abc");
	L_FixedString<3> three("abcdef");
	L_FixedString<7> seven("abcdefghij");
	L_FixedString<15> fifteen("short");
	L_FixedString<260> path(std::string(300, 'p').c_str());
	EXPECT_EQ(Text(one), u"a");
	EXPECT_EQ(Text(three), u"abc");
	EXPECT_EQ(Text(seven), u"abcdefg");
	EXPECT_EQ(Text(fifteen), u"short");
	EXPECT_EQ(Text(path), Repeat(u'p', 260));
	EXPECT_EQ(path.GetText()[260], 0);
	EXPECT_FALSE(path.IsGrowable());
	EXPECT_FALSE(path.Reserve(300));

	L_FixedString<7> appended("abcde");
	EXPECT_EQ(appended.Append(L_String("fghij")), 7u);
	EXPECT_EQ(Text(appended), u"abcdefg");
	// The string is already full, so inserting two units at 1 pushes "fg" off the end.
	EXPECT_EQ(appended.Insert(L_String("XY"), 1), 7u);
	EXPECT_EQ(Text(appended), u"aXYbcde");
	// Only three units fit between index 4 and the capacity of 7, so "123" goes in and the old
	// tail "cde" is lost entirely.
	EXPECT_EQ(appended.Insert(L_String("123456789"), 4), 7u);
	EXPECT_EQ(Text(appended), u"aXYb123");

	L_FixedString<31> formatted("%s-%d", "name", 42);
	EXPECT_EQ(Text(formatted), u"name-42");
	L_FixedString<15> longFormat("%s", "0123456789abcdefghij");
	EXPECT_EQ(Text(longFormat), u"0123456789abcde");

	// A single character skips the Windows-1252 conversion that narrow text gets: '\xE9' is
	// negative where char is signed and widens to 0xFFE9, while SetNarrow turns the same byte into
	// U+00E9.
	L_FixedString<1> fromChar('\xE9');
	EXPECT_EQ(fromChar[0], char16_t(0xFFE9)) << "a narrow character is sign-extended";
}

TEST_F(StringTest, IntegersNeedACapacityOf33)
{
	L_FixedString<31> small;
	small.SetNarrow("keep");
	// "5" would fit in 31 units, but the capacity is checked and not the digits needed. The
	// refusal also empties the string, so "keep" is gone.
	EXPECT_EQ(small.SetInt(5), 0u);
	EXPECT_EQ(Text(small), u"");

	L_FixedString<63> wide;
	wide.SetInt(INT32_MIN);
	EXPECT_EQ(Text(wide), u"-2147483648");
	wide.SetUnsigned(4294967295u);
	EXPECT_EQ(Text(wide), u"4294967295");
	// A literal 0 could also be a null pointer; the text "0" shows that the integer constructor is
	// chosen.
	EXPECT_EQ(Text(L_String(0)), u"0");
	EXPECT_EQ(Text(L_String(15)), u"15");
	EXPECT_EQ(Text(L_String(15u)), u"15");
}

// Every digit count and its edges, both signs, and a sweep of values: the decimal text the
// standard library gives.
TEST_F(StringTest, IntegersTakeTheirDecimalText)
{
	std::vector<uint32_t> values = {0, 1, 4294967295u, 2147483647u, 2147483648u, 2147483649u};
	// The power is 64 bits wide because the loop ends only when it reaches 10000000000. Products
	// past 32 bits wrap in the cast below: 5000000000 is tested as 705032704.
	for (uint64_t power = 1; power <= 1000000000u; power *= 10)
		for (const int64_t near : {power - 1, power, power + 1, power * 2 - 1, power * 5})
			values.push_back(uint32_t(near));
	// A fixed seed and arithmetic modulo 2^32 give the same sweep in each run.
	uint32_t state = 12345;
	for (int n = 0; n < 20000; ++n)
	{
		state = state * 1664525u + 1013904223u;
		// Shifting by 0 to 31 bits spreads the values over all digit counts; unshifted, nearly all
		// would have nine or ten digits.
		values.push_back(state >> (n % 32));
	}
	L_String text;
	for (const uint32_t value : values)
	{
		const auto decimal = [](auto number)
		{
			char digits[16];
			// to_chars writes no terminator, so the returned end pointer marks the length. The
			// longest text, "-2147483648", takes 11 of the 16 characters.
			return std::u16string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
		};
		EXPECT_EQ(text.SetUnsigned(value), decimal(value).size());
		ASSERT_EQ(Text(text), decimal(value)) << value;
		// The same bits read as signed: 4294967295 must give "-1".
		EXPECT_EQ(text.SetInt(int32_t(value)), decimal(int32_t(value)).size());
		ASSERT_EQ(Text(text), decimal(int32_t(value))) << int32_t(value);
	}
}

// A string too small for the text takes it cut at its capacity, and the trimming works on what
// it holds: the zero after the point is kept only when there is room for it.
TEST_F(StringTest, SetFloatCutsToTheCapacityBeforeTrimming)
{
	L_FixedString<2> two;
	// "100.50000" is cut to "10", and trimming then takes the 0 of the whole part as a trailing
	// zero, which leaves "1".
	two.SetFloat(100.5f, 5);
	EXPECT_EQ(Text(two), u"1");
	two.SetFloat(1.0f, 5);
	EXPECT_EQ(Text(two), u"1.");
	L_FixedString<3> three;
	three.SetFloat(1.0f, 5);
	EXPECT_EQ(Text(three), u"1.0");
	three.SetFloat(10.0f, 5);
	EXPECT_EQ(Text(three), u"10.");
	// The value rounds to "-0.13", of which three units remain. The text ends in a point and there
	// is no room to add a zero.
	three.SetFloat(-0.125f, 2);
	EXPECT_EQ(Text(three), u"-0.");
}

TEST_F(StringTest, SetFloatDropsTrailingZerosButKeepsOneDecimal)
{
	struct Case
	{
		float value;
		int decimals;
		std::u16string expected;
	};
	// Decimals are clamped to 1 to 30, so 0 still gives "3.0". An exact tie rounds away from zero:
	// 0.125 at two decimals is "0.13", where rounding to even would give "0.12". A carry may
	// lengthen the whole part, as 9.96875 to "10.0", and a negative value that rounds to zero
	// keeps its sign.
	const Case cases[] = {
		{3.0f, 0, u"3.0"},
		{0.5f, 4, u"0.5"},
		{1.5f, 5, u"1.5"},
		{2.0f, 2, u"2.0"},
		{-0.25f, 5, u"-0.25"},
		{100.0f, 5, u"100.0"},
		{1.0f, 99, u"1.0"},
		{0.125f, 2, u"0.13"},
		{0.015625f, 5, u"0.01563"},
		{-0.015625f, 5, u"-0.01563"},
		{9.96875f, 1, u"10.0"},
		{-9.96875f, 1, u"-10.0"},
		{0.1f, 5, u"0.1"},
		{1e10f, 2, u"10000000000.0"},
		{-0.0f, 5, u"-0.0"},
		{-0.000001f, 5, u"-0.0"},
		{1e-30f, 30, u"0.000000000000000000000000000001"},
		{FLT_TRUE_MIN, 30, u"0.0"},
		{FLT_MAX, 1, u"340282346638528859811704183484516925440.0"},
		{std::numeric_limits<float>::infinity(), 5, u"inf"},
		{-std::numeric_limits<float>::infinity(), 5, u"-inf"},
		{std::numeric_limits<float>::quiet_NaN(), 5, u"nan"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Text(L_String(c.value, c.decimals)), c.expected) << c.value << " " << c.decimals;
}

TEST_F(StringTest, PercentSignsInLiteralTextStayLiteral)
{
	// Text without arguments is copied as it is, so a % in it cannot make the formatter read
	// arguments that were not passed.
	EXPECT_EQ(Text(L_String("100% done %s %d")), u"100% done %s %d");
	EXPECT_EQ(Text(L_FixedString<255>("WP_%d_%s")), u"WP_%d_%s");
	L_String s("a");
	s.AppendNarrow("%n%s");
	EXPECT_EQ(Text(s), u"a%n%s");
	s.AppendWide(u"%x");
	EXPECT_EQ(Text(s), u"a%n%s%x");
	EXPECT_EQ(Text(L_String("%d%%", 5)), u"5%") << "with arguments the text is a format";
}

// A wide format reads UTF-16 texts by %s, Windows-1252 ones by %hs and %S, and prints every
// number exactly as the narrow formatting does.
TEST_F(StringTest, WideFormatsTakeWideTextAndNumbersAsTheNarrowOnes)
{
	EXPECT_EQ(Text(L_String(u"%s \u00FCber %hs, %S", u"\u4E2D\u6587", "caf\xE9", "na\xEFve")), u"\u4E2D\u6587 \u00FCber caf\u00E9, na\u00EFve")
		<< "the format's own units pass as they are";
	// Characters travel through the variable arguments as int. %c and %lc read a UTF-16 unit, %hc
	// and %C a Windows-1252 byte, so '\x80' gives the euro sign even though it arrives as a
	// negative int where char is signed.
	EXPECT_EQ(Text(L_String(u"%ls|%c|%lc|%hc|%C", u"w", int(u'\u20AC'), int(u'x'), int('\x80'), int('\xE9'))), u"w|\u20AC|x|\u20AC|\u00E9");
	// Each star takes its number from the arguments in order: 5 and 1 before "xyz" cut it to "x"
	// and pad it on the right to five units.
	EXPECT_EQ(Text(L_String(u"[%6s][%-6s][%.2s][%*s][%-*.*hs][%3c]", u"abc", u"abc", u"abc", 4, u"ab", 5, 1, "xyz", int(u'z'))),
		u"[   abc][abc   ][ab][  ab][x    ][  z]")
		<< "widths and precisions count units";
	// A null text prints as "(null)" and obeys the precision like any other text, hence "(nu" for
	// %.3s.
	EXPECT_EQ(Text(L_String(u"%s|%.3s|%hs", static_cast<const char16_t*>(nullptr), static_cast<const char16_t*>(nullptr),
				  static_cast<const char*>(nullptr))),
		u"(null)|(nu|(null)");
	EXPECT_EQ(Text(L_String(u"%d%% %y %5k.", 5)), u"5% %y %5k.") << "an unknown directive is kept as it stands";

	// The narrow formatting's numbers, directive by directive.
	struct Case
	{
		const char16_t* wide;
		const char* narrow;
	};
	const Case ints[] = {{u"%d", "%d"}, {u"%05d", "%05d"}, {u"%-6i|", "%-6i|"}, {u"%+d", "%+d"}, {u"% d", "% d"}, {u"%x", "%x"},
		{u"%#X", "%#X"}, {u"%o", "%o"}, {u"%u", "%u"}, {u"%.3d", "%.3d"}, {u"%hhd", "%hhd"}, {u"%hu", "%hu"}};
	// The smallest int is written as a subtraction because 2147483648 is no int, and a list of
	// mixed types would not compile here.
	for (const int value : {0, 7, -42, 300, 2147483647, -2147483647 - 1})
		for (const Case& c : ints)
			EXPECT_EQ(Text(L_String(c.wide, value)), Text(L_String(c.narrow, value))) << c.narrow << " " << value;
	const Case reals[] = {{u"%f", "%f"}, {u"%.2f", "%.2f"}, {u"%8.3f", "%8.3f"}, {u"%e", "%e"}, {u"%.1E", "%.1E"}, {u"%g", "%g"},
		{u"%G", "%G"}, {u"%a", "%a"}, {u"%-10.1f|", "%-10.1f|"}, {u"%+.0f", "%+.0f"}};
	for (const double value : {0.0, 0.125, -2.5, 1e300, 3.0e-7})
		for (const Case& c : reals)
			EXPECT_EQ(Text(L_String(c.wide, value)), Text(L_String(c.narrow, value))) << c.narrow << " " << value;
	// Each length modifier must read an argument of its own size, or the ones after it come out
	// wrong. The first number needs a long of 64 bits.
	EXPECT_EQ(Text(L_String(u"%ld %lld %zu %jd %Lf", 1234567890123L, -5LL, size_t(9), intmax_t(-1), 0.5L)), u"1234567890123 -5 9 -1 0.500000");
	int anchor = 0;
	EXPECT_EQ(Text(L_String(u"%p", static_cast<void*>(&anchor))), Text(L_String("%p", static_cast<void*>(&anchor))));
}

TEST_F(StringTest, WideFormatsKeepTheNarrowRulesOfPercentAndCapacity)
{
	EXPECT_EQ(Text(L_String(u"100% %s %d")), u"100% %s %d") << "without arguments the text is taken as it stands";
	EXPECT_EQ(Text(L_FixedString<260>(u"WP_%d")), u"WP_%d");

	const std::u16string big(5000, u'w');
	// The format asks for 5001 units, so the closing "!" falls past the limit of 4096.
	L_String grown(u"%s!", big.c_str());
	EXPECT_EQ(grown.GetLength(), 4096u);
	EXPECT_EQ(grown.GetCapacity(), 4096u) << "grown to the count, up to 4096";
	EXPECT_EQ(Text(grown), Repeat(u'w', 4096));
	L_String small(u"%d-%d", 1, 2);
	EXPECT_EQ(small.GetCapacity(), 64u);
	L_String padded(u"%100d", 1);
	EXPECT_EQ(padded.GetCapacity(), 100u) << "growth is to exactly the size needed";

	L_FixedString<260> path(u"%s\\%s.wor", u"Levels", big.c_str());
	// "Levels" and the backslash take 7 of the 260 units, which leaves 253 for the name and none
	// for ".wor".
	EXPECT_EQ(Text(path), u"Levels\\" + Repeat(u'w', 253));
	L_FixedString<15> fixed(u"%s %d", u"\u00C5ngstr\u00F6m", 123456789);
	// Eight letters and a space leave room for six of the nine digits.
	EXPECT_EQ(Text(fixed), u"\u00C5ngstr\u00F6m 123456");
	EXPECT_FALSE(fixed.IsGrowable());

	L_String reused("old text");
	va_list none{};
	// The list was not set up by va_start, so a null format has to be turned away before any
	// argument is read. The old text is dropped as well.
	EXPECT_EQ(reused.FormatWideV(nullptr, none), 0u);
	EXPECT_TRUE(reused.IsEmpty());
	EXPECT_TRUE(L_String(u"%2147483648d", 1).IsEmpty()) << "a width past INT_MAX fails as the narrow form does";
}

// The bare formatter: as much as the buffer holds, always terminated, and the whole length.
TEST(FormatWideTest, CutsAtTheBufferAndCountsTheWholeText)
{
	char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
	// Four units hold three of text and the terminator: "12345" leaves "123", but the result is 5,
	// so a result of 4 or more tells the caller that the text was cut.
	EXPECT_EQ(FormatWide(buffer, 4, u"%d%s", 123, u"45"), 5);
	EXPECT_EQ(std::u16string(buffer), u"123");
	EXPECT_EQ(FormatWide(buffer, 4, u"%6s", u"a"), 6);
	EXPECT_EQ(std::u16string(buffer), u"   ");
	EXPECT_EQ(FormatWide(buffer, 0, u"abc"), 3);
	EXPECT_EQ(buffer[0], u' ') << "a buffer of no units is left alone";
	EXPECT_EQ(FormatWide(buffer, 4, u"%c|", 0), 2) << "a 0 unit is one character";
	// The 0 is stored as text, so reading up to the first terminator would give an empty string;
	// only the returned count shows the "|" behind it.
	EXPECT_EQ(buffer[0], 0);
	EXPECT_EQ(buffer[1], u'|');
}

TEST_F(StringTest, AppendOfItselfDoublesTheText)
{
	L_String s("name");
	// Source and target share one buffer here, so the source units must still be readable after
	// any growth, and the length to copy has to be the one from before the append.
	EXPECT_EQ(s.Append(s), 8u);
	EXPECT_EQ(Text(s), u"namename");

	L_String large(std::string(3000, 'a').c_str());
	EXPECT_EQ(large.Append(large), 4096u);
	EXPECT_EQ(Text(large), Repeat(u'a', 4096));

	L_FixedString<7> fixed("abcde");
	// Two units are free, so the text gains only its own first two, "ab".
	EXPECT_EQ(fixed.Append(fixed), 7u);
	EXPECT_EQ(Text(fixed), u"abcdeab");

	L_String inserted("abc");
	// The source has to be taken as it was before the tail moved: "a" + "abc" + "bc".
	inserted.Insert(inserted, 1);
	EXPECT_EQ(Text(inserted), u"aabcbc");

	L_String copied("same");
	EXPECT_EQ(copied.Copy(copied), 0u);
	EXPECT_EQ(Text(copied), u"same");
}

TEST_F(StringTest, NarrowCopyIsWindows1252AndFollowsEdits)
{
	L_String s;
	s.SetNarrow("caf\xE9 \x80");
	EXPECT_EQ(Text(s), u"caf\u00E9 \u20AC");
	EXPECT_STREQ(s.GetNarrow(), "caf\xE9 \x80");
	s.AppendWide(u" \u4E2D");
	// The narrow copy is kept between calls, so each edit must make the next GetNarrow convert
	// again. U+4E2D has no Windows-1252 byte and becomes '?'.
	EXPECT_STREQ(s.GetNarrow(), "caf\xE9 \x80 ?");
	s.Clear();
	EXPECT_STREQ(s.GetNarrow(), "");
	L_FixedString<3> fixed("abc");
	EXPECT_STREQ(fixed.GetNarrow(), "abc");
	fixed.SetNarrow("xyzw");
	EXPECT_STREQ(fixed.GetNarrow(), "xyz");
}

TEST_F(StringTest, SearchesFollowTheirStartRules)
{
	const L_String s("abcabcABC");
	// A negative start means the beginning for Find and the end for ReverseFind. The start index
	// itself is searched, as ReverseFind from 2 finding the 'c' at 2 shows. A start equal to the
	// length, 9, finds nothing in either direction.
	EXPECT_EQ(s.Find(-1, u'b'), 1);
	EXPECT_EQ(s.Find(2, u'b'), 4);
	EXPECT_EQ(s.Find(9, u'b'), -1);
	EXPECT_EQ(s.Find(5, u'b', false), 7);
	EXPECT_EQ(s.ReverseFind(-1, u'a'), 3);
	EXPECT_EQ(s.ReverseFind(-1, u'a', false), 6);
	EXPECT_EQ(s.ReverseFind(2, u'c'), 2);
	EXPECT_EQ(s.ReverseFind(9, u'a'), -1);

	EXPECT_EQ(s.FindString(0, L_String("bc")), 1);
	EXPECT_EQ(s.FindString(2, L_String("bc")), 4);
	EXPECT_EQ(s.FindString(5, L_String("bc")), -1);
	EXPECT_EQ(s.FindString(5, L_String("bc"), false), 7);
	// An empty pattern is never found, unlike in std::string, where it matches at the start.
	EXPECT_EQ(s.FindString(0, L_String("")), -1);
	EXPECT_EQ(s.FindString(0, L_String("CAB")), -1);
	EXPECT_EQ(s.FindString(7, L_String("BCD")), -1) << "a match needs the pattern's length";
	EXPECT_EQ(s.ReverseFindString(-1, L_String("abc")), 3);
	EXPECT_EQ(s.ReverseFindString(-1, L_String("abc"), false), 6);
	// The "abc" at 3 begins after the start of 2, so the answer is the one at 0.
	EXPECT_EQ(s.ReverseFindString(2, L_String("abc")), 0);
	EXPECT_EQ(L_String("ab").ReverseFindString(-1, L_String("ax")), -1);

	EXPECT_EQ(L_String("Tree").Compare(L_String("tree"), true) != 0, true);
	EXPECT_EQ(L_String("Tree").Compare(L_String("tREE"), false), 0);
	EXPECT_LT(L_String("a").Compare(L_String("b")), 0);
	EXPECT_TRUE(L_String("x") == L_String("x"));
	EXPECT_FALSE(L_String("x") == L_String("X"));
}

TEST_F(StringTest, CaseFoldingTouchesOnlyAsciiLetters)
{
	// '[' is the code right after 'Z', so a range one too wide in ToLower would turn it into '{'.
	L_String s(u"Abc\u00C9\u00E9z[");
	s.ToUpper();
	EXPECT_EQ(Text(s), u"ABC\u00C9\u00E9Z[");
	s.ToLower();
	EXPECT_EQ(Text(s), u"abc\u00C9\u00E9z[");
	EXPECT_NE(L_String(u"\u00C9").Compare(L_String(u"\u00E9"), false), 0);
}

TEST_F(StringTest, MatchWildcardHonoursOneStar)
{
	struct Case
	{
		const char* pattern;
		const char* name;
		bool expected;
	};
	// The star may stand for no units at all, but '?' needs exactly one. Case counts, a second
	// star is not a wildcard, and a '?' behind the star does not match the "b" of "ab".
	const Case cases[] = {
		{"*.wav", "x.wav", true}, {"a?c", "abc", true}, {"a*?", "ab", false}, {"abc", "ab", false},
		{"*", "", true}, {"a*c", "ac", true}, {"a*c", "abbbc", true}, {"a*c", "abbbd", false},
		{"*.mat", "x.MAT", false}, {"a*b*c", "a_b_c", false}, {"?", "", false}, {"*.wav", "wav", false}};
	for (const Case& c : cases)
		EXPECT_EQ(L_String::MatchWildcard(L_String(c.pattern), L_String(c.name)), c.expected)
			<< c.pattern << " " << c.name;
}

TEST_F(StringTest, EditingOperations)
{
	L_String s("0123456789");
	s.Erase(2, 3);
	EXPECT_EQ(Text(s), u"0156789");
	// A count past the end is cut to what is there, while a start past the end, as below, changes
	// nothing.
	s.Erase(5, 100);
	EXPECT_EQ(Text(s), u"01567");
	s.Erase(9, 1);
	EXPECT_EQ(Text(s), u"01567");
	// Crop takes the last index first, then the first one, and keeps both: 1 to 3 of "01567" is
	// "156".
	s.Crop(3, 1);
	EXPECT_EQ(Text(s), u"156");
	s.Crop(0, 1);
	EXPECT_EQ(Text(s), u"") << "last before first empties";
	L_String t("abc");
	t.Crop(3, 0);
	EXPECT_EQ(Text(t), u"") << "last past the end empties";

	L_String r("a/b/c");
	EXPECT_EQ(r.Replace(L_String("/"), L_String("\\")), 2);
	EXPECT_EQ(Text(r), u"a\\b\\c");
	// Replacing a text by itself reports 0, even though "a" occurs in the string.
	EXPECT_EQ(r.Replace(L_String("a"), L_String("a")), 0);
	L_String grow("aXa");
	EXPECT_EQ(grow.Replace(L_String("a"), L_String("ba")), 2);
	EXPECT_EQ(Text(grow), u"baXba") << "the inserted text is not searched again";
	L_String caseless("xAxa");
	EXPECT_EQ(caseless.Replace(L_String("a"), L_String("-"), false), 2);
	EXPECT_EQ(Text(caseless), u"x-x-");

	L_String w(" \t value \r\n");
	w.TrimWhitespace();
	EXPECT_EQ(Text(w), u"value");
	L_String only("....");
	only.Trim(L_String("."));
	EXPECT_EQ(Text(only), u"");
	L_String slashes("path\\\\");
	slashes.TrimRightChar(u'\\');
	EXPECT_EQ(Text(slashes), u"path");
	L_String left("xxyx");
	left.TrimLeft(L_String("x"));
	EXPECT_EQ(Text(left), u"yx");
}

TEST_F(StringTest, NumbersParseWithThirtyTwoBitLongClamping)
{
	struct Case
	{
		const char* text;
		int32_t asInt;
		uint32_t asUnsigned;
	};
	// Results follow a long of 32 bits even where the platform's is wider. ToInt clamps at both
	// ends. ToUnsigned negates modulo 2^32, so -17 gives 4294967296 - 17 = 4294967279, but a
	// magnitude that does not fit gives 4294967295 whatever its sign. Parsing is decimal and stops
	// at the first other character, so "0x10" is 0.
	const Case cases[] = {
		{"", 0, 0},
		{"42", 42, 42},
		{"  -17xyz", -17, 4294967279u},
		{"3000000000", 2147483647, 3000000000u},
		{"-3000000000", INT32_MIN, 1294967296u},
		{"99999999999999999999", 2147483647, 4294967295u},
		{"-99999999999999999999", INT32_MIN, 4294967295u},
		{"2147483647", 2147483647, 2147483647u},
		{"-2147483648", INT32_MIN, 2147483648u},
		{"+12", 12, 12},
		{"abc", 0, 0},
		{"0x10", 0, 0},
		{"-1", -1, 4294967295u}};
	for (const Case& c : cases)
	{
		EXPECT_EQ(L_String(c.text).ToInt(), c.asInt) << c.text;
		EXPECT_EQ(L_String(c.text).ToUnsigned(), c.asUnsigned) << c.text;
	}
	EXPECT_FLOAT_EQ(L_String("2.5").ToFloat(), 2.5f);
	EXPECT_FLOAT_EQ(L_String(" -1.25e2m").ToFloat(), -125.0f);
	EXPECT_FLOAT_EQ(L_String("").ToFloat(), 0.0f);
	EXPECT_FLOAT_EQ(L_String("2,5").ToFloat(), 2.0f);
}

TEST_F(StringTest, ClipboardComesThroughTheHook)
{
	L_String s("old");
	// A paste that fails must leave the old text alone.
	EXPECT_FALSE(s.PasteFromClipboard());
	EXPECT_EQ(Text(s), u"old");
	// The hook is one for the whole process and returns the reader it replaces, which is put back
	// below so that later tests do not paste this text.
	const ClipboardTextReader previous = SetClipboardTextReader([](L_String& text)
		{
		text.SetWide(u"pasted \u00E9");
		return true; });
	EXPECT_TRUE(s.PasteFromClipboard());
	EXPECT_EQ(Text(s), u"pasted \u00E9");
	SetClipboardTextReader(previous);
}

TEST(SafeWideCopyTest, AlwaysTerminatesAndTellsWhetherTheSourceFitted)
{
	char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
	EXPECT_TRUE(SafeWideCopy(4, buffer, u"abc"));
	EXPECT_EQ(std::u16string(buffer), u"abc");
	// False means either a cut copy, as here, or no copy at all, as with the size of 0 and the
	// null buffer below.
	EXPECT_FALSE(SafeWideCopy(4, buffer, u"abcd"));
	EXPECT_EQ(std::u16string(buffer), u"abc");
	EXPECT_FALSE(SafeWideCopy(0, buffer, u"a"));
	EXPECT_FALSE(SafeWideCopy(4, nullptr, u"a"));
}

// The editor's toolkit sets the user's locale; a German one has ',' as its decimal point.
// Numbers in files and in formatted text must not notice.
TEST_F(StringTest, NumbersIgnoreTheProcessLocale)
{
#ifdef TOVARA_TEST_LOCALE_DIR
	// glibc looks for locales in this folder, so it has to be set before the setlocale calls.
	setenv("LOCPATH", TOVARA_TEST_LOCALE_DIR, 1);
#endif
	// The name is copied because a later setlocale call may overwrite the text that the pointer
	// refers to.
	const std::string previous = std::setlocale(LC_ALL, nullptr);
	if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
		GTEST_SKIP() << "no de_DE.UTF-8 locale could be made on this machine";
	// Plain snprintf must show the comma first; otherwise the checks below would pass without
	// testing anything.
	char probe[16];
	std::snprintf(probe, sizeof probe, "%.1f", 1.5);
	EXPECT_STREQ(probe, "1,5") << "the locale is active";

	EXPECT_FLOAT_EQ(L_String("2.5").ToFloat(), 2.5f);
	EXPECT_EQ(L_String("3000000000").ToInt(), 2147483647);
	EXPECT_EQ(std::u16string(L_String(1.5f, 5).GetText()), u"1.5");
	EXPECT_EQ(std::u16string(L_String("%.2f", 0.25).GetText()), u"0.25");
	EXPECT_EQ(std::u16string(L_String(u"%.2f %g", 0.25, 1.5).GetText()), u"0.25 1.5");
	std::setlocale(LC_ALL, previous.c_str());
}
