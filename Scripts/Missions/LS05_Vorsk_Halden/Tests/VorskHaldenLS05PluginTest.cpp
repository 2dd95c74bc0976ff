// Light-side mission 5 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code; the waypoint names
// come from the fixture, which lists them in slot order.
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Ids the host hands out from 1000, in the order the mission creates things: Setup's three
// decorations, then the opening.
constexpr uint32_t VorrhunId = 1003;
// Vorrhun takes 1003, then the opening places five buildings, 1004 to 1008, and the foundry is the
// last of them. A creation added or dropped before it shifts this id and those after it.
constexpr uint32_t FoundryId = 1008;
constexpr uint32_t FirstRangerId = 1029;
// The ten ambush units, 1031 to 1040, come just before the hero. ExpectedOpening counts its own
// ids up from VorrhunId and checks that it arrives at this value.
constexpr uint32_t HeroId = 1041;
// Sounds draw from the same id counter as units, so the march sound of the intro takes 1058 and
// the Boss, made after the cinematic, gets 1059.
constexpr uint32_t MarchSoundId = 1058;
constexpr uint32_t BossId = 1059;
constexpr uint32_t FirstPlayId = 1060; // the first id made after the opening

// The id reported when a building has no resource object. The saved block also holds it as the
// start value of some fields, such as SpiderGenerator and PendingObjective.
const uint32_t None = 0xFFFFFFFFu;

// The saved block, transcribed from the mission's state table: 557 bytes.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"Hero", 1, 4},
	{"Reserved7to18", 12, 4},
	{"Reserved19", 1, 4},
	{"Reserved20to32", 13, 4},
	{"SpiderCave", 1, 4},
	{"Reserved34to36", 3, 4},
	{"PlayerOre", 1, 4},
	{"EggPatch", 6, 4},
	{"OrcCamp1Building", 6, 4},
	{"OrcCamp2Building", 6, 4},
	{"OrcCamp3Building", 7, 4},
	{"Reserved63to72", 10, 4},
	{"Reserved73to82", 10, 4},
	{"Reserved83to108", 26, 4},
	{"Boss", 1, 4},
	{"TierOneBowman", 2, 4},
	{"ArmyType58Unit", 1, 4},
	{"FortressType58Unit", 1, 4},
	{"FortressModel", 1, 4},
	{"ReservedFlags115to140", 26, 1},
	{"TierOneBowmanDead", 2, 1},
	{"ReservedFlags143to144", 2, 1},
	{"Reserved145", 1, 4},
	{"Reserved146to151", 6, 4},
	{"SpiderGenerator", 4, 4},
	{"Lightbringer", 2, 4},
	{"LightbringerAttacker", 3, 4},
	{"LightbringerAttackerDead", 3, 1},
	{"PendingObjective", 1, 4},
};
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// The order counts twice: it is the order of the lookups in Setup and the order of the ids in the
// saved field OrcCamp1Building, which has room for these six.
const char* const Camp1[] = {"ORC_CAMP_1_BARRACKS_1", "ORC_CAMP_1_BARRACKS_2", "ORC_CAMP_1_EVIL_KEEP",
	"ORC_CAMP_1_TOWER_1", "ORC_CAMP_DWELLING", "ORC_CAMP_1_TOWER_2"};
// Looked up and deleted in Setup like the first camp, but the saved-block test expects their ids
// in no field.
const char* const Outposts[] = {"ORC_BASE_1_HOVEL", "ORC_BASE_1_POST_1", "ORC_BASE_1_POST_2", "ORC_BASE_1_POST_3",
	"ORC_BASE_1_POST_4", "ORC_OUTPOST_POST_1", "ORC_OUTPOST_POST_2"};
// The slaughterhouse stands last because Setup handles it differently: its resource object is
// asked for between the lookup and the deletion. The order is also that of the saved field
// OrcCamp2Building.
const char* const Camp2[] = {"ORC_CAMP_2_EVIL_KEEP", "ORC_CAMP_2_BARRACKS_1", "ORC_CAMP_2_BARRACKS_2",
	"ORC_CAMP_2_TOWER_1", "ORC_CAMP_2_TOWER_2", "ORC_CAMP_2_SLAUGHTERHOUSE"};
// The one camp that Setup looks up without deleting. Its seven ids fill OrcCamp3Building in this
// order.
const char* const Camp3[] = {"ORC_CAMP_3_DWELLING_1", "ORC_CAMP_3_DWELLING_2", "ORC_CAMP_3_BARRACKS_1",
	"ORC_CAMP_3_BARRACKS_2", "ORC_CAMP_3_EVIL_KEEP", "ORC_CAMP_3_TOWER_1", "ORC_CAMP_3_TOWER_2"};
// Looked up last among the named objects in Setup; the six ids fill the saved field EggPatch in
// this order.
const char* const EggPatches[] = {"EGG_PATCH_1", "EGG_PATCH_2", "EGG_PATCH_3", "EGG_PATCH_4", "EGG_PATCH_5",
	"EGG_PATCH_6"};

// The fixture's waypoints in slot order; slots 104 to 119 carry no name.
std::vector<std::string> FixtureWaypoints()
{
	std::ifstream file(VORSK_HALDEN_LS05_FIXTURE);
	// The last argument turns exceptions off, so an absent or malformed fixture gives a discarded
	// value here instead of a throw, and the function returns an empty list. The count check in
	// LookUpWaypoints then reports it.
	const nlohmann::json fixture = nlohmann::json::parse(file, nullptr, false);
	std::vector<std::string> names;
	if (!fixture.is_discarded())
		for (const auto& name : fixture["waypoints"])
			names.push_back(name.get<std::string>());
	return names;
}

std::string N(uint32_t value)
{
	return Str(value);
}

// Builds expected traces as text, one line per host call, and compares them with what the host
// recorded. The helpers nest: small ones format one call, the Expected functions join them into a
// whole event. Ids are not read back from the host but worked out by counting creations, so a
// changed number of units in one helper moves the ids that later helpers and tests rely on.
class VorskHaldenLS05PluginTest : public MissionPluginTest
{
protected:
	VorskHaldenLS05PluginTest()
		: MissionPluginTest(VORSK_HALDEN_LS05_FIXTURE, VORSK_HALDEN_LS05_PLUGIN)
	{
	}

	// A fresh mission just past the opening's two timers (fade-in at 1 s, sound back at 2 s; the
	// first hint is due at 30 s), with an empty trace.
	void StartMission()
	{
		StartHost();
		host->Setup();
		// Runs out the 0.1 s timer 0 that Setup arms. Its event is the whole opening, which in
		// turn arms timers 28 and 26 for the next step.
		host->Advance(0.1f);
		host->Advance(2.0f);
		host->Trace().Clear();
	}

	// The waypoint id of a slot, through the fixture's slot order.
	std::string W(unsigned int slot) const
	{
		// Static, so the fixture is read once for the whole test run and not again for each slot.
		static const std::vector<std::string> names = FixtureWaypoints();
		// The list leaves out the 16 unnamed slots, so a slot from 120 on lies 16 places lower:
		// slot 120 is index 104 and slot 304 is index 288. Do not pass 104 to 119: slot 110 would
		// give index 94, the waypoint of slot 94.
		const size_t index = slot < 104 ? slot : slot - 16;
		// An index past the end, as with a fixture that did not load, gives "?" instead of reading
		// outside the list. In Near, std::stoul throws on that text.
		return index < names.size() ? Id(names[index]) : "?";
	}
	// Player 0 reaches the waypoint of a slot.
	void Near(unsigned int slot) { host->FireRaw(28, 0, uint32_t(std::stoul(W(slot)))); }

