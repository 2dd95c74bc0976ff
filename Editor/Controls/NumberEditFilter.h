// The number box (CNumberEdit) without its window: which typed characters it lets through
// (digits, one point, one exponent, a minus sign at the start or after the exponent; never a
// paste), and a number put into a window's text and read back from it.
#pragma once

#include "EditState.h"

// True when the typed character goes into the box.
bool NumberEditAccepts(const EditState& edit, char16_t ch);

// "%G", whatever the process locale.
void FormatNumberText(double value, L_String& text);
// The number the text begins with; 0 when none does.
double ReadNumberText(const L_String& text);
