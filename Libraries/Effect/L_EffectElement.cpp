/*
 * Runs one emitter of an effect: it decides when children are due, picks their records, places
 * them and sets their first velocity. Bind gives the element its record, instance and life, then
 * Start sets the clock that Update works from. Update ages the children and makes the emissions
 * due since the last call, timed ones at their due times rather than the frame's. Emission keys,
 * found by the fraction of the life that has passed, steer the interval, shape, direction and
 * choice of child. Sprites, projectiles and lights are held in the element's child list, while
 * sub-emitters go to the instance.
 */
#include "L_EffectElement.h"

#include "EffectFacing.h"
#include "EffectMath.h"
#include "EffectPools.h"
#include "EffectRandom.h"
#include "L_EffectDefinition.h"
#include "L_EffectInstance.h"
#include "L_EffectSubEmitter.h"
#include "L_EffectSystem.h"
#include "L_LightParticle.h"
#include "L_ProjectileParticle.h"
#include "L_SpriteParticle.h"

#include <algorithm>
#include <cmath>

namespace
{
// Radians per millisecond at one revolution per second.
constexpr float SpinPerMillisecond = 0.006283186f;
constexpr uint32_t ChildListBlock = 256;

const EmissionKey& DefaultKey()
{
	static const EmissionKey key;
	return key;
}

L_Vector TurnedAbout(const L_Vector& axis, float angle, const L_Vector& v)
{
	L_Quaternion turn;
	L_Quaternion::FromAxisAngle(axis, turn, angle);
	return Turned(turn, v);
}

// Plus or minus half of size, even odds.
float EitherSide(float size)
{
	return RandomEffectFloat(1.0f) < 0.5f ? size * 0.5f : -size * 0.5f;
}
}

L_EffectElement::L_EffectElement() : m_children(ChildListBlock, ChildListBlock)
{
	TakeFirstNodeBlock(m_children);
}

L_EffectElement::~L_EffectElement()
{
	Clear();
}

uint32_t L_EffectElement::GetChildKind() const
{
	return m_record != nullptr ? m_record->childKind : NoKind;
}

bool L_EffectElement::IsTopLevel() const
{
	return m_record != nullptr && m_record->IsTopLevel();
}

// Has to come before Start, which reads the record's keys and the life. The life is the record's
// plus a random part, scaled by the instance: 1000 plus a draw of 200 at a time scale of 0.5 gives
// 600 ticks.
void L_EffectElement::Bind(L_EmitterRecordBase* record, uint32_t now, L_EffectInstance* instance)
{
	m_record = record;
	m_creationTime = now;
	m_instance = instance;
	const double life = double(record->life) + double(RandomEffectInt(record->lifeRange));
	m_life = TruncateToTicks(life * double(instance->timeScale));
}

void L_EffectElement::Start(uint32_t now)
{
	m_active = 1;
	m_startTime = m_lastUpdate = now;
	m_finished = 0;
	m_pickCounter = m_shapeCounter = 0;
	m_spinAngle = 0.0f;
	// This reads m_startTime, so it comes after the start time is set.
	m_nextEmission = FirstEmissionTime();
}

// Children that neither loop nor fly stay in the list and age out through later updates. The
// element counts as finished only when Update finds that list empty.
void L_EffectElement::Stop(uint32_t now)
{
	m_active = 0;
	m_stopTime = now;
	// Looping children live only as long as their element runs; projectiles in free flight
	// stop flying and let their trails age out.
	for (L_PointerListNode* node = m_children.GetHead(); node != nullptr; node = node->next)
	{
		L_EffectParticle* child = static_cast<L_EffectParticle*>(node->value);
		if (child->IsLooping())
			child->Stop(now, now, -1, false);
		else if (child->GetKind() == L_EffectParticle::KindProjectile)
		{
			L_ProjectileParticle* projectile = static_cast<L_ProjectileParticle*>(child);
			if (projectile->record != nullptr && projectile->record->flightMode == L_ProjectileParticle::FlightReleasedOnStop &&
				projectile->flying)
				projectile->Release(now);
		}
	}
}

