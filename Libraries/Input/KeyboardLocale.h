// What the keyboard's language says about text: the ANSI code page of its locale, in which an
// input method delivers double-byte characters, and the conversion of such a character to
// UTF-16. The language is the process's character-type locale from the environment.
#pragma once

#include <cstdint>

// The ANSI code page of a locale name ("ja_JP.UTF-8", "ru", "C"); 1252 for any language that
// has no code page of its own.
uint32_t AnsiCodePageForLocale(const char* localeName);

// The code page of the keyboard's language: LC_ALL, else LC_CTYPE, else LANG.
uint32_t ReadKeyboardCodePage();

// One character of the code page given as its two bytes, lead byte first. False unless the
// two bytes make exactly one UTF-16 unit.
bool DoubleByteCharacterToWide(uint32_t codePage, uint8_t lead, uint8_t trail, char16_t* out);
