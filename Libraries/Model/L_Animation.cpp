/*
 * Reads one animation record in strict file order: header, word arrays, bit masks, then keyed
 * tables. Each stage sizes the next, since the part count and the masks' bit counts set how many
 * entries the tables hold. A version-1 record ends after three masks; version 2 adds a fourth
 * mask, the tables and two single tracks.
 */
#include "L_Animation.h"

#include "L_File.h"

namespace
{
// count u32 words, checked against what remains before the array is allocated; a zero count
// leaves the array absent.
template <typename T>
bool ReadWords(L_File& file, uint32_t count, std::vector<T>& words)
{
	static_assert(sizeof(T) == 4);
	words.clear();
	if (count == 0)
		return true;
	uint64_t remaining = 0;
	// The product is taken in 64 bits: 0x40000000 * 4 would wrap to 0 in 32 bits and pass the
	// check.
	if (!file.GetRemaining(remaining) || uint64_t(count) * 4 > remaining)
		return false;
	words.resize(count);
	return file.Read(words.data(), 4, count);
}
}

void L_Animation::Reset()
{
	*this = L_Animation();
	// Assignment keeps a bit array's words; a reset record owns nothing.
	for (L_BitArray& mask : m_masks)
		mask.Free();
}

void L_Animation::DropEventsFrom(uint32_t eventCount)
{
	// Order is kept and the count is taken again from what stays: {0, 5, 2} with eventCount 3
	// becomes {0, 2}.
	std::erase_if(m_events, [eventCount](uint32_t event)
		{ return event >= eventCount; });
	m_eventCount = uint32_t(m_events.size());
}

template <typename Key>
bool L_Animation::ReadTable(L_File& file, uint32_t version, L_KeyedTable<Key>& table, uint32_t entryCount)
{
	// Emptying comes first, so a version-1 record and a presence byte of 0 both end with an empty
	// table made for entryCount entries.
	table.SetEmpty(entryCount);
	if (version < 2)
		return true;
	uint8_t present = 0;
	if (!file.Read(&present, 1, 1))
		return false;
	return present == 0 || table.Read(file, entryCount);
}

bool L_Animation::Load(L_File& file)
{
	Reset();
	uint32_t version = 0;
	if (!file.ReadU32(version) || version < 1 || version > NewestVersion)
		return false;
	if (!file.ReadU32(m_weight) || !file.ReadU32(m_partCount) || !file.ReadU32(m_eventCount) || !file.ReadU32(m_auxiliaryCount) || !file.Read(&m_skeletonAnimation, sizeof(int32_t), 1))
		return false;
	if (!ReadWords(file, m_partCount, m_partAnimations) || !ReadWords(file, m_eventCount, m_events) || !ReadWords(file, m_auxiliaryCount, m_auxiliary))
		return false;
	if (!m_masks[MaskAttachments].ReadFromFile(file) || !m_masks[MaskEffects].ReadFromFile(file) || !m_masks[MaskCloth].ReadFromFile(file))
		return false;
	// Mask A comes last in the file although its index is 0.
	if (version >= 2 && !m_masks[MaskA].ReadFromFile(file))
		return false;
	if (!ReadTable(file, version, m_parts, m_partCount) || !ReadTable(file, version, m_maskA, m_masks[MaskA].GetBitCount()) || !ReadTable(file, version, m_attachments, m_masks[MaskAttachments].GetBitCount()) || !ReadTable(file, version, m_effects, m_masks[MaskEffects].GetBitCount()) || !ReadTable(file, version, m_cloth, m_masks[MaskCloth].GetBitCount()))
		return false;
	if (version < 2)
		return true;
	// The two single tracks have no presence byte.
	return m_valueTrack.Read(file, 1) && m_slotTrack.Read(file, 1);
}
