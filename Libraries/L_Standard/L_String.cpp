#include "L_String.h"

#include "L_CodePage.h"
#include "L_File.h"
#include "L_FileCursor.h"
#include "L_WideString.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
bool NoClipboardText(L_String&)
{
	return false;
}

ClipboardTextReader g_clipboardReader = NoClipboardText;

// Row values are mostly integers: their digits go straight into the wide text, two at a time.
constexpr uint32_t WideDecimalCapacity = 12; // a sign and ten digits, and room to spare
constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
							  "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
							  "8081828384858687888990919293949596979899";

// The decimal digits of value, ending just before end; gives where they start.
char16_t* WideDecimal(char16_t* end, uint32_t value)
{
	while (value >= 100)
	{
		const uint32_t pair = (value % 100) * 2;
		value /= 100;
		*--end = char16_t(DigitPairs[pair + 1]);
		*--end = char16_t(DigitPairs[pair]);
	}
	if (value >= 10)
	{
		*--end = char16_t(DigitPairs[value * 2 + 1]);
		*--end = char16_t(DigitPairs[value * 2]);
	}
	else
		*--end = char16_t(u'0' + value);
	return end;
}

uint32_t Min(uint32_t a, uint32_t b)
{
	return a < b ? a : b;
}

bool InSet(const L_String& set, char16_t ch)
{
	for (uint32_t i = 0; i < set.GetLength(); ++i)
		if (set[i] == ch)
			return true;
	return false;
}

// A float is m x 2^e with a 24-bit m, so its integer part fits 128 bits and its fraction is a
// binary fraction whose decimal digits come out exactly one at a time: times 10, the bits above
// the point are the next digit. Word must hold the fraction times 10.
template <typename Word>
bool FractionDigits(Word fraction, uint32_t fractionBits, int decimals, char* digits)
{
	const Word mask = (Word(1) << fractionBits) - 1;
	for (int i = 0; i < decimals; ++i)
	{
		fraction *= 10;
		digits[i] = char('0' + int(fraction >> fractionBits));
		fraction &= mask;
	}
	return (fraction >> (fractionBits - 1)) != 0; // what is left is at least one half
}

// "%.*f" of a float as the original run time printed it: an exact tie rounds away from zero
// (glibc rounds it to even, so 0.015625 would lose its last digit differently), computed from
// the float's bits without a multiprecision printf. decimals is 1 to 30; out holds at least
// FloatTextCapacity characters. Gives the text's length.
constexpr size_t FloatTextCapacity = 80;

// The common case of FormatFixedRoundHalfAway in one multiplication: 10^decimals is 2^decimals
// x 5^decimals, and up to 12 decimals 5^decimals has at most 28 bits, so a float's 24-bit
// significand times it is exact in a double, and rounding that product is the whole rounding.
// False when the scaled value does not fit 63 bits (or is not finite): the caller then takes
// the digit-by-digit form.
bool FormatFixedByProduct(char* out, float value, int decimals, size_t& length)
{
	static constexpr double Scales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
	if (decimals > 12)
		return false;
	const double scaled = double(value) * Scales[decimals];
	if (!(std::fabs(scaled) < 9.0e18))
		return false;
	uint64_t units = uint64_t(std::fabs(std::round(scaled)));
	// The decimals come off the end by constant divisions; what is left is the whole part.
	char fraction[12];
	for (int digit = decimals - 1; digit >= 0; --digit, units /= 10)
		fraction[digit] = char('0' + units % 10);
	char* at = out;
	if (std::signbit(value))
		*at++ = '-';
	at = std::to_chars(at, at + 24, units).ptr;
	*at++ = '.';
	std::memcpy(at, fraction, size_t(decimals));
	length = size_t(at + decimals - out);
	return true;
}

