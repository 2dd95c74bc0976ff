#include "RegionBuilder.h"

#include "L_BitArray.h"
#include "L_ListSort.h"
#include "L_Terrain.h"
#include "PassabilityGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
// The float nearest value toward zero. A double holds every product, sum and quotient of two
// floats closely enough that rounding it once more gives the single-precision result.
float TowardZero(double value)
{
	float nearest = float(value);
	if (std::fabs(double(nearest)) > std::fabs(value))
		nearest = std::nextafter(nearest, 0.0f);
	return nearest;
}

// The engine list's sort over regions: nodes it relinks, and items that carry each node's key
// into the comparisons, so that a comparison reads no node (a save sorts tens of thousands of
// regions four times).
struct KeySortNode
{
	KeySortNode* next = nullptr;
	KeySortNode* prev = nullptr;
	uint32_t index = 0;
};

struct KeySortItem
{
	uint32_t key;
	KeySortNode* node;
};

KeySortNode* ItemNode(const KeySortItem& item)
{
	return item.node;
}

struct CompareKeySortItems
{
	bool Greater(const KeySortItem& a, const KeySortItem& b) const { return a.key > b.key; }
	bool Less(const KeySortItem& a, const KeySortItem& b) const { return a.key < b.key; }
};

// The first row from c on whose entry is not 0, or end (whose entry is 0). Late in a pass most
// of a column is taken, and rows of 0 met with nothing open do nothing in a scan: they are
// passed eight at a time.
uint32_t SkipEmptyRows(const int16_t* histogram, uint32_t c, uint32_t end)
{
	for (; c + 8 <= end; c += 8)
	{
		uint64_t words[2];
		std::memcpy(words, histogram + c, sizeof(words));
		if ((words[0] | words[1]) != 0)
			break;
	}
	while (c < end && histogram[c] == 0)
		++c;
	return c;
}

// A stretch's place in its column's ranking: a stretch cut on both sides above every other,
// the first of them in row order, the others by score and, for equal scores, row order. The row
// takes the key's low bits, below a score shifted up, and the cut bit stands above both.
constexpr uint32_t StretchRowBits = 31;
constexpr uint64_t StretchRowMask = (uint64_t(1) << StretchRowBits) - 1;

uint64_t StretchKey(bool cutOnBothSides, uint32_t score, uint32_t firstRow)
{
	const uint64_t row = StretchRowMask - firstRow;
	return cutOnBothSides ? uint64_t(1) << 63 | row : uint64_t(score) << StretchRowBits | row;
}

uint32_t StretchKeyRow(uint64_t key)
{
	return uint32_t(StretchRowMask - (key & StretchRowMask));
}

// A column's place in the pick: its score, then the higher column among equals (the plain
// search meets the higher column first and keeps it).
uint64_t ColumnKey(uint32_t score, uint32_t x)
{
	return uint64_t(score) << 32 | x;
}
}

uint32_t RegionBuilder::Score(uint32_t a, uint32_t b)
{
	const float area = TowardZero(double(a) * double(b));
	const float halfPerimeter = TowardZero(0.5 * double(TowardZero(double(a) + double(b) - 1.0)));
	const float share = TowardZero(double(halfPerimeter) / double(area));
	const float squareness = TowardZero(1.0 - double(share));
	const float areaSquared = TowardZero(double(area) * double(area));
	const float score = TowardZero(double(areaSquared) * double(squareness));
	const uint32_t truncated = score >= 4294967296.0f ? 0xFFFFFFFFu : uint32_t(score);
	return truncated == 0 ? 1 : truncated;
}

bool RegionBuilder::Build(const L_Terrain* terrain, const PassabilityGrid& grid, const L_BitArray& roadblocks, int32_t sizeLimit)
{
	Begin(terrain, grid, roadblocks, sizeLimit);
	if (!CutRectangles())
	{
		Clear();
		return false;
	}
	RenumberBySize();
	FindNeighbours();
	BuildMetaRegions();
	LinkMetaRegions();
	BuildReachability();
	ComputeRegionStats();
	AssignColours();
	return true;
}

void RegionBuilder::Clear()
{
	Reset(false);
}

void RegionBuilder::Reset(bool keepStorage)
{
	const auto empty = [keepStorage](auto& values)
	{
		if (keepStorage)
			values.clear();
		else
			values = {};
	};
	m_terrain = nullptr;
	m_grid = nullptr;
	m_roadblocks = nullptr;
	m_width = m_height = 0;
	m_sizeLimit = -1;
	empty(m_ids);
	empty(m_histogram);
	empty(m_stack);
	empty(m_scores);
	empty(m_regions);
	empty(m_sortedRegions);
	empty(m_metaRegions);
	m_reachability.Free();
	m_openReachability.Free();
	empty(m_runs);
	empty(m_columns);
	empty(m_dirtyColumns);
	empty(m_stretches);
	empty(m_staleMarks);
	empty(m_freeStretches);
	empty(m_stretchAt);
	empty(m_winners);
	empty(m_staleStretches);
	empty(m_stretchKeys);
	empty(m_keyCounts);
	m_keySlots = 0;
	empty(m_freeWords);
	empty(m_rescanned);
	empty(m_rank);
	m_leaves = 0;
	empty(m_cutColumns);
	empty(m_walkStack);
	empty(m_foundIds);
	empty(m_foundCells);
	empty(m_foundCounts);
	empty(m_neighbourEntries);
	empty(m_neighbourCells);
	empty(m_walkMarks);
	empty(m_partStarts);
	empty(m_partMembers);
	empty(m_partFill);
	empty(m_partMaskAt);
	empty(m_partMasks);
}

