// Dark-side mission 3 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
#include "L_Startup.h"
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Created ids from 1000: the big bear, then the escort's and the workers' script groups.
constexpr uint32_t BigBearId = 1000;
// The opening uses up ids 1000 to 1002, so the first thing created after StartMission gets 1003.
// The literal ids in the later traces build on that; one more or one fewer creation in the opening
// shifts them.
constexpr uint32_t EscortGroupId = 1001;
constexpr uint32_t WorkerGroupId = 1002;

// The order is part of the expectation: LookUpWaypoints turns this list into the look-ups expected
// from Setup and again from Load, so a name added or moved here changes both traces.
const char* const Waypoints[] = {"WP_VRHMOVE_00", "WP_VRHMOVE_01", "WP_VRHMOVE_02", "WP_RETREAT", "WP_WRAITH_0",
	"WP_WRAITH_1", "WP_WRAITH_2", "WP_SLASHER_0", "WP_SLASHER_1", "WP_SLASHER_2", "WP_SLASHER_3", "WP_SLAVES",
	"WP_SLAVES_00", "WP_ELF_AMBUSH", "WP_RETREAT_00", "WP_SPIDER_FIGHT", "WP_BIG_BEAR", "WP_ELVEN_BASE",
	"WP_WARPARTY_SPAWN"};
// URSEL_00 stands here twice on purpose for the trace: two look-ups of that name are expected, and
// the saved UrselIds pair holds the same id twice. Removing the repeat breaks the Setup test.
const char* const NamedObjects[] = {"VORRHUN_KING", "ELF_CAMP", "ELF_CAMP_UPGRADE", "ELFA_00", "ELFA_01", "ELFA_02",
	"ELFA_03", "URSEL_00", "URSEL_00", "ELFA_04", "ELFA_05", "Good Keep Level 1 0", "Elven Sanctuary 0",
	"Natures Haven 0", "Foundry 0", "Destructable Spider Cave 0"};
// The numbered families, written out.
const char* const FamilyUnits[] = {"ARCHER_0", "ARCHER_1", "ARCHER_2", "ARCHER_3", "URSELING_0", "URSELING_1", "BEAR_0",
	"RANGER_0", "RANGER_1", "RANGER_2", "RANGER_3", "SPIDER_0", "SPIDER_1", "SPIDER_2", "SPIDER_3", "SPIDER_4",
	"SPIDER_5", "SPIDER_6"};
// Setup is expected to arm a killed trigger for each of these in this order. The reinforcement
// test razes them by index, so the last entry is the one that brings the victory there.
const char* const BaseBuildings[] = {"Good Keep Level 1 0", "Elven Sanctuary 0", "Natures Haven 0", "Foundry 0"};
const char* const Escort[] = {"WRAITH_0", "WRAITH_1", "WRAITH_2", "SLASHER_0", "SLASHER_1", "SLASHER_2", "SLASHER_3"};
const char* const Workers[] = {"WORKER_0", "WORKER_1", "WORKER_2"};

// The saved block transcribed from the mission's state table; the families are raw blocks of
// 16, 8, 16 and 28 bytes (and one word for the bear) with no count in front.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"KingId", 1, 4},
	{"ElfCampIds", 2, 4},
	{"CampBuildingsLeft", 1, 4},
	{"BaseBuildingIds", 4, 4},
	{"BaseBuildingsLeft", 1, 4},
	{"ElfArcherIds", 6, 4},
	{"UrselIds", 2, 4},
	{"SpiderCaveId", 1, 4},
	{"ArcherIds", 4, 4},
	{"UrselingIds", 2, 4},
	{"BearId", 1, 4},
	{"RangerIds", 4, 4},
	{"SpiderIds", 7, 4},
	{"ChargeParty1Id", 1, 4},
	{"ChargeParty2Id", 1, 4},
	{"PendingObjective", 1, 4},
};
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// The static and const helpers build expected traces as text, and the tests compare them with what
// the host recorded. Small pieces such as Whole, PortraitIn and Music21 are shared by several
// scenes, so a change to one alters the expectation of each scene that uses it.
class OpeningTheRoadPluginTest : public MissionPluginTest
{
protected:
	OpeningTheRoadPluginTest()
		: MissionPluginTest(OPENING_THE_ROAD_FIXTURE, OPENING_THE_ROAD_PLUGIN)
	{
	}

	// A fresh mission 20 s into play, past the opening's hint timers, with an empty trace.
	void StartMission()
	{
		StartHost();
		// Setup creates nothing that takes an id, so numbering is still at 1000 when the opening
		// runs in the next step.
		host->Setup();
		host->Advance(0.1f);
		// The opening starts timer 2 at 1.1 s and timer 3 at 1.2 s, and timer 3 starts timer 8 at
		// 10 s. The last therefore fires 11.2 s into this step, and 20 s keeps all three out of
		// the trace a test reads.
		host->Advance(20.0f);
		host->Trace().Clear();
	}

