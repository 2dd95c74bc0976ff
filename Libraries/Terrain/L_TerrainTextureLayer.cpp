/*
 * Keeps a grid of texture cells in one of two forms and maps vertices to those cells. Both forms
 * share Layout for the cell counts and CellAt for the lookup; the direct form then uses m_indices
 * and m_handles in parallel, the paletted form m_slots and a palette it does not own. Creating or
 * reading a layer clears it first, and lookups and edits need a created layer of the matching
 * form. In the direct form a number other than -1 marks a handle that the layer must release.
 */
#include "L_TerrainTextureLayer.h"

#include "L_File.h"
#include "L_TerrainGridIndex.h"
#include "L_TerrainReadError.h"
#include "L_TerrainTexturePalette.h"
#include "L_TextureManager.h"

// Both callers have cleared the layer before this, so a refused cell size leaves it empty.
bool L_TerrainTextureLayer::Layout(const L_TerrainExtent& extent, uint32_t cellWidth, uint32_t cellHeight, uint8_t kind)
{
	if (cellWidth == 0 || cellHeight == 0)
		return false;
	m_kind = kind;
	m_cellWidth = cellWidth;
	m_cellHeight = cellHeight;
	m_inverseCellWidth = 1.0f / float(cellWidth);
	m_inverseCellHeight = 1.0f / float(cellHeight);
	m_extent = extent;
	m_columns = TerrainCellsOver(extent.columns, cellWidth);
	m_rows = TerrainCellsOver(extent.rows, cellHeight);
	// A layer always has a cell, also over a grid of no cells.
	if (m_columns == 0)
		m_columns = 1;
	// CellAt relies on counts of at least 1: with 0, its limit of count - 1 would wrap round to
	// the largest u32.
	if (m_rows == 0)
		m_rows = 1;
	return true;
}

bool L_TerrainTextureLayer::CreateDirect(const L_TerrainExtent& extent, uint32_t cellWidth, uint32_t cellHeight, uint8_t kind)
{
	ClearDirect();
	if (!Layout(extent, cellWidth, cellHeight, kind))
		return false;
	m_indices.assign(size_t(m_columns) * m_rows, -1);
	m_handles.assign(size_t(m_columns) * m_rows, nullptr);
	return true;
}

bool L_TerrainTextureLayer::CreatePaletted(const L_TerrainExtent& extent, L_TerrainTexturePalette* palette,
	uint32_t cellWidth, uint32_t cellHeight, uint8_t kind)
{
	ClearPaletted();
	if (!Layout(extent, cellWidth, cellHeight, kind))
		return false;
	m_paletted = true;
	m_palette = palette;
	// Every cell starts without a texture. The palette is kept as a bare pointer, so it must
	// outlive its use by this layer.
	m_slots.assign(size_t(m_columns) * m_rows, L_TerrainTexturePalette::NoSlot);
	return true;
}

void L_TerrainTextureLayer::ClearDirect()
{
	// A handle stored by SetTextureObject has the number -1 and is passed over here, as the layer
	// does not own it. This must run before ResetFields drops both arrays.
	for (size_t i = 0; i < m_indices.size(); ++i)
		if (m_indices[i] != -1 && m_handles[i] != nullptr)
			L_TextureManager::ReleaseTexture(m_handles[i]);
	ResetFields();
}

// Slots hold no handles, so there is nothing to release.
void L_TerrainTextureLayer::ClearPaletted()
{
	ResetFields();
}

void L_TerrainTextureLayer::ResetFields()
{
	m_flag = 1;
	m_kind = 0;
	m_paletted = false;
	m_palette = nullptr;
	m_cellWidth = m_cellHeight = 0;
	m_inverseCellWidth = m_inverseCellHeight = 0.0f;
	m_columns = m_rows = 0;
	m_extent = {};
	// Swapping with an empty temporary frees the storage, which clear() would keep.
	std::vector<int32_t>().swap(m_indices);
	std::vector<HLTEXTURE>().swap(m_handles);
	std::vector<uint8_t>().swap(m_slots);
}