void L_EffectElement::Kill(uint32_t now, bool notify)
{
	m_active = 0;
	// ReleaseChild removes the node, so the head is a new child on each pass until none is left.
	while (L_PointerListNode* node = m_children.GetHead())
	{
		static_cast<L_EffectParticle*>(node->value)->Stop(now, now, -1, notify);
		ReleaseChild(node);
	}
}

// Gives the children back without stopping them first. With the record null, Update returns at
// once until the next Bind.
void L_EffectElement::Clear()
{
	while (L_PointerListNode* node = m_children.GetHead())
		ReleaseChild(node);
	m_record = nullptr;
	m_instance = nullptr;
	m_active = 0;
	m_finished = 1;
}

void L_EffectElement::ReleaseChild(L_PointerListNode* node)
{
	// The child is read out first, because the node may not be used once it has left the list.
	L_EffectParticle* child = static_cast<L_EffectParticle*>(node->value);
	m_children.RemoveNode(node);
	ReleaseParticle(child);
}

const EmissionKey* L_EffectElement::EmissionKeyAt(uint32_t time)
{
	return m_record->keys.track.Find<EmissionKey>(LifeFraction(time - m_startTime, m_life));
}

// The emission key at time with every value blended toward the next key; the defaults
// without a key.
EmissionKey L_EffectElement::BlendedKey(uint32_t time)
{
	const void* current = nullptr;
	const void* next = nullptr;
	const float t = std::clamp(m_record->keys.track.FindKeyPair(LifeFraction(time - m_startTime, m_life), &current, &next), 0.0f, 1.0f);
	if (current == nullptr)
		return DefaultKey();
	// This is a copy, so blending leaves the record's own key as it was. Fields not listed below,
	// such as the shape, the direction mode and the flags, hold the current key's value until the
	// next key takes over.
	EmissionKey key = *static_cast<const EmissionKey*>(current);
	if (!key.blend || next == nullptr)
		return key;
	const EmissionKey& to = *static_cast<const EmissionKey*>(next);
	key.speed = Blend(key.speed, to.speed, t);
	key.speedRange = Blend(key.speedRange, to.speedRange, t);
	key.lineLength = Blend(key.lineLength, to.lineLength, t);
	key.radius = Blend(key.radius, to.radius, t);
	key.height = Blend(key.height, to.height, t);
	LerpVector(key.box, to.box, key.box, t);
	key.coneSpread1 = Blend(key.coneSpread1, to.coneSpread1, t);
	key.coneSpread2 = Blend(key.coneSpread2, to.coneSpread2, t);
	key.ringRadius = Blend(key.ringRadius, to.ringRadius, t);
	key.discRadius = Blend(key.discRadius, to.discRadius, t);
	key.discHeight = Blend(key.discHeight, to.discHeight, t);
	key.spinRate = Blend(key.spinRate, to.spinRate, t);
	LerpVector(key.spinAxis, to.spinAxis, key.spinAxis, t);
	return key;
}

// Finds the earliest key that emits, in whatever order the keys are stored. With a start of 5000,
// a life of 2000 and that key at 0.25, the result is 5500. If no key emits, it is the end of the
// life.
uint32_t L_EffectElement::FirstEmissionTime() const
{
	float first = 1.0f;
	bool found = false;
	for (const EmissionKey& key : m_record->keys.keys)
		if (key.emits && (!found || key.time < first))
		{
			first = key.time;
			found = true;
		}
	return m_startTime + TruncateToTicks(double(first) * m_life);
}

