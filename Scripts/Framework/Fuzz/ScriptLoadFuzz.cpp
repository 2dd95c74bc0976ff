// Saved blocks into a mission plug-in: the first byte picks the plug-in, the rest goes to its Load
// (a block it refuses leaves whatever fields it read), then what Load armed falls due and a fixed
// sequence of events runs, as a restored game would go on.
//
// Every plug-in is loaded once, at start-up, so the fuzzer sees its coverage; each input starts
// from the globals the plug-in had when it was loaded and the host as it stood then
// (ScriptHost::RestoreGameInPlace), and puts both back when it ends, so that no input leaves
// anything to the next. For guidance an input also marks how far it got (the plug-in, whether
// Load took it, how many calls the play made, by powers of two) in extra counters.
#include "L_Startup.h"
#include "ScriptLoadMission.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::unique_ptr<LoadedMission> g_missions[ScriptLoadPluginCount];

// How far an input got: one feature of the fuzzer's extra counters.
__attribute__((section("__libfuzzer_extra_counters"))) uint8_t Reached[ScriptLoadPluginCount * 2 * 32];

size_t RestoreAndPlay(LoadedMission& mission, size_t index, const uint8_t* data, size_t size)
{
	ScriptHost& host = mission.host;
	const bool loaded = host.RestoreGameInPlace(mission.start, std::vector<uint8_t>(data + 1, data + size));
	host.Advance(0.1f);
	const uint32_t numbers[] = {0, 1, 2, 5, ScriptWorld::FirstPlacedId, 1000, 0x80000000u, ScriptWorld::None};
	for (int code = 0; code <= 110; ++code)
		for (uint32_t p1 : numbers)
			host.FireRaw(code, p1, numbers[(p1 + unsigned(code)) % std::size(numbers)]);
	host.Advance(60.0f);
	const size_t calls = host.Trace().Count();
	host.ResetInPlace(mission.start);
	size_t scale = 0;
	while (scale < 31 && (size_t(1) << scale) < calls)
		++scale;
	return (index * 2 + (loaded ? 1 : 0)) * 32 + scale;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	EngineStartup();
	for (size_t i = 0; i < ScriptLoadPluginCount; ++i)
	{
		if (!(g_missions[i] = LoadMission(ALL_PLUGINS, TOVARA_SOURCE_DIR, ScriptLoadPlugins[i].deliverable)))
			std::abort(); // the build is incomplete: no input can be tried
		g_missions[i]->host.Trace().SetRecording(false); // the calls are counted, never read
	}
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	const size_t index = data[0] % ScriptLoadPluginCount;
	const size_t feature = RestoreAndPlay(*g_missions[index], index, data, size);
	if (feature < std::size(Reached))
		Reached[feature] = 1;
	return 0;
}
