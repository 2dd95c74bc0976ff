/*
 * Creates, frees, recomputes and reloads the world's passability layers, one per pathing category
 * row, together with the single roadblock mask beside them. CreatePassabilityLayers sizes the
 * masks to the terrain's cells, a compute builds the grids and then blocks their border, and a
 * record from a file overwrites the enabled layer of the same name. The roadblock mask works in
 * reverse: a cleared bit is a roadblock, a set bit is none. It follows layer 0 alone, so
 * ComputePassability and ComputePassabilityLayer end by trimming it against that layer.
 */
#include "World.h"

#include "L_File.h"
#include "L_Terrain.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace
{
// Only layers 0 and 1 are addressed from outside the world.
constexpr uint32_t AddressedLayers = 2;

// A margin in whole cells along an axis of count cells: truncated toward zero, at least one
// cell (the outermost band always blocks) and at most the axis, so the loops stay on the grid.
uint32_t MarginCells(float margin, uint32_t count)
{
	// The negated test also catches NaN, which would otherwise reach the cast below. On an axis of
	// 64 cells a margin of 0.4 gives 1, 2.9 gives 2 and 80 gives 64; an axis of 0 cells gives 0.
	if (!(margin >= 1.0f))
		return 1 < count ? 1 : count;
	if (margin >= float(count))
		return count;
	return uint32_t(margin);
}

// Gives 0 for a null terrain and for one not yet created, so callers need a single test for both.
uint32_t CellCount(const L_Terrain* terrain)
{
	return terrain != nullptr && terrain->IsCreated() ? terrain->GetCellColumns() * terrain->GetCellRows() : 0;
}
}

// rows must hold rowCount entries, because the loop reads one row for each layer. A second call
// with the same count keeps the table and refills it in place.
void World::CreatePassabilityLayers(const PathingCategoryRecord* rows, uint32_t rowCount)
{
	// A table of another size is built again rather than refilled past its end.
	if (m_layers != nullptr && m_layerCount != rowCount)
		FreePassability();
	if (m_layers == nullptr && rowCount > 0)
	{
		m_layers = new PassabilityLayer[rowCount];
		m_layerCount = rowCount;
	}
	const uint32_t cells = CellCount(GetTerrain());
	for (uint32_t i = 0; i < m_layerCount; ++i)
	{
		PassabilityLayer& layer = m_layers[i];
		const PathingCategoryRecord& row = rows[i];
		layer.Enabled = row.Present ? 1 : 0;
		layer.RegionsBuiltFrom.Forget();
		// An absent row only disables its slot. The slot itself stays, so a layer's index still
		// equals its row number.
		if (!row.Present)
			continue;
		layer.Name.Copy(row.RowName);
		layer.CategoryIndex = i;
		layer.MaxWaterDepth = row.MaxWaterDepth;
		layer.MaxSlope = row.MaxSlope;
		layer.HasRegions = row.HasRegions ? 1 : 0;
		layer.MaxRegionSize = row.MaxRegionSize;
		layer.Grid = std::make_unique<PassabilityGrid>();
		layer.AllowMask = std::make_unique<L_BitArray>();
		layer.ForceOpenMask = std::make_unique<L_BitArray>();
		if (cells > 0)
		{
			// Every allow bit starts set, so the mask excludes no cell; the force-open mask is
			// only given its size.
			layer.AllowMask->Resize(cells);
			layer.AllowMask->SetAll();
			layer.ForceOpenMask->Resize(cells);
		}
		if (layer.HasRegions != 0)
			layer.RegionGraph = std::make_unique<Regions>();
	}
	m_roadblockMask = std::make_unique<L_BitArray>();
	if (cells > 0)
	{
		m_roadblockMask->Resize(cells);
		m_roadblockMask->SetAll();
	}
}

void World::FreePassability()
{
	// The contents go while the table and its count still exist. Without a table the count is 0
	// and the loop does nothing.
	for (uint32_t i = 0; i < m_layerCount; ++i)
		m_layers[i].FreeContents();
	delete[] m_layers;
	m_layers = nullptr;
	m_layerCount = 0;
	RegionHeights.Free();
	m_roadblockMask.reset();
	OldGroupGrid.Free();
}

// Null for index 2 and above even when the table has more layers; those are reached through
// m_layers directly. The three getters below inherit this bound and also return null when the
// layer lacks the object.
PassabilityLayer* World::GetPassabilityLayer(uint32_t index) const
{
	return index < AddressedLayers && index < m_layerCount ? &m_layers[index] : nullptr;
}

PassabilityGrid* World::GetPassabilityGrid(uint32_t index) const
{
	const PassabilityLayer* layer = GetPassabilityLayer(index);
	return layer != nullptr ? layer->Grid.get() : nullptr;
}

L_BitArray* World::GetLayerAllowMask(uint32_t index) const
{
	const PassabilityLayer* layer = GetPassabilityLayer(index);
	return layer != nullptr ? layer->AllowMask.get() : nullptr;
}

