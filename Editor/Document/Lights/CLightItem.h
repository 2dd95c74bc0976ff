// A point light of the world: a world item with an engine light, an icon in the view and a list
// of keyframes that set its colour, intensity, range, falloff, on flag and priority over the
// day. Its values at a time of day blend the two keys around that time; the day wraps, so after
// the last key the light blends towards the first key of the next day. The same class, with
// the global flag set, holds the sun's keys.
#pragma once

#include "CLightKeyframe.h"
#include "CWorldItem.h"
#include "L_ResourcePool.h"

#include <cstdint>
#include <memory>
#include <vector>

class CLightItem : public CWorldItem
{
public:
	static constexpr int32_t IconModelId = 2009;
	static constexpr float KeyTolerance = 0.001f; // FindKeyframe's reach either side of a time

	// One key at midnight, white.
	CLightItem();
	~CLightItem() override;

	// Keys, in ascending time.
	// Replaces the colours of the key FindKeyframe finds at the time, or inserts a new key with
	// the defaults there; either way its changed flag is cleared.
	CLightKeyframe* SetKeyframe(L_Color diffuse, L_Color second, float time);
	// The first key within KeyTolerance of the time; a key at midnight also stands for the end
	// of the day.
	CLightKeyframe* FindKeyframe(float time);
	// The key nearest the time (clamped to the day), the later of two equally near; null
	// without keys.
	CLightKeyframe* GetKeyframeAt(float time);
	const CLightKeyframe* GetKeyframeAt(float time) const;
	const std::vector<std::unique_ptr<CLightKeyframe>>& GetKeyframes() const { return m_keys; }
	uint32_t GetKeyframeCount() const { return uint32_t(m_keys.size()); }
	void DeleteKeyframes() { m_keys.clear(); }
	// A loaded key, put in front of the others; SortKeyframes orders them afterwards.
	void AddKeyframeFront(const CLightKeyframe& key);
	void SortKeyframes(); // ascending time, equal times keeping their order

	// The keys either side of t and the fraction between them; false with fewer than two keys.
	// A time before every key blends from the previous day's last key, one after every key
	// towards the next day's first key.
	bool GetBracketingKeyframes(float t, CLightKeyframe& lower, CLightKeyframe& upper, float& fraction) const;

	// Values at a time of day.
	L_Color GetColorAt(float t) const;
	float GetRangeAt(float t) const;
	float GetConstantAttenuationAt(float t) const;
	float GetLinearAttenuationAt(float t) const;
	float GetQuadraticAttenuationAt(float t) const;
	float GetIntensityAt(float t) const;
	uint8_t GetEnabledAt(float t) const;
	uint8_t GetPriorityAt(float t) const;

	// The world item's fields and every key; not the engine light or the icon.
	void CopyFrom(const CLightItem& other);

	// World item.
	void DrawHandle(ItemHost* owner, bool forced) override;
	// Visible while the sphere of the midnight key's range reaches into the view; the engine
	// light is lit exactly then.
	void UpdateVisibility() override;
	// Stores the place and moves the engine light with it.
	void SetPosition(const L_Vector& position) override;
	bool CreateModel(int32_t modelId, CModelList* source) override;
	void SetModelInstance(L_ModelInstance* instance) override; // takes ownership
	void SetModelId(int32_t modelId) override { m_iconModelId = modelId; }
	L_ModelInstance* GetModelInstance() const override { return m_icon; }
	int32_t GetModelId() const override { return m_iconModelId; }

	// Engine light, global flag and priority.
	HLLIGHT GetEngineLight() const { return m_engineLight; }
	void SetEngineLight(HLLIGHT light) { m_engineLight = light; }
	bool IsGlobal() const { return m_global != 0; }
	void SetGlobal(uint8_t global) { m_global = global; }
	// Makes the priority the engine light's sort key and sorts the manager's lights again.
	void SetPriority(uint8_t priority);
	uint8_t GetPriority() const { return m_priority; }

private:
	template <typename Value, typename Get>
	Value Blend(float t, Get get) const;
	void ReleaseIcon();

	std::vector<std::unique_ptr<CLightKeyframe>> m_keys; // owned, ascending time
	HLLIGHT m_engineLight = nullptr; // the light list's to release
	uint8_t m_global = 0;
	uint8_t m_priority = 0;
	L_ModelInstance* m_icon = nullptr; // owned
	int32_t m_iconModelId = -1;
};