	std::string King() const { return Id("VORRHUN_KING"); }

	// Pieces of expected traces.
	Lines LookUpWaypoints() const { return WaypointLookUps(Waypoints); }
	// Expected from Setup and again from Load, since the loaded actors are not among the saved
	// fields.
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(21)", "DialogueLoadActor(30)",
			"DialogueLoadActor(0)", "DialogueLoadActor(22)"};
	}
	// Setup and Load must both produce these locks. The lock of battle gear 36 is expected from
	// Setup alone and later in its order, so it stays out of this list.
	static Lines LockedTypes()
	{
		Lines lines;
		for (int type : {34, 30, 35, 1, 32, 25, 27})
			lines.push_back("UnitSetTypeEnabled(" + std::to_string(type) + ", false)");
		lines.push_back("UnitEnableBattleGearType(31, false)");
		for (int technique : {34, 37, 46, 49})
			lines.push_back("EnableTechnique(" + std::to_string(technique) + ", false)");
		return lines;
	}
	// The duration goes into the call, but the recorded answer stays 2000 whatever was asked. The
	// closing line of a scene, such as Whole(21, 1015, 0), passes 0 and still ends in "-> 2000".
	static std::string Whole(uint32_t actor, uint32_t line, uint32_t ms = 2000)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) + ", true, " + std::to_string(ms) +
			", -1, -1, -1, true) -> 2000";
	}
	// Differs from Whole in the third argument, false here. The worker lines use it, and the
	// script spaces them with its own system timers.
	static std::string Timed(uint32_t actor, uint32_t line)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) +
			", false, 2000, -1, -1, -1, true) -> 2000";
	}
	// The side is spliced into the call names: "Left" gives
	// DialogueFadeLeftPortraitBackgroundToAlpha. The unit comes as text already, so a looked-up id
	// and a created one both fit.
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
	// The four leading values are filled in by the host, each 1.0 here. The same four come back in
	// CinematicRestoreSound and in the saved CinematicSoundLevels, so they must agree across those
	// expectations.
	static std::string PrepareSound()
	{
		return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)";
	}
	static std::string Camera(const std::string& name)
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)";
	}
	static Lines Music21() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(21)", "MusicStartMusic()"}; }
	// One trace serves both ways to win, the fourth base building razed and everything of player 1
	// dead. The camera and the portrait use the king in either case.
	Lines Victory() const
	{
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound(), "MusicAddToPlaylist(43)",
			"MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()", "CameraFollowUnit(" + King() + ", 0.0)",
			"CinematicBegin(1.0, true)"};
		Add(lines, PortraitIn("Left", 21, King()));
		Add(lines, {Whole(21, 1022), "WaitSystemTime(0.25)", Whole(21, 1025), "WaitSystemTime(0.25)", Whole(21, 1030, 0)});
		Add(lines, PortraitOut("Left"));
		Add(lines, {"CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}
	// The trace names the king whatever unit the event reported; the event table fires this code
	// with ELFA_00 and expects the same calls. Saving is switched off before the two lines and
	// back on only after EndGame.
	Lines KingKilled() const
	{
		return {"GameCameraScrollToUnit(" + King() + ", 0.0)", "UnitGetPosition(" + King() + ", &0.0, &0.0)",
			"PlayerRevealLOSAtPosition(0, 0.0, 0.0, 0.0, 30, true)", "AddHintText(1310)", "EnableSaveLoad(false)",
			Whole(22, 940, 5000), Whole(22, 945, 5000), "EndGame(false)", "EnableSaveLoad(true)"};
	}
	// The party takes an id first and its units take the ones after it. Charge("1012", 1013, {3,
	// 3}, 1) means party 1012 with units 1013 and 1014, so the next free id is 1015. The trace has
	// one line for the party, four per unit and two at the end.
	Lines Charge(const std::string& party, uint32_t firstUnit, const std::vector<int>& types, int timer) const
	{
		Lines lines = {"CreateChargeWarParty(4, &" + party + ")"};
		for (size_t i = 0; i < types.size(); ++i)
		{
			const std::string unit = Str(firstUnit + uint32_t(i));
			Add(lines, {"UnitCreate(" + std::to_string(types[i]) + ", 4, &" + unit + ", " + Id("WP_WARPARTY_SPAWN") + ", true)", "UnitHide(" + unit + ", true, false)", "UnitHide(" + unit + ", false, false)", "AddUnitToWarParty(4, " + party + ", " + unit + ")"});
		}
		// The charge arms its own timer again, which is what makes it repeat every 240 s.
		Add(lines, {"DeployWarPartyToPlayerID(4, " + party + ", 0)", "RegisterCountdownGameTimer(" + std::to_string(timer) + ", 240.0)"});
		return lines;
	}

	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)", "ScriptGroupInitialize()"};
		Add(lines, LookUpWaypoints());
		for (const char* name : NamedObjects)
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
		// Look-up and invincibility alternate unit by unit, so these cannot be split into two
		// loops. The spider fight later lifts the invincibility from the same list.
		for (const char* name : FamilyUnits)
		{
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
			lines.push_back("UnitSetInvincible(" + Id(name) + ", true)");
		}
		Add(lines, Actors());
		Add(lines, {"RegisterEverythingDead(1)", "RegisterBuildingKilled(" + Id("ELF_CAMP") + ")", "RegisterBuildingKilled(" + Id("ELF_CAMP_UPGRADE") + ")", "RegisterNumUnitsOnSide(0, 15, 0, 0, -1)", "RegisterPlayerNearWaypoint(0, " + Id("WP_SPIDER_FIGHT") + ", 10)"});
		// Only the first four of the six looked-up archers get a health trigger; ELFA_04 and
		// ELFA_05 are looked up and saved but not armed.
		for (const char* archer : {"ELFA_00", "ELFA_01", "ELFA_02", "ELFA_03"})
			lines.push_back("RegisterUnitHealthBelowPercentage(" + Id(archer) + ", 50.0)");
		for (const char* building : BaseBuildings)
			lines.push_back("RegisterBuildingKilled(" + Id(building) + ")");
		Add(lines, LockedTypes());
		// The host answers false for gear 29 and 36, so a learned trigger follows each question.
		// The event table's row 76 then shows the hint that such a trigger leads to.
		Add(lines,
			{
				"PlayerHasPlayerPurchasedBattleGear(0, 29) -> false",
				"RegisterBattleGearLearned(0, 29)",
				"PlayerHasPlayerPurchasedBattleGear(0, 36) -> false",
				"RegisterBattleGearLearned(0, 36)",
				"ObjectSetDestroyable(" + Id("Destructable Spider Cave 0") + ", false)",
				"UnitEnableBattleGearType(36, false)",
				"PlayerAddTechnique(3, 51)",
				"PlayerAddTechnique(0, 51)",
				"EnableAIArmageddon(1, true)",
				"EnableAIFreeUnitDefense(1, false)",
				"EnableAIFighting(1, false)",
				"PlayerAddTechnique(1, 22)",
				"EnableAIFreeUnitDefense(2, false)",
				"EnableAIFighting(2, false)",
				"EnableAIArmageddon(4, false)",
				"EnableAIFighting(4, true)",
				"EnableSky()",
				"SetSkyTexture(1547, 1547)",
				"ResourceSetFood(0, 600)",
				"ResourceSetOre(0, 650)",
				"SetGameConsoleEvil()",
				"SetMissionType(11)",
				"SetCampaignTypeEvil()",
				"RegisterCountdownGameTimer(0, 0.1)",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"EnableShroud(true)",
				"SetPlayerTechLevel(0, 2)",
				"GameCameraMoveToUnit(" + King() + ")",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(1, 1122)",
				"PlayerOmitPlayerFromScoreReport(3)",
				"PlayerOmitPlayerFromScoreReport(2)",
				"PlayerContributeScoreToAnotherPlayer(4, 1)",
			});
		return lines;
	}

	// The bear, the escort group and the worker group must be created in this order to receive
	// 1000, 1001 and 1002.
	Lines ExpectedOpening() const
	{
		const std::string king = King();
		Lines lines = {"@Event(0, 0, 0)",
			"UnitCreateWithScale(55, 1, &" + Str(BigBearId) + ", " + Id("WP_BIG_BEAR") + ", 1.25, true)",
			"CinematicFadeOutBeforeCinematic(1.0)"};
		for (const char* name : Escort)
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
		const std::string escort = Str(EscortGroupId), workers = Str(WorkerGroupId);
		lines.push_back("ScriptGroupCreateGroup(&" + escort + ") -> true");
		// The king joins the escort's group ahead of the wraiths and slashers, though he is not in
		// the Escort list that drives the animations.
		lines.push_back("ScriptGroupAddUnit(" + king + ", " + escort + ") -> true");
		for (const char* name : Escort)
			lines.push_back("ScriptGroupAddUnit(" + Id(name) + ", " + escort + ") -> true");
		for (const char* name : Workers)
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
		lines.push_back("ScriptGroupCreateGroup(&" + workers + ") -> true");
		for (const char* name : Workers)
			lines.push_back("ScriptGroupAddUnit(" + Id(name) + ", " + workers + ") -> true");
		lines.push_back("UnitFaceUnit(" + king + ", " + Id("SLASHER_1") + ", true)");
		for (const char* name : Escort)
			lines.push_back("UnitFaceUnit(" + Id(name) + ", " + king + ", true)");
		for (const char* name : Escort)
			lines.push_back("UnitPlayAnimationLooped(" + Id(name) + ", 35, 0)");
		Add(lines, {"GetObjectID(\"Ore Resource 0\", &" + Id("Ore Resource 0") + ")", PrepareSound(), "MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(45)", "MusicAddToPlaylist(21)", "MusicStartMusic()", "CameraEnable()", Camera("CPNode 1"), "CameraFollowUnit(" + king + ", 0.0)"});
		for (const char* name : Workers)
			lines.push_back("UnitPlayAnimation(" + Id(name) + ", 82, -1, false)");
		lines.push_back("CinematicBegin(1.0, true)");
		Add(lines, PortraitIn("Left", 21, king));
		Add(lines, {Whole(21, 1000), "WaitSystemTime(0.25)", Whole(21, 1005), "WaitSystemTime(0.25)", Whole(21, 1010), "WaitSystemTime(0.25)", Whole(21, 1015, 0)});
		Add(lines, PortraitOut("Left"));
		lines.push_back("CinematicEnd(1.0)");
		for (const char* name : Escort)
			lines.push_back("UnitPlayAnimationOnce(" + Id(name) + ", 35, 0)");
		// The king's death is armed here and not in Setup, so a test that fires it as an armed
		// trigger has to run the opening first. The waypoint trigger for the workers' retreat is
		// also armed here, after the one Setup made for the spider fight.
		Add(lines,
			{
				"UnitAddToGlobalHeroPortrait(" + king + ")",
				"RegisterUnitKilled(" + king + ")",
				"GameCameraScrollToUnit(" + king + ", 0.0)",
				"CinematicFadeInAfterCinematic(1.0)",
				"AddNewMainObjective(793, false)",
				"SetObjectiveDescriptionID(793, 794)",
				"MarkObjectiveAsPersistantUntilComplete(793, true)",
				"AddNewMainObjective(1142, false)",
				"SetObjectiveDescriptionID(1142, 1143)",
				"SetObjectiveType(1142, 0)",
				"SetObjectiveWaypoint(1142, " + Id("WP_RETREAT") + ")",
				"AddNewMainObjective(791, false)",
				"SetObjectiveDescriptionID(791, 792)",
				"SetObjectiveType(791, 0)",
				"SetObjectiveWaypoint(791, " + Id("WP_ELVEN_BASE") + ")",
				"RegisterCountdownGameTimer(2, 1.1)",
				"RegisterCountdownGameTimer(3, 1.2)",
				"RegisterPlayerNearWaypoint(0, " + Id("WP_SLASHER_2") + ", 5)",
			});
		return lines;
	}

	// The spider fight with the spider the game finds there: none gets no portrait.
	Lines ExpectedSpiderFight(uint32_t spider = ScriptWorld::None) const
	{
		// Invincibility is lifted from each family unit before players 2 and 3 are converted, and
		// the roadblock is closed for the scene and opened again at its end.
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", "SetRoadblockPassability(1, false)"};
		for (const char* name : FamilyUnits)
			lines.push_back("UnitSetInvincible(" + Id(name) + ", false)");
		Add(lines,
			{
				"ConvertPlayer(2, 1)",
				"ConvertPlayer(3, 0)",
				PrepareSound(),
				"MusicAddToPlaylist(44)",
				"MusicSetPlaylistNext()",
				"MusicStartMusic()",
				"CameraEnable()",
				Camera("CINE_FIXED_SPIDER_FIGHT"),
				"UnitGetFirstUnitOfTypeNearWaypoint(27, " + Id("WP_SPIDER_FIGHT") + ", 0, 10.0, &" + Str(spider) + ")",
				"CinematicBegin(1.0, true)",
			});
		// Only the left portrait depends on a spider being found. The three lines of actor 0 and
		// the king's answer on the right are expected either way.
		if (spider != ScriptWorld::None)
			Add(lines, PortraitIn("Left", 0, Str(spider)));
		Add(lines, {Whole(0, 1000), Whole(0, 1010), Whole(0, 1020)});
		if (spider != ScriptWorld::None)
			Add(lines, PortraitOut("Left"));
		Add(lines, PortraitIn("Right", 21, King()));
		lines.push_back(Whole(21, 1020));
		Add(lines, PortraitOut("Right"));
		Add(lines, {"CinematicEnd(1.0)", "GameCameraScrollToWayPoint(" + Id("WP_SPIDER_FIGHT") + ", 0.0)", "SetRoadblockPassability(1, true)", "CinematicFadeInAfterCinematic(1.0)", "AddNewUpgradeHint(51)", "RegisterCountdownGameTimer(2, 1.1)"});
		return lines;
	}
};

