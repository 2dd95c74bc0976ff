// A particle that flies (freely by its motion, or in target mode toward the instance's target in
// a time its speed gives) and lays a trail: it emits trail pieces at keyed intervals along its
// path, keeps them in a chain between a head piece riding with it and a tail piece closing the
// trail, and leaves the chain to age out once it stops flying. It draws nothing itself; its
// pieces enter the draw queue, textured by its UV animation.
#pragma once

#include "L_EffectParticle.h"
#include "L_PointerList.h"
#include "L_Quaternion.h"
#include "L_UVAnimationInstance.h"
#include "L_Vector.h"

class L_ProjectileRecord;
class L_TrailParticle;
class L_TrailRecord;
struct ProjectileKey;

class L_ProjectileParticle final : public L_EffectParticle
{
public:
	enum FlightMode : uint32_t
	{
		FlightReleasedOnStop = 0, // free flight, released when its element stops
		FlightTarget = 2 // every other value flies on when its element stops
	};
	// How trail pieces leave the projectile: along its facing, against its travel (turned to
	// it), against its flight while riding with it, or falling while riding with it.
	enum TrailMode : uint32_t
	{
		TrailAlongFacing = 0,
		TrailAgainstTravel = 1,
		TrailAgainstFlight = 2,
		TrailFalling = 3
	};
	static constexpr uint32_t MaximumPieces = 254;
	// Emissions one trail step tries at most; past them the next emission moves to the step's
	// limit. Only pieces that die as they are laid (a hostile interval or life) come near it.
	static constexpr uint32_t MaximumEmissionsPerStep = 4 * MaximumPieces;
	static constexpr uint32_t BecomeOnContact = 1;
	// The flight curve's keys: the three stored places and the current one.
	static constexpr uint32_t FlightKeys = 4;

	L_ProjectileParticle();
	~L_ProjectileParticle() override { ReleasePieces(); }

	uint32_t GetKind() const override { return KindProjectile; }
	// Every trail piece (listed, head and tail) back to its pool, then the reset values.
	void Clear() override;
	void Init(L_ProjectileRecord* record, uint32_t now, L_EffectInstance* instance, L_EffectElement* element, bool notify);
	// Flying from now: in target mode the life is the time to the target at the first key's
	// speed; new head and tail pieces.
	void Launch(uint32_t now);
	// Flying ends: in target mode the projectile stops; otherwise its head piece flies on as the
	// newest piece of the trail, which ages out.
	void Release(uint32_t now);
	void Update(uint32_t now) override;
	void Stop(uint32_t now, uint32_t time, int32_t surface, bool notify) override;
	void OnGroundHit(uint32_t now, uint32_t time, int32_t surface) override;
	// Never queued for drawing: the counts are the UV animation's and unused.
	uint32_t GetVertexCount() const override { return uv.GetVertexCount(); }
	uint32_t GetIndexCount() const override { return uv.GetIndexCount(); }
	uint32_t GetPrimitiveCount() const override { return uv.GetPrimitiveCount(); }

	bool IsTargetMode() const;
	uint32_t GetTrailMode() const;
	uint32_t GetPieceCount() const { return m_pieces.GetCount(); }
	L_PointerList& GetPieces() { return m_pieces; } // oldest first

	L_Vector positions[3]; // the world position at the last three updates, latest first
	L_Quaternion lastRotation; // the world rotation at the last update
	L_Vector targetPosition; // target mode: the instance's; free flight: where the tail stands
	uint32_t updateCount = 0;
	L_ProjectileRecord* record = nullptr; // not owned
	uint8_t flying = 0;
	L_UVAnimationInstance uv;
	uint32_t releaseTime = 0, nextEmission = 0, lastTrailStep = 0;
	uint32_t pickCounter = 0;
	uint32_t facingMode = 0;
	L_TrailParticle* head = nullptr; // owned, like the tail and the listed pieces
	L_TrailParticle* tail = nullptr;
	uint32_t tailFadeSpan = 0; // ms

private:
	const ProjectileKey* KeyAt(uint32_t time);
	void TrailStep(uint32_t now);
	void UpdatePieces(uint32_t now);
	void PrepareFlightCurve();
	void EmitPiece(uint32_t time, uint32_t now);
	L_TrailRecord* PickTrailRecord(const ProjectileKey& key);
	L_Vector PieceVelocity(uint32_t time, const L_TrailRecord& trail);
	void AdvanceEmission();
	void LinkNewest(L_TrailParticle* piece);
	void Unlink(L_TrailParticle* piece);
	void RefreshHead(uint32_t now);
	void FollowTail(uint32_t now);
	void RestartPiece(L_TrailParticle& piece, uint32_t now);
	void Queue(L_TrailParticle& piece);
	void ReleasePieces();

	L_PointerList m_pieces;
	bool m_curveReady = false; // the flight curve holds this step's four positions
};
