/*
 * Builds events from a flag, a mutex and a condition variable. Named events also sit in a
 * process-wide list with reference counts, both under the registry lock; each event's own mutex
 * guards its flag. Unnamed events bypass the list, and one Close deletes them.
 */
#include "PlatformEvent.h"

#include <chrono>
#include <vector>

namespace
{
// The named events of the process, looked up by exact name as the kernel does.
std::mutex& RegistryMutex()
{
	static std::mutex mutex;
	return mutex;
}

std::vector<PlatformEvent*>& NamedEvents()
{
	static std::vector<PlatformEvent*> events;
	return events;
}
}

PlatformEvent* PlatformEvent::Create(const char* name, bool manualReset, bool initialState, bool* alreadyExisted)
{
	if (alreadyExisted != nullptr)
		*alreadyExisted = false;
	if (name == nullptr || name[0] == 0)
		return new PlatformEvent(manualReset, initialState);

	std::lock_guard<std::mutex> lock(RegistryMutex());
	for (PlatformEvent* event : NamedEvents())
	{
		if (event->m_name == name)
		{
			++event->m_references;
			if (alreadyExisted != nullptr)
				*alreadyExisted = true;
			return event;
		}
	}
	PlatformEvent* event = new PlatformEvent(manualReset, initialState);
	event->m_name = name;
	NamedEvents().push_back(event);
	return event;
}

void PlatformEvent::Close(PlatformEvent* event)
{
	if (event == nullptr)
		return;
	if (event->m_name.empty())
	{
		delete event;
		return;
	}
	std::lock_guard<std::mutex> lock(RegistryMutex());
	// The lock is held from this decrement through the erase, so Create cannot hand out an event
	// that is about to be deleted.
	if (--event->m_references != 0)
		return;
	std::vector<PlatformEvent*>& events = NamedEvents();
	for (size_t i = 0; i < events.size(); ++i)
	{
		if (events[i] == event)
		{
			events.erase(events.begin() + ptrdiff_t(i));
			break;
		}
	}
	delete event;
}

void PlatformEvent::Set()
{
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_set = true;
	}
	// An auto-reset event releases one waiter; a manual one releases them all.
	if (m_manualReset)
		m_signalled.notify_all();
	else
		m_signalled.notify_one();
}

void PlatformEvent::Reset()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	m_set = false;
}

bool PlatformEvent::Wait(uint32_t milliseconds)
{
	std::unique_lock<std::mutex> lock(m_mutex);
	// Checking the flag ignores spurious wake-ups and lets a Set made before the Wait count.
	const auto isSet = [this]
	{ return m_set; };
	if (milliseconds == Infinite)
		m_signalled.wait(lock, isSet);
	else if (!m_signalled.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet))
		return false;
	// Cleared under the same lock that saw it set, so one waiter takes the signal; two Sets before
	// a Wait still release only one.
	if (!m_manualReset)
		m_set = false;
	return true;
}

bool PlatformEvent::IsSignalled() const
{
	std::lock_guard<std::mutex> lock(m_mutex);
	return m_set;
}
