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

constexpr uint32_t None = 0xFFFFFFFFu;

// Created ids from 1000 at the start timer: the sixteen wall archers, Aldwyn, the three heroes,
// the opening's seven swordsmen, then the four that stay.
constexpr uint32_t ArcherId(uint32_t post)
{
	return 1000 + post;
}
constexpr uint32_t AldwynId = 1016;
constexpr uint32_t CorvaneId = 1017;
constexpr uint32_t DorrakId = 1018;
constexpr uint32_t TaverelId = 1019;
constexpr uint32_t FirstIntroSwordsmanId = 1020;
constexpr uint32_t AfterOpeningId = 1031;

// Placed objects from 100 in the fixture's order.
constexpr uint32_t MainGate = 100;
constexpr uint32_t CulvertGate = 101;
constexpr uint32_t SideGate = 102;
constexpr uint32_t WallGate = 103;
constexpr uint32_t Torch(uint32_t i)
{
	return 104 + i;
}

void Family(Lines& names, const std::string& prefix, int count)
{
	for (int i = 0; i < count; ++i)
		names.push_back(prefix + std::to_string(i));
}

// The waypoint look-ups in slot order: "WP_BOMBARD_5" comes twice.
Lines LookedUpWaypoints()
{
	Lines names = {"WP_CORVANE", "WP_DORRAK", "WP_TAVEREL"};
	Family(names, "WP_ARCHER_", 16);
	names.push_back("WP_LOOKOUT");
	Family(names, "WP_OBOW_", 10);
	Family(names, "WP_BOMBARD_", 10);
	Family(names, "WP_OBOW2_", 4);
	Family(names, "WP_BOMBARD2_", 4);
	Add(names, {"WP_ASSAULT_SPAWN_0", "WP_WARPARTY_ATTACK_0", "WP_ASSAULT_SPAWN_1", "WP_WARPARTY_ATTACK_1", "WP_ASSAULT_SPAWN_2", "WP_WARPARTY_ATTACK_2", "WP_REINFORCE_0", "WP_REINFORCEMENTS_0", "WP_REINFORCE_1", "WP_REINFORCEMENTS_1", "WP_WALL_SPAWN_DORRAK", "WP_WALL_SPAWN_TAVEREL", "WP_WALL_FIGHT_DORRAK", "WP_WALL_FIGHT_TAVEREL", "WP_BOOM", "WP_ALDWYN_SPAWN", "WP_ALDWYN_GUARD", "WP_ALDWYN_RIDERS", "WP_BUILD_BARRICADE", "WP_WALL_SPAWN", "WP_BOMB_SPAWN", "WP_BATTERING_RAM_DEST", "WP_MERETH_CHARGE", "WP_MERETH", "WP_HATHGAR", "WP_BOMBARD_5", "WP_ALDWYN_RIDES"});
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
	const char* name;
	int count;
	int width;
	bool counted = false;
};
const Field SavedFields[] = {{"ScriptStateVersion", 1, 4}, {"CinematicSoundLevels", 4, 4},
	{"PendingObjective", 1, 4}, {"preMerethBoundary", 1, 4}, {"postMerethBoundary", 1, 4}, {"corvaneUnit", 1, 4},
	{"taverelUnit", 1, 4}, {"dorrakUnit", 1, 4}, {"merethUnit", 1, 4}, {"hathgarUnit", 1, 4}, {"aldwynUnit", 1, 4},
	{"countArchers", 1, 4}, {"wallArcherUnit", 16, 4, true}, {"wallArcherDeathTime", 16, 4, true},
	{"pendingArcherCount", 1, 4}, {"countRiders", 1, 4}, {"reinforcementRiderUnit", 30, 4, true},
	{"reinforcementRiderCount", 1, 4}, {"countSwords", 1, 4}, {"reinforcementSwordUnit", 30, 4, true},
	{"reinforcementSwordCount", 1, 4}, {"countReinforcementArchers", 1, 4},
	{"reinforcementArcherUnit", 30, 4, true}, {"reinforcementArcherCount", 1, 4}, {"bomberUnit", 1, 4},
	{"bomberDeaths", 1, 4}, {"waveParty0", 1, 4}, {"waveParty1", 1, 4}, {"waveParty2", 1, 4}, {"spare0", 1, 4},
	{"aldwynRidesDone", 1, 1}, {"culvertBlown", 1, 1}, {"spare1", 1, 4}, {"ramUnit", 1, 4}, {"ramPhase", 1, 1},
	{"mainGateObject", 1, 4}, {"culvertGateObject", 1, 4}, {"sideGateObject", 1, 4}, {"wallGateObject", 1, 4},
	{"spare2", 1, 4}, {"countThornels", 1, 4}, {"thornelUnit", 20, 4, true}, {"thornelFlag", 20, 1, true},
	{"thornelsAwake", 1, 1}, {"mockingParty", 1, 4}, {"countGrath", 1, 4}, {"mockingGrathUnit", 6, 4, true},
	{"countSlashers", 1, 4}, {"mockingSlasherUnit", 2, 4, true}, {"countBowmen", 1, 4},
	{"mockingBowmanUnit", 1, 4, true}, {"grathInWaves", 1, 1}, {"countTorches", 1, 4}, {"torchObject", 12, 4, true},
	{"lostBaseline2", 1, 4}, {"kills2", 1, 4}, {"lostBaseline3", 1, 4}, {"kills3", 1, 4}, {"culvertHeld", 1, 1},
	{"retreatDone", 1, 1}, {"killGoalReached", 1, 1}, {"countBombards", 1, 4}, {"bombardUnit", 10, 4, true},
	{"bombardDeathTime", 10, 4, true}, {"player2Wiped", 1, 1}, {"player3Wiped", 1, 1}};
