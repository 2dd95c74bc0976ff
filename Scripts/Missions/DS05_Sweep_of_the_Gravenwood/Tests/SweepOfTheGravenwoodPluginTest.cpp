// Dark-side mission 5 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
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

// Created ids from 1000: the three chiefs of the opening, then the four trap rangers.
constexpr uint32_t FirstChiefId = 1000;
constexpr uint32_t FirstRangerId = 1003;
// The seven units of the opening take 1000 to 1006, so this is the id of the next thing made. In
// the traces that is the dwarves' war party, and its ten units follow as 1008 to 1017.
constexpr uint32_t NextId = 1007;

// Order and repeats both count: the expected Setup and Load traces look the names up exactly as
// listed, WP_DWARVEN_ASSAULT four times included. The first three entries must stay the chiefs'
// waypoints, since ExpectedOpening indexes them by clan.
const char* const Waypoints[] = {"WP_TROLL_CHIEF_1", "WP_TROLL_CHIEF_2", "WP_TROLL_CHIEF_3", "WP_RANGER_TRAP_1",
	"WP_RANGER_TRAP_2", "WP_RANGER_TRAP_3", "WP_RANGER_TRAP_4", "WP_RANGER_TRIGGER_1", "WP_RANGER_TRIGGER_2",
	"WP_DWARVEN_WARPARTY", "WP_DWARVEN_WARPARTY_DEST", "WP_RIDER_PATROL", "WP_RIDER_PATROL_1", "WP_RIDER_PATROL_2",
	"WP_RIDER_PATROL_3", "WP_RIDER_PATROL_4", "WP_RIDER_PATROL_5", "WP_RIDER_PATROL_6", "WP_URSELING_CAMP",
	"WP_ASSAULT_SPAWN", "WP_DWARVEN_ASSAULT", "WP_DWARVEN_ASSAULT", "WP_DWARVEN_ASSAULT", "WP_DWARVEN_ASSAULT",
	"WP_TROLL_HILL_1", "WP_TROLL_HILL_2", "WP_TROLL_HILL_3"};
// Setup looks these up after the waypoints and in this order. The expected Load trace has no such
// look-ups, because the placed ids the mission still needs come back out of the saved block.
const char* const Placed[] = {"VORRHUN_1", "VORRHUN_2", "VORRHUN_3", "VORRHUN_4", "TROLL_1_DEN_1", "TROLL_2_DEN_1",
	"TROLL_3_DEN_1", "PLAYER_SLAUGHTERHOUSE", "PLAYER_SMELTER", "HUMAN_MILL", "HUMAN_FOUNDRY", "DWARF_MILL",
	"DWARF_FOUNDRY", "URSEL_1", "URSEL_2", "URSEL_3", "BEAR_1", "BEAR_2", "BEAR_3", "NATURES_HAVEN"};
const char* const Wraiths[] = {"VORRHUN_1", "VORRHUN_2", "VORRHUN_3", "VORRHUN_4"};
// Indexed by clan, which is the player number minus 3: TROLL_1_DEN_1 belongs to player 3 and
// TROLL_3_DEN_1 to player 5.
const char* const Dens[] = {"TROLL_1_DEN_1", "TROLL_2_DEN_1", "TROLL_3_DEN_1"};
const char* const Guards[] = {"URSEL_1", "URSEL_2", "URSEL_3", "BEAR_1", "BEAR_2", "BEAR_3"};
const uint32_t SurrenderLines[] = {1025, 1030, 1035};

// The saved block's fields in order, transcribed from the mission's state table. The 64-byte
// block holds some states a first time; its entries name the state they are read into.
struct SavedCopy
{
	// A name starting with Block marks the first copy, inside the 64-byte block; the same name
	// without it is the state's later copy.
	const char* name;
	int count;
	int width;
	const char* state = nullptr; // another copy of this state; null: its own
	// Element of the named state where this copy begins. The block holds just one trap ranger, and
	// it is element 0 of TrapRangerIds.
	int first = 0;
};
// The sizes must add up to the 185 bytes the tests assert: 23 before the block, 64 in it
// (WraithIds to BlockFirstTrapRangerId), then 42 for the second copies up to the hint flags and 56
// for the rest. Tests also address rows by position, for example row 7 for BlockTrollDenIds, so
// inserting a row shifts the cut points and patch offsets used further down.
const SavedCopy SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"Obj996Done", 1, 1},
	{"Obj995Done", 1, 1},
	{"CampCleared", 1, 1},
	{"WraithIds", 4, 4},
	{"BlockTrollChiefIds", 3, 4, "TrollChiefIds"},
	{"BlockTrollDenIds", 3, 4, "TrollDenIds"},
	{"BlockClansWon", 1, 4, "ClansWon"},
	{"BlockSurrenderLines", 3, 4, "SurrenderLines"},
	{"BlockChiefType28Hinted", 1, 1, "ChiefType28Hinted"},
	{"BlockChiefType29Hinted", 1, 1, "ChiefType29Hinted"},
	{"ZeroBytes", 2, 1},
	{"BlockFirstTrapRangerId", 1, 4, "TrapRangerIds", 0},
	{"TrollChiefIds", 3, 4},
	{"TrollDenIds", 3, 4},
	{"ClansWon", 1, 4},
	{"SurrenderLines", 3, 4},
	{"ChiefType28Hinted", 1, 1},
	{"ChiefType29Hinted", 1, 1},
	{"TrapRangerIds", 4, 4},
	{"DwarfParty", 1, 4},
	{"UrselUnitIds", 6, 4},
	{"HavenGuardSpare", 1, 4},
	{"NaturesHaven", 1, 4},
	{"PendingObjective", 1, 4},
};
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// What the surrenders do, kept by the test: which clans are the player's, the count, and
// whether each chief type's objective has come.
struct Clans
{
	// Doubles as the index into SurrenderLines, so Surrendered may be called at most three times
	// on one Clans.
	uint32_t won = 0;
	// Indexed by player minus 3.
	bool surrendered[3] = {};
	// Once set, the mission no longer asks for the number of units of that type, so these flags
	// decide whether a count query appears in the expected trace.
	bool hinted28 = false, hinted29 = false;
};

class SweepOfTheGravenwoodPluginTest : public MissionPluginTest
{
protected:
	SweepOfTheGravenwoodPluginTest()
		: MissionPluginTest(GRAVENWOOD_FIXTURE, GRAVENWOOD_PLUGIN)
	{
	}

	// A fresh mission past the opening and its resume step, with an empty trace.
	void StartMission()
	{
		// The time steps match the timers: Setup arms timer 0 at 0.1 s, which plays the opening,
		// and the opening arms timer 4 at 1.1 s, which ends it. Tests that start here can rely on
		// the chiefs and rangers having their fixed ids and on the ten-unit dwarf party not
		// existing yet.
		StartHost();
		host->Setup();
		host->Advance(0.1f);
		host->Advance(1.1f);
		host->Trace().Clear();
	}
	// Clans surrendered by event 22, in this order; their timers left pending.
	void SurrenderByDenFall(std::initializer_list<uint32_t> players, Clans& clans)
	{
		// The order matters, because the spoken line depends on the running count and the
		// chief-type timers on which clan came first. The caller's Clans is left matching the
		// mission's state.
		for (uint32_t player : players)
		{
			ASSERT_TRUE(host->FireArmed(22, player));
			// Building the expected trace also advances the model, so Surrendered must run exactly
			// once for each surrender fired.
			ExpectExact(TakeCalls(), Surrendered(player, clans));
		}
	}

