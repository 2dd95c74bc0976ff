// Light-side mission 7 in the script host, against its world-name fixture. Expected traces are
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

// Created ids from 1000: Halvard, Daveth and the injured ranger; the ten rallied units; fifteen
// goblins; the first orc block; the nine generators in their order of creation.
constexpr uint32_t HalvardId = 1000;
constexpr uint32_t DavethId = 1001;
constexpr uint32_t RangerId = 1002;
constexpr uint32_t FirstRalliedId = 1003;
constexpr uint32_t FirstGoblinId = 1013;
constexpr uint32_t FirstBlockId = 1028;
constexpr uint32_t FirstGeneratorId = 1033;
// 1033 plus the nine generators. Units, generators, buildings and war parties draw their ids from
// one counter, so one more creation in the opening moves this value and the expected ids built on
// it.
constexpr uint32_t AfterOpeningId = 1042;
// Barricade 1 from there: the patrol unit, the leader, seven orcs, a second patrol unit, then
// the eight trapped archers.
constexpr uint32_t GrathKaiId = AfterOpeningId + 1;
// The leader's id plus nine: itself, seven orcs and the second patrol unit come before the
// archers. With the leader at 1043, ElfId(0) is 1052 and ElfId(7) is 1059. It holds only when
// barricade 1 is broken before anything else is created after the opening.
constexpr uint32_t ElfId(uint32_t i)
{
	return GrathKaiId + 9 + i;
}

// A numbered family of script names: the prefix and each number's decimal text.
void Family(Lines& names, const std::string& prefix, int from, int to)
{
	// Both ends are included and the number is not padded, so the prefix carries a leading zero
	// where the script name has one: "WP_DROP_0" from 0 to 4 gives WP_DROP_00 to WP_DROP_04. Such
	// a range has to stay below 10.
	for (int i = from; i <= to; ++i)
		names.push_back(prefix + std::to_string(i));
}

// The order is part of the expectation: the names become look-up lines in an exact trace, for
// Setup and again for Load. A new waypoint belongs at the place where the plug-in looks it up, not
// at the end of its family.
Lines WaypointNames()
{
	Lines names = {"WP_HALVARD", "WP_HALVARD_ARRIVE", "WP_HALVARD_ARRIVE_00", "WP_HALVARD_ARRIVE_01", "WP_EVIL_DROP"};
	Family(names, "WP_DROP_0", 0, 4);
	names.push_back("WP_DAVETH");
	Family(names, "WP_RANGER_0", 0, 2);
	// The bombard points are looked up out of numeric order, 01, 02, 00 here and 03 to 05 much
	// later. Sorting them would break the exact comparison.
	Add(names, {"WP_BOMBARD_01", "WP_BOMBARD_02", "WP_BOMBARD_00", "WP_INJURED_RANGER", "WP_INJURED_RANGER_ARRIVE", "WP_INJURED_RANGER_ARRIVE_00"});
	Family(names, "WP_ARVENOR_0", 0, 3);
	Family(names, "WP_TIRSHAM_0", 0, 2);
	Add(names, {"WP_GRATH_KAI", "WP_GORECHOPPER_00"});
	Family(names, "WP_ORC_SLASHER_0", 0, 4);
	Family(names, "WP_ORC_BOWMAN_0", 0, 2);
	Family(names, "WP_GOBLIN_0", 0, 7);
	Add(names, {"WP_HURLER_CINEMA", "WP_CIN_01", "WP_CIN_02", "WP_CIN_RALLY"});
	Family(names, "WP_HURLER_ARRIVE_0", 0, 5);
	Family(names, "WP_HURLER_0", 0, 5);
	Family(names, "WP_PATROL_0", 0, 2);
	Family(names, "WP_SPAWN_0", 0, 4);
	Family(names, "WP_DEFEND_0", 0, 7);
	Add(names, {"WP_ELF_RESCUE", "WP_ELF_RESCUE1"});
	Family(names, "WP_ELF_0", 0, 7);
	names.push_back("WP_WARNING");
	Family(names, "WP_OBOW_", 0, 5);
	Add(names, {"WP_ORCB_BOMB1", "WP_ORCB_BOMB2", "WP_BOMBARD_03", "WP_BOMBARD_04", "WP_BOMBARD_05"});
	Family(names, "WP_ORC_BLOCK1_0", 0, 4);
	Family(names, "WP_ORC_BLOCK2_0", 0, 4);
	Family(names, "WP_ORC_BLOCK3_0", 0, 3);
	Family(names, "WP_ORC_BLOCK4_0", 0, 2);
	Family(names, "WP_ARMY_0", 0, 3);
	Add(names,
		{
			"WP_KEEP_01",
			"WP_WELL_00",
			"WP_CAMP_03",
			"WP_KEEP_00",
			"WP_CAMP_00",
			"WP_CAMP_01",
			"WP_BARRACKS_00",
			"WP_BARRACKS_01",
			"WP_BARRACKS_02",
			"WP_GOBHOVEL_00",
			"WP_WARPOST_00",
			"WP_WARPOST_01",
			"WP_WARPOST_02",
			"WP_ASWORDS_BLOW",
			"WP_HALVARD_BLOW",
			"WP_ARMY_BLOW",
			"WP_CIN_WORKER_00",
			"WP_CIN_WORKER_01",
		});
	return names;
}

const char* const Supports[] = {"BRIDGE_SUPPORT1", "BRIDGE_SUPPORT2", "BRIDGE_SUPPORT3", "BRIDGE_SUPPORT4"};
// Kept in registration order, since the armed-event trace lists one question and one registration
// for each entry in turn.
const uint32_t BattleGearMaster[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6, 19,
	27, 45, 10, 25, 44, 41, 15, 43, 42, 40};

// The saved block's fields in order, with their element count and width, transcribed from the
// mission's state table.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"currentSection", 1, 4},
	{"supportsDestroyed", 1, 4},
	{"elfGroup5Freed", 1, 1},
	{"elfGroup4Freed", 1, 1},
	{"supportDown", 4, 1},
	{"grathKaiRetreated", 1, 1},
	{"grathKaiDown", 1, 1},
	{"halvardUnit", 1, 4},
	{"davethUnit", 1, 4},
	{"hurlerUnit", 6, 4},
	{"spare", 2, 4},
	{"grathKaiUnit", 1, 4},
	{"bridgeObject", 1, 4},
	{"supportObject", 4, 4},
	{"barricadeObject", 9, 4},
	{"generatorSlot", 11, 4},
	{"PendingObjective", 1, 4},
	{"elfUnit", 8, 4},
};
// Index of currentSection in SavedFields. The end of the field before it is the byte offset at
// which a test patches the section.
constexpr size_t SectionField = 2;
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// The helpers below build expected traces as text, one line for each script call. Those that take
// next by reference advance it by the number of objects they create, so they must be called in the
// order in which the plug-in creates things; swapping two calls shifts every id that follows.
class BridgeOfCaldrunPluginTest : public MissionPluginTest
{
protected:
	BridgeOfCaldrunPluginTest()
		: MissionPluginTest(BRIDGE_OF_CALDRUN_FIXTURE, BRIDGE_OF_CALDRUN_PLUGIN)
	{
	}

	// A fresh mission past the opening and its resume step, with an empty trace.
	void StartMission()
	{
		// A new host for each call, so a test can start several missions in a loop and meet the
		// same ids each time.
		StartHost();
		host->Setup();
		// Setup leaves only timer 0 pending, at 0.1 s. This step fires it and runs the whole
		// opening, including the waits of its cinematic.
		host->Advance(0.1f);
		// Long enough for the 1.1 s resume timer, and well short of the 30 s, 45 s and 60 s hint
		// timers that the opening arms.
		host->Advance(2.0f);
		host->Trace().Clear();
	}
	// Event 28 of player 0 at a waypoint, or event 47 for an object, by name.
	void Near(const char* waypoint, uint32_t player = 0) { host->FireRaw(28, player, Num(waypoint)); }
	void Destroy(const char* object) { host->FireRaw(47, Num(object), 0); }
	// Barricade 1 broken: the leader and the archers are made.
	void OpenCamp()
	{
		// Delivered directly, without asking whether the barricade is being watched. Tests that
		// have to prove the watch use FireArmed instead.
		Destroy("BARRICADE1");
		host->Trace().Clear();
	}
	// Seen by player 0: the archers' sight check answers true.
	void SeeArcher(uint32_t i)
	{
		// The plug-in asks for the sight check while it handles event 25, so the answer has to be
		// in place before the event is fired. It serves one question; without it the host answers
		// false and the archer is only watched again.
		host->RespondOnce("PlayerIsUnitInLOS", {1});
		host->FireRaw(25, ElfId(i), 0);
	}
	// Saves through the plug-in and decodes the block by field name. It empties the trace as a
	// side effect, so a test must take the calls it wants to compare before it asks for the state.
	Decoded SavedState()
	{
		std::vector<uint8_t> block;
		EXPECT_TRUE(host->Save(block));
		host->Trace().Clear();
		Decoded fields;
		EXPECT_TRUE(DecodeSavedBlock(SavedFields, block, fields));
		return fields;
	}

