// One texture layer of a lake: values per layer vertex over one tile, repeated on every tile
// of the lake's grid, and a texture per tile. A uniform layer shows the same texture on every
// tile; the others are per-tile layers, whose tile sizes decide the lake's patch size.
#pragma once

#include "L_ResourcePool.h"

#include <cstddef>
#include <cstdint>

class L_File;
class L_Lake;

class L_LakeLayer
{
public:
	// Kinds outside 1 to 4, tiles of 0 cells or above this many are refused.
	static constexpr uint32_t MaxTileCells = 4096;
	static constexpr uint32_t RecordVersion = 102; // written; 100 to 102 are read

	L_LakeLayer() = default;
	~L_LakeLayer() { Kill(); }
	L_LakeLayer(const L_LakeLayer&) = delete;
	L_LakeLayer& operator=(const L_LakeLayer&) = delete;

	static bool IsValidKind(uint32_t kind) { return kind >= 1 && kind <= 4; }
	static bool IsValidTileSize(uint32_t cells) { return cells >= 1 && cells <= MaxTileCells; }

	// Life: the tiles over a lake of cellsX x cellsY cells, every tile without a texture, the
	// values at their defaults. False (and nothing held) for a refused kind or tile size.
	bool Init(L_Lake* owner, uint32_t cellsX, uint32_t cellsY, uint32_t columns, uint32_t rows, uint32_t kind, uint8_t uniformFlag);
	void Kill(); // releases the indexed textures
	void Swap(L_LakeLayer& other); // owners stay

	// Values. A new kind makes new values at their defaults; a refused kind changes nothing.
	bool SetKind(uint32_t kind);
	void FillDefaults();
	void SetValue(uint32_t i, uint32_t j, uint32_t component, float value); // ignored outside
	// The values of layer vertex (i, j), clamped to the tile: a patch that reaches past a tile
	// whose size is not a multiple of the patch size repeats the tile's last row or column.
	const float* GetValues(uint32_t i, uint32_t j) const
	{
		i = i < vertexColumns ? i : vertexColumns - 1;
		j = j < vertexRows ? j : vertexRows - 1;
		return values + (size_t(i) + size_t(j) * vertexColumns) * kind;
	}

	// Textures.
	HLTEXTURE GetTileTexture(uint32_t cellColumn, uint32_t cellRow) const; // of the tile holding the cell
	void SetTextureObject(HLTEXTURE texture); // every tile, not counted as a use

	bool IsPerTile() const { return uniform == 0; }

	// File form. Read refuses an unknown version, a refused kind or tile size and a record
	// longer than what remains of the file before it allocates; each tile's texture index
	// other than -1 takes its texture from the texture table.
	bool Write(L_File& file) const;
	bool Read(L_File& file, L_Lake* owner, uint32_t cellsX, uint32_t cellsY);

	uint8_t enabled = 0;
	uint8_t uniform = 0;
	uint8_t flag = 0;
	L_Lake* lake = nullptr;
	uint32_t kind = 0;
	uint32_t tileColumns = 0, tileRows = 0;
	float inverseTileColumns = 0.0f, inverseTileRows = 0.0f;
	uint32_t vertexColumns = 0, vertexRows = 0;
	uint32_t tilesAcross = 0, tilesDown = 0;
	int32_t* textureIndices = nullptr; // -1 for none
	HLTEXTURE* textures = nullptr;
	float* values = nullptr; // kind floats per layer vertex, vertex (i, j) at i + j x vertexColumns
};
