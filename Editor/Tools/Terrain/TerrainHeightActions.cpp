/*
 * Computes the new heights for the five terrain height actions and prices each action in bytes. A
 * Capture stores the common document state and the tool's own parameter; ChangeHeights later works
 * from that stored state, so a redo needs nothing more from the tool. Paint, roughen and flatten
 * go through VisitBrushedVertices, smoothing walks the footprint itself, and moving walks the
 * selection or hands over the whole grid. LakeRepairFlags then says how far the selection decided
 * which vertices changed, and must stay in step with that choice.
 */
#include "TerrainHeightActions.h"

#include "L_Random.h"
#include "L_Terrain.h"
#include "PlatformTime.h"

namespace
{
// The fixed parts of the kinds' sizes: the action with its footprint.
constexpr uint32_t MoveSelectedVertsSize = 18017;
constexpr uint32_t FlattenTerrainSize = 18016;
constexpr uint32_t RoughenTerrainSize = 18020;
constexpr uint32_t SmoothTerrainSize = 18072;
constexpr uint32_t PaintHeightSize = 18069;

// A list priced as the node lists it was kept in: a head, a block of 128 nodes at a time, and
// each entry.
constexpr uint32_t ListNodesPerBlock = 128;
// Blocks round up, so an empty list still costs its 40-byte head and a 129th entry pays for a
// second block: 129 entries of 12 bytes cost 40 + 24 + 1548 = 1612.
uint32_t ListPrice(uint32_t entries, uint32_t perEntry)
{
	const uint32_t blocks = (entries + ListNodesPerBlock - 1) / ListNodesPerBlock;
	return 40 + 12 * blocks + perEntry * entries;
}
} // namespace

// Paint Height.

void CPaintHeightAction::Capture(CWedDoc& document, bool raise)
{
	CaptureCommon(document);
	m_raise = raise;
}

bool CPaintHeightAction::ChangeHeights(L_Terrain& terrain)
{
	// False reports that there was nothing to paint, before any vertex is touched.
	if (GetFootprint().IsEmpty())
		return false;
	const float strength = GetBrushCopy().rate;
	VisitBrushedVertices(
		[&](const FootprintVertex& record)
		{
			const float h = terrain.GetVertexHeightXY(uint32_t(record.column), uint32_t(record.row));
			// Adding h and taking it off again rounds the weight to the float precision available
			// at that height, so this is not the same as weight * strength. At height 1024 floats
			// lie 1/8192 apart, and a weight under half of that changes nothing.
			const float change = ((h + record.weight) - h) * strength;
			ChangeVertex(terrain, record.column, record.row, m_raise ? h + change : h - change);
		});
	return true;
}

void CPaintHeightAction::LakeRepairFlags(bool& moveSelected, bool& selectionUsed) const
{
	moveSelected = false;
	// With a selection the visit is limited to selected vertices, and the lake repair has to know
	// it.
	selectionUsed = HasSelection();
}

uint32_t CPaintHeightAction::GetSize() const
{
	const CTerrainDirtySnapshot& saved = GetSnapshot();
	const uint32_t lists = ListPrice(SelectionEntries(), 28) + ListPrice(uint32_t(GetLakes().size()), 12) +
		ListPrice(uint32_t(GetStoredHeights().size()), 12) + ListPrice(uint32_t(GetStoredIndexCount()), 12) +
		ListPrice(saved.CellCount(), 12) + ListPrice(saved.VertexCount(), 12);
	// These counts are in four-byte words, unlike the list prices above, which are already bytes;
	// the return multiplies them by 4. The brush's weights add one float per cell.
	const uint32_t words = GetSubActionCount() + SelectionWords() + SavedBitWords() + saved.PatchCount();
	return lists + 4 * words + LakeRepairSize() + PaintHeightSize + 4 * GetBrushCopy().width * GetBrushCopy().height;
}

// Smooth Terrain.

void CSmoothTerrainAction::Capture(CWedDoc& document, int32_t centreWeight)
{
	CaptureCommon(document);
	m_centreWeight = centreWeight;
}

bool CSmoothTerrainAction::ChangeHeights(L_Terrain& terrain)
{
	const CBrushFootprint& footprint = GetFootprint();
	if (footprint.IsEmpty())
		return false;
	const int32_t columns = int32_t(terrain.GetWidth()), rows = int32_t(terrain.GetHeightInVertices());
	// The eight neighbours weigh 1 each. With a centre weight of 4 the divisor is 12: an own
	// height of 10 among neighbours of 4 gives (40 + 32) / 12 = 6.
	const int32_t divisor = m_centreWeight + 8;
	for (uint32_t index = 0; index < footprint.GetCount(); ++index)
	{
		const FootprintVertex& record = footprint[index];
		const float own = terrain.GetVertexHeightXY(uint32_t(record.column), uint32_t(record.row));
		float sum = 0.0f;
		for (int32_t j = -1; j <= 1; ++j)
			for (int32_t i = -1; i <= 1; ++i)
			{
				const int32_t column = record.column + i, row = record.row + j;
				// The test runs on signed values, so column -1 is rejected before the cast to
				// unsigned could turn it into a huge index.
				const bool inside = column >= 0 && column < columns && row >= 0 && row < rows;
				const float height = inside ? terrain.GetVertexHeightXY(uint32_t(column), uint32_t(row)) : own;
				sum += float(i == 0 && j == 0 ? m_centreWeight : 1) * height;
			}
		// A centre weight of -8 makes the divisor 0; the vertex then gets height 0 instead of a
		// division by zero.
		ChangeVertex(terrain, record.column, record.row, divisor != 0 ? sum / float(divisor) : 0.0f);
	}
	return true;
}

