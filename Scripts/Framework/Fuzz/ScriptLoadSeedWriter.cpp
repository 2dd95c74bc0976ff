// ScriptLoadSeedWriter <folder>: writes the load fuzz target's seeds, each the target's byte for
// the plug-in followed by a block. From the first game each mission's steps file saves:
//
//   <Mission>.block          the block whole;
//   <Mission>.cut-<n>        the block cut after each whole field, at byte n;
//   <Mission>.count-<n>      the block with the count word at byte n raised to 0xFFFFFFFF.
//
// The fields are found by loading the block cut at every byte: Load stops after the last field
// it read whole, so where it stopped is a field boundary. A count word is a 4-byte field whose
// largest value makes Load refuse the block, which a plain value does not. The seeds follow the
// plug-ins as they are built, so the build writes them into the corpus every time.
#include "L_Startup.h"
#include "ScriptLoadMission.h"
#include "ScriptSteps.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
bool WriteSeed(const std::string& path, uint8_t selector, const std::vector<uint8_t>& block)
{
	std::ofstream out(path, std::ios::binary);
	out.put(char(selector));
	out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
	out.close();
	if (out)
		return true;
	std::fprintf(stderr, "ScriptLoadSeedWriter: cannot write %s\n", path.c_str());
	return false;
}

// The seeds of one mission; false after a message when its steps file does not run.
bool WriteMissionSeeds(const std::string& folder, uint8_t selector, const std::string& deliverable, size_t& written)
{
	std::unique_ptr<LoadedMission> mission = LoadMission(ALL_PLUGINS, TOVARA_SOURCE_DIR, deliverable);
	if (!mission)
		return false;
	ScriptHost& host = mission->host;
	std::ostringstream printed;
	ScriptSteps steps(host, printed);
	std::string error;
	if (!steps.RunStepsFile(MissionFile(TOVARA_SOURCE_DIR, deliverable, ".steps"), error) || steps.SavedGames().empty())
	{
		std::fprintf(stderr, "ScriptLoadSeedWriter: %s: %s\n", deliverable.c_str(),
			error.empty() ? "its steps file saves no game" : error.c_str());
		return false;
	}
	// The steps may have reloaded the plug-in: its globals are kept afresh.
	if (!host.ReloadPlugin() || !host.KeepPluginGlobals() || !host.ResetInPlace(mission->start))
	{
		std::fprintf(stderr, "ScriptLoadSeedWriter: %s: %s\n", deliverable.c_str(), host.LastError().c_str());
		return false;
	}
	const ScriptSavedGame& saved = steps.SavedGames().front();
	const std::vector<uint8_t>& block = saved.block;
	const std::string prefix = folder + "/" + deliverable;
	bool ok = WriteSeed(prefix + ".block", selector, block);
	++written;

	std::set<size_t> boundaries;
	for (size_t cut = 0; cut < block.size(); ++cut)
	{
		host.RestoreGameInPlace(saved, TruncateBlock(block, cut));
		boundaries.insert(size_t(host.LoadStoppedAt()));
	}
	for (size_t boundary : boundaries)
	{
		ok = WriteSeed(prefix + ".cut-" + std::to_string(boundary), selector, TruncateBlock(block, boundary)) && ok;
		++written;
	}

	boundaries.insert(block.size());
	const bool whole = host.RestoreGameInPlace(saved, block);
	for (auto at = boundaries.begin(); whole && at != boundaries.end(); ++at)
	{
		const auto next = std::next(at);
		if (*at < sizeof(uint32_t) || next == boundaries.end() || *next - *at != sizeof(uint32_t))
			continue;
		const std::vector<uint8_t> raised = PatchBlock(block, *at, BlockWord(0xFFFFFFFFu));
		if (host.RestoreGameInPlace(saved, raised))
			continue;
		ok = WriteSeed(prefix + ".count-" + std::to_string(*at), selector, raised) && ok;
		++written;
	}
	host.ResetInPlace(mission->start);
	return ok;
}
}

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: ScriptLoadSeedWriter <folder>\n");
		return 2;
	}
	EngineStartup();
	bool ok = true;
	size_t written = 0;
	for (size_t i = 0; i < ScriptLoadPluginCount; ++i)
		ok = WriteMissionSeeds(argv[1], uint8_t(i), ScriptLoadPlugins[i].deliverable, written) && ok;
	std::printf("ScriptLoadSeedWriter: %zu seeds\n", written);
	EngineShutdown();
	return ok ? 0 : 1;
}