	// Pieces of expected traces.
	Lines LookUpWaypoints() const { return WaypointOutLookUps(Waypoints); }
	// The ampersand marks an out-parameter, written with the value the host stored there.
	std::string LookUp(const char* name) const { return "GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"; }
	// A camera boundary's id, as the trace writes it.
	std::string Boundary(const char* name) const
	{
		// Stays None if the name is unknown. EXPECT is used because gtest's ASSERT macros return
		// without a value and so cannot stand in a function that returns a string.
		uint32_t id = ScriptWorld::None;
		EXPECT_TRUE(host->World().LookUp(ScriptNameSpace::CameraBoundary, name, id)) << name;
		return Str(id);
	}
	Lines Boundaries() const
	{
		return {"GetCameraBoundaryID(\"PRE_TROLL\", &" + Boundary("PRE_TROLL") + ")", "GetCameraBoundaryID(\"POST_TROLL\", &" + Boundary("POST_TROLL") + ")"};
	}
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(1)", "DialogueLoadActor(36)",
			"DialogueLoadActor(22)"};
	}
	// Of these switches, just building type 8 and techniques 54, 63 and 65 depend on the phase.
	// They start off, and the surrender by half health turns them on; the rest come out the same
	// either way.
	static Lines Switches(bool secondPhase)
	{
		Lines lines;
		for (int type : {25, 34, 32, 1, 36, 30, 35, 15, 12, 14, 16, 11})
			lines.push_back("UnitSetTypeEnabled(" + std::to_string(type) + ", false)");
		lines.push_back("UnitSetTypeEnabled(38, true)");
		const std::string on = secondPhase ? "true" : "false";
		Add(lines, {"EnableBuildingTypeEvil(8, " + on + ")", "EnableTechnique(54, " + on + ")", "EnableTechnique(63, " + on + ")", "EnableTechnique(65, " + on + ")"});
		for (int technique : {35, 38, 47, 50, 58, 57, 59, 19, 66, 43, 60, 61, 62})
			lines.push_back("EnableTechnique(" + std::to_string(technique) + ", false)");
		return lines;
	}
	// The start of a computer player's base: resources, building limits, untrained units and an AI
	// profile, with fighting and expansion off. Fighting comes on later through timer 5 for player
	// 1 and timer 6 for player 2.
	static Lines EnemyBase(int player, int tech, std::vector<int> limited, std::vector<int> untrained, int difficulty,
		const char* alphas)
	{
		const std::string p = std::to_string(player);
		Lines lines = {"SetPlayerTechLevel(" + p + ", " + std::to_string(tech) + ")", "ResourceSetFood(" + p + ", 500)",
			"ResourceSetOre(" + p + ", 250)"};
		for (int building : limited)
			lines.push_back("LimitAIBuildings(" + p + ", " + std::to_string(building) + ", 0)");
		for (int unit : untrained)
			lines.push_back("EnableAIUnitTraining(" + p + ", " + std::to_string(unit) + ", false)");
		Add(lines, {"EnableAIFighting(" + p + ", false)", "EnableAIExpansion(" + p + ", false)", "AIUseCustomProfile(" + p + ")", "AIProfileSetDifficulty(" + p + ", " + std::to_string(difficulty) + ")"});
		// The four comma-separated values of alphas are dealt out in this order. "0.9,0.8,0.9,0.4"
		// gives Aggressiveness 0.9, Tactics 0.8, Scouting 0.9 and Harassment 0.4. They stay text
		// so that they match the trace's spelling of a number.
		const char* setters[] = {"Aggressiveness", "Tactics", "Scouting", "Harassment"};
		std::string rest = alphas;
		for (const char* setter : setters)
		{
			const size_t comma = rest.find(',');
			lines.push_back(std::string("AIProfileSet") + setter + "Alpha(" + p + ", " + rest.substr(0, comma) + ")");
			// After the last value find returns npos, and npos + 1 wraps to 0, which would keep
			// the old text instead of emptying it.
			rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
		}
		Add(lines, {"AIProfileSetUsesBattleGear(" + p + ", true)", "AIProfileSetUsesHeroes(" + p + ", false)"});
		return lines;
	}
	// The seconds are passed as text because the trace writes "0.1", while std::to_string would
	// give 0.100000.
	static std::string Timer(uint32_t timer, const char* seconds)
	{
		return "RegisterCountdownGameTimer(" + std::to_string(timer) + ", " + seconds + ")";
	}
	// The ms argument is what the mission passes in; the 2000 after the arrow is the length the
	// host returns, and it stays 2000 even for lines asked for with 1000.
	static std::string Spoken(uint32_t actor, uint32_t line, bool waited = false, uint32_t ms = 2000)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) + ", " + (waited ? "true" : "false") +
			", " + std::to_string(ms) + ", -1, -1, -1, true) -> 2000";
	}
	// A 2000 ms line with its gestures at the half.
	static Lines Gestured(uint32_t actor, uint32_t line, std::vector<std::pair<std::string, int>> gestures)
	{
		// The line is started without waiting, so the mission has to sit out its 2000 ms itself:
		// 1.0 s, then the gestures, then the other 1.0 s. With several gestures they share the one
		// halfway point and follow in list order.
		Lines lines = {Spoken(actor, line), "WaitSystemTime(1.0)"};
		for (const auto& [unit, animation] : gestures)
			lines.push_back("UnitPlayAnimationOnce(" + unit + ", " + std::to_string(animation) + ", 0)");
		lines.push_back("WaitSystemTime(1.0)");
		return lines;
	}
	// The background fades in over 500 ms and the unit over 1000 ms, with the actor set between
	// the two, before the unit's portrait becomes visible. The side is Left or Right and becomes
	// part of the call's name.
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
	static std::string PrepareSound()
	{
		// The first four arguments are out-parameters for the current sound levels. The host
		// answers 1.0 for each; the mission keeps them, hands them back in CinematicRestoreSound
		// at timer 4, and writes them to the save as CinematicSoundLevels.
		return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)";
	}
	static Lines Music13() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(13)", "MusicStartMusic()"}; }
	static std::string Chief(uint32_t clan) { return Str(FirstChiefId + clan); }
	static std::string Ranger(uint32_t n) { return Str(FirstRangerId + n); }

	// Clan player surrenders after a 2000 ms line; the model follows.
	Lines Surrendered(uint32_t player, Clans& clans) const
	{
		const uint32_t clan = player - 3;
		Lines lines = {Spoken(36, SurrenderLines[clans.won]), Timer(12 + clan, "3.0"), "UnitHide(" + Chief(clan) + ", false, false)",
			"ConvertPlayer(" + std::to_string(player) + ", 0)"};
		// Must come after the line was picked with the old count, and before the type counts,
		// since the converted clan's chief is already included in them.
		++clans.won;
		clans.surrendered[clan] = true;
		// The first clan's chief is of type 28, the others' of type 29.
		if (!clans.hinted28)
		{
			// A count of zero still leaves its query in the trace and the flag open, so the
			// question is asked again at the next surrender. In the order 4, 5, 3 it is asked
			// three times and timer 15 is armed at the third.
			const uint32_t count = clans.surrendered[0] ? 1 : 0;
			lines.push_back("UnitGetNumUnitsOfType(28, 0, &" + std::to_string(count) + ")");
			if (count > 0)
			{
				clans.hinted28 = true;
				lines.push_back(Timer(15, "3.1"));
			}
		}
		if (!clans.hinted29)
		{
			// Never reaches 2 here: the first of these two clans gives 1 and sets the flag, which
			// ends the asking.
			const uint32_t count = (clans.surrendered[1] ? 1 : 0) + (clans.surrendered[2] ? 1 : 0);
			lines.push_back("UnitGetNumUnitsOfType(29, 0, &" + std::to_string(count) + ")");
			if (count > 0)
			{
				clans.hinted29 = true;
				// At 3.1 s against the clan timer's 3.0 s, the objective for the chief's type is
				// marked just after the one for the clan.
				lines.push_back(Timer(16, "3.1"));
			}
		}
		return lines;
	}
	// The third surrender by half health: the den's owner asked, then the wider boundary and the
	// second phase.
	Lines SurrenderedAtHalfHealth(const char* den, uint32_t player, Clans& clans) const
	{
		// Event 17 carries a building and not a player, so the owner has to be asked before the
		// mission knows which clan gives in. The ids in the two events differ for that reason.
		Lines lines = {"BuildingGetPlayerID(" + Id(den) + ") -> " + std::to_string(player)};
		Add(lines, Surrendered(player, clans));
		// The timers are listed in the order they are armed, which is not the order they run out:
		// 1 at 5 s (new objectives), 3 at 7 s (a spoken line), 2 at 10 s (the dwarf party), 5 at
		// 30 s and 6 at 140 s (the two bases start to fight).
		Add(lines, {"SetActiveCameraBoundary(" + Boundary("POST_TROLL") + ")", "EnableBuildingTypeEvil(8, true)", "EnableTechnique(54, true)", "EnableTechnique(63, true)", "EnableTechnique(65, true)", Timer(1, "5.0"), Timer(2, "10.0"), Timer(5, "30.0"), Timer(6, "140.0"), Timer(3, "7.0")});
		return lines;
	}
	static Lines Victory()
	{
		// The closing line is waited for, unlike the surrender lines, so the cinematic does not
		// end while it is being spoken. The music change comes before the cinematic begins.
		return {"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound(), "MusicAddToPlaylist(81)", "MusicSetPlaylistNext()",
			"MusicStartMusic()", "CameraEnable()", "CinematicBegin(1.0, true)", "UnitCelebrateVictoryAll(0)",
			Spoken(22, 1080, true), "WaitGameTime(1.5)", "CinematicEnd(1.0)", "CinematicEndGame(true)"};
	}
	static Lines Defeat(uint32_t line)
	{
		// Saving is switched off for the whole defeat and back on after EndGame. The line is 1010
		// when fewer than three clans were won and 1020 afterwards.
		return {"EnableSaveLoad(false)", "WaitGameTime(1.0)", Spoken(22, line, true, 1000), "EndGame(false)",
			"EnableSaveLoad(true)"};
	}
	Lines RangerBack(uint32_t n) const
	{
		// Rangers count from 0 and trap waypoints from 1, so ranger 2 (id 1005) goes back to
		// WP_RANGER_TRAP_3. The last call arms that trap again, which lets it spring more than
		// once.
		const std::string trap = Id("WP_RANGER_TRAP_" + std::to_string(n + 1));
		return {"UnitIsUnitAlive(" + Ranger(n) + ") -> true", "UnitMoveWaypoint(" + Ranger(n) + ", " + trap + ", true, false, false, false)",
			"UnitBattleGearActivate(" + Ranger(n) + ", 14, true)", "UnitStandGround(" + Ranger(n) + ", true, true)",
			"RegisterPlayerNearWaypoint(0, " + trap + ", 7)"};
	}

	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, LookUpWaypoints());
		for (const char* name : Placed)
			lines.push_back(LookUp(name));
		Add(lines, Boundaries());
		Add(lines, Actors());
		Add(lines, Switches(false));
		// Each clan is watched in two ways: the loss of its buildings arrives as event 22 with the
		// player, its den under 50 percent health as event 17 with the den. Either one can bring
		// the surrender, but the second acts just when two clans are already won.
		for (int clan = 0; clan < 3; ++clan)
			Add(lines, {"RegisterAllBuildingsDead(" + std::to_string(3 + clan) + ")", "RegisterBuildingHealthBelowPercentage(" + Id(Dens[clan]) + ", 50.0)"});
		Add(lines, {"RegisterAllBuildingsDead(2)", "RegisterAllBuildingsDead(1)", "RegisterEverythingDead(0)"});
		// The four traps are armed before the Urseling camp. The trap ranger test depends on this,
		// because FireArmed on event 28 takes the pending waypoints in the order they were armed.
		for (int n = 1; n <= 4; ++n)
			lines.push_back("RegisterPlayerNearWaypoint(0, " + Id("WP_RANGER_TRAP_" + std::to_string(n)) + ", 7)");
		Add(lines, {"RegisterPlayerNearWaypoint(0, " + Id("WP_URSELING_CAMP") + ", 10)", "RegisterTechniqueLearned(0, 65)", "RegisterTechniqueLearned(0, 68)", "SetActiveCameraBoundary(" + Boundary("PRE_TROLL") + ")", "SetPlayerTechLevel(0, 4)", "ResourceSetFood(0, 350)", "ResourceSetOre(0, 350)"});
		const std::pair<const char*, const char*> resources[] = {
			{"PLAYER_SMELTER", "4250.0"},
			{"PLAYER_SLAUGHTERHOUSE", "3500.0"},
			{"HUMAN_FOUNDRY", "4500.0"},
			{"HUMAN_MILL", "5000.0"},
			{"DWARF_FOUNDRY", "4000.0"},
			{"DWARF_MILL", "4400.0"},
		};
		for (const auto& [building, amount] : resources)
			lines.push_back("BuildingSetContainedResource(" + Id(building) + ", " + amount + ")");
		// Player 6 is the Urseling camp. Its fighting stays off until the player comes near, when
		// event 28 turns it on and starts the watch for its destruction.
		Add(lines, {"EnableAIFreeUnitDefense(3, false)", "EnableAIFreeUnitDefense(4, false)", "EnableAIFreeUnitDefense(5, false)", "EnableAIFighting(6, false)", "EnableAIFreeUnitDefense(6, false)", "EnableAIBattleGearUsage(6, false)"});
		Add(lines, EnemyBase(1, 2, {22, 17, 19}, {37, 38}, 0, "0.9,0.8,0.9,0.4"));
		Add(lines, EnemyBase(2, 3, {16, 19, 34, 17}, {37, 39}, 1, "0.2,0.7,0.5,0.2"));
		Add(lines,
			{
				"EnableSky()",
				"SetSkyTexture(2498, 2499)",
				"SetGameConsoleEvil()",
				"SetMissionType(15)",
				"SetCampaignTypeEvil()",
				Timer(0, "0.1"),
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"EnableShroud(true)",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(3, 1129)",
				"PlayerSetName(1, 1130)",
				"PlayerSetName(2, 1131)",
				"PlayerOmitPlayerFromScoreReport(6)",
				"PlayerContributeScoreToAnotherPlayer(4, 3)",
				"PlayerContributeScoreToAnotherPlayer(5, 3)",
			});
		return lines;
	}

	Lines ExpectedOpeningCinematic() const
	{
		// Every gesture and camera move is spelled out in order, since ExpectExact compares the
		// whole trace. Actors 1 and 36 have separate line numbers, so 1000 occurs for both without
		// being the same line.
		const std::string v1 = Id("VORRHUN_1"), v2 = Id("VORRHUN_2"), v3 = Id("VORRHUN_3"), v4 = Id("VORRHUN_4");
		Lines lines = {PrepareSound(), "MusicClearPlaylist()", "MusicAddToPlaylist(82)", "MusicAddToPlaylist(13)",
			"MusicStartMusic()", "CameraEnable()", "CameraMoveToCamWaypoint(\"CINE_START\", 0.0, true, true)",
			"CinematicBegin(1.0, true)", "CameraFollowPath(\"CINE_INTRO_ULTIMATUM\")"};
		Add(lines, PortraitIn("Left", 1, v2));
		Add(lines, Gestured(1, 1000, {{v2, 95}}));
		lines.push_back("CameraFollowPath(\"CINE_VORRHUN_PAN_RIGHT\")");
		Add(lines, Gestured(1, 1010, {{v2, 99}, {v1, 23}}));
		lines.push_back("CameraFollowPath(\"CINE_VORRHUN_PAN_LEFT\")");
		Add(lines, Gestured(1, 1020, {{v2, 7}, {v3, 6}}));
		Add(lines, Gestured(1, 1030, {{v2, 22}, {v4, 66}}));
		lines.push_back("CameraMoveToCamWaypoint(\"CINE_FIXED_TROLL_QUESTION\", 1.0, true, true)");
		Add(lines, PortraitIn("Right", 36, Chief(0)));
		const int chiefGestures[] = {6, 66, 7};
		for (int i = 0; i < 3; ++i)
			Add(lines, Gestured(36, 1000 + 10 * uint32_t(i), {{Chief(0), chiefGestures[i]}, {Chief(1), chiefGestures[i]}, {Chief(2), chiefGestures[i]}}));
		lines.push_back("CameraFollowPath(\"CINE_INTRO_TROLL_SWEEP\")");
		for (uint32_t clan = 0; clan < 3; ++clan)
			lines.push_back("UnitMoveToBuilding(" + Chief(clan) + ", " + Id(Dens[clan]) + ", true, false, true)");
		Add(lines, {"CameraMoveToCamWaypoint(\"CINE_FIXED_VORRHUN_ORDERS\", 2.0, true, true)", "UnitMoveWaypoint(" + v2 + ", " + Id("WP_TROLL_CHIEF_1") + ", true, false, false, true)", "SoundPlaySpeechFXEvent(3, 33, true, -1.0)"});
		Add(lines, Gestured(1, 1040, {{v2, 95}}));
		lines.push_back("CameraMoveToCamWaypoint(\"CINE_FIXED_VORRHUN_ORDERS_2\", 0.0, true, true)");
		Add(lines, Gestured(1, 1050, {{v2, 99}}));
		Add(lines, Gestured(1, 1060, {{v2, 23}}));
		Add(lines, PortraitOut("Left"));
		Add(lines, PortraitOut("Right"));
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	Lines ExpectedOpening() const
	{
		const std::string v2 = Id("VORRHUN_2");
		Lines lines = {"@Event(0, 0, 0)", "CinematicFadeOutBeforeCinematic(1.0)"};
		// Neutrality is set in both directions for players 3 to 5 before their chiefs are created
		// near the wraiths, and lifted in both directions once the cinematic is over.
		for (int clan = 3; clan <= 5; ++clan)
			Add(lines, {"SetPlayerNeutralOn(" + std::to_string(clan) + ", 0)", "SetPlayerNeutralOn(0, " + std::to_string(clan) + ")"});
		for (uint32_t clan = 0; clan < 3; ++clan)
		{
			// Creation order fixes the ids 1000 to 1002. The first clan's chief is the one of type
			// 28, which the type counts in Surrendered rely on.
			Add(lines, {"UnitCreate(" + std::string(clan == 0 ? "28" : "29") + ", " + std::to_string(3 + clan) + ", &" + Chief(clan) + ", " + Id(Waypoints[clan]) + ", true)", "UnitFaceUnit(" + Chief(clan) + ", " + v2 + ", true)"});
		}
		Add(lines, ExpectedOpeningCinematic());
		for (const char* wraith : Wraiths)
			lines.push_back("UnitStandGround(" + Id(wraith) + ", false, false)");
		// The chiefs walk to their hills and are watched for idleness; when one arrives, event 10
		// turns and hides it. A surrender later brings the hidden chief back with UnitHide false.
		for (uint32_t clan = 0; clan < 3; ++clan)
			Add(lines, {"UnitSetWaypoint(" + Chief(clan) + ", " + Id("WP_TROLL_HILL_" + std::to_string(clan + 1)) + ", false)", "RegisterUnitIdle(" + Chief(clan) + ")"});
		for (int clan = 3; clan <= 5; ++clan)
			Add(lines, {"SetPlayerNeutralOff(" + std::to_string(clan) + ", 0)", "SetPlayerNeutralOff(0, " + std::to_string(clan) + ")"});
		Add(lines, {"GameCameraMoveToUnit(" + v2 + ")", "CinematicFadeInAfterCinematic(1.0)", "AddNewMainObjective(681, false)", "SetObjectiveDescriptionID(681, 682)"});
		// The ids are not in numeric order: 990, 1088 and 1087 belong to clans 0, 1 and 2, and
		// timers 12, 13 and 14 complete them in that same order.
		const std::pair<const char*, const char*> hills[] = {{"990", "WP_TROLL_HILL_1"}, {"1088", "WP_TROLL_HILL_2"}, {"1087", "WP_TROLL_HILL_3"}};
		for (const auto& [child, hill] : hills)
			Add(lines, {std::string("AddNewChildObjective(681, ") + child + ", false)", std::string("SetObjectiveType(") + child + ", 0)", std::string("SetObjectiveWaypoint(") + child + ", " + Id(hill) + ")"});
		Add(lines, {"AddNewChildObjective(681, 991, false)", "AddNewChildObjective(681, 992, false)", Timer(4, "1.1")});
		// The rangers come after the chiefs and so get 1003 to 1006. Their gear 14 is given but
		// activated with false here, and with true when they return to a trap.
		for (uint32_t n = 0; n < 4; ++n)
		{
			const std::string r = Ranger(n);
			Add(lines, {"UnitCreate(47, 1, &" + r + ", " + Id("WP_RANGER_TRAP_" + std::to_string(n + 1)) + ", true)", "UnitBattleGearGiveBattleGear(" + r + ", 14)", "UnitBattleGearActivate(" + r + ", 14, false)", "UnitStandGround(" + r + ", true, true)"});
		}
		for (const char* guard : Guards)
			lines.push_back("UnitGuardBuilding(" + Id(guard) + ", " + Id("NATURES_HAVEN") + ", true, false)");
		return lines;
	}

	Lines ExpectedLoad(bool secondPhase) const
	{
		// Apart from timer 11 there are no Register calls. The watches armed before the save are
		// still there after a restore, which the save test shows by firing a den's event with
		// FireArmed. Timer 11 starts the music again after 0.1 s.
		Lines load = {"@Load"};
		Add(load, LookUpWaypoints());
		Add(load, Actors());
		Add(load, Switches(secondPhase));
		Add(load, Boundaries());
		Add(load, {"SetGameConsoleEvil()", "SetMissionType(15)", "SetCampaignTypeEvil()", Timer(11, "0.1")});
		return load;
	}
};