	// Pieces of expected traces.
	Lines LookUpWaypoints() const
	{
		const std::vector<std::string> names = FixtureWaypoints();
		// 104 names for slots 0 to 103 and 185 for slots 120 to 304 make 289. This is EXPECT and
		// not ASSERT because gtest's fatal checks need a function that returns void.
		EXPECT_EQ(names.size(), 289u);
		Lines lines;
		// Takes list indexes, not slots, with the end left out. The second bound keeps a short
		// list from being read past its end once the count check has failed.
		auto lookUp = [&](size_t from, size_t to)
		{
			for (size_t i = from; i < to && i < names.size(); ++i)
				lines.push_back("GetMapWaypointID(" + Quote(names[i]) + ") -> " + Id(names[i]));
		};
		// The fortress cinematics (slots 236 to 292) first, then 0 to 235, then 293 to 304.
		lookUp(220, 277);
		// Slot 235 is index 219, hence the end 220. The three ranges hold 57, 220 and 12 names,
		// 289 together, so each name is looked up exactly once.
		lookUp(0, 220);
		lookUp(277, 289);
		return lines;
	}
	// Setup and Load share this list. The flag covers the two locks that the rescue opens, unit
	// type 4 and building 20: they are expected in Setup and in a game saved before the rescue,
	// but not in one saved after it.
	static Lines LockedTypes(bool lightbringersLocked)
	{
		Lines lines = {"UnitSetTypeEnabled(15, false)"};
		// These two calls come between type 15 and type 16, so they are put in here and not
		// appended at the end.
		if (lightbringersLocked)
			Add(lines, {"UnitSetTypeEnabled(4, false)", "EnableBuildingTypeGood(20, false)"});
		Add(lines,
			{
				"UnitSetTypeEnabled(16, false)",
				"UnitSetTypeEnabled(12, false)",
				"UnitSetTypeEnabled(11, false)",
				"EnableBuildingTypeGood(22, false)",
				"EnableBuildingTypeGood(16, false)",
				"EnableBuildingTypeGood(17, false)",
				"EnableBuildingTypeGood(21, false)",
				"LimitAIBuildings(6, 8, 0)",
				"PlayerAddTechnique(2, 66)",
				"UnitSetTypeEnabled(39, false)",
				"UnitSetTypeEnabled(37, true)",
			});
		// For these buildings type 39 is taken out and type 37 put at index 0, which goes with
		// type 39 being disabled and type 37 enabled just above.
		for (int building : {13, 29, 30, 31, 36})
			Add(lines, {"BuildingRemoveUnit(" + std::to_string(building) + ", 39)", "BuildingAddUnitToIndex(" + std::to_string(building) + ", 37, 0)"});
		// In call order, not sorted. Keep it so, because the traces are compared line by line.
		for (int technique : {2, 8, 12, 13, 1, 7, 3, 9, 32, 28, 30, 52, 44, 31, 29, 26, 27, 67, 6, 17})
			lines.push_back("EnableTechnique(" + std::to_string(technique) + ", false)");
		for (int type : {30, 32, 36, 35, 1})
			lines.push_back("UnitSetTypeEnabled(" + std::to_string(type) + ", false)");
		Add(lines,
			{
				"AIUseCustomProfile(6)",
				"AIProfileSetDifficulty(6, 0)",
				"AIProfileSetAggressivenessAlpha(6, 0.6)",
				"AIProfileSetTacticsAlpha(6, 0.3)",
				"AIProfileSetScoutingAlpha(6, 0.5)",
				"AIProfileSetHarassmentAlpha(6, 0.3)",
				"AIProfileSetUsesBattleGear(6, true)",
				"AIProfileSetUsesHeroes(6, false)",
				"AISetMaxNumUnitsOfTypePerParty(6, 25, 3)",
			});
		return lines;
	}
	// Used by both Setup and Load, at different places: near the end of Setup, but straight after
	// the waypoint lookups in Load.
	static Lines Actors()
	{
		Lines lines = {"DialogueEnableSpeech()", "DialogueEnableSubtitles()"};
		for (int actor : {5, 15, 23, 29, 31, 16})
			lines.push_back("DialogueLoadActor(" + std::to_string(actor) + ")");
		return lines;
	}
	// What a loaded game must do again: waypoint ids, dialogue actors, locks and console settings.
	// No GetObjectID call is expected, though the fortress model is animated; its id is part of
	// the saved block, in FortressModel. Timer 27 then brings the music back after 0.1 s.
	Lines LoadTrace(bool lightbringersLocked) const
	{
		Lines lines = {"@Load"};
		Add(lines, LookUpWaypoints());
		Add(lines, Actors());
		Add(lines, LockedTypes(lightbringersLocked));
		Add(lines, {"SetGameConsoleGood()", "SetMissionType(3)", "SetCampaignTypeGood()", "ObjectPlayAnimation(" + Id("Q_MODEL_VKH") + ", 1, 0)", "RegisterCountdownGameTimer(27, 0.1)"});
		return lines;
	}
	// Shared by timer 26 after the opening and timer 27 after a load. The playlist is cleared
	// before track 21 goes in, so the intro's track 42 does not stay in it.
	static Lines Music21() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(21)", "MusicStartMusic()"}; }
	// Saving is off while the two lines are spoken and on again after EndGame. The answer of 2000
	// is what the host gives when a test has set no other length for DialoguePlayLine.
	static Lines Defeat()
	{
		return {"EnableSaveLoad(false)", "DialoguePlayLine(23, 1130, true, 7000, -1, -1, -1, true) -> 2000",
			"DialoguePlayLine(23, 1135, true, 7000, -1, -1, -1, true) -> 2000", "EndGame(false)", "EnableSaveLoad(true)"};
	}
	// The time is passed as text so that it stands in the trace exactly as written, "0.0" and not
	// "0". The default is a cut without travel time.
	static std::string Camera(const std::string& name, const char* seconds = "0.0")
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", " + seconds + ", true, true)";
	}
	static std::string Path(const std::string& name) { return "CameraFollowPath(" + Quote(name) + ")"; }
	static std::string Wait(const char* seconds) { return std::string("WaitGameTime(") + seconds + ")"; }
	// Kept apart from Wait because the opening uses both clocks, sometimes within one spoken line,
	// and a trace with the wrong one must not match.
	static std::string SystemWait(const char* seconds) { return std::string("WaitSystemTime(") + seconds + ")"; }
	static std::string Speech(int kind, int type, bool flag = true)
	{
		return "SoundPlaySpeechFXEvent(" + std::to_string(kind) + ", " + std::to_string(type) + ", " +
			(flag ? "true" : "false") + ", -1.0)";
	}
	static std::string Once(uint32_t unit, int animation, int repeat = -1)
	{
		return "UnitPlayAnimationOnce(" + N(unit) + ", " + std::to_string(animation) + ", " + std::to_string(repeat) + ")";
	}
	// The side, "Left" or "Right", becomes part of the function names. The background fades in
	// over 250 ms and the unit over 500 ms, with the actor set between the two.
	static Lines Portrait(const char* side, uint32_t actor, uint32_t unit)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(250, 1.0, false, 0)",
			"DialogueSet" + s + "PortraitActor(" + N(actor) + ", " + N(unit) + ")",
			"DialogueFade" + s + "PortraitUnitToAlpha(500, 1.0, false, 0)"};
	}
	static Lines PortraitOut(const char* side)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(500, 0.0, false, 0)",
			"DialogueFade" + s + "PortraitUnitToAlpha(500, 0.0, false, 0)"};
	}
	// The defaults are for a plain move. Where a unit gets a second destination straight after the
	// first, the callers pass true as the third flag, as for the marchers and the spiders.
	std::string Move(uint32_t unit, unsigned int slot, const char* flags = "true, false, false, true") const
	{
		return "UnitMoveWaypoint(" + N(unit) + ", " + W(slot) + ", " + flags + ")";
	}
	// The host prints an output parameter as "&" and the value it received, so the new unit's id
	// stands inside the argument list and not after an arrow as with buildings.
	std::string Create(int type, int player, uint32_t id, unsigned int slot, bool flag = true) const
	{
		return "UnitCreate(" + std::to_string(type) + ", " + std::to_string(player) + ", &" + N(id) + ", " + W(slot) +
			", " + (flag ? "true" : "false") + ")";
	}
	std::string OnBuilding(int type, int player, uint32_t id, unsigned int slot) const
	{
		return "UnitCreateOnBuilding(" + std::to_string(type) + ", " + std::to_string(player) + ", &" + N(id) + ", " +
			W(slot) + ")";
	}

	// Setup, with the slaughterhouse's resource object reported or not.
	Lines ExpectedSetup(uint32_t slaughterhouseResource) const
	{
		// The end-of-game check is switched off and the screen blacked out before anything is
		// looked up or deleted. Afterwards the mission itself ends the game, through the Boss's
		// death or the loss of all of player 0.
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, LookUpWaypoints());
		Add(lines, LockedTypes(true));
		Add(lines, {"EnableSky()", "SetSkyTexture(1547, 1547)"});
		auto lookUp = [&](const char* name)
		{ lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"); };
		// Each building is deleted right after its lookup, not in a second pass.
		auto lookUpAndDelete = [&](const char* name)
		{
			lookUp(name);
			lines.push_back("BuildingDeleteBuilding(" + Id(name) + ")");
		};
		lookUpAndDelete("PLAYER_KEEP_1");
		for (const char* name : Camp1)
			lookUpAndDelete(name);
		for (const char* name : Outposts)
			lookUpAndDelete(name);
		for (const char* name : Camp2)
		{
			lookUp(name);
			// Compared as std::string, since comparing the two pointers would not compare the
			// text. The resource object is asked for even when there is none; only the food call
			// depends on the answer.
			if (std::string(name) == "ORC_CAMP_2_SLAUGHTERHOUSE")
			{
				lines.push_back("BuildingGetAttachedResourceID(" + Id(name) + ", &" + N(slaughterhouseResource) + ")");
				if (slaughterhouseResource != None)
					lines.push_back("ObjectSetContainedFood(" + N(slaughterhouseResource) + ", 6000.0)");
			}
			lines.push_back("BuildingDeleteBuilding(" + Id(name) + ")");
		}
		// No deletion here: the third camp stays on the map and its ids are kept.
		for (const char* name : Camp3)
			lookUp(name);
		lookUp("Q_MODEL_VKH");
		lookUp("PLAYER_ORE");
		// The ore object named for the player is emptied in Setup; the opening then puts ore into
		// the foundry's resource object.
		lines.push_back("ObjectSetContainedOre(" + Id("PLAYER_ORE") + ", 0.0)");
		lookUp("SPIDER_CAVE");
		lines.push_back("ObjectDeleteObject(" + Id("SPIDER_CAVE") + ")");
		for (const char* name : EggPatches)
			lookUp(name);
		// Each row stands for two calls, since the relation is set once in each direction: the 17
		// rows give 34 lines. The order matters where a pair is set more than once or where one
		// row undoes another.
		const struct
		{
			const char* call;
			int a, b;
		} pairs[] = {
			{"SetAllianceOn", 1, 3},
			{"SetAllianceOn", 2, 3},
			{"SetAllianceOn", 1, 2},
			{"SetAllianceOn", 1, 4},
			{"SetAllianceOn", 2, 4},
			{"SetAllianceOn", 2, 6},
			{"SetPlayerNeutralOn", 4, 3},
			{"SetPlayerNeutralOn", 4, 1},
			{"SetPlayerNeutralOn", 4, 2},
			{"SetPlayerNeutralOn", 4, 0},
			{"SetPlayerNeutralOff", 0, 6},
			{"SetPlayerNeutralOff", 0, 2},
			{"SetPlayerNeutralOff", 0, 1},
			{"SetPlayerNeutralOff", 0, 3},
			{"SetPlayerNeutralOff", 5, 6},
			{"SetAllianceOff", 6, 5},
			{"SetAllianceOn", 1, 6},
		};
		for (const auto& pair : pairs)
		{
			const std::string a = std::to_string(pair.a), b = std::to_string(pair.b);
			Add(lines, {std::string(pair.call) + "(" + a + ", " + b + ")", std::string(pair.call) + "(" + b + ", " + a + ")"});
		}
		// Timer 0 is the one trigger that Setup arms, and it starts the opening. The status of -1
		// set here is what Skip later reads back.
		Add(lines, {"ResourceSetFood(0, 300)", "ResourceSetOre(0, 500)", "SetGameConsoleGood()", "SetMissionType(3)", "SetCampaignTypeGood()", "RegisterCountdownGameTimer(0, 0.1)", "SetScriptStatus(-1)", "EnableFogOfWar()", "SetPlayerTechLevel(0, 4)", "SetPlayerTechLevel(6, 3)"});
		// The three decorations get ids 1000 to 1002 from slots 250 to 252. Their coordinates are
		// the answer that the Setup test gives for GetWaypoint, so this trace fits only with that
		// answer set.
		for (unsigned int slot = 250; slot <= 252; ++slot)
			Add(lines, {"GetWaypoint(" + W(slot) + ", &1.5, &-2.0, &30.25)", "ObjectCreateObject(228, 4, 1.5, -2.0, 30.25) -> " + N(1000 + slot - 250)});
		// Players 2 and 3 have all five AI parts off. Player 6 has everything on but building,
		// which the opening switches on together with its population limit and resources.
		for (int player : {2, 3, 6})
		{
			const std::string p = std::to_string(player), rest = player == 6 ? "true" : "false";
			Add(lines, {"EnableAIBuilding(" + p + ", false)", "EnableAIFighting(" + p + ", " + rest + ")", "EnableAITraining(" + p + ", " + rest + ")", "EnableAIHarvesting(" + p + ", " + rest + ")", "EnableAIFreeUnitDefense(" + p + ", " + rest + ")"});
		}
		Add(lines, Actors());
		Add(lines,
			{
				"PlayerAddTechnique(6, 66)",
				"PlayerAddTechnique(6, 51)",
				"PlayerAddTechnique(0, 21)",
				"EnableShroud(true)",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(6, 1135)",
				"PlayerContributeScoreToAnotherPlayer(2, 6)",
				"PlayerContributeScoreToAnotherPlayer(3, 6)",
				"PlayerOmitPlayerFromScoreReport(1)",
				"PlayerOmitPlayerFromScoreReport(4)",
				"PlayerOmitPlayerFromScoreReport(5)",
			});
		return lines;
	}

	// The opening's ids, in creation order.
	struct OpeningIds
	{
		std::vector<uint32_t> army; // the 19 units of player 2
		// Kept apart from the army because it belongs to player 6, and because it comes first in
		// the march but last when the units are settled.
		uint32_t armyType58 = 0;
		// They stand in for the band during the cinematic only; the opening deletes both once it
		// has ended.
		uint32_t rangers[2] = {};
		std::vector<uint32_t> ambush; // two type 28, four type 22, four type 25
		// Eight units of player 0: two of type 37, two of type 47 and four of type 2. They hold
		// looped animation 35 while the cinematic runs.
		std::vector<uint32_t> band;
	};

	// The timed lines after "CP_FIXED_TAVE", every line 3000 ms long.
	Lines ExpectedTimedLines(const OpeningIds& ids) const
	{
		const uint32_t hero = HeroId, ranger = ids.rangers[0];
		// The flag after the line number is false here, and the script fills the speaking time
		// with animations and waits. For the host to answer 3000, a test must set that length
		// before the opening runs.
		auto line = [](int actor, int number)
		{
			return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(number) +
				", false, 2000, -1, -1, -1, true) -> 3000";
		};
		// The waits add up to the line's length: 1.2 + 1.2 + 0.6 = 3.0 s, and 0.5 s follows as a
		// pause. The third part is what is left of the 3000 ms, so another answer would change it.
		Lines lines = {line(5, 1410), SystemWait("1.2"), Once(hero, 95), SystemWait("1.2"), Once(hero, 6),
			SystemWait("0.6"), SystemWait("0.5"), Path("CINE_LS05_INTRO_RANGER")};
		Add(lines, Portrait("Right", 15, ranger));
		Add(lines, PortraitOut("Left"));
		// The same sum with other parts: 0.9 + 1.5 + 0.6 = 3.0 s, then the pause of 0.5 s.
		Add(lines, {line(15, 1040), Once(ranger, 95), SystemWait("0.9"), Once(ranger, 7), SystemWait("1.5"), Once(ranger, 95), SystemWait("0.6"), SystemWait("0.5")});
		// This line is timed on the game clock, 1.8 + 1.2 = 3.0 s, while the pause after it is on
		// the system clock.
		Add(lines, {line(15, 1050), Once(ranger, 6), Wait("1.8"), Once(ranger, 66), Wait("1.2"), SystemWait("0.5"), Path("CINE_LS05_INTRO_TAVE")});
		Add(lines, Portrait("Left", 5, hero));
		Add(lines, PortraitOut("Right"));
		Add(lines, {line(5, 1420), SystemWait("1.2"), Once(hero, 6), SystemWait("1.2"), Once(hero, 7), SystemWait("0.6"), Wait("0.5")});
		Add(lines, {line(5, 1430), SystemWait("0.3"), Once(hero, 95), SystemWait("1.2"), Once(hero, 66), SystemWait("1.5"), SystemWait("0.5")});
		// 0.3 + 1.2 + 1.5 = 3.0 s again, but the last line is followed by a full second of game
		// time before the portrait goes.
		Add(lines, {line(5, 1440), SystemWait("0.3"), Once(hero, 6), SystemWait("1.2"), Once(hero, 22), SystemWait("1.5"), Wait("1.0")});
		return lines;
	}

	Lines ExpectedIntroCinematic(const OpeningIds& ids) const
	{
		const uint32_t hero = HeroId;
		const std::string fortress = Id("Q_MODEL_VKH");
		// The first four arguments are outputs, the sound levels before the cinematic. They are
		// given back to CinematicRestoreSound when timer 26 runs out two seconds after the
		// opening.
		Lines lines = {"CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.6, 1.0, 0.8, 1.0)",
			"MusicClearPlaylist()", "MusicAddToPlaylist(42)", "MusicAddToPlaylist(21)", "MusicStartMusic()", "CameraEnable()",
			Camera("CINE_FIXED_LS05_INTRO_ARMY_SARRAN")};
		for (uint32_t ranger : ids.rangers)
			lines.push_back("UnitFaceWaypoint(" + N(ranger) + ", " + W(84) + ", true)");
		// A second loop, not one body: both rangers are turned first, then both use gear 14.
		for (uint32_t ranger : ids.rangers)
			lines.push_back("UnitBattleGearActivate(" + N(ranger) + ", 14, false)");
		lines.push_back("CinematicBegin(1.0, true)");
		const char* stroll = "false, false, false, true";
		// The ambush falls into two groups. The first six, made at slot 56, leave for 93 at once;
		// the last four, made at 55, walk to 56 and follow to 93 some seconds later.
		for (size_t i = 0; i < 6; ++i)
			lines.push_back(Move(ids.ambush[i], 93, stroll));
		lines.push_back(Wait("2.0"));
		for (size_t i = 6; i < 10; ++i)
			lines.push_back(Move(ids.ambush[i], 56, stroll));
		Add(lines, {Wait("4.0"), Speech(17, 22), Wait("0.5"), Speech(17, 28), Wait("1.0")});
		for (size_t i = 6; i < 10; ++i)
			lines.push_back(Move(ids.ambush[i], 93, stroll));
		Add(lines, {Speech(17, 22), Speech(17, 25), Wait("5.5"), Camera("CINE_FIXED_LS05_INTRO_ARMY_SARRAN_ZOOM", "2.5"), Wait("4.0"), "UnitSetWaypoint(" + N(hero) + ", " + W(121) + ", true)", Move(hero, 127), Camera("CINE_FIXED_LS05_INTRO_TAVEREL"), "CameraFollowUnit(" + N(hero) + ", 0.0)"});
		// The ambush units go as soon as the camera has left them for the hero, so none of them is
		// there when play begins.
		for (uint32_t unit : ids.ambush)
			lines.push_back("UnitDelete(" + N(unit) + ")");
		lines.push_back(Wait("8.25"));
		Add(lines, Portrait("Left", 5, hero));
		// With the flag true, a line is followed by nothing but the half-second pause. Compare the
		// timed lines, where the flag is false and the script waits out the length itself.
		Add(lines, {"DialoguePlayLine(5, 1400, true, 2000, -1, -1, -1, true) -> 3000", SystemWait("0.5"), "UnitPlayAnimation(" + N(hero) + ", 66, -1, false)", "DialoguePlayLine(5, 1405, true, 2000, -1, -1, -1, true) -> 3000", SystemWait("0.5")});
		Add(lines, PortraitOut("Left"));
		// The fortress animation played here is the same call that LoadTrace expects, so a loaded
		// game shows the model as the opening left it. The sound's answer is kept, because
		// SoundStopSound needs it later in the scene.
		Add(lines,
			{
				Camera("CINE_FIXED_VKH_VORRHUN_ARMY_GATES"),
				Move(VorrhunId, 140, stroll),
				"ObjectPlayAnimation(" + fortress + ", 1, 0)",
				Wait("8.0"),
				Camera("CINE_FIXED_VKH_VORRHUN_ARMY_GATES_ZOOM", "3.0"),
				Wait("2.0"),
				"UnitSetWaypoint(" + N(hero) + ", " + W(120) + ", true)",
				"UnitFaceWaypoint(" + N(hero) + ", " + W(103) + ", true)",
				Once(VorrhunId, 99),
				Speech(16, 33, false),
				Wait("1.0"),
				"SoundPlaySound(413, 1.0, 0.0) -> " + N(MarchSoundId),
			});
		// The unit of type 58 marches first, then the 19 of the army in creation order.
		std::vector<uint32_t> marchers = {ids.armyType58};
		marchers.insert(marchers.end(), ids.army.begin(), ids.army.end());
		// Two orders per unit, to slot 137 and on to 138, so the 20 marchers give 40 lines. The
		// third flag differs in the second order, which follows without waiting for the first to
		// end.
		for (uint32_t unit : marchers)
			Add(lines, {Move(unit, 137), Move(unit, 138, "true, false, true, true")});
		Add(lines,
			{
				Wait("2.0"),
				Once(VorrhunId, 22),
				Wait("2.0"),
				Speech(6, 22),
				Speech(6, 51),
				Path("CINE_VKH_VORRHUN_ARMY_PAN_CAMERA"),
				Wait("0.5"),
				Speech(6, 51),
				Wait("0.5"),
				Speech(6, 49),
				Wait("0.5"),
				Speech(6, 21),
				Wait("0.5"),
				Speech(6, 22),
				Speech(6, 49),
				Wait("1.0"),
				Speech(6, 22),
				Speech(6, 49),
				Wait("6.0"),
				"SoundStopSound(" + N(MarchSoundId) + ", 3.0)",
				Camera("CINE_FIXED_VKH_VORRHUN_ARMY_ORC_BASE_3"),
				Wait("1.0"),
				Path("CINE_VKH_VORRHUN_ARMY_ZOOM_CAMERA"),
				"UnitCelebrateVictoryAll(2)",
				Speech(17, 22),
				Speech(17, 51),
				Wait("1.0"),
				Speech(17, 28),
				Wait("2.0"),
				Camera("CP_FIXED_TAVE"),
				Wait("1.5"),
			});
		Add(lines, Portrait("Left", 5, hero));
		Add(lines, ExpectedTimedLines(ids));
		Add(lines, PortraitOut("Left"));
		// The view given here for the cinematic lasts one second into play: timer 28 calls
		// ObjectDisableLOS on the same model.
		Add(lines, {"ObjectEnableLOS(" + fortress + ")", "CinematicEnd(0.25)"});
		for (uint32_t ranger : ids.rangers)
			lines.push_back(Once(ranger, 35, 0));
		return lines;
	}

	// The opening with the foundry's resource object reported as foundryOre; none is not filled.
	Lines ExpectedOpening(uint32_t foundryOre) const
	{
		// The running id. Each creation takes the present value and raises it by one, so the lines
		// below must stay in the mission's order of creation.
		uint32_t next = VorrhunId;
		OpeningIds ids;
		Lines lines = {"@Event(0, 0, 0)", "CinematicFadeOutBeforeCinematic(1.0)", Create(33, 2, next++, 139, false)};
		// The foundry is the type 18 in the last place: 1003 for Vorrhun plus five buildings makes
		// it 1008, the FoundryId asked about next.
		for (const auto& [type, slot] : std::vector<std::pair<int, unsigned int>>{{30, 216}, {14, 300}, {14, 301}, {14, 302}, {18, 304}})
			lines.push_back("BuildingCreateBuildingAtWaypoint(" + std::to_string(type) + ", 0, " + W(slot) +
				", 1.0, true, true) -> " + N(next++));
		lines.push_back("BuildingGetAttachedResourceID(" + N(FoundryId) + ", &" + N(foundryOre) + ")");
		// The query is expected either way; only with an object to fill does the ore call follow.
		if (foundryOre != None)
			lines.push_back("ObjectSetContainedOre(" + N(foundryOre) + ", 6000.0)");
		// Notes the id before it is used up, so the cinematic and the clean-up can name the unit
		// later. A null list is for units whose id the caller has already noted or does not need.
		auto make = [&](int type, int player, unsigned int slot, std::vector<uint32_t>* keep)
		{
			if (keep)
				keep->push_back(next);
			lines.push_back(Create(type, player, next++, slot));
		};
		for (int type : {52, 22, 22, 22, 52})
			make(type, 2, 133, &ids.army);
		for (int i = 0; i < 5; ++i)
			make(21, 2, 134, &ids.army);
		// Copied before make raises the counter; after the call it would name the next unit.
		ids.armyType58 = next;
		make(58, 6, 135, nullptr);
		for (int type : {49, 49, 49, 52, 49})
			make(type, 2, 135, &ids.army);
		for (int i = 0; i < 4; ++i)
			make(51, 2, 136, &ids.army);
		ids.rangers[0] = next;
		make(47, 0, 297, nullptr);
		ids.rangers[1] = next;
		make(47, 0, 298, nullptr);
		for (int type : {28, 28, 22, 22, 22, 22})
			make(type, 6, 56, &ids.ambush);
		for (int i = 0; i < 4; ++i)
			make(25, 6, 55, &ids.ambush);
		// 1003 plus one unit, five buildings, 19 army units, one of type 58, two rangers and ten
		// ambush units is 1041. A failure here means that this function and the constants at the
		// top no longer agree.
		EXPECT_EQ(next, HeroId);
		make(14, 0, 103, nullptr);
		// The hero's death is watched from here on, but it only arms timer 14, after which nothing
		// follows.
		Add(lines, {"RegisterUnitKilled(" + N(HeroId) + ")", "UnitAddToGlobalHeroPortrait(" + N(HeroId) + ")", "GameCameraMoveToUnit(" + N(HeroId) + ")", "GameCameraScrollToLocation(340.0, 240.0, 0.0)"});
		for (int i = 0; i < 2; ++i)
			make(37, 0, 213, &ids.band);
		for (int type : {47, 47, 2, 2, 2, 2})
			make(type, 0, 103, &ids.band);
		lines.push_back(Create(40, 6, next++, 122, false));
		lines.push_back(Create(40, 6, next++, 123, false));
		Add(lines, {"EnableAIBuilding(6, true)", "EnableAIFighting(6, true)", "EnableAIHarvesting(6, true)", "EnableAITraining(6, true)", "EnableAIWorkerFighting(6, false)", "PlayerSetPopulationCapacity(6, 70)", "ResourceSetFood(6, 600)", "ResourceSetOre(6, 600)"});
		// The id is used twice, in the creation and in the patrol order, so it is raised in the
		// second line and not the first.
		for (int i = 0; i < 4; ++i)
		{
			lines.push_back(Create(25, 2, next, 299));
			lines.push_back("UnitPatrolToWaypoint(" + N(next++) + ", " + W(94) + ", false, false, false)");
		}
		// These two get a second patrol leg, to slot 84, with the middle flag set; the four units
		// above have one leg.
		for (int type : {28, 29})
		{
			lines.push_back(Create(type, 2, next, 194));
			lines.push_back("UnitPatrolToWaypoint(" + N(next) + ", " + W(72) + ", false, false, false)");
			lines.push_back("UnitPatrolToWaypoint(" + N(next++) + ", " + W(84) + ", false, true, false)");
		}
		// After the hero come eight units of the band, two of type 40 and six on patrol: 1042 to
		// 1057. The next id belongs to the march sound.
		EXPECT_EQ(next, MarchSoundId);
		for (uint32_t unit : ids.band)
			lines.push_back("UnitPlayAnimationLooped(" + N(unit) + ", 35, 0)");
		Add(lines, ExpectedIntroCinematic(ids));
		// A single play of animation 35 replaces the loop that held the band during the cinematic.
		for (uint32_t unit : ids.band)
			lines.push_back(Once(unit, 35, 0));
		// Vorrhun is there for the scene only. The Boss is a new unit of player 1 at slot 170,
		// which is also where objective 753 points. Its death is not watched yet: that
		// registration comes with the waking of the fortress.
		Add(lines, {"UnitDelete(" + N(VorrhunId) + ")", OnBuilding(79, 1, BossId, 170), "UnitSetExperienceLevel(" + N(BossId) + ", 10)"});
		std::vector<uint32_t> settled = ids.army;
		settled.push_back(ids.armyType58);
		// The marchers are put on their goal, slot 138, wherever the march had brought them when
		// the cinematic ended.
		for (uint32_t unit : settled)
			Add(lines, {"UnitSetWaypoint(" + N(unit) + ", " + W(138) + ", true)", Once(unit, 35, 0)});
		// Timer 28 is registered after 26 but runs out first, at 1 s, so the picture comes back a
		// second before the sound, the music and the objective.
		Add(lines,
			{
				"UnitSetWaypoint(" + N(HeroId) + ", " + W(120) + ", true)",
				"UnitFaceWaypoint(" + N(HeroId) + ", " + W(103) + ", true)",
				"UnitDelete(" + N(ids.rangers[0]) + ")",
				"UnitDelete(" + N(ids.rangers[1]) + ")",
				"ResetShroud()",
				"AddNewMainObjective(753, false)",
				"SetObjectiveDescriptionID(753, 754)",
				"SetObjectiveType(753, 0)",
				"SetObjectiveWaypoint(753, " + W(170) + ")",
				"AddNewMainObjective(978, false)",
				"MarkObjectiveAsPersistantUntilComplete(978, true)",
				"SetObjectiveDescriptionID(978, 979)",
				"GetCameraBoundaryID(\"LS05_CLEANSING_OF_VORSK_HALDEN\") -> 1",
				"SetActiveCameraBoundary(1)",
				"SetRoadblockPassability(41, true)",
				"SetRoadblockPassability(42, true)",
				"SetRoadblockPassability(43, true)",
				"SetRoadblockPassability(5, false)",
				"RegisterCountdownGameTimer(26, 2.0)",
				"RegisterCountdownGameTimer(28, 1.0)",
			});
		// RegisterMissionTriggers.
		for (const auto& [slot, radius] : std::vector<std::pair<unsigned int, int>>{{141, 15}, {293, 10}, {171, 15}, {178, 15}, {182, 15}})
			lines.push_back("RegisterPlayerNearWaypoint(0, " + W(slot) + ", " + std::to_string(radius) + ")");
		// The events behind these: code 24 for everything dead, 50 for a technique, 93 for
		// training, 29 for the units lost. The count of five is what makes event 29 show its hint.
		Add(lines, {"RegisterEverythingDead(0)", "RegisterCountdownGameTimer(24, 30.0)", "RegisterTechniqueLearned(0, 14)", "RegisterTechniqueLearned(0, 0)", "RegisterUnitTrainingStartedForType(6, 25)", "RegisterUnitTrainingStartedForType(0, 2)", "RegisterNumUnitsLost(0, 5, 4, -1)"});
		// The host answers false for each of the 32 gears, so all of them are registered; each
		// gives two lines, 64 in all. Event 76 then shows the hint of the gear that was learned.
		for (int gear : {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6, 19, 27, 45, 10, 25,
				 44, 41, 15, 43, 42, 40})
			Add(lines, {"PlayerHasPlayerPurchasedBattleGear(0, " + std::to_string(gear) + ") -> false", "RegisterBattleGearLearned(0, " + std::to_string(gear) + ")"});
		return lines;
	}

	// WakeFortress with its units made from the given id on: 38 garrison units, each standing
	// guard, the first two watched.
	struct GarrisonUnit
	{
		unsigned int slot; // 0: at (340, 235)
		int type;
		bool onBuilding;
	};
	Lines ExpectedWake(uint32_t first) const
	{
		// The row order is the creation order and so fixes the ids. The first two rows are the
		// watched bowmen, and the row with slot 0, index 15, is the unit saved as
		// FortressType58Unit.
		static const GarrisonUnit units[] = {
			{142, 21, true},
			{142, 21, true},
			{143, 21, true},
			{143, 21, true},
			{144, 21, true},
			{144, 21, true},
			{145, 21, true},
			{145, 21, true},
			{146, 21, true},
			{146, 21, true},
			{147, 22, false},
			{147, 52, false},
			{148, 22, false},
			{148, 22, false},
			{148, 21, false},
			{0, 58, false},
			{149, 22, false},
			{149, 52, false},
			{150, 22, false},
			{150, 22, false},
			{151, 21, true},
			{152, 29, true},
			{154, 21, true},
			{155, 21, true},
			{156, 21, true},
			{157, 22, true},
			{158, 22, true},
			{159, 52, true},
			{160, 22, true},
			{161, 22, true},
			{161, 52, true},
			{160, 29, true},
			{166, 22, true},
			{166, 22, true},
			{166, 22, true},
			{159, 52, true},
			{159, 52, true},
			{166, 22, true},
		};
		// Other tests count on this number: whatever is made after the waking starts at
		// FirstPlayId + 38, or 1098.
		static_assert(sizeof units / sizeof units[0] == 38);
		Lines lines;
		uint32_t id = first;
		for (const GarrisonUnit& unit : units)
		{
			// Slot 0 is a marker here and is not looked up. This unit is placed by coordinates,
			// and its last flag is false.
			if (unit.slot == 0)
				lines.push_back("UnitCreateAtLocation(58, 6, &" + N(id) + ", 340.0, 235.0, false)");
			else if (unit.onBuilding)
				lines.push_back(OnBuilding(unit.type, 6, id, unit.slot));
			else
				lines.push_back(Create(unit.type, 6, id, unit.slot));
			lines.push_back("UnitStandGuard(" + N(id++) + ", false, false)");
			// True once, after the tenth unit: the two registrations stand between the bowmen of
			// slots 142 to 146 and the first unit on the ground.
			if (id == first + 10)
				Add(lines, {"RegisterUnitKilled(" + N(first) + ")", "RegisterUnitKilled(" + N(first + 1) + ")"});
		}
		// From here on the Boss's death counts. A test that wants that event armed must therefore
		// call Near(141) first.
		Add(lines, {"PlayerAddTechnique(6, 63)", "PlayerAddTechnique(6, 54)", "RegisterUnitKilled(" + N(BossId) + ")"});
		return lines;
	}
	// Four more bowmen of type 21 at slots 162 to 165, eight lines in all. The ids begin wherever
	// the caller's count stands, because this happens once for each watched bowman.
	Lines ExpectedFallBack(uint32_t first) const
	{
		Lines lines;
		for (unsigned int slot = 162; slot <= 165; ++slot)
		{
			lines.push_back(OnBuilding(21, 6, first, slot));
			lines.push_back("UnitStandGuard(" + N(first++) + ", false, false)");
		}
		return lines;
	}
	// A spider sent from the building at spawn to destination, then queue.
	Lines ExpectedSpider(uint32_t id, unsigned int spawn, unsigned int destination, unsigned int queue) const
	{
		return {OnBuilding(27, 3, id, spawn), Move(id, destination, "true, false, false, false"),
			Move(id, queue, "true, false, true, false")};
	}
	// A spawn point uses three slots in a row: spawn 172 sends its spiders to 173 and then on to
	// 174. Both orders are set before the start, and the generator takes an id from the common
	// counter.
	Lines ExpectedGenerator(uint32_t id, unsigned int spawn, const char* interval) const
	{
		const std::string g = N(id);
		return {"UnitGeneratorCreate(" + W(spawn) + ", 3, 27, 0, " + interval + ", 1, 6) -> " + g,
			"UnitGeneratorSetModeMoveWaypoint(" + g + ", " + W(spawn + 1) + ", true, false, false)",
			"UnitGeneratorSetModeMoveWaypoint(" + g + ", " + W(spawn + 2) + ", true, false, true)",
			"UnitGeneratorStart(" + g + ")"};
	}
	// Uses five ids: two units of type 4 for player 5, then three attackers of type 49 for player
	// 6. The first and third attack the first lightbringer, the second the other one.
	Lines ExpectedRescue(uint32_t first) const
	{
		const std::string lb1 = N(first), lb2 = N(first + 1);
		Lines lines = {Create(4, 5, first, 294, false), Create(4, 5, first + 1, 295, false)};
		const std::string targets[] = {lb1, lb2, lb1};
		for (uint32_t i = 0; i < 3; ++i)
			Add(lines, {Create(49, 6, first + 2 + i, 296), "UnitAttackUnit(" + N(first + 2 + i) + ", " + targets[i] + ", false)"});
		// The deaths are registered after the last attacker exists, not inside the loop that makes
		// them.
		for (uint32_t i = 0; i < 3; ++i)
			lines.push_back("RegisterUnitKilled(" + N(first + 2 + i) + ")");
		// Both start with gear 24 turned on themselves, and both report when it is ready again,
		// although only the first has it renewed.
		for (const std::string& lb : {lb1, lb2})
			lines.push_back("UnitBattleGearActivateTargetUnit(" + lb + ", 24, " + lb + ", true, false, true)");
		Add(lines, {"RegisterBattleGearReady(" + lb1 + ", 24)", "RegisterBattleGearReady(" + lb2 + ", 24)"});
		return lines;
	}
	// Opens what the conditional part of LockedTypes closes and hands both units from player 5 to
	// player 0. The timers are not in order of time: 22 runs out first at 5 s, then 21 at 8 s and
	// 23 at 20 s.
	static Lines ExpectedFreed(uint32_t firstLightbringer)
	{
		return {"UnitSetTypeEnabled(4, true)", "EnableBuildingTypeGood(20, true)",
			"UnitChangePlayer(" + N(firstLightbringer) + ", 0)", "UnitChangePlayer(" + N(firstLightbringer + 1) + ", 0)",
			"RegisterCountdownGameTimer(21, 8.0)", "RegisterCountdownGameTimer(23, 20.0)",
			"RegisterCountdownGameTimer(22, 5.0)"};
	}
	static std::string Renew(uint32_t lightbringer)
	{
		return "UnitBattleGearActivateTargetUnit(" + N(lightbringer) + ", 24, " + N(lightbringer) + ", true, false, true)";
	}

	// The Boss's death: the generators that exist stopped and deleted, the hero sent up, the
	// victory cinematic with its five units made from the given id on, and the win.
	Lines ExpectedVictory(const std::vector<uint32_t>& generators, uint32_t first) const
	{
		// The caller lists only the generators that were started, in the order of the spawn
		// points; an empty list gives no lines here.
		Lines lines;
		for (uint32_t generator : generators)
			Add(lines, {"UnitGeneratorStop(" + N(generator) + ")", "UnitGeneratorDelete(" + N(generator) + ")"});
		Add(lines, {Move(HeroId, 170), "CinematicFadeOutBeforeCinematic(1.0)"});
		// Five ids for the units of the scene, and a sixth, first + 5, for the effect played in
		// it.
		const uint32_t u1 = first, u2 = first + 1, u3 = first + 2, u4 = first + 3, u5 = first + 4;
		const struct
		{
			int type;
			uint32_t id;
			unsigned int slot, faces;
		} speakers[] = {{49, u1, 125, 173}, {49, u2, 131, 140}, {21, u3, 140, 173}, {21, u4, 129, 140}};
		for (const auto& s : speakers)
			Add(lines, {Create(s.type, 1, s.id, s.slot), "UnitFaceWaypoint(" + N(s.id) + ", " + W(s.faces) + ", true)"});
		Add(lines,
			{
				Create(25, 1, u5, 173),
				"UnitFaceUnit(" + N(u5) + ", " + N(u1) + ", true)",
				"UnitSetUnitVisible(" + N(u5) + ", true)",
				"SetAllianceOn(1, 0)",
				"SetAllianceOn(0, 1)",
				"UnitMoveAllUnitsInRadiusWaypoint(0, " + W(173) + ", 20.0, " + W(138) + ", true, true)",
				"CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)",
				"MusicAddToPlaylist(41)",
				"MusicSetPlaylistNext()",
				"MusicStartMusic()",
				"CameraEnable()",
				Camera("CINE_FIXED_VICTORY_TORCH_SHOT"),
				Move(HeroId, 197, "false, false, false, true"),
				"CinematicBegin(1.0, true)",
				Wait("2.0"),
				Path("CINE_VICTORY_VKH_PAN_OUT"),
				Wait("2.0"),
				"EffectPlayWayPoint(357, " + W(198) + ", &" + N(first + 5) + ")",
				Wait("5.0"),
				Camera("CINE_FIXED_VICTORY_GATES_ZOOM"),
			});
		Add(lines, Portrait("Left", 29, u5));
		Add(lines, {"DialoguePlayLine(29, 1000, true, 3000, -1, -1, -1, true) -> 2000", SystemWait("0.5"), Camera("CINE_FIXED_VICTORY_GATES", "5.0")});
		Add(lines, Portrait("Right", 31, u3));
		Add(lines, PortraitOut("Left"));
		Add(lines, {"DialoguePlayLine(31, 1000, true, 2000, -1, -1, -1, true) -> 2000", SystemWait("0.5")});
		Add(lines, PortraitOut("Right"));
		// The speaker of the first line leaves first, so the order differs from the order of
		// creation.
		for (uint32_t unit : {u5, u1, u2, u3, u4})
			lines.push_back(Move(unit, 138));
		for (int player : {1, 2, 6, 3})
			lines.push_back("UnitMoveAllUnitsInRadiusWaypoint(" + std::to_string(player) + ", " + W(139) + ", 50.0, " +
				W(138) + ", true, true)");
		// The win goes through CinematicEndGame, once the cinematic has ended, where the defeat
		// calls EndGame directly.
		Add(lines, {Camera("CINE_FIXED_VICTORY_FINAL"), Wait("0.5"), "UnitCelebrateVictoryAll(0)", Path("CINE_VICTORY_VKH_FINAL_SHOT"), Wait("11.0"), "CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}
};

TEST_F(VorskHaldenLS05PluginTest, SetupLooksUpEveryNameAndArmsOnlyTheStartTimer)
{
	const struct
	{
		const char* name;
		uint32_t resource; // what BuildingGetAttachedResourceID reports for the slaughterhouse
	} cases[] = {{"no resource object reported", None}, {"a resource object reported", 77}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartHost();
		host->Respond("GetWaypoint", {1.5, -2.0, 30.25});
		// Answered once, since Setup asks about one building. Without this the host reports None,
		// which is the first case.
		if (c.resource != None)
			host->RespondOnce("BuildingGetAttachedResourceID", {double(c.resource)});
		host->Setup();
		ExpectExact(Take(), ExpectedSetup(c.resource));
		// One pending trigger is the start timer. The death, proximity and learning triggers wait
		// for the opening, so nothing can fire in an unprepared mission.
		EXPECT_EQ(host->Triggers().Pending().size(), 1u);
		// Just short of the 0.1 s, so the opening must not have begun.
		host->Advance(0.09f);
		ExpectExact(Take(), {});
	}
}

TEST_F(VorskHaldenLS05PluginTest, OpeningPlaysTheIntroThenArmsTheTriggersAndTwoTimersFinishIt)
{
	host->Setup();
	host->Trace().Clear();
	host->Respond("DialoguePlayLine", {3000});
	// Set after Setup on purpose: Setup asks the same question about the slaughterhouse and would
	// use up the single answer.
	host->RespondOnce("BuildingGetAttachedResourceID", {88});
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening(88));

	// The steps bracket the timers, counted from the end of the opening: nothing at 0.99 s, timer
	// 28 at 1 s, 26 at 2 s and 24 at 30 s.
	host->Advance(0.99f);
	ExpectExact(Take(), {});
	host->Advance(0.01f);
	ExpectExact(Take(), {"@Event(0, 28, 0)", "ObjectDisableLOS(" + Id("Q_MODEL_VKH") + ")", "GameCameraMoveToUnit(" + N(HeroId) + ")", "ResetShroud()", "CinematicFadeInAfterCinematic(1.0)"});
	host->Advance(1.0f);
	Lines resume = {"@Event(0, 26, 0)", "SetCurrentHighlightedObjective(753)", "PopObjectivesScreen()",
		"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music21());
	ExpectExact(Take(), resume);
	host->Advance(28.0f);
	ExpectExact(Take(), {"@Event(0, 24, 0)", "AddHintText(799)"});

	// A foundry the game gives no resource object: no ore is put in none.
	StartHost();
	host->Setup();
	host->Trace().Clear();
	// The length of the spoken lines is set again because StartHost gave a fresh host; the
	// attached resource is left unanswered, so the foundry reports None.
	host->Respond("DialoguePlayLine", {3000});
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening(None));
}

TEST_F(VorskHaldenLS05PluginTest, TimerSteps)
{
	struct Case
	{
		uint32_t timer;
		Lines calls;
	};
	const Case cases[] = {
		{14, {}}, // the hero's death arms it; nothing follows
		{21, {"AddNewUnitHint(4)"}},
		{22, {"DialoguePlayLine(16, 1000, false, 2000, -1, -1, -1, true) -> 2000"}},
		{23, {"AddNewBattleGearHint(24)"}},
		{24, {"AddHintText(799)"}},
		{25, {"AddHintText(800)"}},
		// The objective was shown at 2 s: only the sound and the music.
		{26, []
			{
				Lines lines = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
				Add(lines, Music21());
				return lines;
			}()},
		{27, Music21()},
		{1, {}},
		{12, {}},
		{29, {}},
		{None, {}},
	};
	// One mission serves all the rows, so a row sees what the earlier ones did. Timer 26 has
	// already run once during StartMission.
	StartMission();
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.timer);
		// FireRaw delivers the event whether or not such a timer is armed, which lets numbers that
		// were not registered be tried as well.
		host->FireRaw(0, c.timer, 0);
		// TakeCalls leaves out the "@Event" line that Take returns, so an empty list means that
		// the event made no call.
		ExpectExact(TakeCalls(), c.calls);
	}
}

