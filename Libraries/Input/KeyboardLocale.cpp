/*
 * Finds the Windows ANSI code page that goes with the user's locale, and turns a two-byte
 * character of a given code page into one UTF-16 unit. The environment supplies the locale name,
 * the first matching table entry supplies the page, and 1252 is the fallback. The conversion
 * relies on iconv and keeps no state between calls.
 */
#include "KeyboardLocale.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <initializer_list>

namespace
{
struct LanguageCodePage
{
	const char* language; // "ll" or "ll_CC"; the longer entries come first
	uint32_t codePage;
};

// The search stops at the first match: "zh_TW.UTF-8" gives 950, while "zh_CN" passes the longer
// entries and gets 936 from "zh".
constexpr LanguageCodePage CodePages[] = {
	{"zh_TW", 950}, {"zh_HK", 950}, {"zh_MO", 950}, {"zh", 936}, {"ja", 932}, {"ko", 949}, {"th", 874},
	{"cs", 1250}, {"hu", 1250}, {"pl", 1250}, {"ro", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250},
	{"sq", 1250}, {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"mk", 1251},
	{"sr", 1251}, {"kk", 1251}, {"ky", 1251}, {"tt", 1251}, {"mn", 1251}, {"el", 1253}, {"tr", 1254},
	{"az", 1254}, {"he", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"et", 1257}, {"lv", 1257},
	{"lt", 1257}, {"vi", 1258}};

// The locale name matches when it is the entry or continues it with a separator.
bool Matches(const char* localeName, const char* language)
{
	const size_t length = std::strlen(language);
	if (std::strncmp(localeName, language, length) != 0)
		return false;
	// Equal prefixes mean the name has at least this many characters, so the read stays inside it.
	// "kok_IN" is not taken for "ko", because a 'k' follows.
	const char next = localeName[length];
	return next == 0 || next == '_' || next == '.' || next == '@';
}
}

uint32_t AnsiCodePageForLocale(const char* localeName)
{
	if (localeName == nullptr)
		return 1252;
	for (const LanguageCodePage& entry : CodePages)
	{
		if (Matches(localeName, entry.language))
			return entry.codePage;
	}
	return 1252;
}

uint32_t ReadKeyboardCodePage()
{
	for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
	{
		const char* value = std::getenv(variable);
		// The first variable that is not empty decides, even if the table lacks its locale:
		// LC_ALL=C gives 1252 whatever LANG holds.
		if (value != nullptr && value[0] != 0)
			return AnsiCodePageForLocale(value);
	}
	return 1252;
}

bool DoubleByteCharacterToWide(uint32_t codePage, uint8_t lead, uint8_t trail, char16_t* out)
{
	char name[16];
	std::snprintf(name, sizeof(name), "CP%u", codePage);
	// Naming the byte order keeps iconv from writing a byte order mark, which would count as an
	// extra unit below.
	iconv_t converter = iconv_open("UTF-16LE", name);
	if (converter == iconv_t(-1))
		return false;
	char input[2] = {char(lead), char(trail)};
	unsigned char output[4] = {};
	char* in = input;
	char* outPosition = reinterpret_cast<char*>(output);
	size_t inLeft = sizeof(input), outLeft = sizeof(output);
	const size_t result = iconv(converter, &in, &inLeft, &outPosition, &outLeft);
	iconv_close(converter);
	// Both bytes used, and one unit written: a pair of single-byte characters is two units.
	if (result == size_t(-1) || inLeft != 0 || outLeft != sizeof(output) - 2)
		return false;
	*out = char16_t(output[0] | (output[1] << 8));
	return true;
}