	// Pieces of expected traces.
	Lines LookUpWaypoints() const { return WaypointLookUps(WaypointNames()); }
	// The locks are expected both in Setup, before the actors are loaded, and in Load, after them.
	// The three lists and their order are compared exactly.
	static Lines LockedTypes()
	{
		Lines lines;
		for (int type : {14, 75, 12, 15, 16})
			lines.push_back("UnitSetTypeEnabled(" + std::to_string(type) + ", false)");
		for (int type : {22, 19, 17})
			lines.push_back("EnableBuildingTypeGood(" + std::to_string(type) + ", false)");
		for (int technique : {18, 6, 17, 11, 12, 32, 22})
			lines.push_back("EnableTechnique(" + std::to_string(technique) + ", false)");
		// The three buildings first lose unit 12, and only then does each receive unit 54 at index
		// 1. Two loops keep that order; a single loop would interleave the lines.
		for (int building : {13, 29, 30})
			lines.push_back("BuildingRemoveUnit(" + std::to_string(building) + ", 12)");
		for (int building : {13, 29, 30})
			lines.push_back("BuildingAddUnitToIndex(" + std::to_string(building) + ", 54, 1)");
		return lines;
	}
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(11)", "DialogueLoadActor(12)",
			"DialogueLoadActor(15)", "DialogueLoadActor(39)", "DialogueLoadActor(23)"};
	}
	std::string LookUp(const std::string& name) const { return "GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"; }
	static std::string Whole(uint32_t actor, uint32_t line)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) +
			", true, 2000, -1, -1, -1, true) -> 2000";
	}
	// Differs from Whole in the false flag and the requested time. The answer is 2000 ms whatever
	// was asked for, which is why a follow-up delay of 2.4 s appears even after the line that
	// requests 7000 ms: the delays in these traces fit the answer plus 0.4 s.
	static std::string Timed(uint32_t actor, uint32_t line, uint32_t ms)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) + ", false, " +
			std::to_string(ms) + ", -1, -1, -1, true) -> 2000";
	}
	// A line played as a whole and the usual half-second pause. Places where another call falls
	// between the two, or where no pause follows, use Whole directly.
	static Lines Line(uint32_t actor, uint32_t line) { return {Whole(actor, line), "WaitSystemTime(0.5)"}; }
	static Lines PortraitIn(const std::string& side, uint32_t actor, uint32_t unit)
	{
		return {"DialogueFade" + side + "PortraitBackgroundToAlpha(250, 1.0, false, 0)",
			"DialogueSet" + side + "PortraitActor(" + std::to_string(actor) + ", " + Str(unit) + ")",
			"DialogueFade" + side + "PortraitUnitToAlpha(500, 1.0, false, 0)"};
	}
	static Lines PortraitOut(const std::string& side)
	{
		return {"DialogueFade" + side + "PortraitBackgroundToAlpha(500, 0.0, false, 0)",
			"DialogueFade" + side + "PortraitUnitToAlpha(500, 0.0, false, 0)"};
	}
	// The four &1.0 arguments are the levels the host hands back. They return as the first four
	// arguments of CinematicRestoreSound in the resume step, and sit in the saved block as
	// CinematicSoundLevels. The opening and the finale share the default values; the hurler scene
	// passes its own.
	static std::string PrepareSound(const char* values = "0.6, 0.4, 0.2, 1.0, 0.8, 0.4")
	{
		return std::string("CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, ") + values + ")";
	}
	static Lines Music3() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(3)", "MusicStartMusic()"}; }
	std::string Move(uint32_t unit, const char* waypoint, const char* flags) const
	{
		return "UnitMoveWaypoint(" + Str(unit) + ", " + Id(waypoint) + ", " + flags + ")";
	}
	// The ampersand marks an argument the host fills in, here the new unit's id. The parameter
	// last is the closing flag: false for the opening and the camp, true for the sections' armies
	// and the units made for the later cinematics.
	std::string Create(uint32_t type, uint32_t player, uint32_t id, const std::string& waypoint, bool last) const
	{
		return "UnitCreate(" + std::to_string(type) + ", " + std::to_string(player) + ", &" + Str(id) + ", " +
			Id(waypoint) + ", " + (last ? "true" : "false") + ")";
	}
	// The radius is 10.0 for the orc bowmen and 20.0 for the hurlers of the cinematic.
	std::string Bombard(uint32_t unit, const char* waypoint, const char* radius = "10.0") const
	{
		return "UnitBombardWaypoint(" + Str(unit) + ", " + Id(waypoint) + ", " + radius + ", true, false)";
	}
	// The common tail of both defeats. Each caller puts EnableSaveLoad(false) in front, so saving
	// is off while the two lines play and comes back on after EndGame. The second wait is 2.0 s,
	// the answered length alone, where the first adds 0.4 s.
	static Lines DefeatLines()
	{
		return {Timed(23, 1140, 2000), "WaitGameTime(2.4)", Timed(23, 1145, 0), "WaitGameTime(2.0)", "EndGame(false)",
			"EnableSaveLoad(true)"};
	}

	// Setup only looks up, locks and configures. No unit is created and one event is armed, the
	// 0.1 s timer in the last line, which starts everything else.
	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "EnableShroud(true)"};
		for (int player : {1, 2})
		{
			const std::string p = std::to_string(player);
			Add(lines, {"EnableAIBuilding(" + p + ", false)", "EnableAIFighting(" + p + ", false)", "EnableAITraining(" + p + ", false)", "EnableAIHarvesting(" + p + ", false)", "EnableAIFreeUnitDefense(" + p + ", false)"});
		}
		lines.push_back("FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)");
		Add(lines, LookUpWaypoints());
		Add(lines, LockedTypes());
		lines.push_back(LookUp("BRIDGE"));
		for (const char* support : Supports)
			lines.push_back(LookUp(support));
		// Nine barricades, numbered from 0, looked up after the bridge and its supports.
		for (int i = 0; i <= 8; ++i)
			lines.push_back(LookUp("BARRICADE" + std::to_string(i)));
		Add(lines, {"EnableFogOfWar()", "SetGameConsoleGood()", "SetMissionType(0)", "SetCampaignTypeGood()", "SetScriptStatus(-1)", "EnableSky()", "SetSkyTexture(1851, 1857)", "SetPlayerTechLevel(0, 3)", "SetRoadblockPassability(9, false)"});
		// Roadblocks 1 to 8 carry the numbers of their barricades. Roadblock 9, closed just
		// before, belongs to barricade 0, and roadblock 10 is the one the warning waypoint closes
		// later.
		for (int roadblock = 1; roadblock <= 8; ++roadblock)
			lines.push_back("SetRoadblockPassability(" + std::to_string(roadblock) + ", false)");
		Add(lines, {"SetRoadblockPassability(10, true)", "ResourceAddFood(0, 200)", "ResourceSetOre(0, 300)"});
		Add(lines, Actors());
		Add(lines, {"PlayerSetNameAsProfileName(0)", "PlayerSetName(1, 1231)", "PlayerContributeScoreToAnotherPlayer(2, 1)", "PlayerOmitPlayerFromScoreReport(3)", "PlayerOmitPlayerFromScoreReport(4)", "PlayerOmitPlayerFromScoreReport(5)", "RegisterCountdownGameTimer(0, 0.1)"});
		return lines;
	}

	// Expected in the opening and again in every developer section, there after the clearing of
	// events, since the clearing would take these registrations away. It names only waypoints,
	// players and objects found in Setup, so it needs no unit ids.
	Lines ExpectedArmMissionEvents() const
	{
		Lines lines = {"RegisterPlayerNearWaypoint(1, " + Id("WP_INJURED_RANGER_ARRIVE") + ", 10)",
			"RegisterCountdownGameTimer(1, 10.0)", "RegisterAllBuildingsDead(0)",
			"RegisterPlayerNearWaypoint(0, " + Id("WP_WARNING") + ", 7)", "SetMaxUnits(0, 50)", "EnableAITraining(1, false)",
			"EnableAIFighting(1, false)"};
		for (int i = 0; i <= 8; ++i)
			lines.push_back("RegisterObjectDestroyed(" + Id("BARRICADE" + std::to_string(i)) + ")");
		Add(lines,
			{
				"RegisterCountdownGameTimer(2, 250.0)",
				"RegisterCountdownGameTimer(3, 399.0)",
				"RegisterPlayerNearWaypoint(0, " + Id("WP_BOMBARD_05") + ", 30)",
				"RegisterPlayerNearWaypoint(0, " + Id("WP_HURLER_CINEMA") + ", 3)",
				"RegisterPlayerNearWaypoint(0, " + Id("WP_ORC_BLOCK2_01") + ", 7)",
				"RegisterPlayerNearWaypoint(0, " + Id("WP_ORC_BLOCK1_00") + ", 7)",
			});
		// The host answers false to every question, so each entry is followed by its registration:
		// 32 entries give 64 lines.
		for (uint32_t type : BattleGearMaster)
		{
			lines.push_back("PlayerHasPlayerPurchasedBattleGear(0, " + std::to_string(type) + ") -> false");
			lines.push_back("RegisterBattleGearLearned(0, " + std::to_string(type) + ")");
		}
		return lines;
	}

	// Split from ExpectedOpening because it stands between the two passes over the rallied units.
	// The incoming portrait is faded in before the other side fades out, so the two blocks must
	// not be swapped.
	Lines ExpectedOpeningCinematic() const
	{
		const uint32_t h = HalvardId, d = DavethId, r = RangerId;
		const std::string hs = Str(h), ds = Str(d), rs = Str(r);
		Lines lines = {PrepareSound(), "MusicClearPlaylist()", "MusicAddToPlaylist(77)", "MusicAddToPlaylist(3)",
			"MusicStartMusic()", "CameraEnable()", "CameraFollowUnit(" + hs + ", 0.0)", "CinematicBegin(1.0, true)",
			"WaitGameTime(0.1)", "CameraFollowUnit(" + hs + ", 0.0)", "WaitGameTime(0.1)",
			Move(h, "WP_HALVARD_ARRIVE_01", "false, false, false, true"),
			Move(r, "WP_INJURED_RANGER_ARRIVE", "true, true, false, true"), "UnitFaceUnit(" + hs + ", " + rs + ", true)",
			"UnitFaceUnit(" + rs + ", " + hs + ", true)"};
		Add(lines, PortraitIn("Left", 15, r));
		Add(lines, Line(15, 1100));
		Add(lines, Line(15, 1110));
		Add(lines, PortraitIn("Right", 11, h));
		Add(lines, PortraitOut("Left"));
		Add(lines, Line(11, 1000));
		Add(lines,
			{
				Move(r, "WP_INJURED_RANGER_ARRIVE_00", "false, false, false, true"),
				"WaitGameTime(3.0)",
				"UnitFaceWaypoint(" + rs + ", " + Id("WP_HALVARD") + ", true)",
				Move(h, "WP_HALVARD_ARRIVE", "false, false, false, true"),
				"WaitGameTime(3.0)",
				"UnitFaceWaypoint(" + hs + ", " + Id("WP_ARVENOR_02") + ", true)",
			});
		for (uint32_t line : {1010, 1020, 1030, 1040})
			Add(lines, Line(11, line));
		Add(lines, {Move(h, "WP_HALVARD_ARRIVE_00", "true, false, true, true"), "WaitGameTime(1.5)", "UnitFaceUnit(" + hs + ", " + ds + ", true)", "UnitFaceUnit(" + ds + ", " + hs + ", true)", Whole(11, 1050), "UnitPlayAnimationOnce(" + hs + ", 99, -1)", "WaitSystemTime(0.5)"});
		Add(lines, Line(11, 1060));
		Add(lines, PortraitIn("Left", 12, d));
		Add(lines, PortraitOut("Right"));
		Add(lines, Line(12, 1000));
		Add(lines, Line(12, 1010));
		Add(lines, PortraitIn("Right", 11, h));
		Add(lines, PortraitOut("Left"));
		Add(lines, {Whole(11, 1070), "UnitPlayAnimationOnce(" + hs + ", 99, -1)"});
		Add(lines, PortraitOut("Right"));
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	// The full trace of timer 0. The mission's events are armed first, so their timers already run
	// while the cinematic waits, and the units follow in the order that gives them the ids at the
	// top of the file.
	Lines ExpectedOpening() const
	{
		const std::string hs = Str(HalvardId), ds = Str(DavethId);
		Lines lines = {"@Event(0, 0, 0)"};
		Add(lines, ExpectedArmMissionEvents());
		Add(lines,
			{
				"CinematicFadeOutBeforeCinematic(1.0)",
				Create(13, 0, HalvardId, "WP_HALVARD", false),
				"UnitFaceWaypoint(" + hs + ", " + Id("WP_HALVARD_ARRIVE_01") + ", true)",
				Create(54, 0, DavethId, "WP_DAVETH", false),
				"UnitFaceWaypoint(" + ds + ", " + Id("WP_HALVARD") + ", true)",
				"GameCameraMoveToUnit(" + hs + ")",
				"RegisterUnitKilled(" + hs + ")",
				Create(47, 0, RangerId, "WP_INJURED_RANGER", false),
			});
		// Kept in a list because the same units are walked twice in the same order: set to loop
		// animation 35 before the cinematic, and played once to end it afterwards.
		std::vector<uint32_t> rallied;
		uint32_t next = FirstRalliedId;
		const struct
		{
			uint32_t type;
			const char* prefix;
			int count;
		} made[] = {{7, "WP_ARVENOR_0", 4}, {48, "WP_TIRSHAM_0", 3}, {47, "WP_RANGER_0", 3}};
		// Four, three and three units in consecutive ids, 1003 to 1012, which is why the goblins
		// begin at 1013.
		for (const auto& group : made)
		{
			for (int i = 0; i < group.count; ++i)
			{
				lines.push_back(Create(group.type, 0, next, group.prefix + std::to_string(i), false));
				rallied.push_back(next++);
			}
		}
		for (int i = 0; i < 4; ++i)
		{
			lines.push_back(LookUp("Tirsham Archer 0"));
			rallied.push_back(Num("Tirsham Archer 0"));
		}
		for (uint32_t unit : rallied)
			Add(lines, {"UnitFaceUnit(" + Str(unit) + ", " + hs + ", true)", "UnitPlayAnimationLooped(" + Str(unit) + ", 35, 0)"});
		Add(lines, ExpectedOpeningCinematic());
		for (uint32_t unit : rallied)
			lines.push_back("UnitPlayAnimationOnce(" + Str(unit) + ", 35, 0)");
		// The objectives are added without being shown. Timer 6 brings them up 1.1 s after the
		// fade-in starts, and the three hint timers count from the end of the cinematic, not from
		// the start of the mission.
		Add(lines,
			{
				"AddNewMainObjective(756, false)",
				"AddNewChildObjective(756, 984, false)",
				"MarkObjectiveAsPersistantUntilComplete(984, true)",
				"AddNewChildObjective(756, 985, false)",
				"MarkObjectiveAsPersistantUntilComplete(985, true)",
				"UnitAddToGlobalHeroPortrait(" + hs + ")",
				"UnitAddToGlobalHeroPortrait(" + ds + ")",
				"CinematicFadeInAfterCinematic(1.0)",
				"RegisterCountdownGameTimer(6, 1.1)",
				"RegisterCountdownGameTimer(11, 30.0)",
				"RegisterCountdownGameTimer(12, 45.0)",
				"RegisterCountdownGameTimer(13, 60.0)",
			});

		// The goblin rush: every goblin waypoint, then all but the first again.
		uint32_t goblin = FirstGoblinId;
		// The first pass makes eight goblins and the second, starting at waypoint 1, seven more:
		// ids 1013 to 1027. Each is sent off before the next one is made.
		for (int first : {0, 1})
		{
			for (int i = first; i < 8; ++i)
			{
				lines.push_back(Create(49, 1, goblin, "WP_GOBLIN_0" + std::to_string(i), false));
				lines.push_back(Move(goblin++, "WP_HALVARD", "true, false, false, false"));
			}
		}
		// The first orc block: two swordsmen, three bowmen bombarding.
		Add(lines, {Create(22, 2, FirstBlockId, "WP_ORC_BLOCK1_00", false), Create(22, 2, FirstBlockId + 1, "WP_ORC_BLOCK1_01", false)});
		// The numbers 2 to 4 serve both as waypoint suffix and as offset in the block, so the
		// bowmen are 1030 to 1032.
		for (uint32_t i = 2; i < 5; ++i)
		{
			lines.push_back(Create(21, 2, FirstBlockId + i, "WP_ORC_BLOCK1_0" + std::to_string(i), false));
			lines.push_back(Bombard(FirstBlockId + i, "WP_BOMBARD_04"));
		}
		// The generators: slots 9 and 10 each made, set and started; then the rest.
		const struct
		{
			const char* spawn;
			const char* type;
			const char* period;
			// Two arguments kept as one piece of text, because they are only ever printed
			// together.
			const char* ab;
			const char* defend; // null: attacks player 0
			const char* flag;
		} generators[] = {
			{"WP_SPAWN_00", "21", "160.0", "0, 2", "WP_DEFEND_07", "false"},
			{"WP_SPAWN_00", "28", "200.0", "0, 1", "WP_DEFEND_06", "false"},
			{"WP_SPAWN_00", "21", "60.0", "1, 3", "WP_DEFEND_00", "true"},
			{"WP_SPAWN_01", "22", "60.0", "1, 3", "WP_DEFEND_01", "true"},
			{"WP_SPAWN_03", "49", "60.0", "2, 3", "WP_DEFEND_03", "true"},
			{"WP_SPAWN_04", "28", "120.0", "0, 1", "WP_DEFEND_04", "true"},
			{"WP_SPAWN_00", "49", "70.0", "1, 3", "WP_DEFEND_05", "true"},
			{"WP_SPAWN_00", "49", "60.0", "2, 3", nullptr, ""},
			{"WP_SPAWN_00", "22", "60.0", "2, 3", nullptr, ""},
		};
		// The table index gives the id in order of creation, not the slot: entry 0 is 1033 and
		// sits in slot 9, entry 2 is 1035 and sits in slot 0.
		auto create = [&](int i)
		{
			return "UnitGeneratorCreate(" + Id(generators[i].spawn) + ", 2, " + generators[i].type + ", 0, " +
				generators[i].period + ", " + generators[i].ab + ") -> " + Str(FirstGeneratorId + uint32_t(i));
		};
		// An entry without a defend waypoint attacks player 0. The others defend their waypoint
		// with radius 10.0 and the flag from the table.
		auto mode = [&](int i)
		{
			const std::string id = Str(FirstGeneratorId + uint32_t(i));
			if (!generators[i].defend)
				return "UnitGeneratorSetModeAttackPlayer(" + id + ", 0, true, false)";
			return "UnitGeneratorSetModeDefendWaypoint(" + id + ", " + Id(generators[i].defend) + ", 10.0, " +
				generators[i].flag + ", false)";
		};
		auto start = [&](int i)
		{ return "UnitGeneratorStart(" + Str(FirstGeneratorId + uint32_t(i)) + ")"; };
		// The first two are finished one by one, so their lines come in threes: create, mode,
		// start.
		for (int i = 0; i < 2; ++i)
			Add(lines, {create(i), mode(i), start(i)});
		// The other seven go through the three stages together, all created, then all given a
		// mode, then all started. Merging these loops would give a different trace.
		for (int i = 2; i < 9; ++i)
			lines.push_back(create(i));
		for (int i = 2; i < 9; ++i)
			lines.push_back(mode(i));
		for (int i = 2; i < 9; ++i)
			lines.push_back(start(i));
		return lines;
	}

	// The camp, the trapped archers and the bowmen, with ids from next on.
	Lines ExpectedOrcCamp(uint32_t& next) const
	{
		// Takes ten ids: a patrol unit, the leader, four units of type 22, three of type 21 and a
		// second patrol unit. The offsets GrathKaiId and ElfId rest on this order.
		Lines lines;
		// The unit first walks to the middle patrol point and is then given the two patrol legs,
		// towards WP_PATROL_00 and WP_PATROL_02.
		auto patrol = [&](const char* at)
		{
			const uint32_t unit = next++;
			Add(lines, {Create(28, 2, unit, at, false), Move(unit, "WP_PATROL_01", "false, false, false, false"), "UnitPatrolToWaypoint(" + Str(unit) + ", " + Id("WP_PATROL_00") + ", false, true, false)", "UnitPatrolToWaypoint(" + Str(unit) + ", " + Id("WP_PATROL_02") + ", false, true, false)"});
		};
		patrol("WP_SPAWN_01");
		// The leader is the only unit made with a scale. His two watches, death and health below
		// 50 percent, are armed at once, and a later clearing of events takes them away again.
		const std::string g = Str(next++);
		Add(lines, {"UnitCreateWithScale(57, 2, &" + g + ", " + Id("WP_GRATH_KAI") + ", 1.25, false)", "UnitSetHealth(" + g + ", 1000)", "RegisterUnitKilled(" + g + ")", "RegisterUnitHealthBelowPercentage(" + g + ", 50.0)"});
		for (int i = 0; i < 4; ++i)
			lines.push_back(Create(22, 2, next++, "WP_ORC_SLASHER_0" + std::to_string(i), false));
		for (int i = 0; i < 3; ++i)
			lines.push_back(Create(21, 2, next++, "WP_ORC_BOWMAN_0" + std::to_string(i), false));
		patrol("WP_GORECHOPPER_00");
		return lines;
	}
	// Takes eight ids. The saved elfUnit field holds them in this order, so an index there also
	// tells the group: 0 to 3 belong to player 4, 4 to 7 to player 5.
	Lines ExpectedTrappedElves(uint32_t& next) const
	{
		Lines lines;
		const uint32_t first = next;
		for (int i = 0; i < 8; ++i)
		{
			const std::string wp = "WP_ELF_0" + std::to_string(i);
			const std::string player = i < 4 ? "4" : "5";
			// Only the first two stand on a building, which is a different call without the
			// closing flag. Both belong to player 4, hence the fixed number in that line.
			if (i < 2)
				lines.push_back("UnitCreateOnBuilding(75, 4, &" + Str(next++) + ", " + Id(wp) + ")");
			else
				lines.push_back("UnitCreate(75, " + player + ", &" + Str(next++) + ", " + Id(wp) + ", false)");
		}
		// The watches come after all eight archers exist, so they need a loop of their own
		// starting from the remembered first id.
		for (uint32_t i = 0; i < 8; ++i)
			lines.push_back("RegisterUnitInLOS(" + Str(first + i) + ", 0)");
		return lines;
	}
	// Takes fifteen ids: two bombarding units and six others on buildings, four in block 3 and
	// three in block 4. With the camp and the archers that makes 33 ids for barricade 1, so the
	// next object after it is 1075.
	Lines ExpectedOrcArchers(uint32_t& next) const
	{
		Lines lines;
		for (const char* at : {"WP_ORCB_BOMB1", "WP_ORCB_BOMB2"})
		{
			const uint32_t unit = next++;
			Add(lines, {"UnitCreateOnBuilding(21, 2, &" + Str(unit) + ", " + Id(at) + ")", Bombard(unit, "WP_BOMBARD_03")});
		}
		for (int i = 0; i <= 5; ++i)
			lines.push_back("UnitCreateOnBuilding(21, 2, &" + Str(next++) + ", " + Id("WP_OBOW_" + std::to_string(i)) + ")");
		for (int i = 0; i < 3; ++i)
		{
			const uint32_t unit = next++;
			Add(lines, {Create(21, 2, unit, "WP_ORC_BLOCK3_0" + std::to_string(i), false), Bombard(unit, "WP_BOMBARD_05")});
		}
		lines.push_back(Create(22, 2, next++, "WP_ORC_BLOCK3_03", false));
		for (int i = 0; i < 3; ++i)
		{
			const uint32_t unit = next++;
			Add(lines, {Create(21, 2, unit, "WP_ORC_BLOCK4_0" + std::to_string(i), false), Bombard(unit, "WP_GRATH_KAI")});
		}
		return lines;
	}

	// A building of the developer sections at its site.
	Lines Build(uint32_t type, uint32_t player, const char* site, uint32_t& next, const char* rotation = "0.0") const
	{
		// The host fills in 0.0 for every coordinate, so the creation line looks the same at any
		// site. Only the waypoint id in the first line shows where the building goes.
		return {"GetWaypoint(" + Id(site) + ", &0.0, &0.0, &0.0)",
			"BuildingCreateBuilding(" + std::to_string(type) + ", " + std::to_string(player) + ", 0.0, 0.0, " +
				rotation + ", true, true) -> " + Str(next++)};
	}

	// The whole trace of a developer key that lands on section, with ids from next on; Halvard's
	// new id comes back in halvard.
	Lines ExpectedSection(int key, int section, uint32_t& next, uint32_t& halvard) const
	{
		const std::string code = std::to_string(key);
		// Key 63 is next and 64 is previous. The key that was not pressed is armed right after the
		// clearing, the pressed one in the very last line, when the section is complete.
		const std::string other = key == 63 ? "RegisterPrevKeyEvent()" : "RegisterNextKeyEvent()";
		const std::string same = key == 63 ? "RegisterNextKeyEvent()" : "RegisterPrevKeyEvent()";
		// Sections 1, 2 and 4 have the orc camp. In section 3 player 0 holds those sites instead,
		// and the event clearing comes at another point.
		const bool camp = section != 3;
		uint32_t grathKai = 0;
		Lines lines = {"@Event(" + code + ", 0, 0)", "SetRoadblockPassability(10, true)", "DeleteAllUnits()",
			"BuildingDeleteAll(0)"};
		// Section 4 does not delete player 2's buildings, and it also leaves out the orc archers
		// further down.
		if (section != 4)
			lines.push_back("BuildingDeleteAll(2)");
		// Section 3 clears before its archers are made, so their sight watches survive and are not
		// armed a second time. The camp sections clear only after everything stands, and therefore
		// have to repeat the watches.
		if (section == 3)
			lines.push_back("ClearAllEvents(" + code + ")");
		Add(lines, Build(13, 0, "WP_KEEP_01", next));
		Add(lines, Build(15, 0, "WP_WELL_00", next));
		Add(lines, Build(14, 0, "WP_CAMP_03", next));
		Add(lines, Build(13, 0, "WP_KEEP_00", next, "-23.9"));
		Add(lines, Build(16, 0, "WP_BARRACKS_00", next));
		Add(lines, Build(14, 0, "WP_CAMP_00", next));
		Add(lines, Build(14, 0, "WP_CAMP_01", next));
		// Units of type 39, the only type that the hurler scene lets destroy the bridge supports.
		for (int i = 0; i < 4; ++i)
			lines.push_back(Create(39, 0, next++, "WP_BOMBARD_03", false));
		if (camp)
		{
			Add(lines, Build(12, 2, "WP_GOBHOVEL_00", next));
			Add(lines, Build(4, 2, "WP_BARRACKS_01", next));
			Add(lines, Build(4, 2, "WP_BARRACKS_02", next));
			for (const char* post : {"WP_WARPOST_00", "WP_WARPOST_01", "WP_WARPOST_02"})
				Add(lines, Build(1, 2, post, next));
			Add(lines, {"ResourceSetFood(2, 500)", "ResourceSetOre(2, 500)"});
			// Read before ExpectedOrcCamp moves next on. For section 1 entered straight after the
			// opening, thirteen buildings and four units take 1042 to 1058, so the patrol unit is
			// 1059 and the leader 1060.
			grathKai = next + 1; // after the first patrol unit
			Add(lines, ExpectedOrcCamp(next));
		}
		else
		{
			Add(lines, Build(13, 0, "WP_GOBHOVEL_00", next));
			Add(lines, Build(16, 0, "WP_BARRACKS_01", next));
			Add(lines, Build(16, 0, "WP_BARRACKS_02", next));
			for (int i = 0; i < 8; ++i)
				lines.push_back(Create(39, 0, next++, "WP_EVIL_DROP", false));
		}
		const uint32_t firstArcher = next;
		Add(lines, ExpectedTrappedElves(next));
		// Must run directly after the trapped archers, since it goes on from the ids they leave.
		if (section != 4)
			Add(lines, ExpectedOrcArchers(next));
		if (camp)
		{
			// The clearing takes the leader's and the archers' watches too: they are armed again.
			Add(lines, {"ClearAllEvents(" + code + ")", other, "RegisterUnitKilled(" + Str(grathKai) + ")", "RegisterUnitHealthBelowPercentage(" + Str(grathKai) + ", 50.0)"});
			// The sight watches are repeated with the ids from before the clearing; the archers
			// themselves are not made again.
			for (uint32_t i = 0; i < 8; ++i)
				lines.push_back("RegisterUnitInLOS(" + Str(firstArcher + i) + ", 0)");
			Add(lines, ExpectedArmMissionEvents());
		}
		else
			lines.push_back(other);
		// Hands Halvard's new id back to the caller, who compares it with the saved state and
		// needs it for the camera line below. Both deaths are watched here, where the opening
		// watches only Halvard's.
		auto heroes = [&](const char* at)
		{
			halvard = next++;
			const uint32_t daveth = next++;
			Add(lines, {Create(13, 0, halvard, at, true), "RegisterUnitKilled(" + Str(halvard) + ")", Create(54, 0, daveth, at, true), "RegisterUnitKilled(" + Str(daveth) + ")"});
		};
		// Sections 1 and 2 field the same twelve units and differ only in the two waypoints. The
		// heroes follow the army and so take the two ids after it.
		if (section <= 2)
		{
			const std::string swords = section == 1 ? "WP_ARMY_00" : "WP_ARMY_02";
			const std::string others = section == 1 ? "WP_ARMY_01" : "WP_ARMY_03";
			for (int i = 0; i < 3; ++i)
			{
				lines.push_back(Create(7, 0, next++, swords, true));
				lines.push_back(Create(7, 0, next++, swords, true));
				lines.push_back(Create(48, 0, next++, others, true));
				lines.push_back(Create(47, 0, next++, others, true));
			}
			heroes(swords.c_str());
		}
		else if (section == 3)
		{
			for (int i = 0; i < 5; ++i)
			{
				lines.push_back(Create(7, 0, next++, "WP_BOMBARD_00", true));
				lines.push_back(Create(7, 0, next++, "WP_BOMBARD_00", true));
				lines.push_back(Create(48, 0, next++, "WP_ORC_BLOCK4_00", true));
				lines.push_back(Create(48, 0, next++, "WP_ORC_BLOCK4_00", true));
				lines.push_back(Create(47, 0, next++, "WP_ORC_BLOCK4_00", true));
			}
			heroes("WP_EVIL_DROP");
			// In section 3 the mission's events are armed last, after the army and the heroes. In
			// the other sections they come right after the clearing.
			Add(lines, ExpectedArmMissionEvents());
		}
		else
		{
			// Section 4 makes the heroes before its troops: three units of type 7 for player 0,
			// then nine for player 2, three each of types 22, 21 and 49.
			heroes("WP_HALVARD_BLOW");
			for (int i = 0; i < 3; ++i)
				lines.push_back(Create(7, 0, next++, "WP_ASWORDS_BLOW", true));
			for (uint32_t type : {22, 21, 49})
				for (int i = 0; i < 3; ++i)
					lines.push_back(Create(type, 2, next++, "WP_ARMY_BLOW", true));
		}
		Add(lines, {"GameCameraMoveToUnit(" + Str(halvard) + ")", "ResourceSetFood(0, 500)", "ResourceSetOre(0, 500)", same});
		return lines;
	}

	// The registrations a section's trace leaves: every one armed after its last ClearAllEvents.
	static Lines ArmedAfterClearing(const Lines& trace)
	{
		// Searches from the back, so the last clearing counts. The base of the found reverse
		// position is the line after it, and without any clearing it is the start of the trace.
		auto from = std::find_if(trace.rbegin(), trace.rend(), [](const std::string& line)
			{ return line.rfind("ClearAllEvents(", 0) == 0; });
		Lines armed;
		for (auto line = from.base(); line != trace.end(); ++line)
		{
			// Finding the text at position 0 is a prefix test. A section's trace contains no
			// waits, so no timer runs out during the jump and every line kept here must still be
			// pending at its end.
			if (line->rfind("Register", 0) == 0)
				armed.push_back(*line);
		}
		// Sorted on both sides, so the comparison covers which registrations exist and how many
		// times, but not the order in which the host keeps them.
		std::sort(armed.begin(), armed.end());
		return armed;
	}
	// Reads the call text stored with each pending registration, which makes it directly
	// comparable with the lines of a trace.
	Lines PendingRegistrations() const
	{
		Lines armed;
		for (const ScriptRegistration& pending : host->Triggers().Pending())
			armed.push_back(pending.armedBy);
		std::sort(armed.begin(), armed.end());
		return armed;
	}

	// The hurler scene's cinematic and what follows it, hurlers and extras from first on.
	Lines ExpectedHurlerScene(uint32_t first, uint32_t halvard = HalvardId) const
	{
		// Uses thirteen ids from first on, six hurlers that stay and seven extras that are deleted
		// at the end. What is created after the scene therefore starts at first plus 13.
		Lines lines;
		for (uint32_t i = 0; i < 6; ++i)
			lines.push_back(Create(29, 2, first + i, "WP_HURLER_0" + std::to_string(i), false));
		const uint32_t extra = first + 6;
		const struct
		{
			uint32_t type;
			const char* at;
		} extras[] = {
			{28, "WP_CIN_01"},
			{29, "WP_CIN_01"},
			{49, "WP_CIN_01"},
			{49, "WP_CIN_02"},
			{49, "WP_CIN_02"},
			{21, "WP_CIN_02"},
			{21, "WP_CIN_02"},
		};
		for (uint32_t i = 0; i < 7; ++i)
			lines.push_back(Create(extras[i].type, 2, extra + i, extras[i].at, true));
		Add(lines, {PrepareSound("0.6, 0.3, 0.6, 1.0, 0.6, 1.0"), "MusicAddToPlaylist(78)", "MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()", "CameraMoveToCamWaypoint(\"CWP_HURLER_01\", 0.0, true, true)", "CinematicBeginWithoutFade(true)"});
		const struct
		{
			// One row for each hurler: how it walks, the wait after that order, where it bombards
			// and the wait after that.
			const char* flags;
			const char* walkWait;
			const char* target;
			const char* bombardWait;
		} steps[] = {
			{"true, false, false, true", "0.7", "WP_BOMBARD_01", "0.75"},
			{"true, false, false, true", "0.25", "WP_BOMBARD_02", "0.25"},
			{"false, false, false, true", "2.0", "WP_BOMBARD_00", "2.5"},
			{"false, false, false, true", "0.75", "WP_BOMBARD_00", "0.75"},
			{"true, false, false, true", "0.125", "WP_BOMBARD_01", "0.25"},
			{"false, false, false, true", "2.5", "WP_BOMBARD_02", "4.0"},
		};
		// Three hurlers walk, then the same three bombard, with a wait after every order. The
		// parameter is the first of the three, so 0 handles hurlers 0 to 2 and 3 handles 3 to 5;
		// the camera move and the extras' rally fall between the two calls.
		auto walkAndBombard = [&](uint32_t from)
		{
			for (uint32_t i = from; i < from + 3; ++i)
			{
				lines.push_back(Move(first + i, ("WP_HURLER_ARRIVE_0" + std::to_string(i)).c_str(), steps[i].flags));
				lines.push_back(std::string("WaitGameTime(") + steps[i].walkWait + ")");
			}
			for (uint32_t i = from; i < from + 3; ++i)
			{
				lines.push_back(Bombard(first + i, steps[i].target, "20.0"));
				lines.push_back(std::string("WaitGameTime(") + steps[i].bombardWait + ")");
			}
		};
		walkAndBombard(0);
		lines.push_back("CameraMoveToCamWaypoint(\"CWP_HURLER_00\", 1.5, true, true)");
		for (uint32_t i = 0; i < 7; ++i)
			lines.push_back(Move(extra + i, "WP_CIN_RALLY", "true, false, false, true"));
		lines.push_back("BuildingSetCorruptionEpicenter(" + Id("WP_CIN_WORKER_01") + ", true)");
		walkAndBombard(3);
		Add(lines, PortraitIn("Left", 11, halvard));
		for (uint32_t line : {1080, 1085, 1090})
			Add(lines, Line(11, line));
		// The camera cuts to the bridge between this line and its pause, so Line does not fit.
		Add(lines, {Whole(11, 1100), "CameraMoveToCamWaypoint(\"CWP_BRIDGE\", 0.0, true, true)", "WaitSystemTime(0.5)", Timed(11, 1110, 2000)});
		for (const char* support : Supports)
			lines.push_back("ObjectFlash(" + Id(support) + ", 0.25, 0xFFFFFFFF, 6, 0.25)");
		Add(lines, {"WaitGameTime(5.0)", "CameraUnfollow(0.1)"});
		Add(lines, PortraitOut("Left"));
		lines.push_back("CinematicEnd(1.0)");
		// Until this scene has run, no support is watched or made destroyable by type 39. Two
		// separate loops are expected: first the four permissions, then the four watches.
		for (const char* support : Supports)
			lines.push_back("ObjectSetDestroyableByUnitType(" + Id(support) + ", 39)");
		for (const char* support : Supports)
			lines.push_back("RegisterObjectDestroyed(" + Id(support) + ")");
		for (uint32_t i = 0; i < 7; ++i)
			lines.push_back("UnitDelete(" + Str(extra + i) + ")");
		// Objective 986 is only added here. It stays pending, and is saved as such, until timer 6
		// highlights it 1.1 s later.
		Add(lines, {"CinematicFadeInAfterCinematic(1.0)", "AddNewMainObjective(986, false)", "SetObjectiveDescriptionID(986, 987)", "RegisterCountdownGameTimer(6, 1.1)"});
		return lines;
	}

	// The parameter first is the id of the first crossing unit. Thirteen cross, so the Halvard
	// made at the end gets first plus 13; the parameter halvard is the one still alive when the
	// scene begins.
	Lines ExpectedFinale(uint32_t first, uint32_t halvard) const
	{
		const std::string h = Str(halvard);
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound(), "MusicAddToPlaylist(76)",
			"MusicSetPlaylistNext()", "MusicStartMusic()", "CameraMoveToCamWaypoint(\"CWP_BRIDGE\", 0.0, true, true)",
			"CameraEnable()", "SetRoadblockPassability(10, true)", "WaitGameTime(0.5)", "CinematicBegin(1.0, true)"};
		Add(lines, PortraitIn("Left", 11, halvard));
		Add(lines, {Timed(11, 1120, 2000), "UnitMoveAllUnitsInRadiusWaypoint(0, " + Id("WP_EVIL_DROP") + ", 50.0, " + Id("WP_BOMBARD_00") + ", true, true)", "UnitMoveAllUnitsInRadiusWaypoint(0, " + Id("WP_WARNING") + ", 40.0, " + Id("WP_BOMBARD_00") + ", true, true)", "WaitSystemTime(2.0)"});
		Add(lines, PortraitOut("Left"));
		// Expected again although the first support already stopped the generators: the finale
		// repeats the same stops with the same ids.
		Add(lines, StopGenerators());
		// The screen is black before the units of both players are removed, and the group is
		// emptied so that only the thirteen new units take part in the march.
		Add(lines, {"FadeScreen(0.0, 0.0, 0.0, 1.0, 1.0)", "WaitGameTime(1.0)", "DeleteAllUnitsForPlayer(2)", "DeleteAllUnitsForPlayer(0)", "UnitGroupClear()"});
		const struct
		{
			uint32_t type;
			const char* at;
		} crossers[] = {
			{29, "WP_WARNING"},
			{21, "WP_DROP_00"},
			{21, "WP_DROP_01"},
			{21, "WP_DROP_04"},
			{28, "WP_DROP_03"},
			{29, "WP_DROP_03"},
			{21, "WP_DROP_00"},
			{21, "WP_DROP_01"},
			{21, "WP_DROP_04"},
			{28, "WP_WARNING"},
			{22, "WP_DROP_03"},
			{22, "WP_DROP_03"},
			{22, "WP_DROP_03"},
		};
		// Each unit joins the group directly after its creation, so the two lines alternate and a
		// single counter serves both.
		uint32_t next = first;
		for (const auto& crosser : crossers)
		{
			lines.push_back(Create(crosser.type, 2, next, crosser.at, true));
			lines.push_back("UnitGroupAddUnit(" + Str(next++) + ")");
		}
		Add(lines,
			{
				"UnitGroupMoveWaypoint(" + Id("WP_EVIL_DROP") + ", true, false, false, true)",
				"CameraFollowPath(\"BRIDGE_CIN\")",
				"FadeScreen(0.0, 0.0, 0.0, 0.0, 1.25)",
				"WaitGameTime(1.0)",
				"SetPlayerNeutralOn(0, 2)",
				"SetPlayerNeutralOn(2, 0)",
				"WaitGameTime(8.0)",
				"CameraJitterFull(3.0, 0.25)",
				"ObjectKillObject(" + Id("BRIDGE") + ")",
				"WaitGameTime(4.0)",
				"ObjectEnableWalkableMesh(" + Id("BRIDGE") + ", false)",
				"WaitGameTime(1.0)",
				"KillAllUnitsForPlayer(2)",
				"WaitGameTime(3.0)",
				Create(13, 0, next, "WP_HALVARD", true),
			});
		// The new Halvard's id. The earlier unit was deleted with the rest of player 0, so the
		// portrait cannot use the halvard parameter any more.
		Add(lines, PortraitIn("Left", 11, next));
		Add(lines, Line(11, 1130));
		// Written out because it combines the true flag with a time of 0 and has no pause after
		// it, which neither Whole nor Line produces.
		lines.push_back("DialoguePlayLine(11, 1140, true, 0, -1, -1, -1, true) -> 2000");
		Add(lines, PortraitOut("Left"));
		Add(lines, {"CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}
	// Nine stops for eleven slots, as slots 2 and 6 stay empty. The ids run 1035 to 1041 and then
	// 1033 and 1034, because the first two generators made sit in the last two slots.
	static Lines StopGenerators()
	{
		Lines lines;
		// In slot order: slots 0, 1, 3, 4, 5, 7, 8 (made third to ninth), then 9 and 10.
		for (uint32_t i = 2; i < 9; ++i)
			lines.push_back("UnitGeneratorStop(" + Str(FirstGeneratorId + i) + ")");
		for (uint32_t i = 0; i < 2; ++i)
			lines.push_back("UnitGeneratorStop(" + Str(FirstGeneratorId + i) + ")");
		return lines;
	}
};

TEST_F(BridgeOfCaldrunPluginTest, SetupLooksUpEveryNameAndArmsOnlyTheStartTimer)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// One pending registration, the start timer. The 0.09 s step that follows stays just below its
	// 0.1 s and must leave the trace empty.
	ASSERT_EQ(host->Triggers().Pending().size(), 1u);
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(BridgeOfCaldrunPluginTest, StartTimerArmsTheMissionAndRunsTheOpeningRushBlockAndGenerators)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	// The opening's waits pass the 10 s of timer 1, which comes after it and does nothing.
	Lines opening = ExpectedOpening();
	opening.push_back("@Event(0, 1, 0)");
	ExpectExact(Take(), opening);

	// The resume step shows the main objective.
	host->Advance(1.1f);
	// The resume step also gives back the sound levels that the cinematic's preparation read, and
	// then switches to the play music.
	Lines resume = {"@Event(0, 6, 0)", "SetCurrentHighlightedObjective(756)", "PopObjectivesScreen()",
		"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music3());
	ExpectExact(Take(), resume);
}

TEST_F(BridgeOfCaldrunPluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
		// Begins with the event code, so a failing row can be told from the message alone.
		const char* name;
		bool camp; // barricade 1 broken first
		bool recovered; // and its leader back above 60 % after a first retreat
		int code;
		std::string p1, p2; // names resolved through the fixture, or numbers
		Lines calls;
		const char* respondTrueTo = nullptr; // a method that answers true in this case
	};
	const std::string g = Str(GrathKaiId), h = Str(HalvardId);
	const std::string elf0 = Str(ElfId(0)), elf4 = Str(ElfId(4));
	auto sight = [](const std::string& unit, const char* player, bool seen)
	{ return std::string("PlayerIsUnitInLOS(") + player + ", " + unit + ") -> " + (seen ? "true" : "false"); };
	Lines halvardDefeat = {"EnableSaveLoad(false)", "AddHintText(1310)", "GameCameraScrollToUnit(" + h + ", 0.0)",
		"UnitGetPosition(" + h + ", &0.0, &0.0)", "PlayerRevealLOSAtPosition(0, 0.0, 0.0, 0.0, 30, true)"};
	Add(halvardDefeat, DefeatLines());
	Lines buildingsDefeat = {"EnableSaveLoad(false)"};
	Add(buildingsDefeat, DefeatLines());
	Lines hurlers = {"BuildingEnableGlobalBuildingDamage(false)", "UnitEnableGlobalUnitDamage(true)"};
	Add(hurlers, ExpectedHurlerScene(AfterOpeningId));
	// Counts through the three parts of the camp in the order of creation. Each call goes on from
	// the ids the one before it leaves.
	uint32_t next = AfterOpeningId;
	Lines camp = {"SetRoadblockPassability(1, true)"};
	Add(camp, ExpectedOrcCamp(next));
	Add(camp, ExpectedTrappedElves(next));
	Add(camp, ExpectedOrcArchers(next));
	// From the starting section 0, next leads to section 1 and previous to section 4. The first
	// line is dropped because TakeCalls is compared without the event headings.
	auto jump = [this](int key)
	{
		uint32_t first = AfterOpeningId, halvard = 0;
		Lines lines = ExpectedSection(key, key == 63 ? 1 : 4, first, halvard);
		lines.erase(lines.begin());
		return lines;
	};
	// A row with an empty list expects the event to pass without a single script call. That also
	// covers the leader's death, which may change the saved state but calls nothing.
	const Case cases[] = {
		{"5 Halvard, the bridge standing", false, false, 5, h, "0", halvardDefeat},
		{"5 the leader, the bridge standing", true, false, 5, g, "0", {}},
		{"5 another unit", true, false, 5, Str(DavethId), "0", {}},
		{"8 the leader recovered", true, false, 8, g, "0", {"RegisterUnitHealthBelowPercentage(" + g + ", 50.0)"}},
		{"8 another unit", true, false, 8, h, "0", {}},
		{"9 the leader hurt, first time", true, false, 9, g, "0",
			{Move(GrathKaiId, "WP_BOMBARD_00", "true, false, false, true"), "RegisterUnitHealthAbovePercentage(" + g + ", 60.0)"}},
		{"9 the leader hurt again", true, true, 9, g, "0", {Move(GrathKaiId, "WP_SPAWN_03", "true, false, false, true")}},
		{"9 another unit", true, false, 9, h, "0", {}},
		{"22 player 0", false, false, 22, "0", "0", buildingsDefeat},
		{"22 player 2", false, false, 22, "2", "0", {}},
		{"25 not in sight: watched again", true, false, 25, elf0, "0", {sight(elf0, "0", false), "RegisterUnitInLOS(" + elf0 + ", 0)"}},
		{"25 player 5's archer seen", true, false, 25, elf4, "0",
			{sight(elf4, "0", true), "ConvertPlayer(5, 0)", Timed(39, 1030, 7000), "RegisterCountdownSystemTimer(4, 2.4)",
				"AddNewMainObjective(988, false)", "SetObjectiveDescriptionID(988, 989)"},
			"PlayerIsUnitInLOS"},
		{"25 player 4's archer seen", true, false, 25, elf0, "0",
			{sight(elf0, "0", true), "ConvertPlayer(4, 0)", Timed(39, 1000, 2000), "RegisterCountdownSystemTimer(5, 2.4)",
				"AddNewMainObjective(988, false)", "SetObjectiveDescriptionID(988, 989)"},
			"PlayerIsUnitInLOS"},
		{"25 an archer seen by another player", true, false, 25, elf0, "1", {sight(elf0, "1", true)}, "PlayerIsUnitInLOS"},
		{"28 player 0 at the warning", false, false, 28, "0", "WP_WARNING", {"SetRoadblockPassability(10, false)"}},
		{"28 another player at the warning", false, false, 28, "1", "WP_WARNING", {}},
		{"28 any player at the hurler point", false, false, 28, "3", "WP_HURLER_CINEMA", hurlers},
		{"28 player 0 at block 2", false, false, 28, "0", "WP_ORC_BLOCK2_01",
			{"ObjectFlash(" + Id("BARRICADE0") + ", 0.5, 0xFFFFFFFF, 5, 0.5)"}},
		{"28 player 0 at block 1", false, false, 28, "0", "WP_ORC_BLOCK1_00",
			{"ObjectFlash(" + Id("BARRICADE1") + ", 0.5, 0xFFFFFFFF, 5, 0.5)"}},
		{"28 player 0 at the bombard point", false, false, 28, "0", "WP_BOMBARD_05",
			{Timed(11, 1075, 2000), "RegisterCountdownGameTimer(7, 2.4)", "CinematicFadeInAfterCinematic(1.0)"}},
		{"28 player 1 at the injured ranger: no rule", false, false, 28, "1", "WP_INJURED_RANGER_ARRIVE", {}},
		{"47 the first support", false, false, 47, "BRIDGE_SUPPORT2", "0", StopGenerators()},
		{"47 barricade 0", false, false, 47, "BARRICADE0", "0", {"SetRoadblockPassability(9, true)"}},
		{"47 barricade 1", false, false, 47, "BARRICADE1", "0", camp},
		{"47 barricade 6", false, false, 47, "BARRICADE6", "0", {"SetRoadblockPassability(6, true)"}},
		{"47 the bridge itself", false, false, 47, "BRIDGE", "0", {}},
		{"63 next key", false, false, 63, "0", "0", jump(63)},
		{"64 previous key", false, false, 64, "0", "0", jump(64)},
		{"76 player 0", false, false, 76, "0", "13", {"AddNewBattleGearHint(13)"}},
		{"76 player 1", false, false, 76, "1", "13", {}},
		{"29 is ignored", false, false, 29, "0", "0", {}},
	};
	// Each row gets its own mission, so no row sees the effects of another and the fixed ids hold.
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		if (c.camp)
			OpenCamp();
		// Takes the leader through one retreat and one recovery, so that the row's own event 9 is
		// the second retreat.
		if (c.recovered)
		{
			host->FireRaw(9, GrathKaiId, 0);
			host->FireRaw(8, GrathKaiId, 0);
			host->Trace().Clear();
		}
		if (c.respondTrueTo)
			host->Respond(c.respondTrueTo, {1});
		// Tries the fixture's names first and reads the text as a decimal number otherwise. A
		// misspelt name is no number, so std::stoul throws instead of letting a wrong value
		// through.
		auto number = [this](const std::string& value)
		{
			const uint32_t id = Num(value);
			return id != ScriptWorld::None ? id : uint32_t(std::stoul(value));
		};
		host->FireRaw(c.code, number(c.p1), number(c.p2));
		ExpectExact(TakeCalls(), c.calls);
	}
}