void L_EffectElement::NextEmissionTime()
{
	const float scale = m_instance->intervalScale;
	const void* current = nullptr;
	const void* next = nullptr;
	const float t = m_record->keys.track.FindKeyPair(LifeFraction(m_nextEmission - m_startTime, m_life), &current, &next);
	const EmissionKey* key = static_cast<const EmissionKey*>(current);
	const EmissionKey* to = static_cast<const EmissionKey*>(next);
	if (key != nullptr && key->blend && to != nullptr && to != key)
	{
		// The intervals are subtracted as doubles so that a shorter next interval gives a negative
		// step. Going from 100 to 200 at t 0.5 and scale 1 gives 150.
		const double interval = double(scale) * (double(key->interval) + double(t) * (double(to->interval) - double(key->interval)));
		m_nextEmission += std::max(TruncateToTicks(interval), 1u);
		// A quiet key skips ahead to the next key that emits, or to the end of the life.
		const EmissionKey* now = EmissionKeyAt(m_nextEmission);
		if (now != nullptr && !now->emits)
		{
			float resume = 1.0f;
			for (const EmissionKey& later : m_record->keys.keys)
				if (later.emits && later.time > now->time && later.time < resume)
					resume = later.time;
			m_nextEmission = m_startTime + TruncateToTicks(double(resume) * m_life);
		}
		return;
	}
	const double interval = double(key != nullptr ? key->interval : 0) * double(scale);
	// At least one tick is added even for an interval of 0 or a missing key, otherwise the
	// emission loop in Update would never get past this time.
	m_nextEmission += std::max(TruncateToTicks(interval), 1u);
}

float L_EffectElement::SpinRateAt(uint32_t time)
{
	return BlendedKey(time).spinRate;
}

void L_EffectElement::AdvanceSpin(uint32_t from, uint32_t to)
{
	// The mean of the rates at both ends stands for the whole stretch: 1 and 3 revolutions per
	// second over 250 ms make 2 x 250 x 0.006283, about 3.14 radians or half a turn.
	const float rate = (SpinRateAt(from) + SpinRateAt(to)) * 0.5f;
	m_spinAngle = std::fmod(m_spinAngle + rate * float(to - from) * SpinPerMillisecond, L_TwoPi);
	// fmod keeps the sign of its input, so a backward spin is moved up into the range from 0 to a
	// whole turn.
	if (m_spinAngle < 0.0f)
		m_spinAngle += L_TwoPi;
	// A NaN or infinite angle would carry over into every later step, so the spin starts again
	// from 0.
	if (!std::isfinite(m_spinAngle))
		m_spinAngle = 0.0f;
}

void L_EffectElement::Update(uint32_t now)
{
	if (m_record == nullptr)
		return;
	// The last update's time is kept because a burst emits at it and the stop test below compares
	// against it, while Emit needs m_lastUpdate to be the new time already.
	const uint32_t previous = m_lastUpdate;
	m_lastUpdate = now;
	const bool topLevel = IsTopLevel();
	// A top-level element's path is brought to now once. A sub-emitter's is moved to each emission
	// time instead, so that its children start along the way, and reaches now at the end.
	if (topLevel)
		UpdatePath(now);
	if (!TickBefore(m_startTime, now))
		return;
	const uint32_t mode = m_record->emissionMode;
	if (mode == EmitBurst && m_active)
	{
		if (!topLevel)
			UpdatePath(now);
		// The burst ends at the first child that cannot be made, even below the maximum.
		for (uint32_t i = 0; i < m_record->maximumChildren && Emit(previous); ++i)
		{
		}
		Stop(now);
	}
	// Children are aged before timed emission, so places left by those that died can be filled in
	// this same update.
	UpdateChildren(now);

	uint32_t limit = now;
	bool emitting = true;
	if (!m_active)
	{
		// An element stopped between two updates still makes what was due before the stop. With
		// the last update at 100, a stop at 130 and now at 150, emissions before 130 are made.
		// Once the stop is no later than the last update, only the children are left to wait for.
		limit = m_stopTime;
		if (!TickBefore(previous, m_stopTime))
		{
			if (m_children.IsEmpty())
				m_finished = 1;
			emitting = false;
		}
	}
	else if (mode == EmitOverLife || mode == EmitKeepFull)
	{
		if (now - m_startTime >= m_life)
		{
			Stop(now);
			emitting = false;
		}
	}
	else if (TickBefore(m_nextEmission, now - m_life))
	{
		// Emissions older than one life are dropped: their children would be gone by now.
		const uint32_t from = now - m_life;
		// With a life of 1000, now at 5000 and the next emission at 3200, the schedule moves to
		// 4000, and an interval of 300 then makes 4300 the next emission.
		m_nextEmission = from;
		NextEmissionTime();
		AdvanceSpin(from, m_nextEmission);
	}
	if (emitting && mode != EmitBurst)
	{
		// A long frame can hold several emissions, and each pass handles one. Every branch below
		// moves m_nextEmission forward, to now - 1 or to the limit, which is what ends the loop.
		while (TickBefore(m_nextEmission, limit))
		{
			if (!topLevel)
				UpdatePath(m_nextEmission);
			const bool made = Emit(m_nextEmission);
			if (mode == EmitKeepFull)
			{
				// Refill to the maximum within this update; a child that could not be made just
				// before now ends the refill, or it would never end.
				const bool refill = m_active && m_children.GetCount() < m_record->maximumChildren &&
					(made || m_nextEmission != now - 1);
				// now - 1 lies just before the limit and brings another pass, while the limit
				// itself ends the loop and leaves the next try to the next update.
				m_nextEmission = refill ? now - 1 : limit;
			}
			else
			{
				const uint32_t from = m_nextEmission;
				NextEmissionTime();
				AdvanceSpin(from, m_nextEmission);
			}
		}
		// The limit differs from now only after an earlier stop. Stopping again moves the stop
		// time to now, so the next update no longer emits, and it also ends what these late
		// emissions added.
		if (limit != now)
			Stop(now);
	}
	if (!topLevel)
		UpdatePath(now);
}

