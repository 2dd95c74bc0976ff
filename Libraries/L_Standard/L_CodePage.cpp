/*
 * Converts text between Windows-1252, UTF-16 and UTF-8, with a table only for the 32 bytes where
 * Windows-1252 differs from Latin-1. The narrow conversions go unit by unit through the two
 * single-character functions. The UTF-8 conversions decode one code point at a time, replace what
 * is malformed, and pass the result to an append helper that encodes it. The overloads without a
 * count measure the text up to its zero and call the counted ones.
 */
#include "L_CodePage.h"

namespace
{
// 0x80..0x9F of Windows-1252; the undefined five keep their own value.
constexpr char16_t HighControlRange[32] = {
	0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
	0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
	0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
	0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t code)
{
	if (code < 0x80)
		out.push_back(char(code));
	else if (code < 0x800)
	{
		out.push_back(char(0xC0 | (code >> 6)));
		out.push_back(char(0x80 | (code & 0x3F)));
	}
	else if (code < 0x10000)
	{
		out.push_back(char(0xE0 | (code >> 12)));
		out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
		out.push_back(char(0x80 | (code & 0x3F)));
	}
	else
	{
		out.push_back(char(0xF0 | (code >> 18)));
		out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
		out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
		out.push_back(char(0x80 | (code & 0x3F)));
	}
}

void AppendUtf16(std::u16string& out, char32_t code)
{
	if (code < 0x10000)
		out.push_back(char16_t(code));
	else
	{
		// U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
		// 0x200, give 0xDE00.
		code -= 0x10000;
		out.push_back(char16_t(0xD800 + (code >> 10)));
		out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
	}
}
}

char16_t Windows1252ToWide(unsigned char byte)
{
	return byte >= 0x80 && byte < 0xA0 ? HighControlRange[byte - 0x80] : char16_t(byte);
}

char WideToWindows1252(char16_t ch)
{
	if (ch < 0x80 || (ch >= 0xA0 && ch < 0x100))
		return char(ch);
	// Units 0x80 to 0x9F are searched for too, since most of those bytes mean another character:
	// U+0081 finds itself, but U+0080 gives '?' because byte 0x80 is the euro sign.
	for (int i = 0; i < 32; ++i)
		if (HighControlRange[i] == ch)
			return char(0x80 + i);
	return '?';
}

void Windows1252ToWideText(const char* source, size_t count, char16_t* destination)
{
	for (size_t i = 0; i < count; ++i)
		destination[i] = Windows1252ToWide(static_cast<unsigned char>(source[i]));
}

void WideToWindows1252Text(const char16_t* source, size_t count, char* destination)
{
	for (size_t i = 0; i < count; ++i)
		destination[i] = WideToWindows1252(source[i]);
}

std::string WideToUtf8(const char16_t* text, size_t count)
{
	std::string out;
	out.reserve(count);
	for (size_t i = 0; i < count; ++i)
	{
		char32_t code = text[i];
		// The bound is tested before the next unit is read, so a high surrogate at the end of the
		// text counts as unpaired. A full pair uses up both units through ++i.
		if (code >= 0xD800 && code < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
			code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
		else if (code >= 0xD800 && code < 0xE000)
			code = 0xFFFD;
		AppendUtf8(out, code);
	}
	return out;
}

std::string WideToUtf8(const char16_t* text)
{
	// A null pointer counts as empty text.
	size_t count = 0;
	if (text != nullptr)
		while (text[count] != 0)
			++count;
	return WideToUtf8(text, count);
}

std::u16string Utf8ToWide(const char* text, size_t count)
{
	std::u16string out;
	out.reserve(count);
	const auto* bytes = reinterpret_cast<const unsigned char*>(text);
	size_t i = 0;
	while (i < count)
	{
		const unsigned char lead = bytes[i];
		int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1
			: (lead & 0xF0) == 0xE0                         ? 2
			: (lead & 0xF8) == 0xF0                         ? 3
															: -1;
		char32_t code = extra == 0 ? lead : extra == 1 ? (lead & 0x1F)
			: extra == 2                               ? (lead & 0x0F)
													   : (lead & 0x07);
		// A sequence cut off by the end of the text is invalid. The test on extra also keeps -1
		// from indexing Smallest below.
		bool valid = extra >= 0 && i + size_t(extra) < count;
		for (int k = 1; valid && k <= extra; ++k)
		{
			if ((bytes[i + k] & 0xC0) != 0x80)
				valid = false;
			else
				code = (code << 6) | (bytes[i + k] & 0x3F);
		}
		// The least code each sequence length may carry, which rejects overlong forms: C0 80
		// decodes to 0, below 0x80.
		constexpr char32_t Smallest[4] = {0, 0x80, 0x800, 0x10000};
		if (valid && (code < Smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)))
			valid = false;
		if (!valid)
		{
			AppendUtf16(out, 0xFFFD);
			// Only the lead byte is skipped, so decoding resumes at the very next byte; a text
			// ending in E2 82 gives two U+FFFD.
			++i;
			continue;
		}
		AppendUtf16(out, code);
		i += size_t(extra) + 1;
	}
	return out;
}

std::u16string Utf8ToWide(const char* text)
{
	size_t count = 0;
	if (text != nullptr)
		while (text[count] != 0)
			++count;
	return Utf8ToWide(text, count);
}
