/*
 * Turns animation keys into bone matrices and root motion. A skeleton enters through Bind,
 * directly or by way of Adopt with a cache reference, and Bind sets animation 0. EvaluateBone
 * samples one bone at a phase, and EvaluatePose chains the samples, parent before child, into
 * m_boneMatrices while recording bone 0's pose in the channels. Update and SwitchChannel save the
 * earlier root pose, evaluate, then give both poses to ComputeRootMotion, so that order has to
 * stay. SetAnimation works on the set channel and copies the outcome to the running one, which
 * Update advances.
 */
#include "L_SkeletonInstance.h"

#include "L_CPU.h"
#include "L_ResourceCache.h"
#include "L_SkeletonAnimation.h"
#include "L_SkeletonDefinition.h"

#include <cstdlib>

namespace
{
// Locates keys for every bone evaluation of every instance: evaluation runs on the
// user-interface thread only.
L_AnimationTrack& ScratchTrack()
{
	static L_AnimationTrack track;
	return track;
}

// This equals the inverse only for a unit quaternion, which ComputeRootMotion relies on when it
// undoes the previous rotation.
L_Quaternion Conjugate(const L_Quaternion& q)
{
	return {q.w, -q.x, -q.y, -q.z};
}

// a x b as the root-motion formulas write it: a, then MultiplyInto(b).
L_Quaternion Times(const L_Quaternion& a, const L_Quaternion& b)
{
	L_Quaternion r = a;
	L_Quaternion::MultiplyInto(b, r);
	return r;
}

// matrix := matrix x step^count, by squaring, so a hostile pass count costs a few products.
void MultiplyByPower(L_Matrix& matrix, const L_Matrix& step, uint32_t count)
{
	// For count 5, binary 101, the matrix takes step, power grows to step^2 and step^4, and the
	// matrix takes step^4, which makes step^5. A count of 0 leaves the matrix as it was.
	L_Matrix power = step;
	while (count != 0)
	{
		if ((count & 1) != 0)
			L_Matrix::Multiply(matrix, matrix, power);
		count >>= 1;
		if (count != 0)
			L_Matrix::Multiply(power, power, power);
	}
}
}

bool L_SkeletonInstance::AcquireByName(const L_String& name, L_ResourceCache<L_SkeletonDefinition>* cache)
{
	Release();
	return cache != nullptr && Adopt(cache->Acquire(name), cache);
}

bool L_SkeletonInstance::AcquireByIndex(uint32_t index, L_ResourceCache<L_SkeletonDefinition>* cache, L_ArchiveStreamSource* archive)
{
	Release();
	return cache != nullptr && Adopt(cache->AcquireEntry(index, archive), cache);
}

// The cache's count already holds this use, so a skeleton Bind refuses goes straight back.
bool L_SkeletonInstance::Adopt(const L_SkeletonDefinition* skeleton, L_ResourceCache<L_SkeletonDefinition>* cache)
{
	if (skeleton == nullptr)
		return false;
	if (!Bind(skeleton))
	{
		cache->Release(skeleton);
		return false;
	}
	// Recorded after Bind, because Bind starts with Release and that clears m_cache.
	m_cache = cache;
	return true;
}

bool L_SkeletonInstance::Bind(const L_SkeletonDefinition* skeleton)
{
	Release();
	if (skeleton == nullptr || skeleton->GetBoneCount() == 0)
		return false;
	m_skeleton = skeleton;
	m_boneMatrices.assign(skeleton->GetBoneCount(), L_Matrix());
	m_channels[SetChannel].track.SetSpeed(1.0f);
	m_channels[RunningChannel].track.SetSpeed(1.0f);
	// Release left the current animation at -1, so setting 0 is not refused as a repeat. A
	// skeleton without animations keeps its identity matrices here.
	SetAnimation(0, 0, true, false);
	return true;
}

void L_SkeletonInstance::Release()
{
	if (m_cache != nullptr && m_skeleton != nullptr)
		m_cache->Release(m_skeleton);
	m_cache = nullptr;
	m_skeleton = nullptr;
	m_boneCallback = nullptr;
	m_boneCallbackUser = nullptr;
	m_channels[SetChannel] = L_SkeletonChannel();
	m_channels[RunningChannel] = L_SkeletonChannel();
	std::vector<L_Matrix>().swap(m_boneMatrices);
}

void L_SkeletonInstance::SetBoneCallback(BoneCallback callback, void* user)
{
	m_boneCallback = callback;
	m_boneCallbackUser = user;
}

