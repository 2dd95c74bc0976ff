// One piece of the trail a projectile lays: a point with its own motion, life, width and colour,
// linked to the older and the newer piece of the same trail. Between a piece and its older
// neighbour a ribbon or tube segment is drawn, so the chain forms one streak. Two pieces close
// the chain: the head, which rides with the projectile, and the tail, which follows the oldest
// piece. The projectile owns every piece of its trail and links them.
#pragma once

#include "L_Color.h"
#include "L_EffectParticle.h"
#include "L_Quaternion.h"
#include "L_Vector.h"

class L_ProjectileParticle;
class L_TrailRecord;
struct TrailKey;

class L_TrailParticle final : public L_EffectParticle
{
public:
	// Reactions a trail record may ask for (its other actions do nothing).
	static constexpr uint32_t BecomeOnContact = 1, BecomeAtDeath = 2;
	static constexpr uint32_t MaximumReactionDepth = 8;
	// The shortest distance and slowest speed target mode divides by.
	static constexpr float SmallestSpan = 0.01f;

	uint32_t GetKind() const override { return KindTrail; }
	void Clear() override;
	// Binds record, instance and projectile, draws the life and the width random parts and
	// starts the motion (notify 1 on emission: afresh). The projectile links the piece.
	void Init(L_TrailRecord* record, uint32_t now, L_EffectInstance* instance, L_ProjectileParticle* projectile, bool notify);
	void Update(uint32_t now) override;
	void Stop(uint32_t now, uint32_t time, int32_t surface, bool notify) override;
	void OnGroundHit(uint32_t now, uint32_t time, int32_t surface) override;
	// Shows the piece at a place without moving it by its motion (the head and the tail, which
	// their projectile places): width and colour from its keys at the fraction, its segment
	// direction from its neighbours.
	void ShowAt(uint32_t now, const L_Vector& position, float keyFraction);
	void UpdateSegmentDirection();

	// Drawing: the segment toward the older neighbour (nothing without one). The ribbon sides
	// come from the projectile's record; a closed tube has more than two.
	void GetRenderSetup(uint32_t now, EffectBatch& out) override;
	void WriteVertices(EffectVertex* vertices, uint16_t* indices, uint32_t firstIndex) override;
	uint32_t GetVertexCount() const override;
	uint32_t GetIndexCount() const override;
	uint32_t GetPrimitiveCount() const override;

	// Segment sizes for a ribbon of n sides: (n + 1) vertices a cross-section, two sections, and
	// one quad (n of 1 or 2, a flat ribbon) or n quads (a tube); nothing for 0 sides.
	static uint32_t SectionVertexCount(uint32_t sides) { return sides != 0 ? sides + 1 : 0; }
	static uint32_t QuadCount(uint32_t sides) { return sides <= 2 ? (sides != 0 ? 1 : 0) : sides; }
	uint32_t GetSides() const;
	// The cross-section's positions in the world (SectionVertexCount of them): a piece's section
	// is the same, bit for bit, in both segments it belongs to.
	void GetSection(L_Vector* positions) const;
	// The first key of the record (the one the head and tail show), or null.
	static const TrailKey* FirstKey(const L_TrailRecord& record);
	L_Color KeyColor(const TrailKey& key) const;

	L_TrailRecord* record = nullptr; // not owned
	L_TrailParticle* older = nullptr; // the neighbours; null at the ends
	L_TrailParticle* newer = nullptr;
	L_ProjectileParticle* projectile = nullptr; // the owner; not owned
	L_Vector up{0.0f, 1.0f, 0.0f};
	L_Vector secondAxis{0.0f, 1.0f, 0.0f};
	L_Vector direction{0.0f, 1.0f, 0.0f}; // of the segment
	L_Color color = 0xFFFFFFFFu;
	L_Quaternion sectionRotation, restRotation;
	float width = 1.0f;
	float textureFraction = 1.0f; // along the trail, for the head and the tail
	float currentKeyTime = 0.0f, currentWidthPart = 0.0f;
	float nextKeyTime = 0.0f, nextWidthPart = 0.0f;

private:
	float DrawWidthPart(const TrailKey* key) const;
	void TakeKeys(float fraction);
	float TextureV(float firstV, float lastV) const;
	void SectionBasis(L_Vector& across, L_Vector& side) const;
	L_Vector SectionPoint(uint32_t k, uint32_t sides, const L_Vector& across, const L_Vector& side) const;
	void WriteSection(const L_TrailParticle& piece, EffectVertex* out, float firstU, float lastU, float v) const;
	void Become(int32_t target, uint32_t time, uint32_t now);

	uint32_t m_reactionDepth = 0;
};
