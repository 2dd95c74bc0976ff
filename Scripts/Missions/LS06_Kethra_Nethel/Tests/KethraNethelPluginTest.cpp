// Light-side mission 6 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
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

// The tests expect this value where a reinforcement has died, in the saved rows, and in
// PendingObjective of a block saved during play. It is not the same as 0, which is what a fresh
// plug-in's unit entries hold, so an entry that was never filled and one whose unit was lost can
// be told apart in a saved block.
const uint32_t None = 0xFFFFFFFFu;

// Ids the host hands out from 1000, in the order the opening creates things: the two graveyard
// generators, the rider party and its four riders, four workers, then the two reinforcement
// groups of four. Play goes on from FirstPlayId.
constexpr uint32_t FirstGeneratorId = 1000;
// A war party takes its id from the same sequence as the units, which is why the riders start one
// later, at 1003. The same holds in play: after the builder (1019) and four spawns (1020 to 1023),
// the converted party gets 1024. Creating one more thing in the opening shifts every constant
// below the place where it is made.
constexpr uint32_t RiderPartyId = 1002;
constexpr uint32_t FirstRiderId = 1003;
constexpr uint32_t FirstWorkerId = 1007;
constexpr uint32_t FirstReinforcementId = 1011; // group 0, then group 1 from 1015
// 1011 plus the eight reinforcements of the first wave. Whatever a test makes first after
// StartMission gets this id, so it stands for the builder, a rider party, the new king, a
// substitute hero or the first unit of the next wave, depending on the test.
constexpr uint32_t FirstPlayId = 1019;

// The waypoints in slot order.
const char* const Waypoints[] = {"WP_GRAVEYARD_1_GENERATOR", "WP_GRAVEYARD_2_GENERATOR", "WP_GRAVEYARD_1_DEST",
	"WP_GRAVEYARD_2_DEST", "WP_SLAVEMASTER_REST", "WP_HAUNTED_PATH_0", "WP_HAUNTED_PATH_1", "WP_HAUNTED_PATH_2",
	"WP_HAUNTED_PATH_3", "WP_HAUNTED_PATH_4", "WP_HAUNTED_PATH_5", "WP_HAUNTED_PATH_6", "WP_HAUNTED_PATH_7",
	"WP_HAUNTED_PATH_8", "WP_HAUNTED_PATH_9", "WP_SABLE_RIDERS_PATROL", "WP_RIDER_ROUTE_0", "WP_RIDER_ROUTE_1",
	"WP_RIDER_ROUTE_2", "WP_RIDER_ROUTE_3", "WP_RIDER_ROUTE_4", "WP_SLAVEMASTER_SPAWN", "WP_VORRHUN_WARPOST",
	"WP_VORRHUN_SPAWN", "WP_RIDER_ASSEMBLE", "WP_HERO_START", "WP_WORKERS_START", "WP_TROLL_REINFORCEMENTS", "WP_NR_1",
	"WP_NR_2", "WP_NR_3", "WP_NR_4", "WP_NR_5", "WP_NETHEL_ROAD_DEST", "WP_ENTRANCE", "WP_ORB_OF_ENERGY",
	"WP_ORB_OF_REFORMING", "WP_NEAR_TOWER"};
// The index is the position in the saved heroUnits field, so entry 0 is the hero the opening films
// first and the one the ending replaces when he is gone.
const char* const Heroes[] = {"Corvane 0", "Mereth 0", "Dorrak 0", "Taverel 0"};
// The index is the position in the saved towerPost field. It also matters in play: event 17 for
// the second post brings out four riders, while the same event for the first one does nothing.
const char* const Posts[] = {"TOWER_POST_1", "TOWER_POST_2", "TOWER_POST_3", "TOWER_POST_4"};
// The order is the one in which Setup asks about the gears and registers them, so it is part of
// the exact trace. Gear 40 is not in the list because its hint comes from timer 20 shortly after
// the opening instead of from a learned trigger.
const int GearHints[] = {0, 6, 19, 27, 45, 10, 25, 44, 41, 15, 43, 42};

// The saved block, transcribed from the mission's state table: 246 bytes. The reinforcement
// units are read row by row, so each row is a field of its own here.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"heroUnits", 4, 4},
	{"energyOrbHeld", 1, 1},
	{"reformOrbHeld", 1, 1},
	{"energyOrbObject", 1, 4},
	{"reformOrbObject", 1, 4},
	{"towerGear", 1, 4},
	{"towerObject", 1, 4},
	{"postCountWord", 1, 4},
	{"towerPost", 4, 4},
	{"towerPostsLeft", 1, 4},
	{"enteredTower", 1, 1},
	{"graveyardCountWord", 1, 4},
	{"graveyardWarpost", 2, 4},
	{"graveyardGenerator", 2, 4},
	{"graveyardTriggerUsed", 2, 1},
	{"graveyardsLeft", 1, 4},
	{"riderCountWord", 1, 4},
	{"riderParty", 1, 4},
	{"riderUnit", 4, 4},
	{"riderCount", 1, 4},
	{"riderPartiesLost", 1, 4},
	{"riderRebuildPending", 1, 1},
	{"convertCountWord", 1, 4},
	{"kingUnit", 1, 4},
	{"warpostBuilding", 1, 4},
	{"warpostBuilder", 1, 4},
	{"convertParty", 1, 4},
	{"convertedUnit", 4, 4},
	{"convertedCount", 1, 4},
	{"warpostPending", 1, 1},
	{"warpostTriggerArmed", 1, 1},
	{"kingCollecting", 1, 1},
	{"kingGearRearmed", 1, 1},
	{"spareFlag", 1, 1},
	{"rowCountWord", 1, 4},
	{"columnCountWord", 1, 4},
	{"reinforcementRow0", 4, 4},
	{"reinforcementRow1", 4, 4},
	{"reinforcementStep", 2, 4},
	{"reinforcementLeader", 2, 4},
	{"reinforcementsDone", 1, 1},
	{"towerPostsDone", 1, 1},
	{"graveyardsDone", 1, 1},
	{"PendingObjective", 1, 4},
};
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// Ids and other unsigned values go through Str, type and player numbers through I. Keep the two
// apart: std::to_string on an unsigned none id would give 4294967295, where the expected traces
// write -1.
std::string N(uint32_t value)
{
	return Str(value);
}

std::string I(int value)
{
	return std::to_string(value);
}

// Builds a run of consecutive ids to compare with a saved array: Series(1003, 4) gives 1003, 1004,
// 1005 and 1006. A count of 0 gives an empty list.
std::vector<uint32_t> Series(uint32_t first, uint32_t count)
{
	std::vector<uint32_t> values;
	for (uint32_t i = 0; i < count; ++i)
		values.push_back(first + i);
	return values;
}

// The base class gives each test a host to start with, so a test may call Setup or Load on it at
// once, or call StartMission for a mission already in play. The helpers below build expected trace
// lines and look names up as they run, so their results belong in the test body, after the host
// exists. Ids of things created in play are passed in by the caller, who has to count creations.
class KethraNethelPluginTest : public MissionPluginTest
{
protected:
	KethraNethelPluginTest()
		: MissionPluginTest(KETHRA_NETHEL_FIXTURE, KETHRA_NETHEL_PLUGIN)
	{
	}

	// A fresh mission past the opening and its timers of the first two seconds (resume, gear
	// hint, player 1 builds), with an empty trace. The next timer falls due at 90 s.
	void StartMission(uint32_t tickCount = ScriptHost::DefaultTickCountStart)
	{
		// A new host begins its ids at 1000 again and drops all triggers and timers. This is what
		// lets one test run many missions in a loop and still use the same id constants in every
		// pass.
		StartHost();
		// The tick count has to be set before Setup, because Setup seeds the plug-in's random
		// generator from it. Set later, it would leave the wandering paths out of step with a test
		// that seeds its own generator from the same number.
		host->SetTickCount(tickCount);
		host->Setup();
		// Setup leaves the opening to timer 0, armed for 0.1 s, and this step fires it. The next
		// step covers the timers the opening itself arms for 1.1, 1.2 and 2.0 s.
		host->Advance(0.1f);
		host->Advance(2.0f);
		host->Trace().Clear();
	}

	// The waypoint of a slot, as a number and as the trace writes it.
	uint32_t Wp(unsigned int slot) const { return Num(Waypoints[slot]); }
	std::string W(unsigned int slot) const { return Id(Waypoints[slot]); }
	// This is the king placed in the world, found by name. The king who comes back after a death
	// is a newly created unit with an id of his own, so expectations about him have to use that id
	// and not this helper.
	std::string King() const { return Id("VORRHUN_KING"); }
	std::string Hero(int i) const { return Id(Heroes[i]); }

	// Slots by name.
	static constexpr unsigned int Dest0 = 2, HauntedPath0 = 5, RidersPatrol = 15, RiderRoute0 = 16, Warpost = 22,
								  Spawn = 23, HeroStart = 25, WorkersStart = 26, Troll = 27, Road0 = 28,
								  Entrance = 34, OrbOfEnergy = 35, OrbOfReforming = 36, NearTower = 37;

