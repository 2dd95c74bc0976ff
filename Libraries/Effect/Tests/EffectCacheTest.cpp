// The caches of effect definitions, UV and texture animations over counting in-memory archives:
// when entries are read, sharing and release, exhausted pools, blank definitions, pool rebuilds
// under live slots, a packed archive, and the effect random draws.
#include "ArchiveTestSupport.h"
#include "CountingArchive.h"
#include "EffectCaches.h"
#include "EffectPoolSizes.h"
#include "EffectPools.h"
#include "EffectRandom.h"
#include "FxGen.h"
#include "L_Archive.h"
#include "L_EffectDefinition.h"
#include "L_Random.h"
#include "L_Startup.h"
#include "L_TextureAnimation.h"
#include "L_UVAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> Compile(const std::string& description)
{
	std::vector<uint8_t> bytes;
	std::string error;
	EXPECT_TRUE(fxgen::CompileJson(description, bytes, error)) << error;
	return bytes;
}

// Entry i of each archive is a good file with i in it, but for entry 3, cut short.
constexpr uint32_t Entries = 12;
constexpr uint32_t BrokenEntry = 3;

std::vector<uint8_t> EntryBytes(const char* format, uint32_t i)
{
	const std::string n = std::to_string(i);
	std::string description = std::string(R"({ "format": ")") + format + R"(", )";
	if (std::string(format) == "EFTD")
		description += R"("duration": )" + std::to_string(1000 + i) + " }";
	else if (std::string(format) == "UVAD")
		description += R"("frameCount": )" + std::to_string(1 + i) + " }";
	else
		description += R"("frameTime": )" + std::to_string(10 + i) + " }";
	std::vector<uint8_t> bytes = Compile(description);
	if (i == BrokenEntry)
		bytes.resize(bytes.size() - 1);
	return bytes;
}

// One cache seen through its free functions.
struct CacheCase
{
	const char* name;
	const char* format;
	void (*setTable)(uint32_t, L_ArchiveStreamSource*);
	L_PointerListNode* (*acquire)(uint32_t);
	void (*release)(L_PointerListNode*);
	EffectCacheCounts (*counts)(uint32_t);
	void (*rebuild)();
	uint32_t poolSize;
};

const CacheCase Caches[] = {
	{"definitions", "EFTD", SetEffectDefinitionTable, AcquireEffectDefinition, ReleaseEffectDefinitionNode,
		GetEffectDefinitionCounts, InitEffectDefinitionPool, EffectPoolSizes::definitions},
	{"UV animations", "UVAD", SetUVAnimationTable, AcquireUVAnimation, ReleaseUVAnimation, GetUVAnimationCounts,
		InitUVAnimationPool, EffectPoolSizes::uvAnimations},
	{"texture animations", "TANM", SetTextureAnimationTable, AcquireTextureAnimation, ReleaseTextureAnimation,
		GetTextureAnimationCounts, InitTextureAnimationPool, EffectPoolSizes::textureAnimations}};

// The archive index each kind of object keeps.
int32_t IndexOf(const CacheCase& cache, const L_PointerListNode* node)
{
	if (std::string(cache.format) == "EFTD")
		return static_cast<const L_EffectDefinition*>(node->value)->archiveIndex;
	if (std::string(cache.format) == "UVAD")
		return static_cast<const L_UVAnimation*>(node->value)->archiveIndex;
	return static_cast<const L_TextureAnimation*>(node->value)->archiveIndex;
}

class EffectCacheTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		InitEffectPools();
		for (const CacheCase& cache : Caches)
		{
			CountingArchive& archive = m_archives[&cache - Caches];
			for (uint32_t i = 0; i < Entries; ++i)
				archive.Add(EntryBytes(cache.format, i));
			// The table is shorter than the archive: entries past it are never read.
			cache.setTable(Entries - 2, &archive);
		}
	}

	void TearDown() override
	{
		FreeEffectPools();
		FreeEffectDefinitionTable();
		FreeUVAnimationTable();
		FreeTextureAnimationTable();
	}

	CountingArchive& ArchiveOf(const CacheCase& cache) { return m_archives[&cache - Caches]; }

	CountingArchive m_archives[3];
};
}

