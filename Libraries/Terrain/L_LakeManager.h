// The engine's lakes: a fixed pool of 100 lake records handed out as HLLAKE handles, the
// depth and wind callbacks through which lakes learn about the world, and picking and
// culling across every lake in use, in the order the lakes were taken.
#pragma once

#include "L_Lake.h"
#include "L_ResourcePool.h"

struct L_LakeHandleNode;
using HLLAKE = L_LakeHandleNode*;

class L_LakeDesc;
class L_ArchiveStreamSource;

// The water depth at world (x, y); the wind strength as a fraction.
using L_LakeDepthCallback = float (*)(float x, float y);
using L_LakeWindCallback = float (*)();

// The archives the lake tool loads from, kept for the manager's lifetime and not read here.
struct L_LakeArchiveContext
{
	L_ArchiveStreamSource* terrainSets = nullptr;
	L_ArchiveStreamSource* textures = nullptr;
	L_ArchiveStreamSource* textureAnimations = nullptr;
};

class L_LakeManager
{
public:
	static constexpr uint32_t PoolSize = 100;
	static constexpr float DefaultWindStrength = 0.5f;

	// Kill, then every record free; the callbacks and the context kept.
	static bool Init(const L_LakeArchiveContext& context, L_LakeDepthCallback depth, L_LakeWindCallback wind);
	// Kills every lake in use, clears the callbacks and the context; no lake can be created
	// until the next Init.
	static void Kill();

	// A lake built from the description: null when no record is free or Create fails (the
	// record then stays free).
	static HLLAKE CreateLake(const L_LakeDesc& desc);
	// A free record taken without building it, for a loader.
	static HLLAKE AllocateLake();
	static void DeleteLake(HLLAKE handle); // nothing for null
	static L_Lake* GetLake(HLLAKE handle);

	// Every lake in use, in list order.
	static void UpdateAll(); // ResetDrawList after a camera move
	static bool IntersectSegment(const L_Vector& start, const L_Vector& end, L_Vector& hit, L_Plane& plane);
	static bool IntersectRay(const L_Vector& origin, const L_Vector& direction, L_Vector& hit, L_Plane& plane);
	static bool FindSurfacePoint(const L_Vector& centre, float radius, L_Vector& contact, L_Plane& plane);

	// The world as lakes see it: depth 0 and wind 0.5 without callbacks.
	static float GetWaterDepth(float x, float y);
	static L_LakeDepthCallback GetDepthCallback(); // null: depth 0 everywhere
	static float GetWindStrength();

	static uint32_t GetUsedCount();
	static uint32_t GetFreeCount();
	static const L_LakeArchiveContext& GetArchiveContext();
};