TEST_F(SweepOfTheGravenwoodPluginTest, SetupLooksUpEveryNameAndArmsTheClansTriggers)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// Just short of timer 0's 0.1 s, so nothing may happen yet.
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(SweepOfTheGravenwoodPluginTest, OpeningPlaysTheUltimatumThenHighlightsTheClanObjective)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());

	// Timer 4, armed by the opening at 1.1 s, finishes the start. The sound levels it restores are
	// those PrepareSound read.
	host->Advance(1.1f);
	Lines resume = {"@Event(0, 4, 0)", "SetCurrentHighlightedObjective(681)", "PopObjectivesScreen()",
		"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music13());
	ExpectExact(Take(), resume);
}

TEST_F(SweepOfTheGravenwoodPluginTest, EachTimerStep)
{
	struct Case
	{
		uint32_t timer;
		Lines calls;
		// Makes the host answer 0 to the unit count, so that timer 3 takes its other branch: actor
		// 22 speaks instead of a wraith.
		bool noWraiths = false;
	};
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music13());
	// The party takes id 1007, then five units of type 8 (1008 to 1012) and five of type 9 (1013
	// to 1017). Each is added right after it is created, and the party is sent off once, when it
	// is full.
	Lines dwarves = {"CreateAssaultWarParty(2, &" + Str(NextId) + ")"};
	for (uint32_t i = 0; i < 10; ++i)
	{
		const std::string unit = Str(NextId + 1 + i);
		Add(dwarves, {"UnitCreate(" + std::string(i < 5 ? "8" : "9") + ", 2, &" + unit + ", " + Id("WP_DWARVEN_WARPARTY") + ", true)", "AddUnitToWarParty(2, " + Str(NextId) + ", " + unit + ")"});
	}
	dwarves.push_back("DeployWarPartyToWayPoint(2, " + Str(NextId) + ", " + Id("WP_DWARVEN_WARPARTY_DEST") + ")");
	const Case cases[] = {
		{1, {"AddNewMainObjective(993, false)", "SetObjectiveDescriptionID(993, 994)", "AddNewChildObjective(993, 995, false)", "SetObjectiveWaypoint(995, " + Id("WP_RIDER_PATROL") + ")", "AddNewChildObjective(993, 996, false)", "SetObjectiveWaypoint(996, " + Id("WP_DWARVEN_WARPARTY") + ")", "SetCurrentHighlightedObjective(993)", "PopObjectivesScreen()", Timer(10, "3.0")}},
		{2, dwarves},
		{3, {"UnitGetNumUnitsOfType(33, 0, &4)", Spoken(1, 1070, false, 1000)}},
		{3, {"UnitGetNumUnitsOfType(33, 0, &0)", Spoken(22, 1000, false, 1000)}, true},
		{4, resume},
		{5, {"EnableAIFighting(1, true)"}},
		{6, {"EnableAIFighting(2, true)"}},
		{7, {"EnableAITraining(2, true)", "EnableAITraining(1, true)"}},
		{8, {"AddNewUnitHint(28)"}},
		{9, {"AddNewUnitHint(29)"}},
		{10, {"AddHintText(680)"}},
		{11, Music13()},
		{12, {"MarkObjectiveAsComplete(990)"}},
		{13, {"MarkObjectiveAsComplete(1088)"}},
		{14, {"MarkObjectiveAsComplete(1087)"}},
		{15, {"MarkObjectiveAsComplete(991)", Timer(8, "15.0")}},
		{16, {"MarkObjectiveAsComplete(992)", Timer(9, "15.0")}},
		{17, {}},
	};
	for (const Case& c : cases)
	{
		// A fresh mission for each case keeps created ids starting at 1007 and stops one timer's
		// effects from showing in the next. FireRaw delivers timers that nothing has armed, such
		// as the unhandled 17.
		SCOPED_TRACE(c.timer);
		StartMission();
		if (c.noWraiths)
			host->Respond("UnitGetNumUnitsOfType", {0});
		host->FireRaw(0, c.timer, 0);
		ExpectExact(TakeCalls(), c.calls);
	}
	// No dwarf party to be had: nothing made or sent.
	StartMission();
	// The failed creation appears as -1 in the trace, and the mission must stop there rather than
	// create units for a party that does not exist.
	host->Respond("CreateAssaultWarParty", {double(ScriptWorld::None)});
	host->FireRaw(0, 2, 0);
	ExpectExact(TakeCalls(), {"CreateAssaultWarParty(2, &-1)"});
}

TEST_F(SweepOfTheGravenwoodPluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
		const char* name;
		std::vector<uint32_t> before; // clans surrendered first by event 22, in order
		int code;
		std::string p1, p2; // names resolved through the fixture, or numbers
		// A function and not a finished list, because a surrender's trace depends on the clans won
		// before it; it is called after the earlier surrenders have been put into the model.
		std::function<Lines(Clans&)> calls;
		// Runs after the trace is cleared and just before the event. A step that makes calls of
		// its own has to clear the trace again, as the repeated camp row does.
		std::function<void(ScriptHost&)> prepare = nullptr;
	};
	auto none = [](Clans&)
	{ return Lines{}; };
	// Rows come in pairs or more around a condition: a den at half health with none, one and two
	// clans won, a ranger alive and dead, the camp once and twice. An empty list means the mission
	// must make no call at all, not even a query.
	const Case cases[] = {
		{"10 a trap ranger alive", {}, 10, Ranger(2), "0", [&](Clans&)
			{ return RangerBack(2); }},
		{"10 a trap ranger dead", {}, 10, Ranger(0), "0", [&](Clans&)
			{ return Lines{"UnitIsUnitAlive(" + Ranger(0) + ") -> false"}; },
			[](ScriptHost& host)
			{ host.World().Kill(FirstRangerId); }},
		{"10 a troll chief", {}, 10, Chief(1), "0", [&](Clans&)
			{ return Lines{"UnitFaceWaypoint(" + Chief(1) + ", " + Id("WP_TROLL_CHIEF_1") + ", false)", "UnitHide(" + Chief(1) + ", true, true)"}; }},
		{"10 another unit", {}, 10, "VORRHUN_1", "0", none},
		{"17 the last den at two surrenders", {3, 4}, 17, "TROLL_3_DEN_1", "0", [&](Clans& clans)
			{ return SurrenderedAtHalfHealth("TROLL_3_DEN_1", 5, clans); }},
		{"17 a den at one surrender", {3}, 17, "TROLL_2_DEN_1", "0", none},
		{"17 a den at none", {}, 17, "TROLL_1_DEN_1", "0", none},
		{"17 a building of player 1 at two", {3, 4}, 17, "HUMAN_MILL", "0", [&](Clans&)
			{ return Lines{"BuildingGetPlayerID(" + Id("HUMAN_MILL") + ") -> 1"}; }},
		{"17 a building of player 7 at two", {3, 4}, 17, "TROLL_3_DEN_1", "0", [&](Clans&)
			{ return Lines{"BuildingGetPlayerID(" + Id("TROLL_3_DEN_1") + ") -> 7"}; },
			[](ScriptHost& host)
			{ host.Respond("BuildingGetPlayerID", {7}); }},
		{"22 the first clan", {}, 22, "4", "0", [&](Clans& clans)
			{ return Surrendered(4, clans); }},
		{"22 the third clan: no wider boundary", {5, 3}, 22, "4", "0", [&](Clans& clans)
			{ return Surrendered(4, clans); }},
		{"22 a clan after three", {3, 4, 5}, 22, "3", "0", none},
		{"22 the dwarf base", {}, 22, "2", "0", [](Clans&)
			{ return Lines{"MarkObjectiveAsComplete(996)"}; }},
		{"22 the human base", {}, 22, "1", "0", [](Clans&)
			{ return Lines{"MarkObjectiveAsComplete(995)"}; }},
		{"22 another player", {}, 22, "6", "0", none},
		{"24 the camp", {}, 24, "6", "0", [](Clans&)
			{ return Lines{"MarkObjectiveAsComplete(683)", "ResourceAddPower(0, 2)"}; }},
		{"24 the camp again: no second power", {}, 24, "6", "0", none,
			[](ScriptHost& host)
			{
				host.FireRaw(24, 6, 0);
				host.Trace().Clear();
			}},
		{"24 player 0 before three surrenders", {3, 4}, 24, "0", "0", [](Clans&)
			{ return Defeat(1010); }},
		{"24 player 0 after three", {3, 4, 5}, 24, "0", "0", [](Clans&)
			{ return Defeat(1020); }},
		{"24 another player", {}, 24, "3", "0", none},
		{"28 the Urseling camp", {}, 28, "0", "WP_URSELING_CAMP", [](Clans&)
			{ return Lines{"RegisterEverythingDead(6)", "EnableAIFighting(6, true)", "AddNewMainObjective(683, true)"}; }},
		{"28 the third trap", {}, 28, "0", "WP_RANGER_TRAP_3", [&](Clans&)
			{ return Lines{"UnitAttackPlayerUnit(" + Ranger(2) + ", 0, false)", "RegisterUnitIdle(" + Ranger(2) + ")"}; }},
		{"28 another waypoint", {}, 28, "0", "WP_RANGER_TRIGGER_1", none},
		{"50 technique 65", {}, 50, "65", "0", [](Clans&)
			{ return Lines{"AddNewUpgradeHint(65)"}; }},
		{"50 technique 68", {}, 50, "68", "0", [](Clans&)
			{ return Lines{"AddNewUpgradeHint(68)"}; }},
		{"50 another technique", {}, 50, "66", "0", none},
		{"5 a code the mission does not handle", {}, 5, "0", "0", none},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		Clans clans;
		for (uint32_t player : c.before)
		{
			host->FireRaw(22, player, 0);
			Surrendered(player, clans); // the model follows
		}
		host->Trace().Clear();
		if (c.prepare)
			c.prepare(*host);
		auto number = [this](const std::string& value)
		{
			// Num gives None for text that is no fixture name, and then the text is read as a
			// decimal number. That lets one column hold both "TROLL_3_DEN_1" and "65".
			const uint32_t id = Num(value);
			return id != ScriptWorld::None ? id : uint32_t(std::stoul(value));
		};
		host->FireRaw(c.code, number(c.p1), number(c.p2));
		ExpectExact(TakeCalls(), c.calls(clans));
		host->ClearResponses();
	}
}

