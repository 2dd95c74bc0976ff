// A particle that draws nothing itself: it owns one dynamic light of the renderer's light manager
// and, every update, moves it to the particle's place and sets its colours, intensity, range,
// attenuation and spot cone from its record's light keys. Without a free light it runs without
// one.
#pragma once

#include "L_EffectParticle.h"
#include "L_ResourcePool.h"

class L_LightRecord;
struct LightKey;

class L_LightParticle final : public L_EffectParticle
{
public:
	L_LightParticle() = default;
	~L_LightParticle() override { ReleaseLight(); }

	uint32_t GetKind() const override { return KindLight; }
	// The light goes back to the light manager on every way out: clearing, stopping and a new
	// start.
	void Clear() override;
	void Start(L_LightRecord* record, uint32_t now, L_EffectInstance* instance, L_EffectElement* element, bool notify);
	void Update(uint32_t now) override;
	void Stop(uint32_t now, uint32_t time, int32_t surface, bool notify) override;
	bool IsLooping() const override;

	L_LightRecord* record = nullptr; // not owned
	HLLIGHT light = nullptr; // owned

private:
	void ReleaseLight();
	void Apply(const LightKey& key, const LightKey* next, float t);
};
