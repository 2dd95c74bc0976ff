/*
 * Drives the sun of a day cycle: a directional light whose colour follows the keyframes at the
 * time of day and whose direction follows that time and the terrain's extent. Setup comes first,
 * as it makes the key holder and, for an owner of the sun, the starting values. The light, its
 * shadow caster and the overlay buffers are device objects made together by CreateSun, which each
 * applied time calls again so that it catches up once the device is ready. The overlay is a grid
 * over the whole back buffer in the shadow colour.
 */
#include "CGlobalIllumination.h"

#include "L_ColorFloat.h"
#include "L_IndexBuffer.h"
#include "L_Light.h"
#include "L_Rasterizer.h"
#include "L_ShadowSystem.h"
#include "L_VertexBuffer.h"
#include "TerrainShadowBake.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The overlay's vertices are already in screen space, so this depth, close to the near end of the
// range, is what places them in front of the scene.
constexpr float OverlayDepth = 0.0001f;
constexpr float OverlayRhw = 1.0000009537f;

// The factor also multiplies alpha, and nothing is clamped here, so a factor of 2 doubles every
// channel.
L_ColorFloat Scaled(L_Color color, float factor)
{
	const L_ColorFloat c(color);
	return L_ColorFloat(c.r * factor, c.g * factor, c.b * factor, c.a * factor);
}

L_Vector SunStartDirection()
{
	L_Vector direction(1.0f, 1.0f, -1.0f, 1.0f);
	direction.Normalize();
	direction.w = 1.0f;
	return direction;
}
}

CGlobalIllumination::CGlobalIllumination() = default;

CGlobalIllumination::~CGlobalIllumination()
{
	Release();
}

// The caster was made from the sun light, so it goes first. Clearing each handle lets the
// destructor run this again harmlessly and lets CreateSun make a new sun.
void CGlobalIllumination::Release()
{
	if (m_shadowCaster != nullptr)
		L_ShadowSystem::ReleaseShadowLight(m_shadowCaster);
	m_shadowCaster = nullptr;
	if (m_sunLight != nullptr)
		L_LightManager::ReleaseLight(m_sunLight);
	m_sunLight = nullptr;
	if (m_overlayVertices != nullptr)
		L_VertexBufferManager::Release(m_overlayVertices);
	if (m_overlayIndices != nullptr)
		L_IndexBufferManager::Release(m_overlayIndices);
	m_overlayVertices = nullptr;
	m_overlayIndices = nullptr;
}

// Without ownsSun only the key holder is made, and the cleared flag stops CreateSun. An owner
// starts at 0.5, midway between sunrise at 0.25 and sunset at 0.75.
void CGlobalIllumination::Setup(ItemHost*, bool ownsSun)
{
	m_keyHolder = std::make_unique<CLightItem>();
	m_ownsSun = ownsSun ? 1 : 0;
	if (!ownsSun)
		return;
	m_shadowLength = 1.0f;
	m_dayLength = 3600.0f;
	m_timeOfDay = 0.5f;
	m_sunrise = 0.25f;
	m_sunset = 0.75f;
	m_flag = 0;
	m_keyHolder->SetGlobal(1);
	m_sunDirection = SunStartDirection();
	m_shadowColor = L_Color(0, 0, 0, 136);
	CreateSun();
}

