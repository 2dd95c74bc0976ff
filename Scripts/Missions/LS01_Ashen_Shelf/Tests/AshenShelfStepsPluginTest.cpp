// The mission's steps file run through the ScriptHost command, as a scripter would run it: an
// answered query, a save with its block printed and loaded back, blocks given in hex, and the
// ending.
#include "RunCommand.h"
#include "ScriptTrace.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(AshenShelfSteps, TheStepsFileRunsThroughTheCommand)
{
	std::vector<std::string> lines;
	const std::string command = ShellQuoted(SCRIPT_HOST_PROGRAM) + " " + ShellQuoted(ASHEN_SHELF_PLUGIN) + " --fixture " +
		ShellQuoted(ASHEN_SHELF_FIXTURE) + " --strict --script " + ShellQuoted(ASHEN_SHELF_STEPS) + " 2>&1";
	ASSERT_EQ(RunCommand(command, lines), 0) << JoinedLines(lines);

	// The answered query: no hero on the map, so the first boulder waypoint plays no warning.
	const auto boulder = std::find(lines.begin(), lines.end(), "@Event(28, 0, 5)");
	ASSERT_NE(boulder, lines.end()) << JoinedLines(lines);
	ASSERT_LT(boulder + 2, lines.end());
	EXPECT_EQ(boulder[1], "UnitGetNumUnitsOfType(15, 0, &0)");
	EXPECT_EQ(boulder[2], "@Event(5, 1001, 0)");

	// Saved, loaded into a fresh copy, the block printed: boss (1001) dead, keep destroyed, the
	// warning used up; then the restore timer.
	std::string message;
	EXPECT_TRUE(ScriptTrace::MatchInOrder(lines,
		{"MarkObjectiveAsComplete(741)", "@Event(13, 130, 0)", "@Save", "@Load", "RegisterCountdownGameTimer(5, 0.1)",
			"block 160 bytes: 01000000 0000803F 0000803F 0000803F 0000803F 64000000 65000000 66000000 67000000 "
			"68000000 69000000 E8030000 6A000000 6B000000 6C000000 6D000000 6E000000 7D000000 7E000000 7F000000 "
			"80000000 81000000 01010000 0000E903 00008500 00008200 00008300 00008400 00000000 01000086 00000087 "
			"00000088 00000089 0000008A 00000000 00000048 04000000 00000000 FFFFFFFF FFFFFFFF",
			"@Event(0, 5, 0)", "MusicStartMusic()", "@Load"},
		message))
		<< message << "\n"
		<< JoinedLines(lines);

	// After the won game's block is loaded: only the objective calls, and no defeat.
	const auto dead = std::find(lines.begin(), lines.end(), "@Event(24, 0, 0)");
	ASSERT_NE(dead, lines.end()) << JoinedLines(lines);
	ASSERT_GT(dead - lines.begin(), 4);
	ASSERT_LT(dead + 1, lines.end());
	EXPECT_EQ(std::vector<std::string>(dead - 4, dead + 2),
		(std::vector<std::string>{"RegisterCountdownGameTimer(5, 0.1)", "@Event(5, 1001, 0)",
			"MarkObjectiveAsComplete(741)", "MarkObjectiveAsComplete(739)", "@Event(24, 0, 0)", "@Load"}))
		<< JoinedLines(lines);

	// The game saved mid-way, loaded again and played on: the last building wins it.
	EXPECT_EQ(lines.back(), "CinematicEndGame(true)") << JoinedLines(lines);
}
