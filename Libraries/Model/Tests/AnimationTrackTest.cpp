/*
 * Drives one animation track with made-up ticks and checks where its phase lands, when it wraps or
 * stops, and which two keys lie around it. Ticks are milliseconds and durations are seconds, so an
 * update moves the phase by elapsed / 1000 * speed / duration, counted from the tick of the last
 * update or of Start. StartedTrack does the set-up for most tests; the key search tests skip
 * Start, because setting a phase is enough to find its keys.
 */
#include "L_AnimationTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A one-second track at the given phase and speed, started at tick 0.
L_AnimationTrack StartedTrack(float phase, float speed, bool looping, float duration = 1.0f)
{
	// Set comes first because it puts the phase back to 0 and stops the track; called later, it
	// would undo SetPhase and Start. Start keeps the phase it finds.
	L_AnimationTrack track;
	track.Set(0, duration, nullptr);
	track.SetSpeed(speed);
	track.SetPhase(phase);
	track.Start(0, looping);
	return track;
}
}

TEST(AnimationTrackTest, NonLoopingTrackReachesTheEndThenStops)
{
	L_AnimationTrack atEnd = StartedTrack(0.0f, 2.0f, false);
	// 500 ms at speed 2 over one second is a step of exactly 1.0, which floats hold without
	// rounding, so the comparison can be exact.
	atEnd.Update(500, true);
	EXPECT_EQ(atEnd.GetPhase(), 1.0f); // exactly 1 is not past the end
	EXPECT_TRUE(atEnd.IsPlaying());

	L_AnimationTrack past = StartedTrack(0.0f, 2.0f, false);
	// 600 ms would give 1.2: the phase is held at 1 and the track stops. Stopping is not a pass,
	// so the loop count stays 0.
	past.Update(600, true);
	EXPECT_EQ(past.GetPhase(), 1.0f);
	EXPECT_FALSE(past.IsPlaying());
	EXPECT_EQ(past.GetLoopCount(), 0);

	const L_AnimationTrack untouched = StartedTrack(0.0f, 2.0f, false);
	// Starts at -1 to show that the prediction writes the count even when it is 0. The track is
	// const, and its own phase must still be 0 afterwards.
	int32_t loops = -1;
	EXPECT_EQ(untouched.GetPhase(800, loops), 1.0f);
	EXPECT_EQ(loops, 0);
	EXPECT_EQ(untouched.GetPhase(), 0.0f);
}

TEST(AnimationTrackTest, LoopingTrackWrapsBothWays)
{
	struct Case
	{
		float phase, speed;
		uint32_t tick;
		float expected;
	};
	const Case cases[] = {
		{0.9f, 1.0f, 350, 0.25f}, // forward by 0.35
		{0.9f, 1.0f, 800, 0.7f}, // forward by 0.8
		{0.1f, -1.0f, 350, 0.75f}, // backward by 0.35
		{0.1f, -1.0f, 850, 0.25f}, // backward by 0.85
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.phase << " speed " << c.speed << " at " << c.tick);
		L_AnimationTrack track = StartedTrack(c.phase, c.speed, true);
		int32_t predictedLoops = 0;
		// The prediction has to be asked for before Update, which moves both the phase and the
		// tick it is counted from. It is compared for exact equality below, so both must do the
		// same arithmetic, down to the rounding.
		const float predicted = track.GetPhase(c.tick, predictedLoops);
		track.Update(c.tick, true);
		EXPECT_NEAR(track.GetPhase(), c.expected, 1e-5f);
		// A backward wrap counts as 1 too, not as -1: from 0.1 back by 0.35 is -0.25, which wraps
		// to 0.75.
		EXPECT_EQ(track.GetLoopCount(), 1);
		EXPECT_TRUE(track.HasWrapped());
		EXPECT_TRUE(track.IsPlaying());
		EXPECT_EQ(predicted, track.GetPhase());
		EXPECT_EQ(predictedLoops, 1);
	}
}

