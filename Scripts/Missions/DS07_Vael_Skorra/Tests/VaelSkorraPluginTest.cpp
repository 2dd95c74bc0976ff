// Dark-side mission 7 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
#include "MissionPluginTestSupport.h"
#include "SavedBlockBytes.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Ids the host hands out from 1000, in the order the mission creates things: Setup's two
// Thornels, then timer 0's garrison (8 archers, 5 Arvenor, 4 Tirsham), the fifteen eggs and the
// webbed ranger; Murkra and its cinematic's sound come next.
constexpr uint32_t FirstThornelId = 1000;
constexpr uint32_t FirstArcherId = 1002;
constexpr uint32_t FirstArvenorId = 1010;
constexpr uint32_t FirstTirshamId = 1015;
constexpr uint32_t FirstEggId = 1019;
constexpr uint32_t RangerId = 1034;
// Units and sounds draw ids from one counter. After the ranger's 1034 the spider gets 1035 and the
// sound started in its cinematic gets 1036. In a test where the spider never comes out, 1035 goes
// to the next unit made instead, which is the end scene's king.
constexpr uint32_t MurkraId = 1035;
constexpr uint32_t MurkraSoundId = 1036;
// In the saved block this value in PendingObjective means that no objective is waiting to be shown
// by the resume step.
constexpr uint32_t None = 0xFFFFFFFFu;

// The waypoint table in slot order: the first Arvenor tower point fills two slots.
std::vector<std::string> WaypointSlots()
{
	// The slots add up as 1 camera point, 8 + 5 + 4 + 15 + 35 numbered ones, 8 single names, 4
	// bowmen and 3 last names: 83. LookUpWaypoints checks that sum. The order matters as much as
	// the number, since the look-ups are compared line by line.
	std::vector<std::string> names = {"WP_GAME_CAMERA"};
	auto numbered = [&](const char* prefix, int last)
	{
		for (int i = 1; i <= last; ++i)
			names.push_back(prefix + std::to_string(i));
	};
	numbered("WP_TOWER_ARCHER_", 8);
	numbered("WP_TOWER_ARVENOR_", 5);
	numbered("WP_TOWER_TIRSHAM_", 4);
	numbered("WP_EGG_", 15);
	numbered("WP_END_CIN_ORC_", 35);
	for (const char* name : {"WP_END_CIN_VORRHUN", "WP_END_CIN_VORRHUN_RUN", "WP_MURKRA_FOOD_1", "WP_MURKRA", "WP_MURKRA_GO",
			 "WP_TOWER_ARVENOR_1", "WP_BASE_OBJECTIVE", "WP_TOWER_OBJECTIVE"})
		names.push_back(name);
	numbered("WP_END_CIN_BOWMAN_", 4);
	for (const char* name : {"WP_END_CIN_TROLL_1", "WP_TOWER_THORNEL_1", "WP_TOWER_THORNEL_2"})
		names.push_back(name);
	return names;
}

// Setup looks these up in this order and Load does not repeat them. The ids needed later travel in
// the saved block; the garrison units and their towers are used in Setup alone.
const char* const SetupObjects[] = {"Vorrhun King 0", "OBJECT_BASE_1_BARRACKS", "OBJECT_BASE_1_ELF_BARRACKS",
	"OBJECT_BASE_1_NAT_HAVEN", "BLDG_TOWER_MURKRA", "OBJECT_POP_TOWER", "UNIT_GARRISON_RANGER_1",
	"UNIT_GARRISON_RANGER_2", "UNIT_GARRISON_RANGER_3", "UNIT_GARRISON_ARVENOR_1", "UNIT_GARRISON_ARVENOR_2",
	"UNIT_GARRISON_ARVENOR_3", "TOWER_1", "TOWER_2", "TOWER_3"};
// No field of the saved block holds a torch, so both Setup and Load look up all nine. The same
// order serves the lines that switch their sight.
const char* const Torches[] = {"TORCH_0", "TORCH_1", "TORCH_2", "TORCH_3", "TORCH_4", "TORCH_5", "TORCH_6",
	"TORCH_7", "TORCH_8"};
// The king has to stay last. The looped animations before and after the opening run over the first
// 18 entries only, while the look-ups cover all 19.
const char* const OpeningCast[] = {"Orc Slasher 0", "Orc Slasher 1", "Orc Slasher 2", "Orc Slasher 3",
	"Goblin Slave 0", "Goblin Slave 1", "Goblin Slave 2", "Goblin Slave 3", "Slave Master 0", "Slave Master 1",
	"Slave Master 2", "Orc Bowman 0", "Orc Bowman 1", "Orc Bowman 2", "Orc Bowman 3", "Goblin Spearman 0",
	"Goblin Spearman 1", "Goblin Spearman 2", "Vorrhun King 0"};
// Gear numbers in the order Setup asks about them. The host answers false for each, and each
// question is followed by a registration, whose report comes back as event 76.
const int GearHints[] = {5, 34, 13, 20, 37, 38, 29, 36, 8};

// The saved block's fields in order, transcribed from the mission's state table: 212 bytes,
// each count word ahead of its array.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"baseBarracksObject", 1, 4},
	{"baseElfBarracksObject", 1, 4},
	{"baseHavenObject", 1, 4},
	{"towerArcherCount", 1, 4},
	{"towerArcherUnit", 8, 4},
	{"towerArvenorCount", 1, 4},
	{"towerArvenorUnit", 5, 4},
	{"towerTirshamCount", 1, 4},
	{"towerTirshamUnit", 4, 4},
	{"eggCount", 1, 4},
	{"eggUnit", 15, 4},
	{"eggHintShown", 1, 1},
	{"popTowerObject", 1, 4},
	{"powerHeld", 1, 1},
	{"baseDestroyed", 1, 1},
	{"powerObjectiveDone", 1, 1},
	{"kingLineStep", 1, 4},
	{"vorrhunKingUnit", 1, 4},
	{"webbedRangerUnit", 1, 4},
	{"murkraUnit", 1, 4},
	{"murkraTowerObject", 1, 4},
	{"baitUnit", 1, 4},
	{"PendingObjective", 1, 4},
};
using Decoded = std::map<std::string, std::vector<uint32_t>>;

std::string I(int value)
{
	return std::to_string(value);
}

// A run of ids that were handed out one after another: IdRun(FirstArcherId, 8) gives 1002 to 1009.
// A count of zero gives an empty list.
std::vector<uint32_t> IdRun(uint32_t first, uint32_t count)
{
	std::vector<uint32_t> ids;
	for (uint32_t i = 0; i < count; ++i)
		ids.push_back(first + i);
	return ids;
}

// Holds the mission's expected call traces as small pieces which the tests join together. The
// pieces are text, so an argument, its order or its number format must match exactly what the host
// writes down. Names are turned into ids through the fixture, while ids of created units come from
// the constants above.
class VaelSkorraPluginTest : public MissionPluginTest
{
protected:
	VaelSkorraPluginTest()
		: MissionPluginTest(VAEL_SKORRA_FIXTURE, VAEL_SKORRA_PLUGIN)
	{
	}

