// A mesh's own vertex animation: keyframed positions, normals, colours and texture coordinates
// over the first "animated count" distinct values of each attribute.
#pragma once

#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class L_File;
class L_MeshData;
class L_MeshAnimation;

// The arrays of keys 1 to K-1, present for the attributes the animation keys.
struct L_MeshAnimationKey
{
	const L_MeshAnimation* owner = nullptr;
	std::vector<L_Vector> positions;
	std::vector<L_Vector> normals;
	std::vector<uint32_t> diffuse;
	std::vector<uint32_t> specular;
	std::vector<float> texCoords[8];
};

// What an animation record needs of its mesh to be read.
struct L_MeshAnimationLayout
{
	float version = 0.0f;
	uint32_t textureSetCount = 0;
	const uint32_t* dimensions = nullptr; // 8 entries
	const uint32_t* valueCounts = nullptr; // per attribute, 12 entries
	const uint32_t* legacyCounts = nullptr; // per attribute, the whole file's before 2.0
};

class L_MeshAnimation
{
public:
	// Animation flags.
	static constexpr uint32_t KeyedPositions = 0x1;
	static constexpr uint32_t KeyedNormals = 0x2;
	static constexpr uint32_t KeyedDiffuse = 0x4;
	static constexpr uint32_t KeyedTexCoords = 0x8;
	static constexpr uint32_t KeyedSpecular = 0x10;
	static constexpr uint32_t InterpolatedPositions = 0x100;
	static constexpr uint32_t InterpolatedNormals = 0x200;
	static constexpr uint32_t InterpolatedDiffuse = 0x400;
	static constexpr uint32_t InterpolatedTexCoords = 0x800;
	static constexpr uint32_t InterpolatedSpecular = 0x1000;
	static constexpr uint32_t OwnPositions = 0x10000;
	static constexpr uint32_t OwnNormals = 0x20000;
	static constexpr uint32_t OwnDiffuse = 0x40000;
	static constexpr uint32_t OwnTexCoords = 0x80000;
	static constexpr uint32_t OwnSpecular = 0x100000;

	// Reads one record; a key count of 0, an animated count above the attribute's value count or
	// a short read fails.
	bool Read(L_File& file, const L_MeshAnimationLayout& layout);

	const L_String& GetName() const { return m_name; }
	uint32_t GetKeyCount() const { return uint32_t(m_keyTimes.size()); }
	uint32_t GetFlags() const { return m_flags; }
	float GetLength() const { return m_length; }
	const std::vector<float>& GetKeyTimes() const { return m_keyTimes; }
	uint32_t GetAnimatedCount(uint32_t attribute) const { return attribute < 12 ? m_animatedCounts[attribute] : 0; }

	// The arrays at key k: the key record's when the attribute is keyed and k > 0, else the
	// animation's own key 0 when it has one, else the mesh's own values. Null past the keys.
	const L_Vector* GetPositions(uint32_t key) const;
	const L_Vector* GetNormals(uint32_t key) const;
	const uint32_t* GetDiffuse(uint32_t key) const;
	const uint32_t* GetSpecular(uint32_t key) const;
	const float* GetTexCoords(uint32_t key, uint32_t set) const;

	const L_MeshData* owner = nullptr;

private:
	template <typename T>
	const T* KeyArray(uint32_t key, uint32_t keyedBit, uint32_t ownBit, const std::vector<T> L_MeshAnimationKey::*member, const std::vector<T>& own, const std::vector<T>& mesh) const;

	L_String m_name;
	uint32_t m_flags = 0;
	float m_length = 0.0f;
	std::vector<float> m_keyTimes;
	uint32_t m_animatedCounts[12] = {};
	std::vector<L_Vector> m_positions; // own key 0
	std::vector<L_Vector> m_normals;
	std::vector<uint32_t> m_diffuse;
	std::vector<uint32_t> m_specular;
	std::vector<float> m_texCoords[8];
	std::vector<L_MeshAnimationKey> m_keys; // keys 1 to K-1
};
