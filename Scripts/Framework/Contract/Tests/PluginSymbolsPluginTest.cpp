// What a plug-in built with the kit exports and imports, read from its dynamic symbol table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct DynamicSymbol
{
	char type;        // nm's letter: U undefined, w weak undefined, T, R, ...
	std::string name; // demangled, with @VERSION when the symbol is versioned
};

std::string Demangle(const std::string& mangled)
{
	int status = 0;
	char* text = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
	if (status != 0 || !text)
		return mangled;
	std::string result(text);
	free(text);
	return result;
}

// nm's posix format: "name type [value size]", with "@VERSION" on versioned names.
std::vector<DynamicSymbol> ReadDynamicSymbols(const char* path)
{
	std::vector<DynamicSymbol> symbols;
	std::string command = std::string("nm -D --format=posix '") + path + "'";
	FILE* pipe = popen(command.c_str(), "r");
	if (!pipe)
		return symbols;
	char line[4096];
	while (fgets(line, sizeof(line), pipe))
	{
		std::istringstream fields(line);
		std::string name, type;
		if (!(fields >> name >> type) || type.size() != 1)
			continue;
		size_t at = name.find('@');
		std::string version = at == std::string::npos ? "" : name.substr(at);
		symbols.push_back({type[0], Demangle(name.substr(0, at)) + version});
	}
	pclose(pipe);
	return symbols;
}

// The interface's declarations in the demangler's spelling, straight from the checked-in table.
std::set<std::string> InterfaceMethodNames()
{
	std::set<std::string> names;
	std::ifstream table(TOVARA_SOURCE_DIR "/Scripts/Framework/Contract/BattleScriptMethods.csv");
	std::string line;
	bool header = true;
	while (std::getline(table, line))
	{
		if (line.empty() || line[0] == '#')
			continue;
		if (header)
		{
			header = false;
			continue;
		}
		std::vector<std::string> columns;
		std::istringstream row(line);
		for (std::string column; std::getline(row, column, ',');)
			columns.push_back(column);
		if (columns.size() < 3)
			continue;
		std::string parameters = columns.size() > 3 ? columns[3] : "";
		std::string spelled;
		std::istringstream list(parameters);
		for (std::string type; std::getline(list, type, ';');)
		{
			if (type.rfind("const ", 0) == 0 && type.back() == '&')
				type = type.substr(6, type.size() - 7) + " const&";
			spelled += (spelled.empty() ? "" : ", ") + type;
		}
		names.insert("BattleScriptInterface::" + columns[1] + "(" + spelled + ")");
	}
	return names;
}

bool IsRunTime(const std::string& name)
{
	for (const char* version : {"@GLIBC_", "@GLIBCXX_", "@CXXABI_", "@GCC_"})
		if (name.find(version) != std::string::npos)
			return true;
	for (const char* prefix : {"__asan", "__ubsan", "__sanitizer", "__lsan"})
		if (name.rfind(prefix, 0) == 0)
			return true;
	return false;
}
}

TEST(PluginSymbols, ExportsExactlyTheContract)
{
	std::set<std::string> exported;
	for (const DynamicSymbol& symbol : ReadDynamicSymbols(KIT_TEST_PLUGIN))
		if (symbol.type != 'U' && symbol.type != 'w' && symbol.type != 'v')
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
	const std::set<std::string> methods = InterfaceMethodNames();
	ASSERT_EQ(methods.size(), 438u);
	int interfaceImports = 0;
	bool tickCount = false;
	for (const DynamicSymbol& symbol : ReadDynamicSymbols(KIT_TEST_PLUGIN))
	{
		// No unique symbols: they would pin the object in memory after dlclose.
		EXPECT_NE(symbol.type, 'u') << symbol.name;
		if (symbol.type != 'U' && symbol.type != 'w' && symbol.type != 'v')
			continue;
		if (symbol.name == "GetTickCount")
			tickCount = true;
		else if (methods.count(symbol.name))
			++interfaceImports;
		else if (symbol.type == 'U')
		{
			EXPECT_TRUE(IsRunTime(symbol.name)) << symbol.name << " is neither an interface method nor run time";
		}
	}
	EXPECT_TRUE(tickCount);
	EXPECT_EQ(interfaceImports, 5);
}