void L_EffectElement::UpdateChildren(uint32_t now)
{
	L_EffectSystem* system = m_instance->system;
	const L_Vector eye = system != nullptr ? system->GetEye() : L_Vector();
	L_PointerListNode* node = m_children.GetHead();
	while (node != nullptr)
	{
		// ReleaseChild below may remove this node, so the next one is read first.
		L_PointerListNode* next = node->next;
		L_EffectParticle* child = static_cast<L_EffectParticle*>(node->value);
		child->Update(now);
		if (child->dead)
			ReleaseChild(node);
		else if (child->GetKind() != L_EffectParticle::KindProjectile && m_instance->blend > 0.0f)
		{
			// Projectiles are aged above but never queued here, and at an instance blend of 0 no
			// child is queued, though all go on ageing.
			child->cameraDistanceSquared = child->motion.worldPosition.DistanceSquared(eye);
			if (system != nullptr)
				system->QueueParticle(child);
		}
		node = next;
	}
}

// Returns false when no child was made, whether the maximum is reached, the key has no child to
// offer, the pool is empty or the child's life is already over. A burst ends on it, and the refill
// in Update uses it to know when to give up.
bool L_EffectElement::Emit(uint32_t time)
{
	const uint32_t kind = GetChildKind();
	if (kind == L_EmitterRecordBase::ChildSubEmitters)
		return EmitSubEmitter(time);
	if (m_children.GetCount() >= m_record->maximumChildren)
		return false;
	L_EffectDefinition* definition = m_instance->GetDefinition();
	uint32_t position = 0;
	const int32_t index = PickChildRecord(time, position);
	if (definition == nullptr || index < 0)
		return false;
	L_EffectParticle* child = nullptr;
	if (kind == L_EmitterRecordBase::ChildSprites)
	{
		L_SpriteRecord* record = definition->GetSpriteRecord(uint32_t(index));
		// Looping sprites are ended by Stop, so an element that has already stopped makes no new
		// ones in its late emissions.
		if (record == nullptr || (record->loop && !m_active))
			return false;
		L_SpriteParticle* sprite = AcquireSpriteParticle();
		if (sprite == nullptr)
			return false;
		sprite->Clear();
		sprite->Start(record, time, m_instance, this, true);
		const SpriteKey* first = L_SpriteParticle::FirstKey(*record);
		if (first != nullptr && first->uv.startFrameMode == L_UVAnimation::StartPreset)
		{
			// Each list position steps through the sheet's frames in turn.
			uint32_t& frame = m_frameCounters[position];
			sprite->uv.SetFrame(frame);
			// A sheet of 4 frames gives successive sprites of one list position the frames 0, 1,
			// 2, 3 and then 0 again.
			frame = first->uv.frameCount != 0 ? (frame + 1) % first->uv.frameCount : 0;
		}
		child = sprite;
	}
	else if (kind == L_EmitterRecordBase::ChildProjectiles)
	{
		L_ProjectileRecord* record = definition->GetProjectileRecord(uint32_t(index));
		L_ProjectileParticle* projectile = record != nullptr ? AcquireProjectileParticle() : nullptr;
		if (projectile == nullptr)
			return false;
		projectile->Clear();
		projectile->Init(record, time, m_instance, this, true);
		child = projectile;
	}
	else if (kind == L_EmitterRecordBase::ChildLights)
	{
		L_LightRecord* record = definition->GetLightRecord(uint32_t(index));
		L_LightParticle* light = record != nullptr ? AcquireLightParticle() : nullptr;
		if (light == nullptr)
			return false;
		light->Clear();
		light->Start(record, time, m_instance, this, true);
		child = light;
	}
	if (child == nullptr)
		return false; // trail pieces come from their projectiles
	// A child that would be over by this update is given back before it enters the list: one
	// emitted at 4000 with a life of 500 is dropped when now is 5000.
	if (!TickBefore(m_lastUpdate, time + child->life))
	{
		ReleaseParticle(child);
		return false;
	}
	Place(child->motion, time);
	// Launched from where it was placed, so that target mode measures the way from there.
	if (kind == L_EmitterRecordBase::ChildProjectiles)
		static_cast<L_ProjectileParticle*>(child)->Launch(time);
	m_children.PushBack(child);
	return true;
}

