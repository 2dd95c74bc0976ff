// The batches that effect particles are drawn in: one shared dynamic vertex buffer and index
// buffer, refilled within a frame, and a fixed array of batches that move from the free list to
// the queue while the effect system packs a frame and back when the queue is flushed. One for
// the whole program.
#pragma once

#include "L_Color.h"
#include "L_Matrix.h"
#include "L_PointerList.h"
#include "L_ResourcePool.h"

#include <cstdint>

// The vertex every effect particle writes (format 450: position, diffuse, specular, one 2-D set).
struct EffectVertex
{
	float x, y, z;
	uint32_t color; // 0xAARRGGBB
	uint32_t secondColor;
	float u, v;
};
static_assert(sizeof(EffectVertex) == 28);

// One draw call's worth of particles, and the render description a particle fills.
struct EffectBatch
{
	enum Addressing : uint32_t
	{
		WrapBoth = 0,
		MirrorU = 1,
		MirrorV = 2,
		MirrorBoth = 3
	};

	L_Matrix world;
	L_PointerListNode* modelNode = nullptr; // mesh batches only; a node of the effect model pool
	L_Color modelColor = 0u;
	uint8_t normalizeNormals = 0, mesh = 0, additive = 0, depthWrite = 0;
	uint32_t secondColor = 0;
	uint32_t firstIndex = 0, primitiveCount = 0;
	HLTEXTURE texture = nullptr;
	uint32_t addressing = WrapBoth;

	// Batches of one state draw in one call.
	bool SameState(const EffectBatch& other) const
	{
		return mesh == other.mesh && texture == other.texture && addressing == other.addressing &&
			secondColor == other.secondColor && additive == other.additive && depthWrite == other.depthWrite;
	}
	void CopyState(const EffectBatch& other)
	{
		mesh = other.mesh;
		texture = other.texture;
		addressing = other.addressing;
		secondColor = other.secondColor;
		additive = other.additive;
		depthWrite = other.depthWrite;
	}
};

class L_EffectDrawQueue
{
public:
	static constexpr uint32_t VertexFormat = 450;
	static constexpr uint32_t DiscardLock = 0x2000;

	L_EffectDrawQueue();
	~L_EffectDrawQueue() { Free(); }
	L_EffectDrawQueue(const L_EffectDrawQueue&) = delete;
	L_EffectDrawQueue& operator=(const L_EffectDrawQueue&) = delete;

	void Init(uint32_t batchCount); // frees first; 0 creates nothing
	void Free();

	EffectBatch* TakeFreeBatch(); // null when none is left
	void Enqueue(EffectBatch* batch); // nothing for null or a full queue
	uint32_t GetQueuedCount() const { return m_queued.GetCount(); }
	uint32_t GetFreeCount() const { return m_free.GetCount(); }

	// Whole-buffer locks with discard; null on failure or with no buffers.
	EffectVertex* LockVertices();
	uint16_t* LockIndices();
	void UnlockVertices();
	void UnlockIndices();
	HLVERTEXBUFFER GetVertexBuffer() const { return m_vertices; }
	HLINDEXBUFFER GetIndexBuffer() const { return m_indices; }

	// Draws the queued batches in order and returns them to the free list; every rasterizer
	// state it changes is back as it found it afterwards.
	void Flush();

private:
	EffectBatch* m_batches = nullptr;
	uint32_t m_batchCount = 0;
	L_PointerList m_free;
	L_PointerList m_queued;
	HLVERTEXBUFFER m_vertices = nullptr;
	HLINDEXBUFFER m_indices = nullptr;
};

L_EffectDrawQueue& EffectDrawQueue();
