// The animation side of the model instance: choosing and switching variants, the phase
// queries, the per-update step with its events, and the keyed channel tracks.
#include "L_Animation.h"
#include "L_AnimationEventTable.h"
#include "L_AnimationGroup.h"
#include "L_ClothInstance.h"
#include "L_EffectInstance.h"
#include "L_MeshAttachment.h"
#include "L_ModelDefinition.h"
#include "L_ModelInstance.h"
#include "L_ModelSystem.h"
#include "L_SkeletonDefinition.h"
#include "L_SkeletonInstance.h"

#include <algorithm>

namespace
{
bool IsWeighted(const L_AnimationGroup& group)
{
	// A random group with a single variant counts as unweighted, so it spends no random draw and
	// its callers fall back to variant 0.
	return group.PicksRandomVariant() && group.GetVariantCount() > 1;
}
}

// --- Choosing and switching ---

int32_t L_ModelInstance::ChooseVariant(const L_AnimationGroup& group)
{
	int32_t r = -1;
	// Without a system, or when the draw fails, the answer is -1, which SetAnimation and
	// SetAnimationGroup treat as a refusal. The flag picks which of the system's two generators is
	// advanced.
	if (m_system == nullptr || !(alternateGenerator ? m_system->RandomBelowAlt(r, group.GetTotalWeight()) : m_system->RandomBelow(r, group.GetTotalWeight())))
		return -1;
	uint32_t sum = 0;
	for (uint32_t v = 0; v < group.GetVariantCount(); ++v)
	{
		// The weights are added up until the running sum reaches the draw. With weights 3 and 5
		// and a draw of 4, the sum 3 falls short and 8 reaches it, so variant 1 is returned.
		sum += group.GetAnimation(v)->GetWeight();
		if (sum >= uint32_t(r))
			return int32_t(v);
	}
	return -1;
}

// Starts variant v of group n. The result is 0 after a switch, v itself when that variant is
// already set and force is off, and -1 when the request is refused, so callers should test for a
// negative value and not for zero.
int32_t L_ModelInstance::SetAnimation(int32_t n, int32_t v, uint32_t tick, bool skeletonOption, uint8_t callerByte,
	bool skipIndependent, bool force)
{
	// Stored ahead of the early return, so asking again for the current animation still updates
	// the byte.
	m_callerByte = callerByte;
	if (n == m_animationNumber && v == m_animationVariant && !force)
		return v;
	// Everything is checked and chosen before anything switches, so a refusal changes nothing.
	const L_AnimationGroup* group = m_definition != nullptr && n >= 0 ? m_definition->GetAnimationGroup(uint32_t(n)) : nullptr;
	// This check is what lets GetAnimation(v) further down be used without a null test.
	if (group == nullptr || v < 0 || uint32_t(v) >= group->GetVariantCount())
		return -1;
	// This is not the variant that starts now, which is v. It is kept in m_chosenVariant for
	// UpdateAnimation to switch to when the track wraps. The 0 for an unweighted group is not used
	// there, because that code tests IsWeighted first.
	const int32_t chosen = IsWeighted(*group) ? ChooseVariant(*group) : 0;
	if (chosen < 0)
		return -1;
	// Moving to another variant of the same group without force is not a switch: the meshes then
	// carry on from the phase they had reached instead of from 0.
	const bool switching = n != m_animationNumber || force;
	int32_t loops = 0;
	// The phase has to be read before the members below change, since PhaseTrack looks at
	// m_animation and the current tracks to find its source.
	const float phase = GetTrackPhase(tick, loops);
	m_group = group;
	m_animation = group->GetAnimation(uint32_t(v));
	m_chosenVariant = chosen;
	m_animationVariant = v;
	m_animationNumber = n;
	m_looping = group->IsLooping();

	if (m_skeleton != nullptr)
	{
		const int32_t index = m_animation->GetSkeletonAnimation();
		// A variant without a valid skeleton animation leaves the skeleton's tracks as they were.
		if (index >= 0 && uint32_t(index) < m_skeleton->GetSkeleton()->GetAnimationCount())
		{
			m_skeleton->SetAnimation(index, tick, switching, skeletonOption);
			m_skeleton->StartTracks(tick, m_looping);
		}
	}
	for (uint32_t i = 0; i < m_partCount; ++i)
	{
		// The part's value starts from whether the variant has a track for it; keys with setFlag
		// overwrite it later in UpdateChannels.
		m_partAnimation[i] = m_animation->HasPartTrack(i) ? 1 : 0;
		L_MeshAttachment* mesh = m_meshes[i].get();
		const int32_t index = m_animation->GetPartTrack(i);
		if (mesh == nullptr || !IsPartShown(i) || index < 0 || uint32_t(index) >= mesh->GetMesh()->GetAnimationCount())
			continue;
		// Going from variant 0 to 1 of one group at phase 0.4 hands the mesh 0.4, while a new
		// group or a forced start hands it 0.
		mesh->SetAnimation(uint32_t(index), tick, switching ? 0.0f : phase, switching);
		mesh->StartTracks(tick, m_looping);
	}
	ResetAnimationState();
	// The children come after this model's own tracks are set, because dependent children are
	// moved to the phase read from those tracks.
	SetChildAnimations(n, v, tick, skeletonOption, skipIndependent, force);
	// The phase is read again here: the value taken above belongs to the animation that was just
	// replaced.
	SetChannelTracks(tick, GetTrackPhase(tick, loops));
	return 0;
}