TEST_F(BridgeOfCaldrunPluginTest, GameAndSystemTimersShareOneNumbering)
{
	struct Case
	{
		uint32_t timer;
		Lines calls;
	};
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music3());
	// The party takes an id from the same counter as the units: party 1042 and its first unit
	// 1043. Units are created and added one by one, and only the complete party is sent against
	// player 0, after which the timer arms itself again.
	auto party = [this](const std::vector<uint32_t>& types, const char* rearm)
	{
		const std::string p = Str(AfterOpeningId);
		Lines lines = {"CreateAssaultWarParty(2, &" + p + ")"};
		uint32_t unit = AfterOpeningId + 1;
		for (uint32_t type : types)
		{
			lines.push_back(Create(type, 2, unit, "WP_SPAWN_00", false));
			lines.push_back("AddUnitToWarParty(2, " + p + ", " + Str(unit++) + ")");
		}
		Add(lines, {"DeployWarPartyToPlayerID(2, " + p + ", 0)", rearm});
		return lines;
	};
	// The opening's step (timer 0) is shown by its own test.
	const Case cases[] = {
		{1, {}},
		{2, party({22, 22, 22, 21, 21, 21, 28}, "RegisterCountdownGameTimer(2, 250.0)")},
		{3, party({22, 22, 21, 21, 28, 29}, "RegisterCountdownGameTimer(3, 399.0)")},
		{4, {Timed(39, 1040, 2000), "RegisterCountdownSystemTimer(9, 2.4)"}},
		{5, {Timed(39, 1010, 2000), "RegisterCountdownSystemTimer(8, 2.4)"}},
		{6, resume},
		{7, {Timed(11, 1076, 2000)}},
		{8, {Timed(39, 1020, 2000)}},
		{9, {Timed(39, 1050, 2000)}},
		{10, Music3()},
		{11, {"AddNewBattleGearHint(3)"}},
		{12, {"AddNewUnitHint(7)"}},
		{13, {"AddNewUnitHint(48)"}},
		{14, {"MarkObjectiveAsComplete(988)"}},
		{15, {}},
	};
	// Code 0 is the game timer's event and code 1 the system timer's. Every row is run under both,
	// since the same timer number must lead to the same calls.
	for (int code : {0, 1})
	{
		for (const Case& c : cases)
		{
			SCOPED_TRACE(testing::Message() << "code " << code << " timer " << c.timer);
			StartMission();
			host->FireRaw(code, c.timer, 0);
			ExpectExact(TakeCalls(), c.calls);
		}
	}

	// No party to be had: no units, and the attack still comes again.
	StartMission();
	// The missing id is printed as -1. The expectation has neither a creation nor a deployment
	// after it, only the rearming.
	host->Respond("CreateAssaultWarParty", {double(ScriptWorld::None)});
	host->FireRaw(0, 3, 0);
	ExpectExact(TakeCalls(), {"CreateAssaultWarParty(2, &-1)", "RegisterCountdownGameTimer(3, 399.0)"});
}