TEST_F(SweepOfTheGravenwoodPluginTest, ClansSurrenderByTheirDensInAnyOrderAndOnlyTheHalfHealthPathWidens)
{
	// The orders put the first clan's chief first, last and in the middle, so the type 28 count is
	// asked once, three times and twice.
	const std::vector<uint32_t> orders[] = {{3, 4, 5}, {5, 4, 3}, {4, 3, 5}};
	for (const std::vector<uint32_t>& order : orders)
	{
		SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
		StartMission();
		Clans clans;
		for (uint32_t player : order)
		{
			ASSERT_TRUE(host->FireArmed(22, player));
			ExpectExact(TakeCalls(), Surrendered(player, clans));
		}
		// Three by the dens: no wider boundary, no second phase.
		for (const ScriptRegistration& pending : host->Triggers().Pending())
			EXPECT_FALSE(pending.code == 0 && pending.p1 >= 1 && pending.p1 <= 6) << pending.armedBy;
		// Each clan's objective 1 s after its line, each chief type's 0.1 s later.
		host->Advance(3.1f);
		// No time passes between the three surrenders, so their timers at 3.0 and 3.1 s have all
		// run out by now, while the unit hints 15 s later have not. Each objective must be marked
		// exactly once, however many clans share a chief type.
		const Lines calls = TakeCalls();
		for (const char* objective : {"990", "1088", "1087", "991", "992"})
		{
			const std::string line = std::string("MarkObjectiveAsComplete(") + objective + ")";
			EXPECT_EQ(std::count(calls.begin(), calls.end(), line), 1) << line;
		}
		// The dens' half-health watches act no more.
		for (const char* den : Dens)
		{
			// With three clans won the event is dropped before the owner is asked, so the trace
			// stays empty.
			host->FireRaw(17, Num(den), 0);
			ExpectExact(TakeCalls(), {});
		}
	}

	// Two by the dens, the last by half health: the second phase follows it.
	StartMission();
	Clans clans;
	SurrenderByDenFall({4, 5}, clans);
	ASSERT_TRUE(host->FireArmed(17, Num("TROLL_1_DEN_1")));
	ExpectExact(TakeCalls(), SurrenderedAtHalfHealth("TROLL_1_DEN_1", 3, clans));
	// Ten seconds cover timers 1, 3 and 2, which run out at 5, 7 and 10 s. The party still gets
	// the first free id, since surrenders create nothing.
	host->Advance(10.0f);
	ExpectInOrder(TakeCalls(), {"AddNewMainObjective(993, false)", "DialoguePlayLine(1, 1070, false, 1000, -1, -1, -1, true) -> 2000", "CreateAssaultWarParty(2, &" + Str(NextId) + ")"});
	// Its den falling afterwards is no fourth surrender.
	ASSERT_TRUE(host->FireArmed(22, 3));
	ExpectExact(TakeCalls(), {});
}

