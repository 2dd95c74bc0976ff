// The model system's caches: keys by file name and by entry number, sharing, counting, failed
// loads, the key order and its binary search against the list walk; the system's set-up, its
// generators and its retired effects; skeletons and weights taken through the caches.
#include "CacheListWalk.h"
#include "EffectCaches.h"
#include "EffectPools.h"
#include "FxGen.h"
#include "L_Archive.h"
#include "L_EffectSystem.h"
#include "L_ModelSystem.h"
#include "L_Random.h"
#include "L_SkeletonInstance.h"
#include "L_Startup.h"
#include "L_EffectInstance.h"
#include "MemoryArchive.h"
#include "L_WeightsBinding.h"
#include "ModelSamples.h"
#include "TempFolder.h"
#include "V3xPacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Weights whose table A has the given length, so each file tells which one was loaded.
ModelWriters::Bytes WeightsOfLength(uint32_t positions)
{
	// One default range is written for each position. GetPositionCount reads that number back,
	// which is how the tests tell one file or entry from another.
	ModelWriters::WeightsDescription weights;
	weights.ranges.assign(positions, L_WeightsRange());
	weights.pivots = {L_Vector()};
	return ModelWriters::WriteWeights(weights, 1.0f);
}

// The temporary stream closes at the end of the statement, so the bytes are out before the next
// line opens the file. Binary mode keeps a byte of value 10 from being expanded on Windows.
void WriteBytes(const std::string& path, const ModelWriters::Bytes& bytes)
{
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty cache and a
// folder of its own.
class ModelCacheTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }

	// An archive of ten weights files "w0.wt" to "w9.wt" (entry n is "wn.wt"), whose table A
	// lengths are first + n.
	void OpenArchive(L_Archive& archive, const char* file, uint32_t first)
	{
		// Entry n gets first + n positions: with first = 10, entry 7 has 17. A failed ASSERT in
		// this helper returns from the helper only, not from the test that called it.
		std::vector<V3xMember> members;
		for (uint32_t n = 0; n < 10; ++n)
			members.push_back({"w" + std::to_string(n) + ".wt", WeightsOfLength(first + n), true});
		std::vector<uint8_t> bytes;
		std::string error;
		ASSERT_TRUE(BuildV3xArchive(members, bytes, error)) << error;
		// The standard stream takes the System form of the path, while the engine opens the same
		// file by its Program form.
		WriteBytes(m_folder.System(file), bytes);
		ASSERT_TRUE(archive.Open(m_folder.Program(file), false));
	}

	// Writes a weights file and returns its path in the Program form, with backslashes, ready for
	// Acquire. MakeFile comes first because an output stream creates no folders itself. Calling it
	// again for the same name replaces the old contents.
	L_String Write(const char* relative, uint32_t positions)
	{
		m_folder.MakeFile(relative);
		WriteBytes(m_folder.System(relative), WeightsOfLength(positions));
		std::string program = relative;
		std::replace(program.begin(), program.end(), '/', '\\');
		return m_folder.Program(program.c_str());
	}

	TempFolder m_folder;
	L_ResourceCache<L_WeightsDefinition> m_cache;
};
}

TEST_F(ModelCacheTest, OneFileNameInTwoFoldersIsOneObjectAndCaseMakesAnother)
{
	const L_String first = Write("a/limb.wt", 3);
	const L_String second = Write("b/limb.wt", 5);
	// On a file system that ignores case this overwrites b/limb.wt. The checks below still hold,
	// because that file is never read: its name is already cached from folder a.
	const L_String upper = Write("b/LIMB.wt", 7);
	L_WeightsDefinition* a = m_cache.Acquire(first);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(m_cache.Acquire(second), a); // the first path's object, not the second file
	EXPECT_EQ(a->GetPositionCount(), 3u);
	EXPECT_EQ(m_cache.GetReferenceCount(a), 2u);
	L_WeightsDefinition* b = m_cache.Acquire(upper);
	ASSERT_NE(b, nullptr);
	EXPECT_NE(b, a);
	EXPECT_EQ(b->GetPositionCount(), 7u);
	EXPECT_EQ(m_cache.GetCount(), 2u);
	// The key is the file name alone, extension kept.
	ASSERT_NE(m_cache.FindEntry(L_CacheKey::FromPath(L_String("x\\y\\limb.wt"))), nullptr);
	// Without its extension the name is another key, so a look-up by the bare stem misses.
	EXPECT_EQ(m_cache.FindEntry(L_CacheKey::FromPath(L_String("limb"))), nullptr);
}

