// Light-side mission 10 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Created ids from 1000: the two workers of the opening; then, in the tests that wake it by the
// approach before any raid, the demon.
constexpr uint32_t FirstWorkerId = 1000;
constexpr uint32_t DemonId = 1002;
// The next id handed out once the demon exists. It goes to the Mereth made when the real one is
// dead, both in the demon's cinematic and in the victory.
constexpr uint32_t AfterDemonId = 1003;

// The order is the order of the lookups in the trace, at Setup and again on load, so a name moved
// here breaks both comparisons.
const char* const Waypoints[] = {"WP_PYRRHAK_SPAWN", "WP_PATH_00", "WP_PATH_01", "WP_PATH_02", "WP_PATH_03",
	"WP_PATH_04", "WP_PATH_05", "WP_PATH_06", "WP_WORKERS", "WP_BOMBARD_00", "BOMBARD_01", "WP_DOOM",
	"WP_MERETH_ARRIVE", "WP_SKARL_00", "WP_SLASHER_00", "WP_GSPIDER_00", "WP_SLAYER_00", "WP_GLYPH_01", "WP_GLYPH_02",
	"WP_GLYPH_03"};
// Listed in lookup order. GKAI_06 is missing from the run on purpose of the trace: it belongs to
// the gunners in ExpectedForces, which also get a bombard order.
const char* const Guards[] = {"GKAI_00", "GKAI_01", "GKAI_02", "GKAI_03", "GKAI_04", "GKAI_05", "HASS_02", "HASS_03",
	"HASS_04", "HASS_05", "HASS_06", "HASS_07", "GSPID_00", "GSPID_01", "GSPID_02", "GSPID_03", "ZEYRAH", "SRIDER_00",
	"SRIDER_01", "SRIDER_02", "SRIDER_03", "WRAITH_00", "WRAITH_01", "WRAITH_02", "VRHKING", "TBONE_00", "TBONE_01",
	"GOB_00", "GOB_01", "GOB_02", "GOB_03", "GOB_04", "GOB_05", "GOB_06", "GOB_07", "GOB_08", "HASS_08", "HASS_09",
	"HASS_10", "GKAI_07", "GKAI_08", "GKAI_09"};
// The named units that watch the opening, in trace order. ExpectedOpening appends the two created
// workers, which makes eleven. DBREAKER_00 is looked up twice in the opening, once with the heroes
// and once here.
const char* const Party[] = {"Tirsham Rider 0", "DBREAKER_00", "Arvenor Swordsman 0", "Dwarven Axethrower 2",
	"Arvenor Swordsman 2", "Dwarven Axethrower 0", "Ranger 0", "Human Worker 0", "Human Worker 1"};
// Slot order of lairBuilding in the saved block. The first two carry the raid of timer 2, the last
// two the raid of timer 3.
const char* const Lairs[] = {"MOUND_00", "LAIR_00", "LAIR_01", "LAIR_02"};
// Battle gear types in the order the opening asks about them. The host answers that none is
// purchased yet, so a watch follows for each type.
const uint32_t BattleGearMaster[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6, 19,
	27, 45, 10, 25, 44, 41, 15, 43, 42, 40};

// The saved block's fields in order, with their element count and width, transcribed from the
// mission's state table.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"merethUnit", 1, 4},
	{"breakerUnit", 1, 4},
	{"demonUnit", 1, 4},
	{"demonKilled", 1, 4},
	{"enemyBaseDestroyed", 1, 4},
	{"glyphObject", 3, 4},
	{"corvaneUnit", 1, 4},
	{"glyphHeld", 3, 4},
	{"lairBuilding", 4, 4},
	{"taverelUnit", 1, 4},
	{"dorrakUnit", 1, 4},
	{"glyphLinePlayed", 1, 1},
	{"PendingObjective", 1, 4},
	{"demonSpawned", 1, 1},
	{"demonStepNow", 1, 4},
	{"demonRetries", 1, 4},
	{"demonStepNext", 1, 4},
};
// Indexes into SavedFields, counted from 0. They must move with the table when a field is added or
// removed before them, or the patched-block test writes into the wrong field.
constexpr size_t StepNowField = 16;
constexpr size_t StepNextField = 18;
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// The members come in two kinds: StartMission, StartDemon and Stop drive the host to a known
// state, and the rest build expected trace lines as text without driving it. Builders are composed
// from smaller ones, so a changed call format is corrected in one place.
class PyrrhakPluginTest : public MissionPluginTest
{
protected:
	PyrrhakPluginTest()
		: MissionPluginTest(PYRRHAK_FIXTURE, PYRRHAK_PLUGIN)
	{
	}

	// A fresh mission past the opening and its resume step, with an empty trace.
	void StartMission()
	{
		// A new host each time is what lets a test call this in a loop or halfway through and
		// begin from the same state, with created ids counting from 1000 again.
		StartHost();
		host->Setup();
		// Setup armed timer 0 at 0.1 s, so this step runs the opening.
		host->Advance(0.1f);
		// Long enough for timer 4, armed at 1.1 s by the opening, and far short of the raids at
		// 240 and 300 s and the demon at 330 s.
		host->Advance(2.0f);
		host->Trace().Clear();
	}
	// The demon woken by the approach before any raid, so it is DemonId, on step 1 and far from
	// doom whenever it stops; its objective has been shown.
	void StartDemon()
	{
		StartMission();
		// The approach is watched from the end of the opening, so the armed event is used here
		// rather than a raw one.
		ASSERT_TRUE(host->FireArmed(28));
		// The spawn ends by arming timer 4 at 1.1 s. Running it now keeps its calls out of the
		// traces the tests compare later.
		host->Advance(1.1f);
		// The demon pauses at a distance of 10 or less, so 50 keeps it walking until a test sets
		// another answer.
		host->Respond("UnitGetDistanceToWaypoint", {50.0});
		host->Trace().Clear();
	}
	// The demon stops once (event 107 for it and order type 4).
	Lines Stop()
	{
		host->FireRaw(107, DemonId, 4);
		return TakeCalls();
	}