	// A fresh mission past the opening and its resume step, with an empty trace.
	void StartMission()
	{
		// Puts a new host in place of the one the test began with, so a test can call this again
		// and get a second mission whose ids start from 1000.
		StartHost();
		host->Setup();
		// Timer 0, armed by Setup with 0.1 s, falls due here and runs the opening. That arms timer
		// 3 with 1.1 s, which the next step uses up, so no mission timer is left running.
		host->Advance(0.1f);
		host->Advance(1.1f);
		host->Trace().Clear();
	}
	// Murkra's search near the web finds this unit.
	uint32_t Bait() const { return Num("Orc Slasher 0"); }
	// One answer serves each later search until the responses are cleared, so a test that brings
	// the spider out twice sets it once.
	void AnswerBait() { host->Respond("UnitGetFirstUnitNearWaypoint", {double(Bait())}); }
	std::string King() const { return Id("Vorrhun King 0"); }
	std::string Pop() const { return Id("OBJECT_POP_TOWER"); }

	// Pieces of expected traces.
	Lines LookUpWaypoints() const
	{
		// Both Setup and Load go through the whole table. The first Arvenor tower point appears
		// twice in it and is therefore looked up twice, with the same id.
		const std::vector<std::string> names = WaypointSlots();
		EXPECT_EQ(names.size(), 83u);
		return WaypointLookUps(names);
	}
	Lines LookUp(std::initializer_list<const char*> names) const
	{
		Lines lines;
		for (const char* name : names)
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
		return lines;
	}
	Lines TorchLookUps() const
	{
		Lines lines;
		for (const char* torch : Torches)
			lines.push_back("GetObjectID(" + Quote(torch) + ", &" + Id(torch) + ")");
		return lines;
	}
	// One call for each torch, in table order: on when player 0 takes the place of power, off when
	// player 1 takes it.
	Lines TorchSight(bool on) const
	{
		Lines lines;
		for (const char* torch : Torches)
			lines.push_back(std::string(on ? "ObjectEnableLOS(" : "ObjectDisableLOS(") + Id(torch) + ")");
		return lines;
	}
	// Actor 21 speaks the king's lines, and actor 22 those for defeat, for a later capture and for
	// the loss of the place of power. Setup and Load both load the two.
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(21)", "DialogueLoadActor(22)"};
	}
	static Lines LockedTypes() { return {"UnitSetTypeEnabled(36, false)", "UnitSetTypeEnabled(1, false)"}; }
	static Lines Music30() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(30)", "MusicStartMusic()"}; }
	// The step behind timer 3. It shows an objective only if one is pending; with a null pointer
	// the trace begins at the sound levels. Those are the four that PrepareSound handed back
	// before the cinematic.
	static Lines Resume(const char* objective)
	{
		Lines lines;
		if (objective)
			Add(lines, {std::string("SetCurrentHighlightedObjective(") + objective + ")", "PopObjectivesScreen()"});
		lines.push_back("CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)");
		Add(lines, Music30());
		return lines;
	}
	// The four arguments marked with & are filled in by the host, which hands back 1.0 for each.
	// The mission keeps them as CinematicSoundLevels, which is why the saved block later shows
	// four words of 0x3F800000.
	static std::string PrepareSound()
	{
		return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)";
	}
	static std::string Camera(const std::string& name) { return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)"; }
	// The final 2000 is the line's length in milliseconds as the host answers it. The mission
	// builds its own waits on that value: half of it is 1.0 s, and the whole with a quarter-second
	// pause is the 2.25 s seen in timers and waits. A speaker of -1 names no unit.
	static std::string Line(int actor, int line, bool whole, const std::string& speaker = "-1")
	{
		return "DialoguePlayLine(" + I(actor) + ", " + I(line) + (whole ? ", true" : ", false") + ", 2000, " + speaker +
			", -1, -1, true) -> 2000";
	}
	static std::string Animation(const std::string& unit, int animation)
	{
		return "UnitPlayAnimationOnce(" + unit + ", " + I(animation) + ", -1)";
	}
	// The portrait shows the unit given here. The opening passes the king placed on the map, while
	// the end scene passes the king it has just created.
	static Lines PortraitIn(const std::string& king)
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(500, 1.0, false, 0)", "DialogueSetLeftPortraitActor(21, " + king + ")",
			"DialogueFadeLeftPortraitUnitToAlpha(1000, 1.0, false, 0)"};
	}
	static Lines PortraitOut()
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(1000, 0.0, false, 0)", "DialogueFadeLeftPortraitUnitToAlpha(1000, 0.0, false, 0)"};
	}
	// Saving is switched off before the first line and on again only after EndGame, so the lines
	// and the wait between them cannot be saved in the middle.
	static Lines Defeat()
	{
		return {"EnableSaveLoad(false)", Line(22, 1206, true), "WaitGameTime(1.0)", Line(22, 1207, true), "EndGame(false)", "EnableSaveLoad(true)"};
	}

	// The trace is exact, so moving a call in Setup fails the test even where the effect would be
	// the same. The screen is set to black near the start and stays so until the opening.
	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, LookUpWaypoints());
		for (const char* name : SetupObjects)
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
		Add(lines, TorchLookUps());
		Add(lines, Actors());
		Add(lines, {"RegisterEverythingDead(0)", "RegisterAllBuildingsDead(1)", "RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Pop() + ")"});
		Add(lines, LockedTypes());
		// Question and registration alternate gear by gear; the mission does not ask about all
		// nine first.
		for (int gear : GearHints)
			Add(lines, {"PlayerHasPlayerPurchasedBattleGear(0, " + I(gear) + ") -> false", "RegisterBattleGearLearned(0, " + I(gear) + ")"});
		Add(lines,
			{
				"EnableAIExpansion(1, false)",
				"EnableAIBuilding(1, true)",
				"EnableAIFighting(1, true)",
				"EnableAITraining(1, true)",
				"EnableAIHarvesting(1, true)",
				"EnableAIFreeUnitDefense(1, true)",
				"AIUseCustomProfile(1)",
				"AIProfileSetDifficulty(1, 0)",
				"AIProfileSetAggressivenessAlpha(1, 0.5)",
				"AIProfileSetTacticsAlpha(1, 0.7)",
				"AIProfileSetScoutingAlpha(1, 0.5)",
				"AIProfileSetHarassmentAlpha(1, 0.5)",
				"AIProfileSetUsesBattleGear(1, true)",
				"AIProfileSetUsesHeroes(1, false)",
			});
		Add(lines,
			{
				"EnableSky()",
				"SetSkyTexture(2514, 2515)",
				"ResourceSetFood(0, 350)",
				"ResourceSetOre(0, 350)",
				"ResourceSetFood(1, 350)",
				"ResourceSetOre(1, 350)",
				"SetGameConsoleEvil()",
				"SetMissionType(17)",
				"SetCampaignTypeEvil()",
				"RegisterCountdownGameTimer(0, 0.1)",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"EnableShroud(true)",
				"SetPlayerTechLevel(0, 5)",
				"UnitAddToGlobalHeroPortrait(" + King() + ")",
				"GameCameraScrollToWayPoint(" + Id("WP_GAME_CAMERA") + ", 0.0)",
			});
		Add(lines, {"PlayerSetNameAsProfileName(0)", "PlayerSetName(1, 1118)", "PlayerContributeScoreToAnotherPlayer(5, 1)", "PlayerContributeScoreToAnotherPlayer(4, 1)", "PlayerOmitPlayerFromScoreReport(2)", "PlayerOmitPlayerFromScoreReport(3)", "PlayerOmitPlayerFromScoreReport(6)"});
		// The first two units the mission makes. Only the first is registered for coming near
		// player 0, so event 59 is acted on for that one, and its step then equips both.
		const std::string thornel1 = Str(FirstThornelId), thornel2 = Str(FirstThornelId + 1);
		Add(lines,
			{
				"UnitCreate(53, 5, &" + thornel1 + ", " + Id("WP_TOWER_THORNEL_1") + ", false)",
				"UnitCreate(53, 5, &" + thornel2 + ", " + Id("WP_TOWER_THORNEL_2") + ", false)",
				"UnitStandGuard(" + thornel1 + ", false, false)",
				"UnitStandGuard(" + thornel2 + ", false, false)",
				"RegisterUnitNearPlayerUnit(" + thornel1 + ", 0, 5.0)",
			});
		// Six units for three towers, two to each except that the second takes three and the first
		// one: ranger 1 alone in tower 1, ranger 2 with Arvenor 1 and 2 in tower 2, ranger 3 with
		// Arvenor 3 in tower 3.
		const struct
		{
			const char *unit, *tower;
		} garrisons[] = {
			{"UNIT_GARRISON_RANGER_1", "TOWER_1"},
			{"UNIT_GARRISON_RANGER_2", "TOWER_2"},
			{"UNIT_GARRISON_RANGER_3", "TOWER_3"},
			{"UNIT_GARRISON_ARVENOR_1", "TOWER_2"},
			{"UNIT_GARRISON_ARVENOR_2", "TOWER_2"},
			{"UNIT_GARRISON_ARVENOR_3", "TOWER_3"},
		};
		for (const auto& garrison : garrisons)
			lines.push_back("UnitGarrisonBuilding(" + Id(garrison.unit) + ", " + Id(garrison.tower) + ", false, false)");
		return lines;
	}

	Lines ExpectedOpeningCinematic() const
	{
		const std::string king = King();
		Lines lines = {PrepareSound(), "MusicClearPlaylist()", "MusicAddToPlaylist(40)", "MusicAddToPlaylist(30)", "MusicStartMusic()", "CameraEnable()", Camera("CWP_OPEN_CIN_SHOT_1"), "CinematicBegin(1.0, true)"};
		Add(lines, PortraitIn(king));
		// The gesture halfway through the first line: 2000 ms, so a second each side.
		Add(lines, {Line(21, 1160, false), "WaitSystemTime(1.0)", Animation(king, 7), "WaitSystemTime(1.0)", "WaitSystemTime(0.25)"});
		// Shots two to four share one pattern: camera, gesture, line, a quarter-second pause. The
		// gestures alternate between 6 and 7, and the fifth line stays on shot four with no new
		// camera call.
		Add(lines, {Camera("CWP_OPEN_CIN_SHOT_2"), Animation(king, 6), Line(21, 1165, true), "WaitSystemTime(0.25)"});
		Add(lines, {Camera("CWP_OPEN_CIN_SHOT_3"), Animation(king, 7), Line(21, 1170, true), "WaitSystemTime(0.25)"});
		Add(lines, {Camera("CWP_OPEN_CIN_SHOT_4"), Animation(king, 6), Line(21, 1175, true), "WaitSystemTime(0.25)"});
		Add(lines, {Animation(king, 7), Line(21, 1177, true), "WaitSystemTime(0.25)"});
		Add(lines, PortraitOut());
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	// The order of creation fixes the id constants at the top: 8 archers, 5 Arvenor, 4 Tirsham,
	// then after the opening 15 eggs and the ranger. Adding a unit anywhere in timer 0 shifts each
	// id after it.
	Lines ExpectedTimerZero() const
	{
		Lines lines = {"@Event(0, 0, 0)"};
		for (const char* name : {"UNIT_BEAR_1", "UNIT_BEAR_2", "UNIT_BEAR_3", "UNIT_BEAR_4", "UNIT_BEAR_5", "UNIT_THORNEL_1", "UNIT_THORNEL_2"})
			Add(lines, {"GetObjectID(" + Quote(name) + ", &" + Id(name) + ")", "UnitStandGuard(" + Id(name) + ", true, false)"});
		// The tower garrison, player 5.
		for (uint32_t i = 0; i < 8; ++i)
			lines.push_back("UnitCreate(2, 5, &" + Str(FirstArcherId + i) + ", " + Id("WP_TOWER_ARCHER_" + I(int(i) + 1)) + ", true)");
		for (uint32_t i = 0; i < 5; ++i)
		{
			// The Arvenor are told to stand guard one by one as they are made; the archers and
			// Tirsham get no such order.
			const std::string unit = Str(FirstArvenorId + i);
			Add(lines, {"UnitCreate(7, 5, &" + unit + ", " + Id("WP_TOWER_ARVENOR_" + I(int(i) + 1)) + ", true)", "UnitStandGuard(" + unit + ", true, false)"});
		}
		for (uint32_t i = 0; i < 4; ++i)
			lines.push_back("UnitCreate(48, 5, &" + Str(FirstTirshamId + i) + ", " + Id("WP_TOWER_TIRSHAM_" + I(int(i) + 1)) + ", true)");
		// The opening.
		lines.push_back("CinematicFadeOutBeforeCinematic(1.0)");
		for (const char* name : OpeningCast)
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
		// The eighteen figures loop their animation during the cinematic. Afterwards the same
		// animation is played once for each, which ends the loop.
		for (size_t i = 0; i < 18; ++i)
			lines.push_back("UnitPlayAnimationLooped(" + Id(OpeningCast[i]) + ", 35, 0)");
		Add(lines, ExpectedOpeningCinematic());
		for (size_t i = 0; i < 18; ++i)
			lines.push_back("UnitPlayAnimationOnce(" + Id(OpeningCast[i]) + ", 35, 0)");
		Add(lines,
			{
				"CinematicFadeInAfterCinematic(1.0)",
				"UnitAddToGlobalHeroPortrait(" + King() + ")",
				"AddNewMainObjective(885, false)",
				"SetObjectiveDescriptionID(885, 1025)",
				"AddNewChildObjective(885, 803, false)",
				"SetObjectiveDescriptionID(803, 804)",
				"AddNewChildObjective(885, 805, false)",
				"SetObjectiveDescriptionID(805, 1170)",
				"AddNewMainObjective(1015, false)",
				"SetObjectiveDescriptionID(1015, 1016)",
				"SetObjectiveType(885, 0)",
				"SetObjectiveWaypoint(885, " + Id("WP_BASE_OBJECTIVE") + ")",
				"SetObjectiveType(803, 0)",
				"SetObjectiveWaypoint(803, " + Id("WP_TOWER_OBJECTIVE") + ")",
				"RegisterCountdownGameTimer(3, 1.1)",
			});
		// Fifteen eggs of player 2, watched for player 0's sight.
		for (uint32_t i = 0; i < 15; ++i)
		{
			// Each egg is made, filled, started and watched before the next one. Being seen is
			// what arms the later burst report, so there is no registration for event 106 here.
			const std::string egg = Str(FirstEggId + i);
			Add(lines, {"UnitCreate(27, 2, &" + egg + ", " + Id("WP_EGG_" + I(int(i) + 1)) + ", false)", "UnitSetSpiderInEggSac(" + egg + ")", "UnitStartSpiderGestating(" + egg + ")", "RegisterUnitInLOS(" + egg + ", 0)"});
		}
		Add(lines, {"SetPlayerNeutralOn(1, 2)", "SetPlayerNeutralOn(2, 1)"});
		// The ranger's death, reported as event 5, is what brings the spider out.
		const std::string ranger = Str(RangerId);
		Add(lines, {"UnitCreate(47, 1, &" + ranger + ", " + Id("WP_MURKRA_FOOD_1") + ", false)", "UnitSetRangerCaughtInWeb(" + ranger + ")", "RegisterUnitKilled(" + ranger + ")"});
		return lines;
	}

	// Murkra comes out against the bait; `hidden` is the spider made before, if any.
	Lines MurkraAppears(uint32_t bait, uint32_t murkra, uint32_t sound, const char* hidden = nullptr) const
	{
		const std::string m = Str(murkra), b = Str(bait);
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)"};
		if (hidden)
			lines.push_back(std::string("UnitHide(") + hidden + ", true, false)");
		Add(lines,
			{
				"UnitGetFirstUnitNearWaypoint(" + Id("WP_MURKRA_FOOD_1") + ", 0, 30.0, &" + b + ")",
				"UnitCreateWithScale(23, 3, &" + m + ", " + Id("WP_MURKRA") + ", 1.75, false)",
				"UnitBattleGearSetOverrideIsDetector(" + m + ", true)",
				"RegisterUnitHealthBelowPercentage(" + m + ", 45.0)",
				"UnitHide(" + m + ", false, false)",
				"ShareLOS(0, 3, true)",
			});
		// From here the spider is shown attacking the bait. The cinematic waits six seconds of
		// game time, and the bait's death is registered only after it, so event 5 for the bait
		// follows the scene.
		Add(lines,
			{
				PrepareSound(),
				"MusicAddToPlaylist(39)",
				"MusicSetPlaylistNext()",
				"MusicStartMusic()",
				"CameraEnable()",
				"CameraFollowUnit(" + m + ", 0.0)",
				"CinematicBegin(1.0, true)",
				"UnitEnableGlobalUnitDamage(true)",
				"SoundPlaySound(398, 1.0, 0.0) -> " + Str(sound),
				"UnitAdvAttackUnit(" + m + ", " + b + ", true, false, true, false)",
				"WaitGameTime(6.0)",
				"CinematicEnd(1.0)",
			});
		Add(lines, {"RegisterUnitKilled(" + b + ")", "CinematicFadeInAfterCinematic(1.0)", "MarkObjectiveAsComplete(1015)", "RegisterCountdownGameTimer(3, 1.1)"});
		return lines;
	}
	// The alliance is set in both directions and lasts one second. Timer 2 then runs the steps in
	// MurkraLeaves, which take it off again and make players 0 and 3 neutral to each other.
	static Lines BaitKilled(uint32_t murkra)
	{
		return {"SetAllianceOn(0, 3)", "SetAllianceOn(3, 0)", "RegisterCountdownGameTimer(2, 1.0)", "UnitEnableLOS(" + Str(murkra) + ")"};
	}
	Lines MurkraLeaves(uint32_t murkra, bool baseStands) const
	{
		const std::string m = Str(murkra);
		// The tower goal is the second look-up of the first Arvenor tower point: the same id.
		const std::string goal = Id("WP_TOWER_ARVENOR_1");
		// The attack on the tower building is ordered first. With the base standing two moves
		// follow, both with true as fifth argument; with the base down there is a single move with
		// false there.
		Lines lines = {"UnitAdvAttackBuilding(" + m + ", " + Id("BLDG_TOWER_MURKRA") + ", true, false, false, false)"};
		if (baseStands)
			Add(lines, {"UnitMoveWaypoint(" + m + ", " + Id("WP_MURKRA_GO") + ", true, false, true, false)", "UnitMoveWaypoint(" + m + ", " + goal + ", true, false, true, false)"});
		else
			lines.push_back("UnitMoveWaypoint(" + m + ", " + goal + ", true, false, false, false)");
		Add(lines, {"RegisterUnitIdle(" + m + ")", "SetAllianceOff(0, 3)", "SetAllianceOff(3, 0)", "SetPlayerNeutralOn(0, 3)", "SetPlayerNeutralOn(3, 0)"});
		return lines;
	}
	// Reached either by being hurt or by falling idle. The spider becomes invincible before it
	// sets off, and its arrival is registered as event 38.
	Lines MurkraHome(uint32_t murkra) const
	{
		const std::string m = Str(murkra), home = Id("WP_MURKRA");
		return {"UnitSetInvincible(" + m + ", true)", "UnitMoveWaypoint(" + m + ", " + home + ", true, false, false, true)", "RegisterUnitNearWaypoint(" + m + ", " + home + ", 1)"};
	}
	// The spider is hidden on arrival and deleted by timer 5 two seconds later, so the two steps
	// are separate events in a trace.
	static Lines MurkraArrives(uint32_t murkra)
	{
		return {"UnitHide(" + Str(murkra) + ", true, true)", "RegisterCountdownGameTimer(5, 2.0)"};
	}
	// The report for the place of power is armed for one player at a time: a capture by player 0
	// arms it for player 1, and a loss arms it for player 0. Timer 1 starts the king's lines, and
	// only this first capture arms it.
	Lines FirstCapture() const
	{
		Lines lines = TorchSight(true);
		Add(lines, {"RegisterPlayerGainedPlaceOfPowerAtObject(1, " + Pop() + ")", "MarkObjectiveAsComplete(803)", "AddNewMainObjective(1159, false)", "SetObjectiveDescriptionID(1159, 1160)", "MarkObjectiveAsPersistantUntilComplete(1159, true)", "RegisterCountdownGameTimer(1, 0.1)"});
		return lines;
	}
	Lines LaterCapture() const
	{
		Lines lines = TorchSight(true);
		Add(lines, {"RegisterPlayerGainedPlaceOfPowerAtObject(1, " + Pop() + ")", Line(22, 1203, false)});
		return lines;
	}
	Lines PowerLost() const
	{
		Lines lines = TorchSight(false);
		Add(lines, {"RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Pop() + ")", Line(22, 1200, false)});
		return lines;
	}
	// Razing arms the report of a new building, and that report arms the all-buildings-dead one
	// again. The base can therefore fall and rise any number of times.
	Lines BaseRazed() const
	{
		return {"MarkObjectiveAsComplete(805)", "RemoveMinimapMarker(" + Id("WP_BASE_OBJECTIVE") + ", 0)", "RegisterNumBuildingsBuilt(1, 1, -1)"};
	}
	// The end scene and the end of the game, with the scene's units made from `first`: the king,
	// four bowmen, the troll, then 35 orcs.
	Lines Victory(uint32_t first) const
	{
		// The argument must be the next id the host will hand out. With 1035 the king is 1035, the
		// bowmen 1036 to 1039, the troll 1040 and the orcs 1041 to 1075.
		const std::string king = Str(first);
		std::vector<std::string> bowmen, orcs;
		for (uint32_t i = 0; i < 4; ++i)
			bowmen.push_back(Str(first + 1 + i));
		const std::string troll = Str(first + 5);
		for (uint32_t i = 0; i < 35; ++i)
			orcs.push_back(Str(first + 6 + i));

		// All units are deleted before the scene's own are made, so the king named from here on is
		// a new one with a new id.
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", "DeleteAllUnitsForPlayer(1)", "DeleteAllUnits()", "UnitCreate(32, 0, &" + king + ", " + Id("WP_END_CIN_VORRHUN") + ", true)"};
		for (size_t i = 0; i < 4; ++i)
			lines.push_back("UnitCreate(21, 0, &" + bowmen[i] + ", " + Id("WP_END_CIN_BOWMAN_" + I(int(i) + 1)) + ", true)");
		lines.push_back("UnitCreate(28, 0, &" + troll + ", " + Id("WP_END_CIN_TROLL_1") + ", true)");
		for (size_t i = 0; i < 35; ++i)
			Add(lines, {"UnitCreate(22, 0, &" + orcs[i] + ", " + Id("WP_END_CIN_ORC_" + I(int(i) + 1)) + ", false)", "UnitFaceUnit(" + orcs[i] + ", " + king + ", true)"});
		for (const std::string& bowman : bowmen)
			lines.push_back("UnitFaceUnit(" + bowman + ", " + king + ", true)");
		// The king turns last, because the first orc has to exist before he can face it.
		lines.push_back("UnitFaceUnit(" + king + ", " + orcs[0] + ", true)");

		Add(lines, {PrepareSound(), "MusicAddToPlaylist(38)", "MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()", Camera("CWP_END_CIN_SHOT_1"), "CinematicBegin(1.0, true)"});
		Add(lines, PortraitIn(king));
		Add(lines, {Animation(king, 7), Line(21, 1195, true, king), "WaitSystemTime(0.25)", Camera("CWP_END_CIN_SHOT_2"), Animation(king, 6), Line(21, 1200, true, king), "WaitSystemTime(0.25)", Animation(king, 7), Line(21, 1205, false, king)});
		// One entry for each of the first nine orcs, in three groups of three; the other 26
		// neither shout nor play the animation.
		const char* const shouts[] = {"22", "22", "22", "21", "21", "21", "22", "22", "22"};
		for (size_t i = 0; i < 9; ++i)
			Add(lines, {Animation(orcs[i], 99), std::string("SoundPlaySpeechFXEvent(11, ") + shouts[i] + ", true, -1.0)"});
		// The line before the shouts is started without waiting for its end, so they sound over
		// it. The 2.25 s here cover its 2000 ms and the usual quarter-second pause.
		Add(lines, {Animation(troll, 99), "SoundPlaySpeechFXEvent(10, 28, true, -1.0)", "WaitSystemTime(2.25)", Camera("CWP_END_CIN_SHOT_1"), Line(21, 1210, true, king)});
		Add(lines, PortraitOut());
		lines.push_back("WaitSystemTime(0.5)");
		const std::string run = Id("WP_END_CIN_VORRHUN_RUN");
		auto move = [&](const std::string& unit)
		{ return "UnitMoveWaypoint(" + unit + ", " + run + ", true, false, false, true)"; };
		lines.push_back(move(king));
		for (const std::string& bowman : bowmen)
			lines.push_back(move(bowman));
		// Each orc's speech follows its own move order, so the 35 pairs are interleaved. The king
		// and the bowmen move off without one.
		for (const std::string& orc : orcs)
			Add(lines, {move(orc), "SoundPlaySpeechFXEvent(11, 22, true, -1.0)"});
		Add(lines, {"WaitGameTime(5.0)", "CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}
	// Load with the Thornels found where Setup made them (first and second, or none).
	Lines LoadTrace(uint32_t first = ScriptWorld::None, uint32_t second = ScriptWorld::None) const
	{
		// The saved block has no field for waypoints, torches or Thornels. The first two are
		// looked up by name, and the Thornels, which were created and have no name, are searched
		// for by type and owner within 10.0 of their starting points.
		Lines lines = {"@Load"};
		Add(lines, LookUpWaypoints());
		Add(lines, TorchLookUps());
		lines.push_back("UnitGetFirstUnitOfTypeNearWaypoint(53, " + Id("WP_TOWER_THORNEL_1") + ", 5, 10.0, &" + Str(first) + ")");
		lines.push_back("UnitGetFirstUnitOfTypeNearWaypoint(53, " + Id("WP_TOWER_THORNEL_2") + ", 5, 10.0, &" + Str(second) + ")");
		Add(lines, Actors());
		Add(lines, LockedTypes());
		Add(lines, {"SetGameConsoleEvil()", "SetMissionType(17)", "SetCampaignTypeEvil()", "RegisterCountdownGameTimer(4, 0.1)"});
		return lines;
	}
};

TEST_F(VaelSkorraPluginTest, SetupLooksUpEveryNameAndMakesTheThornelsAndTheGarrisons)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// The screen stays black until the start timer: nothing falls due before it.
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(VaelSkorraPluginTest, TimerZeroRunsTheOpeningThenTheResumeStepShowsTheBaseObjective)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedTimerZero());
	host->Advance(1.1f);
	Lines resume = {"@Event(0, 3, 0)"};
	Add(resume, Resume("885"));
	ExpectExact(Take(), resume);
}

// The rows share one mission and depend on their order. The base falls in one row and is rebuilt
// in the next, so the later capture by player 0 gives the plain first-capture trace and no
// victory.
TEST_F(VaelSkorraPluginTest, EachRowOfTheDispatchTable)
{
	StartMission();
	AnswerBait();
	// The game stands still, so no timer a row arms falls due during another row's waits.
	host->SetPaused(true);
	const uint32_t egg = FirstEggId + 4;
	const std::string pop = Pop();
	struct Case
	{
		// The event code, then its two parameters as the host passes them. For code 0 the first
		// parameter is the timer's number; for 67 it is the player and the second is the object.
		const char* name;
		int code;
		uint32_t p1, p2;
		Lines calls;
	};
	// One mission, row after row: the spider comes out first, so the rows after it know it.
	const Case cases[] = {
		{"0 a timer the mission does not use", 0, 6, 0, {}},
		{"1 a system timer is not the mission's", 1, 1, 0, {}},
		{"5 the webbed ranger brings Murkra out", 5, RangerId, 0, MurkraAppears(Bait(), MurkraId, MurkraSoundId)},
		{"5 the bait makes the spider an ally for a moment", 5, Bait(), 0, BaitKilled(MurkraId)},
		{"5 another unit", 5, FirstArcherId, 0, {}},
		{"0 timer 2: Murkra leaves by its first goal while the base stands", 0, 2, 0, MurkraLeaves(MurkraId, true)},
		{"9 hurt below 45 %", 9, MurkraId, 0, MurkraHome(MurkraId)},
		{"10 idle, whichever unit", 10, 12345, 0, MurkraHome(MurkraId)},
		{"38 a watched waypoint reached, whichever", 38, 7, 9, MurkraArrives(MurkraId)},
		{"0 timer 5 deletes the spider", 0, 5, 0, {"UnitDelete(" + Str(MurkraId) + ")"}},
		{"22 player 1's buildings all dead", 22, 1, 0, BaseRazed()},
		{"27 player 1 built again", 27, 1, 4294967295u, {"RegisterAllBuildingsDead(1)"}},
		{"25 an egg seen: the first shows the hint", 25, egg, 0, {"UnitChangePlayer(" + Str(egg) + ", 6)", "RegisterUnitBurstFromEggSac(" + Str(egg) + ")", "AddHintText(1137)"}},
		{"106 an egg bursts", 106, egg, 0, {"UnitChangePlayer(" + Str(egg) + ", 0)"}},
		{"59 the first Thornel", 59, FirstThornelId, 0, {"PlayerAddTechnique(5, 52)", "UnitBattleGearActivate(" + Str(FirstThornelId) + ", 33, false)", "UnitBattleGearActivate(" + Str(FirstThornelId + 1) + ", 33, false)"}},
		{"59 the second Thornel", 59, FirstThornelId + 1, 0, {}},
		{"67 player 0 takes the place of power", 67, 0, Num("OBJECT_POP_TOWER"), FirstCapture()},
		{"67 player 1 takes it back", 67, 1, Num("OBJECT_POP_TOWER"), PowerLost()},
		{"67 another player", 67, 4, Num("OBJECT_POP_TOWER"), {}},
		{"76 battle gear learned", 76, 0, 29, {"AddNewBattleGearHint(29)"}},
		{"0 timer 4 restarts the music", 0, 4, 0, Music30()},
		{"24 everything dead", 24, 0, 0, Defeat()},
		{"99 a code the mission does not handle", 99, 0, 0, {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Fires the event whether or not the mission registered for it, which is how rows with
		// unknown codes, other units and other players reach the plug-in at all.
		host->FireRaw(c.code, c.p1, c.p2);
		ExpectExact(TakeCalls(), c.calls);
	}
}

// An egg has three owners in turn: player 2 when made, 6 once seen, 0 once it bursts. The hint
// depends on a flag for the whole mission and not for each egg, so the second egg seen lacks it.
TEST_F(VaelSkorraPluginTest, SeenEggsJoinPlayerSixThenHatchForPlayerZeroAndTheHintComesOnce)
{
	StartMission();
	const uint32_t seen = FirstEggId, alsoSeen = FirstEggId + 7, unseen = FirstEggId + 14;
	ASSERT_TRUE(host->FireArmed(25, seen));
	ExpectExact(TakeCalls(), {"UnitChangePlayer(" + Str(seen) + ", 6)", "RegisterUnitBurstFromEggSac(" + Str(seen) + ")", "AddHintText(1137)"});
	EXPECT_EQ(host->World().Find(seen)->owner, 6u);
	ASSERT_TRUE(host->FireArmed(25, alsoSeen));
	ExpectExact(TakeCalls(), {"UnitChangePlayer(" + Str(alsoSeen) + ", 6)", "RegisterUnitBurstFromEggSac(" + Str(alsoSeen) + ")"});

	ASSERT_TRUE(host->FireArmed(106, seen));
	ExpectExact(TakeCalls(), {"UnitChangePlayer(" + Str(seen) + ", 0)"});
	EXPECT_EQ(host->World().Find(seen)->owner, 0u);
	// An egg never seen has no burst registration: when it bursts it stays with player 2.
	EXPECT_FALSE(host->FireArmed(106, unseen));
	EXPECT_EQ(host->World().Find(unseen)->owner, 2u);
}

// FireArmed returns false when nothing is registered for the event. Asserting it at each step also
// proves that the step before armed the right report.
TEST_F(VaelSkorraPluginTest, MurkraComesOutAgainstTheBaitThenLeavesAndVanishesAtHome)
{
	StartMission();
	AnswerBait();
	// No spider has been made: nothing is hidden before it, and sight is shared with player 3.
	ASSERT_TRUE(host->FireArmed(5, RangerId));
	ExpectExact(TakeCalls(), MurkraAppears(Bait(), MurkraId, MurkraSoundId));
	host->Advance(1.1f);
	// No objective is pending after this cinematic, so the resume step restores only the sound
	// levels and the music.
	ExpectExact(TakeCalls(), Resume(nullptr));

	// The bait dies while the base stands: by "WP_MURKRA_GO" to the tower.
	ASSERT_TRUE(host->FireArmed(5, Bait()));
	ExpectExact(TakeCalls(), BaitKilled(MurkraId));
	host->Advance(1.0f);
	Lines leaves = {"@Event(0, 2, 0)"};
	Add(leaves, MurkraLeaves(MurkraId, true));
	ExpectExact(Take(), leaves);

	// Idle on the way, it goes home and vanishes two seconds after arriving.
	ASSERT_TRUE(host->FireArmed(10, MurkraId));
	ExpectExact(TakeCalls(), MurkraHome(MurkraId));
	ASSERT_TRUE(host->FireArmed(38, MurkraId));
	ExpectExact(TakeCalls(), MurkraArrives(MurkraId));
	// The deletion timer runs for 2.0 s. Stopping at 1.9 s shows that nothing comes early, and the
	// last 0.1 s brings it.
	host->Advance(1.9f);
	ExpectExact(Take(), {});
	host->Advance(0.1f);
	ExpectExact(Take(), {"@Event(0, 5, 0)", "UnitDelete(" + Str(MurkraId) + ")"});

	// A second report of the ranger's death: the spider made before is hidden first.
	host->FireRaw(5, RangerId, 0);
	// The mission keeps the spider's id after deleting it, so 1035 is still hidden here. The new
	// spider and its sound take the next two ids, 1037 and 1038.
	ExpectExact(TakeCalls(), MurkraAppears(Bait(), MurkraId + 2, MurkraSoundId + 2, "1035"));
}

TEST_F(VaelSkorraPluginTest, WithTheBaseDownMurkraGoesStraightToTheTowerAndGoesHomeWhenHurt)
{
	StartMission();
	AnswerBait();
	ASSERT_TRUE(host->FireArmed(22, 1));
	ExpectExact(TakeCalls(), BaseRazed());
	ASSERT_TRUE(host->FireArmed(5, RangerId));
	ASSERT_TRUE(host->FireArmed(5, Bait()));
	host->Trace().Clear();
	// Two timers are running here: the one for leaving at 1.0 s and the resume step at 1.1 s.
	// Advancing by exactly 1.0 s lets only the first one in.
	host->Advance(1.0f);
	ExpectExact(TakeCalls(), MurkraLeaves(MurkraId, false));
	ASSERT_TRUE(host->FireArmed(9, MurkraId));
	ExpectExact(TakeCalls(), MurkraHome(MurkraId));
}

TEST_F(VaelSkorraPluginTest, FirstCaptureWithTheBaseStandingPlaysThreeKingLinesThenShowsTheNewObjective)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(67, 0));
	ExpectExact(TakeCalls(), FirstCapture());
	const std::string king = King();
	// The capture's timer of 0.1 s starts the first line. Each of the first two lines arms the
	// next after 2.25 s, which is its 2000 ms and a quarter second.
	host->Advance(0.1f);
	ExpectExact(TakeCalls(), {Line(21, 1180, false, king), "RegisterCountdownGameTimer(1, 2.25)"});
	host->Advance(2.25f);
	ExpectExact(TakeCalls(), {Line(21, 1185, false, king), "RegisterCountdownGameTimer(1, 2.25)"});
	host->Advance(2.25f);
	// With the base standing the third line is the last. It arms the resume step after 3.1 s, its
	// own 2.0 s and the usual 1.1 s, and that step shows the objective added by the capture.
	ExpectExact(TakeCalls(), {Line(21, 1190, false, king), "RegisterCountdownGameTimer(3, 3.1)"});
	host->Advance(3.1f);
	ExpectExact(TakeCalls(), Resume("1159"));

	// Player 1 takes it back, player 0 again: the later capture says its line only.
	ASSERT_TRUE(host->FireArmed(67, 1));
	ExpectExact(TakeCalls(), PowerLost());
	ASSERT_TRUE(host->FireArmed(67, 0));
	ExpectExact(TakeCalls(), LaterCapture());
	// Ten seconds are longer than any timer in the king's sequence, so an empty trace proves that
	// the later capture did not start it again.
	host->Advance(10.0f);
	ExpectExact(TakeCalls(), {});
}

TEST_F(VaelSkorraPluginTest, CaptureWithTheBaseDownWinsAtOnceAndTheKingSaysTwoLines)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(22, 1));
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(67, 0));
	// The king's first line falls due during the end scene's waits and follows it; the lines
	// name the end scene's king.
	const std::string king = Str(MurkraId);
	Lines won = FirstCapture();
	// The spider never came out in this mission, so the end scene's units begin at the id it would
	// have had.
	Add(won, Victory(MurkraId));
	Add(won, {Line(21, 1180, false, king), "RegisterCountdownGameTimer(1, 2.25)"});
	ExpectExact(TakeCalls(), won);
	host->Advance(2.25f);
	// With the base down the king stops after the second line, and the resume step is armed with
	// 1.1 s in place of another line.
	ExpectExact(TakeCalls(), {Line(21, 1185, false, king), "RegisterCountdownGameTimer(3, 1.1)"});
	host->Advance(1.1f);
	ExpectExact(TakeCalls(), Resume("1159"));
}

