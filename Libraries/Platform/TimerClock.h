// The clock a streaming timer sleeps on. Real play runs on the steady clock; tests inject a
// clock that they advance by hand, so that ticks and fades happen exactly when a test says.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class TimerClock
{
public:
	virtual ~TimerClock() = default;

	virtual uint64_t NowMilliseconds() = 0;
	// Blocks until the clock reaches deadline (true), or until cancel is set and WakeSleepers
	// runs (false).
	virtual bool SleepUntil(uint64_t deadline, const std::atomic<bool>& cancel) = 0;
	// Makes every sleeper look at its cancel flag again.
	virtual void WakeSleepers() = 0;
};

// The process's steady clock in milliseconds; one shared instance.
class SteadyTimerClock : public TimerClock
{
public:
	static SteadyTimerClock& Instance();

	uint64_t NowMilliseconds() override;
	bool SleepUntil(uint64_t deadline, const std::atomic<bool>& cancel) override;
	void WakeSleepers() override;

private:
	std::mutex m_mutex;
	std::condition_variable m_wake;
};

// A clock that stands still until a test advances it.
class ManualTimerClock : public TimerClock
{
public:
	explicit ManualTimerClock(uint64_t start = 0) : m_now(start) {}

	void Advance(uint64_t milliseconds);

	uint64_t NowMilliseconds() override;
	bool SleepUntil(uint64_t deadline, const std::atomic<bool>& cancel) override;
	void WakeSleepers() override;

private:
	std::mutex m_mutex;
	std::condition_variable m_wake;
	uint64_t m_now;
};
