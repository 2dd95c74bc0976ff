// Loads arbitrary bytes as a world file into a world with the two usual passability layers, on
// a headless rasterizer: the load must fail with a reason or leave a world that saves (or, without a
// terrain, is refused with a reason), and what it saves must load again.
#include "L_File.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "MessagePresenter.h"
#include "World.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
void Quiet(const char16_t*, const char16_t*, uint32_t) {}

void Start()
{
	EngineStartup();
	SetMessagePresenter(Quiet);
	L_DisplaySettings settings;
	settings.displayMode = 1;
	static int window = 0;
	L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
	if (!L_Rasterizer::Init(settings, &window) || !L_TerrainManager::Init(archives) ||
		!L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr))
		std::abort();
}

void MakeLayers(World& world)
{
	PathingCategoryRecord rows[2];
	rows[0].RowName = "Ground";
	rows[1].RowName = "Hover";
	// Without regions: a layer the file does not store keeps an unbuilt graph otherwise, which
	// the document never saves.
	rows[0].Present = rows[1].Present = true;
	world.CreatePassabilityLayers(rows, 2);
}

// Files older than the camera height grid leave it out, and the document computes one before
// every save: such a world gets a flat grid of its terrain's size, so the round trip still
// checks everything the file did hold.
void GiveCameraHeightGrid(World& world)
{
	const L_Terrain* terrain = world.GetTerrain();
	if (!terrain || world.CameraHeightGrid.GetCount() != 0)
		return;
	world.CameraHeightGrid.Allocate(uint32_t(((terrain->GetCellRows() + 1) / 2 + 1) * ((terrain->GetCellColumns() + 1) / 2 + 1)));
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static bool started = false;
	if (!started)
	{
		Start();
		started = true;
	}
	std::vector<uint8_t> saved;
	{
		World world;
		MakeLayers(world);
		L_File in;
		in.OpenMemory(data, size, false);
		if (!world.LoadFromFile(in))
		{
			if (world.GetFileError().empty())
				std::abort();
			return 0;
		}
		GiveCameraHeightGrid(world);
		L_File out;
		out.CreateMemory();
		// Older files may hold no terrain; a world without one is refused, with a reason.
		const bool savable = world.GetTerrain() != nullptr;
		if (world.SaveToFile(out) != savable)
			std::abort();
		if (!savable)
		{
			if (world.GetFileError().empty())
				std::abort();
			return 0;
		}
		const uint8_t* bytes = nullptr;
		uint64_t length = 0;
		out.GetMemoryBlock(bytes, length);
		saved.assign(bytes, bytes + length);
	}
	// The first world gave its terrain back: the second takes it.
	World again;
	MakeLayers(again);
	L_File in;
	in.OpenMemory(saved.data(), saved.size(), false);
	if (!again.LoadFromFile(in))
		std::abort();
	return 0;
}
