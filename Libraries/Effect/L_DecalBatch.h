// The draw batch of a decal pool: one dynamic vertex buffer and one 16-bit index buffer that
// the decal meshes are written into, locked with discard once per fill, and a short list of
// items drawn sorted by sort key and material when the batch flushes. Nothing is allocated
// while drawing.
#pragma once

#include "L_Material.h"
#include "L_ResourcePool.h"
#include "L_VertexFormat.h"

#include <cstdint>
#include <memory>

class L_DecalBatch
{
public:
	// One mesh handed to the batch: a range of indices (or of vertices when it has none).
	struct Item
	{
		uint32_t first;
		uint32_t count;
		int32_t material; // in the cache; -1: the rasterizer's default material
		int32_t sortKey;
		uint8_t additive;
		uint8_t indexed;
	};

	// What the batch has done since it was made (the benchmark reads them).
	struct Counters
	{
		uint64_t vertices = 0;
		uint64_t flushes = 0;
		uint64_t materialSwitches = 0;
	};

	L_DecalBatch() = default;
	~L_DecalBatch();
	L_DecalBatch(const L_DecalBatch&) = delete;
	L_DecalBatch& operator=(const L_DecalBatch&) = delete;

	// The index capacity is (k - 1)^2 x 6 with k the whole square root of the vertex capacity:
	// room for the square mesh of most vertices. Deferred: no buffers are made, and Add
	// refuses every mesh. False when a buffer cannot be made.
	bool Init(uint32_t vertexCapacity, uint32_t itemCapacity, uint32_t fvf, bool deferred);
	// Room for one mesh, flushing first when the buffers lack it. False (nothing added) when
	// the mesh is larger than the empty buffers, when there are no buffers or when a lock
	// fails. Indices are absolute: baseVertex is the mesh's first vertex in the buffer.
	bool Add(uint32_t vertexCount, uint32_t indexCount, void*& vertices, uint16_t*& indices, uint32_t& baseVertex,
		const L_Material* material, int32_t sortKey, uint8_t additive);
	// Draws the items in ascending order of sort key, then of material, and empties the batch;
	// the blend modes in force before are restored.
	void Flush();
	void Release();

	const L_VertexFormat& GetFormat() const { return m_format; }
	uint32_t GetVertexCapacity() const { return m_vertexCapacity; }
	uint32_t GetIndexCapacity() const { return m_indexCapacity; }
	HLVERTEXBUFFER GetVertexBuffer() const { return m_vertexBuffer; }
	HLINDEXBUFFER GetIndexBuffer() const { return m_indexBuffer; }
	// The material every decal's look is copied into before it is added.
	L_Material& GetDecalMaterial() { return m_decalMaterial; }
	const Counters& GetCounters() const { return m_counters; }

private:
	int32_t CacheMaterial(const L_Material& material);

	L_VertexFormat m_format;
	HLVERTEXBUFFER m_vertexBuffer = nullptr;
	HLINDEXBUFFER m_indexBuffer = nullptr;
	uint8_t* m_vertexCursor = nullptr; // null: not locked
	uint16_t* m_indexCursor = nullptr;
	uint32_t m_verticesUsed = 0;
	uint32_t m_indicesUsed = 0;
	uint32_t m_vertexCapacity = 0;
	uint32_t m_indexCapacity = 0;
	std::unique_ptr<Item[]> m_items;
	std::unique_ptr<L_Material[]> m_materials;
	uint32_t m_itemCapacity = 0;
	uint32_t m_itemCount = 0;
	uint32_t m_materialCount = 0;
	L_Material m_decalMaterial;
	Counters m_counters;
};