void CGlobalIllumination::CreateSun()
{
	// The sun lives on the device: until one is ready (a document made before its view, or a
	// test without a device) the day's values are kept and the sun is made at the next apply.
	if (m_sunLight != nullptr || m_ownsSun == 0 || !L_Rasterizer::IsReady())
		return;
	L_Rasterizer::SetAmbientLightColor(L_Color::Black);
	L_Rasterizer::SetAmbientLightIntensity(0.0f);
	m_sunLight = L_LightManager::CreateLight(D3DLIGHT_DIRECTIONAL);
	if (L_Light* sun = L_LightManager::GetLight(m_sunLight))
	{
		sun->SetDiffuseColor(L_Color::White);
		sun->SetAmbientColor(L_Color::Black);
		sun->SetIntensity(1.0f);
		sun->SetDirection(m_sunDirection);
		sun->enabled = 1;
		sun->sortKey = SunSortKey;
		// One record casts every model's stencil shadows: the sun's.
		L_ShadowSystem::ResetLights();
		m_shadowCaster = L_ShadowSystem::CreateShadowLight(m_sunLight, ShadowCasterCapacity);
	}
	m_overlayVertices = L_VertexBufferManager::CreateStatic(
		D3DFVF_XYZRHW | D3DFVF_DIFFUSE, sizeof(ShadowOverlayVertex), OverlayVertexCount, true);
	m_overlayIndices = L_IndexBufferManager::CreateStatic(OverlayIndexCapacity, true);
	if (L_IndexBuffer* indices = L_IndexBufferManager::GetObject(m_overlayIndices))
		if (uint16_t* target = indices->Lock(0))
		{
			// The copy takes the whole array, so OverlayIndexCapacity must not be less than
			// OverlayIndexCount.
			const auto strip = MakeOverlayIndices();
			std::memcpy(target, strip.data(), sizeof(strip));
			indices->Unlock();
		}
	// Picks up an ambient colour or intensity that was set while there was no light to take it.
	ApplyAmbient();
	L_LightManager::SortLights(true);
}

// Only stores the extent; the sun's direction follows at the next SetTimeOfDay that applies.
void CGlobalIllumination::SetTerrainExtent(float width, float height)
{
	m_terrainWidth = width;
	m_terrainHeight = height;
}

float CGlobalIllumination::GetDayFraction() const
{
	return SunDayFraction(m_timeOfDay, m_sunrise, m_sunset);
}

float CGlobalIllumination::GetNightFraction() const
{
	return SunNightFraction(m_timeOfDay, m_sunrise, m_sunset);
}

// The time is clamped and kept even when apply is false; the light and the direction then stay as
// they were.
void CGlobalIllumination::SetTimeOfDay(float t, bool apply)
{
	m_timeOfDay = std::clamp(t, 0.0f, 1.0f);
	if (!apply)
		return;
	CreateSun();
	L_Light* sun = L_LightManager::GetLight(m_sunLight);
	if (sun != nullptr && m_keyHolder != nullptr)
		sun->SetDiffuseColor(
			Scaled(m_keyHolder->GetColorAt(m_timeOfDay), m_keyHolder->GetIntensityAt(m_timeOfDay)));
	const float width = m_terrainWidth;
	m_sunOffset = L_Vector(SunPointX(m_timeOfDay, m_sunrise, m_sunset, width), 0.0f, m_terrainHeight, 1.0f);
	const L_Vector centre(width * 0.5f, m_terrainHeight * 0.5f, 0.0f, 1.0f);
	// The light points from the sun to the middle of the terrain. With an extent of 100 by 80 and
	// a sun x of 50, the sun is at (50, 0, 80), the centre at (50, 40, 0), and the direction
	// before normalizing is (0, 40, -80).
	L_Vector direction = centre - m_sunOffset;
	direction.Normalize();
	direction.w = 1.0f;
	m_sunDirection = direction;
	if (sun != nullptr)
		sun->SetDirection(direction);
}

void CGlobalIllumination::ApplyAmbient()
{
	if (!L_Rasterizer::IsReady())
		return;
	if (L_Light* sun = L_LightManager::GetLight(m_sunLight))
		sun->SetAmbientColor(Scaled(m_ambientColor, m_ambientIntensity));
}

void CGlobalIllumination::SetColor(L_Color color)
{
	m_ambientColor = color;
	ApplyAmbient();
}

void CGlobalIllumination::SetIntensity(float intensity)
{
	m_ambientIntensity = intensity;
	ApplyAmbient();
}

void CGlobalIllumination::ClearKeyframes()
{
	if (m_keyHolder == nullptr)
		return;
	m_keyHolder->DeleteKeyframes();
	m_keyHolder->SetKeyframe(L_Color::White, L_Color::White, 0.0f);
}

