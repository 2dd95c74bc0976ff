// The stencil shadow system: the pools of shadow lights, shadow volumes and shared edge data,
// the two dynamic buffers every volume is copied into for drawing, and the batch table that
// places each copied volume in the world. Process-wide, like the renderer's managers; Init
// and Kill bracket its life. The records outlive Kill, so a model instance that still held
// volumes may let go of them afterwards (nothing happens) but must not use them.
#pragma once

#include "L_Quaternion.h"
#include "L_ResourcePool.h"
#include "L_ShadowEdgeData.h"
#include "L_Vector.h"

#include <cstdint>

class L_MeshData;
class L_ShadowLight;
class L_ShadowVolume;

// A slot of shared edge data: its users and the adjacency they share.
struct L_ShadowEdgeSlot
{
	uint32_t references = 0;
	L_ShadowEdgeData data;
};

// Where one volume of a batch is drawn and which of the batch's triangles are its own.
struct L_ShadowBatchEntry
{
	L_Vector position{0.0f, 0.0f, 0.0f, 1.0f};
	L_Quaternion rotation;
	L_Vector scale{0.0f, 0.0f, 0.0f};
	uint32_t firstIndex = 0;
	uint32_t triangleCount = 0;
};

class L_ShadowSystem
{
public:
	static constexpr uint32_t LightCount = 128;
	static constexpr uint32_t VolumeCount = 512;
	static constexpr uint32_t EdgeDataCount = 1024;
	static constexpr uint32_t VertexCapacity = 5460; // positions only, 12 bytes each
	static constexpr uint32_t IndexCapacity = 32768;
	static constexpr uint32_t BatchCapacity = 512;
	// How far, in light directions (or distances from a point light), volumes reach.
	static constexpr float Extrusion = 30.0f;

	// Life. Init kills first, fills the pools and creates the buffers; false when a buffer
	// cannot be created. Kill frees the lights (their volumes return), the edge data and the
	// buffers.
	static bool Init();
	static void Kill();
	static bool IsReady();

	// Shadow lights: null when none is free or the capacity is 0. ResetLights returns every
	// light and its volumes to the pools.
	static L_ShadowLight* CreateShadowLight(HLLIGHT light, uint32_t capacity);
	static void ResetLights();
	static void ReleaseShadowLight(L_ShadowLight* light);

	// Edge data. CreateEdgeData takes a free slot with one reference (null when none is free);
	// ReleaseEdgeData drops a reference and frees the slot at zero. AcquireEdgeData shares the
	// slot already built from the same mesh, or builds a new one; null when the mesh is open,
	// too large or no slot is free. A volume given a slot owns that reference.
	static L_ShadowEdgeSlot* CreateEdgeData();
	static L_ShadowEdgeData* GetEdgeData(L_ShadowEdgeSlot* slot) { return slot != nullptr ? &slot->data : nullptr; }
	static void ReleaseEdgeData(L_ShadowEdgeSlot* slot);
	static L_ShadowEdgeSlot* AcquireEdgeData(const L_MeshData& mesh);
	static uint32_t GetUsedEdgeDataCount();

	// The volume pool, for the shadow lights.
	static L_ShadowVolume* TakeVolume(); // null when none is free
	static void ReturnVolume(L_ShadowVolume* volume);
	static uint32_t GetFreeVolumeCount();

	// Drawing, for the shadow lights: the buffers, the batch table, and DrawBatch, which draws
	// the first count entries from the filled buffers.
	static HLVERTEXBUFFER GetVertexBuffer();
	static HLINDEXBUFFER GetIndexBuffer();
	static L_ShadowBatchEntry& GetBatchEntry(uint32_t i);
	static void DrawBatch(uint32_t count);
	// Volumes left out of a draw because they cannot fit the buffers, counted since Init.
	static uint32_t GetSkippedVolumeCount();
	static void CountSkippedVolume();
};
