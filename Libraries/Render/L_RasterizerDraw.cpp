// Buffer bindings and draw calls of L_Rasterizer.
#include "L_IndexBuffer.h"
#include "L_Rasterizer.h"
#include "L_VertexFormat.h"
#include "L_VertexBuffer.h"
#include "L_VertexDeclaration.h"
#include "RasterizerState.h"

namespace
{
// Binds one vertex buffer on stream 0 and describes it by its FVF. With null indices the index
// binding is left as it was, which does no harm because a DrawPrimitive call does not read it.
void BindForFVF(L_VertexBuffer& vertices, L_IndexBuffer* indices)
{
	vertices.SetStreamSource(0);
	// Streams 1 and up may still hold buffers of an earlier multi-stream draw. They are dropped
	// here so that stream 0 alone feeds this one.
	L_Rasterizer::ClearStreamSourcesFrom(1);
	if (indices != nullptr)
		indices->SetIndices();
	vertices.SetFVFFlags();
}

// The multi-stream counterpart of BindForFVF: the vertex layout comes from the declaration in the
// stream set, not from the FVF of a buffer.
void BindForDeclaration(const L_StreamSet& streams, L_IndexBuffer& indices)
{
	L_Rasterizer::SetStreamSources(streams);
	L_Rasterizer::SetVertexDeclaration(streams.declaration);
	indices.SetIndices();
}

// Issues a non-indexed draw from vertex 0 of whatever is bound, so a Bind helper has to run first.
// Without a device it does nothing; a failure is reported under the caller's code and the caller
// carries on.
void Draw(D3DPRIMITIVETYPE type, uint32_t primitiveCount, L_RasterizerError code)
{
	RenderDevice* device = g_rasterizer.device;
	if (device == nullptr)
		return;
	const HRESULT result = device->DrawPrimitive(type, 0, primitiveCount);
	if (FAILED(result))
		L_Rasterizer::ReportError(code, result);
}

// Indexed form of Draw. The range minIndex to minIndex + vertexCount - 1 tells Direct3D which
// vertices the indices may refer to; the base vertex is fixed at 0, so index values address the
// buffer directly.
void DrawIndexed(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount, L_RasterizerError code)
{
	RenderDevice* device = g_rasterizer.device;
	if (device == nullptr)
		return;
	const HRESULT result = device->DrawIndexedPrimitive(type, 0, minIndex, vertexCount, startIndex, primitiveCount);
	if (FAILED(result))
		L_Rasterizer::ReportError(code, result);
}

// Shared body of the handle-based indexed draws. Both handles are resolved before anything is
// bound, so a handle without an object leaves the bindings untouched.
void DrawIndexedFVF(D3DPRIMITIVETYPE type, uint32_t primitiveCount, HLVERTEXBUFFER vertexHandle, HLINDEXBUFFER indexHandle,
	uint32_t startIndex, uint32_t minIndex, const uint32_t* vertexCount, L_RasterizerError code)
{
	L_VertexBuffer* vertices = L_Rasterizer::GetHandleObject(vertexHandle);
	L_IndexBuffer* indices = L_Rasterizer::GetHandleObject(indexHandle);
	if (primitiveCount == 0 || vertices == nullptr || indices == nullptr)
		return;
	BindForFVF(*vertices, indices);
	// A null vertexCount stands for the whole buffer. It is a pointer so that an explicit 0 from a
	// caller stays distinct from "not given".
	DrawIndexed(type, minIndex, vertexCount != nullptr ? *vertexCount : vertices->vertexCount, startIndex, primitiveCount, code);
}

// Like DrawIndexedFVF, but for a stream set. Stream 0 has to resolve to a buffer because its
// vertexCount is the default range; later streams may be absent.
void DrawIndexedDeclaration(D3DPRIMITIVETYPE type, const L_StreamSet& streams, uint32_t primitiveCount, HLINDEXBUFFER indexHandle,
	uint32_t startIndex, uint32_t minIndex, const uint32_t* vertexCount, L_RasterizerError code)
{
	L_IndexBuffer* indices = L_Rasterizer::GetHandleObject(indexHandle);
	L_VertexBuffer* first = L_Rasterizer::GetHandleObject(streams.streams[0]);
	if (primitiveCount == 0 || indices == nullptr || first == nullptr)
		return;
	BindForDeclaration(streams, *indices);
	DrawIndexed(type, minIndex, vertexCount != nullptr ? *vertexCount : first->vertexCount, startIndex, primitiveCount, code);
}
}

// The three overloads turn a handle into its object through the manager of that type. Callers here
// test the result for null before they use it.
L_VertexBuffer* L_Rasterizer::GetHandleObject(HLVERTEXBUFFER handle)
{
	return L_VertexBufferManager::GetObject(handle);
}

