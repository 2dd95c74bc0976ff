// The three shared caches of effect resources: effect definitions (Effects archive), UV
// animations (UVAs) and texture animations (TextureAnimations), each keyed by the resource's row
// in its database table, which is also its entry in the archive. Acquires return the node that
// the holder keeps (its value is the object) or null, reporting nothing; each acquire is matched
// by one release of the node.
#pragma once

#include <cstdint>

class L_ArchiveStreamSource;
class L_EffectDefinition;
class L_TextureAnimation;
class L_UVAnimation;
struct L_PointerListNode;

// Slot tables: entryCount empty slots over the archive (not owned); 0 leaves no table.
void SetEffectDefinitionTable(uint32_t entryCount, L_ArchiveStreamSource* archive);
void SetUVAnimationTable(uint32_t entryCount, L_ArchiveStreamSource* archive);
void SetTextureAnimationTable(uint32_t entryCount, L_ArchiveStreamSource* archive);
void FreeEffectDefinitionTable();
void FreeUVAnimationTable();
void FreeTextureAnimationTable();

// Pools of the cached objects, (re)built empty; rebuilding or freeing one resets every object
// still in use and empties its slots.
void InitEffectDefinitionPool();
void InitUVAnimationPool();
void InitTextureAnimationPool();
void FreeEffectDefinitionPool();
void FreeUVAnimationPool();
void FreeTextureAnimationPool();

// Loaded on first use, shared after; null past the table, without an archive, with the pool
// exhausted or when the entry fails to read (the next acquire reads it again).
L_PointerListNode* AcquireEffectDefinition(uint32_t index);
L_PointerListNode* AcquireUVAnimation(uint32_t index);
L_PointerListNode* AcquireTextureAnimation(uint32_t index);
// An empty definition of no archive entry (index -1), reset at its first release.
L_PointerListNode* AcquireBlankEffectDefinition();

// One reference less; the last one resets the object and gives it back to its pool. Null nodes
// and nodes that hold no object of the cache do nothing.
void ReleaseEffectDefinitionNode(L_PointerListNode* node);
void ReleaseEffectDefinition(uint32_t index);
void ReleaseUVAnimation(L_PointerListNode* node);
void ReleaseTextureAnimation(L_PointerListNode* node);

// What tests and tools read of the caches.
struct EffectCacheCounts
{
	uint32_t references; // of the index's slot
	bool loaded; // the slot holds a node
	uint32_t free, used; // objects of the pool
};
EffectCacheCounts GetEffectDefinitionCounts(uint32_t index);
EffectCacheCounts GetUVAnimationCounts(uint32_t index);
EffectCacheCounts GetTextureAnimationCounts(uint32_t index);
