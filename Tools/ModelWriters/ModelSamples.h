// The sample skeletons, weights, animation groups, meshes and model definitions of the tests,
// the benchmarks and the sample content: a two-bone limb and a chain of bones, each with
// looping animations; a cube, the limb's skin, a waving flag and a walkable deck; a definition
// with every record kind.
#pragma once

#include "DefinitionWriters.h"
#include "MeshWriters.h"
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

// A closed unit cube about the origin: 12 triangles over 8 positions and 24 vertices (each face
// its own normal and four texture values), casting shadows, with adjacency.
ModelWriters::MeshDescription ClosedCube();

// The limb's skin (skinned): four positions, one per range of LimbWeights, two units tall, as
// a two-sided diamond.
ModelWriters::MeshDescription SkinnedLimb();

// A 3 x 2 flag (animated): "Wave" keys its positions at three keys, interpolated; "Fade" keys
// its one diffuse colour from its own key 0.
ModelWriters::MeshDescription WavingFlag();

// A walkable deck of two quads at height 1 whose last triangle is a segment face (flag bit 2):
// a walkable surface makes it a segment, not a triangle.
constexpr uint32_t DeckSegmentFace = 2;
ModelWriters::MeshDescription WalkableDeck();

// A flat grid of columns x rows quads (two triangles each) with one normal, a texture set and
// adjacency: the benchmark's meshes.
ModelWriters::MeshDescription QuadGrid(uint32_t columns, uint32_t rows);

// A closed, shadow-casting torus of columns x rows quads (at least 3 each way) in a random
// order drawn from seed: every corner its own vertex over the shared positions, the triangles
// shuffled, their corners turned and some windings flipped, and duplicates copies of random
// triangles added, so that some edges join more than two triangles.
ModelWriters::MeshDescription RandomClosedMesh(uint32_t seed, uint32_t columns, uint32_t rows, uint32_t duplicates);

// A definition with every record kind, valid at the version: below 1.3 its cloth names no bone
// list, below 1.4 no rigid-body set.
ModelWriters::ModelDefinitionDescription SampleDefinition(float version);
// The sample definition with references to entries it does not hold: a variant of its first
// part, an event of its group's variants, a group of the group map and the cloth's bone list.
ModelWriters::ModelDefinitionDescription DanglingDefinition(float version);

// A resource list by archive index: variant v uses entries[variantMap[v]].
ModelWriters::ResourceListDescription IndexList(std::vector<uint32_t> variantMap, std::vector<uint32_t> entries);

// An attachment point: a box height tall standing on the model's origin, or on the bone when
// bone is not -1.
L_AttachmentPoint AttachmentBox(float height, int32_t bone);

// A rotation of radians about a unit axis, computed with the run-time library.
L_Quaternion AxisRotation(float ax, float ay, float az, float radians);
}
