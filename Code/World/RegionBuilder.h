// The region builder cuts a layer's passable cells into large rectangles and links them into
// the pathfinding graph that Regions takes over: the rectangles renumbered by size, their
// neighbours with the touching cells, the meta-regions (connected regions of one group kind),
// the reachability between meta-regions, each region's centre and display colour.
//
// The ids must come out exactly as the game's own builder gives them: the rectangle search keeps
// the first of equal scores in its scan order, the score is evaluated with single-precision
// truncating arithmetic, and both sorts are the engine list's own.
#pragma once

#include "L_BitArray.h"
#include "L_Color.h"
#include "L_Vector.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class L_Terrain;
class PassabilityGrid;

// A rectangle of cells, bounds inclusive.
struct RegionRectangle
{
	uint32_t LowestColumn = 0, HighestColumn = 0, LowestRow = 0, HighestRow = 0;
};

struct RegionCell
{
	int32_t X = 0, Y = 0;
};

// The cells of one neighbour that touch a region, diagonal contact included, in the order the
// region's cells found them.
struct BuilderNeighbourEntry
{
	uint32_t Id = 0;
	std::span<const RegionCell> Cells; // in the builder's storage
};

struct BuilderRegion
{
	uint32_t Id = 0xFFFF;
	uint32_t MetaRegionId = 0xFFFF;
	L_Color Colour;
	L_Vector Centre{0.0f, 0.0f, 0.0f, 1.0f};
	uint32_t CellCount = 0;
	RegionRectangle Bounds;
	int32_t Group = -1; // -1 ordinary; 0 roadblock
	// The most recently found neighbour first; in the builder's storage.
	std::span<const BuilderNeighbourEntry> Neighbours;
};

struct BuilderMetaRegion
{
	uint32_t Id = 0xFFFF;
	int32_t Group = -1;
	int32_t Open = 1; // only bit 0 counts
	std::vector<uint32_t> Neighbours; // meta-region ids, in the order found
};

class RegionBuilder
{
public:
	RegionBuilder() = default;
	// The regions' neighbour lists point into the builder's own storage.
	RegionBuilder(const RegionBuilder&) = delete;
	RegionBuilder& operator=(const RegionBuilder&) = delete;

	// Region ids are 16-bit in the id grid, where this value marks a cell of no region.
	static constexpr uint32_t NoRegion = 0xFFFF;
	static constexpr uint32_t MaxRegionCount = NoRegion; // ids 0 to 0xFFFE

	// The score of an a x b rectangle: the larger area wins and, for equal areas, the squarer
	// shape. Evaluated as the game does, in single precision with every operation rounded toward
	// zero (so 2 x 6 scores 101, not 102), whatever the process's rounding mode; never 0.
	static uint32_t Score(uint32_t a, uint32_t b);

	// The whole build over the grid's cells (roadblocks: bit clear = roadblock, one bit per
	// cell; a size limit of -1 means none). The terrain gives the spacing and the ground under
	// the centres; without one the spacing is 1 and the ground 0. False, with the builder
	// cleared, when the cells need more regions than the 16-bit ids can number.
	// A builder kept for the next build keeps its storage: a build of a large grid otherwise
	// spends much of its time faulting in fresh pages.
	bool Build(const L_Terrain* terrain, const PassabilityGrid& grid, const L_BitArray& roadblocks, int32_t sizeLimit);
	void Clear(); // and gives the storage back

	// The steps of Build, in its order.
	void Begin(const L_Terrain* terrain, const PassabilityGrid& grid, const L_BitArray& roadblocks, int32_t sizeLimit);
	// Cuts every passable cell into rectangles: the roadblock cells first, then the others, ids
	// in order of creation. False when a rectangle would need id 0xFFFF.
	bool CutRectangles();
	// The best free rectangle, by score over the whole grid (the first one found among equals),
	// or under a size limit the first candidate cut on both sides. False when no cell is free.
	// This is the plain search over every column; CutRectangles gives the same rectangles while
	// rescanning only the columns the last rectangle changed.
	bool FindLargestRectangle(RegionRectangle& result, bool roadblockPass);
	void AssignRectangle(const RegionRectangle& rectangle, bool roadblock);
	void RenumberBySize();
	void FindNeighbours();
	void BuildMetaRegions();
	void LinkMetaRegions();
	void BuildReachability();
	void ComputeRegionStats();
	void AssignColours();