TEST_F(SweepOfTheGravenwoodPluginTest, VictoryIsTestedAfterEachBaseAndNeedsThreeClans)
{
	// Both bases down before the third surrender win nothing; the third clan's event then does.
	StartMission();
	// Here the third surrender comes last, and by its den's fall, so the victory check must also
	// run after a clan's event 22.
	Clans clans;
	SurrenderByDenFall({3, 4}, clans);
	ASSERT_TRUE(host->FireArmed(22, 1));
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(995)"});
	ASSERT_TRUE(host->FireArmed(22, 2));
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(996)"});
	ASSERT_TRUE(host->FireArmed(22, 5));
	Lines third = Surrendered(5, clans);
	Add(third, Victory());
	ExpectExact(TakeCalls(), third);

	// Three clans first (the last by half health), then each base: the second wins.
	for (uint32_t lastBase : {1u, 2u})
	{
		SCOPED_TRACE(lastBase);
		StartMission();
		Clans won;
		SurrenderByDenFall({3, 5}, won);
		ASSERT_TRUE(host->FireArmed(17, Num("TROLL_2_DEN_1")));
		host->Trace().Clear();
		// Swaps 1 and 2, so both orders of losing the bases are played.
		const uint32_t firstBase = 3 - lastBase;
		ASSERT_TRUE(host->FireArmed(22, firstBase));
		ExpectExact(TakeCalls(), {firstBase == 1 ? "MarkObjectiveAsComplete(995)" : "MarkObjectiveAsComplete(996)"});
		ASSERT_TRUE(host->FireArmed(22, lastBase));
		Lines last = {lastBase == 1 ? "MarkObjectiveAsComplete(995)" : "MarkObjectiveAsComplete(996)"};
		Add(last, Victory());
		ExpectExact(TakeCalls(), last);
	}
}

