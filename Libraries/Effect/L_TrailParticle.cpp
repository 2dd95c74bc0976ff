/*
 * Runs the life of one piece of a projectile's trail: its motion, its width and colour, and the
 * direction of its segment. Init binds the piece and draws its random values. Each Update then
 * checks the life, takes the keys, fits the motion to the projectile's trail mode, moves the piece
 * and finally derives the segment direction from the new place. ShowAt skips life and motion for
 * pieces that are placed from outside. A reaction restarts the same object through Become, which
 * calls Init and Update again.
 */
#include "L_TrailParticle.h"

#include "EffectFacing.h"
#include "EffectMath.h"
#include "EffectRandom.h"
#include "L_EffectDefinition.h"
#include "L_EffectInstance.h"
#include "L_ProjectileParticle.h"
#include "L_SpriteParticle.h"
#include "L_TrailRecord.h"

#include <algorithm>

void L_TrailParticle::Clear()
{
	L_EffectParticle::Clear();
	record = nullptr;
	// The neighbours' own pointers to this piece are not touched, so whoever links the chain has
	// to mend them.
	older = newer = nullptr;
	projectile = nullptr;
	up = secondAxis = direction = EngineAxisY;
	color = 0xFFFFFFFFu;
	sectionRotation = restRotation = L_Quaternion();
	width = textureFraction = 1.0f;
	currentKeyTime = currentWidthPart = nextKeyTime = nextWidthPart = 0.0f;
	m_reactionDepth = 0;
}

const TrailKey* L_TrailParticle::FirstKey(const L_TrailRecord& trail)
{
	return trail.keys.GetCount() != 0 ? &trail.keys.keys[0] : nullptr;
}

float L_TrailParticle::DrawWidthPart(const TrailKey* key) const
{
	return key != nullptr ? RandomEffectFloatCentered(key->widthRange) : 0.0f;
}

void L_TrailParticle::Init(L_TrailRecord* trail, uint32_t now, L_EffectInstance* owner, L_ProjectileParticle* flight, bool notify)
{
	record = trail;
	instance = owner;
	projectile = flight;
	element = flight != nullptr ? flight->element : nullptr;
	startTime = lastUpdate = now;
	dead = 0;
	up = EngineAxisY;
	const double drawn = double(trail->life) + double(RandomEffectInt(trail->lifeRange));
	// The instance's time scale stretches or shortens the drawn life: 1200 at a scale of 0.5
	// becomes 600.
	life = TruncateToTicks(drawn * double(owner != nullptr ? owner->timeScale : 1.0f));
	motion.Start(&trail->motion, life, now, false, notify);
	motion.instance = owner;
	currentKeyTime = 0.0f;
	currentWidthPart = DrawWidthPart(FirstKey(*trail));
	const TrailKey* second = trail->keys.GetCount() > 1 ? &trail->keys.keys[1] : nullptr;
	nextKeyTime = second != nullptr ? second->time : 0.0f;
	// The second key's random part is drawn ahead, so the width can blend toward the value that
	// TakeKeys later makes current.
	nextWidthPart = DrawWidthPart(second);
}

L_Color L_TrailParticle::KeyColor(const TrailKey& key) const
{
	return instance != nullptr ? instance->KeyColor(key.color, key.useInstanceColor != 0) : L_Color(key.color);
}

void L_TrailParticle::TakeKeys(float fraction)
{
	const void* currentKey = nullptr;
	const void* nextKey = nullptr;
	const float t = std::clamp(record->keys.track.FindKeyPair(fraction, &currentKey, &nextKey), 0.0f, 1.0f);
	const TrailKey* key = static_cast<const TrailKey*>(currentKey);
	const TrailKey* next = static_cast<const TrailKey*>(nextKey);
	if (key == nullptr)
		return;
	if (key->time != currentKeyTime)
	{
		// When the piece reaches the key it was blending toward, that key's random part carries
		// over and the width does not jump. If an update skipped past that key, a new part is
		// drawn.
		currentWidthPart = nextKeyTime == key->time ? nextWidthPart : DrawWidthPart(key);
		nextWidthPart = DrawWidthPart(next);
		currentKeyTime = key->time;
		nextKeyTime = next != nullptr ? next->time : 0.0f;
	}
	width = key->width + currentWidthPart;
	color = KeyColor(*key);
	if (key->blend && next != nullptr)
	{
		// With a width of 2.5 now, 3.5 at the next key (random parts included) and t of 0.25, the
		// result is 2.75.
		width += (next->width + nextWidthPart - width) * t;
		L_Color::Lerp(color, color, KeyColor(*next), t);
	}
}