TEST_F(BridgeOfCaldrunPluginTest, BarricadesOpenTheirRoadblocksAndTheSecondOneTheCamp)
{
	StartMission();
	uint32_t next = AfterOpeningId;
	// One mission for all nine, so next carries on and the camp appears only at number 1.
	// FireArmed answers true only for an event that was registered, which proves that each
	// barricade is watched.
	for (int k = 0; k <= 8; ++k)
	{
		SCOPED_TRACE(k);
		ASSERT_TRUE(host->FireArmed(47, Num("BARRICADE" + std::to_string(k))));
		Lines expected = {"SetRoadblockPassability(" + std::to_string(k == 0 ? 9 : k) + ", true)"};
		if (k == 1)
		{
			Add(expected, ExpectedOrcCamp(next));
			Add(expected, ExpectedTrappedElves(next));
			Add(expected, ExpectedOrcArchers(next));
		}
		ExpectExact(TakeCalls(), expected);
	}
	// The camp's leader and every archer are watched.
	EXPECT_EQ(host->Triggers().Count(25), 8u);
	EXPECT_TRUE(host->FireArmed(9, GrathKaiId));
	EXPECT_TRUE(host->FireArmed(5, GrathKaiId));
}

TEST_F(BridgeOfCaldrunPluginTest, ArcherGroupsFreedInEitherOrderAddTheObjectiveOnceAndCompleteIt)
{
	struct Order
	{
		// Both orders are tried with different archers, since any member can free its group: 4 and
		// 7 belong to player 5, 0 and 1 to player 4.
		uint32_t first, second; // an archer of each group
		Lines firstLines, followingLines, secondLines;
	};
	// The first group starts its own chain of lines, timers 4 and 9 for player 5 or 5 and 8 for
	// player 4. The second group starts timer 14 instead, which completes the objective, so the
	// second group's chain is not expected.
	const Order orders[] = {
		{4, 0,
			{"ConvertPlayer(5, 0)", Timed(39, 1030, 7000), "RegisterCountdownSystemTimer(4, 2.4)", "AddNewMainObjective(988, false)", "SetObjectiveDescriptionID(988, 989)"},
			{Timed(39, 1040, 2000), "RegisterCountdownSystemTimer(9, 2.4)", Timed(39, 1050, 2000)},
			{"ConvertPlayer(4, 0)", Timed(39, 1000, 2000), "RegisterCountdownSystemTimer(14, 2.4)"}},
		{1, 7,
			{"ConvertPlayer(4, 0)", Timed(39, 1000, 2000), "RegisterCountdownSystemTimer(5, 2.4)", "AddNewMainObjective(988, false)", "SetObjectiveDescriptionID(988, 989)"},
			{Timed(39, 1010, 2000), "RegisterCountdownSystemTimer(8, 2.4)", Timed(39, 1020, 2000)},
			{"ConvertPlayer(5, 0)", Timed(39, 1030, 7000), "RegisterCountdownSystemTimer(14, 2.4)"}}};
	for (const Order& order : orders)
	{
		SCOPED_TRACE(order.first);
		StartMission();
		OpenCamp();
		// Not yet in sight: the watch is armed again, nothing else.
		ASSERT_TRUE(host->FireArmed(25, ElfId(order.first)));
		ExpectExact(TakeCalls(), {"PlayerIsUnitInLOS(0, " + Str(ElfId(order.first)) + ") -> false", "RegisterUnitInLOS(" + Str(ElfId(order.first)) + ", 0)"});

		SeeArcher(order.first);
		Lines calls = TakeCalls();
		ASSERT_FALSE(calls.empty());
		// The first call is the sight check, which the two orders share; the rest is compared from
		// the second one on.
		ExpectExact(Lines(calls.begin() + 1, calls.end()), order.firstLines);
		// Another archer of the same group changes nothing.
		SeeArcher(order.first == 4 ? 6 : 2);
		// The one call left is the sight check. The conversion, the speech and the objective must
		// not come a second time.
		EXPECT_EQ(TakeCalls().size(), 1u);

		// The first group's two more lines follow, each after the one before.
		host->Advance(5.0f);
		ExpectExact(TakeCalls(), order.followingLines);

		SeeArcher(order.second);
		calls = TakeCalls();
		ASSERT_FALSE(calls.empty());
		ExpectExact(Lines(calls.begin() + 1, calls.end()), order.secondLines);
		// Stops 0.1 s before the 2.4 s timer runs out. The next step reaches it, which pins the
		// delay from both sides.
		host->Advance(2.3f);
		ExpectExact(TakeCalls(), {});
		host->Advance(0.1f);
		ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(988)"});
		const Decoded state = SavedState();
		EXPECT_EQ(state.at("elfGroup5Freed"), std::vector<uint32_t>{1});
		EXPECT_EQ(state.at("elfGroup4Freed"), std::vector<uint32_t>{1});
	}
}

