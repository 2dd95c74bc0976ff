// The variants of one animation of a model definition. A group with the random flag picks one
// variant by weight each time it starts; the model instance makes the choice.
#pragma once

#include "L_Animation.h"

#include <cstdint>
#include <vector>

class L_File;

class L_AnimationGroup
{
public:
	static constexpr uint32_t FileVersion = 100;
	static constexpr uint32_t FlagLooping = 0x1;
	static constexpr uint32_t FlagRandomVariant = 0x2;

	// Reads the group and its variants into the emptied group; on false the group keeps what
	// was read, for its owner to reset.
	bool Load(L_File& file);
	void Reset() { *this = L_AnimationGroup(); }

	int32_t GetIdentifier() const { return m_identifier; }
	uint32_t GetTotalWeight() const { return m_totalWeight; }
	uint32_t GetVariantCount() const { return uint32_t(m_variants.size()); }
	uint32_t GetFlags() const { return m_flags; }
	bool IsLooping() const { return (m_flags & FlagLooping) != 0; }
	bool PicksRandomVariant() const { return (m_flags & FlagRandomVariant) != 0; }
	// Null for a variant past the count.
	const L_Animation* GetAnimation(uint32_t variant) const
	{
		return variant < m_variants.size() ? &m_variants[variant] : nullptr;
	}
	L_Animation* GetAnimation(uint32_t variant) { return variant < m_variants.size() ? &m_variants[variant] : nullptr; }

private:
	int32_t m_identifier = -1; // -1 while empty
	uint32_t m_totalWeight = 0; // the range of the random draw
	uint32_t m_flags = 0;
	std::vector<L_Animation> m_variants;
};