int32_t L_ModelInstance::SetAnimationGroup(int32_t n, uint32_t tick, bool skeletonOption, bool skipIndependent, bool force)
{
	if (m_definition == nullptr)
		return 0;
	// Asking for the group that is already set keeps its current variant, with no new draw, and
	// clears the caller byte.
	if (n == m_animationNumber && !force)
	{
		m_callerByte = 0;
		return 0;
	}
	const L_AnimationGroup* group = n >= 0 ? m_definition->GetAnimationGroup(uint32_t(n)) : nullptr;
	if (group == nullptr)
		return -1;
	// For a weighted group this draw picks the variant to start with. SetAnimation then makes a
	// second draw for the variant that follows at the wrap.
	const int32_t variant = IsWeighted(*group) ? ChooseVariant(*group) : 0;
	if (variant < 0)
		return -1;
	return SetAnimation(n, variant, tick, skeletonOption, 0, skipIndependent, force);
}

// Passes a newly set animation down to the attached models. Each child that takes part goes
// through its own SetAnimation or SetAnimationGroup, so the change travels down the whole
// attachment tree.
void L_ModelInstance::SetChildAnimations(int32_t n, int32_t v, uint32_t tick, bool skeletonOption, bool skipIndependent, bool force)
{
	const int32_t identifier = m_definition != nullptr ? m_definition->animationSetIdentifier : -1;
	for (uint32_t i = 0; i < m_attachmentCount; ++i)
	{
		L_ModelInstance* child = m_children[i].get();
		const L_AttachmentDefinition& record = m_definition->attachments[i];
		if (!ChildFollows(i, skipIndependent))
			continue;
		const L_ModelDefinition* childDefinition = child->m_definition;
		// Only children numbered like this model follow its animation numbers.
		if ((childDefinition != nullptr ? childDefinition->animationSetIdentifier : -1) != identifier)
			continue;
		// Three cases follow. A child without group n plays the default from its attachment
		// record, a child that has variant v plays the same one, and a child with too few variants
		// chooses for itself. With v = 2 and a child group of two variants, the last case applies.
		const L_AnimationGroup* group = childDefinition != nullptr && n >= 0 ? childDefinition->GetAnimationGroup(uint32_t(n)) : nullptr;
		if (group == nullptr)
			child->SetAnimationGroup(record.defaultAnimation, tick, skeletonOption, skipIndependent, force);
		else if (v >= 0 && uint32_t(v) < group->GetVariantCount())
			child->SetAnimation(n, v, tick, skeletonOption, 0, skipIndependent, false);
		else
			child->SetAnimationGroup(n, tick, skeletonOption, skipIndependent, force);
		// Dependent children are aligned with this model's phase, and the events the jump passes
		// over are dispatched. Independent ones keep the phase their own start gave them.
		if (!record.independent)
			child->SetPhase(GetCurrentPhase(), skipIndependent, true);
	}
}

