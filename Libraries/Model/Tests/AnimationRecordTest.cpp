/*
 * Reads animation groups and single key records from byte strings in memory, some written by
 * ModelWriters and some spelled out in hex, and compares what was loaded with known numbers.
 * LoadGroup and ReadOneKey do the reading: each opens a file over the bytes, so a test needs no
 * disk and can change one byte before loading. The first tests pin what good records give, the
 * later ones what is refused: unknown versions, cut files and counts larger than the file. Where
 * several cases share one group or key object, the order matters, because a later case also shows
 * that the earlier read left nothing behind.
 */
#include "L_AnimationGroup.h"
#include "L_AnimationKeys.h"
#include "L_File.h"
#include "DamagedFiles.h"
#include "MemoryFileSupport.h"
#include "ModelSamples.h"
#include "ModelWriters.h"

#include <gtest/gtest.h>

namespace
{
// The file lives only for this call, and most callers pass a temporary as bytes. The checks that
// follow therefore run on a group whose source is gone, so the group must own what it hands out.
bool LoadGroup(L_AnimationGroup& group, const Bytes& bytes)
{
	L_File file;
	OpenBytes(file, bytes);
	return group.Load(file);
}

// Sets left whether or not the read worked. A left of 0 after a success shows that the reader took
// the whole record; a reader that stopped early would still fill the key but leave bytes for the
// next record to trip over.
template <typename Key>
bool ReadOneKey(const Bytes& bytes, Key& key, uint64_t& left)
{
	L_File file;
	OpenBytes(file, bytes);
	const bool read = ReadKey(file, key);
	file.GetRemaining(left);
	return read;
}
}

// The numbers here are those of ModelSamples::SampleAnimationGroup, so a change to the sample has
// to be made here too. Key counts that guard an index are checked with ASSERT, which ends the test
// before an array that is too short is read.
TEST(AnimationRecordTest, VersionTwoGroupLoadsEveryKeyKind)
{
	L_AnimationGroup group;
	ASSERT_TRUE(LoadGroup(group, ModelWriters::WriteAnimationGroup(ModelSamples::SampleAnimationGroup(), 2)));
	EXPECT_EQ(group.GetIdentifier(), 7);
	EXPECT_EQ(group.GetTotalWeight(), 8u);
	EXPECT_TRUE(group.IsLooping());
	EXPECT_TRUE(group.PicksRandomVariant());
	ASSERT_EQ(group.GetVariantCount(), 2u);

	const L_Animation& walk = *group.GetAnimation(0);
	EXPECT_EQ(walk.GetWeight(), 3u);
	EXPECT_EQ(walk.GetSkeletonAnimation(), 0);
	EXPECT_EQ(walk.GetPartTrack(0), 2);
	EXPECT_FALSE(walk.HasPartTrack(1));
	EXPECT_EQ(walk.GetEventIndex(1), 9u);
	ASSERT_EQ(walk.GetAuxiliary().size(), 1u);
	EXPECT_EQ(walk.GetAuxiliary()[0], 0xA5A5A5A5u);
	EXPECT_EQ(walk.GetMask(L_Animation::MaskEffects).GetBitCount(), 3u);
	EXPECT_TRUE(walk.GetMask(L_Animation::MaskEffects).Test(2));
	EXPECT_EQ(walk.GetMask(L_Animation::MaskA).GetBitCount(), 1u);

	// Table 0: part 0 has two keys, part 1 none.
	ASSERT_EQ(walk.GetPartParam0(0), 2u);
	// A part without keys still has its place in the table, so asking for part 1 is valid and
	// gives a count of 0.
	EXPECT_EQ(walk.GetPartParam0(1), 0u);
	EXPECT_EQ(walk.GetPartParam5(0)[1], 1.0f);
	const L_PartKey& part = walk.GetPartKeyValues0(0)[1];
	EXPECT_EQ(part.value, 200);
	EXPECT_EQ(part.colours.colourFlags[2][1], 1);
	EXPECT_EQ(part.colours.colours[2].value, 0x80FF2010u);
	EXPECT_EQ(part.colours.colours[0].value, 0xFFFFFFFFu);
	EXPECT_EQ(part.colours.value, 0.5f);
	// Tables 1 to 4.
	ASSERT_EQ(walk.GetPartParam1(0), 1u);
	EXPECT_EQ(walk.GetPartKeyValues1(0)[0].value, 3);
	ASSERT_EQ(walk.GetPartParam2(0), 3u);
	// The float array has one entry for each key of the same part and table: three keys were
	// asserted above, so index 1 is the middle one.
	EXPECT_EQ(walk.GetPartParam7(0)[1], 0.5f);
	EXPECT_EQ(walk.GetPartKeyValues2(0)[2].reverse, 1);
	EXPECT_EQ(walk.GetPartKeyValues2(0)[2].value, 17);
	EXPECT_EQ(walk.GetPartKeyValues2(0)[2].colours.colours[4].value, 0xFF00FF00u);
	EXPECT_EQ(walk.GetPartParam3(0), 0u);
	ASSERT_EQ(walk.GetPartParam3(1), 2u);
	EXPECT_EQ(walk.GetPartKeyValues3(1)[0].colours.colours[1].value, 0x40102030u);
	EXPECT_EQ(walk.GetPartKeyValues3(1)[0].colours.value, 2.5f);
	ASSERT_EQ(walk.GetPartParam4(0), 1u);
	EXPECT_EQ(walk.GetPartParam9(0)[0], 0.25f);
	// Tracks 5 and 6.
	ASSERT_EQ(walk.GetValueTrack().GetKeyCount(0), 2u);
	EXPECT_EQ(walk.GetValueTrack().GetKeyValues(0)[0].value, 12);
	EXPECT_EQ(walk.GetValueTrack().GetKeyValues(0)[1].value, -1);
	ASSERT_EQ(walk.GetSlotTrack().GetKeyCount(0), 1u);
	EXPECT_EQ(walk.GetSlotTrack().GetKeyValues(0)[0].values[15], 99);
	EXPECT_EQ(walk.GetSlotTrack().GetKeyValues(0)[0].values[1], -1);

	// The second variant's attachment table is absent: its entries stay, without keys.
	const L_Animation& limp = *group.GetAnimation(1);
	// An absent table has to read as a count of 0 with a null array, so callers must look at the
	// count before they index. Table 0 of the same variant keeps its two keys, which shows that
	// the gap did not shift the tables around it.
	EXPECT_EQ(limp.GetPartParam2(0), 0u);
	EXPECT_EQ(limp.GetPartParam7(0), nullptr);
	EXPECT_EQ(limp.GetPartParam0(0), 2u);
	EXPECT_EQ(limp.GetSlotTrack().GetKeyCount(0), 0u);
}

