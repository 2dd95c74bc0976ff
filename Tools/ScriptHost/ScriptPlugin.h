// A loaded plug-in: the shared object opened with dlopen and its six entry points. Unloading
// proves that the object left the process, so the next load starts from fresh globals.
#pragma once

#include "BattleScriptInterface.h"

#include <string>

class ScriptPlugin
{
public:
	ScriptPlugin() = default;
	~ScriptPlugin();
	ScriptPlugin(const ScriptPlugin&) = delete;
	ScriptPlugin& operator=(const ScriptPlugin&) = delete;

	// RTLD_NOW, so an interface method the host lacks fails here and not mid-mission. False,
	// with the loader's message, when the object cannot be loaded or lacks an entry point.
	bool Load(const std::string& path, std::string& error);
	// Closes the object; false when it is still mapped afterwards (something pinned it).
	bool Unload(std::string& error);
	bool IsLoaded() const { return m_handle != nullptr; }
	const std::string& Path() const { return m_path; }
	const BattleScriptInterface::ScriptEntryPoints& EntryPoints() const { return m_entryPoints; }
	void* Symbol(const char* name) const; // any exported symbol of the object, or null

private:
	void* m_handle = nullptr;
	std::string m_path;
	BattleScriptInterface::ScriptEntryPoints m_entryPoints = {};
};
