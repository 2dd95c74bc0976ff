/*
 * Repairs the tile corners around a texture stroke. FixNeighbours queues the tiles at the seeds
 * whose four letters have no tile type, BuildItem ranks the keys each could take, and Solve
 * searches for one key per tile such that shared corners agree. Apply writes the chosen letters
 * and marks their corners; marked corners are fixed for the rest of the painting. When Solve
 * fails, Expand accepts broken neighbours and makes them the next queue. ChooseTextures runs last,
 * whether or not the letters were fixed, because it also clears the marks.
 */
#include "PaintTerrainTextures.h"

#include "CTerrainTileSet.h"
#include "CWedDoc.h"
#include "L_Terrain.h"

#include <algorithm>

namespace
{
// Four changed corners cost at most 4 * 11 = 44, so one broken neighbour at 300 outweighs every
// possible corner change. One corner changed to a letter seen nearby costs 10, to an unseen one
// 11, and 311 if that also breaks a neighbour.
constexpr uint16_t ChangedCornerCost = 10;
constexpr uint16_t UnseenLetterCost = 1;
constexpr uint16_t ConflictCost = 300;
constexpr uint32_t CornerCount = 4;

struct TileRef
{
	uint32_t x = 0, y = 0;
	uint32_t key = 0;
};

struct Candidate
{
	uint32_t key = 0;
	uint16_t cost = 0;
	std::vector<TileRef> conflicts; // neighbours this key would leave without a tile type
	// Stays true once set: PruneAndMark sets it when no conflict is left, Expand sets it to let
	// conflicts through.
	bool acceptable = false;
	uint32_t position = 0; // in the item's ranked list
};

struct WorkItem
{
	uint32_t x = 0, y = 0;
	uint32_t key = 0;
	std::vector<Candidate> candidates;
	bool solvable = false;
};

// The candidate points into m_queue, so a chosen key is valid only until the queue is changed or
// cleared.
struct ChosenKey
{
	uint32_t x = 0, y = 0;
	const Candidate* candidate = nullptr;
};

// Corner 0 (UL) sits in the top byte and corner 3 (LR) in the lowest: for key 0x41424344, corner 0
// shifts by 24 and gives 0x41, corner 3 shifts by 0 and gives 0x44.
uint8_t KeyLetter(uint32_t key, uint32_t corner)
{
	return uint8_t(key >> (24 - 8 * corner));
}

class TexturePainter
{
public:
	TexturePainter(CWedDoc& document, L_Terrain& terrain, const CTerrainTileSet& tileSet, std::vector<TextureUndoRecord>& records)
		: m_document(document), m_terrain(terrain), m_tileSet(tileSet), m_marks(document.GetEditContext().GetPaintedMarks()),
		  m_records(records), m_tileWidth(terrain.GetTextureLayerWidth(0)), m_tileHeight(terrain.GetTextureLayerHeight(0)),
		  m_width(terrain.GetWidth()), m_height(terrain.GetHeightInVertices()), m_recorded(terrain.GetVertexCount(), false)
	{
		for (const CTileSetTexture& texture : tileSet.GetTextures())
			m_letters.push_back(texture.letter);
		// Vertices the caller has already recorded count as done, so their records keep the values
		// from before the stroke.
		for (const TextureUndoRecord& record : m_records)
			if (record.vertex < m_recorded.size())
				m_recorded[record.vertex] = true;
	}

