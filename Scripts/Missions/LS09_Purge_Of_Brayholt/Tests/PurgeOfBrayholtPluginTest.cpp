// Light-side mission 9 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
#include "MissingIdCalls.h"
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

// Created ids from 1000: the captain (Setup), four troll guards, the hero, the slave master and
// the opening's horse (opening); then each capture makes the hero and his two guards.
constexpr uint32_t CaptainId = 1000;
constexpr uint32_t FirstTrollId = 1001;
constexpr uint32_t HeroId = 1005;
constexpr uint32_t SlaveMasterId = 1006;
constexpr uint32_t OpeningHorseId = 1007;
// The first capture takes 1008 for the captive and 1009 and 1010 for his guards. The victory tests
// capture nobody, so there the same 1008 is the ending's hero and 1009 to 1023 are the fifteen
// units around him.
constexpr uint32_t FirstCreatedInPlay = 1008;

// These are expected through WaypointLookUps and those in the next table through
// WaypointOutLookUps, two different trace forms. A waypoint listed in the wrong table fails the
// trace comparison even when its name is right.
const char* const ReturnedWaypoints[] = {"WP_OPEN_CIN_HGAR_SPAWN_1", "WP_HATHGAR_FACE", "WP_OPEN_CIN_HGAR_GO_2",
	"WP_HGAR_SPAWN_AFTER_CIN", "WP_ORC_MOUND", "WP_ORC_ROUTE_A_1", "WP_ORC_ROUTE_A_2", "WP_ORC_ROUTE_A_3",
	"WP_ORC_ROUTE_B_1", "WP_ORC_ROUTE_B_2", "WP_ORC_ROUTE_B_3"};
const char* const WrittenWaypoints[] = {"WP_HORSES", "WP_HORSES_GO", "WP_HATHGAR_CAPTURE_POINT", "WP_HATHGAR_GUARD_1",
	"WP_HATHGAR_GUARD_2", "WP_HGAR_GO_AFTER_CIN", "WP_GAME_CAMERA", "WP_ORC_CAPTAIN_SPAWN", "WP_HORSE_OPEN_CIN",
	"WP_OPEN_CIN_SLAVEMASTER", "WP_OPEN_CIN_WARPOST", "END_CIN_UNIT_1", "END_CIN_UNIT_2", "END_CIN_UNIT_3",
	"END_CIN_UNIT_4", "END_CIN_UNIT_5", "END_CIN_UNIT_6", "END_CIN_UNIT_7", "END_CIN_UNIT_8", "END_CIN_UNIT_9",
	"END_CIN_UNIT_10", "END_CIN_UNIT_11", "END_CIN_UNIT_12", "END_CIN_UNIT_13", "END_CIN_UNIT_14", "END_CIN_UNIT_15",
	"WP_OBJ_BASE", "WP_OBJ_HORSES", "WP_OBJ_HALL", "WP_OBJ_BARROWS", "WP_TROLL_GUARDS_1", "WP_TROLL_GUARDS_2"};
// The position in this table is also the index into horseUnit and horseDead, so killing
// UNIT_HORSE_2 is expected to set horseDead[1]. The two attackers map onto their arrays in the
// same way.
const char* const Horses[] = {"UNIT_HORSE_1", "UNIT_HORSE_2", "UNIT_HORSE_3", "UNIT_HORSE_4", "UNIT_HORSE_5"};
const char* const Attackers[] = {"UNIT_HORSE_ATTACKER_1", "UNIT_HORSE_ATTACKER_2"};
const char* const CheeringOrcs[] = {"UNIT_CHEER_ORC_1", "UNIT_CHEER_ORC_2", "UNIT_CHEER_ORC_3", "UNIT_CHEER_ORC_4"};
// The order matters: ExpectedOpening writes a query and a registration for each of these 32 types
// in this sequence, 64 lines in all.
const uint32_t BattleGearMaster[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6, 19,
	27, 45, 10, 25, 44, 41, 15, 43, 42, 40};

// The saved block's fields in order, with their element count and width, transcribed from the
// mission's state table.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"horseUnit", 5, 4},
	{"horseDead", 5, 1},
	{"horseAttackerUnit", 2, 4},
	{"horseAttackerDead", 2, 1},
	{"heroUnit", 1, 4},
	{"guardUnit", 2, 4},
	{"guardDead", 2, 1},
	{"captainUnit", 1, 4},
	{"barracksBuilding", 1, 4},
	{"barracksDestroyed", 1, 1},
	{"barrowsCleared", 1, 1},
	{"baseDestroyed", 1, 1},
	{"captainKilled", 1, 1},
	{"captureObjectiveGiven", 1, 1},
	{"PendingObjective", 1, 4},
};
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// The helpers return pieces of trace as text, and the larger expectations are put together from
// them. Blocks that appear in more than one trace, such as the waypoint look-ups, actors and
// locked types shared by Setup and loading, exist once here, so a change to one alters each test
// that uses it.
class PurgeOfBrayholtPluginTest : public MissionPluginTest
{
protected:
	PurgeOfBrayholtPluginTest()
		: MissionPluginTest(PURGE_OF_BRAYHOLT_FIXTURE, PURGE_OF_BRAYHOLT_PLUGIN)
	{
	}

	// A fresh mission past the opening and its four hint timers, with an empty trace.
	void StartMission()
	{
		// A new host is started each time, so a test can call this once per table row and still
		// get created ids from 1000, unset flags and freshly armed triggers.
		StartHost();
		host->Setup();
		host->Advance(0.1f);
		// The latest hint is due 60 seconds after the opening ends and the resume timer after 1.1,
		// so 61 seconds lets all five go off before the trace is emptied.
		host->Advance(61.0f);
		host->Trace().Clear();
	}

