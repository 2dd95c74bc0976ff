// The ScriptHost program: what it exports to plug-ins.
#include "DynamicSymbols.h"

#include <gtest/gtest.h>

#include <set>

#define METHOD_TABLE TOVARA_SOURCE_DIR "/Scripts/Framework/Contract/BattleScriptMethods.csv"

TEST(ScriptHostProgram, ExportsEveryInterfaceMethodAndTheTickCountOnly)
{
	const std::vector<std::string> names = InterfaceMethodNames(METHOD_TABLE);
	std::set<std::string> missing(names.begin(), names.end());
	ASSERT_EQ(missing.size(), 438u);
	bool tickCount = false;
	for (const DynamicSymbol& symbol : ReadDynamicSymbols(SCRIPT_HOST_PROGRAM))
	{
		if (!symbol.IsDefined())
			continue;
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
	EXPECT_TRUE(missing.empty()) << *missing.begin() << " and " << missing.size() - 1 << " more not exported";
}