L_BitArray* World::GetLayerForceOpenMask(uint32_t index) const
{
	const PassabilityLayer* layer = GetPassabilityLayer(index);
	return layer != nullptr ? layer->ForceOpenMask.get() : nullptr;
}

// A nonzero ignoreMasks builds without the allow and force-open masks. Disabled layers and layers
// without a grid are skipped. Without terrain cells or a layer table it returns false and changes
// nothing.
bool World::ComputePassability(WaterDepthFunction depth, uint8_t ignoreMasks)
{
	const L_Terrain* terrain = GetTerrain();
	if (CellCount(terrain) == 0 || m_layers == nullptr)
		return false;
	// The layers in one walk of the vertices, each as its own compute would leave it.
	const bool useMasks = ignoreMasks == 0;
	std::vector<PassabilityGrid::Rules> rules;
	rules.reserve(m_layerCount);
	for (uint32_t i = 0; i < m_layerCount; ++i)
	{
		PassabilityLayer& layer = m_layers[i];
		if (layer.Enabled != 0 && layer.Grid != nullptr)
			rules.push_back({layer.Grid.get(), layer.MaxSlope, layer.MaxWaterDepth, useMasks ? layer.AllowMask.get() : nullptr,
				useMasks ? layer.ForceOpenMask.get() : nullptr});
	}
	PassabilityGrid::BuildTogether(*terrain, rules, depth);
	// The border comes after the build, which is not given the margins. The roadblock trim comes
	// last because it reads layer 0's finished grid.
	for (const PassabilityGrid::Rules& rule : rules)
		BlockBorder(*rule.grid);
	DropStrayRoadblocks();
	return true;
}

// Builds the layer whether or not it is enabled, unlike ComputePassability. An index without a
// layer or grid still trims the roadblocks and returns true; false means that terrain cells or the
// table are missing.
bool World::ComputePassabilityLayer(uint32_t index, WaterDepthFunction depth, uint8_t ignoreMasks)
{
	const L_Terrain* terrain = GetTerrain();
	if (CellCount(terrain) == 0 || m_layers == nullptr)
		return false;
	PassabilityLayer* layer = GetPassabilityLayer(index);
	if (layer != nullptr && layer->Grid != nullptr)
		ComputeLayer(*layer, *terrain, depth, ignoreMasks);
	DropStrayRoadblocks();
	return true;
}

void World::ComputeLayer(PassabilityLayer& layer, const L_Terrain& terrain, WaterDepthFunction depth, uint8_t ignoreMasks)
{
	const bool useMasks = ignoreMasks == 0;
	layer.Grid->Build(terrain, layer.MaxSlope, layer.MaxWaterDepth, depth, useMasks ? layer.AllowMask.get() : nullptr,
		useMasks ? layer.ForceOpenMask.get() : nullptr);
	BlockBorder(*layer.Grid);
}

// Row 0 lies at the bottom edge, so the top margin covers the highest rows: with height 64 and a
// top margin of 2, rows 62 and 63 are blocked. Since MarginCells never exceeds the axis, height -
// top and width - right cannot wrap below zero.
void World::BlockBorder(PassabilityGrid& grid) const
{
	const uint32_t width = grid.GetWidth(), height = grid.GetHeight();
	const uint32_t left = MarginCells(PassabilityBoundary[0], width);
	const uint32_t top = MarginCells(PassabilityBoundary[1], height);
	const uint32_t right = MarginCells(PassabilityBoundary[2], width);
	const uint32_t bottom = MarginCells(PassabilityBoundary[3], height);
	for (uint32_t x = 0; x < width; ++x)
	{
		for (uint32_t y = 0; y < bottom; ++y)
			grid.Block(x, y);
		for (uint32_t y = height - top; y < height; ++y)
			grid.Block(x, y);
	}
	for (uint32_t y = 0; y < height; ++y)
	{
		for (uint32_t x = 0; x < left; ++x)
			grid.Block(x, y);
		for (uint32_t x = width - right; x < width; ++x)
			grid.Block(x, y);
	}
}

// Disabled layers never match, and of equal names the lowest index wins.
int32_t World::FindPassabilityLayer(const L_String& name) const
{
	for (uint32_t i = 0; i < m_layerCount; ++i)
		if (m_layers[i].Enabled != 0 && m_layers[i].Name == name)
			return int32_t(i);
	return -1;
}

bool World::DropStrayRoadblocks()
{
	if (CellCount(GetTerrain()) == 0 || m_roadblockMask == nullptr)
		return false;
	const PassabilityGrid* grid = GetPassabilityGrid(0);
	const L_BitArray* allow = GetLayerAllowMask(0);
	// A word at a time: cells past the grid's or the mask's count read as blocked.
	m_roadblockMask->UpdateWords([&](uint32_t i, uint32_t word)
		{
		// Setting a bit removes a roadblock, so each OR takes roadblocks off cells that layer 0
		// blocks or disallows. In four bits, mask 0010 with grid 0110 and allow 1111 becomes 0010
		// | 1001 = 1011: only cell 2 keeps its roadblock.
		if (grid != nullptr)
			word |= ~grid->GetBits().GetWordOrClear(i);
		if (allow != nullptr)
			word |= ~allow->GetWordOrClear(i);
		return word; });
	return true;
}

