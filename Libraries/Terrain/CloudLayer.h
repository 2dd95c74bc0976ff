// The shadows of the clouds on the ground: a grey map made from a cloud texture, darker where
// the clouds are dense, whose shade follows the world's cloud coverage. The terrain samples it
// as its cloud map. The map is rewritten every sixth update, or at once when asked.
#pragma once

#include "L_ResourcePool.h"

#include <cstdint>
#include <memory>

class CloudLayer
{
public:
	static constexpr uint32_t SourceTextureIndex = 197;
	static constexpr uint32_t FalloffEntries = 256;
	static constexpr uint32_t UpdatesPerRewrite = 6;
	static constexpr uint8_t DefaultMinDensity = 96;
	static constexpr uint8_t DefaultMaxDensity = 255;

	// Life cycle. Create takes the cloud texture and makes the map; false when the texture is
	// missing or not A8R8G8B8 / X8R8G8B8, or the map cannot be made, and the layer then stays
	// inert: Update and SetVisible change nothing in it.
	CloudLayer() = default;
	~CloudLayer();
	CloudLayer(const CloudLayer&) = delete;
	CloudLayer& operator=(const CloudLayer&) = delete;
	bool Create(float falloff); // falloff clamped to 0..1
	void Kill();
	void Release() { Kill(); }
	bool IsActive() const { return m_mode == -1; }

	// Settings.
	void SetCoverage(float coverage) { m_coverage = coverage; }
	void SetMinDensity(float density); // 0..1, stored as a byte; raises the maximum to it
	void SetMaxDensity(float density); // lowers the minimum to it
	bool SetVisible(bool visible); // returns the previous flag; switching on, or off from shown, rewrites the map
	bool IsVisible() const { return m_visible; }
	uint8_t GetMinDensity() const { return m_minDensity; }
	uint8_t GetMaxDensity() const { return m_maxDensity; }
	float GetCoverage() const { return m_coverage; }
	float GetFalloff() const { return m_falloff; }
	float GetFalloffEntry(uint32_t n) const { return m_falloffTable[n]; }

	// Per frame: stores the time and coverage, and rewrites the map when the countdown is out
	// or force is set.
	void Update(uint32_t time, float coverage, bool force);
	void WriteShadowTexture();

	HLTEXTURE GetTexture() const { return m_shadowMap; }
	HLTEXTURE GetSourceTexture() const { return m_source; }
	uint32_t GetLastTime() const { return m_lastTime; }
	uint32_t GetCountdown() const { return m_countdown; }

private:
	HLTEXTURE m_shadowMap = nullptr;
	HLTEXTURE m_source = nullptr;
	std::unique_ptr<float[]> m_falloffTable;
	int32_t m_mode = 0; // -1 once created
	uint32_t m_lastTime = 0;
	uint32_t m_countdown = 0;
	bool m_visible = true;
	uint8_t m_minDensity = DefaultMinDensity, m_maxDensity = DefaultMaxDensity;
	float m_coverage = 0.0f;
	float m_falloff = 0.0f;
};