TEST_F(ModelCacheTest, AnEntryNumberIsOneKeyWhateverTheArchive)
{
	L_Archive models, other;
	OpenArchive(models, "models.v3x", 10);
	OpenArchive(other, "other.v3x", 20);
	// Entry 7 of the first archive has 10 + 7 = 17 positions. The same number in the other archive
	// would give 27, so the count shows which of the two was read.
	L_WeightsDefinition* seventh = m_cache.AcquireEntry(7, &models);
	ASSERT_NE(seventh, nullptr);
	EXPECT_EQ(seventh->GetPositionCount(), 17u);
	EXPECT_EQ(m_cache.AcquireEntry(7, &other), seventh);
	EXPECT_EQ(m_cache.GetReferenceCount(seventh), 2u);
	// An entry number and the same entry by name are different keys.
	EXPECT_NE(m_cache.Acquire(Write("w7.wt", 1)), seventh);
	// Past the archive, or without one: nothing, and nothing cached.
	EXPECT_EQ(m_cache.AcquireEntry(10, &models), nullptr);
	EXPECT_EQ(m_cache.AcquireEntry(3, nullptr), nullptr);
	// The two entries are the number 7 and the name "w7.wt"; neither of the failed requests above
	// added a third.
	EXPECT_EQ(m_cache.GetCount(), 2u);
}

TEST_F(ModelCacheTest, ReleaseKeepsTheEntryAndAFailedLoadIsNotCached)
{
	const L_String path = Write("limb.wt", 4);
	L_WeightsDefinition* weights = m_cache.Acquire(path);
	ASSERT_NE(weights, nullptr);
	// The count falls from 1 to 0, yet the object stays in the cache, so the raw pointer can still
	// be compared and used below.
	m_cache.Release(weights);
	EXPECT_EQ(m_cache.GetReferenceCount(weights), 0u);
	EXPECT_EQ(m_cache.GetCount(), 1u);
	// The file is gone: the next acquire reads nothing and gets the same object.
	std::filesystem::remove(m_folder.System("limb.wt"));
	// The file was removed through the standard library, so the path cache is invalidated before
	// the next request. Success after that can come only from the resource cache.
	InvalidatePathCache();
	EXPECT_EQ(m_cache.Acquire(path), weights);
	EXPECT_EQ(m_cache.GetReferenceCount(weights), 1u);
	// Releasing what the cache does not hold, or past zero, changes nothing.
	L_WeightsDefinition stranger;
	m_cache.Release(&stranger);
	m_cache.Release(weights);
	// The count is already 0 after the line above. This extra release must leave it there and not
	// wrap an unsigned count round.
	m_cache.Release(weights);
	EXPECT_EQ(m_cache.GetReferenceCount(weights), 0u);

	// A missing file and a damaged one leave no entry, so the next request reads again.
	const L_String missing = m_folder.Program("later.wt");
	EXPECT_EQ(m_cache.Acquire(missing), nullptr);
	// The same path now names a file that exists but cannot be read as weights, which tests a
	// failure in reading after the failure to open.
	m_folder.MakeFile("later.wt", "0LWT damaged");
	InvalidatePathCache();
	EXPECT_EQ(m_cache.Acquire(missing), nullptr);
	EXPECT_EQ(m_cache.GetCount(), 1u);
	Write("later.wt", 2);
	L_WeightsDefinition* later = m_cache.Acquire(missing);
	ASSERT_NE(later, nullptr);
	EXPECT_EQ(later->GetPositionCount(), 2u);
	// Clear empties the cache although "later" still has a reference that was not given back.
	// Neither raw pointer is used after this.
	m_cache.Clear();
	EXPECT_EQ(m_cache.GetCount(), 0u);
}

