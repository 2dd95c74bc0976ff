/*
 * Sizes, fills and stores a small grid of coordinates that repeats over the terrain. Create
 * derives the counts from the repeat and the extent and zeroes the arrays, SetDefaults or
 * SetCoordinate then fills the entries, and the record methods write and read them in one fixed
 * field order. The entries lie in one flat array, row by row, with the components of an entry side
 * by side. The accessors need a successful Create first, since an empty set has no entry to index.
 */
#include "L_TerrainTextureCoordinateSet.h"

#include "L_File.h"
#include "L_ScalarMath.h"
#include "L_TerrainReadError.h"

#include <cassert>

bool L_TerrainTextureCoordinateSet::Create(const L_TerrainExtent& extent, uint32_t repeatWidth, uint32_t repeatHeight,
	uint32_t components, bool offsets)
{
	// Clearing first means that a refused call leaves an empty set, not the previous one.
	Clear();
	// A repeat height of 0 would divide the repeat count by 0, like a width of 0; a repeat
	// is never larger than a grid can be.
	if (repeatWidth == 0 || repeatHeight == 0 || repeatWidth > TerrainMaxCellsPerSide || repeatHeight > TerrainMaxCellsPerSide ||
		components < 1 || components > 4)
		return false;
	m_repeatWidth = repeatWidth;
	m_repeatHeight = repeatHeight;
	m_inverseRepeatWidth = 1.0f / float(repeatWidth);
	m_inverseRepeatHeight = 1.0f / float(repeatHeight);
	// One entry more than cells each way gives both edges their own entry: a repeat of 4 x 2 cells
	// has 5 x 3 = 15 entries, so 2 components take 30 floats.
	m_entriesAcross = repeatWidth + 1;
	m_entriesDown = repeatHeight + 1;
	m_entryCount = m_entriesAcross * m_entriesDown;
	m_repeatsAcross = TerrainCellsOver(extent.columns, repeatWidth);
	m_repeatsDown = TerrainCellsOver(extent.rows, repeatHeight);
	m_repeatCount = m_repeatsAcross * m_repeatsDown;
	// The offset arrays are made whatever this flag says; it decides whether the record carries
	// them.
	m_offsets = offsets ? 1 : 0;
	m_components = components;
	m_entries.assign(size_t(m_entryCount) * components, 0.0f);
	m_uOffsets.assign(m_repeatCount, 0.0f);
	m_vOffsets.assign(m_repeatCount, 0.0f);
	return true;
}

void L_TerrainTextureCoordinateSet::Clear()
{
	*this = L_TerrainTextureCoordinateSet();
}

void L_TerrainTextureCoordinateSet::SetDefaults()
{
	if (m_entries.empty() || m_repeatWidth == 0 || m_repeatHeight == 0)
		return;
	for (uint32_t row = 0; row < m_entriesDown; ++row)
		for (uint32_t column = 0; column < m_entriesAcross; ++column)
		{
			float* entry = &m_entries[size_t(EntryIndex(column, row)) * m_components];
			for (uint32_t c = 0; c < m_components; ++c)
				entry[c] = 0.0f;
			// With 3 or 4 components all stay 0. In a 4 x 4 repeat with 2 components, column 1 of
			// row 1 gets u = 1/4 = 0.25 and v = 1 - 1/4 = 0.75.
			if (m_components <= 2)
				entry[0] = ClampUnit(float(column) / float(m_repeatWidth));
			if (m_components == 2)
				entry[1] = ClampUnit(1.0f - float(row) / float(m_repeatHeight));
		}
}

float L_TerrainTextureCoordinateSet::GetCoordinate(uint32_t entry, uint32_t component) const
{
	assert(entry < m_entryCount && component < m_components);
	return m_entries[size_t(entry) * m_components + component];
}

void L_TerrainTextureCoordinateSet::SetCoordinate(uint32_t entry, uint32_t component, float value)
{
	assert(entry < m_entryCount && component < m_components);
	m_entries[size_t(entry) * m_components + component] = value;
}

bool L_TerrainTextureCoordinateSet::WriteToFile(L_File& file) const
{
	if (!file.WriteU32(RecordVersion) || !file.WriteU32(m_repeatWidth) || !file.WriteU32(m_repeatHeight) ||
		!file.WriteU32(m_components) || !file.WriteU32(m_vertexSlot) ||
		!file.Write(m_entries.data(), sizeof(float), m_entries.size()) || !file.Write(&m_offsets, 1, 1))
		return false;
	return m_offsets == 0 || (file.Write(m_uOffsets.data(), sizeof(float), m_uOffsets.size()) && file.Write(m_vOffsets.data(), sizeof(float), m_vOffsets.size()));
}

bool L_TerrainTextureCoordinateSet::ReadFromFile(L_File& file, const L_TerrainExtent& extent)
{
	Clear();
	uint32_t version = 0, repeatWidth = 0, repeatHeight = 0, components = 0, slot = 0;
	if (!file.ReadU32(version))
		return false;
	if (version != 100 && version != RecordVersion)
		return RefuseTerrainRecord(TerrainCoordinateSetVersionError);
	if (!file.ReadU32(repeatWidth) || !file.ReadU32(repeatHeight) || !file.ReadU32(components))
		return false;
	// The entries must be in the file before they are made; the repeats are bounded by the grid.
	if (repeatWidth == 0 || repeatHeight == 0 || components < 1 || components > 4 ||
		!TerrainFileHoldsItems(file, repeatWidth + 1ull, repeatHeight + 1ull, components, sizeof(float)))
		return false;
	if (!Create(extent, repeatWidth, repeatHeight, components, false) || !file.ReadU32(slot))
		return false;
	// Stored only now because Create clears the whole set, the slot included.
	m_vertexSlot = slot;
	if (!file.Read(m_entries.data(), sizeof(float), m_entries.size()))
		return false;
	// Version 100 ends with the entries; version 101 adds the offset flag and, if it is not 0,
	// both offset arrays.
	if (version == 100)
		return true;
	if (!ReadTerrainByte(file, m_offsets))
		return false;
	if (m_offsets == 0)
		return true;
	// The repeat count comes from the extent, not the record, so the extent must give the count
	// the record was written with.
	return TerrainFileHolds(file, 2ull * m_repeatCount, sizeof(float)) &&
		file.Read(m_uOffsets.data(), sizeof(float), m_uOffsets.size()) &&
		file.Read(m_vOffsets.data(), sizeof(float), m_vOffsets.size());
}
