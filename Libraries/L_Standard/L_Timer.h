// A millisecond timer on the high-resolution counter, with the tick-difference helpers that
// sound, camera previews and weather use on GetTickCount values. GetTime may be called from
// several threads; Start and Stop may not run while another thread reads the timer.
#pragma once

#include "L_CriticalSection.h"

#include <cstdint>

class L_Timer
{
public:
	L_Timer();
	~L_Timer();
	L_Timer(const L_Timer&) = delete;
	L_Timer& operator=(const L_Timer&) = delete;

	void Start();
	void Stop();
	// Milliseconds since Start, in whole milliseconds read from the counter.
	int64_t GetTime();
	// The counter in milliseconds; 0 when the counter runs slower than 1000 ticks a second.
	int64_t ReadMilliseconds() const;

private:
	int64_t m_ticksPerMillisecond = 0;
	int64_t m_last = 0;
	int64_t m_total = 0;
	L_CriticalSection m_lock;
};

// now - last, or across a wrap now - last + 0x7FFFFFFFFFFFFFFF (modulo 2^64).
int64_t TickDelta64(int64_t last, int64_t now);
uint32_t GetTicks();
// later - earlier; across the 32-bit wrap one less, (0xFFFFFFFF - earlier) + later.
uint32_t TickDifference(uint32_t earlier, uint32_t later);