size_t FormatFixedRoundHalfAway(char* out, float value, int decimals)
{
	__extension__ using Unsigned128 = unsigned __int128;
	const uint32_t bits = std::bit_cast<uint32_t>(value);
	const bool negative = (bits >> 31) != 0;
	const uint32_t exponent = (bits >> 23) & 0xFF;
	const uint32_t mantissa = bits & 0x7FFFFF;
	char* at = out;
	if (negative)
		*at++ = '-';
	if (exponent == 0xFF)
	{
		std::memcpy(at, mantissa != 0 ? "nan" : "inf", 3);
		return size_t(at + 3 - out);
	}
	const uint32_t significand = exponent != 0 ? mantissa | 0x800000 : mantissa;
	const int32_t power = exponent != 0 ? int32_t(exponent) - 150 : -149;

	Unsigned128 integer = 0;
	char digits[32];
	bool roundUp = false;
	if (power >= 0)
	{
		integer = Unsigned128(significand) << power;
		std::memset(digits, '0', size_t(decimals));
	}
	else
	{
		const uint32_t fractionBits = uint32_t(-power);
		if (fractionBits <= 60)
		{
			integer = uint64_t(significand) >> fractionBits;
			roundUp = FractionDigits<uint64_t>(significand & ((uint64_t(1) << fractionBits) - 1), fractionBits, decimals, digits);
		}
		else if (fractionBits <= 124)
			roundUp = FractionDigits<Unsigned128>(significand, fractionBits, decimals, digits);
		else // below 2^-101: under half of the 30th decimal's unit
			std::memset(digits, '0', size_t(decimals));
	}
	if (roundUp)
	{
		int i = decimals - 1;
		while (i >= 0 && digits[i] == '9')
			digits[i--] = '0';
		if (i >= 0)
			++digits[i];
		else
			++integer;
	}

	char reversed[40];
	size_t count = 0;
	uint64_t low = 0;
	while (integer > Unsigned128(UINT64_MAX))
	{
		reversed[count++] = char('0' + int(integer % 10));
		integer /= 10;
	}
	low = uint64_t(integer);
	do
	{
		reversed[count++] = char('0' + int(low % 10));
		low /= 10;
	} while (low != 0);
	while (count > 0)
		*at++ = reversed[--count];
	*at++ = '.';
	std::memcpy(at, digits, size_t(decimals));
	return size_t(at + decimals - out);
}

bool SameChar(char16_t a, char16_t b, bool caseSensitive)
{
	return caseSensitive ? a == b : WideToLower(a) == WideToLower(b);
}
}

L_String::L_String() : L_String(DefaultCapacity, new char16_t[DefaultCapacity + 1], true) {}

L_String::L_String(uint32_t capacity, char16_t* buffer, bool growable)
	: m_capacity(capacity), m_buffer(buffer), m_length(0), m_growable(growable), m_narrowValid(false), m_narrow(nullptr)
{
	m_buffer[0] = 0;
}

L_String::L_String(const L_String& other) : L_String()
{
	Copy(other);
}

L_String::L_String(char16_t ch) : L_String()
{
	SetChar(ch);
}

L_String::L_String(int value) : L_String()
{
	SetInt(value);
}

L_String::L_String(unsigned int value) : L_String()
{
	SetUnsigned(value);
}

L_String::L_String(float value, int decimals) : L_String()
{
	SetFloat(value, decimals);
}

L_String::L_String(const char* text) : L_String()
{
	SetNarrow(text);
}

L_String::L_String(const char16_t* text) : L_String()
{
	SetWide(text);
}

L_String::~L_String()
{
	if (m_growable)
		delete[] m_buffer;
	delete[] m_narrow;
	m_narrow = nullptr;
	m_narrowValid = false;
}

L_String& L_String::operator=(const L_String& other)
{
	Copy(other);
	return *this;
}

bool L_String::Reserve(uint32_t capacity)
{
	if (capacity > MaxCapacity || !m_growable)
		return false;
	if (capacity <= m_capacity)
		return true;
	char16_t* buffer = new char16_t[capacity + 1];
	std::memcpy(buffer, m_buffer, (m_length + 1) * sizeof(char16_t));
	delete[] m_buffer;
	m_buffer = buffer;
	m_capacity = capacity;
	// The narrow copy is sized by the capacity.
	delete[] m_narrow;
	m_narrow = nullptr;
	m_narrowValid = false;
	return true;
}