float RegionBuilder::GetSpacing() const
{
	return m_terrain != nullptr ? m_terrain->GetSpacing() : 1.0f;
}

void RegionBuilder::Begin(const L_Terrain* terrain, const PassabilityGrid& grid, const L_BitArray& roadblocks, int32_t sizeLimit)
{
	Reset(true);
	m_terrain = terrain;
	m_grid = &grid;
	m_roadblocks = &roadblocks;
	m_width = grid.GetWidth();
	m_height = grid.GetHeight();
	m_sizeLimit = sizeLimit;
	m_ids.assign(size_t(m_width) * m_height, uint16_t(NoRegion));
	m_histogram.assign(size_t(m_height) + 1, 0);
	// A rectangle's sides are at most W columns and H rows; up to 16 MB of table.
	const size_t shapes = size_t(m_width + 1) * (m_height + 1);
	if (shapes <= (size_t(1) << 22))
		m_scores.assign(shapes, 0);
	// Room for as many regions as the cut can make: the list then never moves while it grows
	// (pages of the room left unused are never touched).
	const size_t most = std::min<size_t>(grid.GetBits().GetSetCount(), MaxRegionCount);
	m_regions.reserve(most);
	m_sortedRegions.reserve(most);
}

bool RegionBuilder::CutRectangles()
{
	RegionRectangle rectangle;
	for (bool roadblockPass : {true, false})
	{
		StartPass(roadblockPass);
		while (FindCached(rectangle))
		{
			if (m_regions.size() >= MaxRegionCount)
				return false;
			// The id grid is written by the renumbering: the cached search does not read it.
			AddRegion(rectangle, roadblockPass);
			UpdateRuns(rectangle);
		}
	}
	return true;
}

bool RegionBuilder::IsFree(uint32_t x, uint32_t y, bool roadblockPass) const
{
	const uint32_t cell = x + y * m_width;
	return m_ids[cell] == NoRegion && m_grid->IsPassable(x, y) && !(roadblockPass && m_roadblocks->Test(cell));
}

bool RegionBuilder::Candidate(uint32_t x, uint32_t a, uint32_t start, uint32_t c, RegionRectangle& candidate) const
{
	candidate = {x, x + a - 1, start, c - 1};
	if (m_sizeLimit == -1)
		return false;
	const uint32_t limit = uint32_t(m_sizeLimit);
	const bool cutColumns = a > limit, cutRows = c - start > limit;
	if (cutColumns)
		candidate.LowestColumn = x + a - limit; // keeps the last columns
	if (cutRows)
		candidate.HighestRow = start + limit - 1; // keeps the first rows
	return cutColumns && cutRows;
}

void RegionBuilder::ScanColumn(uint32_t x, const int16_t* histogram, ColumnResult& result)
{
	m_rescanned.clear();
	ScanStretches(x, histogram, 0, m_height, m_rescanned);
	CombineStretches(m_rescanned, result);
}

void RegionBuilder::ScanStretches(uint32_t x, const int16_t* histogram, uint32_t from, uint32_t to, std::vector<ColumnStretch>& stretches)
{
	// The level only rises by a push, so the stack never holds more than a row each: storage
	// sized once for that takes the pushes and pops without a check of its room. It empties at
	// every 0, which ends a stretch.
	if (m_stack.size() < size_t(m_height) + 2)
		m_stack.resize(size_t(m_height) + 2);
	StackEntry* const stack = m_stack.data();
	// The table holds every shape of the grid when it is there (a score is never 0).
	uint32_t* const scores = m_scores.empty() ? nullptr : m_scores.data();
	const size_t scoreStride = size_t(m_height) + 1;
	size_t depth = 0;
	int32_t level = 0;
	ColumnStretch stretch;
	for (uint32_t c = from; c <= to; ++c)
	{
		if (level == 0)
		{
			c = SkipEmptyRows(histogram, c, to);
			stretch = ColumnStretch();
			stretch.FirstRow = c;
		}
		const int32_t h = histogram[c];
		if (h > level)
		{
			stack[depth++] = {level, c};
			level = h;
			continue;
		}
		if (h == level)
			continue;
		StackEntry popped{};
		do
		{
			popped = stack[--depth];
			const uint32_t start = popped.StartRow;
			const uint32_t a = uint32_t(level);
			uint32_t score;
			if (scores != nullptr)
			{
				uint32_t& known = scores[a * scoreStride + (c - start)];
				if (known == 0)
					known = Score(a, c - start);
				score = known;
			}
			else
				score = Score(a, c - start);
			RegionRectangle candidate;
			if (Candidate(x, a, start, c, candidate))
			{
				stretch.Cut = candidate;
				stretch.CutOnBothSides = true;
				break;
			}
			if (score > stretch.Score)
			{
				stretch.Best = candidate;
				stretch.Score = score;
			}
			level = popped.Height;
		} while (h < level && depth != 0);
		if (stretch.CutOnBothSides)
		{
			// A column's scan ends at its first cut candidate: the rest of the stretch does not
			// count.
			while (histogram[c] != 0)
				++c;
			depth = 0;
			level = 0;
			stretch.EndRow = c;
			stretches.push_back(stretch);
			continue;
		}
		level = h;
		if (h != 0)
			stack[depth++] = popped;
		else
		{
			stretch.EndRow = c;
			stretches.push_back(stretch);
		}
	}
}