L_IndexBuffer* L_Rasterizer::GetHandleObject(HLINDEXBUFFER handle)
{
	return L_IndexBufferManager::GetObject(handle);
}

L_VertexDeclaration* L_Rasterizer::GetHandleObject(HLVERTEXDECLARATION handle)
{
	return L_VertexDeclarationManager::GetObject(handle);
}

// Creates the numbered buffers that the shape routines fetch with GetPredefined. A buffer's number
// is its position in these tables, so inserting or reordering an entry breaks the numbers used by
// the shape code.
bool L_Rasterizer::InitPredefinedBuffers()
{
	struct PredefinedVertexBuffer
	{
		uint32_t vertices, fvf, stride;
	};
	// The stride must equal the size the FVF describes. For 0x1D2 that is position 12 + normal 12
	// + diffuse 4 + specular 4 + one texture coordinate pair 8 = 40 bytes.
	static const PredefinedVertexBuffer vertexBuffers[L_VertexBufferManager::PredefinedCount] = {
		{2, 0x44, 20}, {4, 0x144, 28}, {2, 0x42, 16}, {5, 0x42, 16}, {4, 0x1D2, 40},
		{6, 0x42, 16}, {13, 0x42, 16}, {8, 0x42, 16}, {32, 0x42, 16}, {8, 0x52, 28},
		{6, 0x52, 28}, {1024, 0x42, 16}, {24576, 0x152, 36}, {3, 0x52, 28}, {1024, 0x42, 16},
		{1024, 0x42, 16}, {642, 0x1D2, 40}, {128, 0x42, 16}, {256, 0x52, 28}, {256, 0x42, 16},
		{512, 0x52, 28}, {129, 0x42, 16}, {258, 0x52, 28}, {1922, 0x42, 16}, {1922, 0x52, 28}, {65536, 0x42, 16}};
	// Counts of indices, not bytes. Entry 3 is 3840 because the finest sphere has 1280 triangles
	// of three indices; entry 8 is 4032 for the 2016 lines of a 32-segment capsule.
	static const uint32_t indexBuffers[L_IndexBufferManager::PredefinedCount] = {24, 48, 36, 3840, 768, 768, 625, 1536, 4032, 11520};
	InitSphereMeshes();
	// New buffers are empty: no cached shape is in them.
	ResetShapeCache();
	for (uint32_t i = 0; i < L_VertexBufferManager::PredefinedCount; ++i)
		L_VertexBufferManager::CreatePredefined(i, vertexBuffers[i].vertices, vertexBuffers[i].fvf, vertexBuffers[i].stride);
	for (uint32_t i = 0; i < L_IndexBufferManager::PredefinedCount; ++i)
		L_IndexBufferManager::CreatePredefined(i, indexBuffers[i]);
	return true;
}

// A handle that resolves to no buffer unbinds the stream instead. The result is true either way,
// unlike SetIndices, which returns false and keeps the old binding.
bool L_Rasterizer::SetStreamSource(uint32_t stream, HLVERTEXBUFFER handle)
{
	L_VertexBuffer* buffer = GetHandleObject(handle);
	if (buffer != nullptr)
		buffer->SetStreamSource(stream);
	else
		ClearStreamSource(stream);
	return true;
}

bool L_Rasterizer::SetIndices(HLINDEXBUFFER handle)
{
	L_IndexBuffer* buffer = GetHandleObject(handle);
	if (buffer == nullptr)
		return false;
	buffer->SetIndices();
	return true;
}

void L_Rasterizer::ClearStreamSource(uint32_t stream)
{
	RasterizerState& r = g_rasterizer;
	// The bounds test has to come first, since it guards the array access after it. A stream
	// recorded as empty costs no device call.
	if (stream > 15 || r.streams[stream] == nullptr || r.device == nullptr)
		return;
	r.streams[stream] = nullptr;
	const HRESULT result = r.device->SetStreamSource(stream, nullptr, 0, 0);
	if (FAILED(result))
		ReportError(L_RasterizerError::ClearStreamSource_SetStreamSource, result);
}

// Stops at the first empty stream, so it relies on bound streams being contiguous from
// firstStream. With 0 to 3 bound and firstStream 1, it clears 1, 2 and 3.
void L_Rasterizer::ClearStreamSourcesFrom(uint32_t firstStream)
{
	for (uint32_t stream = firstStream; stream <= 15 && g_rasterizer.streams[stream] != nullptr; ++stream)
		ClearStreamSource(stream);
}