	bool Run(const std::vector<uint32_t>& seeds)
	{
		const bool painted = FixNeighbours(seeds);
		ChooseTextures();
		return painted;
	}

private:
	// The grid of tile corners.
	uint32_t Vertex(uint32_t x, uint32_t y) const { return x + y * m_width; }
	uint8_t Letter(uint32_t x, uint32_t y) const { return m_terrain.GetTileTable().GetTileType(x, y); }
	bool Marked(uint32_t x, uint32_t y) const { return m_marks.Test(Vertex(x, y)); }
	// Takes signed coordinates so that a neighbour left of or below the grid comes out negative
	// instead of wrapping. The far corners must also be on the grid: with 9 vertices and tiles of
	// 4, x = 4 passes (8 < 9) and x = 8 does not (12).
	bool TileExists(int64_t x, int64_t y) const
	{
		return x >= 0 && y >= 0 && x % m_tileWidth == 0 && y % m_tileHeight == 0 && x + m_tileWidth < m_width &&
			y + m_tileHeight < m_height;
	}
	bool CornerInside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
	// The corners of a tile in key order: UL, UR, LL, LR.
	void Corners(uint32_t x, uint32_t y, uint32_t (&cx)[CornerCount], uint32_t (&cy)[CornerCount]) const
	{
		// Rows grow upwards, so the upper corners have the larger y and the tile's own position is
		// its lower left corner, cx[2] and cy[2].
		cx[0] = x, cy[0] = y + m_tileHeight;
		cx[1] = x + m_tileWidth, cy[1] = y + m_tileHeight;
		cx[2] = x, cy[2] = y;
		cx[3] = x + m_tileWidth, cy[3] = y;
	}
	uint32_t KeyAt(uint32_t x, uint32_t y) const
	{
		uint32_t cx[CornerCount], cy[CornerCount];
		Corners(x, y, cx, cy);
		return CTileType::MakeKey(Letter(cx[0], cy[0]), Letter(cx[1], cy[1]), Letter(cx[2], cy[2]), Letter(cx[3], cy[3]));
	}
	bool Available(uint32_t key) const { return m_tileSet.FindTileType(key) != nullptr; }

	// Must run before the vertex is written, since it reads the old texture and letter from the
	// terrain. Later calls for the same vertex do nothing, so the oldest values survive.
	void AddRecord(uint32_t x, uint32_t y)
	{
		const uint32_t vertex = Vertex(x, y);
		if (m_recorded[vertex])
			return;
		m_recorded[vertex] = true;
		m_records.push_back({vertex, m_terrain.GetLayerTexture(0, x, y), Letter(x, y)});
	}

	// The ranked keys a tile could take: painted corners keep their letters.
	void BuildItem(uint32_t x, uint32_t y, WorkItem& item) const
	{
		item.x = x;
		item.y = y;
		item.key = KeyAt(x, y);
		item.candidates.clear();
		item.solvable = false;
		uint32_t cx[CornerCount], cy[CornerCount];
		Corners(x, y, cx, cy);
		// One flag per possible letter, set from the ring of up to twelve corners around the tile;
		// the tile's own four are left out.
		bool around[256] = {};
		for (int64_t j = -1; j <= 2; ++j)
			for (int64_t i = -1; i <= 2; ++i)
			{
				if (i >= 0 && i <= 1 && j >= 0 && j <= 1)
					continue;
				const int64_t ax = int64_t(x) + i * m_tileWidth, ay = int64_t(y) + j * m_tileHeight;
				if (CornerInside(ax, ay))
					around[Letter(uint32_t(ax), uint32_t(ay))] = true;
			}
		// A marked corner offers only its present letter, an unmarked one the whole set. With one
		// marked corner and 5 letters, 1 * 5 * 5 * 5 = 125 keys are tried, and those without a
		// tile type are dropped.
		std::vector<uint8_t> choices[CornerCount];
		for (uint32_t k = 0; k < CornerCount; ++k)
			if (Marked(cx[k], cy[k]))
				choices[k].push_back(KeyLetter(item.key, k));
			else
				choices[k] = m_letters;
		for (uint8_t ul : choices[0])
			for (uint8_t ur : choices[1])
				for (uint8_t ll : choices[2])
					for (uint8_t lr : choices[3])
					{
						Candidate candidate;
						candidate.key = CTileType::MakeKey(ul, ur, ll, lr);
						if (!Available(candidate.key))
							continue;
						uint32_t cost = 0;
						for (uint32_t k = 0; k < CornerCount; ++k)
							if (KeyLetter(candidate.key, k) != KeyLetter(item.key, k))
								cost += ChangedCornerCost + (around[KeyLetter(candidate.key, k)] ? 0 : UnseenLetterCost);
						FindConflicts(item, candidate);
						cost += ConflictCost * uint32_t(candidate.conflicts.size());
						// With eight neighbours at most, the highest cost is 44 + 8 * 300 = 2444,
						// which fits the 16 bits.
						candidate.cost = uint16_t(std::min<uint32_t>(cost, UINT16_MAX));
						item.candidates.push_back(std::move(candidate));
					}
		// The stable sort keeps keys of equal cost in the order the loops made them, so the
		// ranking is the same for the same terrain. Positions are numbered afterwards because
		// Search measures its depth in them.
		std::stable_sort(item.candidates.begin(), item.candidates.end(),
			[](const Candidate& a, const Candidate& b)
			{ return a.cost < b.cost; });
		for (uint32_t n = 0; n < item.candidates.size(); ++n)
			item.candidates[n].position = n;
	}

