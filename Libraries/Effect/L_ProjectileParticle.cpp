/*
 * Flies a projectile and lays its trail as a chain of pieces. The chain runs from head through the
 * pieces, newest first, to tail; m_pieces lists only the pieces between, oldest at the front. Init
 * binds the record, Launch starts the flight and makes the two ends, and each Update runs a trail
 * step that ages the pieces, emits those that have fallen due and places the ends again. Once
 * released, the projectile lays nothing more and dies when its trail has aged out; in target mode
 * a release stops it at once.
 */
#include "L_ProjectileParticle.h"

#include "EffectFacing.h"
#include "EffectMath.h"
#include "EffectPools.h"
#include "EffectRandom.h"
#include "L_EffectDefinition.h"
#include "L_EffectInstance.h"
#include "L_EffectSystem.h"
#include "L_HermiteSpline.h"
#include "L_SpriteParticle.h"
#include "L_TrailParticle.h"

#include <algorithm>

namespace
{
constexpr uint32_t PieceListBlock = 256;
// How far past a tick another one lies, negative when it is before.
int64_t TicksAfter(uint32_t later, uint32_t earlier)
{
	// The unsigned difference is read as signed, so it holds across the clock's wrap for ticks
	// less than 2^31 apart: 5 lies 7 after 0xFFFFFFFE.
	return int64_t(int32_t(later - earlier));
}
}

L_ProjectileParticle::L_ProjectileParticle() : m_pieces(PieceListBlock, PieceListBlock)
{
	TakeFirstNodeBlock(m_pieces);
}

bool L_ProjectileParticle::IsTargetMode() const
{
	return record != nullptr && record->flightMode == FlightTarget;
}

uint32_t L_ProjectileParticle::GetTrailMode() const
{
	return record != nullptr ? record->trailMode : TrailAlongFacing;
}

void L_ProjectileParticle::ReleasePieces()
{
	while (L_PointerListNode* node = m_pieces.GetHead())
	{
		L_TrailParticle* piece = static_cast<L_TrailParticle*>(node->value);
		m_pieces.RemoveNode(node);
		ReleaseParticle(piece);
	}
	// The two ends are not in m_pieces and need their own release; nulling them keeps a second
	// call from returning them again.
	ReleaseParticle(head);
	ReleaseParticle(tail);
	head = tail = nullptr;
}

void L_ProjectileParticle::Clear()
{
	ReleasePieces();
	L_EffectParticle::Clear();
	for (L_Vector& position : positions)
		position = L_Vector(0.0f, 0.0f, 0.0f);
	lastRotation = L_Quaternion();
	targetPosition = L_Vector(0.0f, 0.0f, 0.0f);
	updateCount = 0;
	record = nullptr;
	flying = 0;
	uv.Init();
	releaseTime = nextEmission = lastTrailStep = 0;
	pickCounter = facingMode = 0;
	tailFadeSpan = 0;
	m_curveReady = false;
}

void L_ProjectileParticle::Init(L_ProjectileRecord* projectile, uint32_t now, L_EffectInstance* owner, L_EffectElement* emitter, bool notify)
{
	instance = owner;
	element = emitter;
	record = projectile;
	startTime = lastUpdate = releaseTime = lastTrailStep = now;
	dead = 0;
	// Launch has to follow before the next update: with flying at 0, no pieces and releaseTime
	// already past, the first trail step would mark the projectile dead.
	flying = 0;
	const double drawn = double(projectile->life) + double(RandomEffectInt(projectile->lifeRange));
	life = TruncateToTicks(drawn * double(owner->timeScale));
	motion.Start(&projectile->motion, life, now, false, notify);
	motion.instance = owner;
	if (projectile->keys.GetCount() != 0)
	{
		uv.BindDefinition(&projectile->keys.keys[0].uv);
		uv.SetStartTime(now);
	}
}