TEST_F(VaelSkorraPluginTest, VictoryTheMomentBothHoldRebuildingTakesTheRazingBackAndDefeat)
{
	// The game stands still throughout, so the king's lines do not come in between.
	// Holding the place of power, the base falls: victory from event 22.
	StartMission();
	// Without the pause the capture's 0.1 s timer would fall due during the end scene's waits and
	// add the king's first line to the expected trace.
	host->SetPaused(true);
	ASSERT_TRUE(host->FireArmed(67, 0));
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(22, 1));
	Lines won = BaseRazed();
	Add(won, Victory(MurkraId));
	ExpectExact(TakeCalls(), won);

	// Player 1 raises a building after its base fell: the capture alone no longer wins, the base
	// must fall again.
	StartMission();
	host->SetPaused(true);
	ASSERT_TRUE(host->FireArmed(22, 1));
	ASSERT_TRUE(host->FireArmed(27, 1));
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(67, 0));
	ExpectExact(TakeCalls(), FirstCapture());
	ASSERT_TRUE(host->FireArmed(22, 1));
	won = BaseRazed();
	Add(won, Victory(MurkraId));
	ExpectExact(TakeCalls(), won);

	// The place of power lost again before the base falls: no victory.
	StartMission();
	// Both conditions must hold at the same moment: having held the place of power once is not
	// enough, and the base's fall alone gives only its own trace.
	host->SetPaused(true);
	ASSERT_TRUE(host->FireArmed(67, 0));
	ASSERT_TRUE(host->FireArmed(67, 1));
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(22, 1));
	ExpectExact(TakeCalls(), BaseRazed());

	StartMission();
	ASSERT_TRUE(host->FireArmed(24, 0));
	ExpectExact(TakeCalls(), Defeat());
}

