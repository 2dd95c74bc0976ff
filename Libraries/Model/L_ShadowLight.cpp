/*
 * Keeps the shadow volumes of one light and counts them into the stencil buffer. Volumes are
 * borrowed from L_ShadowSystem by AddVolume and go back through RemoveVolume or Reset. Update
 * marks them stale when the light has moved and builds the visible ones; Draw then sets the render
 * states, sends the volumes through DrawVolumes for back and front faces, and restores the states.
 * The volumes share one vertex and one index buffer, so DrawVolumes packs them into batches and
 * draws whenever a batch is full.
 */
#include "L_ShadowLight.h"

#include "L_IndexBuffer.h"
#include "L_Light.h"
#include "L_Rasterizer.h"
#include "L_ShadowSystem.h"
#include "L_ShadowVolume.h"
#include "L_VertexBuffer.h"

#include <algorithm>

L_ShadowVolume* L_ShadowLight::AddVolume(L_ShadowEdgeSlot* edgeData, L_ModelInstance* instance, L_MeshAttachment* mesh)
{
	// Checked before a volume is taken, so a refusal leaves nothing to give back.
	if (edgeData == nullptr || m_volumes.size() >= capacity)
		return nullptr;
	L_ShadowVolume* volume = L_ShadowSystem::TakeVolume();
	if (volume == nullptr)
		return nullptr;
	volume->Init(edgeData, instance, mesh);
	m_volumes.push_back(volume);
	return volume;
}

void L_ShadowLight::RemoveVolume(L_ShadowVolume* volume)
{
	// A volume that is not in this light's list is left alone, so it cannot be returned on another
	// light's behalf.
	const auto found = std::find(m_volumes.begin(), m_volumes.end(), volume);
	if (found == m_volumes.end())
		return;
	m_volumes.erase(found);
	L_ShadowSystem::ReturnVolume(volume);
}

void L_ShadowLight::Reset()
{
	for (L_ShadowVolume* volume : m_volumes)
		L_ShadowSystem::ReturnVolume(volume);
	m_volumes.clear();
	light = nullptr;
	capacity = 0;
	clearVisibleAfterDraw = false;
	lastPosition = lastDirection = L_Vector(0.0f, 0.0f, 0.0f);
}

bool L_ShadowLight::CheckLightMoved(const L_Light& source)
{
	L_Vector* cached = nullptr;
	const L_Vector* now = nullptr;
	if (source.type == D3DLIGHT_POINT || source.type == D3DLIGHT_SPOT)
	{
		cached = &lastPosition;
		now = &source.position;
	}
	else if (source.type == D3DLIGHT_DIRECTIONAL)
	{
		cached = &lastDirection;
		now = &source.direction;
	}
	// Other light types leave cached null and count as unmoved. The comparison is with the value
	// of the last change, and Reset sets that to zero.
	if (cached == nullptr || *cached == *now)
		return false;
	*cached = *now;
	// Hidden and disabled volumes are marked too, though Update passes over them for now.
	for (L_ShadowVolume* volume : m_volumes)
		volume->MarkStale();
	return true;
}

void L_ShadowLight::Update()
{
	const L_Light* source = L_LightManager::GetLight(light);
	if (source == nullptr || !source->active)
		return;
	// Must come before the builds below, so that they see the stale marks of this update.
	CheckLightMoved(*source);
	const bool directional = source->type == D3DLIGHT_DIRECTIONAL;
	// Point and spot lights both cast from their position.
	const L_Vector& vector = directional ? source->direction : source->position;
	for (L_ShadowVolume* volume : m_volumes)
		if (volume->enabled && volume->visible)
			volume->Build(vector, directional);
}