bool L_EffectElement::EmitSubEmitter(uint32_t time)
{
	// The maximum is held against the sub-emitters of the whole instance, not just those made by
	// this element, since they do not enter m_children.
	if (m_instance->GetElementCount() >= L_EffectInstance::MaximumElements ||
		m_instance->GetSubEmitterCount() >= m_record->maximumChildren)
		return false;
	L_EffectDefinition* definition = m_instance->GetDefinition();
	uint32_t position = 0;
	const int32_t index = PickChildRecord(time, position);
	L_SubEmitterRecord* record = definition != nullptr && index >= 0 ? definition->GetSubEmitterRecord(uint32_t(index)) : nullptr;
	if (record == nullptr)
		return false;
	L_EffectSubEmitter* child = AcquireSubEmitter();
	if (child == nullptr)
		return false;
	child->Init(record, time, m_instance);
	// Until the instance takes the sub-emitter, this method has to give it back on failure. It is
	// placed and started only once it has been added.
	if (!m_instance->AddElement(child))
	{
		ReleaseEmitterElement(child);
		return false;
	}
	Place(child->motion, time);
	child->Start(time);
	return true;
}

void L_EffectElement::Place(L_ParticleMotion& motion, uint32_t time)
{
	// The point is in the element's own frame. Attached children keep a zero origin and a link to
	// the element, while free ones take the element's world position as origin. Unless the child
	// turns with the element, the point is also turned here by element, spin and instance.
	L_Vector place = EmissionShape(time);
	const uint32_t attach = motion.GetBlock() != nullptr ? motion.GetBlock()->attachMode : L_ParticleMotion::AttachFree;
	L_Vector origin(0.0f, 0.0f, 0.0f);
	if (attach != L_ParticleMotion::AttachFree)
		motion.element = this;
	else
	{
		// Free children start where the element is in the world (sub-emitters too, so that
		// they fly where the instance stands, not about the world's origin).
		L_Vector path;
		GetPathPosition(time, path);
		origin = Turned(m_instance->rotation, path) + m_instance->position;
	}
	if (attach != L_ParticleMotion::AttachTurning)
	{
		L_Quaternion element;
		GetRotation(time, element);
		L_Vector axis;
		const float angle = GetSpinAxis(time, m_spinAngle, axis);
		L_Quaternion spin;
		L_Quaternion::FromAxisAngle(axis, spin, angle);
		// Composition 0 spins in the element's frame (element x spin), 1 in the instance's
		// frame (spin x element).
		L_Quaternion direction;
		if (m_record->spinComposition == 0)
		{
			L_Quaternion base = element;
			L_Quaternion::Multiply(spin, base, direction);
		}
		else
			L_Quaternion::Multiply(element, spin, direction);
		direction = L_Quaternion::Product(m_instance->rotation, direction);
		place = Turned(direction, place);
		motion.facingRotation = L_Quaternion::Product(element, motion.facingRotation);
		motion.rotation = direction;
	}
	motion.position = place;
	motion.origin = origin;
	motion.instance = m_instance;
	motion.UpdateWorldTransform();
	// The velocity comes last because it depends on the rotation, position and origin set above.
	motion.velocity = InitialVelocity(time, motion);
}