TEST_F(VaelSkorraPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	// The status read is the -1 that Setup stored. With that value Skip does nothing more.
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Murkra's episode played out, an egg seen, the place of power taken and lost after the king's
// first line, and the base razed; the king's second line is still due.
void DriveThroughMurkrasEpisode(ScriptHost& host, uint32_t bait)
{
	// The asserts below leave only this helper when they fail; the calling test goes on, so look
	// at the first failure reported.
	host.Respond("UnitGetFirstUnitNearWaypoint", {double(bait)});
	ASSERT_TRUE(host.FireArmed(5, RangerId));
	ASSERT_TRUE(host.FireArmed(5, bait));
	host.Advance(2.0f); // Murkra leaves, then the resume step
	ASSERT_TRUE(host.FireArmed(25, FirstEggId + 2));
	ASSERT_TRUE(host.FireArmed(67, 0));
	host.Advance(0.1f);
	// The place of power is lost before the base falls. In the other order both conditions would
	// hold and the end scene would delete the units the saved state is meant to contain.
	ASSERT_TRUE(host.FireArmed(67, 1));
	ASSERT_TRUE(host.FireArmed(22, 1));
	host.ClearResponses();
	host.Trace().Clear();
}

TEST_F(VaelSkorraPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveThroughMurkrasEpisode(*host, Bait());
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// The sizes in SavedFields add up to the same 212. Single-byte flags are packed without
	// padding, so popTowerObject starts at byte 177 and not on a multiple of four.
	ASSERT_EQ(saved.block.size(), 212u);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	// PendingObjective is still None after the king's first line, although the resume step after
	// his last one shows 1159: the objective is stored only on the way there. The step is 1
	// because one line has been spoken, and powerObjectiveDone stays set although the place was
	// lost.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"baseBarracksObject", {Num("OBJECT_BASE_1_BARRACKS")}},
		{"baseElfBarracksObject", {Num("OBJECT_BASE_1_ELF_BARRACKS")}},
		{"baseHavenObject", {Num("OBJECT_BASE_1_NAT_HAVEN")}},
		{"towerArcherCount", {8}},
		{"towerArcherUnit", IdRun(FirstArcherId, 8)},
		{"towerArvenorCount", {5}},
		{"towerArvenorUnit", IdRun(FirstArvenorId, 5)},
		{"towerTirshamCount", {4}},
		{"towerTirshamUnit", IdRun(FirstTirshamId, 4)},
		{"eggCount", {15}},
		{"eggUnit", IdRun(FirstEggId, 15)},
		{"eggHintShown", {1}},
		{"popTowerObject", {Num("OBJECT_POP_TOWER")}},
		{"powerHeld", {0}},
		{"baseDestroyed", {1}},
		{"powerObjectiveDone", {1}},
		{"kingLineStep", {1}},
		{"vorrhunKingUnit", {Num("Vorrhun King 0")}},
		{"webbedRangerUnit", {RangerId}},
		{"murkraUnit", {MurkraId}},
		{"murkraTowerObject", {Num("BLDG_TOWER_MURKRA")}},
		{"baitUnit", {Bait()}},
		{"PendingObjective", {None}},
	};
	EXPECT_EQ(fields, expected);
}

