// One texture layer of the terrain: a grid of cells laid over the vertex grid, each naming the
// texture a material stage shows there. Direct layers keep a texture number and a handle per
// cell; paletted layers keep one palette slot per cell. The setters say whether the cell
// changed, so the terrain refreshes the tile under it.
#pragma once

#include "L_ResourcePool.h"
#include "L_TerrainExtent.h"

#include <cstdint>
#include <vector>

class L_File;
class L_TerrainTexturePalette;

class L_TerrainTextureLayer
{
public:
	static constexpr uint32_t DirectVersion = 102;
	static constexpr uint32_t PalettedVersion = 100;

	L_TerrainTextureLayer() = default;
	~L_TerrainTextureLayer() { Clear(); }
	L_TerrainTextureLayer(const L_TerrainTextureLayer&) = delete;
	L_TerrainTextureLayer& operator=(const L_TerrainTextureLayer&) = delete;

	// Life cycle. Creation fails for a cell size of 0.
	bool CreateDirect(const L_TerrainExtent& extent, uint32_t cellWidth, uint32_t cellHeight, uint8_t kind);
	bool CreatePaletted(const L_TerrainExtent& extent, L_TerrainTexturePalette* palette, uint32_t cellWidth,
		uint32_t cellHeight, uint8_t kind);
	void ClearDirect(); // releases the handles held by number
	void ClearPaletted();
	void Clear() { m_paletted ? ClearPaletted() : ClearDirect(); }

	// Lookups at vertex (x, y); the cell is clamped to the layer.
	uint32_t CellAt(uint32_t x, uint32_t y) const;
	HLTEXTURE SampleDirect(uint32_t x, uint32_t y) const { return m_handles[CellAt(x, y)]; }
	HLTEXTURE SamplePaletted(uint32_t x, uint32_t y) const;
	int32_t GetDirectIndex(uint32_t x, uint32_t y) const { return m_indices[CellAt(x, y)]; }
	int32_t GetPalettedIndex(uint32_t x, uint32_t y) const;

	// Edits; true when the cell changed (the tile under it must be refreshed).
	bool SetTexture(uint32_t x, uint32_t y, int32_t textureIndex);
	bool SetTextureObject(uint32_t x, uint32_t y, HLTEXTURE handle);
	bool SetPaletteTexture(uint32_t x, uint32_t y, int32_t textureIndex);
	bool SetPaletteTextureObject(uint32_t x, uint32_t y, HLTEXTURE handle);

	// Records: direct as version 102 (reads 100 to 102), paletted as version 100.
	bool WriteDirect(L_File& file) const;
	bool ReadDirect(L_File& file, const L_TerrainExtent& extent);
	bool WritePaletted(L_File& file) const;
	bool ReadPaletted(L_File& file, const L_TerrainExtent& extent, L_TerrainTexturePalette* palette);

	uint32_t GetCellWidth() const { return m_cellWidth; }
	uint32_t GetCellHeight() const { return m_cellHeight; }
	uint32_t GetColumns() const { return m_columns; }
	uint32_t GetRows() const { return m_rows; }
	uint8_t GetKind() const { return m_kind; }
	uint8_t GetFlag() const { return m_flag; }
	bool IsPaletted() const { return m_paletted; }

private:
	void ResetFields();
	bool StoreSlot(uint32_t x, uint32_t y, uint8_t slot);
	bool Layout(const L_TerrainExtent& extent, uint32_t cellWidth, uint32_t cellHeight, uint8_t kind);
	bool ReadCellCount(L_File& file, uint64_t size) const;

	uint8_t m_flag = 1; // 1 when created; kept in the record
	uint8_t m_kind = 0;
	bool m_paletted = false;
	L_TerrainTexturePalette* m_palette = nullptr;
	uint32_t m_cellWidth = 0, m_cellHeight = 0;
	float m_inverseCellWidth = 0.0f, m_inverseCellHeight = 0.0f;
	uint32_t m_columns = 0, m_rows = 0;
	L_TerrainExtent m_extent;
	std::vector<int32_t> m_indices; // direct: texture number per cell, -1 none
	std::vector<HLTEXTURE> m_handles; // direct: handle per cell
	std::vector<uint8_t> m_slots; // paletted: palette slot per cell, 255 none
};
