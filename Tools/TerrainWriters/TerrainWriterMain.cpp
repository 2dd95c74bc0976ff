// TerrainWriter set <out.ter> [version]: writes the sample terrain set (version 1 to 4, 4 by
// default). TerrainWriter seeds <folder>: writes the seed inputs of the terrain fuzz target,
// the terrain sections among them (on a headless rasterizer).
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "TerrainFuzzSeeds.h"
#include "TerrainWriters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
	FILE* file = std::fopen(path.c_str(), "wb");
	if (file == nullptr)
		return false;
	const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	return std::fclose(file) == 0 && written;
}
}

int main(int argc, char** argv)
{
	if (argc >= 3 && std::strcmp(argv[1], "set") == 0)
	{
		const uint32_t version = argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 10)) : 4;
		if (version < 1 || version > 4)
		{
			std::fprintf(stderr, "TerrainWriter: versions are 1 to 4\n");
			return 2;
		}
		if (!WriteBytes(argv[2], TerrainWriters::WriteTerrainSet(TerrainWriters::SampleTerrainSet(), version)))
		{
			std::fprintf(stderr, "TerrainWriter: cannot write %s\n", argv[2]);
			return 1;
		}
		return 0;
	}
	if (argc >= 3 && std::strcmp(argv[1], "seeds") == 0)
	{
		// The terrain sections need materials: a headless rasterizer.
		EngineStartup();
		L_DisplaySettings settings;
		settings.displayMode = 1;
		static int window = 0;
		const bool started = L_Rasterizer::Init(settings, &window);
		for (const TerrainWriters::FuzzSeed& seed : TerrainWriters::TerrainFuzzSeeds())
			if (!WriteBytes(std::string(argv[2]) + "/" + seed.name, seed.bytes))
			{
				std::fprintf(stderr, "TerrainWriter: cannot write into %s\n", argv[2]);
				return 1;
			}
		if (started)
			L_Rasterizer::Kill();
		return 0;
	}
	std::fprintf(stderr, "usage: TerrainWriter set <out.ter> [version] | TerrainWriter seeds <folder>\n");
	return 2;
}
