// A small grid of texture coordinates that repeats over the terrain: (RW + 1) x (RH + 1)
// entries of 1 to 4 components, with optional per-repeat offsets of u and v.
#pragma once

#include "L_TerrainExtent.h"

#include <cstdint>
#include <vector>

class L_File;

class L_TerrainTextureCoordinateSet
{
public:
	static constexpr uint32_t RecordVersion = 101;

	// False for a repeat of 0 or above 4096 either way, or a component count outside 1..4.
	bool Create(const L_TerrainExtent& extent, uint32_t repeatWidth, uint32_t repeatHeight, uint32_t components, bool offsets);
	void Clear();
	void SetDefaults(); // u along the repeat, v down from 1 (two components); 0 otherwise

	float GetCoordinate(uint32_t entry, uint32_t component) const;
	void SetCoordinate(uint32_t entry, uint32_t component, float value);
	uint32_t EntryIndex(uint32_t column, uint32_t row) const { return column + row * (m_repeatWidth + 1); }

	bool WriteToFile(L_File& file) const;
	bool ReadFromFile(L_File& file, const L_TerrainExtent& extent); // versions 100 and 101

	uint32_t GetRepeatWidth() const { return m_repeatWidth; }
	uint32_t GetRepeatHeight() const { return m_repeatHeight; }
	uint32_t GetComponents() const { return m_components; }
	uint32_t GetEntryCount() const { return m_entryCount; }
	uint32_t GetRepeatCount() const { return m_repeatCount; }
	bool HasOffsets() const { return m_offsets != 0; }
	uint32_t GetVertexSlot() const { return m_vertexSlot; }
	void SetVertexSlot(uint32_t slot) { m_vertexSlot = slot; }
	float GetOffsetU(uint32_t repeat) const { return m_uOffsets[repeat]; }
	float GetOffsetV(uint32_t repeat) const { return m_vOffsets[repeat]; }
	void SetOffsets(uint32_t repeat, float u, float v)
	{
		m_uOffsets[repeat] = u;
		m_vOffsets[repeat] = v;
	}

private:
	uint32_t m_repeatWidth = 0, m_repeatHeight = 0;
	float m_inverseRepeatWidth = 0.0f, m_inverseRepeatHeight = 0.0f;
	uint32_t m_entriesAcross = 0, m_entriesDown = 0, m_entryCount = 0;
	uint32_t m_repeatsAcross = 0, m_repeatsDown = 0, m_repeatCount = 0;
	uint8_t m_offsets = 0;
	uint32_t m_vertexSlot = 0;
	uint32_t m_components = 0;
	std::vector<float> m_entries; // entry by entry, components each
	std::vector<float> m_uOffsets, m_vOffsets;
};
