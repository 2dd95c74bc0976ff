// The built content handed to the effect runtime as the document and the view hand it over: the
// texture and material tables, the effect model system over the model archives, the three slot
// tables, then the pools. Close takes them down in the reverse order.
#pragma once

#include "ContentTables.h"
#include "ContentTree.h"
#include "EffectCaches.h"
#include "EffectModelPool.h"
#include "EffectPools.h"
#include "L_Archive.h"
#include "L_MaterialLibrary.h"
#include "L_TextureManager.h"

// False when the effect model system does not start; CloseEffectContent is safe either way.
inline bool OpenEffectContent(ContentTree& tree)
{
	L_TextureManager::InitTextureTable(ContentIdLimit("Textures"), tree.GetArchive("Textures"));
	L_MaterialLibrary::InitMaterialTable(ContentIdLimit("Materials"), tree.GetArchive("Materials"), false);
	L_ArchiveStreamSource* archives[L_ModelSystem::ArchiveSlotCount] = {};
	archives[L_ModelSystem::ArchiveModels] = tree.GetArchive("Models");
	archives[L_ModelSystem::ArchiveSkeletons] = tree.GetArchive("Skeletons");
	archives[L_ModelSystem::ArchiveMeshes] = tree.GetArchive("Meshes");
	archives[L_ModelSystem::ArchiveWeights] = tree.GetArchive("Weights");
	archives[L_ModelSystem::ArchiveTextures] = tree.GetArchive("Textures");
	archives[L_ModelSystem::ArchiveMaterials] = tree.GetArchive("Materials");
	if (!InitEffectModelSystem(archives, &L_ModelSystem::EffectRuntimeParams, false))
		return false;
	SetEffectDefinitionTable(ContentIdLimit("Effects"), tree.GetArchive("Effects"));
	SetUVAnimationTable(ContentIdLimit("UVAs"), tree.GetArchive("UVAs"));
	SetTextureAnimationTable(ContentIdLimit("TextureAnimations"), tree.GetArchive("TextureAnimations"));
	InitEffectPools();
	return true;
}

inline void CloseEffectContent()
{
	FreeEffectPools();
	FreeEffectDefinitionTable();
	FreeUVAnimationTable();
	FreeTextureAnimationTable();
	EffectModelSystem().Reset();
	L_MaterialLibrary::FreeMaterialTable();
	L_TextureManager::FreeTextureTable();
}