TEST_F(OpeningTheRoadPluginTest, SetupLooksUpEveryNameAndMakesTheFamiliesInvincible)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// The one armed timer is the 0.1 s one that starts the opening. The next step stops at 0.09 s,
	// just short of it, and so must leave the trace empty.
	ASSERT_EQ(host->Triggers().Count(0), 1u);
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(OpeningTheRoadPluginTest, OpeningRunsAfterATenthOfASecondThenTheResumeStepAndTheHints)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());

	// Exactly 1.1 s fires timer 2 and leaves timer 3 with 0.1 s to go. The following 10.1 s covers
	// that remainder and the 10 s of timer 8, so both hints fall into one trace.
	host->Advance(1.1f);
	Lines resume = {"@Event(0, 2, 0)", "SetCurrentHighlightedObjective(1142)", "PopObjectivesScreen()",
		"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music21());
	ExpectExact(Take(), resume);
	host->Advance(10.1f);
	ExpectExact(Take(), {"@Event(0, 3, 0)", "AddNewUpgradeHint(53)", "RegisterCountdownGameTimer(8, 10.0)", "@Event(0, 8, 0)", "AddNewBattleGearHint(8)"});
}

TEST_F(OpeningTheRoadPluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
		const char* name;
		int code;
		std::string p1, p2; // names resolved through the fixture, or numbers
		Lines calls;
	};
	// The table below resolves fixture names to ids while it is being built, so a mission has to
	// be running before it.
	StartMission();
	const std::string base = Id("Good Keep Level 1 0");
	const Case cases[] = {
		{"0 a timer the mission does not use", 0, "5", "0", {}},
		{"1 a system timer the mission does not use", 1, "2", "0", {}},
		{"1 the third worker line", 1, "6", "0", {Timed(30, 5020)}},
		{"5 any unit is the king's death", 5, "ELFA_00", "0", KingKilled()},
		{"9 an archer at half health", 9, "ELFA_02", "0",
			{"UnitMoveWaypoint(" + Id("ELFA_02") + ", " + Id("WP_RETREAT_00") + ", true, false, false, true)"}},
		{"13 one elf-camp building", 13, "ELF_CAMP_UPGRADE", "0", {}},
		{"13 one base building", 13, "Foundry 0", "0", {}},
		{"13 another building", 13, "12345", "0", {}},
		{"24 everything of player 1 dead", 24, "1", "0", Victory()},
		{"43 the ambush", 43, "0", "15",
			{"CreateAssaultWarParty(4, &1003)", "UnitCreate(2, 4, &1004, " + Id("WP_ELF_AMBUSH") + ", true)",
				"AddUnitToWarParty(4, 1003, 1004)", "UnitCreate(2, 4, &1005, " + Id("WP_ELF_AMBUSH") + ", true)",
				"AddUnitToWarParty(4, 1003, 1005)", "UnitCreate(2, 4, &1006, " + Id("WP_ELF_AMBUSH") + ", true)",
				"AddUnitToWarParty(4, 1003, 1006)", "UnitCreate(47, 4, &1007, " + Id("WP_ELF_AMBUSH") + ", true)",
				"AddUnitToWarParty(4, 1003, 1007)", "UnitCreate(47, 4, &1008, " + Id("WP_ELF_AMBUSH") + ", true)",
				"AddUnitToWarParty(4, 1003, 1008)", "DeployWarPartyToPlayerID(4, 1003, 0)"}},
		{"76 battle gear learned", 76, "0", "29", {"AddNewBattleGearHint(29)"}},
		{"99 a code the mission does not handle", 99, "0", "0", {}},
	};
	// Text made only of digits is taken as a number, anything else as a fixture name: "15" gives
	// 15, while "Foundry 0" is looked up. An empty text would count as digits and make stoul
	// throw, so each row fills both parameters.
	auto number = [this](const std::string& text)
	{ return text.find_first_not_of("0123456789") == std::string::npos ? uint32_t(std::stoul(text)) : Num(text); };
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// The mission ends once, so each row starts from a fresh one.
		StartMission();
		// FireRaw delivers the event without needing an armed trigger, which lets a row send a
		// code the mission does not handle. Where a test must show that the trigger was armed, it
		// uses FireArmed and checks the result.
		host->FireRaw(c.code, number(c.p1), number(c.p2));
		ExpectExact(TakeCalls(), c.calls);
	}
}