TEST_F(VorskHaldenLS05PluginTest, EachRowOfTheDispatchTable)
{
	// Where the mission stands before the event: after the opening, with the fortress woken, or
	// with the rescue under way.
	enum Before
	{
		Opening,
		Woken,
		Rescue,
	};
	struct Case
	{
		const char* name;
		Before before;
		int code;
		// Functions and not values, so the parameters and expected calls are worked out after the
		// mission of that row has been started.
		std::function<uint32_t()> p1, p2;
		std::function<Lines()> calls;
	};
	auto n = [](uint32_t value)
	{ return [value]
	  { return value; }; };
	auto wp = [this](unsigned int slot)
	{ return [this, slot]
	  { return uint32_t(std::stoul(W(slot))); }; };
	auto lines = [](Lines calls)
	{ return [calls]
	  { return calls; }; };
	const uint32_t tier1 = FirstPlayId, tier2 = FirstPlayId + 1;
	// The same ids as the bowmen above: a row is either woken or in the rescue, and in both cases
	// the first creation after the opening gets 1060.
	const uint32_t lb1 = FirstPlayId, lb2 = FirstPlayId + 1, attacker1 = FirstPlayId + 2;
	const uint32_t afterWake = FirstPlayId + 38;
	const Case cases[] = {
		{"0 a timer of the table", Opening, 0, n(24), n(0), lines({"AddHintText(799)"})},
		{"5 the first tier-one bowman", Woken, 5, n(tier1), n(0), [&]
			{ return ExpectedFallBack(afterWake); }},
		{"5 the second tier-one bowman", Woken, 5, n(tier2), n(0), [&]
			{ return ExpectedFallBack(afterWake); }},
		{"5 the boss", Opening, 5, n(BossId), n(0), [&]
			{ return ExpectedVictory({}, FirstPlayId); }},
		{"5 the hero", Opening, 5, n(HeroId), n(0), lines({"RegisterCountdownGameTimer(14, 2.0)"})},
		{"5 an attacker, the others alive", Rescue, 5, n(attacker1 + 1), n(0), lines({})},
		{"5 another unit", Woken, 5, n(FirstPlayId + 2), n(0), lines({})},
		{"24 player 0", Opening, 24, n(0), n(0), lines(Defeat())},
		{"24 player 1", Opening, 24, n(1), n(0), lines({})},
		{"28 near the fortress", Opening, 28, n(0), wp(141), [&]
			{ return ExpectedWake(FirstPlayId); }},
		{"28 near the spiders", Opening, 28, n(0), wp(171),
			[&]
			{
				// The timer is armed between the two spiders, not after them, so the list cannot
				// be two spiders followed by the timer.
				Lines calls = ExpectedSpider(FirstPlayId, 172, 173, 174);
				calls.push_back("RegisterCountdownGameTimer(13, 2.0)");
				Add(calls, ExpectedSpider(FirstPlayId + 1, 175, 176, 174));
				return calls;
			}},
		{"28 near spawn point 3", Opening, 28, n(0), wp(178), [&]
			{ return ExpectedGenerator(FirstPlayId, 179, "20.0"); }},
		{"28 near spawn point 4", Opening, 28, n(0), wp(182), [&]
			{ return ExpectedGenerator(FirstPlayId, 183, "20.0"); }},
		{"28 near the lightbringers", Opening, 28, n(0), wp(293), [&]
			{ return ExpectedRescue(FirstPlayId); }},
		{"28 another player near the fortress", Opening, 28, n(2), wp(141), lines({})},
		{"28 another waypoint", Opening, 28, n(0), wp(142), lines({})},
		{"29 five units of player 0 lost", Opening, 29, n(0), n(5), lines({"AddHintText(1071)"})},
		{"29 another count", Opening, 29, n(0), n(4), lines({})},
		{"29 another player", Opening, 29, n(1), n(5), lines({})},
		{"50 technique 14", Opening, 50, n(14), n(0), lines({"AddNewBattleGearHint(9)"})},
		{"50 technique 0", Opening, 50, n(0), n(0), lines({"AddNewBattleGearHint(23)"})},
		{"50 another technique", Opening, 50, n(3), n(0), lines({})},
		{"76 player 0", Opening, 76, n(0), n(13), lines({"AddNewBattleGearHint(13)"})},
		{"76 player 1", Opening, 76, n(1), n(13), lines({})},
		{"79 the first lightbringer's gear 24", Rescue, 79, n(lb1), n(24), [&]
			{ return Lines{Renew(lb1)}; }},
		{"79 the second lightbringer", Rescue, 79, n(lb2), n(24), lines({})},
		{"79 another gear", Rescue, 79, n(lb1), n(23), lines({})},
		{"93 player 0 trains type 2", Opening, 93, n(0), n(2), lines({"RegisterCountdownGameTimer(25, 30.0)"})},
		{"93 player 6 trains type 25", Opening, 93, n(6), n(25), lines({"AddHintText(1254)"})},
		{"93 player 0 trains type 25", Opening, 93, n(0), n(25), lines({})},
		{"93 player 6 trains type 2", Opening, 93, n(6), n(2), lines({})},
		{"13 a code the mission does not handle", Opening, 13, n(0), n(0), lines({})},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// A fresh mission for each row keeps the ids at their start values and stops one event
		// from changing the next.
		StartMission();
		if (c.before == Woken)
			Near(141);
		else if (c.before == Rescue)
			Near(293);
		// Drops the calls of the waking or the rescue, so only those of the tested event remain.
		host->Trace().Clear();
		host->FireRaw(c.code, c.p1(), c.p2());
		ExpectExact(TakeCalls(), c.calls());
	}
}