	// Pieces of expected traces.
	Lines LookUpWaypoints() const { return WaypointOutLookUps(Waypoints); }
	// Expected in Setup and again in Load, as a restored mission has to load its dialogue actors
	// anew.
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(25)", "DialogueLoadActor(13)",
			"DialogueLoadActor(23)"};
	}
	// Two unit types are switched off, then five buildings each lose unit 11 and get unit 72 at
	// index 5. The same calls are expected in Setup and in Load, because these settings are not
	// among the fields of the saved block.
	static Lines LockedTypes()
	{
		Lines lines = {"UnitSetTypeEnabled(12, false)", "UnitSetTypeEnabled(11, false)"};
		for (int building : {13, 29, 30, 31, 36})
			Add(lines, {"BuildingRemoveUnit(" + I(building) + ", 11)", "BuildingAddUnitToIndex(" + I(building) + ", 72, 5)"});
		return lines;
	}
	static Lines Music22() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(22)", "MusicStartMusic()"}; }
	// Load repeats the waypoint look-ups and the settings, but looks up no hero, post or orb,
	// since those ids come back with the block. Nor does it register any of Setup's triggers. Its
	// last act is to arm timer 19, whose event restarts the music.
	Lines LoadTrace() const
	{
		Lines lines = {"@Load"};
		Add(lines, LookUpWaypoints());
		Add(lines, Actors());
		Add(lines, LockedTypes());
		Add(lines, {"SetGameConsoleGood()", "SetMissionType(20)", "SetCampaignTypeGood()", "RegisterCountdownGameTimer(19, 0.1)"});
		return lines;
	}
	// The seconds are passed as text because the line is compared character by character with the
	// trace: 2 s has to be written "2.0", not "2".
	static std::string Timer(int id, const char* seconds)
	{
		return "RegisterCountdownGameTimer(" + I(id) + ", " + seconds + ")";
	}
	static std::string Camera(const std::string& name) { return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)"; }
	static std::string SystemWait(const char* seconds) { return std::string("WaitSystemTime(") + seconds + ")"; }
	// A line that is spoken to its end before the script goes on, followed by the pause of 0.5 s.
	// The 2000 is the length in milliseconds that the host reports for every line in these traces.
	static Lines Line(int actor, int line)
	{
		return {"DialoguePlayLine(" + I(actor) + ", " + I(line) + ", true, 2000, -1, -1, -1, true) -> 2000", SystemWait("0.5")};
	}
	// The same call with false in the third place. The script goes on at once and spaces its
	// gestures with waits of its own, which together make up the 2000 ms of the line.
	static std::string TimedLine(int actor, int line)
	{
		return "DialoguePlayLine(" + I(actor) + ", " + I(line) + ", false, 2000, -1, -1, -1, true) -> 2000";
	}
	static std::string Gesture(const std::string& unit, int animation)
	{
		return "UnitPlayAnimationOnce(" + unit + ", " + I(animation) + ", -1)";
	}
	// The side is spliced into the call names, so "Left" gives
	// DialogueFadeLeftPortraitBackgroundToAlpha. The actor is set between the two fades, before
	// the unit's portrait is faded in.
	static Lines PortraitIn(const char* side, int actor, const std::string& unit)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(500, 1.0, false, 0)",
			"DialogueSet" + s + "PortraitActor(" + I(actor) + ", " + unit + ")",
			"DialogueFade" + s + "PortraitUnitToAlpha(1000, 1.0, false, 0)"};
	}
	static Lines PortraitOut(const char* side)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(1000, 0.0, false, 0)",
			"DialogueFade" + s + "PortraitUnitToAlpha(1000, 0.0, false, 0)"};
	}
	// Saving is switched off before the last line is spoken and on again only after EndGame, so
	// the whole defeat runs with saving and loading disabled.
	static Lines Defeat()
	{
		return {"EnableSaveLoad(false)", "DialoguePlayLine(23, 1180, true, 2000, -1, -1, -1, true) -> 2000",
			"WaitGameTime(1.2)", "EndGame(false)", "EnableSaveLoad(true)"};
	}
	std::string Move(const std::string& unit, unsigned int slot, const char* flags) const
	{
		return "UnitMoveWaypoint(" + unit + ", " + W(slot) + ", " + flags + ")";
	}
	// The id after the ampersand is the one the host writes back, so the caller must know it
	// beforehand by counting creations. A creation added anywhere earlier in the plug-in shows up
	// here as a shifted id.
	std::string Create(int type, int player, uint32_t id, unsigned int slot, bool flag) const
	{
		return "UnitCreate(" + I(type) + ", " + I(player) + ", &" + N(id) + ", " + W(slot) + ", " + (flag ? "true" : "false") + ")";
	}
	// The weapon is text because both values in use are written as the trace shows them: "80" arms
	// a unit and "-1" takes the override away again.
	std::string Weapon(uint32_t unit, const char* weapon) const
	{
		return "UnitBattleGearSetOverrideMeleeWeapon(" + N(unit) + ", " + weapon + ")";
	}

	// The whole of Setup in order, since the test compares it line by line. Only players 0 and 1
	// get an everything-dead trigger here; the one for player 4 is armed together with each
	// reinforcement wave. Near the end Setup arms timer 0, so the opening runs as an event of its
	// own and not inside Setup.
	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, LookUpWaypoints());
		// Adds a look-up together with the id it writes back. It appends to the list by reference,
		// so the place of each call in this function is the place of the line in the trace.
		auto lookUp = [&](const char* name)
		{ lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"); };
		for (const char* hero : Heroes)
			lookUp(hero);
		lookUp("VORRHUN_KING");
		lines.push_back("UnitStandGuard(" + King() + ", true, false)");
		for (const char* warpost : {"GRAVEYARD_1_WARPOST", "GRAVEYARD_2_WARPOST"})
		{
			lookUp(warpost);
			lines.push_back("BuildingApplyHitPointsOverride(" + Id(warpost) + ", 2.0)");
		}
		const struct
		{
			const char* name;
			const char* resource;
		} resources[] = {
			{"PLAYER_FOUNDRY", "3750.0"},
			{"PLAYER_MILL", "4500.0"},
			{"ORC_SMELTER", "4500.0"},
			{"ORC_SLAUGHTERHOUSE", "5000.0"},
		};
		for (const auto& building : resources)
		{
			lookUp(building.name);
			lines.push_back("BuildingSetContainedResource(" + Id(building.name) + ", " + building.resource + ")");
		}
		lookUp("TOWER_OF_SORCERY");
		for (const char* post : Posts)
		{
			lookUp(post);
			Add(lines, {"BuildingApplyHitPointsOverride(" + Id(post) + ", 2.0)", "RegisterBuildingHealthBelowPercentage(" + Id(post) + ", 95.0)", "RegisterBuildingKilled(" + Id(post) + ")"});
		}
		lookUp("REFORM_ORB");
		lookUp("ENERGY_ORB");
		Add(lines, Actors());
		Add(lines,
			{
				"RegisterEverythingDead(0)",
				"RegisterEverythingDead(1)",
				"RegisterBuildingKilled(" + Id("GRAVEYARD_1_WARPOST") + ")",
				"RegisterBuildingKilled(" + Id("GRAVEYARD_2_WARPOST") + ")",
				"RegisterPopulationReached(0, 30, 4)",
				"RegisterUnitHealthBelowPercentage(" + King() + ", 25.0)",
				"RegisterPlayerGainedPlaceOfPowerAtObject(3, " + Id("ENERGY_ORB") + ")",
				"RegisterPlayerGainedPlaceOfPowerAtObject(3, " + Id("REFORM_ORB") + ")",
				"RegisterPlayerNearWaypoint(0, " + W(Entrance) + ", 7)",
				"RegisterUnitKilled(" + King() + ")",
				"RegisterPlayerNearWaypoint(0, " + W(NearTower) + ", 10)",
			});
		Add(lines, LockedTypes());
		// The gear is asked about first and registered only then. In this world the answer is
		// false for all twelve, so each of them gets its trigger.
		for (int gear : GearHints)
			Add(lines, {"PlayerHasPlayerPurchasedBattleGear(0, " + I(gear) + ") -> false", "RegisterBattleGearLearned(0, " + I(gear) + ")"});
		Add(lines,
			{
				"AIUseCustomProfile(1)",
				"AIProfileSetDifficulty(1, 1)",
				"AIProfileSetAggressivenessAlpha(1, 0.4)",
				"AIProfileSetTacticsAlpha(1, 0.8)",
				"AIProfileSetScoutingAlpha(1, 0.5)",
				"AIProfileSetHarassmentAlpha(1, 0.5)",
				"AIProfileSetUsesBattleGear(1, true)",
				"EnableAIUnitTraining(1, 1, true)",
				"EnableAIUnitTraining(1, 36, false)",
				"EnableAIUnitTraining(1, 30, false)",
				"EnableAIUnitTraining(1, 32, false)",
				"EnableAIUnitTraining(1, 35, true)",
				"LimitAIBuildings(1, 8, 0)",
				"EnableAIBuilding(1, false)",
				"EnableAIFighting(1, false)",
				"EnableAITraining(1, true)",
				"EnableAIExpansion(1, false)",
				"EnableAIHarvesting(1, true)",
				"EnableAIFreeTraining(2, true)",
				"EnableAIFighting(2, false)",
				"EnableAIArmageddon(3, false)",
				"EnableAIFreeUnitDefense(3, false)",
				"EnableAIFreeTraining(3, true)",
				"EnableAIFighting(3, true)",
				"EnableAIExpansion(3, false)",
				"EnableSky()",
				"SetSkyTexture(2498, 2499)",
				"ObjectInitMeshes(" + Id("TOWER_OF_SORCERY") + ", 0.0, true)",
				"ResourceSetFood(0, 300)",
				"ResourceSetOre(0, 400)",
				"ResourceSetFood(1, 300)",
				"ResourceSetOre(1, 300)",
				"SetGameConsoleGood()",
				"SetMissionType(20)",
				"SetCampaignTypeGood()",
				"RegisterCountdownGameTimer(0, 0.1)",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"EnableShroud(true)",
				"SetPlayerTechLevel(0, 5)",
			});
		// The portrait takes the heroes in the order 0, 1, 3, 2.
		for (int hero : {0, 1, 3, 2})
			lines.push_back("UnitAddToGlobalHeroPortrait(" + Hero(hero) + ")");
		Add(lines, {"PlayerSetNameAsProfileName(0)", "PlayerSetName(1, 1125)", "PlayerSetName(3, 1126)", "PlayerSetName(4, 1127)", "PlayerOmitPlayerFromScoreReport(2)", "PlayerOmitPlayerFromScoreReport(5)"});
		return lines;
	}

	// Corvane speaks from the left, Mereth from the right, then Corvane again. Each portrait is
	// faded out before the other comes in. Lines spoken without gestures use Line, while lines
	// with gestures are spelled out as TimedLine with waits worked out from the 2000 ms the host
	// reports.
	Lines ExpectedOpeningCinematic() const
	{
		const std::string corvane = Hero(0), mereth = Hero(1);
		Lines lines = {
			"CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.3, 0.2, 1.0, 0.6, 0.4)",
			"MusicClearPlaylist()",
			"MusicAddToPlaylist(69)",
			"MusicAddToPlaylist(22)",
			"MusicStartMusic()",
			"CameraEnable()",
			Camera("CINE_OPENING_SHOT"),
			"CameraSetFarClipPlane(210.0)",
			"CinematicBegin(1.0, true)",
		};
		Add(lines, PortraitIn("Left", 25, corvane));
		for (int line : {1100, 1110, 1115})
			Add(lines, Line(25, line));
		Add(lines, PortraitOut("Left"));
		Add(lines, PortraitIn("Right", 13, mereth));
		// A 2000 ms line: 20 % is 0.4 s, and so on.
		Add(lines,
			{
				"CameraFollowPath(\"CINE_PATH_MERETH\", 6.0, true)",
				TimedLine(13, 1000),
				SystemWait("0.4"),
				Gesture(mereth, 6),
				SystemWait("0.8"),
				Gesture(mereth, 95),
				SystemWait("0.8"),
				SystemWait("0.5"),
				TimedLine(13, 1010),
				SystemWait("0.6"),
				Gesture(mereth, 7),
				SystemWait("1.4"),
				SystemWait("0.5"),
				TimedLine(13, 1015),
				SystemWait("0.4"),
				Gesture(mereth, 95),
				SystemWait("1.2"),
				Gesture(mereth, 95),
				SystemWait("0.4"),
				SystemWait("0.5"),
				Camera("CINE_OPENING_TOWER"),
			});
		Add(lines, Line(13, 1020));
		Add(lines, Line(13, 1030));
		Add(lines, {"DialoguePlayLine(13, 1040, true, 2000, -1, -1, -1, true) -> 2000", "CameraFollowPath(\"CINE_OPENING_PLACES_OF_POWER\", 8.0, true)", SystemWait("0.5")});
		Add(lines, Line(13, 1050));
		Add(lines, Line(13, 1060));
		lines.push_back(Camera("CINE_OPENING_GRAVEYARDS"));
		Add(lines, Line(13, 1070));
		Add(lines, PortraitOut("Right"));
		lines.push_back(Camera("CINE_OPENING_SHOT"));
		Add(lines, PortraitIn("Left", 25, corvane));
		Add(lines, {TimedLine(25, 1120), Gesture(corvane, 66), SystemWait("1.6"), Gesture(corvane, 7), SystemWait("0.4"), SystemWait("0.5"), TimedLine(25, 1125), Gesture(corvane, 95), SystemWait("1.0"), Gesture(corvane, 6), SystemWait("1.0"), "WaitGameTime(1.0)"});
		Add(lines, PortraitOut("Left"));
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	// The two graveyard objectives are crossed: 1153 points at the second generator's waypoint and
	// 1154 at the first. This matches event 13, where the loss of graveyard 2's warpost completes
	// 1153 and that of graveyard 1's completes 1154.
	Lines ExpectedObjectives() const
	{
		return {
			"AddNewMainObjective(769, false)",
			"SetObjectiveDescriptionID(769, 770)",
			"AddNewChildObjective(769, 1018, false)",
			"AddNewChildObjective(769, 1019, false)",
			"MarkObjectiveAsPersistantUntilComplete(1019, true)",
			"SetObjectiveType(1019, 4)",
			"SetObjectiveWaypoint(1019, " + W(OrbOfEnergy) + ")",
			"AddNewChildObjective(769, 1020, false)",
			"MarkObjectiveAsPersistantUntilComplete(1020, true)",
			"SetObjectiveType(1020, 4)",
			"SetObjectiveWaypoint(1020, " + W(OrbOfReforming) + ")",
			"AddNewMainObjective(1021, false)",
			"SetObjectiveDescriptionID(1021, 1022)",
			"AddNewChildObjective(1021, 1153, false)",
			"SetObjectiveType(1153, 0)",
			"SetObjectiveWaypoint(1153, " + W(1) + ")",
			"AddNewChildObjective(1021, 1154, false)",
			"SetObjectiveType(1154, 0)",
			"SetObjectiveWaypoint(1154, " + W(0) + ")",
			"AddNewMainObjective(1155, false)",
			"SetObjectiveDescriptionID(1155, 1156)",
			"AddNewMainObjective(1023, false)",
			"SetObjectiveDescriptionID(1023, 1024)",
		};
	}

	// A wave of reinforcements from the first id: two groups of four, each marching behind its
	// first unit from the road's start.
	Lines ExpectedWave(uint32_t first) const
	{
		// The trigger for the wiped-out player 4 is armed anew with each wave. All eight units are
		// created before any gets an order, and the four types repeat by group, so with a first id
		// of 1011 unit 1016 is of type 28.
		Lines lines = {"RegisterEverythingDead(4)"};
		const int types[] = {52, 28, 29, 50};
		for (uint32_t i = 0; i < 8; ++i)
			Add(lines, {Create(types[i % 4], 4, first + i, Troll, true), "RegisterUnitKilled(" + N(first + i) + ")"});
		for (uint32_t group = 0; group < 2; ++group)
		{
			// Unit 1011 leads group 0 and unit 1015 group 1. The other three form a chain in which
			// each guards the one just before it: 1012 guards 1011, 1013 guards 1012 and 1014
			// guards 1013.
			const uint32_t leader = first + 4 * group;
			Add(lines, March(leader, 0));
			for (uint32_t i = 1; i < 4; ++i)
				lines.push_back(Guard(leader + i, leader + i - 1));
		}
		return lines;
	}
	// A new leader's orders from a step to the road's end.
	Lines March(uint32_t leader, unsigned int fromStep) const
	{
		// The road has six steps, slots 28 to 33, and each gets a move and a trigger. The first
		// order has all flags false, the following ones true in the third place. From step 2 this
		// gives four moves, to slots 30 to 33; from step 6 or beyond the list is empty, which is
		// what a leader past the road's end is expected to get.
		Lines lines;
		for (unsigned int step = fromStep; step < 6; ++step)
			Add(lines, {Move(N(leader), Road0 + step, step == fromStep ? "false, false, false, false" : "false, false, true, false"), "RegisterUnitNearWaypoint(" + N(leader) + ", " + W(Road0 + step) + ", 5)"});
		return lines;
	}
	static std::string Guard(uint32_t unit, uint32_t guarded)
	{
		return "UnitGuardUnit(" + N(unit) + ", " + N(guarded) + ", true, false)";
	}

	// All of this happens inside the one event of timer 0. The order of the creations fixes the id
	// constants at the top of the file: generators, party, riders, workers and last the wave.
	// Moving one block in the plug-in therefore changes ids in nearly every test.
	Lines ExpectedOpening() const
	{
		Lines lines = {"@Event(0, 0, 0)"};
		// The graveyards.
		for (uint32_t i = 0; i < 2; ++i)
		{
			// Generator i stands at slot i and sends its units to slot 2 + i. The near-waypoint
			// trigger for type 52 belongs to that destination, and its event is what later sets a
			// spawn wandering.
			const std::string generator = N(FirstGeneratorId + i);
			Add(lines, {"UnitGeneratorCreate(" + W(i) + ", 2, 52, 0, 10.0, 3, 8) -> " + generator, "UnitGeneratorSetModeMoveWaypoint(" + generator + ", " + W(Dest0 + i) + ", false, false, false)", "UnitGeneratorStart(" + generator + ")", "RegisterUnitTypeNearWaypoint(52, 1, " + W(Dest0 + i) + ", 3)"});
		}
		// The riders, armed while the enemy keeps the energy orb.
		lines.push_back("CreateAssaultWarParty(3, &" + N(RiderPartyId) + ")");
		for (uint32_t i = 0; i < 4; ++i)
			Add(lines, {Create(33, 3, FirstRiderId + i, RidersPatrol, true), "AddUnitToWarParty(3, " + N(RiderPartyId) + ", " + N(FirstRiderId + i) + ")", Weapon(FirstRiderId + i, "80")});
		lines.push_back("DeployWarPartyToWayPoint(3, " + N(RiderPartyId) + ", " + W(RidersPatrol) + ")");
		for (unsigned int n = 0; n < 5; ++n)
			lines.push_back("AIWarPartyPatrol(3, " + N(RiderPartyId) + ", " + W(RiderRoute0 + n) + ", false, false, true)");
		lines.push_back("RegisterAIWarPartyDisbanded(3, " + N(RiderPartyId) + ")");
		// The tower opening.
		const std::string tower = Id("TOWER_OF_SORCERY");
		Add(lines, {"CinematicFadeOutBeforeCinematic(1.0)", "ObjectBattleGearGiveBattleGear(" + tower + ", 51)", "ObjectBattleGearActivate(" + tower + ", 51)"});
		Add(lines, ExpectedOpeningCinematic());
		lines.push_back("GameCameraScrollToUnit(" + Hero(0) + ", 0.0)");
		for (int hero = 0; hero < 4; ++hero)
			lines.push_back(Move(Hero(hero), HeroStart, "true, false, false, true"));
		for (uint32_t i = 0; i < 4; ++i)
			lines.push_back(Create(39, 0, FirstWorkerId + i, WorkersStart, true));
		Add(lines, {Timer(8, "2.0"), Timer(9, "90.0"), "CinematicFadeInAfterCinematic(1.0)"});
		Add(lines, ExpectedObjectives());
		// Timer 17 is armed three times under the same id, once for each grant to player 1. The
		// other two timers, 7 and 20, fall due within the first two seconds.
		Add(lines, {Timer(7, "1.1"), Timer(20, "1.2"), Timer(17, "900.0"), Timer(17, "1380.0"), Timer(17, "1700.0")});
		// The first reinforcements.
		Add(lines, ExpectedWave(FirstReinforcementId));
		return lines;
	}

	// The king's warpost raised: population reached, the builder sent 60 s later, the warpost
	// reported built (its id given), the king summoned and standing at his spawn, then at the
	// warpost with the first spawn near him. The trace is empty afterwards.
	void RaiseWarpostAndCallTheKing(uint32_t warpost, uint32_t firstCalled)
	{
		// The first step arms timer 18 for 60 s, and the advance lets it fire. Each step below
		// relies on a trigger armed by the one before, so the order cannot be changed. The helper
		// is void because the ASSERT macros return from the function they stand in.
		ASSERT_TRUE(host->FireArmed(78));
		host->Advance(60.0f);
		// The answer has to be queued before the event is fired, as the plug-in asks the question
		// while it handles the event.
		host->RespondOnce("BuildingGetFirstBuildingOfTypeNearWaypoint", {double(warpost)});
		ASSERT_TRUE(host->FireArmed(41));
		ASSERT_TRUE(host->FireArmed(38, Num("VORRHUN_KING")));
		// The king's first arrival, at his spawn, armed the trigger for the warpost that fires
		// next. In that event he looks for a unit to call, so the answer is queued between the
		// two.
		host->RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {double(firstCalled)});
		ASSERT_TRUE(host->FireArmed(38, Num("VORRHUN_KING")));
		host->Trace().Clear();
	}
	// One unit reaches the king and is converted; before the fourth, the king's gear is ready
	// again 3 s later and calls the next unit (given).
	void Convert(uint32_t unit, uint32_t next)
	{
		ASSERT_TRUE(host->FireArmed(58, unit));
		// Timer 3 falls due after these 3 s and registers the gear as ready, which arms event 79.
		// Its handler then calls the next unit and arms the near-king trigger for it, so
		// Convert(next, ...) can follow directly.
		host->Advance(3.0f);
		host->RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {double(next)});
		ASSERT_TRUE(host->FireArmed(79));
		host->Trace().Clear();
	}
	// The target is checked first and the gear fired only on a valid answer of true, as it is in
	// these traces. The unit then stands guard and gets the same weapon override as the riders.
	Lines Conversion(uint32_t unit, bool fourth) const
	{
		Lines lines = {
			"UnitBattleGearIsUnitValidTarget(" + King() + ", 58, " + N(unit) + ", true) -> true",
			"UnitBattleGearActivateTargetUnit(" + King() + ", 58, " + N(unit) + ", true, false, true)",
			"UnitStandGuard(" + King() + ", true, true)",
			"UnitStandGuard(" + N(unit) + ", true, false)",
			Weapon(unit, "80"),
		};
		// The fourth conversion fills the list, so no further unit is called: timer 6 sends the
		// party out after 2 s and timer 4 brings the king's other gear back after 20 s. Before
		// that, timer 3 leads to the next call after 3 s.
		if (fourth)
			Add(lines, {Timer(6, "2.0"), Timer(4, "20.0")});
		else
			lines.push_back(Timer(3, "3.0"));
		// Armed again after every report of a unit near the king, with a limit of 30.0 instead of
		// the 25.0 set in Setup. A report that comes when the list is full leaves this line alone
		// in the trace.
		lines.push_back("RegisterUnitHealthBelowPercentage(" + King() + ", 30.0)");
		return lines;
	}
	// Looks for a unit of type 52 of player 3 within 30.0 of the warpost, sends it to the king and
	// arms the trigger whose event 58 converts it. When the search finds nothing, the trace holds
	// the search alone.
	Lines CallUnit(uint32_t unit) const
	{
		return {"UnitGetFirstUnitOfTypeNearWaypoint(52, " + W(Warpost) + ", 3, 30.0, &" + N(unit) + ")", "UnitMoveToUnit(" + N(unit) + ", " + King() + ", false, false, true)", "RegisterUnitNearUnit(" + N(unit) + ", " + King() + ", 5.0)"};
	}
	// The trace for a living king, whose state is asked before anything is ordered. The four units
	// appear at the spawn he walks to and take the ids from firstSpawn on. With a dead king
	// neither his move nor the units are expected, only a wait for a type-79 unit.
	Lines Summon(uint32_t firstSpawn) const
	{
		Lines lines = {"UnitIsUnitAlive(" + King() + ") -> true", Move(King(), Spawn, "true, false, false, false"), "RegisterUnitNearWaypoint(" + King() + ", " + W(Spawn) + ", 5)"};
		for (uint32_t i = 0; i < 4; ++i)
			lines.push_back(Create(52, 3, firstSpawn + i, Spawn, true));
		return lines;
	}
	// The two flags cover the three ways a warpost is ordered. The first builder is new and arms
	// the trigger for the finished building; a replacement is new but finds that trigger still
	// armed; an idle builder is only sent again. The idle trigger is armed in all three.
	Lines PlaceWarpost(uint32_t builder, bool newBuilder, bool armTrigger) const
	{
		Lines lines;
		if (newBuilder)
			Add(lines, {Create(50, 3, builder, Spawn, false), "RegisterUnitKilled(" + N(builder) + ")"});
		lines.push_back("UnitPlaceWarpost(" + N(builder) + ", " + W(Warpost) + ", 0.0, true, false, false)");
		if (armTrigger)
			lines.push_back("RegisterNumBuildingsNearWaypoint(1, 3, " + W(Warpost) + ", 1.0, 4, -1)");
		lines.push_back("RegisterUnitIdle(" + N(builder) + ")");
		return lines;
	}
	// The ending cinematic filmed on a hero.
	Lines ExpectedEnding(const std::string& hero) const
	{
		const std::string tower = Id("TOWER_OF_SORCERY");
		// The camera follows the hero passed in, so the same sequence serves the living Corvane
		// and a substitute. The fade-out, the search for the hero and the removal of the enemy
		// units come before this, and the caller adds them.
		Lines lines = {
			"CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.25, 0.6, 1.0, 0.5, 1.0)",
			"MusicAddToPlaylist(68)",
			"MusicSetPlaylistNext()",
			"MusicStartMusic()",
			"CameraEnable()",
			"CameraFollowUnit(" + hero + ", 0.0)",
			"ObjectPlayAnimation(" + tower + ", 5, -1)",
			"CinematicBegin(1.0, true)",
		};
		Add(lines, PortraitIn("Left", 25, hero));
		Add(lines, Line(25, 1130));
		Add(lines, {Camera("CINE_ENDING_SHOT"), "ObjectStartCrossFade(" + tower + ", 3500, 1.0)", "WaitGameTime(1.0)"});
		Add(lines, Line(25, 1140));
		Add(lines, {"UnitCelebrateVictoryAll(0)", "WaitGameTime(2.0)"});
		Add(lines, PortraitOut("Left"));
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}
	// The four posts and both graveyard warposts destroyed.
	void DestroyPostsAndGraveyards()
	{
		// FireArmed needs a registered trigger, so this also checks that Setup armed all six. The
		// posts go first; once they and the warposts are gone and both orbs are held, the last
		// event runs the victory at once.
		for (const char* post : Posts)
			ASSERT_TRUE(host->FireArmed(13, Num(post))) << post;
		for (const char* warpost : {"GRAVEYARD_1_WARPOST", "GRAVEYARD_2_WARPOST"})
			ASSERT_TRUE(host->FireArmed(13, Num(warpost))) << warpost;
	}
};

