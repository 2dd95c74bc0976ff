// The model instance's attached items each update: the keys that switch children and effects
// on and off and detach them at exact phases, the effects started, placed and retired, the
// children placed on their bones, and the cloth pinned to its bones and stepped among its
// rigid bodies.
#include "L_Animation.h"
#include "L_ClothInstance.h"
#include "L_EffectInstance.h"
#include "L_MeshAttachment.h"
#include "L_ModelDefinition.h"
#include "L_ModelInstance.h"
#include "L_ModelSystem.h"
#include "L_RigidBodyShape.h"
#include "L_SkeletonDefinition.h"
#include "L_SkeletonInstance.h"

#include <algorithm>

// Puts the attachment and effect followers back to following for a new start. The old state is
// kept in previousFollow, which tells Place that the item was detached before, and a detach phase
// of -1 means that none is pending.
void L_ModelInstance::SavePartStates()
{
	for (std::vector<Follower>* followers : {&m_attachmentFollowers, &m_effectFollowers})
		for (Follower& follower : *followers)
		{
			follower.previousFollow = follower.follow;
			follower.follow = 1;
			follower.detachPhase = -1.0f;
		}
}

template <typename Key>
void L_ModelInstance::ApplyFollowKey(Follower& follower, const Key* keys, const float* times, uint32_t before)
{
	const Key& k0 = keys[before];
	// A key without phaseFlag leaves the follower in its present state.
	if (k0.phaseFlag == 0)
		return;
	const bool detached = k0.reverse != 0;
	// The detach phase is recorded on the change from following to detached only; later updates on
	// the same key must not set it again, or the item would be placed anew.
	if (detached && follower.follow != 0)
	{
		// The run of detaching keys that ends here started detaching at its first key.
		uint32_t first = before;
		// One update can pass several keys, so the search goes back to where the run began. With
		// times 0.2, 0.4 and 0.6, the last two detaching, and the track now at 0.6, the item
		// detaches at 0.4.
		while (first > 0 && keys[first - 1].reverse != 0)
			--first;
		follower.detachPhase = times[first];
	}
	follower.follow = detached ? 0 : 1;
}

// Applies the attachment keys at this tick. It has to run before MoveAttachments, which reads the
// active bits and follower states set here.
void L_ModelInstance::ApplyAttachmentKeys(uint32_t tick)
{
	bool switched = false;
	for (uint32_t i = 0; i < m_attachmentTracks.size() && i < m_attachmentCount; ++i)
	{
		L_AnimationTrack& track = m_attachmentTracks[i];
		if (track.GetKeyCount() == 0)
			continue;
		track.Update(tick, true);
		const L_AttachmentKey* keys = m_animation->GetPartKeyValues2(i);
		const L_AttachmentKey& k0 = keys[track.GetKeyBefore()];
		const L_AttachmentKey& k1 = keys[track.GetKeyAfter()];
		if (k0.setFlag != 0)
		{
			m_attachmentAnimation.Set(i, k0.value != 0);
			switched = true;
		}
		ApplyFollowKey(m_attachmentFollowers[i], keys, m_animation->GetPartParam7(i), track.GetKeyBefore());
		// The colours go to the parts of the child, not to this model's own. The value goes into
		// powerScale, so it does not overwrite the power that the child's own part keys write.
		if (k0.colourFlag != 0 && m_children[i] != nullptr)
			for (L_PartColours& part : m_children[i]->m_partColours)
			{
				for (uint32_t k = 0; k < L_KeyColours::ColourCount; ++k)
					ApplyKeyColour(k0.colours, k1.colours, k, track.GetFraction(), part.modulators[k]);
				ApplyKeyValue(k0.colours, k1.colours, track.GetFraction(), part.powerScale);
			}
	}
	if (switched)
		RefreshShadowVisibility(); // the children's shadows follow their attachment bits
}

