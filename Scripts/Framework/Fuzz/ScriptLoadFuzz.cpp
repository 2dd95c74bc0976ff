// Saved blocks into a fresh copy of a mission plug-in: the first byte picks the plug-in, the rest
// goes to its Load (a block it refuses leaves whatever fields it read), then what Load armed
// falls due and a fixed sequence of events runs, as a restored game would go on.
//
// Each input runs in a child process: a fresh copy means loading and unloading the plug-in, and
// the fuzzer would go on reading the coverage counters of an unloaded object. The child's report
// (the sanitizers') is the finding; the parent only turns its failure into the fuzzer's crash.
// The fuzzer therefore mutates without coverage from the child.
#include "L_Startup.h"
#include "ScriptHost.h"
#include "ScriptLoadPlugins.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct BuiltPlugins
{
	BuiltPlugins()
	{
		EngineStartup();
		for (size_t i = 0; i < ScriptLoadPluginCount; ++i)
			paths[i] = BuiltPluginPath(ALL_PLUGINS, ScriptLoadPlugins[i].deliverable);
	}
	std::string paths[ScriptLoadPluginCount];
};

void RestoreAndPlay(const BuiltPlugins& plugins, const uint8_t* data, size_t size)
{
	const size_t index = data[0] % ScriptLoadPluginCount;
	const std::string deliverable = ScriptLoadPlugins[index].deliverable;
	ScriptHost host;
	std::string error;
	if (!host.World().LoadFixtureFile(
			TOVARA_SOURCE_DIR "/Scripts/Missions/" + deliverable + "/" + deliverable + ".names.json", error) ||
		plugins.paths[index].empty() || !host.LoadPlugin(plugins.paths[index]))
		std::abort(); // the build is incomplete: no input can be tried

	host.Load(std::vector<uint8_t>(data + 1, data + size));
	host.Advance(0.1f);
	const uint32_t numbers[] = {0, 1, 2, 5, ScriptWorld::FirstPlacedId, 1000, 0x80000000u, ScriptWorld::None};
	for (int code = 0; code <= 110; ++code)
		for (uint32_t p1 : numbers)
		{
			host.FireRaw(code, p1, numbers[(p1 + unsigned(code)) % std::size(numbers)]);
			host.Trace().Clear();
		}
	host.Advance(60.0f);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const BuiltPlugins plugins;
	if (size == 0)
		return 0;
	const pid_t child = fork();
	if (child == 0)
	{
		RestoreAndPlay(plugins, data, size);
		_exit(0);
	}
	int status = 0;
	if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
		std::abort();
	return 0;
}
