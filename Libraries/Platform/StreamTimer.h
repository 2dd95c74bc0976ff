// A periodic timer on a thread of its own, in place of the multimedia timer that streams sound.
// It sleeps on a TimerClock, so tests can drive it with a clock they advance by hand.
#pragma once

#include "TimerClock.h"

#include <atomic>
#include <cstdint>
#include <thread>

class StreamTimer
{
public:
	using TickFunction = void (*)(void* user);

	// The range a period is clamped to, as the timer's device capabilities.
	static constexpr uint32_t MinimumPeriod = 1;
	static constexpr uint32_t MaximumPeriod = 1000000;

	explicit StreamTimer(TimerClock& clock = SteadyTimerClock::Instance());
	~StreamTimer();
	StreamTimer(const StreamTimer&) = delete;
	StreamTimer& operator=(const StreamTimer&) = delete;

	// False when running, for a period of 0 or without a function. The function runs on the
	// timer's thread every period; a late tick is not repeated, the next one is simply due a
	// period later.
	bool Start(uint32_t periodMilliseconds, TickFunction function, void* user);
	// Waits for a running tick to finish. Never call it from the tick function.
	void Stop();
	bool IsRunning() const { return m_thread.joinable(); }

	static uint32_t ClampPeriod(uint32_t period);

private:
	void Run(uint64_t firstDeadline);

	TimerClock& m_clock;
	std::thread m_thread;
	std::atomic<bool> m_cancel{false};
	uint32_t m_period = 0;
	TickFunction m_function = nullptr;
	void* m_user = nullptr;
};