void L_ModelInstance::ApplyEffectKeys(uint32_t tick)
{
	for (uint32_t i = 0; i < m_effectTracks.size() && i < m_effectCount; ++i)
	{
		L_AnimationTrack& track = m_effectTracks[i];
		if (track.GetKeyCount() == 0)
			continue;
		track.Update(tick, true);
		const L_EffectKey* keys = m_animation->GetPartKeyValues3(i);
		const L_EffectKey& k0 = keys[track.GetKeyBefore()];
		const L_EffectKey& k1 = keys[track.GetKeyAfter()];
		if (k0.setFlag != 0)
			m_effectAnimation.Set(i, k0.value != 0);
		// Following is updated even when no live effect exists, so an effect created later is
		// placed according to the right state.
		ApplyFollowKey(m_effectFollowers[i], keys, m_animation->GetPartParam8(i), track.GetKeyBefore());
		L_EffectInstance* effect = m_system->GetLiveEffect(m_effects[i]);
		if (k0.colourFlag == 0 || effect == nullptr)
			continue;
		ApplyKeyColour(k0.colours, k1.colours, 0, track.GetFraction(), effect->tint);
		ApplyKeyColour(k0.colours, k1.colours, 1, track.GetFraction(), effect->secondColor);
		// The blend passes through a local copy so that the result is stored by SetBlend.
		float blend = effect->blend;
		ApplyKeyValue(k0.colours, k1.colours, track.GetFraction(), blend);
		effect->SetBlend(blend);
	}
}

L_Matrix L_ModelInstance::BoneOnModel(uint32_t bone, float phase) const
{
	if (m_skeleton == nullptr || bone >= m_skeleton->GetBoneCount())
		return L_Matrix();
	// A negative phase means the pose as it stands now. Otherwise the bone is evaluated at that
	// exact phase of the running animation, which Place needs for an item that detached between
	// two updates.
	const L_Matrix pose = phase < 0.0f ? m_skeleton->GetBoneMatrix(bone)
									   : m_skeleton->EvaluateBoneChain(bone, m_skeleton->GetRunningAnimation(), phase);
	L_Matrix out;
	L_Matrix::Multiply(out, L_Matrix::FromQuaternion(m_skeleton->GetSkeleton()->GetBoneRotation(bone)), pose);
	// The model's scale is applied to the position alone and leaves the bone's axes at their
	// length.
	out.ScaleTranslation(m_scale);
	return out;
}

L_Matrix L_ModelInstance::AttachmentTransform(uint32_t i, float phase) const
{
	const L_AttachmentDefinition& record = m_definition->attachments[i];
	const L_Matrix parent = record.attachMode == L_ModelReference::AttachToBone && record.bone >= 0
		? BoneOnModel(uint32_t(record.bone), phase)
		: L_Matrix();
	L_Matrix child;
	const L_ModelInstance* instance = m_children[i].get();
	// Inverting the child's bone moves that bone to the child's origin, so the product below makes
	// it meet the parent's bone. The child's current pose is used even when the parent is
	// evaluated at an earlier phase.
	if (record.childAttachMode == L_ModelReference::AttachToBone && record.childBone >= 0 && instance != nullptr)
	{
		child = instance->BoneOnModel(uint32_t(record.childBone), -1.0f);
		child.Invert();
	}
	L_Matrix out;
	L_Matrix::Multiply(out, child, parent);
	return out;
}

L_Matrix L_ModelInstance::EffectTransform(uint32_t i, float phase) const
{
	const L_EffectAttachmentDefinition& record = m_definition->effects[i];
	L_Matrix out = record.attachMode == L_ModelReference::AttachToBone && record.bone >= 0 ? BoneOnModel(uint32_t(record.bone), phase)
																						   : L_Matrix();
	// The record's offset is a point on the bone (or the model), its rotation turns the effect there.
	L_Vector offset = record.offset;
	// The offset must be transformed while the matrix still holds the bone's own translation,
	// which the next line replaces.
	offset.TransformPoint(out);
	out.SetTranslation(offset);
	out.RotateByQuaternion(record.rotation);
	return out;
}