constexpr size_t SavedBlockSize = 946;

std::string N(uint32_t value)
{
	return Str(value);
}
std::string F(float value)
{
	return FormatTraceFloat(value);
}
std::string Timer(uint32_t timer, const std::string& seconds)
{
	return "RegisterCountdownGameTimer(" + N(timer) + ", " + seconds + ")";
}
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
std::string Sound(const char* a, const char* b, const char* c, const char* d, const char* e)
{
	return std::string("CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, ") + a + ", " + b + ", " + c + ", 1.0, " + d +
		", " + e + ")";
}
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
std::string Say(uint32_t actor, uint32_t line, uint32_t ms = 2000)
{
	return "DialoguePlayLine(" + N(actor) + ", " + N(line) + ", true, " + N(ms) + ", -1, -1, -1, true) -> 2000";
}
Lines Spoken(uint32_t actor, std::initializer_list<uint32_t> lines)
{
	Lines out;
	for (uint32_t line : lines)
		Add(out, {Say(actor, line), "WaitSystemTime(0.5)"});
	return out;
}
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
Lines Defeat()
{
	return {"EnableSaveLoad(false)", Say(23, 1210, 5000), "WaitGameTime(5.0)", "EndGame(false)", "EnableSaveLoad(true)"};
}
Lines Victory()
{
	return {"EnableSaveLoad(false)", "UnitCelebrateVictoryAll(0)", "UnitCelebrateVictoryAll(6)", Say(23, 1200, 5000),
		"WaitSystemTime(0.5)", "EndGame(true)", "EnableSaveLoad(true)"};
}

class BrandmereGorgePluginTest : public MissionPluginTest
{
protected:
	BrandmereGorgePluginTest()
		: MissionPluginTest(BRANDMERE_GORGE_FIXTURE, BRANDMERE_GORGE_PLUGIN)
	{
	}

	// A fresh scenario 1.2 s in: the opening ran and objective 1144 was shown (timer 13 is armed),
	// nothing of the waves yet; the trace is empty. The generator was seeded with `tick`.
	void StartMission(uint32_t tick = ScriptHost::DefaultTickCountStart)
	{
		StartHost();
		host->SetTickCount(tick);
		host->Setup();
		host->Advance(0.1f);
		host->Advance(1.1f);
		host->Trace().Clear();
	}
	uint32_t Boundary(const char* name) const
	{
		uint32_t id = None;
		EXPECT_TRUE(host->World().LookUp(ScriptNameSpace::CameraBoundary, name, id)) << name;
		return id;
	}
	uint32_t Saved(const char* field, size_t index = 0)
	{
		return SavedNow(SavedFields).at(field).at(index);
	}
	std::string Move(uint32_t unit, const char* waypoint) const
	{
		return "UnitMoveWaypoint(" + N(unit) + ", " + Id(waypoint) + ", true, false, false, true)";
	}
	// Player 2's and 3's lost-unit counts as the game reports them.
	void SetLosses(uint32_t lost2, uint32_t lost3)
	{
		host->RespondWith("PlayerGetNumUnitsLostByPlayer", [lost2, lost3](ScriptCall& call)
			{ call.SetOut(0, call.UnsignedArgument(0) == 2 ? lost2 : lost3); });
	}