TEST_F(VorskHaldenLS05PluginTest, TheFortressWakesWithThirtyEightUnitsAndEachBowmanDeathBringsFour)
{
	StartMission();
	Near(141);
	ExpectExact(TakeCalls(), ExpectedWake(FirstPlayId));
	// Read from a save, which shows that the ids reach the block and not just the running mission.
	const Decoded woken = SavedNow(SavedFields);
	EXPECT_EQ(woken.at("TierOneBowman"), (std::vector<uint32_t>{FirstPlayId, FirstPlayId + 1}));
	EXPECT_EQ(woken.at("FortressType58Unit"), std::vector<uint32_t>{FirstPlayId + 15});

	// Either death brings four; the two together bring eight, and each sets its own flag.
	uint32_t next = FirstPlayId + 38;
	// The second bowman dies first, so the flags show that each death is recorded under its own
	// index and not simply counted.
	ASSERT_TRUE(host->FireArmed(5, FirstPlayId + 1));
	ExpectExact(TakeCalls(), ExpectedFallBack(next));
	EXPECT_EQ(SavedNow(SavedFields).at("TierOneBowmanDead"), (std::vector<uint32_t>{0, 1}));
	// The four units of the first fall-back have taken ids, so the second batch starts four
	// higher.
	next += 4;
	ASSERT_TRUE(host->FireArmed(5, FirstPlayId));
	ExpectExact(TakeCalls(), ExpectedFallBack(next));
	EXPECT_EQ(SavedNow(SavedFields).at("TierOneBowmanDead"), (std::vector<uint32_t>{1, 1}));
	// Type 21 of player 6: ten on tier one, one on the ground, four on tier two, eight fallen back.
	EXPECT_EQ(host->World().CountAlive(ScriptEntityKind::Unit, 6, 21), 10u + 1u + 4u + 8u);
}

