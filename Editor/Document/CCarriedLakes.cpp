/*
 * Holds the lakes and owns their water bodies between load and save, and answers water queries by
 * position. The queries are static and go through one shared pointer to the active instance, which
 * SetActive sets together with the world whose terrain is read. Without an active instance there
 * is no water anywhere.
 */
#include "CCarriedLakes.h"

#include "L_LakeManager.h"
#include "L_Terrain.h"
#include "World.h"

namespace
{
const CCarriedLakes* s_activeLakes = nullptr;
}

CCarriedLakes::~CCarriedLakes()
{
	DeleteAll();
	// Without this the static queries would go on reading a destroyed object.
	if (s_activeLakes == this)
		s_activeLakes = nullptr;
}

void CCarriedLakes::BuildFromWorld(World& world, CItemBuildContext&)
{
	for (LakeRecord& record : world.Lakes)
	{
		LakeRecord lake = record;
		// The body moves to the carried lake; the animation fields stay with the world's
		// record, which frees them.
		lake.SurfaceAnimation = nullptr;
		lake.SurfaceAnimationNode = nullptr;
		record.Body = nullptr;
		m_lakes.push_back(lake);
	}
	world.FreeLakes();
}

void CCarriedLakes::Gather(World& world, const L_SortedStringTable&) const
{
	world.Lakes.Allocate(uint32_t(m_lakes.size()));
	for (uint32_t i = 0; i < m_lakes.size(); ++i)
	{
		world.Lakes[i] = m_lakes[i];
		// Only the world's copy is zeroed; the carried lake keeps its words.
		for (uint32_t& word : world.Lakes[i].RunTimeWords)
			word = 0;
	}
}

void CCarriedLakes::DeleteAll()
{
	for (LakeRecord& lake : m_lakes)
		L_LakeManager::DeleteLake(lake.Body);
	m_lakes.clear();
}

const LakeRecord* CCarriedLakes::FindLake(uint32_t lakeId) const
{
	for (const LakeRecord& lake : m_lakes)
		if (lake.LakeId == lakeId)
			return &lake;
	return nullptr;
}

void CCarriedLakes::SetActive(const World* world)
{
	m_world = world;
	// Passing null turns the queries off only when this instance is the active one, so another
	// document's lakes stay active.
	s_activeLakes = world != nullptr ? this : (s_activeLakes == this ? nullptr : s_activeLakes);
}

const LakeRecord* CCarriedLakes::LakeAt(float x, float y)
{
	if (s_activeLakes == nullptr || s_activeLakes->m_world == nullptr)
		return nullptr;
	const L_Terrain* terrain = s_activeLakes->m_world->GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return nullptr;
	// The NaN test is in the comparisons: a point that is not below the far edges is off.
	if (!(x >= 0.0f && y >= 0.0f && x <= terrain->GetWorldWidth() - 0.01f && y <= terrain->GetWorldHeight() - 0.01f))
		return nullptr;
	uint32_t column = 0, row = 0;
	terrain->WorldToNearestVertex(x, y, column, row);
	// The upper 16 bits hold the lake id: 0x00030007 gives lake 3, and id 0 means no lake.
	const uint32_t lakeId = terrain->GetVertexWaterWord(column, row) >> 16;
	return lakeId != 0 ? s_activeLakes->FindLake(lakeId) : nullptr;
}

float CCarriedLakes::GetWaterDepthAt(float x, float y)
{
	const LakeRecord* lake = LakeAt(x, y);
	if (lake == nullptr)
		return 0.0f;
	// A lake found means that LakeAt has already checked the world and terrain pointers. Level 12
	// over ground at 9.5 gives 2.5; ground at 13 gives 0.
	const float depth = lake->WaterLevel - s_activeLakes->m_world->GetTerrain()->GetHeightAt(x, y);
	return depth > 0.0f ? depth : 0.0f;
}

bool CCarriedLakes::IsOverLake(float x, float y)
{
	return LakeAt(x, y) != nullptr;
}