int32_t L_EffectElement::PickChildRecord(uint32_t time, uint32_t& position)
{
	const EmissionKey* key = EmissionKeyAt(time);
	// The count is capped so that a position stays inside the key's child array. A missing key
	// counts as having no children, which gives -1.
	const uint32_t count = key != nullptr ? std::min(key->childCount, EmissionKey::MaximumChildren) : 0;
	if (count == 0)
		return -1;
	position = PickListPosition(count, key->randomChild != 0, m_pickCounter);
	return key->children[position];
}

L_Vector L_EffectElement::EmissionShape(uint32_t time)
{
	const EmissionKey key = BlendedKey(time);
	const uint32_t maximum = m_record->maximumChildren;
	// A point of a circle about the Y axis: on its edge (evenly spaced or at random) or inside.
	const auto circle = [&](float radius)
	{
		if (!key.edgeOnly)
			return TurnedAbout(EngineAxisY, RandomEffectFloat(L_TwoPi), L_Vector(0.0f, 0.0f, RandomEffectFloat(radius)));
		float angle = RandomEffectFloat(L_TwoPi);
		// With a maximum of 4, successive points lie at 0, 90, 180 and 270 degrees, then at 0
		// again.
		if (key.evenlySpaced)
		{
			// A maximum of 0 children spaces nothing: every point sits at angle 0.
			angle = maximum != 0 ? float(m_shapeCounter) / float(maximum) * L_TwoPi : 0.0f;
			m_shapeCounter = maximum != 0 ? (m_shapeCounter + 1) % maximum : 0;
		}
		return TurnedAbout(EngineAxisY, angle, L_Vector(0.0f, 0.0f, radius));
	};
	// Direction mode 1 aims from a ring at a disc, so the ring replaces whatever shape the key
	// names.
	if (key.directionMode == 1)
		return circle(key.ringRadius);
	switch (key.shape)
	{
	case 1:
	{
		float x = RandomEffectFloatCentered(key.lineLength);
		if (key.evenlySpaced && maximum > 1)
		{
			// The points include both ends: a length of 8 and a maximum of 5 give -4, -2, 0, 2 and
			// 4. The test for more than one child keeps the divisor above zero.
			x = key.lineLength * (float(m_shapeCounter) / float(maximum - 1)) - key.lineLength * 0.5f;
			m_shapeCounter = (m_shapeCounter + 1) % maximum;
		}
		return {x, 0.0f, 0.0f};
	}
	case 2:
		return circle(key.radius);
	case 3:
	{
		// The rectangle lies flat, so the box's y is its size along Z.
		L_Vector p(RandomEffectFloatCentered(key.box.x), 0.0f, RandomEffectFloatCentered(key.box.y));
		// Fixing one coordinate at plus or minus half its size and leaving the other random puts
		// the point on one of the four sides.
		if (key.edgeOnly)
		{
			if (RandomEffectFloat(1.0f) < 0.5f)
				p.x = EitherSide(key.box.x);
			else
				p.z = EitherSide(key.box.y);
		}
		return p;
	}
	case 4:
	{
		// Shape 4 is a sphere: a random direction is brought to unit length, then scaled to the
		// surface or to a random distance inside it.
		L_Vector direction(RandomEffectFloatCentered(2.0f), RandomEffectFloatCentered(2.0f), RandomEffectFloatCentered(2.0f));
		direction.Normalize();
		return direction * (key.edgeOnly ? key.radius : RandomEffectFloat(key.radius));
	}
	case 5:
	{
		L_Vector p(RandomEffectFloatCentered(key.box.x), RandomEffectFloatCentered(key.box.y), RandomEffectFloatCentered(key.box.z));
		if (key.edgeOnly)
		{
			// One draw picks the pair of faces in nearly equal thirds, whatever the box's
			// proportions, and EitherSide picks the face of that pair.
			const float axis = RandomEffectFloat(1.0f);
			if (axis < 0.33f)
				p.x = EitherSide(key.box.x);
			else if (axis < 0.66f)
				p.y = EitherSide(key.box.y);
			else
				p.z = EitherSide(key.box.z);
		}
		return p;
	}
	case 6:
	{
		const float r = key.edgeOnly ? key.radius : RandomEffectFloat(key.radius);
		L_Vector p = TurnedAbout(EngineAxisY, RandomEffectFloat(L_TwoPi), L_Vector(0.0f, 0.0f, r));
		// The height is centred on the element: 4 gives values from -2 to 2.
		p.y = RandomEffectFloatCentered(key.height);
		return p;
	}
	default:
		return {0.0f, 0.0f, 0.0f};
	}
}

