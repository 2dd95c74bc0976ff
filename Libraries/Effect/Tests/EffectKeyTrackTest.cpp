// Key tracks: insertion order and the refusal of equal times, the key in force and the pair
// around a moment (forward and backward, with the cursor), looping, and the path track's blends.
#include "L_EffectKeyTrack.h"
#include "L_EffectPathTrack.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Keys are told apart by their address: key i is &ids[i].
struct Track
{
	explicit Track(const std::vector<float>& times)
	{
		ids.resize(times.size());
		track.Prepare(uint32_t(times.size()));
		for (size_t i = 0; i < times.size(); ++i)
			inserted.push_back(track.Insert(&ids[i], times[i]));
	}
	int Id(const void* key) const
	{
		return key == nullptr ? -1 : int(static_cast<const int*>(key) - ids.data());
	}
	int Find(float time) { return Id(track.FindKey(time)); }

	std::vector<int> ids;
	std::vector<bool> inserted;
	L_EffectKeyTrack track;
};
}

TEST(EffectKeyTrack, InsertOrdersByTimeCutsLateTimesAndRefusesEqualOnes)
{
	// 1.2 and 1.5 are both stored as 1.0, 1.5 after 1.2; the second 0.5 is refused, so
	// look-ups find the first.
	Track t({0.5f, 0.0f, 1.2f, 1.5f, 0.5f, 0.25f});
	EXPECT_EQ(t.inserted, (std::vector<bool>{true, true, true, true, false, true}));
	ASSERT_EQ(t.track.GetCount(), 5u);
	const float stored[] = {0.0f, 0.25f, 0.5f, 1.0f, 1.0f};
	for (uint32_t i = 0; i < 5; ++i)
		EXPECT_EQ(t.track.GetKeyTime(i), stored[i]) << i;
	t.track.FindKey(0.0f);
	const int order[] = {1, 5, 0, 2, 3};
	int walked[5] = {t.Find(0.0f), -1, -1, -1, -1};
	for (int i = 1; i < 5; ++i)
		walked[i] = t.Id(t.track.NextKey());
	EXPECT_EQ(std::vector<int>(walked, walked + 5), std::vector<int>(order, order + 5));
	EXPECT_EQ(t.track.NextKey(), nullptr); // past the end of a track that does not loop
	EXPECT_EQ(t.Find(0.5f), 0); // the first of the two equal times
	EXPECT_EQ(t.Find(1.0f), 3); // equal stored times: the later key is in force
}

TEST(EffectKeyTrack, FindKeyForwardAndBackwardFromTheCursor)
{
	Track t({0.0f, 0.2f, 0.4f, 0.6f, 0.8f});
	struct Case
	{
		float time;
		int key;
	};
	// One sequence, so each look-up starts where the one before left the cursor.
	const Case cases[] = {{0.0f, 0}, {0.1f, 0}, {0.2f, 1}, {0.39f, 1}, {0.41f, 2}, {0.95f, 4}, {5.0f, 4},
		{0.79f, 3}, {0.6f, 3}, {0.5f, 2}, {0.05f, 0}, {0.8f, 4}, {0.21f, 1}, {-0.1f, -1}};
	for (const Case& c : cases)
		EXPECT_EQ(t.Find(c.time), c.key) << c.time;
}

TEST(EffectKeyTrack, FindKeyPairGivesTheFollowingKeyAndFraction)
{
	Track t({0.0f, 0.5f, 1.0f});
	const void* current = nullptr;
	const void* next = nullptr;
	EXPECT_FLOAT_EQ(t.track.FindKeyPair(0.25f, &current, &next), 0.5f);
	EXPECT_EQ(t.Id(current), 0);
	EXPECT_EQ(t.Id(next), 1);
	EXPECT_FLOAT_EQ(t.track.FindKeyPair(0.875f, &current, &next), 0.75f);
	EXPECT_EQ(t.Id(current), 1);
	EXPECT_EQ(t.Id(next), 2);
	EXPECT_EQ(t.track.FindKeyPair(1.0f, &current, &next), 0.0f);
	EXPECT_EQ(t.Id(current), 2);
	EXPECT_EQ(next, nullptr);
	EXPECT_EQ(t.track.FindKeyPair(0.5f, nullptr, &next), 0.0f); // both outs are needed

	Track empty({});
	current = next = &empty;
	EXPECT_EQ(empty.track.FindKeyPair(0.5f, &current, &next), 0.0f);
	EXPECT_EQ(current, nullptr);
	EXPECT_EQ(next, nullptr);
}

