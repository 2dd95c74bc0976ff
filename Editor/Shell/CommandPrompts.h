// What the status bar's message pane says of a command while its menu item is highlighted or the
// pointer rests on its tool-bar button: a tool mode its tip ("Edit Lighting (F5)"), every other
// command one short sentence of what it does. The frame hands the texts to the toolkit as the
// items' and buttons' help, and the pane is cleared again when the menu closes or the pointer
// leaves the button.
#pragma once

#include <cstdint>

struct CommandPromptRow
{
	int32_t command;
	const char* prompt;
};

extern const CommandPromptRow CommandPrompts[];
extern const uint32_t CommandPromptCount;

// The prompt of a command: a tool mode's tip, the recent files' shared one, else the table's;
// empty for a command with none.
const char* FindCommandPrompt(int32_t command);