L_Vector L_EffectElement::InitialVelocity(uint32_t time, const L_ParticleMotion& motion)
{
	const EmissionKey key = BlendedKey(time);
	L_Vector direction(0.0f, 0.0f, 0.0f);
	switch (key.directionMode)
	{
	case 0:
	{
		L_Quaternion cone;
		// The cone opens about the Y axis. Its direction is still in the local frame and is turned
		// by the motion's rotation further down.
		L_Quaternion::FromYawPitch(cone, RandomEffectFloatCentered(key.coneSpread1), RandomEffectFloatCentered(key.coneSpread2));
		direction = Turned(cone, EngineAxisY);
		break;
	}
	case 1:
	{
		// A random point of a disc in the XY plane is moved to discHeight along Z, turned with the
		// child, and aimed at from the child's place.
		L_Vector point = TurnedAbout(EngineAxisZ, RandomEffectFloat(L_TwoPi), L_Vector(0.0f, RandomEffectFloat(key.discRadius), 0.0f));
		point.z = key.discHeight;
		direction = Turned(motion.rotation, point) - motion.position;
		break;
	}
	case 2:
	case 3:
		// Mode 2 flies away from the centre and mode 3 toward it. A child exactly at the centre
		// has no such direction, so Y is used, reversed in mode 3.
		direction = motion.position.IsZero() ? EngineAxisY : motion.position;
		if (key.directionMode == 3)
			direction = direction.Negated();
		break;
	case 4:
	{
		L_EffectDefinition* definition = m_instance->GetDefinition();
		L_EmitterRecord* record = definition != nullptr && key.pathIndex >= 0 ? definition->GetEmitterRecord(uint32_t(key.pathIndex)) : nullptr;
		if (record != nullptr)
		{
			L_Vector target(0.0f, 0.0f, 0.0f);
			// The target is where the named emitter's path stands now, measured from the
			// instance's start over that record's unscaled life. Without such a record the
			// direction stays zero.
			record->path.GetPosition(LifeFraction(time - m_instance->startTime, record->life), target);
			direction = target - (motion.origin + motion.position);
		}
		break;
	}
	default:
		break;
	}
	direction.Normalize();
	// Normalizing first means the distance to a target does not affect the speed. A speed of 10
	// with a range of 4 gives 8 to 12.
	L_Vector velocity = direction * (key.speed + RandomEffectFloatCentered(key.speedRange));
	if (key.directionMode == 0)
	{
		velocity = Turned(motion.rotation, velocity);
		// Only children of sub-emitters take on the element's own velocity, and a child without a
		// motion block does so by default.
		const MotionBlock* block = motion.GetBlock();
		if (!IsTopLevel() && (block == nullptr || block->inheritVelocity))
		{
			L_Vector inherited;
			GetVelocity(inherited);
			velocity += inherited;
		}
	}
	return velocity;
}