	// Pieces of expected traces.
	Lines LookUpWaypoints() const
	{
		Lines lines = WaypointLookUps(ReturnedWaypoints);
		Add(lines, WaypointOutLookUps(WrittenWaypoints));
		return lines;
	}
	// These two actors speak the mission's lines: 17 in the cinematics and progress lines, 23 in
	// the defeat and capture lines. The load trace expects the same four calls again.
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(17)", "DialogueLoadActor(23)"};
	}
	// Gives five switched-off types, then a removal and an addition for each of five buildings, 15
	// lines in all. Each building's removal comes directly before its addition, so the pairs must
	// not be gathered into two separate loops.
	static Lines LockedTypes()
	{
		Lines lines;
		for (int type : {15, 12, 14, 16, 11})
			lines.push_back("UnitSetTypeEnabled(" + std::to_string(type) + ", false)");
		for (int building : {13, 29, 30, 31, 36})
		{
			lines.push_back("BuildingRemoveUnit(" + std::to_string(building) + ", 11)");
			lines.push_back("BuildingAddUnitToIndex(" + std::to_string(building) + ", 72, 5)");
		}
		return lines;
	}
	// The part after the ampersand is the id the call writes back, so a look-up line checks both
	// the name asked for and the unit or building that the fixture gives for it.
	std::string LookUp(const char* name) const { return "GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"; }
	// The arrow and 2000 are the host's answer, the length of the line in milliseconds. Playing a
	// line does not move the host's clocks; only the waits do.
	static std::string Whole(uint32_t line)
	{
		return "DialoguePlayLine(17, " + std::to_string(line) + ", true, 2000, -1, -1, -1, true) -> 2000";
	}
	static Lines Line(uint32_t line) { return {Whole(line), "WaitSystemTime(0.5)"}; }
	// The opening leaves the repeat count at -1, while the ending's cheers pass 1, so the default
	// must not be changed to suit one of them.
	static std::string Anim(uint32_t unit, int animation, int repeat = -1)
	{
		return "UnitPlayAnimationOnce(" + Str(unit) + ", " + std::to_string(animation) + ", " + std::to_string(repeat) + ")";
	}
	static std::string Camera(int shot)
	{
		return "CameraMoveToCamWaypoint(\"CWP_OPEN_CIN_SHOT_" + std::to_string(shot) + "\", 0.0, true, true)";
	}
	static Lines PortraitIn(uint32_t hero)
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(250, 1.0, false, 0)",
			"DialogueSetLeftPortraitActor(17, " + Str(hero) + ")", "DialogueFadeLeftPortraitUnitToAlpha(500, 1.0, false, 0)"};
	}
	static Lines PortraitOut()
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(500, 0.0, false, 0)",
			"DialogueFadeLeftPortraitUnitToAlpha(500, 0.0, false, 0)"};
	}
	// Used where music is restarted during play: by the resume timer and by the timer after a
	// load. The opening has no music to stop, so its own trace lists the calls without
	// MusicStopMusic.
	static Lines Music24() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(24)", "MusicStartMusic()"}; }
	// Saving is switched off before the first line and back on only after EndGame, so the whole
	// defeat is bracketed. The lines ask for 8000, yet the host still answers 2000.
	static Lines Defeat()
	{
		return {"EnableSaveLoad(false)", "DialoguePlayLine(23, 1160, true, 8000, -1, -1, -1, true) -> 2000",
			"DialoguePlayLine(23, 1170, true, 8000, -1, -1, -1, true) -> 2000", "EndGame(false)", "EnableSaveLoad(true)"};
	}
	// The id is written with an ampersand because the call hands it back. Ids follow the order of
	// creation, so swapping two creations in the mission changes the expected numbers as well as
	// the order of lines.
	std::string Create(uint32_t type, uint32_t player, uint32_t id, const char* waypoint, bool flag) const
	{
		return "UnitCreate(" + std::to_string(type) + ", " + std::to_string(player) + ", &" + Str(id) + ", " +
			Id(waypoint) + (flag ? ", true)" : ", false)");
	}
	std::string Marker(const char* waypoint) const { return "RemoveMinimapMarker(" + Id(waypoint) + ", 0)"; }

	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "EnableAIBuilding(1, true)", "EnableAIFighting(1, true)",
			"EnableAITraining(1, true)", "EnableAIHarvesting(1, true)", "EnableAIFreeUnitDefense(1, true)",
			"EnableAIExpansion(1, false)", "AIUseCustomProfile(1)", "AIProfileSetDifficulty(1, 0)",
			"AIProfileSetAggressivenessAlpha(1, 0.5)", "AIProfileSetTacticsAlpha(1, 1.0)",
			"AIProfileSetScoutingAlpha(1, 0.5)", "AIProfileSetHarassmentAlpha(1, 0.2)",
			"AIProfileSetUsesBattleGear(1, true)", "AIProfileSetUsesHeroes(1, false)", "LimitAIBuildings(1, 8, 0)"};
		// Players 2 to 6 get four switches turned off each, 20 lines, grouped by player and not by
		// switch. Player 1 is the one set up above with a full AI profile.
		for (int player = 2; player <= 6; ++player)
		{
			const std::string p = std::to_string(player);
			Add(lines, {"EnableAIFighting(" + p + ", false)", "EnableAITraining(" + p + ", false)", "EnableAIHarvesting(" + p + ", false)", "EnableAIFreeUnitDefense(" + p + ", false)"});
		}
		// Both directions are set here and again when the opening ends. ReleasedHorses expects
		// both to be taken off once player 0 comes near the horses.
		Add(lines, {"SetPlayerNeutralOn(5, 3)", "SetPlayerNeutralOn(3, 5)"});
		// Each pair is one direction only. Eighteen of the twenty form nine mutual alliances; 1 to
		// 3 and 3 to 5 have no counterpart here. The missing 3 to 1 is set only when the horses
		// are saved, so the list must not be evened out.
		for (const char* pair : {"2, 5", "5, 2", "2, 1", "1, 2", "2, 6", "6, 2", "2, 0", "0, 2", "1, 6", "6, 1", "1, 5",
				 "5, 1", "1, 4", "4, 5", "5, 4", "4, 6", "6, 4", "4, 1", "1, 3", "3, 5"})
			lines.push_back(std::string("SetAllianceOn(") + pair + ")");
		lines.push_back("FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)");
		Add(lines, LookUpWaypoints());
		Add(lines, Actors());
		Add(lines, LockedTypes());
		lines.push_back(LookUp("BLDG_ORC_BARRACKS"));
		for (const char* horse : Horses)
			lines.push_back(LookUp(horse));
		// A second loop, because all five horses are looked up before the first is told to stand
		// guard. Merging the two loops would interleave the lines and no longer match.
		for (const char* horse : Horses)
			lines.push_back("UnitStandGuard(" + Id(horse) + ", false, false)");
		for (const char* attacker : Attackers)
			lines.push_back(LookUp(attacker));
		// The captain is the first unit the mission creates, which is why his id is the literal
		// 1000, the value of CaptainId. Any creation placed before him would shift every later id
		// in these tests.
		lines.push_back("UnitCreateWithScale(76, 5, &1000, " + Id("WP_ORC_CAPTAIN_SPAWN") + ", 1.2, false)");
		lines.push_back(LookUp("MERETH"));
		for (const char* orc : CheeringOrcs)
			lines.push_back(LookUp(orc));
		Add(lines,
			{
				"EnableSky()",
				"SetSkyTexture(1955, 1955)",
				"ResourceSetFood(0, 300)",
				"ResourceSetOre(0, 250)",
				"ResourceSetFood(1, 500)",
				"ResourceSetOre(1, 500)",
				"SetGameConsoleGood()",
				"SetMissionType(7)",
				"SetCampaignTypeGood()",
				"RegisterCountdownGameTimer(0, 0.1)",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"EnableShroud(true)",
				"SetPlayerTechLevel(0, 5)",
				"GameCameraScrollToWayPoint(" + Id("WP_GAME_CAMERA") + ", 0.0)",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(1, 1107)",
				"PlayerContributeScoreToAnotherPlayer(5, 1)",
				"PlayerContributeScoreToAnotherPlayer(6, 1)",
				"PlayerOmitPlayerFromScoreReport(2)",
				"PlayerOmitPlayerFromScoreReport(3)",
				"PlayerOmitPlayerFromScoreReport(4)",
				"PlayerOmitPlayerFromScoreReport(7)",
			});
		// The garrisons come last.
		for (const char* name : {"UNIT_GARRISON_WRAITH_1", "UNIT_GARRISON_WRAITH_2", "TOWER_1", "TOWER_2"})
			lines.push_back(LookUp(name));
		// Both wraiths and both towers have to be looked up before either garrison order, since
		// each order needs the ids of a unit and of its tower.
		Add(lines, {"UnitGarrisonBuilding(" + Id("UNIT_GARRISON_WRAITH_1") + ", " + Id("TOWER_1") + ", false, false)", "UnitGarrisonBuilding(" + Id("UNIT_GARRISON_WRAITH_2") + ", " + Id("TOWER_2") + ", false, false)"});
		return lines;
	}

	// A line that takes at least T: game time read before and after; the host's lines take none,
	// so the whole of T is waited.
	static Lines AtLeast(uint32_t line, uint32_t gameMs, const char* seconds)
	{
		const std::string now = "GetGameTime() -> " + std::to_string(gameMs);
		return {now, Whole(line), now, std::string("WaitGameTime(") + seconds + ")"};
	}

	// The game clock is at 0.1 s when the opening starts; the times the "at least" lines read
	// follow from the waits before them.
	Lines ExpectedOpeningCinematic() const
	{
		const uint32_t hero = HeroId;
		Lines lines = {"CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.3, 0.4, 1.0, 0.6, 0.8)",
			"MusicClearPlaylist()", "MusicAddToPlaylist(24)", "MusicStartMusic()", "CameraEnable()", Camera(2),
			"CinematicBegin(1.0, true)", "UnitSetWaypoint(1005, " + Id("WP_HGAR_SPAWN_AFTER_CIN") + ", true)",
			"UnitMoveWaypoint(1005, " + Id("WP_HGAR_GO_AFTER_CIN") + ", true, false, false, true)", "WaitGameTime(3.0)"};
		Add(lines, PortraitIn(hero));
		Add(lines, Line(1000));
		lines.push_back(Anim(hero, 7));
		Add(lines, Line(1010));
		Add(lines, {Camera(3), Anim(hero, 7)});
		Add(lines, AtLeast(1020, 4100, "3.0"));
		Add(lines, {Create(50, 4, SlaveMasterId, "WP_OPEN_CIN_SLAVEMASTER", false), "ResourceAddOre(4, 1000)", "ResourceAddFood(4, 1000)", "UnitPlaceWarpost(1006, " + Id("WP_OPEN_CIN_WARPOST") + ", 0.0, false, false, true)", "WaitSystemTime(0.5)", Camera(4), Anim(hero, 7)});
		Add(lines, AtLeast(1040, 7600, "4.0"));
		for (const char* orc : CheeringOrcs)
			lines.push_back(Anim(Num(orc), 99));
		Add(lines, {"SoundPlaySpeechFXEvent(11, 22, true, -1.0)", "UnitEnableGlobalUnitDamage(true)", Create(5, 7, OpeningHorseId, "WP_HORSE_OPEN_CIN", true), "WaitGameTime(1.0)", Camera(5), Anim(hero, 7)});
		Add(lines, AtLeast(1030, 12600, "4.5"));
		Add(lines, {Anim(Num(Attackers[0]), 99), Anim(Num(Attackers[1]), 99), "SoundPlaySpeechFXEvent(16, 22, true, -1.0)", "WaitGameTime(1.0)", Camera(2), Anim(hero, 7)});
		Add(lines, Line(1050));
		// Three quarters and a quarter of the 2000 ms line.
		Add(lines, {"DialoguePlayLine(17, 1060, false, 2000, -1, -1, -1, true) -> 2000", "WaitSystemTime(1.5)", Anim(hero, 99), "WaitSystemTime(0.5)", "WaitGameTime(1.0)"});
		Add(lines, PortraitOut());
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	Lines ExpectedOpening() const
	{
		Lines lines = {"@Event(0, 0, 0)"};
		// Trolls 1001 and 1002 are of type 28 at the first guard point, 1003 and 1004 of type 29
		// at the second. Each gets its stand-guard order straight after creation, before the next
		// one exists.
		for (uint32_t i = 0; i < 4; ++i)
		{
			const uint32_t troll = FirstTrollId + i;
			lines.push_back(Create(i < 2 ? 28 : 29, 1, troll, i < 2 ? "WP_TROLL_GUARDS_1" : "WP_TROLL_GUARDS_2", true));
			lines.push_back("UnitStandGuard(" + Str(troll) + ", false, false)");
		}
		Add(lines, {"CinematicFadeOutBeforeCinematic(1.0)", Create(56, 0, HeroId, "WP_HGAR_SPAWN_AFTER_CIN", false), "UnitFaceWaypoint(1005, " + Id("WP_HATHGAR_FACE") + ", true)"});
		Add(lines, ExpectedOpeningCinematic());
		// The opening's horse is deleted once the cinematic is over. The main objective 1031 is
		// added before its three children, which name it as their parent, and the timers start
		// only after the fade back in, so the hint delays count from the moment play begins.
		Add(lines,
			{
				"UnitSetWaypoint(1005, " + Id("WP_HGAR_GO_AFTER_CIN") + ", true)",
				"UnitAddToGlobalHeroPortrait(1005)",
				"UnitAddToGlobalHeroPortrait(" + Id("MERETH") + ")",
				"UnitDelete(1007)",
				"AddNewMainObjective(1031, false)",
				"SetObjectiveDescriptionID(1031, 1151)",
				"AddNewChildObjective(1031, 765, false)",
				"SetObjectiveDescriptionID(765, 766)",
				"AddNewChildObjective(1031, 761, false)",
				"SetObjectiveDescriptionID(761, 762)",
				"AddNewChildObjective(1031, 767, false)",
				"SetObjectiveDescriptionID(767, 768)",
				"AddNewMainObjective(763, false)",
				"SetObjectiveDescriptionID(763, 764)",
				"SetObjectiveType(765, 0)",
				"SetObjectiveWaypoint(765, " + Id("WP_OBJ_HALL") + ")",
				"SetObjectiveType(761, 0)",
				"SetObjectiveWaypoint(761, " + Id("WP_OBJ_BASE") + ")",
				"SetObjectiveType(767, 0)",
				"SetObjectiveWaypoint(767, " + Id("WP_OBJ_BARROWS") + ")",
				"SetObjectiveType(763, 0)",
				"SetObjectiveWaypoint(763, " + Id("WP_OBJ_HORSES") + ")",
				"CinematicFadeInAfterCinematic(1.0)",
				"RegisterCountdownGameTimer(7, 15.0)",
				"RegisterCountdownGameTimer(8, 30.0)",
				"RegisterCountdownGameTimer(2, 45.0)",
				"RegisterCountdownGameTimer(3, 60.0)",
				"RegisterCountdownGameTimer(4, 1.1)",
			});
		// The town's triggers.
		Add(lines,
			{
				"RegisterAllBuildingsDead(4)",
				"RegisterBuildingKilled(" + Id("BLDG_ORC_BARRACKS") + ")",
				"SetPlayerNeutralOn(5, 3)",
				"SetPlayerNeutralOn(3, 5)",
				"RegisterPlayerNearWaypoint(0, " + Id("WP_HORSES") + ", 20)",
				"RegisterUnitKilled(1005)",
				"RegisterUnitKilled(1000)",
				"RegisterAllBuildingsDead(1)",
				"RegisterEverythingDead(0)",
			});
		// The host answers false to each query, and a registration follows each. Event 76 later
		// reports a learned type, and for player 0 that type becomes a battle gear hint.
		for (uint32_t type : BattleGearMaster)
		{
			lines.push_back("PlayerHasPlayerPurchasedBattleGear(0, " + std::to_string(type) + ") -> false");
			lines.push_back("RegisterBattleGearLearned(0, " + std::to_string(type) + ")");
		}
		return lines;
	}

	// The neutrality between 5 and 3 ends first, then the deaths of all seven units are armed, and
	// only then do the riders attack. This way a death in the fight already has its trigger.
	Lines ReleasedHorses() const
	{
		Lines lines = {"SetPlayerNeutralOff(5, 3)", "SetPlayerNeutralOff(3, 5)"};
		for (const char* horse : Horses)
			lines.push_back("RegisterUnitKilled(" + Id(horse) + ")");
		for (const char* attacker : Attackers)
			lines.push_back("RegisterUnitKilled(" + Id(attacker) + ")");
		for (const char* attacker : Attackers)
			lines.push_back("UnitAttackPlayerUnit(" + Id(attacker) + ", 3, false)");
		return lines;
	}
	// Besides the completed objective and the removed marker, players 1 and 3 become allies in
	// both directions and player 0 gets 5 power. Neither the rewards nor the horses' order to
	// leave may appear when the whole herd is dead.
	Lines SavedHorses() const
	{
		Lines lines = {"MarkObjectiveAsComplete(763)", Marker("WP_OBJ_HORSES")};
		for (const char* horse : Horses)
			lines.push_back("UnitMoveWaypoint(" + Id(horse) + ", " + Id("WP_HORSES_GO") + ", true, false, false, true)");
		Add(lines, {"SetAllianceOn(1, 3)", "SetAllianceOn(3, 1)", "ResourceAddPower(0, 5)", "AddHintText(1190)"});
		return lines;
	}
	// The hero captured: the objective and hint the first time only, then the line, the captive
	// and his two guards (ids from first).
	Lines Captured(uint32_t first, bool firstTime) const
	{
		Lines lines;
		if (firstTime)
			lines = {"AddNewMainObjective(1094, false)", "SetObjectiveDescriptionID(1094, 1095)", "AddHintText(1161)"};
		// The captive takes the id first, and his guards first + 1 and first + 2. Only the guards'
		// deaths are armed here, because these decide whether he goes free; his own death is armed
		// again when he is freed.
		Add(lines,
			{
				"DialoguePlayLine(23, 1155, false, 2000, -1, -1, -1, true) -> 2000",
				Create(56, 2, first, "WP_HATHGAR_CAPTURE_POINT", false),
				Create(22, 1, first + 1, "WP_HATHGAR_GUARD_1", false),
				Create(22, 1, first + 2, "WP_HATHGAR_GUARD_2", false),
				"UnitStandGuard(" + Str(first + 1) + ", false, false)",
				"UnitStandGuard(" + Str(first + 2) + ", false, false)",
				"RegisterUnitKilled(" + Str(first + 1) + ")",
				"RegisterUnitKilled(" + Str(first + 2) + ")",
			});
		return lines;
	}
	// The captive is morphed and not created anew, so he keeps the id he was given at capture.
	// Arming his death at the end is what makes a further capture possible.
	static Lines Freed(uint32_t hero)
	{
		const std::string h = Str(hero);
		return {"UnitMorphUnit(" + h + ", 56, 0)", Anim(hero, 99), "UnitAddToGlobalHeroPortrait(" + h + ")",
			"MarkObjectiveAsComplete(1094)", "RegisterUnitKilled(" + h + ")"};
	}
	// The base marks its objective at once. The captain and the barrows speak a line first and
	// leave the marking to a timer, which is why only those two can still owe a marking when the
	// ending plays.
	Lines BaseDestroyed() const
	{
		return {"MarkObjectiveAsComplete(761)", "EnableAIBuilding(1, false)", Marker("WP_OBJ_BASE")};
	}
	// Timer 9 marks objective 765 after 2.5 seconds of system time. The barrows use timer 6 and
	// 2.05 seconds, so when both are started together the barrows' marking comes first.
	Lines CaptainKilled() const
	{
		return {"DialoguePlayLine(17, 1090, false, 8000, -1, -1, -1, true) -> 2000", "RegisterCountdownSystemTimer(9, 2.5)",
			Marker("WP_OBJ_HALL")};
	}
	Lines BarrowsCleared() const
	{
		return {"DialoguePlayLine(17, 1070, false, 2000, -1, -1, -1, true) -> 2000", "RegisterCountdownSystemTimer(6, 2.05)",
			Marker("WP_OBJ_BARROWS")};
	}

	// The ending, with the hero and the fifteen units created from hero on.
	Lines Ending(uint32_t hero) const
	{
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)",
			"CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.3, 0.3, 1.0, 0.6, 0.6)", "DeleteAllUnits()",
			Create(56, 0, hero, "WP_HGAR_GO_AFTER_CIN", false)};
		// Units 1 to 7 are of type 48 and units 8 to 15 of type 7. Creating, facing and looping
		// are three separate passes, so all fifteen exist before the first is turned towards the
		// hero.
		for (uint32_t i = 1; i <= 15; ++i)
			lines.push_back(Create(i <= 7 ? 48 : 7, 0, hero + i, ("END_CIN_UNIT_" + std::to_string(i)).c_str(), false));
		for (uint32_t i = 1; i <= 15; ++i)
			lines.push_back("UnitFaceUnit(" + Str(hero + i) + ", " + Str(hero) + ", true)");
		for (uint32_t i = 1; i <= 15; ++i)
			lines.push_back("UnitPlayAnimationLooped(" + Str(hero + i) + ", 35, 0)");
		Add(lines, {"CameraEnable()", Camera(2), "CinematicBegin(1.0, true)"});
		Add(lines, PortraitIn(hero));
		lines.push_back(Anim(hero, 7));
		Add(lines, Line(1100));
		lines.push_back(Anim(hero, 6));
		Add(lines, Line(1110));
		// The cheer spreads in four groups: the hero with units 1 and 2, then 3 to 6, 7 to 11 and
		// 12 to 15, separated by 0.3, 0.4 and 0.3 seconds. Together with the last 3.0 and two
		// half-second pauses the ending lasts 5 seconds, longer than either delayed marking.
		Add(lines, {Anim(hero, 99, 1), Anim(hero + 1, 99, 1), Anim(hero + 2, 99, 1), "SoundPlaySpeechFXEvent(12, 48, true, -1.0)", "WaitGameTime(0.3)"});
		for (uint32_t i = 3; i <= 6; ++i)
			lines.push_back(Anim(hero + i, 99, 1));
		lines.push_back("WaitGameTime(0.4)");
		for (uint32_t i = 7; i <= 11; ++i)
			lines.push_back(Anim(hero + i, 99, 1));
		lines.push_back("WaitGameTime(0.3)");
		for (uint32_t i = 12; i <= 15; ++i)
			lines.push_back(Anim(hero + i, 99, 1));
		lines.push_back("WaitGameTime(3.0)");
		Add(lines, PortraitOut());
		Add(lines, {"CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}
};

TEST_F(PurgeOfBrayholtPluginTest, SetupLooksUpEveryNameAndArmsOnlyTheStartTimer)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// One pending trigger proves that nothing else is armed before the opening. Stopping at 0.09
	// seconds, just short of the timer's 0.1, shows that the opening does not start early.
	ASSERT_EQ(host->Triggers().Pending().size(), 1u);
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(PurgeOfBrayholtPluginTest, OpeningRunsAfterATenthOfASecondThenHighlightsTheTownObjective)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());

	host->Advance(1.1f);
	// The highlight and the objectives screen belong to the first resume only. The opening leaves
	// 1031 pending and this event uses it up, so a later timer 4 expects just the sound and the
	// music.
	Lines resume = {"@Event(0, 4, 0)", "SetCurrentHighlightedObjective(1031)", "PopObjectivesScreen()",
		"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music24());
	ExpectExact(Take(), resume);

	host->Advance(60.0f);
	// The hints come in order of their delays, 15, 30, 45 and 60 seconds, and not in order of
	// their timer numbers.
	ExpectExact(Take(), {"@Event(0, 7, 0)", "AddNewUnitHint(11)", "@Event(0, 8, 0)", "AddNewBattleGearHint(40)", "@Event(0, 2, 0)", "AddNewUnitHint(56)", "@Event(0, 3, 0)", "AddNewBattleGearHint(59)"});
}