TEST_F(SweepOfTheGravenwoodPluginTest, TrapRangersGoBackToTheirTrapsOnlyWhileAlive)
{
	StartMission();
	for (uint32_t n = 0; n < 4; ++n)
	{
		SCOPED_TRACE(n);
		ASSERT_TRUE(host->FireArmed(28, 0));
		ExpectExact(TakeCalls(), {"UnitAttackPlayerUnit(" + Ranger(n) + ", 0, false)", "RegisterUnitIdle(" + Ranger(n) + ")"});
		// Killed after its trap sprang and before it goes idle, so the idle event finds it dead
		// and neither moves it nor arms its trap again.
		if (n == 1)
			host->World().Kill(FirstRangerId + n);
		ASSERT_TRUE(host->FireArmed(10, FirstRangerId + n));
		if (n == 1)
			ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + Ranger(n) + ") -> false"});
		else
			ExpectExact(TakeCalls(), RangerBack(n));
	}
	// A living ranger's trap is armed again and springs again; the dead one's is not.
	ASSERT_TRUE(host->FireArmed(28, 0));
	// During the loop, the traps that were armed again queued up behind the camp. The pending
	// order is now camp, trap 1, trap 3, trap 4, so the camp answers first.
	ExpectExact(TakeCalls(), {"RegisterEverythingDead(6)", "EnableAIFighting(6, true)", "AddNewMainObjective(683, true)"});
	ASSERT_TRUE(host->FireArmed(28, 0));
	ExpectExact(TakeCalls(), {"UnitAttackPlayerUnit(" + Ranger(0) + ", 0, false)", "RegisterUnitIdle(" + Ranger(0) + ")"});
	size_t traps = 0;
	for (const ScriptRegistration& pending : host->Triggers().Pending())
		traps += pending.code == 28 ? 1 : 0;
	// Traps 3 and 4 are left. The camp and trap 1 have just been used up, and trap 1 waits for its
	// ranger to go idle.
	EXPECT_EQ(traps, 2u);
}

TEST_F(SweepOfTheGravenwoodPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	// The -1 is the status Setup stored with SetScriptStatus.
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Two clans won over, the camp cleared and the dwarf base down.
void DriveIntoPlay(ScriptHost& host)
{
	// Clan 1 first and clan 0 second, which sets both chief-type flags. Tests that go on from here
	// with a Clans model must repeat this order.
	ASSERT_TRUE(host.FireArmed(22, 4));
	ASSERT_TRUE(host.FireArmed(22, 3));
	// Fired raw, because the camp's destruction is not watched until the player has come near it.
	host.FireRaw(24, 6, 0);
	ASSERT_TRUE(host.FireArmed(22, 2));
	host.Trace().Clear();
}

TEST_F(SweepOfTheGravenwoodPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), 185u);

	Decoded fields;
	// The block is read back through the field table instead of the plug-in's own Load, so a
	// mistake that saving and loading share would still show.
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	const std::vector<uint32_t> chiefs = {FirstChiefId, FirstChiefId + 1, FirstChiefId + 2};
	const std::vector<uint32_t> dens = {Num(Dens[0]), Num(Dens[1]), Num(Dens[2])};
	const std::vector<uint32_t> lines = {1025, 1030, 1035};
	// Both copies of a state must hold the same values. The dwarf party is 0 because timer 2 never
	// ran, and of the rangers the block copy holds the first alone.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"Obj996Done", {1}},
		{"Obj995Done", {0}},
		{"CampCleared", {1}},
		{"WraithIds", {Num("VORRHUN_1"), Num("VORRHUN_2"), Num("VORRHUN_3"), Num("VORRHUN_4")}},
		{"BlockTrollChiefIds", chiefs},
		{"BlockTrollDenIds", dens},
		{"BlockClansWon", {2}},
		{"BlockSurrenderLines", lines},
		{"BlockChiefType28Hinted", {1}},
		{"BlockChiefType29Hinted", {1}},
		{"ZeroBytes", {0, 0}},
		{"BlockFirstTrapRangerId", {FirstRangerId}},
		{"TrollChiefIds", chiefs},
		{"TrollDenIds", dens},
		{"ClansWon", {2}},
		{"SurrenderLines", lines},
		{"ChiefType28Hinted", {1}},
		{"ChiefType29Hinted", {1}},
		{"TrapRangerIds", {FirstRangerId, FirstRangerId + 1, FirstRangerId + 2, FirstRangerId + 3}},
		{"DwarfParty", {0}},
		{"UrselUnitIds", {Num("URSEL_1"), Num("URSEL_2"), Num("URSEL_3"), Num("BEAR_1"), Num("BEAR_2"), Num("BEAR_3")}},
		{"HavenGuardSpare", {0}},
		{"NaturesHaven", {Num("NATURES_HAVEN")}},
		{"PendingObjective", {0xFFFFFFFFu}},
	};
	// The operator adds an empty vector for a name that was not decoded, so a missing field fails
	// as a mismatch.
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(SweepOfTheGravenwoodPluginTest, SaveFreshLoadSaveIsByteIdenticalAndTheClansGoOn)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	Lines restore = {"@Event(0, 11, 0)"};
	Add(restore, Music13());
	ExpectRestoredAlike(saved, ExpectedLoad(false), restore);

	// Two clans were won over: the last den at half health is the third surrender, and the
	// human base then wins.
	Clans clans;
	Surrendered(4, clans);
	Surrendered(3, clans);
	ASSERT_TRUE(host->FireArmed(17, Num("TROLL_3_DEN_1")));
	ExpectExact(TakeCalls(), SurrenderedAtHalfHealth("TROLL_3_DEN_1", 5, clans));
	// The dwarf base fell before the save, so this second base wins only if Obj996Done came back.
	ASSERT_TRUE(host->FireArmed(22, 1));
	Lines won = {"MarkObjectiveAsComplete(995)"};
	Add(won, Victory());
	ExpectExact(TakeCalls(), won);
}

TEST_F(SweepOfTheGravenwoodPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	// What a freshly loaded plug-in holds before Setup.
	std::vector<uint8_t> fresh;
	StartHost();
	// Gives the values a field must keep when a cut leaves it incomplete. The pairs below are a
	// row of SavedFields and a number of bytes into it: {5, 7} cuts WraithIds after 7 of its 16
	// bytes, {22, 20} cuts UrselUnitIds after 20 of its 24.
	ASSERT_TRUE(host->Save(fresh));
	// Cuts in the 64-byte block and among the second copies: a state read whole once keeps that
	// copy wherever the second is cut.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh, {{0, 0}, {1, 2}, {2, 0}, {4, 0}, {5, 7}, {6, 11}, {8, 2}, {10, 0}, {12, 1}, {13, 3}, {14, 5}, {16, 0}, {19, 0}, {20, 9}, {22, 20}, {25, 3}});
}