	// --- Phases, driven as the game would deliver them ------------------------------------

	// Timer 13 fires 300 s after objective 1144 was shown: the culvert held, the bomber comes.
	void HoldTheCulvert()
	{
		host->Advance(300.0f);
		host->Trace().Clear();
	}
	// The bomber reaches its waypoint; the gate it kills reports its fall; objective 1147 is
	// shown with the given baselines.
	void BlowTheCulvert(uint32_t baseline2 = 40, uint32_t baseline3 = 70)
	{
		ASSERT_TRUE(host->FireArmed(38, Saved("bomberUnit")));
		ASSERT_TRUE(host->FireArmed(47, CulvertGate));
		SetLosses(baseline2, baseline3);
		host->Advance(1.1f);
		host->Trace().Clear();
	}
	// Kills reported through both players' triggers.
	void Kill(uint32_t kills2, uint32_t kills3, uint32_t baseline2 = 40, uint32_t baseline3 = 70)
	{
		SetLosses(baseline2 + kills2, baseline3 + kills3);
		ASSERT_TRUE(host->FireArmed(29, 3));
		ASSERT_TRUE(host->FireArmed(29, 2));
		host->Trace().Clear();
	}
	// From the start to just after the retreat (the kill deadline passed with 80 kills).
	void DriveToTheRetreat()
	{
		StartMission();
		HoldTheCulvert();
		BlowTheCulvert();
		Kill(30, 50);
		host->Advance(180.0f);
		host->Trace().Clear();
	}

	// --- Expected traces ------------------------------------------------------------------