	// The neighbours that share a changed corner and would have no tile type with the
	// candidate's letters there; a side neighbour sharing two changed corners counts once.
	void FindConflicts(const WorkItem& item, Candidate& candidate) const
	{
		uint32_t cx[CornerCount], cy[CornerCount];
		Corners(item.x, item.y, cx, cy);
		for (int64_t dj = -1; dj <= 1; ++dj)
			for (int64_t di = -1; di <= 1; ++di)
			{
				const int64_t nx = int64_t(item.x) + di * m_tileWidth, ny = int64_t(item.y) + dj * m_tileHeight;
				if ((di == 0 && dj == 0) || !TileExists(nx, ny))
					continue;
				uint32_t ncx[CornerCount], ncy[CornerCount];
				Corners(uint32_t(nx), uint32_t(ny), ncx, ncy);
				uint8_t letters[CornerCount];
				bool changed = false;
				for (uint32_t n = 0; n < CornerCount; ++n)
				{
					letters[n] = Letter(ncx[n], ncy[n]);
					for (uint32_t k = 0; k < CornerCount; ++k)
						if (ncx[n] == cx[k] && ncy[n] == cy[k])
						{
							// A corner shared with the tile is judged by the candidate's letter,
							// the others by the terrain's. A neighbour whose shared letters all
							// stay the same is no conflict, even if it has no tile type already.
							letters[n] = KeyLetter(candidate.key, k);
							changed = changed || letters[n] != KeyLetter(item.key, k);
						}
				}
				const uint32_t key = CTileType::MakeKey(letters[0], letters[1], letters[2], letters[3]);
				if (changed && !Available(key))
					candidate.conflicts.push_back({uint32_t(nx), uint32_t(ny), key});
			}
	}

	bool Queued(uint32_t x, uint32_t y) const
	{
		return std::any_of(m_queue.begin(), m_queue.end(), [&](const WorkItem& item)
			{ return item.x == x && item.y == y; });
	}

	// Conflicts with tiles the queue solves anyway do not count.
	void PruneAndMark()
	{
		// Needs the complete queue, because a conflict is dropped when its tile is queued anywhere
		// in it. Compatible later makes such neighbours agree on their shared corners. Costs and
		// positions stay as BuildItem ranked them.
		for (WorkItem& item : m_queue)
		{
			for (Candidate& candidate : item.candidates)
			{
				std::erase_if(candidate.conflicts, [&](const TileRef& tile)
					{ return Queued(tile.x, tile.y); });
				candidate.acceptable = candidate.acceptable || candidate.conflicts.empty();
				item.solvable = item.solvable || candidate.acceptable;
			}
		}
	}

	// Two chosen keys agree: one tile takes one key, and neighbours agree on the corners they
	// share.
	bool Compatible(const ChosenKey& a, const ChosenKey& b) const
	{
		// Seeds next to each other can queue the same tile twice, and both entries must then end
		// with one key.
		if (a.x == b.x && a.y == b.y)
			return a.candidate->key == b.candidate->key;
		uint32_t ax[CornerCount], ay[CornerCount], bx[CornerCount], by[CornerCount];
		Corners(a.x, a.y, ax, ay);
		Corners(b.x, b.y, bx, by);
		for (uint32_t i = 0; i < CornerCount; ++i)
			for (uint32_t k = 0; k < CornerCount; ++k)
				if (ax[i] == bx[k] && ay[i] == by[k] && KeyLetter(a.candidate->key, i) != KeyLetter(b.candidate->key, k))
					return false;
		return true;
	}

	// One pass of the search at depth: every item a candidate at a position up to depth, at
	// least one at depth itself (the others were tried by the shallower passes).
	bool Search(size_t index, uint32_t depth)
	{
		// With two items, depth 0 tries positions (0,0) and depth 1 accepts (0,1), (1,0) and
		// (1,1); (0,0) is refused there because no position equals the depth.
		if (index == m_queue.size())
			return std::any_of(m_chosen.begin(), m_chosen.end(), [&](const ChosenKey& c)
				{ return c.candidate->position == depth; });
		const WorkItem& item = m_queue[index];
		for (uint32_t p = 0; p <= depth && p < item.candidates.size(); ++p)
		{
			const Candidate& candidate = item.candidates[p];
			if (!candidate.acceptable)
				continue;
			const ChosenKey chosen{item.x, item.y, &candidate};
			// A key that disagrees with one already chosen never ends in a solution.
			if (!std::all_of(m_chosen.begin(), m_chosen.end(), [&](const ChosenKey& c)
					{ return Compatible(c, chosen); }))
				continue;
			// On success the choice stays in m_chosen for Apply and Expand; it is taken back only
			// when the remaining items cannot be filled.
			m_chosen.push_back(chosen);
			if (Search(index + 1, depth))
				return true;
			m_chosen.pop_back();
		}
		return false;
	}

