/*
 * Table-driven tests of the keyboard translation functions: Linux key codes to DIK numbers, XKB
 * codes to Linux codes, locale names to ANSI code pages, and lead and trail bytes to one UTF-16
 * unit. The tables mix ordinary inputs with ones that must fall back to 0, 1252 or a refusal, and
 * a failing row prints its input.
 */
#include "KeyCodes.h"
#include "KeyboardLocale.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <set>

TEST(KeyCodes, LinuxKeyCodesMapToKeyNumbers)
{
	const struct
	{
		uint32_t linuxCode, dik;
	} cases[] = {
		{KEY_ESC, DIK_ESCAPE}, {KEY_1, DIK_1}, {KEY_0, DIK_0}, {KEY_Q, DIK_Q}, {KEY_A, DIK_A}, {KEY_M, DIK_M},
		{KEY_LEFTCTRL, DIK_LCONTROL}, {KEY_LEFTSHIFT, DIK_LSHIFT}, {KEY_RIGHTSHIFT, DIK_RSHIFT},
		{KEY_LEFTALT, DIK_LMENU}, {KEY_KPDOT, DIK_DECIMAL}, {KEY_102ND, DIK_OEM_102}, {KEY_F12, DIK_F12},
		{KEY_RIGHTCTRL, DIK_RCONTROL}, {KEY_RIGHTALT, DIK_RMENU}, {KEY_KPENTER, DIK_NUMPADENTER},
		{KEY_KPSLASH, DIK_DIVIDE}, {KEY_UP, DIK_UP}, {KEY_PAGEDOWN, DIK_NEXT}, {KEY_DELETE, DIK_DELETE},
		{KEY_LEFTMETA, DIK_LWIN}, {KEY_COMPOSE, DIK_APPS}, {KEY_PAUSE, DIK_PAUSE}, {KEY_F15, DIK_F15},
		{KEY_RESERVED, 0}, {84, 0}, {KEY_ZENKAKUHANKAKU, 0}, {KEY_MACRO, 0}, {KEY_MAX, 0}, {0xFFFFFFFF, 0}};
	for (const auto& c : cases)
		EXPECT_EQ(DikFromLinuxKeyCode(c.linuxCode), c.dik) << c.linuxCode;

	// Two keys never share a number, or a held key would be released by another.
	std::set<uint32_t> seen;
	// The sweep takes in KEY_MAX itself, so it also covers codes that have no row in the table
	// above.
	for (uint32_t code = 0; code <= KEY_MAX; ++code)
	{
		const uint32_t dik = DikFromLinuxKeyCode(code);
		EXPECT_LT(dik, KeyboardKeyCount);
		// Many codes share 0, the answer for a key without a number, so 0 is left out of the
		// uniqueness check.
		if (dik != 0)
		{
			EXPECT_TRUE(seen.insert(dik).second) << "key number " << dik << " again for " << code;
		}
	}

	// XKB codes lie 8 above the Linux ones: 37 - 8 = 29, which is KEY_LEFTCTRL. The 7 below would
	// go negative and must give 0.
	EXPECT_EQ(LinuxKeyCodeFromXkbKeyCode(37), uint32_t(KEY_LEFTCTRL)); // the X11 Control_L key
	EXPECT_EQ(LinuxKeyCodeFromXkbKeyCode(7), 0u);
}

TEST(KeyboardLocale, LocalesGiveTheirAnsiCodePage)
{
	const struct
	{
		// The language has to match as a whole: "jax" begins like "ja" but gets 1252, not 932.
		// Chinese is decided by territory, 936 or 950.
		const char* locale;
		uint32_t codePage;
	} cases[] = {
		{"ja_JP.UTF-8", 932}, {"zh_CN.GB18030", 936}, {"zh_TW", 950}, {"zh_HK.UTF-8", 950}, {"ko_KR.EUC-KR", 949},
		{"ru_RU.UTF-8", 1251}, {"pl_PL", 1250}, {"el_GR@euro", 1253}, {"tr", 1254}, {"he_IL", 1255},
		{"ar_EG", 1256}, {"lt_LT", 1257}, {"vi_VN", 1258}, {"th_TH", 874}, {"en_US.UTF-8", 1252},
		{"de_DE@euro", 1252}, {"C", 1252}, {"POSIX", 1252}, {"", 1252}, {"jax", 1252}, {nullptr, 1252}};
	for (const auto& c : cases)
		EXPECT_EQ(AnsiCodePageForLocale(c.locale), c.codePage) << (c.locale ? c.locale : "null");
}

TEST(KeyboardLocale, DoubleByteCharactersBecomeOneUnit)
{
	const struct
	{
		uint32_t codePage;
		uint8_t lead, trail;
		bool converts;
		char16_t unit;
	} cases[] = {
		{932, 0x82, 0xA0, true, u'\u3042'}, // HIRAGANA LETTER A
		{936, 0xB0, 0xA1, true, u'\u554A'},
		{949, 0xB0, 0xA1, true, u'\uAC00'}, // HANGUL SYLLABLE GA
		{950, 0xA4, 0x40, true, u'\u4E00'},
		{932, 0x82, 0x00, false, 0}, // a lead byte without its trail
		{1252, 0x41, 0x42, false, 0}, // two characters, not one
		{12345, 0x82, 0xA0, false, 0}, // no such code page
	};
	for (const auto& c : cases)
	{
		// Starting from 0 lets the refused rows check that no stray unit is left behind.
		char16_t unit = 0;
		EXPECT_EQ(DoubleByteCharacterToWide(c.codePage, c.lead, c.trail, &unit), c.converts) << c.codePage;
		EXPECT_EQ(unit, c.unit) << c.codePage;
	}
}