// Take keeps the lines that start with @, which mark the entry into the plug-in, so this test also
// fixes which event each call belongs to. The other tests mostly use TakeCalls and compare the
// calls alone.
TEST_F(KethraNethelPluginTest, SetupAndOpeningTracesAreExact)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());
	// The steps the opening arms for its first seconds.
	host->Advance(2.0f);
	// The events come in the order they fall due, 1.1, 1.2 and 2.0 s, although the opening armed
	// timer 8 before 7 and 20. Player 1 may build only from the last of them on.
	Lines next = {"@Event(0, 7, 0)", "SetCurrentHighlightedObjective(769)", "PopObjectivesScreen()", "CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(next, Music22());
	Add(next, {"@Event(0, 20, 0)", "AddNewBattleGearHint(40)", "@Event(0, 8, 0)", "EnableAIBuilding(1, true)"});
	ExpectExact(Take(), next);
}

// For each grant the test stops half a second before it is due and checks that no food has come,
// then advances one second across it. Timers for other things also fire on the way, which is why
// the calls are matched in order and not exactly.
TEST_F(KethraNethelPluginTest, PlayerOneGetsItsGrantsAt900And1380And1700Seconds)
{
	StartMission();
	const Lines grant = {"ResourceAddFood(1, 1500)", "ResourceAddOre(1, 1500)"};
	// The opening armed the timers as it ended, 2 s of play ago.
	const int64_t armedAt = host->GameTimeMs() - 2000;
	for (int64_t at : {900000, 1380000, 1700000})
	{
		SCOPED_TRACE(at);
		// The step is worked out from the host's clock and not from the last step, so rounding in
		// the float seconds does not add up. The first pass advances 897.5 s, as 2 s have already
		// gone; the second starts at 900.5 s and advances 479 s.
		host->Advance(float(double(armedAt + at - 500 - host->GameTimeMs()) / 1000.0));
		for (const std::string& call : TakeCalls())
			EXPECT_EQ(call.find("ResourceAddFood"), std::string::npos) << call;
		host->Advance(1.0f);
		ExpectInOrder(TakeCalls(), grant);
	}
	// Goes on long past the last grant to show that the three timers fire once each and are not
	// armed again.
	host->Advance(1000.0f);
	for (const std::string& call : TakeCalls())
		EXPECT_EQ(call.find("ResourceAddFood"), std::string::npos) << call;
}