uint32_t L_String::Copy(const L_String& other)
{
	if (&other == this)
		return 0;
	const uint32_t length = FitLength(other.m_length);
	std::memcpy(m_buffer, other.m_buffer, length * sizeof(char16_t));
	Terminate(length);
	return m_length;
}

uint32_t L_String::SetNarrow(const char* text)
{
	return SetNarrow(text, text != nullptr ? uint32_t(Min(std::strlen(text), MaxCapacity + 1)) : 0);
}

uint32_t L_String::SetNarrow(const char* text, uint32_t count)
{
	const uint32_t length = text != nullptr ? FitLength(count) : 0;
	Windows1252ToWideText(text, length, m_buffer);
	Terminate(length);
	return m_length;
}

uint32_t L_String::SetWide(const char16_t* text)
{
	uint32_t count = 0;
	if (text != nullptr)
		while (count <= MaxCapacity && text[count] != 0)
			++count;
	return SetWide(text, count);
}

uint32_t L_String::SetWide(const char16_t* text, uint32_t count)
{
	const uint32_t length = text != nullptr ? FitLength(count) : 0;
	// The source may lie inside this string's own buffer.
	if (length != 0)
		std::memmove(m_buffer, text, length * sizeof(char16_t));
	Terminate(length);
	return m_length;
}

uint32_t L_String::SetChar(char16_t ch)
{
	const char16_t text[2] = {ch, 0};
	return SetWide(text);
}

uint32_t L_String::SetInt(int32_t value)
{
	char16_t text[2 * WideDecimalCapacity];
	char16_t* start = WideDecimal(text + WideDecimalCapacity, value < 0 ? 0u - uint32_t(value) : uint32_t(value));
	if (value < 0)
		*--start = u'-';
	return SetNumberText(start, uint32_t(text + WideDecimalCapacity - start));
}

uint32_t L_String::SetUnsigned(uint32_t value)
{
	char16_t text[2 * WideDecimalCapacity];
	const char16_t* start = WideDecimal(text + WideDecimalCapacity, value);
	return SetNumberText(start, uint32_t(text + WideDecimalCapacity - start));
}

// The integer forms need room for 33 characters (a radix-2 text), even for a short number.
// text has WideDecimalCapacity characters readable past count: one copy of that fixed size is
// a few moves, where a copy of count characters would be a call.
uint32_t L_String::SetNumberText(const char16_t* text, uint32_t count)
{
	if (FitLength(33) < 33)
	{
		Clear();
		return 0;
	}
	std::memcpy(m_buffer, text, WideDecimalCapacity * sizeof(char16_t));
	Terminate(count);
	return m_length;
}

// Number texts are ASCII, the same in every code page: widened as they are.
uint32_t L_String::SetAsciiText(const char* text, uint32_t count)
{
	const uint32_t length = FitLength(count);
	for (uint32_t i = 0; i < length; ++i)
		m_buffer[i] = char16_t(static_cast<unsigned char>(text[i]));
	Terminate(length);
	return m_length;
}

uint32_t L_String::SetFloat(float value, int decimals)
{
	if (decimals <= 0)
		decimals = 1;
	if (decimals > 30)
		decimals = 30;
	char text[FloatTextCapacity];
	// Cut to what the string holds, then trimmed, in the narrow text: one widening at the end.
	size_t formatted;
	if (!FormatFixedByProduct(text, value, decimals, formatted))
		formatted = FormatFixedRoundHalfAway(text, value, decimals);
	uint32_t length = FitLength(uint32_t(formatted));
	while (length > 0 && text[length - 1] == '0')
		--length;
	if (length > 0 && text[length - 1] == '.' && length < m_capacity)
		text[length++] = '0';
	return SetAsciiText(text, length);
}

uint32_t L_String::Format(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	const uint32_t length = FormatV(format, arguments);
	va_end(arguments);
	return length;
}

