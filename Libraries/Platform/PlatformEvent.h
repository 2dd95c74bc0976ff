// An event object in place of the kernel's: signalled or not, reset by hand or by the wait that
// takes the signal. Named events are shared by name inside the process, so a second creation
// under a name opens the first event; nothing outside the process can see them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class PlatformEvent
{
public:
	// Life cycle. Create returns an event with one reference; a named event that already exists
	// gains a reference instead and keeps its own reset mode and state (alreadyExisted tells which).
	// A null or empty name makes an event of its own. Close drops one reference.
	static PlatformEvent* Create(const char* name, bool manualReset, bool initialState, bool* alreadyExisted = nullptr);
	static void Close(PlatformEvent* event);

	// Signalling
	void Set();
	void Reset();
	// True when the event was signalled within the time; an auto-reset event is cleared by it.
	bool Wait(uint32_t milliseconds);
	bool IsSignalled() const;

	static constexpr uint32_t Infinite = 0xFFFFFFFF;

private:
	PlatformEvent(bool manualReset, bool initialState) : m_manualReset(manualReset), m_set(initialState) {}
	~PlatformEvent() = default;

	mutable std::mutex m_mutex;
	std::condition_variable m_signalled;
	bool m_manualReset;
	bool m_set;
	uint32_t m_references = 1; // named events only, guarded by the registry's lock
	std::string m_name; // empty for an unnamed event
};
