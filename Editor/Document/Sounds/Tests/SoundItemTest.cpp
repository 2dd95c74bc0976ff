/*
 * Checks what a listener hears of a sound and how a CSoundItem keeps its nodes, path, selection
 * and copies. The hearing tests build a bare L_SoundInstance with PointSound and pass it through
 * Listen, which calls the callback directly, so no sound is played. The item tests work on
 * CSoundItem objects outside any list and compare node ids, points and positions after each
 * change.
 */
#include "CSoundItem.h"
#include "SoundEventCallbacks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The three values the callback writes, gathered so that one call can be checked for all of them.
struct Heard
{
	float volume, pan, fade;
};

// A listener at the origin facing +y with z up: +x is its right.
Heard Listen(const L_SoundInstance& instance, const L_Vector& listener = L_Vector(0, 0, 0))
{
	Heard heard{};
	// The incoming volume of 0.8 scales the expected volumes below. The incoming pan of 0.3
	// matches no expected pan, so a callback that merely passed it through would fail.
	ComputeSoundInstanceParameters(instance, listener, L_Vector(0, 1, 0), L_Vector(0, 0, 1), 0.8f, &heard.volume, 0.3f,
		&heard.pan, &heard.fade);
	return heard;
}

// Starts as playing and sets no points; a test that needs a path or another state changes the
// returned instance.
L_SoundInstance PointSound(const L_Vector& at, float minimum, float maximum)
{
	L_SoundInstance instance;
	instance.state = L_SoundInstance::STATE_PLAYING;
	instance.request.position = at;
	instance.request.minimumDistance = minimum;
	instance.request.maximumDistance = maximum;
	return instance;
}

std::vector<uint32_t> NodeIds(const CSoundItem& sound)
{
	std::vector<uint32_t> ids;
	for (const SoundNode& node : sound.GetNodes())
		ids.push_back(node.id);
	return ids;
}
}

TEST(SoundItemTest, VolumeFallsFromTheMinimumToTheMaximumRangeAndPanFollowsTheSide)
{
	struct Case
	{
		L_Vector sound;
		float minimum, maximum, volume, pan;
		const char* what;
	};
	// Volume is 0.8 times the range factor and pan is the sideways offset over the minimum. At (3,
	// 0, 0) with ranges 0 and 40 the factor is 1 - 3 / 40 = 0.925, and any offset at all reaches
	// full pan.
	const Case cases[] = {
		{L_Vector(0, 30, 0), 20, 40, 0.4f, 0.0f, "30 of 20/40: half"},
		{L_Vector(0, 45, 0), 20, 40, 0.0f, 0.0f, "beyond the maximum: silent"},
		{L_Vector(0, 10, 0), 20, 40, 0.8f, 0.0f, "within the minimum: full"},
		{L_Vector(5, 10, 0), 20, 40, 0.8f, 0.25f, "5 to the right, minimum 20"},
		{L_Vector(-5, 10, 0), 20, 40, 0.8f, -0.25f, "5 to the left"},
		{L_Vector(30, 0, 0), 20, 40, 0.4f, 1.0f, "to the side beyond the minimum: full right"},
		{L_Vector(0, 10, 0), 0, 40, 0.8f * 0.75f, 0.0f, "minimum 0, straight ahead: centred, no division"},
		{L_Vector(3, 0, 0), 0, 40, 0.8f * 0.925f, 1.0f, "minimum 0 to the right"},
		{L_Vector(0, 30, 0), 40, 20, 0.8f, 0.0f, "minimum above the maximum: full within the minimum"},
		{L_Vector(0, 45, 0), 40, 20, 0.0f, 0.0f, "and silent beyond both"},
		{L_Vector(0, 30, 0), 30, 30, 0.8f, 0.0f, "equal ranges, at them"},
	};
	for (const Case& c : cases)
	{
		const Heard heard = Listen(PointSound(c.sound, c.minimum, c.maximum));
		EXPECT_NEAR(heard.volume, c.volume, 1e-5) << c.what;
		EXPECT_NEAR(heard.pan, c.pan, 1e-5) << c.what;
	}
}

TEST(SoundItemTest, PathSoundsAreAsNearAsTheirNearestSegment)
{
	const L_Vector path[] = {L_Vector(-50, 30, 0), L_Vector(50, 30, 0), L_Vector(50, 130, 0)};
	// The position is far beyond the maximum range, so the sound would be silent if the callback
	// used it instead of the path.
	L_SoundInstance instance = PointSound(L_Vector(1000, 1000, 0), 20, 40);
	instance.request.points = path;
	// Leaves the third point out for now, so only the first segment counts.
	instance.request.pointCount = 2;
	EXPECT_NEAR(Listen(instance).volume, 0.4f, 1e-5) << "30 from the middle of the segment, far from both nodes";
	EXPECT_NEAR(Listen(instance, L_Vector(10, 15, 0)).volume, 0.8f, 1e-5) << "within the minimum of the segment";
	instance.request.pointCount = 3;
	// The second segment passes 20 away at (50, 100), while the first comes no nearer than its end
	// at (50, 30).
	EXPECT_EQ(SoundNearestPoint(instance.request, L_Vector(70, 100, 0)), L_Vector(50, 100, 0)) << "the second segment";
	// Both segments have (50, 30) as their nearest point, so the distances are equal.
	EXPECT_EQ(SoundNearestPoint(instance.request, L_Vector(60, 20, 0)), L_Vector(50, 30, 0)) << "the shared node: first wins";
}

