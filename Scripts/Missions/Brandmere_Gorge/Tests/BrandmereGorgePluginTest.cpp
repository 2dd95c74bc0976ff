// The stand-alone scenario in the script host, against its world-name fixture. Expected traces
// are written out from the scenario's description, not from the plug-in's code; random counts
// come from a generator of the test's own, seeded as the plug-in seeds its one.
#include "L_Random.h"
#include "MissionPluginTestSupport.h"
#include "SavedBlockBytes.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// Marks "no id" throughout these tests. Boundary() starts from it, the row tests feed it in as an
// event parameter, and the saved block is expected to hold it for merethUnit before the arrival,
// for a fallen culvert gate and for an emptied wave slot.
constexpr uint32_t None = 0xFFFFFFFFu;

// Created ids from 1000 at the start timer: the sixteen wall archers, Aldwyn, the three heroes,
// the opening's seven swordsmen, then the four that stay.
constexpr uint32_t ArcherId(uint32_t post)
{
	// Posts run from 0 to 15, so the archers take 1000 to 1015 and Aldwyn's 1016 follows directly.
	// Creating one more unit ahead of him in the opening would shift each constant below.
	return 1000 + post;
}
constexpr uint32_t AldwynId = 1016;
constexpr uint32_t CorvaneId = 1017;
constexpr uint32_t DorrakId = 1018;
constexpr uint32_t TaverelId = 1019;
// The seven of the opening cinematic take 1020 to 1026. They are deleted there, but their ids are
// not handed out again, so the four that stay are 1027 to 1030 and the next free id is 1020 + 7 +
// 4 = 1031, which is AfterOpeningId.
constexpr uint32_t FirstIntroSwordsmanId = 1020;
constexpr uint32_t AfterOpeningId = 1031;

// Placed objects from 100 in the fixture's order.
constexpr uint32_t MainGate = 100;
constexpr uint32_t CulvertGate = 101;
constexpr uint32_t SideGate = 102;
constexpr uint32_t WallGate = 103;
constexpr uint32_t Torch(uint32_t i)
{
	// Valid for i from 0 to 11, giving 104 to 115. The twelve torches follow the four gates in the
	// fixture, so a gate added there moves these ids.
	return 104 + i;
}

// Appends prefix0 up to prefix(count - 1), so a count of 4 ends at index 3. The names go onto the
// end of the list, which lets the caller interleave families with single names.
void Family(Lines& names, const std::string& prefix, int count)
{
	for (int i = 0; i < count; ++i)
		names.push_back(prefix + std::to_string(i));
}

// The waypoint look-ups in slot order: "WP_BOMBARD_5" comes twice.
Lines LookedUpWaypoints()
{
	// The order here is compared exactly, both in the setup trace and in the two load traces.
	// Moving a name, or dropping the second look-up of a repeated one, therefore fails three tests
	// even if the set of names stays the same.
	Lines names = {"WP_CORVANE", "WP_DORRAK", "WP_TAVEREL"};
	Family(names, "WP_ARCHER_", 16);
	names.push_back("WP_LOOKOUT");
	Family(names, "WP_OBOW_", 10);
	Family(names, "WP_BOMBARD_", 10);
	// The second stands exist for slots 0 to 3 only, against ten first stands. BombardGroup with
	// secondStand set must therefore be asked for one of those four slots.
	Family(names, "WP_OBOW2_", 4);
	Family(names, "WP_BOMBARD2_", 4);
	Add(names,
		{
			"WP_ASSAULT_SPAWN_0",
			"WP_WARPARTY_ATTACK_0",
			"WP_ASSAULT_SPAWN_1",
			"WP_WARPARTY_ATTACK_1",
			"WP_ASSAULT_SPAWN_2",
			"WP_WARPARTY_ATTACK_2",
			"WP_REINFORCE_0",
			"WP_REINFORCEMENTS_0",
			"WP_REINFORCE_1",
			"WP_REINFORCEMENTS_1",
			"WP_WALL_SPAWN_DORRAK",
			"WP_WALL_SPAWN_TAVEREL",
			"WP_WALL_FIGHT_DORRAK",
			"WP_WALL_FIGHT_TAVEREL",
			"WP_BOOM",
			"WP_ALDWYN_SPAWN",
			"WP_ALDWYN_GUARD",
			"WP_ALDWYN_RIDERS",
			"WP_BUILD_BARRICADE",
			"WP_WALL_SPAWN",
			"WP_BOMB_SPAWN",
			"WP_BATTERING_RAM_DEST",
			"WP_MERETH_CHARGE",
			"WP_MERETH",
			"WP_HATHGAR",
			"WP_BOMBARD_5",
			"WP_ALDWYN_RIDES",
		});
	Family(names, "WP_THORNEL_", 20);
	Family(names, "WP_RIDER_", 8);
	Family(names, "WP_SWORDSMEN_", 5);
	Family(names, "WP_RETREAT_SPAWN_", 5);
	Add(names, {"WP_AFTER_WALL_TAVEREL", "WP_AFTER_WALL_DORRAK", "WP_CORVANE_WARNS"});
	Family(names, "WP_MOCKING_GRATH_", 6);
	Add(names, {"WP_MOCKING_SLASHER_0", "WP_MOCKING_SLASHER_1", "WP_MOCKING_BOWMAN_0", "WP_INTRO_SPAWN", "WP_SWORDSMAN_INTRO_DEST", "WP_ASSAULT_TOWERS"});
	return names;
}

// The saved block, transcribed from the scenario's state table: each field's element count and
// width, and whether a count word ahead of it covers it.
struct Field
{
	// The name is also the key under which decoded values are found, so Saved() and the expected
	// maps must spell it the same way. A width is 4 or 1 byte; HandWrittenBlock treats anything
	// other than 4 as a single byte.
	const char* name;
	int count;
	int width;
	// A counted field takes its length from the nearest "count..." word before it. One such word
	// can cover two fields: countArchers governs both wallArcherUnit and wallArcherDeathTime, and
	// countBombards both bombard arrays.
	bool counted = false;
};
// The order is the order of the bytes in the block, with no padding between a one-byte field and
// the word after it. Field positions are also used as numbers: the cut test indexes this table
// from 0 and HandWrittenBlock derives its values from the position, so inserting a field means
// revisiting both.
const Field SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"PendingObjective", 1, 4},
	{"preMerethBoundary", 1, 4},
	{"postMerethBoundary", 1, 4},
	{"corvaneUnit", 1, 4},
	{"taverelUnit", 1, 4},
	{"dorrakUnit", 1, 4},
	{"merethUnit", 1, 4},
	{"hathgarUnit", 1, 4},
	{"aldwynUnit", 1, 4},
	{"countArchers", 1, 4},
	{"wallArcherUnit", 16, 4, true},
	{"wallArcherDeathTime", 16, 4, true},
	{"pendingArcherCount", 1, 4},
	{"countRiders", 1, 4},
	{"reinforcementRiderUnit", 30, 4, true},
	{"reinforcementRiderCount", 1, 4},
	{"countSwords", 1, 4},
	{"reinforcementSwordUnit", 30, 4, true},
	{"reinforcementSwordCount", 1, 4},
	{"countReinforcementArchers", 1, 4},
	{"reinforcementArcherUnit", 30, 4, true},
	{"reinforcementArcherCount", 1, 4},
	{"bomberUnit", 1, 4},
	{"bomberDeaths", 1, 4},
	{"waveParty0", 1, 4},
	{"waveParty1", 1, 4},
	{"waveParty2", 1, 4},
	{"spare0", 1, 4},
	{"aldwynRidesDone", 1, 1},
	{"culvertBlown", 1, 1},
	{"spare1", 1, 4},
	{"ramUnit", 1, 4},
	{"ramPhase", 1, 1},
	{"mainGateObject", 1, 4},
	{"culvertGateObject", 1, 4},
	{"sideGateObject", 1, 4},
	{"wallGateObject", 1, 4},
	{"spare2", 1, 4},
	{"countThornels", 1, 4},
	{"thornelUnit", 20, 4, true},
	{"thornelFlag", 20, 1, true},
	{"thornelsAwake", 1, 1},
	{"mockingParty", 1, 4},
	{"countGrath", 1, 4},
	{"mockingGrathUnit", 6, 4, true},
	{"countSlashers", 1, 4},
	{"mockingSlasherUnit", 2, 4, true},
	{"countBowmen", 1, 4},
	{"mockingBowmanUnit", 1, 4, true},
	{"grathInWaves", 1, 1},
	{"countTorches", 1, 4},
	{"torchObject", 12, 4, true},
	{"lostBaseline2", 1, 4},
	{"kills2", 1, 4},
	{"lostBaseline3", 1, 4},
	{"kills3", 1, 4},
	{"culvertHeld", 1, 1},
	{"retreatDone", 1, 1},
	{"killGoalReached", 1, 1},
	{"countBombards", 1, 4},
	{"bombardUnit", 10, 4, true},
	{"bombardDeathTime", 10, 4, true},
	{"player2Wiped", 1, 1},
	{"player3Wiped", 1, 1},
};
// The sum of count times width over the table: 229 four-byte elements make 916 bytes, and 10
// single flags plus the 20 of thornelFlag make 30, together 946. It is written as a literal so
// that a mistake in the table and a change in the plug-in's block do not hide each other.
constexpr size_t SavedBlockSize = 946;

std::string N(uint32_t value)
{
	return Str(value);
}
// Floats are compared as trace text, so a drawn value has to pass through the same formatting as
// the trace before it can match.
std::string F(float value)
{
	return FormatTraceFloat(value);
}
// The seconds are given as text, since "25.0" must equal the trace character for character and
// "25" would not.
std::string Timer(uint32_t timer, const std::string& seconds)
{
	return "RegisterCountdownGameTimer(" + N(timer) + ", " + seconds + ")";
}
// The id is written with "&" because the call hands it back through an out parameter; the
// expectation therefore also fixes the order in which units are created. The last flag is spelled
// out by the caller since both values occur.
std::string Create(uint32_t type, uint32_t player, uint32_t id, const std::string& at, bool last)
{
	return "UnitCreate(" + N(type) + ", " + N(player) + ", &" + N(id) + ", " + at + (last ? ", true)" : ", false)");
}
std::string Hint(uint32_t text)
{
	return "AddHintText(" + N(text) + ")";
}
Lines Music4()
{
	return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(4)", "MusicStartMusic()"};
}
// Only the five levels that differ between scenes are parameters; a fixed 1.0 sits between the
// third and the fourth. The four "&1.0" at the front are the levels handed back, and the same four
// ones reappear in CinematicSoundLevels and in the CinematicRestoreSound call of the resume step.
std::string Sound(const char* a, const char* b, const char* c, const char* d, const char* e)
{
	return std::string("CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, ") + a + ", " + b + ", " + c + ", 1.0, " + d +
		", " + e + ")";
}
// The side, "Left" or "Right", is spliced into the call names themselves, so it must be
// capitalised exactly so. The background fades in over 500 ms before the actor is set, and the
// portrait follows over 1000 ms.
Lines PortraitIn(const char* side, uint32_t actor, uint32_t unit)
{
	const std::string s = side;
	return {"DialogueFade" + s + "PortraitBackgroundToAlpha(500, 1.0, false, 0)",
		"DialogueSet" + s + "PortraitActor(" + N(actor) + ", " + N(unit) + ")",
		"DialogueFade" + s + "PortraitUnitToAlpha(1000, 1.0, false, 0)"};
}
Lines PortraitOut(const char* side)
{
	const std::string s = side;
	return {"DialogueFade" + s + "PortraitBackgroundToAlpha(1000, 0.0, false, 0)",
		"DialogueFade" + s + "PortraitUnitToAlpha(1000, 0.0, false, 0)"};
}
// The "-> 2000" at the end is the host's answer and does not follow ms: the lines asked for with
// 5000 are expected to return 2000 as well.
std::string Say(uint32_t actor, uint32_t line, uint32_t ms = 2000)
{
	return "DialoguePlayLine(" + N(actor) + ", " + N(line) + ", true, " + N(ms) + ", -1, -1, -1, true) -> 2000";
}
// Puts a half-second system wait after each line, the last one included. Scenes that wait in game
// time or issue orders between lines, such as the retreat, build their sequence from Say()
// instead.
Lines Spoken(uint32_t actor, std::initializer_list<uint32_t> lines)
{
	Lines out;
	for (uint32_t line : lines)
		Add(out, {Say(actor, line), "WaitSystemTime(0.5)"});
	return out;
}
// The heroes are listed Taverel, Dorrak, Corvane, which is the reverse of their creation order.
// HeroesNormal keeps the same order, and exact comparison depends on it in both.
Lines HeroesInvincible()
{
	return {"UnitEnableGlobalUnitDamage(true)", "UnitSetInvincible(" + N(TaverelId) + ", true)",
		"UnitSetInvincible(" + N(DorrakId) + ", true)", "UnitSetInvincible(" + N(CorvaneId) + ", true)"};
}
// Global unit damage stays off afterwards.
Lines HeroesNormal()
{
	return {"UnitSetInvincible(" + N(TaverelId) + ", false)", "UnitSetInvincible(" + N(DorrakId) + ", false)",
		"UnitSetInvincible(" + N(CorvaneId) + ", false)", "UnitEnableGlobalUnitDamage(false)"};
}
// Shared by the ways to lose: Corvane's or Dorrak's death, the culvert gate falling too early, and
// the missed kill deadline. Saving is switched off before the line is spoken and on again after
// EndGame, so the pair has to stay around the wait.
Lines Defeat()
{
	return {"EnableSaveLoad(false)", Say(23, 1210, 5000), "WaitGameTime(5.0)", "EndGame(false)", "EnableSaveLoad(true)"};
}
// Differs from Defeat() in more than the flag: two players celebrate first, and the pause before
// EndGame is half a second of system time, not five seconds of game time.
Lines Victory()
{
	return {"EnableSaveLoad(false)", "UnitCelebrateVictoryAll(0)", "UnitCelebrateVictoryAll(6)", Say(23, 1200, 5000),
		"WaitSystemTime(0.5)", "EndGame(true)", "EnableSaveLoad(true)"};
}

class BrandmereGorgePluginTest : public MissionPluginTest
{
protected:
	// Binds the two build-time paths, the world-name fixture and the plug-in binary, so that each
	// test in the class starts from the same pair.
	BrandmereGorgePluginTest()
		: MissionPluginTest(BRANDMERE_GORGE_FIXTURE, BRANDMERE_GORGE_PLUGIN)
	{
	}