void L_SkeletonInstance::EvaluateBone(const L_SkeletonAnimation* animation, float phase, uint32_t bone, bool fast,
	L_Vector& position, L_Quaternion& rotation) const
{
	// Bind position and default rotation stand wherever the animation, or one kind of key, is
	// missing. A bone with rotation keys alone still sits at its bind position.
	position = m_skeleton->GetBindPosition(bone);
	position.w = 1.0f;
	rotation = L_Quaternion();
	if (animation == nullptr)
		return;
	const L_BoneKeys& keys = animation->GetKeys(bone);
	if (!keys.HasPositions() && !keys.HasRotations())
		return;
	L_AnimationTrack& scratch = ScratchTrack();
	// Keys and phase are both set anew for each bone, so nothing from the bone sampled before is
	// used. The key indices and fraction may be read only after both calls.
	scratch.SetKeys(keys.GetKeyCount(), animation->GetDuration(), keys.times.data());
	scratch.SetPhase(phase);
	const uint32_t k0 = scratch.GetKeyBefore(), k1 = scratch.GetKeyAfter();
	const float f = scratch.GetFraction();
	if (keys.HasPositions())
		LerpVector(keys.positions[k0], keys.positions[k1], position, f);
	if (keys.HasRotations())
	{
		// The slerps take the later key first, while LerpVector above takes the earlier one first.
		if (fast)
			L_Quaternion::SlerpFast(rotation, keys.rotations[k1], keys.rotations[k0], f);
		else
			L_Quaternion::Slerp(rotation, keys.rotations[k1], keys.rotations[k0], f);
	}
}

void L_SkeletonInstance::EvaluatePose(Channel channel, float phase, bool rootsOnly)
{
	if (m_skeleton == nullptr)
		return;
	L_SkeletonChannel& evaluated = m_channels[channel];
	const L_SkeletonAnimation* animation = m_skeleton->GetAnimation(evaluated.animation);
	const bool running = channel == RunningChannel;
	L_Vector position;
	L_Quaternion rotation;
	// Bone 0 is handled before the loop because its pose is also kept for root motion.
	EvaluateBone(animation, phase, 0, running, position, rotation);
	m_boneMatrices[0].SetRotationTranslation(rotation, position);
	// The running channel's root pose follows every evaluation, the set channel's only its own.
	L_SkeletonChannel& runningChannel = m_channels[RunningChannel];
	runningChannel.rootPosition = position;
	runningChannel.rootRotation = rotation;
	if (!running)
	{
		evaluated.rootPosition = position;
		evaluated.rootRotation = rotation;
	}
	// The root pose is already stored, so a callback that moves bone 0 shifts its children but not
	// the root motion.
	if (m_boneCallback != nullptr)
		m_boneCallback(*this, 0, m_boneCallbackUser);

	const uint32_t boneCount = m_skeleton->GetBoneCount();
	for (uint32_t bone = 1; bone < boneCount; ++bone)
	{
		const int32_t parent = m_skeleton->GetBone(bone).parent;
		// This stops at the first bone with a parent, not at the last root. With parents -1, -1,
		// 0, -1 bones 0 and 1 are posed, and bone 3 keeps its earlier matrix.
		if (rootsOnly && parent != -1)
			break;
		EvaluateBone(animation, phase, bone, running, position, rotation);
		L_Matrix own;
		own.SetRotationTranslation(rotation, position);
		// The loader guarantees that a parent is an earlier bone, already built. The SSE product
		// measured no faster than the plain one here, so both channels use the plain one.
		if (parent < 0)
			m_boneMatrices[bone] = own;
		else
			L_Matrix::Multiply(m_boneMatrices[bone], own, m_boneMatrices[uint32_t(parent)]);
		if (m_boneCallback != nullptr)
			m_boneCallback(*this, bone, m_boneCallbackUser);
	}
}

// Works from the keys alone: m_boneMatrices is neither read nor written and the bone callback is
// not called, so moves made by a callback are missing from the result. A bone outside the skeleton
// gives a default matrix.
L_Matrix L_SkeletonInstance::EvaluateBoneChain(uint32_t bone, int32_t animation, float phase) const
{
	L_Matrix result;
	if (m_skeleton == nullptr || bone >= m_skeleton->GetBoneCount())
		return result;
	const L_SkeletonAnimation* evaluated = m_skeleton->GetAnimation(animation);
	L_Vector position;
	L_Quaternion rotation;
	// Parents are earlier bones, so the walk up ends at a root.
	for (int32_t current = int32_t(bone); current >= 0; current = m_skeleton->GetBone(uint32_t(current)).parent)
	{
		EvaluateBone(evaluated, phase, uint32_t(current), false, position, rotation);
		L_Matrix own;
		own.SetRotationTranslation(rotation, position);
		// For bone 5 with parent 2 and grandparent 0 the product grows as own5, own5 x own2, own5
		// x own2 x own0, the same order EvaluatePose uses.
		if (current == int32_t(bone))
			result = own;
		else
			L_Matrix::Multiply(result, result, own);
	}
	return result;
}

