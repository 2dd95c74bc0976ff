/*
 * Ties a patch to its place in a block and to the textures of the tiles it lies in. Init copies
 * those handles from the lake's layers, so they are as old as the last Init; Compare and
 * HasSameTextures work on the copies alone.
 */
#include "L_LakePatch.h"

#include "L_Lake.h"
#include "L_LakeBlock.h"

void L_LakePatch::Init(L_LakeBlock* owner, uint32_t firstColumn, uint32_t firstRow)
{
	// Block, column and row must be set before the loop below, where FirstColumn and FirstRow read
	// them.
	block = owner;
	column = firstColumn;
	row = firstRow;
	dry = 0;
	delete[] textures;
	const L_Lake& lake = *owner->lake;
	textureCount = lake.GetPerTileLayerCount();
	textures = textureCount != 0 ? new HLTEXTURE[textureCount] : nullptr;
	uint32_t n = 0;
	for (uint32_t layer = 0; layer < lake.GetLayerCount() && n < textureCount; ++layer)
		if (lake.GetLayer(layer).IsPerTile())
			textures[n++] = lake.GetLayer(layer).GetTileTexture(FirstColumn(), FirstRow());
}

uint32_t L_LakePatch::FirstColumn() const
{
	return block->x0 + column;
}

uint32_t L_LakePatch::FirstRow() const
{
	return block->y0 + row;
}

bool L_LakePatch::HasSameTextures(const L_LakePatch& other) const
{
	for (uint32_t n = 0; n < textureCount && n < other.textureCount; ++n)
		if (textures[n] != other.textures[n])
			return false;
	return true;
}

int L_LakePatch::Compare(const void* a, const void* b)
{
	const L_LakePatch& first = *static_cast<const L_LakePatch*>(a);
	const L_LakePatch& second = *static_cast<const L_LakePatch*>(b);
	const uint32_t count = first.textureCount < second.textureCount ? first.textureCount : second.textureCount;
	if (count == 0)
		return 0;
	// Handles (5, 7) against (3, 4) give 1 and the reverse gives -1. (5, 3) against (3, 5) gives
	// -1 both ways, and (5, 7) against (5, 4) gives 0, so 0 does not prove equal textures.
	bool allHigher = true, allDiffer = true;
	for (uint32_t n = 0; n < count; ++n)
	{
		const uintptr_t x = reinterpret_cast<uintptr_t>(first.textures[n]);
		const uintptr_t y = reinterpret_cast<uintptr_t>(second.textures[n]);
		allHigher = allHigher && x > y;
		allDiffer = allDiffer && x != y;
	}
	// The sort asks "after" as compare > 0 and "differ" as compare != 0; a negative answer
	// both ways keeps two patches apart without ordering them.
	if (allHigher)
		return 1;
	return allDiffer ? -1 : 0;
}
