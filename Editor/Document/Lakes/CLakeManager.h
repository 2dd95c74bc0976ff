// The document's lakes: a fixed pool of 256 (slot i has id i + 1), the lakes in use in the
// order they were taken, the water fill that keeps membership right after the terrain or the
// water changed, and the one water depth rule that passability, regions, decals, particles
// and the engine share. It turns the world's lake records into lakes after a load and back
// before a save.
#pragma once

#include "CCarriedKind.h"
#include "CLake.h"
#include "L_Matrix.h"
#include "WaterSurface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CDocumentTables;
class SkyBox;
class SkyDome;
class World;

// Something that makes ripples where it stands (a ripple marker): its point, the radius and
// the amplitude of its disturbance.
struct LakeRippleMaker
{
	float x = 0.0f, y = 0.0f;
	float radius = 0.0f, amplitude = 0.0f;
};

// Told once when a lake's body could not be made.
inline constexpr char16_t LakeNoSurfaceMessage[] =
	u"A lake has no water surface: no more than 100 lakes can show their water at once.";

class CLakeManager : public CCarriedKind
{
public:
	static constexpr uint32_t PoolSize = 256;

	CLakeManager();
	~CLakeManager() override;
	CLakeManager(const CLakeManager&) = delete;
	CLakeManager& operator=(const CLakeManager&) = delete;

