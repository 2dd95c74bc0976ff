/*
 * Reads the three weight tables in one go and checks their cross references before reporting
 * success. ReadTables does the work, Load closes the file whatever the outcome, and the path and
 * archive entry points clear partly filled tables on failure.
 */
#include "L_WeightsDefinition.h"

#include "L_DataHeader.h"
#include "L_File.h"

static_assert(sizeof(L_WeightsRange) == 8 && sizeof(L_WeightsInfluence) == 8, "entries are read in their file form");

bool L_WeightsDefinition::ReadTables(L_File& file)
{
	L_DataHeader header;
	// Written as a negated comparison so that a version that is not a number is refused too.
	if (!ReadDataHeader(file, header) || !CheckDataHeader(header, FileTag) || !(header.version >= OldestVersion))
		return false;
	uint32_t rangeCount = 0, influenceCount = 0, pivotCount = 0;
	if (!file.ReadU32(rangeCount) || !file.ReadU32(influenceCount) || !file.ReadU32(pivotCount))
		return false;
	uint64_t remaining = 0;
	// Widened to 64 bits before multiplying, so large counts cannot wrap. 10 ranges, 20 influences
	// and 3 pivots need 80 + 160 + 48 = 288 bytes.
	const uint64_t bytes = uint64_t(rangeCount) * 8 + uint64_t(influenceCount) * 8 + uint64_t(pivotCount) * 16;
	if (!file.GetRemaining(remaining) || bytes > remaining)
		return false;
	m_ranges.resize(rangeCount);
	m_influences.resize(influenceCount);
	m_pivots.resize(pivotCount);
	if (!file.Read(m_ranges.data(), sizeof(L_WeightsRange), rangeCount) || !file.Read(m_influences.data(), sizeof(L_WeightsInfluence), influenceCount) || !file.Read(m_pivots.data(), sizeof(L_Vector), pivotCount))
		return false;
	for (const L_WeightsRange& range : m_ranges)
	{
		// With 20 influences, first 18 and count 2 just fits, while count 3 fails.
		if (uint64_t(range.firstInfluence) + range.influenceCount > influenceCount)
			return false;
	}
	for (const L_WeightsInfluence& influence : m_influences)
	{
		if (influence.bone >= pivotCount)
			return false;
	}
	return true;
}

bool L_WeightsDefinition::Load(L_File& file)
{
	const bool loaded = ReadTables(file);
	file.Close();
	return loaded;
}

bool L_WeightsDefinition::LoadFromFile(const L_String& path)
{
	Free();
	L_File file;
	if (!file.Open(path) || !Load(file))
	{
		Free();
		return false;
	}
	return true;
}

bool L_WeightsDefinition::LoadFromArchive(L_ArchiveStreamSource* archive, uint32_t entry)
{
	Free();
	L_File file;
	if (archive == nullptr || !file.OpenArchiveEntry(archive, entry) || !Load(file))
	{
		Free();
		return false;
	}
	return true;
}
