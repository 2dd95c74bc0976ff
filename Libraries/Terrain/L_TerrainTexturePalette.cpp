/*
 * Maps slots to texture numbers and fetches each handle when it is first asked for. SetIndex,
 * Clear and ReadFromFile empty the cache wherever they replace a number, so a cached handle
 * belongs to its slot's current number. No handle is released here.
 */
#include "L_TerrainTexturePalette.h"

#include "L_File.h"
#include "L_TerrainReadError.h"
#include "L_TextureManager.h"

void L_TerrainTexturePalette::Reset()
{
	m_owner = nullptr;
	Clear();
}

void L_TerrainTexturePalette::Clear()
{
	for (uint32_t i = 0; i < SlotCount; ++i)
	{
		m_indices[i] = -1;
		m_cache[i] = nullptr;
	}
}

HLTEXTURE L_TerrainTexturePalette::GetTexture(uint32_t slot)
{
	slot %= SlotCount;
	if (m_cache[slot] != nullptr)
		return m_cache[slot];
	if (m_indices[slot] == -1)
		return nullptr;
	// If the fetch gives null, the slot still counts as uncached and the next call tries again.
	m_cache[slot] = L_TextureManager::GetTexture(uint32_t(m_indices[slot]));
	return m_cache[slot];
}

uint8_t L_TerrainTexturePalette::FindIndex(int32_t textureIndex) const
{
	if (textureIndex == -1)
		return NoSlot;
	// The search stops before slot 255, so a result of 255 can only mean not found.
	for (uint32_t slot = 0; slot < NoSlot; ++slot)
		if (m_indices[slot] == textureIndex)
			return uint8_t(slot);
	return NoSlot;
}

uint8_t L_TerrainTexturePalette::FindTexture(HLTEXTURE handle) const
{
	if (handle == nullptr)
		return NoSlot;
	for (uint32_t slot = 0; slot < NoSlot; ++slot)
		if (m_cache[slot] == handle)
			return uint8_t(slot);
	return NoSlot;
}

void L_TerrainTexturePalette::SetIndex(uint32_t slot, int32_t textureIndex)
{
	slot %= SlotCount;
	m_indices[slot] = textureIndex;
	// Without this, GetTexture would go on returning the previous texture.
	m_cache[slot] = nullptr;
}

bool L_TerrainTexturePalette::WriteToFile(L_File& file) const
{
	return file.WriteU32(RecordVersion) && file.Write(m_indices, sizeof(int32_t), SlotCount);
}

bool L_TerrainTexturePalette::ReadFromFile(L_File& file, L_Terrain* owner)
{
	uint32_t version = 0;
	if (!file.ReadU32(version))
		return false;
	if (version != RecordVersion)
		return RefuseTerrainRecord(TerrainLoadVersionError);
	m_owner = owner;
	for (uint32_t i = 0; i < SlotCount; ++i)
		m_cache[i] = nullptr;
	return file.Read(m_indices, sizeof(int32_t), SlotCount);
}
