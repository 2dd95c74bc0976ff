// Writers of the model files the engine reads: "0LSK" skeletons (the layouts below 1.1, below
// 2.0 and from 2.0 on), "0LWT" weights, and animation groups with records of versions 1 and 2
// and every kind of key record. Each writer follows its reader field by field; descriptions
// hold the data as the file stores it. ModelSamples.h builds the sample content from them.
#pragma once

#include "L_AnimationKeys.h"
#include "L_Quaternion.h"
#include "L_Vector.h"
#include "L_WeightsDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ModelWriters
{
using Bytes = std::vector<uint8_t>;

// --- Skeletons ---

// Empty positions or rotations: the bone has no keys of that kind.
struct BoneKeysDescription
{
	std::vector<float> times;
	std::vector<L_Vector> positions;
	std::vector<L_Quaternion> rotations;
};

struct BoneDescription
{
	std::string name;
	uint32_t flags = 0;
	int32_t parent = -1;
	uint32_t reserved[2] = {};
	L_Vector bindPosition{0.0f, 0.0f, 0.0f};
	L_Vector boneVector{0.0f, 0.0f, 0.0f};
	L_Quaternion boneRotation;
};

struct SkeletonAnimationDescription
{
	std::string name;
	float duration = 1.0f;
	std::vector<BoneKeysDescription> keys; // one per bone
};

struct SkeletonDescription
{
	std::vector<BoneDescription> bones;
	std::vector<SkeletonAnimationDescription> animations;
	std::vector<uint32_t> droppedTable; // written only below version 1.1
};

// Keys are written as described: below 2.0 the further root bones' keys are expected to be
// relative to the first bone, as such files store them.
Bytes WriteSkeleton(const SkeletonDescription& skeleton, float version);

// --- Weights ---

struct WeightsDescription
{
	std::vector<L_WeightsRange> ranges; // one per distinct position
	std::vector<L_WeightsInfluence> influences; // the ranges index into these
	std::vector<L_Vector> pivots; // one per bone
};

Bytes WriteWeights(const WeightsDescription& weights, float version);

// --- Animation records and groups ---

template <typename Key>
struct KeyedEntry
{
	std::vector<float> times;
	std::vector<Key> values; // one per time
};

struct AnimationDescription
{
	uint32_t weight = 1;
	int32_t skeletonAnimation = -1;
	std::vector<int32_t> partAnimations;
	std::vector<uint32_t> events;
	std::vector<uint32_t> auxiliary;
	// Indexed by L_Animation::Mask; each mask's size is its table's entry count.
	std::vector<bool> masks[4];
	// Version 2: tables 0 to 4 are written when present, with one entry per part or mask bit
	// (missing entries are written without keys).
	bool tablePresent[5] = {true, true, true, true, true};
	std::vector<KeyedEntry<L_PartKey>> parts;
	std::vector<KeyedEntry<L_MaskKey>> maskA;
	std::vector<KeyedEntry<L_AttachmentKey>> attachments;
	std::vector<KeyedEntry<L_EffectKey>> effects;
	std::vector<KeyedEntry<L_PartKey>> cloth;
	KeyedEntry<L_ValueKey> valueTrack;
	KeyedEntry<L_SlotKey> slotTrack;
};

struct AnimationGroupDescription
{
	int32_t identifier = 0;
	uint32_t flags = 0;
	std::vector<AnimationDescription> variants;
};

// One record of version 1 or 2; a version-1 record has no mask A, no keys and no tracks.
Bytes WriteAnimation(const AnimationDescription& animation, uint32_t version);
// The group (version 100) with its total weight, the sum of the variants' weights.
Bytes WriteAnimationGroup(const AnimationGroupDescription& group, uint32_t recordVersion);
}
