/*
 * Gathers many small meshes in one vertex and one index buffer and draws them in few material
 * changes. Init sizes the buffers; Add reserves room for one mesh and records an item for it;
 * Flush unlocks the buffers, sorts and draws the items and empties the batch. The two cursors
 * carry the state between these calls: non-null means that buffer is locked and points at its next
 * free place. The caller must fill the room it got before the next Add, which may flush, and must
 * call Flush once more after the last mesh.
 */
#include "L_DecalBatch.h"

#include "L_IndexBuffer.h"
#include "L_Rasterizer.h"
#include "L_VertexBuffer.h"

#include <cmath>

namespace
{
constexpr uint32_t DiscardLock = 8192;
constexpr uint32_t SourceAlpha = 5;
constexpr uint32_t One = 2;
constexpr uint32_t InverseSourceAlpha = 6;

// Equal key and material give false both ways, which the stable sort in Flush depends on. Material
// -1, the default one, comes before the cached ones of the same key.
bool DrawsBefore(const L_DecalBatch::Item& a, const L_DecalBatch::Item& b)
{
	if (a.sortKey != b.sortKey)
		return a.sortKey < b.sortKey;
	return a.material < b.material;
}
}

L_DecalBatch::~L_DecalBatch()
{
	Release();
}

bool L_DecalBatch::Init(uint32_t vertexCapacity, uint32_t itemCapacity, uint32_t fvf, bool deferred)
{
	Release();
	m_format.Set(fvf);
	// 16-bit indices reach no further than 65536 vertices.
	m_vertexCapacity = vertexCapacity < 65536u ? vertexCapacity : 65536u;
	// For 65536 vertices the side is 256, so 255 x 255 cells of 6 indices make 390150. The test on
	// side keeps side - 1 from wrapping at capacity 0.
	const uint32_t side = uint32_t(std::sqrt(double(m_vertexCapacity)));
	m_indexCapacity = side > 0 ? (side - 1) * (side - 1) * 6 : 0;
	// At least one slot, because Add still needs a free item after it has flushed.
	m_itemCapacity = itemCapacity > 0 ? itemCapacity : 1;
	m_items = std::make_unique<Item[]>(m_itemCapacity);
	// As many materials as items: an item adds at most one cache entry and Flush empties both
	// lists, so CacheMaterial needs no bounds check.
	m_materials = std::make_unique<L_Material[]>(m_itemCapacity);
	if (deferred)
		return true;
	m_vertexBuffer = L_VertexBufferManager::CreateDynamic(fvf, m_format.stride, m_vertexCapacity, true);
	m_indexBuffer = L_IndexBufferManager::CreateDynamic(m_indexCapacity, true);
	return m_vertexBuffer != nullptr && m_indexBuffer != nullptr;
}

bool L_DecalBatch::Add(uint32_t vertexCount, uint32_t indexCount, void*& vertices, uint16_t*& indices, uint32_t& baseVertex,
	const L_Material* material, int32_t sortKey, uint8_t additive)
{
	L_VertexBuffer* vertexBuffer = L_VertexBufferManager::GetObject(m_vertexBuffer);
	L_IndexBuffer* indexBuffer = L_IndexBufferManager::GetObject(m_indexBuffer);
	// A mesh the empty buffers cannot hold would wait for room forever: refused.
	if (vertexBuffer == nullptr || indexBuffer == nullptr || vertexCount > m_vertexCapacity || indexCount > m_indexCapacity)
		return false;
	// A full item list is drawn before the next mesh is taken, not after the last one: that
	// mesh is written only when Add has returned.
	if (m_itemCount == m_itemCapacity || m_vertexCapacity - m_verticesUsed < vertexCount || m_indexCapacity - m_indicesUsed < indexCount)
		Flush();
	// The whole buffer is locked once, at the first mesh of a fill; later meshes are written
	// behind it through the same lock.
	if (m_vertexCursor == nullptr)
	{
		m_vertexCursor = static_cast<uint8_t*>(vertexBuffer->LockRange(0, m_vertexCapacity, DiscardLock));
		if (m_vertexCursor == nullptr)
			return false;
	}
	if (indexCount > 0 && m_indexCursor == nullptr)
	{
		m_indexCursor = indexBuffer->LockRange(0, m_indexCapacity, DiscardLock);
		if (m_indexCursor == nullptr)
			return false;
	}

	// Nothing can fail from here on, so a refused mesh leaves the used counts, counters and item
	// list as they were.
	Item& item = m_items[m_itemCount];
	baseVertex = m_verticesUsed;
	vertices = m_vertexCursor;
	m_vertexCursor += size_t(vertexCount) * m_format.stride;
	m_verticesUsed += vertexCount;
	m_counters.vertices += vertexCount;
	indices = nullptr;
	if (indexCount > 0)
	{
		indices = m_indexCursor;
		item.first = m_indicesUsed;
		item.count = indexCount;
		item.indexed = 1;
		m_indexCursor += indexCount;
		m_indicesUsed += indexCount;
	}
	else
	{
		item.first = baseVertex;
		item.count = vertexCount;
		item.indexed = 0;
	}
	item.material = material != nullptr ? CacheMaterial(*material) : -1;
	item.sortKey = sortKey;
	item.additive = additive;
	++m_itemCount;
	return true;
}