uint32_t L_String::FormatV(const char* format, va_list arguments)
{
	if (format == nullptr)
	{
		Clear();
		return 0;
	}
	char text[MaxCapacity + 1];
	const int count = FormatNarrowV(text, sizeof text, format, arguments);
	return SetNarrow(text, count < 0 ? 0 : Min(uint32_t(count), MaxCapacity));
}

uint32_t L_String::FormatWide(const char16_t* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	const uint32_t length = FormatWideV(format, arguments);
	va_end(arguments);
	return length;
}

uint32_t L_String::FormatWideV(const char16_t* format, va_list arguments)
{
	if (format == nullptr)
	{
		Clear();
		return 0;
	}
	char16_t text[MaxCapacity + 1];
	const int count = ::FormatWideV(text, MaxCapacity + 1, format, arguments);
	return SetWide(text, count < 0 ? 0 : Min(uint32_t(count), MaxCapacity));
}

void L_String::Clear()
{
	Terminate(0);
}

bool L_String::PasteFromClipboard()
{
	L_String text;
	if (!g_clipboardReader(text))
		return false;
	Copy(text);
	return true;
}

uint32_t L_String::UpdateLength()
{
	uint32_t length = 0;
	while (length < m_capacity && m_buffer[length] != 0)
		++length;
	Terminate(length);
	return m_length;
}

const char* L_String::GetNarrow() const
{
	if (m_narrowValid && m_narrow != nullptr)
		return m_narrow;
	if (m_narrow == nullptr)
		m_narrow = new char[m_capacity + 1];
	WideToWindows1252Text(m_buffer, m_length, m_narrow);
	m_narrow[m_length] = 0;
	m_narrowValid = true;
	return m_narrow;
}

int L_String::Find(int start, char16_t ch, bool caseSensitive) const
{
	if (start < 0)
		start = 0;
	for (uint32_t i = uint32_t(start); i < m_length; ++i)
		if (SameChar(m_buffer[i], ch, caseSensitive))
			return int(i);
	return -1;
}

int L_String::ReverseFind(int start, char16_t ch, bool caseSensitive) const
{
	if (start < 0)
		start = int(m_length) - 1;
	if (uint32_t(start) >= m_length)
		return -1;
	for (int i = start; i >= 0; --i)
		if (SameChar(m_buffer[i], ch, caseSensitive))
			return i;
	return -1;
}

int L_String::FindString(int start, const L_String& pattern, bool caseSensitive) const
{
	if (start < 0)
		start = 0;
	if (uint32_t(start) >= m_length || pattern.m_length == 0 || pattern.m_length > m_length)
		return -1;
	for (int candidate = Find(start, pattern.m_buffer[0], caseSensitive); candidate >= 0;
		 candidate = Find(candidate + 1, pattern.m_buffer[0], caseSensitive))
	{
		if (m_length - uint32_t(candidate) < pattern.m_length)
			return -1;
		if (WideStringEqual(m_buffer + candidate, pattern.m_buffer, caseSensitive))
			return candidate;
	}
	return -1;
}

int L_String::ReverseFindString(int start, const L_String& pattern, bool caseSensitive) const
{
	if (start < 0)
		start = int(m_length) - 1;
	if (uint32_t(start) >= m_length || pattern.m_length == 0 || pattern.m_length > m_length)
		return -1;
	for (int candidate = ReverseFind(start, pattern.m_buffer[0], caseSensitive); candidate >= 0;
		 candidate = candidate > 0 ? ReverseFind(candidate - 1, pattern.m_buffer[0], caseSensitive) : -1)
	{
		if (m_length - uint32_t(candidate) >= pattern.m_length &&
			WideStringEqual(m_buffer + candidate, pattern.m_buffer, caseSensitive))
			return candidate;
	}
	return -1;
}

int L_String::Compare(const L_String& other, bool caseSensitive) const
{
	return caseSensitive ? WideCompare(m_buffer, other.m_buffer) : WideCompareNoCase(m_buffer, other.m_buffer);
}

bool L_String::operator==(const L_String& other) const
{
	return m_length == other.m_length && std::memcmp(m_buffer, other.m_buffer, m_length * sizeof(char16_t)) == 0;
}