void L_SkeletonInstance::ComputeRootMotion(L_SkeletonChannel& channel, const L_Vector& previousPosition,
	const L_Quaternion& previousRotation, int32_t previousAnimation, bool phaseKept)
{
	// The new root pose in the frame of the pass the previous pose belongs to: one loop matrix
	// for every pass wrapped forward, one inverse for every pass wrapped backward.
	L_Matrix r = L_Matrix::FromTranslationRotation(channel.rootPosition, channel.rootRotation);
	L_Quaternion currentRotation = channel.rootRotation;
	const int32_t passes = channel.track.HasWrapped() ? channel.track.GetLoopCount() : 0;
	if (passes != 0)
	{
		const bool backward = channel.track.GetSpeed() < 0.0f;
		// If a pass moves the root by 10 along x and it goes from 9 to 1 over one forward wrap, 1
		// becomes 11 and the motion is 11 - 9 = 2. Going backward from 1 to 9, the inverse gives
		// -1 and the motion is -2. The direction comes from the speed, so the sign of the count is
		// dropped.
		MultiplyByPower(r, backward ? channel.inverseLoopMatrix : channel.loopMatrix, uint32_t(std::abs(passes)));
		r.ToQuaternion(currentRotation);
	}
	const L_Vector translation(r.m[12], r.m[13], r.m[14]);
	const L_Quaternion previousInverse = Conjugate(previousRotation);
	if (phaseKept && passes == 0)
	{
		// The phase carried over into another animation: the previous one's pass delta bridges
		// the two.
		const L_SkeletonAnimation* previous = m_skeleton->GetAnimation(previousAnimation);
		// An index outside the list, such as the initial -1, adds no movement and no turn.
		const L_Vector delta = previous != nullptr ? previous->GetTranslationDelta(0) : L_Vector(0.0f, 0.0f, 0.0f);
		const L_Quaternion turn = previous != nullptr ? previous->GetRotationDelta(0) : L_Quaternion();
		channel.motionTranslation = translation + (delta - previousPosition);
		channel.motionRotation = Times(Times(previousInverse, turn), currentRotation);
	}
	else
	{
		channel.motionTranslation = translation - previousPosition;
		channel.motionRotation = Times(previousInverse, currentRotation);
	}
}

void L_SkeletonInstance::SwitchChannel(Channel channel, int32_t animation, uint32_t tick, bool switching,
	bool rootsOnly, int32_t& wrappedPasses)
{
	L_SkeletonChannel& switched = m_channels[channel];
	// Not null, since both callers have looked the animation up before coming here.
	const L_SkeletonAnimation* next = m_skeleton->GetAnimation(animation);
	const bool phaseKept = !switching;
	switched.phaseBefore = switched.track.GetPhase();
	const L_Vector previousPosition = switched.rootPosition;
	const L_Quaternion previousRotation = switched.rootRotation;
	// Read before track.Set replaces the duration, so phase and pass count belong to the old
	// animation. The count is filled in even when switching drops the phase.
	const float phase = switched.track.GetPhase(tick, wrappedPasses);

	const int32_t previousAnimation = switched.animation;
	// EvaluatePose looks the animation up through the channel, so this has to change before the
	// pose is evaluated.
	switched.animation = animation;
	switched.loopMatrix = next->GetLoopMatrix();
	switched.inverseLoopMatrix = next->GetInverseLoopMatrix();
	switched.track.Set(0, next->GetDuration(), nullptr);
	if (phaseKept)
	{
		EvaluatePose(channel, phase, rootsOnly);
		switched.track.SetPhase(phase);
	}
	else
		EvaluatePose(channel, 0.0f, rootsOnly);
	ComputeRootMotion(switched, previousPosition, previousRotation, previousAnimation, phaseKept);
	// Marked after the motion is computed, so ComputeRootMotion does not see this mark.
	if (phaseKept && wrappedPasses > 0)
		switched.track.SetWrapped(true);
}

