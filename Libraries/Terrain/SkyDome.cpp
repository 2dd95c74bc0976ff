/*
 * Builds a dome of vertex rings under a single apex, colours and textures it, and draws it around
 * the eye with a camera of its own. Create runs Kill, Build, the two texture setters and
 * CreateMaterial in that order, and sets the flag Render tests once mesh and material exist.
 * Update turns the wind into pans, which Render hands to both stages. As Create goes through Kill,
 * changes to angle, bands, wraps, tint or scroll speed belong after it, and a new angle or band
 * count needs another Build.
 */
#include "SkyDome.h"

#include "L_IndexBuffer.h"
#include "L_MaterialManager.h"
#include "L_Rasterizer.h"
#include "L_ScalarMath.h"
#include "L_SineTable.h"
#include "L_SphericalAngles.h"
#include "L_TextureManager.h"
#include "L_VertexBuffer.h"
#include "SkySavedView.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// Shared by all domes and consulted in CreateMaterial, so it has to be set before Create; a later
// change leaves loaded materials as they are.
L_ArchiveStreamSource* g_materialArchive = nullptr;

constexpr float InversePi = 0.31830987f;

struct DomeVertex
{
	float x, y, z;
	uint32_t diffuse;
	float u0, v0, u1, v1;
};
// Build writes through DomeVertex pointers into a buffer made with Stride: 12 bytes of position, 4
// of colour and 16 of coordinates make 32.
static_assert(sizeof(DomeVertex) == SkyDome::Stride);

// Both layers take the same coordinates: the direction's arcsines, so that the textures wrap
// evenly over the dome seen from inside.
DomeVertex MakeVertex(const L_Vector& position, uint32_t diffuse, float wrapU, float wrapV)
{
	const float length = position.Length();
	const float scale = length != 0.0f ? 1.0f / length : 0.0f;
	// Rounding can push a unit component just past 1, where asin gives NaN.
	const float dx = std::clamp(position.x * scale, -1.0f, 1.0f), dy = std::clamp(position.y * scale, -1.0f, 1.0f);
	// asin spans -pi/2 to pi/2, so a wrap of 16 runs u from -7.5 to 8.5, with 0.5 at the apex.
	const float u = std::asin(dx) * wrapU * InversePi + 0.5f;
	const float v = std::asin(dy) * wrapV * InversePi + 0.5f;
	return {position.x, position.y, position.z, diffuse, u, v, u, v};
}
}

SkyDome::SkyDome()
{
	Kill();
}

SkyDome::~SkyDome()
{
	Kill();
}

void SkyDome::SetMaterialArchive(L_ArchiveStreamSource* archive)
{
	g_materialArchive = archive;
}

void SkyDome::Kill()
{
	// Doubles as the reset to defaults, but the eye, the wind and the coverage stay as the owner
	// wrote them.
	angle = 90.0f;
	bands = 10;
	lastTime = 0;
	scrollSpeed = 0.05f;
	wrapU = wrapV = 16.0f;
	visible = true;
	created = false;
	panU = panV = 0.0f;
	tint = L_Color(0xFFFFFFFF);
	ReleaseBuffers();
	if (m_material != nullptr)
		L_MaterialManager::ReleaseMaterial(m_material);
	m_material = nullptr;
	ReleaseStageTexture(0);
	ReleaseStageTexture(1);
}

bool SkyDome::Create()
{
	Kill();
	if (!Build())
		return false;
	SetTexture(BaseTextureIndex);
	SetSecondTexture(CloudTextureIndex);
	if (!CreateMaterial())
		return false;
	created = true;
	visible = true;
	cloudCoverage = 0.5f;
	windStrength = 0.5f;
	return true;
}

bool SkyDome::CreateMaterial()
{
	if (m_material != nullptr)
		L_MaterialManager::ReleaseMaterial(m_material);
	m_material = L_MaterialManager::CreateMaterial();
	L_Material* look = L_MaterialManager::GetMaterial(m_material);
	if (look == nullptr)
		return false;
	if (!look->LoadFromArchive(MaterialIndex, g_materialArchive))
	{
		// With the handle null, Render draws nothing and Kill does not release the material twice.
		L_MaterialManager::ReleaseMaterial(m_material);
		m_material = nullptr;
		return false;
	}
	return true;
}

