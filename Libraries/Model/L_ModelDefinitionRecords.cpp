/*
 * Reads the records of a model definition field by field in file order, each reader returning
 * false at the first short read, unaccepted version or impossible count. Versions are checked
 * before the fields they govern, and an older version leaves the newer fields at their defaults.
 * The derived attachment records read the common reference first and then a second version of
 * their own. Nothing is rolled back on failure, so a record that failed may be half filled and has
 * to be discarded.
 */
#include "L_ModelDefinitionRecords.h"

#include "L_File.h"
#include "L_ModelFileRead.h"
#include "L_RigidBodyBox.h"
#include "L_RigidBodyCapsule.h"
#include "L_RigidBodyCylinder.h"
#include "L_RigidBodySphere.h"

// ReadValue copies sizeof(T) bytes straight from the file, so padding or another size here would
// shift every field read after the first vector.
static_assert(sizeof(L_Vector) == 16 && sizeof(L_Quaternion) == 16, "vectors and rotations are read in their file form");

namespace
{
// The smallest a reference takes: an index, or an empty string (flag and count).
uint64_t ReferenceBytes(bool byIndex)
{
	return byIndex ? 4 : 5;
}

bool ReadVersion(L_File& file, uint32_t oldest, uint32_t newest, uint32_t& version)
{
	return file.ReadU32(version) && version >= oldest && version <= newest;
}

bool ReadExactVersion(L_File& file, uint32_t expected)
{
	uint32_t version = 0;
	return ReadVersion(file, expected, expected, version);
}

bool ReadExactFloatVersion(L_File& file, float expected)
{
	float version = 0.0f;
	return ReadValue(file, version) && version == expected;
}
}

bool ReadResourceReference(L_File& file, bool byIndex, L_ResourceReference& reference)
{
	return byIndex ? file.ReadU32(reference.index) : ReadFixedName(file, reference.name);
}

bool ReadResourceReferences(L_File& file, bool byIndex, uint32_t count, std::vector<L_ResourceReference>& references)
{
	// Checked before the resize so that a corrupt count cannot cause a huge allocation: with 3999
	// bytes left, 1000 indices are refused because 3999 / 4 gives 999.
	if (!FitsInFile(file, count, ReferenceBytes(byIndex)))
		return false;
	references.resize(count);
	for (L_ResourceReference& reference : references)
	{
		if (!ReadResourceReference(file, byIndex, reference))
			return false;
	}
	return true;
}

bool L_ResourceList::Read(L_File& file)
{
	uint32_t variantCount = 0, entryCount = 0;
	if (!ReadExactVersion(file, FileVersion) || !ReadFlag(file, byIndex) || !file.ReadU32(variantCount) || !file.ReadU32(entryCount))
		return false;
	return ReadMeshArray(file, variantMap, variantCount) && ReadResourceReferences(file, byIndex, entryCount, entries) && file.Read(values, 4, 2);
}

const L_ResourceReference* L_ResourceList::GetEntry(uint32_t variant) const
{
	// The second test also catches NoEntry, which lies past the end of the entries. With a map of
	// {0, NoEntry, 0}, variants 0 and 2 share entry 0, while variants 1 and 3 give null.
	if (variant >= variantMap.size() || variantMap[variant] >= entries.size())
		return nullptr;
	return &entries[variantMap[variant]];
}

bool L_ModelPart::Read(L_File& file)
{
	// The weights have no count or flag of their own: they take both from the mesh list, which
	// therefore has to be read first.
	return meshes.Read(file) && ReadExactVersion(file, FileVersion) && ReadResourceReferences(file, meshes.byIndex, meshes.GetEntryCount(), weights);
}

bool L_TextureEntry::Read(L_File& file)
{
	uint32_t version = 0;
	if (!textures.Read(file) || !ReadVersion(file, 100, 101, version))
		return false;
	uint32_t count = 0;
	// A count of 20 keeps the first 16 flags and still consumes the other 4, so the next record
	// starts at the right byte.
	return version == 100 || (file.ReadU32(count) && ReadKeptValues(file, count, flags, FlagCount));
}