// Binds buffers in order up to the first handle that resolves to none. With handles at 0, 1 and 3
// but not at 2, only 0 and 1 are bound, and clearing starts at 2.
void L_Rasterizer::SetStreamSources(const L_StreamSet& streams)
{
	uint32_t stream = 0;
	for (; stream < 16; ++stream)
	{
		L_VertexBuffer* buffer = GetHandleObject(streams.streams[stream]);
		if (buffer == nullptr)
			break;
		buffer->SetStreamSource(stream);
	}
	ClearStreamSourcesFrom(stream);
}

void L_Rasterizer::SetVertexDeclaration(HLVERTEXDECLARATION handle)
{
	RasterizerState& r = g_rasterizer;
	L_VertexDeclaration* declaration = GetHandleObject(handle);
	// Setting the declaration that is already current is skipped to save a device call. A null
	// declaration leaves the current one in place.
	if (declaration == nullptr || declaration == r.declaration || r.device == nullptr)
		return;
	const HRESULT result = r.device->SetVertexDeclaration(declaration->declaration);
	if (FAILED(result))
		ReportError(L_RasterizerError::SetVertexDeclaration_SetVertexDeclaration, result);
	// FVF and declaration replace each other in Direct3D 9, so the recorded FVF no longer
	// describes the device once a declaration is set.
	r.fvf = UnsetRenderState;
	r.declaration = declaration;
}

// Clears the record of what is bound without telling the device. Afterwards the comparisons
// against these fields no longer match, so the next binding is sent again.
void L_Rasterizer::ForgetBindings()
{
	RasterizerState& r = g_rasterizer;
	// The loop variable is a reference to the pointer, because a copy would leave the array
	// unchanged.
	for (L_VertexBuffer*& stream : r.streams)
		stream = nullptr;
	r.indices = nullptr;
	r.fvf = UnsetRenderState;
	r.declaration = nullptr;
}

// Reads the first 3 * primitiveCount vertices in order, since no index buffer takes part.
void L_Rasterizer::DrawTriangleList(HLVERTEXBUFFER vertexHandle, uint32_t primitiveCount)
{
	L_VertexBuffer* vertices = GetHandleObject(vertexHandle);
	if (primitiveCount == 0 || vertices == nullptr)
		return;
	BindForFVF(*vertices, nullptr);
	Draw(D3DPT_TRIANGLELIST, primitiveCount, L_RasterizerError::DrawTriangleList_DrawPrimitive);
}

// Passes no vertex count, so the whole vertex buffer is declared as the range the indices may use.
// The overload with minIndex and vertexCount narrows it.
void L_Rasterizer::DrawIndexedTriangleList(HLVERTEXBUFFER vertices, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t primitiveCount)
{
	DrawIndexedFVF(D3DPT_TRIANGLELIST, primitiveCount, vertices, indices, startIndex, 0, nullptr, L_RasterizerError::DrawTriangleList_DrawIndexedPrimitive);
}

void L_Rasterizer::DrawTriangleList(uint32_t primitiveCount, HLVERTEXBUFFER vertices, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t minIndex, uint32_t vertexCount)
{
	DrawIndexedFVF(D3DPT_TRIANGLELIST, primitiveCount, vertices, indices, startIndex, minIndex, &vertexCount, L_RasterizerError::DrawTriangleList_DrawIndexedPrimitive);
}

void L_Rasterizer::DrawIndexedTriangleListDecl(const L_StreamSet& streams, uint32_t primitiveCount, HLINDEXBUFFER indices, uint32_t startIndex)
{
	DrawIndexedDeclaration(D3DPT_TRIANGLELIST, streams, primitiveCount, indices, startIndex, 0, nullptr, L_RasterizerError::DrawTriangleList_DrawIndexedPrimitive);
}

void L_Rasterizer::DrawTriangleList(const L_StreamSet& streams, uint32_t primitiveCount, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t minIndex, uint32_t vertexCount)
{
	DrawIndexedDeclaration(D3DPT_TRIANGLELIST, streams, primitiveCount, indices, startIndex, minIndex, &vertexCount, L_RasterizerError::DrawTriangleList_DrawIndexedPrimitive);
}

void L_Rasterizer::DrawIndexedTriangleStrip(HLVERTEXBUFFER vertices, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t primitiveCount)
{
	DrawIndexedFVF(D3DPT_TRIANGLESTRIP, primitiveCount, vertices, indices, startIndex, 0, nullptr, L_RasterizerError::DrawTriangleStrip_DrawIndexedPrimitive);
}

void L_Rasterizer::DrawTriangleStrip(uint32_t primitiveCount, HLVERTEXBUFFER vertices, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t minIndex, uint32_t vertexCount)
{
	DrawIndexedFVF(D3DPT_TRIANGLESTRIP, primitiveCount, vertices, indices, startIndex, minIndex, &vertexCount, L_RasterizerError::DrawTriangleStrip_DrawIndexedPrimitive);
}

