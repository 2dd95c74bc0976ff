// A mission plug-in loaded once in a host of its own, with the world names of its fixture, its
// globals kept as they were when it was loaded and the host's state of that moment: every run
// restores both in place (ScriptHost::RestoreGameInPlace), so runs leave nothing to each other.
// The load fuzz target and its seed writer keep one per plug-in.
#pragma once

#include "ScriptHost.h"
#include "ScriptLoadPlugins.h"

#include <cstdio>
#include <memory>
#include <string>

struct LoadedMission
{
	ScriptHost host;
	ScriptSavedGame start;
};

// The deliverable's plug-in from the build's list (ALL_PLUGINS) with the fixture of its folder
// under the source tree; null, after a message on stderr, when either is missing.
inline std::unique_ptr<LoadedMission> LoadMission(const std::string& plugins, const std::string& sourceFolder,
	const std::string& deliverable)
{
	auto mission = std::make_unique<LoadedMission>();
	const std::string path = BuiltPluginPath(plugins, deliverable);
	std::string error;
	if (!mission->host.World().LoadFixtureFile(MissionFile(sourceFolder, deliverable, ".names.json"), error) ||
		path.empty() || !mission->host.LoadPlugin(path) || !mission->host.KeepPluginGlobals() ||
		!mission->host.SaveGame(mission->start))
	{
		std::fprintf(stderr, "%s cannot be loaded: %s%s\n", deliverable.c_str(), error.c_str(),
			mission->host.LastError().c_str());
		return nullptr;
	}
	mission->host.Trace().Clear();
	return mission;
}
