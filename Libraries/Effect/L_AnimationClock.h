// The frame clock that UV sprite sheets and texture animations share: a time in milliseconds
// that runs forward or backward by each update's step and picks the frame of equal-length
// frames in one of the play modes (1 loop, 2 ping-pong, 3 once backward, 4 loop backward, any
// other once forward).
#pragma once

#include <cstdint>

class L_AnimationClock
{
public:
	// Moves the time by elapsed milliseconds and sets the frame; nothing with fewer than two
	// frames or a frame time of 0. Once forward and once backward stop on their last frame.
	void Step(uint32_t elapsed, uint32_t frameCount, uint32_t playMode);

	// frames x frame time in ms: where a frame starts, or a whole cycle. Held at 2^62, which no
	// animation reaches, so that no count and time a file gives can overflow the clock's sums.
	static int64_t Span(uint32_t frames, uint32_t frameTime);

	bool reverse = false;
	int64_t time = -1; // ms; wide, so no file's counts and times can overflow it
	uint32_t frameTime = 0; // ms
	uint32_t frame = 0;
};