void L_ModelInstance::CreateItemTracks(std::vector<L_AnimationTrack>& tracks, uint32_t count)
{
	// The old tracks are replaced outright, keys included, so SetChannelTracks has to run before
	// the new ones animate anything. The current speed is copied in to keep them in pace with the
	// model.
	tracks.assign(count, L_AnimationTrack());
	for (L_AnimationTrack& track : tracks)
		track.SetSpeed(m_speed);
}

void L_ModelInstance::SetChannelTracks(uint32_t tick, float phase)
{
	if (m_animation == nullptr)
		return;
	// The channel tracks take the length of the skeleton or mesh animation, so that one phase
	// value means the same moment in all of them.
	const float length = GetAnimationLength(m_animationNumber, m_animationVariant);
	const auto set = [&](L_AnimationTrack& track, uint32_t keyCount, const float* times)
	{
		// The keys and length go in first, then the track is started, and the phase comes last so
		// that the track stands where the model does.
		track.Set(keyCount, length, times);
		track.Start(tick, m_looping);
		track.SetPhase(phase);
	};
	// The getters for key count and key times belong together in pairs five apart: 0 with 5 for
	// parts, 2 with 7 for attachments, 3 with 8 for effects and 4 with 9 for cloth. Mixing pairs
	// would give a track times that do not match its count.
	for (uint32_t i = 0; i < m_partTracks.size(); ++i)
		set(m_partTracks[i], m_animation->GetPartParam0(i), m_animation->GetPartParam5(i));
	for (uint32_t i = 0; i < m_attachmentTracks.size(); ++i)
		set(m_attachmentTracks[i], m_animation->GetPartParam2(i), m_animation->GetPartParam7(i));
	for (uint32_t i = 0; i < m_effectTracks.size(); ++i)
		set(m_effectTracks[i], m_animation->GetPartParam3(i), m_animation->GetPartParam8(i));
	for (uint32_t i = 0; i < m_clothTracks.size(); ++i)
		set(m_clothTracks[i], m_animation->GetPartParam4(i), m_animation->GetPartParam9(i));
	set(m_materialTrack, m_animation->GetValueTrack().GetKeyCount(0), m_animation->GetValueTrack().GetKeyTimes(0));
	set(m_slotTrack, m_animation->GetSlotTrack().GetKeyCount(0), m_animation->GetSlotTrack().GetKeyTimes(0));
}

// --- Masks and resets ---

void L_ModelInstance::CopyAnimationMask0()
{
	if (m_attachmentCount != 0 && m_animation != nullptr)
	{
		// The variant's mask overwrites whatever the attachment keys had switched. The shadows are
		// refreshed once, after the last bit is in place.
		for (uint32_t i = 0; i < m_attachmentCount; ++i)
			m_attachmentAnimation.Set(i, m_animation->GetMask(L_Animation::MaskAttachments).Test(i));
		RefreshShadowVisibility();
	}
}

void L_ModelInstance::CopyAnimationMask1()
{
	if (m_effectCount != 0 && m_animation != nullptr)
		for (uint32_t i = 0; i < m_effectCount; ++i)
			m_effectAnimation.Set(i, m_animation->GetMask(L_Animation::MaskEffects).Test(i));
}

void L_ModelInstance::CopyAnimationMask2()
{
	if (m_clothCount != 0 && m_animation != nullptr)
		for (uint32_t i = 0; i < m_clothCount; ++i)
			m_clothAnimation.Set(i, m_animation->GetMask(L_Animation::MaskCloth).Test(i));
}

