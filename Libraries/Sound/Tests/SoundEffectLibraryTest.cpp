/*
 * Exercises the effect cache: one fixed buffer cut into blocks with use counts, and heap copies
 * for files that find no room. Most checks follow a handle from Register through Acquire and
 * Release and compare the exact block layout, so they pin down placement and eviction as well as
 * results. Files are filled with one byte value each, which tells whose data came back, and the
 * archive's read counter separates cache hits from loads.
 */
#include "L_SoundEffectLibrary.h"
#include "L_Startup.h"
#include "MemorySoundArchive.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
std::vector<uint8_t> Bytes(uint32_t size, uint8_t fill)
{
	return std::vector<uint8_t>(size, fill);
}

// The blocks as (offset, size, uses) triples, in address order.
std::vector<std::vector<uint32_t>> BlockLayout()
{
	std::vector<std::vector<uint32_t>> layout;
	for (auto* node = L_SoundEffectLibrary::Blocks().GetHead(); node != nullptr; node = node->next)
		layout.push_back({node->element.offset, node->element.size, node->element.uses});
	return layout;
}
}

// The library is static, so entries, blocks and uses would carry over from one test to the next.
// Clear is used because Kill refuses while a sound is held, and a test may end with uses
// outstanding.
class SoundEffectLibrary : public ::testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		L_SoundEffectLibrary::Clear();
	}
	void TearDown() override { L_SoundEffectLibrary::Clear(); }

	MemorySoundArchive m_archive;
};

TEST_F(SoundEffectLibrary, SecondAcquireCountsAUseAndACachedFileIsReadOnce)
{
	ASSERT_TRUE(L_SoundEffectLibrary::Init(100));
	const uint32_t a = m_archive.Add("a.wav", Bytes(40, 0xA));
	HLSOUNDEFFECT handle = L_SoundEffectLibrary::Register(&m_archive, a);
	ASSERT_NE(handle, nullptr);
	EXPECT_EQ(L_SoundEffectLibrary::Register(&m_archive, a), handle) << "one entry per name and archive";
	MemorySoundArchive other;
	// The same name in another archive has to give an entry of its own.
	other.Add("a.wav", Bytes(40, 0xB));
	EXPECT_NE(L_SoundEffectLibrary::Register(&other, 0), handle);

	const uint8_t* data = nullptr;
	uint32_t size = 0;
	ASSERT_TRUE(L_SoundEffectLibrary::Acquire(handle, data, size));
	ASSERT_TRUE(L_SoundEffectLibrary::Acquire(handle, data, size));
	EXPECT_EQ(m_archive.reads, 1u);
	EXPECT_EQ(size, 40u);
	EXPECT_EQ(data[39], 0xA);
	EXPECT_EQ(L_SoundEffectLibrary::CountUses(), 2u);
	// One block of 40 bytes carries both uses; the other 60 of the 100 stay as a free block.
	EXPECT_EQ(BlockLayout(), (std::vector<std::vector<uint32_t>>{{0, 40, 2}, {40, 60, 0}}));

	EXPECT_TRUE(L_SoundEffectLibrary::Release(handle));
	EXPECT_TRUE(L_SoundEffectLibrary::Release(handle));
	EXPECT_EQ(L_SoundEffectLibrary::CountUses(), 0u);
	ASSERT_TRUE(L_SoundEffectLibrary::Acquire(handle, data, size));
	EXPECT_EQ(m_archive.reads, 1u) << "the file stayed in the buffer after its last release";
	EXPECT_TRUE(L_SoundEffectLibrary::Release(handle));
}

