// What an emitter element emits, other than sub-emitters: a pooled object with a kind, a life and
// a motion, which its element updates and stops and the motion tells about the ground. The kind
// names the pool it returns to: 2 sprite, 3 trail, 4 projectile, 5 light.
#pragma once

#include "L_ParticleMotion.h"

#include <cstdint>

struct EffectBatch;
struct EffectVertex;
class L_EffectElement;
class L_EffectInstance;

class L_EffectParticle
{
public:
	enum Kind : uint32_t
	{
		KindSprite = 2,
		KindTrail = 3,
		KindProjectile = 4,
		KindLight = 5
	};

	L_EffectParticle() = default;
	virtual ~L_EffectParticle() = default;
	L_EffectParticle(const L_EffectParticle&) = delete;
	L_EffectParticle& operator=(const L_EffectParticle&) = delete;

	virtual uint32_t GetKind() const = 0;
	virtual void Update(uint32_t now) = 0;
	// Ends the particle (dead); surface -1 or above 14 means the default reaction target, and
	// notify 0 (a restart or a clear) runs no reaction.
	virtual void Stop(uint32_t now, uint32_t time, int32_t surface, bool notify);
	virtual void OnGroundHit(uint32_t now, uint32_t time, int32_t surface);
	// Looping particles die with their element's stop.
	virtual bool IsLooping() const { return false; }

	// Drawing. The render description of the particle's state now (a particle that is never
	// drawn clears it); then, for meshes, the transform, model and colour, or else the geometry
	// at the given base vertex, of the sizes the three counts give.
	virtual void GetRenderSetup(uint32_t now, EffectBatch& out);
	virtual void GetTransform(EffectBatch&) {}
	virtual void WriteVertices(EffectVertex*, uint16_t*, uint32_t) {}
	virtual uint32_t GetVertexCount() const { return 0; }
	virtual uint32_t GetIndexCount() const { return 0; }
	virtual uint32_t GetPrimitiveCount() const { return 0; }

	// Motion reset, links and times forgotten, dead.
	virtual void Clear();

	L_EffectInstance* instance = nullptr; // not owned
	L_EffectElement* element = nullptr; // not owned
	L_ParticleMotion motion;
	uint8_t dead = 1;
	uint32_t life = 0, startTime = 0, lastUpdate = 0; // ms
	float cameraDistanceSquared = 0.0f; // refreshed before it is queued for drawing
};