void RegionBuilder::CombineStretches(const std::vector<ColumnStretch>& stretches, ColumnResult& result)
{
	result = ColumnResult();
	for (const ColumnStretch& stretch : stretches)
	{
		result.SawFreeCell = true;
		if (stretch.Score > result.Score)
		{
			result.Rectangle = stretch.Best;
			result.Score = stretch.Score;
		}
		if (stretch.CutOnBothSides)
		{
			result.Rectangle = stretch.Cut;
			result.CutOnBothSides = true;
			return;
		}
	}
}

bool RegionBuilder::Pick(const ColumnResult& column, RegionRectangle& best, uint32_t& bestScore, bool& done)
{
	if (column.CutOnBothSides)
	{
		best = column.Rectangle;
		done = true;
	}
	else if (column.Score > bestScore)
	{
		best = column.Rectangle;
		bestScore = column.Score;
	}
	return column.SawFreeCell;
}

bool RegionBuilder::FindLargestRectangle(RegionRectangle& result, bool roadblockPass)
{
	RegionRectangle best;
	uint32_t bestScore = 0;
	bool seen = false, done = false;
	std::fill(m_histogram.begin(), m_histogram.end(), int16_t(0));
	ColumnResult column;
	for (uint32_t x = m_width; x-- > 0 && !done;)
	{
		for (uint32_t y = 0; y < m_height; ++y)
			m_histogram[y] = IsFree(x, y, roadblockPass) ? int16_t(m_histogram[y] + 1) : int16_t(0);
		ScanColumn(x, m_histogram.data(), column);
		seen = Pick(column, best, bestScore, done) || seen;
	}
	result = best;
	return seen || done;
}

// The plain search rebuilds every column's histogram and rescans it for each rectangle. A
// column's scan depends on nothing but its own histogram, and a new rectangle changes the
// histogram only in its rows, from its last column leftwards as far as the free runs reached
// into it. So the runs are kept per cell, each column's best candidate is kept, and only the
// columns whose runs changed are scanned again, and of those only the ones that could still
// be picked; the pick among the columns' results follows the plain search's column order, so
// it gives the same rectangle.
void RegionBuilder::StartPass(bool roadblockPass)
{
	// Each column's runs lie together, closed by the 0 its scan ends on, so a scan reads them
	// in place. They are counted along each row from its right end. The free cells of a pass
	// come a word at a time: passable, and under a roadblock (its bit clear; cells past the mask
	// read as clear) in the first pass, not under one in the second, which leaves out exactly
	// the cells the first pass took.
	const size_t stride = size_t(m_height) + 1;
	m_runs.assign(size_t(m_width) * stride, 0);
	const L_BitArray& passable = m_grid->GetBits();
	const uint32_t words = L_BitArray::WordsFor(m_width * m_height);
	m_freeWords.resize(words);
	uint32_t any = 0;
	for (uint32_t i = 0; i < words; ++i)
	{
		const uint32_t open = m_roadblocks->GetWordOrClear(i);
		m_freeWords[i] = passable.GetWordOrClear(i) & (roadblockPass ? ~open : open);
		any |= m_freeWords[i];
	}
	const bool anyFree = any != 0;
	for (uint32_t y = 0; y < m_height && anyFree; ++y)
	{
		const uint32_t rowStart = y * m_width;
		int16_t run = 0;
		for (uint32_t x = m_width; x-- > 0;)
		{
			const uint32_t cell = rowStart + x;
			run = (m_freeWords[cell / 32] >> (cell % 32) & 1) != 0 ? int16_t(run + 1) : int16_t(0);
			m_runs[x * stride + y] = run;
		}
	}
	m_passEmpty = !anyFree;
	// A column not scanned yet is stale and might be cut on both sides: the pick scans it
	// before it could pass it by.
	ColumnResult unscanned;
	unscanned.CutOnBothSides = true;
	m_columns.assign(m_width, unscanned);
	m_dirtyColumns.assign(m_width, UnscannedColumn);
	m_stretches.clear();
	m_staleMarks.clear();
	m_freeStretches.clear();
	m_stretchAt.resize(m_runs.size());
	m_winners.assign(m_width, NoStretch);
	m_staleStretches.resize(m_width);
	for (std::vector<uint32_t>& stale : m_staleStretches)
		stale.clear();
	// A column's keys are written at its first scan; it holds a stretch for two rows at most.
	m_keySlots = (m_height + 1) / 2;
	m_stretchKeys.resize(size_t(m_width) * m_keySlots);
	m_keyCounts.assign(m_width, 0);
	m_cutColumns.assign((size_t(m_width) + 63) / 64, 0);
	for (uint32_t x = 0; x < m_width; ++x)
		m_cutColumns[x / 64] |= uint64_t(1) << (x % 64);
	m_leaves = 1;
	while (m_leaves < m_width)
		m_leaves *= 2;
	m_rank.assign(size_t(m_leaves) * 2, 0);
	for (uint32_t x = 0; x < m_width; ++x)
		m_rank[m_leaves + x] = ColumnKey(0, x);
	for (uint32_t node = m_leaves; node-- > 1;)
		m_rank[node] = std::max(m_rank[node * 2], m_rank[node * 2 + 1]);
}

