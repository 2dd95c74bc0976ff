/*
 * Measures, compares, copies, parses and formats zero-terminated UTF-16 text without letting the
 * current locale change the result. The integer parsers share one scan and differ only in how they
 * clamp its magnitude. Wide formatting walks the format itself, takes arguments in order, hands
 * numbers to the narrow snprintf as a rebuilt directive, and pads texts and single units on its
 * own. All its output goes through a WideSink, which cuts at the buffer's end but goes on
 * counting, so the result is the full length.
 */
#include "L_WideString.h"

#include "L_CodePage.h"

#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace
{
// The "C" locale, made once; formatting and parsing switch the calling thread to it so that a
// locale set by the editor's toolkit (a ',' decimal point) never reaches a file.
locale_t ClassicLocale()
{
	// A function-local static is initialised once even when several threads arrive together.
	static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
	return locale;
}

// uselocale changes the calling thread only and returns what was set before, so the destructor can
// restore it on each way out of the formatting. A copy would restore a second time, hence the
// deleted copy operations.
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
	// Tab to carriage return is the run 9 to 13, which also holds line feed, vertical tab and form
	// feed.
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
	// Larger than the highest radix, 36, so the digit loop stops at any other unit, the terminator
	// included.
	return 99;
}

// The shared scan of wcstol and wcstoul: the magnitude saturates at 2^32 so that both callers
// can tell an overflow.
struct ScannedNumber
{
	bool negative = false;
	// Set once a digit is read; tells a real zero from text without a number.
	bool any = false;
	uint64_t magnitude = 0;
	const char16_t* end = nullptr;
};

ScannedNumber ScanInteger(const char16_t* text, int radix)
{
	ScannedNumber result;
	result.end = text;
	// Here end stays at the start of the text and any stays false, so callers get zero with
	// nothing consumed.
	if (text == nullptr || radix < 0 || radix == 1 || radix > 36)
		return result;
	const char16_t* p = text;
	while (IsCSpace(*p))
		++p;
	if (*p == u'-' || *p == u'+')
		result.negative = *p++ == u'-';
	// The prefix counts only when a hexadecimal digit follows it. In "0xg" just the "0" is read
	// and end is left at the "x".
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
		// Multiplying only below 2^32 keeps the product under 2^38, far from overflowing 64 bits.
		// Digits past saturation are still consumed, so end lies after the whole number.
		if (result.magnitude < Saturated)
			result.magnitude = result.magnitude * uint64_t(radix) + uint64_t(DigitValue(*p));
		if (result.magnitude > Saturated)
			result.magnitude = Saturated;
	}
	// Without digits end keeps pointing at the start, which gives back skipped spaces and a sign.
	if (result.any)
		result.end = p;
	return result;
}
}

namespace
{
// Where a wide formatting writes: what the buffer holds (one unit kept for the terminator), and
// the length the whole text would have.
class WideSink
{
public:
	WideSink(char16_t* buffer, size_t size) : m_buffer(buffer), m_size(size) {}

	void Put(char16_t ch)
	{
		// One unit stays free for the terminator: with size 4, "hello" stores "hel" while m_count
		// reaches 5.
		if (m_count + 1 < m_size)
			m_buffer[m_count] = ch;
		++m_count;
	}
	void Pad(size_t count)
	{
		// Writes only the blanks that fit and adds the rest to the count in one step, so a huge
		// width costs no long loop. With size 8, 2 units held and 10 blanks wanted, 5 are written
		// and m_count ends at 12.
		for (size_t room = m_count + 1 < m_size ? m_size - 1 - m_count : 0; count != 0 && room != 0; --count, --room)
			m_buffer[m_count++] = u' ';
		m_count += count;
	}
	void PutNarrow(const char* text, size_t count)
	{
		for (size_t i = 0; i < count; ++i)
			Put(Windows1252ToWide(static_cast<unsigned char>(text[i])));
	}
	int Finish() // -1 when the length passes INT_MAX
	{
		// A cut text ends at the last unit; with size 0 the buffer is not touched, so it may be
		// null.
		if (m_size != 0)
			m_buffer[m_count < m_size ? m_count : m_size - 1] = 0;
		return m_count > size_t(INT_MAX) ? -1 : int(m_count);
	}

private:
	char16_t* m_buffer;
	size_t m_size;
	size_t m_count = 0;
};

// One directive of a wide format, its '*' already read: what the narrow formatting needs.
struct WideDirective
{
	std::string flags; // of "-+ #0"
	int width = -1;
	int precision = -1; // -1: none
	std::string length; // "hh", "h", "l", "ll", "L", "j", "z" or "t"
	char conversion = 0;

