/*
 * Checks how L_SkeletonDefinition turns binary data into bones, bind positions and animation keys,
 * and which input it refuses. Two hand-written hex files pin the byte layout of versions 1.0 and
 * 2.0, while descriptions passed through ModelWriters::WriteSkeleton cover further versions,
 * damaged copies and unusual bone trees. The last test reads real files from disk; the others go
 * through LoadSkeleton, which reads from memory. The version matters to the result: before 2.0 the
 * keys of further root bones are composed with the first bone's, from 2.0 on they stay as stored.
 */
#include "L_File.h"
#include "L_SkeletonDefinition.h"
#include "DamagedFiles.h"
#include "MemoryFileSupport.h"
#include "ModelSamples.h"
#include "ModelWriters.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
// The skeleton belongs to the caller, so a test can inspect it after the load or load into it
// again; the file object lasts only for this call.
bool LoadSkeleton(L_SkeletonDefinition& skeleton, const Bytes& bytes)
{
	L_File file;
	OpenBytes(file, bytes);
	return skeleton.Load(file);
}

// Two bones, version 2.0: the root moves by (0.005, 0.2, 0) over the pass, the child turns a
// quarter about z.
const char* const TwoBoneFile =
	"514D5244 304C534B 00000040" // "QMRD", "0LSK", 2.0
	"02000000 01000000" // bones, animations
	"00000000 00000000 00000000 0000803F  00000000 00000000 0000803F 0000803F" // bind positions
	"00000000 00000000 00000000 0000803F  00000000 00000000 0000803F 0000803F" // bone vectors
	"0000803F 00000000 00000000 00000000  0000803F 00000000 00000000 00000000" // rotations
	"00 02000000 41000000  01000000 FFFFFFFF 00000000 00000000" // "A", flags 1, root
	"00 02000000 42000000  02000000 00000000 07000000 08000000" // "B", flags 2, parent 0
	"00 02000000 57000000  0000803F" // "W", 1 s
	"02000000 01 00  00000000 0000803F" // bone 0: positions only
	"00000000 00000000 00000000 0000803F  0AD7A33B CDCC4C3E 00000000 0000803F"
	"02000000 00 01  00000000 0000803F" // bone 1: rotations only
	"0000803F 00000000 00000000 00000000  F304353F 00000000 00000000 F304353F";

// Version 1.0 with a dropped table of two words, one bone and no animations.
const char* const OldLayoutFile =
	"514D5244 304C534B 0000803F"
	"01000000 02000000 00000000" // bones, n, animations
	"00000000 EFBEADDE 04030201" // reserved word, then the n dropped words
	"0000803F 00000040 00004040 0000803F  00000000 00000000 00000000 0000803F"
	"0000803F 00000000 00000000 00000000"
	"00 00000000 00000000 FFFFFFFF 00000000 00000000";

// Two root bones: bone 0 turned a quarter about z at (1, 0, 0), bone 1 at (0, 1, 0).
ModelWriters::SkeletonDescription TwoRoots(uint32_t secondRootKeys)
{
	ModelWriters::SkeletonDescription skeleton;
	skeleton.bones.resize(2);
	skeleton.bones[0].name = "First";
	skeleton.bones[1].name = "Second";
	ModelWriters::SkeletonAnimationDescription animation;
	animation.name = "Pose";
	ModelWriters::BoneKeysDescription first, second;
	// A single key here means that, with secondRootKeys above 1, the second bone has keys without
	// a partner at the same index.
	first.times = {0.0f};
	first.positions = {L_Vector(1.0f, 0.0f, 0.0f)};
	first.rotations = {ModelSamples::AxisRotation(0, 0, 1, 1.5707964f)};
	// Three keys give times 0, 1/3 and 2/3 at heights 1, 2 and 3, so each key is recognisable
	// after loading. No rotations are written, so a rotation found on this bone afterwards can
	// only come from composition with the first.
	for (uint32_t k = 0; k < secondRootKeys; ++k)
	{
		second.times.push_back(float(k) / float(secondRootKeys));
		second.positions.push_back(L_Vector(0.0f, 1.0f + float(k), 0.0f));
	}
	animation.keys = {first, second};
	skeleton.animations = {animation};
	return skeleton;
}
}