bool L_ModelReference::Read(L_File& file)
{
	uint32_t version = 0;
	if (!ReadVersion(file, OldestVersion, NewestVersion, version) || !ReadFlag(file, byIndex) || !ReadResourceReference(file, byIndex, resource))
		return false;
	if (!ReadValue(file, attachMode) || !ReadValue(file, bone) || !ReadValue(file, flag) || !variantMask.ReadFromFile(file) || !file.Read(values, 4, 2))
		return false;
	// Version 105 ends here and keeps the default rotation and offset.
	return version < NewestVersion || (ReadValue(file, rotation) && ReadValue(file, offset));
}

bool L_AttachmentDefinition::Read(L_File& file)
{
	uint32_t version = 0;
	if (!L_ModelReference::Read(file) || !ReadVersion(file, 100, 101, version))
		return false;
	if (!ReadValue(file, childAttachMode) || !ReadValue(file, childBone) || !ReadValue(file, defaultAnimation) || !ReadFlag(file, independent) || !ReadValue(file, childFlag))
		return false;
	return version == 100 || ReadFlag(file, sharesSkeleton);
}

bool L_EffectAttachmentDefinition::Read(L_File& file)
{
	return L_ModelReference::Read(file) && ReadExactVersion(file, FileVersion);
}

bool L_ClothAttachmentDefinition::Read(L_File& file)
{
	uint32_t version = 0;
	if (!L_ModelReference::Read(file) || !ReadVersion(file, 100, 101, version))
		return false;
	return version == 100 || ReadValue(file, rigidBodySet);
}

bool L_IndexSet::Read(L_File& file)
{
	float version = 0.0f;
	return ReadValue(file, version) && ReadAfterVersion(file, version);
}

bool L_IndexSet::ReadAfterVersion(L_File& file, float version)
{
	uint32_t count = 0;
	if ((version != OldestVersion && version != NewestVersion) || !file.ReadU32(count) || !ReadMeshArray(file, indices, count))
		return false;
	return version == OldestVersion || (ReadFixedName(file, name) && file.Read(values, 4, 2));
}

// The first float is the index set's own version up to 1.1; 2.0 announces a whole index set.
bool L_IndexSet::ReadBoneList(L_File& file)
{
	float version = 0.0f;
	if (!ReadValue(file, version))
		return false;
	// The version word is already consumed, so 1.0 and 1.1 continue after it; 2.0 is followed by a
	// second version, which Read takes. Anything else, such as 1.05 or 1.5, fails.
	if (version <= NewestVersion)
		return ReadAfterVersion(file, version);
	return version == 2.0f && Read(file);
}

bool L_RigidBodyDefinition::Read(L_File& file)
{
	if (!ReadExactFloatVersion(file, FileVersion) || !ReadValue(file, kind) || !ReadFixedName(file, name))
		return false;
	if (!ReadValue(file, offset) || !ReadValue(file, rotation) || !ReadValue(file, attachMode) || !ReadValue(file, bone))
		return false;
	switch (kind)
	{
	// No shape follows in the file, and shape stays null, which users of the record must test for.
	case -1:
		return true;
	case L_RigidBodyShape::KindSphere:
		shape = std::make_unique<L_RigidBodySphere>();
		break;
	case L_RigidBodyShape::KindBox:
		shape = std::make_unique<L_RigidBodyBox>();
		break;
	case L_RigidBodyShape::KindCylinder:
		shape = std::make_unique<L_RigidBodyCylinder>();
		break;
	case L_RigidBodyShape::KindCapsule:
		shape = std::make_unique<L_RigidBodyCapsule>();
		break;
	default:
		return false; // planes and unknown kinds
	}
	return shape->Read(file);
}

bool L_AttachmentPoint::Read(L_File& file)
{
	return ReadExactVersion(file, FileVersion) && ReadValue(file, attachMode) && ReadValue(file, bone) && ReadFlag(file, useBoneRotation) && box.Read(file);
}

bool L_ModelVector::Read(L_File& file)
{
	return ReadExactFloatVersion(file, FileVersion) && file.Read(values, 4, 4);
}

bool L_ModelPair::Read(L_File& file)
{
	return ReadExactVersion(file, FileVersion) && file.Read(values, 4, 2);
}
