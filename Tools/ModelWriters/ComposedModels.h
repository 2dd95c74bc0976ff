// Composed model definitions for the model instance's tests and the sample content: a skinned
// limb, weighted variants firing events, a child on a bone, a banner pinned to bones with a
// capsule body, everything at once, and the definitions whose set-up must fail. They refer to
// their files by archive entry or by file name, as the caller's ComposedFiles says.
#pragma once

#include "DefinitionWriters.h"

namespace ModelSamples
{
// The files a composed model names: the limb's skeleton (TwoBoneLimb), its skin (SkinnedLimb)
// and weights (LimbWeights), the cube, the deck, the banner's cloth, a material and a texture.
// By index each reference's index is used, else its name.
struct ComposedFiles
{
	bool byIndex = true;
	ModelWriters::ReferenceDescription skeleton, limbMesh, limbWeights, cubeMesh, deckMesh, banner, material, texture;
};

// The weights reference of a mesh that is not skinned, by index.
constexpr uint32_t NoWeightsEntry = 0xFFFFFFFFu;

// The event every composed animation fires: identifier 0 at phase 0.5, dispatched to slot 0.
constexpr float ComposedEventPhase = 0.5f;
// The weighted group of ComposedVariants: variant weights 3 and 5.
constexpr int32_t WeightedGroup = 1;

// One part, the limb's skin skinned by its weights over the limb skeleton; group 0 strides
// (looping), group 1 rests (once).
ModelWriters::ModelDefinitionDescription ComposedLimb(const ComposedFiles& files);

// The limb with three groups, each variant striding and firing the event: 0 looping, 1 looping
// with variants of weights 3 and 5 chosen at random, 2 played once.
ModelWriters::ModelDefinitionDescription ComposedVariants(const ComposedFiles& files);

// The limb carrying child on its second bone, following it; its striding group switches the
// child on.
ModelWriters::ModelDefinitionDescription ComposedWithChild(const ComposedFiles& files,
	const ModelWriters::ReferenceDescription& child);

// The limb with the banner pinned by a bone list of both bones, and a capsule rigid body on the
// root in the banner's rigid-body set; its striding group switches the banner on.
ModelWriters::ModelDefinitionDescription ComposedBanner(const ComposedFiles& files);

// Everything at once (the sample content's composed model): the every-record sample definition
// with its references turned to the files: two variants of the limb's skin and the cube, the
// deck, the events, child on a bone, the banner pinned by a bone list and a capsule body. No
// effects: those come with the effects' own content.
ModelWriters::ModelDefinitionDescription ComposedEverything(const ComposedFiles& files,
	const ModelWriters::ReferenceDescription& child);

// Definitions whose set-up fails, or half fails: the limb over a skeleton that does not exist;
// three cube parts of which the third names a mesh that does not exist (the others still draw);
// the limb carrying a child that cannot be set up.
ModelWriters::ModelDefinitionDescription ComposedMissingSkeleton(const ComposedFiles& files,
	const ModelWriters::ReferenceDescription& missing);
ModelWriters::ModelDefinitionDescription ComposedMissingThirdMesh(const ComposedFiles& files,
	const ModelWriters::ReferenceDescription& missing);
ModelWriters::ModelDefinitionDescription ComposedFailingChild(const ComposedFiles& files,
	const ModelWriters::ReferenceDescription& failingChild);
}
