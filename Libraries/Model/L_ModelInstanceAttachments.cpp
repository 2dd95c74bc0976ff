// The model instance's attached items each update: the attachment keys that switch children
// on and off and detach them at exact phases, the children placed on their bones, and the
// cloth pinned to its bones and stepped.
#include "L_Animation.h"
#include "L_ClothInstance.h"
#include "L_MeshAttachment.h"
#include "L_ModelDefinition.h"
#include "L_ModelInstance.h"
#include "L_SkeletonDefinition.h"
#include "L_SkeletonInstance.h"

#include <algorithm>

void L_ModelInstance::SavePartStates()
{
	for (uint32_t i = 0; i < m_follow.size(); ++i)
	{
		m_previousFollow[i] = m_follow[i];
		m_follow[i] = 1;
		m_detachPhase[i] = -1.0f;
	}
}

void L_ModelInstance::ApplyAttachmentKeys(uint32_t tick)
{
	for (uint32_t i = 0; i < m_attachmentTracks.size() && i < m_attachmentCount; ++i)
	{
		L_AnimationTrack& track = m_attachmentTracks[i];
		if (track.GetKeyCount() == 0)
			continue;
		track.Update(tick, true);
		const L_AttachmentKey* keys = m_animation->GetPartKeyValues2(i);
		const float* times = m_animation->GetPartParam7(i);
		const uint32_t before = track.GetKeyBefore();
		const L_AttachmentKey& k0 = keys[before];
		const L_AttachmentKey& k1 = keys[track.GetKeyAfter()];
		if (k0.setFlag != 0)
			m_attachmentAnimation.Set(i, k0.value != 0);
		if (k0.phaseFlag != 0)
		{
			const bool detached = k0.reverse != 0;
			if (detached && m_follow[i] != 0)
			{
				// The run of detaching keys that ends here started detaching at its first key.
				uint32_t first = before;
				while (first > 0 && keys[first - 1].reverse != 0)
					--first;
				m_detachPhase[i] = times[first];
			}
			m_follow[i] = detached ? 0 : 1;
		}
		if (k0.colourFlag != 0 && m_children[i] != nullptr)
			for (L_PartColours& part : m_children[i]->m_partColours)
			{
				for (uint32_t k = 0; k < L_KeyColours::ColourCount; ++k)
					if (k0.colours.colourFlags[k][0] != 0)
						L_Color::Lerp(part.modulators[k], k0.colours.colours[k], k1.colours.colours[k], track.GetFraction());
				if (k0.colours.valueFlag != 0)
					part.powerScale = k0.colours.value + (k1.colours.value - k0.colours.value) * track.GetFraction();
			}
	}
}

L_Matrix L_ModelInstance::BoneOnModel(uint32_t bone, float phase) const
{
	if (m_skeleton == nullptr || bone >= m_skeleton->GetBoneCount())
		return L_Matrix();
	const L_Matrix pose = phase < 0.0f ? m_skeleton->GetBoneMatrix(bone)
									   : m_skeleton->EvaluateBoneChain(bone, m_skeleton->GetRunningAnimation(), phase);
	L_Matrix out;
	L_Matrix::Multiply(out, L_Matrix::FromQuaternion(m_skeleton->GetSkeleton()->GetBoneRotation(bone)), pose);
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
	if (record.childAttachMode == L_ModelReference::AttachToBone && record.childBone >= 0 && instance != nullptr)
	{
		child = instance->BoneOnModel(uint32_t(record.childBone), -1.0f);
		child.Invert();
	}
	L_Matrix out;
	L_Matrix::Multiply(out, child, parent);
	return out;
}

void L_ModelInstance::MoveAttachments(uint32_t tick)
{
	const float stepped = GetAnimationPhase();
	for (uint32_t i = 0; i < m_attachmentCount; ++i)
	{
		L_ModelInstance* child = m_children[i].get();
		if (child == nullptr || !IsAttachmentActive(i))
			continue;
		L_Matrix placed;
		if (m_follow[i] != 0)
		{
			L_Matrix::Multiply(placed, AttachmentTransform(i, -1.0f), m_world);
			if (m_previousFollow[i] == 0)
				m_previousFollow[i] = 1;
			else
				m_stored[i] = placed;
		}
		else if (m_detachPhase[i] != -1.0f)
		{
			// Frozen where the parent stood at the detaching phase, between its last two places.
			const float c = m_detachPhase[i];
			L_Matrix world = m_world;
			if (stepped != m_previousPhase)
				L_Matrix::Interpolate(m_previousWorld, m_world, world, (c - m_previousPhase) / (stepped - m_previousPhase));
			L_Matrix::Multiply(m_stored[i], AttachmentTransform(i, c), world);
			placed = m_stored[i];
			m_detachPhase[i] = -1.0f;
		}
		else
			placed = m_stored[i];
		child->SetWorldMatrix(tick, placed, false);
	}
}

void L_ModelInstance::MoveCloth(uint32_t tick)
{
	if (m_clothCount == 0)
		return;
	for (L_RigidBody& body : m_rigidBodies)
		body.updated = false;
	const uint32_t step = std::min(10u * (tick - m_lastTick), 2500u);
	for (uint32_t i = 0; i < m_clothCount; ++i)
	{
		L_ClothInstance* cloth = m_cloths[i];
		const L_ClothAttachmentDefinition& record = m_definition->cloths[i];
		if (cloth == nullptr || !IsClothActive(i) || record.bone < 0 || size_t(record.bone) >= m_definition->boneLists.size())
			continue;
		const std::vector<uint32_t>& bones = m_definition->boneLists[size_t(record.bone)].indices;
		uint32_t node = 0, value = 0, n = 0;
		for (bool more = cloth->FirstPin(node, value); more && n < bones.size(); more = cloth->NextPin(node, value), ++n)
		{
			if (node >= cloth->GetNodeCount())
				continue;
			L_Vector position;
			GetBonePosition(position, bones[n], true);
			L_ClothParticle& particle = cloth->GetNodes()[node].particle;
			position.TransformPoint(m_world);
			particle.position = position;
			particle.velocity = particle.acceleration = L_Vector(0.0f, 0.0f, 0.0f);
		}
		cloth->Step(step, true);
	}
}