TEST_F(OpeningTheRoadPluginTest, TheWorkersRetreatWithTheirThreeLinesOnSystemTimers)
{
	StartMission();
	host->FireRaw(28, 0, Num("WP_SLASHER_2"));
	ExpectExact(TakeCalls(), {"ScriptGroupMoveToWaypoint(" + Str(WorkerGroupId) + ", " + Id("WP_RETREAT") + ", true, false, false, true)", Timed(30, 5000), "RegisterCountdownSystemTimer(5, 2.75)"});
	// The lines follow on the system clock even while the game is paused.
	host->SetPaused(true);
	// Timer 5 carries the second line and arms timer 6 for the third. Each step is exactly one
	// delay of 2.75 s, so each trace holds one line.
	host->Advance(2.75f);
	ExpectExact(Take(), {"@Event(1, 5, 0)", Timed(30, 5010), "RegisterCountdownSystemTimer(6, 2.75)"});
	host->Advance(2.75f);
	ExpectExact(Take(), {"@Event(1, 6, 0)", Timed(30, 5020)});
}

TEST_F(OpeningTheRoadPluginTest, TheSpiderFightLiftsInvincibilityAndConvertsTheBands)
{
	StartMission();
	// The fixture gives no spider at the waypoint by itself, as the next test shows, so the answer
	// is supplied for this one call.
	host->RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {double(Num("SPIDER_0"))});
	ASSERT_TRUE(host->FireArmed(28, 0)); // armed first, in Setup: the spider fight
	ExpectExact(TakeCalls(), ExpectedSpiderFight(Num("SPIDER_0")));
	// Player 2 now fights for the elves and player 3 for the player.
	EXPECT_EQ(host->World().Find(Num("ARCHER_0"))->owner, 1u);
	EXPECT_EQ(host->World().Find(Num("SPIDER_6"))->owner, 0u);
	host->Advance(1.1f);
	// Timer 2 is the same resume step as after the opening, but without the highlighted objective
	// and the objectives screen. The opening's resume has used up the pending objective, which the
	// saved block shows as 0xFFFFFFFF.
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music21());
	ExpectExact(TakeCalls(), resume);
}

