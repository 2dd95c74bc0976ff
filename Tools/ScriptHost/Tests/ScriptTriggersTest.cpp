// The trigger store: the numbers an event brings back, consumption, switches and timer order.
#include "ScriptTriggers.h"

#include <gtest/gtest.h>

namespace
{
using M = BattleScriptMethod;

// Each argument is recorded as an unsigned number, so a registration that takes a float has to be
// built by hand, as the tests below do.
ScriptCall Registration(M method, std::initializer_list<uint32_t> arguments)
{
	ScriptCall call(nullptr, method);
	for (uint32_t argument : arguments)
		call.Unsigned(argument);
	return call;
}

TEST(ScriptTriggers, EventNumbersComeFromTheRegistration)
{
	// p1 and p2 are the numbers the event should carry, which are not simply the first two
	// arguments. RegisterNumUnitsOnSide with 1, 0, 42 gives 1 and 42, and RegisterTechniqueLearned
	// with 0, 33 gives 33 and 0.
	struct Case
	{
		M method;
		std::initializer_list<uint32_t> arguments;
		int code;
		uint32_t p1, p2;
	} cases[] = {
		{M::RegisterUnitKilled, {77}, BSE_UNIT_KILLED, 77, 0},
		{M::RegisterPlayerNearWaypoint, {0, 12, 30}, BSE_PLAYER_NEAR_WAYPOINT, 0, 12},
		{M::RegisterNumUnitsOnSide, {1, 0, 42, 0, 0xFFFFFFFF}, BSE_NUM_UNITS_ON_SIDE, 1, 42},
		{M::RegisterNumBuildingsNearWaypoint, {0, 2, 9, 10, 4, 0xFFFFFFFF}, BSE_NUM_BUILDINGS_NEAR_WAYPOINT, 2, 9},
		{M::RegisterTechniqueLearned, {0, 33}, BSE_TECHNIQUE_LEARNED, 33, 0},
		{M::RegisterNumBuildingsBuilt, {0, 1, 15}, BSE_NUM_BUILDINGS_BUILT, 0, 15},
		{M::RegsiterAIWarPartyHasCompletedOrder, {1, 5, 2}, BSE_AI_WAR_PARTY_HAS_COMPLETED_ORDER, 5, 0},
		{M::RegisterAIWarPartyAverageHealthReached, {1, 5, 8}, BSE_AI_WAR_PARTY_AVERAGE_HEALTH_REACHED, 0, 8},
		{M::RegisterNextKeyEvent, {}, BSE_NEXT_KEY_EVENT, 0, 0}};
	for (const Case& c : cases)
	{
		ScriptCall call = Registration(c.method, c.arguments);
		EXPECT_EQ(ScriptTriggers::CodeArmedBy(c.method), c.code) << call.Name();
		// Both start at 1, a value no case expects for p2, so an expected 0 shows that
		// DeriveNumbers wrote it and did not just leave it alone.
		uint32_t p1 = 1, p2 = 1;
		ScriptTriggers::DeriveNumbers(call, c.code, p1, p2);
		EXPECT_EQ(p1, c.p1) << call.Name();
		EXPECT_EQ(p2, c.p2) << call.Name();
	}
	// A method that is not a registration arms no event, and -1 says so.
	EXPECT_EQ(ScriptTriggers::CodeArmedBy(M::UnitKill), -1);

	// A building's health above a percentage brings the percentage back, truncated.
	ScriptCall above(nullptr, M::RegisterBuildingHealthAbovePercentage);
	above.Unsigned(1000);
	above.Float(35.5f);
	uint32_t p1 = 0, p2 = 0;
	ScriptTriggers::DeriveNumbers(above, BSE_BUILDING_HEALTH_ABOVE_PERCENTAGE, p1, p2);
	EXPECT_EQ(p1, 1000u);
	EXPECT_EQ(p2, 35u);
}

TEST(ScriptTriggers, RegistrationsAreTakenOldestFirstAndOnce)
{
	ScriptTriggers triggers;
	triggers.Arm(Registration(M::RegisterUnitKilled, {5}), BSE_UNIT_KILLED);
	triggers.Arm(Registration(M::RegisterUnitKilled, {6}), BSE_UNIT_KILLED);
	triggers.Arm(Registration(M::RegisterUnitKilled, {5}), BSE_UNIT_KILLED);
	ScriptRegistration taken;
	// With a number given, only a registration whose first number matches is taken: the 6 comes
	// out from between the two 5s, although an older one is waiting.
	ASSERT_TRUE(triggers.Take(BSE_UNIT_KILLED, 6, taken));
	EXPECT_EQ(taken.armedBy, "RegisterUnitKilled(6)");
	// Without a number the oldest one left wins, which is the first 5 with order 0, as orders
	// count up from 0. The 6 was consumed above, so asking for it again fails, and one 5 remains.
	ASSERT_TRUE(triggers.Take(BSE_UNIT_KILLED, taken));
	EXPECT_EQ(taken.order, 0u);
	EXPECT_FALSE(triggers.Take(BSE_UNIT_KILLED, 6, taken));
	EXPECT_EQ(triggers.Count(BSE_UNIT_KILLED), 1u);
}

TEST(ScriptTriggers, DisableActsOnOneCodeAndClearDropsEverythingButTheSwitches)
{
	ScriptTriggers triggers;
	triggers.Arm(Registration(M::RegisterBuildingInLOS, {3, 0}), BSE_BUILDING_IN_LOS);
	triggers.Arm(Registration(M::RegisterUnitKilled, {5}), BSE_UNIT_KILLED);
	ScriptCall timer(nullptr, M::RegisterCountdownGameTimer);
	timer.Unsigned(7);
	timer.Float(1.0f);
	triggers.ArmTimer(timer, BSE_COUNTDOWN_GAME_TIMER, ScriptClock::Game, 1000);
	// Both codes are switched off but only one is switched on again, so after Clear the test can
	// tell a kept switch from one reset to its default.
	triggers.Enable(BSE_BUILDING_IN_LOS, false);
	triggers.Enable(BSE_UNIT_KILLED, false);
	EXPECT_FALSE(triggers.IsEnabled(BSE_BUILDING_IN_LOS));
	EXPECT_TRUE(triggers.IsEnabled(BSE_COUNTDOWN_GAME_TIMER));
	triggers.Enable(BSE_BUILDING_IN_LOS, true);
	EXPECT_TRUE(triggers.IsEnabled(BSE_BUILDING_IN_LOS));

	triggers.Clear();
	EXPECT_TRUE(triggers.Pending().empty());
	EXPECT_FALSE(triggers.IsEnabled(BSE_UNIT_KILLED)) << "a switched-off code stays off";
	EXPECT_TRUE(triggers.IsEnabled(BSE_BUILDING_IN_LOS));
}

TEST(ScriptTriggers, DueTimersComeByDueTimeThenArmingOrder)
{
	ScriptTriggers triggers;
	// The due time is an absolute reading of the timer's own clock, not a delay. Arming an id
	// twice does not replace the first timer: id 1 is armed twice and fires twice.
	auto timer = [&](uint32_t id, ScriptClock clock, int64_t due)
	{
		ScriptCall call(nullptr, clock == ScriptClock::Game ? M::RegisterCountdownGameTimer : M::RegisterCountdownSystemTimer);
		call.Unsigned(id);
		call.Float(0.0f);
		triggers.ArmTimer(call, clock == ScriptClock::Game ? 0 : 1, clock, due);
	};
	// The game clock runs 1000 ms behind the system clock (it was paused for a second).
	timer(1, ScriptClock::Game, 500); // system axis 1500
	timer(2, ScriptClock::System, 1200); // 1200
	timer(1, ScriptClock::Game, 500); // 1500, armed later
	timer(3, ScriptClock::Game, 2500); // not due yet
	std::vector<uint32_t> order;
	ScriptRegistration taken;
	// The arguments are game time now and system time now. Their difference, 3000 - 2000 = 1000,
	// moves game due times onto the system axis so both kinds can be compared. Timer 3 lands on
	// 2500 + 1000 = 3500, after 3000, so the loop ends with it still pending.
	while (triggers.TakeDueTimer(2000, 3000, taken))
		order.push_back(taken.p1);
	EXPECT_EQ(order, (std::vector<uint32_t>{2, 1, 1}));
	int64_t next = 0;
	// Only timer 3 is left, and its due time is reported on the system axis, 3500, not as the 2500
	// it was armed with.
	ASSERT_TRUE(triggers.NextDueOnSystemAxis(2000, 3000, false, next));
	EXPECT_EQ(next, 3500);
	EXPECT_FALSE(triggers.NextDueOnSystemAxis(2000, 3000, true, next)); // paused: a game timer cannot fall due
}
}