TEST_F(EffectCacheTest, EntriesAreReadOnFirstUseAfterTheLastReleaseAndAfterAFailedRead)
{
	for (const CacheCase& cache : Caches)
	{
		SCOPED_TRACE(cache.name);
		std::vector<int>& reads = ArchiveOf(cache).reads;
		L_PointerListNode* first = cache.acquire(7);
		ASSERT_NE(first, nullptr);
		EXPECT_EQ(IndexOf(cache, first), 7);
		EXPECT_EQ(cache.acquire(7), first);
		EXPECT_EQ(reads[7], 1);
		EXPECT_EQ(cache.counts(7).references, 2u);
		cache.release(first);
		EXPECT_TRUE(cache.counts(7).loaded);
		cache.release(first);
		EXPECT_FALSE(cache.counts(7).loaded);
		EXPECT_EQ(cache.counts(7).free, cache.poolSize);
		L_PointerListNode* again = cache.acquire(7);
		ASSERT_NE(again, nullptr);
		EXPECT_EQ(reads[7], 2);
		cache.release(again);

		// A failed read leaves the slot empty and the object free; the next acquire reads again.
		EXPECT_EQ(cache.acquire(BrokenEntry), nullptr);
		EXPECT_EQ(cache.acquire(BrokenEntry), nullptr);
		EXPECT_EQ(reads[BrokenEntry], 2);
		EXPECT_FALSE(cache.counts(BrokenEntry).loaded);
		EXPECT_EQ(cache.counts(BrokenEntry).free, cache.poolSize);

		// Past the table (10 rows) or without an archive nothing is read.
		EXPECT_EQ(cache.acquire(Entries - 2), nullptr);
		EXPECT_EQ(cache.acquire(0xFFFFFFFFu), nullptr);
		EXPECT_EQ(reads[Entries - 2], 0);
		cache.setTable(Entries, nullptr);
		EXPECT_EQ(cache.acquire(0), nullptr);
		EXPECT_EQ(reads[0], 0);
	}
}

TEST_F(EffectCacheTest, ReleasesOfNodesNotInUseChangeNothing)
{
	for (const CacheCase& cache : Caches)
	{
		SCOPED_TRACE(cache.name);
		L_PointerListNode* kept = cache.acquire(1);
		L_PointerListNode* dropped = cache.acquire(2);
		ASSERT_NE(kept, nullptr);
		ASSERT_NE(dropped, nullptr);
		cache.release(dropped);
		cache.release(dropped);
		cache.release(nullptr);
		EXPECT_EQ(cache.counts(1).references, 1u);
		EXPECT_EQ(cache.counts(1).used, 1u);
		EXPECT_EQ(cache.counts(1).free, cache.poolSize - 1);
		// A node of another cache holds none of this one's objects.
		for (const CacheCase& other : Caches)
			if (&other != &cache)
				other.release(kept);
		EXPECT_EQ(cache.counts(1).references, 1u);
		EXPECT_EQ(IndexOf(cache, kept), 1);
		cache.release(kept);
		EXPECT_EQ(cache.counts(1).used, 0u);
	}
}

TEST_F(EffectCacheTest, PoolRebuildsEmptyTheSlotsThatPointedIntoThem)
{
	// Rebuilds with slots filled in between, twice over: under ASan a slot left pointing at a
	// node of the freed used list is a use after free on the next acquire.
	for (const CacheCase& cache : Caches)
	{
		SCOPED_TRACE(cache.name);
		for (int round = 0; round < 3; ++round)
		{
			ASSERT_NE(cache.acquire(5), nullptr);
			ASSERT_NE(cache.acquire(5), nullptr);
			ASSERT_NE(cache.acquire(6), nullptr);
			cache.rebuild();
			EXPECT_FALSE(cache.counts(5).loaded);
			EXPECT_EQ(cache.counts(5).references, 0u);
			EXPECT_EQ(cache.counts(6).free, cache.poolSize);
		}
		L_PointerListNode* node = cache.acquire(5);
		ASSERT_NE(node, nullptr);
		EXPECT_EQ(ArchiveOf(cache).reads[5], 4);
		cache.release(node);
		EXPECT_EQ(cache.counts(5).used, 0u);
	}
}

TEST_F(EffectCacheTest, AFullPoolRefusesTheNextEntry)
{
	// 1,024 different definitions fill the pool; the 1,025th is null, and one release makes room.
	CountingArchive archive;
	const std::vector<uint8_t> bytes = EntryBytes("EFTD", 0);
	for (uint32_t i = 0; i <= EffectPoolSizes::definitions; ++i)
		archive.Add(bytes);
	SetEffectDefinitionTable(EffectPoolSizes::definitions + 1, &archive);
	std::vector<L_PointerListNode*> nodes;
	for (uint32_t i = 0; i < EffectPoolSizes::definitions; ++i)
		nodes.push_back(AcquireEffectDefinition(i));
	EXPECT_EQ(std::count(nodes.begin(), nodes.end(), nullptr), 0);
	EXPECT_EQ(AcquireEffectDefinition(EffectPoolSizes::definitions), nullptr);
	EXPECT_EQ(AcquireBlankEffectDefinition(), nullptr);
	EXPECT_EQ(AcquireEffectDefinition(0), nodes[0]); // loaded ones are still shared
	ReleaseEffectDefinition(0);
	ReleaseEffectDefinition(0);
	EXPECT_NE(AcquireEffectDefinition(EffectPoolSizes::definitions), nullptr);
}