	// A fresh scenario 1.2 s in: the opening ran and objective 1144 was shown (timer 13 is armed),
	// nothing of the waves yet; the trace is empty. The generator was seeded with `tick`.
	void StartMission(uint32_t tick = ScriptHost::DefaultTickCountStart)
	{
		// The tick count must be set before Setup for it to serve as the seed. The first advance
		// fires timer 0 and runs the opening, the second fires timer 6 and shows the objective.
		// Timer 14, armed for 1.2 s against timer 6's 1.1 s, is still pending, so the hint chain
		// starts a tenth of a second after this returns.
		StartHost();
		host->SetTickCount(tick);
		host->Setup();
		host->Advance(0.1f);
		host->Advance(1.1f);
		host->Trace().Clear();
	}
	uint32_t Boundary(const char* name) const
	{
		// Starts from None, and the check is an EXPECT since gtest's ASSERT macros return without
		// a value and cannot be used in a function that returns one. A missing name is therefore
		// reported here and the test goes on.
		uint32_t id = None;
		EXPECT_TRUE(host->World().LookUp(ScriptNameSpace::CameraBoundary, name, id)) << name;
		return id;
	}
	uint32_t Saved(const char* field, size_t index = 0)
	{
		// Reads plug-in state through a save made at this moment, decoded by the table, as the
		// plug-in's own variables are out of reach. A misspelt field or an index past its count
		// throws from at(), so it cannot pass as a zero.
		return SavedNow(SavedFields).at(field).at(index);
	}
	std::string Move(uint32_t unit, const char* waypoint) const
	{
		// Covers the commonest set of flags only. Orders with other flags, such as the opening's
		// walks or the bombard units' move in the retreat, are written out where they occur.
		return "UnitMoveWaypoint(" + N(unit) + ", " + Id(waypoint) + ", true, false, false, true)";
	}
	// Player 2's and 3's lost-unit counts as the game reports them.
	void SetLosses(uint32_t lost2, uint32_t lost3)
	{
		// The answer depends on the player asked about: 2 gets lost2 and any other player gets
		// lost3. The figures are running totals, not kills since an objective, and they are
		// captured by value, so a later change needs another call of SetLosses.
		host->RespondWith("PlayerGetNumUnitsLostByPlayer", [lost2, lost3](ScriptCall& call)
			{ call.SetOut(0, call.UnsignedArgument(0) == 2 ? lost2 : lost3); });
	}

	// --- Phases, driven as the game would deliver them ------------------------------------

	// Timer 13 fires 300 s after objective 1144 was shown: the culvert held, the bomber comes.
	void HoldTheCulvert()
	{
		// Meant to follow StartMission directly, when timer 13 has its full 300 s to run. The
		// wave, reinforcement and bombard timers fire during the same stretch, so the units they
		// make exist afterwards although the trace is cleared.
		host->Advance(300.0f);
		host->Trace().Clear();
	}
	// The bomber reaches its waypoint; the gate it kills reports its fall; objective 1147 is
	// shown with the given baselines.
	void BlowTheCulvert(uint32_t baseline2 = 40, uint32_t baseline3 = 70)
	{
		// ASSERT in a helper leaves the helper, not the test, so a trigger that is not armed is
		// reported here and the test continues in a half-driven state.
		ASSERT_TRUE(host->FireArmed(38, Saved("bomberUnit")));
		ASSERT_TRUE(host->FireArmed(47, CulvertGate));
		// Has to come before the advance. The blast arms timer 6 for 1.1 s, and that step reads
		// both players' losses as the baselines; set later, the kills would be counted from the
		// wrong totals.
		SetLosses(baseline2, baseline3);
		host->Advance(1.1f);
		host->Trace().Clear();
	}
	// Kills reported through both players' triggers.
	void Kill(uint32_t kills2, uint32_t kills3, uint32_t baseline2 = 40, uint32_t baseline3 = 70)
	{
		// Turns kills into the totals the game would report: with the default baselines, 30 and 50
		// kills become 70 and 120 lost units. Both totals are in place before the first trigger,
		// since either player's event reads both of them.
		SetLosses(baseline2 + kills2, baseline3 + kills3);
		ASSERT_TRUE(host->FireArmed(29, 3));
		ASSERT_TRUE(host->FireArmed(29, 2));
		host->Trace().Clear();
	}
	// From the start to just after the retreat (the kill deadline passed with 80 kills).
	void DriveToTheRetreat()
	{
		// The steps depend on one another: holding the culvert sends the bomber, its arrival leads
		// to objective 1147, and that objective arms timer 18 for 180 s. The kills, 30 + 50 = 80,
		// just meet the goal, so the final advance ends in the retreat and not in a defeat.
		StartMission();
		HoldTheCulvert();
		BlowTheCulvert();
		Kill(30, 50);
		host->Advance(180.0f);
		host->Trace().Clear();
	}

	// Runs the next pending countdown of the timer on its own: the clock is brought to just
	// before it, created ids count from `firstId`, and the calls of that one step come back.
	// Brings the clock to just before the next pending countdown of the timer; false when none
	// is armed.
	bool AdvanceToJustBefore(uint32_t timer)
	{
		// INT64_MAX stands for "none found". Taking the smallest due time matters for a timer that
		// is pending twice, as timer 9 is after the mocking scene: the earlier countdown is the
		// one meant.
		int64_t due = INT64_MAX;
		for (const ScriptRegistration& pending : host->Triggers().Pending())
		{
			if (pending.timer && pending.code == 0 && pending.p1 == timer)
				due = std::min(due, pending.dueMs);
		}
		// Reports the missing timer without ending the test; the false return makes RunTimerStep
		// give back an empty list.
		EXPECT_NE(due, INT64_MAX) << "timer " << timer << " is not armed";
		if (due == INT64_MAX)
			return false;
		// Stops 20 ms short of the due time. With the clock at 10000 ms and a timer due at 35000
		// ms, it advances 24980 ms. If the clock is already that close, nothing is advanced, so
		// calling this twice for the same timer changes nothing the second time.
		const int64_t before = due - host->GameTimeMs() - 20;
		if (before > 0)
			host->Advance(float(before) / 1000.0f);
		return true;
	}
	Lines RunTimerStep(uint32_t timer, uint32_t firstId = 50000)
	{
		// The clock is moved before the trace is cleared and the ids are set, so whatever other
		// timers do on the way neither shows in the result nor uses up ids from firstId.
		if (!AdvanceToJustBefore(timer))
			return {};
		host->Trace().Clear();
		host->World().SetFirstCreatedId(firstId);
		// The 40 ms reach from 20 ms before the due time to 20 ms after it. Another timer due in
		// that window runs too; EntryCalls then picks out the calls under this timer's own entry.
		host->Advance(0.04f);
		// Later creations go on from the low ids, passing over those in use.
		host->World().SetFirstCreatedId(AfterOpeningId);
		return EntryCalls(Take(), "@Event(0, " + N(timer) + ", 0)");
	}

	// --- Expected traces ------------------------------------------------------------------