TEST_F(SoundEffectLibrary, EvictionTakesTheOldestRunFirstInAddressOrderOnTies)
{
	// A and B fill the buffer exactly, 40 + 60 = 100, so C can only get in by eviction.
	ASSERT_TRUE(L_SoundEffectLibrary::Init(100));
	HLSOUNDEFFECT a = L_SoundEffectLibrary::Register(&m_archive, m_archive.Add("a", Bytes(40, 1)));
	HLSOUNDEFFECT b = L_SoundEffectLibrary::Register(&m_archive, m_archive.Add("b", Bytes(60, 2)));
	HLSOUNDEFFECT c = L_SoundEffectLibrary::Register(&m_archive, m_archive.Add("c", Bytes(50, 3)));
	const uint8_t* data = nullptr;
	uint32_t size = 0;
	for (HLSOUNDEFFECT handle : {a, b})
	{
		ASSERT_TRUE(L_SoundEffectLibrary::Acquire(handle, data, size));
		ASSERT_TRUE(L_SoundEffectLibrary::Release(handle));
	}
	// Runs for 50 bytes: A with B (age 2) and B alone (age 2); A's comes first.
	ASSERT_TRUE(L_SoundEffectLibrary::Acquire(c, data, size));
	// Both files went, though B's 60 bytes alone would have been enough. C takes 50 from the start
	// and the rest is a single free block.
	EXPECT_EQ(BlockLayout(), (std::vector<std::vector<uint32_t>>{{0, 50, 1}, {50, 50, 0}}));
	EXPECT_EQ(L_SoundEffectLibrary::GetEntry(a)->block, nullptr);
	EXPECT_EQ(L_SoundEffectLibrary::GetEntry(b)->block, nullptr);
	EXPECT_EQ(data[0], 3);

	// With C held, A (40) fits into the free 50 after it; B (60) no longer fits and goes to the heap.
	ASSERT_TRUE(L_SoundEffectLibrary::Acquire(a, data, size));
	EXPECT_EQ(BlockLayout(), (std::vector<std::vector<uint32_t>>{{0, 50, 1}, {50, 40, 1}, {90, 10, 0}}));
	// Only 10 bytes are free, and the blocks of C and A are held and cannot be evicted.
	ASSERT_TRUE(L_SoundEffectLibrary::Acquire(b, data, size));
	EXPECT_NE(L_SoundEffectLibrary::GetEntry(b)->heapCopy, nullptr);
	EXPECT_EQ(data[59], 2);
	// One use each for C, A and B: heap copies count as well.
	EXPECT_EQ(L_SoundEffectLibrary::CountUses(), 3u);
	EXPECT_TRUE(L_SoundEffectLibrary::Release(b));
	EXPECT_EQ(L_SoundEffectLibrary::GetEntry(b)->heapCopy, nullptr) << "a heap copy goes at its last release";
	// A release without a matching acquire is refused.
	EXPECT_FALSE(L_SoundEffectLibrary::Release(b));
}

TEST_F(SoundEffectLibrary, InitAndKillRefuseWhileInUseAndFailuresGiveNothing)
{
	ASSERT_TRUE(L_SoundEffectLibrary::Init(100));
	HLSOUNDEFFECT a = L_SoundEffectLibrary::Register(&m_archive, m_archive.Add("a", Bytes(40, 1)));
	const uint8_t* data = nullptr;
	uint32_t size = 0;
	ASSERT_TRUE(L_SoundEffectLibrary::Acquire(a, data, size));
	// A refusal must change nothing: the buffer stays at 100 bytes and the use is still counted.
	EXPECT_FALSE(L_SoundEffectLibrary::Init(200));
	EXPECT_FALSE(L_SoundEffectLibrary::Kill());
	EXPECT_EQ(L_SoundEffectLibrary::BufferSize(), 100u);
	EXPECT_EQ(L_SoundEffectLibrary::CountUses(), 1u);
	L_SoundEffectLibrary::Release(a);

	// Init keeps the registrations but forgets every load.
	ASSERT_TRUE(L_SoundEffectLibrary::Init(0));
	EXPECT_EQ(L_SoundEffectLibrary::GetEntry(a)->block, nullptr);
	ASSERT_TRUE(L_SoundEffectLibrary::Acquire(a, data, size));
	EXPECT_NE(L_SoundEffectLibrary::GetEntry(a)->heapCopy, nullptr) << "without a buffer every file goes to the heap";
	L_SoundEffectLibrary::Release(a);
	EXPECT_TRUE(L_SoundEffectLibrary::Kill());
	// Unlike Init, Kill drops the registrations too, so the old handle no longer finds an entry.
	EXPECT_EQ(L_SoundEffectLibrary::GetEntry(a), nullptr);

	EXPECT_EQ(L_SoundEffectLibrary::Register(&m_archive, 99), nullptr);
	EXPECT_EQ(L_SoundEffectLibrary::Register(nullptr, 0), nullptr);
	HLSOUNDEFFECT b = L_SoundEffectLibrary::Register(&m_archive, m_archive.Add("b", Bytes(10, 2)));
	// MemberInfo ignores this flag, so only the load fails. The failed Acquire must not count a
	// use, which is why the Release at the end is refused as well.
	m_archive.failReads = true;
	EXPECT_FALSE(L_SoundEffectLibrary::Acquire(b, data, size));
	EXPECT_EQ(L_SoundEffectLibrary::CountUses(), 0u);
	EXPECT_FALSE(L_SoundEffectLibrary::Acquire(nullptr, data, size));
	EXPECT_FALSE(L_SoundEffectLibrary::Release(b));
}