TEST_F(ModelCacheTest, KeysSortNumbersFirstThenNamesAndTheSearchMatchesTheListWalk)
{
	L_Archive archive;
	OpenArchive(archive, "models.v3x", 1);
	// The numbers, and the names after them, are requested out of order, so the order seen below
	// comes from the cache and not from the order of the requests.
	for (uint32_t entry : {9u, 2u, 5u})
		ASSERT_NE(m_cache.AcquireEntry(entry, &archive), nullptr);
	for (const char* name : {"b.wt", "B.wt", "a.wt", "ab.wt", "a"})
		ASSERT_NE(m_cache.Acquire(Write(name, 1)), nullptr);
	std::vector<std::string> order;
	for (uint32_t i = 0; i < m_cache.GetCount(); ++i)
	{
		const L_CacheEntryBase& entry = m_cache.GetEntry(i);
		order.push_back(entry.key.kind == L_CacheKey::ByEntry ? "#" + std::to_string(entry.key.entry) : entry.key.name.GetNarrow());
	}
	// Names sort by character code: "B.wt" comes before "a" because capitals precede small
	// letters, "a" before "a.wt" because a prefix comes first, and "a.wt" before "ab.wt" because a
	// full stop precedes "b".
	EXPECT_EQ(order, (std::vector<std::string>{"#2", "#5", "#9", "B.wt", "a", "a.wt", "ab.wt", "b.wt"}));

	// Random keys of both kinds: every look-up, hit or miss, answers as the list walk does.
	L_Random random;
	// A default L_Random starts from a fixed state, so these 300 keys are the same on each run.
	// Names have one to three letters out of four, which gives 4 + 16 + 64 = 84 possible names.
	// Repeated names are therefore certain to be common.
	std::vector<L_CacheKey> keys;
	for (uint32_t i = 0; i < 300; ++i)
	{
		if (random.NextBelow(2) == 0)
			keys.push_back(L_CacheKey::FromEntry(random.NextBelow(200)));
		else
		{
			std::string name;
			for (uint32_t length = 1 + random.NextBelow(3); length > 0; --length)
				name += char("aAbB"[random.NextBelow(4)]);
			keys.push_back(L_CacheKey::FromPath(L_String(name.c_str())));
		}
	}
	// Only the first 150 keys are stored, so the other half can bring misses as well as hits. The
	// list keeps pointers into this vector, which must not grow or go away while the list is in
	// use.
	std::vector<L_CacheKey> stored(keys.begin(), keys.begin() + 150);
	L_PointerList list(256, 64);
	for (L_CacheKey& key : stored)
	{
		// A repeated key is skipped, so the list holds each key once.
		if (FindByListWalk(list, key) == nullptr)
			InsertByListWalk(list, &key);
	}
	// Guards against a sample so small that the comparison below would prove little.
	ASSERT_GT(list.GetCount(), 20u);
	std::vector<L_CacheKey> sorted;
	for (L_PointerListNode* node = list.GetHead(); node != nullptr; node = node->next)
		sorted.push_back(*static_cast<const L_CacheKey*>(node->value));
	// The list walk must have inserted in the order of Compare. std::lower_bound requires that
	// order, and on an unsorted range its answers would mean nothing.
	EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](const L_CacheKey& a, const L_CacheKey& b)
		{ return L_CacheKey::Compare(a, b) < 0; }));
	for (const L_CacheKey& key : keys)
	{
		const L_PointerListNode* walked = FindByListWalk(list, key);
		// lower_bound gives the first stored key that is not less than the wanted one. That may be
		// a larger key or the end, so a hit needs both the end check, made first, and the
		// equality.
		const auto found = std::lower_bound(sorted.begin(), sorted.end(), key, [](const L_CacheKey& a, const L_CacheKey& b)
			{ return L_CacheKey::Compare(a, b) < 0; });
		const bool searched = found != sorted.end() && *found == key;
		ASSERT_EQ(walked != nullptr, searched);
	}
}

