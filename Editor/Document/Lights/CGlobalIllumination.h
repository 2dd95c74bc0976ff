// The sun and moon of a world: the time of day and the day's length, sunrise and sunset, the
// ambient colour and its intensity, how long terrain shadows are, and the keys that colour the
// sun over the day. The sun's point runs across the map from east at sunrise to west at sunset,
// the moon's back during the night, and the sun light shines from that point towards the map's
// centre. A preset is a copy without a sun of its own.
#pragma once

#include "CLightItem.h"
#include "L_Color.h"
#include "L_ResourcePool.h"
#include "L_String.h"
#include "L_Vector.h"

#include <array>
#include <cstdint>
#include <memory>

class ItemHost;
class L_ShadowLight;

// One vertex of the darkening pass: screen position, depth, reciprocal w and colour.
struct ShadowOverlayVertex
{
	float x, y, z, rhw;
	uint32_t color;
};
static_assert(sizeof(ShadowOverlayVertex) == 20);

class CGlobalIllumination
{
public:
	static constexpr uint32_t OverlayColumns = 7;
	static constexpr uint32_t OverlayRows = 4;
	static constexpr uint32_t OverlayVertexCount = OverlayColumns * OverlayRows; // 28
	static constexpr uint32_t OverlayIndexCapacity = 96;
	static constexpr uint32_t OverlayIndexCount = 54; // three bands of 18, joined
	static constexpr uint32_t ShadowCasterCapacity = 500;
	// After every point light, whose keys are their ids.
	static constexpr uint32_t SunSortKey = 0xFFFFFFFFu;

	CGlobalIllumination();
	~CGlobalIllumination();
	CGlobalIllumination(const CGlobalIllumination&) = delete;
	CGlobalIllumination& operator=(const CGlobalIllumination&) = delete;

	// Makes the sun's key holder; with the sun also the sun light, its shadow caster and the
	// defaults of a new day (time 0.5, sunrise 0.25, sunset 0.75, a day of 3600 s).
	void Setup(ItemHost* document, bool ownsSun);
	void Release(); // the sun light, its shadow caster and the overlay buffers

	// Time of day, clamped to 0..1. With apply, the sun takes its colour and place at the time.
	void SetTimeOfDay(float t, bool apply);
	float GetTimeOfDay() const { return m_timeOfDay; }
	void SetSunrise(float t) { m_sunrise = t; }
	void SetSunset(float t) { m_sunset = t; }
	float GetSunrise() const { return m_sunrise; }
	float GetSunset() const { return m_sunset; }
	bool IsDay() const { return m_sunrise <= m_timeOfDay && m_timeOfDay < m_sunset; }
	bool IsNight() const { return !IsDay(); }
	float GetDayFraction() const;
	float GetNightFraction() const; // 0 when the night has no length
	// The map the sun crosses, in world units.
	void SetTerrainExtent(float width, float height);
	const L_Vector& GetSunOffset() const { return m_sunOffset; }
	const L_Vector& GetSunDirection() const { return m_sunDirection; }

	// Ambient light.
	void SetColor(L_Color color);
	void SetIntensity(float intensity);
	L_Color GetColor() const { return m_ambientColor; }
	float GetIntensity() const { return m_ambientIntensity; }

	// The other saved values.
	void SetDayLength(float seconds) { m_dayLength = seconds; }
	float GetDayLength() const { return m_dayLength; }
	void SetShadowLength(float length) { m_shadowLength = length; }
	float GetShadowLength() const { return m_shadowLength; }
	void SetFlag(uint8_t flag) { m_flag = flag; }
	uint8_t GetFlag() const { return m_flag; }
	void SetName(const L_String& name) { m_name = name; }
	const L_String& GetName() const { return m_name; }
	bool OwnsSun() const { return m_ownsSun != 0; }

	// The sun's keys.
	CLightItem* GetKeyHolder() const { return m_keyHolder.get(); }
	void ClearKeyframes(); // one white key at midnight
	// Copies every value and the sun's keys; not the sun light or the overlay.
	void CopyTo(CGlobalIllumination& other) const;

	HLLIGHT GetSunLight() const { return m_sunLight; }
	L_ShadowLight* GetShadowCaster() const { return m_shadowCaster; }
	L_Color GetShadowColor() const { return m_shadowColor; }

	// The full-screen darkening pass over the stencil shadows: a grid of 4 rows by 7 columns
	// drawn as one strip of three bands.
	void DrawShadowOverlay();
	static std::array<ShadowOverlayVertex, OverlayVertexCount> MakeOverlayVertices(
		float width, float height, L_Color color);
	static std::array<uint16_t, OverlayIndexCount> MakeOverlayIndices();

private:
	void ApplyAmbient();
	void CreateSun(); // once a device is ready

	uint8_t m_ownsSun = 1;
	L_String m_name;
	float m_dayLength = 3600.0f;
	float m_timeOfDay = 0.0f;
	float m_sunrise = 0.25f;
	float m_sunset = 0.75f;
	float m_shadowLength = 1.0f;
	L_Color m_ambientColor{255, 255, 213, 255};
	float m_ambientIntensity = 0.3f;
	L_Vector m_sunOffset{0.0f, 0.0f, 0.0f, 1.0f};
	L_Vector m_sunDirection{0.0f, 0.0f, 0.0f, 1.0f};
	HLLIGHT m_sunLight = nullptr;
	std::unique_ptr<CLightItem> m_keyHolder;
	uint8_t m_flag = 0;
	L_ShadowLight* m_shadowCaster = nullptr;
	HLVERTEXBUFFER m_overlayVertices = nullptr;
	HLINDEXBUFFER m_overlayIndices = nullptr;
	L_Color m_shadowColor{0, 0, 0, 136};
	float m_terrainWidth = 0.0f;
	float m_terrainHeight = 0.0f;
};

// Seconds of a day as a clock time, appended: hours, ":", two-digit minutes ("12:34", "1:01").
void FormatTimeOfDay(uint32_t seconds, L_String& text);