	bool LeftAligned() const { return flags.find('-') != std::string::npos; }
	// The directive as the narrow formatting reads it, with the numbers written out.
	std::string Narrow() const
	{
		std::string text = "%" + flags;
		if (width >= 0)
			text += std::to_string(width);
		if (precision >= 0)
			text += "." + std::to_string(precision);
		// 'L' on an integer is 'll' to both run times; 'w' was read as 'l'.
		text += length == "L" && std::strchr("diouxX", conversion) != nullptr ? std::string("ll") : length;
		return text + conversion;
	}
};

// A number or a pointer through the narrow formatting; its text is ASCII.
template <typename Value>
bool PutNumber(WideSink& sink, const WideDirective& directive, Value value)
{
	// The type of value must match the length and conversion in the directive, because snprintf
	// reads it by that text; FormatWideV pairs them in its switch.
	const std::string narrow = directive.Narrow();
	char text[128];
	const int count = std::snprintf(text, sizeof text, narrow.c_str(), value);
	if (count < 0)
		return false;
	if (size_t(count) < sizeof text)
	{
		sink.PutNarrow(text, size_t(count));
		return true;
	}
	// The first call returned the length needed, so a second one into a buffer of that size plus
	// the terminator holds all of it, as for a width of 500.
	std::string large(size_t(count) + 1, '\0');
	std::snprintf(large.data(), large.size(), narrow.c_str(), value);
	sink.PutNarrow(large.data(), size_t(count));
	return true;
}

// count units of a text of units or of Windows-1252 bytes, padded to the width.
template <typename Unit>
void PutPadded(WideSink& sink, const WideDirective& directive, const Unit* text, size_t count)
{
	// The comparison comes before the subtraction because size_t would wrap when the text is wider
	// than the field. A width of -1 means none was given.
	const size_t pad = directive.width > 0 && size_t(directive.width) > count ? size_t(directive.width) - count : 0;
	if (!directive.LeftAligned())
		sink.Pad(pad);
	for (size_t i = 0; i < count; ++i)
		sink.Put(sizeof(Unit) == 1 ? Windows1252ToWide(static_cast<unsigned char>(text[i])) : char16_t(text[i]));
	if (directive.LeftAligned())
		sink.Pad(pad);
}

// A text cut at the precision; a null one prints "(null)".
template <typename Unit>
void PutText(WideSink& sink, const WideDirective& directive, const Unit* text)
{
	static constexpr Unit Null[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
	if (text == nullptr)
		text = Null;
	size_t count = 0;
	// The precision is tested before the unit is read, so "%.3s" looks at three units at most and
	// the text needs no terminator within them. A null text under it prints "(nu".
	while ((directive.precision < 0 || count < size_t(directive.precision)) && text[count] != 0)
		++count;
	PutPadded(sink, directive, text, count);
}

// One unit, a 0 among them.
void PutUnit(WideSink& sink, const WideDirective& directive, char16_t unit)
{
	// The count is given as 1, so a zero unit is written instead of ending the text.
	PutPadded(sink, directive, &unit, 1);
}

bool IsDigit(char16_t ch)
{
	return ch >= u'0' && ch <= u'9';
}

// Reads a count of digits; false when it passes INT_MAX, as the narrow formatting refuses it.
bool ReadCount(const char16_t*& at, int& value)
{
	// No digits at all give 0, which is what a bare "." means as a precision.
	value = 0;
	for (; IsDigit(*at); ++at)
	{
		// Tested before the multiplication so that value cannot overflow: 214748363 may still take
		// a digit, giving 2147483639 at most.
		if (value > (INT_MAX - 9) / 10)
			return false;
		value = value * 10 + (*at - u'0');
	}
	return true;
}
}

size_t WideLength(const char16_t* text)
{
	// text must not be null and must end in a zero unit.
	size_t length = 0;
	while (text[length] != 0)
		++length;
	return length;
}

char16_t WideToLower(char16_t ch)
{
	// Only ASCII letters change; accented and other letters are returned as they are.
	return ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
}

char16_t WideToUpper(char16_t ch)
{
	return ch >= u'a' && ch <= u'z' ? char16_t(ch - 32) : ch;
}

int WideCompare(const char16_t* a, const char16_t* b)
{
	// Testing a for the end is enough, since a shorter b differs there. "ab" against "abc" gives 0
	// - 'c', which is -99.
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
	// Reaching size means no room was left for the terminator: with size 4, "abc" fits, while
	// "abcd" is cut to "abc" and reported false. A null source gives an empty text and true.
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
	// The limit is returned directly because 0x80000000 does not fit an int32_t and could not be
	// negated there.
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
	// A minus sign negates modulo 2^32, so "-1" gives 0xFFFFFFFF; a magnitude beyond 32 bits was
	// already clamped, whatever its sign.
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
	// One byte was copied for each unit, so the offset in the narrow copy is also the offset in
	// text.
	if (end != nullptr)
		*end = text + (stop - ascii.c_str());
	return value;
}

int FormatNarrowV(char* buffer, size_t size, const char* format, va_list arguments)
{
	ClassicLocaleScope classic;
	// The result is the length of the whole text even when the buffer cut it, so a result of size
	// or more means truncation.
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

int FormatWideV(char16_t* buffer, size_t size, const char16_t* format, va_list arguments)
{
	ClassicLocaleScope classic;
	WideSink sink(buffer, size);
	// Drops what was already written, so a failed call leaves an empty text and not a partial one.
	const auto fail = [&]
	{
		if (size != 0)
			buffer[0] = 0;
		return -1;
	};
	if (format == nullptr)
		return sink.Finish();
	for (const char16_t* at = format; *at != 0;)
	{
		if (*at != u'%')
		{
			sink.Put(*at++);
			continue;
		}
		// Kept so that an unknown directive can be copied from its percent sign on.
		const char16_t* const start = at++;
		WideDirective directive;
		// strchr also finds the terminator, hence the test for 0 first. Units from 0x80 up are
		// mapped to one value outside the list, so none is taken for a flag by its low byte.
		while (*at != 0 && std::strchr("-+ #0", int(*at < 0x80 ? *at : 0x80)) != nullptr)
			directive.flags += char(*at++);
		if (*at == u'*')
		{
			++at;
			const int width = va_arg(arguments, int);
			// A negative width from an argument means left alignment: "%*d" with -6 is handled as
			// "%-6d". INT_MIN has no positive counterpart and becomes INT_MAX.
			if (width < 0)
				directive.flags += '-';
			directive.width = width == INT_MIN ? INT_MAX : (width < 0 ? -width : width);
		}
		else if (IsDigit(*at) && !ReadCount(at, directive.width))
			return fail();
		if (*at == u'.')
		{
			++at;
			if (*at == u'*')
			{
				++at;
				const int precision = va_arg(arguments, int);
				// A negative precision from an argument counts as none given.
				directive.precision = precision < 0 ? -1 : precision;
			}
			else if (!ReadCount(at, directive.precision))
				return fail();
		}
		if (*at == u'h' || *at == u'l')
		{
			directive.length = char(*at++);
			// Only the same letter again extends the length, giving "hh" or "ll".
			if (*at == char16_t(directive.length[0]))
				directive.length += char(*at++);
		}
		else if (*at == u'w')
		{
			directive.length = "l";
			++at;
		}
		else if (*at == u'L' || *at == u'j' || *at == u'z' || *at == u't')
			directive.length = char(*at++);
		const char16_t conversion = *at;
		// The switch tests the full unit; this narrow form is only for rebuilding the directive,
		// so a unit outside ASCII may become '?'.
		directive.conversion = conversion < 0x80 ? char(conversion) : '?';
		// %S and %C take the other width than the format's; an explicit h or l decides first.
		const bool narrowText = directive.length == "h" || ((conversion == u'S' || conversion == u'C') && directive.length.empty());
		const std::string& length = directive.length;
		bool known = true, failed = false;
		// Each case must take exactly the type the caller passed, or the arguments after it are
		// read from the wrong place. Types shorter than int arrive promoted to int, so "h" and
		// "hh" share the int branch, and a float arrives as a double.
		switch (conversion)
		{
		case u'%':
			sink.Put(u'%');
			break;
		case u'd':
		case u'i':
			if (length == "l")
				failed = !PutNumber(sink, directive, va_arg(arguments, long));
			else if (length == "ll" || length == "L")
				failed = !PutNumber(sink, directive, va_arg(arguments, long long));
			else if (length == "j")
				failed = !PutNumber(sink, directive, va_arg(arguments, intmax_t));
			else if (length == "z" || length == "t")
				failed = !PutNumber(sink, directive, va_arg(arguments, ptrdiff_t));
			else
				failed = !PutNumber(sink, directive, va_arg(arguments, int));
			break;
		case u'o':
		case u'u':
		case u'x':
		case u'X':
			if (length == "l")
				failed = !PutNumber(sink, directive, va_arg(arguments, unsigned long));
			else if (length == "ll" || length == "L")
				failed = !PutNumber(sink, directive, va_arg(arguments, unsigned long long));
			else if (length == "j")
				failed = !PutNumber(sink, directive, va_arg(arguments, uintmax_t));
			else if (length == "z" || length == "t")
				failed = !PutNumber(sink, directive, va_arg(arguments, size_t));
			else
				failed = !PutNumber(sink, directive, va_arg(arguments, unsigned int));
			break;
		case u'f':
		case u'F':
		case u'e':
		case u'E':
		case u'g':
		case u'G':
		case u'a':
		case u'A':
			if (length == "L")
				failed = !PutNumber(sink, directive, va_arg(arguments, long double));
			else
				failed = !PutNumber(sink, directive, va_arg(arguments, double));
			break;
		case u'p':
			failed = !PutNumber(sink, directive, va_arg(arguments, void*));
			break;
		case u'c':
		case u'C':
		{
			const int value = va_arg(arguments, int);
			PutUnit(sink, directive, narrowText ? Windows1252ToWide(static_cast<unsigned char>(value)) : char16_t(value));
			break;
		}
		case u's':
		case u'S':
			// "%s" takes UTF-16 text and "%hs" or "%S" takes Windows-1252 bytes, while "%lS" is
			// wide again.
			if (narrowText)
				PutText(sink, directive, va_arg(arguments, const char*));
			else
				PutText(sink, directive, va_arg(arguments, const char16_t*));
			break;
		default:
			known = false;
			break;
		}
		if (failed)
			return fail(); // as the narrow formatting fails
		if (!known)
		{
			// Copied as it stands, up to and with the unit that ended it.
			for (const char16_t* copy = start; copy <= at && *copy != 0; ++copy)
				sink.Put(*copy);
		}
		// A format may end inside a directive, and stepping past its terminator would read beyond
		// it.
		if (*at != 0)
			++at;
	}
	const int count = sink.Finish();
	return count < 0 ? fail() : count;
}

int FormatWide(char16_t* buffer, size_t size, const char16_t* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	const int result = FormatWideV(buffer, size, format, arguments);
	va_end(arguments);
	return result;
}
