/*
 * Calls a function periodically from its own thread, sleeping towards absolute deadlines so that
 * the function's run time does not add to the period. Start stores the settings before creating
 * the thread; Stop sets the cancel flag before waking the sleeper, then joins.
 */
#include "StreamTimer.h"

StreamTimer::StreamTimer(TimerClock& clock) : m_clock(clock)
{
}

StreamTimer::~StreamTimer()
{
	Stop();
}

uint32_t StreamTimer::ClampPeriod(uint32_t period)
{
	if (period < MinimumPeriod)
		return MinimumPeriod;
	if (period > MaximumPeriod)
		return MaximumPeriod;
	return period;
}

bool StreamTimer::Start(uint32_t periodMilliseconds, TickFunction function, void* user)
{
	if (IsRunning() || periodMilliseconds == 0 || function == nullptr)
		return false;
	m_period = ClampPeriod(periodMilliseconds);
	m_function = function;
	m_user = user;
	m_cancel.store(false);
	// The first tick is due a period after Start, not after the thread happens to run.
	const uint64_t first = m_clock.NowMilliseconds() + m_period;
	m_thread = std::thread([this, first]
		{ Run(first); });
	return true;
}

void StreamTimer::Stop()
{
	if (!IsRunning())
		return;
	m_cancel.store(true);
	m_clock.WakeSleepers();
	m_thread.join();
}

void StreamTimer::Run(uint64_t next)
{
	while (m_clock.SleepUntil(next, m_cancel))
	{
		m_function(m_user);
		next += m_period;
		const uint64_t now = m_clock.NowMilliseconds();
		// Missed deadlines do not pile up: with period 10, a tick due at 100 and finished at 135
		// moves the next from 110 to 135.
		if (next < now)
			next = now;
	}
}
