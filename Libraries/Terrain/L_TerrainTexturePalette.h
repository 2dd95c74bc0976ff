// The shared table of a paletted terrain: 256 slots, each naming a texture of the texture
// table by number, with the handle cached on first use. Slot 255 stands for no texture.
#pragma once

#include "L_ResourcePool.h"

#include <cstdint>

class L_File;
class L_Terrain;

class L_TerrainTexturePalette
{
public:
	static constexpr uint32_t SlotCount = 256;
	static constexpr uint8_t NoSlot = 255;
	static constexpr uint32_t RecordVersion = 100;

	L_TerrainTexturePalette() { Reset(); }

	void Reset(); // owner null, indices -1, cache empty
	void Clear(); // indices -1; cached handles forgotten, not released
	void SetOwner(L_Terrain* owner) { m_owner = owner; }

	HLTEXTURE GetTexture(uint32_t slot); // slot modulo 256; loads and caches
	uint8_t FindIndex(int32_t textureIndex) const; // the first slot 0..254, else 255
	uint8_t FindTexture(HLTEXTURE handle) const; // by cached handle
	int32_t GetIndex(uint32_t slot) const { return m_indices[slot % SlotCount]; }
	void SetIndex(uint32_t slot, int32_t textureIndex);

	bool WriteToFile(L_File& file) const;
	bool ReadFromFile(L_File& file, L_Terrain* owner);

private:
	L_Terrain* m_owner = nullptr;
	int32_t m_indices[SlotCount];
	HLTEXTURE m_cache[SlotCount];
};
