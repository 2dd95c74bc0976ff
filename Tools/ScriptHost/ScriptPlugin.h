// A loaded plug-in: the shared object opened with dlopen and its six entry points. Unloading
// proves that the object left the process, so the next load starts from fresh globals.
#pragma once

#include "BattleScriptInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ScriptPlugin
{
public:
	ScriptPlugin() = default;
	~ScriptPlugin();
	ScriptPlugin(const ScriptPlugin&) = delete;
	ScriptPlugin& operator=(const ScriptPlugin&) = delete;

	// RTLD_NOW, so an interface method the host lacks fails here and not mid-mission. False,
	// with the loader's message, when the object cannot be loaded or lacks an entry point.
	// The path always names a file: one without a slash is taken in the current folder, never
	// searched for on the library path. The file is checked (CheckPluginImage) first.
	bool Load(const std::string& path, std::string& error);
	// Closes the object; false when it is still mapped afterwards (something pinned it).
	bool Unload(std::string& error);
	bool IsLoaded() const { return m_handle != nullptr; }
	const std::string& Path() const { return m_path; }
	const BattleScriptInterface::ScriptEntryPoints& EntryPoints() const { return m_entryPoints; }
	void* Symbol(const char* name) const; // any exported symbol of the object, or null

	// The object's globals as they are now (right after Load: as the library starts), and put
	// back: a fuzzer runs many inputs through one loaded copy, each from fresh globals, where
	// unloading would take the coverage counters of the object away. Globals are the writable
	// bytes of the loaded segments, less what the loader made read-only after relocating. A
	// plug-in keeps no heap in them between calls, so putting the bytes back frees nothing.
	bool KeepGlobals(std::string& error);
	bool ResetGlobals(); // false when none were kept since the last Load

private:
	struct GlobalRange
	{
		uint8_t* start;
		size_t size;
		size_t kept; // where its bytes lie in m_keptGlobals
	};

	void* m_handle = nullptr;
	std::string m_path;
	BattleScriptInterface::ScriptEntryPoints m_entryPoints = {};
	std::vector<GlobalRange> m_globalRanges;
	std::vector<uint8_t> m_keptGlobals;
};

// Whether bytes are a whole 64-bit little-endian ELF shared object of this machine: the header,
// the program headers and every segment's file bytes lie inside the size, and so do the
// section headers. The loader maps the segments as the headers say, so a truncated file would
// end the process with a bus error at the first touch of a page past its end.
bool CheckPluginImage(const uint8_t* data, size_t size, std::string& error);
