// One tile type of a terrain tileset: the four corner letters it draws, the texture it draws
// them with, and the variant textures painting may choose instead. The texture swatches show a
// set's primary types, and texture painting and the tile functions look types up by key.
#pragma once

#include "L_ResourcePool.h"
#include "L_String.h"

#include <cstdint>
#include <vector>

struct CTileType
{
	// A key holds the corner letters UL, UR, LL and LR from the high byte down.
	static constexpr uint32_t MakeKey(uint8_t ul, uint8_t ur, uint8_t ll, uint8_t lr)
	{
		return uint32_t(ul) << 24 | uint32_t(ur) << 16 | uint32_t(ll) << 8 | uint32_t(lr);
	}
	static constexpr uint32_t PrimaryKey(uint8_t letter) { return MakeKey(letter, letter, letter, letter); }
	// The letter a primary type paints.
	uint8_t GetLetter() const { return uint8_t(key & 0xFF); }
	// The variant choice for a draw r: the type itself, then its variants, each adding its
	// weight to a running total; the first whose total reaches r. Null when none does.
	const CTileType* ChooseVariant(int32_t r) const
	{
		int32_t total = int32_t(weight);
		if (total >= r)
			return this;
		for (const CTileType& variant : variants)
			if ((total += int32_t(variant.weight)) >= r)
				return &variant;
		return nullptr;
	}

	uint32_t key = 0;
	int32_t textureIndex = -1; // -1 when the texture was not found
	L_String path; // kind folder and file name: "Primary\Grassland_AAAA_00.dds"
	HLTEXTURE texture = nullptr; // released with the set
	std::vector<CTileType> variants; // variants have none of their own
	uint32_t weight = 100; // out of 100, with the variants' weights
};