void L_Rasterizer::DrawTriangleStrip(const L_StreamSet& streams, uint32_t primitiveCount, HLINDEXBUFFER indices, uint32_t startIndex, uint32_t minIndex, uint32_t vertexCount)
{
	DrawIndexedDeclaration(D3DPT_TRIANGLESTRIP, streams, primitiveCount, indices, startIndex, minIndex, &vertexCount, L_RasterizerError::DrawTriangleStrip_DrawIndexedPrimitive);
}

void L_Rasterizer::DrawLineList(L_VertexBuffer& vertices, uint32_t primitiveCount)
{
	if (primitiveCount == 0)
		return;
	BindForFVF(vertices, nullptr);
	Draw(D3DPT_LINELIST, primitiveCount, L_RasterizerError::DrawLineList_DrawPrimitive);
}

// Uses the index buffer from its start, two indices per line. The overload without indices takes
// its vertices in pairs instead.
void L_Rasterizer::DrawLineList(L_VertexBuffer& vertices, L_IndexBuffer& indices, uint32_t primitiveCount)
{
	if (primitiveCount == 0)
		return;
	BindForFVF(vertices, &indices);
	DrawIndexed(D3DPT_LINELIST, 0, vertices.vertexCount, 0, primitiveCount, L_RasterizerError::DrawLineList_DrawIndexedPrimitive);
}

// A strip shares its inner points: primitiveCount lines read primitiveCount + 1 vertices.
void L_Rasterizer::DrawLineStrip(L_VertexBuffer& vertices, uint32_t primitiveCount)
{
	if (primitiveCount == 0)
		return;
	BindForFVF(vertices, nullptr);
	Draw(D3DPT_LINESTRIP, primitiveCount, L_RasterizerError::DrawLineStrip_DrawPrimitive);
}

void L_Rasterizer::DrawTriangleList(L_VertexBuffer& vertices, uint32_t primitiveCount)
{
	if (primitiveCount == 0)
		return;
	BindForFVF(vertices, nullptr);
	Draw(D3DPT_TRIANGLELIST, primitiveCount, L_RasterizerError::DrawTriangleList_DrawPrimitive);
}

void L_Rasterizer::DrawTriangleList(uint32_t primitiveCount, L_VertexBuffer& vertices, L_IndexBuffer& indices)
{
	if (primitiveCount == 0)
		return;
	BindForFVF(vertices, &indices);
	DrawIndexed(D3DPT_TRIANGLELIST, 0, vertices.vertexCount, 0, primitiveCount, L_RasterizerError::DrawTriangleList_DrawIndexedPrimitive);
}

void L_Rasterizer::DrawTriangleStrip(L_VertexBuffer& vertices, uint32_t primitiveCount)
{
	if (primitiveCount == 0)
		return;
	BindForFVF(vertices, nullptr);
	Draw(D3DPT_TRIANGLESTRIP, primitiveCount, L_RasterizerError::DrawTriangleStrip_DrawPrimitive);
}

// Draws three lines from the origin along x, y and z, in red, green and blue, each of the given
// length. Predefined buffer 5 has exactly the six vertices this needs.
void L_Rasterizer::DrawScreenLine(float length)
{
	L_VertexBuffer* lines = L_VertexBufferManager::GetPredefined(5);
	if (lines == nullptr)
		return;
	void* data = lines->Lock(D3DLOCK_DISCARD);
	if (data == nullptr)
		return;
	// The offsets for the writes below come from the buffer's own FVF, so they follow the layout
	// it was created with.
	L_VertexFormat format;
	format.Set(lines->fvf);
	const float ends[3][3] = {{length, 0.0f, 0.0f}, {0.0f, length, 0.0f}, {0.0f, 0.0f, length}};
	const uint32_t colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
	for (uint32_t axis = 0; axis < 3; ++axis)
	{
		// Axis k owns vertices 2k and 2k + 1: the green y axis uses 2 and 3, first the origin and
		// then the far end.
		format.SetPosition(data, 2 * axis, 0.0f, 0.0f, 0.0f);
		format.SetDiffuse(data, 2 * axis, colors[axis]);
		format.SetPosition(data, 2 * axis + 1, ends[axis][0], ends[axis][1], ends[axis][2]);
		format.SetDiffuse(data, 2 * axis + 1, colors[axis]);
	}
	// The buffer must be unlocked before the draw, as Direct3D does not draw from a locked vertex
	// buffer.
	lines->Unlock();
	DrawLineList(*lines, 3);
}
