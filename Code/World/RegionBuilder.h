// The region builder cuts a layer's passable cells into large rectangles and links them into
// the pathfinding graph (Regions). Its steps come in the order a build runs them; so far the
// rectangle score and the two cutting passes (roadblock cells first, then the others).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class L_BitArray;
class PassabilityGrid;

// A rectangle of cells, bounds inclusive.
struct RegionRectangle
{
	uint32_t LowestColumn = 0, HighestColumn = 0, LowestRow = 0, HighestRow = 0;
};

struct BuilderRegion
{
	uint32_t Id = 0xFFFF;
	RegionRectangle Bounds;
	int32_t Group = -1; // -1 ordinary; 0 roadblock
};

class RegionBuilder
{
public:
	// The score of an a x b rectangle: the larger area wins and, for equal areas, the squarer
	// shape. Evaluated as the game does, in single precision with every operation rounded toward
	// zero (so 2 x 6 scores 101, not 102), whatever the process's rounding mode; never 0.
	static uint32_t Score(uint32_t a, uint32_t b);

	// Starts over on the grid's cells (roadblocks: bit clear = roadblock, one bit per cell); a
	// size limit of -1 means none.
	void Begin(const PassabilityGrid& grid, const L_BitArray& roadblocks, int32_t sizeLimit);
	// Cuts every passable cell into rectangles: the roadblock cells first, then the others, ids
	// in order of creation.
	void CutRectangles();
	// The best free rectangle, by score over the whole grid (the first one found among equals),
	// or under a size limit the first candidate cut on both sides. False when no cell is free.
	bool FindLargestRectangle(RegionRectangle& result, bool roadblockPass);
	void AssignRectangle(const RegionRectangle& rectangle, bool roadblock);

	const std::vector<BuilderRegion>& GetRegions() const { return m_regions; }
	uint16_t GetId(uint32_t x, uint32_t y) const { return m_ids[x + size_t(y) * m_width]; }

private:
	struct StackEntry
	{
		float Height, StartRow;
	};

	bool IsFree(uint32_t x, uint32_t y, bool roadblockPass) const;

	const PassabilityGrid* m_grid = nullptr;
	const L_BitArray* m_roadblocks = nullptr;
	uint32_t m_width = 0, m_height = 0;
	int32_t m_sizeLimit = -1;
	std::vector<uint16_t> m_ids; // per cell, 0xFFFF none yet
	std::vector<int16_t> m_histogram; // free cells from the current column rightwards, per row
	std::vector<StackEntry> m_stack;
	std::vector<BuilderRegion> m_regions;
};