void L_TrailParticle::Update(uint32_t now)
{
	if (dead || record == nullptr || !TickBefore(startTime, now))
		return;
	const bool target = projectile != nullptr && projectile->IsTargetMode();
	L_Vector normal(0.0f, 0.0f, 0.0f);
	if (target && instance != nullptr)
	{
		// The time to cover the way from the projectile to the target at the piece's own speed.
		const float distance = instance->targetPosition.Distance(projectile->motion.worldPosition);
		const float speed = std::max(motion.velocity.Length(), SmallestSpan);
		// The life is worked out again at each update, since projectile and target may move: a
		// distance of 5 at speed 2 gives 2500 ms. The motion's copy must stay equal to it.
		life = motion.life = TruncateToTicks(double(distance) / double(speed) * 1000.0);
	}
	// A piece that has covered its way to the target ends like one whose life is over in free
	// flight; otherwise target-mode pieces would never leave the trail.
	if (now - startTime >= life)
	{
		if (!target)
			motion.Update(startTime + life, 0.0f, normal, this);
		// The motion was handed this piece and may have ended it, so dead is tested again to keep
		// it from stopping twice.
		if (!dead)
			Stop(now, startTime + life, -1, true);
		return;
	}
	TakeKeys(LifeFraction(now - startTime, life));

	if (projectile != nullptr)
	{
		const uint32_t mode = projectile->GetTrailMode();
		if (mode == L_ProjectileParticle::TrailAgainstFlight)
		{
			L_Vector against = projectile->motion.velocity.Negated();
			if (!against.IsZero())
			{
				// The piece keeps its own speed and takes just the direction from the projectile.
				// A projectile at rest gives none, so the old velocity stays.
				against.SetLength(motion.velocity.Length());
				motion.velocity = against;
			}
			motion.origin = projectile->motion.worldPosition;
		}
		else if (mode == L_ProjectileParticle::TrailFalling)
		{
			motion.origin = projectile->motion.worldPosition;
			motion.rotation = projectile->motion.worldRotation;
		}
	}
	motion.Update(now, 0.0f, normal, this);
	if (dead)
		return;
	if (target)
	{
		// Laid out from the projectile toward the target.
		const L_Vector way = projectile->targetPosition - projectile->motion.worldPosition;
		const L_Quaternion toward = way.IsZero() ? L_Quaternion() : DirectionRotation(way);
		// Replaces the world place the motion has just set: the local path is turned toward the
		// target and starts at the projectile.
		motion.worldPosition = projectile->motion.worldPosition + Turned(toward, motion.position + motion.offset);
		motion.worldRotation = L_Quaternion::Product(toward, motion.facingRotation);
	}
	UpdateSegmentDirection();
	lastUpdate = now;
}

void L_TrailParticle::ShowAt(uint32_t now, const L_Vector& position, float keyFraction)
{
	if (record != nullptr)
		TakeKeys(keyFraction);
	motion.position = position;
	// An origin left by an earlier update must not shift the given position, so it is cleared
	// before the world transform is rebuilt.
	motion.origin = L_Vector(0.0f, 0.0f, 0.0f);
	motion.UpdateWorldTransform();
	UpdateSegmentDirection();
	lastUpdate = now;
}

void L_TrailParticle::UpdateSegmentDirection()
{
	if (projectile != nullptr && projectile->record != nullptr && projectile->record->ownRotation)
	{
		sectionRotation = L_Quaternion::Product(restRotation, motion.worldRotation);
		direction = Turned(sectionRotation, up);
		return;
	}
	// The direction runs from the older piece to this one. If there is none or both share a place,
	// the newer piece is tried, then up, so that Normalize has a length to work with.
	L_Vector d(0.0f, 0.0f, 0.0f);
	if (older != nullptr)
		d = motion.worldPosition - older->motion.worldPosition;
	if (d.IsZero() && newer != nullptr)
		d = newer->motion.worldPosition - motion.worldPosition;
	if (d.IsZero())
		d = up;
	d.Normalize();
	direction = d;
	sectionRotation = DirectionRotation(d);
	L_Quaternion::RotateAboutAxis(d, sectionRotation, motion.spinAngle1);
}

void L_TrailParticle::Stop(uint32_t now, uint32_t time, int32_t surface, bool notify)
{
	// Set before the reaction, because a successful Become clears it again through Init. If no
	// record takes over, the piece stays dead.
	dead = 1;
	if (!notify || record == nullptr || record->reactionAction != BecomeAtDeath)
		return;
	if (!TickBefore(time, now))
		time = now - 1;
	Become(L_SpriteParticle::ReactionTarget(*record, surface), time, now);
}

void L_TrailParticle::OnGroundHit(uint32_t now, uint32_t time, int32_t surface)
{
	if (record != nullptr && record->reactionAction == BecomeOnContact)
		Become(L_SpriteParticle::ReactionTarget(*record, surface), time, now);
}

// Restarts the piece as another trail record; its place in the chain stays.
void L_TrailParticle::Become(int32_t target, uint32_t time, uint32_t now)
{
	L_EffectDefinition* definition = instance != nullptr ? instance->GetDefinition() : nullptr;
	L_TrailRecord* next = definition != nullptr && target >= 0 ? definition->GetTrailRecord(uint32_t(target)) : nullptr;
	if (next == nullptr || m_reactionDepth >= MaximumReactionDepth)
		return;
	// Init replaces the record and restarts the motion, so the old record's flags and the present
	// spin are saved first.
	const uint8_t resetVelocity = record->resetVelocity, resetOrientation = record->resetOrientation;
	const L_Vector facingAxis = motion.facingAxis;
	const float spin = motion.spinAngle1;
	Init(next, time, instance, projectile, false);
	if (resetVelocity)
		motion.velocity = L_Vector(0.0f, 0.0f, 0.0f);
	if (!resetOrientation)
	{
		motion.facingAxis = facingAxis;
		motion.spinAngle1 = spin;
	}
	++m_reactionDepth;
	// Uses up the time left since the restart, which may end the new life too. A record with a
	// life of 100 that turns into itself, updated 250 after its start, restarts at 100 and 200 and
	// then runs for 50. The depth counter limits such nesting.
	Update(now);
	--m_reactionDepth;
}