uint32_t RegionBuilder::PlaceStretch(const ColumnStretch& stretch, uint32_t x, uint32_t index)
{
	if (index == NoStretch)
	{
		if (m_freeStretches.empty())
		{
			index = uint32_t(m_stretches.size());
			m_stretches.emplace_back();
			m_staleMarks.push_back(0);
		}
		else
		{
			index = m_freeStretches.back();
			m_freeStretches.pop_back();
		}
	}
	m_stretches[index] = stretch;
	m_staleMarks[index] = 0;
	uint32_t* rows = m_stretchAt.data() + x * (size_t(m_height) + 1);
	std::fill(rows + stretch.FirstRow, rows + stretch.EndRow, index);
	return index;
}

void RegionBuilder::Rescan(uint32_t x)
{
	// Only the stretches that hold changed rows are scanned again: rows of 0 stay 0 within a
	// pass, so the others keep their results, and a changed one splits into the stretches a
	// scan finds between its bounds (one, unless the change emptied rows of it).
	const size_t stride = size_t(m_height) + 1;
	const int16_t* histogram = m_runs.data() + x * stride;
	const uint32_t* stretchAt = m_stretchAt.data() + x * stride;
	uint64_t* keys = m_stretchKeys.data() + size_t(x) * m_keySlots;
	uint32_t& count = m_keyCounts[x];
	const auto place = [&](const ColumnStretch& stretch, uint32_t index, uint32_t slot)
	{
		index = PlaceStretch(stretch, x, index);
		m_stretches[index].Slot = slot;
		keys[slot] = StretchKey(stretch.CutOnBothSides, stretch.Score, stretch.FirstRow);
	};
	if (m_dirtyColumns[x] == UnscannedColumn)
	{
		m_rescanned.clear();
		ScanStretches(x, histogram, 0, m_height, m_rescanned);
		count = 0;
		for (const ColumnStretch& stretch : m_rescanned)
			place(stretch, NoStretch, count++);
	}
	else
		for (const uint32_t index : m_staleStretches[x])
		{
			const uint32_t slot = m_stretches[index].Slot;
			m_rescanned.clear();
			ScanStretches(x, histogram, m_stretches[index].FirstRow, m_stretches[index].EndRow, m_rescanned);
			if (m_rescanned.empty())
			{
				// The last key takes the emptied slot.
				m_freeStretches.push_back(index);
				if (slot != --count)
				{
					keys[slot] = keys[count];
					m_stretches[stretchAt[StretchKeyRow(keys[slot])]].Slot = slot;
				}
				continue;
			}
			// The first piece keeps the stretch's place and slot.
			place(m_rescanned.front(), index, slot);
			for (size_t i = 1; i < m_rescanned.size(); ++i)
				place(m_rescanned[i], NoStretch, count++);
		}
	m_staleStretches[x].clear();
	uint64_t top = 0;
	for (uint32_t slot = 0; slot < count; ++slot)
		top = std::max(top, keys[slot]);
	// The column's result, as one scan of its stretches in row order gives it: the first one cut
	// on both sides, or else the best score, the first among equals. (A column cut on both
	// sides ranks by its cut alone: its score is not kept.)
	ColumnResult& column = m_columns[x];
	column = ColumnResult();
	uint32_t winner = NoStretch;
	if (top != 0)
	{
		winner = stretchAt[StretchKeyRow(top)];
		const ColumnStretch& stretch = m_stretches[winner];
		column.SawFreeCell = true;
		column.CutOnBothSides = stretch.CutOnBothSides;
		column.Rectangle = stretch.CutOnBothSides ? stretch.Cut : stretch.Best;
		column.Score = stretch.CutOnBothSides ? 0 : stretch.Score;
	}
	m_winners[x] = winner;
	m_dirtyColumns[x] = ScannedColumn;
	const uint64_t bit = uint64_t(1) << (x % 64);
	if (column.CutOnBothSides)
		m_cutColumns[x / 64] |= bit;
	else
		m_cutColumns[x / 64] &= ~bit;
	uint32_t node = m_leaves + x;
	m_rank[node] = ColumnKey(column.Score, x);
	for (node /= 2; node >= 1; node /= 2)
		m_rank[node] = std::max(m_rank[node * 2], m_rank[node * 2 + 1]);
}