TEST_F(BridgeOfCaldrunPluginTest, TheLeaderRetreatsTwiceToTwoPlaces)
{
	StartMission();
	OpenCamp();
	const std::string g = Str(GrathKaiId);
	// The watches alternate. Hurt below 50 percent arms the recovery at 60 percent, and recovery
	// arms the hurt watch again; the gap between the two values keeps one wound from triggering
	// both.
	ASSERT_TRUE(host->FireArmed(9, GrathKaiId));
	ExpectExact(TakeCalls(), {Move(GrathKaiId, "WP_BOMBARD_00", "true, false, false, true"), "RegisterUnitHealthAbovePercentage(" + g + ", 60.0)"});
	ASSERT_TRUE(host->FireArmed(8, GrathKaiId));
	ExpectExact(TakeCalls(), {"RegisterUnitHealthBelowPercentage(" + g + ", 50.0)"});
	ASSERT_TRUE(host->FireArmed(9, GrathKaiId));
	ExpectExact(TakeCalls(), {Move(GrathKaiId, "WP_SPAWN_03", "true, false, false, true")});
	// The second retreat arms nothing, so the leader has no third one.
	EXPECT_EQ(host->Triggers().Count(8) + host->Triggers().Count(9), 0u);
	EXPECT_EQ(SavedState().at("grathKaiRetreated"), std::vector<uint32_t>{1});
}

