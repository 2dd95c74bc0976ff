// Saved blocks into a fresh copy of a mission plug-in: the first byte picks the plug-in, the rest
// goes to its Load (a block it refuses leaves whatever fields it read), then what Load armed
// falls due and a fixed sequence of events runs, as a restored game would go on.
//
// Each input runs in a child process: a fresh copy means loading and unloading the plug-in, and
// the fuzzer would go on reading the coverage counters of an unloaded object. The child's report
// (the sanitizers') is the finding; the parent only turns its failure into the fuzzer's crash.
// For guidance the child reports how far the input got (the plug-in, whether Load took it, how
// many calls the play made, by powers of two), which the parent marks in extra counters.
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

// What the child reports: one feature of the fuzzer's extra counters.
__attribute__((section("__libfuzzer_extra_counters"))) uint8_t Reached[ScriptLoadPluginCount * 2 * 32];

size_t RestoreAndPlay(const BuiltPlugins& plugins, const uint8_t* data, size_t size)
{
	const size_t index = data[0] % ScriptLoadPluginCount;
	const std::string deliverable = ScriptLoadPlugins[index].deliverable;
	ScriptHost host;
	std::string error;
	if (!host.World().LoadFixtureFile(
			TOVARA_SOURCE_DIR "/Scripts/Missions/" + deliverable + "/" + deliverable + ".names.json", error) ||
		plugins.paths[index].empty() || !host.LoadPlugin(plugins.paths[index]))
		std::abort(); // the build is incomplete: no input can be tried

	const bool loaded = host.Load(std::vector<uint8_t>(data + 1, data + size));
	size_t calls = 0;
	host.Advance(0.1f);
	const uint32_t numbers[] = {0, 1, 2, 5, ScriptWorld::FirstPlacedId, 1000, 0x80000000u, ScriptWorld::None};
	for (int code = 0; code <= 110; ++code)
		for (uint32_t p1 : numbers)
		{
			host.FireRaw(code, p1, numbers[(p1 + unsigned(code)) % std::size(numbers)]);
			calls += host.Trace().Lines().size();
			host.Trace().Clear();
		}
	host.Advance(60.0f);
	calls += host.Trace().Lines().size();
	size_t scale = 0;
	while (scale < 31 && (size_t(1) << scale) < calls)
		++scale;
	return (index * 2 + (loaded ? 1 : 0)) * 32 + scale;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const BuiltPlugins plugins;
	if (size == 0)
		return 0;
	int report[2];
	if (pipe(report) != 0)
		std::abort();
	const pid_t child = fork();
	if (child == 0)
	{
		const size_t feature = RestoreAndPlay(plugins, data, size);
		_exit(write(report[1], &feature, sizeof(feature)) == sizeof(feature) ? 0 : 3);
	}
	close(report[1]);
	size_t feature = 0;
	const bool reported = read(report[0], &feature, sizeof(feature)) == sizeof(feature);
	close(report[0]);
	int status = 0;
	if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
		std::abort();
	if (reported && feature < std::size(Reached))
		Reached[feature] = 1;
	return 0;
}