bool L_String::MatchWildcard(const L_String& pattern, const L_String& name)
{
	const auto matches = [](char16_t p, char16_t n)
	{ return p == u'?' || p == n; };
	const int star = pattern.Find(0, u'*');
	if (star < 0)
	{
		if (pattern.m_length != name.m_length)
			return false;
		for (uint32_t i = 0; i < name.m_length; ++i)
			if (!matches(pattern.m_buffer[i], name.m_buffer[i]))
				return false;
		return true;
	}
	if (pattern.Find(star + 1, u'?') >= 0 || name.m_length + 1 < pattern.m_length)
		return false;
	for (int i = 0; i < star; ++i)
		if (!matches(pattern.m_buffer[i], name.m_buffer[i]))
			return false;
	const uint32_t tail = pattern.m_length - uint32_t(star) - 1;
	for (uint32_t i = 1; i <= tail; ++i)
		if (!matches(pattern.m_buffer[pattern.m_length - i], name.m_buffer[name.m_length - i]))
			return false;
	return true;
}

uint32_t L_String::Append(const L_String& other)
{
	const uint32_t added = other.m_length; // read before a growth, which may be of other itself
	const uint32_t length = FitLength(m_length + added);
	if (length > m_length)
		std::memmove(m_buffer + m_length, other.m_buffer, (length - m_length) * sizeof(char16_t));
	Terminate(length);
	return m_length;
}

uint32_t L_String::AppendNarrow(const char* text)
{
	return Append(L_String(text));
}

uint32_t L_String::AppendWide(const char16_t* text)
{
	return Append(L_String(text));
}

uint32_t L_String::AppendChar(char16_t ch)
{
	const uint32_t length = FitLength(m_length + 1);
	if (length > m_length)
		m_buffer[m_length] = ch;
	Terminate(length);
	return m_length;
}

uint32_t L_String::Insert(const L_String& other, uint32_t index)
{
	if (index > m_length)
		return m_length;
	if (&other == this)
		return Insert(L_String(other), index);
	const uint32_t length = FitLength(m_length + other.m_length);
	const uint32_t copied = Min(other.m_length, m_capacity - index);
	const uint32_t tail = length - index - copied; // what of the old tail still fits
	std::memmove(m_buffer + index + copied, m_buffer + index, tail * sizeof(char16_t));
	std::memcpy(m_buffer + index, other.m_buffer, copied * sizeof(char16_t));
	Terminate(length);
	return m_length;
}

void L_String::Erase(uint32_t index, uint32_t count)
{
	if (index >= m_length)
		return;
	if (count < m_length - index)
	{
		std::memmove(m_buffer + index, m_buffer + index + count, (m_length - index - count) * sizeof(char16_t));
		Terminate(m_length - count);
	}
	else
		Terminate(index);
}

void L_String::Crop(int last, int first)
{
	if (first < 0 || last < first || uint32_t(last) >= m_length)
	{
		Clear();
		return;
	}
	const uint32_t count = uint32_t(last - first + 1);
	std::memmove(m_buffer, m_buffer + first, count * sizeof(char16_t));
	Terminate(count);
}

int L_String::Replace(const L_String& find, const L_String& replacement, bool caseSensitive)
{
	if (m_length == 0 || m_length < find.m_length || find == replacement)
		return 0;
	// Copies, so that either argument may be this string itself.
	const L_String pattern(find);
	const L_String text(replacement);
	int replaced = 0;
	for (int at = FindString(0, pattern, caseSensitive); at >= 0;)
	{
		Erase(uint32_t(at), pattern.m_length);
		Insert(text, uint32_t(at));
		++replaced;
		// Go on after the inserted text: searching inside it would replace it again.
		at = FindString(at + int(text.m_length), pattern, caseSensitive);
	}
	return replaced;
}

void L_String::ToUpper()
{
	WideStringToUpper(m_buffer);
	m_narrowValid = false;
}

void L_String::ToLower()
{
	WideStringToLower(m_buffer);
	m_narrowValid = false;
}