// Copies field by field, so a field added to L_SkeletonChannel needs a line here or the running
// channel keeps its old value.
void L_SkeletonInstance::CopySetToRunning()
{
	const L_SkeletonChannel& from = m_channels[SetChannel];
	L_SkeletonChannel& to = m_channels[RunningChannel];
	to.track.CopyFrom(from.track);
	to.rootPosition = from.rootPosition;
	to.rootRotation = from.rootRotation;
	to.motionTranslation = from.motionTranslation;
	to.motionRotation = from.motionRotation;
	to.loopMatrix = from.loopMatrix;
	to.inverseLoopMatrix = from.inverseLoopMatrix;
	to.animation = from.animation;
	to.phaseBefore = from.phaseBefore;
	to.wasPlaying = from.wasPlaying;
	to.wasPaused = from.wasPaused;
}

// A refused request also returns the current animation, so the result alone does not tell whether
// a switch took place.
int32_t L_SkeletonInstance::SetAnimation(int32_t animation, uint32_t tick, bool switching, bool rootsOnly)
{
	const int32_t current = m_channels[SetChannel].animation;
	if (m_skeleton == nullptr || animation == current || m_skeleton->GetAnimation(animation) == nullptr)
		return current;
	int32_t wrappedPasses = 0;
	SwitchChannel(SetChannel, animation, tick, switching, rootsOnly, wrappedPasses);
	L_AnimationTrack& running = m_channels[RunningChannel].track;
	running.Set(0, m_channels[SetChannel].track.GetDuration(), nullptr);
	CopySetToRunning();
	if (!switching && wrappedPasses > 0)
		running.SetWrapped(true);
	return current;
}

// The running animation is not refused here: naming it again with switching true poses it at phase
// 0.
void L_SkeletonInstance::SwitchRunningAnimation(int32_t animation, uint32_t tick, bool switching, bool rootsOnly)
{
	if (m_skeleton == nullptr || m_skeleton->GetAnimation(animation) == nullptr)
		return;
	int32_t wrappedPasses = 0;
	SwitchChannel(RunningChannel, animation, tick, switching, rootsOnly, wrappedPasses);
}

void L_SkeletonInstance::StartTracks(uint32_t tick, bool looping)
{
	for (L_SkeletonChannel& channel : m_channels)
		channel.track.Start(tick, looping);
}

void L_SkeletonInstance::PauseTracks()
{
	for (L_SkeletonChannel& channel : m_channels)
	{
		// A stopped track is left unmarked.
		if (channel.track.IsPlaying())
			channel.track.SetPaused(true);
	}
}

void L_SkeletonInstance::SetPhase(float phase)
{
	for (L_SkeletonChannel& channel : m_channels)
		channel.track.SetPhase(phase);
	// With these two values the next Update gets past its early return, so the new phase is posed
	// even on a stopped or paused track.
	m_channels[RunningChannel].wasPlaying = true;
	m_channels[RunningChannel].wasPaused = false;
}

void L_SkeletonInstance::ResetRoot()
{
	for (L_SkeletonChannel& channel : m_channels)
		channel.track.Stop();
	if (m_skeleton != nullptr)
	{
		L_Vector position;
		L_Quaternion rotation;
		// Both channels take the root pose of phase 0, so the next motion is measured from there.
		// The bone matrices stay as they are until the next evaluation.
		EvaluateBone(m_skeleton->GetAnimation(m_channels[SetChannel].animation), 0.0f, 0, false, position, rotation);
		for (L_SkeletonChannel& channel : m_channels)
		{
			channel.rootPosition = position;
			channel.rootRotation = rotation;
		}
	}
	m_channels[RunningChannel].wasPlaying = true;
	m_channels[RunningChannel].wasPaused = false;
}

void L_SkeletonInstance::Update(uint32_t tick, bool force)
{
	if (m_skeleton == nullptr)
		return;
	L_SkeletonChannel& running = m_channels[RunningChannel];
	running.phaseBefore = running.track.GetPhase();
	running.track.Update(tick, false);
	const bool playing = running.track.IsPlaying(), paused = running.track.IsPaused();
	// A track that has just stopped or paused is still evaluated once, to pose where it came to
	// rest. The following update finds the same state again and reports no motion.
	if (!force && ((!playing && !running.wasPlaying) || (paused && running.wasPaused)))
	{
		running.motionTranslation = L_Vector(0.0f, 0.0f, 0.0f);
		running.motionRotation = L_Quaternion();
		return;
	}
	running.wasPlaying = playing;
	running.wasPaused = paused;
	// Saved first because EvaluatePose overwrites the channel's root pose.
	const L_Vector previousPosition = running.rootPosition;
	const L_Quaternion previousRotation = running.rootRotation;
	EvaluatePose(RunningChannel, running.track.GetPhase(), false);
	// The animation is the same on both sides, so only wrapped passes need bridging and phaseKept
	// is false.
	ComputeRootMotion(running, previousPosition, previousRotation, running.animation, false);
}