// Gives the world matrix for one attachment or effect; the member pointer supplies the matching
// local transform. A following item moves with the model, and a detached one stays at the matrix
// kept in stored.
L_Matrix L_ModelInstance::Place(Follower& follower, float stepped, L_Matrix (L_ModelInstance::*transform)(uint32_t, float) const,
	uint32_t i) const
{
	if (follower.follow != 0)
	{
		L_Matrix placed;
		L_Matrix::Multiply(placed, (this->*transform)(i, -1.0f), m_world);
		// The first placement after a detached pass just marks the item as following again; stored
		// is refreshed from the next one on.
		if (follower.previousFollow == 0)
			follower.previousFollow = 1;
		else
			follower.stored = placed;
		return placed;
	}
	if (follower.detachPhase != -1.0f)
	{
		// Frozen where the model stood at the detaching phase, between its last two places:
		// the previous world matrix at fraction 0, the current one at 1.
		const float c = follower.detachPhase;
		L_Matrix world = m_world;
		// With the previous phase at 0.3, the stepped phase at 0.5 and a detach at 0.4, the
		// fraction is 0.5, halfway between the two world matrices. Equal phases would divide by
		// zero, so the current matrix is used instead.
		if (stepped != m_previousPhase)
			L_Matrix::Interpolate(m_world, m_previousWorld, world, (c - m_previousPhase) / (stepped - m_previousPhase));
		L_Matrix::Multiply(follower.stored, (this->*transform)(i, c), world);
		// Clearing the phase makes the freeze happen once; later updates return the stored matrix
		// unchanged.
		follower.detachPhase = -1.0f;
	}
	return follower.stored;
}

void L_ModelInstance::MoveEffects(uint32_t tick)
{
	const float stepped = GetAnimationPhase();
	for (uint32_t i = 0; i < m_effectCount; ++i)
	{
		// An inactive effect is told to stop at this tick and its slot is emptied, so switching it
		// on again creates a new one.
		if (!IsEffectActive(i))
		{
			RetireEffect(i, true, tick);
			continue;
		}
		if (m_effects[i] == nullptr)
		{
			// An effect that cannot be had now is tried again on the next update.
			m_effects[i] = m_system->CreateEffect(m_definition->GetEffectDefinition(i));
			if (L_EffectInstance* created = m_system->GetLiveEffect(m_effects[i]))
			{
				// The model's z scale stands for its overall size here, and it sets the effect's
				// time scale as well. Both are set before the effect starts.
				created->SetTimeScale(m_scale.z);
				created->SetSizeScale(m_scale.z);
				created->Start(tick);
			}
		}
		L_EffectInstance* effect = m_system->GetLiveEffect(m_effects[i]);
		if (effect == nullptr)
			continue;
		if (effect->finished)
		{
			// Gone for good: a new one starts on the next update while the effect stays active.
			m_system->DestroyEffect(m_effects[i]);
			m_effects[i] = nullptr;
			continue;
		}
		const L_Matrix placed = Place(m_effectFollowers[i], stepped, &L_ModelInstance::EffectTransform, i);
		effect->position = L_Vector(placed.m[12], placed.m[13], placed.m[14], 1.0f);
		placed.ToQuaternion(effect->rotation);
	}
}

void L_ModelInstance::RetireEffect(uint32_t i, bool atTick, uint32_t tick)
{
	if (m_system == nullptr || m_effects[i] == nullptr)
		return;
	if (L_EffectInstance* effect = m_system->GetLiveEffect(m_effects[i]))
	{
		if (atTick)
			effect->StopAt(tick);
		else
			effect->Stop();
	}
	// The handle goes back to the system even if its effect is no longer live, and the empty slot
	// keeps it from being retired twice.
	m_system->RetireEffect(m_effects[i]);
	m_effects[i] = nullptr;
}

void L_ModelInstance::DestroyEffects(bool recurse)
{
	for (uint32_t i = 0; i < m_effects.size(); ++i)
		RetireEffect(i, false, 0);
	// The children are left alone without recurse; MoveAttachments uses that to end just the
	// effects of the child that was switched off.
	if (recurse)
		for (const auto& child : m_children)
			if (child != nullptr)
				child->DestroyEffects(true);
}

