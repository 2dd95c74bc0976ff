// The pathfinding graph of one passability layer: its rectangles (Region), their connected
// groups (MetaRegion), the reachability between groups and the region id of every cell in
// run-length form (RegionGrid). The world holds one per layer that asks for regions; the region
// builder fills it and the world file carries it for the game.
//
// Loading checks every count against the bytes left and every id against its range before it
// allocates, and an unknown version fails like any other bad input: a file can make a load fail,
// never allocate without bound or end the program. A failed load leaves the graph empty and
// names the reason in GetLoadError.
#pragma once

#include "L_BitArray.h"
#include "L_Color.h"
#include "L_Vector.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class L_File;
class L_FileCursor;
class L_Terrain;
class RegionBuilder;
class RegionSaveBuffer;
struct BuilderRegion;

constexpr uint32_t NoRegionId = 0xFFFF; // an id not yet given, and a cell of no region

// One neighbour of a region: its id, the distance between the two centres and the neighbour's
// cells that touch this region (CellCount values from FirstCell of the graph's NeighbourCells).
// The cell values are y * W + x in 16 bits, as the game reads them: on maps of more than 65536
// cells they wrap.
struct RegionNeighbour
{
	uint32_t Id = 0;
	float Distance = 0.0f;
	uint32_t FirstCell = 0, CellCount = 0;
};

// The boundary shared with a neighbour, in world units (a point where they touch at a corner).
struct RegionPortal
{
	uint32_t Id = 0;
	float X0 = 0.0f, Y0 = 0.0f, X1 = 0.0f, Y1 = 0.0f;
};

// A rectangle of cells, bounds inclusive. Its neighbours and their portals are NeighbourCount
// entries from FirstNeighbour of the graph's NeighbourList and PortalList (same order).
struct Region
{
	uint32_t Id = NoRegionId;
	uint32_t MetaRegionId = NoRegionId;
	L_Vector Centre{0.0f, 0.0f, 0.0f, 1.0f}; // mean cell centre; z = ground + 0.075
	L_Color Colour;
	uint32_t CellCount = 0;
	uint32_t LowestColumn = 0, HighestColumn = 0, LowestRow = 0, HighestRow = 0;
	int32_t Group = -1; // -1 ordinary; 0 roadblock without a number; n roadblock group n
	int16_t Open = 1; // not stored
	uint32_t FirstNeighbour = 0, NeighbourCount = 0;
};

// A connected group of regions of one group kind (-1 ordinary, 0 roadblock); its neighbours are
// NeighbourCount meta-region ids from FirstNeighbour of the graph's MetaNeighbourList.
struct MetaRegion
{
	uint32_t Id = NoRegionId;
	int32_t Group = -1;
	int16_t Open = 1; // not stored
	uint32_t FirstNeighbour = 0, NeighbourCount = 0;
};

// The region id of every cell, row by row as runs of (id, length - 1) from column 0. All rows
// share one array: row y is Runs[RowEnds[y - 1], RowEnds[y]) (from 0 for row 0).
struct RegionGrid
{
	uint32_t Width = 0;
	std::vector<uint16_t> Runs; // pairs, two values per run
	std::vector<uint32_t> RowEnds;

	uint32_t GetRowCount() const { return uint32_t(RowEnds.size()); }
	std::span<const uint16_t> GetRow(uint32_t y) const
	{
		const uint32_t begin = y == 0 ? 0 : RowEnds[y - 1];
		return {Runs.data() + begin, RowEnds[y] - begin};
	}
	void Free();
	// ids holds width x height cells, row by row.
	void Build(uint32_t width, uint32_t height, const uint16_t* ids);
	bool Save(L_File& file) const;
	// A stored grid must have the graph's width and height and rows of whole pairs whose ids are
	// regions of the graph or NoRegionId.
	bool Load(L_File& file, uint32_t width, uint32_t height, uint32_t regionCount, const char*& error);
};

// The variable-length lists of a graph (neighbours, portals, cells, meta-region neighbours) each
// live in one array of the graph that the items index into: a world of 512 x 512 cells has tens
// of thousands of such lists, and a vector each made loading and freeing them mostly allocator
// work. Free keeps the arrays' storage, so loading the next world reuses it.
class Regions
{
public:
	static constexpr uint32_t FileVersion = 101;
	static constexpr uint32_t OldestFileVersion = 100;
	static constexpr uint32_t PartVersion = 100; // of each Region and MetaRegion

	Regions() = default;
	Regions(const Regions&) = delete;
	Regions& operator=(const Regions&) = delete;

	void SetTerrain(const L_Terrain* terrain) { m_terrain = terrain; }
	const L_Terrain* GetTerrain() const { return m_terrain; }
	void Free();
	// Takes over a builder's result; the terrain becomes the builder's.
	void Build(const RegionBuilder& builder);
	// The regions over the terrain's present heights, as a build over the same cells would leave
	// them: the centres' heights and the distances between neighbours follow the ground.
	void RefreshHeights(const L_Terrain* terrain);

	uint32_t GetRegionCount() const { return uint32_t(RegionList.size()); }
	const Region& GetRegion(uint32_t id) const { return RegionList[id]; }
	std::span<const RegionNeighbour> GetNeighbours(const Region& region) const
	{
		return {NeighbourList.data() + region.FirstNeighbour, region.NeighbourCount};
	}
	std::span<const RegionPortal> GetPortals(const Region& region) const
	{
		return {PortalList.data() + region.FirstNeighbour, region.NeighbourCount};
	}
	std::span<const uint16_t> GetCells(const RegionNeighbour& neighbour) const
	{
		return {NeighbourCells.data() + neighbour.FirstCell, neighbour.CellCount};
	}
	std::span<const uint32_t> GetNeighbours(const MetaRegion& metaRegion) const
	{
		return {MetaNeighbourList.data() + metaRegion.FirstNeighbour, metaRegion.NeighbourCount};
	}

	bool Save(L_File& file) const;
	bool Load(L_File& file);
	const char* GetLoadError() const { return m_loadError; } // empty after a good load

	uint32_t Width = 0, Height = 0;
	std::vector<Region> RegionList; // index = region id
	std::vector<MetaRegion> MetaRegions; // index = meta-region id
	std::vector<RegionNeighbour> NeighbourList;
	std::vector<RegionPortal> PortalList; // parallel to NeighbourList
	std::vector<uint16_t> NeighbourCells;
	std::vector<uint32_t> MetaNeighbourList;
	RegionGrid Grid;
	// Bit (row * M + column) set: the two meta-regions are connected (through open ones only).
	std::unique_ptr<L_BitArray> Reachability, OpenReachability;

private:
	void AddFromBuilder(float spacing, const BuilderRegion& source, Region& region);
	void ComputeNeighbourDistances();
	void SaveRegion(RegionSaveBuffer& out, const Region& region) const;
	void SaveMetaRegion(RegionSaveBuffer& out, const MetaRegion& metaRegion) const;
	// Each appends one record to the lists.
	bool LoadRegion(L_FileCursor& in, uint32_t regionCount, uint32_t metaRegionCount, const char*& error);
	bool LoadMetaRegion(L_FileCursor& in, uint32_t metaRegionCount, const char*& error);
	bool LoadBody(L_File& file, uint32_t width, uint32_t height, uint32_t regionCount, uint32_t metaRegionCount,
		const char*& error);

	const L_Terrain* m_terrain = nullptr;
	const char* m_loadError = "";
	// The matrices Free let go, kept so that the next load reads into their storage.
	std::unique_ptr<L_BitArray> m_spareReachability, m_spareOpenReachability;
};
