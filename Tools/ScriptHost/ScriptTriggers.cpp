/*
 * Keeps the armed registrations and countdown timers in one list and hands them out one at a time,
 * removing each as it is taken. The interface's event table supplies the code that a method arms
 * and the two numbers an event carries. New entries go to the end and removal keeps the rest in
 * order, so a search from the front finds the oldest first. Timers on the two clocks are compared
 * after moving their due times onto the system clock.
 */
#include "ScriptTriggers.h"

#include <vector>

// The table is built once, on the first call. When several events name the same method, the one
// listed first keeps the slot; methods without an event stay at -1.
int ScriptTriggers::CodeArmedBy(BattleScriptMethod method)
{
	// Every call the host dispatches asks: a table by method, the first event a method arms.
	static const std::vector<int> codes = []
	{
		std::vector<int> table(BattleScriptMethodCount, -1);
		for (const BattleScriptEventInfo& event : BattleScriptEvents)
			if (event.registration >= 0 && size_t(event.registration) < table.size() && table[size_t(event.registration)] < 0)
				table[size_t(event.registration)] = event.code;
		return table;
	}();
	const size_t index = size_t(method);
	return index < codes.size() ? codes[index] : -1;
}

namespace
{
uint32_t Number(const BattleScriptEventNumber& number, const ScriptCall& call)
{
	switch (number.source)
	{
	case BattleScriptEventNumber::Argument:
		return call.UnsignedArgument(int(number.value));
	case BattleScriptEventNumber::Constant:
		return number.value;
	case BattleScriptEventNumber::Unused:
		break;
	}
	return 0;
}
}

void ScriptTriggers::DeriveNumbers(const ScriptCall& call, int code, uint32_t& p1, uint32_t& p2)
{
	// A code that the event table lacks leaves both numbers 0.
	p1 = p2 = 0;
	for (const BattleScriptEventInfo& event : BattleScriptEvents)
	{
		if (event.code != code)
			continue;
		p1 = Number(event.p1, call);
		p2 = Number(event.p2, call);
		return;
	}
}

void ScriptTriggers::Arm(const ScriptCall& call, int code)
{
	ScriptRegistration registration;
	registration.order = m_nextOrder++;
	registration.code = code;
	registration.method = call.Method();
	registration.armedBy = call.TraceLine();
	DeriveNumbers(call, code, registration.p1, registration.p2);
	m_pending.push_back(registration);
}

void ScriptTriggers::ArmTimer(const ScriptCall& call, int code, ScriptClock clock, int64_t dueMs)
{
	Arm(call, code);
	// Arm has just appended this entry, so back() is the new registration.
	ScriptRegistration& timer = m_pending.back();
	timer.timer = true;
	timer.clock = clock;
	timer.dueMs = dueMs;
}

bool ScriptTriggers::Take(int code, ScriptRegistration& taken)
{
	for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
	{
		if (it->code == code)
		{
			// Copied out first, because erase invalidates the iterator.
			taken = *it;
			m_pending.erase(it);
			return true;
		}
	}
	return false;
}

bool ScriptTriggers::Take(int code, uint32_t p1, ScriptRegistration& taken)
{
	for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
	{
		if (it->code == code && it->p1 == p1)
		{
			taken = *it;
			m_pending.erase(it);
			return true;
		}
	}
	return false;
}

int64_t ScriptTriggers::SystemAxisDue(const ScriptRegistration& timer, int64_t gameNowMs, int64_t systemNowMs) const
{
	// The time left on the game clock is added to the system time. With game 5000 and system 8000,
	// a game timer due at 5200 lands at 8200; an overdue one lands before 8000.
	return timer.clock == ScriptClock::System ? timer.dueMs : systemNowMs + (timer.dueMs - gameNowMs);
}

bool ScriptTriggers::TakeDueTimer(int64_t gameNowMs, int64_t systemNowMs, ScriptRegistration& taken)
{
	auto best = m_pending.end();
	int64_t bestDue = 0;
	for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
	{
		if (!it->timer)
			continue;
		// Each timer is judged due on its own clock; the common axis only ranks those that are.
		int64_t now = it->clock == ScriptClock::Game ? gameNowMs : systemNowMs;
		if (it->dueMs > now)
			continue;
		int64_t due = SystemAxisDue(*it, gameNowMs, systemNowMs);
		// Pending is in arming order, so the first of equal due times wins.
		if (best == m_pending.end() || due < bestDue)
		{
			best = it;
			bestDue = due;
		}
	}
	if (best == m_pending.end())
		return false;
	taken = *best;
	m_pending.erase(best);
	return true;
}

bool ScriptTriggers::NextDueOnSystemAxis(int64_t gameNowMs, int64_t systemNowMs, bool paused, int64_t& dueMs) const
{
	bool found = false;
	for (const ScriptRegistration& timer : m_pending)
	{
		// A paused game clock does not advance, so its timers give no time to wait for.
		if (!timer.timer || (paused && timer.clock == ScriptClock::Game))
			continue;
		int64_t due = SystemAxisDue(timer, gameNowMs, systemNowMs);
		// dueMs is written before it is first compared, so the caller need not set it; it stays
		// untouched when the result is false.
		if (!found || due < dueMs)
			dueMs = due;
		found = true;
	}
	return found;
}

void ScriptTriggers::Clear()
{
	// The order counter runs on, so later registrations still number higher than the dropped ones.
	m_pending.clear();
}

void ScriptTriggers::Enable(int code, bool enabled)
{
	// Only switched-off codes are stored, so a code never mentioned is enabled and repeating a
	// switch changes nothing.
	if (enabled)
		m_disabled.erase(code);
	else
		m_disabled.insert(code);
}

size_t ScriptTriggers::Count(int code) const
{
	size_t count = 0;
	for (const ScriptRegistration& r : m_pending)
		if (r.code == code)
			++count;
	return count;
}
