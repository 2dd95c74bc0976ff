// Waiting from a test on something that a real thread or another process does (a timer thread,
// an audio device, the X server). The condition is polled until it holds; the bound exists only
// so that a hung thread ends the test, and is so generous that no slow or busy machine reaches it.
// A verdict rests on whether the condition came true, never on how soon.
#pragma once

#include <chrono>
#include <thread>

constexpr std::chrono::seconds RealTimeWaitBound{120};

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds bound = RealTimeWaitBound)
{
	const auto giveUp = std::chrono::steady_clock::now() + bound;
	while (!condition())
	{
		if (std::chrono::steady_clock::now() >= giveUp)
			return condition();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}