void L_ProjectileParticle::Launch(uint32_t now)
{
	flying = 1;
	pickCounter = 0;
	startTime = lastUpdate = lastTrailStep = now;
	const ProjectileKey* first = record->keys.GetCount() != 0 ? &record->keys.keys[0] : nullptr;
	if (IsTargetMode() && first != nullptr && first->trailSpeed > 0.0f)
	{
		// The whole way to the target is laid at once: the flight counts as almost over.
		const float distance = motion.worldPosition.Distance(instance->targetPosition);
		// A distance of 10 at a trail speed of 5 gives a life of 2000 ticks. At least one tick is
		// kept, so that a target already reached does not give a life of 0.
		life = std::max(TruncateToTicks(double(distance) / double(first->trailSpeed) * 1000.0), 1u);
		// The start is dated back so that the flight is on its last tick: the emission times
		// spread over the life are then already due, and the next trail step can lay them
		// together. The motion is started on the same clock without a reset.
		startTime = lastUpdate = now - life + 1;
		motion.Start(&record->motion, life, startTime, false, false);
	}
	else if (!IsTargetMode())
		targetPosition = motion.worldPosition; // where the tail starts
	// The first piece is due when the first key comes into force: a key at 0.25 of a 2000-tick
	// life waits 500 ticks. Without keys the time is the end of the life.
	nextEmission = startTime + TruncateToTicks(double(first != nullptr ? first->time : 1.0f) * life);

	for (L_TrailParticle* end : {head, tail})
		if (end != nullptr)
		{
			// The old ends leave the chain before they are returned, or the pieces beside them
			// would keep pointers to them.
			Unlink(end);
			ReleaseParticle(end);
		}
	head = tail = nullptr;
	L_EffectDefinition* definition = instance->GetDefinition();
	L_TrailRecord* trail = first != nullptr && first->trailCount != 0 && definition != nullptr && first->trails[0] >= 0
		? definition->GetTrailRecord(uint32_t(first->trails[0]))
		: nullptr;
	if (trail == nullptr)
		return;
	L_TrailParticle* newHead = AcquireTrailParticle();
	L_TrailParticle* newTail = AcquireTrailParticle();
	// The ends are kept as a pair; if only one could be had it goes back, and the flight goes on
	// without either.
	if (newHead == nullptr || newTail == nullptr)
	{
		ReleaseParticle(newHead);
		ReleaseParticle(newTail);
		return;
	}
	head = newHead;
	tail = newTail;
	head->Clear();
	head->Init(trail, startTime, instance, this, true);
	tail->Clear();
	tail->Init(trail, now, instance, this, true);
	// The chain: head, the listed pieces newest first, tail.
	L_TrailParticle* newest = m_pieces.IsEmpty() ? tail : static_cast<L_TrailParticle*>(m_pieces.GetTail()->value);
	L_TrailParticle* oldest = m_pieces.IsEmpty() ? head : static_cast<L_TrailParticle*>(m_pieces.GetHead()->value);
	head->older = newest;
	newest->newer = head;
	tail->newer = oldest;
	oldest->older = tail;
}

void L_ProjectileParticle::Release(uint32_t now)
{
	flying = 0;
	releaseTime = now;
	if (IsTargetMode())
	{
		Stop(now, now, -1, false);
		return;
	}
	if (head == nullptr)
		return;
	// The head flies on by itself as the newest piece, so the trail keeps its front and fades.
	L_TrailParticle* former = head;
	head = nullptr;
	if (former->older != nullptr)
	{
		// From here the piece moves by itself: origin holds the place it was left at, position
		// starts from zero and the velocity set below carries it on.
		former->motion.position = L_Vector(0.0f, 0.0f, 0.0f);
		former->motion.origin = GetTrailMode() <= TrailAgainstTravel ? motion.worldPosition : motion.origin;
		former->motion.UpdateWorldTransform();
		former->motion.velocity = PieceVelocity(now, *former->record);
	}
	// Its link to the older neighbour already fits, so only the list entry is missing. The back of
	// the list is the newest place.
	m_pieces.PushBack(former);
}

const ProjectileKey* L_ProjectileParticle::KeyAt(uint32_t time)
{
	return record->keys.track.Find<ProjectileKey>(LifeFraction(time - startTime, life));
}