TEST(SkeletonFileTest, TwoBoneFileLoadsWithItsDeltas)
{
	L_SkeletonDefinition skeleton;
	ASSERT_TRUE(LoadSkeleton(skeleton, FromHex(TwoBoneFile)));
	ASSERT_EQ(skeleton.GetBoneCount(), 2u);
	EXPECT_EQ(skeleton.GetRootBoneCount(), 1u);
	EXPECT_EQ(skeleton.GetMaximumDepth(), 1u);
	EXPECT_EQ(skeleton.GetDepth(1), 1u);
	EXPECT_STREQ(skeleton.GetBone(1).name.GetNarrow(), "B");
	EXPECT_EQ(skeleton.GetBone(1).parent, 0);
	// The last two words of a bone record are kept as they are: 7 and 8 for "B".
	EXPECT_EQ(skeleton.GetBone(1).reserved[1], 8u);
	EXPECT_EQ(skeleton.GetBindPosition(1).z, 1.0f);
	ASSERT_EQ(skeleton.GetAnimationCount(), 1u);

	const L_SkeletonAnimation& animation = *skeleton.GetAnimation(0);
	EXPECT_STREQ(animation.GetName().GetNarrow(), "W");
	EXPECT_EQ(animation.GetDuration(), 1.0f);
	EXPECT_EQ(animation.GetKeys(0).GetKeyCount(), 2u);
	EXPECT_FALSE(animation.GetKeys(0).HasRotations());
	// (0.005, 0.2, 0): the component below 0.01 is dropped.
	EXPECT_TRUE(animation.HasTranslationDelta(0));
	EXPECT_EQ(animation.GetTranslationDelta(0).x, 0.0f);
	EXPECT_FLOAT_EQ(animation.GetTranslationDelta(0).y, 0.2f);
	// Bone 0 carries positions only and bone 1 rotations only, so each has exactly one kind of
	// delta.
	EXPECT_FALSE(animation.HasRotationDelta(0));
	EXPECT_FALSE(animation.HasTranslationDelta(1));
	EXPECT_TRUE(animation.HasRotationDelta(1));
	// Quaternions are stored with w first. The keys go from (1, 0, 0, 0) to (0.7071, 0, 0,
	// 0.7071), so the delta is the whole quarter turn, with z = sin 45°.
	EXPECT_NEAR(animation.GetRotationDelta(1).z, 0.70710677f, 1e-6f);
	// The loop matrix moves by the first bone's delta; its inverse moves back.
	EXPECT_FLOAT_EQ(animation.GetLoopMatrix().m[13], 0.2f);
	// Element 13 is the y of the matrix's translation.
	EXPECT_FLOAT_EQ(animation.GetInverseLoopMatrix().m[13], -0.2f);
	// One past the last animation and a negative index both give null.
	EXPECT_EQ(skeleton.GetAnimation(1), nullptr);
	EXPECT_EQ(skeleton.GetAnimation(-1), nullptr);
}

TEST(SkeletonFileTest, OldLayoutSkipsItsDroppedTableAndChecksTheReservedWord)
{
	L_SkeletonDefinition skeleton;
	ASSERT_TRUE(LoadSkeleton(skeleton, FromHex(OldLayoutFile)));
	EXPECT_EQ(skeleton.GetBoneCount(), 1u);
	// The bind position is (1, 2, 3). If the dropped words were not skipped, the read would start
	// eight bytes early and these values would be wrong.
	EXPECT_EQ(skeleton.GetBindPosition(0).y, 2.0f);
	EXPECT_EQ(skeleton.GetBindPosition(0).z, 3.0f);

	// Byte 24 follows the 12-byte header and three 4-byte counts, so this turns the reserved word
	// from 0 into 1.
	Bytes reservedOne = FromHex(OldLayoutFile);
	reservedOne[24] = 1;
	EXPECT_FALSE(LoadSkeleton(skeleton, reservedOne));
}

