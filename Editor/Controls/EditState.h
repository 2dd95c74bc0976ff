// An edit box as its character filters see it: the text, the caret's character index and the
// selection (start equal to end when nothing is selected).
#pragma once

#include "L_String.h"

#include <cstdint>

struct EditState
{
	L_String text;
	uint32_t caret = 0;
	uint32_t selectionStart = 0;
	uint32_t selectionEnd = 0;

	bool HasSelection() const { return selectionEnd > selectionStart; }
};

// The control characters edit boxes see for keys.
constexpr char16_t CharCopy = 3; // Ctrl+C
constexpr char16_t CharBackspace = 8;
constexpr char16_t CharPaste = 22; // Ctrl+V
