// The main frame's menu bar as a table: each popup's items in order, a separator where the
// command is 0, and the place of the recent files. Texts are the menus' own, accelerators
// after the tab.
#pragma once

#include <cstdint>

struct MenuEntry
{
	const char* popup; // the popup the entry belongs to
	int32_t command; // MenuSeparator, MenuRecentFiles or a command
	const char* text;
};

inline constexpr int32_t MenuSeparator = 0;
inline constexpr int32_t MenuRecentFiles = -1; // the recent files go here, with a separator after

extern const MenuEntry MainMenu[];
extern const uint32_t MainMenuEntryCount;
