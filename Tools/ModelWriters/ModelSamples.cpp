/*
 * Builds the sample skeletons, skin weights and animation group as plain descriptions for the
 * writers. A skeleton animation holds one key set per bone, in bone order, and an empty set keeps
 * the place of a bone that has no keys. Key times run from 0 to 1 whatever the duration, so they
 * are fractions of a pass. The limb's weights belong with the two-bone skeleton and refer to its
 * bones by index.
 */
#include "ModelSamples.h"

#include "L_AnimationGroup.h"

#include <cmath>
#include <string>

namespace ModelSamples
{
L_Quaternion AxisRotation(float ax, float ay, float az, float radians)
{
	// A quaternion holds half the angle, cosine first. For 0.5 radians about +z the result is
	// about {0.969, 0, 0, 0.247}; the axis must have length 1 for the result to have length 1.
	const float s = std::sin(radians * 0.5f);
	return {std::cos(radians * 0.5f), ax * s, ay * s, az * s};
}

ModelWriters::SkeletonDescription TwoBoneLimb()
{
	using namespace ModelWriters;
	SkeletonDescription skeleton;
	BoneDescription root;
	root.name = "Root";
	root.flags = 1;
	BoneDescription limb;
	limb.name = "Limb";
	limb.flags = 2;
	limb.parent = 0;
	limb.bindPosition = L_Vector(0.0f, 0.0f, 1.0f);
	limb.boneVector = L_Vector(0.0f, 0.0f, 1.0f);
	skeleton.bones = {root, limb};

	SkeletonAnimationDescription stride;
	stride.name = "Stride";
	stride.duration = 1.0f;
	BoneKeysDescription rootKeys;
	rootKeys.times = {0.0f, 0.5f, 1.0f};
	rootKeys.positions = {L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 1.0f, 0.0f), L_Vector(0.0f, 2.0f, 0.0f)};
	rootKeys.rotations = {L_Quaternion(), AxisRotation(0, 0, 1, 0.25f), AxisRotation(0, 0, 1, 0.5f)};
	BoneKeysDescription limbKeys;
	limbKeys.times = {0.0f, 0.25f, 0.75f, 1.0f};
	limbKeys.rotations = {L_Quaternion(), AxisRotation(1, 0, 0, 0.8f), AxisRotation(1, 0, 0, -0.8f), L_Quaternion()};
	stride.keys = {rootKeys, limbKeys};

	SkeletonAnimationDescription rest;
	rest.name = "Rest";
	rest.duration = 0.5f;
	BoneKeysDescription restLimb;
	restLimb.times = {0.0f, 1.0f};
	restLimb.positions = {L_Vector(0.0f, 0.0f, 1.0f), L_Vector(0.0f, 0.0f, 1.2f)};
	// The empty set stands for the root; without it the limb's keys would be taken as those of
	// bone 0.
	rest.keys = {BoneKeysDescription(), restLimb};
	skeleton.animations = {stride, rest};
	return skeleton;
}

ModelWriters::SkeletonDescription BoneChain(uint32_t boneCount)
{
	using namespace ModelWriters;
	SkeletonDescription skeleton;
	for (uint32_t i = 0; i < boneCount; ++i)
	{
		BoneDescription bone;
		bone.name = "Bone" + std::to_string(i);
		// Bone 0 gets -1, meaning no parent; the cast to signed comes first so that the
		// subtraction can go below zero.
		bone.parent = int32_t(i) - 1;
		bone.bindPosition = i == 0 ? L_Vector(0.0f, 0.0f, 0.0f) : L_Vector(0.0f, 0.0f, 0.5f);
		bone.boneVector = L_Vector(0.0f, 0.0f, 0.5f);
		skeleton.bones.push_back(bone);
	}
	SkeletonAnimationDescription wave;
	wave.name = "Wave";
	wave.duration = 2.0f;
	SkeletonAnimationDescription sway;
	sway.name = "Sway";
	sway.duration = 1.0f;
	const std::vector<float> times = {0.0f, 0.2f, 0.45f, 0.7f, 1.0f};
	for (uint32_t i = 0; i < boneCount; ++i)
	{
		BoneKeysDescription bend;
		bend.times = times;
		BoneKeysDescription turn;
		turn.times = {0.0f, 0.5f, 1.0f};
		for (size_t k = 0; k < times.size(); ++k)
		{
			const float angle = 0.3f * std::sin(6.2831853f * times[k] + 0.1f * float(i));
			// The last key uses the formula for time 0, so it equals the first exactly and the
			// loop has no rounding step. Bone 5 starts and ends at 0.3 * sin(0.5), about 0.144
			// radians. The phase of 0.1 per bone makes the bend travel along the chain.
			bend.rotations.push_back(AxisRotation(1, 0, 0, k + 1 == times.size() ? 0.3f * std::sin(0.1f * float(i)) : angle));
			if (i == 0)
				bend.positions.push_back(L_Vector(0.0f, 3.0f * times[k], 0.0f));
		}
		turn.rotations = {L_Quaternion(), AxisRotation(0, 0, 1, 0.2f), L_Quaternion()};
		wave.keys.push_back(bend);
		sway.keys.push_back(turn);
	}
	skeleton.animations = {wave, sway};
	return skeleton;
}