void L_ProjectileParticle::Update(uint32_t now)
{
	if (dead || record == nullptr)
		return;
	// A clock that is not past the start ends the projectile and its trail, so the first update
	// has to come on a later tick than startTime.
	if (!TickBefore(startTime, now))
	{
		Stop(now, now, -1, false);
		return;
	}
	// Not updated in the last frame (out of view): the flight starts over from here.
	if (instance != nullptr && !instance->updated && flying)
		Launch(now);
	// The first update fills the history with the present place, so no point left from before can
	// bend the flight curve.
	if (updateCount == 0)
	{
		for (L_Vector& position : positions)
			position = motion.worldPosition;
		lastRotation = motion.worldRotation;
	}
	const bool target = IsTargetMode();
	const uint32_t mode = GetTrailMode();
	L_Vector normal(0.0f, 0.0f, 0.0f);
	// In these modes the projectile moves before its trail step, so that the pieces can be spread
	// between its last place and the new one. In the other modes the motion is brought to now
	// after the trail step.
	if (!target && mode <= TrailAgainstTravel)
	{
		motion.Update(now, 0.0f, normal, this);
		if (dead)
			return;
	}
	if (target)
	{
		// The projectile faces its target; standing exactly on it there is no direction, and the
		// last rotation stays.
		const L_Vector way = instance->targetPosition - motion.worldPosition;
		if (!way.IsZero())
			motion.worldRotation = DirectionRotation(way);
	}
	TrailStep(now);
	if (dead)
		return;

	++updateCount;
	const float fraction = LifeFraction(now - startTime, life);
	const ProjectileKey* key = record->keys.track.Find<ProjectileKey>(fraction);
	const L_UVAnimation* bound = uv.GetDefinition();
	// The animation restarts only when a key brings a different one, dated from the key's own
	// time: a key at 0.5 of a 2000-tick life starts it at 1000 ticks, however late this update
	// comes.
	if (key != nullptr && (bound == nullptr || !key->uv.Equals(*bound)))
	{
		uv.BindDefinition(&key->uv);
		uv.SetStartTime(startTime + TruncateToTicks(double(life) * key->time));
	}
	uv.Update(now);
	if (const MotionKey* motionKey = record->motion.keys.track.Find<MotionKey>(fraction))
		facingMode = motionKey->facingMode;

	if (mode >= TrailAgainstFlight)
		motion.Update(now, 0.0f, normal, this);
	if (target && !dead)
	{
		// motion.Update rebuilds worldRotation from its own rotations, so the direction to the
		// target is saved and put back.
		const L_Quaternion facing = motion.worldRotation;
		motion.Update(now, 0.0f, normal, this);
		motion.worldRotation = facing;
	}
	if (dead)
		return;
	// The history moves on only after the trail step, so during that step positions[0] is still
	// the last update's place while motion.worldPosition is the current one.
	positions[2] = positions[1];
	positions[1] = positions[0];
	positions[0] = motion.worldPosition;
	lastRotation = motion.worldRotation;
	lastUpdate = now;
}

void L_ProjectileParticle::TrailStep(uint32_t now)
{
	if (!TickBefore(lastTrailStep, now))
		return;
	if (IsTargetMode())
		targetPosition = instance->targetPosition;
	// The pieces are aged before any are laid, so the expired ones make room under MaximumPieces.
	UpdatePieces(now);
	m_curveReady = false;

	uint32_t limit = now;
	const uint32_t end = startTime + life;
	if (flying)
	{
		// Emission runs up to limit. A flight that does not keep emitting stops at the end of its
		// life, and a limit that differs from now then triggers the release below: started at 0
		// with life 1000 and stepped at 1016, it lays pieces up to 1000 and is released.
		if (!record->keepEmitting)
		{
			if (TickBefore(end, limit))
				limit = end;
		}
		else if (TickBefore(nextEmission, now - life))
		{
			// Pieces due more than a whole life ago are skipped rather than made up one by one.
			nextEmission = now - life;
			AdvanceEmission();
		}
	}
	else
	{
		if (TickBefore(releaseTime, now))
		{
			if (!m_pieces.IsEmpty())
				FollowTail(now);
			else
			{
				// The trail has aged out: the projectile's work is done.
				ReleaseParticle(tail);
				tail = nullptr;
				dead = 1;
			}
			lastTrailStep = now;
			return;
		}
		// Released on this very tick: what was due before the release, or before the end of the
		// life if that is earlier, is still laid.
		limit = TickBefore(end, releaseTime) ? end : releaseTime;
	}

	uint32_t emissions = 0;
	while (TickBefore(nextEmission, limit))
	{
		// Nothing more can be laid this step: a full trail, no key in force, or as many tries as
		// a step may take.
		if (m_pieces.GetCount() >= MaximumPieces || KeyAt(nextEmission) == nullptr || emissions++ == MaximumEmissionsPerStep)
		{
			// The backlog is dropped, not postponed, so the next step does not inherit it.
			nextEmission = limit;
			break;
		}
		L_Vector normal(0.0f, 0.0f, 0.0f);
		const L_Quaternion facing = motion.worldRotation;
		// A motion already past this time ignores the call; otherwise the projectile is carried
		// forward to the moment the piece is due.
		motion.Update(nextEmission, 0.0f, normal, this);
		if (IsTargetMode())
			motion.worldRotation = facing;
		if (dead)
			return;
		EmitPiece(nextEmission, now);
		AdvanceEmission();
	}
	if (limit != now)
	{
		// Release takes the head into the list and clears the pointer, so it is remembered here.
		// UpdatePieces has already run for this step, and without the update and queueing below
		// the former head would miss a frame.
		L_TrailParticle* former = head;
		Release(now);
		if (dead)
			return;
		if (former != nullptr)
		{
			former->Update(now);
			if (!former->dead)
				Queue(*former);
		}
	}
	// The ends come last because they take their record and neighbours from the pieces as they now
	// stand.
	RefreshHead(now);
	FollowTail(now);
	lastTrailStep = now;
}