	// Pieces of expected traces.
	Lines LookUpWaypoints() const
	{
		Lines lines;
		for (const char* name : Waypoints)
			lines.push_back("GetMapWaypointID(" + Quote(name) + ") -> " + Id(name));
		return lines;
	}
	// Actor 13 speaks for Mereth and 25 for Corvane, as the portraits show; 23 speaks the defeat
	// lines. Load expects these calls again.
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(13)", "DialogueLoadActor(25)",
			"DialogueLoadActor(23)"};
	}
	// Shared by the Setup and load traces: the type locks and building lists are applied again
	// after a load.
	static Lines LockedTypes()
	{
		Lines lines = {"UnitSetTypeEnabled(12, false)", "UnitSetTypeEnabled(11, false)"};
		for (int building : {13, 29, 30, 31, 36})
		{
			lines.push_back("BuildingRemoveUnit(" + std::to_string(building) + ", 11)");
			lines.push_back("BuildingAddUnitToIndex(" + std::to_string(building) + ", 72, 5)");
		}
		Add(lines, {"UnitSetTypeEnabled(36, false)", "PlayerAddTechnique(1, 66)", "PlayerAddTechnique(2, 66)", "PlayerAddTechnique(3, 66)", "PlayerAddTechnique(1, 68)"});
		return lines;
	}
	// In the traces an ampersand marks an out-parameter, printed with the value the call wrote.
	// Here that is the id the name resolved to.
	std::string LookUp(const char* name) const { return "GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"; }
	// A line played for its own length. The 2000 after the arrow is the host's answer, and Timed
	// shows the same answer even where 8000 is passed as the length.
	static std::string Whole(uint32_t actor, uint32_t line)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) +
			", true, 2000, -1, -1, -1, true) -> 2000";
	}
	static std::string Timed(uint32_t actor, uint32_t line, uint32_t ms)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) + ", false, " +
			std::to_string(ms) + ", -1, -1, -1, true) -> 2000";
	}
	// The usual step of a conversation, a whole line and half a second of system time. Lines
	// followed by some other wait, or by none, use Whole directly.
	static Lines Line(uint32_t actor, uint32_t line) { return {Whole(actor, line), "WaitSystemTime(0.5)"}; }
	static std::string Camera(const char* name)
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)";
	}
	static Lines PortraitIn(const char* side, uint32_t actor, const std::string& unit)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(500, 1.0, false, 0)",
			"DialogueSet" + s + "PortraitActor(" + std::to_string(actor) + ", " + unit + ")",
			"DialogueFade" + s + "PortraitUnitToAlpha(1000, 1.0, false, 0)"};
	}
	static Lines PortraitOut(const char* side)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(1000, 0.0, false, 0)",
			"DialogueFade" + s + "PortraitUnitToAlpha(1000, 0.0, false, 0)"};
	}
	// The four leading values are out-parameters holding the current sound levels. The same four
	// 1.0 values come back in CinematicRestoreSound at the resume step and stand in the saved
	// block as CinematicSoundLevels.
	static std::string PrepareSound()
	{
		return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.3, 0.4, 1.0, 0.6, 0.8)";
	}
	static Lines Music17() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(17)", "MusicStartMusic()"}; }
	static Lines Defeat(bool doom)
	{
		return {Whole(23, doom ? 8110 : 8130), "WaitSystemTime(0.5)", Whole(23, 8120), "EndGame(false)",
			"EnableSaveLoad(true)"};
	}
	// The last flag is false for the demon's walk. Mereth's arrival in the opening passes true
	// there, so that call is written out in full instead.
	std::string Move(uint32_t unit, const char* waypoint) const
	{
		return "UnitMoveWaypoint(" + Str(unit) + ", " + Id(waypoint) + ", false, false, false, false)";
	}
	// The default matches the answer StartDemon sets, so a test that changes the response must
	// pass the same number here, as the pause tests do with 10.0 and 9.5.
	std::string Distance(double metres = 50.0) const
	{
		return "UnitGetDistanceToWaypoint(" + Str(DemonId) + ", " + Id("WP_DOOM") + ", &" + FormatTraceFloat(float(metres)) + ")";
	}
	// Order type 4 is the one event 107 reports for a stopped demon. The watch is registered again
	// after each stop that sends it on. Timer 9 before the demon exists arms it for id 0, hence
	// the parameter.
	static std::string StopWatch(uint32_t demon = DemonId)
	{
		return "RegisterUnitDoesNotHaveOrderType(" + Str(demon) + ", 4)";
	}
	// The demon stopped far from doom and sent to the waypoint again (or on).
	Lines Reordered(const char* waypoint) const { return {Distance(), Move(DemonId, waypoint), StopWatch()}; }

	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)"};
		// The computer players 1 and 3 are first silenced. Player 1 gets fighting, training and
		// harvesting back later in this same trace, while player 3 stays quiet until the demon
		// dies with the holding still standing.
		for (int player : {1, 3})
		{
			const std::string p = std::to_string(player);
			Add(lines, {"EnableAIBuilding(" + p + ", false)", "EnableAIFighting(" + p + ", false)", "EnableAITraining(" + p + ", false)", "EnableAIHarvesting(" + p + ", false)", "EnableAIFreeUnitDefense(" + p + ", false)"});
		}
		// An alliance is set one direction at a time, so the three pairs among players 1, 2 and 3
		// take six calls.
		Add(lines, {"EnableAIExpansion(3, false)", "SetAllianceOn(1, 2)", "SetAllianceOn(2, 1)", "SetAllianceOn(1, 3)", "SetAllianceOn(3, 1)", "SetAllianceOn(3, 2)", "SetAllianceOn(2, 3)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"});
		// These three blocks are also what a load repeats, which is why they have builders of
		// their own. Resources, alliances, fog and the start timer belong to Setup alone.
		Add(lines, LookUpWaypoints());
		Add(lines, Actors());
		Add(lines, LockedTypes());
		// GLYPH_03 is looked up first because it fills the first slot of glyphObject; the saved
		// block test expects the same order 03, 01, 02. Timer 0 is the one trigger armed here and
		// leads to the opening.
		Add(lines,
			{
				"EnableAIFighting(1, true)",
				"EnableAITraining(1, true)",
				"EnableAIHarvesting(1, true)",
				LookUp("GLYPH_03"),
				LookUp("GLYPH_01"),
				LookUp("GLYPH_02"),
				"EnableSky()",
				"SetSkyTexture(2514, 2515)",
				"ResourceSetFood(0, 200)",
				"ResourceSetOre(0, 300)",
				"ResourceSetFood(3, 500)",
				"ResourceSetOre(3, 500)",
				"SetGameConsoleGood()",
				"SetMissionType(8)",
				"SetCampaignTypeGood()",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"SetPlayerTechLevel(0, 5)",
				"RegisterCountdownGameTimer(0, 0.1)",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(1, 1229)",
				"PlayerContributeScoreToAnotherPlayer(2, 1)",
				"PlayerContributeScoreToAnotherPlayer(3, 1)",
				"EnableShroud(true)",
			});
		return lines;
	}

	Lines ExpectedForces() const
	{
		Lines lines;
		for (const char* hero : {"MERETH", "CORVANE", "DBREAKER_00", "TAVEREL", "DORRAK"})
			lines.push_back(LookUp(hero));
		// Each guard is looked up and then told to stand, one after the other. The experience
		// level comes after the guard order and concerns two of them.
		for (const char* guard : Guards)
		{
			lines.push_back(LookUp(guard));
			lines.push_back("UnitStandGuard(" + Id(guard) + ", false, false)");
			if (std::string(guard) == "ZEYRAH" || std::string(guard) == "VRHKING")
				lines.push_back("UnitSetExperienceLevel(" + Id(guard) + ", 10)");
		}
		for (const char* gunner : {"GKAI_06", "HURLER_00", "HURLER_01", "OBOW_00", "OBOW_01", "OBOW_02", "TSTONE_00", "TSTONE_01"})
		{
			// With a start position of 0, rfind can match only at the beginning, so this is a
			// prefix test: TSTONE_00 and TSTONE_01 fire at BOMBARD_01, the rest at WP_BOMBARD_00.
			const bool stone = std::string(gunner).rfind("TSTONE", 0) == 0;
			lines.push_back(LookUp(gunner));
			lines.push_back("UnitStandGuard(" + Id(gunner) + ", false, false)");
			lines.push_back("UnitBombardWaypoint(" + Id(gunner) + ", " + Id(stone ? "BOMBARD_01" : "WP_BOMBARD_00") +
				", 10.0, true, false)");
		}
		for (const char* lair : Lairs)
			lines.push_back(LookUp(lair));
		return lines;
	}

	// Corvane speaks first from the left portrait, then Mereth from the right. Music 37 is queued
	// before 17, and the resume step later leaves 17 alone in the playlist.
	Lines ExpectedOpeningCinematic() const
	{
		const std::string mereth = Id("MERETH"), corvane = Id("CORVANE");
		Lines lines = {PrepareSound(), "MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(37)",
			"MusicAddToPlaylist(17)", "MusicStartMusic()", "CameraEnable()", "CameraFollowPath(\"CP_OPENING\")",
			"CinematicBegin(1.0, true)"};
		Add(lines, PortraitIn("Left", 25, corvane));
		Add(lines, Line(25, 1350));
		Add(lines, Line(25, 1360));
		lines.push_back("UnitPlayAnimationOnce(" + corvane + ", 99, -1)");
		Add(lines, Line(25, 1370));
		Add(lines, {Whole(25, 1380), "WaitGameTime(3.0)"});
		Add(lines, PortraitIn("Right", 13, mereth));
		Add(lines, PortraitOut("Left"));
		// Half of the 2000 ms line, twice.
		Add(lines,
			{
				Timed(13, 1100, 2000),
				"UnitMoveWaypoint(" + mereth + ", " + Id("WP_MERETH_ARRIVE") + ", false, false, false, true)",
				"WaitSystemTime(1.0)",
				"UnitFaceUnit(" + corvane + ", " + mereth + ", true)",
				"WaitSystemTime(1.0)",
				"UnitFaceUnit(" + corvane + ", " + mereth + ", true)",
				"UnitFaceUnit(" + mereth + ", " + corvane + ", true)",
			});
		Add(lines, Line(13, 1110));
		lines.push_back(Camera("CWP_GLYPH_01"));
		Add(lines, Line(13, 1115));
		Add(lines, {Camera("CWP_GLYPH_02"), Whole(13, 1120), Camera("CWP_GLYPH_00"), "WaitGameTime(3.0)", Camera("CWP_MERETH_ARRIVE"), Whole(13, 1130), "UnitPlayAnimationOnce(" + mereth + ", 99, -1)"});
		Add(lines, PortraitOut("Right"));
		Add(lines, {"WaitGameTime(1.5)", "CinematicEnd(1.0)"});
		return lines;
	}

	Lines ExpectedOpening() const
	{
		Lines lines = {"@Event(0, 0, 0)", "CinematicFadeOutBeforeCinematic(1.0)"};
		Add(lines, ExpectedForces());
		// The ids are kept as text because the same eleven units are walked twice more in the same
		// order: once for the looped animation before the cinematic, once for the single play
		// after it.
		std::vector<std::string> party;
		for (const char* name : Party)
		{
			lines.push_back(LookUp(name));
			party.push_back(Id(name));
		}
		// The workers take ids 1000 and 1001. The tests count on this, since it leaves 1002 for
		// the next unit or war party made.
		for (uint32_t worker = FirstWorkerId; worker < FirstWorkerId + 2; ++worker)
		{
			lines.push_back("UnitCreate(39, 0, &" + Str(worker) + ", " + Id("WP_WORKERS") + ", true)");
			party.push_back(Str(worker));
		}
		for (const std::string& unit : party)
		{
			lines.push_back("UnitFaceUnit(" + unit + ", " + Id("CORVANE") + ", true)");
			lines.push_back("UnitPlayAnimationLooped(" + unit + ", 35, 0)");
		}
		Add(lines, ExpectedOpeningCinematic());
		for (const std::string& unit : party)
			lines.push_back("UnitPlayAnimationOnce(" + unit + ", 35, 0)");
		// The objective is added and described here but not yet highlighted; that waits for timer
		// 4, after the cinematic.
		Add(lines,
			{
				"GameCameraMoveToUnit(" + Id("MERETH") + ")",
				"AddNewMainObjective(775, false)",
				"SetObjectiveDescriptionID(775, 776)",
				"SetObjectiveType(775, 0)",
				"SetObjectiveWaypoint(775, " + Id("WP_PYRRHAK_SPAWN") + ")",
				"UnitSetWaypoint(" + Id("MERETH") + ", " + Id("WP_MERETH_ARRIVE") + ", true)",
			});
		for (const char* hero : {"MERETH", "CORVANE", "TAVEREL", "DORRAK"})
			lines.push_back("UnitAddToGlobalHeroPortrait(" + Id(hero) + ")");
		// What is armed from here on drives the rest of the mission: timer 1 makes the demon at
		// 330 s, the death of everything of player 0 is a defeat, and the fall of player 3's
		// buildings is half of the victory.
		Add(lines, {"CinematicFadeInAfterCinematic(1.0)", "RegisterCountdownGameTimer(1, 330.0)", "RegisterEverythingDead(0)", "RegisterAllBuildingsDead(3)"});
		for (uint32_t type : BattleGearMaster)
		{
			lines.push_back("PlayerHasPlayerPurchasedBattleGear(0, " + std::to_string(type) + ") -> false");
			lines.push_back("RegisterBattleGearLearned(0, " + std::to_string(type) + ")");
		}
		// The approach to the spawn point competes with timer 1 to wake the demon. Timers 2 and 3
		// are the raids, and timer 4 is the resume step after the cinematic.
		Add(lines, {"RegisterPlayerNearWaypoint(0, " + Id("WP_PYRRHAK_SPAWN") + ", 25)", "RegisterCountdownGameTimer(2, 240.0)", "RegisterCountdownGameTimer(3, 300.0)", "RegisterCountdownGameTimer(4, 1.1)"});
		return lines;
	}

	// The demon made, its cinematic (with Mereth alive), its walk begun and its objectives set.
	Lines ExpectedSpawn(uint32_t demon) const
	{
		const std::string d = Str(demon), mereth = Id("MERETH");
		Lines lines = {"HideCursor()", "FadeGameConsoleOut()",
			"UnitCreate(31, 1, &" + d + ", " + Id("WP_PYRRHAK_SPAWN") + ", true)", "UnitEnableLOS(" + d + ")",
			"UnitSetHealth(" + d + ", 1000)", PrepareSound(), "MusicAddToPlaylist(35)", "MusicSetPlaylistNext()",
			"MusicStartMusic()", "CameraEnable()", "CameraFollowPath(\"CP_PYRRHAK\")", "UnitSetSummoning(" + d + ")",
			"UnitIsUnitAlive(" + mereth + ") -> true", "CinematicBeginWithoutFade(true)", "WaitGameTime(3.0)",
			Move(demon, "WP_PATH_00")};
		Add(lines, PortraitIn("Left", 13, mereth));
		for (uint32_t line : {1135, 1140, 1145, 1150})
			Add(lines, Line(13, line));
		Add(lines, {"CameraFollowUnit(" + d + ", 1.0)", Whole(13, 1160), "WaitGameTime(1.0)"});
		Add(lines, PortraitOut("Left"));
		// The walk order given during the cinematic is repeated once it has ended, and only then
		// are the death, stop and doom watches armed. The doom watch uses a radius of 5, inside
		// the distance of 10 at which the demon pauses.
		Add(lines,
			{
				"CinematicEndWithoutFade()",
				"HideFOWBuildings()",
				"FadeGameConsoleIn()",
				"ShowCursor()",
				"RegisterUnitKilled(" + d + ")",
				Move(demon, "WP_PATH_00"),
				StopWatch(demon),
				"RegisterUnitNearWaypoint(" + d + ", " + Id("WP_DOOM") + ", 5)",
				"AddNewMainObjective(779, false)",
				"SetObjectiveDescriptionID(779, 780)",
			});
		for (const char* child : {"777", "1010", "1011"})
			Add(lines, {std::string("AddNewChildObjective(779, ") + child + ", false)", std::string("MarkObjectiveAsPersistantUntilComplete(") + child + ", true)"});
		for (const char* marker : {"WP_GLYPH_01", "WP_GLYPH_02", "WP_GLYPH_03"})
			lines.push_back("AddMinimapMarker(" + Id(marker) + ", 1)");
		// The sight watches go by glyph number, while the gained watches below follow the slot
		// order 03, 01, 02. The trace is compared in order, so the two loops cannot share a list.
		for (const char* glyph : {"GLYPH_01", "GLYPH_02", "GLYPH_03"})
			lines.push_back("RegisterObjectInLOS(" + Id(glyph) + ", 0)");
		for (const char* glyph : {"GLYPH_03", "GLYPH_01", "GLYPH_02"})
			lines.push_back("RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Id(glyph) + ")");
		// The same resume step as after the opening, this time for the demon's objective.
		lines.push_back("RegisterCountdownGameTimer(4, 1.1)");
		return lines;
	}

	Lines DemonKilledWithTheHoldingStanding() const
	{
		// Timer 10 starts the lines spoken after the demon's death, which end by completing
		// objective 779. With the holding already fallen none of this appears, because the victory
		// follows at once.
		Lines lines = {"RegisterCountdownGameTimer(10, 3.5)"};
		for (const char* ai : {"Building", "Fighting", "Training", "Harvesting", "FreeUnitDefense"})
			lines.push_back(std::string("EnableAI") + ai + "(3, true)");
		// Player 3 wakes in five respects but still does not expand.
		lines.push_back("EnableAIExpansion(3, false)");
		return lines;
	}
	// The victory, with Mereth alive (or made again as mereth when he is not).
	Lines Victory(const std::string& mereth, bool remade) const
	{
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound(), "MusicAddToPlaylist(36)",
			"MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()"};
		if (remade)
			Add(lines, {"UnitIsUnitAlive(" + Id("MERETH") + ") -> false", "UnitCreate(72, 0, &" + mereth + ", " + Id("WP_WORKERS") + ", true)"});
		else
			lines.push_back("UnitIsUnitAlive(" + mereth + ") -> true");
		Add(lines, {"CameraFollowUnit(" + mereth + ", 0.0)", "CinematicBegin(1.0, true)"});
		Add(lines, PortraitIn("Left", 13, mereth));
		Add(lines, {Whole(13, 1210), "WaitGameTime(3.0)"});
		Add(lines, PortraitOut("Left"));
		Add(lines, {"CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}
	// Gaining a glyph arms the watch for losing it, and losing it arms the watch for gaining it,
	// so one of the two is pending at a time. Each glyph has a pair of hints: 1223 and 1224 for
	// glyph 01, 1225 and 1226 for 02, 1227 and 1228 for 03.
	Lines GlyphGained(const char* glyph, uint32_t hint) const
	{
		return {"AddHintText(" + std::to_string(hint) + ")", "RegisterPlayerLostPlaceOfPowerAtObject(0, " + Id(glyph) + ")"};
	}
	Lines GlyphLost(const char* glyph, uint32_t hint) const
	{
		return {"AddHintText(" + std::to_string(hint) + ")", "RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Id(glyph) + ")"};
	}
};

TEST_F(PyrrhakPluginTest, SetupLooksUpEveryNameAndArmsOnlyTheStartTimer)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	ASSERT_EQ(host->Triggers().Pending().size(), 1u);
	// Just short of the 0.1 s start timer, so nothing may have run yet.
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(PyrrhakPluginTest, OpeningRunsAfterATenthOfASecondThenHighlightsTheHoldingObjective)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());

	// Exactly the delay of timer 4, which shows that the step is due at 1.1 s and not after it.
	host->Advance(1.1f);
	// 775 is the objective left pending by the opening. When timer 4 runs with nothing pending,
	// the three objective calls fall away and the sound and music remain, as the timer test shows.
	Lines resume = {"@Event(0, 4, 0)", "SetCurrentHighlightedObjective(775)", "PopObjectivesScreen()",
		"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music17());
	ExpectExact(Take(), resume);
}