	Lines Actors() const
	{
		// Expected unchanged in setup and again in both load traces, so a new actor has to be
		// added in its place in this one list.
		Lines lines = {"DialogueEnableSpeech()", "DialogueEnableSubtitles()"};
		for (int actor : {25, 5, 14, 26, 23, 37, 27, 31, 7, 32, 33})
			lines.push_back("DialogueLoadActor(" + std::to_string(actor) + ")");
		return lines;
	}
	Lines ExpectedSetup() const
	{
		// Built in the order of the calls: waypoints, gates, torches, boundaries, actors,
		// triggers, then the settings. The whole list is compared exactly, so a correct call in a
		// different place fails as well.
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, WaypointLookUps(LookedUpWaypoints()));
		// Four gates are looked up here, but the destroyed triggers further down cover three of
		// them. The wall gate gets none, which agrees with the event row where its fall has no
		// effect.
		for (const char* gate : {"MAIN_GATE", "CULVERT_GATE", "SIDE_GATE", "WALL_GATE"})
			lines.push_back("GetObjectID(" + Quote(gate) + ", &" + Id(gate) + ")");
		// Each look-up is followed at once by the sight call for that torch, so the two cannot be
		// gathered into separate loops.
		for (uint32_t i = 0; i < 12; ++i)
			Add(lines, {"GetObjectID(\"TORCH_" + N(i) + "\", &" + N(Torch(i)) + ")", "ObjectEnableLOS(" + N(Torch(i)) + ")"});
		Add(lines, {"GetCameraBoundaryID(\"PRE_MERETH\", &" + N(Boundary("PRE_MERETH")) + ")", "GetCameraBoundaryID(\"POST_MERETH\", &" + N(Boundary("POST_MERETH")) + ")"});
		Add(lines, Actors());
		Add(lines, {"RegisterObjectDestroyed(" + N(MainGate) + ")", "RegisterObjectDestroyed(" + N(CulvertGate) + ")", "RegisterObjectDestroyed(" + N(SideGate) + ")", "RegisterTotalFatePoints(0, 4, 4)"});
		// The order of these ids is part of the expectation. Each gear is first asked about, and
		// as the answer is false a trigger for learning it is registered; that accounts for 13 of
		// the pending registrations counted in the setup test.
		for (uint32_t gear : {0, 6, 19, 27, 45, 10, 25, 44, 41, 15, 43, 42, 40})
			Add(lines, {"PlayerHasPlayerPurchasedBattleGear(0, " + N(gear) + ") -> false", "RegisterBattleGearLearned(0, " + N(gear) + ")"});
		// The countdown of timer 0 is the one timer armed during setup. The rest of the scenario's
		// timers are armed by the opening or by later steps.
		Add(lines,
			{
				"EnableAIFighting(3, true)",
				"EnableAIFighting(1, false)",
				"EnableAIFighting(2, false)",
				"EnableAIFreeUnitDefense(2, false)",
				"PlayerAddTechnique(2, 42)",
				"PlayerAddTechnique(3, 42)",
				"EnableTechnique(43, false)",
				"EnableSky()",
				"SetSkyTexture(2498, 2499)",
				"WeatherSetHumidity(100)",
				"SetGameConsoleGood()",
				"SetMissionType(19)",
				"SetCampaignTypeGood()",
				Timer(0, "0.1"),
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"EnableShroud(true)",
				"SetPlayerTechLevel(0, 5)",
				// No name fills the table word the camera scrolls to.
				"GameCameraSetRotation(75.0)",
				"SetRoadblockPassability(2, false)",
				"SetRoadblockPassability(3, false)",
				"SetRoadblockPassability(1, false)",
				"SetRoadblockPassability(4, false)",
				"SetActiveCameraBoundary(" + N(Boundary("PRE_MERETH")) + ")",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(6, 1148)",
				"PlayerSetName(2, 1149)",
				"PlayerContributeScoreToAnotherPlayer(3, 2)",
				"PlayerOmitPlayerFromScoreReport(4)",
				"PlayerOmitPlayerFromScoreReport(5)",
				"PlayerOmitPlayerFromScoreReport(1)",
			});
		return lines;
	}

	Lines ExpectedOpeningCinematic() const
	{
		// The lambdas number the swordsmen from 1, so number 1 is id 1020 and number 7 is 1026.
		// Their walk carries a false first flag and therefore cannot use Move().
		const std::string introSpawn = Id("WP_INTRO_SPAWN");
		const std::string introDest = Id("WP_SWORDSMAN_INTRO_DEST");
		auto swordsman = [](uint32_t number)
		{ return N(FirstIntroSwordsmanId + number - 1); };
		auto walk = [&](uint32_t number, const std::string& to)
		{ return "UnitMoveWaypoint(" + swordsman(number) + ", " + to + ", false, false, false, true)"; };
		Lines lines = {Sound("0.6", "0.3", "0.2", "0.6", "0.4"), "MusicClearPlaylist()", "MusicAddToPlaylist(52)",
			"MusicAddToPlaylist(4)", "MusicStartMusic()", "CameraEnable()",
			"UnitFaceUnit(" + N(DorrakId) + ", " + N(TaverelId) + ", false)",
			"UnitFaceWaypoint(" + N(TaverelId) + ", " + Id("WP_LOOKOUT") + ", false)",
			"CameraFollowPath(\"CP_OPENING_CIN\", 15.0, true)"};
		// Numbers 1 to 4 start at the spawn and 5 to 7 at the destination. The walks below send
		// each to the other end: 1, 2, 3 and 4 go out while 7, 6 and 5 come back.
		for (uint32_t i = 1; i <= 7; ++i)
			lines.push_back(Create(7, 0, FirstIntroSwordsmanId + i - 1, i <= 4 ? introSpawn : introDest, false));
		Add(lines, {"CinematicBegin(1.0, false)", "EnableFogOfWar()"});
		Add(lines, PortraitIn("Left", 25, CorvaneId));
		Add(lines, Spoken(25, {1200}));
		Add(lines, PortraitOut("Left"));
		Add(lines, PortraitIn("Right", 5, TaverelId));
		Add(lines, Spoken(5, {1900, 1910, 1920}));
		Add(lines, PortraitOut("Right"));
		Add(lines, PortraitIn("Left", 14, DorrakId));
		Add(lines, Spoken(14, {1300}));
		Add(lines, {walk(1, introDest), walk(7, introSpawn)});
		Add(lines, Spoken(14, {1310}));
		Add(lines, {walk(2, introDest), walk(3, introDest), walk(6, introSpawn)});
		Add(lines, PortraitOut("Left"));
		Add(lines, {"WaitGameTime(1.0)", walk(4, introDest), "UnitFaceUnit(" + N(DorrakId) + ", " + N(CorvaneId) + ", true)", "UnitFaceUnit(" + N(TaverelId) + ", " + N(CorvaneId) + ", true)"});
		Add(lines, PortraitIn("Left", 25, CorvaneId));
		Add(lines, Spoken(25, {1210}));
		Add(lines, {"CameraFollowPath(\"Camera Path 2\", 11.0, true)", walk(5, introSpawn)});
		Add(lines, Spoken(25, {1220, 1230, 1240, 1250}));
		lines.push_back("CameraFollowUnit(" + N(CorvaneId) + ", 0.0)");
		Add(lines, Spoken(25, {1260}));
		Add(lines, PortraitOut("Left"));
		// The seven walkers leave before the cinematic ends, and the four swordsmen who remain are
		// created only after that, with new ids.
		for (uint32_t i = 1; i <= 7; ++i)
			lines.push_back("UnitDelete(" + swordsman(i) + ")");
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	Lines ExpectedOpening() const
	{
		Lines lines = {"@Event(0, 0, 0)"};
		for (uint32_t post = 0; post < 16; ++post)
		{
			// The killed trigger on each archer is what later lets the tests deliver event 5 for a
			// post through FireArmed. The post number ties the waypoint name to the id: post 9 is
			// WP_ARCHER_9 and unit 1009.
			const std::string archer = N(ArcherId(post));
			Add(lines, {"UnitCreateOnBuilding(75, 0, &" + archer + ", " + Id("WP_ARCHER_" + N(post)) + ")", "UnitStandGuard(" + archer + ", true, false)", "UnitFaceWaypoint(" + archer + ", " + Id("WP_LOOKOUT") + ", true)", "RegisterUnitKilled(" + archer + ")"});
		}
		const std::string aldwyn = N(AldwynId);
		Add(lines,
			{
				Create(70, 6, AldwynId, Id("WP_ALDWYN_SPAWN"), true),
				"RegisterUnitHealthBelowPercentage(" + aldwyn + ", 25.0)",
				"UnitSetExperienceLevel(" + aldwyn + ", 10)",
				"UnitGuardWaypoint(" + aldwyn + ", " + Id("WP_WARPARTY_ATTACK_2") + ", true, false)",
				"CinematicFadeOutBeforeCinematic(1.0)",
				"SetPlayerNeutralOn(0, 2)",
				"SetPlayerNeutralOn(2, 0)",
			});
		// The row order fixes the ids, as Corvane, Dorrak and Taverel are created one after the
		// other and become 1017, 1018 and 1019.
		const struct
		{
			uint32_t type, id;
			const char* at;
		} heroes[] = {{16, CorvaneId, "WP_CORVANE"}, {15, DorrakId, "WP_DORRAK"}, {14, TaverelId, "WP_TAVEREL"}};
		for (const auto& hero : heroes)
			Add(lines, {"UnitCreateOnBuilding(" + N(hero.type) + ", 0, &" + N(hero.id) + ", " + Id(hero.at) + ")", "UnitStandGround(" + N(hero.id) + ", false, false)", "RegisterUnitKilled(" + N(hero.id) + ")", "UnitAddToGlobalHeroPortrait(" + N(hero.id) + ")"});
		lines.push_back("UnitBattleGearRemoveBattleGear(" + N(DorrakId) + ", 10)");
		Add(lines, ExpectedOpeningCinematic());
		Add(lines,
			{
				"UnitSetWaypointOnBuilding(" + N(CorvaneId) + ", " + Id("WP_REINFORCEMENTS_1") + ")",
				"UnitStandGuard(" + N(CorvaneId) + ", true, false)",
				"UnitSetWaypointOnBuilding(" + N(DorrakId) + ", " + Id("WP_WARPARTY_ATTACK_0") + ")",
				"UnitStandGuard(" + N(DorrakId) + ", false, false)",
				"UnitSetWaypointOnBuilding(" + N(TaverelId) + ", " + Id("WP_WARPARTY_ATTACK_0") + ")",
				"UnitStandGuard(" + N(TaverelId) + ", false, false)",
			});
		// The offset of 7 skips the ids of the deleted cinematic swordsmen, giving 1027 to 1030.
		for (uint32_t i = 0; i < 4; ++i)
			lines.push_back(Create(7, 0, FirstIntroSwordsmanId + 7 + i, Id("WP_SWORDSMAN_INTRO_DEST"), true));
		Add(lines, {"GameCameraMoveToUnit(" + N(DorrakId) + ")", "SetPlayerNeutralOff(0, 2)", "SetPlayerNeutralOff(2, 0)", "CinematicFadeInAfterCinematic(1.0)"});
		for (auto [objective, description] : {std::pair{1173, 1174}, {1171, 1172}, {773, 774}})
			Add(lines, {"AddNewMainObjective(" + N(objective) + ", false)", "SetObjectiveDescriptionID(" + N(objective) + ", " + N(description) + ")", "MarkObjectiveAsPersistantUntilComplete(" + N(objective) + ", true)"});
		// Timers 10, 12, 11 and 7 share one due time, and they are expected to fire in the order
		// they are armed here. Timers 10, 12 and 11 draw from the one generator, so swapping two
		// of these lines would change the size of the waves as well as the trace.
		Add(lines,
			{
				"AddNewMainObjective(1144, false)",
				"SetObjectiveDescriptionID(1144, 1145)",
				"SetObjectiveType(1144, 0)",
				"SetObjectiveWaypoint(1144, " + Id("WP_BUILD_BARRICADE") + ")",
				Timer(1, "75.0"),
				Timer(6, "1.1"),
				Timer(14, "1.2"),
				Timer(10, "25.0"),
				Timer(12, "25.0"),
				Timer(11, "25.0"),
				Timer(7, "25.0"),
			});
		return lines;
	}

	// The objective step after a cinematic: the highlight, the objective's own actions, the
	// sound and the playing music again.
	static Lines Resume(uint32_t objective, const Lines& actions)
	{
		// Timer 6 drives this step after several cinematics, and the objective then pending
		// decides the middle part. The objective's own actions come between closing the objectives
		// screen and restoring the sound, so callers pass just those.
		Lines lines = {"SetCurrentHighlightedObjective(" + N(objective) + ")", "PopObjectivesScreen()"};
		Add(lines, actions);
		lines.push_back("CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)");
		Add(lines, Music4());
		return lines;
	}
	static Lines ResumeWithoutObjective()
	{
		// With no objective pending, the step still restores the sound levels and the music but
		// touches no objective.
		Lines lines = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
		Add(lines, Music4());
		return lines;
	}

	// One round of reinforcements before the retreat, made from the first id after the opening.
	Lines Reinforcements() const
	{
		// One unit of type 48, two of type 7 and one of type 75 make a round. After the opening
		// they take 1031 to 1034, which holds only as long as nothing else was created first, so
		// the rows that use this start from a new scenario.
		Lines lines;
		uint32_t next = AfterOpeningId;
		for (uint32_t type : {48, 7, 7, 75})
		{
			// Every unit is hidden and shown again before it gets its guard order; the next id has
			// already been counted up by then, which is why the text of the current one is kept
			// aside.
			const std::string u = N(next);
			Add(lines, {Create(type, 0, next++, Id("WP_REINFORCE_0"), false), "UnitHide(" + u + ", true, false)", "UnitHide(" + u + ", false, false)", "UnitGuardWaypoint(" + u + ", " + Id("WP_REINFORCEMENTS_0") + ", true, false)"});
		}
		// The round ends by arming timer 1 for another 75 s, which keeps the reinforcements
		// coming.
		Add(lines, {Hint(1252), Timer(1, "75.0")});
		return lines;
	}
	// The bomber sent with the given health; it is the next created id.
	Lines SendBomber(uint32_t bomber, uint32_t health) const
	{
		// Two triggers follow the bomber: arriving at WP_BOOM brings event 38 and its death brings
		// event 5. The health comes last and is 100 for the first bomber and 100 more after each
		// death before the blast.
		const std::string b = N(bomber);
		return {Create(80, 2, bomber, Id("WP_ASSAULT_SPAWN_1"), false), "UnitBattleGearGiveBattleGear(" + b + ", 13)",
			"UnitBattleGearActivate(" + b + ", 13, false)",
			"UnitMoveWaypointExactLocation(" + b + ", " + Id("WP_BOOM") + ", true, false, true, true)",
			"RegisterUnitNearWaypoint(" + b + ", " + Id("WP_BOOM") + ", 14)", "RegisterUnitKilled(" + b + ")",
			"UnitSetHealth(" + b + ", " + N(health) + ")"};
	}

	// Units made for a party: each created for player 3 at the spawn and added.
	static void PartyUnits(Lines& lines, uint32_t& next, uint32_t party, uint32_t type, uint32_t count,
		const std::string& spawn)
	{
		// Two calls per unit, creation then joining the party. The id counter is passed by
		// reference so that several calls in a row continue one numbering; a count of 0 adds
		// nothing and uses no id.
		for (uint32_t i = 0; i < count; ++i)
		{
			lines.push_back(Create(type, 3, next, spawn, false));
			lines.push_back("AddUnitToWarParty(3, " + N(party) + ", " + N(next++) + ")");
		}
	}
	// An assault fill, drawn from the test's generator in the plug-in's order.
	static void AssaultFill(Lines& lines, L_Random& random, uint32_t& next, uint32_t party, const std::string& spawn,
		bool grath)
	{
		// Four draws in separate statements, as the order must match the plug-in's and C++ leaves
		// the order of function arguments open. The first is made even without grath, which keeps
		// the generator in step. A draw of 0 is raised to 1 for types 22, 21 and 49, whereas type
		// 34 may have none.
		const uint32_t graths = random.NextBelow(grath ? 2 : 1);
		const uint32_t slashers = std::max(1u, random.NextBelow(3));
		const uint32_t bowmen = std::max(1u, random.NextBelow(2));
		const uint32_t goblins = std::max(1u, random.NextBelow(5));
		PartyUnits(lines, next, party, 34, graths, spawn);
		PartyUnits(lines, next, party, 22, slashers, spawn);
		PartyUnits(lines, next, party, 21, bowmen, spawn);
		PartyUnits(lines, next, party, 49, goblins, spawn);
	}
	static void GateFill(Lines& lines, L_Random& random, uint32_t& next, uint32_t party, const std::string& spawn,
		bool fresh)
	{
		// A new party first gets two units of type 22, without any draw. The single draw for type
		// 21 is made for a new party and a reused one alike, so the generator moves on by one call
		// in both cases.
		if (fresh)
			PartyUnits(lines, next, party, 22, 2, spawn);
		PartyUnits(lines, next, party, 21, 1 + random.NextBelow(2), spawn);
	}
	// The orders of a party: deployed, moved, set on a focus.
	Lines Orders(uint32_t party, const char* to, const char* focus, const char* radius) const
	{
		const std::string p = N(party);
		return {"DeployWarPartyToPlayerID(3, " + p + ", 0)",
			"AIWarPartyMoveToWaypoint(3, " + p + ", " + Id(to) + ", false, true, false)",
			"AIWarPartyAttackWithFocus(3, " + p + ", " + Id(focus) + ", " + radius + ", false, true, true)"};
	}
	Lines BombardGroup(uint32_t& next, uint32_t slot, bool secondStand) const
	{
		// A group uses four consecutive ids: the bombarding unit, then three guards. Ten groups
		// therefore take 40 ids, and none of them draws from the generator.
		const std::string spawn = Id("WP_ASSAULT_SPAWN_1");
		const std::string b = N(next);
		const std::string n = N(slot);
		Lines lines = {Create(21, 2, next, spawn, false), "RegisterUnitKilled(" + b + ")",
			Move(next, (secondStand ? "WP_OBOW2_" + n : "WP_OBOW_" + n).c_str()),
			"UnitBombardWaypoint(" + b + ", " + Id(secondStand ? "WP_BOMBARD2_" + n : "WP_BOMBARD_" + n) +
				", 10.0, false, true)"};
		// The bombarding unit's id is kept before the counter moves on, since the three guards
		// created next are all ordered to guard that one unit.
		const uint32_t bombardier = next++;
		for (uint32_t type : {22, 49, 49})
			Add(lines, {Create(type, 2, next, spawn, false), "UnitGuardUnit(" + N(next++) + ", " + N(bombardier) + ", true, false)"});
		return lines;
	}

	Lines ExpectedCulvertBlast(uint32_t bomber, uint32_t& next, L_Random& random) const
	{
		const std::string b = N(bomber);
		const std::string boom = Id("WP_BOOM");
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", "UnitEnableLOS(" + b + ")",
			"SetRoadblockPassability(1, true)", "CreateChargeWarParty(3, &" + N(next) + ")"};
		// The party takes the first id, before its units, because it has to exist before units can
		// be added to it.
		const uint32_t party = next++;
		const std::string spawn = Id("WP_BOMB_SPAWN");
		// The four counts are drawn before the first unit is created. Drawing one, creating its
		// units and then drawing the next would give the same numbers here, but it would no longer
		// mirror the order this expectation is written in.
		const uint32_t graths = uint32_t(random.RangeInt(2, 3));
		const uint32_t slashers = uint32_t(random.RangeInt(6, 9));
		const uint32_t bowmen = uint32_t(random.RangeInt(4, 6));
		const uint32_t goblins = uint32_t(random.RangeInt(10, 15));
		PartyUnits(lines, next, party, 34, graths, spawn);
		PartyUnits(lines, next, party, 22, slashers, spawn);
		PartyUnits(lines, next, party, 21, bowmen, spawn);
		PartyUnits(lines, next, party, 49, goblins, spawn);
		Add(lines, {"DeployWarPartyToWayPoint(3, " + N(party) + ", " + Id("WP_WARPARTY_ATTACK_1") + ")", "AIWarPartyAttackWithFocus(3, " + N(party) + ", " + Id("WP_WARPARTY_ATTACK_1") + ", 10.0, true, true, false)"});
		// The cinematic.
		Add(lines, {Sound("0.6", "0.4", "0.2", "0.8", "0.4"), "MusicAddToPlaylist(50)", "MusicSetPlaylistNext()", "CameraEnable()", "CameraMoveToCamWaypoint(\"CWP_BLOW_WALL\", 0.0, true, true)", "CinematicBegin(1.0, false)"});
		Add(lines, HeroesInvincible());
		// Sounds and effects take their ids from the same counter as units and parties. Leaving
		// these two out would put any id expected afterwards two too low.
		const uint32_t sound = next++;
		const uint32_t effect = next++;
		Add(lines,
			{
				"WaitGameTime(1.0)",
				"UnitPlayAnimationOnce(" + b + ", 91, -1)",
				"WaitGameTime(1.0)",
				"SoundPlaySound(393, 1.0, 0.0) -> " + N(sound),
				"EffectPlayWayPoint(117, " + boom + ", 0.0, &" + N(effect) + ")",
				"CameraJitterFull(1.5, 1.0)",
				"GrowingMagicRadiusCreateDamageUnits(2, " + boom + ", 10.0, 0.3, 100.0, true)",
				"GrowingMagicRadiusCreateDamageUnits(0, " + boom + ", 3.0, 0.3, 600.0, true)",
				"ObjectKillObject(" + N(CulvertGate) + ")",
				"WaitGameTime(3.0)",
			});
		// The heroes are made invincible for the blast and turned back before the cinematic
		// closes. The bomber is killed after that, in the scene, and that death must not bring
		// another bomber.
		Add(lines, HeroesNormal());
		lines.push_back("CinematicEnd(1.0)");
		// Back in the scene.
		Add(lines,
			{
				"UnitEnableGlobalUnitDamage(true)",
				"UnitSetWaypoint(" + b + ", " + boom + ", false)",
				"UnitKill(" + b + ")",
				"UnitEnableGlobalUnitDamage(false)",
				"ObjectKillObject(" + N(CulvertGate) + ")",
				"AddNewMainObjective(1147, false)",
				"SetObjectiveDescriptionID(1147, 1288)",
				Timer(6, "1.1"),
				"CinematicFadeInAfterCinematic(1.0)",
			});
		return lines;
	}

	// Every unit of the lists in order, alive or not, with the calls made for the living.
	Lines ForLiving(const std::vector<uint32_t>& units, const std::function<Lines(const std::string&)>& calls) const
	{
		// Whether a unit lives is asked of the host when this list is built, which in the retreat
		// test is after the step has run. It matches as long as nobody on the lists dies during
		// that step. Unfilled slots, saved as 0, are asked about as well and so appear in the
		// expected trace.
		Lines lines;
		for (uint32_t unit : units)
		{
			const bool alive = host->World().IsAlive(unit);
			lines.push_back("UnitIsUnitAlive(" + N(unit) + ") -> " + (alive ? "true" : "false"));
			if (alive)
				Add(lines, calls(N(unit)));
		}
		return lines;
	}
	// Taverel's look for a goblin at the barricade; the gear is aimed only at one found.
	Lines TargetSearch(uint32_t target) const
	{
		// The search itself is expected whether or not it finds anything; None then means that the
		// gear call is left out. The retreat makes this search twice, and the direct attack order
		// follows just the first.
		Lines lines = {"UnitGetFirstUnitOfTypeNearWaypoint(49, " + Id("WP_BUILD_BARRICADE") + ", 3, 5.0, &" + N(target) + ")"};
		if (target != ScriptWorld::None)
			lines.push_back("UnitBattleGearActivateTargetUnit(" + N(TaverelId) + ", 0, " + N(target) + ", true, false, true)");
		return lines;
	}

	// Timer 18 with the goal met, made ids from `base`; `state` is the block before it; target
	// is what the game answers for a goblin at the barricade.
	Lines ExpectedRetreat(const Decoded& state, uint32_t base, uint32_t target) const
	{
		// The state passed in must be from just before the step, because the step itself replaces
		// units and parties. Aliveness, in contrast, is read from the host's world at the time of
		// the call.
		Lines lines = {"TimerStopScriptTimer()", "CinematicFadeOutBeforeCinematic(1.0)", "SetRoadblockPassability(1, true)"};
		uint32_t next = base;
		// One, three, two and five units make eleven, each sent at Dorrak as soon as it is
		// created. With a base of 50000 they end at 50010, so the ram becomes 50011.
		for (auto [type, count] : {std::pair{34u, 1u}, {22u, 3u}, {21u, 2u}, {49u, 5u}})
			for (uint32_t i = 0; i < count; ++i)
				Add(lines, {Create(type, 3, next, Id("WP_WALL_SPAWN"), false), "UnitAttackUnit(" + N(next++) + ", " + N(DorrakId) + ", false)"});
		const std::string corvane = N(CorvaneId), dorrak = N(DorrakId), taverel = N(TaverelId);
		Add(lines,
			{
				"UnitSetWaypointOnBuilding(" + corvane + ", " + Id("WP_CORVANE") + ")",
				"UnitStandGround(" + corvane + ", false, false)",
				"UnitSetWaypointOnBuilding(" + dorrak + ", " + Id("WP_WALL_SPAWN_DORRAK") + ")",
				Move(DorrakId, "WP_WALL_FIGHT_DORRAK"),
				"UnitStandGround(" + dorrak + ", false, true)",
				"UnitBattleGearApplyDamageMultiplier(" + dorrak + ", 4.0)",
				"UnitSetWaypointOnBuilding(" + taverel + ", " + Id("WP_WALL_SPAWN_TAVEREL") + ")",
				Move(TaverelId, "WP_WALL_FIGHT_TAVEREL"),
				"UnitStandGround(" + taverel + ", true, true)",
				"UnitBattleGearApplyDamageMultiplier(" + taverel + ", 4.0)",
			});
		const std::vector<uint32_t>& archers = state.at("wallArcherUnit");
		const std::vector<uint32_t>& riders = state.at("reinforcementRiderUnit");
		const std::vector<uint32_t>& swords = state.at("reinforcementSwordUnit");
		const std::vector<uint32_t>& bowmen = state.at("reinforcementArcherUnit");
		// Archers first, then riders, swordsmen and bowmen, with every slot of the arrays asked
		// about. Of the 30 bowman slots the first 16 alone are visited, so tracking more of them
		// would not lengthen this part of the trace.
		std::vector<uint32_t> gathered = archers;
		gathered.insert(gathered.end(), riders.begin(), riders.end());
		gathered.insert(gathered.end(), swords.begin(), swords.end());
		gathered.insert(gathered.end(), bowmen.begin(), bowmen.begin() + 16);
		Add(lines, ForLiving(gathered, [this](const std::string& unit)
					   { return Lines{"UnitMoveWaypointExactLocation(" + unit + ", " + Id("WP_INTRO_SPAWN") + ", true, false, false, true)", "UnitStandGround(" + unit + ", true, true)"}; }));
		// The ram takes the id after the eleven attackers. It is sent to one waypoint and then on
		// to its destination, and the party of wave slot 2 is told to guard it.
		const std::string ram = N(next);
		Add(lines,
			{
				Create(74, 3, next, Id("WP_ASSAULT_SPAWN_2"), false),
				"UnitMoveWaypointExactLocation(" + ram + ", " + Id("WP_ALDWYN_RIDES") + ", true, false, false, true)",
				"UnitMoveWaypointExactLocation(" + ram + ", " + Id("WP_BATTERING_RAM_DEST") + ", true, false, true, true)",
				"RegisterUnitKilled(" + ram + ")",
				"UnitEnableLOS(" + ram + ")",
				"BatteringRamAttackObject(" + ram + ", " + N(MainGate) + ")",
				"RegisterUnitNearWaypoint(" + ram + ", " + Id("WP_BATTERING_RAM_DEST") + ", 7)",
				"AIWarPartyGuardUnit(3, " + N(state.at("waveParty2")[0]) + ", " + ram + ", false, true, false)",
			});
		// The cinematic.
		Add(lines, {Sound("0.6", "0.3", "0.2", "0.6", "0.4"), "MusicAddToPlaylist(50)", "MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()", "CameraMoveToCamWaypoint(\"CWP_RETREAT\", 0.0, true, true)", "CinematicBegin(1.0, false)"});
		Add(lines, HeroesInvincible());
		lines.push_back("WaitGameTime(1.0)");
		Add(lines, PortraitIn("Left", 5, TaverelId));
		Add(lines, {Say(5, 1930), "WaitGameTime(1.2)"});
		Add(lines, TargetSearch(target));
		if (target != ScriptWorld::None)
			lines.push_back("UnitAdvAttackUnit(" + taverel + ", " + N(target) + ", true, true, true, false)");
		// The attack order appears just when a target was found, but the order to guard Dorrak
		// follows in both cases, so Taverel ends up with him either way.
		Add(lines, {"UnitGuardUnit(" + taverel + ", " + dorrak + ", true, true)", Say(5, 1940), "WaitGameTime(1.2)"});
		Add(lines, PortraitOut("Left"));
		Add(lines, PortraitIn("Right", 14, DorrakId));
		Add(lines, {Say(14, 1320), "WaitGameTime(1.2)", "UnitBattleGearActivate(" + dorrak + ", 27, false)", "UnitMoveWaypointOnBuilding(" + dorrak + ", " + Id("WP_INTRO_SPAWN") + ", true, false, true, true)"});
		Add(lines, TargetSearch(target));
		Add(lines, {"UnitMoveWaypointOnBuilding(" + taverel + ", " + Id("WP_INTRO_SPAWN") + ", true, false, true, true)", Say(14, 1330), "WaitGameTime(1.2)"});
		Add(lines, PortraitOut("Right"));
		lines.push_back("WaitGameTime(3.0)");
		Add(lines, HeroesNormal());
		Add(lines, {"CameraFollowPath(\"CP_BATTERING_RAM\", 6.0, true)", "WaitGameTime(7.0)", "CinematicEnd(1.0)"});
		// Back inside the walls.
		const std::string inner = Id("WP_REINFORCEMENTS_1");
		Add(lines, ForLiving(archers, [&](const std::string& unit)
					   { return Lines{"UnitSetWaypoint(" + unit + ", " + inner + ", true)", "UnitStandGuard(" + unit + ", true, false)"}; }));
		// The second pass goes through the swordsmen before the riders, the reverse of the
		// gathering above, and leaves the bowmen out. Reusing the gathered list here would
		// therefore not match.
		std::vector<uint32_t> fighters = swords;
		fighters.insert(fighters.end(), riders.begin(), riders.end());
		Add(lines, ForLiving(fighters, [&](const std::string& unit)
					   { return Lines{"UnitSetWaypoint(" + unit + ", " + inner + ", true)", "UnitStandGuard(" + unit + ", true, true)"}; }));
		Add(lines,
			{
				"UnitKill(" + N(state.at("bomberUnit")[0]) + ")",
				"UnitSetWaypointOnBuilding(" + corvane + ", " + Id("WP_CORVANE") + ")",
				"UnitStandGuard(" + corvane + ", false, false)",
				"UnitSetWaypointOnBuilding(" + taverel + ", " + Id("WP_AFTER_WALL_TAVEREL") + ")",
				"UnitBattleGearUnapplyDamageMultiplier(" + taverel + ", 4.0)",
				"UnitStandGuard(" + taverel + ", false, false)",
				"UnitSetWaypointOnBuilding(" + dorrak + ", " + Id("WP_AFTER_WALL_DORRAK") + ")",
				"UnitBattleGearUnapplyDamageMultiplier(" + dorrak + ", 4.0)",
				"UnitStandGuard(" + dorrak + ", false, false)",
				"SetRoadblockPassability(3, true)",
				"ObjectKillObject(" + N(SideGate) + ")",
			});
		// The first four bombard slots move to their second stands without being asked whether
		// they live. Slots 4 to 9 keep their places, in line with the four second-stand names.
		for (uint32_t slot = 0; slot < 4; ++slot)
		{
			const std::string b = N(state.at("bombardUnit")[slot]);
			Add(lines, {"UnitMoveWaypoint(" + b + ", " + Id("WP_OBOW2_" + N(slot)) + ", true, false, false, false)", "UnitBombardWaypoint(" + b + ", " + Id("WP_BOMBARD2_" + N(slot)) + ", 10.0, false, true)"});
		}
		Add(lines, {"AddNewMainObjective(1177, false)", "SetObjectiveDescriptionID(1177, 1178)", Timer(6, "1.1"), "GameCameraScrollToUnit(" + corvane + ", 0.0)", "CinematicFadeInAfterCinematic(1.0)", "ShowCampaignScore(true)"});
		return lines;
	}

	// Timer 16, made ids from base: six type 34, two type 22, one type 21, then the party.
	Lines ExpectedMockingScene(uint32_t base) const
	{
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)"};
		// This list runs parallel to the waypoint names built below it: entry i gives the type of
		// the unit made at name i. Both must keep nine entries in the same order.
		const uint32_t types[] = {34, 34, 34, 34, 34, 34, 22, 22, 21};
		Lines at;
		Family(at, "WP_MOCKING_GRATH_", 6);
		Add(at, {"WP_MOCKING_SLASHER_0", "WP_MOCKING_SLASHER_1", "WP_MOCKING_BOWMAN_0"});
		const std::string corvane = N(CorvaneId);
		// The units take base to base + 8, which leaves base + 9 for the war party created after
		// the cinematic. The first unit, base, is the one Corvane faces and the one whose portrait
		// is shown for actor 37.
		for (uint32_t i = 0; i < 9; ++i)
			Add(lines, {Create(types[i], 2, base + i, Id(at[i]), false), "UnitFaceUnit(" + N(base + i) + ", " + corvane + ", false)", "UnitPlayAnimationLooped(" + N(base + i) + ", 35, -1)"});
		Add(lines, {"UnitSetWaypointOnBuilding(" + corvane + ", " + Id("WP_CORVANE_WARNS") + ")", "UnitFaceUnit(" + corvane + ", " + N(base) + ", false)", "UnitPlayAnimation(" + corvane + ", 35, 0, true)"});
		// Posts 13 to 15 play along without a check that they are alive, and the same three are
		// sent back to their animation with Corvane when the scene ends.
		for (uint32_t post : {13, 14, 15})
			lines.push_back("UnitPlayAnimationLooped(" + N(ArcherId(post)) + ", 35, -1)");
		Add(lines, {Sound("0.6", "0.3", "0.2", "0.6", "0.4"), "CameraEnable()", "CameraMoveToCamWaypoint(\"CWP_FIGHTING_GRATH_KAI\", 0.0, true, true)", "CinematicBegin(1.0, false)"});
		Add(lines, PortraitIn("Left", 37, base));
		Add(lines, Spoken(37, {5000, 5010, 5020, 5030}));
		Add(lines, PortraitOut("Left"));
		Add(lines, PortraitIn("Right", 25, CorvaneId));
		Add(lines, Spoken(25, {1270, 1280}));
		Add(lines, PortraitOut("Right"));
		Add(lines, PortraitIn("Left", 37, base));
		Add(lines, Spoken(37, {5040}));
		Add(lines, PortraitOut("Left"));
		Add(lines, PortraitIn("Right", 25, CorvaneId));
		Add(lines, Spoken(25, {1290, 1300, 1310, 1320, 1330}));
		Add(lines, PortraitOut("Right"));
		Add(lines, PortraitIn("Left", 37, base));
		Add(lines, Spoken(27, {0}));
		Add(lines, PortraitOut("Right"));
		Add(lines, PortraitOut("Left"));
		lines.push_back("CinematicEnd(1.0)");
		for (uint32_t unit : {ArcherId(13), ArcherId(14), ArcherId(15), CorvaneId})
			lines.push_back("UnitPlayAnimationOnce(" + N(unit) + ", 35, -1)");
		// The nine were created for player 2 but join a party of player 3. Each is first taken out
		// of its looped animation.
		lines.push_back("CreateAssaultWarParty(3, &" + N(base + 9) + ")");
		for (uint32_t i = 0; i < 9; ++i)
			Add(lines, {"UnitPlayAnimationOnce(" + N(base + i) + ", 35, -1)", "AddUnitToWarParty(3, " + N(base + 9) + ", " + N(base + i) + ")"});
		Add(lines,
			{
				"AIWarPartyMoveToWaypoint(3, " + N(base + 9) + ", " + Id("WP_ALDWYN_RIDES") + ", false, true, false)",
				"AIWarPartyAttackWithFocus(3, " + N(base + 9) + ", " + Id("WP_ASSAULT_TOWERS") + ", 20.0, false, true, true)",
				"UnitSetWaypoint(" + corvane + ", " + Id("WP_REINFORCEMENTS_1") + ", true)",
				Timer(9, "600.0"),
				"CinematicFadeInAfterCinematic(1.0)",
				"ShowCampaignScore(true)",
				Timer(6, "1.1"),
			});
		return lines;
	}

	// Aldwyn and Corvane go for the ram while it lives, else to the rally point.
	Lines Charge(uint32_t ram, bool alive) const
	{
		// Asked twice in the ride-out, before the sounds and once more after the cinematic, and it
		// gives the same answer both times as long as the ram's state does not change in between.
		const std::string r = N(ram);
		if (alive)
			return {"UnitIsUnitAlive(" + r + ") -> true", "UnitAdvAttackUnit(" + N(AldwynId) + ", " + r + ", true, false, true, false)", "UnitAdvAttackUnit(" + N(CorvaneId) + ", " + r + ", true, false, true, false)"};
		return {"UnitIsUnitAlive(" + r + ") -> false", Move(AldwynId, "WP_ALDWYN_RIDES"), Move(CorvaneId, "WP_ALDWYN_RIDES")};
	}
	// Timer 5, made ids from base: ten riders, then three sounds. A main gate already destroyed
	// is not deleted again.
	Lines ExpectedRideOut(uint32_t ram, bool ramAlive, uint32_t base, bool gateStanding = true) const
	{
		const std::string aldwyn = N(AldwynId), corvane = N(CorvaneId);
		Lines lines = {
			"CinematicFadeOutBeforeCinematic(1.0)",
			"UnitSetWaypoint(" + aldwyn + ", " + Id("WP_ALDWYN_SPAWN") + ", true)",
			"UnitSetWaypoint(" + corvane + ", " + Id("WP_BOMBARD_5") + ", false)",
			"UnitFaceUnit(" + aldwyn + ", " + corvane + ", true)",
			"UnitFaceUnit(" + corvane + ", " + aldwyn + ", true)",
			"UnitPlayAnimation(" + aldwyn + ", 35, 0, true)",
			"UnitPlayAnimation(" + corvane + ", 35, 0, true)",
		};
		// The riders take base to base + 9, so the three sounds played later are base + 10, base +
		// 11 and base + 12. With base 52000, the last sound is 52012.
		for (uint32_t i = 0; i < 10; ++i)
			Add(lines, {Create(48, 0, base + i, Id("WP_ALDWYN_RIDERS"), false), "UnitGuardUnit(" + N(base + i) + ", " + aldwyn + ", true, false)", "UnitSetHealth(" + N(base + i) + ", 300)"});
		// A gate that already fell must not be deleted again. The roadblock call after it is
		// expected in both cases.
		if (gateStanding)
			lines.push_back("ObjectDeleteObject(" + N(MainGate) + ")");
		Add(lines, {"SetRoadblockPassability(2, true)", Sound("0.6", "0.3", "0.2", "0.6", "0.4"), "MusicAddToPlaylist(53)", "MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()", "CameraMoveToCamWaypoint(\"CWP_ALDWYN_RIDES\", 0.0, true, true)", "CinematicBegin(1.0, false)"});
		Add(lines, PortraitIn("Left", 26, AldwynId));
		Add(lines, Spoken(26, {1000, 1010, 1020, 1030, 1040, 1050}));
		Add(lines, PortraitOut("Left"));
		Add(lines, PortraitIn("Right", 25, CorvaneId));
		Add(lines, {Say(25, 1265, 5000), "WaitSystemTime(0.5)"});
		Add(lines, PortraitOut("Right"));
		Add(lines, {"CameraFollowPath(\"CP_ALDWYN_RIDES\", 10.0, true)", "SoundPlaySound(408, 1.0, 0.0) -> " + N(base + 10), "UnitPlayAnimationOnce(" + aldwyn + ", 35, -1)", "UnitPlayAnimationOnce(" + corvane + ", 35, -1)"});
		Add(lines, Charge(ram, ramAlive));
		Add(lines, {"WaitGameTime(5.0)", "SoundPlaySound(408, 1.0, 0.0) -> " + N(base + 11), "WaitGameTime(5.5)", "SoundPlaySound(408, 1.0, 0.0) -> " + N(base + 12), "CinematicEnd(1.0)", "UnitPlayAnimationOnce(" + aldwyn + ", 35, -1)", "UnitPlayAnimationOnce(" + corvane + ", 35, -1)"});
		Add(lines, Charge(ram, ramAlive));
		// Two timers go on from here: timer 8 brings Mereth after 60 s, and timer 6 restores the
		// sound after 1.1 s.
		Add(lines, {Timer(8, "60.0"), "CinematicFadeInAfterCinematic(1.0)", "ShowCampaignScore(true)", Timer(6, "1.1")});
		return lines;
	}

	// Timer 8 up to the first charge party, made ids from base: Mereth, Hathgar, sixteen
	// riders, five swordsmen, the effect, then the five retreat waves of nine.
	Lines ExpectedMerethArrival(uint32_t base) const
	{
		const std::string mereth = N(base), hathgar = N(base + 1), charge = Id("WP_MERETH_CHARGE");
		Lines lines = {
			"TimerStopScriptTimer()",
			"CinematicFadeOutBeforeCinematic(1.0)",
			"SetSkyTexture(2500, 2501)",
			"WeatherSetDesiredHumidity(30, 60.0)",
			Create(72, 0, base, Id("WP_MERETH"), true),
			"RegisterUnitKilled(" + mereth + ")",
			"UnitAddToGlobalHeroPortrait(" + mereth + ")",
			Create(56, 0, base + 1, Id("WP_HATHGAR"), true),
			"UnitStandGround(" + hathgar + ", true, false)",
			"UnitAddToGlobalHeroPortrait(" + hathgar + ")",
			Sound("0.6", "0.3", "0.4", "0.6", "0.8"),
			"MusicAddToPlaylist(51)",
			"MusicSetPlaylistNext()",
			"MusicStartMusic()",
			"CameraEnable()",
			"CameraFollowUnit(" + mereth + ", 0.0)",
		};
		// The ids run in blocks: Mereth and Hathgar are base and base + 1, the sixteen riders base
		// + 2 to base + 17, the five swordsmen base + 18 to base + 22, and the effect base + 23.
		uint32_t next = base + 2;
		for (uint32_t i = 0; i < 8; ++i)
			for (int twice = 0; twice < 2; ++twice)
				Add(lines, {Create(48, 0, next, Id("WP_RIDER_" + N(i)), true), "UnitStandGround(" + N(next++) + ", true, false)"});
		// The last two swordsman slots are filled by no name: nobody is made there.
		for (uint32_t i = 0; i < 5; ++i)
			Add(lines, {Create(7, 0, next, Id("WP_SWORDSMEN_" + N(i)), true), "UnitStandGround(" + N(next++) + ", true, false)"});
		lines.push_back("CinematicBegin(1.0, false)");
		Add(lines, PortraitIn("Left", 25, CorvaneId));
		Add(lines, {Say(25, 1340), "UnitPlayAnimationOnce(" + mereth + ", 92, -1)", "EffectPlayWayPoint(225, " + Id("WP_MERETH") + ", 0.0, &" + N(base + 23) + ")", "UnitMoveWaypoint(" + mereth + ", " + charge + ", true, false, false, false)", "WaitGameTime(2.5)"});
		// Everyone but Mereth follows after the wait, from Hathgar at base + 1 to the last
		// swordsman at base + 22. The bound of base + 23 is excluded because that id is the
		// effect.
		for (uint32_t unit = base + 1; unit < base + 23; ++unit)
			lines.push_back("UnitMoveWaypoint(" + N(unit) + ", " + charge + ", true, false, false, false)");
		lines.push_back("WaitGameTime(4.0)");
		Add(lines, PortraitOut("Left"));
		Add(lines, {"CinematicEnd(1.0)", "SetActiveCameraBoundary(" + N(Boundary("POST_MERETH")) + ")", "SetRoadblockPassability(4, true)"});
		// Five waves of nine use base + 24 to base + 68, so the charge party is base + 69. With
		// base 53000 that is the 53069 the victory test expects.
		next = base + 24;
		for (uint32_t wave = 0; wave < 5; ++wave)
		{
			for (uint32_t type : {34, 34, 49, 49, 50, 22, 22, 21, 21})
				Add(lines, {Create(type, 2, next, Id("WP_RETREAT_SPAWN_" + N(wave)), true), "UnitMoveWaypoint(" + N(next++) + ", " + Id("WP_THORNEL_" + N(wave)) + ", true, false, false, false)"});
			// One trigger per wave waypoint, five in all, and any of them can wake the Thornels.
			// Several stay armed after the first has fired, which is how the test can deliver
			// event 28 a second time.
			lines.push_back("RegisterPlayerNearWaypoint(2, " + Id("WP_THORNEL_" + N(wave)) + ", 15)");
		}
		// The expectation ends with the creation of the party, as what fills it depends on draws
		// made over the whole mission so far. The caller therefore compares this list with the
		// beginning of the step.
		lines.push_back("CreateChargeWarParty(3, &" + N(next) + ")");
		return lines;
	}

	Lines ExpectedThornels(uint32_t first, L_Random& random) const
	{
		// The caller passes a generator standing where the plug-in's stands. Creating the twenty
		// units draws nothing; each then costs one draw, for the wait before its attack, so the
		// generator ends twenty draws further on.
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)"};
		for (uint32_t i = 0; i < 20; ++i)
		{
			const std::string t = N(first + i);
			Add(lines, {Create(53, 0, first + i, Id("WP_THORNEL_" + N(i)), true), "UnitBattleGearGiveBattleGear(" + t + ", 33)", "UnitPlayAnimation(" + t + ", 90, -1, false)"});
		}
		Add(lines, {Sound("0.6", "0.4", "0.2", "0.8", "0.4"), "CameraEnable()", "CameraFollowPath(\"CP_THORNELS\", 10.0, true)", "CinematicBegin(1.0, false)"});
		for (uint32_t i = 0; i < 20; ++i)
		{
			const std::string t = N(first + i);
			Add(lines, {"WaitGameTime(" + F(random.RangeFloat(0.0f, 0.3f)) + ")", "UnitPlayAnimationOnce(" + t + ", 92, -1)", "UnitAttackPlayerUnit(" + t + ", 2, false)"});
		}
		Add(lines, {"WaitGameTime(7.0)", "CinematicEnd(1.0)", "GameCameraScrollToUnit(" + N(CorvaneId) + ", 0.0)", "CinematicFadeInAfterCinematic(1.0)", "ShowCampaignScore(true)", "DisableFogOfWar(false)", Timer(6, "1.1")});
		return lines;
	}
};