void L_String::TrimLeft(const L_String& set)
{
	uint32_t skip = 0;
	while (skip < m_length && InSet(set, m_buffer[skip]))
		++skip;
	Erase(0, skip);
}

void L_String::TrimRight(const L_String& set)
{
	uint32_t length = m_length;
	while (length > 0 && InSet(set, m_buffer[length - 1]))
		--length;
	Terminate(length);
}

void L_String::Trim(const L_String& set)
{
	TrimRight(set);
	TrimLeft(set);
}

void L_String::TrimRightChar(char16_t ch)
{
	TrimRight(L_String(ch));
}

void L_String::TrimWhitespace()
{
	Trim(L_String(u" \t\n\f\r"));
}

int32_t L_String::ToInt() const
{
	return m_length == 0 ? 0 : WideToLong(m_buffer, nullptr, 10);
}

uint32_t L_String::ToUnsigned() const
{
	return m_length == 0 ? 0 : WideToUnsignedLong(m_buffer, nullptr, 10);
}

float L_String::ToFloat() const
{
	return m_length == 0 ? 0.0f : float(WideToDouble(m_buffer));
}

bool L_String::Write(L_File& file) const
{
	const uint8_t narrow = 0;
	const uint32_t count = m_length == 0 ? 0 : m_length + 1;
	return file.Write(&narrow, 1, 1) && file.WriteU32(count) &&
		file.Write(m_buffer, sizeof(char16_t), count);
}

namespace
{
// The head of a serial string: the narrow flag and the count with the terminator. False for a
// flag other than 0 and 1, or a text longer than any string holds.
template <class Source>
bool ReadSerialHead(Source& source, uint8_t& narrow, uint32_t& count)
{
	return source.Read(&narrow, 1, 1) && narrow <= 1 && source.ReadU32(count) && (count == 0 || count - 1 <= L_String::MaxCapacity);
}

template <class Source>
bool SkipSerial(Source& source)
{
	uint8_t narrow = 0;
	uint32_t count = 0;
	if (!ReadSerialHead(source, narrow, count))
		return false;
	char16_t text[L_String::MaxCapacity + 1];
	return source.Read(text, narrow == 1 ? 1 : sizeof(char16_t), count);
}
}

bool L_String::Skip(L_File& file)
{
	return SkipSerial(file);
}

bool L_String::Skip(L_FileCursor& cursor)
{
	return SkipSerial(cursor);
}

template <class Source>
bool L_String::ReadFrom(Source& source)
{
	Clear();
	uint8_t narrow = 0;
	uint32_t count = 0;
	if (!ReadSerialHead(source, narrow, count))
		return false;
	if (count == 0)
		return true;
	const uint32_t length = count - 1;
	if (FitLength(length) < length)
		return false;
	if (narrow == 1)
	{
		char text[MaxCapacity + 1];
		if (!source.Read(text, 1, count))
			return false;
		text[length] = 0;
		SetNarrow(text);
		return true;
	}
	// Straight into the buffer, which holds the terminator too; on a short read the string
	// stays empty.
	if (!source.Read(m_buffer, sizeof(char16_t), count))
	{
		Terminate(0);
		return false;
	}
	Terminate(length);
	return true;
}

bool L_String::Read(L_File& file)
{
	return ReadFrom(file);
}

bool L_String::Read(L_FileCursor& cursor)
{
	return ReadFrom(cursor);
}

ClipboardTextReader SetClipboardTextReader(ClipboardTextReader reader)
{
	ClipboardTextReader previous = g_clipboardReader;
	g_clipboardReader = reader != nullptr ? reader : NoClipboardText;
	return previous;
}

uint32_t ListElementHeapBytes(const L_String& text)
{
	uint32_t bytes = text.IsGrowable() ? (text.GetCapacity() + 1) * uint32_t(sizeof(char16_t)) : 0;
	if (text.m_narrow != nullptr) // the narrow copy, once asked for, is the string's too
		bytes += text.GetCapacity() + 1;
	return bytes;
}