// The codes pair with the watches armed in the mission: 5 a unit killed, 22 all buildings dead, 24
// everything dead, 28 a player and 38 a unit near a waypoint, 67 and 69 a place of power gained
// and lost, 73 an object in sight, 76 battle gear learned, 107 a unit without an order type.
TEST_F(PyrrhakPluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
		const char* name;
		bool demon; // the demon woken first
		int code;
		// The events carry plain numbers, but a name keeps the row readable and independent of the
		// ids the fixture gives out.
		std::string p1, p2; // names resolved through the fixture, or numbers
		Lines calls;
		const char* respondTrueTo = nullptr; // a method that answers true in this case
	};
	StartMission();
	// The expected lines are built once, before the loop starts a new host for each row, so they
	// hold only because ids come out the same in every fresh host.
	const std::string d = Str(DemonId);
	const auto los = [this](const char* glyph, bool seen)
	{ return "PlayerIsObjectInLOS(0, " + Id(glyph) + ") -> " + (seen ? "true" : "false"); };
	// Defeat leaves out the first call of the sequence, so it is added here.
	const auto withSaveLoadOff = [](Lines lines)
	{
		lines.insert(lines.begin(), "EnableSaveLoad(false)");
		return lines;
	};
	const Case cases[] = {
		{"5 a unit the mission does not know", false, 5, "MERETH", "0", {}},
		{"5 the demon, the holding standing", true, 5, d, "0", DemonKilledWithTheHoldingStanding()},
		{"22 the holding, the demon alive", true, 22, "3", "0", {"MarkObjectiveAsComplete(775)"}},
		{"22 another player", false, 22, "2", "0", {}},
		{"24 player 0 before the demon", false, 24, "0", "0", withSaveLoadOff(Defeat(false))},
		{"24 player 0 while the demon lives", true, 24, "0", "0", withSaveLoadOff(Defeat(true))},
		{"24 player 1", true, 24, "1", "0", {}},
		{"28 player 0 near the spawn", false, 28, "0", "WP_PYRRHAK_SPAWN", ExpectedSpawn(DemonId)},
		{"28 player 0 near the spawn again", true, 28, "0", "WP_PYRRHAK_SPAWN", {}},
		{"28 another player", false, 28, "1", "WP_PYRRHAK_SPAWN", {}},
		{"28 another waypoint", false, 28, "0", "WP_DOOM", {}},
		{"38 the demon at doom", true, 38, d, "WP_DOOM", withSaveLoadOff(Defeat(true))},
		{"38 the demon elsewhere", true, 38, d, "WP_PATH_06", {}},
		{"38 another unit at doom", true, 38, "MERETH", "WP_DOOM", {}},
		{"67 glyph 01 gained", false, 67, "0", "GLYPH_01", GlyphGained("GLYPH_01", 1223)},
		{"67 glyph 03 gained", false, 67, "0", "GLYPH_03", GlyphGained("GLYPH_03", 1227)},
		{"67 another player", false, 67, "1", "GLYPH_01", {}},
		{"67 no glyph", false, 67, "0", "MOUND_00", {}},
		{"69 glyph 02 lost", false, 69, "0", "GLYPH_02", GlyphLost("GLYPH_02", 1226)},
		{"69 glyph 03 lost", false, 69, "0", "GLYPH_03", GlyphLost("GLYPH_03", 1228)},
		{"69 no glyph", false, 69, "0", "LAIR_00", {}},
		{"73 not yet in sight: armed again", false, 73, "GLYPH_02", "0",
			{los("GLYPH_02", false), "RegisterObjectInLOS(" + Id("GLYPH_02") + ", 0)"}},
		{"73 glyph 01 seen takes glyph 02's marker", false, 73, "GLYPH_01", "0",
			{los("GLYPH_01", true), "RemoveMinimapMarker(" + Id("WP_GLYPH_02") + ", 1)"}, "PlayerIsObjectInLOS"},
		{"73 glyph 02 seen takes glyph 01's marker", false, 73, "GLYPH_02", "0",
			{los("GLYPH_02", true), "RemoveMinimapMarker(" + Id("WP_GLYPH_01") + ", 1)"}, "PlayerIsObjectInLOS"},
		{"73 glyph 03 seen takes its own marker", false, 73, "GLYPH_03", "0",
			{los("GLYPH_03", true), "RemoveMinimapMarker(" + Id("WP_GLYPH_03") + ", 1)"}, "PlayerIsObjectInLOS"},
		{"73 another object seen", false, 73, "MOUND_00", "0", {los("MOUND_00", true)}, "PlayerIsObjectInLOS"},
		{"76 player 0", false, 76, "0", "13", {"AddNewBattleGearHint(13)"}},
		{"76 player 1", false, 76, "1", "13", {}},
		{"107 the demon without orders", true, 107, d, "4", Reordered("WP_PATH_00")},
		{"107 another order type", true, 107, d, "3", {}},
		{"107 another unit", true, 107, "MERETH", "4", {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		if (c.demon)
			StartDemon();
		else
			StartMission();
		// Without this the sight query answers false, which is what the first row of event 73
		// relies on.
		if (c.respondTrueTo)
			host->Respond(c.respondTrueTo, {1});
		auto number = [this](const std::string& value)
		{
			// The fixture is asked first and the text is read as a number when the name is
			// unknown. The demon's id 1002 passes this way; a misspelt name makes stoul throw
			// instead of firing a wrong event.
			const uint32_t id = Num(value);
			return id != ScriptWorld::None ? id : uint32_t(std::stoul(value));
		};
		// A raw event reaches the plug-in whether or not it was registered, so rows can send units
		// and players the mission does not watch.
		host->FireRaw(c.code, number(c.p1), number(c.p2));
		ExpectExact(TakeCalls(), c.calls);
	}
}

TEST_F(PyrrhakPluginTest, GameAndSystemTimersShareOneNumbering)
{
	struct Case
	{
		uint32_t timer;
		Lines calls;
	};
	// No objective is pending after StartMission, so timer 4 has only the sound and music to
	// restore.
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music17());
	// Before the demon: its id is still 0 and its step none, so the pause's end orders nothing.
	const Case cases[] = {
		{4, resume},
		{5, Music17()},
		{6, {Timed(13, 1175, 8000), "RegisterCountdownSystemTimer(7, 2.05)"}},
		{7, {Timed(13, 1180, 8000), "RegisterCountdownSystemTimer(8, 2.05)"}},
		{8, {Timed(13, 1185, 2000)}},
		{9, {StopWatch(0)}},
		{10, {Timed(13, 1190, 2000), "RegisterCountdownSystemTimer(11, 2.5)"}},
		{11, {Timed(25, 1390, 2000), "RegisterCountdownSystemTimer(12, 2.5)"}},
		{12, {"MarkObjectiveAsComplete(779)"}},
		{13, {}},
	};
	// One mission serves all rows, since none of these timers changes what a later row expects.
	// Time does not advance, so the timers the rows register do not fire in between. Timers 0 to 3
	// have tests of their own.
	StartMission();
	// Code 0 is a game timer and code 1 a system timer. The number alone decides what happens, so
	// both passes expect the same calls.
	for (int code : {0, 1})
	{
		for (const Case& c : cases)
		{
			SCOPED_TRACE(testing::Message() << "code " << code << " timer " << c.timer);
			host->FireRaw(code, c.timer, 0);
			ExpectExact(TakeCalls(), c.calls);
		}
	}
}

