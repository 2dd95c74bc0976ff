// The host's store of what a plug-in armed: one registration per Register... call, each firing
// once and consumed when it fires, and the countdown timers with their due times. The two
// numbers an event brings back are taken from the registration's arguments when it is armed,
// as the interface's event table says.
#pragma once

#include "BattleScriptEnums.h"
#include "ScriptCall.h"

#include <cstdint>
#include <set>
#include <vector>

enum class ScriptClock : uint8_t
{
	Game,
	System,
};

struct ScriptRegistration
{
	uint64_t order = 0; // arming order, over registrations and timers alike
	int code = 0;
	BattleScriptMethod method = BattleScriptMethod::RegisterCountdownGameTimer;
	uint32_t p1 = 0;
	uint32_t p2 = 0;
	std::string armedBy; // the arming call's trace line
	// Countdown timers only.
	bool timer = false;
	ScriptClock clock = ScriptClock::Game;
	int64_t dueMs = 0;
};

class ScriptTriggers
{
public:
	// The event code a registration method arms, or -1 for a method that arms none.
	static int CodeArmedBy(BattleScriptMethod method);
	// Where the event table takes p1 and p2 from, applied to one call.
	static void DeriveNumbers(const ScriptCall& call, int code, uint32_t& p1, uint32_t& p2);

	// Arming. A timer is due delayMs after now on its clock.
	void Arm(const ScriptCall& call, int code);
	void ArmTimer(const ScriptCall& call, int code, ScriptClock clock, int64_t dueMs);

	// The oldest registration of the code (with that p1, when asked) is removed into taken.
	bool Take(int code, ScriptRegistration& taken);
	bool Take(int code, uint32_t p1, ScriptRegistration& taken);
	// The timer that falls due first, by its due time on the system clock's axis (a game timer
	// is placed there by the clocks' offset now), then by arming order; false when none is due.
	bool TakeDueTimer(int64_t gameNowMs, int64_t systemNowMs, ScriptRegistration& taken);
	// The nearest due time of a pending timer on the system clock's axis; false when none can
	// fall due (no timers, or only game timers while the game is paused).
	bool NextDueOnSystemAxis(int64_t gameNowMs, int64_t systemNowMs, bool paused, int64_t& dueMs) const;

	// ClearAllEvents drops every registration and timer, whatever its code: the plug-in arms
	// again everything it needs afterwards, so clearing one code would leave the rest doubled.
	// The switches of EnableScriptEventType stay as they are.
	void Clear();
	void Enable(int code, bool enabled);
	bool IsEnabled(int code) const { return m_disabled.count(code) == 0; }

	const std::vector<ScriptRegistration>& Pending() const { return m_pending; }
	size_t Count(int code) const;

private:
	int64_t SystemAxisDue(const ScriptRegistration& timer, int64_t gameNowMs, int64_t systemNowMs) const;

	uint64_t m_nextOrder = 0;
	std::vector<ScriptRegistration> m_pending; // in arming order
	std::set<int> m_disabled;
};