// No spider at the fight's waypoint: the lines come without the portrait. No war party made for
// the ambush: its units come, none is added to or sent with a party that is not there.
TEST_F(OpeningTheRoadPluginTest, NoPortraitOrPartyOrderForWhatTheGameDoesNotGive)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(28, 0));
	ExpectExact(TakeCalls(), ExpectedSpiderFight());

	host->Respond("CreateAssaultWarParty", {double(ScriptWorld::None)});
	host->FireRaw(43, 0, 15);
	Lines ambush = {"CreateAssaultWarParty(4, &-1)"};
	uint32_t unit = 1004; // after the spider fight's sound
	for (uint32_t type : {2u, 2u, 2u, 47u, 47u})
		ambush.push_back("UnitCreate(" + Str(type) + ", 4, &" + Str(unit++) + ", " + Id("WP_ELF_AMBUSH") + ", true)");
	ExpectExact(TakeCalls(), ambush);
}

TEST_F(OpeningTheRoadPluginTest, TheSecondElfCampBuildingBringsReinforcementsAndBothCharges)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(13, Num("ELF_CAMP")));
	ExpectExact(TakeCalls(), {});
	ASSERT_TRUE(host->FireArmed(13, Num("ELF_CAMP_UPGRADE")));
	Lines reinforcements = {"MarkObjectiveAsComplete(1142)"};
	// Nine units take 1003 to 1011, which is why the first charge's party below is 1012.
	uint32_t unit = 1003;
	for (int type : {50, 50, 50, 40, 40, 40, 40, 40, 40})
	{
		const std::string id = Str(unit++);
		reinforcements.push_back("UnitCreate(" + std::to_string(type) + ", 0, &" + id + ", " + Id("WP_SLAVES") + ", true)");
		reinforcements.push_back("UnitMoveWaypoint(" + id + ", " + Id("WP_SLAVES_00") + ", true, false, false, true)");
	}
	Add(reinforcements, {"RegisterCountdownGameTimer(1, 0.1)", "RegisterCountdownGameTimer(4, 120.0)"});
	ExpectExact(TakeCalls(), reinforcements);

	// Charge one at once, again every 240 s; charge two after 120 s, again every 240 s.
	host->Advance(0.1f);
	ExpectExact(TakeCalls(), Charge("1012", 1013, {3, 3}, 1));
	// Timer 4 was armed for 120 s together with the 0.1 s timer, so it falls due within this step,
	// which ends at 120.1 s. Charge one is next due at 240.1 s, the very end of the step after it.
	host->Advance(120.0f);
	ExpectExact(TakeCalls(), Charge("1015", 1016, {47, 47, 55}, 4));
	host->Advance(120.0f);
	ExpectExact(TakeCalls(), Charge("1019", 1020, {3, 3}, 1));

	// The base razed: victory at the fourth building, and charge one stops.
	for (size_t i = 0; i < 4; ++i)
	{
		ASSERT_TRUE(host->FireArmed(13, Num(BaseBuildings[i])));
		ExpectExact(TakeCalls(), i < 3 ? Lines{} : Victory());
	}
	// A repeated report of a razed building neither wins again nor takes the count below zero
	// (where charge one would start again).
	host->FireRaw(13, Num("Foundry 0"), 0);
	host->FireRaw(13, Num("ELF_CAMP"), 0);
	ExpectExact(TakeCalls(), {});
	// This step runs from 240.1 s to 360.1 s and holds only charge two, due at 360 s. Charge one's
	// timer is due at 480.1 s, in the long step below.
	host->Advance(120.0f);
	ExpectExact(TakeCalls(), Charge("1022", 1023, {47, 47, 55}, 4));
	host->Advance(480.0f);
	const Lines later = TakeCalls();
	// Charge two is due at 600 s and 840 s, and each launch of three units gives 1 + 3 * 4 + 2 =
	// 15 lines, so 30 in all. Only the number of lines is compared, hence the placeholder ids; a
	// launch of charge one would add 11.
	EXPECT_EQ(later.size(), 2 * Charge("0", 0, {47, 47, 55}, 4).size()) << "only charge two goes on";
}