void L_ProjectileParticle::UpdatePieces(uint32_t now)
{
	L_PointerListNode* node = m_pieces.GetHead();
	while (node != nullptr)
	{
		// Read before the node can be removed below.
		L_PointerListNode* next = node->next;
		L_TrailParticle* piece = static_cast<L_TrailParticle*>(node->value);
		piece->Update(now);
		if (piece->dead)
		{
			if (tail != nullptr && tail->newer == piece && !IsTargetMode())
			{
				// The tail takes the dead piece's place and fades over the life the next piece
				// has left.
				targetPosition = piece->motion.worldPosition;
				const L_TrailParticle* follower = piece->newer;
				// A follower started at 1000 with a life of 500 has 300 ticks left at 1200, which
				// becomes the tail's fade span. No follower, or one already past its end, gives 0,
				// which FollowTail takes as a finished fade.
				const int64_t left = follower != nullptr && follower != head
					? TicksAfter(follower->startTime + follower->life, now)
					: 0;
				tailFadeSpan = uint32_t(std::max<int64_t>(left, 0));
			}
			// Joins the neighbours to each other before the piece is returned, so the chain has no
			// pointer to it.
			Unlink(piece);
			m_pieces.RemoveNode(node);
			ReleaseParticle(piece);
		}
		else
			Queue(*piece);
		node = next;
	}
}

void L_ProjectileParticle::PrepareFlightCurve()
{
	if (m_curveReady)
		return;
	L_HermiteSpline& curve = ProjectileFlightSpline();
	// Oldest first: key 2 is the last update's place and key 3 the present one, which is why
	// EmitPiece evaluates between 2 and 3.
	const L_Vector* const points[FlightKeys] = {&positions[2], &positions[1], &positions[0], &motion.worldPosition};
	// Every projectile shares the curve and its four keys: once made, only their places change,
	// so that no piece emitted in a frame takes its keys from the heap.
	if (curve.GetKeyCount() != FlightKeys)
	{
		curve.Reset();
		for (const L_Vector* point : points)
			curve.AddKey(*point);
	}
	else
		for (uint32_t k = 0; k < FlightKeys; ++k)
			curve.FindKey(int(k))->position = *points[k];
	// The tangents depend on the places, so they are computed after all four are set.
	curve.ComputeTangents(false);
	m_curveReady = true;
}

L_TrailRecord* L_ProjectileParticle::PickTrailRecord(const ProjectileKey& key)
{
	// The count is capped to the array's size, so the pick cannot index past it.
	const uint32_t count = std::min(key.trailCount, ProjectileKey::MaximumTrails);
	if (count == 0)
		return nullptr;
	L_EffectDefinition* definition = instance->GetDefinition();
	const int32_t index = key.trails[PickListPosition(count, key.randomTrail != 0, pickCounter)];
	// A negative entry yields null, and EmitPiece then lays nothing.
	return definition != nullptr && index >= 0 ? definition->GetTrailRecord(uint32_t(index)) : nullptr;
}

