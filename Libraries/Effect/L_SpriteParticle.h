// The common particle: a textured quad or triangle driven by a UV animation, or a mesh, whose
// size and colour follow its record's appearance keys over its life. It may loop while its
// element runs, and on death or on touching the ground it can turn into another sprite record
// or start a sub-emitter, chosen by the kind of ground it hit.
#pragma once

#include "L_Color.h"
#include "L_EffectParticle.h"
#include "L_Matrix.h"
#include "L_UVAnimationInstance.h"

class L_EffectParticleRecord;
class L_SpriteRecord;
struct L_PointerListNode;
struct SpriteKey;

class L_SpriteParticle final : public L_EffectParticle
{
public:
	enum Reaction : uint32_t
	{
		ReactNone = 0,
		BecomeOnContact = 1,
		BecomeAtDeath = 2,
		SpawnOnContact = 3,
		SpawnAtDeath = 4
	};
	// Reactions that restart the sprite within one update stop this deep, so a record that
	// turns into itself (or a short cycle of records) cannot recurse without end.
	static constexpr uint32_t MaximumReactionDepth = 8;

	uint32_t GetKind() const override { return KindSprite; }
	void Clear() override;
	// notify 1 on emission (the motion starts afresh), 0 when a reaction restarts the sprite.
	void Start(L_SpriteRecord* record, uint32_t now, L_EffectInstance* instance, L_EffectElement* element, bool notify);
	void Update(uint32_t now) override;
	void Stop(uint32_t now, uint32_t time, int32_t surface, bool notify) override;
	void OnGroundHit(uint32_t now, uint32_t time, int32_t surface) override;
	bool IsLooping() const override;

	// Drawing: a quad or triangle facing as its facing mode says, or a mesh placed by the same
	// rotation.
	void GetRenderSetup(uint32_t now, EffectBatch& out) override;
	void GetTransform(EffectBatch& out) override;
	void WriteVertices(EffectVertex* vertices, uint16_t* indices, uint32_t firstIndex) override;
	uint32_t GetVertexCount() const override { return uv.GetVertexCount(); }
	uint32_t GetIndexCount() const override { return uv.GetIndexCount(); }
	uint32_t GetPrimitiveCount() const override { return uv.GetPrimitiveCount(); }
	// The rotation of the local quad (in the X-Z plane, normal Y); updates the rest direction
	// of the modes that follow the travel.
	void GetFacingMatrix(L_Matrix& out);

	// The first appearance key of the record (the one a sprite starts with), or null.
	static const SpriteKey* FirstKey(const L_SpriteRecord& record);
	// The record's target for the surface; -1 or a surface above 14 takes the default. Trails and
	// projectiles choose theirs the same way.
	static int32_t ReactionTarget(const L_EffectParticleRecord& record, int32_t surface);

	L_Vector restDirection{0.0f, 1.0f, 0.0f};
	L_Vector planeNormal{0.0f, 1.0f, 0.0f};
	L_Vector size{0.0f, 0.0f, 0.0f}; // width, height, depth
	L_SpriteRecord* record = nullptr; // not owned
	L_UVAnimationInstance uv;
	float currentKeyTime = 0.0f;
	float currentParts[3] = {};
	float nextKeyTime = 0.0f;
	L_Color color = 0xFFFFFFFFu;
	uint32_t drawMode = 0, facingMode = 0;
	L_PointerListNode* modelNode = nullptr; // the current key's model
	float nextParts[3] = {};

private:
	L_Vector TravelDirection();
	L_Vector InstanceForward() const;
	void FlatFacing(L_Vector normal, L_Matrix& out) const;
	void AlignedFacing(const L_Vector& direction, L_Matrix& out) const;
	void DrawSizeParts(const SpriteKey* key, float parts[3]) const;
	L_Color KeyColor(const SpriteKey& key) const;
	void Become(int32_t target, uint32_t time, uint32_t now);
	void Spawn(int32_t target, uint32_t time, uint32_t now);

	uint32_t m_reactionDepth = 0;
};