// Each row starts a mission of its own, brings it into the state it needs, then fires one raw
// event and compares everything that event calls. Rows that expect an empty list are as important
// as the others: they pin down which ids, waypoints and states the handler must ignore.
TEST_F(KethraNethelPluginTest, EachRowOfTheDispatchTable)
{
	const uint32_t p = FirstPlayId;
	const uint32_t king = Num("VORRHUN_KING");
	const uint32_t energy = Num("ENERGY_ORB"), reform = Num("REFORM_ORB");
	// Both steps are functions so that they run inside the loop, after that row's mission has
	// started. An expectation that uses the random path is thus worked out anew for its row.
	struct Case
	{
		const char* name;
		std::function<void()> before;
		int code;
		uint32_t p1, p2;
		std::function<Lines()> calls;
	};
	// Wraps a fixed list as a function. The list is captured by value, because the argument is
	// gone by the time the loop calls it.
	auto lines = [](Lines calls)
	{ return [calls]
	  { return calls; }; };
	auto nothing = [] {};
	// Fires the timer's event directly, without letting its time pass. Timer 18 used this way
	// creates the builder with the id FirstPlayId and leaves the clock where it was.
	auto timer = [this](uint32_t id)
	{ return [this, id]
	  { host->FireRaw(0, id, 0); }; };
	auto raw = [this](int code, uint32_t p1, uint32_t p2)
	{ return [this, code, p1, p2]
	  { host->FireRaw(code, p1, p2); }; };
	// The haunted path the first draw of the generator seeded in Setup (tick count 0) picks.
	auto firstPath = [this]
	{
		// Good for the first draw of a mission only. A row that made the plug-in draw twice would
		// need the second value of the same generator. The result is one of the ten slots 5 to 14.
		L_Random random;
		random.Seed(0);
		return HauntedPath0 + random.NextBelow(10);
	};
	// A spawn found sets out along its path; with none found nobody is sent, and the triggers
	// come back all the same.
	auto wander = [this, firstPath](const std::string& unit)
	{
		const unsigned int path = firstPath();
		if (unit == "-1")
			return Lines{Timer(1, "7.0")};
		return Lines{"UnitBattleGearOverrideIsPassive(" + unit + ", false)", Move(unit, path, "false, false, false, false"), "RegisterUnitNearWaypoint(" + unit + ", " + W(path) + ", 5)", Timer(1, "7.0")};
	};
	Lines riderWeapons[2];
	for (int set = 0; set < 2; ++set)
	{
		// Set 0 takes the weapons away, for the moment player 0 gains the energy orb; set 1 gives
		// them back when player 3 regains it.
		for (uint32_t i = 0; i < 4; ++i)
			riderWeapons[set].push_back(Weapon(FirstRiderId + i, set ? "80" : "-1"));
		// The converted list holds nothing yet: its four empty slots are not asked about.
	}
	Lines sortie;
	for (uint32_t i = 0; i < 4; ++i)
		Add(sortie, {Create(33, 3, p + i, Spawn, true), "UnitAttackPlayerUnit(" + N(p + i) + ", 0, false)"});
	// When any reinforcement dies, the guard orders of both groups are given again, so a death in
	// group 0 is followed by these three unchanged lines for group 1.
	Lines groupOneGuards = {Guard(1016, 1015), Guard(1017, 1016), Guard(1018, 1017)};
	auto reachRoadEnd = [this]
	{
		// Six reports for the leader of group 1, with 0 in place of a waypoint. The group's step
		// goes up with each report from its leader, whatever the waypoint, so the sixth one takes
		// it to the road's end.
		for (int step = 0; step < 6; ++step)
			host->FireRaw(38, FirstReinforcementId + 4, 0);
	};
	const std::string tower = Id("TOWER_OF_SORCERY");
	// The number that opens each name is the event code and the rest tells the state or the
	// parameter. Fields that hold 0 until they are filled are probed on purpose: an id of 0
	// matches the warpost before one exists, while the converted party is not taken for a match.
	const Case cases[] = {
		{"5 the builder on its way", timer(18), 5, p, 0, lines({Timer(2, "30.0")})},
		{"5 the king", nothing, 5, king, 0, lines({Timer(5, "120.0")})},
		{"5 a reinforcement behind its leader", nothing, 5, 1012, 0, [&]
			{
				// Unit 1012 stood between 1011 and 1013, so 1013 now guards the leader itself.
				// 1014 still guards 1013 and just gets its order again.
				Lines calls = {Guard(1013, 1011), Guard(1014, 1013)};
				Add(calls, groupOneGuards);
				return calls;
			}},
		{"5 the none id with no builder", nothing, 5, None, 0, lines({})},
		{"5 another unit", nothing, 5, 4242, 0, lines({})},
		{"9 the king, not collecting", nothing, 9, king, 0, lines({Move(King(), Spawn, "true, false, false, true")})},
		{"9 the king while collecting", raw(58, 4242, 0), 9, king, 0, lines({Move(King(), Spawn, "true, false, false, true"), Timer(6, "2.0")})},
		{"10 the builder", timer(18), 10, p, 0, [&]
			{ return PlaceWarpost(p, false, false); }},
		{"10 another unit", timer(18), 10, 4242, 0, lines({})},
		// The warpost field holds 0 until the first warpost is placed.
		{"13 the warpost (0 before any)", nothing, 13, 0, 0, [&]
			{ return PlaceWarpost(p, true, true); }},
		{"13 graveyard 1", nothing, 13, Num("GRAVEYARD_1_WARPOST"), 0, lines({"UnitGeneratorStop(" + N(FirstGeneratorId) + ")", "MarkObjectiveAsComplete(1154)"})},
		{"13 graveyard 2", nothing, 13, Num("GRAVEYARD_2_WARPOST"), 0, lines({"UnitGeneratorStop(" + N(FirstGeneratorId + 1) + ")", "MarkObjectiveAsComplete(1153)"})},
		{"13 a tower post", nothing, 13, Num("TOWER_POST_3"), 0, lines({"ObjectBattleGearDeactivate(" + tower + ", 51)", "ObjectBattleGearGiveBattleGear(" + tower + ", 57)", "ObjectBattleGearActivate(" + tower + ", 57)"})},
		{"13 another building", nothing, 13, Num("PLAYER_MILL"), 0, lines({})},
		{"17 the second post", nothing, 17, Num("TOWER_POST_2"), 0, lines(sortie)},
		{"17 another post", nothing, 17, Num("TOWER_POST_1"), 0, lines({})},
		{"24 player 0", nothing, 24, 0, 0, lines(Defeat())},
		{"24 player 1", nothing, 24, 1, 0, lines({"MarkObjectiveAsComplete(1155)", "AddHintText(1158)", "ResourceAddPower(0, 4)"})},
		{"24 player 4 on the road", nothing, 24, 4, 0, lines({"MarkObjectiveAsComplete(1023)", "AddHintText(1157)", "ResourceAddPower(0, 2)"})},
		{"24 player 4 at the road's end", reachRoadEnd, 24, 4, 0, lines({})},
		{"24 player 2", nothing, 24, 2, 0, lines({})},
		{"28 the entrance", nothing, 28, 0, Wp(Entrance), lines({})},
		{"28 near the tower", nothing, 28, 0, Wp(NearTower), lines({"AddHintText(1168)"})},
		{"28 another waypoint", nothing, 28, 0, Wp(HeroStart), lines({})},
		{"38 the king at his spawn", nothing, 38, king, Wp(Spawn), lines({"UnitBattleGearHasBattleGear(" + King() + ", 29) -> false", "UnitBattleGearGiveBattleGear(" + King() + ", 29)", "UnitBattleGearHasBattleGear(" + King() + ", 58) -> false", "UnitBattleGearGiveBattleGear(" + King() + ", 58)", "UnitBattleGearActivateTargetLocation(" + King() + ", 29, " + W(Warpost) + ", true, false, true)", "RegisterUnitNearWaypoint(" + King() + ", " + W(Warpost) + ", 10)"})},
		{"38 the king at the warpost, nobody near", nothing, 38, king, Wp(Warpost), lines({"UnitGetFirstUnitOfTypeNearWaypoint(52, " + W(Warpost) + ", 3, 30.0, &-1)"})},
		{"38 a reinforcement", nothing, 38, 1017, Wp(Road0), lines({})},
		{"38 another unit wanders on", nothing, 38, 4242, Wp(HauntedPath0 + 3), [&]
			{ return wander("4242"); }},
		{"39 graveyard 1's destination", nothing, 39, 52, Wp(Dest0), [&]
			{
				Lines calls = {"UnitGetFirstUnitOfTypeNearWaypoint(52, " + W(Dest0) + ", 2, 3.0, &-1)"};
				Add(calls, wander("-1"));
				return calls;
			}},
		{"39 another waypoint", nothing, 39, 52, Wp(HeroStart), lines({})},
		{"41 the warpost", nothing, 41, 3, Wp(Warpost), [&]
			{
				// The search finds no building here, yet the handler still registers the none id
				// and calls the king. His summons depend on the event, not on the answer.
				Lines calls = {"BuildingGetFirstBuildingOfTypeNearWaypoint(1, " + W(Warpost) + ", 3, 1.0, &-1)", "RegisterBuildingKilled(-1)"};
				Add(calls, Summon(p));
				return calls;
			}},
		{"41 another waypoint", nothing, 41, 3, Wp(Spawn), lines({})},
		{"43 no unit left (the warpost field still 0)", nothing, 43, 3, 0, [&]
			{ return Summon(p); }},
		{"43 after the entrance", raw(28, 0, Wp(Entrance)), 43, 3, 0, lines({})},
		{"43 with the warpost gone", raw(13, 0, 0), 43, 3, 0, lines({})},
		{"43 another count", nothing, 43, 3, 1, lines({})},
		{"58 a unit near the king", nothing, 58, 4242, 0, [&]
			{ return Conversion(4242, false); }},
		{"67 player 0 takes the energy orb", nothing, 67, 0, energy, [&]
			{
				// The trigger is armed for the other side each time, so the orb can change hands
				// any number of times. Only a capture by player 0 also arms a timer, which sends
				// the king out 1 s later.
				Lines calls = {"RegisterPlayerGainedPlaceOfPowerAtObject(3, " + N(energy) + ")"};
				Add(calls, riderWeapons[0]);
				calls.push_back(Timer(14, "1.0"));
				return calls;
			}},
		{"67 player 3 takes the energy orb", nothing, 67, 3, energy, [&]
			{
				Lines calls = {"RegisterPlayerGainedPlaceOfPowerAtObject(0, " + N(energy) + ")"};
				Add(calls, riderWeapons[1]);
				return calls;
			}},
		{"67 player 0 takes the reform orb", nothing, 67, 0, reform, lines({"RegisterPlayerGainedPlaceOfPowerAtObject(3, " + N(reform) + ")", Timer(13, "1.0")})},
		{"67 player 3 takes the reform orb", nothing, 67, 3, reform, lines({"RegisterPlayerGainedPlaceOfPowerAtObject(0, " + N(reform) + ")"})},
		{"67 another object", nothing, 67, 0, Num("TOWER_OF_SORCERY"), lines({})},
		{"76 a gear learned", nothing, 76, 0, 44, lines({"AddNewBattleGearHint(44)"})},
		{"77 the rider party", nothing, 77, 3, RiderPartyId, lines({Timer(12, "90.0")})},
		{"77 the converted party (0 before any)", nothing, 77, 3, 0, lines({})},
		{"78 population before the entrance", nothing, 78, 0, 30, lines({Timer(18, "60.0")})},
		{"78 population after the entrance", raw(28, 0, Wp(Entrance)), 78, 0, 30, lines({})},
		{"79 conversion gear ready", nothing, 79, king, 58, lines({"UnitGetFirstUnitOfTypeNearWaypoint(52, " + W(Warpost) + ", 3, 30.0, &-1)"})},
		{"79 warpost gear ready", nothing, 79, king, 29, lines({"UnitBattleGearActivateTargetLocation(" + King() + ", 29, " + W(Spawn) + ", true, false, true)", Timer(15, "5.0"), Timer(16, "60.0")})},
		{"79 another gear", nothing, 79, king, 30, lines({})},
		{"2 a code the mission does not handle", nothing, 2, 0, 0, lines({})},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		c.before();
		// Drops what the preparation called, so that the comparison below holds the calls of the
		// one event under test.
		host->Trace().Clear();
		host->FireRaw(c.code, c.p1, c.p2);
		ExpectExact(TakeCalls(), c.calls());
	}
}

