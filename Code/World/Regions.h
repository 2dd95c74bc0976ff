// The pathfinding graph of one passability layer: its rectangles and their groups. The world
// holds one per layer that asks for regions; the region builder fills it and the world file
// carries it.
#pragma once

#include <cstdint>

class L_File;
class L_Terrain;

// A rectangle of cells, bounds inclusive.
struct Region
{
	uint32_t LowestColumn = 0, HighestColumn = 0, LowestRow = 0, HighestRow = 0;
	int32_t Group = -1; // -1 ordinary; 0 roadblock without a number; n roadblock group n
};

class Regions
{
public:
	Regions() = default;
	~Regions() { Free(); }
	Regions(const Regions&) = delete;
	Regions& operator=(const Regions&) = delete;

	void SetTerrain(const L_Terrain* terrain) { m_terrain = terrain; }
	void Free();

	uint32_t GetRegionCount() const { return m_regions != nullptr ? m_regionCount : 0; }
	const Region& GetRegion(uint32_t id) const { return m_regions[id]; }

	// The graph's byte form comes with the region builder: until then a stored graph cannot be
	// read and a graph cannot be written, and both fail.
	bool Save(L_File& file) const;
	bool Load(L_File& file);

private:
	const L_Terrain* m_terrain = nullptr;
	Region* m_regions = nullptr;
	uint32_t m_regionCount = 0;
};