// The waits of the Thornel cinematic, in order.
std::vector<float> ThornelWaits(const Lines& calls)
{
	// Waits are collected only after the cinematic has begun. The text up to and including the
	// bracket is 13 characters, so the number starts at position 13, and stof stops at the closing
	// bracket. For twenty Thornels the result is 21 values, the last being the closing 7.0.
	std::vector<float> waits;
	bool begun = false;
	for (const std::string& call : calls)
	{
		if (call == "CinematicBegin(1.0, false)")
			begun = true;
		else if (begun && call.rfind("WaitGameTime(", 0) == 0)
			waits.push_back(std::stof(call.substr(13)));
	}
	return waits;
}

TEST_F(BrandmereGorgePluginTest, SetupLooksUpEveryNameInSlotOrderAndArmsOnlyTheStartTimer)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// The sum by origin: the start timer, the three destroyed gates, the fate points and the
	// thirteen battle gears, 18 in total.
	ASSERT_EQ(host->Triggers().Pending().size(), 1u + 3u + 1u + 13u);
	// Stops 10 ms before the start timer is due, which shows that setup itself left nothing else
	// running.
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(BrandmereGorgePluginTest, OpeningAfterATenthOfASecondThenObjective1144)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());

	host->Advance(1.1f);
	Lines resume = {"@Event(0, 6, 0)"};
	Add(resume, Resume(1144, {Timer(13, "300.0"), "TimerStartScriptTimer(5)"}));
	ExpectExact(Take(), resume);

	// The hint chain, then the first waves and the bombard groups at 25 s.
	host->Advance(0.1f);
	ExpectExact(TakeCalls(), {Hint(1253), Timer(20, "10.0")});
	// Counted from the end of the opening, the hints come at 1.2, 11.2, 21.2 and 31.2 s and the
	// four wave timers at 25 s. The waves therefore fall between the third and the fourth hint,
	// and 30 s more are just enough to reach that last one.
	host->Advance(30.0f);
	ExpectInOrder(Take(), {"@Event(0, 20, 0)", Hint(1297), Timer(21, "10.0"), "@Event(0, 21, 0)", Hint(1295), Timer(26, "10.0"), "@Event(0, 10, 0)", "@Event(0, 12, 0)", "@Event(0, 11, 0)", "@Event(0, 7, 0)", "@Event(0, 26, 0)", Hint(1313)});
}