	Lines Actors() const
	{
		Lines lines = {"DialogueEnableSpeech()", "DialogueEnableSubtitles()"};
		for (int actor : {25, 5, 14, 26, 23, 37, 27, 31, 7, 32, 33})
			lines.push_back("DialogueLoadActor(" + std::to_string(actor) + ")");
		return lines;
	}
	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, WaypointLookUps(LookedUpWaypoints()));
		for (const char* gate : {"MAIN_GATE", "CULVERT_GATE", "SIDE_GATE", "WALL_GATE"})
			lines.push_back("GetObjectID(" + Quote(gate) + ", &" + Id(gate) + ")");
		for (uint32_t i = 0; i < 12; ++i)
			Add(lines, {"GetObjectID(\"TORCH_" + N(i) + "\", &" + N(Torch(i)) + ")", "ObjectEnableLOS(" + N(Torch(i)) + ")"});
		Add(lines, {"GetCameraBoundaryID(\"PRE_MERETH\", &" + N(Boundary("PRE_MERETH")) + ")", "GetCameraBoundaryID(\"POST_MERETH\", &" + N(Boundary("POST_MERETH")) + ")"});
		Add(lines, Actors());
		Add(lines, {"RegisterObjectDestroyed(" + N(MainGate) + ")", "RegisterObjectDestroyed(" + N(CulvertGate) + ")", "RegisterObjectDestroyed(" + N(SideGate) + ")", "RegisterTotalFatePoints(0, 4, 4)"});
		for (uint32_t gear : {0, 6, 19, 27, 45, 10, 25, 44, 41, 15, 43, 42, 40})
			Add(lines, {"PlayerHasPlayerPurchasedBattleGear(0, " + N(gear) + ") -> false", "RegisterBattleGearLearned(0, " + N(gear) + ")"});
		Add(lines, {"EnableAIFighting(3, true)", "EnableAIFighting(1, false)", "EnableAIFighting(2, false)", "EnableAIFreeUnitDefense(2, false)", "PlayerAddTechnique(2, 42)", "PlayerAddTechnique(3, 42)", "EnableTechnique(43, false)", "EnableSky()", "SetSkyTexture(2498, 2499)", "WeatherSetHumidity(100)", "SetGameConsoleGood()", "SetMissionType(19)", "SetCampaignTypeGood()", Timer(0, "0.1"), "SetScriptStatus(-1)", "EnableFogOfWar()", "EnableShroud(true)", "SetPlayerTechLevel(0, 5)",
					   // No name fills the table word the camera scrolls to.
					   "GameCameraScrollToWayPoint(0, 0.0)", "GameCameraSetRotation(75.0)", "SetRoadblockPassability(2, false)", "SetRoadblockPassability(3, false)", "SetRoadblockPassability(1, false)", "SetRoadblockPassability(4, false)", "SetActiveCameraBoundary(" + N(Boundary("PRE_MERETH")) + ")", "PlayerSetNameAsProfileName(0)", "PlayerSetName(6, 1148)", "PlayerSetName(2, 1149)", "PlayerContributeScoreToAnotherPlayer(3, 2)", "PlayerOmitPlayerFromScoreReport(4)", "PlayerOmitPlayerFromScoreReport(5)", "PlayerOmitPlayerFromScoreReport(1)"});
		return lines;
	}

	Lines ExpectedOpeningCinematic() const
	{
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
			const std::string archer = N(ArcherId(post));
			Add(lines, {"UnitCreateOnBuilding(75, 0, &" + archer + ", " + Id("WP_ARCHER_" + N(post)) + ")", "UnitStandGuard(" + archer + ", true, false)", "UnitFaceWaypoint(" + archer + ", " + Id("WP_LOOKOUT") + ", true)", "RegisterUnitKilled(" + archer + ")"});
		}
		const std::string aldwyn = N(AldwynId);
		Add(lines, {Create(70, 6, AldwynId, Id("WP_ALDWYN_SPAWN"), true), "RegisterUnitHealthBelowPercentage(" + aldwyn + ", 25.0)", "UnitSetExperienceLevel(" + aldwyn + ", 10)", "UnitGuardWaypoint(" + aldwyn + ", " + Id("WP_WARPARTY_ATTACK_2") + ", true, false)", "CinematicFadeOutBeforeCinematic(1.0)", "SetPlayerNeutralOn(0, 2)", "SetPlayerNeutralOn(2, 0)"});
		const struct
		{
			uint32_t type, id;
			const char* at;
		} heroes[] = {{16, CorvaneId, "WP_CORVANE"}, {15, DorrakId, "WP_DORRAK"}, {14, TaverelId, "WP_TAVEREL"}};
		for (const auto& hero : heroes)
			Add(lines, {"UnitCreateOnBuilding(" + N(hero.type) + ", 0, &" + N(hero.id) + ", " + Id(hero.at) + ")", "UnitStandGround(" + N(hero.id) + ", false, false)", "RegisterUnitKilled(" + N(hero.id) + ")", "UnitAddToGlobalHeroPortrait(" + N(hero.id) + ")"});
		lines.push_back("UnitBattleGearRemoveBattleGear(" + N(DorrakId) + ", 10)");
		Add(lines, ExpectedOpeningCinematic());
		Add(lines, {"UnitSetWaypointOnBuilding(" + N(CorvaneId) + ", " + Id("WP_REINFORCEMENTS_1") + ")", "UnitStandGuard(" + N(CorvaneId) + ", true, false)", "UnitSetWaypointOnBuilding(" + N(DorrakId) + ", " + Id("WP_WARPARTY_ATTACK_0") + ")", "UnitStandGuard(" + N(DorrakId) + ", false, false)", "UnitSetWaypointOnBuilding(" + N(TaverelId) + ", " + Id("WP_WARPARTY_ATTACK_0") + ")", "UnitStandGuard(" + N(TaverelId) + ", false, false)"});
		for (uint32_t i = 0; i < 4; ++i)
			lines.push_back(Create(7, 0, FirstIntroSwordsmanId + 7 + i, Id("WP_SWORDSMAN_INTRO_DEST"), true));
		Add(lines, {"GameCameraMoveToUnit(" + N(DorrakId) + ")", "SetPlayerNeutralOff(0, 2)", "SetPlayerNeutralOff(2, 0)", "CinematicFadeInAfterCinematic(1.0)"});
		for (auto [objective, description] : {std::pair{1173, 1174}, {1171, 1172}, {773, 774}})
			Add(lines, {"AddNewMainObjective(" + N(objective) + ", false)", "SetObjectiveDescriptionID(" + N(objective) + ", " + N(description) + ")", "MarkObjectiveAsPersistantUntilComplete(" + N(objective) + ", true)"});
		Add(lines, {"AddNewMainObjective(1144, false)", "SetObjectiveDescriptionID(1144, 1145)", "SetObjectiveType(1144, 0)", "SetObjectiveWaypoint(1144, " + Id("WP_BUILD_BARRICADE") + ")", Timer(1, "75.0"), Timer(6, "1.1"), Timer(14, "1.2"), Timer(10, "25.0"), Timer(12, "25.0"), Timer(11, "25.0"), Timer(7, "25.0")});
		return lines;
	}

	// The objective step after a cinematic: the highlight, the objective's own actions, the
	// sound and the playing music again.
	static Lines Resume(uint32_t objective, const Lines& actions)
	{
		Lines lines = {"SetCurrentHighlightedObjective(" + N(objective) + ")", "PopObjectivesScreen()"};
		Add(lines, actions);
		lines.push_back("CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)");
		Add(lines, Music4());
		return lines;
	}
	static Lines ResumeWithoutObjective()
	{
		Lines lines = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
		Add(lines, Music4());
		return lines;
	}

	// The bomber sent with the given health; it is the next created id.
	Lines SendBomber(uint32_t bomber, uint32_t health) const
	{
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
		const std::string spawn = Id("WP_ASSAULT_SPAWN_1");
		const std::string b = N(next);
		const std::string n = N(slot);
		Lines lines = {Create(21, 2, next, spawn, false), "RegisterUnitKilled(" + b + ")",
			Move(next, (secondStand ? "WP_OBOW2_" + n : "WP_OBOW_" + n).c_str()),
			"UnitBombardWaypoint(" + b + ", " + Id(secondStand ? "WP_BOMBARD2_" + n : "WP_BOMBARD_" + n) +
				", 10.0, false, true)"};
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
		const uint32_t party = next++;
		const std::string spawn = Id("WP_BOMB_SPAWN");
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
		const uint32_t sound = next++;
		const uint32_t effect = next++;
		Add(lines, {"WaitGameTime(1.0)", "UnitPlayAnimationOnce(" + b + ", 91, -1)", "WaitGameTime(1.0)", "SoundPlaySound(393, 1.0, 0.0) -> " + N(sound), "EffectPlayWayPoint(117, " + boom + ", 0.0, &" + N(effect) + ")", "CameraJitterFull(1.5, 1.0)", "GrowingMagicRadiusCreateDamageUnits(2, " + boom + ", 10.0, 0.3, 100.0, true)", "GrowingMagicRadiusCreateDamageUnits(0, " + boom + ", 3.0, 0.3, 600.0, true)", "ObjectKillObject(" + N(CulvertGate) + ")", "WaitGameTime(3.0)"});
		Add(lines, HeroesNormal());
		lines.push_back("CinematicEnd(1.0)");
		// Back in the scene.
		Add(lines, {"UnitEnableGlobalUnitDamage(true)", "UnitSetWaypoint(" + b + ", " + boom + ", false)", "UnitKill(" + b + ")", "UnitEnableGlobalUnitDamage(false)", "ObjectKillObject(" + N(CulvertGate) + ")", "AddNewMainObjective(1147, false)", "SetObjectiveDescriptionID(1147, 1288)", Timer(6, "1.1"), "CinematicFadeInAfterCinematic(1.0)"});
		return lines;
	}

	Lines ExpectedThornels(uint32_t first, L_Random& random) const
	{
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
	ASSERT_EQ(host->Triggers().Pending().size(), 1u + 3u + 1u + 13u);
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
	host->Advance(30.0f);
	ExpectInOrder(Take(), {"@Event(0, 20, 0)", Hint(1297), Timer(21, "10.0"), "@Event(0, 21, 0)", Hint(1295), Timer(26, "10.0"), "@Event(0, 10, 0)", "@Event(0, 12, 0)", "@Event(0, 11, 0)", "@Event(0, 7, 0)", "@Event(0, 26, 0)", Hint(1313)});
}