	// CCarriedKind: lakes by id from the world's records (their bodies move to the lakes),
	// then the vertex lists are rebuilt from the terrain's water words; a record whose id is
	// not free is dropped. Gather lends the bodies to the records.
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList&) const override {}
	void Gather(World& world, const L_SortedStringTable& table) const override;
	void DeleteAll() override { RemoveAllLakes(); }

	// The first free lake (a released id comes first), activated; null when none is free.
	CLake* NewLake();
	// The free lake of that id, activated; null when the id is not free.
	CLake* AllocateLake(uint32_t id);
	CLake* GetLake(uint32_t id) const;
	void ReleaseLake(CLake* lake);
	void RemoveAllLakes();
	const std::vector<CLake*>& GetLakesInUse() const { return m_inUse; }
	uint32_t GetFreeCount() const { return uint32_t(m_free.size()); }
	// Goes up whenever a lake is taken into use or released, so that an edit can tell whether
	// it changed the lakes in use (which the lake panel lists) whatever way the fill took.
	uint32_t GetInUseChanges() const { return m_inUseChanges; }

	// Copies of the lakes in use, in order.
	void CopyLakeList(std::vector<CLake>& saved) const;
	// Lakes not in the saved list go; missing ones come back as saved; existing ones take only
	// the saved level. True when a lake came or went.
	bool RestoreLakeSet(const std::vector<CLake>& saved);
	// The lists from the terrain's water words, in vertex order; the bodies' wet flags follow.
	void RebuildLakeVertexLists(L_Terrain& terrain);
	void RefreshAllLakes(const L_Terrain& terrain);
	// True once after a refresh found a lake whose body the engine could not make (its pool
	// holds fewer bodies than we have lakes); then not again until the lakes are emptied.
	bool TakeBodyFailure();
	// One frame's water: each body drawn with its reflectivity as the texture factor's alpha,
	// its reflections set up for the level it shows first.
	void UpdateReflections() const;
	void DrawSurfaces() const { UpdateReflections(); }
	// The outline of the lake's shore: a small circle over every shore vertex.
	void DrawLakeHighlight(const L_Terrain* terrain, uint32_t lakeId, L_Color colour) const;
	// One tick of timer 5: every lake animates, then the ripple makers disturb the water under
	// them where it is at rest or rising.
	void Animate(uint32_t time, const std::vector<LakeRippleMaker>& makers);

	// -1 asks for 2; every lake in use takes it (as far as the device and the lake allow).
	void SetDetailLevel(int32_t level);
	int32_t GetDetailLevel() const { return m_detailLevel; }
	// The water surface's textures: the cube map it reflects and the bump target. The lakes
	// reflect only once they exist. Null for either drops the reflections that need it.
	void SetWaterTextures(const LakeWaterTextures& textures);
	// The view's start: the water surface's texture is the one named "TEXTURE_SKYBOX_TILED02"
	// (-1 when the table has none) and, where the device can render into a cube of X8R8G8B8
	// faces, the surface reflects the document's sky through a 128 cube map. True.
	bool Init(const CDocumentTables& tables, SkyBox& box, SkyDome& dome);
	// The water surface's buffers and textures (a cube of that size) made again; the lakes
	// reflect them. False, with no reflections, when the device refuses them.
	bool CreateEnvironmentMap(uint32_t size);
	// The water surface shows the still image of the texture of that index (-1 none) instead
	// of the sky; every lake takes the new textures.
	void SetWaterSurfaceTexture(int32_t index);
	int32_t GetWaterSurfaceTexture() const { return m_waterSurfaceTexture; }
	bool HasEnvironmentMap() const { return m_environmentMap; }
	// Once a frame while the sky shows: the sky drawn into the cube map again. Nothing for a
	// still image or without a cube map.
	void UpdateEnvironmentMap();
	// The view's end: the water surface's textures and buffers go back while the device is
	// still there, and the lakes stop reflecting them.
	void ReleaseWaterSurface();
	// The view's end: every lake in use lets go of its animations before the caches are freed.
	void ReleaseLakeAnimations();
	const WaterSurface& GetWaterSurface() const { return m_waterSurface; }
	// The texture transform that turns the camera-space reflection vector back into the world
	// for the cube map: the view's rotation inverted, its y and z columns exchanged.
	static L_Matrix ReflectionTransform(const L_Matrix& view);

	// The water queries answer from the lakes of one world at a time: the document's.
	void SetActive(const World* world);
	// 0 off the terrain (below 0 or past the extent less 0.01) or where the nearest vertex
	// names no lake in use; else the level less the ground's world height there, when above.
	static float GetWaterDepthAt(float x, float y);
	static bool IsOverLake(float x, float y);
	// The world's wind speed x 0.01, 0 without an active world.
	static float GetLakeWindStrength();

	// The water fill over the examined records. touched: the ids of the lakes under the brush,
	// edited as lakes merge or go; fromExamined takes the touched lakes from the examined
	// vertices instead. footprintCount bounds how far a lake may flood (twice it) before it
	// drains. Every vertex changed is recorded in undo. False without a terrain.
	bool ReevaluateMembership(L_Terrain* terrain, std::vector<uint32_t>& touched, bool fromExamined, const FootprintVertex* examined,
		uint32_t examinedCount, uint32_t footprintCount, LakeVertexRecord& undo);
	void MergeTouchingLakes(const LakeGrid& grid, CLake& lake, std::vector<uint32_t>& touched, LakeVertexRecord& undo);
	void SplitLake(const LakeGrid& grid, CLake& lake, LakeVertexRecord& undo);
	// Four-connected flood over member vertices from index, marking m_visited; returns how
	// many it marked.
	uint32_t FloodFillLakeMembers(const LakeGrid& grid, uint32_t index);
	// Set when a split found no free lake for the part it cut off (the part stays); cleared by
	// the caller once it told the designer.
	bool TakeSplitFailure();

private:
	std::array<std::unique_ptr<CLake>, PoolSize> m_pool;
	std::vector<CLake*> m_inUse;
	std::vector<CLake*> m_free;
	uint32_t m_inUseChanges = 0;
	int32_t m_detailLevel = 2;
	const World* m_world = nullptr;
	std::vector<uint8_t> m_visited;
	std::vector<uint32_t> m_lost;
	bool m_splitFailed = false;
	bool m_bodyFailed = false, m_bodyFailureTold = false;
	WaterSurface m_waterSurface;
	int32_t m_waterSurfaceTexture = -1;
	bool m_environmentMap = false;
};
