/*
 * Lends out one static terrain by moving its pointer between a free list and a used list. The
 * handle a caller gets is the terrain's node in the used list. Until Init has filled the free
 * list, both ways of taking a terrain return null.
 */
#include "L_TerrainManager.h"

#include "L_Terrain.h"

namespace
{
struct TerrainPool
{
	L_PointerList freeList{1, 0};
	L_PointerList usedList{1, 0};
	L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
};

// Function-local statics: nothing depends on the order of file-scope constructors.
TerrainPool& Pool()
{
	static TerrainPool pool;
	return pool;
}

L_Terrain& TheTerrain()
{
	static L_Terrain terrain;
	return terrain;
}
}

bool L_TerrainManager::Init(L_ArchiveStreamSource* const (&archives)[ArchiveCount])
{
	// A repeated Init starts from empty lists, so the terrain is never listed twice; handles from
	// before it no longer count.
	Kill();
	Pool().freeList.PushBack(&TheTerrain());
	for (uint32_t i = 0; i < ArchiveCount; ++i)
		Pool().archives[i] = archives[i];
	return true;
}

void L_TerrainManager::Kill()
{
	TerrainPool& pool = Pool();
	while (L_Terrain* terrain = static_cast<L_Terrain*>(pool.usedList.PopFront()))
		terrain->Kill();
	pool.usedList.ReleaseAll();
	pool.freeList.ReleaseAll();
	for (L_ArchiveStreamSource*& archive : pool.archives)
		archive = nullptr;
}

HLTERRAIN L_TerrainManager::CreateTerrain(const L_TerrainDesc& desc)
{
	// The terrain is only looked at here and leaves the free list once Create succeeds, so a
	// failure needs no list repair.
	L_Terrain* terrain = static_cast<L_Terrain*>(Pool().freeList.GetFirst());
	if (terrain == nullptr)
		return nullptr;
	if (!terrain->Create(desc))
	{
		terrain->Kill();
		return nullptr;
	}
	Pool().freeList.PopFront();
	return Pool().usedList.PushBack(terrain);
}

HLTERRAIN L_TerrainManager::AllocateTerrain()
{
	L_Terrain* terrain = static_cast<L_Terrain*>(Pool().freeList.PopFront());
	return terrain != nullptr ? Pool().usedList.PushBack(terrain) : nullptr;
}

bool L_TerrainManager::DeleteTerrain(HLTERRAIN handle)
{
	// The node found for this terrain must be the handle itself, so a node from another list is
	// refused.
	if (handle == nullptr || handle->value == nullptr || Pool().usedList.Find(handle->value) != handle)
		return false;
	L_Terrain* terrain = static_cast<L_Terrain*>(handle->value);
	terrain->Kill();
	Pool().usedList.RemoveNode(handle);
	Pool().freeList.PushBack(terrain);
	return true;
}

L_Terrain* L_TerrainManager::GetTerrain(HLTERRAIN handle)
{
	return handle != nullptr ? static_cast<L_Terrain*>(handle->value) : nullptr;
}

void L_TerrainManager::ResetAllDrawLists()
{
	for (L_PointerListNode* node = Pool().usedList.GetHead(); node != nullptr; node = node->next)
		static_cast<L_Terrain*>(node->value)->ResetDrawLists();
}

L_ArchiveStreamSource* L_TerrainManager::GetArchive(uint32_t index)
{
	// Index 6 is the last valid one; 7 gives null, as does every index after Kill.
	return index < ArchiveCount ? Pool().archives[index] : nullptr;
}