// Puts colours back to their starting values before colour keys are applied again: effects from
// part 0, cloth to white at scale 1, and the parts through their modulators.
void L_ModelInstance::RefreshPartEffects()
{
	// The effects take part 0's colours; an instance without parts leaves its effects' own.
	if (m_system != nullptr && !m_partColours.empty())
	{
		const L_PartColours& first = m_partColours[0];
		// The list holds handles rather than effects, and a handle can outlast its effect, so each
		// is looked up and skipped if the effect is gone.
		for (L_PointerListNode* handle : m_effects)
			if (L_EffectInstance* effect = m_system->GetLiveEffect(handle))
			{
				effect->tint = first.textureFactor;
				effect->secondColor = L_Color(first.specular.ToPacked());
				effect->SetBlend(first.diffuse.a);
			}
	}
	for (L_ClothInstance* cloth : m_cloths)
		if (cloth != nullptr)
		{
			for (uint32_t k = 0; k < L_ClothInstance::KeyColourCount; ++k)
				cloth->SetPackedColour(k, L_Color(0xFFFFFFFFu));
			cloth->SetColourScale(1.0f);
		}
	for (L_PartColours& part : m_partColours)
		part.ResetModulators();
	// Independent children are reset here too, since this walk does not go through ChildFollows.
	for (const auto& child : m_children)
		if (child != nullptr)
			child->RefreshPartEffects();
}

// What every start of the animation begins from: the variant's masks, white modulators, the
// items following, and no event dispatched yet.
void L_ModelInstance::ResetAnimationState()
{
	CopyAnimationMask0();
	CopyAnimationMask1();
	CopyAnimationMask2();
	RefreshPartEffects();
	// Has to happen on every start, as it also drops a detach phase left pending by the previous
	// pass.
	SavePartStates();
	m_dispatched.ClearAll();
	m_chosenDispatched.ClearAll();
}

bool L_ModelInstance::ChildFollows(uint32_t i, bool skipIndependent) const
{
	// With skipIndependent off, every existing child takes part; with it on, those marked
	// independent in their attachment record are left out.
	return m_children[i] != nullptr && !(skipIndependent && m_definition->attachments[i].independent);
}

// Restart, stop, pause and SetPhase reach the channel tracks through this one walk, so a new kind
// of track must be added here as well as in SetChannelTracks.
template <typename Function>
void L_ModelInstance::ForEachChannelTrack(Function function)
{
	for (std::vector<L_AnimationTrack>* tracks : {&m_partTracks, &m_attachmentTracks, &m_effectTracks, &m_clothTracks})
		for (L_AnimationTrack& track : *tracks)
			function(track);
	function(m_materialTrack);
	function(m_slotTrack);
}

// --- Restart, stop and pause ---

void L_ModelInstance::RestartAnimation(uint32_t tick, bool skipIndependent)
{
	if (m_animation == nullptr)
		return;
	ResetAnimationState();
	// The tracks start again from the phases they hold: a restart resumes, it does not rewind.
	if (m_skeleton != nullptr)
		m_skeleton->StartTracks(tick, m_looping);
	for (uint32_t i = 0; i < m_partCount; ++i)
		if (L_MeshAttachment* mesh = AnimatedPart(i))
			mesh->StartTracks(tick, m_looping);
	for (uint32_t i = 0; i < m_attachmentCount; ++i)
		if (ChildFollows(i, skipIndependent))
			m_children[i]->RestartAnimation(tick, skipIndependent);
	ForEachChannelTrack([&](L_AnimationTrack& track)
		{ track.Start(tick, m_looping); });
}

// Resets the animation state and then stops the tracks of the skeleton, the animated parts, the
// following children and the channels. Unlike RestartAnimation it starts nothing again.
void L_ModelInstance::ApplyAnimationState(bool skipIndependent)
{
	if (m_animation == nullptr)
		return;
	ResetAnimationState();
	if (m_skeleton != nullptr)
		for (L_SkeletonInstance::Channel channel : {L_SkeletonInstance::SetChannel, L_SkeletonInstance::RunningChannel})
			m_skeleton->GetTrack(channel).Stop();
	for (uint32_t i = 0; i < m_partCount; ++i)
		if (L_MeshAttachment* mesh = AnimatedPart(i))
			mesh->StopTracks();
	for (uint32_t i = 0; i < m_attachmentCount; ++i)
		if (ChildFollows(i, skipIndependent))
			m_children[i]->ApplyAnimationState(skipIndependent);
	ForEachChannelTrack([](L_AnimationTrack& track)
		{ track.Stop(); });
}

