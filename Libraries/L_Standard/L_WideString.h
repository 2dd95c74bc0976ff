// The engine's functions on bare NUL-terminated UTF-16 texts. They behave as the C run time of
// the original platform did in its "C" locale, whatever locale this process has: case folding
// touches only the ASCII letters, and number parsing keeps the 32-bit range of `long`.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Lengths and comparison.
size_t WideLength(const char16_t* text);
char16_t WideToLower(char16_t ch); // 'A'..'Z' only
char16_t WideToUpper(char16_t ch); // 'a'..'z' only
int WideCompare(const char16_t* a, const char16_t* b); // sign of the first difference
int WideCompareNoCase(const char16_t* a, const char16_t* b); // the same after WideToLower
// Compares until either text ends: true when no compared pair differs, so a text equals
// every text it is a prefix of.
bool WideStringEqual(const char16_t* a, const char16_t* b, bool caseSensitive);

// In place on a NUL-terminated buffer; a null buffer gives null.
char16_t* WideStringToUpper(char16_t* text);
char16_t* WideStringToLower(char16_t* text);

// Copies at most size characters and always terminates destination[size - 1]. False when the
// destination is null or size is 0; otherwise true when the source fitted.
bool SafeWideCopy(size_t size, char16_t* destination, const char16_t* source);

// Number parsing. Leading white space, an optional sign and trailing garbage are handled as
// wcstol, wcstoul and wcstod do; end (when given) receives the first character not used.
// A result beyond the 32-bit range clamps to LONG_MIN / LONG_MAX of a 32-bit long, and to
// 4294967295 for the unsigned form, where a leading '-' negates modulo 2^32.
int32_t WideToLong(const char16_t* text, const char16_t** end = nullptr, int radix = 10);
uint32_t WideToUnsignedLong(const char16_t* text, const char16_t** end = nullptr, int radix = 10);
double WideToDouble(const char16_t* text, const char16_t** end = nullptr);

// printf-style formatting into a narrow buffer, always in the "C" locale (a '.' decimal point)
// and always terminated. Returns the length the whole text would have, or -1 on an encoding
// error, like vsnprintf.
int FormatNarrowV(char* buffer, size_t size, const char* format, va_list arguments)
	__attribute__((format(printf, 3, 0)));
int FormatNarrow(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The same from a UTF-16 format into a UTF-16 buffer, as the original platform's wide printf
// read its arguments: %s and %ls take a UTF-16 text (const char16_t*), %hs and %S a
// Windows-1252 one (const char*); %c and %lc a UTF-16 unit, %hc and %C a Windows-1252 byte
// (both passed as int). Widths and precisions of texts count UTF-16 units; a null text prints
// "(null)". Numbers and pointers read and print as FormatNarrowV has them. A directive it does
// not know (%n among them) is copied as it stands. Returns the length the whole text would
// have, or -1 with an empty buffer where the narrow formatting fails too: a width, precision or
// length past INT_MAX.
int FormatWideV(char16_t* buffer, size_t size, const char16_t* format, va_list arguments);
int FormatWide(char16_t* buffer, size_t size, const char16_t* format, ...);