void L_ShadowLight::Draw()
{
	if (light == nullptr || !L_ShadowSystem::IsReady())
		return;
	// The value each of these calls returns is kept and handed back at the end, so that the
	// caller's render states survive the draw.
	const bool lighting = L_Rasterizer::EnableLighting(false);
	const bool blending = L_Rasterizer::EnableAlphaBlend(true);
	uint32_t source = 0, destination = 0;
	// Zero times the source plus one times the destination leaves the colours as they are while
	// the stencil is written.
	L_Rasterizer::SetBlendModes(D3DBLEND_ZERO, D3DBLEND_ONE, source, destination);
	const bool alphaTest = L_Rasterizer::EnableAlphaTest(false);
	const bool depthWrites = L_Rasterizer::EnableZWrites(false);
	const bool specular = L_Rasterizer::EnableSpecular(false);
	const uint32_t shading = L_Rasterizer::SetShadeMode(D3DSHADE_FLAT);
	const uint32_t depthCompare = L_Rasterizer::SetZCompare(D3DCMP_LESS);
	const bool stencil = L_Rasterizer::EnableStencilBuffer(true);
	const uint32_t stencilCompare = L_Rasterizer::SetStencilCompare(D3DCMP_ALWAYS);
	// Counts where the depth test fails. For a scene point inside a volume the back face behind it
	// adds 1 and the front face passes, leaving 1; for a point in front of the volume both fail,
	// +1 and -1, leaving 0; for a point beyond it neither fails.
	const uint32_t depthFail = L_Rasterizer::SetOnStencilZFailMode(D3DSTENCILOP_INCR);
	const uint32_t culling = L_Rasterizer::SetCullMode(D3DCULL_CW);
	const L_Matrix world = L_Rasterizer::GetWorldMatrix();

	// Back faces first, then front faces; a lock that fails ends the frame's shadows.
	bool overflowed = false;
	uint32_t lastBatch = 0;
	if (DrawVolumes(true, overflowed, lastBatch))
	{
		L_Rasterizer::SetOnStencilZFailMode(D3DSTENCILOP_DECR);
		L_Rasterizer::SetCullMode(D3DCULL_CCW);
		// If everything fitted into one batch, the buffers still hold it and drawing it again is
		// enough. After an overflow they hold just the last part, so the volumes must be packed
		// again.
		if (overflowed)
			DrawVolumes(false, overflowed, lastBatch);
		else
			L_ShadowSystem::DrawBatch(lastBatch);
	}
	// The marks are cleared even when a lock failed, so a volume must be made visible again before
	// the next draw.
	if (clearVisibleAfterDraw)
		for (L_ShadowVolume* volume : m_volumes)
			volume->visible = 0;

	L_Rasterizer::SetCullMode(culling);
	L_Rasterizer::SetOnStencilZFailMode(depthFail);
	L_Rasterizer::SetStencilCompare(stencilCompare);
	L_Rasterizer::EnableStencilBuffer(stencil);
	L_Rasterizer::SetZCompare(depthCompare);
	L_Rasterizer::SetShadeMode(shading);
	L_Rasterizer::EnableSpecular(specular);
	L_Rasterizer::EnableZWrites(depthWrites);
	L_Rasterizer::EnableAlphaTest(alphaTest);
	L_Rasterizer::SetBlendModes(source, destination);
	L_Rasterizer::EnableAlphaBlend(blending);
	L_Rasterizer::EnableLighting(lighting);
	L_Rasterizer::SetWorldMatrix(world);
}

namespace
{
// Holds the two buffers locked as a pair: Lock succeeds with both or leaves neither locked. A
// non-null data pointer means that its buffer is locked, which is why Unlock resets both.
struct LockedBuffers
{
	L_VertexBuffer* vertexBuffer = nullptr;
	L_IndexBuffer* indexBuffer = nullptr;
	float* vertices = nullptr;
	uint16_t* indices = nullptr;