TEST_F(PyrrhakPluginTest, EachRaidRunsWhileBothItsLairsStand)
{
	struct Case
	{
		uint32_t timer;
		// Lairs stand in the order they are asked about, and types and places in the order the
		// three units are made.
		const char* lairs[2];
		uint32_t types[3];
		const char* at[3];
		const char* period;
	};
	const Case raids[] = {{2, {"MOUND_00", "LAIR_00"}, {51, 51, 22}, {"WP_SKARL_00", "WP_SKARL_00", "WP_SLASHER_00"}, "240.0"},
		{3, {"LAIR_01", "LAIR_02"}, {27, 27, 25}, {"WP_GSPIDER_00", "WP_GSPIDER_00", "WP_SLAYER_00"}, "300.0"}};
	for (const Case& raid : raids)
	{
		SCOPED_TRACE(raid.timer);
		const std::string rearm = "RegisterCountdownGameTimer(" + std::to_string(raid.timer) + ", " + raid.period + ")";
		auto standing = [&](int i)
		{ return "BuildingIsBuildingKilled(" + Id(raid.lairs[i]) + ") -> false"; };
		auto fallen = [&](int i)
		{ return "BuildingIsBuildingKilled(" + Id(raid.lairs[i]) + ") -> true"; };

		// Both lairs standing: a party of three is sent at player 0, and the raid comes again.
		StartMission();
		host->FireRaw(0, raid.timer, 0);
		// War parties draw ids from the same counter as units. With no demon made, the party is
		// 1002 and its units are 1003 to 1005.
		const uint32_t party = FirstWorkerId + 2;
		Lines expected = {standing(0), standing(1), "CreateAssaultWarParty(2, &" + Str(party) + ")"};
		for (uint32_t i = 0; i < 3; ++i)
		{
			const std::string unit = Str(party + 1 + i);
			expected.push_back("UnitCreate(" + std::to_string(raid.types[i]) + ", 2, &" + unit + ", " + Id(raid.at[i]) + ", true)");
			expected.push_back("AddUnitToWarParty(2, " + Str(party) + ", " + unit + ")");
		}
		// The party is deployed after its three units have joined, and the timer is armed again as
		// the last step.
		Add(expected, {"DeployWarPartyToPlayerID(2, " + Str(party) + ", 0)", rearm});
		ExpectExact(TakeCalls(), expected);

		// No party to be had: no units, and the raid still comes again.
		host->Respond("CreateAssaultWarParty", {double(ScriptWorld::None)});
		host->FireRaw(0, raid.timer, 0);
		ExpectExact(TakeCalls(), {standing(0), standing(1), "CreateAssaultWarParty(2, &-1)", rearm});
		// The failed party was a set answer; it is removed so that it cannot carry over into the
		// cases that follow.
		host->ClearResponses();

		// Either lair killed ends this raid for good; the other raid goes on.
		for (int lair = 0; lair < 2; ++lair)
		{
			SCOPED_TRACE(raid.lairs[lair]);
			StartMission();
			host->World().Kill(Num(raid.lairs[lair]));
			// Long enough for both raids, at 240 and 300 s, yet before the demon at 330 s and the
			// second round of either raid.
			host->Advance(310.0f);
			const Lines calls = TakeCalls();
			// The second lair is asked about only while the first stands. With the first killed
			// one question ends the check; with the second killed there are two.
			Lines stopped = {standing(0), fallen(1)};
			if (lair == 0)
				stopped = {fallen(0)};
			size_t at = 0;
			// The trace covers both raids, so the search moves to the first question of the one
			// under test.
			while (at < calls.size() && calls[at] != stopped.front())
				++at;
			// Adding 1 on the right allows a match that ends exactly at the end of the trace. If
			// the question was not found, at equals the size and the assertion stops the test
			// before the slice below runs past the end.
			ASSERT_LT(at + stopped.size(), calls.size() + 1);
			ExpectExact(Lines(calls.begin() + long(at), calls.begin() + long(at + stopped.size())), stopped);
			// Only the other raid made a party, and only it comes again.
			size_t parties = 0;
			for (const std::string& line : calls)
				parties += line.rfind("CreateAssaultWarParty", 0) == 0 ? 1 : 0;
			EXPECT_EQ(parties, 1u);
			// A raid that ended must not have its timer pending, otherwise it would come back with
			// the next period.
			for (const ScriptRegistration& pending : host->Triggers().Pending())
				EXPECT_FALSE(pending.code == 0 && pending.p1 == raid.timer) << pending.armedBy;
			const uint32_t other = raid.timer == 2 ? 3 : 2;
			bool otherPending = false;
			for (const ScriptRegistration& pending : host->Triggers().Pending())
				otherPending = otherPending || (pending.code == 0 && pending.p1 == other);
			EXPECT_TRUE(otherPending);
		}
	}
}