void SkyDome::ReleaseBuffers()
{
	if (m_vertexBuffer != nullptr)
		L_VertexBufferManager::Release(m_vertexBuffer);
	if (m_indexBuffer != nullptr)
		L_IndexBufferManager::Release(m_indexBuffer);
	m_vertexBuffer = nullptr;
	m_indexBuffer = nullptr;
	m_vertexCount = m_indexCount = 0;
}

bool SkyDome::Build()
{
	ReleaseBuffers();
	// The 4a² + 1 vertices must fit 16-bit indices: 127 bands give 64517, 128 would give 65537.
	// The member keeps its unclamped value.
	const uint32_t a = std::clamp(bands, 1u, MaxBands);
	const uint32_t perBand = 4 * a;
	// The first band has 4a triangles and each of the a - 1 others 8a: 10 bands make 401 vertices
	// and 2280 indices.
	const uint32_t vertices = a * perBand + 1, indices = (a * 24 - 12) * a;
	m_vertexBuffer = L_VertexBufferManager::CreateDynamic(FVF, Stride, vertices, true);
	m_indexBuffer = L_IndexBufferManager::CreateDynamic(indices, true);
	L_VertexBuffer* vertexObject = L_VertexBufferManager::GetObject(m_vertexBuffer);
	L_IndexBuffer* indexObject = L_IndexBufferManager::GetObject(m_indexBuffer);
	if (vertexObject == nullptr || indexObject == nullptr)
	{
		ReleaseBuffers();
		return false;
	}
	m_vertexCount = vertices;
	m_indexCount = indices;

	DomeVertex* out = static_cast<DomeVertex*>(vertexObject->Lock(D3DLOCK_DISCARD));
	if (out != nullptr)
	{
		out[0] = MakeVertex(L_Vector(0.0f, 0.0f, 1.0f), tint.value, wrapU, wrapV);
		for (uint32_t i = 0; i < a; ++i)
		{
			// The apex already stands for polar 0, hence i + 1: 10 bands over 90 degrees put the
			// rings at 9, 18 .. 90.
			const float polar = angle * float(i + 1) / float(a) * L_DegreesToRadians;
			for (uint32_t j = 0; j < perBand; ++j)
			{
				const float azimuth = float(j) / float(perBand) * 360.0f * L_DegreesToRadians;
				out[1 + i * perBand + j] = MakeVertex(DirectionFromAngles({1.0f, azimuth, polar}), tint.value, wrapU, wrapV);
			}
		}
	}
	vertexObject->Unlock();

	uint16_t* index = indexObject->Lock(D3DLOCK_DISCARD);
	if (index != nullptr)
	{
		auto triangle = [&index](uint32_t p, uint32_t q, uint32_t r)
		{
			*index++ = uint16_t(p);
			*index++ = uint16_t(q);
			*index++ = uint16_t(r);
		};
		// Band 0 fans out from the apex; each later band is a ring of quads to the one above.
		for (uint32_t j = 0; j < perBand; ++j)
			triangle(j + 1 < perBand ? j + 2 : 1, 0, j + 1);
		for (uint32_t i = 1; i < a; ++i)
		{
			// First vertices of this ring and of the one above. With 10 bands, band 1 has A = 41
			// and B = 1, and its first quad is (42, 1, 41), (42, 2, 1).
			const uint32_t A = 1 + i * perBand, B = 1 + (i - 1) * perBand;
			for (uint32_t j = 0; j + 1 < perBand; ++j)
			{
				triangle(A + j + 1, B + j, A + j);
				triangle(A + j + 1, B + j + 1, B + j);
			}
			// No vertex is doubled at the seam, so the last quad closes on A and B themselves:
			// (41, 40, 80), (41, 1, 40) in that band.
			const uint32_t j = perBand - 1;
			triangle(A, B + j, A + j);
			triangle(A, B, B + j);
		}
	}
	indexObject->Unlock();
	return true;
}

void SkyDome::ReleaseStageTexture(uint32_t stage)
{
	// Only a texture taken by index is ours to give back.
	if (m_textureIndices[stage] != -1 && m_textures[stage] != nullptr)
		L_TextureManager::ReleaseTexture(m_textures[stage]);
	m_textures[stage] = nullptr;
}

