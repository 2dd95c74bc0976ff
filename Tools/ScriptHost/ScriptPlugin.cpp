#include "ScriptPlugin.h"

#include <dlfcn.h>

ScriptPlugin::~ScriptPlugin()
{
	std::string error;
	Unload(error);
}

namespace
{
template <typename Function>
bool Find(void* handle, const char* name, Function& function, std::string& error)
{
	void* address = dlsym(handle, name);
	if (!address)
	{
		error = std::string("the plug-in has no entry point ") + name;
		return false;
	}
	function = reinterpret_cast<Function>(address);
	return true;
}
}

bool ScriptPlugin::Load(const std::string& path, std::string& error)
{
	if (!Unload(error))
		return false;
	m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!m_handle)
	{
		const char* message = dlerror();
		error = message ? message : "dlopen failed";
		return false;
	}
	m_path = path;
	BattleScriptInterface::ScriptEntryPoints found = {};
	if (!Find(m_handle, "Setup", found.setup, error) || !Find(m_handle, "Event", found.event, error) ||
		!Find(m_handle, "Skip", found.skip, error) || !Find(m_handle, "Abort", found.abort, error) ||
		!Find(m_handle, "Save", found.save, error) || !Find(m_handle, "Load", found.load, error))
	{
		std::string ignored;
		Unload(ignored);
		return false;
	}
	m_entryPoints = found;
	return true;
}

bool ScriptPlugin::Unload(std::string& error)
{
	if (!m_handle)
		return true;
	dlclose(m_handle);
	m_handle = nullptr;
	m_entryPoints = {};
	// RTLD_NOLOAD finds the object only if it is still mapped; a reference then has to be
	// given back again.
	if (void* still = dlopen(m_path.c_str(), RTLD_NOW | RTLD_NOLOAD))
	{
		dlclose(still);
		error = "the plug-in stayed loaded after dlclose: " + m_path;
		return false;
	}
	return true;
}

void* ScriptPlugin::Symbol(const char* name) const
{
	return m_handle ? dlsym(m_handle, name) : nullptr;
}
