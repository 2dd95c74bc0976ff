/*
 * Builds in memory a model definition with at least one record of each kind the writer stores, and
 * a second one whose indices point past the ends of their tables. Records refer to one another by
 * position, so reordering a list also changes what the records naming its entries mean. The result
 * is plain data that WriteModelDefinition turns into bytes, and it should be written with the same
 * version that was passed in here.
 */
#include "ClothWriters.h"
#include "L_ModelDefinition.h"
#include "L_RigidBodySphere.h"
#include "ModelSamples.h"

namespace ModelSamples
{
using namespace ModelWriters;

// byIndex keeps its default of true, so the empty names never reach the file.
ResourceListDescription IndexList(std::vector<uint32_t> variantMap, std::vector<uint32_t> entries)
{
	ResourceListDescription list;
	list.variantMap = std::move(variantMap);
	for (uint32_t entry : entries)
		list.entries.push_back({entry, ""});
	return list;
}

// A negative bone gives mode -1 and no bone rotation. Half the height goes into both z values, so
// height 2 gives an extent and a centre of 1.
L_AttachmentPoint AttachmentBox(float height, int32_t bone)
{
	L_AttachmentPoint point;
	point.attachMode = bone >= 0 ? 1 : -1;
	point.bone = bone;
	point.useBoneRotation = bone >= 0;
	point.box.extent = L_Vector(0.5f, 0.5f, height * 0.5f);
	point.box.centre = L_Vector(0.0f, 0.0f, height * 0.5f);
	return point;
}

ModelDefinitionDescription SampleDefinition(float version)
{
	ModelDefinitionDescription d;
	d.animationSetIdentifier = 4;
	// This flag governs the skeleton references alone; resource lists and model references each
	// carry their own.
	d.referencesByIndex = false;
	d.secondFlag = true;
	d.skeletons = {{0, "Limb.skl"}};
	IndexSetDescription pins;
	pins.indices = {0, 1};
	pins.name = "Pins";
	pins.values[1] = 3;
	d.boneLists = {pins};
	d.vectors = {{-1.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.25f, 0.0f, 1.0f}};

	PartDescription body;
	body.meshes = IndexList({0, 1}, {3, 4});
	body.weights = {{5, ""}, {6, ""}};
	PartDescription deck;
	deck.meshes.byIndex = false;
	deck.meshes.variantMap = {0, L_ResourceList::NoEntry};
	deck.meshes.entries = {{0, "Deck.msh"}};
	deck.meshes.values[0] = 7;
	deck.weights = {{0, "Deck.wgt"}};
	d.parts = {body, deck};
	d.materialLists = {IndexList({0, 0}, {11})};
	TextureEntryDescription texture;
	texture.textures = IndexList({0}, {12});
	texture.flags[0] = 1;
	texture.flags[15] = 2;
	d.textures = {texture};
	ResourceListDescription extra;
	extra.byIndex = false;
	extra.variantMap = {0};
	extra.entries = {{0, "Extra"}};
	d.secondLists = {extra};

	AnimationGroupDescription group = SampleAnimationGroup();
	// Events 0 and 1 are positions in d.events, which is filled further down.
	for (AnimationDescription& variant : group.variants)
	{
		variant.events = {0, 1};
		for (bool& present : variant.tablePresent)
			present = true;
	}
	d.groups = {group};
	d.groupMap = {0, -1};

	AttachmentDescription child;
	child.reference.resource.index = 20;
	child.reference.attachMode = L_ModelReference::AttachToBone;
	child.reference.bone = 1;
	child.reference.flag = 1;
	child.reference.variantMask = {true, false};
	child.reference.values[0] = 8;
	child.reference.rotation = AxisRotation(0, 0, 1, 0.5f);
	child.reference.offset = L_Vector(0.0f, 0.25f, 1.0f);
	child.childAttachMode = 1;
	child.childBone = 0;
	child.defaultAnimation = 0;
	child.independent = true;
	child.childFlag = 2;
	child.sharesSkeleton = true;
	d.attachments = {child};
	ModelReferenceDescription spark;
	spark.byIndex = false;
	spark.resource.name = "Spark";
	spark.variantMask = {true, true};
	ModelReferenceDescription smoke;
	smoke.resource.index = 2;
	smoke.offset = L_Vector(0.0f, 0.0f, 2.0f);
	d.effects = {smoke, spark};
	ClothAttachmentDescription banner;
	banner.reference.resource.index = 1;
	// Files below 1.3 carry no bone lists and files below 1.4 no rigid-body sets, so at 1.2 both
	// fields are -1 rather than an index into an absent table.
	banner.reference.bone = version >= 1.3f ? 0 : -1;
	banner.rigidBodySet = version >= 1.4f ? 0 : -1;
	d.cloths = {banner};

	// Sized before the named points are assigned by index; points left unassigned stay as empty
	// rows.
	d.attachmentPoints.resize(7);
	d.attachmentPoints[0] = {AttachmentBox(0.5f, 1)};
	d.attachmentPoints[L_ModelDefinition::PreviewPoint] = {AttachmentBox(2.0f, -1), AttachmentBox(3.0f, -1)};
	d.attachmentPoints[L_ModelDefinition::VisibilityPoint] = {AttachmentBox(2.5f, -1)};
	d.attachmentPoints[L_ModelDefinition::FootprintPoint] = {AttachmentBox(0.1f, -1)};

	RigidBodyDescription hip;
	L_RigidBodySphere sphere;
	sphere.radius = 0.4f;
	hip.kind = L_RigidBodyShape::KindSphere;
	hip.name = "Hip";
	hip.attachMode = 1;
	hip.bone = 0;
	hip.offset = L_Vector(0.0f, 0.0f, 0.5f);
	hip.shape = WriteRigidBodyShape(sphere);
	// Keeps kind -1, so no shape record is written for it.
	RigidBodyDescription marker;
	marker.name = "Marker";
	d.rigidBodies = {hip, marker};
	IndexSetDescription bodies;
	bodies.indices = {0, 1};
	bodies.name = "Body";
	d.rigidBodySets = {bodies};
	d.pairs = {{1, 2}};

	L_AnimationEvent step;
	step.identifier = 3;
	step.phase = 0.25f;
	step.dataSize = 8;
	step.flagB = 0;
	// The copy keeps step's flags. Both events share eventData: step takes bytes 0 to 7 and call
	// bytes 8 to 11, which uses up all 12.
	L_AnimationEvent call = step;
	call.identifier = 4;
	call.phase = 0.75f;
	call.dataSize = 4;
	call.dataOffset = 8;
	d.events = {step, call};
	d.eventData = {7, 0, 0, 0, 42, 0, 0, 0, 2, 0, 0, 0};
	d.partVisibility = {1, 0};
	d.defaultMaterialList = 0;
	d.defaultTextures[0] = 0;
	d.trailerValue = 9;
	d.slotValues[1] = 1;
	return d;
}

// Starts from the valid sample and adds indices that are out of range: mesh entry 9 of 2, event 7
// of 2, group 3 of 1 and bone list 5 of 1.
ModelDefinitionDescription DanglingDefinition(float version)
{
	ModelDefinitionDescription d = SampleDefinition(version);
	d.parts[0].meshes.variantMap.push_back(9);
	for (AnimationDescription& variant : d.groups[0].variants)
		variant.events.push_back(7);
	d.groupMap.push_back(3);
	d.cloths[0].reference.bone = 5;
	return d;
}
}
