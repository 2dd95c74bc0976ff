/*
 * Accumulates elapsed milliseconds: Start sets the divisor and the first reading, and GetTime adds
 * the step since the previous reading to a running total under the lock.
 */
#include "L_Timer.h"

#include "PlatformTime.h"

L_Timer::L_Timer()
{
	Start();
}

L_Timer::~L_Timer()
{
	Stop();
}

void L_Timer::Start()
{
	int64_t frequency = 0;
	QueryPerformanceFrequency(&frequency);
	m_ticksPerMillisecond = frequency / 1000;
	// Must follow the divisor, because ReadMilliseconds returns 0 while that is 0.
	m_last = ReadMilliseconds();
	m_total = 0;
}

void L_Timer::Stop()
{
	// With the divisor at 0 the counter reads 0, so GetTime stays at 0 until Start.
	m_ticksPerMillisecond = 0;
	m_last = 0;
	m_total = 0;
}

int64_t L_Timer::ReadMilliseconds() const
{
	if (m_ticksPerMillisecond <= 0)
		return 0;
	int64_t count = 0;
	QueryPerformanceCounter(&count);
	return count / m_ticksPerMillisecond;
}

int64_t L_Timer::GetTime()
{
	L_CriticalSectionLock lock(m_lock);
	const int64_t now = ReadMilliseconds();
	m_total += TickDelta64(m_last, now);
	m_last = now;
	return m_total;
}

int64_t TickDelta64(int64_t last, int64_t now)
{
	if (now >= last)
		return now - last;
	return int64_t(uint64_t(now) - uint64_t(last) + 0x7FFFFFFFFFFFFFFFull);
}

uint32_t GetTicks()
{
	return GetTickCount();
}

uint32_t TickDifference(uint32_t earlier, uint32_t later)
{
	if (later >= earlier)
		return later - earlier;
	return (0xFFFFFFFFu - earlier) + later;
}
