// One placed marker: a point of a marker type that the game's scripts and systems read, drawn
// as its type's model turning slowly, with the values of its type's properties. The marker
// list owns the markers; undo actions own copies of them.
#pragma once

#include "CWorldItem.h"
#include "L_String.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMarkerList;
class CModelList;

// The value of one property of a marker. Both numbers are kept; the definition's data type
// says which one is meant ("float" and "radius" the float, the rest the integer).
struct MarkerPropertyValue
{
	int32_t longValue = 0;
	float floatValue = 0.0f;
	int32_t definitionIndex = 0; // the definition's row id
	L_String label; // the definition's key
};

class CMarkerItem final : public CWorldItem
{
public:
	static constexpr float SpinStep = 2.5f; // degrees per visible frame
	static constexpr float ModelScale = 2.0f;
	static constexpr int32_t CreatureSpawnType = 2; // a spawn point's untyped values start at 4
	static constexpr int32_t CreatureSpawnDefault = 4;

	CMarkerItem();
	~CMarkerItem() override;

	// A copy for undo: the base's fields, the type and the values, with a model instance of its
	// own set up from the other's model id (none when models is null or the set-up fails).
	void CopyFrom(const CMarkerItem& other, CModelList* models);
	// The values from the type's property definitions, as a new marker gets them.
	void InitPropertyValues(const CMarkerList& list, int32_t typeIndex);
	// The model of the type; false (no instance) when it does not load.
	bool CreateModel(int32_t modelId, CModelList* source) override;

	void Reset() override;
	void DrawHandle(ItemHost* owner, bool forced) override;
	void UpdateVisibility() override; // the sphere test of the position
	// One step of the spin, as a visible frame of an animated world advances it (the marker
	// list does).
	void AdvanceSpin();

	void SetModelInstance(L_ModelInstance* instance) override;
	void SetModelId(int32_t modelId) override { m_modelId = modelId; }
	void SetVariant(int32_t) override {}
	L_ModelInstance* GetModelInstance() const override { return m_model.get(); }
	int32_t GetModelId() const override { return m_modelId; }

	// Type and values.
	int32_t GetMarkerType() const { return m_markerType; }
	void SetMarkerType(int32_t type) { m_markerType = type; }
	std::vector<MarkerPropertyValue>& GetValues() { return m_values; }
	const std::vector<MarkerPropertyValue>& GetValues() const { return m_values; }
	float GetSpin() const { return m_spin; }
	// The first value whose label is one of the radius keys (exact case); null when none.
	const MarkerPropertyValue* FindRadiusValue() const;

private:
	std::unique_ptr<L_ModelInstance> m_model;
	int32_t m_modelId = 0;
	std::vector<MarkerPropertyValue> m_values;
	int32_t m_markerType = -1;
	float m_spin = 0.0f; // degrees
};
