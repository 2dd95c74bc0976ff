/*
 * Moves a signed time by each step, folds it back into the cycle as the play mode asks, and
 * divides it by the frame time to get the frame.
 */
#include "L_AnimationClock.h"

#include <algorithm>

int64_t L_AnimationClock::Span(uint32_t frames, uint32_t frameTime)
{
	return int64_t(std::min<uint64_t>(uint64_t(frames) * frameTime, uint64_t(1) << 62));
}

void L_AnimationClock::Step(uint32_t elapsed, uint32_t frameCount, uint32_t playMode)
{
	if (frameCount < 2 || frameTime == 0)
		return;
	time += reverse ? -int64_t(elapsed) : int64_t(elapsed);
	const int64_t cycle = Span(frameCount, frameTime);
	switch (playMode)
	{
	case 1: // loop
		if (time >= cycle)
			time %= cycle;
		break;
	case 4: // loop backward: whole cycles added until the time is above 0, in one step
		// With a cycle of 400, a time of -850 gets 850 / 400 + 1 = 3 cycles and becomes 350.
		if (time <= 0)
			time += (-time / cycle + 1) * cycle;
		break;
	case 2: // ping-pong
		if (time >= cycle)
		{
			reverse = true;
			// Turning skips the end frame, which has just been shown: with four frames of 100 ms,
			// 410 becomes 400 - 10 - 100 = 290, frame 2.
			time = cycle - time % cycle - int64_t(frameTime);
		}
		else if (time <= 0)
		{
			reverse = false;
			time = int64_t(frameTime) - time;
		}
		break;
	case 3: // once backward
		if (frame == 0)
			return;
		break;
	default: // once forward
		if (frame >= frameCount - 1)
			return;
		break;
	}
	// A long step can leave the ping-pong time outside the cycle. A time equal to the cycle is
	// allowed, and the next line holds it on the last frame.
	time = std::clamp<int64_t>(time, 0, cycle);
	frame = uint32_t(std::min<uint64_t>(uint64_t(time) / frameTime, frameCount - 1));
}
