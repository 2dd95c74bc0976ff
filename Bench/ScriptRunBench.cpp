// A mission's steps file run in process by the script host, from Setup to its ending, reported
// as game seconds covered per wall-clock second (game_s_per_s). One benchmark per mission,
// Brandmere_Gorge (opening to victory, about twenty minutes of game time) first; a mission
// without a steps file is skipped with a message. Loading the plug-in before the run is not
// timed; everything the steps do (their saves reload it) is.
#include "L_Startup.h"
#include "ScriptHost.h"
#include "ScriptLoadPlugins.h"
#include "ScriptSteps.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace
{
void ScriptRun(benchmark::State& state, const std::string& deliverable)
{
	static const bool started = (EngineStartup(), true);
	(void)started;
	const std::string folder = TOVARA_SOURCE_DIR "/Scripts/Missions/" + deliverable + "/";
	const std::string steps = folder + deliverable + ".steps";
	const std::string plugin = BuiltPluginPath(ALL_PLUGINS, deliverable);
	if (!std::filesystem::is_regular_file(steps) || plugin.empty())
	{
		state.SkipWithError(("skipped: no steps file " + steps).c_str());
		return;
	}
	std::ostream discarded(nullptr); // the trace is recorded, not printed
	double gameSeconds = 0.0;
	for (auto _ : state)
	{
		state.PauseTiming();
		ScriptHost host;
		std::string error;
		const bool ready = host.World().LoadFixtureFile(folder + deliverable + ".names.json", error) &&
			(host.World().SetStrictNames(true), host.LoadPlugin(plugin));
		state.ResumeTiming();
		ScriptSteps runner(host, discarded);
		if (!ready || !runner.RunStepsFile(steps, error) || !host.Errors().empty())
		{
			state.SkipWithError(("the run failed: " + error + host.LastError()).c_str());
			return;
		}
		gameSeconds += double(host.GameTimeMs()) / 1000.0;
		state.PauseTiming();
		host.UnloadPlugin();
		state.ResumeTiming();
	}
	state.counters["game_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
	state.counters["game_s"] = gameSeconds / double(state.iterations());
}

const bool registered = []
{
	for (const ScriptLoadPlugin& plugin : ScriptLoadPlugins)
		benchmark::RegisterBenchmark(("ScriptRun/" + std::string(plugin.deliverable)).c_str(), ScriptRun,
			std::string(plugin.deliverable))
			->Unit(benchmark::kMillisecond)
			->UseRealTime();
	return true;
}();
}