TEST_F(VorskHaldenLS05PluginTest, SpiderSpawnPointsStartWithTheirSlotsAndIntervals)
{
	StartMission();
	Near(171);
	Lines release = ExpectedSpider(FirstPlayId, 172, 173, 174);
	release.push_back("RegisterCountdownGameTimer(13, 2.0)");
	Add(release, ExpectedSpider(FirstPlayId + 1, 175, 176, 174));
	ExpectExact(TakeCalls(), release);

	// Two seconds later points 1 and 2, each with its first spider before its generator.
	host->Advance(1.99f);
	ExpectExact(Take(), {});
	host->Advance(0.01f);
	Lines points = {"@Event(0, 13, 0)"};
	// Ids go up by one through spider and generator alike: 2 and 3 for point 1, then 4 and 5 for
	// point 2, counted from FirstPlayId.
	Add(points, ExpectedSpider(FirstPlayId + 2, 172, 173, 174));
	Add(points, ExpectedGenerator(FirstPlayId + 3, 172, "25.0"));
	// Here the second point's spider goes on to slot 177. In the first release, two seconds
	// before, it was sent on to 174.
	Add(points, ExpectedSpider(FirstPlayId + 4, 175, 176, 177));
	Add(points, ExpectedGenerator(FirstPlayId + 5, 175, "25.0"));
	ExpectExact(Take(), points);

	// Points 3 and 4 come with their own waypoints, without a first spider.
	Near(178);
	ExpectExact(TakeCalls(), ExpectedGenerator(FirstPlayId + 6, 179, "20.0"));
	Near(182);
	ExpectExact(TakeCalls(), ExpectedGenerator(FirstPlayId + 7, 183, "20.0"));
	EXPECT_EQ(SavedNow(SavedFields).at("SpiderGenerator"),
		(std::vector<uint32_t>{FirstPlayId + 3, FirstPlayId + 5, FirstPlayId + 6, FirstPlayId + 7}));
}