TEST(AnimationTrackTest, SeveralPassesInOneUpdateCountEveryPass)
{
	L_AnimationTrack track = StartedTrack(0.5f, 1.0f, true);
	// 0.5 + 2.7 = 3.2, so three passes and a phase of 0.2. Taking off 1 just once would leave 2.2.
	track.Update(2700, false);
	EXPECT_NEAR(track.GetPhase(), 0.2f, 1e-5f);
	EXPECT_EQ(track.GetLoopCount(), 3);
	track.Update(2800, false); // the next update clears the wrap
	EXPECT_EQ(track.GetLoopCount(), 0);
	EXPECT_FALSE(track.HasWrapped());
}

TEST(AnimationTrackTest, TrackWithoutDurationNeverMoves)
{
	for (float speed : {1.0f, -3.0f, 100.0f})
	{
		L_AnimationTrack track = StartedTrack(0.3f, speed, true, 0.0f);
		// The inverse has to be 0, not the infinity that 1 / 0 gives; a step scaled by it is then
		// 0 at whatever speed. The last tick still moves on.
		EXPECT_EQ(track.GetInverseDuration(), 0.0f);
		track.Update(5000, true);
		EXPECT_EQ(track.GetPhase(), 0.3f);
		EXPECT_EQ(track.GetLastTick(), 5000u);
	}
}

TEST(AnimationTrackTest, PausedTrackMovesOnlyItsTickSoResumingDoesNotJump)
{
	L_AnimationTrack track = StartedTrack(0.0f, 1.0f, true, 10.0f);
	track.Update(1000, false);
	EXPECT_NEAR(track.GetPhase(), 0.1f, 1e-6f);
	track.SetPaused(true);
	track.Update(6000, false);
	EXPECT_NEAR(track.GetPhase(), 0.1f, 1e-6f);
	// The pause has to swallow its 5000 ms. Were the last tick still 1000, the update at 7000
	// would add 0.6 and land on 0.7 instead of 0.2.
	EXPECT_EQ(track.GetLastTick(), 6000u);
	track.SetPaused(false);
	track.Update(7000, false);
	EXPECT_NEAR(track.GetPhase(), 0.2f, 1e-6f);
}

TEST(AnimationTrackTest, TickCounterWrapIsHarmless)
{
	L_AnimationTrack track;
	track.Set(0, 1.0f, nullptr);
	track.SetSpeed(1.0f);
	// 0x100 ticks up to the wrap and 0x64 after it make 256 + 100 = 356. Unsigned subtraction
	// gives this directly; turning the ticks into floats or signed numbers before subtracting
	// would not.
	track.Start(0xFFFFFF00u, true);
	track.Update(0x00000064u, false); // 356 ms later, across the counter's wrap
	EXPECT_NEAR(track.GetPhase(), 0.356f, 1e-5f);
}

TEST(AnimationTrackTest, SetKeepsTheSpeedAndClearForgetsIt)
{
	L_AnimationTrack track = StartedTrack(0.4f, 2.5f, true);
	// Set prepares the track for another animation: phase and playing state start over, while the
	// speed stays for the caller. The inverse follows the new duration, 1 / 4 = 0.25.
	track.Set(3, 4.0f, nullptr);
	EXPECT_EQ(track.GetSpeed(), 2.5f);
	EXPECT_EQ(track.GetPhase(), 0.0f);
	EXPECT_FALSE(track.IsPlaying());
	EXPECT_EQ(track.GetInverseDuration(), 0.25f);
	track.Clear();
	EXPECT_EQ(track.GetSpeed(), 0.0f);
	EXPECT_EQ(track.GetDuration(), 0.0f);
}

TEST(AnimationTrackTest, CopyFromKeepsItsOwnWrappedFlag)
{
	L_AnimationTrack wrapped = StartedTrack(0.9f, 1.0f, true);
	wrapped.Update(300, false);
	ASSERT_TRUE(wrapped.HasWrapped());
	L_AnimationTrack copy;
	// The loop count is copied but the wrapped flag is not, so the two can disagree in a copy: one
	// loop counted, no wrap reported.
	copy.CopyFrom(wrapped);
	EXPECT_FALSE(copy.HasWrapped());
	EXPECT_EQ(copy.GetPhase(), wrapped.GetPhase());
	EXPECT_EQ(copy.GetLoopCount(), 1);
	// Copying onto itself must not clear the flag either.
	wrapped.CopyFrom(wrapped);
	EXPECT_TRUE(wrapped.HasWrapped());
}

