/*
 * Implements two clocks with one sleeping scheme: a sleeper waits on a condition variable, and its
 * predicate looks at the cancel flag each time it is woken. To end a sleep early, set the flag
 * first and then call WakeSleepers; in the other order the sleeper may see the flag still clear
 * and go on waiting. The steady clock also wakes by itself at the deadline, while the manual one
 * moves only through Advance.
 */
#include "TimerClock.h"

#include <chrono>

SteadyTimerClock& SteadyTimerClock::Instance()
{
	static SteadyTimerClock clock;
	return clock;
}

uint64_t SteadyTimerClock::NowMilliseconds()
{
	using namespace std::chrono;
	return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool SteadyTimerClock::SleepUntil(uint64_t deadline, const std::atomic<bool>& cancel)
{
	using namespace std::chrono;
	// The deadline counts from the same epoch as NowMilliseconds, so it converts straight back to
	// a time point.
	const steady_clock::time_point until{milliseconds(deadline)};
	std::unique_lock<std::mutex> lock(m_mutex);
	m_wake.wait_until(lock, until, [&]
		{ return cancel.load(); });
	// Cancel wins: a sleep that reached its deadline still returns false if the flag is set by
	// now.
	return !cancel.load();
}

void SteadyTimerClock::WakeSleepers()
{
	// The flag is set without this mutex. Locking here keeps the notification from falling between
	// a sleeper's check of the flag and its blocking, where it would be lost.
	std::lock_guard<std::mutex> lock(m_mutex);
	m_wake.notify_all();
}

void ManualTimerClock::Advance(uint64_t milliseconds)
{
	std::lock_guard<std::mutex> lock(m_mutex);
	m_now += milliseconds;
	m_wake.notify_all();
}

uint64_t ManualTimerClock::NowMilliseconds()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	return m_now;
}

bool ManualTimerClock::SleepUntil(uint64_t deadline, const std::atomic<bool>& cancel)
{
	std::unique_lock<std::mutex> lock(m_mutex);
	m_wake.wait(lock, [&]
		{ return cancel.load() || m_now >= deadline; });
	return !cancel.load();
}

void ManualTimerClock::WakeSleepers()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	m_wake.notify_all();
}