TEST_F(OpeningTheRoadPluginTest, VictoryByTheBaseOrByPlayerOneAndDefeatOnlyByTheKing)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(24, 1));
	ExpectExact(TakeCalls(), Victory());
	// No defeat is registered for player 0 losing everything.
	StartMission();
	// FireArmed reports false when no matching trigger is armed, and that is the proof here: Setup
	// registers the loss of everything for player 1 only.
	EXPECT_FALSE(host->FireArmed(24, 0));
	ASSERT_TRUE(host->FireArmed(5, Num("VORRHUN_KING")));
	ExpectExact(TakeCalls(), KingKilled());
}

TEST_F(OpeningTheRoadPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// The elf camp razed, one base building down and both charges launched once.
void DriveIntoPlay(ScriptHost& host)
{
	// A failed ASSERT in this helper returns from the helper alone. The calling test carries on,
	// so a failure here can bring further ones from a state that was not reached.
	ASSERT_TRUE(host.FireArmed(13, host.World().IdOf("ELF_CAMP")));
	ASSERT_TRUE(host.FireArmed(13, host.World().IdOf("ELF_CAMP_UPGRADE")));
	ASSERT_TRUE(host.FireArmed(13, host.World().IdOf("Natures Haven 0")));
	// Long enough for charge one at 0.1 s and charge two at 120 s, once each. They leave parties
	// 1012 and 1015, the ids the saved block is checked for.
	host.Advance(120.1f);
}

TEST_F(OpeningTheRoadPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// The field table adds up to 44 words of 4 bytes, which is 176. A field added to the block
	// changes this number and the table together.
	ASSERT_EQ(saved.block.size(), 176u);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	auto ids = [this](std::initializer_list<const char*> names)
	{
		std::vector<uint32_t> values;
		for (const char* name : names)
			values.push_back(Num(name));
		return values;
	};
	// The decoder hands back raw 32-bit words, so the float 1.0 is compared by its bit pattern.
	const uint32_t one = 0x3F800000u;
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"KingId", ids({"VORRHUN_KING"})},
		{"ElfCampIds", ids({"ELF_CAMP", "ELF_CAMP_UPGRADE"})},
		{"CampBuildingsLeft", {0}},
		{"BaseBuildingIds", ids({"Good Keep Level 1 0", "Elven Sanctuary 0", "Natures Haven 0", "Foundry 0"})},
		{"BaseBuildingsLeft", {3}},
		{"ElfArcherIds", ids({"ELFA_00", "ELFA_01", "ELFA_02", "ELFA_03", "ELFA_04", "ELFA_05"})},
		{"UrselIds", ids({"URSEL_00", "URSEL_00"})},
		{"SpiderCaveId", ids({"Destructable Spider Cave 0"})},
		{"ArcherIds", ids({"ARCHER_0", "ARCHER_1", "ARCHER_2", "ARCHER_3"})},
		{"UrselingIds", ids({"URSELING_0", "URSELING_1"})},
		{"BearId", ids({"BEAR_0"})},
		{"RangerIds", ids({"RANGER_0", "RANGER_1", "RANGER_2", "RANGER_3"})},
		{"SpiderIds", ids({"SPIDER_0", "SPIDER_1", "SPIDER_2", "SPIDER_3", "SPIDER_4", "SPIDER_5", "SPIDER_6"})},
		{"ChargeParty1Id", {1012}},
		{"ChargeParty2Id", {1015}},
		{"PendingObjective", {0xFFFFFFFFu}},
	};
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(OpeningTheRoadPluginTest, SaveFreshLoadSaveIsByteIdenticalAndContinuesOnTheRestoreTimer)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, Actors());
	Add(load, LockedTypes());
	// No object look-ups and no triggers are expected from Load: the ids come from the block, and
	// the one thing it registers is the restore timer.
	Add(load, {"SetGameConsoleEvil()", "SetMissionType(11)", "SetCampaignTypeEvil()", "RegisterCountdownGameTimer(7, 0.1)"});
	ExpectExact(Take(), load);

	// Saved again before the restore timer runs, so that the bytes show what Load alone put back.
	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	EXPECT_EQ(again, saved.block);

	host->Advance(0.1f);
	// "@Save" heads this trace because the second save came after the last Take. The music returns
	// on the timer and not within Load itself.
	Lines restore = {"@Save", "@Event(0, 7, 0)"};
	Add(restore, Music21());
	ExpectExact(Take(), restore);

	// The base still counts down from the saved three.
	for (const char* building : {"Good Keep Level 1 0", "Elven Sanctuary 0"})
	{
		// Load registers no building triggers, yet these must still be armed: they come back with
		// the saved game. Natures Haven 0 fell before the save, so the remaining three bring the
		// count from three to zero.
		ASSERT_TRUE(host->FireArmed(13, Num(building)));
		ExpectExact(TakeCalls(), {});
	}
	ASSERT_TRUE(host->FireArmed(13, Num("Foundry 0")));
	ExpectExact(TakeCalls(), Victory());
}

