// TerrainWriter set <out.ter> [version]: writes the sample terrain set (version 1 to 4, 4 by
// default). TerrainWriter seeds <folder>: writes the seed inputs of the terrain fuzz target,
// the terrain sections among them (on a headless rasterizer).
#include "L_Path.h"
#include "L_Rasterizer.h"
#include "L_SafeSave.h"
#include "L_Startup.h"
#include "TerrainFuzzSeeds.h"
#include "TerrainWriters.h"
#include "ToolCommandLine.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool Save(const std::string& path, const std::vector<uint8_t>& bytes)
{
	L_String target;
	ProgramPath(path.c_str(), target);
	std::string failure;
	if (SaveBytesSafely(target, bytes.data(), bytes.size(), &failure))
		return true;
	std::fprintf(stderr, "TerrainWriter: %s\n", failure.c_str());
	return false;
}
}

int main(int argc, char** argv)
{
	EngineStartup();
	if (argc >= 3 && argc <= 4 && std::strcmp(argv[1], "set") == 0)
	{
		uint32_t version = 4;
		if (argc == 4 && !ParseCommandNumber("TerrainWriter", "the version", argv[3], 1, 4, version))
			return ExitBadArguments;
		return Save(argv[2], TerrainWriters::WriteTerrainSet(TerrainWriters::SampleTerrainSet(), version)) ? 0 : ExitFailed;
	}
	if (argc == 3 && std::strcmp(argv[1], "seeds") == 0)
	{
		// The terrain sections need materials: a headless rasterizer.
		L_DisplaySettings settings;
		settings.displayMode = 1;
		static int window = 0;
		const bool started = L_Rasterizer::Init(settings, &window);
		bool written = true;
		for (const TerrainWriters::FuzzSeed& seed : TerrainWriters::TerrainFuzzSeeds())
			written = written && Save(std::string(argv[2]) + "/" + seed.name, seed.bytes);
		if (started)
			L_Rasterizer::Kill();
		return written ? 0 : ExitFailed;
	}
	std::fprintf(stderr, "usage: TerrainWriter set <out.ter> [version] | TerrainWriter seeds <folder>\n");
	return ExitBadArguments;
}