	// Iterative deepening over the ranked positions; the solution found is applied. Every
	// solution chooses one key per queued tile, so a queue longer than the limit overflows.
	bool Solve()
	{
		m_chosen.clear();
		// 35 queued tiles are still searched, 36 are not. The flag is never reset, so it ends
		// FixNeighbours as well.
		if (m_queue.size() > MaxChosenCandidates)
		{
			m_overflow = true;
			return false;
		}
		// Beyond the longest list no item has a new position to offer, so deeper passes would find
		// nothing.
		size_t longest = 0;
		for (const WorkItem& item : m_queue)
			longest = std::max(longest, item.candidates.size());
		for (uint32_t depth = 0; depth < longest; ++depth)
		{
			m_chosen.clear();
			if (Search(0, depth))
			{
				Apply();
				return true;
			}
		}
		m_chosen.clear();
		return false;
	}

	void Apply()
	{
		for (const ChosenKey& chosen : m_chosen)
		{
			uint32_t cx[CornerCount], cy[CornerCount];
			Corners(chosen.x, chosen.y, cx, cy);
			for (uint32_t k = 0; k < CornerCount; ++k)
			{
				// The record comes before the write so that it holds the old letter. The mark then
				// keeps later growth from changing this corner again and makes ChooseTextures
				// visit its tiles.
				AddRecord(cx[k], cy[k]);
				m_terrain.SetTileType(cx[k], cy[k], KeyLetter(chosen.candidate->key, k));
				m_marks.Set(Vertex(cx[k], cy[k]));
			}
		}
	}

	// No conflict-free solution: accept conflicts, apply the best, and queue the neighbours it
	// broke. False when a broken neighbour has no key at all or the queue overflowed; true with
	// an empty queue when nothing could be chosen (those tiles keep their textures).
	bool Expand()
	{
		// Only the items without an acceptable key are relaxed at first, so the others still avoid
		// conflicts. If that gives no solution, the second attempt below relaxes them all.
		for (WorkItem& item : m_queue)
			if (!item.solvable)
			{
				item.solvable = true;
				for (Candidate& candidate : item.candidates)
					candidate.acceptable = true;
			}
		bool solved = Solve();
		if (m_overflow)
			return false;
		if (!solved)
		{
			for (WorkItem& item : m_queue)
				for (Candidate& candidate : item.candidates)
					candidate.acceptable = true;
			solved = Solve();
			if (m_overflow)
				return false;
		}
		if (!solved)
		{
			m_queue.clear();
			return true;
		}
		// The conflicts are copied out because they belong to the candidates in m_queue, which is
		// cleared next.
		std::vector<TileRef> broken;
		for (const ChosenKey& chosen : m_chosen)
			broken.insert(broken.end(), chosen.candidate->conflicts.begin(), chosen.candidate->conflicts.end());
		m_chosen.clear();
		m_queue.clear();
		for (const TileRef& tile : broken)
		{
			// Judged by the letters Apply has just written: another chosen key may have given the
			// tile a type after all, and two keys may have broken the same tile.
			if (Available(KeyAt(tile.x, tile.y)) || Queued(tile.x, tile.y))
				continue;
			WorkItem item;
			BuildItem(tile.x, tile.y, item);
			if (item.candidates.empty())
				return false;
			m_queue.push_back(std::move(item));
		}
		return true;
	}