bool RegionBuilder::FindCached(RegionRectangle& result)
{
	// Within a pass runs only shrink, and every rectangle a column allows then lies inside one
	// it allowed before; the score never falls as a side grows. So a stale result's score
	// bounds the column's next, and a stale result not cut on both sides stays so. The plain
	// search ends at the highest column cut on both sides and takes its rectangle whatever the
	// columns above it gave; without one it takes the best score, the highest column among
	// equals. Stale columns are scanned again only where they come first.
	if (m_passEmpty)
	{
		result = RegionRectangle();
		return false;
	}
	for (;;)
	{
		uint32_t cut = NoColumn;
		for (size_t word = m_cutColumns.size(); word-- > 0;)
			if (m_cutColumns[word] != 0)
			{
				cut = uint32_t(word * 64 + 63 - size_t(std::countl_zero(m_cutColumns[word])));
				break;
			}
		if (cut != NoColumn)
		{
			if (m_dirtyColumns[cut] != ScannedColumn)
			{
				Rescan(cut);
				continue;
			}
			result = m_columns[cut].Rectangle;
			return true;
		}
		// No column is cut on both sides: a score of 0 is a column without a free cell.
		const uint64_t top = m_rank[1];
		const uint32_t best = uint32_t(top);
		if (top >> 32 == 0)
		{
			result = RegionRectangle();
			return false;
		}
		if (m_dirtyColumns[best] != ScannedColumn)
		{
			Rescan(best);
			continue;
		}
		result = m_columns[best].Rectangle;
		return true;
	}
}

void RegionBuilder::UpdateRuns(const RegionRectangle& rectangle)
{
	// The rectangle's own cells run 0 now; a run further left that reached into it ends at its
	// left column. Where a row's run does not reach the rectangle from a column, it does not
	// from any column further left either, so the rows to look at only narrow going left.
	const size_t stride = size_t(m_height) + 1;
	uint32_t low = rectangle.LowestRow, high = rectangle.HighestRow;
	for (uint32_t x = rectangle.HighestColumn + 1; x-- > 0;)
	{
		int16_t* column = m_runs.data() + x * stride;
		const int32_t reach = x >= rectangle.LowestColumn ? 0 : int32_t(rectangle.LowestColumn - x);
		// The row's entry was not 0, so a stretch of a scanned column holds it (an unscanned
		// column is stale already).
		const bool scanned = m_dirtyColumns[x] != UnscannedColumn;
		const uint32_t* stretchAt = m_stretchAt.data() + x * stride;
		uint32_t first = NoRow, last = 0;
		for (uint32_t y = low; y <= high; ++y)
		{
			if (column[y] <= reach)
				continue;
			column[y] = int16_t(reach);
			if (first == NoRow)
				first = y;
			last = y;
			if (!scanned)
				continue;
			const uint32_t index = stretchAt[y];
			if (m_staleMarks[index] == 0)
			{
				m_staleMarks[index] = 1;
				m_staleStretches[x].push_back(index);
				if (index == m_winners[x])
					m_dirtyColumns[x] = StaleColumn;
			}
		}
		if (first == NoRow)
			break; // no run reached the rectangle from here
		low = first;
		high = last;
	}
}

void RegionBuilder::AssignRectangle(const RegionRectangle& rectangle, bool roadblock)
{
	const uint32_t id = AddRegion(rectangle, roadblock);
	for (uint32_t y = rectangle.LowestRow; y <= rectangle.HighestRow; ++y)
		std::fill_n(m_ids.begin() + (rectangle.LowestColumn + size_t(y) * m_width), rectangle.HighestColumn - rectangle.LowestColumn + 1, uint16_t(id));
}

uint32_t RegionBuilder::AddRegion(const RegionRectangle& rectangle, bool roadblock)
{
	BuilderRegion& region = m_regions.emplace_back();
	region.Id = uint32_t(m_regions.size() - 1);
	region.Bounds = rectangle;
	region.Group = roadblock ? 0 : -1;
	region.CellCount = (rectangle.HighestColumn - rectangle.LowestColumn + 1) * (rectangle.HighestRow - rectangle.LowestRow + 1);
	return region.Id;
}

std::vector<uint32_t> RegionBuilder::SortDescending(const std::vector<uint32_t>& keys)
{
	std::vector<uint32_t> order;
	if (keys.empty())
		return order;
	std::vector<KeySortNode> nodes(keys.size());
	for (uint32_t i = 0; i < keys.size(); ++i)
	{
		nodes[i].index = i;
		nodes[i].prev = i > 0 ? &nodes[i - 1] : nullptr;
		nodes[i].next = i + 1 < keys.size() ? &nodes[i + 1] : nullptr;
	}
	KeySortNode* head = &nodes.front();
	KeySortNode* tail = &nodes.back();
	CompareKeySortItems compare;
	L_ListSorter<KeySortNode, CompareKeySortItems, KeySortItem>(head, tail, false, compare, nullptr)
		.Sort(uint32_t(keys.size()), [&keys](KeySortNode* node)
			{ return KeySortItem{keys[node->index], node}; });
	order.reserve(keys.size());
	for (const KeySortNode* node = head; node != nullptr; node = node->next)
		order.push_back(node->index);
	return order;
}