TEST_F(BrandmereGorgePluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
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
	uint32_t bomber = None;
	// Timer 13 raw: the culvert held, the bomber sent before any wave has drawn.
	auto sendBomber = [&]
	{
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
				sendBomber();
				ASSERT_TRUE(host->FireArmed(38, bomber));
				host->Trace().Clear();
			},
			5, theBomber, 0, none},
		{"5 Corvane", nothing, 5, fixed(CorvaneId), 0, [&]
			{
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
		{"5 an unknown unit", nothing, 5, fixed(4242), 0, none}, {"5 none is no unit", nothing, 5, fixed(None), 0, none}, {"8 Aldwyn healed", nothing, 8, fixed(AldwynId), 0, [&]
																															  { return Lines{"UnitSetInvincible(" + N(AldwynId) + ", false)", "UnitGuardUnit(" + N(AldwynId) + ", " + N(CorvaneId) + ", true, false)"}; }},
		{"9 Aldwyn wounded", nothing, 9, fixed(AldwynId), 0, [&]
			{ return Lines{"UnitSetInvincible(" + N(AldwynId) + ", true)", Timer(23, "1.33"), "RegisterUnitHealthAbovePercentage(" + N(AldwynId) + ", 99.9)"}; }},
		{"23 player 2 alone", nothing, 23, fixed(2), 0, none}, {"23 player 3 after player 2", [&]
																   { host->FireRaw(23, 2, 0); host->Trace().Clear(); },
																   23, fixed(3), 0, []
																   { return Victory(); }},
		{"23 player 0", [&]
			{ host->FireRaw(23, 2, 0); host->Trace().Clear(); },
			23, fixed(0), 0, none},
		{"28 the Thornels wake", nothing, 28, fixed(2), 0, [&]
			{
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
				uint32_t next = bomber + 1;
				L_Random random;
				random.Seed(ScriptHost::DefaultTickCountStart);
				return ExpectedCulvertBlast(bomber, next, random);
			}},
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
				Lines lines = {"GameCameraScrollToWayPoint(" + Id("WP_BUILD_BARRICADE") + ", 0.0)"};
				Add(lines, Defeat());
				return lines;
			}},
		{"47 the culvert gate once held", sendBomber, 47, fixed(CulvertGate), 0, []
			{ return Lines{Hint(1251), "SetRoadblockPassability(1, true)"}; }},
		{"47 the main gate", nothing, 47, fixed(MainGate), 0, []
			{ return Lines{"SetRoadblockPassability(2, true)"}; }},
		{"47 the side gate", nothing, 47, fixed(SideGate), 0, []
			{ return Lines{"SetRoadblockPassability(3, true)"}; }},
		{"47 the wall gate arms nothing", nothing, 47, fixed(WallGate), 0, none}, {"76 a battle gear learned", nothing, 76, fixed(0), 27, []
																					  { return Lines{"AddNewBattleGearHint(27)"}; }},
		{"77 a war party disbanded", nothing, 77, fixed(3), 555, none}, {"78 population reached", nothing, 78, fixed(0), 50, [&]
																			{
																				Lines lines;
																				uint32_t next = AfterOpeningId;
																				for (uint32_t type : {48, 7, 7, 75})
																				{
																					const std::string u = N(next);
																					Add(lines, {Create(type, 0, next++, Id("WP_REINFORCE_0"), false), "UnitHide(" + u + ", true, false)", "UnitHide(" + u + ", false, false)", "UnitGuardWaypoint(" + u + ", " + Id("WP_REINFORCEMENTS_0") + ", true, false)"});
																				}
																				Add(lines, {Hint(1252), Timer(1, "75.0")});
																				return lines;
																			}},
		{"80 fate points", nothing, 80, fixed(0), 4, []
			{ return Lines{Hint(1296)}; }},
		{"an event the scenario does not handle", nothing, 13, fixed(MainGate), 0, none}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		c.prepare();
		// Waits inside the handler let no timer of the hint chain fall due.
		host->SetPaused(true);
		host->Trace().Clear();
		const uint32_t p1 = c.p1();
		const Lines expected = c.calls();
		host->FireRaw(c.code, p1, c.p2);
		ExpectExact(TakeCalls(), expected);
	}
}

