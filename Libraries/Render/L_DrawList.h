// The draws of one kind of geometry during a frame, queued and then issued sorted so that a
// material is made current only when it changes. Each item is one indexed draw over several
// vertex streams (one per vertex component) with its own world matrix, material, texture
// factor and distance value, which also sets the fog range of that draw.
#pragma once

#include "L_Material.h"
#include "L_Matrix.h"
#include "L_PointerList.h"
#include "L_Rasterizer.h"
#include "L_VertexFormat.h"

class L_DrawList
{
public:
	enum DrawKind : uint32_t
	{
		TriangleList = 4,
		TriangleStrip = 5,
	};

	struct Item
	{
		L_Matrix world;
		uint32_t drawKind = TriangleList;
		uint32_t primitiveCount = 0;
		float distance = 0.0f;
		uint32_t textureFactor = 0;
		int32_t materialIndex = -1;
		HLINDEXBUFFER indices = nullptr;
		L_StreamSet streams;
	};

	L_DrawList();
	~L_DrawList();
	L_DrawList(const L_DrawList&) = delete;
	L_DrawList& operator=(const L_DrawList&) = delete;

	// deferred: the arrays and the declaration wait for Allocate.
	void Init(uint32_t fvf, uint32_t capacity, bool deferred);
	void Allocate();
	void Free();
	void Clear();

	// Queues one draw; the caller writes its vertex buffers into streams, one per element of
	// the format in order. A full list is flushed first.
	L_PointerListNode* AddItem(uint32_t primitiveCount, float distance, uint32_t textureFactor, const L_Material* material,
		const L_Matrix& world, HLINDEXBUFFER indices, L_StreamSet*& streams, uint32_t drawKind);
	int32_t FindOrAddMaterial(const L_Material* material);
	void Flush();
	// Drops what is queued without drawing it.
	void Discard();

	uint32_t GetCount() const { return m_count; }
	uint32_t GetMaterialCount() const { return m_materialCount; }
	const L_VertexFormat& GetVertexFormat() const { return m_format; }
	HLVERTEXDECLARATION GetDeclaration() const { return m_declaration; }

private:
	L_VertexFormat m_format;
	HLVERTEXDECLARATION m_declaration = nullptr;
	uint32_t m_capacity = 0;
	uint32_t m_count = 0;
	uint32_t m_materialCount = 0;
	int32_t m_currentMaterial = -1;
	Item* m_items = nullptr;
	L_Material* m_materials = nullptr;
	L_PointerList m_sortList;
};