TEST_F(VaelSkorraPluginTest, SaveFreshLoadSaveIsByteIdenticalAndTheTorchesAreKnownAgain)
{
	StartMission();
	DriveThroughMurkrasEpisode(*host, Bait());
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Lines restore = {"@Event(0, 4, 0)"};
	Add(restore, Music30());
	// The game finds the Thornels where Setup made them.
	host->RespondQueue("UnitGetFirstUnitOfTypeNearWaypoint", {{double(FirstThornelId)}, {double(FirstThornelId + 1)}});
	ExpectRestoredAlike(saved, LoadTrace(FirstThornelId, FirstThornelId + 1), restore);

	// The king's second line comes on time and, the base being down, is the last.
	host->Advance(2.15f);
	ExpectExact(TakeCalls(), {Line(21, 1185, false, King()), "RegisterCountdownGameTimer(3, 1.1)"});
	// Player 1 taking the place of power switches the torches it looked up again; the Thornels
	// found again take their gear when the first comes near; the egg hint was shown already.
	host->FireRaw(67, 1, Num("OBJECT_POP_TOWER"));
	ExpectExact(TakeCalls(), PowerLost());
	ASSERT_TRUE(host->FireArmed(59, FirstThornelId));
	ExpectExact(TakeCalls(), {"PlayerAddTechnique(5, 52)", "UnitBattleGearActivate(" + Str(FirstThornelId) + ", 33, false)", "UnitBattleGearActivate(" + Str(FirstThornelId + 1) + ", 33, false)"});
	ASSERT_TRUE(host->FireArmed(25, FirstEggId + 3));
	ExpectExact(TakeCalls(), {"UnitChangePlayer(" + Str(FirstEggId + 3) + ", 6)", "RegisterUnitBurstFromEggSac(" + Str(FirstEggId + 3) + ")"});
	// Taken again by player 0 with the base down: the later line, then victory.
	host->SetPaused(true);
	ASSERT_TRUE(host->FireArmed(67, 0));
	Lines won = LaterCapture();
	// Ids go on from where the saved game stood: the spider took 1035 and its sound 1036, so the
	// end scene begins at 1037.
	Add(won, Victory(MurkraSoundId + 1));
	ExpectExact(TakeCalls(), won);
}