TEST_F(BrandmereGorgePluginTest, ThornelWaitsAreTheGeneratorsDrawsAndTakeAtMostSixSeconds)
{
	std::vector<std::vector<float>> runs;
	for (uint32_t tick : {0u, 987654u, 0x9E3779B9u})
	{
		SCOPED_TRACE(tick);
		StartMission(tick);
		host->FireRaw(28, 2, Num("WP_THORNEL_3"));
		const Lines calls = TakeCalls();
		const std::vector<float> waits = ThornelWaits(calls);
		ASSERT_EQ(waits.size(), 21u);
		EXPECT_EQ(waits.back(), 7.0f);
		L_Random random;
		random.Seed(tick);
		float total = 0.0f;
		for (size_t i = 0; i < 20; ++i)
		{
			const float draw = random.RangeFloat(0.0f, 0.3f);
			EXPECT_EQ(F(waits[i]), F(draw)) << i;
			EXPECT_GE(waits[i], 0.0f);
			EXPECT_LE(waits[i], 0.3f);
			total += waits[i];
		}
		EXPECT_GE(total, 0.0f);
		EXPECT_LE(total, 6.0f);
		runs.push_back(std::vector<float>(waits.begin(), waits.end() - 1));
	}
	// Seeded differently, the scenes differ.
	EXPECT_NE(runs[0], runs[1]);
	EXPECT_NE(runs[1], runs[2]);
}

} // namespace