L_Vector L_ProjectileParticle::PieceVelocity(uint32_t time, const L_TrailRecord& trail)
{
	const void* currentKey = nullptr;
	const void* nextKey = nullptr;
	const float t = std::clamp(record->keys.track.FindKeyPair(LifeFraction(time - startTime, life), &currentKey, &nextKey), 0.0f, 1.0f);
	const ProjectileKey* key = static_cast<const ProjectileKey*>(currentKey);
	const ProjectileKey* next = static_cast<const ProjectileKey*>(nextKey);
	float speed = key != nullptr ? key->trailSpeed : 0.0f;
	float range = key != nullptr ? key->trailSpeedRange : 0.0f;
	if (key != nullptr && key->blend && next != nullptr)
	{
		speed = Blend(speed, next->trailSpeed, t);
		range = Blend(range, next->trailSpeedRange, t);
	}
	L_Vector direction = EngineAxisY;
	switch (GetTrailMode())
	{
	case TrailAlongFacing:
		// In target mode the plain Y axis is kept, without the projectile's rotation or spin.
		if (!IsTargetMode())
		{
			L_Quaternion facing = motion.worldRotation;
			L_Quaternion::RotateAboutAxis(motion.facingAxis, facing, motion.spinAngle1);
			direction = Turned(facing, EngineAxisY);
		}
		break;
	case TrailAgainstTravel:
	case TrailAgainstFlight:
		// A projectile at rest leaves the direction zero, so the piece gets no speed of its own.
		direction = motion.velocity.Negated();
		if (!direction.IsZero())
			direction.Normalize();
		break;
	case TrailFalling:
		direction = L_Vector(0.0f, -1.0f, 0.0f);
		break;
	default:
		break;
	}
	// The range is centred on the speed: 5 with a range of 2 gives 4 to 6.
	L_Vector velocity = direction * (speed + RandomEffectFloatCentered(range));
	if (trail.motion.inheritVelocity)
		velocity += motion.velocity;
	return velocity;
}

void L_ProjectileParticle::AdvanceEmission()
{
	const void* currentKey = nullptr;
	const void* nextKey = nullptr;
	const float t = std::clamp(record->keys.track.FindKeyPair(LifeFraction(nextEmission - startTime, life), &currentKey, &nextKey), 0.0f, 1.0f);
	const ProjectileKey* key = static_cast<const ProjectileKey*>(currentKey);
	const ProjectileKey* next = static_cast<const ProjectileKey*>(nextKey);
	const float scale = instance->intervalScale;
	// Intervals of 100 and 200 halfway between two keys give 150, and an interval scale of 2 makes
	// that 300 ticks.
	double interval = key != nullptr ? double(key->trailInterval) : 0.0;
	if (key != nullptr && key->blend && next != nullptr && next != key)
		interval += double(t) * (double(next->trailInterval) - double(key->trailInterval));
	// The step of at least one tick keeps TrailStep's loop moving even when the interval is 0.
	nextEmission += std::max(TruncateToTicks(interval * double(scale)), 1u);
	// A key that lays nothing skips to the next key that does, or to the end of the life.
	const ProjectileKey* now = KeyAt(nextEmission);
	if (now == nullptr || now->trailCount != 0)
		return;
	// The search finds the earliest later key that lays something; with none it stays at 1, the
	// end of the life.
	float resume = 1.0f;
	for (const ProjectileKey& later : record->keys.keys)
		if (later.trailCount != 0 && later.time > now->time && later.time < resume)
			resume = later.time;
	const uint32_t jump = startTime + TruncateToTicks(double(resume) * life);
	// The jump is cut to whole ticks, so taking the later of the two keeps the emission time from
	// going back.
	nextEmission = LaterTick(nextEmission, jump);
}

