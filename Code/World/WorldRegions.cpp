#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "RegionBuilder.h"
#include "World.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t RegionLayers = 2; // the build visits layers 0 and 1
constexpr const char16_t* MessageCaption = u"TovaraEditor";
constexpr const char16_t* GroupConflictText =
	u"Roadblock regions of different groups were joined into one region; its group was reset to 0.";
constexpr const char16_t* RegionLimitText =
	u"A passability layer needs more than 65535 regions; its regions were not rebuilt.";
constexpr int32_t NoGroup = -1;

// The region's rows and columns held to a W x H grid (regions from a file may reach past it).
template <typename Visit>
void ForEachCell(const Region& region, uint32_t width, uint32_t height, Visit visit)
{
	for (uint32_t y = region.LowestRow; y <= region.HighestRow && y < height; ++y)
		for (uint32_t x = region.LowestColumn; x <= region.HighestColumn && x < width; ++x)
			if (!visit(x + y * width))
				return;
}
}

bool World::BuildRegions(WaterDepthFunction depth, RegionBuildReport report, void* user)
{
	const L_Terrain* terrain = GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated() || m_layers == nullptr)
		return false;
	ComputePassability(depth, 0);
	const uint32_t cells = terrain->GetCellColumns() * terrain->GetCellRows();
	OldGroupGrid.Allocate(cells);
	for (int32_t& group : OldGroupGrid)
		group = NoGroup;

	bool ok = true;
	bool rebuilt[RegionLayers] = {}, cutAnew[RegionLayers] = {};
	for (uint32_t i = 0; i < RegionLayers && ok; ++i)
	{
		PassabilityLayer* layer = GetPassabilityLayer(i);
		if (layer == nullptr || layer->Enabled == 0 || layer->HasRegions == 0)
			continue;
		if (layer->RegionGraph == nullptr || layer->Grid == nullptr || m_roadblockMask == nullptr)
		{
			ok = false;
			break;
		}
		if (i == 0)
			CaptureRoadblockGroups(*layer->RegionGraph, OldGroupGrid);
		// Cells that cut these regions before cut them again: the regions stay, their heights
		// follow the ground, and their numbers are taken again below as a rebuild's would be.
		if (layer->RegionsBuiltFrom.Matches(*layer->Grid, *m_roadblockMask, layer->MaxRegionSize, *terrain))
		{
			if (!layer->RegionsBuiltFrom.IsOnSurface(*terrain))
			{
				layer->RegionGraph->RefreshHeights(terrain);
				layer->RegionsBuiltFrom.TakeSurface(*terrain);
			}
			rebuilt[i] = true;
			continue;
		}
		cutAnew[i] = true;
		if (report != nullptr)
			report(user, i, layer->Name);
		if (m_regionBuilder == nullptr)
			m_regionBuilder = std::make_unique<RegionBuilder>();
		RegionBuilder& builder = *m_regionBuilder;
		if (!builder.Build(terrain, *layer->Grid, *m_roadblockMask, layer->MaxRegionSize))
		{
			PresentMessage(RegionLimitText, MessageCaption, MB_OK | MB_ICONWARNING);
			ok = false;
			break;
		}
		layer->RegionGraph->Build(builder);
		layer->RegionsBuiltFrom.Take(*layer->Grid, *m_roadblockMask, layer->MaxRegionSize, *terrain);
		rebuilt[i] = true;
	}

	// Both layers take their numbers from layer 0's previous regions. A failure above still
	// lets the layers rebuilt before it keep the designer's numbers.
	bool conflict = false;
	for (uint32_t i = 0; i < RegionLayers; ++i)
		if (rebuilt[i])
			conflict = ApplyRoadblockGroups(*GetPassabilityLayer(i)->RegionGraph, OldGroupGrid) || conflict;
	if (conflict)
		PresentMessage(GroupConflictText, MessageCaption, MB_OK);
	OldGroupGrid.Free();
	// The heights measure layer 0's regions on the surface: the same regions on the same
	// surface measure the same.
	const PassabilityLayer* first = GetPassabilityLayer(0);
	const Regions* firstRegions = first != nullptr ? first->RegionGraph.get() : nullptr;
	const bool heightsHold = rebuilt[0] && !cutAnew[0] && m_regionHeightsShape == terrain->GetShapeStamp() &&
		firstRegions != nullptr && RegionHeights.GetCount() == firstRegions->GetRegionCount();
	if (!heightsHold)
	{
		ComputeRegionHeights(firstRegions);
		m_regionHeightsShape = terrain->GetShapeStamp();
	}
	return ok;
}

