/*
 * Keeps three arrays in step with the layer's counts: a texture index and a texture for each tile,
 * and the float values of one tile's vertices. Init and Read both start from Kill, and Read
 * allocates through Init once the record's header has passed its checks. An index other than -1
 * marks a texture taken from L_TextureManager, which Kill or SetTextureObject must give back. An
 * index of -1 marks a tile with no texture or with one the layer does not count as its own.
 */
#include "L_LakeLayer.h"

#include "L_File.h"
#include "L_LakeDesc.h"
#include "L_TextureManager.h"

#include <algorithm>
#include <utility>

bool L_LakeLayer::Init(L_Lake* owner, uint32_t cellsX, uint32_t cellsY, uint32_t columns, uint32_t rows, uint32_t newKind, uint8_t uniformFlag)
{
	// Must come before the counts change, because Kill walks the old arrays by the old tile
	// counts. It also means that a refused Init leaves the layer empty.
	Kill();
	if (!IsValidKind(newKind) || !IsValidTileSize(columns) || !IsValidTileSize(rows))
		return false;
	lake = owner;
	enabled = 1;
	uniform = uniformFlag;
	tileColumns = columns;
	tileRows = rows;
	inverseTileColumns = 1.0f / float(columns);
	inverseTileRows = 1.0f / float(rows);
	vertexColumns = columns + 1;
	vertexRows = rows + 1;
	// Rounds up so that a last, partial tile covers the remainder: 10 cells in tiles of 4 give (10
	// + 3) / 4 = 3 tiles.
	tilesAcross = (cellsX + columns - 1) / columns;
	tilesDown = (cellsY + rows - 1) / rows;
	const size_t tiles = size_t(tilesAcross) * tilesDown;
	textureIndices = new int32_t[tiles];
	textures = new HLTEXTURE[tiles];
	for (size_t t = 0; t < tiles; ++t)
	{
		textureIndices[t] = -1;
		textures[t] = nullptr;
	}
	// Kind 0 equals no valid kind, so SetKind cannot return early and does allocate the values. It
	// needs the vertex counts set above.
	kind = 0;
	SetKind(newKind);
	return true;
}

void L_LakeLayer::Kill()
{
	if (textureIndices != nullptr)
	{
		const size_t tiles = size_t(tilesAcross) * tilesDown;
		for (size_t t = 0; t < tiles; ++t)
			if (textureIndices[t] != -1 && textures[t] != nullptr)
				L_TextureManager::ReleaseTexture(textures[t]);
	}
	delete[] textureIndices;
	delete[] textures;
	delete[] values;
	textureIndices = nullptr;
	textures = nullptr;
	values = nullptr;
	enabled = uniform = flag = 0;
	kind = tileColumns = tileRows = vertexColumns = vertexRows = tilesAcross = tilesDown = 0;
	inverseTileColumns = inverseTileRows = 0.0f;
}

// Exchanges the arrays by pointer, so no texture is taken or released and the counts travel with
// the arrays they describe.
void L_LakeLayer::Swap(L_LakeLayer& other)
{
	L_Lake* mine = lake;
	L_Lake* theirs = other.lake;
	std::swap(enabled, other.enabled);
	std::swap(uniform, other.uniform);
	std::swap(flag, other.flag);
	std::swap(kind, other.kind);
	std::swap(tileColumns, other.tileColumns);
	std::swap(tileRows, other.tileRows);
	std::swap(inverseTileColumns, other.inverseTileColumns);
	std::swap(inverseTileRows, other.inverseTileRows);
	std::swap(vertexColumns, other.vertexColumns);
	std::swap(vertexRows, other.vertexRows);
	std::swap(tilesAcross, other.tilesAcross);
	std::swap(tilesDown, other.tilesDown);
	std::swap(textureIndices, other.textureIndices);
	std::swap(textures, other.textures);
	std::swap(values, other.values);
	lake = mine;
	other.lake = theirs;
}

bool L_LakeLayer::SetKind(uint32_t newKind)
{
	if (!IsValidKind(newKind) || vertexColumns == 0)
		return false;
	// Keeps the present values, edits included; only a real change of kind resets them.
	if (newKind == kind)
		return true;
	delete[] values;
	kind = newKind;
	values = new float[size_t(vertexColumns) * vertexRows * kind];
	FillDefaults();
	return true;
}