	bool Lock()
	{
		vertexBuffer = L_Rasterizer::GetHandleObject(L_ShadowSystem::GetVertexBuffer());
		indexBuffer = L_Rasterizer::GetHandleObject(L_ShadowSystem::GetIndexBuffer());
		if (vertexBuffer == nullptr || indexBuffer == nullptr)
			return false;
		// Discarding gives up the old contents, so each lock starts an empty batch without
		// disturbing draws already issued.
		vertices = static_cast<float*>(vertexBuffer->Lock(D3DLOCK_DISCARD));
		indices = indexBuffer->Lock(D3DLOCK_DISCARD);
		if (vertices != nullptr && indices != nullptr)
			return true;
		Unlock();
		return false;
	}

	void Unlock()
	{
		if (vertices != nullptr)
			vertexBuffer->Unlock();
		if (indices != nullptr)
			indexBuffer->Unlock();
		vertices = nullptr;
		indices = nullptr;
	}
};
}

// Returns false when a lock fails, even if earlier batches were drawn. Draw asks for skipped
// volumes to be counted in the first pass alone, so the second does not count them twice.
bool L_ShadowLight::DrawVolumes(bool countSkipped, bool& overflowed, uint32_t& lastBatch)
{
	overflowed = false;
	lastBatch = 0;
	LockedBuffers buffers;
	if (!buffers.Lock())
		return false;
	uint32_t vertexBase = 0, indexBase = 0, entries = 0;
	for (const L_ShadowVolume* volume : m_volumes)
	{
		if (!volume->enabled || !volume->visible || volume->GetIndexCount() == 0)
			continue;
		const uint32_t vertexCount = volume->GetVertexCount();
		const uint32_t indexCount = volume->GetIndexCount();
		// Such a volume would not fit even into empty buffers, so drawing the current batch first
		// would not help.
		if (vertexCount > L_ShadowSystem::VertexCapacity || indexCount > L_ShadowSystem::IndexCapacity)
		{
			if (countSkipped)
				L_ShadowSystem::CountSkippedVolume();
			continue;
		}
		if (vertexBase + vertexCount > L_ShadowSystem::VertexCapacity || indexBase + indexCount > L_ShadowSystem::IndexCapacity ||
			entries == L_ShadowSystem::BatchCapacity)
		{
			// The buffers must be unlocked before they are drawn from, and the offsets restart at
			// zero because the next lock discards their contents.
			buffers.Unlock();
			L_ShadowSystem::DrawBatch(entries);
			overflowed = true;
			vertexBase = indexBase = entries = 0;
			if (!buffers.Lock())
				return false;
		}
		const L_Vector* source = volume->GetVertices();
		// Three floats per vertex: with 100 vertices already packed, this volume starts at float
		// 300.
		float* vertices = buffers.vertices + size_t(vertexBase) * 3;
		for (uint32_t i = 0; i < vertexCount; ++i)
		{
			vertices[i * 3] = source[i].x;
			vertices[i * 3 + 1] = source[i].y;
			vertices[i * 3 + 2] = source[i].z;
		}
		const uint32_t* indices = volume->GetIndices();
		// Indices count from the volume's own first vertex, so they are shifted by the base: index
		// 5 becomes 105 after 100 packed vertices.
		for (uint32_t i = 0; i < indexCount; ++i)
			buffers.indices[indexBase + i] = uint16_t(vertexBase + indices[i]);
		// The vertices are copied without placement; each volume's position, rotation and scale
		// travel in its entry.
		L_ShadowBatchEntry& entry = L_ShadowSystem::GetBatchEntry(entries++);
		entry.position = volume->GetPosition();
		entry.rotation = volume->GetRotation();
		// Drawn a little smaller than the mesh, so the volume's near cap does not fight the
		// mesh's own surface in the depth test.
		entry.scale = volume->GetScale() - L_Vector(0.01f, 0.01f, 0.01f);
		entry.firstIndex = indexBase;
		entry.triangleCount = indexCount / 3;
		vertexBase += vertexCount;
		indexBase += indexCount;
	}
	buffers.Unlock();
	L_ShadowSystem::DrawBatch(entries);
	// Tells Draw how many entries the buffers still hold for the second pass.
	lastBatch = entries;
	return true;
}