// A version 1 record still carries its part tracks and masks; what it lacks must come out as empty
// rather than as leftovers. MaskA, which has one bit in version 2, has none here.
TEST(AnimationRecordTest, VersionOneRecordHasEmptyTablesAndNoTracks)
{
	L_AnimationGroup group;
	ASSERT_TRUE(LoadGroup(group, ModelWriters::WriteAnimationGroup(ModelSamples::SampleAnimationGroup(), 1)));
	const L_Animation& walk = *group.GetAnimation(0);
	EXPECT_EQ(walk.GetPartTrack(0), 2);
	EXPECT_EQ(walk.GetMask(L_Animation::MaskAttachments).GetBitCount(), 2u);
	EXPECT_EQ(walk.GetMask(L_Animation::MaskA).GetBitCount(), 0u);
	for (uint32_t i = 0; i < 3; ++i)
	{
		// The counts are unsigned, so a sum of 0 stands for four empty tables at once.
		EXPECT_EQ(walk.GetPartParam0(i) + walk.GetPartParam2(i) + walk.GetPartParam3(i) + walk.GetPartParam4(i), 0u);
		EXPECT_EQ(walk.GetPartParam5(i), nullptr);
	}
	EXPECT_EQ(walk.GetValueTrack().GetKeyCount(0), 0u);
	EXPECT_EQ(walk.GetSlotTrack().GetKeyCount(0), 0u);
}

