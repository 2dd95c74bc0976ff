// The records a model definition is made of: resource lists (meshes, weights, materials,
// textures per variant), references to child models, effects and cloths, index sets, rigid
// bodies, attachment points and the two kept-only records. Plain data, each with the reader of
// its file form; a reader fails on a short read, a record version it does not accept or a count
// the rest of the file cannot hold, and leaves its owner to reset what was read.
#pragma once

#include "L_BitArray.h"
#include "L_FixedString.h"
#include "L_OrientedBox.h"
#include "L_Quaternion.h"
#include "L_RigidBodyShape.h"
#include "L_Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class L_File;

// A resource named by archive index or by file name, as its record's flag says.
struct L_ResourceReference
{
	uint32_t index = 0;
	L_PathString name;
};

// Variant v uses entry variantMap[v] (NoEntry: none for that variant).
struct L_ResourceList
{
	static constexpr uint32_t FileVersion = 102;
	static constexpr uint32_t NoEntry = 0xFFFFFFFFu;
	static constexpr uint64_t MinimumFileBytes = 4 + 1 + 4 + 4 + 8;

	bool Read(L_File& file);
	uint32_t GetEntryCount() const { return uint32_t(entries.size()); }
	// The entry of the variant, null when the variant has none.
	const L_ResourceReference* GetEntry(uint32_t variant) const;

	bool byIndex = false;
	std::vector<uint32_t> variantMap;
	std::vector<L_ResourceReference> entries;
	uint32_t values[2] = {}; // read and kept
};

// A mesh part: its meshes per variant and one weights reference per mesh entry.
struct L_ModelPart
{
	static constexpr uint32_t FileVersion = 100;
	static constexpr uint64_t MinimumFileBytes = L_ResourceList::MinimumFileBytes + 4;

	bool Read(L_File& file);

	L_ResourceList meshes;
	std::vector<L_ResourceReference> weights;
};

struct L_TextureEntry
{
	static constexpr uint32_t FlagCount = 16;
	static constexpr uint64_t MinimumFileBytes = L_ResourceList::MinimumFileBytes + 4;

	bool Read(L_File& file); // record 100 or 101 (which adds the flags)

	L_ResourceList textures;
	uint8_t flags[FlagCount] = {};
};

// The common part of child models, effects and cloths on a model.
struct L_ModelReference
{
	static constexpr uint32_t OldestVersion = 105;
	static constexpr uint32_t NewestVersion = 106; // adds the local rotation and offset
	// Version, flag, index, attach mode, bone, flag, an empty mask and the two values.
	static constexpr uint64_t MinimumFileBytes = 4 + 1 + 4 + 4 + 4 + 1 + 8 + 8;

	enum AttachMode : int32_t
	{
		AttachToModel = 0,
		AttachToBone = 1
	};

	bool Read(L_File& file);

	bool byIndex = false;
	L_ResourceReference resource;
	int32_t attachMode = AttachToModel;
	int32_t bone = -1;
	uint8_t flag = 0;
	L_BitArray variantMask;
	uint32_t values[2] = {}; // read and kept
	L_Quaternion rotation;
	L_Vector offset{0.0f, 0.0f, 0.0f, 1.0f};
};

// A child model: the reference's attach mode and bone give the point on the parent.
struct L_AttachmentDefinition : L_ModelReference
{
	static constexpr uint64_t MinimumFileBytes = L_ModelReference::MinimumFileBytes + 4 + 3 * 4 + 2;

	bool Read(L_File& file); // the reference, then record 100 or 101 (which adds shares skeleton)

	int32_t childAttachMode = -1; // 1: the child's own bone below sits at the point
	int32_t childBone = -1;
	int32_t defaultAnimation = -1;
	bool independent = false; // does not follow the parent's animation changes
	uint8_t childFlag = 0;
	bool sharesSkeleton = false;
};

struct L_EffectAttachmentDefinition : L_ModelReference
{
	static constexpr uint32_t FileVersion = 100;
	static constexpr uint64_t MinimumFileBytes = L_ModelReference::MinimumFileBytes + 4;

	bool Read(L_File& file);
};

// A cloth: the reference's bone index selects the bone list that pins it (-1 none).
struct L_ClothAttachmentDefinition : L_ModelReference
{
	static constexpr uint64_t MinimumFileBytes = L_ModelReference::MinimumFileBytes + 4;

	bool Read(L_File& file); // the reference, then record 100 or 101 (which adds the set)

	int32_t rigidBodySet = -1; // the rigid bodies it collides with
};

// Bone lists (bone indices) and rigid-body sets (indices into the rigid bodies).
struct L_IndexSet
{
	static constexpr float OldestVersion = 1.0f;
	static constexpr float NewestVersion = 1.1f; // adds the name and the two values
	static constexpr uint64_t MinimumFileBytes = 4 + 4;

	bool Read(L_File& file); // from its version
	bool ReadAfterVersion(L_File& file, float version);
	// A bone list record: an index set, or from 2.0 a version word before one.
	bool ReadBoneList(L_File& file);

	std::vector<uint32_t> indices;
	L_FixedString<31> name;
	uint32_t values[2] = {}; // read and kept
};

struct L_RigidBodyDefinition
{
	static constexpr float FileVersion = 1.0f;
	static constexpr uint64_t MinimumFileBytes = 4 + 4 + 5 + 16 + 16 + 4 + 4;

	// Kinds sphere, box, cylinder and capsule carry their shape; -1 carries none; any other
	// kind fails.
	bool Read(L_File& file);

	L_Vector offset{0.0f, 0.0f, 0.0f, 1.0f};
	L_Quaternion rotation;
	int32_t kind = -1;
	L_FixedString<31> name;
	int32_t attachMode = -1; // 1: follows the bone
	int32_t bone = -1;
	std::unique_ptr<L_RigidBodyShape> shape; // of the kind; none for -1
};

// A box on the model, in model space or on a bone: the editor's placement boxes and the
// preview's height.
struct L_AttachmentPoint
{
	static constexpr uint32_t FileVersion = 101;
	static constexpr uint64_t FileBytes = 4 + 4 + 4 + 1 + 48;

	bool Read(L_File& file);

	int32_t attachMode = -1; // 1: follows the bone
	int32_t bone = -1;
	bool useBoneRotation = false;
	L_OrientedBox box;
};

// Kept as read; nothing consults them yet.
struct L_ModelVector
{
	static constexpr float FileVersion = 1.0f;
	static constexpr uint64_t FileBytes = 4 + 16;

	bool Read(L_File& file);

	float values[4] = {-1.0f, 0.0f, 0.0f, 1.0f};
};

struct L_ModelPair
{
	static constexpr uint32_t FileVersion = 100;
	static constexpr uint64_t FileBytes = 12;

	bool Read(L_File& file);

	uint32_t values[2] = {};
};

// The u32 archive index or the name of a reference.
bool ReadResourceReference(L_File& file, bool byIndex, L_ResourceReference& reference);
// count references, checked against the file first.
bool ReadResourceReferences(L_File& file, bool byIndex, uint32_t count, std::vector<L_ResourceReference>& references);
