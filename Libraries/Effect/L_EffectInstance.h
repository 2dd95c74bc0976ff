// One run of an effect definition at a place: its clock, scales, colours, position and the
// elements (emitters) that make its particles. Instances come from the instance pool and run in
// an L_EffectSystem; the definition comes from the definition cache, and the reference on it
// belongs to whoever acquired it for the instance.
#pragma once

#include "L_Color.h"
#include "L_PointerList.h"
#include "L_Quaternion.h"
#include "L_Vector.h"

#include <cstdint>

class L_EffectDefinition;
class L_EffectElement;
class L_EffectSystem;
class L_EmitterRecord;

class L_EffectInstance
{
public:
	static constexpr uint32_t MaximumElements = 64;

	L_EffectInstance();
	~L_EffectInstance();
	L_EffectInstance(const L_EffectInstance&) = delete;
	L_EffectInstance& operator=(const L_EffectInstance&) = delete;

	// Clears the instance, then binds the definition node (false for null) and the frustum test.
	bool Bind(L_PointerListNode* definitionNode, bool frustumTest);
	// Leaves the system's running list when still running there, ends and resets the instance.
	void Clear();
	// Every element back to its pool; the reset values (force offset, target and second colour
	// keep theirs).
	void Reset();

	void Start(uint32_t now); // nothing while running
	void Stop(); // each element at its own last update
	void StopAt(uint32_t time);
	void Update(uint32_t now);
	// Not running, or a definition that does not loop has reached its duration.
	bool IsFinished(uint32_t now) const;
	// The next cycle of a looping run that has passed its period.
	void RestartElements(uint32_t now);
	// Whether a new cycle needs an element of the record: always, except for a continuous
	// emitter that still runs.
	bool ElementNeeded(const L_EmitterRecord* record) const;
	// Appends an element while the instance holds fewer than MaximumElements; false when full.
	bool AddElement(L_EffectElement* element);

	// A key's colour as particles show it: its own, or with the tint flag the instance's tint
	// with the key colour's alpha.
	L_Color KeyColor(L_Color own, bool useTint) const;

	void SetBlend(float value); // clamped to 0..1
	void SetTimeScale(float value); // only values above 0
	void SetSizeScale(float value); // only values above 0

	L_EffectDefinition* GetDefinition() const;
	uint32_t GetElementCount() const { return m_elements.GetCount(); }
	uint32_t GetSubEmitterCount() const;
	L_PointerList& GetElements() { return m_elements; }

	L_PointerListNode* definitionNode = nullptr; // not owned
	int32_t definitionIndex = -1;
	uint8_t frustumTest = 0;
	uint8_t finished = 1;
	uint8_t running = 0;
	uint8_t visible = 1; // stands for the frustum test when that is off
	uint8_t updated = 1; // the last system update updated the instance
	uint32_t life = 0; // ms
	float timeScale = 1.0f, sizeScale = 1.0f, intervalScale = 1.0f;
	uint32_t startTime = 0;
	L_Color tint = 0xFFFFFFFFu;
	L_Color secondColor = 0xFF000000u;
	L_Vector position;
	L_Quaternion rotation;
	L_Vector forceOffset;
	L_Vector targetPosition;
	float targetArrival = 0.1f;
	float blend = 1.0f;
	L_EffectSystem* system = nullptr; // not owned
	L_PointerListNode* runningNode = nullptr; // in the system's running list

private:
	void LeaveRunningList();
	void KillElements(uint32_t time);
	// A new emitter of the record, started at time and updated to now.
	void AddEmitter(L_EmitterRecord* record, uint32_t time, uint32_t now);

	L_PointerList m_elements;
};