	// The result. Regions are indexed by id from the renumbering on. Their neighbour lists
	// point into the builder, so they hold while it lives and until its next Begin or Clear.
	const std::vector<BuilderRegion>& GetRegions() const { return m_regions; }
	const std::vector<BuilderMetaRegion>& GetMetaRegions() const { return m_metaRegions; }
	const L_BitArray& GetReachability() const { return m_reachability; }
	const L_BitArray& GetOpenReachability() const { return m_openReachability; }
	const L_Terrain* GetTerrain() const { return m_terrain; }
	float GetSpacing() const;
	// A region centre's height: a little over the ground at (x, y) (0 without a terrain).
	static float CentreHeight(const L_Terrain* terrain, float x, float y);
	uint32_t GetWidth() const { return m_width; }
	uint32_t GetHeight() const { return m_height; }
	const uint16_t* GetIds() const { return m_ids.data(); }
	uint16_t GetId(uint32_t x, uint32_t y) const { return m_ids[x + size_t(y) * m_width]; }

	// Reorders regions by a key of each, largest first, with the engine list's sort (equal keys
	// in the order that sort leaves them). Returns the region indices in the new order.
	static std::vector<uint32_t> SortDescending(const std::vector<uint32_t>& keys);

private:
	// The best candidate of one column's scan.
	struct ColumnResult
	{
		uint32_t Score = 0; // 0: no candidate
		RegionRectangle Rectangle;
		bool CutOnBothSides = false; // the search ends at this candidate
		bool SawFreeCell = false;
	};

	// One stretch of a column's rows between rows of 0. No candidate crosses a 0, so a stretch's
	// candidates depend on its own rows alone, and the column's result on its stretches' in row
	// order.
	struct ColumnStretch
	{
		uint32_t FirstRow = 0, EndRow = 0; // rows [FirstRow, EndRow); EndRow's entry is 0
		uint32_t Score = 0; // the best candidate met before a cut one, 0 none
		bool CutOnBothSides = false; // Cut is the first candidate cut on both sides
		RegionRectangle Best, Cut;
		uint32_t Slot = 0; // in the cached search: where its column keeps its key
	};

	// Empties the builder; keepStorage leaves the arrays' capacity for the next build.
	void Reset(bool keepStorage);
	// Appends a region of the rectangle, its cells not yet marked in the id grid; its id.
	uint32_t AddRegion(const RegionRectangle& rectangle, bool roadblock);
	bool IsFree(uint32_t x, uint32_t y, bool roadblockPass) const;
	// The a-column rectangle of column x over rows [start, c), held to the size limit (its last
	// columns and first rows kept). True when the limit cut it on both sides.
	bool Candidate(uint32_t x, uint32_t a, uint32_t start, uint32_t c, RegionRectangle& candidate) const;
	// Scans column x with histogram (H + 1 entries, the last 0) whole: its stretches combined.
	void ScanColumn(uint32_t x, const int16_t* histogram, ColumnResult& result);
	// Scans rows [from, to] of column x, whose entries at from - 1 (if any) and at to are 0,
	// appending each stretch met.
	void ScanStretches(uint32_t x, const int16_t* histogram, uint32_t from, uint32_t to, std::vector<ColumnStretch>& stretches);
	// The column's result from its stretches, as one scan of them all in row order gives it.
	static void CombineStretches(const std::vector<ColumnStretch>& stretches, ColumnResult& result);
	// Takes one column's result into the search's pick, fed from the highest column down; done
	// once a column was cut on both sides. True when the column saw a free cell.
	static bool Pick(const ColumnResult& column, RegionRectangle& best, uint32_t& bestScore, bool& done);
	// The cached search of CutRectangles: free runs per cell and one result per column.
	void StartPass(bool roadblockPass);
	bool FindCached(RegionRectangle& result); // the pass is the one StartPass set up
	void UpdateRuns(const RegionRectangle& rectangle);
	// Sets in one matrix the pairs of meta-regions that a walk between neighbours (through open
	// ones alone, for openOnly) connects.
	void FillReachability(L_BitArray& matrix, bool openOnly);