// The test runs a second L_Random next to the plug-in's, seeded with the same tick count. Both
// must draw equally often and in the same order, so every event that makes a unit wander has to be
// matched by exactly one call of the wander helper.
TEST_F(KethraNethelPluginTest, WanderersFollowTheGeneratorSeededInSetupAndOnlyUsedTriggersComeBack)
{
	for (uint32_t tick : {0u, 123456789u, 0xFFFFFFF0u})
	{
		SCOPED_TRACE(tick);
		StartMission(tick);
		L_Random expected;
		expected.Seed(tick);
		// A spawn reaches graveyard 1's destination and sets out, then walks on from path to
		// path; another reaches graveyard 2's.
		const uint32_t spawn = 5000, other = 5001;
		// Each call draws one number, so it must not be called twice for one event. A destination
		// of 0 or 1 adds the search at that graveyard; -1 stands for a unit already walking, whose
		// id comes with the event and is not searched for.
		auto wander = [&](uint32_t unit, int destination)
		{
			const unsigned int path = HauntedPath0 + expected.NextBelow(10);
			Lines calls;
			if (destination >= 0)
				calls.push_back("UnitGetFirstUnitOfTypeNearWaypoint(52, " + W(Dest0 + unsigned(destination)) + ", 2, 3.0, &" + N(unit) + ")");
			Add(calls, {"UnitBattleGearOverrideIsPassive(" + N(unit) + ", false)", Move(N(unit), path, "false, false, false, false"), "RegisterUnitNearWaypoint(" + N(unit) + ", " + W(path) + ", 5)", Timer(1, "7.0")});
			return calls;
		};
		host->RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {double(spawn)});
		ASSERT_TRUE(host->FireArmed(39, 52)); // graveyard 1's trigger is armed first
		ExpectExact(TakeCalls(), wander(spawn, 0));
		// Each walk ends in a trigger for the same unit at its next waypoint, so firing event 38
		// again and again follows the unit from path to path.
		for (int walk = 0; walk < 3; ++walk)
		{
			ASSERT_TRUE(host->FireArmed(38, spawn));
			ExpectExact(TakeCalls(), wander(spawn, -1));
		}
		host->RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {double(other)});
		// The same event now reaches graveyard 2, because graveyard 1's trigger was used above and
		// does not come back before 7 s have passed.
		ASSERT_TRUE(host->FireArmed(39, 52));
		ExpectExact(TakeCalls(), wander(other, 1));
		// 7 s after the first arrivals both used triggers come back, each once; the later
		// timers find nothing to re-arm.
		host->Advance(7.0f);
		ExpectExact(TakeCalls(), {"RegisterUnitTypeNearWaypoint(52, 1, " + W(Dest0) + ", 3)", "RegisterUnitTypeNearWaypoint(52, 1, " + W(Dest0 + 1) + ", 3)"});
	}
	// Only the graveyard whose trigger fired is armed again.
	StartMission();
	host->FireRaw(39, 52, Wp(Dest0 + 1));
	host->Trace().Clear();
	host->Advance(7.0f);
	ExpectExact(TakeCalls(), {"RegisterUnitTypeNearWaypoint(52, 1, " + W(Dest0 + 1) + ", 3)"});
	// Timer 1 again, with no trigger used since: it arms nothing, so a trigger is never registered
	// twice.
	host->FireRaw(0, 1, 0);
	ExpectExact(TakeCalls(), {});
}

// Follows one king through the whole cycle, so the ids run on: the builder is 1019, the four
// spawns 1020 to 1023 and their party 1024. Exact comparisons are used except where the advance
// crosses the timer at 90 s or leaves other calls in between.
TEST_F(KethraNethelPluginTest, KingRaisesHisWarpostAndConvertsUpToFour)
{
	StartMission();
	const uint32_t builder = FirstPlayId, warpost = 7000;
	const uint32_t king = Num("VORRHUN_KING");
	// Population 30 before the entrance: the builder sets out 60 s later.
	ASSERT_TRUE(host->FireArmed(78));
	ExpectExact(TakeCalls(), {Timer(18, "60.0")});
	host->Advance(60.0f);
	ExpectExact(TakeCalls(), PlaceWarpost(builder, true, true));
	// The warpost stands: the king walks to his spawn and four spawns appear there.
	host->RespondOnce("BuildingGetFirstBuildingOfTypeNearWaypoint", {double(warpost)});
	ASSERT_TRUE(host->FireArmed(41));
	Lines built = {"BuildingGetFirstBuildingOfTypeNearWaypoint(1, " + W(Warpost) + ", 3, 1.0, &" + N(warpost) + ")", "RegisterBuildingKilled(" + N(warpost) + ")"};
	Add(built, Summon(builder + 1));
	ExpectExact(TakeCalls(), built);
	// At the spawn he gets the gear he lacks (he has 29) and fires 29 at the warpost.
	host->RespondOnce("UnitBattleGearHasBattleGear", {1});
	ASSERT_TRUE(host->FireArmed(38, king));
	ExpectExact(TakeCalls(),
		{
			"UnitBattleGearHasBattleGear(" + King() + ", 29) -> true",
			"UnitBattleGearHasBattleGear(" + King() + ", 58) -> false",
			"UnitBattleGearGiveBattleGear(" + King() + ", 58)",
			"UnitBattleGearActivateTargetLocation(" + King() + ", 29, " + W(Warpost) + ", true, false, true)",
			"RegisterUnitNearWaypoint(" + King() + ", " + W(Warpost) + ", 10)",
		});
	// At the warpost he calls the first spawn.
	const uint32_t spawn = builder + 1;
	host->RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {double(spawn)});
	ASSERT_TRUE(host->FireArmed(38, king));
	ExpectExact(TakeCalls(), CallUnit(spawn));

	// Four conversions, each calling the next unit when the gear is ready again.
	for (uint32_t i = 0; i < 3; ++i)
	{
		SCOPED_TRACE(i);
		ASSERT_TRUE(host->FireArmed(58, spawn + i));
		ExpectExact(TakeCalls(), Conversion(spawn + i, false));
		host->Advance(3.0f);
		ExpectExact(TakeCalls(), {"RegisterBattleGearReady(" + King() + ", 58)"});
		host->RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {double(spawn + i + 1)});
		ASSERT_TRUE(host->FireArmed(79));
		ExpectExact(TakeCalls(), CallUnit(spawn + i + 1));
	}
	ASSERT_TRUE(host->FireArmed(58, spawn + 3));
	ExpectExact(TakeCalls(), Conversion(spawn + 3, true));
	// A fifth report converts nothing and writes nowhere; the gear ready for 58 calls nobody.
	host->FireRaw(58, 4242, 0);
	ExpectExact(TakeCalls(), {"RegisterUnitHealthBelowPercentage(" + King() + ", 30.0)"});
	host->FireRaw(79, king, 58);
	ExpectExact(TakeCalls(), {});
	// 2 s later the four converted go against player 0 as one party.
	host->Advance(2.0f);
	// The fifth id after the builder's: the four spawns come between the builder and the party.
	const uint32_t party = FirstPlayId + 5;
	Lines attack = {"CreateAssaultWarParty(3, &" + N(party) + ")"};
	for (uint32_t i = 0; i < 4; ++i)
		attack.push_back("AddUnitToWarParty(3, " + N(party) + ", " + N(spawn + i) + ")");
	Add(attack, {"DeployWarPartyToPlayerID(3, " + N(party) + ", 0)", "RegisterAIWarPartyDisbanded(3, " + N(party) + ")"});
	ExpectExact(TakeCalls(), attack);
	Decoded fields = SavedNow(SavedFields);
	// Sending the party out does not empty the list. The ids and the count of 4 stay until the
	// party is disbanded, and until then further reports convert nobody.
	EXPECT_EQ(fields["convertedUnit"], Series(spawn, 4));
	EXPECT_EQ(fields["convertedCount"], std::vector<uint32_t>{4});
	// 20 s after the fourth, gear 29 at the spawn; 5 s later he guards it, 60 s later the gear
	// comes again while the warpost stands.
	host->Advance(18.0f); // player 1 starts fighting meanwhile
	ExpectInOrder(TakeCalls(), {"RegisterBattleGearReady(" + King() + ", 29)"});
	ASSERT_TRUE(host->FireArmed(79));
	ExpectExact(TakeCalls(), {"UnitBattleGearActivateTargetLocation(" + King() + ", 29, " + W(Spawn) + ", true, false, true)", Timer(15, "5.0"), Timer(16, "60.0")});
	host->Advance(5.0f);
	ExpectExact(TakeCalls(), {"UnitGuardWaypoint(" + King() + ", " + W(Spawn) + ", true, false)"});
	host->Advance(55.0f);
	ExpectInOrder(TakeCalls(), {"RegisterBattleGearReady(" + King() + ", 29)"});
	EXPECT_EQ(SavedNow(SavedFields)["kingGearRearmed"], std::vector<uint32_t>{1});
	// The party disbanded: the list starts again from its first entry.
	host->FireRaw(77, 3, party);
	ExpectExact(TakeCalls(), {});
	host->FireRaw(58, 4343, 0);
	ExpectExact(TakeCalls(), Conversion(4343, false));
	fields = SavedNow(SavedFields);
	// Only the count went back to 0. The new unit overwrites the first entry and the old ids stay
	// behind it, so readers of the list must go by convertedCount and not by the contents.
	EXPECT_EQ(fields["convertedUnit"], (std::vector<uint32_t>{4343, spawn + 1, spawn + 2, spawn + 3}));
	EXPECT_EQ(fields["convertedCount"], std::vector<uint32_t>{1});

	// With four converted again, the storm of events 58 and 79 for unknown ids stays in bounds.
	for (uint32_t unit : {4444u, 4545u, 4646u})
		host->FireRaw(58, unit, 0);
	// The list is full when this starts: 4343 and the three units added just above. Ids of the
	// king, the warpost and a spawn are mixed in so that the handlers get past their first
	// comparisons.
	FireEveryEvent({0, 1, 3, 4, 29, 58, 79, 4242, 0x7FFFFFFFu, 0x80000000u, None, king, warpost, spawn});
	EXPECT_LE(SavedNow(SavedFields)["convertedCount"][0], 4u);
}