void World::CaptureRoadblockGroups(const Regions& regions, WorldArray<int32_t>& grid) const
{
	for (int32_t& group : grid)
		group = NoGroup;
	const L_Terrain* terrain = GetTerrain();
	if (terrain == nullptr || grid.GetCount() < terrain->GetCellColumns() * terrain->GetCellRows())
		return;
	for (const Region& region : regions.RegionList)
		if (region.Group != NoGroup)
			ForEachCell(region, terrain->GetCellColumns(), terrain->GetCellRows(), [&](uint32_t cell)
				{
					grid[cell] = region.Group;
					return true; });
}

bool World::ApplyRoadblockGroups(Regions& regions, const WorldArray<int32_t>& grid) const
{
	const L_Terrain* terrain = GetTerrain();
	if (terrain == nullptr || grid.GetCount() < terrain->GetCellColumns() * terrain->GetCellRows())
		return false;
	bool conflict = false;
	for (Region& region : regions.RegionList)
	{
		if (region.Group == NoGroup)
			continue;
		int32_t candidate = 0;
		bool mixed = false;
		ForEachCell(region, terrain->GetCellColumns(), terrain->GetCellRows(), [&](uint32_t cell)
			{
				const int32_t old = grid[cell];
				if (old == NoGroup || old == 0)
					return true;
				if (candidate == 0)
					candidate = old;
				else if (old != candidate)
					mixed = true;
				return !mixed; });
		region.Group = mixed ? 0 : candidate;
		conflict = conflict || mixed;
	}
	return conflict;
}

void World::ComputeRegionHeights(const Regions* regions)
{
	const L_Terrain* terrain = GetTerrain();
	if (regions == nullptr || regions->GetRegionCount() == 0 || terrain == nullptr)
		return;
	const uint32_t count = regions->GetRegionCount();
	RegionHeights.Allocate(count);
	const float s = terrain->GetSpacing();
	constexpr uint32_t Samples = 10; // per row, and rows

	// Ids are in size order, which scatters them over the map; visited by their lowest row
	// instead, the terrain's vertices are read in a sweep down the grid rather than at random.
	const uint32_t rows = terrain->GetCellRows() + 1;
	std::vector<uint32_t> starts(rows + 1, 0), order(count);
	for (uint32_t id = 0; id < count; ++id)
		++starts[std::min(regions->GetRegion(id).LowestRow, rows - 1) + 1];
	for (uint32_t r = 0; r < rows; ++r)
		starts[r + 1] += starts[r];
	for (uint32_t id = 0; id < count; ++id)
		order[starts[std::min(regions->GetRegion(id).LowestRow, rows - 1)]++] = id;

	for (uint32_t id : order)
	{
		const Region& region = regions->GetRegion(id);
		const float x0 = s * float(region.LowestColumn), x1 = s * float(region.HighestColumn);
		const float y0 = s * float(region.LowestRow), y1 = s * float(region.HighestRow);
		// A narrow region samples the same x (or y) again and again: the terrain is asked once
		// per distinct point, and each sample takes its point's height. The sum still adds all
		// the samples in the same order.
		float xs[Samples], ys[Samples];
		uint32_t xOf[Samples], yOf[Samples];
		uint32_t xCount = 0, yCount = 0;
		for (uint32_t k = 0; k < Samples; ++k)
		{
			const float x = x0 + float(k) * 0.1f * (x1 - x0);
			if (xCount == 0 || x != xs[xCount - 1])
				xs[xCount++] = x;
			xOf[k] = xCount - 1;
			const float y = y0 + float(k) * 0.1f * (y1 - y0);
			if (yCount == 0 || y != ys[yCount - 1])
				ys[yCount++] = y;
			yOf[k] = yCount - 1;
		}
		float heights[Samples * Samples];
		terrain->GetHeightsAt({xs, xCount}, {ys, yCount}, heights);
		float sum = 0.0f;
		for (uint32_t k = 0; k < Samples; ++k)
			for (uint32_t m = 0; m < Samples; ++m)
				sum += heights[xOf[k] * yCount + yOf[m]];
		RegionHeights[id] = sum * 0.01f;
	}
	float total = 0.0f;
	for (float height : RegionHeights)
		total += height;
	const float mean = total / float(count);
	for (float& height : RegionHeights)
		height -= mean;
}