	const L_Terrain* m_terrain = nullptr;
	const PassabilityGrid* m_grid = nullptr;
	const L_BitArray* m_roadblocks = nullptr;
	uint32_t m_width = 0, m_height = 0;
	int32_t m_sizeLimit = -1;
	std::vector<uint16_t> m_ids; // per cell, 0xFFFF none yet
	std::vector<int16_t> m_histogram; // free cells from the current column rightwards, per row
	struct StackEntry
	{
		int32_t Height;
		uint32_t StartRow;
	};
	std::vector<StackEntry> m_stack;
	// Score(a, b) at [a * (H + 1) + b] once asked for, 0 before (a score is never 0): the
	// column scans ask for the same few shapes many times. Empty on grids too large for it.
	std::vector<uint32_t> m_scores;
	std::vector<BuilderRegion> m_regions;
	std::vector<BuilderRegion> m_sortedRegions; // the renumbering's room, kept between builds
	std::vector<BuilderMetaRegion> m_metaRegions;
	L_BitArray m_reachability, m_openReachability;

	// The cached search: m_runs[y + x * (H + 1)] is the histogram entry of row y at column x;
	// each column ends in a 0.
	std::vector<int16_t> m_runs;
	std::vector<ColumnResult> m_columns;
	// Per column: its result is up to date, stale (runs changed since its scan), or the column
	// was not scanned yet in this pass.
	static constexpr uint8_t ScannedColumn = 0, StaleColumn = 1, UnscannedColumn = 2;
	std::vector<uint8_t> m_dirtyColumns;
	// The stretches of every scanned column; m_stretchAt[y + x * (H + 1)] is the stretch that
	// holds row y, for rows whose run is not 0.
	static constexpr uint32_t NoStretch = 0xFFFFFFFFu, NoRow = 0xFFFFFFFFu;
	std::vector<ColumnStretch> m_stretches;
	// Per stretch: 1 when runs of its rows changed since its scan. Kept apart from the
	// stretches, so that marking one reads a byte rather than its whole record.
	std::vector<uint8_t> m_staleMarks;
	std::vector<uint32_t> m_freeStretches;
	std::vector<uint32_t> m_stretchAt;
	// Each scanned column's stretches' keys, m_keySlots apart from m_stretchKeys[x *
	// m_keySlots] on, in no order (m_keyCounts[x] of them): the stretch whose key is the largest
	// is the one a scan of the column's stretches in row order takes. They lie together, so the
	// column's pick reads them at once rather than its stretches one after another.
	std::vector<uint64_t> m_stretchKeys;
	std::vector<uint32_t> m_keyCounts;
	uint32_t m_keySlots = 0;
	// Per column: the stretch its result came from. A change to any other stretch leaves the
	// result as it is: that stretch's key only falls.
	std::vector<uint32_t> m_winners;
	std::vector<std::vector<uint32_t>> m_staleStretches; // per column, in the order marked
	std::vector<ColumnStretch> m_rescanned;
	// Puts a scanned stretch of column x at index (a fresh one for NoStretch); returns its index.
	uint32_t PlaceStretch(const ColumnStretch& stretch, uint32_t x, uint32_t index);
	bool m_passEmpty = false; // no cell is free in this pass
	std::vector<uint32_t> m_freeWords; // the pass's free cells, a bit each
	// The columns' results ranked for the pick: m_rank is a tree of m_leaves leaves (a power of
	// two, node i over nodes 2i and 2i + 1) whose leaf x holds column x's key and each inner
	// node the larger key of its two: the score above the column, so the larger key has the
	// higher score, then the higher column (the score of a stale column is its bound). Columns
	// last cut on both sides score 0 there: m_cutColumns has their bits.
	static constexpr uint32_t NoColumn = 0xFFFFFFFFu;
	std::vector<uint64_t> m_rank;
	uint32_t m_leaves = 0;
	std::vector<uint64_t> m_cutColumns;
	void Rescan(uint32_t x);
	std::vector<std::pair<uint32_t, uint32_t>> m_walkStack; // (region or meta-region, next neighbour)
	std::vector<uint32_t> m_walkMarks; // per meta-region, its connected part
	// The connected parts of the meta-regions: their members, and the bits of the large ones.
	std::vector<uint32_t> m_partStarts, m_partMembers, m_partFill, m_partMaskAt;
	std::vector<uint64_t> m_partMasks;
	// One region's neighbours while they are found: their ids in the order met, and each cell
	// with the index of its neighbour there.
	struct FoundCell
	{
		uint32_t Entry;
		RegionCell Cell;
	};
	std::vector<uint32_t> m_foundIds, m_foundCounts;
	std::vector<FoundCell> m_foundCells;
	// Every region's neighbour entries, and their cells, one after another.
	std::vector<BuilderNeighbourEntry> m_neighbourEntries;
	std::vector<RegionCell> m_neighbourCells;
};