TEST_F(BridgeOfCaldrunPluginTest, TheSupportsFallOnlyAfterTheHurlersAndTheFourthBringsTheFinale)
{
	StartMission();
	// The hurler scene makes the supports destroyable by type 39 only and watches them.
	Near("WP_HURLER_CINEMA");
	Lines scene = {"BuildingEnableGlobalBuildingDamage(false)", "UnitEnableGlobalUnitDamage(true)"};
	Add(scene, ExpectedHurlerScene(AfterOpeningId));
	ExpectExact(TakeCalls(), scene);
	host->Advance(1.1f);
	ExpectInOrder(TakeCalls(), {"SetCurrentHighlightedObjective(986)", "PopObjectivesScreen()"});

	// The first down stops every generator; the second and third do nothing more.
	ASSERT_TRUE(host->FireArmed(47, Num("BRIDGE_SUPPORT3")));
	ExpectExact(TakeCalls(), StopGenerators());
	for (const char* support : {"BRIDGE_SUPPORT1", "BRIDGE_SUPPORT4"})
	{
		ASSERT_TRUE(host->FireArmed(47, Num(support)));
		ExpectExact(TakeCalls(), {});
	}
	// The attack timers still come after the generators stopped.
	host->Advance(260.0f);
	// Compared in order rather than exactly, because the hint timers also run out during this long
	// wait. The party's id is 1055, as the hurler scene used thirteen ids from 1042 on.
	ExpectInOrder(TakeCalls(), {"CreateAssaultWarParty(2, &" + Str(AfterOpeningId + 13) + ")", "RegisterCountdownGameTimer(2, 250.0)"});
	host->Advance(150.0f);
	ExpectInOrder(TakeCalls(), {"RegisterCountdownGameTimer(3, 399.0)"});
	// Adds the hurler scene's thirteen ids, the first party with seven units and the second with
	// six: 1042 plus 13, 8 and 7 is 1070. It relies on each attack timer having fired once in the
	// two waits.
	const uint32_t next = AfterOpeningId + 13 + 8 + 7;

	// The fourth: the finale, and the mission is won; Halvard's death afterwards loses nothing.
	ASSERT_TRUE(host->FireArmed(47, Num("BRIDGE_SUPPORT2")));
	ExpectExact(TakeCalls(), ExpectedFinale(next, HalvardId));
	// The Halvard made at the end of the finale; the next line tries the one from the opening.
	// Neither death may lead to a defeat now.
	host->FireRaw(5, next + 13, 0);
	host->FireRaw(5, HalvardId, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(BridgeOfCaldrunPluginTest, DefeatComesWithHalvardBeforeTheBridgeFallsOrWithTheLastBuilding)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(5, HalvardId));
	ExpectInOrder(TakeCalls(), {"EnableSaveLoad(false)", "AddHintText(1310)", "EndGame(false)", "EnableSaveLoad(true)"});

	// Three supports down is not yet the bridge.
	StartMission();
	Near("WP_HURLER_CINEMA");
	for (const char* support : {"BRIDGE_SUPPORT1", "BRIDGE_SUPPORT2", "BRIDGE_SUPPORT3"})
		Destroy(support);
	host->Trace().Clear();
	host->FireRaw(5, HalvardId, 0);
	ExpectInOrder(TakeCalls(), {"AddHintText(1310)", "EndGame(false)"});

	StartMission();
	// Fired through its registration, so this also proves that the loss of the last building is
	// watched for player 0.
	ASSERT_TRUE(host->FireArmed(22, 0));
	Lines defeat = {"EnableSaveLoad(false)"};
	Add(defeat, DefeatLines());
	ExpectExact(TakeCalls(), defeat);
}

