// The dynamic symbol table of an ELF file, read with nm, for the tests of what the plug-ins and
// the host export and import.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <sstream>
#include <string>
#include <vector>

struct DynamicSymbol
{
	char type; // nm's letter: U undefined, w weak undefined, T, R, W, V, ...
	std::string name; // demangled, with @VERSION when the symbol is versioned
	std::string mangled; // as in the file, without the version

	bool IsDefined() const { return type != 'U' && type != 'w' && type != 'v'; }
};

inline std::string Demangle(const std::string& mangled)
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
inline std::vector<DynamicSymbol> ReadDynamicSymbols(const char* path)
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
		symbols.push_back({type[0], Demangle(name.substr(0, at)) + version, name.substr(0, at)});
	}
	pclose(pipe);
	return symbols;
}

// Symbols of the C and C++ run time: versioned by the system's libraries; the standard
// library's own names (weak instantiations and copies the linker exports for interposition,
// the global operator new and delete); the sanitizers' hooks; or, in a sanitizer build where
// references to the C library carry no version, a name the system's libraries define.
inline bool IsRunTimeSymbol(const DynamicSymbol& symbol)
{
	for (const char* version : {"@GLIBC_", "@GLIBCXX_", "@CXXABI_", "@GCC_"})
		if (symbol.name.find(version) != std::string::npos)
			return true;
	for (const char* prefix : {"_ZNSt", "_ZNKSt", "_ZSt", "_ZTVSt", "_ZTTSt", "_ZTISt", "_ZTSSt", "_ZN9__gnu_cxx",
			 "_Znw", "_Zna", "_Zdl", "_Zda", "__asan", "__ubsan", "__sanitizer", "__lsan"})
		if (symbol.mangled.rfind(prefix, 0) == 0)
			return true;
	for (const char* library : {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1"})
	{
		void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
		if (!handle)
			continue;
		bool defined = dlsym(handle, symbol.mangled.c_str()) != nullptr;
		dlclose(handle);
		if (defined)
			return true;
	}
	return false;
}

// The interface's declarations in the demangler's spelling, straight from the checked-in table.
inline std::vector<std::string> InterfaceMethodNames(const char* tablePath)
{
	std::vector<std::string> names;
	FILE* table = fopen(tablePath, "r");
	if (!table)
		return names;
	char buffer[1024];
	bool header = true;
	while (fgets(buffer, sizeof buffer, table))
	{
		std::string line(buffer);
		while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
			line.pop_back();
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
		std::string spelled;
		std::istringstream list(columns.size() > 3 ? columns[3] : "");
		for (std::string type; std::getline(list, type, ';');)
		{
			if (type.rfind("const ", 0) == 0 && type.back() == '&')
				type = type.substr(6, type.size() - 7) + " const&";
			spelled += (spelled.empty() ? "" : ", ") + type;
		}
		names.push_back("BattleScriptInterface::" + columns[1] + "(" + spelled + ")");
	}
	fclose(table);
	return names;
}
