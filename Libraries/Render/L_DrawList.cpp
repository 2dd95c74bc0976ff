/*
 * Queues draws in a fixed array of items and issues them in one go, with a pointer list over the
 * items giving the sorted order. Init sets the format and capacity, Allocate makes the arrays and
 * the declaration, AddItem fills the next item, and Flush sorts, draws and empties the queue. The
 * arrays stay allocated between flushes, and items and materials are reused from index 0.
 */
#include "L_DrawList.h"

#include "L_VertexBuffer.h"
#include "L_VertexDeclaration.h"

namespace
{
// a before b only when all three keys are smaller, after b only when all three are larger;
// anything else counts as equal. The material index and the factor compare unsigned, so the
// default material (-1) sorts last.
int CompareItems(const void* first, const void* second)
{
	const L_DrawList::Item& a = *static_cast<const L_DrawList::Item*>(first);
	const L_DrawList::Item& b = *static_cast<const L_DrawList::Item*>(second);
	const uint32_t ma = uint32_t(a.materialIndex), mb = uint32_t(b.materialIndex);
	if (ma < mb && a.textureFactor < b.textureFactor && a.distance < b.distance)
		return -1;
	if (ma > mb && a.textureFactor > b.textureFactor && a.distance > b.distance)
		return 1;
	return 0;
}
}

L_DrawList::L_DrawList()
{
	m_sortList.SetCompareFunction(CompareItems);
}

L_DrawList::~L_DrawList()
{
	Free();
}

void L_DrawList::Init(uint32_t fvf, uint32_t capacity, bool deferred)
{
	// Has to come before the capacity is stored, because Clear sets it to 0.
	Clear();
	m_capacity = capacity;
	m_format.Set(fvf);
	m_sortList.Reset(capacity > 0 ? capacity : 1, capacity > 0 ? capacity : 1);
	m_sortList.SetCompareFunction(CompareItems);
	if (!deferred)
		Allocate();
}

void L_DrawList::Allocate()
{
	// A second call changes nothing, so Allocate may follow an Init that was not deferred.
	if (m_items != nullptr)
		return;
	m_items = new Item[m_capacity];
	m_materials = new L_Material[m_capacity];
	// Every element of the format is a stream of its own.
	uint32_t streams[L_VertexFormat::MaxElements + 1] = {};
	for (uint32_t k = 0; k < m_format.elementCount && k < L_VertexFormat::MaxElements; ++k)
		streams[k] = m_format.elements[k];
	// The array has one more entry than the largest format and starts zeroed, so a zero follows
	// the last element.
	m_declaration = L_VertexDeclarationManager::CreateDeclaration(streams);
	// Set once per item: AddItem clears the vertex buffers of a reused item but leaves its
	// declaration.
	for (uint32_t i = 0; i < m_capacity; ++i)
		m_items[i].streams.declaration = m_declaration;
}

void L_DrawList::Free()
{
	delete[] m_items;
	delete[] m_materials;
	m_items = nullptr;
	m_materials = nullptr;
	L_VertexDeclarationManager::ReleaseDeclaration(m_declaration);
	m_declaration = nullptr;
}

void L_DrawList::Clear()
{
	Free();
	m_sortList.ReleaseAll();
	m_capacity = m_count = m_materialCount = 0;
	m_currentMaterial = -1;
}

int32_t L_DrawList::FindOrAddMaterial(const L_Material* material)
{
	// Without a material the index is -1, which Flush draws with the default material.
	if (material == nullptr || m_materials == nullptr)
		return -1;
	// Equal materials share one entry, so Flush can spot a change by comparing indices alone.
	for (uint32_t i = 0; i < m_materialCount; ++i)
		if (m_materials[i] == *material)
			return int32_t(i);
	m_materials[m_materialCount].Copy(*material);
	return int32_t(m_materialCount++);
}

L_PointerListNode* L_DrawList::AddItem(uint32_t primitiveCount, float distance, uint32_t textureFactor, const L_Material* material,
	const L_Matrix& world, HLINDEXBUFFER indices, L_StreamSet*& streams, uint32_t drawKind)
{
	streams = nullptr;
	if (m_items == nullptr || m_capacity == 0)
		return nullptr;
	// Flush resets the count, so the new item goes to index 0. Stream pointers returned before
	// this refer to items that are now being reused.
	if (m_count == m_capacity)
		Flush();
	Item& item = m_items[m_count];
	item.world = world;
	item.primitiveCount = primitiveCount;
	item.distance = distance;
	item.textureFactor = textureFactor;
	item.materialIndex = FindOrAddMaterial(material);
	item.indices = indices;
	item.drawKind = drawKind;
	// An item keeps the handles of its last use; a caller that fills fewer streams this time would
	// otherwise draw with old ones.
	for (HLVERTEXBUFFER& slot : item.streams.streams)
		slot = nullptr;
	streams = &item.streams;
	++m_count;
	return m_sortList.PushBack(&item);
}

void L_DrawList::Flush()
{
	if (m_count == 0)
		return;
	m_sortList.Sort(true);
	bool first = true;
	for (L_PointerListNode* node = m_sortList.GetHead(); node != nullptr; node = node->next)
	{
		const Item& item = *static_cast<const Item*>(node->value);
		// The fog range is 5000 long and slides with the distance value: 1 gives 0 to 5000, 0.5
		// gives -2500 to 2500, 2 gives 5000 to 10000.
		const float start = item.distance * 5000.0f - 5000.0f;
		L_Rasterizer::SetFogDistances(start, start + 5000.0f);
		// m_currentMaterial starts at -1, which is also the index of the default material. Without
		// the flag, a first item using the default would draw with whatever material was current
		// before the flush.
		if (first || item.materialIndex != m_currentMaterial)
		{
			if (item.materialIndex < 0)
				L_Rasterizer::SetDefaultMaterial();
			else
				m_materials[item.materialIndex].SetAsCurrentMaterial();
			m_currentMaterial = item.materialIndex;
			first = false;
		}
		L_Rasterizer::SetTextureFactor(item.textureFactor);
		L_Rasterizer::SetWorldMatrix(item.world);
		if (item.drawKind == TriangleList)
			L_Rasterizer::DrawIndexedTriangleListDecl(item.streams, item.primitiveCount, item.indices, 0);
		else if (item.drawKind == TriangleStrip)
		{
			// The strip call also takes a vertex count, read here from the first stream; it is 0
			// when that handle has no object.
			const L_VertexBuffer* first = L_Rasterizer::GetHandleObject(item.streams.streams[0]);
			L_Rasterizer::DrawTriangleStrip(item.streams, item.primitiveCount, item.indices, 0, 0, first != nullptr ? first->vertexCount : 0);
		}
	}
	Discard();
}

void L_DrawList::Discard()
{
	// Materials go together with the items, since the indices in the items are what refers to
	// them.
	m_count = 0;
	m_materialCount = 0;
	m_currentMaterial = -1;
	m_sortList.ReleaseAll();
}