TEST_F(BrandmereGorgePluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
		// The parameter and the expected calls are functions rather than values, because ids such
		// as the bomber's and the current game time are not known until prepare has run for that
		// row.
		const char* name;
		std::function<void()> prepare; // drives the scenario into the row's state
		int code;
		std::function<uint32_t()> p1;
		uint32_t p2;
		std::function<Lines()> calls;
	};
	auto fixed = [](uint32_t value)
	{ return [value]
	  { return value; }; };
	auto nothing = [] {};
	auto none = []
	{ return Lines{}; };
	// Shared by the rows through capture by reference, and it keeps its value from row to row. A
	// row that uses it has to call sendBomber in its prepare, or it would see a unit of an earlier
	// host.
	uint32_t bomber = None;
	// Timer 13 raw: the culvert held, the bomber sent before any wave has drawn.
	auto sendBomber = [&]
	{
		// Delivering the event directly skips the 300 s of waiting, in which the waves would have
		// drawn from the generator and used up ids. The blast row relies on a generator still at
		// its seed.
		host->FireRaw(0, 13, 0);
		bomber = Saved("bomberUnit");
	};
	auto theBomber = [&]
	{ return bomber; };
	const Case cases[] = {
		{"5 the bomber before the blast comes back with 100 more health", sendBomber, 5, theBomber, 0,
			[&]
			{ return SendBomber(bomber + 1, 200); }},
		{"5 the bomber after the blast", [&]
			{
				// With the blast done, the same death must bring no successor, in contrast to the
				// row before.
				sendBomber();
				ASSERT_TRUE(host->FireArmed(38, bomber));
				host->Trace().Clear();
			},
			5, theBomber, 0, none},
		{"5 Corvane", nothing, 5, fixed(CorvaneId), 0, [&]
			{
				// The hero's position comes back from the host as 0.0, 0.0, and the sight is then
				// opened at exactly that point before the defeat runs.
				Lines lines = {"GameCameraScrollToUnit(" + N(CorvaneId) + ", 0.0)",
					"UnitGetPosition(" + N(CorvaneId) + ", &0.0, &0.0)",
					"PlayerRevealLOSAtPosition(0, 0.0, 0.0, 0.0, 30, true)"};
				Add(lines, Defeat());
				return lines;
			}},
		{"5 Dorrak", nothing, 5, fixed(DorrakId), 0, [&]
			{
				Lines lines = {"GameCameraScrollToUnit(" + N(DorrakId) + ", 0.0)",
					"UnitGetPosition(" + N(DorrakId) + ", &0.0, &0.0)",
					"PlayerRevealLOSAtPosition(0, 0.0, 0.0, 0.0, 30, true)"};
				Add(lines, Defeat());
				return lines;
			}},
		{"5 a bombarding unit", [&]
			{ host->FireRaw(0, 7, 0); },
			5, [&]
			{ return Saved("bombardUnit", 3); },
			0, [&]
			{ return Lines{"GetGameTime() -> " + N(uint32_t(host->GameTimeMs())), Timer(19, "10.0")}; }},
		{"5 a wall archer", nothing, 5, fixed(ArcherId(4)), 0, [&]
			{ return Lines{"GetGameTime() -> " + N(uint32_t(host->GameTimeMs())), Timer(2, "40.0")}; }},
		{"5 an unknown unit", nothing, 5, fixed(4242), 0, none},
		{"5 none is no unit", nothing, 5, fixed(None), 0, none},
		{"8 Aldwyn healed", nothing, 8, fixed(AldwynId), 0, [&]
			{ return Lines{"UnitSetInvincible(" + N(AldwynId) + ", false)", "UnitGuardUnit(" + N(AldwynId) + ", " + N(CorvaneId) + ", true, false)"}; }},
		{"9 Aldwyn wounded", nothing, 9, fixed(AldwynId), 0, [&]
			{ return Lines{"UnitSetInvincible(" + N(AldwynId) + ", true)", Timer(23, "1.33"), "RegisterUnitHealthAbovePercentage(" + N(AldwynId) + ", 99.9)"}; }},
		{"23 player 2 alone", nothing, 23, fixed(2), 0, none},
		{"23 player 3 after player 2", [&]
			{ host->FireRaw(23, 2, 0); host->Trace().Clear(); },
			23, fixed(3), 0, []
			{ return Victory(); }},
		{"23 player 0", [&]
			{ host->FireRaw(23, 2, 0); host->Trace().Clear(); },
			23, fixed(0), 0, none},
		{"28 the Thornels wake", nothing, 28, fixed(2), 0, [&]
			{
				// No wave has fired 1.2 s into the scenario, so a generator seeded with the start
				// tick stands at the same draw as the plug-in's.
				L_Random random;
				random.Seed(ScriptHost::DefaultTickCountStart);
				return ExpectedThornels(AfterOpeningId, random);
			}},
		{"28 the Thornels wake once", [&]
			{ host->FireRaw(28, 2, 0); host->Trace().Clear(); },
			28, fixed(2), 0, none},
		{"29 kill score", [&]
			{ SetLosses(45, 80); },
			29, fixed(3), 15, [&]
			{ return Lines{"PlayerGetNumUnitsLostByPlayer(3, 0, &80)", "PlayerGetNumUnitsLostByPlayer(2, 0, &45)", "SetCampaignScore(125)", "PlayerAddTechnique(0, 1)", Hint(1256), "MarkObjectiveAsComplete(1147)", "RegisterNumUnitsLost(3, 80, 3, 0)"}; }},
		{"38 the bomber at the culvert", sendBomber, 38, theBomber, 0, [&]
			{
				// The party takes the id right after the bomber's, since nothing else is created
				// between sending it and its arrival.
				uint32_t next = bomber + 1;
				L_Random random;
				random.Seed(ScriptHost::DefaultTickCountStart);
				return ExpectedCulvertBlast(bomber, next, random);
			}},
		{"38 none before any bomber was sent", nothing, 38, fixed(None), 0, none},
		{"38 the ram", nothing, 38, fixed(0), 0, []
			{ return Lines{"BatteringRamAttackObject(0, 100)"}; }},
		{"38 a wall archer at its post", nothing, 38, fixed(ArcherId(2)), 0, [&]
			{
				const std::string a = N(ArcherId(2));
				return Lines{"UnitGetType(" + a + ", &75)", "UnitStandGuard(" + a + ", true, false)",
					"UnitFaceWaypoint(" + a + ", " + Id("WP_LOOKOUT") + ", true)", "UnitStandGuard(" + a + ", false, false)"};
			}},
		{"38 another unit", nothing, 38, fixed(CorvaneId), 0, [&]
			{ return Lines{"UnitGetType(" + N(CorvaneId) + ", &16)"}; }},
		{"47 the culvert gate before 1144 is complete", nothing, 47, fixed(CulvertGate), 0, [&]
			{
				// While objective 1144 is open the gate's fall loses the mission; once timer 13
				// has marked it complete, the same event merely gives a hint and opens the
				// roadblock.
				Lines lines = {"GameCameraScrollToWayPoint(" + Id("WP_BUILD_BARRICADE") + ", 0.0)"};
				Add(lines, Defeat());
				return lines;
			}},
		{"47 the culvert gate once held", sendBomber, 47, fixed(CulvertGate), 0, []
			{ return Lines{Hint(1251), "SetRoadblockPassability(1, true)"}; }},
		{"47 none once the culvert gate is gone", [&]
			{
				// Repeats the fall so that the plug-in has given up the gate's id. An event
				// carrying None must then not be taken for that gate, although both values are
				// equal.
				sendBomber();
				host->FireRaw(47, CulvertGate, 0);
			},
			47, fixed(None), 0, none},
		{"47 the main gate", nothing, 47, fixed(MainGate), 0, []
			{ return Lines{"SetRoadblockPassability(2, true)"}; }},
		{"47 the side gate", nothing, 47, fixed(SideGate), 0, []
			{ return Lines{"SetRoadblockPassability(3, true)"}; }},
		{"47 the wall gate arms nothing", nothing, 47, fixed(WallGate), 0, none},
		{"76 a battle gear learned", nothing, 76, fixed(0), 27, []
			{ return Lines{"AddNewBattleGearHint(27)"}; }},
		{"77 a war party disbanded", nothing, 77, fixed(3), 555, none},
		{"78 population reached", nothing, 78, fixed(0), 50, [&]
			{ return Reinforcements(); }},
		{"80 fate points", nothing, 80, fixed(0), 4, []
			{ return Lines{Hint(1296)}; }},
		{"an event the scenario does not handle", nothing, 13, fixed(MainGate), 0, none},
	};
	// Each row gets a scenario of its own, so the rows may end the mission or change the waves
	// without affecting those after them.
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		c.prepare();
		// Waits inside the handler let no timer of the hint chain fall due.
		host->SetPaused(true);
		host->Trace().Clear();
		// The parameter and the expectation are worked out before the event is fired. Taken
		// afterwards, a row such as the bombarding unit's would read the state the event has
		// already changed.
		const uint32_t p1 = c.p1();
		const Lines expected = c.calls();
		host->FireRaw(c.code, p1, c.p2);
		ExpectExact(TakeCalls(), expected);
	}
}