TEST_F(PurgeOfBrayholtPluginTest, AtLeastLinesWaitOnlyTheShortfallOfGameTime)
{
	// The game time each of the three lines reads before and after itself, and what follows
	// the line.
	struct Case
	{
		const char* name;
		// The values are read in pairs, before and after each line. In the first row the third
		// line runs from 500 below the 32-bit wrap to 1000, so 1500 ms have passed and 4.5 less
		// 1.5 leaves 3.0. A step back from 5000 to 4999 wraps to a huge length and so needs no
		// wait.
		uint32_t readings[6];
		Lines waits[3]; // after the second reading of each line
	};
	const Case cases[] = {
		{"shorter lines wait the rest",
			{1000, 2000, 5000, 5500, 0xFFFFFFFFu - 499, 1000},
			{{"WaitGameTime(2.0)"}, {"WaitGameTime(3.5)"}, {"WaitGameTime(3.0)"}}},
		{"lines as long or longer wait nothing",
			{1000, 4000, 5000, 11000, 20000, 24600},
			{{}, {}, {}}},
		{"a clock that reads earlier after the line counts as a long line",
			{5000, 4999, 0, 0, 100, 99},
			{{}, {"WaitGameTime(4.0)"}, {}}}};
	// This is the order in which the lines are played, not numeric order. The queued readings are
	// handed out in sequence, so the indexes only fit if the two orders agree.
	const uint32_t lineOf[3] = {1020, 1040, 1030};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartHost();
		host->Setup();
		std::vector<ScriptHost::Answer> answers;
		for (uint32_t reading : c.readings)
			answers.push_back({double(reading)});
		host->RespondQueue("GetGameTime", answers);
		host->Trace().Clear();
		host->Advance(0.1f);
		const Lines calls = host->Trace().Calls();
		for (int i = 0; i < 3; ++i)
		{
			SCOPED_TRACE(lineOf[i]);
			size_t at = 0;
			while (at < calls.size() && calls[at] != Whole(lineOf[i]))
				++at;
			// Besides finding the line, the test needs a call on either side of it. These checks
			// stop the test before calls[at - 1] or calls[at + 1] could reach outside the trace.
			ASSERT_GT(at, 0u);
			ASSERT_LT(at + 1, calls.size());
			EXPECT_EQ(calls[at - 1], "GetGameTime() -> " + std::to_string(c.readings[2 * i]));
			Lines after = {calls[at + 1]};
			// Collects any waits directly behind the second reading, so an unwanted extra wait is
			// caught too. The cinematic's own next wait is not swept in, because another call
			// stands between it and each of these lines.
			for (size_t next = at + 2; next < calls.size() && calls[next].rfind("WaitGameTime", 0) == 0; ++next)
				after.push_back(calls[next]);
			Lines expected = {"GetGameTime() -> " + std::to_string(c.readings[2 * i + 1])};
			Add(expected, c.waits[i]);
			ExpectExact(after, expected);
		}
	}
}

TEST_F(PurgeOfBrayholtPluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
		const char* name;
		int code;
		std::string p1, p2; // names resolved through the fixture, or numbers
		Lines calls;
	};
	StartMission();
	const Case cases[] = {
		{"5 a horse only counts as dead", 5, "UNIT_HORSE_2", "0", {}},
		{"5 one rider of two", 5, "UNIT_HORSE_ATTACKER_1", "0", {}},
		{"5 the hero is captured", 5, Str(HeroId), "0", Captured(FirstCreatedInPlay, true)},
		{"5 the captain", 5, Str(CaptainId), "0", CaptainKilled()},
		{"5 a unit the mission does not know", 5, "MERETH", "0", {}},
		{"13 the barracks only sets its flag", 13, "BLDG_ORC_BARRACKS", "0", {}},
		{"13 another building", 13, "TOWER_1", "0", {}},
		{"22 the barrows", 22, "4", "0", BarrowsCleared()},
		{"22 the base", 22, "1", "0", BaseDestroyed()},
		{"22 another player", 22, "2", "0", {}},
		{"24 player 0", 24, "0", "0", Defeat()},
		{"24 player 1", 24, "1", "0", {}},
		{"28 player 0 near the horses", 28, "0", "WP_HORSES", ReleasedHorses()},
		{"28 another player near the horses", 28, "1", "WP_HORSES", {}},
		{"28 player 0 elsewhere", 28, "0", "WP_HORSES_GO", {}},
		{"76 player 0", 76, "0", "13", {"AddNewBattleGearHint(13)"}},
		{"76 player 1", 76, "1", "13", {}},
		{"38 a code the mission does not arm", 38, Str(CaptainId), "0", {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Each row gets its own mission, since a row may set a flag or capture the hero. Run in
		// one mission, the captain, barrows and base rows would together bring on the ending.
		StartMission();
		auto number = [this](const std::string& value)
		{
			// Fixture names are tried first and anything else is parsed as a number. A misspelt
			// name therefore makes stoul throw and does not pass quietly as id 0.
			const uint32_t id = Num(value);
			return id != ScriptWorld::None ? id : uint32_t(std::stoul(value));
		};
		// FireRaw delivers the event whether or not the mission has armed it, which the unarmed
		// and unknown rows need. FireArmed is for the tests where the trigger itself must exist.
		host->FireRaw(c.code, number(c.p1), number(c.p2));
		ExpectExact(TakeCalls(), c.calls);
	}
}

TEST_F(PurgeOfBrayholtPluginTest, GameAndSystemTimersShareOneNumbering)
{
	struct Case
	{
		uint32_t timer;
		Lines calls;
	};
	// No highlight is expected here, because the pending objective was used up while StartMission
	// ran the clock past the opening.
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music24());
	const Case cases[] = {
		{2, {"AddNewUnitHint(56)"}},
		{3, {"AddNewBattleGearHint(59)"}},
		{4, resume},
		{5, Music24()},
		{6, {"MarkObjectiveAsComplete(767)"}},
		{7, {"AddNewUnitHint(11)"}},
		{8, {"AddNewBattleGearHint(40)"}},
		{9, {"MarkObjectiveAsComplete(765)"}},
		{1, {}},
		{10, {}},
	};
	StartMission();
	// Code 0 is a game timer and code 1 a system timer. The whole table runs under both in a
	// single mission, so these handlers have to give the same result when repeated; timers 1 and
	// 10 must do nothing.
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

TEST_F(PurgeOfBrayholtPluginTest, HorsesAreSavedOnlyWhileOneOfThemLives)
{
	struct Case
	{
		const char* name;
		int horsesKilled; // before the second rider dies
		bool saved;
	};
	const Case cases[] = {{"no horse lost", 0, true}, {"four of five lost", 4, true}, {"all five lost first", 5, false}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		ASSERT_TRUE(host->FireArmed(28));
		ExpectExact(TakeCalls(), ReleasedHorses());
		ASSERT_TRUE(host->FireArmed(5, Num(Attackers[0])));
		for (int i = 0; i < c.horsesKilled; ++i)
			ASSERT_TRUE(host->FireArmed(5, Num(Horses[i])));
		// The first rider and the horses die without a single call. The outcome is settled only at
		// the second rider's death, so with four of five horses lost the herd still counts as
		// saved.
		ExpectExact(TakeCalls(), {});
		ASSERT_TRUE(host->FireArmed(5, Num(Attackers[1])));
		ExpectExact(TakeCalls(), c.saved ? SavedHorses() : Lines{});
	}
}

TEST_F(PurgeOfBrayholtPluginTest, TheHeroIsCapturedAndFreedAgainAndAgain)
{
	StartMission();
	uint32_t first = FirstCreatedInPlay;
	uint32_t hero = HeroId;
	for (int round = 1; round <= 2; ++round)
	{
		SCOPED_TRACE(round);
		ASSERT_TRUE(host->FireArmed(5, hero));
		// Objective 1094 and hint 1161 come with the first capture only.
		ExpectExact(TakeCalls(), Captured(first, round == 1));
		// The captive's guards are fresh: one dead guard frees nobody.
		ASSERT_TRUE(host->FireArmed(5, first + 1));
		ExpectExact(TakeCalls(), {});
		ASSERT_TRUE(host->FireArmed(5, first + 2));
		ExpectExact(TakeCalls(), Freed(first));
		// The freed captive is the next one to fall. Round one kills 1005 and creates 1008 to
		// 1010; round two kills 1008 and creates 1011 to 1013.
		hero = first;
		first += 3;
	}
	// Everything of player 0 dead still loses.
	ASSERT_TRUE(host->FireArmed(24));
	ExpectExact(TakeCalls(), Defeat());
}

// Every step that sets one of the three flags checks for the victory at once, so the ending
// comes with the last of them; the delayed markings still due come during the ending's waits and
// play it no second time. A repeated report of a task done plays nothing.
TEST_F(PurgeOfBrayholtPluginTest, VictoryComesTheMomentAllThreeAreDone)
{
	enum Step
	{
		Base,
		Captain,
		Barrows,
		Wait, // long enough for both delayed markings
	};
	struct Case
	{
		const char* name;
		std::vector<Step> before; // steps before the one that wins
		Step last;
		Lines after; // the delayed markings still due once the ending has played
	};
	const Case cases[] = {
		{"the base last, before both delayed markings", {Captain, Barrows}, Base,
			{"MarkObjectiveAsComplete(767)", "MarkObjectiveAsComplete(765)"}},
		{"the captain last", {Base, Barrows, Wait}, Captain, {"MarkObjectiveAsComplete(765)"}},
		{"the barrows last", {Base, Captain, Wait}, Barrows, {"MarkObjectiveAsComplete(767)"}},
		{"the barrows last, before the captain's marking", {Base, Captain}, Barrows,
			{"MarkObjectiveAsComplete(767)", "MarkObjectiveAsComplete(765)"}}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		auto run = [this](Step step)
		{
			switch (step)
			{
			case Base:
				host->FireRaw(22, 1, 0);
				break;
			case Captain:
				host->FireRaw(5, CaptainId, 0);
				break;
			case Barrows:
				host->FireRaw(22, 4, 0);
				break;
			case Wait:
				host->Advance(3.0f);
				break;
			}
		};
		for (Step step : c.before)
			run(step);
		host->Trace().Clear();
		run(c.last);
		// The winning step's own calls come first and the ending follows within the same event,
		// without waiting for a delayed marking.
		Lines expected = c.last == Base ? BaseDestroyed() : c.last == Captain ? CaptainKilled()
																			  : BarrowsCleared();
		Add(expected, Ending(FirstCreatedInPlay));
		// Markings that fall due during the ending appear in the trace after it, ordered by due
		// time. With the base last, the captain's 2.5 seconds were started first, yet the barrows'
		// 2.05 run out sooner, so 767 precedes 765.
		Add(expected, c.after);
		ExpectExact(TakeCalls(), expected);

		// Nothing is left to come; the field cleared for the ending is no defeat, and a task done
		// reported again plays nothing.
		host->Advance(3.0f);
		ExpectExact(TakeCalls(), {});
		for (Step step : {Base, Captain, Barrows})
		{
			run(step);
			ExpectExact(TakeCalls(), {});
		}
		// The ending deletes all units, which would look like player 0 losing everything. The
		// event must be ignored from then on.
		host->FireRaw(24, 0, 0);
		ExpectExact(TakeCalls(), {});
	}
}

// A game saved once the ending has begun is loaded with it begun: the three flags rebuild the
// guard, so no report plays the ending again, and the cleared field is no defeat.
TEST_F(PurgeOfBrayholtPluginTest, ALoadedGameNeverPlaysItsEndingTwice)
{
	StartMission();
	host->FireRaw(22, 1, 0);
	host->FireRaw(5, CaptainId, 0);
	host->FireRaw(22, 4, 0);
	// Makes sure the ending really played before the save. Without this, the silent checks after
	// the restore would pass for a mission that had never been won.
	ASSERT_NE(std::find(host->Trace().Lines().begin(), host->Trace().Lines().end(), "CinematicEndGame(true)"),
		host->Trace().Lines().end());
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_TRUE(host->RestoreGame(saved));
	// Lets the restore timer and any marking still due go off, so that their calls are emptied out
	// with the trace and only the answers to the reports below are compared.
	host->Advance(5.0f);
	host->Trace().Clear();
	for (const auto& [code, p1] : {std::pair{22, 1u}, {22, 4u}, {5, CaptainId}, {24, 0u}})
	{
		host->FireRaw(code, p1, 0);
		ExpectExact(TakeCalls(), {});
	}
	host->FireRaw(0, 9, 0); // a delayed marking: it marks, and plays nothing more
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(765)"});
}

// A game saved before the opening looks the opening's cast up again when it is loaded, so the
// opening plays with Mereth and the cheering orcs rather than unit 0.
TEST_F(PurgeOfBrayholtPluginTest, ALoadBeforeTheOpeningFindsItsCastAgain)
{
	host->Setup();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	Lines cast = {LookUp("MERETH")};
	for (const char* orc : CheeringOrcs)
		cast.push_back(LookUp(orc));
	ExpectInOrder(Take(), cast);
	// The start timer was still pending when the game was saved and must come back with it,
	// otherwise no opening would play here.
	host->Advance(0.1f);
	const Lines opening = Take();
	ExpectInOrder(opening, {"UnitAddToGlobalHeroPortrait(" + Id("MERETH") + ")"});
	for (const std::string& line : opening)
		EXPECT_FALSE(TakesAMissingId(line)) << line;
}

TEST_F(PurgeOfBrayholtPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	// The -1 is the status that Setup stored with SetScriptStatus. Skip is expected to read it and
	// to change nothing.
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Drives the mission into a state where most fields differ from their start: the horses
// released with one horse and one rider dead, the barracks down, the captain dead and marked,
// and the hero captured with one of his guards dead.
void DriveIntoPlay(ScriptHost& host)
{
	// A failed ASSERT in this free function leaves only the function, not the test that called it.
	// The caller then goes on with a half-driven mission, so the first failure reported is the one
	// to look at.
	ASSERT_TRUE(host.FireArmed(28));
	ASSERT_TRUE(host.FireArmed(5, host.World().IdOf("UNIT_HORSE_2")));
	ASSERT_TRUE(host.FireArmed(5, host.World().IdOf("UNIT_HORSE_ATTACKER_1")));
	ASSERT_TRUE(host.FireArmed(13));
	ASSERT_TRUE(host.FireArmed(5, CaptainId));
	// Three seconds are enough for the captain's 2.5-second marking, so that timer is no longer
	// pending when the game is saved.
	host.Advance(3.0f);
	ASSERT_TRUE(host.FireArmed(5, HeroId));
	// Guard 1009 dies and 1010 lives. The hero is still a captive at the save, and one further
	// death is enough to free him.
	ASSERT_TRUE(host.FireArmed(5, FirstCreatedInPlay + 1));
}

TEST_F(PurgeOfBrayholtPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// The fields lie end to end without padding: 4, 16, 20, 5, 8, 2, 4, 8, 2, 4, 4, five
	// single-byte flags and a last 4 add up to 86. A new field changes this sum as well as the
	// SavedFields table.
	ASSERT_EQ(saved.block.size(), 86u);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	std::vector<uint32_t> horses;
	for (const char* horse : Horses)
		horses.push_back(Num(horse));
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"horseUnit", horses},
		{"horseDead", {0, 1, 0, 0, 0}},
		{"horseAttackerUnit", {Num(Attackers[0]), Num(Attackers[1])}},
		{"horseAttackerDead", {1, 0}},
		{"heroUnit", {FirstCreatedInPlay}},
		{"guardUnit", {FirstCreatedInPlay + 1, FirstCreatedInPlay + 2}},
		{"guardDead", {1, 0}},
		{"captainUnit", {CaptainId}},
		{"barracksBuilding", {Num("BLDG_ORC_BARRACKS")}},
		{"barracksDestroyed", {1}},
		{"barrowsCleared", {0}},
		{"baseDestroyed", {0}},
		{"captainKilled", {1}},
		{"captureObjectiveGiven", {1}},
		{"PendingObjective", {0xFFFFFFFFu}},
	};
	// A name that was not decoded yields an empty list through operator[], which differs from the
	// expected values and so fails with the field's name shown.
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(PurgeOfBrayholtPluginTest, SaveFreshLoadSaveIsByteIdenticalAndContinuesOnTheRestoreTimer)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	// Loading repeats the look-ups, actors, locks and mission type, but no starting resources, AI
	// settings or unit creations, which would be applied twice. It then arms timer 5 for the music
	// in place of the opening's timer 0.
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, Actors());
	Add(load, LockedTypes());
	Add(load, {"SetGameConsoleGood()", "SetMissionType(7)", "SetCampaignTypeGood()", "RegisterCountdownGameTimer(5, 0.1)"});
	Lines restore = {"@Event(0, 5, 0)"};
	Add(restore, Music24());
	ExpectRestoredAlike(saved, load, restore);

	// The mission goes on from where it was: the second guard frees the captive, the second
	// rider saves the herd, and a second capture gives no objective again.
	ASSERT_TRUE(host->FireArmed(5, FirstCreatedInPlay + 2));
	ExpectExact(TakeCalls(), Freed(FirstCreatedInPlay));
	ASSERT_TRUE(host->FireArmed(5, Num(Attackers[1])));
	ExpectExact(TakeCalls(), SavedHorses());
	ASSERT_TRUE(host->FireArmed(5, FirstCreatedInPlay));
	// The second capture creates 1011 to 1013, so the id counter has to continue across the load.
	// The false shows that captureObjectiveGiven was restored.
	ExpectExact(TakeCalls(), Captured(FirstCreatedInPlay + 3, false));
}

