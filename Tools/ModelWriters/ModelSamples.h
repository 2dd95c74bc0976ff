// The sample skeletons, weights and animation groups of the tests, the benchmarks and the
// sample content: a two-bone limb and a chain of bones, each with looping animations.
#pragma once

#include "ModelWriters.h"

namespace ModelSamples
{
// A root that strides along +y and turns about +z over a pass, with a limb one unit above it
// that swings about +x and back. Animation 0 "Stride" (1 s) moves both; animation 1 "Rest"
// (0.5 s) has keys only for the limb.
ModelWriters::SkeletonDescription TwoBoneLimb();

// boneCount bones, each the child of the one before and half a unit above it; animation 0
// "Wave" (2 s) bends every bone about +x and carries the root along +y, animation 1 "Sway"
// (1 s) turns every bone about +z.
ModelWriters::SkeletonDescription BoneChain(uint32_t boneCount);

// Weights for the limb: positions on the root, on the limb and blended between the two.
ModelWriters::WeightsDescription LimbWeights();

// A group of two variants with keys of every kind in every table (record version 2), or the
// same counts and masks without keys (version 1).
ModelWriters::AnimationGroupDescription SampleAnimationGroup();

// A rotation of radians about a unit axis, computed with the run-time library.
L_Quaternion AxisRotation(float ax, float ay, float az, float radians);
}