TEST_F(KethraNethelPluginTest, BuilderKilledOnItsWayIsReplacedAfter30Seconds)
{
	StartMission();
	const uint32_t builder = FirstPlayId;
	host->FireRaw(0, 18, 0);
	host->Trace().Clear();
	// Fired through the armed trigger, which shows that the builder's creation registered his
	// death. The 30 s are then split into 29.9 and 0.1 to pin down the moment the replacement
	// appears.
	ASSERT_TRUE(host->FireArmed(5, builder));
	ExpectExact(TakeCalls(), {Timer(2, "30.0")});
	host->Advance(29.9f);
	ExpectExact(TakeCalls(), {});
	host->Advance(0.1f);
	// The trigger for the built warpost is still armed: it is not armed twice.
	ExpectExact(TakeCalls(), PlaceWarpost(builder + 1, true, false));
	// A builder that stands idle is sent again at once.
	ASSERT_TRUE(host->FireArmed(10, builder + 1));
	ExpectExact(TakeCalls(), PlaceWarpost(builder + 1, false, false));
}

// The king is replaced once, by a new unit without a killed trigger. After a second death the
// mission no longer creates him, and each summons becomes a wait for a unit of type 79 to turn up
// on player 3's side.
TEST_F(KethraNethelPluginTest, KingReturnsOnceAndThenSummonsWaitForATypeSeventyNineUnit)
{
	StartMission();
	const uint32_t king = Num("VORRHUN_KING");
	const uint32_t warpost = 7000;
	ASSERT_TRUE(host->FireArmed(5, king));
	ExpectExact(TakeCalls(), {Timer(5, "120.0")});
	host->Advance(119.9f);
	// The 90 s timer fires within this advance and makes calls of its own, so the test looks only
	// for the creation of a type-79 unit and does not expect an empty trace.
	for (const std::string& call : TakeCalls())
		EXPECT_EQ(call.find("UnitCreate(79"), std::string::npos) << call;
	host->Advance(0.1f);
	const uint32_t newKing = FirstPlayId;
	ExpectInOrder(TakeCalls(), {Create(79, 3, newKing, Spawn, true), "RegisterUnitHealthBelowPercentage(" + N(newKing) + ", 25.0)"});
	EXPECT_EQ(SavedNow(SavedFields)["kingUnit"], std::vector<uint32_t>{newKing});
	// The new king has no killed trigger: killed, he stays dead.
	EXPECT_FALSE(host->FireArmed(5, newKing));
	// Changes the world without raising an event, so the plug-in learns of the death only when it
	// asks whether the king is alive. The 200 s that follow are well over the 120 s of the first
	// return.
	host->World().Kill(newKing);
	host->Advance(200.0f);
	for (const std::string& call : TakeCalls())
		EXPECT_EQ(call.find("UnitCreate(79"), std::string::npos) << call;

	// A warpost built now finds him dead: the summons wait for a type-79 unit of player 3, and
	// each time that fires with him still dead they wait again.
	ASSERT_TRUE(host->FireArmed(78));
	host->Advance(60.0f);
	host->Trace().Clear();
	host->RespondOnce("BuildingGetFirstBuildingOfTypeNearWaypoint", {double(warpost)});
	ASSERT_TRUE(host->FireArmed(41));
	const Lines wait = {"UnitIsUnitAlive(" + N(newKing) + ") -> false", "RegisterNumUnitsOnSide(3, 1, 0, 0, 79)"};
	Lines built = {"BuildingGetFirstBuildingOfTypeNearWaypoint(1, " + W(Warpost) + ", 3, 1.0, &" + N(warpost) + ")", "RegisterBuildingKilled(" + N(warpost) + ")"};
	Add(built, wait);
	ExpectExact(TakeCalls(), built);
	// The wait arms itself again with the same trigger as long as the king is dead, so a unit of
	// that type which is not the living king does not end it.
	ASSERT_TRUE(host->FireArmed(43));
	ExpectExact(TakeCalls(), wait);
}

TEST_F(KethraNethelPluginTest, ReinforcementLeaderKilledHandsOverAtTheGroupsStep)
{
	StartMission();
	const uint32_t first = FirstReinforcementId;
	// The leader of group 0 passes two road waypoints.
	ASSERT_TRUE(host->FireArmed(38, first));
	ASSERT_TRUE(host->FireArmed(38, first));
	ExpectExact(TakeCalls(), {});
	// A unit in the middle dies: the one behind it guards the one before it.
	ASSERT_TRUE(host->FireArmed(5, first + 2));
	// Unit 1013 is gone from the chain 1011, 1012, 1013, 1014. 1012 keeps guarding 1011, 1014
	// moves up to guard 1012, and group 1 has its three orders repeated.
	Lines calls = {Guard(first + 1, first), Guard(first + 3, first + 1), Guard(1016, 1015), Guard(1017, 1016), Guard(1018, 1017)};
	ExpectExact(TakeCalls(), calls);
	// The leader dies: the next living unit leads on from step 2.
	ASSERT_TRUE(host->FireArmed(5, first));
	// Two reports were counted, so the orders start with the third road waypoint and run to the
	// sixth. Starting from step 0 would send the group back along the road.
	calls = March(first + 1, 2);
	Add(calls, {Guard(first + 3, first + 1), Guard(1016, 1015), Guard(1017, 1016), Guard(1018, 1017)});
	ExpectExact(TakeCalls(), calls);
	Decoded fields = SavedNow(SavedFields);
	// Dead units leave the none id in their own place and the row is not closed up. The chain is
	// found by passing over such places, which is how 1014 comes to guard 1012.
	EXPECT_EQ(fields["reinforcementRow0"], (std::vector<uint32_t>{None, first + 1, None, first + 3}));
	// The step belongs to the group and not to its leader, so it stays at 2 when the leader
	// changes.
	EXPECT_EQ(fields["reinforcementStep"], (std::vector<uint32_t>{2, 0}));
	EXPECT_EQ(fields["reinforcementLeader"], (std::vector<uint32_t>{first + 1, 1015}));
}

TEST_F(KethraNethelPluginTest, WaveAtTheRoadsEndIsDeletedAndReplacedAndOnlyAWipedOutWaveCompletes1023)
{
	StartMission();
	const uint32_t first = FirstReinforcementId;
	// One unit is killed early so that the deletion below has a gap to pass over: seven units are
	// deleted, not eight.
	host->FireArmed(5, first + 1);
	// Group 1's leader reaches the sixth road waypoint: 18 s later the wave is deleted.
	for (int step = 0; step < 5; ++step)
		ASSERT_TRUE(host->FireArmed(38, first + 4));
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(38, first + 4));
	ExpectExact(TakeCalls(), {Timer(10, "18.0")});
	// Group 0 reaching the end too arms nothing more.
	for (int step = 0; step < 6; ++step)
		ASSERT_TRUE(host->FireArmed(38, first));
	ExpectExact(TakeCalls(), {});
	// Wiping out player 4 now completes nothing.
	ASSERT_TRUE(host->FireArmed(24, 4));
	// The trigger itself still fires, but with the wave at the road's end the handler calls
	// nothing, so deleting the units later cannot be counted as a win for the player.
	ExpectExact(TakeCalls(), {});
	host->Advance(18.0f);
	Lines gone;
	for (uint32_t i = 0; i < 8; ++i)
		if (i != 1)
			gone.push_back("UnitDelete(" + N(first + i) + ")");
	// The next wave is armed in the same event as the deletion, so it comes 228 s after a group
	// reached the end: 18 s and then 210 s.
	gone.push_back(Timer(11, "210.0"));
	ExpectExact(TakeCalls(), gone);
	// The ids stay in the block.
	EXPECT_EQ(SavedNow(SavedFields)["reinforcementRow1"], Series(first + 4, 4));
	// 210 s later a new wave; wiped out before the road's end, it completes 1023.
	host->Advance(209.9f);
	for (const std::string& call : TakeCalls())
		EXPECT_EQ(call.find("RegisterEverythingDead"), std::string::npos) << call;
	host->Advance(0.1f);
	Lines calls = TakeCalls();
	const uint32_t next = FirstPlayId;
	// The new units take the ids from 1019 on and start from the first road waypoint again. Other
	// timers may have fired as well, so the wave is looked for in order and not compared exactly.
	ExpectInOrder(calls, ExpectedWave(next));
	ASSERT_TRUE(host->FireArmed(24, 4));
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(1023)", "AddHintText(1157)", "ResourceAddPower(0, 2)"});
}

TEST_F(KethraNethelPluginTest, OrbFlagsFollowTheLastCaptureByAnyPlayer)
{
	StartMission();
	const uint32_t energy = Num("ENERGY_ORB"), reform = Num("REFORM_ORB");
	// The rows build on each other within one mission. Each holds both flags as they stand after
	// its capture: when player 5 takes the reform orb, that flag falls to 0 and the other keeps
	// what the row before left, so any player but 0 clears a flag.
	const struct
	{
		uint32_t player, orb, energyHeld, reformHeld;
	} captures[] = {
		{0, energy, 1, 0},
		{0, reform, 1, 1},
		{3, energy, 0, 1},
		{5, reform, 0, 0},
		{0, energy, 1, 0},
		{1, energy, 0, 0},
	};
	for (const auto& capture : captures)
	{
		// Fired raw, since the mission arms this event for players 0 and 3 only and the table also
		// uses players 1 and 5.
		host->FireRaw(67, capture.player, capture.orb);
		const Decoded fields = SavedNow(SavedFields);
		EXPECT_EQ(fields.at("energyOrbHeld"), std::vector<uint32_t>{capture.energyHeld});
		EXPECT_EQ(fields.at("reformOrbHeld"), std::vector<uint32_t>{capture.reformHeld});
	}
	// 1 s after player 0 takes an orb the king heads for it, and by way of the other one when
	// player 0 holds that too.
	StartMission();
	host->FireRaw(67, 0, energy);
	host->FireRaw(67, 0, reform);
	host->Trace().Clear();
	host->Advance(1.0f);
	// The two captures armed timers 14 and 13, both due within this second. Their orders visit the
	// same two waypoints in opposite order and end with guarding the spawn, and each set first
	// asks whether the king is alive.
	ExpectExact(TakeCalls(),
		{
			"UnitIsUnitAlive(" + King() + ") -> true",
			Move(King(), RiderRoute0 + 3, "true, false, false, false"),
			Move(King(), RidersPatrol, "true, false, true, true"),
			"UnitGuardWaypoint(" + King() + ", " + W(Spawn) + ", true, true)",
			"UnitIsUnitAlive(" + King() + ") -> true",
			Move(King(), RidersPatrol, "true, false, false, false"),
			Move(King(), RiderRoute0 + 3, "true, false, true, true"),
			"UnitGuardWaypoint(" + King() + ", " + W(Spawn) + ", true, true)",
		});
}

// Three passes each leave out a different condition and fulfil it last. This shows that the
// victory is checked on captures as well as on destroyed buildings, and that no order of events is
// required.
TEST_F(KethraNethelPluginTest, VictoryNeedsBothOrbsAllPostsAndBothGraveyards)
{
	const uint32_t energy = Num("ENERGY_ORB"), reform = Num("REFORM_ORB");
	const char* const lastSteps[] = {"energy orb", "reform orb", "posts and graveyards"};
	for (const char* last : lastSteps)
	{
		SCOPED_TRACE(last);
		StartMission();
		const std::string lastStep = last;
		if (lastStep != "energy orb")
			host->FireRaw(67, 0, energy);
		if (lastStep != "reform orb")
			host->FireRaw(67, 0, reform);
		if (lastStep != "posts and graveyards")
			DestroyPostsAndGraveyards();
		host->Advance(1.0f); // the king's moves to the orbs
		// The wait of 5 s is the first call of the victory, so its absence shows that the ending
		// has not begun.
		for (const std::string& call : TakeCalls())
			EXPECT_EQ(call.find("WaitGameTime(5.0)"), std::string::npos) << call;
		if (lastStep == "energy orb")
			host->FireRaw(67, 0, energy);
		else if (lastStep == "reform orb")
			host->FireRaw(67, 0, reform);
		else
			DestroyPostsAndGraveyards();
		ExpectInOrder(TakeCalls(), {"WaitGameTime(5.0)", "CinematicFadeOutBeforeCinematic(1.0)", "CinematicEnd(1.0)", "CinematicEndGame(true)"});
	}

	// A capture by anyone else in between takes the victory away again.
	StartMission();
	DestroyPostsAndGraveyards();
	host->FireRaw(67, 0, energy);
	host->FireRaw(67, 3, energy);
	host->Trace().Clear();
	// Posts, graveyards and the reform orb are now all in order, but the energy orb went back to
	// player 3 in between. The check looks at the orb held now, not at one that was ever taken.
	host->FireRaw(67, 0, reform);
	for (const std::string& call : TakeCalls())
		EXPECT_EQ(call.find("WaitGameTime(5.0)"), std::string::npos) << call;
}