TEST_F(SweepOfTheGravenwoodPluginTest, AHandWrittenBlockLoadsIntoTheNamedFields)
{
	// The 64-byte block, little-endian: four wraiths, three chiefs, three dens, one clan won,
	// three lines, the two hint flags, the two zero bytes, the first trap ranger.
	const uint8_t block64[64] = {
		0x01, 0x02, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00, 0x04, 0x02, 0x00, 0x00, // 0x201..0x204
		0x11, 0x02, 0x00, 0x00, 0x12, 0x02, 0x00, 0x00, 0x13, 0x02, 0x00, 0x00, // chiefs 0x211..0x213
		0x21, 0x02, 0x00, 0x00, 0x22, 0x02, 0x00, 0x00, 0x23, 0x02, 0x00, 0x00, // dens 0x221..0x223
		0x01, 0x00, 0x00, 0x00, // one clan won
		0x01, 0x04, 0x00, 0x00, 0x02, 0x04, 0x00, 0x00, 0x03, 0x04, 0x00, 0x00, // lines 1025.. as 0x401..
		0x01, 0x00, // type 28 hinted, type 29 not
		0x00, 0x00, // the two zero bytes
		0x31, 0x02, 0x00, 0x00}; // first trap ranger 0x231
	// The values differ from those a real mission saves, so a field that was filled from the world
	// or left at its start value cannot pass for a loaded one.
	SavedBlockBytes bytes;
	bytes.U32(1);
	// Not the 1.0 the host gives, for the same reason.
	for (int i = 0; i < 4; ++i)
		bytes.U32(0x3F000000u); // 0.5f
	// Obj996Done, Obj995Done and CampCleared; setting just the middle one would show up a swap
	// with a neighbour.
	bytes.Byte(0).Byte(1).Byte(0);
	bytes.bytes.insert(bytes.bytes.end(), block64, block64 + 64);
	// The second copies: the chiefs and dens again, two clans won, the lines again, both hints,
	// four rangers; the dwarf party, the six guards, the spare, the haven, no objective pending.
	bytes.U32(0x211).U32(0x212).U32(0x213).U32(0x221).U32(0x222).U32(0x223).U32(2);
	// Both flags are set here, while the block has type 29 unset and one clan won against two in
	// the second copy. The disagreement shows which copy wins.
	bytes.U32(0x401).U32(0x402).U32(0x403).Byte(1).Byte(1);
	bytes.U32(0x231).U32(0x232).U32(0x233).U32(0x234).U32(0x241);
	for (uint32_t guard = 0x251; guard <= 0x256; ++guard)
		bytes.U32(guard);
	bytes.U32(0).U32(0x261).U32(0xFFFFFFFFu);
	ASSERT_EQ(bytes.bytes.size(), 185u);

	host->Setup();
	ScriptSavedGame saved;
	// Supplies the host's side of a saved game; its block is then replaced by the bytes written
	// above.
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_TRUE(host->RestoreGame(saved, bytes.bytes));
	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, again, fields));
	const Decoded expected = {
		{"WraithIds", {0x201, 0x202, 0x203, 0x204}},
		{"TrollChiefIds", {0x211, 0x212, 0x213}},
		{"TrollDenIds", {0x221, 0x222, 0x223}},
		{"ClansWon", {2}},
		{"SurrenderLines", {0x401, 0x402, 0x403}},
		{"ChiefType28Hinted", {1}},
		{"ChiefType29Hinted", {1}},
		{"ZeroBytes", {0, 0}},
		{"TrapRangerIds", {0x231, 0x232, 0x233, 0x234}},
		{"DwarfParty", {0x241}},
		{"NaturesHaven", {0x261}},
		{"Obj995Done", {1}},
	};
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;

	// The second copies hold: two clans won, so a den at half health is the third surrender,
	// with the third line; its chief is the block's; both hints have come.
	host->Trace().Clear();
	// The den ids of this block are not objects of the fixture, so the owner is given by hand.
	// Player 4 makes it clan 1.
	host->Respond("BuildingGetPlayerID", {4});
	host->FireRaw(17, 0x222, 0);
	ExpectInOrder(TakeCalls(), {"BuildingGetPlayerID(546) -> 4", "DialoguePlayLine(36, 1027, false, 2000, -1, -1, -1, true) -> 2000", "UnitHide(530, false, false)", "ConvertPlayer(4, 0)", "SetActiveCameraBoundary(" + Boundary("POST_TROLL") + ")"});
	// The second trap springs its block ranger.
	host->FireRaw(28, 0, Num("WP_RANGER_TRAP_2"));
	// 562 is 0x232, the second ranger, which is held just in the later copy; the 64-byte block has
	// no more than the first.
	ExpectExact(TakeCalls(), {"UnitAttackPlayerUnit(562, 0, false)", "RegisterUnitIdle(562)"});
}

TEST_F(SweepOfTheGravenwoodPluginTest, ABlockWithSevenClansWonPlaysOnInBounds)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	const std::vector<size_t> ends = SavedFieldEnds(SavedFields);
	// Entry 7 is where BlockTrollDenIds ends, which is where BlockClansWon starts: byte 63, from
	// 23 plus 16, 12 and 12.
	std::vector<uint8_t> block = PatchBlock(saved.block, ends[7], BlockWord(7)); // the block's copy
	// Row 15 ends at byte 111, the start of ClansWon. Both copies are changed, because the later
	// one would otherwise overwrite the first with 2.
	block = PatchBlock(block, ends[15], BlockWord(7)); // the second copy
	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved, block));
	ExpectExact(Take(), ExpectedLoad(false));
	host->Advance(0.1f);
	host->Trace().Clear();

	// No surrender line is read past the three: dens fall and halve to no effect, the human base
	// finds no third clan, and the defeat is the one after the clans.
	host->FireRaw(22, 5, 0);
	ExpectExact(TakeCalls(), {});
	host->FireRaw(17, Num("TROLL_3_DEN_1"), 0);
	ExpectExact(TakeCalls(), {});
	host->FireRaw(22, 1, 0);
	// Both bases are down now, yet no victory follows: seven clans do not count as three.
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(995)"});
	host->FireRaw(24, 0, 0);
	ExpectExact(TakeCalls(), Defeat(1020));
}

TEST_F(SweepOfTheGravenwoodPluginTest, HostileEventsAfterTheOpeningRunClean)
{
	StartMission();
	// Small numbers cover players, timers and techniques; the large ones are the edges of signed
	// and unsigned 32-bit values. Created and placed ids are mixed in so that some events also
	// reach the mission's real branches.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 65, 68, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu,
		0xFFFFFFFFu, FirstChiefId, FirstRangerId, FirstRangerId + 3};
	for (const char* name : {"TROLL_1_DEN_1", "TROLL_3_DEN_1", "HUMAN_MILL", "WP_URSELING_CAMP", "WP_RANGER_TRAP_4"})
		numbers.push_back(Num(name));
	// Gives every building to player 5, so a half-health event that asks for the owner finds a
	// clan that can surrender.
	host->Respond("BuildingGetPlayerID", {5});
	FireEveryEvent(numbers);
}

} // namespace
