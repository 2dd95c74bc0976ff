// A square of P x P cells of a lake, the unit of culling and drawing. It lies inside one tile
// of every per-tile layer and remembers those tiles' textures, by which the visible list is
// sorted so that patches with equal textures share a draw call.
#pragma once

#include "L_ResourcePool.h"

#include <cstdint>

class L_LakeBlock;

class L_LakePatch
{
public:
	L_LakePatch() = default;
	~L_LakePatch() { delete[] textures; }
	L_LakePatch(const L_LakePatch&) = delete;
	L_LakePatch& operator=(const L_LakePatch&) = delete;

	// The patch whose first cell is (column, row) inside the block.
	void Init(L_LakeBlock* owner, uint32_t column, uint32_t row);

	uint32_t FirstColumn() const; // first cell in the lake
	uint32_t FirstRow() const;
	bool HasSameTextures(const L_LakePatch& other) const;

	// The visible list's order (an L_ListCompareFunction over patches): after when every
	// texture handle is higher, before when every one is lower, apart when every pair differs
	// otherwise; without per-tile layers no patch is ordered against another.
	static int Compare(const void* a, const void* b);

	HLTEXTURE* textures = nullptr; // one per per-tile layer, in layer order
	uint32_t textureCount = 0;
	uint32_t column = 0, row = 0; // first cell inside the block
	L_LakeBlock* block = nullptr;
	uint8_t dry = 0; // no wet cell inside the lake
};