TEST_F(KethraNethelPluginTest, PostsWeakenTheTowerAndTheEndingFilmsASubstituteWhenNoHeroIsLeft)
{
	StartMission();
	const std::string tower = Id("TOWER_OF_SORCERY");
	host->FireRaw(67, 0, Num("ENERGY_ORB"));
	host->FireRaw(67, 0, Num("REFORM_ORB"));
	for (const char* warpost : {"GRAVEYARD_2_WARPOST", "GRAVEYARD_1_WARPOST"})
		ASSERT_TRUE(host->FireArmed(13, Num(warpost)));
	// Lets the timers from the two captures fire and the king get his moves, so that they do not
	// land in the exact traces below.
	host->Advance(1.0f);
	host->Trace().Clear();
	// Each post destroyed takes the tower's gear down a step: 51, 57, 56, 55, none.
	const char* gears[] = {"51", "57", "56", "55"};
	// Each post swaps one gear for the next: the first takes 51 away and gives 57, the third
	// leaves 55. The fourth is handled below, because it takes 55 away without giving another and
	// also ends the mission.
	for (int post = 0; post < 3; ++post)
	{
		ASSERT_TRUE(host->FireArmed(13, Num(Posts[post])));
		ExpectExact(TakeCalls(), {"ObjectBattleGearDeactivate(" + tower + ", " + gears[post] + ")", "ObjectBattleGearGiveBattleGear(" + tower + ", " + gears[post + 1] + ")", "ObjectBattleGearActivate(" + tower + ", " + gears[post + 1] + ")"});
	}
	// Player 0 has no hero of type 16 left: one is made for player 5 and the ending films him.
	host->World().Kill(Num("Corvane 0"));
	ASSERT_TRUE(host->FireArmed(13, Num(Posts[3])));
	const uint32_t substitute = FirstPlayId;
	// Everything else was done beforehand, so this one event runs from the tower's last gear
	// through objective 1018 into the victory. The search for a hero answers -1, and the
	// substitute is created for player 5 before the units of players 3 and 2 are killed.
	Lines won = {"ObjectBattleGearDeactivate(" + tower + ", 55)", "MarkObjectiveAsComplete(1018)", "WaitGameTime(5.0)", "CinematicFadeOutBeforeCinematic(1.0)", "UnitGetFirstUnitOfType(0, 16, &-1)", Create(16, 5, substitute, HeroStart, false), "KillAllUnitsForPlayer(3)", "KillAllUnitsForPlayer(2)"};
	Add(won, ExpectedEnding(N(substitute)));
	Add(won, {"GameCameraScrollToUnit(" + N(substitute) + ", 0.0)", "CinematicEndGame(true)"});
	ExpectExact(TakeCalls(), won);
	// The substitute's id replaces the first hero entry, which is where the ending and the last
	// camera move take their hero from.
	EXPECT_EQ(SavedNow(SavedFields)["heroUnits"][0], substitute);
}

TEST_F(KethraNethelPluginTest, EndingFilmsCorvaneWhileHeStandsAndDefeatComesWithEvent24)
{
	StartMission();
	host->FireRaw(67, 0, Num("ENERGY_ORB"));
	host->FireRaw(67, 0, Num("REFORM_ORB"));
	host->Advance(1.0f);
	for (const char* warpost : {"GRAVEYARD_2_WARPOST", "GRAVEYARD_1_WARPOST"})
		ASSERT_TRUE(host->FireArmed(13, Num(warpost)));
	for (int post = 0; post < 3; ++post)
		ASSERT_TRUE(host->FireArmed(13, Num(Posts[post])));
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(13, Num(Posts[3])));
	// With Corvane alive the search returns him and nothing is created. The rest is the same as
	// with a substitute, and it is matched in order because the calls for the last post come
	// first.
	Lines won = {"WaitGameTime(5.0)", "CinematicFadeOutBeforeCinematic(1.0)", "UnitGetFirstUnitOfType(0, 16, &" + Hero(0) + ")", "KillAllUnitsForPlayer(3)", "KillAllUnitsForPlayer(2)"};
	Add(won, ExpectedEnding(Hero(0)));
	Add(won, {"GameCameraScrollToUnit(" + Hero(0) + ", 0.0)", "CinematicEndGame(true)"});
	ExpectInOrder(TakeCalls(), won);

	StartMission();
	// Player 1 is beaten first to show that this does not switch off the defeat of player 0.
	EXPECT_TRUE(host->FireArmed(24, 1));
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(24, 0));
	ExpectExact(TakeCalls(), Defeat());
}

TEST_F(KethraNethelPluginTest, RiderPartiesComeBackWhileTheEnemyHoldsTheReformOrb)
{
	StartMission();
	const uint32_t reform = Num("REFORM_ORB");
	auto party = [this](uint32_t first, const char* weapon)
	{
		// The party takes the first id and its riders the four that follow, so one party uses up
		// five ids. A null weapon leaves out the arming lines, for a party made while player 0
		// holds the energy orb.
		Lines lines = {"CreateAssaultWarParty(3, &" + N(first) + ")"};
		for (uint32_t i = 1; i <= 4; ++i)
		{
			Add(lines, {Create(33, 3, first + i, RidersPatrol, true), "AddUnitToWarParty(3, " + N(first) + ", " + N(first + i) + ")"});
			if (weapon)
				lines.push_back(Weapon(first + i, weapon));
		}
		lines.push_back("DeployWarPartyToWayPoint(3, " + N(first) + ", " + W(RidersPatrol) + ")");
		for (unsigned int n = 0; n < 5; ++n)
			lines.push_back("AIWarPartyPatrol(3, " + N(first) + ", " + W(RiderRoute0 + n) + ", false, false, true)");
		lines.push_back("RegisterAIWarPartyDisbanded(3, " + N(first) + ")");
		return lines;
	};
	// Disbanded while the enemy holds the reform orb: a new party 90 s later.
	ASSERT_TRUE(host->FireArmed(77, 3));
	ExpectExact(TakeCalls(), {Timer(12, "90.0")});
	host->Advance(90.0f);
	ExpectInOrder(TakeCalls(), party(FirstPlayId, "80"));
	// Disbanded while player 0 holds it (and the energy orb): the party waits until the enemy
	// takes the reform orb back, and comes unarmed.
	host->FireRaw(67, 0, reform);
	host->FireRaw(67, 0, Num("ENERGY_ORB"));
	// Clears the way for the next steps by letting the king's two timers fire before the party is
	// disbanded.
	host->Advance(1.0f);
	ASSERT_TRUE(host->FireArmed(77, 3));
	host->Advance(90.0f);
	for (const std::string& call : TakeCalls())
		EXPECT_EQ(call.find("CreateAssaultWarParty"), std::string::npos) << call;
	// The 90 s have passed, but player 0 holds the reform orb, so the timer only notes that a
	// party is owed. The note is a saved field and so outlasts a save.
	EXPECT_EQ(SavedNow(SavedFields)["riderRebuildPending"], std::vector<uint32_t>{1});
	host->FireRaw(67, 3, reform);
	Lines back = {"RegisterPlayerGainedPlaceOfPowerAtObject(0, " + N(reform) + ")"};
	// The first party back used 1019 to 1023, so this one starts at 1024. It is made within the
	// capture event itself, with no second wait of 90 s, which is why the trace can be compared
	// exactly.
	Add(back, party(FirstPlayId + 5, nullptr));
	ExpectExact(TakeCalls(), back);
	// The third party lost brings the hint.
	ASSERT_TRUE(host->FireArmed(77, 3));
	ExpectExact(TakeCalls(), {Timer(12, "90.0"), "AddHintText(1169)"});

	// A party the game does not make: its four riders come, with neither party call nor order.
	host->Respond("CreateAssaultWarParty", {double(ScriptWorld::None)});
	host->Advance(90.0f);
	const Lines unmade = TakeCalls();
	// One attempt and no more: a failed creation is not tried again in the same event.
	EXPECT_EQ(std::count(unmade.begin(), unmade.end(), "CreateAssaultWarParty(3, &-1)"), 1);
	int riders = 0;
	for (const std::string& call : unmade)
	{
		// rfind with position 0 matches only at the start of the call, so this counts riders of
		// type 33 made for player 3.
		riders += call.rfind("UnitCreate(33, 3, ", 0) == 0 ? 1 : 0;
		EXPECT_TRUE(call.find("WarParty") == std::string::npos || call == "CreateAssaultWarParty(3, &-1)") << call;
	}
	EXPECT_EQ(riders, 4);
}

// The steps before the save give many fields a value that a fresh plug-in would not have: two
// conversions, an orb, one graveyard, one post, a used trigger and a group on its third step. A
// field that is skipped or read in the wrong place then shows up by name below.
TEST_F(KethraNethelPluginTest, SaveFreshLoadSaveIsByteIdenticalAfterTwoConversions)
{
	StartMission();
	const uint32_t warpost = 7000, spawn = FirstPlayId + 1;
	RaiseWarpostAndCallTheKing(warpost, spawn);
	Convert(spawn, spawn + 1);
	ASSERT_TRUE(host->FireArmed(58, spawn + 1));
	host->FireRaw(67, 0, Num("ENERGY_ORB"));
	ASSERT_TRUE(host->FireArmed(13, Num("GRAVEYARD_2_WARPOST")));
	ASSERT_TRUE(host->FireArmed(13, Num("TOWER_POST_4")));
	// Uses up graveyard 1's trigger, so the saved pair is {1, 0}, two different values that would
	// show if they were swapped.
	host->RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {5000});
	ASSERT_TRUE(host->FireArmed(39, 52));
	ASSERT_TRUE(host->FireArmed(38, FirstReinforcementId));
	ASSERT_TRUE(host->FireArmed(38, FirstReinforcementId));
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), 246u);

	// The block, decoded by its own transcription: the count words 4, 2, 4, 4 and the row pair
	// 2, 4 stand where the table puts them.
	Decoded fields;
	// The decoding uses the table at the top of this file and not the plug-in's own reader, so an
	// error made alike in saving and loading would still be found.
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	auto ids = [this](std::initializer_list<const char*> names)
	{
		std::vector<uint32_t> values;
		for (const char* name : names)
			values.push_back(Num(name));
		return values;
	};
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", std::vector<uint32_t>(4, FloatBits(1.0f))},
		{"heroUnits", ids({"Corvane 0", "Mereth 0", "Dorrak 0", "Taverel 0"})},
		{"energyOrbHeld", {1}},
		{"reformOrbHeld", {0}},
		{"energyOrbObject", {Num("ENERGY_ORB")}},
		{"reformOrbObject", {Num("REFORM_ORB")}},
		{"towerGear", {57}},
		{"towerObject", {Num("TOWER_OF_SORCERY")}},
		{"postCountWord", {4}},
		{"towerPost", ids({"TOWER_POST_1", "TOWER_POST_2", "TOWER_POST_3", "TOWER_POST_4"})},
		{"towerPostsLeft", {3}},
		{"enteredTower", {0}},
		{"graveyardCountWord", {2}},
		{"graveyardWarpost", ids({"GRAVEYARD_1_WARPOST", "GRAVEYARD_2_WARPOST"})},
		{"graveyardGenerator", Series(FirstGeneratorId, 2)},
		{"graveyardTriggerUsed", {1, 0}},
		{"graveyardsLeft", {1}},
		{"riderCountWord", {4}},
		{"riderParty", {RiderPartyId}},
		{"riderUnit", Series(FirstRiderId, 4)},
		{"riderCount", {4}},
		{"riderPartiesLost", {0}},
		{"riderRebuildPending", {0}},
		{"convertCountWord", {4}},
		{"kingUnit", {Num("VORRHUN_KING")}},
		{"warpostBuilding", {warpost}},
		{"warpostBuilder", {FirstPlayId}},
		{"convertParty", {0}},
		{"convertedUnit", {spawn, spawn + 1, 0, 0}},
		{"convertedCount", {2}},
		{"warpostPending", {0}},
		{"warpostTriggerArmed", {0}},
		{"kingCollecting", {1}},
		{"kingGearRearmed", {0}},
		{"spareFlag", {0}},
		{"rowCountWord", {2}},
		{"columnCountWord", {4}},
		{"reinforcementRow0", Series(FirstReinforcementId, 4)},
		{"reinforcementRow1", Series(FirstReinforcementId + 4, 4)},
		{"reinforcementStep", {2, 0}},
		{"reinforcementLeader", {FirstReinforcementId, FirstReinforcementId + 4}},
		{"reinforcementsDone", {0}},
		{"towerPostsDone", {0}},
		{"graveyardsDone", {0}},
		{"PendingObjective", {None}},
	};
	// Compared field by field, so a failure names the field instead of giving only a byte
	// position.
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;

	Lines restore = {"@Event(0, 19, 0)"};
	Add(restore, Music22());
	ExpectRestoredAlike(saved, LoadTrace(), restore);

	// The conversions go on from the third entry.
	host->RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {double(spawn + 2)});
	// Timer 3, armed by the second conversion before the save, is still running in the restored
	// game. It falls due here, and the call for the third unit follows from it.
	host->Advance(3.0f);
	ASSERT_TRUE(host->FireArmed(79));
	ASSERT_TRUE(host->FireArmed(58, spawn + 2));
	EXPECT_EQ(SavedNow(SavedFields)["convertedUnit"], (std::vector<uint32_t>{spawn, spawn + 1, spawn + 2, 0}));

	// Load seeds no generator: the restored plug-in draws from a new generator's first seed.
	L_Random unseeded;
	for (int walk = 0; walk < 3; ++walk)
	{
		const unsigned int path = HauntedPath0 + unseeded.NextBelow(10);
		host->FireRaw(38, 4242, Wp(HauntedPath0));
		ExpectInOrder(TakeCalls(), {Move("4242", path, "false, false, false, false")});
	}
}