TEST(SkeletonFileTest, WritersLayoutsLoadAlike)
{
	const ModelWriters::SkeletonDescription chain = ModelSamples::BoneChain(6);
	// The 2.0 load is the reference against which the other versions are compared.
	L_SkeletonDefinition newest;
	ASSERT_TRUE(LoadSkeleton(newest, ModelWriters::WriteSkeleton(chain, 2.0f)));
	for (float version : {0.5f, 1.0f, 1.5f, 3.0f})
	{
		SCOPED_TRACE(version);
		L_SkeletonDefinition older;
		ASSERT_TRUE(LoadSkeleton(older, ModelWriters::WriteSkeleton(chain, version)));
		ASSERT_EQ(older.GetBoneCount(), 6u);
		EXPECT_EQ(older.GetMaximumDepth(), 5u);
		EXPECT_EQ(older.GetAnimationCount(), 2u);
		// One root only: nothing to compose, whatever the version.
		const L_BoneKeys& keys = older.GetAnimation(0)->GetKeys(3);
		ASSERT_EQ(keys.GetKeyCount(), newest.GetAnimation(0)->GetKeys(3).GetKeyCount());
		// Exact equality is intended: the same key must come through unchanged from both layouts.
		EXPECT_EQ(keys.rotations[2].x, newest.GetAnimation(0)->GetKeys(3).rotations[2].x);
	}
}

TEST(SkeletonFileTest, BeforeVersionTwoFurtherRootsAreComposedWithTheFirstBone)
{
	L_SkeletonDefinition composed;
	ASSERT_TRUE(LoadSkeleton(composed, ModelWriters::WriteSkeleton(TwoRoots(1), 1.5f)));
	EXPECT_EQ(composed.GetRootBoneCount(), 2u);
	// (0, 1, 0) turned a quarter about z is (-1, 0, 0); then moved by (1, 0, 0).
	const L_BoneKeys& keys = composed.GetAnimation(0)->GetKeys(1);
	// The second root was written without rotations, so having them shows that it took over the
	// first bone's turn. The assertion also guards the indexing of rotations below.
	ASSERT_TRUE(keys.HasRotations());
	EXPECT_NEAR(keys.positions[0].x, 0.0f, 1e-6f);
	EXPECT_NEAR(keys.positions[0].y, 0.0f, 1e-6f);
	// A quaternion and its negative are the same rotation, so the sign of z is left open.
	EXPECT_NEAR(std::fabs(keys.rotations[0].z), 0.70710677f, 1e-5f);

	for (float version : {2.0f, 3.0f})
	{
		L_SkeletonDefinition kept;
		ASSERT_TRUE(LoadSkeleton(kept, ModelWriters::WriteSkeleton(TwoRoots(1), version)));
		const L_BoneKeys& stored = kept.GetAnimation(0)->GetKeys(1);
		// From 2.0 on the key keeps its written height of 1 and gains no rotation.
		EXPECT_FALSE(stored.HasRotations());
		EXPECT_EQ(stored.positions[0].y, 1.0f);
	}
}

TEST(SkeletonFileTest, RootWithMoreKeysThanTheFirstBonePairsWithItsLastKey)
{
	L_SkeletonDefinition skeleton;
	ASSERT_TRUE(LoadSkeleton(skeleton, ModelWriters::WriteSkeleton(TwoRoots(3), 1.5f)));
	const L_BoneKeys& keys = skeleton.GetAnimation(0)->GetKeys(1);
	ASSERT_EQ(keys.GetKeyCount(), 3u);
	// Key 2 at (0, 3, 0) turned a quarter and moved: (-3, 0, 0) + (1, 0, 0).
	EXPECT_NEAR(keys.positions[2].x, -2.0f, 1e-5f);
	EXPECT_NEAR(keys.positions[2].y, 0.0f, 1e-5f);
	// Key 1 at (0, 2, 0) turns to (-2, 0, 0) and moves to (-1, 0, 0), again with the first bone's
	// only key.
	EXPECT_NEAR(keys.positions[1].x, -1.0f, 1e-5f);
}

TEST(SkeletonFileTest, ParentMustBeAnEarlierBone)
{
	struct Case
	{
		int32_t parents[3];
		bool loads;
	};
	// A parent is either -1, for a root, or an index below the bone's own. Parents therefore come
	// before their children, and a walk up the tree must end. Other negative values such as -2 do
	// not count as roots.
	const Case cases[] = {
		{{-1, 0, 1}, true},
		{{-1, 0, 0}, true},
		{{-1, -1, 1}, true},
		{{-1, 2, 1}, false}, // a later bone: could make a cycle
		{{-1, 1, 0}, false}, // itself
		{{1, 0, 1}, false}, // the first bone with a later parent
		{{-1, 0, 7}, false}, // outside the skeleton
		{{-1, 0, -2}, false},
	};
	for (const Case& c : cases)
	{
		ModelWriters::SkeletonDescription skeleton = ModelSamples::BoneChain(3);
		for (int i = 0; i < 3; ++i)
			skeleton.bones[size_t(i)].parent = c.parents[i];
		L_SkeletonDefinition loaded;
		EXPECT_EQ(LoadSkeleton(loaded, ModelWriters::WriteSkeleton(skeleton, 2.0f)), c.loads)
			<< c.parents[0] << " " << c.parents[1] << " " << c.parents[2];
	}
}