TEST_F(VorskHaldenLS05PluginTest, TheBossDeathStopsTheGeneratorsThatExistAndWins)
{
	// Before any spider trigger: nothing to stop, and the victory plays.
	StartMission();
	// Waking the fortress is what registers the Boss's death, so the event can be fired as an
	// armed one.
	Near(141);
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(5, BossId));
	ExpectExact(TakeCalls(), ExpectedVictory({}, FirstPlayId + 38));

	// With points 1, 2 and 4 started: each is stopped, then deleted, in order.
	StartMission();
	Near(141);
	Near(171);
	host->Advance(2.0f);
	Near(182);
	host->Trace().Clear();
	const uint32_t spiders = FirstPlayId + 38;
	ASSERT_TRUE(host->FireArmed(5, BossId));
	// Counted from 1098: two released spiders are 0 and 1, then come spider, generator, spider,
	// generator as 2 to 5, and point 4 is 6. Point 3 was not started and is passed over. The
	// cinematic's units begin at 7.
	ExpectExact(TakeCalls(), ExpectedVictory({spiders + 3, spiders + 5, spiders + 6}, spiders + 7));

	// Defeat: everything of player 0 dead.
	StartMission();
	ASSERT_TRUE(host->FireArmed(24));
	ExpectExact(TakeCalls(), Defeat());
}