void L_LakeLayer::FillDefaults()
{
	for (uint32_t j = 0; j < vertexRows; ++j)
		for (uint32_t i = 0; i < vertexColumns; ++i)
		{
			float* v = values + (size_t(i) + size_t(j) * vertexColumns) * kind;
			for (uint32_t c = 0; c < kind; ++c)
				v[c] = 0.0f;
			// Kinds 1 and 2 ramp from 0 to 1 along the columns; kinds 3 and 4 stay at 0.
			if (kind == 1 || kind == 2)
				v[0] = ClampLakeValue(float(i) / float(tileColumns), 0.0f, 1.0f);
			// Falls as j grows: with 4 tile rows, j = 0 gives 1, j = 1 gives 0.75 and j = 4 gives
			// 0.
			if (kind == 2)
				v[1] = ClampLakeValue(1.0f - float(j) / float(tileRows), 0.0f, 1.0f);
		}
}

void L_LakeLayer::SetValue(uint32_t i, uint32_t j, uint32_t component, float value)
{
	if (values == nullptr || i >= vertexColumns || j >= vertexRows || component >= kind)
		return;
	values[(size_t(i) + size_t(j) * vertexColumns) * kind + component] = value;
}

HLTEXTURE L_LakeLayer::GetTileTexture(uint32_t cellColumn, uint32_t cellRow) const
{
	if (textures == nullptr || tilesAcross == 0 || tilesDown == 0)
		return nullptr;
	// Cells past the grid take the last tile: with 3 tiles of 4 columns, cell 13 gives 13 / 4 = 3,
	// clamped to 2.
	const uint32_t tx = std::min(tilesAcross - 1, cellColumn / tileColumns);
	const uint32_t ty = std::min(tilesDown - 1, cellRow / tileRows);
	return textures[tx + size_t(ty) * tilesAcross];
}

void L_LakeLayer::SetTextureObject(HLTEXTURE texture)
{
	if (textures == nullptr)
		return;
	const size_t tiles = size_t(tilesAcross) * tilesDown;
	for (size_t t = 0; t < tiles; ++t)
	{
		if (textureIndices[t] != -1 && textures[t] != nullptr)
			L_TextureManager::ReleaseTexture(textures[t]);
		// With -1 here, neither Kill nor a later call releases the new texture, which was not
		// taken from the manager.
		textureIndices[t] = -1;
		textures[t] = texture;
	}
}

// File form

bool L_LakeLayer::Write(L_File& file) const
{
	const size_t tiles = size_t(tilesAcross) * tilesDown;
	const size_t valueCount = size_t(vertexColumns) * vertexRows * kind;
	return file.WriteU32(RecordVersion) && file.WriteU32(kind) && file.WriteU32(tileColumns) && file.WriteU32(tileRows) &&
		file.Write(&uniform, 1, 1) && file.Write(&flag, 1, 1) && file.Write(&enabled, 1, 1) &&
		file.Write(textureIndices, 4, tiles) && file.Write(values, 4, valueCount);
}

bool L_LakeLayer::Read(L_File& file, L_Lake* owner, uint32_t cellsX, uint32_t cellsY)
{
	Kill();
	uint32_t version = 0, newKind = 0, columns = 0, rows = 0;
	uint8_t uniformFlag = 0;
	if (!file.ReadU32(version) || version < 100 || version > RecordVersion || !file.ReadU32(newKind) ||
		!file.ReadU32(columns) || !file.ReadU32(rows) || !file.Read(&uniformFlag, 1, 1))
		return false;
	if (!IsValidKind(newKind) || !IsValidTileSize(columns) || !IsValidTileSize(rows))
		return false;
	// Everything the record still holds must be in the file before anything is allocated.
	const uint64_t tiles = uint64_t((cellsX + columns - 1) / columns) * ((cellsY + rows - 1) / rows);
	const uint64_t valueCount = uint64_t(columns + 1) * (rows + 1) * newKind;
	// Version 100 has neither byte, 101 adds enabled, and 102 also puts flag before it.
	const uint64_t flagBytes = version == 102 ? 2 : (version == 101 ? 1 : 0);
	uint64_t remaining = 0;
	// For version 102, 8 x 8 cells, 4 x 4 tiles and kind 2 there are 4 tiles and 5 x 5 x 2 = 50
	// values, so 2 + 16 + 200 = 218 bytes must remain.
	if (!file.GetRemaining(remaining) || remaining < flagBytes + tiles * 4 + valueCount * 4)
		return false;
	if (!Init(owner, cellsX, cellsY, columns, rows, newKind, uniformFlag))
		return false;
	// These bytes are read after Init because Init clears flag and sets enabled to 1, the values
	// an older record keeps.
	if (version == 102 && !file.Read(&flag, 1, 1))
		return false;
	if (version >= 101 && !file.Read(&enabled, 1, 1))
		return false;
	if (!file.Read(textureIndices, 4, size_t(tiles)) || !file.Read(values, 4, size_t(valueCount)))
		return false;
	for (size_t t = 0; t < tiles; ++t)
		if (textureIndices[t] != -1)
			textures[t] = L_TextureManager::GetTexture(uint32_t(textureIndices[t]));
	return true;
}
