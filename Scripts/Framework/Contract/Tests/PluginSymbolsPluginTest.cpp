// What a plug-in built with the kit exports and imports, and what the editor exports of the same
// header, read from their dynamic symbol tables.
#include "DynamicSymbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#define METHOD_TABLE TOVARA_SOURCE_DIR "/Scripts/Framework/Contract/BattleScriptMethods.csv"

namespace
{
// Every plug-in the build makes: the kit's own test plug-in, the host's and every mission.
std::vector<std::string> AllPlugins()
{
	std::vector<std::string> paths;
	std::string list = ALL_PLUGINS;
	for (size_t start = 0; start <= list.size();)
	{
		size_t end = list.find(':', start);
		if (end == std::string::npos)
			end = list.size();
		if (end > start)
			paths.push_back(list.substr(start, end - start));
		start = end + 1;
	}
	return paths;
}

// The entry points a plug-in exports under their plain names.
const std::set<std::string> EntryPoints = {
	"Abort",
	"Event",
	"Load",
	"Save",
	"Setup",
	"Skip",
};

// The members the interface header defines and marks for export.
const std::set<std::string> HeaderMembers = {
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
}

TEST(PluginSymbols, EveryPluginExportsExactlyTheContract)
{
	std::set<std::string> contract = EntryPoints;
	contract.insert(HeaderMembers.begin(), HeaderMembers.end());
	const std::vector<std::string> plugins = AllPlugins();
	ASSERT_GE(plugins.size(), 2u);
	for (const std::string& plugin : plugins)
	{
		std::set<std::string> exported;
		for (const DynamicSymbol& symbol : ReadDynamicSymbols(plugin.c_str()))
			if (symbol.IsDefined())
				exported.insert(symbol.name);
		EXPECT_EQ(exported, contract) << plugin;
	}
}

TEST(PluginSymbols, EveryPluginImportsOnlyInterfaceMethodsTickCountAndRunTime)
{
	const std::vector<std::string> names = InterfaceMethodNames(METHOD_TABLE);
	const std::set<std::string> methods(names.begin(), names.end());
	ASSERT_EQ(methods.size(), 438u);
	for (const std::string& plugin : AllPlugins())
	{
		for (const DynamicSymbol& symbol : ReadDynamicSymbols(plugin.c_str()))
		{
			// No unique symbols: they would pin the object in memory after dlclose.
			EXPECT_NE(symbol.type, 'u') << plugin << ": " << symbol.name;
			bool imported = symbol.type == 'U' && symbol.name != "GetTickCount" && !methods.count(symbol.name);
			EXPECT_TRUE(!imported || IsRunTimeSymbol(symbol))
				<< plugin << ": " << symbol.name << " is neither an interface method nor run time";
		}
	}
	// The kit's own plug-in imports exactly what its code calls: five methods and the tick count.
	int interfaceImports = 0;
	bool tickCount = false;
	for (const DynamicSymbol& symbol : ReadDynamicSymbols(KIT_TEST_PLUGIN))
	{
		tickCount = tickCount || symbol.name == "GetTickCount";
		interfaceImports += symbol.type == 'U' && methods.count(symbol.name) ? 1 : 0;
	}
	EXPECT_TRUE(tickCount);
	EXPECT_EQ(interfaceImports, 5);
}

// The editor compiles the interface header too and exports the header's members as a plug-in
// does, but it is no plug-in: it has no entry points to export.
TEST(PluginSymbols, TheEditorExportsTheHeaderMembersAndNoEntryPoint)
{
#ifndef EDITOR_PROGRAM
	GTEST_SKIP() << "the editor is not part of this build";
#else
	std::set<std::string> members, entryPoints;
	for (const DynamicSymbol& symbol : ReadDynamicSymbols(EDITOR_PROGRAM))
	{
		if (!symbol.IsDefined())
			continue;
		if (HeaderMembers.count(symbol.name))
			members.insert(symbol.name);
		if (EntryPoints.count(symbol.name))
			entryPoints.insert(symbol.name);
	}
	EXPECT_EQ(members, HeaderMembers);
	EXPECT_TRUE(entryPoints.empty()) << *entryPoints.begin();
#endif
}

// Every mission the game can load is built, found by its file name, and only the missions that
// seed a random generator from the tick count import it.
TEST(PluginSymbols, AllMissionsAreBuiltAndTheSevenThatSeedFromTheTickCountImportIt)
{
	const std::set<std::string> missions = {"Brandmere_Gorge", "DS01_Mouths_of_Veldrin", "DS02_Beacons_of_Arvenor",
		"DS03_Opening_the_Road", "DS04_Gloom_Returns", "DS05_Sweep_of_the_Gravenwood", "DS06_Birth_of_the_Grathkai",
		"DS07_Vael_Skorra", "DS08_Nethel_Road", "DS09_Hidden_Scheme", "DS10_Kethra_Ilven", "Dark_Side_Primer", "FrontScene",
		"LS01_Ashen_Shelf", "LS02_Siege_of_the_Cobalt_Fells", "LS03_Vorsk_Halden", "LS04_Vorsk_Halden", "LS05_Vorsk_Halden",
		"LS06_Kethra_Nethel", "LS07_Bridge_of_Caldrun", "LS08_Sylvareth", "LS09_Purge_Of_Brayholt", "LS10_Pyrrhak",
		"Light_Side_Primer_1", "Light_Side_Primer_2", "Light_Side_Primer_3"};
	const std::set<std::string> seeding = {"Brandmere_Gorge", "LS02_Siege_of_the_Cobalt_Fells", "LS06_Kethra_Nethel",
		"LS08_Sylvareth", "DS04_Gloom_Returns", "DS06_Birth_of_the_Grathkai", "DS08_Nethel_Road"};
	std::set<std::string> found, importing;
	for (const std::string& plugin : AllPlugins())
	{
		const std::string name = std::filesystem::path(plugin).stem().string();
		if (!missions.count(name))
			continue;
		found.insert(name);
		const std::vector<DynamicSymbol> symbols = ReadDynamicSymbols(plugin.c_str());
		if (std::any_of(symbols.begin(), symbols.end(),
				[](const DynamicSymbol& symbol)
				{ return symbol.type == 'U' && symbol.name == "GetTickCount"; }))
			importing.insert(name);
	}
	EXPECT_EQ(found, missions);
	EXPECT_EQ(importing, seeding);
}
