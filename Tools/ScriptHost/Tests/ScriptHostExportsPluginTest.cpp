// The ScriptHost program: what it exports to plug-ins, and the command run end to end.
#include "DynamicSymbols.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

#define METHOD_TABLE TOVARA_SOURCE_DIR "/Scripts/Framework/Contract/BattleScriptMethods.csv"

TEST(ScriptHostProgram, ExportsEveryInterfaceMethodAndTheTickCountOnly)
{
	const std::vector<std::string> names = InterfaceMethodNames(METHOD_TABLE);
	// Names are struck off as the program's symbols are read, so what remains at the end is not
	// exported.
	std::set<std::string> missing(names.begin(), names.end());
	// Counts distinct names, as the set drops repeats. Adding a method to the table means changing
	// this number.
	ASSERT_EQ(missing.size(), 438u);
	bool tickCount = false;
	for (const DynamicSymbol& symbol : ReadDynamicSymbols(SCRIPT_HOST_PROGRAM))
	{
		// Undefined symbols are those the program takes from other libraries, not exports.
		if (!symbol.IsDefined())
			continue;
		// In the branch after this, erase returns 0 for a name that is not in the table, and that
		// name must then be a run-time symbol.
		if (symbol.name == "GetTickCount")
			tickCount = true;
		else if (!missing.erase(symbol.name))
		{
			// Besides the run time's own symbols, which the linker exports for interposition,
			// nothing of ours leaves the program.
			EXPECT_TRUE(IsRunTimeSymbol(symbol)) << symbol.name;
		}
	}
	EXPECT_TRUE(tickCount);
	// The message is evaluated only on failure, so begin() is not read from an empty set.
	EXPECT_TRUE(missing.empty()) << *missing.begin() << " and " << missing.size() - 1 << " more not exported";
}

TEST(ScriptHostProgram, CommandRunsTheStepsAndPrintsTheTrace)
{
	std::string steps = TOVARA_BINARY_DIR "/ScriptHostCommandSteps.txt";
	std::ofstream(steps) << "advance 0.1  # the start timer\nfire 5\nsave\nadvance 0.1\n";
	std::string command = std::string("'") + SCRIPT_HOST_PROGRAM + "' '" + HOST_TEST_PLUGIN + "' --script '" + steps + "'";
	FILE* pipe = popen(command.c_str(), "r");
	ASSERT_NE(pipe, nullptr);
	std::vector<std::string> lines;
	char line[1024];
	while (fgets(line, sizeof line, pipe))
	{
		lines.emplace_back(line);
		// fgets keeps the newline, which has to go before the lines are compared.
		lines.back().pop_back();
	}
	// pclose gives the raw wait status, which is 0 only for a normal exit with status 0.
	EXPECT_EQ(pclose(pipe), 0);
	ASSERT_GT(lines.size(), 10u);
	EXPECT_EQ(lines.front(), "@Setup");
	std::vector<std::string> tail(lines.end() - 9, lines.end());
	EXPECT_EQ(tail, (std::vector<std::string>{"@Event(5, 100, 0)", "EndGame(false)", "@Save", "@Load",
						"SetCampaignScore(1)", "GetMapWaypointID(\"WP_A\") -> 1",
						"RegisterCountdownGameTimer(9, 0.1)", "@Event(0, 9, 0)", "SetCampaignScore(9)"}))
		<< "not ending as expected";
}