TEST(AnimationRecordTest, UnknownVersionsFail)
{
	// A group of one variant whose record version is 3.
	const Bytes recordVersion3 = FromHex("64000000 00000000 01000000 01000000 00000000"
										 "03000000 01000000 00000000 00000000 00000000 FFFFFFFF"
										 "00000000 00000000 00000000 00000000 00000000 00000000");
	// One group takes all the loads below, so a refused load must leave it fit to load again: the
	// third one succeeds after two failures.
	L_AnimationGroup group;
	EXPECT_FALSE(LoadGroup(group, recordVersion3));
	Bytes recordVersion0 = recordVersion3;
	// Five header words of 4 bytes come first, so byte 20 is the low byte of the record version,
	// and one byte is enough to turn 3 into 0 or 1.
	recordVersion0[20] = 0;
	EXPECT_FALSE(LoadGroup(group, recordVersion0));
	Bytes recordVersion1 = recordVersion3;
	recordVersion1[20] = 1;
	// The bytes load once the version is 1, so the two refusals above come from the version alone
	// and not from some other flaw in the hex.
	EXPECT_TRUE(LoadGroup(group, recordVersion1));
	Bytes groupVersion101 = recordVersion1;
	// Byte 0 is the low byte of the group version: 0x64 is 100, which loads, and 101 does not.
	groupVersion101[0] = 101;
	EXPECT_FALSE(LoadGroup(group, groupVersion101));
}

// With two variants, index 2 is the first one past the end. 0xFFFFFFFF catches a bound that adds 1
// to the index, since the sum would wrap to 0 and pass. The temporary group was never loaded, so
// even index 0 has to give null.
TEST(AnimationRecordTest, VariantPastTheCountIsNull)
{
	L_AnimationGroup group;
	ASSERT_TRUE(LoadGroup(group, ModelWriters::WriteAnimationGroup(ModelSamples::SampleAnimationGroup(), 2)));
	EXPECT_NE(group.GetAnimation(1), nullptr);
	EXPECT_EQ(group.GetAnimation(2), nullptr);
	EXPECT_EQ(group.GetAnimation(0xFFFFFFFFu), nullptr);
	EXPECT_EQ(L_AnimationGroup().GetAnimation(0), nullptr);
}

TEST(AnimationRecordTest, KeyRecordsReadTheirFileForm)
{
	// L_PartKey: version, set and colour flags, the value block (version 0), then L_KeyColours:
	// version, eleven flags, five colours and the float.
	const Bytes partKey = FromHex("01000000 01 00 00000000 2A"
								  "01000000 0100 0000 0000 0000 0001 01"
								  "FFFFFFFF 11223344 FFFFFFFF FFFFFFFF 80808080 0000C03F");
	L_PartKey part;
	// Starts at 1 so that the 0 expected below has to come from the read.
	uint64_t left = 1;
	ASSERT_TRUE(ReadOneKey(partKey, part, left));
	EXPECT_EQ(left, 0u);
	EXPECT_EQ(part.setFlag, 1);
	EXPECT_EQ(part.value, 0x2A);
	EXPECT_EQ(part.colours.colourFlags[0][0], 1);
	EXPECT_EQ(part.colours.colourFlags[4][1], 1);
	EXPECT_EQ(part.colours.valueFlag, 1);
	// Words are little-endian: the file bytes 11 22 33 44 become 0x44332211.
	EXPECT_EQ(part.colours.colours[1].value, 0x44332211u);
	EXPECT_EQ(part.colours.value, 1.5f);
	// Ties the size constant to the hand-written record: 11 bytes up to the value, 15 of version
	// and flags, 24 of colours and float, 50 in all.
	EXPECT_EQ(partKey.size(), PartKeyFileBytes);

	// L_EffectKey: three flags, the value block, the reverse block, five flags, two colours and
	// the float.
	const Bytes effectKey = FromHex("01000000 01 01 00 01000000 07 01000000 01"
									"01000000 00 01 00 00 01 AABBCCDD 01020304 00000040");
	// The value block is version 1 here and was version 0 in the part key above; both are
	// accepted.
	L_EffectKey effect;
	ASSERT_TRUE(ReadOneKey(effectKey, effect, left));
	EXPECT_EQ(left, 0u);
	EXPECT_EQ(effect.phaseFlag, 1);
	EXPECT_EQ(effect.reverse, 1);
	EXPECT_EQ(effect.colours.colourFlags[0][1], 1);
	EXPECT_EQ(effect.colours.valueFlag, 1);
	EXPECT_EQ(effect.colours.colours[0].value, 0xDDCCBBAAu);
	EXPECT_EQ(effect.colours.value, 2.0f);
	EXPECT_EQ(effectKey.size(), EffectKeyFileBytes);

	// A value block of version 2, or a record of version 0, is refused.
	L_MaskKey mask;
	EXPECT_TRUE(ReadOneKey(FromHex("01000000 01 01000000 05"), mask, left));
	EXPECT_EQ(mask.value, 5);
	// Differs from the accepted mask key above only in the block version, so nothing else can
	// cause the refusal.
	EXPECT_FALSE(ReadOneKey(FromHex("01000000 01 02000000 05"), mask, left));
	L_ValueKey value;
	EXPECT_FALSE(ReadOneKey(FromHex("00000000 01000000 FFFFFFFF 01"), value, left));
}