TEST_F(KethraNethelPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	RaiseWarpostAndCallTheKing(7000, FirstPlayId + 1);
	Convert(FirstPlayId + 1, FirstPlayId + 2);
	ASSERT_TRUE(host->FireArmed(38, FirstReinforcementId));
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// What a plug-in saves before any Setup or Load. These are the values a field must keep when
	// the block ends before the field is complete.
	std::vector<uint8_t> fresh;
	StartHost();
	ASSERT_TRUE(host->Save(fresh));

	ExpectOtherVersionsRefused(saved);
	// Each pair gives a field's index and the bytes of it that remain. The first two fields take 4
	// and 16 bytes, so {2, 7} cuts at byte 27, within the second hero. heroUnits then counts as
	// not read at all, including its complete first id.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {0, 3}, {1, 0}, {2, 7}, {3, 0}, {9, 2}, {10, 5}, {15, 4}, {16, 1}, {25, 0}, {29, 9}, {36, 2},
			{37, 3}, {38, 15}, {39, 4}, {40, 5}, {41, 1}, {45, 3}});
}

// A block written by hand around the reinforcement rows: every field before them a distinct
// value, then the two count words, the rows and the two arrays of the row count, then the rest.
std::vector<uint8_t> HandWrittenBlock(uint32_t rows, uint32_t columns, uint32_t rowsWritten, uint32_t columnsWritten)
{
	// The counts and the amounts written are separate parameters, so a test can announce more rows
	// than the block holds. The fields follow the order of the table at the top, and any change of
	// the saved layout has to be made here as well.
	SavedBlockBytes block;
	block.U32(1);
	for (int i = 0; i < 4; ++i)
		block.U32(0x3F800000u);
	// The hero ids 100 to 103, the flags for the energy orb (held) and the reform orb (not held),
	// the two orb objects, the tower's gear 56 and the tower. Gear 56 goes with the two posts left
	// on the next line, as after two of the four were destroyed.
	block.U32(100).U32(101).U32(102).U32(103).Byte(1).Byte(0).U32(117).U32(116).U32(56).U32(115);
	block.U32(4).U32(111).U32(112).U32(113).U32(114).U32(2).Byte(0);
	block.U32(2).U32(105).U32(106).U32(1000).U32(1001).Byte(0).Byte(1).U32(1);
	block.U32(4).U32(1002).U32(1003).U32(1004).U32(1005).U32(1006).U32(4).U32(1).Byte(0);
	block.U32(4).U32(104).U32(7000).U32(1019).U32(9000).U32(2001).U32(2002).U32(2003).U32(2004).U32(4);
	// The five flags from warpostPending to spareFlag. Only the third, kingCollecting, is set, so
	// a reader that is off by one byte here would set a neighbour instead.
	block.Byte(0).Byte(0).Byte(1).Byte(0).Byte(0);
	block.U32(rows).U32(columns);
	for (uint32_t row = 0; row < rowsWritten; ++row)
		for (uint32_t column = 0; column < columnsWritten; ++column)
			block.U32(3000 + 10 * row + column);
	for (uint32_t i = 0; i < rowsWritten; ++i)
		block.U32(1 + i);
	for (uint32_t i = 0; i < rowsWritten; ++i)
		block.U32(3000 + 10 * i);
	// Three flags of 1, 0 and 1 and then the pending objective. They stand behind the part whose
	// length varies, so they show whether the reader passed over exactly the surplus.
	block.Byte(1).Byte(0).Byte(1).U32(769);
	return block.bytes;
}

// The plug-in keeps two rows of four. Blocks with more are read to their end and the surplus is
// dropped; blocks with fewer leave the remaining entries as they were. In the case of one row of
// three, the fourth entry of the first row and the whole second row stay 0.
TEST_F(KethraNethelPluginTest, SurplusReinforcementRowsAndColumnsArePassedOver)
{
	const uint32_t untouched = 0; // a fresh plug-in's entries
	struct Case
	{
		const char* name;
		uint32_t rows, columns;
		std::vector<uint32_t> row0, row1, steps, leaders;
	};
	const Case cases[] = {
		{"three rows", 3, 4, {3000, 3001, 3002, 3003}, {3010, 3011, 3012, 3013}, {1, 2}, {3000, 3010}},
		{"five columns", 2, 5, {3000, 3001, 3002, 3003}, {3010, 3011, 3012, 3013}, {1, 2}, {3000, 3010}},
		{"one row of three", 1, 3, {3000, 3001, 3002, untouched}, {untouched, untouched, untouched, untouched},
			{1, untouched}, {3000, untouched}},
		{"four rows of none", 4, 0, {untouched, untouched, untouched, untouched},
			{untouched, untouched, untouched, untouched}, {1, 2}, {3000, 3010}}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartHost();
		ASSERT_TRUE(host->Load(HandWrittenBlock(c.rows, c.columns, c.rows, c.columns)));
		// Saved again, the block has the plug-in's own two rows of four, so it can be decoded with
		// the fixed table whatever shape was loaded.
		const Decoded fields = SavedNow(SavedFields);
		EXPECT_EQ(fields.at("reinforcementRow0"), c.row0);
		EXPECT_EQ(fields.at("reinforcementRow1"), c.row1);
		EXPECT_EQ(fields.at("reinforcementStep"), c.steps);
		EXPECT_EQ(fields.at("reinforcementLeader"), c.leaders);
		// The fields after the rows come from their own places.
		EXPECT_EQ(fields.at("reinforcementsDone"), std::vector<uint32_t>{1});
		EXPECT_EQ(fields.at("towerPostsDone"), std::vector<uint32_t>{0});
		EXPECT_EQ(fields.at("graveyardsDone"), std::vector<uint32_t>{1});
		EXPECT_EQ(fields.at("PendingObjective"), std::vector<uint32_t>{769});
		EXPECT_EQ(fields.at("convertedUnit"), (std::vector<uint32_t>{2001, 2002, 2003, 2004}));
		EXPECT_EQ(fields.at("kingCollecting"), std::vector<uint32_t>{1});
	}
	// Counts no saved game can hold fail when the file ends, without reading past the rows.
	for (uint32_t columns : {4u, 0u, 0xFFFFFFFFu})
	{
		SCOPED_TRACE(columns);
		StartHost();
		// The block holds two rows but announces 4294967295. With 4 columns the reader runs out
		// while reading rows. With 0 columns the rows take no bytes, so it runs out in the arrays
		// that have one entry for each row.
		EXPECT_FALSE(host->Load(HandWrittenBlock(0xFFFFFFFFu, columns, 2, 4)));
	}
}

// Counts no saved game of ours holds (posts left, converted units, a group's road step) index
// nothing past their arrays.
TEST_F(KethraNethelPluginTest, CountsFromAHostileBlockStayInBounds)
{
	const std::vector<size_t> ends = SavedFieldEnds(SavedFields);
	// A field starts where the one before it ends. Field 11 starts at byte 74, field 30 at 174 and
	// field 40 at 223. Field 0 has no predecessor, so the helper must not be used for it.
	auto at = [&](size_t field)
	{ return ends[field - 1]; };
	std::vector<uint8_t> block = HandWrittenBlock(2, 4, 2, 4);
	block = PatchBlock(block, at(11), BlockWord(1000)); // towerPostsLeft
	block = PatchBlock(block, at(30), BlockWord(1000)); // convertedCount
	block = PatchBlock(block, at(40), BlockWord(1000)); // reinforcementStep[0]
	ASSERT_TRUE(host->Load(block));
	host->Trace().Clear();
	// A post destroyed leaves the tower without gear.
	host->FireRaw(13, Num("TOWER_POST_1"), 0);
	// The count goes from 1000 to 999, which has no gear of its own, so the old gear 56 is taken
	// away and none is given.
	ExpectExact(TakeCalls(), {"ObjectBattleGearDeactivate(" + Id("TOWER_OF_SORCERY") + ", 56)"});
	// The full list converts nothing, and the party takes the four entries it holds.
	host->FireRaw(58, 4242, 0);
	// 104 is the king's id in the handwritten block. The world of this host does not come into it,
	// as the mission was loaded without Setup.
	ExpectExact(TakeCalls(), {"RegisterUnitHealthBelowPercentage(104, 30.0)"});
	host->FireRaw(0, 6, 0);
	// Nothing has been created in this host yet, so the party gets the very first id.
	const uint32_t party = 1000;
	Lines attack = {"CreateAssaultWarParty(3, &" + N(party) + ")"};
	for (uint32_t unit = 2001; unit <= 2004; ++unit)
		attack.push_back("AddUnitToWarParty(3, " + N(party) + ", " + N(unit) + ")");
	Add(attack, {"DeployWarPartyToPlayerID(3, " + N(party) + ", 0)", "RegisterAIWarPartyDisbanded(3, " + N(party) + ")"});
	ExpectExact(TakeCalls(), attack);
	// A new leader past the road's end gets no orders.
	host->FireRaw(5, 3000, 0);
	// Unit 3001 takes over from the dead leader 3000, but the group's step of 1000 lies beyond the
	// six road waypoints, so no move is ordered. The guard orders do not depend on the step and
	// are given as usual.
	ExpectExact(TakeCalls(), {Guard(3002, 3001), Guard(3003, 3002), Guard(3011, 3010), Guard(3012, 3011), Guard(3013, 3012)});
}

TEST_F(KethraNethelPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	// Setup set the script status to -1. With that status the skip reads it and does nothing else.
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// No trace is compared here: the point is that the handlers get through every event with these
// parameters. Real ids of units, waypoints and buildings are mixed with limits such as 0x7FFFFFFF
// and 0x80000000, so that the branches behind the id comparisons are reached too.
TEST_F(KethraNethelPluginTest, HostileEventsAfterTheOpeningRunClean)
{
	StartMission();
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 29, 30, 52, 58, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, None,
		FirstReinforcementId, FirstReinforcementId + 7, RiderPartyId, FirstPlayId};
	for (const char* name : {"VORRHUN_KING", "TOWER_POST_2", "GRAVEYARD_1_WARPOST", "ENERGY_ORB", "REFORM_ORB",
			 "WP_VORRHUN_SPAWN", "WP_VORRHUN_WARPOST", "WP_GRAVEYARD_2_DEST", "WP_ENTRANCE"})
		numbers.push_back(Num(name));
	FireEveryEvent(numbers);
}

} // namespace
