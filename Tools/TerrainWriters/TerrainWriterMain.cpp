// TerrainWriter set <out.ter> [version]: writes the sample terrain set (version 1 to 4, 4 by
// default). TerrainWriter seeds <folder>: writes the seed inputs of the terrain fuzz target,
// the terrain sections among them (on a headless rasterizer). TerrainWriter sky <folder>: writes
// the sky's images (six box faces, the dome's two layers, the cloud source) and the dome's
// material.
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "SkyImages.h"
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
	return SaveCommandOutput("TerrainWriter", path.c_str(), bytes.data(), bytes.size());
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
	if (argc == 3 && std::strcmp(argv[1], "sky") == 0)
	{
		const std::string folder = argv[2];
		bool written = true;
		for (uint32_t face = 0; face < 6; ++face)
			written = written && Save(folder + "/SkyFace" + std::to_string(face) + ".tga", TerrainWriters::SkyTga(TerrainWriters::SkyBoxFaceImage(face, 256)));
		written = written && Save(folder + "/SkyDomeBase.tga", TerrainWriters::SkyTga(TerrainWriters::SkyDomeLayerImage(0, 256))) &&
			Save(folder + "/SkyDomeClouds.tga", TerrainWriters::SkyTga(TerrainWriters::SkyDomeLayerImage(1, 256))) &&
			Save(folder + "/CloudSource.tga", TerrainWriters::SkyTga(TerrainWriters::CloudSourceImage(256, 256, 1))) &&
			Save(folder + "/SkyDome.matl", TerrainWriters::SkyDomeMaterialFile());
		return written ? 0 : ExitFailed;
	}
	std::fprintf(stderr, "usage: TerrainWriter set <out.ter> [version] | TerrainWriter seeds <folder> | TerrainWriter sky <folder>\n");
	return ExitBadArguments;
}