uint32_t L_TerrainTextureLayer::CellAt(uint32_t x, uint32_t y) const
{
	// With cells 4 x 4 and 8 columns, vertex (9, 5) gives 2.25 and 1.25, so column 2, row 1 and
	// cell 2 + 1 * 8 = 10. Vertex x = 32 on the far edge gives 8 and is clamped to column 7.
	const uint32_t column = TerrainClampIndex(TerrainGridIndex(float(x) * m_inverseCellWidth), m_columns - 1);
	const uint32_t row = TerrainClampIndex(TerrainGridIndex(float(y) * m_inverseCellHeight), m_rows - 1);
	return column + row * m_columns;
}

HLTEXTURE L_TerrainTextureLayer::SamplePaletted(uint32_t x, uint32_t y) const
{
	return m_palette != nullptr ? m_palette->GetTexture(m_slots[CellAt(x, y)]) : nullptr;
}

int32_t L_TerrainTextureLayer::GetPalettedIndex(uint32_t x, uint32_t y) const
{
	return m_palette != nullptr ? m_palette->GetIndex(m_slots[CellAt(x, y)]) : -1;
}

bool L_TerrainTextureLayer::SetTexture(uint32_t x, uint32_t y, int32_t textureIndex)
{
	const uint32_t cell = CellAt(x, y);
	if (m_indices[cell] == textureIndex)
		return false;
	// The old handle goes back before it is overwritten, and only if it was fetched by number.
	if (m_indices[cell] != -1 && m_handles[cell] != nullptr)
		L_TextureManager::ReleaseTexture(m_handles[cell]);
	m_handles[cell] = textureIndex != -1 ? L_TextureManager::GetTexture(uint32_t(textureIndex)) : nullptr;
	m_indices[cell] = textureIndex;
	return true;
}

bool L_TerrainTextureLayer::SetTextureObject(uint32_t x, uint32_t y, HLTEXTURE handle)
{
	const uint32_t cell = CellAt(x, y);
	if (m_indices[cell] != -1 && m_handles[cell] != nullptr)
		L_TextureManager::ReleaseTexture(m_handles[cell]);
	// The -1 leaves the handle with the caller. It also means that WriteDirect, which saves
	// numbers only, records this cell as having no texture.
	m_indices[cell] = -1;
	m_handles[cell] = handle;
	return true;
}

bool L_TerrainTextureLayer::SetPaletteTexture(uint32_t x, uint32_t y, int32_t textureIndex)
{
	// The palette is searched, never extended: a texture it does not hold turns the cell into
	// NoSlot.
	return StoreSlot(x, y, m_palette != nullptr ? m_palette->FindIndex(textureIndex) : L_TerrainTexturePalette::NoSlot);
}

bool L_TerrainTextureLayer::SetPaletteTextureObject(uint32_t x, uint32_t y, HLTEXTURE handle)
{
	// The palette compares cached handles, so a texture is found only once GetTexture has fetched
	// it for its slot.
	return StoreSlot(x, y, m_palette != nullptr ? m_palette->FindTexture(handle) : L_TerrainTexturePalette::NoSlot);
}

bool L_TerrainTextureLayer::StoreSlot(uint32_t x, uint32_t y, uint8_t slot)
{
	// Slots are compared, not textures, so moving to another slot counts as a change even if both
	// name the same texture.
	uint8_t& cell = m_slots[CellAt(x, y)];
	if (cell == slot)
		return false;
	cell = slot;
	return true;
}

// Records.

bool L_TerrainTextureLayer::ReadCellCount(L_File& file, uint64_t size) const
{
	return TerrainFileHolds(file, uint64_t(m_columns) * m_rows, size);
}

bool L_TerrainTextureLayer::WriteDirect(L_File& file) const
{
	return file.WriteU32(DirectVersion) && file.WriteU32(m_cellWidth) && file.WriteU32(m_cellHeight) &&
		file.Write(&m_kind, 1, 1) && file.Write(&m_flag, 1, 1) &&
		file.Write(m_indices.data(), sizeof(int32_t), m_indices.size());
}

