/*
 * Keeps a fixed pool of lakes and moves them between a free and an in-use list, while the
 * terrain's water words say which vertex belongs to which lake id. A terrain edit goes through
 * ReevaluateMembership, which lets vertices leave or join, floods or drains the touched lakes,
 * then merges and splits them, with the undo record filled before a vertex changes.
 * RebuildLakeVertexLists goes the other way and derives the lakes' lists from the words, so the
 * lakes must be in use before it runs. Loading moves the bodies from the world to the lakes, and
 * gathering lends them back to the world's records. The static queries answer for the one manager
 * that SetActive has chosen.
 */
#include "CLakeManager.h"

#include "CBrushFootprint.h"
#include "CDocumentTables.h"
#include "L_Lake.h"
#include "L_LakeManager.h"
#include "L_MaterialManager.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "SkyBox.h"
#include "SkyDome.h"
#include "World.h"

#include <algorithm>
#include <deque>

namespace
{
// The manager behind the static queries, not owned; null makes them answer 0 or false.
const CLakeManager* s_active = nullptr;

bool Contains(const std::vector<uint32_t>& list, uint32_t value)
{
	return std::find(list.begin(), list.end(), value) != list.end();
}

void Remove(std::vector<uint32_t>& list, uint32_t value)
{
	list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Keeps the list a set in order of insertion. The flooding in ReevaluateMembership relies on this
// to end, since it appends to the list it is walking.
void AddOnce(std::vector<uint32_t>& list, uint32_t value)
{
	if (!Contains(list, value))
		list.push_back(value);
}

// Folds the three cases of no world, no terrain and a terrain not yet created into one null for
// the callers to test.
const L_Terrain* ActiveTerrain(const World* world)
{
	if (world == nullptr)
		return nullptr;
	const L_Terrain* terrain = world->GetTerrain();
	return terrain != nullptr && terrain->IsCreated() ? terrain : nullptr;
}
} // namespace

// Ids start at 1 because an id of 0 in a water word means no lake. The lakes stay in the pool
// until the manager goes, so the two lists hold plain pointers that remain valid.
CLakeManager::CLakeManager()
{
	for (uint32_t n = 0; n < PoolSize; ++n)
	{
		m_pool[n] = std::make_unique<CLake>();
		m_pool[n]->SetId(n + 1);
		m_free.push_back(m_pool[n].get());
	}
}

CLakeManager::~CLakeManager()
{
	// The lakes are emptied first, so that taking back the shared textures has no lake in use to
	// switch over.
	RemoveAllLakes();
	ReleaseWaterSurface();
	if (s_active == this)
		s_active = nullptr;
}

// Takes the front of the free list, so a lake just released is the next one handed out, under the
// same id. Null when the whole pool is in use.
CLake* CLakeManager::NewLake()
{
	if (m_free.empty())
		return nullptr;
	CLake* lake = m_free.front();
	m_free.erase(m_free.begin());
	lake->Activate();
	m_inUse.push_back(lake);
	++m_inUseChanges;
	return lake;
}

// Takes the lake with exactly this id. Null when the id is already in use or outside the pool's 1
// to PoolSize, so a second request for one id fails.
CLake* CLakeManager::AllocateLake(uint32_t id)
{
	auto at = std::find_if(m_free.begin(), m_free.end(), [id](const CLake* lake)
		{ return lake->GetId() == id; });
	if (at == m_free.end())
		return nullptr;
	CLake* lake = *at;
	m_free.erase(at);
	lake->Activate();
	m_inUse.push_back(lake);
	++m_inUseChanges;
	return lake;
}

// Searches only the lakes in use: a word that still carries a released id reads as no lake.
CLake* CLakeManager::GetLake(uint32_t id) const
{
	for (CLake* lake : m_inUse)
		if (lake->GetId() == id)
			return lake;
	return nullptr;
}

// Resets the lake but leaves the terrain's water words alone, so the caller must clear or reassign
// them first. Otherwise they would belong to the next lake that gets this id. A lake not in use is
// ignored.
void CLakeManager::ReleaseLake(CLake* lake)
{
	auto at = std::find(m_inUse.begin(), m_inUse.end(), lake);
	if (at == m_inUse.end())
		return;
	m_inUse.erase(at);
	lake->Reset();
	m_free.insert(m_free.begin(), lake);
	++m_inUseChanges;
}

void CLakeManager::RemoveAllLakes()
{
	// A fresh set of lakes may report a body failure again.
	m_bodyFailed = m_bodyFailureTold = false;
	if (!m_inUse.empty())
		++m_inUseChanges;
	for (CLake* lake : m_inUse)
	{
		lake->Reset();
		m_free.push_back(lake);
	}
	m_inUse.clear();
}

void CLakeManager::CopyLakeList(std::vector<CLake>& saved) const
{
	saved.clear();
	saved.reserve(m_inUse.size());
	for (const CLake* lake : m_inUse)
		saved.push_back(*lake);
}

// Makes the ids in use match the saved ones. True only when a lake was released or taken; a lake
// that stays gets just its saved level back, which does not count as a change.
bool CLakeManager::RestoreLakeSet(const std::vector<CLake>& saved)
{
	bool changed = false;
	// Walks backwards because ReleaseLake erases the entry from this same list.
	for (size_t n = m_inUse.size(); n-- > 0;)
	{
		CLake* lake = m_inUse[n];
		const bool kept = std::any_of(saved.begin(), saved.end(), [lake](const CLake& s)
			{ return s.GetId() == lake->GetId(); });
		if (!kept)
		{
			ReleaseLake(lake);
			changed = true;
		}
	}
	for (const CLake& s : saved)
	{
		if (CLake* lake = GetLake(s.GetId()))
		{
			// Setting a level makes the next refresh rebuild the surface, so an equal level is
			// left alone.
			if (lake->GetWaterLevel() != s.GetWaterLevel())
				lake->SetWaterLevel(s.GetWaterLevel());
		}
		else if (CLake* taken = AllocateLake(s.GetId()))
		{
			taken->CopyProperties(s);
			changed = true;
		}
	}
	return changed;
}

// The words decide: both lists are emptied and filled again in ascending vertex order. Words with
// an id not in use are passed over, and a word with both flags set would count as shore.
void CLakeManager::RebuildLakeVertexLists(L_Terrain& terrain)
{
	for (CLake* lake : m_inUse)
	{
		lake->Shore().clear();
		lake->Members().clear();
	}
	const uint32_t count = terrain.GetVertexCount();
	for (uint32_t n = 0; n < count; ++n)
	{
		const uint32_t word = terrain.GetVertex(n)->water;
		const uint32_t id = LakeWord::Id(word);
		if (id == 0)
			continue;
		CLake* lake = GetLake(id);
		if (lake == nullptr)
			continue;
		if ((word & LakeWord::Shore) != 0)
			lake->Shore().push_back(n);
		else if ((word & LakeWord::Member) != 0)
			lake->Members().push_back(n);
	}
	for (CLake* lake : m_inUse)
		lake->UpdateSurfaceFlags(terrain);
}

// A failed body does not stop the others; the failure is kept for TakeBodyFailure.
void CLakeManager::RefreshAllLakes(const L_Terrain& terrain)
{
	for (CLake* lake : m_inUse)
		if (!lake->RefreshSurface(terrain))
			m_bodyFailed = true;
}

// Tells of a failure once, then stays quiet until RemoveAllLakes: the first failed refresh gives
// true, and a second one gives false.
bool CLakeManager::TakeBodyFailure()
{
	const bool tell = m_bodyFailed && !m_bodyFailureTold;
	m_bodyFailed = false;
	m_bodyFailureTold = m_bodyFailureTold || tell;
	return tell;
}

void CLakeManager::UpdateReflections() const
{
	// The texture factor carries each lake's reflectivity to the blend stages; the value found
	// here is put back after the last lake.
	const uint32_t previous = L_Rasterizer::SetTextureFactor(0);
	for (const CLake* lake : m_inUse)
	{
		L_Lake* body = L_LakeManager::GetLake(lake->GetSurface());
		if (body == nullptr)
			continue;
		const bool reflecting = lake->GetDetailLevel() == 1;
		if (reflecting)
		{
			// The cube map is looked up by the reflection vector turned back into the world,
			// whose up is z: the view's rotation inverted, its y and z columns exchanged.
			if (L_Material* look = L_MaterialManager::GetMaterial(body->GetMaterial()))
			{
				L_MaterialSampler& sampler = look->samplers[1];
				sampler.addressU = sampler.addressV = sampler.addressW = D3DTADDRESS_CLAMP;
				look->coordinateSets[1].transformFlags = D3DTTFF_COUNT3;
			}
			L_Rasterizer::SetTextureTransform(1, ReflectionTransform(L_Rasterizer::GetViewMatrix()));
		}
		// The fraction is spread over all 32 bits, so 0.5 becomes 0x80000000 with a top byte of
		// 128. The cap of 0.99 keeps the product in range, as 1.0 would give 4294967296, one more
		// than a uint32_t holds.
		const double reflectivity = std::clamp(double(lake->Look().Reflectivity), 0.0, 0.99);
		L_Rasterizer::SetTextureFactor(uint32_t(reflectivity * 4294967296.0));
		body->Draw();
		if (reflecting)
			L_Rasterizer::SetTextureTransform(1, L_Matrix());
	}
	L_Rasterizer::SetTextureFactor(previous);
}

L_Matrix CLakeManager::ReflectionTransform(const L_Matrix& view)
{
	L_Matrix inverse = view;
	// A reflection vector is a direction, so the camera's position must not shift it. After the
	// exchange below, the world's up (0, 0, 1) looks up the cube map at (0, 1, 0).
	inverse.m[12] = inverse.m[13] = inverse.m[14] = 0.0f;
	inverse.Invert();
	for (uint32_t row = 0; row < 4; ++row)
		std::swap(inverse.m[row * 4 + 1], inverse.m[row * 4 + 2]);
	return inverse;
}

void CLakeManager::DrawLakeHighlight(const L_Terrain* terrain, uint32_t lakeId, L_Color colour) const
{
	const CLake* lake = GetLake(lakeId);
	if (terrain == nullptr || !terrain->IsCreated() || lake == nullptr)
		return;
	const L_Vector& origin = terrain->GetOrigin();
	const float spacing = terrain->GetSpacing();
	const uint32_t columns = terrain->GetWidth();
	// A circle of four segments, radius 0.2, 0.3 above every shore vertex.
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	for (uint32_t index : lake->Shore())
	{
		// Vertex indices run row by row: with 65 columns, index 140 is column 10 of row 2.
		const float x = origin.x + float(index % columns) * spacing, y = origin.y + float(index / columns) * spacing;
		const float z = terrain->GetVertexHeight(index) + origin.z + 0.3f;
		const L_Vector corners[4] = {L_Vector(x + 0.2f, y, z), L_Vector(x, y + 0.2f, z), L_Vector(x - 0.2f, y, z), L_Vector(x, y - 0.2f, z)};
		for (uint32_t n = 0; n < 4; ++n)
			L_Rasterizer::DrawLine3D(corners[n], corners[(n + 1) % 4], colour);
	}
}

void CLakeManager::Animate(uint32_t time, const std::vector<LakeRippleMaker>& makers)
{
	for (CLake* lake : m_inUse)
		lake->Animate(time);
	const L_Terrain* terrain = ActiveTerrain(m_world);
	if (terrain == nullptr)
		return;
	for (const LakeRippleMaker& maker : makers)
	{
		uint32_t column = 0, row = 0;
		// The makers are in world coordinates, so the origin is taken off to find the vertex,
		// while the body below gets the world position itself.
		terrain->WorldToNearestVertex(maker.x - terrain->GetOrigin().x, maker.y - terrain->GetOrigin().y, column, row);
		const uint32_t id = LakeWord::Id(terrain->GetVertexWaterWord(column, row));
		const CLake* lake = id != 0 ? GetLake(id) : nullptr;
		L_Lake* body = lake != nullptr ? L_LakeManager::GetLake(lake->GetSurface()) : nullptr;
		// Water is disturbed only where it is at or above rest and not rising. Calm water (height
		// 0, velocity 0) qualifies, while a trough left by the last disturbance must come back up
		// first.
		if (body != nullptr && body->GetRippleHeightAt(maker.x, maker.y) >= 0.0f && body->GetRippleVelocityAt(maker.x, maker.y) <= 0.0f)
			body->DisturbWater(maker.x, maker.y, maker.radius, maker.amplitude);
	}
}

void CLakeManager::SetDetailLevel(int32_t level)
{
	// -1 asks for the highest level. The request is kept apart from what each lake reaches, so it
	// can be tried again when the textures change.
	m_detailLevel = level == -1 ? 2 : level;
	for (CLake* lake : m_inUse)
		lake->SetDetailLevel(m_detailLevel);
}

void CLakeManager::SetWaterTextures(const LakeWaterTextures& textures)
{
	CLake::SetWaterTextures(textures);
	// A lake showing a level whose texture went falls back; the others take the new ones.
	for (CLake* lake : m_inUse)
	{
		const int32_t level = lake->GetDetailLevel();
		// A lake ignores a request for the level it already shows, so it goes through 0 to have
		// its stages set with the new textures.
		lake->SetDetailLevel(0);
		// A lake that had fallen back to 1 under a request of 2 tries 2 again, since the new
		// textures may allow it.
		lake->SetDetailLevel(std::max(level, m_detailLevel));
	}
}

// Keeps pointers to the box and the dome, which must outlive their use by the water surface.
// Without cube textures or the render target format no environment map is made, and the result is
// still true.
bool CLakeManager::Init(const CDocumentTables& tables, SkyBox& box, SkyDome& dome)
{
	m_waterSurfaceTexture = tables.FindTexture(L_String("TEXTURE_SKYBOX_TILED02"));
	m_waterSurface.skyBox = &box;
	m_waterSurface.skyDome = &dome;
	const LakeDeviceFacts facts = CLake::CurrentDeviceFacts();
	if (facts.cubeTextures && facts.x8r8g8b8Targets)
		CreateEnvironmentMap(128);
	return true;
}

bool CLakeManager::CreateEnvironmentMap(uint32_t size)
{
	m_environmentMap = m_waterSurface.CreateBuffers() && m_waterSurface.CreateTextures(size);
	if (!m_environmentMap)
		m_waterSurface.Kill();
	// Handed out after a failure too, so that the lakes do not go on using textures that Kill has
	// let go.
	SetWaterTextures({m_waterSurface.GetCubeMap(), m_waterSurface.GetFlatTexture()});
	return m_environmentMap;
}

void CLakeManager::SetWaterSurfaceTexture(int32_t index)
{
	// A still image replaces the sky: the cube is no longer drawn each frame.
	m_environmentMap = false;
	m_waterSurfaceTexture = index;
	if (!m_waterSurface.CreateBuffers() || !m_waterSurface.SetTexture(index))
		m_waterSurface.Kill();
	SetWaterTextures({m_waterSurface.GetCubeMap(), m_waterSurface.GetFlatTexture()});
}

void CLakeManager::UpdateEnvironmentMap()
{
	if (m_environmentMap)
		m_waterSurface.UpdateEnvironmentMap();
}

void CLakeManager::ReleaseWaterSurface()
{
	// Asked before Kill, while the surface still has its textures.
	const bool held = m_waterSurface.GetCubeMap() != nullptr || m_waterSurface.GetFlatTexture() != nullptr;
	m_waterSurface.Kill();
	m_environmentMap = false;
	// Only the textures this manager handed out are taken back from the lakes.
	if (held)
		SetWaterTextures({});
}

void CLakeManager::ReleaseLakeAnimations()
{
	for (CLake* lake : m_inUse)
		lake->ReleaseAnimations();
}

// Replaces the present lakes with the world's. A record whose id is taken or outside the pool gets
// no lake, and its body stays in the record for FreeLakes.
void CLakeManager::BuildFromWorld(World& world, CItemBuildContext&)
{
	RemoveAllLakes();
	for (LakeRecord& record : world.Lakes)
	{
		CLake* lake = AllocateLake(record.LakeId);
		if (lake == nullptr)
			continue;
		lake->SetName(record.Name);
		lake->SetWaterLevel(record.WaterLevel);
		LakeRecord& look = lake->Look();
		// Copies the record whole, pointers included, so those must be cleared right after or two
		// owners would hold the same objects.
		look = record;
		// The body moves to the lake; the animation fields stay with the world's record, which
		// frees them.
		look.Body = nullptr;
		look.SurfaceAnimation = nullptr;
		look.SurfaceAnimationNode = nullptr;
		// The lake runs the animations of its own.
		look.SurfaceTextureAnimation = look.BumpMapAnimation = -1;
		lake->SetSurfaceTextureAnimation(record.SurfaceTextureAnimation);
		// An animation that cannot be loaded (its row gone from the table, its file missing)
		// is not kept: the lake shows its plain surface and saves none.
		if (record.SurfaceTextureAnimation != -1 && !lake->HasSurfaceAnimation())
			lake->SetSurfaceTextureAnimation(-1);
		lake->SetBumpMapAnimation(record.BumpMapAnimation);
		lake->ReadLakeValues(record.LakeSettings);
		// The stored body gives its ripples, viscosity and waves; the refresh below builds the
		// body again from the water words.
		lake->TakeBodySettings(record.Body);
		lake->SetSurface(record.Body);
		// Completes the move: with the pointer left in place, FreeLakes below would find a body
		// that the lake now owns.
		record.Body = nullptr;
	}
	world.FreeLakes();
	if (L_Terrain* terrain = world.GetTerrain(); terrain != nullptr && terrain->IsCreated())
	{
		// The lists come first, because the refresh takes each surface's rectangle from the
		// members.
		RebuildLakeVertexLists(*terrain);
		RefreshAllLakes(*terrain);
	}
}

void CLakeManager::Gather(World& world, const L_SortedStringTable&) const
{
	world.Lakes.Allocate(uint32_t(m_inUse.size()));
	for (uint32_t i = 0; i < m_inUse.size(); ++i)
	{
		const CLake& lake = *m_inUse[i];
		LakeRecord& record = world.Lakes[i];
		// The whole look goes in first, and the values that the lake keeps elsewhere then
		// overwrite their fields.
		record = lake.Look();
		record.LakeId = lake.GetId();
		record.Name = lake.GetName();
		record.WaterLevel = lake.GetWaterLevel();
		// Only lent: the lake still owns the body, so the record must not be the one to free it.
		record.Body = lake.GetSurface();
		lake.WriteLakeValues(record.LakeSettings);
		for (uint32_t& word : record.RunTimeWords)
			word = 0;
	}
}

void CLakeManager::SetActive(const World* world)
{
	m_world = world;
	// Null withdraws this manager only if it is the active one; another that has taken over stays.
	s_active = world != nullptr ? this : (s_active == this ? nullptr : s_active);
}

// Expects a position measured from the terrain's corner, not a world position as in Animate. The
// nearest vertex names the lake, and the ground height at the point itself gives the depth: ground
// at 3.5 under a level of 5 gives 1.5, and ground at or above the level gives 0.
float CLakeManager::GetWaterDepthAt(float x, float y)
{
	if (s_active == nullptr)
		return 0.0f;
	const L_Terrain* terrain = ActiveTerrain(s_active->m_world);
	if (terrain == nullptr)
		return 0.0f;
	// The NaN test is in the comparisons: a point that is not below the far edges is off.
	if (!(x >= 0.0f && y >= 0.0f && x <= terrain->GetWorldWidth() - 0.01f && y <= terrain->GetWorldHeight() - 0.01f))
		return 0.0f;
	uint32_t column = 0, row = 0;
	terrain->WorldToNearestVertex(x, y, column, row);
	const uint32_t id = LakeWord::Id(terrain->GetVertexWaterWord(column, row));
	const CLake* lake = id != 0 ? s_active->GetLake(id) : nullptr;
	if (lake == nullptr)
		return 0.0f;
	const float ground = terrain->GetHeightAt(x, y) + terrain->GetOrigin().z;
	return ground < lake->GetWaterLevel() ? lake->GetWaterLevel() - ground : 0.0f;
}

// Asks only for the nearest vertex's lake, so a point on a dry shore is over the lake although its
// depth is 0.
bool CLakeManager::IsOverLake(float x, float y)
{
	if (s_active == nullptr)
		return false;
	const L_Terrain* terrain = ActiveTerrain(s_active->m_world);
	if (terrain == nullptr || !(x >= 0.0f && y >= 0.0f && x <= terrain->GetWorldWidth() - 0.01f && y <= terrain->GetWorldHeight() - 0.01f))
		return false;
	uint32_t column = 0, row = 0;
	terrain->WorldToNearestVertex(x, y, column, row);
	const uint32_t id = LakeWord::Id(terrain->GetVertexWaterWord(column, row));
	return id != 0 && s_active->GetLake(id) != nullptr;
}

// A hundredth of the world's initial wind speed: 50 gives 0.5.
float CLakeManager::GetLakeWindStrength()
{
	if (s_active == nullptr || s_active->m_world == nullptr)
		return 0.0f;
	return s_active->m_world->InitialWindSpeed * 0.01f;
}

// Reading clears the flag, so each failed split can be told, unlike a body failure.
bool CLakeManager::TakeSplitFailure()
{
	const bool failed = m_splitFailed;
	m_splitFailed = false;
	return failed;
}

// Brings the lakes back in line with the heights after an edit. The touched lakes come from the
// examined vertices' words or from touchedList, which also loses the ids of lakes that vanish
// while flooding. False only without a created terrain, before anything is changed.
bool CLakeManager::ReevaluateMembership(L_Terrain* terrain, std::vector<uint32_t>& touchedList, bool fromExamined,
	const FootprintVertex* examined, uint32_t examinedCount, uint32_t footprintCount, LakeVertexRecord& undo)
{
	if (terrain == nullptr || !terrain->IsCreated())
		return false;
	const LakeGrid grid(*terrain);
	std::vector<uint32_t> neighbours;
	m_lost.clear();

	// Phase 1: the lakes touched.
	std::vector<uint32_t> touched;
	if (fromExamined)
	{
		// Must run before phase 2, which can clear the word that named the lake.
		for (uint32_t n = 0; n < examinedCount; ++n)
			if (const uint32_t id = LakeWord::Id(grid.Word(uint32_t(examined[n].vertex))); id != 0)
				AddOnce(touched, id);
	}
	else
		for (uint32_t id : touchedList)
			if (id != 0)
				AddOnce(touched, id);

	// Phase 2: vertices that left or joined their lake.
	for (uint32_t n = 0; n < examinedCount; ++n)
	{
		const uint32_t index = uint32_t(examined[n].vertex);
		uint32_t& word = grid.Word(index);
		const uint32_t id = LakeWord::Id(word);
		CLake* lake = id != 0 ? GetLake(id) : nullptr;
		if (lake == nullptr)
			continue;
		const float level = lake->GetWaterLevel(), height = grid.Height(index);
		// A height equal to the level counts as under water, here and for the shore below: at
		// level 5, a member at 5.1 leaves and a shore vertex at 5 joins.
		if ((word & LakeWord::Member) != 0 && height > level)
		{
			undo.Record(*terrain, index);
			// Losing a member can cut the lake in two, so phase 4 tests it.
			AddOnce(m_lost, id);
			word = LakeWord::Cleared(word);
			Remove(lake->Members(), index);
			grid.Vertex(index).diffuse = L_Color(0xFFFFFFFFu);
			grid.Neighbours(index, neighbours);
			for (uint32_t other : neighbours)
			{
				const uint32_t otherWord = grid.Word(other);
				// The neighbour's height is tested too, because it may have been raised by the
				// same edit and simply not been reached yet. Such a member is about to leave and
				// cannot justify a shore.
				if ((otherWord & LakeWord::Member) != 0 && LakeWord::Id(otherWord) == id && grid.Height(other) <= level)
				{
					word = LakeWord::With(word, id, LakeWord::Shore);
					lake->Shore().push_back(index);
					break;
				}
			}
			// Shore beside the lost member may have no water left next to it. The decision waits
			// until after the flooding, which can wet its surroundings again.
			for (uint32_t other : neighbours)
			{
				const uint32_t otherWord = grid.Word(other);
				if ((otherWord & LakeWord::Shore) != 0 && LakeWord::Id(otherWord) == id)
					AddOnce(lake->Recheck(), other);
			}
		}
		else if ((word & LakeWord::Shore) != 0 && height <= level)
		{
			undo.Record(*terrain, index);
			Remove(lake->Shore(), index);
			word = LakeWord::With(word, id, LakeWord::Member);
			lake->Members().push_back(index);
			grid.Neighbours(index, neighbours);
			// Free neighbours of the new member must become shore or water. Those of another lake
			// are left for the merge.
			for (uint32_t other : neighbours)
				if (LakeWord::Id(grid.Word(other)) == 0)
					AddOnce(lake->Candidates(), other);
		}
	}

	// Phase 3: flooding from the vertices that joined.
	const uint32_t limit = 2 * footprintCount;
	// No step in the loop header, since a lake that vanishes is erased at t and the next one
	// slides into its place.
	for (size_t t = 0; t < touched.size();)
	{
		CLake* lake = GetLake(touched[t]);
		if (lake == nullptr)
		{
			++t;
			continue;
		}
		const float level = lake->GetWaterLevel();
		std::vector<uint32_t>& candidates = lake->Candidates();
		std::vector<uint32_t> dry, flooded;
		bool overflow = false;
		// The list grows during the walk, hence the index and the size read anew each time. Words
		// are not written here: the dry and flooded vertices are only collected, so an overflow
		// can drop them with nothing to undo.
		for (size_t c = 0; c < candidates.size(); ++c)
		{
			if (flooded.size() > limit)
			{
				overflow = true;
				break;
			}
			const uint32_t index = candidates[c];
			// An earlier lake in this phase may have claimed the vertex since it was listed.
			if (LakeWord::Id(grid.Word(index)) != 0)
				continue;
			if (grid.Height(index) > level)
			{
				dry.push_back(index);
				continue;
			}
			flooded.push_back(index);
			grid.Neighbours(index, neighbours);
			for (uint32_t other : neighbours)
				if (LakeWord::Id(grid.Word(other)) == 0)
					AddOnce(candidates, other);
		}
		// Catches the case where the last candidate passed the limit, which the test at the top of
		// the loop no longer sees.
		if (flooded.size() > limit)
			overflow = true;
		const uint32_t id = lake->GetId();
		if (!overflow)
		{
			for (uint32_t index : dry)
			{
				undo.Record(*terrain, index);
				grid.Word(index) = LakeWord::With(grid.Word(index), id, LakeWord::Shore);
				lake->Shore().push_back(index);
			}
			for (uint32_t index : flooded)
			{
				undo.Record(*terrain, index);
				grid.Word(index) = LakeWord::With(grid.Word(index), id, LakeWord::Member);
				lake->Members().push_back(index);
			}
			// Runs after the flooded vertices became members, so that they count as water. Entries
			// that are no longer this lake's shore are skipped.
			for (uint32_t index : lake->Recheck())
			{
				if ((grid.Word(index) & LakeWord::Shore) == 0 || LakeWord::Id(grid.Word(index)) != id)
					continue;
				grid.Neighbours(index, neighbours);
				const bool wet = std::any_of(neighbours.begin(), neighbours.end(), [&](uint32_t o)
					{ return (grid.Word(o) & LakeWord::Member) != 0; });
				if (!wet)
				{
					undo.Record(*terrain, index);
					Remove(lake->Shore(), index);
					grid.Word(index) = LakeWord::Cleared(grid.Word(index));
				}
			}
			candidates.clear();
			lake->Recheck().clear();
			if (lake->Shore().empty())
			{
				// The lake is gone: what still carries its id (members without shore) is freed.
				for (uint32_t index : lake->Members())
				{
					undo.Record(*terrain, index);
					grid.Word(index) = LakeWord::Cleared(grid.Word(index));
				}
				touched.erase(touched.begin() + ptrdiff_t(t));
				Remove(touchedList, id);
				// The id must go from every list, because the released lake is first in the free
				// list and a split could hand the same id out again.
				Remove(m_lost, id);
				ReleaseLake(lake);
				continue;
			}
		}
		else
		{
			// The water found a way out: the lake drains to below its new shore.
			float lowest = level + CLake::DrainDepth;
			// A copy, because the loop takes vertices out of the lake's own list as they turn into
			// shore.
			std::vector<uint32_t> members = lake->Members();
			for (uint32_t index : members)
			{
				grid.Neighbours(index, neighbours);
				const bool open = std::any_of(neighbours.begin(), neighbours.end(), [&](uint32_t o)
					{ return LakeWord::Id(grid.Word(o)) == 0; });
				if (open)
				{
					undo.Record(*terrain, index);
					Remove(lake->Members(), index);
					grid.Word(index) = LakeWord::With(grid.Word(index), id, LakeWord::Shore);
					lake->Shore().push_back(index);
				}
			}
			// The search starts at the old level plus the drain depth, so the level cannot rise.
			// From level 5 it starts at 5.5, and shores at 5.3 and 4.2 give 4.2, hence a new level
			// of 3.7.
			for (uint32_t index : lake->Shore())
				lowest = std::min(lowest, grid.Height(index));
			lake->SetWaterLevel(lake->CloseShoreDiagonals(grid, lowest, undo) - CLake::DrainDepth);
			// Needed once the level has dropped: members now standing above it would otherwise
			// break the rule that members lie at or under the water.
			lake->LowerMembers(grid, &undo);
			candidates.clear();
			lake->Recheck().clear();
		}
		++t;
	}

	// Phase 4: lakes that now touch merge; lakes that lost members may have come apart.
	for (size_t t = 0; t < touched.size(); ++t)
		if (CLake* lake = GetLake(touched[t]))
			MergeTouchingLakes(grid, *lake, touched, undo);
	// Read after the merges, which pass an absorbed lake's loss on to the lake that took it.
	const std::vector<uint32_t> lost = m_lost;
	for (uint32_t id : lost)
		if (CLake* lake = GetLake(id))
			SplitLake(grid, *lake, undo);
	return true;
}

// Absorbs each lake with a vertex next to one of this lake's members. The size is read anew each
// round, so the vertices gained are scanned too, and a chain of three touching lakes becomes one
// in a single call.
void CLakeManager::MergeTouchingLakes(const LakeGrid& grid, CLake& lake, std::vector<uint32_t>& touched, LakeVertexRecord& undo)
{
	std::vector<uint32_t> neighbours;
	for (size_t m = 0; m < lake.Members().size(); ++m)
	{
		grid.Neighbours(lake.Members()[m], neighbours);
		for (uint32_t other : neighbours)
		{
			const uint32_t id = LakeWord::Id(grid.Word(other));
			if (id == 0 || id == lake.GetId())
				continue;
			CLake* absorbed = GetLake(id);
			if (absorbed == nullptr)
				continue;
			// Absorb must come before the release, whose reset would empty the other lake.
			lake.Absorb(grid, *absorbed, undo);
			ReleaseLake(absorbed);
			Remove(touched, id);
			// The absorbed lake may have been cut apart, so the test for a split is now owed by
			// this one.
			if (Contains(m_lost, id))
			{
				Remove(m_lost, id);
				AddOnce(m_lost, lake.GetId());
			}
		}
	}
}

// Marks the members reachable in straight steps, not diagonal ones, and returns how many are newly
// marked: 0 from a start already visited, so the caller can add up results without counting twice.
// m_visited must already have the grid's size. A vertex can be queued twice, and the second time
// it is dropped.
uint32_t CLakeManager::FloodFillLakeMembers(const LakeGrid& grid, uint32_t start)
{
	uint32_t marked = 0;
	std::deque<uint32_t> queue{start};
	while (!queue.empty())
	{
		const uint32_t index = queue.front();
		queue.pop_front();
		if (m_visited[index] != 0 || (grid.Word(index) & LakeWord::Member) == 0)
			continue;
		m_visited[index] = 1;
		++marked;
		const uint32_t column = index % grid.columns, row = index / grid.columns;
		const uint32_t around[4] = {column > 0 ? index - 1 : UINT32_MAX, column + 1 < grid.columns ? index + 1 : UINT32_MAX,
			row > 0 ? index - grid.columns : UINT32_MAX, row + 1 < grid.rows ? index + grid.columns : UINT32_MAX};
		for (uint32_t next : around)
			if (next != UINT32_MAX && m_visited[next] == 0 && (grid.Word(next) & LakeWord::Member) != 0)
				queue.push_back(next);
	}
	return marked;
}

// Each round moves the part holding the first member into a new lake, until one part holds all
// that remain. Parts of 10, 20 and 30 members give a lake of 10, then one of 20, and the last 30
// keep the old id.
void CLakeManager::SplitLake(const LakeGrid& grid, CLake& lake, LakeVertexRecord& undo)
{
	std::vector<uint32_t> neighbours;
	for (;;)
	{
		m_visited.assign(size_t(grid.columns) * grid.rows, 0);
		if (lake.Members().empty())
			return;
		uint32_t visited = FloodFillLakeMembers(grid, lake.Members().front());
		// Parts that share a shore vertex count as one.
		for (bool again = true; again;)
		{
			// Newly marked members can turn a shore vertex passed earlier into a bridge, so the
			// scan starts over after each join. It ends because a join marks at least one more
			// member.
			again = false;
			for (uint32_t shore : lake.Shore())
			{
				grid.Neighbours(shore, neighbours);
				bool seen = false, unseen = false;
				for (uint32_t o : neighbours)
					if ((grid.Word(o) & LakeWord::Member) != 0 && LakeWord::Id(grid.Word(o)) == lake.GetId())
						(m_visited[o] != 0 ? seen : unseen) = true;
				if (seen && unseen)
				{
					for (uint32_t o : neighbours)
						if ((grid.Word(o) & LakeWord::Member) != 0 && LakeWord::Id(grid.Word(o)) == lake.GetId())
							visited += FloodFillLakeMembers(grid, o);
					again = true;
					break;
				}
			}
		}
		if (visited >= lake.Members().size())
			return;
		CLake* part = NewLake();
		if (part == nullptr)
		{
			// No lake is free for the part cut off: it stays with this lake.
			m_splitFailed = true;
			return;
		}
		// Id and name are put aside because the copy brings the old lake's. The copied vertex
		// lists are emptied for the same reason.
		const uint32_t id = part->GetId();
		const L_String name = part->GetName();
		part->CopyProperties(lake);
		part->SetId(id);
		part->SetName(name);
		part->Shore().clear();
		part->Members().clear();
		std::vector<uint32_t> kept;
		for (uint32_t member : lake.Members())
		{
			if (m_visited[member] == 0)
			{
				kept.push_back(member);
				continue;
			}
			undo.Record(grid.terrain, member);
			grid.Word(member) = LakeWord::With(grid.Word(member), id, LakeWord::Member);
			part->Members().push_back(member);
		}
		lake.Members() = kept;
		// The shore follows its members. Shared shore has already joined its parts, so no vertex
		// taken from this lake still borders a member left behind. One already taken carries the
		// new id and is skipped.
		for (size_t m = 0; m < part->Members().size(); ++m)
		{
			grid.Neighbours(part->Members()[m], neighbours);
			for (uint32_t o : neighbours)
			{
				const uint32_t word = grid.Word(o);
				if ((word & LakeWord::Shore) == 0 || LakeWord::Id(word) == id)
					continue;
				undo.Record(grid.terrain, o);
				if (CLake* owner = GetLake(LakeWord::Id(word)))
					Remove(owner->Shore(), o);
				grid.Word(o) = LakeWord::With(word, id, LakeWord::Shore);
				part->Shore().push_back(o);
			}
		}
	}
}