// Murkra's steps wait for Murkra: before the spider is made its codes (any unit below 45 %, any
// unit idle, any unit at a waypoint) and its deletion timer order nobody.
TEST_F(VaelSkorraPluginTest, MurkrasStepsOrderNobodyBeforeItIsMade)
{
	StartMission();
	// Unit 1100 lies beyond the ids handed out so far, which end with the ranger's 1034. The two
	// entries with code 0 are timers 5 and 2, the spider's deletion and its leaving.
	for (const auto& [code, p1] : {std::pair{9, 1100u}, {10, 1100u}, {38, 1100u}, {0, 5u}, {0, 2u}})
	{
		host->FireRaw(code, p1, 0);
		ExpectExact(TakeCalls(), {});
	}
}

TEST_F(VaelSkorraPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveThroughMurkrasEpisode(*host, Bait());
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	// What a freshly loaded plug-in holds before Setup.
	std::vector<uint8_t> fresh;
	// Setup is not run on this host, so the block saved next holds the plug-in's starting values.
	// They are what a field must still show when the cut falls before its end.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	// Each pair fits a field's index in SavedFields and a number of its bytes, always fewer than
	// the field has. {12, 57} keeps 14 egg ids and one byte of the fifteenth; {6, 13} ends inside
	// the fourth archer; a zero ends the block exactly between two fields.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {0, 3}, {1, 0}, {1, 9}, {5, 0}, {5, 2}, {6, 13}, {8, 19}, {11, 0}, {12, 57}, {13, 0}, {14, 3},
			{17, 0}, {18, 2}, {21, 1}, {24, 3}});
}