// Pausing does not call ResetAnimationState, so masks, colours and the record of dispatched events
// survive it.
void L_ModelInstance::PauseAnimation(bool skipIndependent)
{
	if (m_animation == nullptr)
		return;
	if (m_skeleton != nullptr)
		m_skeleton->PauseTracks();
	for (uint32_t i = 0; i < m_partCount; ++i)
		if (L_MeshAttachment* mesh = AnimatedPart(i))
			mesh->Pause();
	for (uint32_t i = 0; i < m_attachmentCount; ++i)
		if (ChildFollows(i, skipIndependent))
			m_children[i]->PauseAnimation(skipIndependent);
	ForEachChannelTrack(
		[](L_AnimationTrack& track)
		{
			// A stopped track is left alone, so that it does not end up marked as paused.
			if (track.IsPlaying())
				track.SetPaused(true);
		});
}

// --- Phases ---

L_MeshAttachment* L_ModelInstance::AnimatedPart(uint32_t part) const
{
	// The part index is not range-checked, so callers must keep it below m_partCount. A null
	// result means the part has no share in the current animation.
	if (m_animation == nullptr || m_meshes[part] == nullptr || !IsPartShown(part) || !m_animation->HasPartTrack(part))
		return nullptr;
	return m_meshes[part].get();
}

const L_MeshAttachment* L_ModelInstance::PhasePart() const
{
	// The first animated part in index order speaks for the model. A part that is hidden or has no
	// track passes that role to the next one.
	for (uint32_t i = 0; i < m_partCount; ++i)
		if (const L_MeshAttachment* mesh = AnimatedPart(i))
			return mesh;
	return nullptr;
}

// Picks the track that stands for the whole model: the skeleton's set channel if there is a
// skeleton, otherwise the first animated part. It is null when neither exists, and the queries
// below then report phase 0, not playing and not paused.
const L_AnimationTrack* L_ModelInstance::PhaseTrack() const
{
	if (m_animation == nullptr)
		return nullptr;
	if (m_skeleton != nullptr)
		return &m_skeleton->GetChannel(L_SkeletonInstance::SetChannel).track;
	const L_MeshAttachment* part = PhasePart();
	return part != nullptr ? &part->GetPhaseTrack() : nullptr;
}

// Chooses its source as PhaseTrack does, but takes the track that updates step. Event collection,
// wrap detection and the placing of detached items read this one.
const L_AnimationTrack* L_ModelInstance::SteppedTrack() const
{
	if (m_animation == nullptr)
		return nullptr;
	if (m_skeleton != nullptr)
		return &m_skeleton->GetChannel(L_SkeletonInstance::RunningChannel).track;
	const L_MeshAttachment* part = PhasePart();
	return part != nullptr ? &part->GetSteppedTrack() : nullptr;
}

float L_ModelInstance::GetCurrentPhase() const
{
	const L_AnimationTrack* track = PhaseTrack();
	return track != nullptr ? track->GetPhase() : 0.0f;
}

float L_ModelInstance::GetAnimationPhase() const
{
	const L_AnimationTrack* track = SteppedTrack();
	return track != nullptr ? track->GetPhase() : 0.0f;
}

float L_ModelInstance::GetTrackPhase(uint32_t tick, int32_t& loopCount) const
{
	// Cleared first so that the caller gets a defined count even without a track.
	loopCount = 0;
	const L_AnimationTrack* track = PhaseTrack();
	return track != nullptr ? track->GetPhase(tick, loopCount) : 0.0f;
}

bool L_ModelInstance::IsPlaying() const
{
	const L_AnimationTrack* track = PhaseTrack();
	return track != nullptr && track->IsPlaying();
}

bool L_ModelInstance::IsPaused() const
{
	const L_AnimationTrack* track = PhaseTrack();
	return track != nullptr && track->IsPaused();
}

