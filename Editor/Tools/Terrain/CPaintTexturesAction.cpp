/*
 * Paints a texture letter onto tile corners of the terrain's layer 0 as an undoable action.
 * Capture takes the footprint and letter from the document; Do records each corner's old texture
 * and letter before changing it and hands the corners to PaintTerrainTextures; Undo writes the
 * records back. The painted marks belong to the document's edit context, not to the action: Do
 * sets them and Restore clears them.
 */
#include "CPaintTexturesAction.h"

#include "CTerrainTileSet.h"
#include "CWedDoc.h"
#include "EditableTerrain.h"

namespace
{
constexpr uint32_t FixedSize = 18013;
} // namespace

CPaintTexturesAction::CPaintTexturesAction()
{
	SetName(L_String("Paint Textures"));
	SetCategory(Category);
}

void CPaintTexturesAction::Capture(CWedDoc& document)
{
	SetDocument(&document);
	m_footprint = document.GetFootprint();
	m_letter = document.GetPaintTexture();
}

bool CPaintTexturesAction::Do()
{
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr || document->GetTileSet() == nullptr || terrain->GetLayerCount() == 0)
		return false;
	const uint32_t tileWidth = terrain->GetTextureLayerWidth(0), tileHeight = terrain->GetTextureLayerHeight(0);
	// A zero size would break the modulo tests below.
	if (tileWidth == 0 || tileHeight == 0)
		return false;
	std::vector<FootprintVertex> corners;
	const CVertexSelection& selection = document->GetVertexSelection();
	// A vertex selection takes precedence over the captured footprint, and it is read now, not in
	// Capture.
	if (!selection.IsEmpty())
		corners = selection.GetList();
	else if (m_footprint.IsEmpty())
		return false;
	else
		corners.assign(m_footprint.GetRecords(), m_footprint.GetRecords() + m_footprint.GetCount());

	m_records.clear();
	L_BitArray& marks = document->GetEditContext().GetPaintedMarks();
	std::vector<uint32_t> seeds;
	for (const FootprintVertex& corner : corners)
	{
		// Only vertices on the tile grid are painted: with tiles 4 wide, columns 0, 4 and 8 pass
		// and 5 is skipped.
		if (corner.column < 0 || corner.row < 0 || uint32_t(corner.column) >= terrain->GetWidth() ||
			uint32_t(corner.row) >= terrain->GetHeightInVertices() || uint32_t(corner.column) % tileWidth != 0 ||
			uint32_t(corner.row) % tileHeight != 0)
			continue;
		const uint32_t x = uint32_t(corner.column), y = uint32_t(corner.row);
		const uint32_t vertex = x + y * terrain->GetWidth();
		// A corner listed twice keeps its first record, the one that holds what it was.
		if (marks.Test(vertex))
			continue;
		m_records.push_back({vertex, terrain->GetLayerTexture(0, x, y), terrain->GetTileTable().GetTileType(x, y)});
		terrain->SetTileType(x, y, m_letter);
		marks.Set(vertex);
		seeds.push_back(vertex);
	}
	m_painted = PaintTerrainTextures(*document, seeds, m_records);
	DoChildren();
	// The children have run by now, which Undo needs, as it undoes them before it restores the
	// records.
	if (!m_painted)
		Undo();
	document->SetModifiedFlag(true);
	return true;
}

bool CPaintTexturesAction::Restore()
{
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr)
		return false;
	L_BitArray& marks = document->GetEditContext().GetPaintedMarks();
	const uint32_t width = terrain->GetWidth(), height = terrain->GetHeightInVertices();
	for (const TextureUndoRecord& record : m_records)
	{
		if (record.vertex >= terrain->GetVertexCount())
			continue;
		// Reverses x + y * width: at width 65, vertex 140 is column 10, row 2.
		const uint32_t x = record.vertex % width, y = record.vertex / width;
		// A mark left set would make a later Do skip this corner.
		if (record.vertex < marks.GetBitCount())
			marks.Set(record.vertex, false);
		terrain->SetTileType(x, y, record.letter);
		// The last column and row start no tile and hold no texture.
		if (x + 1 < width && y + 1 < height)
			terrain->SetLayerTexture(0, x, y, record.texture);
	}
	const CTerrainTileSet* tileSet = document->GetTileSet();
	document->SetPaintTexture(m_letter, tileSet != nullptr ? tileSet->FindTileType(CTileType::PrimaryKey(m_letter)) : nullptr);
	document->SetModifiedFlag(true);
	return true;
}

bool CPaintTexturesAction::Undo()
{
	UndoChildren();
	return Restore();
}

uint32_t CPaintTexturesAction::GetSize() const
{
	// A record counts as three 4-byte words and a child as one: 10 records and 2 children add 4 *
	// 32 = 128 to the fixed part.
	return FixedSize + 4 * (3 * uint32_t(m_records.size()) + GetSubActionCount());
}
