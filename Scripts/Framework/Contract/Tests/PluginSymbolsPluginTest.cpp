// What a plug-in built with the kit exports and imports, read from its dynamic symbol table.
#include "DynamicSymbols.h"

#include <gtest/gtest.h>

#include <set>

#define METHOD_TABLE TOVARA_SOURCE_DIR "/Scripts/Framework/Contract/BattleScriptMethods.csv"

TEST(PluginSymbols, ExportsExactlyTheContract)
{
	std::set<std::string> exported;
	for (const DynamicSymbol& symbol : ReadDynamicSymbols(KIT_TEST_PLUGIN))
		if (symbol.IsDefined())
			exported.insert(symbol.name);
	const std::set<std::string> contract = {
		"Abort",
		"Event",
		"Load",
		"Save",
		"Setup",
		"Skip",
		"BattleScriptInterface::operator=(BattleScriptInterface const&)",
		"BattleScriptInterface::BATTLESCRIPTINTERFACE_MAX_SCRIPTGLOBAL_COUNT",
		"BattleScriptInterface::MAX_CINEMATIC_PLAYERS",
		"BattleScriptInterface::GetSetupFunc()",
		"BattleScriptInterface::GetEventFunc()",
		"BattleScriptInterface::GetSkipFunc()",
		"BattleScriptInterface::GetAbortFunc()",
		"BattleScriptInterface::GetSaveFunc()",
		"BattleScriptInterface::GetLoadFunc()",
	};
	EXPECT_EQ(exported, contract);
}

TEST(PluginSymbols, ImportsOnlyInterfaceMethodsTickCountAndRunTime)
{
	const std::vector<std::string> names = InterfaceMethodNames(METHOD_TABLE);
	const std::set<std::string> methods(names.begin(), names.end());
	ASSERT_EQ(methods.size(), 438u);
	int interfaceImports = 0;
	bool tickCount = false;
	for (const DynamicSymbol& symbol : ReadDynamicSymbols(KIT_TEST_PLUGIN))
	{
		// No unique symbols: they would pin the object in memory after dlclose.
		EXPECT_NE(symbol.type, 'u') << symbol.name;
		if (symbol.IsDefined())
			continue;
		if (symbol.name == "GetTickCount")
			tickCount = true;
		else if (methods.count(symbol.name))
			++interfaceImports;
		else if (symbol.type == 'U')
		{
			EXPECT_TRUE(IsRunTimeSymbol(symbol)) << symbol.name << " is neither an interface method nor run time";
		}
	}
	EXPECT_TRUE(tickCount);
	EXPECT_EQ(interfaceImports, 5);
}