TEST_F(PurgeOfBrayholtPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	// What a freshly loaded plug-in holds before Setup.
	std::vector<uint8_t> fresh;
	// The block is saved from a host that has not run Setup. It supplies the values that fields at
	// or behind a cut are expected to keep.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	// Each pair gives a field's index and how many of its bytes remain. With {7, 7} the block ends
	// one byte short of the 8 in guardUnit, so the fields before it are taken over and guardUnit
	// itself is not. The list covers cuts on field borders as well as inside them.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh, {{0, 0}, {0, 3}, {1, 0}, {2, 0}, {3, 3}, {4, 2}, {6, 1}, {7, 7}, {9, 1}, {11, 0}, {15, 0}, {16, 0}, {16, 3}});
}

TEST_F(PurgeOfBrayholtPluginTest, HostileEventsAfterTheOpeningRunClean)
{
	StartMission();
	// The list mixes small values that match players and timers, the limits of signed and unsigned
	// 32-bit numbers, and ids the mission keeps or will create next. The fixture names below add
	// real horses, buildings and waypoints.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 6, 9, 10, 99, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu,
		CaptainId, HeroId, FirstCreatedInPlay};
	for (const char* name : {"UNIT_HORSE_5", "UNIT_HORSE_ATTACKER_2", "BLDG_ORC_BARRACKS", "WP_HORSES", "TOWER_2"})
		numbers.push_back(Num(name));
	FireEveryEvent(numbers);
}

} // namespace
