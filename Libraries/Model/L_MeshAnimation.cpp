/*
 * Reads one animation record of a mesh and finds the array an attribute uses at a given key.
 * Reading runs strictly in file order: header, key times, animated counts, the animation's own
 * arrays, then one record for each key after the first. The getters return pointers into vectors
 * held here or by the mesh, so they last only as long as those do. Read does not set the
 * animation's owner, which the getters need for the mesh's arrays.
 */
#include "L_MeshAnimation.h"

#include "L_File.h"
#include "L_MeshData.h"
#include "L_ModelFileRead.h"

static_assert(sizeof(L_Vector) == 16, "vectors are read in their file form");

bool L_MeshAnimation::Read(L_File& file, const L_MeshAnimationLayout& layout)
{
	uint32_t keyCount = 0;
	if (!m_name.Read(file) || !file.ReadU32(keyCount) || !file.ReadU32(m_flags) || !file.Read(&m_length, sizeof(float), 1))
		return false;
	// Refusing zero keys also keeps keyCount - 1 below from wrapping to a huge record count.
	if (keyCount == 0 || !ReadMeshArray(file, m_keyTimes, keyCount))
		return false;
	const uint32_t setCount = layout.textureSetCount;
	if (layout.version >= 2.0f)
	{
		// Slots 0 to 3 count positions, normals, diffuse and specular; texture set s uses slot 4 +
		// s, so the 12 slots allow at most 8 sets.
		if (!file.Read(m_animatedCounts, sizeof(uint32_t), 4) || (setCount > 0 && !file.Read(m_animatedCounts + 4, sizeof(uint32_t), setCount)))
			return false;
	}
	else
	{
		for (uint32_t a = 0; a < 12; ++a)
			m_animatedCounts[a] = layout.legacyCounts[a];
	}
	// With 100 mesh positions, a count of 100 passes and 101 fails.
	for (uint32_t a = 0; a < 12; ++a)
	{
		if (m_animatedCounts[a] > layout.valueCounts[a])
			return false;
	}
	const uint32_t* counts = m_animatedCounts;
	// Serves both the own arrays and the key records. A set of 50 values in 2 dimensions reads 100
	// floats; a set with no animated values reads nothing.
	auto readSets = [&](std::vector<float>* sets)
	{
		for (uint32_t s = 0; s < setCount; ++s)
		{
			if (counts[4 + s] > 0 && !ReadMeshArray(file, sets[s], uint64_t(counts[4 + s]) * layout.dimensions[s]))
				return false;
		}
		return true;
	};
	if ((m_flags & OwnPositions) && !ReadMeshArray(file, m_positions, counts[0]))
		return false;
	if ((m_flags & OwnNormals) && !ReadMeshArray(file, m_normals, counts[1]))
		return false;
	if ((m_flags & OwnDiffuse) && !ReadMeshArray(file, m_diffuse, counts[2]))
		return false;
	if ((m_flags & OwnSpecular) && !ReadMeshArray(file, m_specular, counts[3]))
		return false;
	if ((m_flags & OwnTexCoords) && !readSets(m_texCoords))
		return false;
	// The bytes of one key record; keyed attributes of no animated values take none, so a
	// record may be empty.
	uint64_t keyBytes = 0;
	// Ten keyed positions and ten keyed normals make 320 bytes a record; with 5 keys, 4 such
	// records are checked before m_keys is sized.
	keyBytes += (m_flags & KeyedPositions) ? uint64_t(counts[0]) * 16 : 0;
	keyBytes += (m_flags & KeyedNormals) ? uint64_t(counts[1]) * 16 : 0;
	keyBytes += (m_flags & KeyedDiffuse) ? uint64_t(counts[2]) * 4 : 0;
	keyBytes += (m_flags & KeyedSpecular) ? uint64_t(counts[3]) * 4 : 0;
	for (uint32_t s = 0; (m_flags & KeyedTexCoords) && s < setCount; ++s)
		keyBytes += uint64_t(counts[4 + s]) * layout.dimensions[s] * 4;
	if (!FitsInFile(file, keyCount - 1, keyBytes))
		return false;
	m_keys.resize(keyCount - 1);
	for (L_MeshAnimationKey& key : m_keys)
	{
		// This stores the object's address, so after a copy or move of the animation the keys
		// still point at the old one.
		key.owner = this;
		if ((m_flags & KeyedPositions) && !ReadMeshArray(file, key.positions, counts[0]))
			return false;
		if ((m_flags & KeyedNormals) && !ReadMeshArray(file, key.normals, counts[1]))
			return false;
		if ((m_flags & KeyedDiffuse) && !ReadMeshArray(file, key.diffuse, counts[2]))
			return false;
		if ((m_flags & KeyedSpecular) && !ReadMeshArray(file, key.specular, counts[3]))
			return false;
		if ((m_flags & KeyedTexCoords) && !readSets(key.texCoords))
			return false;
	}
	return true;
}

template <typename T>
const T* L_MeshAnimation::KeyArray(uint32_t key, uint32_t keyedBit, uint32_t ownBit, const std::vector<T> L_MeshAnimationKey::*member, const std::vector<T>& own, const std::vector<T>& mesh) const
{
	if (key >= GetKeyCount())
		return nullptr;
	// Key 0 has no record, so key 3 is found at m_keys[2]. Binding a reference matters: data() of
	// a copied vector would dangle on return.
	const std::vector<T>& values = (m_flags & keyedBit) && key > 0 ? m_keys[key - 1].*member : (m_flags & ownBit) ? own
																												  : mesh;
	return values.data();
}

const L_Vector* L_MeshAnimation::GetPositions(uint32_t key) const
{
	// The mesh's array is fetched as an argument even when a key record is chosen, so owner must
	// be set before this call.
	return KeyArray(key, KeyedPositions, OwnPositions, &L_MeshAnimationKey::positions, m_positions, owner->GetPositions());
}

const L_Vector* L_MeshAnimation::GetNormals(uint32_t key) const
{
	return KeyArray(key, KeyedNormals, OwnNormals, &L_MeshAnimationKey::normals, m_normals, owner->GetNormals());
}

const uint32_t* L_MeshAnimation::GetDiffuse(uint32_t key) const
{
	return KeyArray(key, KeyedDiffuse, OwnDiffuse, &L_MeshAnimationKey::diffuse, m_diffuse, owner->GetDiffuse());
}

const uint32_t* L_MeshAnimation::GetSpecular(uint32_t key) const
{
	return KeyArray(key, KeyedSpecular, OwnSpecular, &L_MeshAnimationKey::specular, m_specular, owner->GetSpecular());
}

const float* L_MeshAnimation::GetTexCoords(uint32_t key, uint32_t set) const
{
	if (key >= GetKeyCount() || set >= 8)
		return nullptr;
	// Handled apart from KeyArray because each key holds an array of eight vectors here; owner is
	// touched only in the last fallback.
	if ((m_flags & KeyedTexCoords) && key > 0)
		return m_keys[key - 1].texCoords[set].data();
	return (m_flags & OwnTexCoords) ? m_texCoords[set].data() : owner->GetTexCoords(set).data();
}