TEST_F(PyrrhakPluginTest, TheDemonIsMadeOnceByTheTimerOrTheApproachWhicheverComesFirst)
{
	// Counts creations of type 31 for player 1, the demon's, so that other units made in the same
	// stretch do not disturb the result.
	auto demonsMade = [](const Lines& calls)
	{
		size_t made = 0;
		for (const std::string& line : calls)
			made += line.rfind("UnitCreate(31, 1, ", 0) == 0 ? 1 : 0;
		return made;
	};
	// The timer first: the approach afterwards does nothing.
	StartMission();
	// About 2 s of the 330 have passed in StartMission, so this step crosses the timer.
	host->Advance(330.0f);
	EXPECT_EQ(demonsMade(Take()), 1u);
	// The approach watch is still armed after the timer has made the demon; the event arrives and
	// is ignored.
	ASSERT_TRUE(host->FireArmed(28));
	ExpectExact(TakeCalls(), {});

	// The approach first: the timer afterwards does nothing.
	StartMission();
	ASSERT_TRUE(host->FireArmed(28));
	host->Advance(400.0f);
	// Take keeps the event headers, which TakeCalls leaves out. The check below needs them to find
	// the timer's event.
	const Lines lines = Take();
	EXPECT_EQ(demonsMade(lines), 1u);
	const auto timer = std::find(lines.begin(), lines.end(), "@Event(0, 1, 0)");
	ASSERT_NE(timer, lines.end());
	// The event made no calls if the next entry is another header or the trace ends there. The end
	// is tested first so that nothing past it is read.
	EXPECT_TRUE(timer + 1 == lines.end() || (timer + 1)->front() == '@') << *(timer + 1);
}

