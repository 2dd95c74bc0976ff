// A model's bone hierarchy: each bone's bind data and parent, and the skeleton's animations
// with their per-bone keys. Loaded once from a "0LSK" file and shared, unchanged, by every
// skeleton instance that uses it. Every bone comes after its parent, so a walk in bone order
// always meets a parent before its children.
#pragma once

#include "L_BoneDefinition.h"
#include "L_Quaternion.h"
#include "L_SkeletonAnimation.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class L_ArchiveStreamSource;
class L_File;
class L_String;

class L_SkeletonDefinition
{
public:
	static constexpr char FileTag[] = "0LSK";
	// Files below this version carry a dropped table before the bind data.
	static constexpr float VersionWithoutDroppedTable = 1.1f;
	// Files below this version store further root bones' keys relative to the first bone.
	static constexpr float VersionWithModelSpaceRoots = 2.0f;

	// Life cycle. Load reads from an open file; on false the skeleton keeps what was read.
	// The file entry points open, load and close, and empty the skeleton on failure.
	bool Load(L_File& file);
	bool LoadFromFile(const L_String& path);
	bool LoadFromArchive(L_ArchiveStreamSource* archive, uint32_t entry);
	void Free() { *this = L_SkeletonDefinition(); }

	// Queries.
	uint32_t GetBoneCount() const { return uint32_t(m_bones.size()); }
	uint32_t GetRootBoneCount() const { return m_rootBoneCount; }
	uint32_t GetAnimationCount() const { return uint32_t(m_animations.size()); }
	uint32_t GetMaximumDepth() const { return m_maximumDepth; }
	const L_BoneDefinition& GetBone(uint32_t bone) const { return m_bones[bone]; }
	const L_Vector& GetBindPosition(uint32_t bone) const { return m_bindPositions[bone]; }
	const L_Vector& GetBoneVector(uint32_t bone) const { return m_boneVectors[bone]; }
	const L_Quaternion& GetBoneRotation(uint32_t bone) const { return m_boneRotations[bone]; }
	uint32_t GetDepth(uint32_t bone) const { return m_depths[bone]; }
	// Null for an index outside the list.
	const L_SkeletonAnimation* GetAnimation(int32_t index) const
	{
		return index >= 0 && uint32_t(index) < m_animations.size() ? &m_animations[uint32_t(index)] : nullptr;
	}

private:
	bool ReadBones(L_File& file, uint32_t boneCount);

	uint32_t m_rootBoneCount = 0; // bones without a parent
	uint32_t m_maximumDepth = 0; // the most ancestors of any bone
	std::vector<L_Vector> m_bindPositions; // relative to the parent, used where no position keys
	std::vector<L_Vector> m_boneVectors; // read and kept
	std::vector<L_Quaternion> m_boneRotations; // given to things attached at the bone
	std::vector<L_BoneDefinition> m_bones;
	std::vector<uint32_t> m_depths;
	std::vector<L_SkeletonAnimation> m_animations;
};