void L_ProjectileParticle::EmitPiece(uint32_t time, uint32_t now)
{
	if (m_pieces.GetCount() >= MaximumPieces)
		return;
	const ProjectileKey* key = KeyAt(time);
	L_TrailRecord* trail = key != nullptr ? PickTrailRecord(*key) : nullptr;
	if (trail == nullptr)
		return;
	const bool target = IsTargetMode();
	const uint32_t mode = GetTrailMode();
	L_Vector position = motion.worldPosition;
	L_Quaternion rotation = motion.worldRotation;
	// The curve needs three updates of recorded places before it has real points, and a step of
	// zero length would divide by zero below.
	if (!target && mode <= TrailAgainstTravel && updateCount > 2 && now != lastTrailStep)
	{
		// Along the curve through the last three places and this one, between the last step's
		// place and this one.
		PrepareFlightCurve();
		// With the last step at 1000, now at 1050 and a piece due at 1025, f is 0.5 and the place
		// lies at 2.5 on the curve.
		const float f = float(double(time - lastTrailStep) / double(now - lastTrailStep));
		ProjectileFlightSpline().Evaluate(position, 2.0f + f);
		L_Quaternion::SlerpFast(rotation, motion.worldRotation, lastRotation, f);
	}
	L_TrailParticle* piece = AcquireTrailParticle();
	if (piece == nullptr)
		return;
	piece->Clear();
	piece->Init(trail, time, instance, this, true);
	// In target mode a piece lives as long as the projectile. In the other modes one whose life
	// would already be over by now goes straight back, before it is linked.
	if (target)
		piece->life = piece->motion.life = life;
	else if (!TickBefore(now, time + piece->life))
	{
		ReleaseParticle(piece);
		return;
	}
	L_ParticleMotion& pieceMotion = piece->motion;
	if (!target && mode == TrailAgainstTravel && !motion.velocity.IsZero())
		pieceMotion.facingRotation = DirectionRotation(motion.velocity);
	if (mode >= TrailAgainstFlight)
	{
		// Riding pieces keep their place relative to the projectile.
		pieceMotion.position = L_Vector(0.0f, 0.0f, 0.0f);
		pieceMotion.origin = position;
	}
	else
		pieceMotion.position = target ? L_Vector(0.0f, 0.0f, 0.0f) : position;
	pieceMotion.rotation = rotation;
	pieceMotion.UpdateWorldTransform();
	pieceMotion.velocity = PieceVelocity(time, *trail);
	// Linked before the update and queueing, because Queue passes over a piece without an older
	// neighbour.
	LinkNewest(piece);
	piece->Update(now);
	if (!piece->dead)
		Queue(*piece);
}

void L_ProjectileParticle::LinkNewest(L_TrailParticle* piece)
{
	// The piece goes between the head and the newest one. Either end may be missing, hence the
	// null tests.
	L_TrailParticle* newest = m_pieces.IsEmpty() ? tail : static_cast<L_TrailParticle*>(m_pieces.GetTail()->value);
	piece->older = newest;
	piece->newer = head;
	if (newest != nullptr)
		newest->newer = piece;
	if (head != nullptr)
		head->older = piece;
	m_pieces.PushBack(piece);
}

void L_ProjectileParticle::Unlink(L_TrailParticle* piece)
{
	if (piece->older != nullptr)
		piece->older->newer = piece->newer;
	if (piece->newer != nullptr)
		piece->newer->older = piece->older;
	piece->older = piece->newer = nullptr;
}

void L_ProjectileParticle::RestartPiece(L_TrailParticle& piece, uint32_t now)
{
	// Always at the end of its life, with the projectile's clock: its motion never moves it.
	piece.life = piece.record->life;
	piece.dead = 0;
	piece.motion.Start(&piece.record->motion, life, now - 1, false, true);
	// The reset in motion.Start has cleared the instance, so it is set again.
	piece.motion.instance = instance;
}

void L_ProjectileParticle::RefreshHead(uint32_t now)
{
	if (head == nullptr)
		return;
	L_TrailParticle* newest = m_pieces.IsEmpty() ? nullptr : static_cast<L_TrailParticle*>(m_pieces.GetTail()->value);
	// Joined anew in each step, since pieces may have been laid or removed since the last one.
	head->older = newest != nullptr ? newest : tail;
	if (head->older != nullptr)
		head->older->newer = head;
	if (newest != nullptr)
		head->record = newest->record;
	RestartPiece(*head, now);
	// The head is kept one tick old, so it looks newly laid however long the flight takes.
	head->startTime = now - 1;
	L_Quaternion rotation = motion.worldRotation;
	if (GetTrailMode() == TrailAgainstTravel && !motion.velocity.IsZero())
	{
		rotation = DirectionRotation(motion.velocity);
		L_Quaternion::RotateAboutAxis(motion.facingAxis, rotation, motion.spinAngle1);
	}
	head->motion.rotation = rotation;
	head->ShowAt(now, motion.worldPosition, LifeFraction(1, head->life));
	const L_TrailParticle* older = head->older;
	const int64_t span = older != nullptr ? TicksAfter(nextEmission, older->startTime) : 0;
	// The share of the present emission interval still to run: the neighbour started at 1000, the
	// next piece due at 1100 and now at 1025 give 0.75. An empty or negative span gives 0.
	head->textureFraction = span > 0 ? float(double(TicksAfter(nextEmission, now)) / double(span)) : 0.0f;
	Queue(*head);
}

