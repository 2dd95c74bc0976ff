// Where the frame's two timers come from. The program's source is a pair of window timers on a
// 10 ms period; tests install a manual source and step each tick themselves, so that what a
// tick does never depends on how fast the machine is.
#pragma once

#include <cstdint>

// The frame's timers, by their ids.
enum EditorTimer : uint32_t
{
	TimerPicture = 5, // sounds, cloth, water, repaint
	TimerInput = 6 // sounds, keyboard and camera, mouse and tools
};

// The timers' period. The frame asks for "1 ms"; the window system gives what it can, and a
// 10 ms tick is what the editor's tools are tuned for.
inline constexpr uint32_t EditorTimerPeriodMs = 10;

class TickTarget
{
public:
	virtual ~TickTarget() = default;
	virtual void OnTimer(EditorTimer timer) = 0;
};

class TickSource
{
public:
	virtual ~TickSource() = default;
	// Both timers start delivering to target, until Stop.
	virtual void Start(TickTarget& target) = 0;
	virtual void Stop() = 0;
};

// Ticks only when told: Step delivers one tick of a timer to the started target.
class ManualTickSource final : public TickSource
{
public:
	void Start(TickTarget& target) override { m_target = &target; }
	void Stop() override { m_target = nullptr; }
	bool IsStarted() const { return m_target != nullptr; }
	void Step(EditorTimer timer)
	{
		if (m_target != nullptr)
			m_target->OnTimer(timer);
	}

private:
	TickTarget* m_target = nullptr;
};