TEST_F(VorskHaldenLS05PluginTest, LightbringerRescueRenewsGearUntilTheLastAttackerDiesAndOpensTheirTypes)
{
	StartMission();
	Near(293);
	ExpectExact(TakeCalls(), ExpectedRescue(FirstPlayId));
	const uint32_t lb1 = FirstPlayId, lb2 = FirstPlayId + 1, attacker = FirstPlayId + 2;

	// Ready reports renew gear 24 on the first lightbringer only, while any attacker lives.
	ASSERT_TRUE(host->FireArmed(79, lb1));
	ExpectExact(TakeCalls(), {Renew(lb1)});
	ASSERT_TRUE(host->FireArmed(79, lb2));
	ExpectExact(TakeCalls(), {});
	// The third attacker dies first, then the first, so the middle one alone still keeps the gear
	// being renewed.
	for (uint32_t i : {2u, 0u})
	{
		ASSERT_TRUE(host->FireArmed(5, attacker + i));
		ExpectExact(TakeCalls(), {});
		host->FireRaw(79, lb1, 24);
		ExpectExact(TakeCalls(), {Renew(lb1)});
	}
	// Taken with one attacker alive and restored at the end of the test, after the live mission
	// has moved past the rescue.
	ScriptSavedGame beforeRescue;
	ASSERT_TRUE(host->SaveGame(beforeRescue));
	EXPECT_EQ(SavedNow(SavedFields).at("LightbringerAttackerDead"), (std::vector<uint32_t>{1, 0, 1}));

	// The third death frees them; from then on a ready report does nothing.
	ASSERT_TRUE(host->FireArmed(5, attacker + 1));
	ExpectExact(TakeCalls(), ExpectedFreed(lb1));
	host->FireRaw(79, lb1, 24);
	ExpectExact(TakeCalls(), {});
	// The three timers run out at 5, 8 and 20 s. The opening's hint does not mix in: with the 2 s
	// from StartMission only 22 of its 30 s have passed.
	host->Advance(20.0f);
	ExpectExact(TakeCalls(), {"DialoguePlayLine(16, 1000, false, 2000, -1, -1, -1, true) -> 2000", "AddNewUnitHint(4)", "AddNewBattleGearHint(24)"});
	EXPECT_EQ(host->World().Find(lb1)->owner, 0u);
	EXPECT_EQ(host->World().Find(lb2)->owner, 0u);

	// A game saved before the rescue loads with type 4 and building 20 locked.
	ASSERT_TRUE(host->RestoreGame(beforeRescue));
	// The locks follow the saved state, not the host's last one: the types had been opened in the
	// mission that this load replaces.
	ExpectExact(Take(), LoadTrace(true));
}