void RegionBuilder::RenumberBySize()
{
	std::vector<uint32_t> keys;
	keys.reserve(m_regions.size());
	for (const BuilderRegion& region : m_regions)
		keys.push_back(region.CellCount);
	const std::vector<uint32_t> order = SortDescending(keys);
	// Into the second list, kept with its room: the two trade places.
	std::vector<BuilderRegion>& sorted = m_sortedRegions;
	sorted.clear();
	sorted.reserve(m_regions.size());
	for (uint32_t index : order)
	{
		BuilderRegion& region = sorted.emplace_back(m_regions[index]);
		region.Id = uint32_t(sorted.size() - 1);
		const RegionRectangle& r = region.Bounds;
		for (uint32_t y = r.LowestRow; y <= r.HighestRow; ++y)
			std::fill_n(m_ids.begin() + (r.LowestColumn + size_t(y) * m_width), r.HighestColumn - r.LowestColumn + 1, uint16_t(region.Id));
	}
	m_regions.swap(sorted);
}

void RegionBuilder::FindNeighbours()
{
	// Room for every cell around every rectangle, so that the storage never moves under the
	// spans the regions keep.
	size_t around = 0;
	for (const BuilderRegion& region : m_regions)
		around += 2 * (size_t(region.Bounds.HighestColumn - region.Bounds.LowestColumn) + region.Bounds.HighestRow - region.Bounds.LowestRow) + 8;
	m_neighbourEntries.clear();
	m_neighbourEntries.reserve(around);
	m_neighbourCells.clear();
	m_neighbourCells.reserve(around);
	for (BuilderRegion& region : m_regions)
	{
		m_foundIds.clear();
		m_foundCells.clear();
		const RegionRectangle& r = region.Bounds;
		size_t last = 0; // the entry that took the last cell: runs of cells share one
		// The region's cells are walked row by row, each looking at its eight neighbours in
		// rows and then columns, and a cell around the rectangle counts where it is met first:
		// from the rectangle's cell one row and one column before it, held to the rectangle.
		// So a cell of the rectangle meets, of the cells around it, only those one row further
		// down (and on the first row, also those on its own row and the row above) and one
		// column further right (and in the first column, also its own and the one before).
		// Cells inside the rectangle meet nothing new but at its ends and on its edge rows.
		for (uint32_t y = r.LowestRow; y <= r.HighestRow; ++y)
		{
			const bool top = y == r.LowestRow, edgeRow = top || y == r.HighestRow;
			const uint32_t step = edgeRow ? 1 : std::max(1u, r.HighestColumn - r.LowestColumn);
			for (uint32_t x = r.LowestColumn; x <= r.HighestColumn; x += step)
			{
				const bool left = x == r.LowestColumn;
				for (int32_t dy = top ? -1 : 1; dy <= 1; ++dy)
				{
					const uint32_t ny = y + uint32_t(dy);
					if (ny >= m_height)
						continue;
					const bool rowInside = ny >= r.LowestRow && ny <= r.HighestRow;
					for (int32_t dx = left ? -1 : 1; dx <= 1; ++dx)
					{
						const uint32_t nx = x + uint32_t(dx);
						if (nx >= m_width || (rowInside && nx >= r.LowestColumn && nx <= r.HighestColumn))
							continue;
						const uint32_t g = m_ids[nx + size_t(ny) * m_width];
						if (g == NoRegion)
							continue;
						std::vector<uint32_t>& ids = m_foundIds;
						if (last >= ids.size() || ids[last] != g)
						{
							last = size_t(std::find(ids.begin(), ids.end(), g) - ids.begin());
							if (last == ids.size())
								ids.push_back(g);
						}
						m_foundCells.push_back({uint32_t(last), {int32_t(nx), int32_t(ny)}});
					}
				}
			}
		}
		// Entries were made as found; the list keeps the newest at its head. Each entry's cells
		// go in together, in the order found.
		const size_t count = m_foundIds.size();
		m_foundCounts.assign(count, 0);
		for (const FoundCell& found : m_foundCells)
			++m_foundCounts[found.Entry];
		const size_t firstEntry = m_neighbourEntries.size(), firstCell = m_neighbourCells.size();
		m_neighbourCells.resize(firstCell + m_foundCells.size());
		size_t next = firstCell;
		for (size_t e = count; e-- > 0;)
		{
			const size_t cells = m_foundCounts[e];
			m_neighbourEntries.push_back({m_foundIds[e], std::span<const RegionCell>(m_neighbourCells.data() + next, cells)});
			m_foundCounts[e] = uint32_t(next); // from here on, where the entry's next cell goes
			next += cells;
		}
		for (const FoundCell& found : m_foundCells)
			m_neighbourCells[m_foundCounts[found.Entry]++] = found.Cell;
		region.Neighbours = std::span<const BuilderNeighbourEntry>(m_neighbourEntries.data() + firstEntry, count);
	}
}