ModelWriters::WeightsDescription LimbWeights()
{
	ModelWriters::WeightsDescription weights;
	// Each range is a first influence and a count: {2, 2} takes influences 2 and 3, whose weights
	// 0.25 and 0.75 add up to 1. {4, 0} is empty and starts at the end of the list.
	weights.ranges = {{0, 1}, {1, 1}, {2, 2}, {4, 0}};
	weights.influences = {{0, 1.0f}, {1, 1.0f}, {0, 0.25f}, {1, 0.75f}};
	weights.pivots = {L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f)};
	return weights;
}

ModelWriters::AnimationGroupDescription SampleAnimationGroup()
{
	using namespace ModelWriters;
	AnimationGroupDescription group;
	group.identifier = 7;
	group.flags = L_AnimationGroup::FlagLooping | L_AnimationGroup::FlagRandomVariant;
	AnimationDescription walk;
	walk.weight = 3;
	walk.skeletonAnimation = 0;
	walk.partAnimations = {2, -1};
	walk.events = {4, 9};
	walk.auxiliary = {0xA5A5A5A5u};
	walk.masks[L_Animation::MaskA] = {true};
	walk.masks[L_Animation::MaskAttachments] = {true, false};
	walk.masks[L_Animation::MaskEffects] = {false, true, true};
	walk.masks[L_Animation::MaskCloth] = {true};

	L_PartKey part;
	part.setFlag = 1;
	part.colourFlag = 1;
	part.value = 200;
	part.colours.colourFlags[2][1] = 1;
	part.colours.valueFlag = 1;
	part.colours.colours[2] = L_Color(0x80FF2010u);
	part.colours.value = 0.5f;
	// A track is its times and then as many keys. Each table has one track per entry, here two as
	// in partAnimations, and a track may be empty; the tables below match the lengths of their
	// masks in the same way.
	walk.parts = {{{0.0f, 1.0f}, {L_PartKey(), part}}, {}};
	L_MaskKey mask;
	mask.flag = 1;
	mask.value = 3;
	walk.maskA = {{{0.0f}, {mask}}};
	L_AttachmentKey attachment;
	attachment.setFlag = 1;
	attachment.phaseFlag = 1;
	attachment.reverse = 1;
	attachment.value = 17;
	attachment.colours.colours[4] = L_Color(0xFF00FF00u);
	walk.attachments = {{{0.0f, 0.5f, 1.0f}, {attachment, L_AttachmentKey(), attachment}}, {}};
	L_EffectKey effect;
	effect.colourFlag = 1;
	effect.colours.colourFlags[1][0] = 1;
	effect.colours.colours[1] = L_Color(0x40102030u);
	effect.colours.value = 2.5f;
	walk.effects = {{}, {{0.0f, 1.0f}, {effect, effect}}, {}};
	walk.cloth = {{{0.25f}, {part}}};
	L_ValueKey value;
	value.value = 12;
	value.flag = 1;
	walk.valueTrack = {{0.0f, 1.0f}, {value, L_ValueKey()}};
	L_SlotKey slot;
	slot.flagsA[0] = 1;
	slot.values[0] = 5;
	slot.values[15] = 99;
	slot.flagsB[15] = 1;
	walk.slotTrack = {{0.5f}, {slot}};

	// The copy must come after all of walk's tables are filled, since limp changes only the fields
	// below.
	AnimationDescription limp = walk;
	limp.weight = 5;
	limp.skeletonAnimation = 1;
	limp.tablePresent[2] = false;
	limp.slotTrack = {};
	group.variants = {walk, limp};
	return group;
}
}