TEST_F(BrandmereGorgePluginTest, ThornelWaitsAreTheGeneratorsDrawsAndTakeAtMostSixSeconds)
{
	std::vector<std::vector<float>> runs;
	// Tick 0 is included to cover a seed of zero, next to an ordinary value and one with the top
	// bit set.
	for (uint32_t tick : {0u, 987654u, 0x9E3779B9u})
	{
		SCOPED_TRACE(tick);
		StartMission(tick);
		host->FireRaw(28, 2, Num("WP_THORNEL_3"));
		const Lines calls = TakeCalls();
		const std::vector<float> waits = ThornelWaits(calls);
		// Twenty drawn waits and the fixed 7.0 that closes the scene.
		ASSERT_EQ(waits.size(), 21u);
		EXPECT_EQ(waits.back(), 7.0f);
		L_Random random;
		random.Seed(tick);
		float total = 0.0f;
		for (size_t i = 0; i < 20; ++i)
		{
			const float draw = random.RangeFloat(0.0f, 0.3f);
			// Compared as formatted text, because the waits were parsed back from the trace and
			// may have lost digits that the draw still has.
			EXPECT_EQ(F(waits[i]), F(draw)) << i;
			EXPECT_GE(waits[i], 0.0f);
			EXPECT_LE(waits[i], 0.3f);
			total += waits[i];
		}
		EXPECT_GE(total, 0.0f);
		// The upper bound is 20 waits of at most 0.3 s, which makes 6.0 s. The closing 7.0 is not
		// in the total, nor in the runs compared below.
		EXPECT_LE(total, 6.0f);
		runs.push_back(std::vector<float>(waits.begin(), waits.end() - 1));
	}
	// Seeded differently, the scenes differ.
	EXPECT_NE(runs[0], runs[1]);
	EXPECT_NE(runs[1], runs[2]);
}

TEST_F(BrandmereGorgePluginTest, TimerStepsOfTheChain)
{
	struct Case
	{
		const char* name;
		uint32_t timer;
		std::function<void()> prepare;
		std::function<Lines()> calls;
	};
	auto nothing = [] {};
	auto none = []
	{ return Lines{}; };
	const Case cases[] = {
		{"1 below 70 sends reinforcements", 1, [&]
			{ host->Respond("PlayerGetCurrentPopulation", {69}); },
			[&]
			{
				// The answer of 69 lies just under the limit and the neighbouring row's 70 just on
				// it, so the two rows pin the comparison from both sides: at 70 no unit is made
				// and a population trigger is armed in place of the timer.
				Lines lines = {"PlayerGetCurrentPopulation(0, &69)"};
				Add(lines, Reinforcements());
				return lines;
			}},
		{"1 at 70 waits for the population", 1, [&]
			{ host->Respond("PlayerGetCurrentPopulation", {70}); },
			[]
			{ return Lines{"PlayerGetCurrentPopulation(0, &70)", "RegisterPopulationReached(0, 50, 2)"}; }},
		{"2 with no death pending", 2, nothing, none},
		{"6 with no objective pending", 6, nothing, []
			{ return ResumeWithoutObjective(); }},
		{"9 the ride-out comes", 9, nothing, []
			{ return Lines{Timer(5, "0.1"), "TimerStopScriptTimer()"}; }},
		{"13 the culvert held", 13, nothing,
			[&]
			{
				Lines lines = {"PlayerAddTechnique(0, 7)", Hint(1255), "MarkObjectiveAsComplete(1144)", "TimerStopScriptTimer()"};
				Add(lines, SendBomber(AfterOpeningId, 100));
				return lines;
			}},
		{"14 first hint", 14, nothing, []
			{ return Lines{Hint(1253), Timer(20, "10.0")}; }},
		{"20", 20, nothing, []
			{ return Lines{Hint(1297), Timer(21, "10.0")}; }},
		{"21", 21, nothing, []
			{ return Lines{Hint(1295), Timer(26, "10.0")}; }},
		{"26", 26, nothing, []
			{ return Lines{Hint(1313)}; }},
		{"22", 22, nothing, []
			{ return Lines{Hint(1298)}; }},
		{"15 the music again", 15, nothing, []
			{ return Music4(); }},
		{"25 before the culvert was blown", 25, nothing, none},
		{"18 with 79 kills", 18, [&]
			{ host->FireRaw(29, 3, 0); },
			[]
			{ return Defeat(); }},
		{"19 with no death pending", 19, nothing, none},
		{"23 Aldwyn withdraws", 23, nothing,
			[&]
			{ return Lines{Move(AldwynId, "WP_ALDWYN_SPAWN"), "UnitStandGround(" + N(AldwynId) + ", true, true)"}; }},
		{"3 is no timer of the scenario", 3, nothing, none},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		// Set before prepare, since the row for timer 18 fires a kill event that reads these
		// totals. Objective 1147 has not been shown, so the baselines are still 0 and the score is
		// 39 + 40 = 79, one short of the goal.
		SetLosses(39, 40);
		c.prepare();
		host->SetPaused(true);
		host->Trace().Clear();
		const Lines expected = c.calls();
		// Fires the timer's event directly, so a row does not depend on the timer being armed;
		// timers 22 and 25, for example, are not pending this early.
		host->FireRaw(0, c.timer, 0);
		ExpectExact(TakeCalls(), expected);
	}
}

TEST_F(BrandmereGorgePluginTest, TheCulvertHeldFiveMinutesOrLostBeforeObjective1144)
{
	// Held: timer 13 fires 300 s after the objective was shown.
	StartMission();
	// StartMission returns just after timer 13 was armed with 300 s, so 299.9 s later it must
	// still be silent. RunTimerStep then takes the clock over the remaining tenth.
	host->Advance(299.9f);
	EXPECT_TRUE(EntryCalls(Take(), "@Event(0, 13, 0)").empty());
	Lines held = {"PlayerAddTechnique(0, 7)", Hint(1255), "MarkObjectiveAsComplete(1144)", "TimerStopScriptTimer()"};
	Add(held, SendBomber(50000, 100));
	ExpectExact(RunTimerStep(13), held);
	EXPECT_EQ(Saved("culvertHeld"), 1u);

	// Lost: the gate's own trigger before the five minutes are up.
	StartMission();
	// Any moment before 300 s would do; at 100 s the objective is still open, so the gate's fall
	// is a defeat. The gate's trigger has been armed since setup.
	host->Advance(100.0f);
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(47, CulvertGate));
	Lines lost = {"GameCameraScrollToWayPoint(" + Id("WP_BUILD_BARRICADE") + ", 0.0)"};
	Add(lost, Defeat());
	ExpectExact(TakeCalls(), lost);
}