TEST_F(OpeningTheRoadPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Decoded driven;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, driven));

	std::vector<uint8_t> fresh;
	// Saving a new host without Setup records the start values of the plug-in's fields, which is
	// what a field not reached by a cut load must still hold.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	Decoded untouched;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, fresh, untouched));

	for (uint32_t version : {0u, 2u})
	{
		SCOPED_TRACE(version);
		std::vector<uint8_t> block = saved.block;
		// The version is the first word of the block, stored low byte first. It is 1 in a good
		// save, so changing this single byte gives exactly 0 or 2.
		block[0] = uint8_t(version);
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, block));
		// Longer than the 0.1 s restore timer, so a refused load that had armed it anyway would
		// show up in the trace.
		host->Advance(0.2f);
		ExpectExact(Take(), {"@Load"});
	}

	const std::vector<size_t> ends = SavedFieldEnds(SavedFields);
	struct Cut
	{
		size_t fields; // whole fields before the cut, the version included
		size_t extra; // bytes of the next field
	};
	// Cuts inside the raw blocks: 5 bytes into the archers' 16, 27 into the spiders' 28.
	for (const Cut cut : {Cut{0, 0}, Cut{1, 7}, Cut{3, 4}, Cut{8, 5}, Cut{10, 0}, Cut{10, 5}, Cut{11, 7}, Cut{14, 27},
			 Cut{15, 0}, Cut{17, 3}})
	{
		// A cut with no whole fields has no end offset to read, hence the test for zero. For
		// Cut{10, 5} the first ten fields take 92 bytes, so the block is cut at 97, inside the
		// archers.
		const size_t size = (cut.fields == 0 ? 0 : ends[cut.fields - 1]) + cut.extra;
		SCOPED_TRACE(testing::Message() << cut.fields << " fields and " << cut.extra << " bytes");
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, TruncateBlock(saved.block, size)));
		host->Advance(0.2f);
		ExpectExact(Take(), {"@Load"});

		std::vector<uint8_t> after;
		ASSERT_TRUE(host->Save(after));
		host->Trace().Clear();
		Decoded fields;
		ASSERT_TRUE(DecodeSavedBlock(SavedFields, after, fields));
		// Starts after the version, which both saves write as the same constant and which
		// therefore tells nothing about what was loaded.
		for (size_t i = 1; i < std::size(SavedFields); ++i)
		{
			const char* name = SavedFields[i].name;
			// A field cut part-way counts as not loaded at all. With Cut{3, 4} one of the two
			// ElfCampIds is in the block, yet both must keep their start values.
			EXPECT_EQ(fields[name], i < cut.fields ? driven[name] : untouched[name]) << name;
		}
	}
}

TEST_F(OpeningTheRoadPluginTest, HostileEventsRunClean)
{
	StartMission();
	DriveIntoPlay(*host);
	// Timer numbers the mission uses and some it does not, the edges of the signed and unsigned
	// ranges, 0xFFFFFFFF as the value for no id, and below them real ids of objects and waypoints.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 99, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
	for (const char* name : {"VORRHUN_KING", "ELF_CAMP", "Foundry 0", "ELFA_05", "WP_SLASHER_2", "WP_SPIDER_FIGHT"})
		numbers.push_back(Num(name));
	// Twenty values for each parameter give 400 pairs per code, 44,400 events over the 111 codes.
	// No trace is compared, and clearing it after each code keeps it from growing through the run.
	for (int code = 0; code <= 110; ++code)
	{
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host->FireRaw(code, p1, p2);
		host->Trace().Clear();
	}
	// Gives timers armed by those events time to run as well, including the charges that repeat
	// every 240 s.
	host->Advance(600.0f);
	host->Trace().Clear();
}

} // namespace
