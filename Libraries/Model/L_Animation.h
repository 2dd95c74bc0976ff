// One variant of an animation as a model definition stores it: the skeleton animation it plays,
// the mesh animation of each part, the events it fires, which attachments, effects and cloth
// attachments are active, and the keyed tables of per-key values (colours, flags, scalars) that
// the model instance interpolates while it plays. Owns all its arrays.
#pragma once

#include "L_AnimationKeys.h"
#include "L_BitArray.h"
#include "L_KeyedTable.h"

#include <cstdint>
#include <vector>

class L_File;

class L_Animation
{
public:
	static constexpr uint32_t NewestVersion = 2;
	// Version word, five counts and the three masks every record has, at their smallest.
	static constexpr uint64_t MinimumFileBytes = 4 + 5 * 4 + 3 * 8;

	enum Mask : uint32_t
	{
		MaskA = 0, // its table is loaded and kept; nothing consults it
		MaskAttachments = 1,
		MaskEffects = 2,
		MaskCloth = 3,
		MaskCount = 4,
	};

	// Life cycle. Load reads one record into the emptied record; on false the record keeps what
	// was read, for its owner to reset.
	bool Load(L_File& file);
	void Reset();
	void Free() { Reset(); }

	// What the variant plays.
	uint32_t GetWeight() const { return m_weight; }
	uint32_t GetPartCount() const { return m_partCount; }
	int32_t GetSkeletonAnimation() const { return m_skeletonAnimation; }
	int32_t GetPartTrack(uint32_t part) const { return part < m_partAnimations.size() ? m_partAnimations[part] : -1; }
	bool HasPartTrack(uint32_t part) const { return GetPartTrack(part) != -1; }
	uint32_t GetEventCount() const { return m_eventCount; }
	uint32_t GetEventIndex(uint32_t i) const { return i < m_events.size() ? m_events[i] : 0; }
	// Leaves out every event index from eventCount on (the definition holds no such event).
	void DropEventsFrom(uint32_t eventCount);
	uint32_t GetAuxiliaryCount() const { return m_auxiliaryCount; }
	const std::vector<uint32_t>& GetAuxiliary() const { return m_auxiliary; }
	const L_BitArray& GetMask(Mask mask) const { return m_masks[mask]; }

	// Keyed tables 0 to 4 (parts, mask A, attachments, effects, cloth): key counts, key times
	// and key values of entry i.
	uint32_t GetPartParam0(uint32_t i) const { return m_parts.GetKeyCount(i); }
	uint32_t GetPartParam1(uint32_t i) const { return m_maskA.GetKeyCount(i); }
	uint32_t GetPartParam2(uint32_t i) const { return m_attachments.GetKeyCount(i); }
	uint32_t GetPartParam3(uint32_t i) const { return m_effects.GetKeyCount(i); }
	uint32_t GetPartParam4(uint32_t i) const { return m_cloth.GetKeyCount(i); }
	const float* GetPartParam5(uint32_t i) const { return m_parts.GetKeyTimes(i); }
	const float* GetPartParam6(uint32_t i) const { return m_maskA.GetKeyTimes(i); }
	const float* GetPartParam7(uint32_t i) const { return m_attachments.GetKeyTimes(i); }
	const float* GetPartParam8(uint32_t i) const { return m_effects.GetKeyTimes(i); }
	const float* GetPartParam9(uint32_t i) const { return m_cloth.GetKeyTimes(i); }
	const L_PartKey* GetPartKeyValues0(uint32_t i) const { return m_parts.GetKeyValues(i); }
	const L_MaskKey* GetPartKeyValues1(uint32_t i) const { return m_maskA.GetKeyValues(i); }
	const L_AttachmentKey* GetPartKeyValues2(uint32_t i) const { return m_attachments.GetKeyValues(i); }
	const L_EffectKey* GetPartKeyValues3(uint32_t i) const { return m_effects.GetKeyValues(i); }
	const L_PartKey* GetPartKeyValues4(uint32_t i) const { return m_cloth.GetKeyValues(i); }

	// The two single keyed tracks (entry 0 of each); empty in a version-1 record.
	const L_KeyedTable<L_ValueKey>& GetValueTrack() const { return m_valueTrack; }
	const L_KeyedTable<L_SlotKey>& GetSlotTrack() const { return m_slotTrack; }

private:
	template <typename Key>
	bool ReadTable(L_File& file, uint32_t version, L_KeyedTable<Key>& table, uint32_t entryCount);

	uint32_t m_weight = 0;
	uint32_t m_partCount = 0;
	uint32_t m_eventCount = 0;
	uint32_t m_auxiliaryCount = 0;
	int32_t m_skeletonAnimation = -1;
	std::vector<int32_t> m_partAnimations; // -1: the part is not animated
	std::vector<uint32_t> m_events; // into the model definition's event list
	std::vector<uint32_t> m_auxiliary; // read and kept
	L_BitArray m_masks[MaskCount];

	L_KeyedTable<L_PartKey> m_parts;
	L_KeyedTable<L_MaskKey> m_maskA;
	L_KeyedTable<L_AttachmentKey> m_attachments;
	L_KeyedTable<L_EffectKey> m_effects;
	L_KeyedTable<L_PartKey> m_cloth;
	L_KeyedTable<L_ValueKey> m_valueTrack;
	L_KeyedTable<L_SlotKey> m_slotTrack;
};