void CSmoothTerrainAction::LakeRepairFlags(bool& moveSelected, bool& selectionUsed) const
{
	// Smoothing goes over the whole footprint and never asks for the selection, so both flags stay
	// false even when vertices are selected.
	moveSelected = false;
	selectionUsed = false;
}

uint32_t CSmoothTerrainAction::GetSize() const
{
	return SmoothTerrainSize + 4 * CommonListWords() + LakeRepairSize() + 4 * GetBrushCopy().width * GetBrushCopy().height;
}

// Roughen Terrain.

void CRoughenTerrainAction::Capture(CWedDoc& document, float amount)
{
	// The clock is read once, here; ChangeHeights only ever sees the stored seed.
	Capture(document, amount, GetTickCount());
}

void CRoughenTerrainAction::Capture(CWedDoc& document, float amount, uint32_t seed)
{
	CaptureCommon(document);
	m_amount = amount;
	m_seed = seed;
}

bool CRoughenTerrainAction::ChangeHeights(L_Terrain& terrain)
{
	if (GetFootprint().IsEmpty())
		return false;
	// The generator is local and reseeded on each run, so a vertex's draw depends only on the seed
	// and its place in the visiting order. An extra call to Next, or another order, would give a
	// redo different heights.
	L_Random random;
	random.Seed(m_seed);
	VisitBrushedVertices(
		[&](const FootprintVertex& record)
		{
			const float h = terrain.GetVertexHeightXY(uint32_t(record.column), uint32_t(record.row));
			const float low = h - m_amount, high = h + m_amount;
			// Scales the 32-bit draw to the range 0 to 1. With h = 10 and an amount of 2, a draw
			// of 0.75 gives 8 + 0.75 * 4 = 11.
			const float draw = float(random.Next()) * 2.3283064e-10f; // 2^-32
			ChangeVertex(terrain, record.column, record.row, low + draw * (high - low));
		});
	return true;
}

void CRoughenTerrainAction::LakeRepairFlags(bool& moveSelected, bool& selectionUsed) const
{
	moveSelected = false;
	selectionUsed = HasSelection();
}

uint32_t CRoughenTerrainAction::GetSize() const
{
	// No brush weights are priced here, unlike in Paint Height and Smooth Terrain.
	return RoughenTerrainSize + 4 * CommonListWords() + LakeRepairSize();
}

// Flatten Terrain.

void CFlattenTerrainAction::Capture(CWedDoc& document, float target)
{
	CaptureCommon(document);
	m_target = target;
}

bool CFlattenTerrainAction::ChangeHeights(L_Terrain& terrain)
{
	if (GetFootprint().IsEmpty())
		return false;
	// Clamped once, before the visit, so that all the vertices get exactly the same height.
	const float target = ClampHeight(m_target);
	VisitBrushedVertices([&](const FootprintVertex& record)
		{ ChangeVertex(terrain, record.column, record.row, target); });
	return true;
}

void CFlattenTerrainAction::LakeRepairFlags(bool& moveSelected, bool& selectionUsed) const
{
	moveSelected = false;
	selectionUsed = HasSelection();
}

uint32_t CFlattenTerrainAction::GetSize() const
{
	return FlattenTerrainSize + 4 * CommonListWords() + LakeRepairSize();
}

// Move Selected Verts.

void CMoveSelectedVertsAction::Capture(CWedDoc& document, float delta, bool fine)
{
	CaptureCommon(document);
	m_delta = delta;
	m_fine = fine;
}

bool CMoveSelectedVertsAction::ChangeHeights(L_Terrain& terrain)
{
	// This test must come first: without a selection the move succeeds even when the footprint is
	// empty, while with one an empty footprint fails it.
	if (!HasSelection())
		return true;
	if (GetFootprint().IsEmpty())
		return false;
	// A selection of every vertex (a push or pull of the whole map) moves them in the
	// rebuild's sweep.
	if (GetSelection().GetCount() == terrain.GetVertexCount())
	{
		ChangeWholeGrid(terrain);
		return true;
	}
	// Room for one change per selected vertex, since the number is known before the loop.
	ReserveChanges(GetSelection().GetList().size());
	const float step = Step();
	for (const FootprintVertex& selected : GetSelection().GetList())
	{
		const float h = terrain.GetVertexHeightXY(uint32_t(selected.column), uint32_t(selected.row));
		ChangeVertex(terrain, selected.column, selected.row, h + step);
	}
	return true;
}

float CMoveSelectedVertsAction::Step() const
{
	// A delta of 10 moves each vertex by 10, or by 2 when fine.
	return (m_fine ? FineShare : 1.0f) * m_delta;
}

// Overwrites the span in place with the moved heights, for the move of the whole grid. It takes
// its step from Step just as the vertex loop does, so both routes move by the same amount.
void CMoveSelectedVertsAction::NewHeights(std::span<float> heights) const
{
	const float step = Step();
	for (float& height : heights)
		height = ClampHeight(height + step);
}

void CMoveSelectedVertsAction::LakeRepairFlags(bool& moveSelected, bool& selectionUsed) const
{
	// A move reports its selection through moveSelected alone; selectionUsed is left to the brush
	// kinds.
	moveSelected = HasSelection();
	selectionUsed = false;
}

uint32_t CMoveSelectedVertsAction::GetSize() const
{
	return MoveSelectedVertsSize + 4 * CommonListWords() + LakeRepairSize();
}
