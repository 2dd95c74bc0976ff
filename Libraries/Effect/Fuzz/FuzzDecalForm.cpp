/*
 * Loads bytes as a decal, checks that saving and loading agree, then updates the decal on a small
 * terrain and checks its cell window. The terrain is built anew for each decal that loads, while
 * the rasterizer and the water callbacks are set up once. The callbacks take no context, so the
 * current terrain reaches them through g_ground, which must be set before the first update.
 */
#include "FuzzDecalForm.h"

#include "L_Decal.h"
#include "L_File.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "TerrainWriters.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The ground of one input: an 8 x 8 terrain of spacing 2 rising along x, its low columns under
// a lake. Its materials need a headless rasterizer, started with the first decal.
const L_Terrain* g_ground = nullptr;

bool LakeTest(float x, float y)
{
	return (g_ground->GetWaterFlagsAt(x, y) & TerrainWaterUnder) != 0;
}

float Depth(float, float)
{
	return 3.0f;
}

void BuildGround(L_Terrain& terrain)
{
	// Runs once per process. The callbacks registered here stay in place for later inputs and find
	// each new terrain through g_ground.
	static const bool started = []
	{
		L_DisplaySettings settings;
		settings.displayMode = 1;
		// Static, so the address given to the rasterizer as its window stays valid after the
		// lambda returns.
		static int window = 0;
		L_Decal::SetWaterCallbacks(LakeTest, Depth);
		return L_Rasterizer::Init(settings, &window);
	}();
	TerrainWriters::TerrainBuild build;
	build.columns = build.rows = 8;
	build.spacing = 2.0f;
	build.shape = TerrainWriters::TerrainShape::Tilted;
	build.lakeId = 1;
	build.waterLevel = 3.0f;
	TerrainWriters::TerrainField field;
	if (!started || !TerrainWriters::BuildTerrainField(build, field) ||
		!TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), terrain))
		std::abort();
	g_ground = &terrain;
}

std::vector<uint8_t> Saved(L_Decal& decal)
{
	L_File file;
	const uint8_t* bytes = nullptr;
	uint64_t size = 0;
	if (!file.CreateMemory() || !decal.Save(file) || !file.GetMemoryBlock(bytes, size))
		std::abort();
	return std::vector<uint8_t>(bytes, bytes + size);
}

bool Load(L_Decal& decal, const uint8_t* data, size_t size)
{
	L_File file;
	file.OpenMemory(data, size, false);
	return decal.Load(file);
}

// The window is a first cell and a count on each axis, so its end may equal the grid size: on 8
// columns, first 6 with count 2 fits and count 3 does not.
bool WindowOnGround(const L_Decal& decal, const L_Terrain& ground)
{
	const int32_t columns = int32_t(ground.GetCellColumns());
	const int32_t rows = int32_t(ground.GetCellRows());
	return decal.firstColumn >= 0 && decal.firstRow >= 0 && decal.columnCount >= 0 && decal.rowCount >= 0 &&
		decal.firstColumn + decal.columnCount <= columns && decal.firstRow + decal.rowCount <= rows;
}
}

void FuzzDecalForm(const uint8_t* data, size_t size)
{
	L_Decal decal;
	if (!Load(decal, data, size))
		return;
	const std::vector<uint8_t> first = Saved(decal);
	L_Decal back;
	if (first.size() != L_Decal::FileBytes || !Load(back, first.data(), first.size()) || Saved(back) != first)
		std::abort();
	// Only input already in the current version must come back byte for byte; for other versions
	// the save and load check above has to do.
	if (data[0] == L_Decal::FileVersion && std::memcmp(first.data(), data, first.size()) != 0)
		std::abort();
	L_Terrain ground;
	BuildGround(ground);
	decal.terrain = &ground;
	// Set by hand so that the first update works out a window for this terrain instead of keeping
	// what was loaded.
	decal.dirty = 1;
	for (uint32_t now : {0u, 17u, 250u, 0x7FFFFFFFu, 0xFFFFFFF0u, 5u})
		decal.Update(now);
	// An inactive decal, or one held back over the lake, still has dirty set and no new window, so
	// there is nothing to check.
	if (decal.dirty == 0 && !WindowOnGround(decal, ground))
		std::abort();
	// The terrain is local to this call, so the pointer must not outlive it.
	g_ground = nullptr;
}