TEST_F(VaelSkorraPluginTest, CountWordsBelowOrAboveTheCapacityAreReadThroughTheCountedReads)
{
	// A fresh plug-in's game to restore into; the block is written by hand. Six archers of eight
	// leave the last two as they were; sixteen eggs of fifteen skip the surplus, so the fields
	// after them are read from their places.
	ScriptSavedGame game;
	ASSERT_TRUE(host->SaveGame(game));
	SavedBlockBytes block;
	// Each value is different from its neighbours, so a field read from the wrong place shows up
	// as a wrong number. The objects are 11 to 13, archers count from 21, Arvenor from 31, Tirsham
	// from 41 and eggs from 51.
	block.U32(1).U32(0x3F800000u).U32(0x3F800000u).U32(0x3F800000u).U32(0x3F800000u).U32(11).U32(12).U32(13);
	block.U32(6);
	for (uint32_t i = 0; i < 6; ++i)
		block.U32(21 + i);
	block.U32(5);
	for (uint32_t i = 0; i < 5; ++i)
		block.U32(31 + i);
	block.U32(4);
	for (uint32_t i = 0; i < 4; ++i)
		block.U32(41 + i);
	// The sixteenth egg, 66, has no slot. It must still be read past, or the hint flag and each
	// field after it would be taken from four bytes too early.
	block.U32(16);
	for (uint32_t i = 0; i < 16; ++i)
		block.U32(51 + i);
	// The flags are not all equal on purpose: powerHeld is 1, baseDestroyed 0 and
	// powerObjectiveDone 1, so a shift by one byte would be noticed.
	block.Byte(1).U32(71).Byte(1).Byte(0).Byte(1).U32(2).U32(72).U32(73).U32(74).U32(75).U32(76).U32(885);
	ASSERT_TRUE(host->RestoreGame(game, block.bytes));

	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, again, fields));
	// Saving writes the capacities 8 and 15 as counts, not the 6 and 16 that were read. The two
	// archers missing from the block keep the zeros of a plug-in that has not run Setup.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u}},
		{"baseBarracksObject", {11}},
		{"baseElfBarracksObject", {12}},
		{"baseHavenObject", {13}},
		{"towerArcherCount", {8}},
		{"towerArcherUnit", {21, 22, 23, 24, 25, 26, 0, 0}},
		{"towerArvenorCount", {5}},
		{"towerArvenorUnit", IdRun(31, 5)},
		{"towerTirshamCount", {4}},
		{"towerTirshamUnit", IdRun(41, 4)},
		{"eggCount", {15}},
		{"eggUnit", IdRun(51, 15)},
		{"eggHintShown", {1}},
		{"popTowerObject", {71}},
		{"powerHeld", {1}},
		{"baseDestroyed", {0}},
		{"powerObjectiveDone", {1}},
		{"kingLineStep", {2}},
		{"vorrhunKingUnit", {72}},
		{"webbedRangerUnit", {73}},
		{"murkraUnit", {74}},
		{"murkraTowerObject", {75}},
		{"baitUnit", {76}},
		{"PendingObjective", {885}},
	};
	EXPECT_EQ(fields, expected);

	// A block that ends inside the surplus is refused.
	EXPECT_FALSE(host->RestoreGame(game, SavedBlockBytes(block).Cut(4 * (1 + 4 + 3 + 1 + 6 + 1 + 5 + 1 + 4 + 1 + 15) + 2).bytes));
}

TEST_F(VaelSkorraPluginTest, HostileEventsAfterMurkrasEpisodeRunClean)
{
	StartMission();
	DriveThroughMurkrasEpisode(*host, Bait());
	// Small numbers reach the players and timers, and the large ones lie on both sides of the sign
	// change and at the top of the range. The ids belong to units and objects the mission holds by
	// now, so the branches behind its comparisons are entered as well.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 99, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, None,
		FirstThornelId, FirstEggId, RangerId, MurkraId, Bait()};
	// These add fixture ids of each kind the mission stores: an object, the last torch and two
	// waypoints, one of them the point that fills two slots.
	for (const char* name : {"OBJECT_POP_TOWER", "TORCH_8", "WP_MURKRA", "WP_TOWER_ARVENOR_1"})
		numbers.push_back(Num(name));
	FireEveryEvent(numbers);
}

} // namespace