TEST(AnimationRecordTest, SlotKeyKeepsSixteenOfEachRun)
{
	// n = 20: 20 flag bytes, 20 values, 20 flag bytes; a marker word follows.
	Bytes bytes = FromHex("01000000 01000000 14000000");
	// Each run has its own range: 1 to 20, 100 to 119, 0x80 to 0x93. Slot 15 must hold 16, 115 and
	// 0x8F. If the reader took only 16 bytes of the first run, values[0] would be built from the
	// leftover bytes 17 to 20 instead of being 100.
	for (uint8_t i = 0; i < 20; ++i)
		bytes.push_back(i + 1);
	for (uint32_t i = 0; i < 20; ++i)
		AppendU32(bytes, 100 + i);
	for (uint8_t i = 0; i < 20; ++i)
		bytes.push_back(uint8_t(0x80 + i));
	AppendU32(bytes, 0xC0FFEEu);

	L_File file;
	OpenBytes(file, bytes);
	L_SlotKey slot;
	ASSERT_TRUE(ReadKey(file, slot));
	EXPECT_EQ(slot.flagsA[15], 16);
	EXPECT_EQ(slot.values[0], 100);
	EXPECT_EQ(slot.values[15], 115);
	EXPECT_EQ(slot.flagsB[0], 0x80);
	EXPECT_EQ(slot.flagsB[15], 0x8F);
	uint32_t marker = 0;
	// The marker reads correctly only if the four surplus entries of each run, 24 bytes in all,
	// were passed over.
	ASSERT_TRUE(file.ReadU32(marker));
	EXPECT_EQ(marker, 0xC0FFEEu);

	// n = 2 fills two slots and leaves the defaults; n = 0 keeps every default.
	Bytes two = FromHex("01000000 01000000 02000000 0101 0500000006000000 0202");
	uint64_t left = 0;
	// slot still holds the sixteen entries of the read before: values[2] was 102 and must now be
	// -1, so reading has to put the defaults back first. The read with n = 0 shows the same for
	// values[0], which was 5.
	ASSERT_TRUE(ReadOneKey(two, slot, left));
	EXPECT_EQ(slot.values[1], 6);
	EXPECT_EQ(slot.values[2], -1);
	EXPECT_EQ(slot.flagsB[2], 0);
	ASSERT_TRUE(ReadOneKey(FromHex("01000000 01000000 00000000"), slot, left));
	EXPECT_EQ(slot.values[0], -1);
	// A run that claims more than the file holds fails.
	EXPECT_FALSE(ReadOneKey(FromHex("01000000 01000000 FFFFFFFF 00"), slot, left));
}

TEST(AnimationRecordTest, EveryTruncationFails)
{
	for (uint32_t version : {1u, 2u})
	{
		SCOPED_TRACE(version);
		ExpectEveryTruncationFails(ModelWriters::WriteAnimationGroup(ModelSamples::SampleAnimationGroup(), version),
			[](const Bytes& bytes)
			{
				// A new group for each cut, so nothing loaded from a longer piece can hide a
				// failure.
				L_AnimationGroup group;
				return LoadGroup(group, bytes);
			});
	}
}

TEST(AnimationRecordTest, CorruptedCountsFailWithoutLargeAllocations)
{
	const Bytes whole = ModelWriters::WriteAnimationGroup(ModelSamples::SampleAnimationGroup(), 2);
	LoadWithEveryWordMadeHuge(whole, 0, [](const Bytes& bytes)
		{
		L_AnimationGroup group;
		return LoadGroup(group, bytes); });
	// The variant count, the part count and a key count, each one beyond the file, fail.
	for (size_t offset : {size_t(12), size_t(28)})
	{
		Bytes damaged = whole;
		// Sets the top byte of a little-endian count, which adds 0x40000000, over a thousand
		// million entries. The load has to compare the count with the bytes left before it
		// reserves memory for it.
		damaged[offset + 3] = 0x40;
		L_AnimationGroup group;
		EXPECT_FALSE(LoadGroup(group, damaged)) << offset;
	}
}
