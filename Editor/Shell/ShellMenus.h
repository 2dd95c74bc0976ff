// The main frame's menu bar and tool bar as tables. The menu bar: each popup's items in order, a
// separator where the command is 0, and the place of the recent files; texts are the menus' own,
// accelerators after the tab. The tool bar: the eight tool modes (ToolModes, with their tips),
// then the switches below, each after a separator. What the status bar says of each item and
// button is in CommandPrompts.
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

// A tool-bar button after the tool modes: its command and its tip.
struct ToolBarSwitch
{
	int32_t command;
	const char* tip;
};

inline constexpr uint32_t ToolBarSwitchCount = 2;
extern const ToolBarSwitch ToolBarSwitches[ToolBarSwitchCount];
