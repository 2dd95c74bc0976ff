/*
 * Checks text conversion between Windows-1252 bytes, UTF-16 and UTF-8, both through L_String and
 * through the free functions. Valid text must survive a round trip, while input that cannot be
 * converted becomes a replacement character instead of stopping the conversion.
 */
#include "L_CodePage.h"
#include "L_Startup.h"
#include "L_String.h"

#include <gtest/gtest.h>

#include <string>

TEST(CodePageTest, EveryWindows1252ByteSurvivesARoundTrip)
{
	EngineStartup();
	std::string bytes;
	// Starts at 1 because a zero byte would end the C string.
	for (int b = 1; b < 256; ++b)
		bytes.push_back(char(b));
	L_String text(bytes.c_str());
	ASSERT_EQ(text.GetLength(), 255u);
	EXPECT_EQ(std::string(text.GetNarrow()), bytes);
	EngineShutdown();
}

TEST(CodePageTest, BytesMapAsTheSystemConversionDoes)
{
	struct Case
	{
		unsigned char byte;
		char16_t wide;
	};
	// Bytes 0x81, 0x8D and 0x9D have no character in the code page and map to the code points of
	// equal value, which keeps them reversible.
	const Case cases[] = {
		{0x41, u'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x9F, 0x0178},
		{0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x9D, 0x009D}, {0x96, 0x2013}};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Windows1252ToWide(c.byte), c.wide) << int(c.byte);
		EXPECT_EQ(static_cast<unsigned char>(WideToWindows1252(c.wide)), c.byte) << int(c.byte);
	}
	for (char16_t unmapped : {char16_t(0x0100), char16_t(0x4E2D), char16_t(0xD800), char16_t(0x2000)})
		EXPECT_EQ(WideToWindows1252(unmapped), '?') << int(unmapped);
}

TEST(CodePageTest, Utf8ConversionsRoundTripAndRepairBadInput)
{
	const std::u16string wide = u"Gr\u00FCn \u20AC \U0001F600 \u4E2D";
	const std::string utf8 = WideToUtf8(wide.c_str());
	EXPECT_EQ(utf8, "Gr\xC3\xBCn \xE2\x82\xAC \xF0\x9F\x98\x80 \xE4\xB8\xAD");
	EXPECT_EQ(Utf8ToWide(utf8.c_str()), wide);

	// The literal is split because b is a hex digit and would otherwise join the \xFF escape.
	EXPECT_EQ(Utf8ToWide("a\xFF"
						 "b"),
		u"a\uFFFDb");
	EXPECT_EQ(Utf8ToWide("\xC0\xAF"), u"\uFFFD\uFFFD") << "an overlong form is not a '/'";
	EXPECT_EQ(Utf8ToWide("\xE2\x82"), u"\uFFFD\uFFFD") << "a truncated sequence";
	// A low surrogate without its high half becomes U+FFFD, three bytes in UTF-8.
	const char16_t lone[] = {u'x', char16_t(0xDC00), 0};
	EXPECT_EQ(WideToUtf8(lone), "x\xEF\xBF\xBD");
}