TEST_F(PyrrhakPluginTest, TheDemonWalksStepByStepWithFourRetriesAndPausesNearDoom)
{
	StartDemon();
	const char* const path[] = {"WP_PATH_00", "WP_PATH_01", "WP_PATH_02", "WP_PATH_03", "WP_PATH_04", "WP_PATH_05",
		"WP_PATH_06", "WP_DOOM"};
	// Steps 1 to 7: four retries of the step, then the next.
	for (int step = 0; step < 7; ++step)
	{
		SCOPED_TRACE(path[step]);
		// Stops 1 to 4 send the demon back to the same waypoint and the fifth moves it on. For
		// step 1 that is WP_PATH_00 four times, then WP_PATH_01.
		for (int retry = 1; retry <= 4; ++retry)
			ExpectExact(Stop(), Reordered(path[step]));
		ExpectExact(Stop(), Reordered(path[step + 1]));
	}
	// Step 8 sends it to doom again and again.
	for (int stop = 0; stop < 12; ++stop)
		ExpectExact(Stop(), Reordered("WP_DOOM"));

	// Within 10 of doom it stands for 20 s, then takes its next step: doom once more.
	host->Respond("UnitGetDistanceToWaypoint", {10.0});
	// A distance of exactly 10 already counts as near. The demon is set to guard and no stop watch
	// is armed until timer 9 ends the pause.
	ExpectExact(Stop(), {Distance(10.0), "UnitStandGuard(" + Str(DemonId) + ", false, false)", "RegisterCountdownGameTimer(9, 20.0)"});
	// Together with the next 0.1 s this pins the pause to 20 s: nothing at 19.9 and the order at
	// 20.
	host->Advance(19.9f);
	ExpectExact(TakeCalls(), {});
	host->Advance(0.1f);
	ExpectExact(TakeCalls(), {Move(DemonId, "WP_DOOM"), StopWatch()});

	// Reaching doom is the doom defeat.
	ASSERT_TRUE(host->FireArmed(38));
	Lines defeat = {"EnableSaveLoad(false)"};
	Add(defeat, Defeat(true));
	ExpectExact(TakeCalls(), defeat);
}