void RegionBuilder::BuildMetaRegions()
{
	m_metaRegions.clear();
	for (BuilderRegion& first : m_regions)
	{
		if (first.MetaRegionId != NoRegion)
			continue;
		const uint32_t id = uint32_t(m_metaRegions.size());
		BuilderMetaRegion& meta = m_metaRegions.emplace_back();
		meta.Id = id;
		meta.Group = first.Group;
		// Depth first in neighbour order, each frame a region and its next entry.
		first.MetaRegionId = id;
		m_walkStack.assign(1, {first.Id, 0});
		while (!m_walkStack.empty())
		{
			auto& [index, next] = m_walkStack.back();
			const BuilderRegion& region = m_regions[index];
			if (next == region.Neighbours.size())
			{
				m_walkStack.pop_back();
				continue;
			}
			BuilderRegion& neighbour = m_regions[region.Neighbours[next++].Id];
			if (neighbour.Group == region.Group && neighbour.MetaRegionId == NoRegion)
			{
				neighbour.MetaRegionId = id;
				m_walkStack.push_back({neighbour.Id, 0});
			}
		}
	}
}

void RegionBuilder::LinkMetaRegions()
{
	// The regions of each meta-region, in id order.
	std::vector<std::vector<uint32_t>> members(m_metaRegions.size());
	for (const BuilderRegion& region : m_regions)
		if (region.MetaRegionId < members.size())
			members[region.MetaRegionId].push_back(region.Id);
	for (BuilderMetaRegion& meta : m_metaRegions)
	{
		meta.Neighbours.clear();
		for (uint32_t index : members[meta.Id])
			for (const BuilderNeighbourEntry& entry : m_regions[index].Neighbours)
			{
				const uint32_t other = m_regions[entry.Id].MetaRegionId;
				if (other != NoRegion && other != meta.Id &&
					std::find(meta.Neighbours.begin(), meta.Neighbours.end(), other) == meta.Neighbours.end())
					meta.Neighbours.push_back(other);
			}
	}
}

void RegionBuilder::BuildReachability()
{
	const uint32_t count = uint32_t(m_metaRegions.size());
	m_reachability.Resize(count * count);
	m_openReachability.Resize(count * count);
	FillReachability(m_reachability, false);
	FillReachability(m_openReachability, true);
}

// Meta-regions neighbour each other both ways (touching is mutual), so a walk from a start
// reaches exactly the connected part it lies in, and the matrix sets the bits of every pair in
// one part: a walk from each start would cost the square of a part's size in walks. In the
// open matrix a closed meta-region is entered by no walk and walks nowhere: a part of its own,
// and the open ones join only through open ones.
void RegionBuilder::FillReachability(L_BitArray& matrix, bool openOnly)
{
	const uint32_t count = uint32_t(m_metaRegions.size());
	if (count == 0)
		return;
	const auto joins = [&](uint32_t m)
	{ return !openOnly || (m_metaRegions[m].Open & 1) != 0; };
	// Each meta-region's part, numbered in the order of their lowest members.
	constexpr uint32_t NoPart = 0xFFFFFFFFu;
	std::vector<uint32_t>& part = m_walkMarks;
	part.assign(count, NoPart);
	uint32_t parts = 0;
	for (uint32_t start = 0; start < count; ++start)
	{
		if (part[start] != NoPart)
			continue;
		part[start] = parts;
		m_walkStack.assign(1, {start, 0});
		while (joins(start) && !m_walkStack.empty())
		{
			const uint32_t m = m_walkStack.back().first;
			m_walkStack.pop_back();
			for (const uint32_t other : m_metaRegions[m].Neighbours)
				if (part[other] == NoPart && joins(other))
				{
					part[other] = parts;
					m_walkStack.push_back({other, 0});
				}
		}
		++parts;
	}
	// The members of each part in id order: m_partMembers[m_partStarts[p], m_partStarts[p + 1]).
	m_partStarts.assign(size_t(parts) + 1, 0);
	for (uint32_t m = 0; m < count; ++m)
		++m_partStarts[part[m] + 1];
	for (uint32_t p = 0; p < parts; ++p)
		m_partStarts[p + 1] += m_partStarts[p];
	m_partMembers.resize(count);
	{
		m_partFill.assign(m_partStarts.begin(), m_partStarts.end() - 1);
		for (uint32_t m = 0; m < count; ++m)
			m_partMembers[m_partFill[part[m]]++] = m;
	}
	// A row of a large part is cut from the part's own row of bits; a small part's row sets its
	// members' bits one by one.
	constexpr uint32_t LargePart = 64;
	const size_t maskWords = size_t(count) / 64 + 2; // one word spare past the end
	m_partMasks.clear();
	m_partMaskAt.assign(parts, NoPart);
	for (uint32_t p = 0; p < parts; ++p)
	{
		if (m_partStarts[p + 1] - m_partStarts[p] < LargePart)
			continue;
		m_partMaskAt[p] = uint32_t(m_partMasks.size() / maskWords);
		m_partMasks.resize(m_partMasks.size() + maskWords, 0);
		uint64_t* mask = m_partMasks.data() + size_t(m_partMaskAt[p]) * maskWords;
		for (uint32_t i = m_partStarts[p]; i < m_partStarts[p + 1]; ++i)
			mask[m_partMembers[i] / 64] |= uint64_t(1) << (m_partMembers[i] % 64);
	}
	// The words in order; bit m + row * count is set when m and the row share a part.
	uint32_t row = 0, column = 0; // of the word's first bit
	uint32_t cursor = m_partStarts[part[0]]; // the row's next member in a small part
	matrix.UpdateWords([&](uint32_t, uint32_t)
		{
			uint32_t word = 0;
			for (uint32_t bit = 0; bit < 32 && row < count;)
			{
				const uint32_t take = std::min(32 - bit, count - column);
				const uint32_t p = part[row];
				if (m_partMaskAt[p] != NoPart)
				{
					const uint64_t* mask = m_partMasks.data() + size_t(m_partMaskAt[p]) * maskWords + column / 64;
					const uint32_t shift = column % 64;
					uint64_t bits = mask[0] >> shift;
					if (shift != 0)
						bits |= mask[1] << (64 - shift);
					word |= uint32_t(bits & ((uint64_t(1) << take) - 1)) << bit;
				}
				else
				{
					const uint32_t end = m_partStarts[p + 1];
					while (cursor < end && m_partMembers[cursor] < column + take)
					{
						word |= 1u << (bit + m_partMembers[cursor] - column);
						++cursor;
					}
				}
				bit += take;
				column += take;
				if (column == count)
				{
					column = 0;
					if (++row < count)
						cursor = m_partStarts[part[row]];
				}
			}
			return word; });
}

