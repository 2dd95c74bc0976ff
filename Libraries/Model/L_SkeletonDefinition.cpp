/*
 * Fills a skeleton from an open file in stored order: header, counts, an older table that is
 * skipped, bind arrays, bone records, then the animations. The counts are weighed against the
 * bytes left before the arrays are sized by them. The path and archive entry points run the same
 * Load and empty the skeleton when it fails.
 */
#include "L_SkeletonDefinition.h"

#include "L_DataHeader.h"
#include "L_File.h"

namespace
{
// Bind position, bone vector and bone rotation, and the smallest bone record (an empty name,
// flags, parent and two words).
constexpr uint64_t MinimumBoneFileBytes = 3 * 16 + 5 + 4 * 4;
// An empty name and the duration.
constexpr uint64_t MinimumAnimationFileBytes = 5 + 4;

bool EnoughRemains(L_File& file, uint64_t bytes)
{
	uint64_t remaining = 0;
	return file.GetRemaining(remaining) && bytes <= remaining;
}

// Elements are read as raw bytes, so T's layout in memory has to match the file's.
template <typename T>
bool ReadArray(L_File& file, std::vector<T>& values, uint32_t count)
{
	values.resize(count);
	return file.Read(values.data(), sizeof(T), count);
}
}

bool L_SkeletonDefinition::ReadBones(L_File& file, uint32_t boneCount)
{
	m_bones.resize(boneCount);
	m_depths.assign(boneCount, 0);
	for (uint32_t i = 0; i < boneCount; ++i)
	{
		L_BoneDefinition& bone = m_bones[i];
		if (!bone.name.Read(file) || !file.ReadU32(bone.flags) || !file.Read(&bone.parent, sizeof(int32_t), 1) || !file.Read(bone.reserved, sizeof(uint32_t), 2))
			return false;
		// A parent must come earlier: anything else could make a cycle, and the pose walk
		// relies on meeting every parent first.
		if (bone.parent == -1)
			++m_rootBoneCount;
		else if (bone.parent < 0 || uint32_t(bone.parent) >= i)
			return false;
		else
			m_depths[i] = m_depths[uint32_t(bone.parent)] + 1;
		// A root keeps depth 0 from the assign above. In a chain of bones 0, 1, 2 the depths are
		// 0, 1, 2 and the maximum is 2.
		if (m_depths[i] > m_maximumDepth)
			m_maximumDepth = m_depths[i];
	}
	return true;
}

bool L_SkeletonDefinition::Load(L_File& file)
{
	// ReadBones only raises the root count and maximum depth, so both must start again from zero.
	Free();
	L_DataHeader header;
	if (!ReadDataHeader(file, header) || !CheckDataHeader(header, FileTag))
		return false;
	const bool withDroppedTable = header.version < VersionWithoutDroppedTable;
	uint32_t boneCount = 0, droppedCount = 0, animationCount = 0;
	if (!file.ReadU32(boneCount) || boneCount == 0)
		return false;
	if (withDroppedTable && !file.ReadU32(droppedCount))
		return false;
	if (!file.ReadU32(animationCount))
		return false;
	if (withDroppedTable)
	{
		uint32_t reserved = 0;
		if (!file.ReadU32(reserved) || reserved != 0 || !file.Skip(int64_t(droppedCount) * 4))
			return false;
	}
	// Each animation holds at least a key record for every bone. Two bones with no animations need
	// 2 * (48 + 5 + 16) = 138 bytes.
	const uint64_t animationBytes = MinimumAnimationFileBytes + uint64_t(boneCount) * L_BoneKeys::MinimumFileBytes;
	if (!EnoughRemains(file, uint64_t(boneCount) * MinimumBoneFileBytes + uint64_t(animationCount) * animationBytes))
		return false;
	if (!ReadArray(file, m_bindPositions, boneCount) || !ReadArray(file, m_boneVectors, boneCount) || !ReadArray(file, m_boneRotations, boneCount) || !ReadBones(file, boneCount))
		return false;

	std::vector<uint32_t> furtherRoots;
	if (header.version < VersionWithModelSpaceRoots)
	{
		// Bone 0 is left out because it is the one the further roots are relative to. For newer
		// files the list stays empty.
		for (uint32_t i = 1; i < boneCount; ++i)
		{
			if (m_bones[i].parent == -1)
				furtherRoots.push_back(i);
		}
	}
	m_animations.resize(animationCount);
	for (L_SkeletonAnimation& animation : m_animations)
	{
		if (!animation.Read(file, boneCount))
			return false;
		animation.ComposeRootKeys(furtherRoots);
		animation.ComputeLoopDeltas();
	}
	return true;
}

bool L_SkeletonDefinition::LoadFromFile(const L_String& path)
{
	Free();
	L_File file;
	const bool loaded = file.Open(path) && Load(file);
	file.Close();
	if (!loaded)
		Free();
	return loaded;
}

bool L_SkeletonDefinition::LoadFromArchive(L_ArchiveStreamSource* archive, uint32_t entry)
{
	Free();
	L_File file;
	const bool loaded = archive != nullptr && file.OpenArchiveEntry(archive, entry) && Load(file);
	file.Close();
	if (!loaded)
		Free();
	return loaded;
}
