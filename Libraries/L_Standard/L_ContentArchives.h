// The twelve content archives the editor opens, in the order it opens them, each with the loose
// folder whose files stand in for its entries. The document opens them from this list and the
// sample-content builder writes them from it, so the two cannot name different files.
#pragma once

#include <cstdint>

struct V3xContentArchive
{
	const char* archive;
	const char* looseFolder;
};

// Positions in V3X_CONTENT_ARCHIVES.
enum ContentArchiveSlot : uint32_t
{
	ContentMaterials,
	ContentModels,
	ContentMeshes,
	ContentSkeletons,
	ContentWeights,
	ContentEffects,
	ContentTextures,
	ContentTerrainSets,
	ContentUVAs,
	ContentTextureAnimations,
	ContentSoundEffects,
	ContentCloths,
	ContentArchiveCount
};

constexpr V3xContentArchive V3X_CONTENT_ARCHIVES[ContentArchiveCount] = {
	{"Archives\\Materials.V3X", "Archives\\Materials"},
	{"Archives\\Models.V3X", "Archives\\Models"},
	{"Archives\\Meshes.V3X", "Archives\\Meshes"},
	{"Archives\\Skeletons.V3X", "Archives\\Skeletons"},
	{"Archives\\Weights.V3X", "Archives\\Weights"},
	{"Archives\\Effects.V3X", "Archives\\Effects"},
	{"Archives\\Textures.V3X", "Archives\\Textures"},
	{"Archives\\TerrainSets.V3X", "Archives\\TerrainSets"},
	{"Archives\\UVAs.V3X", "Archives\\UVAs"},
	{"Archives\\TextureAnimations.V3X", "Archives\\TextureAnimations"},
	{"Archives\\SoundEffects.V3X", "Archives\\Sound\\SoundEffects"},
	{"Archives\\Cloths.V3X", "Archives\\Cloths"}};