// Copies the day's values and a separate set of keyframes. The device handles stay behind, because
// each object releases its own and a shared handle would be released twice.
void CGlobalIllumination::CopyTo(CGlobalIllumination& other) const
{
	other.m_name = m_name;
	other.m_dayLength = m_dayLength;
	other.m_timeOfDay = m_timeOfDay;
	other.m_sunrise = m_sunrise;
	other.m_sunset = m_sunset;
	other.m_shadowLength = m_shadowLength;
	other.m_flag = m_flag;
	other.m_ambientColor = m_ambientColor;
	other.m_ambientIntensity = m_ambientIntensity;
	other.m_keyHolder = std::make_unique<CLightItem>();
	if (m_keyHolder != nullptr)
		other.m_keyHolder->CopyFrom(*m_keyHolder);
}

// Vertices run row by row. Dividing by the count less one puts the last column exactly at width
// and the last row at height.
std::array<ShadowOverlayVertex, CGlobalIllumination::OverlayVertexCount> CGlobalIllumination::MakeOverlayVertices(
	float width, float height, L_Color color)
{
	std::array<ShadowOverlayVertex, OverlayVertexCount> vertices{};
	for (uint32_t i = 0; i < OverlayRows; ++i)
		for (uint32_t j = 0; j < OverlayColumns; ++j)
			vertices[i * OverlayColumns + j] = {width * float(j) / float(OverlayColumns - 1),
				height * float(i) / float(OverlayRows - 1), OverlayDepth, OverlayRhw, color.value};
	return vertices;
}

// Each band is one zigzag between two rows; the fixed offsets require seven vertices to a row.
// Band 0 gives 0, 7, 1, 8, 2 and so on to 12, 6, 13, then the joining indices. A band takes 18
// indices, an even number, so every band starts with the same winding.
std::array<uint16_t, CGlobalIllumination::OverlayIndexCount> CGlobalIllumination::MakeOverlayIndices()
{
	std::array<uint16_t, OverlayIndexCount> indices{};
	uint32_t n = 0;
	for (uint16_t band = 0; band < OverlayRows - 1; ++band)
	{
		const uint16_t a = uint16_t(band * OverlayColumns);
		for (uint16_t index : {a, uint16_t(a + 7), uint16_t(a + 1)})
			indices[n++] = index;
		for (uint16_t j = 0; j < 5; ++j)
		{
			indices[n++] = uint16_t(a + j + 8);
			indices[n++] = uint16_t(a + j + 2);
		}
		// Degenerate triangles join this band to the next.
		for (uint16_t index : {uint16_t(a + 13), uint16_t(a + 13), uint16_t(a + 13), uint16_t(a + 7), uint16_t(a + 7)})
			indices[n++] = index;
	}
	return indices;
}

void CGlobalIllumination::DrawShadowOverlay()
{
	L_VertexBuffer* vertices = L_VertexBufferManager::GetObject(m_overlayVertices);
	if (vertices == nullptr || m_overlayIndices == nullptr)
		return;
	L_Rasterizer::SetDefaultMaterial();
	uint32_t width = 0;
	uint32_t height = 0;
	L_Rasterizer::GetBufferSize(width, height);
	if (void* target = vertices->Lock(0))
	{
		// The grid is written again at each draw, so it follows a changed buffer size or shadow
		// colour.
		const auto grid = MakeOverlayVertices(float(width), float(height), m_shadowColor);
		std::memcpy(target, grid.data(), sizeof(grid));
		vertices->Unlock();
	}
	// A strip of n indices holds n - 2 triangles, the degenerate ones included.
	L_Rasterizer::DrawIndexedTriangleStrip(m_overlayVertices, m_overlayIndices, 0, OverlayIndexCount - 2);
}

// Appends to the text without clearing it. Leftover seconds are dropped and hours do not wrap:
// 29100 gives 8:05 and 90000 gives 25:00.
void FormatTimeOfDay(uint32_t seconds, L_String& text)
{
	const uint32_t minutes = (seconds % 3600) / 60;
	std::string clock = std::to_string(seconds / 3600) + ":" + (minutes < 10 ? "0" : "") + std::to_string(minutes);
	text.AppendNarrow(clock.c_str());
}