TEST_F(PyrrhakPluginTest, APauseOnTheWayStartsTheNextStepWithItsRetriesAfresh)
{
	StartDemon();
	// Two of the four retries are used up before the pause, so that a count carried over would
	// show later.
	ExpectExact(Stop(), Reordered("WP_PATH_00"));
	ExpectExact(Stop(), Reordered("WP_PATH_00"));
	host->Respond("UnitGetDistanceToWaypoint", {9.5});
	ExpectExact(Stop(), {Distance(9.5), "UnitStandGuard(" + Str(DemonId) + ", false, false)", "RegisterCountdownGameTimer(9, 20.0)"});
	host->Advance(20.0f);
	// The pause ends with the next step, WP_PATH_01, and not with the two retries left for
	// WP_PATH_00.
	ExpectExact(TakeCalls(), {Move(DemonId, "WP_PATH_01"), StopWatch()});
	// Just outside the limit of 10, so the demon walks on. With the old count kept, WP_PATH_02
	// would come after two more stops and not after four.
	host->Respond("UnitGetDistanceToWaypoint", {10.5});
	for (int retry = 1; retry <= 4; ++retry)
		ExpectExact(Stop(), {Distance(10.5), Move(DemonId, "WP_PATH_01"), StopWatch()});
	ExpectExact(Stop(), {Distance(10.5), Move(DemonId, "WP_PATH_02"), StopWatch()});
}

TEST_F(PyrrhakPluginTest, ABlockWithAStepOutsideTheWalkOrdersNothing)
{
	StartDemon();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// A field begins where the one before it ends, hence the minus 1: demonStepNow starts at byte
	// 98 and demonStepNext at byte 106 of the 110.
	const std::vector<size_t> ends = SavedFieldEnds(SavedFields);
	// The walk has steps 1 to 8. The block gets a present step of 0 and a next step of 9, one past
	// either end.
	std::vector<uint8_t> block = PatchBlock(saved.block, ends[StepNowField - 1], BlockWord(0));
	block = PatchBlock(block, ends[StepNextField - 1], BlockWord(9));
	ASSERT_TRUE(host->RestoreGame(saved, block));
	host->Trace().Clear();

	// Close to doom, but outside the walk no distance is asked for: every stop, retry or step
	// on, only watches for the next stop.
	host->Respond("UnitGetDistanceToWaypoint", {1.0});
	// Six stops cover the four retries and also the fifth stop, which takes the next step, so both
	// patched values come into use.
	for (int stop = 0; stop < 6; ++stop)
		ExpectExact(Stop(), {StopWatch()});
	// Timer 9, the end of a pause, takes the next step by another way and must give the same
	// result.
	host->FireRaw(0, 9, 0);
	ExpectExact(TakeCalls(), {StopWatch()});
}

TEST_F(PyrrhakPluginTest, GlyphsHeldTogetherWhileTheDemonLivesStartTheLinesOnce)
{
	StartDemon();
	auto gain = [this](const char* glyph)
	{
		host->FireRaw(67, 0, Num(glyph));
		return TakeCalls();
	};
	auto lose = [this](const char* glyph)
	{
		host->FireRaw(69, 0, Num(glyph));
		return TakeCalls();
	};
	ExpectExact(gain("GLYPH_01"), GlyphGained("GLYPH_01", 1223));
	ExpectExact(gain("GLYPH_02"), GlyphGained("GLYPH_02", 1225));
	ExpectExact(lose("GLYPH_01"), GlyphLost("GLYPH_01", 1224));
	// Three glyphs have been gained by now, but 01 was lost in between, so two are held and no
	// line plays. What counts is the glyphs held at once, not the number of gains.
	ExpectExact(gain("GLYPH_03"), GlyphGained("GLYPH_03", 1227));
	// The third held: line 1170, and the chain after it.
	ExpectExact(gain("GLYPH_01"), {"AddHintText(1223)", Timed(13, 1170, 2000), "RegisterCountdownSystemTimer(6, 2.05)", "RegisterPlayerLostPlaceOfPowerAtObject(0, " + Id("GLYPH_01") + ")"});
	// Losing one while the lines run does not stop them; regaining it does not start them again.
	ExpectExact(lose("GLYPH_02"), GlyphLost("GLYPH_02", 1226));
	// The chain runs on system timers, and Advance moves those as well as the game timers.
	host->Advance(2.05f);
	ExpectExact(TakeCalls(), {Timed(13, 1175, 8000), "RegisterCountdownSystemTimer(7, 2.05)"});
	host->Advance(2.05f);
	ExpectExact(TakeCalls(), {Timed(13, 1180, 8000), "RegisterCountdownSystemTimer(8, 2.05)"});
	host->Advance(2.05f);
	ExpectExact(TakeCalls(), {Timed(13, 1185, 2000)});
	// All three are held again here. Only the hint and the new watch appear, because the lines
	// have been played once.
	ExpectExact(gain("GLYPH_02"), GlyphGained("GLYPH_02", 1225));

	// With the demon dead, all three held bring nothing.
	StartDemon();
	ASSERT_TRUE(host->FireArmed(5, DemonId));
	host->Trace().Clear();
	for (const char* glyph : {"GLYPH_01", "GLYPH_02"})
		gain(glyph);
	ExpectExact(gain("GLYPH_03"), GlyphGained("GLYPH_03", 1227));
}

TEST_F(PyrrhakPluginTest, VictoryComesInEitherOrder)
{
	// The demon first: the holding wakes, the after-demon lines lead to objective 779, and the
	// holding's fall ends it.
	StartDemon();
	// The holding still stands, so this death brings no ending yet.
	ASSERT_TRUE(host->FireArmed(5, DemonId));
	ExpectExact(TakeCalls(), DemonKilledWithTheHoldingStanding());
	host->Advance(3.5f);
	ExpectExact(TakeCalls(), {Timed(13, 1190, 2000), "RegisterCountdownSystemTimer(11, 2.5)"});
	host->Advance(2.5f);
	ExpectExact(TakeCalls(), {Timed(25, 1390, 2000), "RegisterCountdownSystemTimer(12, 2.5)"});
	host->Advance(2.5f);
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(779)"});
	// Both halves are now done: the objective is marked first, and the victory follows within the
	// same event.
	ASSERT_TRUE(host->FireArmed(22, 3));
	Lines expected = {"MarkObjectiveAsComplete(775)"};
	Add(expected, Victory(Id("MERETH"), false));
	ExpectExact(TakeCalls(), expected);
	// Won, a death or fall reported again plays no line and no second ending.
	host->FireRaw(5, DemonId, 0);
	host->FireRaw(22, 3, 0);
	host->FireRaw(24, 0, 0);
	ExpectExact(TakeCalls(), {});

	// The holding first, with Mereth dead: the demon's death ends it at once, with a Mereth made
	// for the ending.
	StartDemon();
	host->World().Kill(Num("MERETH"));
	ASSERT_TRUE(host->FireArmed(22, 3));
	// With the demon alive the fall of the holding completes its objective and nothing more.
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(775)"});
	ASSERT_TRUE(host->FireArmed(5, DemonId));
	// The victory starts directly: no timer 10, no waking of player 3, and 779 is not marked
	// complete first.
	ExpectExact(TakeCalls(), Victory(Str(AfterDemonId), true));
}