void L_ProjectileParticle::FollowTail(uint32_t now)
{
	if (tail == nullptr || m_pieces.IsEmpty())
		return;
	L_TrailParticle* oldest = static_cast<L_TrailParticle*>(m_pieces.GetHead()->value);
	tail->older = nullptr;
	tail->newer = oldest;
	oldest->older = tail;
	tail->record = oldest->record;
	RestartPiece(*tail, now);
	// The tail is kept one tick short of its end: with a life of 500 it is shown at age 499.
	tail->startTime = now - tail->life + 1;
	float fraction = 1.0f;
	if (IsTargetMode())
	{
		// The share of the way the oldest piece spans: 10 from projectile to target and 2.5 from
		// piece to target give 0.75. The smallest span keeps a projectile on its target from
		// dividing by zero.
		const float whole = std::max(instance->targetPosition.Distance(motion.worldPosition), L_TrailParticle::SmallestSpan);
		fraction = 1.0f - instance->targetPosition.Distance(oldest->motion.worldPosition) / whole;
	}
	else if (tailFadeSpan != 0)
		fraction = 1.0f - float(double(std::max<int64_t>(TicksAfter(oldest->startTime + oldest->life, now), 0)) / double(tailFadeSpan));
	fraction = std::clamp(fraction, 0.0f, 1.0f);
	tail->textureFraction = fraction;
	// Outside target mode this is where the tail started or the last piece beside it died; with
	// tailBlend the tail slides from there to the oldest piece as the fraction grows.
	L_Vector place = targetPosition;
	if (record->tailBlend)
		LerpVector(targetPosition, oldest->motion.worldPosition, place, fraction);
	tail->ShowAt(now, place, LifeFraction(tail->life - 1, tail->life));
}

void L_ProjectileParticle::Queue(L_TrailParticle& piece)
{
	L_EffectSystem* system = instance != nullptr ? instance->system : nullptr;
	// The last of the chain has no older neighbour and is left out, as is the whole trail while
	// the instance is faded to nothing.
	if (piece.older == nullptr || system == nullptr || instance->blend <= 0.0f)
		return;
	piece.cameraDistanceSquared = piece.motion.worldPosition.DistanceSquared(system->GetEye());
	system->QueueParticle(&piece);
}

void L_ProjectileParticle::Stop(uint32_t, uint32_t, int32_t, bool)
{
	// Takes the whole trail away at once, where a Release outside target mode lets it age out.
	ReleasePieces();
	dead = 1;
}

void L_ProjectileParticle::OnGroundHit(uint32_t, uint32_t time, int32_t surface)
{
	if (record == nullptr || record->reactionAction != BecomeOnContact)
		return;
	const int32_t target = L_SpriteParticle::ReactionTarget(*record, surface);
	L_EffectDefinition* definition = instance != nullptr ? instance->GetDefinition() : nullptr;
	L_ProjectileRecord* next = definition != nullptr && target >= 0 ? definition->GetProjectileRecord(uint32_t(target)) : nullptr;
	if (next == nullptr)
		return;
	// Copied before Init, which replaces the record: the old record decides what is kept. A random
	// spin in the new motion block could also overwrite the angle.
	const uint8_t resetVelocity = record->resetVelocity, resetOrientation = record->resetOrientation;
	const L_Vector facingAxis = motion.facingAxis;
	const float spin = motion.spinAngle1;
	const bool wasFlying = flying != 0;
	// Passing false keeps the motion's position and velocity, so the new record carries on from
	// the place of the hit, at the time of the hit.
	Init(next, time, instance, element, false);
	// Only a projectile still in flight is launched again; a released one stays released. Launch
	// joins its new ends to the pieces already laid.
	if (wasFlying)
		Launch(time);
	if (resetVelocity)
		motion.velocity = L_Vector(0.0f, 0.0f, 0.0f);
	if (!resetOrientation)
	{
		motion.facingAxis = facingAxis;
		motion.spinAngle1 = spin;
	}
}