// Equal materials share one index, which lets the sort bring their items together. An index is
// good only until the next Flush.
int32_t L_DecalBatch::CacheMaterial(const L_Material& material)
{
	for (uint32_t n = 0; n < m_materialCount; ++n)
		if (m_materials[n] == material)
			return int32_t(n);
	// A copy, since the caller reuses its one material object for the next decal.
	m_materials[m_materialCount].Copy(material);
	return int32_t(m_materialCount++);
}

void L_DecalBatch::Flush()
{
	if (m_itemCount == 0)
		return;
	// Both buffers must be unlocked before they are drawn from. With the cursors null, the next
	// Add locks afresh and starts at vertex 0.
	if (L_VertexBuffer* buffer = L_VertexBufferManager::GetObject(m_vertexBuffer); buffer != nullptr && buffer->locked)
		buffer->Unlock();
	if (L_IndexBuffer* buffer = L_IndexBufferManager::GetObject(m_indexBuffer); buffer != nullptr && buffer->locked)
		buffer->Unlock();
	m_vertexCursor = nullptr;
	m_indexCursor = nullptr;
	m_verticesUsed = m_indicesUsed = 0;

	// An insertion sort: stable, so decals of one key and material keep their order, and it
	// allocates nothing over the few items of a flush.
	for (uint32_t n = 1; n < m_itemCount; ++n)
	{
		// Taken by value, as the shifting below overwrites its slot.
		const Item item = m_items[n];
		uint32_t m = n;
		for (; m > 0 && DrawsBefore(item, m_items[m - 1]); --m)
			m_items[m] = m_items[m - 1];
		m_items[m] = item;
	}

	uint32_t keptSource = 0, keptDestination = 0;
	int32_t current = -1;
	for (uint32_t n = 0; n < m_itemCount; ++n)
	{
		const Item& item = m_items[n];
		// The test on n is needed because current starts at -1, which is also the default
		// material's number: without it a first item with -1 would be drawn in whatever material
		// was set before.
		if (n == 0 || item.material != current)
		{
			if (item.material < 0)
				L_Rasterizer::SetDefaultMaterial();
			else
				m_materials[item.material].SetAsCurrentMaterial();
			current = item.material;
			++m_counters.materialSwitches;
		}
		const uint32_t destination = item.additive != 0 ? One : InverseSourceAlpha;
		// Only the first call fetches the modes in force before; they are put back after the loop.
		if (n == 0)
			L_Rasterizer::SetBlendModes(SourceAlpha, destination, keptSource, keptDestination);
		else
			L_Rasterizer::SetBlendModes(SourceAlpha, destination);
		if (item.indexed != 0)
			L_Rasterizer::DrawIndexedTriangleList(m_vertexBuffer, m_indexBuffer, item.first, item.count / 3);
		else
			L_Rasterizer::DrawTriangleList(m_vertexBuffer, item.count / 3);
	}
	L_Rasterizer::SetBlendModes(keptSource, keptDestination);
	m_itemCount = 0;
	m_materialCount = 0;
	++m_counters.flushes;
}

void L_DecalBatch::Release()
{
	if (L_VertexBuffer* buffer = L_VertexBufferManager::GetObject(m_vertexBuffer); buffer != nullptr && buffer->locked)
		buffer->Unlock();
	if (L_IndexBuffer* buffer = L_IndexBufferManager::GetObject(m_indexBuffer); buffer != nullptr && buffer->locked)
		buffer->Unlock();
	// The buffers are handed back only while the rasterizer is ready; otherwise the handles are
	// just dropped.
	if (L_Rasterizer::IsReady())
	{
		if (m_vertexBuffer != nullptr)
			L_VertexBufferManager::Release(m_vertexBuffer);
		if (m_indexBuffer != nullptr)
			L_IndexBufferManager::Release(m_indexBuffer);
	}
	m_vertexBuffer = nullptr;
	m_indexBuffer = nullptr;
	m_vertexCursor = nullptr;
	m_indexCursor = nullptr;
	m_verticesUsed = m_indicesUsed = 0;
	m_vertexCapacity = m_indexCapacity = 0;
	m_items.reset();
	m_materials.reset();
	m_itemCapacity = m_itemCount = m_materialCount = 0;
	// The counters are left alone, so they run on through another Init.
	m_format = L_VertexFormat();
}
