// The engine's terrain and lake pools as the view starts them for a document, for the tests that
// open and make worlds in one (the terrain sets come from the document's own archive), and their
// end with the database and the archives once the document is gone.
#pragma once

#include "CWedDoc.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_LakeManager.h"
#include "L_ResourceDatabase.h"
#include "L_TerrainManager.h"

inline bool StartTerrainAndLakes(const CWedDoc& document)
{
	L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
	archives[L_TerrainManager::ArchiveCount - 1] =
		L_ArchiveRegistry::Instance().GetArchive(document.GetArchiveNode(ContentTerrainSets));
	return L_TerrainManager::Init(archives) && L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr);
}

inline void StopTerrainAndLakes()
{
	L_LakeManager::Kill();
	L_TerrainManager::Kill();
	GetResourceDatabase().Clear();
	L_ArchiveRegistry::Instance().Clear();
}