void SkyDome::SetStageTexture(uint32_t stage, int32_t index)
{
	// Has to come before the new index is stored, because the release judges by the old one.
	ReleaseStageTexture(stage);
	m_textureIndices[stage] = index;
	if (index != -1)
		m_textures[stage] = L_TextureManager::GetTexture(uint32_t(index));
}

void SkyDome::SetTexture(int32_t index)
{
	SetStageTexture(0, index);
}

void SkyDome::SetSecondTexture(int32_t index)
{
	SetStageTexture(1, index);
}

void SkyDome::SetWrap(float u, float v)
{
	if (u == wrapU && v == wrapV)
		return;
	wrapU = u;
	wrapV = v;
	Build();
}

void SkyDome::SetColor(L_Color color)
{
	tint = color;
	L_VertexBuffer* vertexObject = L_VertexBufferManager::GetObject(m_vertexBuffer);
	if (vertexObject == nullptr)
		return;
	// Locked without discard: only the 4 colour bytes at offset 12 of each vertex change, and the
	// rest must survive.
	uint8_t* data = static_cast<uint8_t*>(vertexObject->Lock(0));
	if (data != nullptr)
		for (uint32_t n = 0; n < m_vertexCount; ++n)
			std::memcpy(data + size_t(n) * Stride + offsetof(DomeVertex, diffuse), &color.value, 4);
	vertexObject->Unlock();
}

void SkyDome::Update(uint32_t time)
{
	if (time != lastTime)
	{
		const float dt = float(time - lastTime);
		// Strength is a percentage and time is scaled by 0.001: speed 0.05, strength 50 and dt
		// 1000 give a step of 0.025 of a texture.
		const float step = scrollSpeed * (windStrength * 0.01f * dt * 0.001f);
		L_Vector direction(windDirection.x, windDirection.y, 0.0f);
		const float length = direction.Length();
		if (length != 0.0f)
			direction *= 1.0f / length;
		// fmod keeps the dividend's sign: the pans drift below zero rather than wrapping up.
		panU = std::fmod(panU - direction.x * step, 1.0f);
		panV = std::fmod(panV - direction.y * step, 1.0f);
	}
	lastTime = time;
}

void SkyDome::Render()
{
	L_Material* look = L_MaterialManager::GetMaterial(m_material);
	if (!created || !visible || look == nullptr)
		return;
	look->SetStageTexture(0, m_textures[0]);
	look->SetStageTexture(1, m_textures[1]);
	look->SetStageTexturePan(0, panU, panV);
	look->SetStageTexturePan(1, panU, panV);
	const float alpha = std::clamp(cloudCoverage * 0.01f, 0.0f, 1.0f);
	const uint32_t previousFactor = L_Rasterizer::SetTextureFactor(L_Color(1.0f, 1.0f, 1.0f, alpha).value);
	L_Rasterizer::SetMaterial(m_material);

	// Must be taken before SetSkyProjection replaces the projection; the view direction below is
	// read from it too.
	const SkySavedView saved;
	SetSkyProjection();
	// The dome is a unit hemisphere (or less): lowered so that its rim meets the horizon
	// halfway between the eye and the lowest band.
	const float c = FastSin((90.0f - angle) * L_DegreesToRadians);
	// c is the rim's height on the unit sphere. At 90 degrees c is 0 and the dome sinks by 0.5; at
	// 60 degrees c is 0.5, it sinks by 0.75 and the rim lies 0.25 below the eye.
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(L_Vector(eyePosition.x, eyePosition.y, eyePosition.z - c - (1.0f - c) * 0.5f)));
	L_Vector forward = saved.GetTarget() - saved.GetEye();
	const float length = forward.Length();
	if (length != 0.0f)
		forward *= 1.0f / length;
	const float fieldOfView = L_Rasterizer::GetProjection().fieldOfView;
	const float reach = 2.0f * FastSin(L_Pi * 0.25f) / (2.0f * std::tan(fieldOfView * 0.5f));
	L_Rasterizer::SetViewMatrix(eyePosition, eyePosition + forward * reach, saved.GetUp());
	L_Rasterizer::DrawIndexedTriangleList(m_vertexBuffer, m_indexBuffer, 0, m_indexCount / 3);

	saved.Restore();
	L_Rasterizer::SetTextureFactor(previousFactor);
}