TEST_F(PyrrhakPluginTest, DefeatLinesFollowTheDemon)
{
	struct Case
	{
		const char* name;
		int demon; // 0 not made, 1 alive, 2 dead
		bool doom;
	};
	const Case cases[] = {{"before the demon is made", 0, false}, {"while it lives", 1, true}, {"after its death", 2, false}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		if (c.demon == 0)
			StartMission();
		else
			StartDemon();
		if (c.demon == 2)
		{
			ASSERT_TRUE(host->FireArmed(5, DemonId));
		}
		host->Trace().Clear();
		ASSERT_TRUE(host->FireArmed(24));
		Lines expected = {"EnableSaveLoad(false)"};
		Add(expected, Defeat(c.doom));
		ExpectExact(TakeCalls(), expected);
		// Lost, neither a second defeat nor a victory follows.
		host->FireRaw(24, 0, 0);
		host->FireRaw(38, DemonId, 0);
		host->FireRaw(22, 3, 0);
		host->FireRaw(5, DemonId, 0);
		// Other calls may still follow an event after the defeat. What must not appear is an
		// ending or a spoken line, and the search for EndGame finds CinematicEndGame too.
		for (const std::string& call : TakeCalls())
			EXPECT_TRUE(call.find("EndGame") == std::string::npos && call.find("DialoguePlayLine(") == std::string::npos) << call;
	}
	// A dead demon that reaches doom loses nothing.
	StartDemon();
	ASSERT_TRUE(host->FireArmed(5, DemonId));
	host->Trace().Clear();
	// The doom watch outlives the demon, so the event can still arrive and has to be ignored by
	// its death alone.
	ASSERT_TRUE(host->FireArmed(38));
	ExpectExact(TakeCalls(), {});
}

TEST_F(PyrrhakPluginTest, ADeadMerethIsStoodInForTheDemonCinematicOnly)
{
	StartMission();
	host->World().Kill(Num("MERETH"));
	ASSERT_TRUE(host->FireArmed(28));
	const std::string standIn = Str(AfterDemonId);
	ExpectInOrder(TakeCalls(), {"UnitIsUnitAlive(" + Id("MERETH") + ") -> false", "UnitCreate(72, 0, &" + standIn + ", " + Id("WP_WORKERS") + ", true)", "CinematicBeginWithoutFade(true)", "DialogueSetLeftPortraitActor(13, " + standIn + ")", "UnitDelete(" + standIn + ")", "CinematicEndWithoutFade()"});
}

TEST_F(PyrrhakPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	// The status read is the -1 that Setup wrote. Skipping makes no other call.
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Mid-walk: the demon on step 1 after two retries, and glyph 02 held.
void DriveIntoWalk(ScriptHost& host)
{
	// Two stops use two retries and stay on step 1. A test that restores this state can tell a
	// kept count from a reset one by how many stops are left.
	host.FireRaw(107, DemonId, 4);
	host.FireRaw(107, DemonId, 4);
	host.FireRaw(67, 0, host.World().IdOf("GLYPH_02"));
}

TEST_F(PyrrhakPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartDemon();
	DriveIntoWalk(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// The sum of the element counts times the widths in SavedFields. The two flags take one byte
	// each and nothing pads them, or the total would be larger.
	ASSERT_EQ(saved.block.size(), 110u);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	// Glyph 02 is third in glyphObject but second in glyphHeld, so the two arrays must not be read
	// with a shared index. A pending objective of 0xFFFFFFFF is the state after the resume step
	// has run.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"merethUnit", {Num("MERETH")}},
		{"breakerUnit", {Num("DBREAKER_00")}},
		{"demonUnit", {DemonId}},
		{"demonKilled", {0}},
		{"enemyBaseDestroyed", {0}},
		{"glyphObject", {Num("GLYPH_03"), Num("GLYPH_01"), Num("GLYPH_02")}},
		{"corvaneUnit", {Num("CORVANE")}},
		{"glyphHeld", {0, 1, 0}},
		{"lairBuilding", {Num("MOUND_00"), Num("LAIR_00"), Num("LAIR_01"), Num("LAIR_02")}},
		{"taverelUnit", {Num("TAVEREL")}},
		{"dorrakUnit", {Num("DORRAK")}},
		{"glyphLinePlayed", {0}},
		{"PendingObjective", {0xFFFFFFFFu}},
		{"demonSpawned", {1}},
		{"demonStepNow", {1}},
		{"demonRetries", {2}},
		{"demonStepNext", {2}},
	};
	// Indexing the map gives an empty list for a field that was not decoded, so a missing field
	// shows up as a failed comparison under its name.
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(PyrrhakPluginTest, SaveFreshLoadSaveIsByteIdenticalAndTheWalkGoesOn)
{
	StartDemon();
	DriveIntoWalk(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, Actors());
	Add(load, LockedTypes());
	// Load does not arm the start timer, which would run the opening again. It arms timer 5, whose
	// only work is to start the music.
	Add(load, {"SetGameConsoleGood()", "SetMissionType(8)", "SetCampaignTypeGood()", "RegisterCountdownGameTimer(5, 0.1)"});
	Lines restore = {"@Event(0, 5, 0)"};
	Add(restore, Music17());
	ExpectRestoredAlike(saved, load, restore);

	// Two retries were used: two more, then the next step.
	host->Respond("UnitGetDistanceToWaypoint", {50.0});
	// The count of two came back with the block. Two more stops repeat WP_PATH_00 and the third
	// moves on, where a reset count would have needed four.
	ExpectExact(Stop(), Reordered("WP_PATH_00"));
	ExpectExact(Stop(), Reordered("WP_PATH_00"));
	ExpectExact(Stop(), Reordered("WP_PATH_01"));
}

TEST_F(PyrrhakPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartDemon();
	DriveIntoWalk(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	// What a freshly loaded plug-in holds before Setup.
	std::vector<uint8_t> fresh;
	// Saved before Setup runs, so the block holds the plug-in's starting values. A field lost to a
	// cut has to keep these.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	// Each pair names a field and how many of its bytes are left, and that number is short of the
	// field's size. {1, 15} leaves 19 bytes: the version is whole, the sound levels lack one byte
	// and are not taken over even in part.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh, {{0, 0}, {1, 0}, {1, 15}, {4, 2}, {7, 11}, {9, 4}, {10, 15}, {13, 0}, {14, 3}, {15, 0}, {16, 2}, {18, 0}, {18, 3}});
}

TEST_F(PyrrhakPluginTest, HostileEventsAfterTheDemonWakesRunClean)
{
	StartDemon();
	// Small numbers cover players, timers and steps; the large ones lie on either side of the sign
	// bit and at the top of the range, where a signed reading or a missing bound would show.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 99, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu,
		0xFFFFFFFFu, DemonId, FirstWorkerId};
	// Ids the mission knows, one or more of each kind, so that the events also get past the checks
	// that turn unknown numbers away.
	for (const char* name : {"GLYPH_01", "GLYPH_03", "MOUND_00", "MERETH", "WP_DOOM", "WP_PYRRHAK_SPAWN"})
		numbers.push_back(Num(name));
	// With sight granted, event 73 goes on to the marker branch and does not merely arm its watch
	// again.
	host->Respond("PlayerIsObjectInLOS", {1});
	FireEveryEvent(numbers);
}

} // namespace