	bool FixNeighbours(const std::vector<uint32_t>& seeds)
	{
		for (uint32_t seed : seeds)
		{
			const uint32_t x = seed % m_width, y = seed / m_width;
			// Seeds on the outer edge of the grid queue nothing.
			if (x == 0 || y == 0 || x + 1 >= m_width || y + 1 >= m_height)
				continue;
			// The four tiles that have the seed as a corner. A seed at (4, 4) with tiles of 4
			// gives those at (4, 4), (0, 4), (4, 0) and (0, 0).
			const int64_t tiles[4][2] = {{x, y}, {int64_t(x) - m_tileWidth, y}, {x, int64_t(y) - m_tileHeight},
				{int64_t(x) - m_tileWidth, int64_t(y) - m_tileHeight}};
			for (const auto& tile : tiles)
			{
				if (!TileExists(tile[0], tile[1]) || Available(KeyAt(uint32_t(tile[0]), uint32_t(tile[1]))))
					continue;
				WorkItem item;
				BuildItem(uint32_t(tile[0]), uint32_t(tile[1]), item);
				m_queue.push_back(std::move(item));
			}
		}
		if (m_queue.empty())
			return true;
		PruneAndMark();
		// Each round solves the queue or replaces it by the tiles the last choice broke. An empty
		// queue after Expand means nothing is left to repair.
		for (uint32_t expansions = 0;; ++expansions)
		{
			if (Solve())
				return true;
			if (m_overflow || expansions >= MaxPaintExpansions || !Expand())
				return false;
			if (m_queue.empty())
				return true;
			// The new items' conflicts are still unpruned and none of their candidates is
			// acceptable yet, so Solve could choose nothing without this.
			PruneAndMark();
		}
	}

	// Every tile with a painted corner takes the texture of its key's type, or of a variant.
	void ChooseTextures()
	{
		const uint32_t columns = m_terrain.GetCellColumns(), rows = m_terrain.GetCellRows();
		for (uint32_t y = 0; y < rows; y += m_tileHeight)
			for (uint32_t x = 0; x < columns; x += m_tileWidth)
			{
				if (!TileExists(x, y))
					continue;
				uint32_t cx[CornerCount], cy[CornerCount];
				Corners(x, y, cx, cy);
				bool painted = false;
				for (uint32_t k = 0; k < CornerCount; ++k)
					painted = painted || Marked(cx[k], cy[k]);
				if (!painted)
					continue;
				// The texture is stored at the tile's lower left corner, which may be unmarked, so
				// the old values are recorded before it is overwritten.
				for (uint32_t k = 0; k < CornerCount; ++k)
					if (!Marked(cx[k], cy[k]))
						AddRecord(cx[k], cy[k]);
				// A tile whose letters still have no type keeps its texture, and so does one for
				// which ChooseVariant returns nothing.
				const CTileType* type = m_tileSet.FindTileType(KeyAt(x, y));
				if (type == nullptr)
					continue;
				if (type->variants.empty())
					m_terrain.SetLayerTexture(0, x, y, type->textureIndex);
				else if (const CTileType* chosen = type->ChooseVariant(m_document.GetRandom().RangeInt(0, 100)))
					m_terrain.SetLayerTexture(0, x, y, chosen->textureIndex);
			}
		// Marks live only during one painting.
		for (uint32_t y = 0; y < m_height; y += m_tileHeight)
			for (uint32_t x = 0; x < m_width; x += m_tileWidth)
				m_marks.Set(Vertex(x, y), false);
	}

	CWedDoc& m_document;
	L_Terrain& m_terrain;
	const CTerrainTileSet& m_tileSet;
	// Belongs to the document's edit context, where the seeds are already marked when painting
	// starts.
	L_BitArray& m_marks;
	std::vector<TextureUndoRecord>& m_records;
	uint32_t m_tileWidth, m_tileHeight, m_width, m_height;
	std::vector<bool> m_recorded; // per vertex: a record exists
	std::vector<uint8_t> m_letters; // the set's letters, ascending
	std::vector<WorkItem> m_queue;
	std::vector<ChosenKey> m_chosen;
	bool m_overflow = false;
};
} // namespace

bool PaintTerrainTextures(CWedDoc& document, const std::vector<uint32_t>& seeds, std::vector<TextureUndoRecord>& records)
{
	L_Terrain* terrain = document.GetWorld().GetTerrain();
	const CTerrainTileSet* tileSet = document.GetTileSet();
	// Checked before anything is changed. The tile sizes are divisors in TileExists and steps in
	// ChooseTextures, so neither may be 0, and the marks need a bit for each vertex.
	if (terrain == nullptr || tileSet == nullptr || terrain->GetLayerCount() == 0 || terrain->GetTextureLayerWidth(0) == 0 ||
		terrain->GetTextureLayerHeight(0) == 0 || document.GetEditContext().GetPaintedMarks().GetBitCount() < terrain->GetVertexCount())
		return false;
	TexturePainter painter(document, *terrain, *tileSet, records);
	return painter.Run(seeds);
}