TEST(SkeletonFileTest, BadHeadersAndEmptySkeletonsFail)
{
	// Offsets in the header: the magic starts at byte 0, the tag at 4 and the bone count at 12.
	// Clearing the low byte of the count, which is 2, makes it zero.
	const Bytes good = FromHex(TwoBoneFile);
	Bytes wrongMagic = good;
	wrongMagic[0] = 'X';
	Bytes wrongTag = good;
	wrongTag[5] = 'W';
	Bytes noBones = good;
	noBones[12] = 0;
	L_SkeletonDefinition skeleton;
	for (const Bytes& bad : {wrongMagic, wrongTag, noBones})
		EXPECT_FALSE(LoadSkeleton(skeleton, bad));
}

TEST(SkeletonFileTest, EveryTruncationFails)
{
	for (float version : {1.0f, 1.5f, 2.0f})
	{
		SCOPED_TRACE(version);
		ExpectEveryTruncationFails(ModelWriters::WriteSkeleton(ModelSamples::TwoBoneLimb(), version), [](const Bytes& bytes)
			{
			// A new skeleton for each cut, so that nothing from an earlier load can influence the
			// result.
			L_SkeletonDefinition skeleton;
			return LoadSkeleton(skeleton, bytes); });
	}
}

TEST(SkeletonFileTest, CorruptedCountsFailWithoutLargeAllocations)
{
	// Version 1.0 is used because it has the dropped count as well, which puts three counts in a
	// row after the 12-byte header.
	const Bytes whole = ModelWriters::WriteSkeleton(ModelSamples::TwoBoneLimb(), 1.0f);
	LoadWithEveryWordMadeHuge(whole, 12, [](const Bytes& bytes)
		{
		L_SkeletonDefinition skeleton;
		return LoadSkeleton(skeleton, bytes); });
	// Bone count, dropped count and animation count beyond the file.
	for (size_t offset : {size_t(12), size_t(16), size_t(20)})
	{
		Bytes damaged = whole;
		// Counts are little-endian, so offset + 3 is the highest byte: 0x20 there raises the count
		// by 536,870,912, far more than the file could hold.
		damaged[offset + 3] = 0x20;
		L_SkeletonDefinition skeleton;
		EXPECT_FALSE(LoadSkeleton(skeleton, damaged)) << offset;
	}
}

TEST(SkeletonFileTest, FileEntryPointEmptiesTheSkeletonOnFailure)
{
	TempFolder folder;
	const Bytes limb = ModelWriters::WriteSkeleton(ModelSamples::TwoBoneLimb(), 2.0f);
	// Binary mode keeps bytes of value 10 from being expanded to two on Windows. The temporary
	// stream closes at the end of the statement, so the file is complete before it is loaded.
	std::ofstream(folder.System("limb.skl"), std::ios::binary).write(reinterpret_cast<const char*>(limb.data()), long(limb.size()));
	std::ofstream(folder.System("cut.skl"), std::ios::binary).write(reinterpret_cast<const char*>(limb.data()), long(limb.size() - 3));
	L_SkeletonDefinition skeleton;
	ASSERT_TRUE(skeleton.LoadFromFile(folder.Program("limb.skl")));
	EXPECT_EQ(skeleton.GetAnimationCount(), 2u);
	// The same skeleton still holds the limb from the successful load, so the zero counts below
	// show that a failure clears the old contents too, not just what was newly read.
	EXPECT_FALSE(skeleton.LoadFromFile(folder.Program("cut.skl")));
	EXPECT_EQ(skeleton.GetBoneCount(), 0u);
	EXPECT_EQ(skeleton.GetAnimationCount(), 0u);
	EXPECT_FALSE(skeleton.LoadFromFile(folder.Program("missing.skl")));
	EXPECT_FALSE(skeleton.LoadFromArchive(nullptr, 0));
}
