// An emitter element of a running effect instance: it emits children of its record's kind
// (sprites, or sub-emitters that fly and emit in their turn) over its life, keeps its live
// children and updates them. L_EffectEmitter follows the record's path on the instance;
// L_EffectSubEmitter flies by its own motion. Elements come from the emitter pools.
#pragma once

#include "EmissionKey.h"
#include "L_PointerList.h"
#include "L_Quaternion.h"
#include "L_Vector.h"

#include <cstdint>

class L_EffectInstance;
class L_EffectParticle;
class L_EmitterRecordBase;
class L_ParticleMotion;

class L_EffectElement
{
public:
	enum EmissionMode : uint32_t
	{
		EmitContinuous = 0,
		EmitOverLife = 1,
		EmitBurst = 2,
		EmitKeepFull = 3
	};
	static constexpr uint32_t NoKind = 0xFFFFFFFFu;

	L_EffectElement();
	virtual ~L_EffectElement();
	L_EffectElement(const L_EffectElement&) = delete;
	L_EffectElement& operator=(const L_EffectElement&) = delete;

	// Where the element is and how it turns.
	virtual void GetPosition(L_Vector& out) = 0; // in the world
	virtual void UpdatePath(uint32_t now) = 0;
	virtual void GetPathPosition(uint32_t now, L_Vector& out) = 0; // relative to the instance
	virtual void GetRotation(uint32_t now, L_Quaternion& out) = 0;
	// The axis children's emission spins about; returns the spin angle to use.
	virtual float GetSpinAxis(uint32_t now, float angle, L_Vector& axis) = 0;
	virtual void GetVelocity(L_Vector& out) = 0;

	uint32_t GetChildKind() const; // NoKind without a record
	L_EmitterRecordBase* GetDefinition() const { return m_record; }
	bool IsTopLevel() const; // emitter records say yes, sub-emitter records no
	bool IsActive() const { return m_active != 0; }
	bool IsFinished() const { return m_finished != 0; }
	uint32_t GetChildCount() const { return m_children.GetCount(); }
	L_PointerList& GetChildren() { return m_children; }
	uint32_t GetLife() const { return m_life; }
	uint32_t GetLastUpdate() const { return m_lastUpdate; }

	// Running.
	void Start(uint32_t now);
	void Update(uint32_t now);
	void Stop(uint32_t now);
	void Kill(uint32_t now, bool notify); // every child stopped at once and back to its pool
	// Every child back to its pool, the record forgotten, finished.
	void Clear();

	// Shared by the particles' motion when they are attached to the element.
	L_Vector offset; // relative to the instance, from the path
	L_Quaternion rotation;

protected:
	// Binds the record, creation time and instance and draws the life.
	void Bind(L_EmitterRecordBase* record, uint32_t now, L_EffectInstance* instance);
	const EmissionKey* EmissionKeyAt(uint32_t time);
	EmissionKey BlendedKey(uint32_t time);

	L_EffectInstance* m_instance = nullptr; // not owned
	L_EmitterRecordBase* m_record = nullptr; // not owned
	uint32_t m_creationTime = 0;

private:
	uint32_t FirstEmissionTime() const;
	void NextEmissionTime();
	void AdvanceSpin(uint32_t from, uint32_t to);
	float SpinRateAt(uint32_t time);
	bool Emit(uint32_t time); // true when a child was made
	bool EmitSubEmitter(uint32_t time);
	void Place(L_ParticleMotion& motion, uint32_t time);
	int32_t PickChildRecord(uint32_t time, uint32_t& position);
	L_Vector EmissionShape(uint32_t time);
	L_Vector InitialVelocity(uint32_t time, const L_ParticleMotion& motion);
	void UpdateChildren(uint32_t now);
	void ReleaseChild(L_PointerListNode* node);

	uint8_t m_active = 0;
	uint8_t m_finished = 1;
	uint32_t m_life = 0;
	uint32_t m_startTime = 0, m_stopTime = 0, m_lastUpdate = 0, m_nextEmission = 0;
	float m_spinAngle = 0.0f;
	uint32_t m_pickCounter = 0, m_shapeCounter = 0;
	uint32_t m_frameCounters[EmissionKey::MaximumChildren] = {};
	L_PointerList m_children;
};
