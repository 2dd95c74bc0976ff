// The process's fixed pools of rigid-body shapes that model instances take their copies from:
// 60 spheres, 200 boxes, 6 planes, 60 cylinders and 200 capsules, each kind with its free and
// used shapes. The cloth system creates them at start-up and frees them at shutdown.
#pragma once

#include <cstdint>

class L_RigidBodyShape;

class L_RigidBodyShapePools
{
public:
	static constexpr uint32_t SphereCount = 60;
	static constexpr uint32_t BoxCount = 200;
	static constexpr uint32_t PlaneCount = 6;
	static constexpr uint32_t CylinderCount = 60;
	static constexpr uint32_t CapsuleCount = 200;

	static void Init(); // every shape free, with its defaults; frees older pools first
	static void Free();
	static bool IsReady();

	// A free shape of the definition's kind (sphere, box, cylinder or capsule) made a copy of
	// it; null for an empty pool, another kind, or before Init.
	static L_RigidBodyShape* CreateCopy(const L_RigidBodyShape& definition);
	// Back to its kind's free shapes with scale 1.0; a shape not taken from the pools (or
	// given back already) changes nothing.
	static void Release(L_RigidBodyShape* shape);

	static uint32_t GetUsedCount(int32_t kind);
};
