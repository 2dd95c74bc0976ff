// The status bar's prompts without a window: every menu item (each recent file's too) and every
// tool-bar button has a one-line prompt, and every prompt of the table belongs to one of them, once.
#include "CommandPrompts.h"
#include "RecentFileList.h"
#include "ShellCommands.h"
#include "ShellMenus.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{
// The commands of the menu bar's items, the eight recent files' included, and of the tool bar's
// buttons.
std::set<int32_t> ItemsAndButtons()
{
	std::set<int32_t> commands;
	for (uint32_t i = 0; i < MainMenuEntryCount; ++i)
	{
		if (MainMenu[i].command == MenuRecentFiles)
			for (uint32_t file = 0; file < RecentFileList::Capacity; ++file)
				commands.insert(CommandRecentFile1 + int32_t(file));
		else if (MainMenu[i].command != MenuSeparator)
			commands.insert(MainMenu[i].command);
	}
	for (const ToolModeRow& mode : ToolModes)
		commands.insert(mode.command);
	for (const ToolBarSwitch& button : ToolBarSwitches)
		commands.insert(button.command);
	return commands;
}

std::string LabelOf(int32_t command)
{
	for (uint32_t i = 0; i < MainMenuEntryCount; ++i)
		if (MainMenu[i].command == command)
			return MainMenu[i].text;
	return "command " + std::to_string(command);
}
}

TEST(CommandPromptsTest, EveryMenuItemAndToolBarButtonHasAOneLinePrompt)
{
	for (const int32_t command : ItemsAndButtons())
	{
		const std::string prompt = FindCommandPrompt(command);
		EXPECT_FALSE(prompt.empty()) << LabelOf(command);
		EXPECT_EQ(prompt.find_first_of("\n\t"), std::string::npos) << LabelOf(command) << ": \"" << prompt << "\"";
	}
}

TEST(CommandPromptsTest, EveryPromptBelongsToOneMenuItemOrToolBarButton)
{
	const std::set<int32_t> commands = ItemsAndButtons();
	std::map<int32_t, int> rows;
	for (uint32_t i = 0; i < CommandPromptCount; ++i)
	{
		const CommandPromptRow& row = CommandPrompts[i];
		EXPECT_EQ(commands.count(row.command), 1u) << "\"" << row.prompt << "\" has no item or button";
		EXPECT_EQ(++rows[row.command], 1) << "\"" << row.prompt << "\" is a second prompt of its command";
	}
}