float RegionBuilder::CentreHeight(const L_Terrain* terrain, float x, float y)
{
	const float ground = terrain != nullptr ? terrain->GetHeightAt(x, y) : 0.0f;
	return ground + 0.075f;
}

void RegionBuilder::ComputeRegionStats()
{
	const float spacing = GetSpacing();
	for (BuilderRegion& region : m_regions)
	{
		// The cells are the rectangle's: their count, their bounds and the sums of their
		// columns and rows follow from its sides (the sums kept to 32 bits, as adding the cells
		// one by one keeps them).
		const RegionRectangle& r = region.Bounds;
		const uint64_t columns = uint64_t(r.HighestColumn) - r.LowestColumn + 1, rows = uint64_t(r.HighestRow) - r.LowestRow + 1;
		const uint32_t count = uint32_t(columns * rows);
		const uint32_t sumX = uint32_t((uint64_t(r.LowestColumn) + r.HighestColumn) * columns / 2 * rows);
		const uint32_t sumY = uint32_t((uint64_t(r.LowestRow) + r.HighestRow) * rows / 2 * columns);
		region.CellCount = count;
		const float n = float(count);
		region.Centre.x = spacing * (float(sumX) + 0.5f * n) / n;
		region.Centre.y = spacing * (float(sumY) + 0.5f * n) / n;
		region.Centre.z = CentreHeight(m_terrain, region.Centre.x, region.Centre.y);
		region.Centre.w = 1.0f;
	}
}

void RegionBuilder::AssignColours()
{
	L_Color palette[] = {L_Color::Orange, L_Color::Green, L_Color::Blue, L_Color::Cyan, L_Color::Magenta,
		L_Color::Yellow, L_Color::White, L_Color::Grey, L_Color::Black};
	for (L_Color& colour : palette)
		colour.SetAlpha(0.5f);
	constexpr uint32_t Choices = 8; // Black, the ninth, is taken only when all eight are nearby

	// The regions with the most neighbours choose first; ids stay.
	std::vector<uint32_t> keys;
	keys.reserve(m_regions.size());
	for (const BuilderRegion& region : m_regions)
		keys.push_back(uint32_t(region.Neighbours.size()));
	// Each region's colour as its place in the palette (Choices and above: none of the eight),
	// kept beside the regions so that a look at a neighbour's colour reads one byte.
	std::vector<uint8_t> choice(m_regions.size());
	for (size_t r = 0; r < m_regions.size(); ++r)
		choice[r] = uint8_t(std::find(palette, palette + Choices, m_regions[r].Colour) - palette);
	uint32_t rotation = 0;
	for (uint32_t index : SortDescending(keys))
	{
		BuilderRegion& region = m_regions[index];
		bool taken[Choices] = {};
		uint32_t takenCount = 0;
		for (const BuilderNeighbourEntry& entry : region.Neighbours)
		{
			const uint32_t i = choice[entry.Id];
			if (i < Choices && !taken[i])
			{
				taken[i] = true;
				++takenCount;
			}
		}
		if (takenCount == Choices)
		{
			region.Colour = palette[Choices];
			choice[index] = uint8_t(Choices);
			continue;
		}
		uint32_t i = rotation;
		rotation = (rotation + 1) % Choices;
		while (taken[i])
			i = (i + 1) % Choices;
		region.Colour = palette[i];
		choice[index] = uint8_t(i);
	}
}
