// The process's cloth: a fixed pool of 300 cloth instances (free and active), the draw queue,
// the Cloths and Materials archives, the system wind and the scratch particles every step
// shares. Lives from the view's first showing to its destruction; everything runs on the
// user-interface thread.
#pragma once

#include "L_Vector.h"

#include <cstdint>

class L_ArchiveStreamSource;
class L_ClothInstance;
class L_DrawList;
class L_String;
struct L_ClothParticle;

class L_ClothSystem
{
public:
	static constexpr uint32_t InstanceCount = 300;
	static constexpr uint32_t DrawListCapacity = 10;

	// Shuts down first; makes the instances (all free), the rigid-body shape pools and the
	// cloth draw list of the vertex format.
	static void Init(L_ArchiveStreamSource* cloths, L_ArchiveStreamSource* materials, uint32_t vertexFormat, bool deferred);
	static void Shutdown();
	static bool IsReady();

	// A free instance loaded from a disk file or an entry of the Cloths archive and made
	// active; null when none is free or the load fails (the instance stays free).
	static L_ClothInstance* CreateByName(const L_String& path);
	static L_ClothInstance* CreateByIndex(uint32_t entry);
	static void Release(L_ClothInstance* instance); // reset and free; others are ignored

	// Every active instance stepped; the sum of their clamped sub-steps (16-bit).
	static uint16_t StepAll(uint32_t milliseconds, bool subdivide);
	static void QueueForDrawing(L_ClothInstance* instance);
	static uint32_t GetQueuedCount();
	static uint32_t GetActiveCount();
	static uint32_t GetFreeCount();

	// Shared by the instances' steps. The system wind stays zero in this program.
	static const L_Vector& GetWind();
	// At least count particles, grown when a cloth needs more.
	static L_ClothParticle* GetScratchParticles(uint32_t count);
};