TEST_F(BridgeOfCaldrunPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	// The status is the -1 that Setup set.
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	// The three switches are those turned off in play: save and load for a defeat, and the two
	// kinds of global damage for the hurler scene.
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

TEST_F(BridgeOfCaldrunPluginTest, DeveloperKeysWalkTheFourSectionsAndLeaveOnlyTheNewSectionArmed)
{
	StartMission();
	// Nothing arms the keys before one was pressed.
	EXPECT_EQ(host->Triggers().Count(63) + host->Triggers().Count(64), 0u);
	struct Step
	{
		int key, section;
	};
	// Previous from the starting 0 goes to 4, next from 4 to 1, previous from 1 to 4 again.
	const Step steps[] = {{64, 4}, {63, 1}, {63, 2}, {63, 3}, {64, 2}, {64, 1}, {64, 4}, {63, 1}};
	// Runs on through all eight steps, because a jump deletes the units but does not set the id
	// counter back.
	uint32_t next = AfterOpeningId;
	for (const Step& step : steps)
	{
		SCOPED_TRACE(testing::Message() << "key " << step.key << " to section " << step.section);
		uint32_t halvard = 0;
		const Lines expected = ExpectedSection(step.key, step.section, next, halvard);
		host->FireRaw(step.key, 0, 0);
		ExpectExact(Take(), expected);
		// One registration of each key, the new section's registrations and timers once each,
		// and nothing of the section before.
		EXPECT_EQ(host->Triggers().Count(63), 1u);
		EXPECT_EQ(host->Triggers().Count(64), 1u);
		// Counts as well as contents have to match: a registration left over from the section
		// before, or one armed twice, makes the sorted lists differ.
		EXPECT_EQ(PendingRegistrations(), ArmedAfterClearing(expected));

		const Decoded state = SavedState();
		EXPECT_EQ(state.at("currentSection"), std::vector<uint32_t>{uint32_t(step.section)});
		EXPECT_EQ(state.at("halvardUnit"), std::vector<uint32_t>{halvard});
		// Section 3 alone counts both archer groups as freed. Each other section must set the
		// flags back, also when it is entered from section 3.
		const uint32_t free = step.section == 3 ? 1 : 0;
		EXPECT_EQ(state.at("elfGroup5Freed"), std::vector<uint32_t>{free});
		EXPECT_EQ(state.at("elfGroup4Freed"), std::vector<uint32_t>{free});
	}
}

// A section with the camp (1, 2 and 4) keeps the leader's and the archers' watches through its
// clearing: an archer seen frees its group, and the leader falls back when hurt.
TEST_F(BridgeOfCaldrunPluginTest, SectionsWithTheCampKeepTheLeadersAndTheArchersWatches)
{
	// Starting from section 0, the number of presses equals the section reached. Section 3 is left
	// out because it has no leader.
	for (int presses : {1, 2, 4})
	{
		SCOPED_TRACE(testing::Message() << "section " << presses);
		StartMission();
		for (int i = 0; i < presses; ++i)
			host->FireRaw(63, 0, 0);
		host->Trace().Clear();
		const Decoded state = SavedState();
		ASSERT_EQ(state.at("currentSection"), std::vector<uint32_t>{uint32_t(presses)});
		// The archers' ids depend on how many buildings and units the jumps made, so they are read
		// from the saved state. Index 5 is one of player 5's group.
		const uint32_t archer = state.at("elfUnit")[5];
		host->RespondOnce("PlayerIsUnitInLOS", {1});
		ASSERT_TRUE(host->FireArmed(25, archer));
		ExpectInOrder(TakeCalls(), {"ConvertPlayer(5, 0)"});
		const uint32_t leader = state.at("grathKaiUnit")[0];
		ASSERT_TRUE(host->FireArmed(9, leader));
		ExpectInOrder(TakeCalls(), {"UnitMoveWaypoint(" + Str(leader) + ", " + Id("WP_BOMBARD_00") + ", true, false, false, true)"});
	}
}

TEST_F(BridgeOfCaldrunPluginTest, AJumpStartsWithTheBridgeWholeAndSectionThreeHasTheArchersFree)
{
	StartMission();
	OpenCamp();
	SeeArcher(1);
	Near("WP_HURLER_CINEMA");
	Destroy("BRIDGE_SUPPORT1");
	Destroy("BRIDGE_SUPPORT4");
	host->Trace().Clear();
	Decoded state = SavedState();
	ASSERT_EQ(state.at("supportsDestroyed"), std::vector<uint32_t>{2});
	ASSERT_EQ(state.at("elfGroup4Freed"), std::vector<uint32_t>{1});

	// Two presses of previous: from 0 round to 4, then to 3. Both sections must begin without any
	// support counted as down.
	for (int key : {64, 64})
	{
		host->FireRaw(key, 0, 0);
		host->Trace().Clear();
		state = SavedState();
		EXPECT_EQ(state.at("supportsDestroyed"), std::vector<uint32_t>{0});
		EXPECT_EQ(state.at("supportDown"), (std::vector<uint32_t>{0, 0, 0, 0}));
	}
	// Section 3 now: both groups count as free, so an archer seen converts nobody.
	ASSERT_EQ(state.at("currentSection"), std::vector<uint32_t>{3});
	EXPECT_EQ(state.at("elfGroup5Freed"), std::vector<uint32_t>{1});
	EXPECT_EQ(state.at("elfGroup4Freed"), std::vector<uint32_t>{1});
	const uint32_t archer = state.at("elfUnit")[5];
	host->RespondOnce("PlayerIsUnitInLOS", {1});
	ASSERT_TRUE(host->FireArmed(25, archer));
	ExpectExact(TakeCalls(), {"PlayerIsUnitInLOS(0, " + Str(archer) + ") -> true"});
	// A support lost in the new section is the first one again: the generators are stopped.
	Near("WP_HURLER_CINEMA");
	host->Trace().Clear();
	// The same stops as in the first mission: a jump makes no new generators, so the slots still
	// hold the opening's ids.
	ASSERT_TRUE(host->FireArmed(47, Num("BRIDGE_SUPPORT2")));
	ExpectExact(TakeCalls(), StopGenerators());
}

TEST_F(BridgeOfCaldrunPluginTest, ALoadedSectionOutOfRangeJumpsIntoTheFour)
{
	StartMission();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// The end of the sound levels is the start of currentSection: 4 bytes of version and 16 of
	// levels give offset 20.
	const size_t at = SavedFieldEnds(SavedFields)[SectionField - 1];
	// One below the four sections, one above, and a word that reads as -1 when signed. Each must
	// lead to section 1 with next and to section 4 with previous.
	for (uint32_t section : {0u, 5u, 0xFFFFFFFFu})
	{
		for (const int key : {63, 64})
		{
			SCOPED_TRACE(testing::Message() << "section " << section << ", key " << key);
			ASSERT_TRUE(host->RestoreGame(saved, PatchBlock(saved.block, at, BlockWord(section))));
			// Load arms neither key.
			EXPECT_EQ(host->Triggers().Count(63) + host->Triggers().Count(64), 0u);
			host->FireRaw(key, 0, 0);
			host->Trace().Clear();
			EXPECT_EQ(SavedState().at("currentSection"), std::vector<uint32_t>{key == 63 ? 1u : 4u});
		}
	}
}

// Into play: the camp open, player 5's archers free, the hurler scene over with its objective
// still pending, supports 1 and 3 down, the leader back above 60 % after its first retreat.
void DriveIntoPlay(ScriptHost& host)
{
	// Has to come first: it creates the leader and the archers under the ids used below, before
	// the hurler scene draws any.
	host.FireRaw(47, host.World().IdOf("BARRICADE1"), 0);
	host.RespondOnce("PlayerIsUnitInLOS", {1});
	host.FireRaw(25, ElfId(5), 0);
	// No time is advanced afterwards, so the 1.1 s timer that shows the new objective has not run
	// out.
	host.FireRaw(28, 0, host.World().IdOf("WP_HURLER_CINEMA"));
	host.FireRaw(47, host.World().IdOf("BRIDGE_SUPPORT1"), 0);
	host.FireRaw(47, host.World().IdOf("BRIDGE_SUPPORT3"), 0);
	host.FireRaw(9, GrathKaiId, 0);
	host.FireRaw(8, GrathKaiId, 0);
}

TEST_F(BridgeOfCaldrunPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// The fields are packed without gaps. The first four take 28 bytes, the five flag fields 8
	// more, and the remaining eleven fields are made of 4-byte words that add 180.
	ASSERT_EQ(saved.block.size(), 216u);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	const uint32_t none = 0xFFFFFFFFu;
	// Breaking barricade 1 used 33 ids: ten for the camp, eight trapped archers and fifteen orc
	// archers. The first hurler is therefore 1075.
	const uint32_t firstHurler = AfterOpeningId + 33;
	auto ids = [](uint32_t first, uint32_t count)
	{
		std::vector<uint32_t> values;
		for (uint32_t i = 0; i < count; ++i)
			values.push_back(first + i);
		return values;
	};
	std::vector<uint32_t> barricades;
	for (int i = 0; i <= 8; ++i)
		barricades.push_back(Num("BARRICADE" + std::to_string(i)));
	const uint32_t g = FirstGeneratorId;
	// Two supports are counted, and supportDown marks them by position, 1 and 3. The empty
	// generator slots 2 and 6 hold -1, and the slots from 9 on hold the two generators made first.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"currentSection", {0}},
		{"supportsDestroyed", {2}},
		{"elfGroup5Freed", {1}},
		{"elfGroup4Freed", {0}},
		{"supportDown", {1, 0, 1, 0}},
		{"grathKaiRetreated", {1}},
		{"grathKaiDown", {0}},
		{"halvardUnit", {HalvardId}},
		{"davethUnit", {DavethId}},
		{"hurlerUnit", ids(firstHurler, 6)},
		{"spare", {0, 0}},
		{"grathKaiUnit", {GrathKaiId}},
		{"bridgeObject", {Num("BRIDGE")}},
		{"supportObject", {Num("BRIDGE_SUPPORT1"), Num("BRIDGE_SUPPORT2"), Num("BRIDGE_SUPPORT3"), Num("BRIDGE_SUPPORT4")}},
		{"barricadeObject", barricades},
		{"generatorSlot", {g + 2, g + 3, none, g + 4, g + 5, g + 6, none, g + 7, g + 8, g, g + 1}},
		{"PendingObjective", {986}},
		{"elfUnit", ids(ElfId(0), 8)},
	};
	// The loop goes through the expected fields, so a failure names the field it concerns.
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(BridgeOfCaldrunPluginTest, SaveFreshLoadSaveIsByteIdenticalAfterAJumpAndTwoSupports)
{
	StartMission();
	host->FireRaw(63, 0, 0);
	host->FireRaw(63, 0, 0);
	Near("WP_HURLER_CINEMA");
	Destroy("BRIDGE_SUPPORT2");
	Destroy("BRIDGE_SUPPORT4");
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(SavedState().at("currentSection"), std::vector<uint32_t>{2});

	// Load looks up the waypoints again but not the bridge, the supports or the barricades, whose
	// ids come from the saved block. It arms timer 10 for the music and leaves out the start
	// timer, so the opening does not run again.
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, Actors());
	Add(load, LockedTypes());
	Add(load, {"SetGameConsoleGood()", "SetMissionType(0)", "SetCampaignTypeGood()", "RegisterCountdownGameTimer(10, 0.1)"});
	Lines restore = {"@Event(0, 10, 0)"};
	Add(restore, Music3());
	ExpectRestoredAlike(saved, load, restore);

	// The count goes on from two: a third support is no first one, the fourth no finale yet.
	ASSERT_TRUE(host->FireArmed(47, Num("BRIDGE_SUPPORT1")));
	ExpectExact(TakeCalls(), {});
	ASSERT_TRUE(host->FireArmed(47, Num("BRIDGE_SUPPORT3")));
	ExpectInOrder(TakeCalls(), {"CinematicFadeOutBeforeCinematic(1.0)", "CinematicEndGame(true)"});
}