float L_ModelInstance::GetAnimationLength(int32_t n, int32_t v) const
{
	const L_AnimationGroup* group = m_definition != nullptr && n >= 0 ? m_definition->GetAnimationGroup(uint32_t(n)) : nullptr;
	const L_Animation* animation = group != nullptr && v >= 0 ? group->GetAnimation(uint32_t(v)) : nullptr;
	if (animation == nullptr)
		return 0.0f;
	// When there is a skeleton its animation alone decides the length, and a variant without one
	// gives 0 even if its meshes are animated.
	if (m_skeleton != nullptr)
	{
		const L_SkeletonAnimation* skeletal = m_skeleton->GetSkeleton()->GetAnimation(animation->GetSkeletonAnimation());
		return skeletal != nullptr ? skeletal->GetDuration() : 0.0f;
	}
	// Whether a part is shown is not considered here, so hiding parts does not change the length.
	for (uint32_t i = 0; i < m_partCount; ++i)
	{
		const int32_t index = animation->GetPartTrack(i);
		if (m_meshes[i] != nullptr && index >= 0 && uint32_t(index) < m_meshes[i]->GetMesh()->GetAnimationCount())
			return m_meshes[i]->GetMesh()->GetAnimation(uint32_t(index))->GetLength();
	}
	return 0.0f;
}

void L_ModelInstance::SetPhase(float phase, bool skipIndependent, bool fireEvents)
{
	if (m_definition == nullptr)
		return;
	phase = std::clamp(phase, 0.0f, 1.0f);
	// Must be read before the tracks move, because it is the other end of the span in which events
	// are looked for.
	const float before = GetCurrentPhase();
	m_phaseAtSetPhase = before;
	if (m_skeleton != nullptr)
		m_skeleton->SetPhase(phase);
	for (uint32_t i = 0; i < m_partCount; ++i)
		if (L_MeshAttachment* mesh = AnimatedPart(i))
			mesh->SetPhase(phase);
	for (uint32_t i = 0; i < m_attachmentCount; ++i)
		if (ChildFollows(i, skipIndependent))
			m_children[i]->SetPhase(phase, skipIndependent, fireEvents);
	// Events passed by the jump are dispatched at once. This path does not look at flagB as
	// CollectEvents does, and it neither reads nor marks m_dispatched.
	if (fireEvents && eventsEnabled && m_animation != nullptr)
	{
		const bool forward = m_speed >= 0.0f;
		for (uint32_t e = 0; e < m_animation->GetEventCount(); ++e)
		{
			const uint32_t index = m_animation->GetEventIndex(e);
			if (index >= m_definition->events.size())
				continue;
			const L_AnimationEvent& event = m_definition->events[index];
			if (event.Test(phase, before, forward, true))
				L_AnimationEventTable::Dispatch(m_definition->GetEventData(event), event.dataSize, nullptr);
		}
	}
	ForEachChannelTrack(
		[phase](L_AnimationTrack& track)
		{
			if (track.GetKeyCount() != 0)
				track.SetPhase(phase);
		});
}

// --- The per-update step ---

void L_ModelInstance::CollectEvents(const L_Animation* animation, L_BitArray& fired, L_BitArray& dispatched, uint32_t tick,
	float previousPhase, bool wrapAllowed)
{
	if (!eventsEnabled || animation == nullptr)
		return;
	// Bit e in both arrays is the event's place in this animation's own list, not its index in the
	// definition, so the arrays belong to one animation at a time.
	const uint32_t count = animation->GetEventCount();
	if (fired.GetBitCount() < count)
		fired.Resize(count);
	if (dispatched.GetBitCount() < count)
	{
		// Growing loses the bits; what was dispatched stays dispatched.
		L_BitArray grown;
		grown.Resize(count);
		for (uint32_t e = 0; e < dispatched.GetBitCount(); ++e)
			grown.Set(e, dispatched.Test(e));
		dispatched = grown;
	}
	fired.ClearAll();
	int32_t loops = 0;
	const L_AnimationTrack* stepped = SteppedTrack();
	// Asks for the phase at the new tick while the track itself has not been stepped yet;
	// previousPhase marks the start of the span.
	const float phase = stepped != nullptr ? stepped->GetPhase(tick, loops) : 0.0f;
	const bool forward = m_speed >= 0.0f;
	for (uint32_t e = 0; e < count; ++e)
	{
		const uint32_t index = animation->GetEventIndex(e);
		// An event already dispatched in this pass is not collected again until the bits are
		// cleared by a wrap or a reset.
		if (dispatched.Test(e) || index >= m_definition->events.size())
			continue;
		const L_AnimationEvent& event = m_definition->events[index];
		if (event.flagB != 0 && event.Test(phase, previousPhase, forward, wrapAllowed))
			fired.Set(e);
	}
}