TEST_F(BrandmereGorgePluginTest, TheBomberComesBackStrongerUntilItReachesTheCulvert)
{
	StartMission();
	host->FireRaw(0, 13, 0);
	uint32_t bomber = Saved("bomberUnit");
	// Three deaths before the blast raise the health from 100 to 200, 300 and 400. The id is read
	// again in each round, because the next death has to be reported for the new bomber.
	for (uint32_t health : {200u, 300u, 400u})
	{
		SCOPED_TRACE(health);
		host->Trace().Clear();
		ASSERT_TRUE(host->FireArmed(5, bomber));
		ExpectExact(TakeCalls(), SendBomber(bomber + 1, health));
		bomber = Saved("bomberUnit");
	}
	EXPECT_EQ(Saved("bomberDeaths"), 3u);
	// The blast contains waits; with the host paused, no other timer adds its calls to the trace
	// checked below.
	host->SetPaused(true);
	ASSERT_TRUE(host->FireArmed(38, bomber));
	ASSERT_TRUE(host->FireArmed(5, bomber)); // killed by the blast itself: no new bomber
	ExpectInOrder(TakeCalls(), {"UnitKill(" + N(bomber) + ")", "AddNewMainObjective(1147, false)"});
	// The trigger was used up by the death above, so the event is delivered directly to show that
	// a repeated report changes nothing either.
	host->FireRaw(5, bomber, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(BrandmereGorgePluginTest, TheKillGoalPassesWithExactly80AndLosesWith79)
{
	// The goal met with and without a goblin at the barricade for Taverel's gear, and missed.
	const struct
	{
		uint32_t kills, target;
	} cases[] = {{80, ScriptWorld::None}, {80, 7777}, {79, ScriptWorld::None}};
	for (const auto& [kills, target] : cases)
	{
		SCOPED_TRACE(testing::Message() << kills << " kills, goblin " << target);
		StartMission();
		// The search's answer is set for the whole run: the id 7777 stands for a goblin found,
		// None for nobody there. It matters first in the retreat.
		host->Respond("UnitGetFirstUnitOfTypeNearWaypoint", {double(target)});
		HoldTheCulvert();
		// The steps of BlowTheCulvert are written out here because the objective step, which that
		// helper skips over and clears from the trace, is itself under test.
		ASSERT_TRUE(host->FireArmed(38, Saved("bomberUnit")));
		SetLosses(40, 70);
		host->Trace().Clear();
		// Objective 1147 takes the baselines and arms both players' counts.
		Lines shown = Resume(1147, {"ShowCampaignScore(true)", "SetCampaignScore(0)", Timer(18, "180.0"), "TimerStartScriptTimer(3)", "PlayerGetNumUnitsLostByPlayer(3, 0, &70)", "PlayerGetNumUnitsLostByPlayer(2, 0, &40)", "RegisterNumUnitsLost(3, 70, 3, 0)", "RegisterNumUnitsLost(2, 40, 3, 0)"});
		ExpectExact(RunTimerStep(6), shown);
		ASSERT_TRUE(host->FireArmed(47, CulvertGate));

		// Losses come in from both players; the goal is marked when the sum reaches 80.
		SetLosses(40 + 30, 70 + kills - 30);
		// Player 2's losses rise by 30 and player 3's by the rest. For 80 kills the totals are 70
		// and 120, for 79 they are 70 and 119.
		host->Trace().Clear();
		ASSERT_TRUE(host->FireArmed(29, 3));
		// A single event from player 3 is enough to score both players' kills, as both totals are
		// read. Its trigger is then registered again from the new total, 120 for the row with 80
		// kills.
		Lines score = {"PlayerGetNumUnitsLostByPlayer(3, 0, &" + N(70 + kills - 30) + ")", "PlayerGetNumUnitsLostByPlayer(2, 0, &70)", "SetCampaignScore(" + N(kills) + ")"};
		if (kills >= 80)
			Add(score, {"PlayerAddTechnique(0, 1)", Hint(1256), "MarkObjectiveAsComplete(1147)"});
		score.push_back("RegisterNumUnitsLost(3, " + N(70 + kills - 30) + ", 3, 0)");
		ExpectExact(TakeCalls(), score);
		ASSERT_TRUE(host->FireArmed(29, 2));
		ExpectInOrder(TakeCalls(), {"SetCampaignScore(" + N(kills) + ")", "RegisterNumUnitsLost(2, 70, 3, 0)"});

		// The clock is brought up first so that the block can be saved immediately before the
		// deadline. RunTimerStep repeats the same approach, finds no time left to advance and
		// fires the step from the state just saved.
		ASSERT_TRUE(AdvanceToJustBefore(18));
		const Decoded before = SavedNow(SavedFields);
		const Lines deadline = RunTimerStep(18);
		if (kills < 80)
		{
			ExpectExact(deadline, Defeat());
			continue;
		}
		ExpectExact(deadline, ExpectedRetreat(before, 50000, target));
		const Decoded after = SavedNow(SavedFields);
		EXPECT_EQ(after.at("retreatDone"), std::vector<uint32_t>{1});
		EXPECT_EQ(after.at("ramPhase"), std::vector<uint32_t>{1});
		EXPECT_EQ(after.at("killGoalReached"), std::vector<uint32_t>{1});
	}
}

// From the retreat to the victory: the objective after the retreat, the mocking scene, the
// ride-out against the living ram (and, from a saved game, past the dead one), Mereth's arrival
// stopping the waves, the Thornels waking once, the victory when players 2 and 3 are gone.
TEST_F(BrandmereGorgePluginTest, FromTheRetreatToTheVictory)
{
	DriveToTheRetreat();
	ExpectExact(RunTimerStep(6), Resume(1177, {Timer(16, "180.0"), Timer(9, "600.0"), "TimerStartScriptTimer(10)", "TimeOfDayChangeSunLightOverTime(0.04, (0.745, 0.745, 0.745, 1.0), 1.9, (0.337, 0.462, 0.427, 1.0), 660000)", Hint(1299), Timer(22, "10.0")}));

	// Bombard slots refill at their second stands while Aldwyn has not ridden.
	const uint32_t bombard2 = Saved("bombardUnit", 2);
	// The death of slot 2's unit arms timer 19 for 10 s. The retreat has happened, so the new
	// group must go to the second stand of that slot.
	host->FireRaw(5, bombard2, 0);
	const Lines refill = RunTimerStep(19, 60000);
	uint32_t next = 60000;
	ExpectExact(refill, BombardGroup(next, 2, true));

	ExpectExact(RunTimerStep(16, 51000), ExpectedMockingScene(51000));
	EXPECT_EQ(Saved("grathInWaves"), 1u);

	// Two countdowns of timer 9 are pending by now, one from the objective step and one from the
	// mocking scene. This runs the earlier one; the later one is used further down.
	ExpectExact(RunTimerStep(9), (Lines{Timer(5, "0.1"), "TimerStopScriptTimer()"}));
	ScriptSavedGame beforeRideOut;
	// Saved while timer 5 is armed but has not fired, so the ride-out can be played a second time
	// from the same moment under other conditions.
	ASSERT_TRUE(host->SaveGame(beforeRideOut));
	const uint32_t ram = Saved("ramUnit");
	ExpectExact(RunTimerStep(5, 52000), ExpectedRideOut(ram, true, 52000));
	EXPECT_EQ(Saved("aldwynRidesDone"), 1u);

	// No bombard refill once Aldwyn has ridden.
	host->FireRaw(5, Saved("bombardUnit", 7), 0);
	ExpectExact(RunTimerStep(19), {});

	// Mereth arrives a minute after the ride-out; from then on the wave timers stop.
	const Lines arrival = RunTimerStep(8, 53000);
	const Lines expected = ExpectedMerethArrival(53000);
	// Guards the slice in the next line, which would run past the end of a shorter trace.
	ASSERT_GE(arrival.size(), expected.size());
	ExpectExact(Lines(arrival.begin(), arrival.begin() + long(expected.size())), expected);
	ExpectInOrder(arrival,
		{
			"DeployWarPartyToPlayerID(3, 53069, 0)",
			"AIWarPartyConvergeWaypoint(3, 53069, " + Id("WP_MERETH_CHARGE") + ", false, true, false)",
			"MarkObjectiveAsComplete(1177)",
			"AddNewMainObjective(1179, false)",
			"SetObjectiveDescriptionID(1179, 1180)",
			"AddNewChildObjective(1179, 1181, false)",
			Timer(6, "1.1"),
			"CinematicFadeInAfterCinematic(1.0)",
			"ShowCampaignScore(true)",
			"RegisterAllUnitsDead(2)",
			"RegisterAllUnitsDead(3)",
		});
	EXPECT_EQ(Saved("merethUnit"), 53000u);
	ExpectExact(RunTimerStep(6), Resume(1179, {}));
	// Covers one full period of the wave timers, so each of the three is due once in this stretch.
	host->Advance(25.0f);
	const Lines lastWaves = Take();
	for (uint32_t wave : {10u, 11u, 12u})
	{
		SCOPED_TRACE(wave);
		const std::string entry = "@Event(0, " + N(wave) + ", 0)";
		EXPECT_NE(std::find(lastWaves.begin(), lastWaves.end(), entry), lastWaves.end());
		// The entry has to be there, as checked above, but without any calls under it. An absent
		// entry would also give an empty list, which is why both checks are needed.
		ExpectExact(EntryCalls(lastWaves, entry), {});
		for (const ScriptRegistration& pending : host->Triggers().Pending())
			EXPECT_FALSE(pending.timer && pending.p1 == wave) << "wave timer " << wave << " armed again";
	}
	// The second ride-out timer (armed by the mocking scene) finds the ride done.
	ExpectExact(RunTimerStep(9), (Lines{Timer(5, "0.1"), "TimerStopScriptTimer()"}));
	ExpectExact(RunTimerStep(5), {});

	// Player 2 near a Thornel waypoint: the Thornels wake, once.
	host->SetPaused(true);
	// Paused for the rest of the live run, since the scene's waits would otherwise let other
	// timers write into the trace.
	ASSERT_TRUE(host->FireArmed(28, 2));
	const Lines awake = TakeCalls();
	ExpectInOrder(awake, {"CinematicFadeOutBeforeCinematic(1.0)", "UnitCreate(53, 0, &" + N(Saved("thornelUnit")) + ", " + Id("WP_THORNEL_0") + ", true)", "WaitGameTime(7.0)", "DisableFogOfWar(false)"});
	ASSERT_TRUE(host->FireArmed(28, 2));
	ExpectExact(TakeCalls(), {});

	// Victory when both enemy players are gone.
	ASSERT_TRUE(host->FireArmed(23, 3));
	// The first of the two players to be wiped out changes nothing visible. The row test reports
	// them in the other order, so both orders are covered.
	ExpectExact(TakeCalls(), {});
	ASSERT_TRUE(host->FireArmed(23, 2));
	ExpectExact(TakeCalls(), Victory());
	// Reported again (or the other player again): the scenario has ended.
	for (uint32_t player : {2u, 3u})
	{
		host->FireRaw(23, player, 0);
		ExpectExact(TakeCalls(), {});
	}

	// The ride-out again from the saved game, with the ram dead and the main gate destroyed.
	ASSERT_TRUE(host->RestoreGame(beforeRideOut));
	// Makes the second ride-out differ in two ways at once: the dead ram turns the attack orders
	// into moves to the rally point, and the gate's reported fall removes the delete call. The
	// trace is then cleared of what those events caused.
	host->World().Kill(ram);
	ASSERT_TRUE(host->FireArmed(47, MainGate));
	host->Trace().Clear();
	ExpectExact(RunTimerStep(5, 52000), ExpectedRideOut(ram, false, 52000, false));
}

TEST_F(BrandmereGorgePluginTest, WavePartiesFollowTheGeneratorDrawForDraw)
{
	const uint32_t tick = 424242;
	StartMission(tick);
	L_Random random;
	random.Seed(tick);
	// Ends just before the first waves, so that the ids can be set to 50000 and the whole wave
	// falls into the next 0.2 s.
	host->Advance(23.8f);
	host->Trace().Clear();
	host->World().SetFirstCreatedId(50000);
	host->Advance(0.2f);
	const Lines first = Take();

	// At 25 s: slot 1 at the culvert gate, slot 0 the assault, slot 2 at the main gate, each
	// party fresh; then the ten bombard groups.
	uint32_t next = 50000;
	const std::string spawn0 = Id("WP_ASSAULT_SPAWN_0"), spawn1 = Id("WP_ASSAULT_SPAWN_1"), spawn2 = Id("WP_ASSAULT_SPAWN_2");
	auto fresh = [&](Lines& lines)
	{
		// The party's id is taken before its units are numbered, so the first slot's party is
		// 50000 and its first unit 50001.
		const uint32_t party = next++;
		Add(lines, {"CreateChargeWarParty(3, &" + N(party) + ")", "RegisterAIWarPartyDisbanded(3, " + N(party) + ")"});
		return party;
	};
	Lines slot1;
	const uint32_t party1 = fresh(slot1);
	// The fills must be computed in the order of the events, slot 1, slot 0, slot 2, because they
	// share one generator. Building slot 0 first would give each of them the others' draws.
	GateFill(slot1, random, next, party1, spawn1, true);
	Add(slot1, {"DeployWarPartyToPlayerID(3, " + N(party1) + ", 0)", "AIWarPartyAttackObject(3, " + N(party1) + ", " + N(CulvertGate) + ", true, true, false)", Timer(10, "25.0")});
	ExpectExact(EntryCalls(first, "@Event(0, 10, 0)"), slot1);
	Lines slot0;
	const uint32_t party0 = fresh(slot0);
	AssaultFill(slot0, random, next, party0, spawn0, false);
	Add(slot0, Orders(party0, "WP_WARPARTY_ATTACK_0", "WP_REINFORCEMENTS_0", "40.0"));
	slot0.push_back(Timer(12, "25.0"));
	ExpectExact(EntryCalls(first, "@Event(0, 12, 0)"), slot0);
	Lines slot2;
	const uint32_t party2 = fresh(slot2);
	GateFill(slot2, random, next, party2, spawn2, true);
	Add(slot2, {"DeployWarPartyToPlayerID(3, " + N(party2) + ", 0)", "AIWarPartyAttackObject(3, " + N(party2) + ", " + N(MainGate) + ", true, true, false)", Timer(11, "25.0")});
	ExpectExact(EntryCalls(first, "@Event(0, 11, 0)"), slot2);
	Lines bombards;
	// No draws are involved here, but the ids continue from slot 2's last unit, so the groups have
	// to be worked out after the three parties.
	for (uint32_t slot = 0; slot < 10; ++slot)
		Add(bombards, BombardGroup(next, slot, false));
	ExpectExact(EntryCalls(first, "@Event(0, 7, 0)"), bombards);

	// At 50 s the parties are reused while they hold 15 units or fewer; slot 0's is full and
	// gets none, so it only arms its timer again.
	host->RespondWith("AIWarPartyGetNumUnits", [party0](ScriptCall& call)
		{ call.SetOut(0, call.UnsignedArgument(1) == party0 ? 16 : 15); });
	// Another 25 s period, split so that the ids can be set again just before the waves. The
	// answers of 15 and 16 stand on the two sides of the limit for refilling a party.
	host->Advance(24.8f);
	host->Trace().Clear();
	host->World().SetFirstCreatedId(51000);
	host->Advance(0.2f);
	const Lines second = Take();
	next = 51000;
	Lines again1 = {"AIWarPartyGetNumUnits(3, " + N(party1) + ", &15)"};
	// Slot 0 makes no draw in this round, so slot 2 follows directly on slot 1 in the generator.
	GateFill(again1, random, next, party1, spawn1, false);
	Add(again1, {"DeployWarPartyToPlayerID(3, " + N(party1) + ", 0)", "AIWarPartyAttackObject(3, " + N(party1) + ", " + N(CulvertGate) + ", true, true, false)", Timer(10, "25.0")});
	ExpectExact(EntryCalls(second, "@Event(0, 10, 0)"), again1);
	ExpectExact(EntryCalls(second, "@Event(0, 12, 0)"), (Lines{"AIWarPartyGetNumUnits(3, " + N(party0) + ", &16)", Timer(12, "25.0")}));
	Lines again2 = {"AIWarPartyGetNumUnits(3, " + N(party2) + ", &15)"};
	GateFill(again2, random, next, party2, spawn2, false);
	Add(again2, {"DeployWarPartyToPlayerID(3, " + N(party2) + ", 0)", "AIWarPartyAttackObject(3, " + N(party2) + ", " + N(MainGate) + ", true, true, false)", Timer(11, "25.0")});
	ExpectExact(EntryCalls(second, "@Event(0, 11, 0)"), again2);

	// A disbanded party empties its slot; a creation that fails only arms the timer again.
	host->FireRaw(77, 3, party1);
	// A single failing answer for the next creation. Without a party there are no units, no orders
	// and no draws, yet the timer must be armed again, or this slot would stay out of the fight
	// for good.
	host->RespondOnce("CreateChargeWarParty", {double(None)});
	host->Advance(25.0f);
	ExpectExact(EntryCalls(Take(), "@Event(0, 10, 0)"), (Lines{"CreateChargeWarParty(3, &-1)", Timer(10, "25.0")}));
	EXPECT_EQ(Saved("waveParty1"), None);
}

TEST_F(BrandmereGorgePluginTest, ArcherDeathsAreRefilledEarliestFirstLowestPostOnATie)
{
	StartMission();
	host->SetPaused(true);
	// The time stands still while the host is paused, so both deaths below carry the same stamp
	// and the tie is real.
	const std::string now = N(uint32_t(host->GameTimeMs()));
	// Posts 9 and 3 die at the same moment: one timer, and post 3 first.
	ASSERT_TRUE(host->FireArmed(5, ArcherId(9)));
	ExpectExact(TakeCalls(), {"GetGameTime() -> " + now, Timer(2, "40.0")});
	ASSERT_TRUE(host->FireArmed(5, ArcherId(3)));
	// No second timer here: one countdown serves the whole queue and is armed again after each
	// refill while deaths are still pending.
	ExpectExact(TakeCalls(), {"GetGameTime() -> " + now});
	host->SetPaused(false);
	host->Advance(5.0f);
	// Post 12 dies later: it comes last.
	ASSERT_TRUE(host->FireArmed(5, ArcherId(12)));
	ExpectInOrder(TakeCalls(), {"GetGameTime() -> " + N(uint32_t(host->GameTimeMs()))});
	EXPECT_EQ(Saved("pendingArcherCount"), 3u);

	// The flag more stands for deaths still waiting after this one. The spawn is given by the
	// caller, as post 3 is refilled from WP_REINFORCE_0 and posts 9 and 12 from WP_REINFORCE_1.
	auto refill = [this](uint32_t post, uint32_t id, const char* spawn, bool more)
	{
		const std::string station = Id("WP_ARCHER_" + N(post));
		Lines lines = {Create(75, 0, id, Id(spawn), true), Move(id, ("WP_ARCHER_" + N(post)).c_str()),
			"RegisterUnitNearWaypoint(" + N(id) + ", " + station + ", 1)", "RegisterUnitKilled(" + N(id) + ")"};
		if (more)
			lines.push_back(Timer(2, "40.0"));
		return lines;
	};
	ExpectExact(RunTimerStep(2, 50000), refill(3, 50000, "WP_REINFORCE_0", true));
	ExpectExact(RunTimerStep(2, 50100), refill(9, 50100, "WP_REINFORCE_1", true));
	ExpectExact(RunTimerStep(2, 50200), refill(12, 50200, "WP_REINFORCE_1", false));
	const Decoded state = SavedNow(SavedFields);
	EXPECT_EQ(state.at("pendingArcherCount"), std::vector<uint32_t>{0});
	EXPECT_EQ(state.at("wallArcherUnit")[3], 50000u);
	// A death time of 0 means that no refill is waiting for the post, so after three refills all
	// sixteen are back at 0.
	EXPECT_EQ(state.at("wallArcherDeathTime"), std::vector<uint32_t>(16, 0));

	// The new archer at its post takes its guard again.
	host->SetPaused(true);
	ASSERT_TRUE(host->FireArmed(38, 50000));
	ExpectExact(TakeCalls(), {"UnitGetType(50000, &75)", "UnitStandGuard(50000, true, false)", "UnitFaceWaypoint(50000, " + Id("WP_LOOKOUT") + ", true)", "UnitStandGuard(50000, false, false)"});
}

TEST_F(BrandmereGorgePluginTest, AfterTheRetreatTheOuterPostsAreNoLongerRefilled)
{
	DriveToTheRetreat();
	// Post 2 and post 10 die together. Before the retreat the lower post would come first; now it
	// is passed over and the step serves post 10, with no further countdown armed.
	host->FireRaw(5, ArcherId(2), 0);
	host->FireRaw(5, ArcherId(10), 0);
	TakeCalls();
	const Lines step = RunTimerStep(2);
	ExpectExact(step, (Lines{Create(75, 0, 50000, Id("WP_REINFORCE_1"), true), Move(50000, "WP_ARCHER_10"), "RegisterUnitNearWaypoint(50000, " + Id("WP_ARCHER_10") + ", 1)", "RegisterUnitKilled(50000)"}));
	EXPECT_EQ(Saved("pendingArcherCount"), 0u);
	// Reinforcements come from inside the walls now and are no longer tracked.
	const uint32_t riders = Saved("reinforcementRiderCount");
	host->Respond("PlayerGetCurrentPopulation", {10});
	ExpectInOrder(RunTimerStep(1, 51000), {Create(48, 0, 51000, Id("WP_REINFORCE_1"), false), "UnitGuardWaypoint(51000, " + Id("WP_REINFORCEMENTS_1") + ", true, false)"});
	EXPECT_EQ(Saved("reinforcementRiderCount"), riders);
}

TEST_F(BrandmereGorgePluginTest, SavedBlockDecodesToTheDrivenState)
{
	DriveToTheRetreat();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), SavedBlockSize);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	// The bit pattern of the float 1.0, as the decoder returns raw words. The four sound levels
	// are stored as floats.
	const uint32_t one = 0x3F800000u;
	std::vector<uint32_t> archers, torches;
	for (uint32_t post = 0; post < 16; ++post)
		archers.push_back(ArcherId(post));
	for (uint32_t i = 0; i < 12; ++i)
		torches.push_back(Torch(i));
	// Leaves out fields whose values depend on how many units the waves had made by then, such as
	// the ram or the wave parties. Note that before the arrival merethUnit is None while
	// hathgarUnit is 0.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"PendingObjective", {1177}},
		{"preMerethBoundary", {Boundary("PRE_MERETH")}},
		{"postMerethBoundary", {Boundary("POST_MERETH")}},
		{"corvaneUnit", {CorvaneId}},
		{"taverelUnit", {TaverelId}},
		{"dorrakUnit", {DorrakId}},
		{"merethUnit", {None}},
		{"hathgarUnit", {0}},
		{"aldwynUnit", {AldwynId}},
		{"countArchers", {16}},
		{"wallArcherUnit", archers},
		{"wallArcherDeathTime", std::vector<uint32_t>(16, 0)},
		{"pendingArcherCount", {0}},
		{"countRiders", {30}},
		{"countSwords", {30}},
		{"countReinforcementArchers", {30}},
		{"bomberDeaths", {0}},
		{"spare0", {0}},
		{"aldwynRidesDone", {0}},
		{"culvertBlown", {1}},
		{"spare1", {0}},
		{"ramPhase", {1}},
		{"mainGateObject", {MainGate}},
		{"culvertGateObject", {None}},
		{"sideGateObject", {SideGate}},
		{"wallGateObject", {WallGate}},
		{"spare2", {0}},
		{"countThornels", {20}},
		{"thornelUnit", std::vector<uint32_t>(20, 0)},
		{"thornelFlag", std::vector<uint32_t>(20, 0)},
		{"thornelsAwake", {0}},
		{"mockingParty", {0}},
		{"countGrath", {6}},
		{"countSlashers", {2}},
		{"countBowmen", {1}},
		{"grathInWaves", {0}},
		{"countTorches", {12}},
		{"torchObject", torches},
		{"lostBaseline2", {40}},
		{"kills2", {30}},
		{"lostBaseline3", {70}},
		{"kills3", {50}},
		{"culvertHeld", {1}},
		{"retreatDone", {1}},
		{"killGoalReached", {1}},
		{"countBombards", {10}},
		{"bombardDeathTime", std::vector<uint32_t>(10, 0)},
		{"player2Wiped", {0}},
		{"player3Wiped", {0}},
	};
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields.at(name), values) << name;
	// Six reinforcement rounds (every 75 s) before the retreat, each tracked in arrival order.
	EXPECT_EQ(fields.at("reinforcementRiderCount"), std::vector<uint32_t>{6});
	// Some 482 s have passed, which holds six rounds of 75 s, the sixth at about 450 s. With one
	// rider, two swordsmen and one archer a round, the counts are 6, 12 and 6, and the swordsmen
	// fill slots 0 to 11.
	EXPECT_EQ(fields.at("reinforcementSwordCount"), std::vector<uint32_t>{12});
	EXPECT_EQ(fields.at("reinforcementArcherCount"), std::vector<uint32_t>{6});
	EXPECT_EQ(fields.at("reinforcementSwordUnit")[1], fields.at("reinforcementSwordUnit")[0] + 1);
	EXPECT_NE(fields.at("reinforcementSwordUnit")[11], 0u);
	EXPECT_EQ(fields.at("reinforcementSwordUnit")[12], 0u);
	EXPECT_TRUE(host->World().IsAlive(fields.at("ramUnit")[0]));
}