TEST(EffectKeyTrack, SingleKeyAlone)
{
	Track t({0.3f});
	EXPECT_EQ(t.Find(0.29f), -1);
	EXPECT_EQ(t.Find(0.3f), 0);
	EXPECT_EQ(t.Find(7.0f), 0);
	const void* current = nullptr;
	const void* next = nullptr;
	EXPECT_EQ(t.track.FindKeyPair(0.5f, &current, &next), 0.0f);
	EXPECT_EQ(t.Id(current), 0);
	EXPECT_EQ(next, nullptr);

	// Looping, the key follows itself over the rest of the loop.
	t.track.SetLoop(true, 1.0f);
	EXPECT_FLOAT_EQ(t.track.FindKeyPair(0.65f, &current, &next), 0.5f);
	EXPECT_EQ(t.Id(current), 0);
	EXPECT_EQ(t.Id(next), 0);
}

TEST(EffectKeyTrack, LoopingTrackFoldsTimesAndWrapsTheWalk)
{
	Track t({0.0f, 0.5f});
	t.track.SetLoop(true, 1.0f);
	EXPECT_FLOAT_EQ(t.track.WrapTime(2.25f), 0.25f);
	EXPECT_EQ(t.Find(2.25f), t.Find(0.25f));
	EXPECT_EQ(t.Find(2.75f), 1);
	const void* current = nullptr;
	const void* next = nullptr;
	EXPECT_FLOAT_EQ(t.track.FindKeyPair(0.75f, &current, &next), 0.5f); // toward the first key at 1.0
	EXPECT_EQ(t.Id(next), 0);
	EXPECT_EQ(t.Id(t.track.NextKey()), 0); // the walk goes round
	// A length of 0 folds nothing rather than give an undefined remainder.
	t.track.SetLoop(true, 0.0f);
	EXPECT_EQ(t.track.WrapTime(3.0f), 3.0f);
}

TEST(EffectPathTrack, BlendsPositionAndRotationBetweenKeys)
{
	EngineStartup();
	L_EffectPathTrack path;
	path.keys.keys.Allocate(3);
	path.keys.track.Prepare(3);
	path.keys.keys[0].position = {0.0f, 0.0f, 0.0f};
	path.keys.keys[1].time = 0.5f;
	path.keys.keys[1].position = {2.0f, 4.0f, -2.0f};
	path.keys.keys[1].rotation = {0.0f, 0.0f, 0.0f, 1.0f}; // half a turn about z
	path.keys.keys[1].blend = 0;
	path.keys.keys[2].time = 1.0f;
	path.keys.keys[2].position = {9.0f, 9.0f, 9.0f};
	for (PathKey& key : path.keys.keys)
		path.keys.track.Insert(&key, key.time);

	L_Vector position{7.0f, 7.0f, 7.0f};
	EXPECT_TRUE(path.GetPosition(0.25f, position));
	EXPECT_FLOAT_EQ(position.x, 1.0f);
	EXPECT_FLOAT_EQ(position.y, 2.0f);
	EXPECT_FLOAT_EQ(position.z, -1.0f);
	EXPECT_TRUE(path.GetPosition(0.75f, position)); // key 1 does not blend
	EXPECT_FLOAT_EQ(position.x, 2.0f);
	L_Quaternion rotation;
	EXPECT_TRUE(path.GetRotation(0.25f, rotation)); // a quarter turn about z
	EXPECT_NEAR(rotation.w, 0.70710677f, 1e-5f);
	EXPECT_NEAR(rotation.z, 0.70710677f, 1e-5f);

	path.keys.keys[0].time = 0.1f;
	L_EffectPathTrack late;
	late.keys.keys.Allocate(1);
	late.keys.track.Prepare(1);
	late.keys.keys[0].time = 0.5f;
	late.keys.track.Insert(&late.keys.keys[0], 0.5f);
	position = {7.0f, 7.0f, 7.0f};
	EXPECT_FALSE(late.GetPosition(0.25f, position)); // before the first key nothing is written
	EXPECT_EQ(position.x, 7.0f);
}
