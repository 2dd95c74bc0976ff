// WorldFileSeedWriter <folder>: writes the world file fuzz target's seeds, on a headless
// rasterizer (the terrains and lakes need their materials):
//
//   kitchen-sink.wor    the world with every kind of record, as Save writes it;
//   minimal.wor         a world of terrain alone;
//   version-<n>.wor     the world writer's sample description on a 2 x 2 terrain, in every
//                       version from the oldest to the one written now.
//
// The seeds follow the world file as its form changes, so the build writes them into the corpus
// every time the target is built.
#include "L_File.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_TerrainManager.h"
#include "ToolCommandLine.h"
#include "World.h"
#include "WorldFileSupport.h"
#include "WorldSections.h"
#include "WorldWriters.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The world as Save writes it into the folder; the world is then reset, its terrain given back.
bool SaveSeed(World& world, const std::string& path)
{
	L_File file;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	const bool saved = file.CreateMemory() && world.SaveToFile(file) && file.GetMemoryBlock(data, size);
	if (!saved)
		std::fprintf(stderr, "WorldFileSeedWriter: %s: %s\n", path.c_str(), world.GetFileError().c_str());
	const bool written = saved && SaveCommandOutput("WorldFileSeedWriter", path.c_str(), data, size_t(size));
	world.Reset();
	return written;
}

bool WriteSeeds(const std::string& folder)
{
	World world;
	bool ok = GiveKitchenTerrain(world) && FillKitchenSink(world) && SaveSeed(world, folder + "/kitchen-sink.wor");
	// The terrain alone, with the camera height grid every saved world carries.
	ok = ok && GiveKitchenTerrain(world);
	if (ok)
	{
		const L_Terrain* terrain = world.GetTerrain();
		world.CameraHeightGrid.Allocate(((terrain->GetCellRows() + 1) / 2 + 1) * ((terrain->GetCellColumns() + 1) / 2 + 1));
		ok = SaveSeed(world, folder + "/minimal.wor");
	}

	WorldWriters::WorldDescription d = WorldWriters::SampleWorldDescription();
	d.terrain.columns = d.terrain.rows = 2;
	d.cameraHeightGrid.resize(4);
	d.layers[0].allowBits = 4;
	for (uint32_t version = OldestWorldFileVersion; ok && version <= WorldFileVersion; ++version)
	{
		std::vector<uint8_t> bytes;
		const std::string path = folder + "/version-" + std::to_string(version) + ".wor";
		ok = WorldWriters::WriteWorldFile(d, version, bytes) && SaveCommandOutput("WorldFileSeedWriter", path.c_str(), bytes.data(), bytes.size());
	}
	return ok;
}
}

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: WorldFileSeedWriter <folder>\n");
		return ExitBadArguments;
	}
	EngineStartup();
	L_DisplaySettings settings;
	settings.displayMode = 1;
	static int window = 0;
	L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
	if (!L_Rasterizer::Init(settings, &window) || !L_TerrainManager::Init(archives) ||
		!L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr))
	{
		std::fprintf(stderr, "WorldFileSeedWriter: the headless rasterizer did not start\n");
		return ExitFailed;
	}
	const bool ok = WriteSeeds(argv[1]);
	if (!ok)
		std::fprintf(stderr, "WorldFileSeedWriter: the seeds were not all written\n");
	L_LakeManager::Kill();
	L_TerrainManager::Kill();
	L_Rasterizer::Kill();
	EngineShutdown();
	return ok ? 0 : ExitFailed;
}