TEST_F(BrandmereGorgePluginTest, SaveFreshLoadSaveIsByteIdenticalAfterTheRetreat)
{
	DriveToTheRetreat();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Lines load = {"@Load"};
	Add(load, WaypointLookUps(LookedUpWaypoints()));
	Add(load, Actors());
	// Unlike setup, a load looks up no objects and registers no triggers of its own; it sets the
	// three mission settings and arms two short timers, 15 for the music and 25 for the score.
	Add(load, {"SetGameConsoleGood()", "SetMissionType(19)", "SetCampaignTypeGood()", Timer(15, "0.1"), Timer(25, "0.1")});
	Lines restore = {"@Event(0, 15, 0)"};
	Add(restore, Music4());
	// The culvert was blown: the kill score comes back.
	Add(restore, {"@Event(0, 25, 0)", "ShowCampaignScore(true)", "SetCampaignScore(80)"});
	ExpectRestoredAlike(saved, load, restore);

	// The scenario goes on: the objective step after the retreat is still pending.
	ExpectExact(RunTimerStep(6), Resume(1177, {Timer(16, "180.0"), Timer(9, "600.0"), "TimerStartScriptTimer(10)", "TimeOfDayChangeSunLightOverTime(0.04, (0.745, 0.745, 0.745, 1.0), 1.9, (0.337, 0.462, 0.427, 1.0), 660000)", Hint(1299), Timer(22, "10.0")}));
}

TEST_F(BrandmereGorgePluginTest, SavedMidWaveTheWavesGoOnFromTheLoadTimeGenerator)
{
	StartMission(777);
	// Far enough for the first waves at 25 s to be over and the next ones to be pending, so the
	// save catches a party in use.
	host->Advance(28.0f);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	const Decoded state = SavedNow(SavedFields);
	Lines load = {"@Load"};
	Add(load, WaypointLookUps(LookedUpWaypoints()));
	Add(load, Actors());
	Add(load, {"SetGameConsoleGood()", "SetMissionType(19)", "SetCampaignTypeGood()", Timer(15, "0.1"), Timer(25, "0.1")});
	Lines restore = {"@Event(0, 15, 0)"};
	Add(restore, Music4());
	restore.push_back("@Event(0, 25, 0)"); // no score before the culvert is blown
	ExpectRestoredAlike(saved, load, restore);

	// The pending wave timers fire at 50 s; the restored generator was not seeded again.
	L_Random restored;
	// Left without a seed on purpose: a load does not seed the generator, so the plug-in's starts
	// in the same untouched state as this one.
	const uint32_t party1 = state.at("waveParty1")[0];
	host->Advance(19.0f);
	host->Trace().Clear();
	host->World().SetFirstCreatedId(52000);
	host->Advance(2.0f);
	uint32_t next = 52000;
	// The host reports 0 units for the party, which is under the limit, so the saved party is
	// reused. It therefore gets no new registration and not the two extra units of a fresh one.
	Lines slot1 = {"AIWarPartyGetNumUnits(3, " + N(party1) + ", &0)"};
	GateFill(slot1, restored, next, party1, Id("WP_ASSAULT_SPAWN_1"), false);
	Add(slot1, {"DeployWarPartyToPlayerID(3, " + N(party1) + ", 0)", "AIWarPartyAttackObject(3, " + N(party1) + ", " + N(CulvertGate) + ", true, true, false)", Timer(10, "25.0")});
	ExpectExact(EntryCalls(Take(), "@Event(0, 10, 0)"), slot1);
}

TEST_F(BrandmereGorgePluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	DriveToTheRetreat();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);
	// The block of a host that was started but not set up supplies the values that fields must
	// keep when a cut block does not reach them.
	std::vector<uint8_t> fresh;
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	// The first number of a pair is the field's position in the table counted from 0, and the
	// second stays below that field's size in bytes. {13, 63}, for example, is one byte short of
	// the 64 bytes of wallArcherDeathTime, and {1, 9} falls inside the third sound level.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {0, 2}, {1, 0}, {1, 9}, {2, 0}, {3, 1}, {5, 0}, {11, 0}, {11, 3}, {12, 0}, {12, 33}, {13, 63},
			{16, 50}, {22, 119}, {24, 0}, {30, 0}, {31, 0}, {34, 0}, {40, 0}, {41, 79}, {42, 0}, {42, 19}, {43, 0},
			{46, 23}, {50, 3}, {51, 0}, {53, 47}, {60, 0}, {63, 39}, {64, 0}, {65, 0}});
}

// A block written field by field from the table, each element a value of its own, with some
// count words below their capacities: the arrays they cover read that many elements.
std::vector<uint8_t> HandWrittenBlock(const std::map<std::string, uint32_t>& counts)
{
	SavedBlockBytes block;
	// Remembers the latest count word, which then applies to the counted fields that follow until
	// another count word replaces it.
	uint32_t count = 0;
	int index = 0;
	for (const Field& field : SavedFields)
	{
		++index;
		if (index == 1)
		{
			block.U32(1);
			continue;
		}
		const std::string name = field.name;
		if (name.rfind("count", 0) == 0)
		{
			// A count left out of the map is written as 0, so its arrays take no bytes at all.
			count = counts.count(name) ? counts.at(name) : 0;
			block.U32(count);
			continue;
		}
		// Never writes more than the field's capacity, even if the count word says more. That
		// mismatch is what the last part of the test below uses.
		const int written = field.counted ? std::min(int(count), field.count) : field.count;
		for (int i = 0; i < written; ++i)
		{
			// Values come from the field's position, counted from 1, so a shift by one field or
			// one element is noticed: corvaneUnit, the sixth field, holds 6001. Byte fields get
			// position + i + 1, at most 67, which fits a byte and is never 0.
			if (field.width == 4)
				block.U32(uint32_t(index) * 1000 + uint32_t(i) + 1);
			else
				block.Byte(uint8_t(index + i + 1));
		}
	}
	return block.bytes;
}

TEST_F(BrandmereGorgePluginTest, ACountBelowItsCapacityReadsThatManyAndTheNextFieldFollows)
{
	// Mixes full arrays with short ones and an empty one, so that the fields after a shortened
	// array show whether reading went on at the right byte.
	const std::map<std::string, uint32_t> counts = {
		{"countArchers", 16},
		{"countRiders", 30},
		{"countSwords", 3},
		{"countReinforcementArchers", 30},
		{"countThornels", 5},
		{"countGrath", 0},
		{"countSlashers", 2},
		{"countBowmen", 1},
		{"countTorches", 12},
		{"countBombards", 4},
	};
	const std::vector<uint8_t> block = HandWrittenBlock(counts);
	ASSERT_TRUE(host->Load(block));
	const Decoded fields = SavedNow(SavedFields);
	int index = 0;
	uint32_t count = 0;
	for (const Field& field : SavedFields)
	{
		++index;
		const std::string name = field.name;
		if (index == 1)
			continue;
		if (name.rfind("count", 0) == 0)
		{
			count = counts.at(name);
			// The plug-in writes its capacities again.
			continue;
		}
		const int read = field.counted ? std::min(int(count), field.count) : field.count;
		// Slots beyond the count are expected to be 0, as the block is loaded into a host without
		// a running mission. For reinforcementSwordUnit, the twentieth field with a count of 3,
		// that gives 20001, 20002, 20003 and then 27 zeros.
		std::vector<uint32_t> values(size_t(field.count), 0);
		for (int i = 0; i < read; ++i)
			values[size_t(i)] = field.width == 4 ? uint32_t(index) * 1000 + uint32_t(i) + 1 : uint32_t(uint8_t(index + i + 1));
		EXPECT_EQ(fields.at(name), values) << name;
	}
	// A count above the capacity leaves the fields after it in their places too: here the
	// block ends inside the surplus, and the load fails.
	StartHost();
	std::map<std::string, uint32_t> tooMany = counts;
	// The count promises 11 elements for each bombard array while the writer stops at 10. From
	// there the block holds 80 bytes and the two final flags, 82 in all, where 2 x 11 words would
	// need 88, so the reader runs out of data.
	tooMany["countBombards"] = 11;
	EXPECT_FALSE(host->Load(HandWrittenBlock(tooMany)));
}

TEST_F(BrandmereGorgePluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	// The status reported is the -1 that setup stored, and skipping is expected to do nothing
	// beyond asking for it.
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

TEST_F(BrandmereGorgePluginTest, HostileEventsAfterTheRetreatRunClean)
{
	DriveToTheRetreat();
	// Mixes timer numbers, the edges of the signed and unsigned ranges, None, and ids that mean
	// something to the scenario at this point, so that handlers are reached with matching as well
	// as foreign parameters.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 5, 6, 13, 16, 19, 25, 75, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, None,
		CorvaneId, AldwynId, ArcherId(0), ArcherId(15), MainGate, CulvertGate, SideGate, Saved("ramUnit"),
		Saved("bombardUnit", 9), Saved("waveParty0")};
	for (const char* name : {"WP_BOOM", "WP_THORNEL_4", "WP_ARCHER_15"})
		numbers.push_back(Num(name));
	// A total close to the top of the unsigned range and one below its baseline of 70 take the
	// kill arithmetic to its edges. The population of 1000 sends timer 1 down its waiting branch.
	SetLosses(0xFFFFFFF0u, 3);
	host->Respond("PlayerGetCurrentPopulation", {1000});
	FireEveryEvent(numbers);
}

} // namespace