TEST(AnimationTrackTest, FindKeysBracketsThePhase)
{
	// The expected fraction is (phase - key before) / (key after - key before); 0.75 between 0.5
	// and 1 gives 0.5. An exact hit, or a phase outside the keys, names the same key twice with a
	// fraction of 0, so blending the two is harmless. For the uneven rows, take five evenly spaced
	// keys: phase 0.5 would sit on key 2, but key 2 holds 0.95 here, so the search has to go back
	// down to key 0.
	struct Case
	{
		std::vector<float> keys;
		float phase;
		uint32_t before, after;
		float fraction;
	};
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Case cases[] = {
		{{0.0f, 0.5f, 1.0f}, 0.5f, 1, 1, 0.0f}, // exact hit
		{{0.0f, 0.5f, 1.0f}, 0.75f, 1, 2, 0.5f},
		{{0.0f, 0.5f, 1.0f}, 0.25f, 0, 1, 0.5f},
		{{0.0f, 0.5f, 1.0f}, 0.0f, 0, 0, 0.0f},
		{{0.0f, 0.5f, 1.0f}, 1.0f, 2, 2, 0.0f},
		{{0.0f, 0.9f, 0.95f, 0.97f, 1.0f}, 0.5f, 0, 1, 0.5f / 0.9f}, // guess above: search down
		{{0.0f, 0.05f, 0.1f, 0.15f, 1.0f}, 0.6f, 3, 4, 0.45f / 0.85f}, // guess below: search up
		{{0.0f, 0.5f, 1.0f}, 1.5f, 2, 2, 0.0f}, // past the range: the last key
		{{0.0f, 0.5f, 1.0f}, -0.5f, 0, 0, 0.0f}, // before it: the first key
		{{0.2f, 0.4f, 0.6f}, 0.1f, 0, 0, 0.0f}, // keys not spanning 0 to 1
		{{0.2f, 0.4f, 0.6f}, 0.9f, 2, 2, 0.0f},
		{{0.2f, 0.4f, 0.6f}, 0.5f, 1, 2, 0.5f},
		{{0.0f, 2.0f, 3.0f}, 2.5f, 1, 2, 0.5f}, // keys beyond 1: the guess is clamped
		{{0.0f, 0.5f, 1.0f}, nan, 0, 0, 0.0f},
		{{0.0f}, 0.5f, 0, 0, 0.0f}, // fewer than two keys
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "phase " << c.phase << " over " << c.keys.size() << " keys");
		L_AnimationTrack track;
		track.Set(uint32_t(c.keys.size()), 1.0f, c.keys.data());
		// Has to follow Set, which resets the phase to 0.
		track.SetPhase(c.phase);
		EXPECT_EQ(track.GetKeyBefore(), c.before);
		EXPECT_EQ(track.GetKeyAfter(), c.after);
		EXPECT_NEAR(track.GetFraction(), c.fraction, 1e-5f);
	}
}

TEST(AnimationTrackTest, UnsortedKeysNeverLeaveTheArray)
{
	// Keys out of order (a damaged file) give some bracket, always inside the array.
	const std::vector<std::vector<float>> keySets = {
		{0.0f, 0.9f, 0.1f, 0.8f, 1.0f}, {0.0f, std::nanf(""), 0.5f, 1.0f}, {0.3f, 0.0f, 0.0f, 0.7f}};
	for (const std::vector<float>& keys : keySets)
	{
		// The step is 1/16, which floats hold exactly, so the loop does reach 1.5: 33 phases, with
		// some on each side of the range.
		for (float phase = -0.5f; phase <= 1.5f; phase += 0.0625f)
		{
			L_AnimationTrack track;
			track.Set(uint32_t(keys.size()), 1.0f, keys.data());
			track.SetPhase(phase);
			// Only the two indices are checked, since whoever blends keys reads the array with
			// them. A NaN key makes comparisons with it false, so the search cannot count on one
			// side of a test being true.
			EXPECT_LT(track.GetKeyBefore(), keys.size());
			EXPECT_LT(track.GetKeyAfter(), keys.size());
		}
	}
}
