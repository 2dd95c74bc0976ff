// The renderer's handle pools: a handle stays good until its record goes back, and a dead one
// is refused (null, its release ignored) even once its record has been handed out again.
#include "L_ResourcePool.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Record
{
	int value = 0;
};
using Pool = L_ResourcePool<Record, HLTEXTURE>;
}

TEST(ResourcePool, AHandleKeptAfterItsReleaseNeverReachesTheRecordThatReusesItsSlot)
{
	Pool pool;
	pool.Create(2);
	const HLTEXTURE first = pool.Use();
	const HLTEXTURE second = pool.Use();
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(pool.Use(), nullptr); // exhausted
	Record* record = pool.ObjectOf(first);
	ASSERT_NE(record, nullptr);
	record->value = 1;

	pool.Unuse(first);
	EXPECT_EQ(pool.ObjectOf(first), nullptr);
	HLTEXTURE again = pool.Use(); // the only free record: the one first had
	ASSERT_EQ(pool.ObjectOf(again), record);
	EXPECT_NE(again, first);
	EXPECT_EQ(pool.ObjectOf(first), nullptr);

	// Releasing the dead handle does not release the new use.
	pool.Unuse(first);
	EXPECT_EQ(pool.UsedCount(), 2u);
	EXPECT_EQ(pool.ObjectOf(again), record);
	EXPECT_EQ(pool.ObjectOf(second)->value, 0);

	// Many generations later the first handle is still dead.
	for (int i = 0; i < 1000; ++i)
	{
		pool.Unuse(again);
		ASSERT_EQ(pool.ObjectOf(again), nullptr);
		const HLTEXTURE next = pool.Use();
		ASSERT_EQ(pool.ObjectOf(next), record);
		ASSERT_EQ(pool.ObjectOf(first), nullptr);
		again = next;
	}
	pool.Unuse(again);
	pool.Unuse(again);
	EXPECT_EQ(pool.UsedCount(), 1u);
	EXPECT_EQ(pool.FreeCount(), 1u);
}

TEST(ResourcePool, NullForeignAndMadeUpHandlesAreRefused)
{
	Pool pool;
	pool.Create(4);
	Pool other(1); // another pool of the same handle type
	other.Create(4);
	const HLTEXTURE mine = pool.Use();
	const HLTEXTURE theirs = other.Use();
	EXPECT_EQ(pool.ObjectOf(nullptr), nullptr);
	EXPECT_EQ(pool.ObjectOf(theirs), nullptr);
	EXPECT_EQ(other.ObjectOf(mine), nullptr);
	pool.Unuse(theirs);
	pool.Unuse(nullptr);
	EXPECT_NE(other.ObjectOf(theirs), nullptr);
	EXPECT_EQ(pool.UsedCount(), 1u);
	for (uintptr_t bits : {uintptr_t(1), uintptr_t(0xFFFFFF), uintptr_t(0x100000002), ~uintptr_t(0)})
		EXPECT_EQ(pool.ObjectOf(reinterpret_cast<HLTEXTURE>(bits)), nullptr) << bits;
	// An uncreated pool refuses everything.
	Pool empty;
	EXPECT_EQ(empty.ObjectOf(mine), nullptr);
	empty.Unuse(mine);
}

TEST(ResourcePool, VisitingAndSortingKeepTheHandlesUseGave)
{
	Pool pool;
	pool.Create(3);
	std::vector<HLTEXTURE> handles = {pool.Use(), pool.Use(), pool.Use()};
	for (int i = 0; i < 3; ++i)
		pool.ObjectOf(handles[size_t(i)])->value = 10 - i;
	pool.SortUsed([](const void* a, const void* b)
		{ return static_cast<const Record*>(a)->value - static_cast<const Record*>(b)->value; },
		true);
	std::vector<HLTEXTURE> visited;
	pool.ForEachUsed([&](HLTEXTURE handle, Record& record)
		{
		EXPECT_EQ(pool.ObjectOf(handle), &record);
		visited.push_back(handle); });
	EXPECT_EQ(visited, (std::vector<HLTEXTURE>{handles[2], handles[1], handles[0]}));
}
