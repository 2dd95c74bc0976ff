// Text conversions at the edges of the engine: Windows-1252, the narrow "system code page" of
// every text in files and of formatting, and UTF-8, the file-name encoding of the operating
// system. Wide text is UTF-16 everywhere.
#pragma once

#include <cstddef>
#include <string>

// One byte gives one UTF-16 unit. The five bytes that Windows-1252 leaves undefined map to
// the control characters of the same value, as the system conversion does, so every byte
// survives a round trip.
char16_t Windows1252ToWide(unsigned char byte);
// A unit with no Windows-1252 byte gives '?', so narrow and wide lengths always agree.
char WideToWindows1252(char16_t ch);

// Converts count bytes (or units) and writes exactly count results; no terminator.
void Windows1252ToWideText(const char* source, size_t count, char16_t* destination);
void WideToWindows1252Text(const char16_t* source, size_t count, char* destination);

// UTF-16 to UTF-8 and back, for file names handed to and received from the system. Unpaired
// surrogates and malformed UTF-8 become U+FFFD.
std::string WideToUtf8(const char16_t* text, size_t count);
std::string WideToUtf8(const char16_t* text);
std::u16string Utf8ToWide(const char* text, size_t count);
std::u16string Utf8ToWide(const char* text);