bool L_TerrainTextureLayer::ReadDirect(L_File& file, const L_TerrainExtent& extent)
{
	ClearDirect();
	uint32_t version = 0, components = 0, cellWidth = 0, cellHeight = 0;
	uint8_t kind = 0, flag = 1;
	if (!file.ReadU32(version))
		return false;
	if (version < 100 || version > DirectVersion)
		return RefuseTerrainRecord(TerrainLoadVersionError);
	// Versions 100 and 101 carry a component count here for the coordinate block at their end;
	// version 102 has neither.
	if (version <= 101 && !file.ReadU32(components))
		return false;
	if (!file.ReadU32(cellWidth) || !file.ReadU32(cellHeight) || !ReadTerrainByte(file, kind))
		return false;
	// The cell count comes from the file: it must fit what remains before anything is made.
	if (cellWidth == 0 || cellHeight == 0 ||
		!TerrainFileHolds(file, uint64_t(TerrainCellsOver(extent.columns, cellWidth)) * TerrainCellsOver(extent.rows, cellHeight), sizeof(int32_t)))
		return false;
	if (!CreateDirect(extent, cellWidth, cellHeight, kind))
		return false;
	// Version 100 has no flag byte and keeps the 1 set above.
	if (version >= 101 && !ReadTerrainByte(file, flag))
		return false;
	m_flag = flag;
	// Checked again with the layer's own counts, because Layout raises a count of 0 to 1 and the
	// layer may then need more than the first check covered.
	if (!ReadCellCount(file, sizeof(int32_t)) || !file.Read(m_indices.data(), sizeof(int32_t), m_indices.size()))
		return false;
	// Handles are fetched once all numbers are in; after a failed read they are still null, so
	// clearing releases nothing.
	for (size_t i = 0; i < m_indices.size(); ++i)
		if (m_indices[i] != -1)
			m_handles[i] = L_TextureManager::GetTexture(uint32_t(m_indices[i]));
	if (version <= 101)
	{
		// The old per-cell coordinate block is skipped; it must still be there.
		if (!TerrainFileHoldsItems(file, cellWidth + 1ull, cellHeight + 1ull, components, sizeof(float)))
			return false;
		// For cells of 4 x 4 with 2 components this is 5 * 5 * 2 = 50 floats, so 200 bytes are
		// skipped.
		const uint64_t floats = (cellWidth + 1ull) * (cellHeight + 1ull) * components;
		if (!file.Skip(int64_t(floats * sizeof(float))))
			return false;
	}
	return true;
}

// The palette itself is not part of this record; ReadPaletted is handed one by its caller.
bool L_TerrainTextureLayer::WritePaletted(L_File& file) const
{
	return file.WriteU32(PalettedVersion) && file.WriteU32(m_cellWidth) && file.WriteU32(m_cellHeight) &&
		file.Write(&m_kind, 1, 1) && file.Write(&m_flag, 1, 1) && file.Write(m_slots.data(), 1, m_slots.size());
}

bool L_TerrainTextureLayer::ReadPaletted(L_File& file, const L_TerrainExtent& extent, L_TerrainTexturePalette* palette)
{
	ClearPaletted();
	uint32_t version = 0, cellWidth = 0, cellHeight = 0;
	uint8_t kind = 0, flag = 1;
	if (!file.ReadU32(version))
		return false;
	if (version != PalettedVersion)
		return RefuseTerrainRecord(TerrainLoadVersionError);
	if (!file.ReadU32(cellWidth) || !file.ReadU32(cellHeight) || !ReadTerrainByte(file, kind))
		return false;
	if (cellWidth == 0 || cellHeight == 0 ||
		!TerrainFileHolds(file, uint64_t(TerrainCellsOver(extent.columns, cellWidth)) * TerrainCellsOver(extent.rows, cellHeight), 1))
		return false;
	if (!CreatePaletted(extent, palette, cellWidth, cellHeight, kind) || !ReadTerrainByte(file, flag))
		return false;
	// Set after CreatePaletted, which resets the flag to 1.
	m_flag = flag;
	// Any byte is a valid slot, as the palette has 256, so the values need no range check.
	return ReadCellCount(file, 1) && file.Read(m_slots.data(), 1, m_slots.size());
}
