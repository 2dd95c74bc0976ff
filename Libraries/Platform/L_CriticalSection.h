// A recursive lock that can live as a process-wide object: the sound system's and the texture
// manager's global locks are of this kind. The owning thread may enter again; each Enter needs
// its Leave.
#pragma once

#include <mutex>

class L_CriticalSection
{
public:
	L_CriticalSection() = default;
	L_CriticalSection(const L_CriticalSection&) = delete;
	L_CriticalSection& operator=(const L_CriticalSection&) = delete;

	void Enter() { m_mutex.lock(); }
	bool TryEnter() { return m_mutex.try_lock(); }
	void Leave() { m_mutex.unlock(); }

private:
	std::recursive_mutex m_mutex;
};

// Holds a critical section for the lifetime of a scope.
class L_CriticalSectionLock
{
public:
	explicit L_CriticalSectionLock(L_CriticalSection& section) : m_section(section) { m_section.Enter(); }
	~L_CriticalSectionLock() { m_section.Leave(); }
	L_CriticalSectionLock(const L_CriticalSectionLock&) = delete;
	L_CriticalSectionLock& operator=(const L_CriticalSectionLock&) = delete;

private:
	L_CriticalSection& m_section;
};