TEST_F(ModelCacheTest, SkeletonsAndWeightsAreTakenAndGivenBackThroughTheCaches)
{
	m_folder.MakeFile("limb.sk");
	WriteBytes(m_folder.System("limb.sk"), ModelWriters::WriteSkeleton(ModelSamples::TwoBoneLimb(), 2.0f));
	// Declared outside the inner block so that it outlives the instances, whose destructors give
	// their skeletons back to it.
	L_ResourceCache<L_SkeletonDefinition> skeletons;
	{
		L_SkeletonInstance first, second;
		ASSERT_TRUE(first.AcquireByName(m_folder.Program("limb.sk"), &skeletons));
		// No folder "elsewhere" is ever made. The request succeeds because the key "limb.sk" is
		// already cached.
		ASSERT_TRUE(second.AcquireByName(L_String("elsewhere\\limb.sk"), &skeletons));
		EXPECT_EQ(first.GetSkeleton(), second.GetSkeleton());
		EXPECT_EQ(first.GetBoneCount(), 2u);
		EXPECT_EQ(skeletons.GetReferenceCount(first.GetSkeleton()), 2u);
		// A failed acquire gives back what the instance held and leaves it empty.
		EXPECT_FALSE(second.AcquireByName(L_String("missing.sk"), &skeletons));
		EXPECT_EQ(second.GetSkeleton(), nullptr);
		EXPECT_EQ(skeletons.GetReferenceCount(first.GetSkeleton()), 1u);
		// An index without an archive fails too, here on an instance that already holds nothing.
		EXPECT_FALSE(second.AcquireByIndex(0, &skeletons, nullptr));
	}
	// Destroyed instances gave theirs back; the skeleton stays cached.
	ASSERT_EQ(skeletons.GetCount(), 1u);
	EXPECT_EQ(skeletons.GetEntry(0).references, 0u);

	L_Archive archive;
	OpenArchive(archive, "weights.v3x", 30);
	{
		L_WeightsBinding binding;
		ASSERT_TRUE(binding.AcquireByIndex(4, &m_cache, &archive));
		// Entry 4 has 30 + 4 = 34 positions. The raw pointer remains usable when the binding moves
		// on, because a release leaves the object cached.
		const L_WeightsDefinition* weights = binding.GetWeights();
		EXPECT_EQ(weights->GetPositionCount(), 34u);
		ASSERT_TRUE(binding.AcquireByName(Write("limb.wt", 2), &m_cache));
		// Taking the second weights gave the first ones back, so their count is 0 again.
		EXPECT_EQ(m_cache.GetReferenceCount(weights), 0u);
		EXPECT_FALSE(binding.AcquireByName(L_String("missing.wt"), &m_cache));
		EXPECT_FALSE(binding.IsHolding());
		ASSERT_TRUE(binding.AcquireByIndex(4, &m_cache, &archive));
		// After the failed request the binding takes entry 4 once more and gets the very object it
		// held before, not a second copy.
		EXPECT_EQ(binding.GetWeights(), weights);
	}
	// Numbers sort before names, so entry 0 is the number 4 and "limb.wt" follows it. The
	// binding's destructor has given it back.
	EXPECT_EQ(m_cache.GetEntry(0).references, 0u);
}

namespace
{
// Each test gets one compiled effect definition, stored under the name "0", and a row of empty
// archive slots. The definition table is handed the address of m_effects. That member outlives it,
// since TearDown frees the table before the fixture's members are destroyed.
class ModelSystemTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		InitEffectPools();
		std::vector<uint8_t> bytes;
		std::string error;
		ASSERT_TRUE(fxgen::CompileJson(R"({ "format": "EFTD", "duration": 500 })", bytes, error)) << error;
		m_effects.Add("0", bytes);
		SetEffectDefinitionTable(1, &m_effects);
	}
	void TearDown() override
	{
		FreeEffectPools();
		FreeEffectDefinitionTable();
	}

	MemoryArchive m_effects;
	L_ArchiveStreamSource* m_archives[L_ModelSystem::ArchiveSlotCount] = {};
	L_Random m_random;
};
}

TEST_F(ModelSystemTest, InitNeedsBothGeneratorsAndTheTwoConfigurationsSetTheDrawList)
{
	MemoryArchive meshes;
	m_archives[L_ModelSystem::ArchiveMeshes] = &meshes;
	L_ModelSystem system;
	// Starts at a value that no failing call leaves behind, so the -1 below shows that the failed
	// draw wrote its output.
	int32_t drawn = 5;
	EXPECT_FALSE(system.RandomBelow(drawn, 10));
	EXPECT_EQ(drawn, -1);
	system.FlushDrawList(); // a reset system draws nothing
	EXPECT_FALSE(system.Init(m_archives, L_ModelSystem::EditorParams, &m_random, nullptr, false));
	EXPECT_EQ(system.GetArchive(L_ModelSystem::ArchiveMeshes), nullptr);
	EXPECT_FALSE(system.RandomBelowAlt(drawn, 10));
	// The mirror case: the second generator alone is not enough either.
	EXPECT_FALSE(system.Init(m_archives, L_ModelSystem::EditorParams, nullptr, &m_random, false));

	struct Case
	{
		L_ModelSystemParams params;
		uint32_t texCoordSets;
		bool diffuse;
	};
	for (const Case& c : {Case{L_ModelSystem::EditorParams, 2, true}, Case{L_ModelSystem::EffectRuntimeParams, 1, false}})
	{
		// The second pass runs Init on a system that is already set up, with no Reset between, and
		// must replace the first configuration completely.
		ASSERT_TRUE(system.Init(m_archives, c.params, &m_random, &m_random, false));
		EXPECT_EQ(system.GetArchive(L_ModelSystem::ArchiveMeshes), &meshes);
		const L_VertexFormat& format = system.GetDrawList().GetVertexFormat();
		EXPECT_EQ(format.fvf, c.params.vertexFormat);
		EXPECT_EQ(format.diffuseElement >= 0, c.diffuse);
		// Sets count from 0. With two sets, set 1 must exist and set 2 must not.
		EXPECT_EQ(format.HasTexCoordSet(int(c.texCoordSets) - 1), true);
		EXPECT_EQ(format.HasTexCoordSet(int(c.texCoordSets)), false);
		EXPECT_EQ(system.GetMeshCache().GetScratch().GetCapacity(), c.params.scratchCapacity);
		EXPECT_EQ(system.GetMeshCache().GetDrawList(), &system.GetDrawList());
		// Both forms draw from the one generator they were given.
		L_Random reference;
		for (uint32_t n : {7u, 1u, 1000u})
		{
			// Each bound is drawn twice, once by each form, and the reference advances once for
			// each draw. A form that used a generator of its own would fall out of step.
			ASSERT_TRUE(system.RandomBelow(drawn, n));
			EXPECT_EQ(uint32_t(drawn), reference.NextBelow(n));
			ASSERT_TRUE(system.RandomBelowAlt(drawn, n));
			EXPECT_EQ(uint32_t(drawn), reference.NextBelow(n));
		}
		EXPECT_TRUE(system.RandomBelow(drawn, 0));
		EXPECT_EQ(drawn, 0);
		// Puts the shared generator back to its starting state, because the next pass compares it
		// with a fresh reference. Assigning in place keeps the address the system was given.
		m_random = L_Random();
	}
	system.Reset();
	EXPECT_EQ(system.GetMeshCache().GetScratch().GetCapacity(), 0u);
	EXPECT_EQ(system.GetArchive(L_ModelSystem::ArchiveMeshes), nullptr);
}