// Puts a roadblock on each cell within the inclusive bounding rectangle of every layer 0 region
// whose Group is not -1. It only clears bits, so roadblocks already present stay. Column 5 of row
// 2 on a grid 64 wide is bit 5 + 2 * 64 = 133.
void World::RestoreRoadblocks()
{
	const L_Terrain* terrain = GetTerrain();
	const PassabilityLayer* layer = GetPassabilityLayer(0);
	if (CellCount(terrain) == 0 || m_roadblockMask == nullptr || layer == nullptr || layer->RegionGraph == nullptr)
		return;
	const uint32_t width = terrain->GetCellColumns(), height = terrain->GetCellRows();
	const Regions& regions = *layer->RegionGraph;
	for (uint32_t id = 0; id < regions.GetRegionCount(); ++id)
	{
		const Region& region = regions.GetRegion(id);
		if (region.Group == -1)
			continue;
		// Bounds from a file are held to the grid.
		for (uint32_t y = region.LowestRow; y <= region.HighestRow && y < height; ++y)
			for (uint32_t x = region.LowestColumn; x <= region.HighestColumn && x < width; ++x)
				m_roadblockMask->Reset(x + y * width);
	}
}

void World::RebuildRoadblockMask()
{
	m_roadblockMask = std::make_unique<L_BitArray>();
	const uint32_t cells = CellCount(GetTerrain());
	if (cells > 0)
	{
		m_roadblockMask->Resize(cells);
		// All bits must be set first, because RestoreRoadblocks can add roadblocks but not remove
		// any.
		m_roadblockMask->SetAll();
	}
	RestoreRoadblocks();
}

namespace
{
// Reads an object behind its present flag into target, creating it when missing.
template <typename Object>
bool ReadOptional(L_File& file, std::unique_ptr<Object>& target, bool& present)
{
	uint8_t flag = 0;
	if (!file.Read(&flag, 1, 1))
		return false;
	// When the flag is 0, target keeps whatever it held, so a caller that cannot accept old
	// contents must replace them.
	present = flag != 0;
	if (!present)
		return true;
	if (target == nullptr)
		target = std::make_unique<Object>();
	if constexpr (std::is_same_v<Object, L_BitArray>)
		return target->ReadFromFile(file);
	else
		return target->Load(file);
}
}

bool World::ReadPassabilityLayerRecord(L_File& file, uint32_t version)
{
	uint8_t enabled = 0;
	uint32_t categoryIndex = 0;
	L_String name;
	float maxWaterDepth = 0.0f, maxSlope = 0.0f;
	if (!(file.Read(&enabled, 1, 1) && file.ReadU32(categoryIndex) && name.Read(file) && file.Read(&maxWaterDepth, 4, 1) &&
			file.Read(&maxSlope, 4, 1)))
		return false;

	// A layer no current category knows is read into scratch objects and dropped.
	PassabilityLayer scratch;
	// The lookup must precede the assignment of Enabled, since only enabled layers match. An
	// unmatched record is still read through, which leaves the file at the start of whatever
	// follows.
	const int32_t found = FindPassabilityLayer(name);
	PassabilityLayer& layer = found >= 0 ? m_layers[found] : scratch;
	// The regions are the file's from here on, whatever cells they were cut from.
	layer.RegionsBuiltFrom.Forget();
	layer.Name.Copy(name);
	layer.CategoryIndex = categoryIndex;
	layer.MaxWaterDepth = maxWaterDepth;
	layer.MaxSlope = maxSlope;
	layer.Enabled = enabled;

	bool present = false;
	if (!ReadOptional(file, layer.Grid, present) || !ReadOptional(file, layer.AllowMask, present))
		return false;
	bool forceOpenPresent = false;
	if (version >= PassabilityForceOpenVersion && !ReadOptional(file, layer.ForceOpenMask, forceOpenPresent))
		return false;
	if (!forceOpenPresent)
	{
		// Reached for versions without this mask and for a cleared flag. A fresh mask with the
		// allow mask's bit count replaces any earlier one, which ReadOptional would have left in
		// place.
		layer.ForceOpenMask = std::make_unique<L_BitArray>();
		layer.ForceOpenMask->Resize(layer.AllowMask != nullptr ? layer.AllowMask->GetBitCount() : 0);
	}

	if (!file.Read(&layer.HasRegions, 1, 1))
		return false;
	// Without regions the record ends here; the region size and graph are stored only after a
	// nonzero flag.
	if (layer.HasRegions == 0)
		return true;
	if (!file.Read(&layer.MaxRegionSize, 4, 1))
		return false;
	if (layer.RegionGraph == nullptr)
		layer.RegionGraph = std::make_unique<Regions>();
	layer.RegionGraph->SetTerrain(GetTerrain());
	return layer.RegionGraph->Load(file);
}