TEST_F(BridgeOfCaldrunPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	// What a freshly loaded plug-in holds before Setup.
	std::vector<uint8_t> fresh;
	// A new host without Setup, so its saved block shows the plug-in's starting values. Fields
	// beyond a cut must keep exactly these.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	// Each pair is a field's index and a number of bytes within that field. {1, 9} ends inside the
	// third sound level, so that whole array keeps its starting values; {19, 31} is one byte short
	// of the full 216.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {1, 0}, {1, 9}, {2, 3}, {3, 0}, {4, 0}, {6, 2}, {7, 0}, {9, 0}, {11, 13}, {12, 4}, {15, 7}, {16, 30},
			{17, 21}, {18, 0}, {19, 2}, {19, 31}});
}

TEST_F(BridgeOfCaldrunPluginTest, HostileEventsInPlayRunClean)
{
	StartMission();
	DriveIntoPlay(*host);
	// Small values serve as player, timer and section numbers at once, joined by the limits of
	// signed and unsigned 32-bit numbers and by ids that the rules compare with.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 14, 63, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu,
		0xFFFFFFFFu, HalvardId, GrathKaiId, ElfId(0), ElfId(7)};
	for (const char* name : {"BRIDGE_SUPPORT1", "BRIDGE_SUPPORT4", "BARRICADE1", "BARRICADE8", "BRIDGE",
			 "WP_HURLER_CINEMA", "WP_WARNING", "WP_BOMBARD_05"})
		numbers.push_back(Num(name));
	// A lasting answer, unlike RespondOnce, so every sight event goes past the check and into the
	// conversion rules.
	host->Respond("PlayerIsUnitInLOS", {1});
	// No trace is compared here. The test is about the plug-in getting through combinations that
	// no registration would deliver.
	FireEveryEvent(numbers);
}

} // namespace