TEST_F(VorskHaldenLS05PluginTest, SavedBlockAfterSetupHoldsItsStartValues)
{
	host->Setup();
	host->Trace().Clear();
	std::vector<uint8_t> block;
	ASSERT_TRUE(host->Save(block));
	// 114 four-byte values, 30 flag bytes, 16 four-byte values, three flag bytes and the last
	// value: 456 + 30 + 64 + 3 + 4 = 557.
	ASSERT_EQ(block.size(), 557u);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, block, fields));
	auto ids = [this](std::initializer_list<const char*> names)
	{
		std::vector<uint32_t> values;
		for (const char* name : names)
			values.push_back(host->World().IdOf(name));
		return values;
	};
	auto idsOf = [&](const auto& names)
	{
		std::vector<uint32_t> values;
		for (const char* name : names)
			values.push_back(host->World().IdOf(name));
		return values;
	};
	Decoded expected;
	// Each field is expected to be zero unless it is named below. That includes Hero and Boss,
	// which are made only in the opening.
	for (const SavedField& field : SavedFields)
		expected[field.name] = std::vector<uint32_t>(size_t(field.count), 0);
	expected["ScriptStateVersion"] = {1};
	expected["Reserved19"] = {None};
	expected["Reserved146to151"] = std::vector<uint32_t>(6, None);
	expected["SpiderGenerator"] = std::vector<uint32_t>(4, None);
	expected["PendingObjective"] = {None};
	expected["SpiderCave"] = ids({"SPIDER_CAVE"});
	expected["PlayerOre"] = ids({"PLAYER_ORE"});
	expected["FortressModel"] = ids({"Q_MODEL_VKH"});
	expected["EggPatch"] = idsOf(EggPatches);
	expected["OrcCamp1Building"] = idsOf(Camp1);
	expected["OrcCamp2Building"] = idsOf(Camp2);
	expected["OrcCamp3Building"] = idsOf(Camp3);
	// Compared field by field and labelled with the name, so a failure points to the field and not
	// to a byte offset.
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

// Drives the mission past the rescue, the fortress's waking, one bowman's death and the
// spiders, so that most fields differ from their start.
void DriveIntoPlay(ScriptHost& host, const std::function<void(unsigned int)>& near)
{
	// The order fixes the ids, counted from FirstPlayId: the garrison takes 0 to 37, the rescue 38
	// to 42, the first spiders 43 and 44. After two seconds come 45 to 48, with the generators at
	// 46 and 48.
	near(141);
	near(293);
	near(171);
	host.Advance(2.0f);
	// The fall-back units made here take 49 to 52, after everything that the tests name by number.
	ASSERT_TRUE(host.FireArmed(5, FirstPlayId)); // the first tier-one bowman
	for (uint32_t attacker = FirstPlayId + 40; attacker < FirstPlayId + 43; ++attacker)
		ASSERT_TRUE(host.FireArmed(5, attacker));
}

TEST_F(VorskHaldenLS05PluginTest, SaveFreshLoadSaveIsByteIdenticalAfterTheRescue)
{
	StartMission();
	DriveIntoPlay(*host, [this](unsigned int slot)
		{ Near(slot); });
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), 557u);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	EXPECT_EQ(fields["Lightbringer"], (std::vector<uint32_t>{FirstPlayId + 38, FirstPlayId + 39}));
	EXPECT_EQ(fields["LightbringerAttackerDead"], (std::vector<uint32_t>{1, 1, 1}));
	EXPECT_EQ(fields["TierOneBowmanDead"], (std::vector<uint32_t>{1, 0}));
	EXPECT_EQ(fields["Hero"], std::vector<uint32_t>{HeroId});
	EXPECT_EQ(fields["Boss"], std::vector<uint32_t>{BossId});

	// Loaded into a fresh copy: after the rescue type 4 and building 20 stay open.
	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	// All three attackers are recorded as dead, so the locks on type 4 and building 20 must not
	// come back.
	ExpectExact(Take(), LoadTrace(false));
	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	// Saving straight after the load, before any time passes, must give the same bytes, reserved
	// fields included.
	EXPECT_EQ(again, saved.block);

	// The music comes back 0.1 s later through timer 27, and nothing else is replayed.
	host->Advance(0.1f);
	// The "@Save" line comes from the second save above, made after the trace was last taken.
	Lines restore = {"@Save", "@Event(0, 27, 0)"};
	Add(restore, Music21());
	ExpectExact(Take(), restore);

	// The mission goes on from where it was: the other bowman still brings four, the
	// lightbringer no longer renews its gear, and the boss's death stops both generators.
	ASSERT_TRUE(host->FireArmed(5, FirstPlayId + 1));
	// Four units with two calls each. That the event is still armed also shows that the triggers
	// came back with the load.
	EXPECT_EQ(TakeCalls().size(), 8u);
	host->FireRaw(79, FirstPlayId + 38, 24);
	ExpectExact(TakeCalls(), {});
	ASSERT_TRUE(host->FireArmed(5, BossId));
	// Checks the order of the named calls only. The ids made in the victory scene are left to the
	// test of the Boss's death.
	ExpectInOrder(TakeCalls(), {"UnitGeneratorStop(" + N(FirstPlayId + 46) + ")", "UnitGeneratorDelete(" + N(FirstPlayId + 46) + ")", "UnitGeneratorStop(" + N(FirstPlayId + 48) + ")", "UnitGeneratorDelete(" + N(FirstPlayId + 48) + ")", "CinematicEndGame(true)"});
}

TEST_F(VorskHaldenLS05PluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveIntoPlay(*host, [this](unsigned int slot)
		{ Near(slot); });
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	std::vector<uint8_t> fresh;
	// The new host has run no Setup, so its block holds the values a cut load must leave in the
	// fields it does not reach.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));

	ExpectOtherVersionsRefused(saved);
	// Each pair is an index into SavedFields and a number of bytes into that field. {27, 7} cuts
	// Lightbringer one byte short of its 8, so it must keep its fresh value; {21, 13} stops
	// halfway through 26 flags; a zero cuts exactly between two fields.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {0, 3}, {1, 0}, {2, 3}, {16, 0}, {17, 1}, {21, 0}, {21, 13}, {27, 7}, {29, 2}, {30, 2}, {30, 3}});
}

TEST_F(VorskHaldenLS05PluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	// The -1 is the status that Setup wrote; reading it is all that Skip does here.
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	// Saving is among the three because the defeat switches it off while its lines are spoken; an
	// abort in between must not leave it off.
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

TEST_F(VorskHaldenLS05PluginTest, HostileEventsAfterTheOpeningRunClean)
{
	StartMission();
	// Small numbers that are used as timers, players, types or techniques, both sides of the
	// signed limit, the two highest values and two living units.
	std::vector<uint32_t> numbers = {0, 1, 2, 5, 6, 13, 14, 24, 25, 28, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, None,
		HeroId, BossId};
	// The five waypoints of the proximity triggers, so the loops also hit the rows that wake the
	// fortress or start the spiders and the rescue.
	for (unsigned int slot : {141u, 171u, 178u, 182u, 293u})
		numbers.push_back(uint32_t(std::stoul(W(slot))));
	// 111 codes with 21 × 21 pairs make 48,951 events in one mission, without a restart, so the
	// state left by one is the start of the next. No trace is compared: the test passes if the
	// mission gets through.
	for (int code = 0; code <= 110; ++code)
	{
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host->FireRaw(code, p1, p2);
		// Emptied after each code so that the trace does not grow over the whole run.
		host->Trace().Clear();
	}
	// Long enough for the timers that the events armed to run out, the longest in the traces being
	// 30 s.
	host->Advance(600.0f);
	host->Trace().Clear();
}

} // namespace
