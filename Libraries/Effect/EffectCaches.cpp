/*
 * Keeps one cache for each of the three kinds of effect resource and forwards every public
 * function to the matching one. A cache is built inside its accessor on the first call, with the
 * reset function for its kind, and that same object serves later calls. A resource loads only once
 * its cache has both a slot table over an archive and a pool of objects.
 */
#include "EffectCaches.h"

#include "EffectPoolSizes.h"
#include "L_EffectCache.h"
#include "L_EffectDefinition.h"
#include "L_TextureAnimation.h"
#include "L_UVAnimation.h"

namespace
{
void ResetDefinition(L_EffectDefinition& definition)
{
	definition.Reset();
}

// Reset keeps the texture that reading bound, so it goes back first.
void ResetUVAnimation(L_UVAnimation& animation)
{
	animation.ReleaseTexture();
	animation.Reset();
}

void ResetTextureAnimation(L_TextureAnimation& animation)
{
	animation.Clear();
}

L_EffectCache<L_EffectDefinition>& Definitions()
{
	static L_EffectCache<L_EffectDefinition> cache(ResetDefinition);
	return cache;
}

L_EffectCache<L_UVAnimation>& UVAnimations()
{
	static L_EffectCache<L_UVAnimation> cache(ResetUVAnimation);
	return cache;
}

L_EffectCache<L_TextureAnimation>& TextureAnimations()
{
	static L_EffectCache<L_TextureAnimation> cache(ResetTextureAnimation);
	return cache;
}

// The braces fill EffectCacheCounts by position, so this order must follow its fields; free and
// used have the same type, and swapping them would still compile. Those two describe the whole
// pool, whatever the index.
template <typename T>
EffectCacheCounts CountsOf(const L_EffectCache<T>& cache, uint32_t index)
{
	return {cache.GetReferences(index), cache.GetSlotNode(index) != nullptr, cache.GetFreeCount(), cache.GetUsedCount()};
}
}

// With an entryCount of 3, rows 0 to 2 can be acquired and row 3 gives null. Entries are read at
// acquire time, so the archive must outlive the table.
void SetEffectDefinitionTable(uint32_t entryCount, L_ArchiveStreamSource* archive)
{
	Definitions().SetTable(entryCount, archive);
}

void SetUVAnimationTable(uint32_t entryCount, L_ArchiveStreamSource* archive)
{
	UVAnimations().SetTable(entryCount, archive);
}

void SetTextureAnimationTable(uint32_t entryCount, L_ArchiveStreamSource* archive)
{
	TextureAnimations().SetTable(entryCount, archive);
}

void FreeEffectDefinitionTable()
{
	Definitions().FreeTable();
}

void FreeUVAnimationTable()
{
	UVAnimations().FreeTable();
}

void FreeTextureAnimationTable()
{
	TextureAnimations().FreeTable();
}

void InitEffectDefinitionPool()
{
	Definitions().InitPool(EffectPoolSizes::definitions);
}

void InitUVAnimationPool()
{
	UVAnimations().InitPool(EffectPoolSizes::uvAnimations);
}

void InitTextureAnimationPool()
{
	TextureAnimations().InitPool(EffectPoolSizes::textureAnimations);
}

void FreeEffectDefinitionPool()
{
	Definitions().FreePool();
}

// Animations still in use go through ResetUVAnimation here, so what ReleaseTexture needs must
// still be up.
void FreeUVAnimationPool()
{
	UVAnimations().FreePool();
}

void FreeTextureAnimationPool()
{
	TextureAnimations().FreePool();
}

L_PointerListNode* AcquireEffectDefinition(uint32_t index)
{
	return Definitions().Acquire(index);
}

L_PointerListNode* AcquireUVAnimation(uint32_t index)
{
	return UVAnimations().Acquire(index);
}

L_PointerListNode* AcquireTextureAnimation(uint32_t index)
{
	return TextureAnimations().Acquire(index);
}

// Having no slot, a blank goes back through its node, not by index.
L_PointerListNode* AcquireBlankEffectDefinition()
{
	return Definitions().AcquireBlank();
}

void ReleaseEffectDefinitionNode(L_PointerListNode* node)
{
	Definitions().Release(node);
}

void ReleaseEffectDefinition(uint32_t index)
{
	Definitions().ReleaseIndex(index);
}

void ReleaseUVAnimation(L_PointerListNode* node)
{
	UVAnimations().Release(node);
}

void ReleaseTextureAnimation(L_PointerListNode* node)
{
	TextureAnimations().Release(node);
}

// After two acquires of one row and one release, references is 1 and loaded is still true.
EffectCacheCounts GetEffectDefinitionCounts(uint32_t index)
{
	return CountsOf(Definitions(), index);
}

EffectCacheCounts GetUVAnimationCounts(uint32_t index)
{
	return CountsOf(UVAnimations(), index);
}

EffectCacheCounts GetTextureAnimationCounts(uint32_t index)
{
	return CountsOf(TextureAnimations(), index);
}
