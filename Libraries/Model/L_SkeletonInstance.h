// The animated skeleton of one model instance. It shares a loaded skeleton, plays one of its
// animations and, after every evaluation, holds one model-space matrix per bone for skinning
// and attachments, and the root motion: how far the first bone moved and turned since the
// evaluation before. Two channels: the set channel changes when an animation is set and is
// evaluated with the precise forms; the running channel is advanced and evaluated every tick
// with the fast ones. Evaluation shares one scratch track between all instances, so it runs
// on one thread only.
#pragma once

#include "L_Matrix.h"
#include "L_SkeletonChannel.h"

#include <cstdint>
#include <vector>

class L_ArchiveStreamSource;
class L_SkeletonAnimation;
class L_SkeletonDefinition;
class L_String;
template <typename T>
class L_ResourceCache;

class L_SkeletonInstance
{
public:
	enum Channel : uint32_t
	{
		SetChannel = 0,
		RunningChannel = 1,
	};
	// Called after each bone's matrix is built.
	using BoneCallback = void (*)(L_SkeletonInstance& instance, uint32_t bone, void* user);

	L_SkeletonInstance() = default;
	~L_SkeletonInstance() { Release(); }
	L_SkeletonInstance(const L_SkeletonInstance&) = delete;
	L_SkeletonInstance& operator=(const L_SkeletonInstance&) = delete;

	// Life cycle. The acquires release what the instance holds, take the skeleton from the
	// model system's skeletons cache and bind it; false and empty when the cache cannot load it.
	// Bind takes a loaded skeleton (not owned; it must outlive the binding), makes identity bone
	// matrices, sets both speeds to 1 and sets animation 0 at tick 0; false and empty for a
	// missing or boneless skeleton. Release gives an acquired skeleton back to its cache and
	// empties the instance.
	bool AcquireByName(const L_String& name, L_ResourceCache<L_SkeletonDefinition>* cache);
	bool AcquireByIndex(uint32_t index, L_ResourceCache<L_SkeletonDefinition>* cache, L_ArchiveStreamSource* archive);
	bool Bind(const L_SkeletonDefinition* skeleton);
	void Release();
	void SetBoneCallback(BoneCallback callback, void* user);

	// Animation. SetAnimation switches the set channel and copies it into the running one, and
	// returns the animation that was current; switching false carries the phase over (only the
	// variant changed), true starts at phase 0. Nothing happens for the current animation or an
	// index outside the skeleton's list. SwitchRunningAnimation does the same to the running
	// channel alone.
	int32_t SetAnimation(int32_t animation, uint32_t tick, bool switching, bool rootsOnly);
	void SwitchRunningAnimation(int32_t animation, uint32_t tick, bool switching, bool rootsOnly);
	void StartTracks(uint32_t tick, bool looping);
	void PauseTracks();
	void SetPhase(float phase);
	void ResetRoot();
	// Advances the running channel, evaluates its pose and computes its root motion. Unless
	// forced, a track that stayed stopped or stayed paused reports no motion and poses nothing.
	void Update(uint32_t tick, bool force);

	// Evaluation. EvaluatePose writes the bone matrices (only the leading root bones with
	// rootsOnly); EvaluateBoneChain computes one bone's model-space transform on its own.
	void EvaluatePose(Channel channel, float phase, bool rootsOnly);
	L_Matrix EvaluateBoneChain(uint32_t bone, int32_t animation, float phase) const;

	// Readers.
	const L_SkeletonDefinition* GetSkeleton() const { return m_skeleton; }
	uint32_t GetBoneCount() const { return uint32_t(m_boneMatrices.size()); }
	const L_Matrix& GetBoneMatrix(uint32_t bone) const { return m_boneMatrices[bone]; }
	// The per-bone callback may move the bone it is called for; the bones after it build on
	// the moved matrix.
	L_Matrix& GetBoneMatrix(uint32_t bone) { return m_boneMatrices[bone]; }
	const L_Matrix* GetBoneMatrices() const { return m_boneMatrices.data(); }
	const L_SkeletonChannel& GetChannel(Channel channel) const { return m_channels[channel]; }
	L_AnimationTrack& GetTrack(Channel channel) { return m_channels[channel].track; }
	int32_t GetAnimation() const { return m_channels[SetChannel].animation; }
	int32_t GetRunningAnimation() const { return m_channels[RunningChannel].animation; }

private:
	void EvaluateBone(const L_SkeletonAnimation* animation, float phase, uint32_t bone, bool fast,
		L_Vector& position, L_Quaternion& rotation) const;
	// The steps both switches share, applied to one channel; wrappedPasses tells how many
	// passes the channel's track had wrapped by the tick.
	void SwitchChannel(Channel channel, int32_t animation, uint32_t tick, bool switching, bool rootsOnly,
		int32_t& wrappedPasses);
	void ComputeRootMotion(L_SkeletonChannel& channel, const L_Vector& previousPosition,
		const L_Quaternion& previousRotation, int32_t previousAnimation, bool phaseKept);
	void CopySetToRunning();

	bool Adopt(const L_SkeletonDefinition* skeleton, L_ResourceCache<L_SkeletonDefinition>* cache);

	L_ResourceCache<L_SkeletonDefinition>* m_cache = nullptr; // the skeleton's, when acquired
	const L_SkeletonDefinition* m_skeleton = nullptr; // shared, not owned
	BoneCallback m_boneCallback = nullptr;
	void* m_boneCallbackUser = nullptr;
	L_SkeletonChannel m_channels[2];
	std::vector<L_Matrix> m_boneMatrices; // model space, after the last evaluation
};
