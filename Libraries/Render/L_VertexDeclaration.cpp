/*
 * Turns a list of FVF codes, one per stream, into a Direct3D 9 vertex declaration and keeps the
 * results in a handle pool. CreateDeclaration takes a free record, whose Create has BuildElements
 * translate the codes before the device sees them, and the record is claimed only if both steps
 * succeed. Kill also clears the rasterizer's note of the bound declaration.
 */
#include "L_VertexDeclaration.h"

#include "L_Rasterizer.h"
#include "RasterizerState.h"

namespace
{
L_ResourcePool<L_VertexDeclaration, HLVERTEXDECLARATION> g_pool;
}

bool L_VertexDeclaration::BuildElements(const uint32_t* fvfs, D3DVERTEXELEMENT9 (&elements)[MaxElements + 1])
{
	if (fvfs == nullptr || fvfs[0] == 0)
		return false;
	uint32_t count = 0;
	uint8_t texCoordIndex = 0; // counts texture sets across all streams
	// Appends one element and moves the stream's offset past it. It fails at 16 elements, which
	// keeps the array's last place for the end marker.
	auto add = [&](uint16_t stream, uint16_t& offset, uint8_t type, uint8_t usage, uint8_t usageIndex, uint16_t size)
	{
		if (count >= MaxElements)
			return false;
		elements[count++] = {stream, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
		offset = uint16_t(offset + size);
		return true;
	};
	for (uint16_t stream = 0; stream < MaxStreams && fvfs[stream] != 0; ++stream)
	{
		const uint32_t fvf = fvfs[stream];
		// Offsets start again in each stream, and the tests below follow the order in which FVF
		// components lie in memory. Position with a normal and a diffuse color gives offsets 0, 12
		// and 24.
		uint16_t offset = 0;
		bool fits = true;
		if ((fvf & D3DFVF_XYZ) != 0)
			fits = fits && add(stream, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
		else if ((fvf & D3DFVF_XYZRHW) != 0)
			fits = fits && add(stream, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
		if ((fvf & D3DFVF_NORMAL) != 0)
			fits = fits && add(stream, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
		if ((fvf & D3DFVF_PSIZE) != 0)
			fits = fits && add(stream, offset, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
		if ((fvf & D3DFVF_DIFFUSE) != 0)
			fits = fits && add(stream, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
		if ((fvf & D3DFVF_SPECULAR) != 0)
			fits = fits && add(stream, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
		// Bits 8 to 11 hold the number of texture sets, and 8 is the most a code can use.
		const uint32_t sets = (fvf & 0x800) != 0 ? 8 : (fvf & 0x700) >> 8;
		for (uint32_t set = 0; set < sets && fits; ++set)
		{
			static const uint8_t types[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
			static const uint16_t sizes[4] = {8, 12, 16, 4};
			// Two bits per set choose the size. For 0x10200 there are two sets: set 0 reads 1 and
			// takes three floats, set 1 reads 0 and takes two.
			const uint32_t bits = (fvf >> (16 + 2 * set)) & 3;
			// The usage index runs on across streams because a declaration needs each usage and
			// index pair to be unique: two streams with one set each become texture coordinates 0
			// and 1.
			fits = add(stream, offset, types[bits], D3DDECLUSAGE_TEXCOORD, texCoordIndex++, sizes[bits]);
		}
		// On failure the array is partly filled and has no end marker, so it must not be used.
		if (!fits)
			return false;
	}
	elements[count] = D3DDECL_END;
	return true;
}

bool L_VertexDeclaration::Create(const uint32_t* fvfs)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return false;
	if (declaration != nullptr)
		Kill();
	D3DVERTEXELEMENT9 elements[MaxElements + 1];
	if (!BuildElements(fvfs, elements))
		return false;
	const HRESULT result = device->CreateVertexDeclaration(elements, &declaration);
	if (FAILED(result))
	{
		declaration = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::VertexDeclarationCreate_CreateVertexDeclaration, result);
		return false;
	}
	return true;
}

void L_VertexDeclaration::Kill()
{
	// Pool records are reused at the same address. A stale entry would make a later declaration in
	// this record look already bound.
	if (g_rasterizer.declaration == this)
		g_rasterizer.declaration = nullptr;
	if (declaration == nullptr)
		return;
	const HRESULT result = declaration->Release();
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::VertexDeclarationKill_ReleaseVertexDeclaration, result);
	declaration = nullptr;
}

void L_VertexDeclarationManager::Init()
{
	Kill();
	g_pool.Create(PoolSize);
}

void L_VertexDeclarationManager::Kill()
{
	g_pool.ForEachUsed([](HLVERTEXDECLARATION, L_VertexDeclaration& record)
		{ record.Kill(); });
	g_pool.Free();
}

HLVERTEXDECLARATION L_VertexDeclarationManager::CreateDeclaration(const uint32_t* fvfs)
{
	L_VertexDeclaration* record = g_pool.FirstFree();
	// Use is reached only after Create succeeds, so a refused list leaves the record free.
	if (record == nullptr || !record->Create(fvfs))
		return nullptr;
	return g_pool.Use();
}

void L_VertexDeclarationManager::ReleaseDeclaration(HLVERTEXDECLARATION handle)
{
	if (g_pool.ObjectOf(handle) == nullptr || !L_Rasterizer::IsReady())
		return;
	// Kill must come before Unuse, so that the record goes back to the pool without a device
	// object.
	g_pool.ObjectOf(handle)->Kill();
	g_pool.Unuse(handle);
}

L_VertexDeclaration* L_VertexDeclarationManager::GetObject(HLVERTEXDECLARATION handle)
{
	return g_pool.ObjectOf(handle);
}
