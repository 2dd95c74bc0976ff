/*
 * Builds model definition descriptions in memory out of the file references in ComposedFiles; no
 * model file is written here. ComposedLimb is the base: the variants, child, banner and
 * missing-skeleton models copy it and replace a few fields, so a change to it reaches them all.
 * ComposedEverything starts from SampleDefinition instead, and ComposedMissingThirdMesh from an
 * empty description. Parts, groups, events and bodies refer to each other by position in their
 * vectors, so reordering one means renumbering its users.
 */
#include "ComposedModels.h"

#include "ClothWriters.h"
#include "L_Animation.h"
#include "L_AnimationGroup.h"
#include "L_ModelDefinition.h"
#include "L_RigidBodyCapsule.h"
#include "ModelSamples.h"

namespace ModelSamples
{
using namespace ModelWriters;

namespace
{
// Bone indices of the limb skeleton, and its two animations.
constexpr int32_t RootBone = 0;
constexpr int32_t LimbBone = 1;
constexpr int32_t StrideAnimation = 0;
constexpr int32_t RestAnimation = 1;

// Fills the place of a mesh that has no weights, so that a part's weights stay in step with its
// mesh entries.
ReferenceDescription NoWeights()
{
	return {NoWeightsEntry, ""};
}

// Each item of variantMap is the position in entries that the variant uses, or NoEntry. The
// byIndex flag comes from files, as does the definition's own, so both name resources the same
// way.
ResourceListDescription List(const ComposedFiles& files, std::vector<uint32_t> variantMap, std::vector<ReferenceDescription> entries)
{
	ResourceListDescription list;
	list.byIndex = files.byIndex;
	list.variantMap = std::move(variantMap);
	list.entries = std::move(entries);
	return list;
}

// A part with a single variant: map item 0 leads to the one mesh, which is paired with the one
// weights entry.
PartDescription Part(const ComposedFiles& files, const ReferenceDescription& mesh, const ReferenceDescription& weights)
{
	PartDescription part;
	part.meshes = List(files, {0}, {mesh});
	part.weights = {weights};
	return part;
}

// One looping or one-shot group of variants with these weights, each playing the skeleton
// animation and firing event 0; masks switches the first item of the masks given on.
AnimationGroupDescription Group(std::vector<uint32_t> weights, uint32_t flags, int32_t skeletonAnimation,
	std::vector<L_Animation::Mask> masks = {})
{
	AnimationGroupDescription group;
	group.flags = flags;
	for (uint32_t weight : weights)
	{
		AnimationDescription variant;
		variant.weight = weight;
		variant.skeletonAnimation = skeletonAnimation;
		// An index into the definition's events, so a definition using these groups needs AddEvent
		// or events of its own.
		variant.events = {0};
		// One bit per mask, for item 0 alone; a definition with a second attachment or cloth would
		// need a longer mask to switch it on.
		for (L_Animation::Mask mask : masks)
			variant.masks[mask] = {true};
		group.variants.push_back(variant);
	}
	return group;
}

// The event all groups fire: slot 0, with no data past the slot.
void AddEvent(ModelDefinitionDescription& d)
{
	L_AnimationEvent event;
	event.phase = ComposedEventPhase;
	// Covers exactly the four zeros of eventData below; the two must change together.
	event.dataSize = 4;
	d.events = {event};
	d.eventData = {0, 0, 0, 0};
}

L_RigidBodyCapsule BodyCapsule()
{
	L_RigidBodyCapsule capsule;
	capsule.radius = 0.3f;
	capsule.squaredRadius = 0.09f;
	capsule.height = 1.0f;
	capsule.halfHeight = 0.5f;
	return capsule;
}
}

ModelDefinitionDescription ComposedLimb(const ComposedFiles& files)
{
	ModelDefinitionDescription d;
	d.referencesByIndex = files.byIndex;
	d.skeletons = {files.skeleton};
	d.parts = {Part(files, files.limbMesh, files.limbWeights)};
	// One item for each part, so it grows with d.parts.
	d.partVisibility = {1};
	d.materialLists = {List(files, {0}, {files.material})};
	d.defaultMaterialList = 0;
	d.groups = {Group({1}, L_AnimationGroup::FlagLooping, StrideAnimation), Group({1}, 0, RestAnimation)};
	d.groupMap = {0, 1};
	AddEvent(d);
	return d;
}

ModelDefinitionDescription ComposedVariants(const ComposedFiles& files)
{
	ModelDefinitionDescription d = ComposedLimb(files);
	// The middle group's variants weigh 3 and 5 of a total of 8. The last group plays the stride
	// without the looping flag, in place of the base's rest animation.
	d.groups = {Group({1}, L_AnimationGroup::FlagLooping, StrideAnimation),
		Group({3, 5}, L_AnimationGroup::FlagLooping | L_AnimationGroup::FlagRandomVariant, StrideAnimation),
		Group({1}, 0, StrideAnimation)};
	// Replacing the groups means replacing the map as well, since the base maps only two.
	// WeightedGroup has to be 1, the position of the weighted group above.
	d.groupMap = {0, WeightedGroup, 2};
	return d;
}

ModelDefinitionDescription ComposedWithChild(const ComposedFiles& files, const ReferenceDescription& child)
{
	ModelDefinitionDescription d = ComposedLimb(files);
	// Only group 0 carries the attachment mask; group 1 keeps the base's variant without one.
	d.groups[0] = Group({1}, L_AnimationGroup::FlagLooping, StrideAnimation, {L_Animation::MaskAttachments});
	AttachmentDescription attachment;
	attachment.reference.byIndex = files.byIndex;
	attachment.reference.resource = child;
	attachment.reference.attachMode = L_ModelReference::AttachToBone;
	attachment.reference.bone = LimbBone;
	attachment.reference.variantMask = {true};
	attachment.reference.offset = L_Vector(0.0f, 0.0f, 0.5f);
	d.attachments = {attachment};
	return d;
}

// The cloth finds its partners through positions: bone list 0 holds the root and limb bones, and
// rigid body set 0 holds body 0, the capsule on the root bone.
ModelDefinitionDescription ComposedBanner(const ComposedFiles& files)
{
	ModelDefinitionDescription d = ComposedLimb(files);
	d.groups[0] = Group({1}, L_AnimationGroup::FlagLooping, StrideAnimation, {L_Animation::MaskCloth});
	IndexSetDescription pins;
	pins.indices = {uint32_t(RootBone), uint32_t(LimbBone)};
	pins.name = "Pins";
	d.boneLists = {pins};
	RigidBodyDescription body;
	body.kind = L_RigidBodyShape::KindCapsule;
	body.name = "Body";
	body.attachMode = 1;
	body.bone = RootBone;
	// The bytes must be of the shape that kind names, so kind and shape change together.
	body.shape = WriteRigidBodyShape(BodyCapsule());
	d.rigidBodies = {body};
	IndexSetDescription bodies;
	bodies.indices = {0};
	bodies.name = "Body";
	d.rigidBodySets = {bodies};
	ClothAttachmentDescription banner;
	banner.reference.byIndex = files.byIndex;
	banner.reference.resource = files.banner;
	banner.reference.bone = 0; // the bone list
	banner.reference.variantMask = {true};
	banner.rigidBodySet = 0;
	d.cloths = {banner};
	return d;
}

// Fields not set here, such as the groups and part visibility, stay as the sample has them. The
// writes to element 0 need a sample with at least one texture list, attachment, cloth and rigid
// body.
ModelDefinitionDescription ComposedEverything(const ComposedFiles& files, const ReferenceDescription& child)
{
	ModelDefinitionDescription d = SampleDefinition(L_ModelDefinition::NewestVersion);
	d.referencesByIndex = files.byIndex;
	d.skeletons = {files.skeleton};
	PartDescription body;
	// Variant 0 shows the limb and variant 1 the cube, whose place in the weights is held by
	// NoWeights.
	body.meshes = List(files, {0, 1}, {files.limbMesh, files.cubeMesh});
	body.weights = {files.limbWeights, NoWeights()};
	PartDescription walkway;
	// The deck exists in variant 0 only; variant 1 has no mesh for this part.
	walkway.meshes = List(files, {0, L_ResourceList::NoEntry}, {files.deckMesh});
	walkway.weights = {NoWeights()};
	d.parts = {body, walkway};
	// Both variants share the single material entry.
	d.materialLists = {List(files, {0, 0}, {files.material})};
	d.textures[0].textures = List(files, {0}, {files.texture});
	// Emptied rather than pointed at files, so none of the sample's own references remain in these
	// lists; the same goes for the effects below.
	d.secondLists.clear();
	d.attachments[0].reference.byIndex = files.byIndex;
	d.attachments[0].reference.resource = child;
	d.effects.clear();
	d.cloths[0].reference.byIndex = files.byIndex;
	d.cloths[0].reference.resource = files.banner;
	d.rigidBodies[0].kind = L_RigidBodyShape::KindCapsule;
	d.rigidBodies[0].name = "Body";
	d.rigidBodies[0].shape = WriteRigidBodyShape(BodyCapsule());
	return d;
}

// Differs from the limb in the skeleton reference alone, so a load that ends differently does so
// because of it.
ModelDefinitionDescription ComposedMissingSkeleton(const ComposedFiles& files, const ReferenceDescription& missing)
{
	ModelDefinitionDescription d = ComposedLimb(files);
	d.skeletons = {missing};
	return d;
}

// Two parts with the cube come before the missing mesh at index 2. No skeleton or animation group
// is set, so no part names weights.
ModelDefinitionDescription ComposedMissingThirdMesh(const ComposedFiles& files, const ReferenceDescription& missing)
{
	ModelDefinitionDescription d;
	d.referencesByIndex = files.byIndex;
	d.parts = {Part(files, files.cubeMesh, NoWeights()), Part(files, files.cubeMesh, NoWeights()), Part(files, missing, NoWeights())};
	d.partVisibility = {1, 1, 1};
	return d;
}

// Built exactly like ComposedWithChild; what differs is the file the caller's reference leads to.
ModelDefinitionDescription ComposedFailingChild(const ComposedFiles& files, const ReferenceDescription& failingChild)
{
	return ComposedWithChild(files, failingChild);
}
}