void L_ModelInstance::MoveAttachments(uint32_t tick)
{
	const float stepped = GetAnimationPhase();
	for (uint32_t i = 0; i < m_attachmentCount; ++i)
	{
		L_ModelInstance* child = m_children[i].get();
		// A child that is switched off is not placed, so its follower keeps its state, including a
		// pending detach phase.
		if (child == nullptr)
			continue;
		// A child switched off keeps no effects running where it was last seen.
		if (!IsAttachmentActive(i))
			child->DestroyEffects(false);
		else
			child->SetWorldMatrix(tick, Place(m_attachmentFollowers[i], stepped, &L_ModelInstance::AttachmentTransform, i), false);
	}
}

void L_ModelInstance::PlaceRigidBody(uint32_t body)
{
	const L_RigidBodyDefinition& definition = m_definition->rigidBodies[body];
	L_RigidBodyShape* shape = m_rigidBodies[body].shape;
	if (shape == nullptr)
		return;
	L_Matrix placed = L_Matrix::FromTranslationRotation(definition.offset, definition.rotation);
	// The body's own offset is carried by the bone first, then the combined position is scaled,
	// and the world matrix comes last. Scaling earlier would leave the bone's part of the position
	// unscaled.
	if (definition.attachMode == L_ModelReference::AttachToBone && definition.bone >= 0 && uint32_t(definition.bone) < GetBoneCount())
		L_Matrix::Multiply(placed, placed, m_skeleton->GetBoneMatrix(uint32_t(definition.bone)));
	placed.ScaleTranslation(m_scale);
	L_Matrix::Multiply(placed, placed, m_world);
	L_Quaternion rotation;
	placed.ToQuaternion(rotation);
	shape->Place(L_Vector(placed.m[12], placed.m[13], placed.m[14], 1.0f), rotation);
	// Marks the body so that another cloth sharing it does not place it again in this update.
	m_rigidBodies[body].updated = true;
}

void L_ModelInstance::MoveCloth(uint32_t tick)
{
	if (m_clothCount == 0)
		return;
	for (L_RigidBody& body : m_rigidBodies)
		body.updated = false;
	// The step is ten times the ticks since the last update, capped at 2500: 30 ticks give 300,
	// and from 250 ticks on the cap holds, which keeps a long gap from becoming one huge step.
	const uint32_t step = std::min(10u * (tick - m_lastTick), 2500u);
	for (uint32_t i = 0; i < m_clothCount; ++i)
	{
		L_ClothInstance* cloth = m_cloths[i];
		const L_ClothAttachmentDefinition& record = m_definition->cloths[i];
		if (cloth == nullptr || !IsClothActive(i))
			continue;
		// The bodies it collides with are placed first, each once per update.
		if (record.rigidBodySet >= 0 && size_t(record.rigidBodySet) < m_definition->rigidBodySets.size())
			for (uint32_t body : m_definition->rigidBodySets[size_t(record.rigidBodySet)].indices)
				if (body < m_rigidBodies.size() && !m_rigidBodies[body].updated)
					PlaceRigidBody(body);
		// Without a bone list nothing holds the cloth here, and it is not stepped.
		if (record.bone < 0 || size_t(record.bone) >= m_definition->boneLists.size())
			continue;
		// In a cloth record, bone is an index into the bone lists and not a bone number.
		const std::vector<uint32_t>& bones = m_definition->boneLists[size_t(record.bone)].indices;
		uint32_t node = 0, value = 0, n = 0;
		// Pins and bones advance together, the first pin taking the first bone, and the walk ends
		// with the shorter of the two. A pin whose node is out of range still uses up its bone, so
		// the later pairs stay matched.
		for (bool more = cloth->FirstPin(node, value); more && n < bones.size(); more = cloth->NextPin(node, value), ++n)
		{
			if (node >= cloth->GetNodeCount())
				continue;
			L_Vector position;
			GetBonePosition(position, bones[n], true);
			L_ClothParticle& particle = cloth->GetNodes()[node].particle;
			// The bone position is moved into world space, where the cloth's nodes and the rigid
			// bodies are also placed.
			position.TransformPoint(m_world);
			particle.position = position;
			// A pinned node is placed by its bone, so its motion is cleared to keep the step from
			// carrying it off with old speed.
			particle.velocity = particle.acceleration = L_Vector(0.0f, 0.0f, 0.0f);
		}
		// The step comes after the pins and bodies are in place, so the free nodes react to where
		// those stand now.
		cloth->Step(step, true);
	}
}
