#include "L_WideString.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace
{
// The "C" locale, made once; formatting and parsing switch the calling thread to it so that a
// locale set by the editor's toolkit (a ',' decimal point) never reaches a file.
locale_t ClassicLocale()
{
	static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
	return locale;
}

class ClassicLocaleScope
{
public:
	ClassicLocaleScope() : m_previous(uselocale(ClassicLocale())) {}
	~ClassicLocaleScope() { uselocale(m_previous); }
	ClassicLocaleScope(const ClassicLocaleScope&) = delete;
	ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
	locale_t m_previous;
};

bool IsCSpace(char16_t ch)
{
	return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
}

int DigitValue(char16_t ch)
{
	if (ch >= u'0' && ch <= u'9')
		return ch - u'0';
	if (ch >= u'a' && ch <= u'z')
		return ch - u'a' + 10;
	if (ch >= u'A' && ch <= u'Z')
		return ch - u'A' + 10;
	return 99;
}

// The shared scan of wcstol and wcstoul: the magnitude saturates at 2^32 so that both callers
// can tell an overflow.
struct ScannedNumber
{
	bool negative = false;
	bool any = false;
	uint64_t magnitude = 0;
	const char16_t* end = nullptr;
};

ScannedNumber ScanInteger(const char16_t* text, int radix)
{
	ScannedNumber result;
	result.end = text;
	if (text == nullptr || radix < 0 || radix == 1 || radix > 36)
		return result;
	const char16_t* p = text;
	while (IsCSpace(*p))
		++p;
	if (*p == u'-' || *p == u'+')
		result.negative = *p++ == u'-';
	if ((radix == 0 || radix == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16)
	{
		p += 2;
		radix = 16;
	}
	else if (radix == 0)
		radix = p[0] == u'0' ? 8 : 10;
	constexpr uint64_t Saturated = uint64_t(1) << 32;
	for (; DigitValue(*p) < radix; ++p)
	{
		result.any = true;
		if (result.magnitude < Saturated)
			result.magnitude = result.magnitude * uint64_t(radix) + uint64_t(DigitValue(*p));
		if (result.magnitude > Saturated)
			result.magnitude = Saturated;
	}
	if (result.any)
		result.end = p;
	return result;
}
}

size_t WideLength(const char16_t* text)
{
	size_t length = 0;
	while (text[length] != 0)
		++length;
	return length;
}

char16_t WideToLower(char16_t ch)
{
	return ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
}

char16_t WideToUpper(char16_t ch)
{
	return ch >= u'a' && ch <= u'z' ? char16_t(ch - 32) : ch;
}

int WideCompare(const char16_t* a, const char16_t* b)
{
	while (*a != 0 && *a == *b)
		++a, ++b;
	return int(*a) - int(*b);
}

int WideCompareNoCase(const char16_t* a, const char16_t* b)
{
	while (*a != 0 && WideToLower(*a) == WideToLower(*b))
		++a, ++b;
	return int(WideToLower(*a)) - int(WideToLower(*b));
}

bool WideStringEqual(const char16_t* a, const char16_t* b, bool caseSensitive)
{
	for (; *a != 0 && *b != 0; ++a, ++b)
	{
		if (caseSensitive ? *a != *b : WideToLower(*a) != WideToLower(*b))
			return false;
	}
	return true;
}

char16_t* WideStringToUpper(char16_t* text)
{
	if (text != nullptr)
		for (char16_t* p = text; *p != 0; ++p)
			*p = WideToUpper(*p);
	return text;
}

char16_t* WideStringToLower(char16_t* text)
{
	if (text != nullptr)
		for (char16_t* p = text; *p != 0; ++p)
			*p = WideToLower(*p);
	return text;
}

bool SafeWideCopy(size_t size, char16_t* destination, const char16_t* source)
{
	if (destination == nullptr || size == 0)
		return false;
	size_t i = 0;
	if (source != nullptr)
		for (; i < size && source[i] != 0; ++i)
			destination[i] = source[i];
	const bool fitted = i < size;
	if (fitted)
		destination[i] = 0;
	destination[size - 1] = 0;
	return fitted;
}

int32_t WideToLong(const char16_t* text, const char16_t** end, int radix)
{
	const ScannedNumber number = ScanInteger(text, radix);
	if (end != nullptr)
		*end = number.end;
	if (number.negative)
		return number.magnitude >= 0x80000000u ? INT32_MIN : -int32_t(number.magnitude);
	return number.magnitude >= 0x7FFFFFFFu ? INT32_MAX : int32_t(number.magnitude);
}

uint32_t WideToUnsignedLong(const char16_t* text, const char16_t** end, int radix)
{
	const ScannedNumber number = ScanInteger(text, radix);
	if (end != nullptr)
		*end = number.end;
	if (number.magnitude > 0xFFFFFFFFu)
		return 0xFFFFFFFFu;
	const uint32_t value = uint32_t(number.magnitude);
	return number.negative ? uint32_t(0u - value) : value;
}

double WideToDouble(const char16_t* text, const char16_t** end)
{
	if (end != nullptr)
		*end = text;
	if (text == nullptr)
		return 0.0;
	// A number is ASCII; the narrow copy stops at the first other unit, which no number holds.
	std::string ascii;
	for (const char16_t* p = text; *p != 0 && *p < 0x80; ++p)
		ascii.push_back(char(*p));
	char* stop = nullptr;
	const double value = strtod_l(ascii.c_str(), &stop, ClassicLocale());
	if (end != nullptr)
		*end = text + (stop - ascii.c_str());
	return value;
}

int FormatNarrowV(char* buffer, size_t size, const char* format, va_list arguments)
{
	ClassicLocaleScope classic;
	const int result = std::vsnprintf(buffer, size, format, arguments);
	if (result < 0 && size != 0)
		buffer[0] = 0;
	return result;
}

int FormatNarrow(char* buffer, size_t size, const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	const int result = FormatNarrowV(buffer, size, format, arguments);
	va_end(arguments);
	return result;
}