TEST_F(EffectCacheTest, ABlankDefinitionIsResetAtItsFirstRelease)
{
	L_PointerListNode* node = AcquireBlankEffectDefinition();
	ASSERT_NE(node, nullptr);
	L_EffectDefinition& definition = *static_cast<L_EffectDefinition*>(node->value);
	EXPECT_EQ(definition.archiveIndex, -1);
	definition.duration = 77;
	definition.emitters.Allocate(2);
	EXPECT_EQ(GetEffectDefinitionCounts(0).used, 1u);
	ReleaseEffectDefinitionNode(node);
	EXPECT_EQ(definition.duration, 1000u);
	EXPECT_EQ(definition.emitters.GetCount(), 0u);
	EXPECT_EQ(GetEffectDefinitionCounts(0).used, 0u);
	EXPECT_EQ(GetEffectDefinitionCounts(0).free, EffectPoolSizes::definitions);
}

TEST_F(EffectCacheTest, DefinitionsComeFromAPackedArchive)
{
	std::vector<V3xMember> members;
	for (uint32_t i = 0; i < 3; ++i)
		members.push_back({"Effects\\" + std::to_string(i) + ".eft", EntryBytes("EFTD", i), true});
	TemporaryFolder folder;
	WriteArchive(folder / "Effects.V3X", members);
	L_Archive archive;
	ASSERT_TRUE(archive.Open(EnginePath(folder / "Effects.V3X"), false));
	SetEffectDefinitionTable(3, &archive);
	L_PointerListNode* node = AcquireEffectDefinition(2);
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(static_cast<L_EffectDefinition*>(node->value)->duration, 1002u);
	ReleaseEffectDefinitionNode(node);
	SetEffectDefinitionTable(0, nullptr);
}

TEST(EffectRandom, DrawsMatchTheGeneratorFedTheSameSeed)
{
	struct Case
	{
		const char* name;
		float (*draw)(float n); // the effect draw
		float (*expected)(L_Random& random, float n); // the same from a plain generator
		float n;
	};
	const Case cases[] = {
		{"int", [](float n)
			{ return float(RandomEffectInt(uint32_t(n))); },
			[](L_Random& r, float n)
			{ return float(r.RangeInt(0, int(n))); },
			3},
		{"int 0", [](float n)
			{ return float(RandomEffectInt(uint32_t(n))); },
			[](L_Random&, float)
			{ return 0.0f; },
			0},
		{"spread", [](float n)
			{ return float(RandomEffectIntSpread(uint32_t(n))); },
			[](L_Random& r, float n)
			{ return float(r.RangeInt(0, int(n)) - int(n) / 4); },
			8},
		{"spread 0", [](float n)
			{ return float(RandomEffectIntSpread(uint32_t(n))); },
			[](L_Random&, float)
			{ return 0.0f; },
			0},
		{"float", RandomEffectFloat, [](L_Random& r, float x)
			{ return r.RangeFloat(0.0f, x); },
			2.5f},
		{"float 0", RandomEffectFloat, [](L_Random&, float)
			{ return 0.0f; },
			0.0f},
		{"centred", RandomEffectFloatCentered, [](L_Random& r, float x)
			{ return r.RangeFloat(0.0f, x) - x * 0.5f; },
			3.0f},
		{"centred 0", RandomEffectFloatCentered, [](L_Random&, float)
			{ return 0.0f; },
			0.0f}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		EffectRandom().Seed(99);
		L_Random reference;
		reference.Seed(99);
		float low = 1e9f, high = -1e9f;
		for (int i = 0; i < 200; ++i)
		{
			const float value = c.draw(c.n);
			ASSERT_EQ(value, c.expected(reference, c.n));
			low = std::min(low, value);
			high = std::max(high, value);
		}
		// A draw of 0 takes nothing from the generator, the others one each.
		EXPECT_EQ(EffectRandom().DrawCount(), reference.DrawCount());
		if (std::string(c.name) == "int")
		{
			EXPECT_EQ(low, 0.0f);
			EXPECT_EQ(high, 3.0f);
		}
		if (std::string(c.name) == "spread")
		{
			EXPECT_EQ(low, -2.0f);
			EXPECT_EQ(high, 6.0f);
		}
	}
	// With randomness off every draw is 0 and the generator is left alone.
	EffectRandomness = 0;
	const uint32_t draws = EffectRandom().DrawCount();
	for (const Case& c : cases)
		EXPECT_EQ(c.draw(c.n == 0 ? 5.0f : c.n), 0.0f) << c.name;
	EXPECT_EQ(EffectRandom().DrawCount(), draws);
	EffectRandomness = 1;
}