TEST_F(ModelSystemTest, EffectsRunOnlyWithALinkedSystemAndTheFiveHundredThirteenthRetirementDestroysTheFirst)
{
	L_ModelSystem system;
	ASSERT_TRUE(system.Init(m_archives, L_ModelSystem::EditorParams, &m_random, &m_random, false));
	L_PointerListNode* definition = AcquireEffectDefinition(0);
	ASSERT_NE(definition, nullptr);
	// The definition is valid here; creation fails only because no effect system is linked yet.
	EXPECT_EQ(system.CreateEffect(definition), nullptr);
	EXPECT_EQ(system.GetLiveEffect(nullptr), nullptr);

	L_EffectSystem effects;
	system.SetEffectSystem(&effects);
	std::vector<L_PointerListNode*> handles;
	// The condition is <=, so with a limit of 512 this makes 513 effects, handles 0 to 512.
	for (uint32_t i = 0; i <= L_ModelSystem::RetiredEffectLimit; ++i)
	{
		handles.push_back(system.CreateEffect(definition));
		ASSERT_NE(handles.back(), nullptr);
		ASSERT_NE(system.GetLiveEffect(handles.back()), nullptr);
	}
	// Both pointers are fetched before anything is retired, so that the later checks can compare
	// against them.
	L_EffectInstance* first = system.GetLiveEffect(handles[0]);
	L_EffectInstance* second = system.GetLiveEffect(handles[1]);
	// 512 retirements just fill the queue: nothing is destroyed and all 513 instances remain.
	for (uint32_t i = 0; i < L_ModelSystem::RetiredEffectLimit; ++i)
		system.RetireEffect(handles[i]);
	EXPECT_EQ(effects.GetInstanceCount(), 513u);
	// One more pushes out the oldest, handle 0. That leaves 512 instances, all of them in the
	// queue.
	system.RetireEffect(handles[512]);
	EXPECT_EQ(effects.GetInstanceCount(), 512u);
	EXPECT_EQ(system.GetRetiredCount(), 512u);
	// The first one left the system; the second is still the live instance it was.
	EXPECT_EQ(first->system, nullptr);
	EXPECT_EQ(second->system, &effects);
	EXPECT_EQ(system.GetLiveEffect(handles[1]), second);

	// Reset drops the queue without destroying, and unlinks the system.
	system.Reset();
	EXPECT_EQ(system.GetRetiredCount(), 0u);
	EXPECT_EQ(effects.GetInstanceCount(), 512u);
	EXPECT_EQ(system.CreateEffect(definition), nullptr);
	// Reset forgot the queue, so the test destroys what is left itself. It starts at 1 because
	// handle 0 is already gone, and gives the definition back only after the last effect made from
	// it.
	for (uint32_t i = 1; i <= 512; ++i)
		effects.DestroyInstance(handles[i]);
	ReleaseEffectDefinitionNode(definition);
}
