// Writer of "0LMD" model definition files of versions 1.0 to 1.7 with every record kind, and
// the description of a loaded definition. The writer stores only what the version carries (no
// material lists in 1.0, no trailer up to 1.1, bone lists from 1.3, rigid bodies from 1.4,
// vectors from 1.5, slot values from 1.6) and writes a count of what it stores, so a written
// file read back and written again gives the same bytes. Record versions come from the
// description; a described definition takes the newest, with 16 texture flags, 16 default
// textures and 16 slot values.
#pragma once

#include "ByteWriter.h"
#include "L_AnimationEvent.h"
#include "L_ModelDefinitionRecords.h"
#include "ModelWriters.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class L_AnimationGroup;
class L_ModelDefinition;

namespace ModelWriters
{
// An archive index or a name, as the owner's flag says.
struct ReferenceDescription
{
	uint32_t index = 0;
	std::string name;
};

struct ResourceListDescription
{
	bool byIndex = true;
	std::vector<uint32_t> variantMap; // entry per variant, 0xFFFFFFFF none
	std::vector<ReferenceDescription> entries;
	uint32_t values[2] = {};
};

struct PartDescription
{
	ResourceListDescription meshes;
	std::vector<ReferenceDescription> weights; // one per mesh entry
};

struct TextureEntryDescription
{
	ResourceListDescription textures;
	uint32_t version = 101; // 100 stores no flags
	std::vector<uint8_t> flags = std::vector<uint8_t>(16, 0);
};

struct ModelReferenceDescription
{
	uint32_t version = 106; // 105 stores no rotation and offset
	bool byIndex = true;
	ReferenceDescription resource;
	int32_t attachMode = 0;
	int32_t bone = -1;
	uint8_t flag = 0;
	std::vector<bool> variantMask;
	uint32_t values[2] = {};
	L_Quaternion rotation;
	L_Vector offset{0.0f, 0.0f, 0.0f, 1.0f};
};

struct AttachmentDescription
{
	ModelReferenceDescription reference;
	uint32_t version = 101; // 100 stores no shares-skeleton flag
	int32_t childAttachMode = -1;
	int32_t childBone = -1;
	int32_t defaultAnimation = -1;
	bool independent = false;
	uint8_t childFlag = 0;
	bool sharesSkeleton = false;
};

struct ClothAttachmentDescription
{
	ModelReferenceDescription reference; // its bone is the bone list
	uint32_t version = 101; // 100 stores no rigid-body set
	int32_t rigidBodySet = -1;
};

struct IndexSetDescription
{
	float version = 1.1f; // 1.0 stores no name and values
	bool nested = false; // bone lists: a 2.0 word before the set
	std::vector<uint32_t> indices;
	std::string name;
	uint32_t values[2] = {};
};

struct RigidBodyDescription
{
	L_Vector offset{0.0f, 0.0f, 0.0f, 1.0f};
	L_Quaternion rotation;
	int32_t kind = -1;
	std::string name;
	int32_t attachMode = -1;
	int32_t bone = -1;
	Bytes shape; // the shape's record (WriteRigidBodyShape), for kinds other than -1
};

struct ModelDefinitionDescription
{
	int32_t animationSetIdentifier = -1;
	bool referencesByIndex = true;
	bool secondFlag = false;
	uint32_t discardedWord = 0; // below 1.7
	std::vector<ReferenceDescription> skeletons;
	std::vector<IndexSetDescription> boneLists;
	std::vector<std::array<float, 4>> vectors;
	std::vector<PartDescription> parts;
	std::vector<ResourceListDescription> materialLists;
	std::vector<TextureEntryDescription> textures;
	std::vector<ResourceListDescription> secondLists;
	uint32_t groupRecordVersion = 2;
	std::vector<AnimationGroupDescription> groups;
	std::vector<int32_t> groupMap; // written only with groups
	std::vector<AttachmentDescription> attachments;
	std::vector<ModelReferenceDescription> effects;
	std::vector<ClothAttachmentDescription> cloths;
	std::vector<std::vector<L_AttachmentPoint>> attachmentPoints; // alternatives per point
	std::vector<RigidBodyDescription> rigidBodies;
	std::vector<IndexSetDescription> rigidBodySets;
	std::vector<std::array<uint32_t, 2>> pairs;
	uint32_t eventRecordVersion = 1; // any is read
	std::vector<L_AnimationEvent> events;
	Bytes eventData;
	std::vector<uint8_t> partVisibility; // one per part; missing ones 0
	int32_t defaultMaterialList = -1;
	std::vector<int32_t> defaultTextures = std::vector<int32_t>(16, -1);
	int32_t trailerValue = -1;
	std::vector<uint32_t> slotValues = std::vector<uint32_t>(16, 0);
};

Bytes WriteModelDefinition(const ModelDefinitionDescription& definition, float version);
ModelDefinitionDescription DescribeModelDefinition(const L_ModelDefinition& definition);
// A group as its record version 2 stores it, every table present.
AnimationGroupDescription DescribeAnimationGroup(const L_AnimationGroup& group);
}