void L_ModelInstance::DispatchEvents(const L_Animation* animation, L_BitArray& fired, L_BitArray& dispatched)
{
	if (!eventsEnabled || animation == nullptr)
		return;
	for (uint32_t e = 0; e < fired.GetBitCount() && e < animation->GetEventCount(); ++e)
	{
		// The bit in dispatched is set right after the call below, which limits an event to one
		// dispatch per pass.
		if (!fired.Test(e) || dispatched.Test(e))
			continue;
		const uint32_t index = animation->GetEventIndex(e);
		if (index >= m_definition->events.size())
			continue;
		const L_AnimationEvent& event = m_definition->events[index];
		L_AnimationEventTable::Dispatch(m_definition->GetEventData(event), event.dataSize, nullptr);
		dispatched.Set(e);
	}
	fired.ClearAll();
}

// Steps the model to the given tick: find a wrap, collect events, move skeleton and meshes, then
// dispatch. m_lastTick and m_previousPhase are read but not advanced here; MoveCloth and Place
// still need the old values afterwards.
void L_ModelInstance::UpdateAnimation(uint32_t tick, bool force)
{
	// A second call for the same tick clears the root motion, so that the same movement is not
	// applied twice.
	if (!force && tick == m_lastTick)
	{
		m_rootTranslation = L_Vector(0.0f, 0.0f, 0.0f);
		m_rootRotation = L_Quaternion();
		return;
	}
	int32_t loops = 0;
	const L_AnimationTrack* stepped = SteppedTrack();
	if (stepped != nullptr)
		stepped->GetPhase(tick, loops);
	// The loop count has to be taken before the skeleton or meshes update, and it matters only for
	// a looping animation.
	const bool wrapped = m_looping && loops != 0;
	if (wrapped)
	{
		// A new pass may dispatch its events again and starts from the variant's own masks,
		// undoing what keys switched during the last pass. This must come before the events are
		// collected.
		m_dispatched.ClearAll();
		m_chosenDispatched.ClearAll();
		CopyAnimationMask0();
		CopyAnimationMask1();
		CopyAnimationMask2();
	}
	// A weighted group draws its next variant at each wrap; the new pass plays it.
	const L_Animation* chosen = nullptr;
	// The variant used is the one SetAnimation stored. If it equals the variant already set, no
	// switch is needed and the ordinary path runs.
	if (wrapped && m_group != nullptr && IsWeighted(*m_group) && m_chosenVariant != m_animationVariant)
	{
		chosen = m_group->GetAnimation(uint32_t(m_chosenVariant));
		// The chosen variant is tested from phase 0 without a wrap. If the phase goes from 0.9 to
		// 0.1, it covers 0 to 0.1, and the current variant is then collected with wrapping off so
		// that the start of the pass is not counted for both.
		CollectEvents(chosen, m_chosenFired, m_chosenDispatched, tick, 0.0f, false);
	}
	CollectEvents(m_animation, m_fired, m_dispatched, tick, m_previousPhase, chosen == nullptr);
	if (m_skeleton != nullptr)
	{
		const int32_t index = chosen != nullptr ? chosen->GetSkeletonAnimation() : -1;
		if (index >= 0 && uint32_t(index) < m_skeleton->GetSkeleton()->GetAnimationCount())
		{
			m_skeleton->SwitchRunningAnimation(index, tick, true, false);
			m_skeleton->GetTrack(L_SkeletonInstance::RunningChannel).Start(tick, m_looping);
		}
		else
			m_skeleton->Update(tick, force);
		// The root motion is read after the step, so it belongs to this update.
		const L_SkeletonChannel& running = m_skeleton->GetChannel(L_SkeletonInstance::RunningChannel);
		m_rootTranslation = running.motionTranslation;
		m_rootRotation = running.motionRotation;
	}
	for (uint32_t i = 0; i < m_partCount; ++i)
		if (L_MeshAttachment* mesh = AnimatedPart(i))
			mesh->Update(tick);
	// An unmoved phase, as in a paused model, dispatches nothing. Bits left in the fired arrays
	// are cleared by the next collection.
	if (GetAnimationPhase() == m_previousPhase)
		return;
	m_phaseChanged = true;
	// Dispatch comes after the skeleton and parts have moved, and the ending variant's events go
	// before those of the chosen one. m_phaseChanged is true just for the length of these calls.
	DispatchEvents(m_animation, m_fired, m_dispatched);
	if (chosen != nullptr)
		DispatchEvents(chosen, m_chosenFired, m_chosenDispatched);
	m_phaseChanged = false;
}