TEST(SoundItemTest, EarshotCrossingsFade)
{
	struct Case
	{
		int32_t state;
		float distance, fade;
	};
	// Distance 50 lies outside the maximum of 40 and 10 lies inside the minimum of 20. A fade is
	// expected only where the state and the new volume disagree.
	const Case cases[] = {
		{L_SoundInstance::STATE_PLAYING, 50, SoundEarshotFadeTime}, // playing and now silent
		{L_SoundInstance::STATE_PLAYING, 10, 0.0f}, // playing and still heard
		{L_SoundInstance::STATE_SILENT, 10, SoundEarshotFadeTime}, // silent and heard again
		{L_SoundInstance::STATE_SILENT, 50, 0.0f}, // silent and still out of earshot
	};
	for (const Case& c : cases)
	{
		L_SoundInstance instance = PointSound(L_Vector(0, c.distance, 0), 20, 40);
		instance.state = c.state;
		EXPECT_EQ(Listen(instance).fade, c.fade) << c.state << " at " << c.distance;
	}
}

TEST(SoundItemTest, NodesKeepIdOrderAndAPathKeepsItsPoints)
{
	CSoundItem sound;
	sound.AddNode(L_Vector(1, 1, 0), 7);
	EXPECT_TRUE(sound.GetPoints().empty()) << "one node: no path";
	L_Vector position;
	sound.GetPosition(position);
	EXPECT_EQ(position, L_Vector(1, 1, 0)) << "a one-node sound stands at its node";
	// Node 12 is added before node 9, so the order checked next can only come from the ids, not
	// from the order of adding.
	sound.AddNode(L_Vector(3, 3, 0), 12);
	sound.AddNode(L_Vector(2, 2, 0), 9);
	EXPECT_EQ(NodeIds(sound), (std::vector<uint32_t>{7, 9, 12}));
	ASSERT_EQ(sound.GetPoints().size(), 3u);
	EXPECT_EQ(sound.GetPoints()[1], L_Vector(2, 2, 0));

	sound.SelectNodeAt(L_Vector(2, 2, 0));
	sound.SelectNodeAt(L_Vector(2, 2, 0));
	EXPECT_EQ(sound.GetSelectedNodeCount(), 1u) << "a node is selected once";
	EXPECT_TRUE(sound.IsSelected());

	// No node stands at this place, so neither the nodes nor the path may change.
	sound.RemoveNodeAt(L_Vector(5, 5, 0));
	EXPECT_EQ(NodeIds(sound), (std::vector<uint32_t>{7, 9, 12})) << "no node there: nodes stay";
	EXPECT_EQ(sound.GetPoints().size(), 3u) << "the path is rebuilt all the same";

	sound.RemoveNodeAt(L_Vector(2, 2, 0));
	EXPECT_EQ(NodeIds(sound), (std::vector<uint32_t>{7, 12}));
	EXPECT_EQ(sound.GetSelectedNodeCount(), 0u);
	EXPECT_FALSE(sound.IsSelected()) << "its last selected node went";
	EXPECT_EQ(sound.GetPoints()[1], L_Vector(3, 3, 0));

	// With node 9 gone, index 1 is node 12. Its height of 2 is added to the given z of 1, which
	// makes 3.
	sound.GetNodes()[1].heightAboveGround = 2.0f;
	sound.SetNodePosition(12, L_Vector(4, 4, 1));
	EXPECT_EQ(sound.GetNodes()[1].position, L_Vector(4, 4, 3)) << "the node's height above ground is added";
	EXPECT_EQ(sound.GetPoints()[1], L_Vector(4, 4, 3));
}

TEST(SoundItemTest, OneNodeSoundCarriesItsNodeHeightAndCopiesKeepTheirOwnEmitter)
{
	CSoundItem sound;
	sound.SetId(5);
	sound.SetEvent(1);
	sound.SetVolume(0.7f);
	sound.SetMinimumRange(15.0f);
	sound.SetMaximumRange(35.0f);
	sound.AddNode(L_Vector(10, 10, 0), 6);
	// The height is set after the node was added, so it shows in the position only once
	// SetNodePosition runs: 1 + 3 = 4.
	sound.GetNodes()[0].heightAboveGround = 3.0f;
	sound.SetNodePosition(6, L_Vector(12, 10, 1));
	L_Vector position;
	sound.GetPosition(position);
	EXPECT_EQ(position, L_Vector(12, 10, 4));
	EXPECT_EQ(sound.GetHeightOffset(), 3.0f);

	// Selects the node first, so that the copy can be seen to take the selection along with the
	// nodes.
	sound.SelectAllNodes();
	CSoundItem copy;
	copy.CopyFrom(sound);
	EXPECT_EQ(copy.GetId(), 5u);
	EXPECT_EQ(copy.GetEvent(), 1);
	EXPECT_EQ(copy.GetVolume(), 0.7f);
	EXPECT_EQ(copy.GetMaximumRange(), 35.0f);
	EXPECT_EQ(NodeIds(copy), std::vector<uint32_t>{6});
	EXPECT_EQ(copy.GetSelectedNodeCount(), 1u);
	EXPECT_EQ(copy.GetEmitter(), 0u);
	EXPECT_EQ(copy.GetModelInstance(), nullptr) << "the icon is not copied";

	// This sound has a node but was never given an event, so restarting it must leave it stopped.
	CSoundItem silent;
	silent.AddNode(L_Vector(0, 0, 0), 1);
	silent.RestartSound();
	EXPECT_FALSE(silent.IsPlaying()) << "no event: never starts";
}