// --- Channels ---

void L_ModelInstance::UpdateChannels(uint32_t tick)
{
	// On a wrap UpdateAnimation copies the variant's masks back, so the keys have to be applied
	// after it or their switches would be lost for that update.
	if (m_animation == nullptr)
		return;
	for (uint32_t i = 0; i < m_partTracks.size() && i < m_partCount; ++i)
	{
		L_AnimationTrack& track = m_partTracks[i];
		if (track.GetKeyCount() == 0)
			continue;
		track.Update(tick, true);
		const L_PartKey* keys = m_animation->GetPartKeyValues0(i);
		const L_PartKey& k0 = keys[track.GetKeyBefore()];
		const L_PartKey& k1 = keys[track.GetKeyAfter()];
		// Switches take the earlier key's value as it is, while colours are blended towards the
		// later key by the track's fraction. The earlier key's flags alone decide whether either
		// is applied.
		if (k0.setFlag != 0)
			m_partAnimation[i] = k0.value;
		if (k0.colourFlag != 0)
		{
			L_PartColours& part = m_partColours[i];
			for (uint32_t k = 0; k < L_KeyColours::ColourCount; ++k)
				ApplyKeyColour(k0.colours, k1.colours, k, track.GetFraction(), part.modulators[k]);
			ApplyKeyValue(k0.colours, k1.colours, track.GetFraction(), part.power);
		}
	}
	for (uint32_t i = 0; i < m_clothTracks.size() && i < m_clothCount; ++i)
	{
		L_AnimationTrack& track = m_clothTracks[i];
		L_ClothInstance* cloth = m_cloths[i];
		if (track.GetKeyCount() == 0 || cloth == nullptr)
			continue;
		track.Update(tick, true);
		const L_PartKey* keys = m_animation->GetPartKeyValues4(i);
		const L_PartKey& k0 = keys[track.GetKeyBefore()];
		const L_PartKey& k1 = keys[track.GetKeyAfter()];
		if (k0.setFlag != 0)
			m_clothAnimation.Set(i, k0.value != 0);
		if (k0.colourFlag != 0)
		{
			for (uint32_t k = 0; k < L_ClothInstance::KeyColourCount; ++k)
			{
				// The cloth hands out its colours and scale by value, so each is read, changed by
				// the key and written back.
				L_Color colour = cloth->GetPackedColour(k);
				ApplyKeyColour(k0.colours, k1.colours, k, track.GetFraction(), colour);
				cloth->SetPackedColour(k, colour);
			}
			float value = cloth->GetColourScale();
			ApplyKeyValue(k0.colours, k1.colours, track.GetFraction(), value);
			cloth->SetColourScale(value);
		}
	}
	if (m_materialTrack.GetKeyCount() != 0)
	{
		m_materialTrack.Update(tick, true);
		const L_ValueKey& k0 = m_animation->GetValueTrack().GetKeyValues(0)[m_materialTrack.GetKeyBefore()];
		// Material variants and textures cannot be blended, so the earlier key holds until the
		// next one is reached.
		SetMaterialVariant(k0.value, false, k0.flag != 0);
	}
	if (m_slotTrack.GetKeyCount() != 0)
	{
		m_slotTrack.Update(tick, true);
		const L_SlotKey& k0 = m_animation->GetSlotTrack().GetKeyValues(0)[m_slotTrack.GetKeyBefore()];
		// Slots are flagged one by one; a slot without its flag keeps the texture it has.
		for (uint32_t s = 0; s < L_SlotKey::SlotCount; ++s)
			if (k0.flagsA[s] != 0)
				SetStageTexture(k0.values[s], s, false, k0.flagsB[s] != 0);
	}
}
