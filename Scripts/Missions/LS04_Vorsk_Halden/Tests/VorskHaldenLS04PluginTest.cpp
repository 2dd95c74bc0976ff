// Light-side mission 4 in the script host, against its world-name fixture. Expected traces are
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
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Ids the host hands out from 1000, in the order the mission creates things: Setup's three
// decorations, then the opening and its registrations.
constexpr uint32_t FirstWorkerId = 1003;
// The two workers, 1003 and 1004, come before the hero, so one more unit made ahead of him would
// shift this id and each id below it.
constexpr uint32_t HeroId = 1005;
constexpr uint32_t FirstArcherId = 1006;
// Four archers take 1006 to 1009. Band counts straight through from FirstArcherId to the last
// companion, so archers and companions must stay adjacent.
constexpr uint32_t FirstCompanionId = 1010;
// The companions end at 1012, and the two buildings placed during the opening use up 1013 and 1014
// before the first guard is made.
constexpr uint32_t FirstGuardId = 1015;
// Six guards take 1015 to 1020. A generator draws its id from the same counter as the units, so it
// takes a number of its own here.
constexpr uint32_t FirstGeneratorId = 1021;
constexpr uint32_t FirstAmbushSpiderId = 1022;
constexpr uint32_t FirstCaptiveCampId = 1029; // three swordsmen, four riders, two swordsmen, four bowmen
// The thirteen units of the captive camp take 1029 to 1041, and the four captives follow.
constexpr uint32_t FirstCaptiveId = 1042;
constexpr uint32_t TrickSpiderId = 1046;
constexpr uint32_t FirstTrapSpiderId = 1047;
constexpr uint32_t FirstPlayId = 1050; // the first id made after the opening
// The jailer fields: the first ends as the last bowman.
const uint32_t JailerIds[6] = {1041, 1030, 1031, 1035, 1036, 1037};

// All bits set, the value that saved id fields hold when nothing has been stored in them. Several
// fields use 0 for that instead, so the two can't be swapped in an expected block.
const uint32_t None = 0xFFFFFFFFu;

// The saved block, transcribed from the mission's state table: 602 bytes.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"Hero", 1, 4},
	{"Archer", 4, 4},
	{"Reserved11to12", 2, 4},
	{"Companion", 3, 4},
	{"Reserved16to18", 3, 4},
	{"Reserved19", 1, 4},
	{"Reserved20to32", 13, 4},
	{"SpiderCave", 1, 4},
	{"Reserved34to36", 3, 4},
	{"PlayerOre", 1, 4},
	{"EggPatch", 6, 4},
	{"CampBuilding", 19, 4},
	{"Harasser", 10, 4},
	{"HarasserRuns", 10, 4},
	{"Captive", 4, 4},
	{"Jailer", 6, 4},
	{"CampPatrol", 2, 4},
	{"SpiderTrickSpider", 1, 4},
	{"TrickSpider", 3, 4},
	{"Knight", 5, 4},
	{"TempleOrc", 7, 4},
	{"TempleOrcDead", 7, 1},
	{"Reserved118to132", 15, 4},
	{"FortressModel", 1, 4},
	{"ReservedFlags134to143", 10, 1},
	{"GuardsPlaced", 1, 1},
	{"Camp1BarracksDown", 2, 1},
	{"CampTwoActive", 1, 1},
	{"JailerDead", 6, 1},
	{"WarPartySent", 1, 1},
	{"ReservedFlags155to163", 9, 1},
	{"Reserved164", 1, 4},
	{"Reserved165to166", 2, 4},
	{"OrcGenerator", 2, 4},
	{"Reserved169to174", 6, 4},
	{"Built", 4, 1},
	{"AllBuilt", 1, 1},
	{"CampTwoDestroyed", 1, 1},
	{"TypeThreeGiven", 1, 1},
	{"Camp2Down", 6, 1},
	{"PendingObjective", 1, 4},
};
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// The order matters twice: it is the order of Setup's look-ups and that of the nineteen values in
// the saved CampBuilding field. The slaughterhouse at index 11 is followed by an extra resource
// query, which is why ExpectedSetup splits its loop at 12.
const char* const CampBuildings[] = {"ORC_CAMP_1_BARRACKS_1", "ORC_CAMP_1_BARRACKS_2", "ORC_CAMP_1_EVIL_KEEP",
	"ORC_CAMP_1_TOWER_1", "ORC_CAMP_DWELLING", "ORC_CAMP_1_TOWER_2", "ORC_CAMP_2_EVIL_KEEP", "ORC_CAMP_2_BARRACKS_1",
	"ORC_CAMP_2_BARRACKS_2", "ORC_CAMP_2_TOWER_1", "ORC_CAMP_2_TOWER_2", "ORC_CAMP_2_SLAUGHTERHOUSE",
	"ORC_CAMP_3_DWELLING_1", "ORC_CAMP_3_DWELLING_2", "ORC_CAMP_3_BARRACKS_1", "ORC_CAMP_3_BARRACKS_2",
	"ORC_CAMP_3_EVIL_KEEP", "ORC_CAMP_3_TOWER_1", "ORC_CAMP_3_TOWER_2"};
// These are entries 6 to 11 of CampBuildings, in the order their kill registrations appear in the
// opening. All six have to fall before objective 751 is marked complete.
const char* const Camp2[] = {"ORC_CAMP_2_EVIL_KEEP", "ORC_CAMP_2_BARRACKS_1", "ORC_CAMP_2_BARRACKS_2",
	"ORC_CAMP_2_TOWER_1", "ORC_CAMP_2_TOWER_2", "ORC_CAMP_2_SLAUGHTERHOUSE"};
const char* const EggPatches[] = {"EGG_PATCH_1", "EGG_PATCH_2", "EGG_PATCH_3", "EGG_PATCH_4", "EGG_PATCH_5",
	"EGG_PATCH_6"};
// Listed in registration order, not sorted, because the opening's trace is compared call by call.
const int GearHints[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6, 27, 45, 10,
	25, 44, 41, 15, 43, 42, 40};

// The fixture's waypoints in slot order; slots 107 to 122 carry no name.
std::vector<std::string> FixtureWaypoints()
{
	// A file that can't be opened is not checked here: the parse then fails, and the failure is
	// handled below.
	std::ifstream file(VORSK_HALDEN_LS04_FIXTURE);
	// The last argument turns parse exceptions off, so bad or absent JSON gives a discarded value
	// and the function returns an empty list. LookUpWaypoints then reports the wrong count instead
	// of the test process ending on an exception.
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

std::string I(int value)
{
	return std::to_string(value);
}

// Brings the plug-in to a known moment, fires raw events at it and compares the recorded host
// calls with expected lists. The lists are put together from small helpers that take the first id
// they should use, so a test passes in the id the host will hand out next and the same helper
// serves at different points of the mission. Since whole traces are compared, a helper has to give
// its calls in the exact order the mission makes them.
class VorskHaldenLS04PluginTest : public MissionPluginTest
{
protected:
	VorskHaldenLS04PluginTest()
		: MissionPluginTest(VORSK_HALDEN_LS04_FIXTURE, VORSK_HALDEN_LS04_PLUGIN)
	{
	}

	// A fresh mission just past the opening and its sound timer (1.1 s); the first hint is due at
	// 5 s. The trace is empty.
	void StartMission()
	{
		StartHost();
		host->Setup();
		// Timer 0, which Setup registers for 0.1 s, fires here and runs the whole opening.
		host->Advance(0.1f);
		// Lets timer 17 fire once, so tests begin with the sound restored and the first objective
		// already highlighted.
		host->Advance(1.1f);
		host->Trace().Clear();
	}

	uint32_t IdOf(const std::string& name) const { return host->World().IdOf(name); }
	// The waypoint id of a slot, through the fixture's slot order.
	std::string W(unsigned int slot) const
	{
		// A function-local static, so the fixture file is read on first use and shared by the
		// later calls of the whole test run.
		static const std::vector<std::string> names = FixtureWaypoints();
		// The sixteen nameless slots are left out of the fixture, so later slots move down by 16:
		// slot 123 is entry 107 and slot 295 is entry 279. A slot from 107 to 122 must not be
		// passed, as 107 would quietly give entry 91, which belongs to slot 91.
		const size_t index = slot < 107 ? slot : slot - 16;
		// An index past the end, as with an empty fixture, gives a text that matches no id, so the
		// comparison fails visibly without reading out of range.
		return index < names.size() ? Id(names[index]) : "?";
	}
	// Turns the text from W back into a number for use as an event parameter. The "?" that W gives
	// for a slot it can't resolve makes stoul throw, which fails the test at once.
	uint32_t WaypointId(unsigned int slot) const { return uint32_t(std::stoul(W(slot))); }
	// Player 0 reaches the waypoint of a slot.
	void Near(unsigned int slot) { host->FireRaw(28, 0, WaypointId(slot)); }
	// Fires a game timer event directly, without waiting and whether or not the mission armed that
	// timer. System timers arrive under code 1, so they need FireRaw.
	void Timer(uint32_t timer) { host->FireRaw(0, timer, 0); }

	// Pieces of expected traces.
	Lines LookUpWaypoints() const
	{
		const std::vector<std::string> names = FixtureWaypoints();
		// 107 named slots before the gap and 173 after it, slots 123 to 295, make 280.
		EXPECT_EQ(names.size(), 280u);
		Lines lines;
		auto lookUp = [&](size_t from, size_t to)
		{
			// The second bound keeps a short fixture from being read past its end; the count check
			// above has then already reported it.
			for (size_t i = from; i < to && i < names.size(); ++i)
				lines.push_back("GetMapWaypointID(" + Quote(names[i]) + ") -> " + Id(names[i]));
		};
		// The fortress cinematics (slots 239 to 295) first, then 0 to 238.
		lookUp(223, 280);
		// Entry 223 is slot 239 less the gap of 16, so the two calls together cover each entry
		// exactly once.
		lookUp(0, 223);
		return lines;
	}
	// Shared by Setup and Load, which both issue these calls in this order. The saved block has no
	// field for them, so a loaded game has to lock the types again.
	static Lines LockedTypes()
	{
		Lines lines = {"UnitSetTypeEnabled(39, false)", "UnitSetTypeEnabled(37, true)"};
		// Each of these buildings gives up type 39 and gets type 37 at index 0, the type the
		// opening creates as workers. The two calls alternate per building and are not grouped by
		// call.
		for (int building : {13, 29, 30, 31, 36})
			Add(lines, {"BuildingRemoveUnit(" + I(building) + ", 39)", "BuildingAddUnitToIndex(" + I(building) + ", 37, 0)"});
		for (int technique : {2, 8, 12, 13, 1, 7, 3, 9, 32, 6, 17})
			lines.push_back("EnableTechnique(" + I(technique) + ", false)");
		for (int type : {30, 32, 36, 35, 1, 48, 4, 15, 16, 12, 11})
			lines.push_back("UnitSetTypeEnabled(" + I(type) + ", false)");
		for (int building : {22, 16, 17, 21})
			lines.push_back("EnableBuildingTypeGood(" + I(building) + ", false)");
		Add(lines, {"BuildingEnableTechnique(24, 56, false)", "UnitEnableBattleGearType(6, false)", "PlayerPurchaseBattleGear(0, 0, true)", "EnableBuildingTypeEvil(9, false)", "EnableBuildingTypeEvil(5, false)", "EnableBuildingTypeEvil(10, true)"});
		return lines;
	}
	static Lines Actors()
	{
		Lines lines = {"DialogueEnableSpeech()", "DialogueEnableSubtitles()"};
		for (int actor : {5, 7, 32, 8, 23})
			lines.push_back("DialogueLoadActor(" + I(actor) + ")");
		return lines;
	}
	// What a load does before any time passes. It makes no GetObjectID and no UnitCreate calls,
	// since the ids of buildings and units come back with the saved block, while waypoint ids are
	// looked up again. Timer 19 is armed last and restarts the music 0.1 s later.
	Lines LoadTrace() const
	{
		Lines lines = {"@Load"};
		Add(lines, LookUpWaypoints());
		Add(lines, Actors());
		Add(lines, LockedTypes());
		Add(lines, {"SetGameConsoleGood()", "SetMissionType(2)", "SetCampaignTypeGood()", "RegisterCountdownGameTimer(19, 0.1)"});
		return lines;
	}
	static Lines Music20() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(20)", "MusicStartMusic()"}; }
	// Saving is switched off before the first line and back on after EndGame, so no save can fall
	// in the middle of the closing dialogue.
	static Lines Defeat()
	{
		return {"EnableSaveLoad(false)", "DialoguePlayLine(23, 1110, true, 2000, -1, -1, -1, true) -> 2000", Wait("0.5"),
			"DialoguePlayLine(23, 1120, true, 2000, -1, -1, -1, true) -> 2000", "EndGame(false)", "EnableSaveLoad(true)"};
	}
	static std::string Camera(const std::string& name) { return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)"; }
	static std::string Path(const std::string& name) { return "CameraFollowPath(" + Quote(name) + ")"; }
	// Takes the seconds as text because they must match the trace's own formatting, such as "1.0"
	// and not "1".
	static std::string Wait(const char* seconds) { return std::string("WaitGameTime(") + seconds + ")"; }
	// Kept apart from Wait because the pauses between spoken lines use the system clock while most
	// others use the game clock, and the trace shows which was called.
	static std::string SystemWait(const char* seconds) { return std::string("WaitSystemTime(") + seconds + ")"; }
	// The 2000 after the arrow is the length the host reports, and the one among the arguments is
	// passed by the mission. The knights' line passes 6000 and is still answered with 2000, so it
	// is written out in full where it is used.
	static std::string Line(int actor, int number) { return "DialoguePlayLine(" + I(actor) + ", " + I(number) + ", true, 2000, -1, -1, -1, true) -> 2000"; }
	// Background, actor, unit: the actor is set between the two fades, and the unit shown has to
	// be the hero as he is now. The victory scene therefore passes the id of the newly made hero.
	static Lines PortraitIn(uint32_t unit)
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(250, 1.0, false, 0)", "DialogueSetLeftPortraitActor(5, " + N(unit) + ")", "DialogueFadeLeftPortraitUnitToAlpha(500, 1.0, false, 0)"};
	}
	static Lines PortraitOut() { return {"DialogueFadeLeftPortraitBackgroundToAlpha(500, 0.0, false, 0)", "DialogueFadeLeftPortraitUnitToAlpha(500, 0.0, false, 0)"}; }
	// The first four arguments are outputs that the host answers with 1.0. The mission keeps them
	// in CinematicSoundLevels and hands them back to CinematicRestoreSound when timer 17 fires.
	static std::string PrepareSound() { return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)"; }
	// The default flags fit the cinematic, a hurt harasser and a hurt patrol rider. The bowmen and
	// the trick spider move with other flags and pass their own.
	std::string Move(uint32_t unit, unsigned int slot, const char* flags = "true, false, false, true") const
	{
		return "UnitMoveWaypoint(" + N(unit) + ", " + W(slot) + ", " + flags + ")";
	}
	// The id is what the host writes back through the call's output argument, so callers must give
	// ids in the order the units are made.
	std::string Create(int type, int player, uint32_t id, unsigned int slot, bool flag) const
	{
		return "UnitCreate(" + I(type) + ", " + I(player) + ", &" + N(id) + ", " + W(slot) + ", " + (flag ? "true" : "false") + ")";
	}
	// The hero, four archers and three companions, 1005 to 1012. Callers choose positions by
	// index: 0 is the hero, 1 to 4 the archers and 5 to 7 the companions.
	static std::vector<uint32_t> Band()
	{
		std::vector<uint32_t> band;
		for (uint32_t i = 0; i < 8; ++i)
			band.push_back(i == 0 ? HeroId : FirstArcherId + i - 1);
		return band;
	}

	// The argument is what the host answers for the slaughterhouse's attached resource. The list
	// matches only if the test has also set GetWaypoint to answer 1.5, -2.0 and 30.25, because
	// those numbers are written into the camera and decoration calls.
	Lines ExpectedSetup(uint32_t slaughterhouseResource) const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)"};
		const struct
		{
			int player;
			const char *building, *fighting, *training, *harvesting, *defence;
		} switches[] = {
			{1, "false", "false", "false", "false", "false"},
			{2, "true", "false", "true", "true", "false"},
			{3, "false", "false", "false", "false", "false"},
			{6, "false", "false", "true", "true", "true"},
		};
		// Players are handled one at a time with all five switches each. Player 2 alone gets a
		// sixth call, for expansion, right after its own five and before player 3.
		for (const auto& s : switches)
		{
			const std::string p = I(s.player);
			Add(lines, {"EnableAIBuilding(" + p + ", " + s.building + ")", "EnableAIFighting(" + p + ", " + s.fighting + ")", "EnableAITraining(" + p + ", " + s.training + ")", "EnableAIHarvesting(" + p + ", " + s.harvesting + ")", "EnableAIFreeUnitDefense(" + p + ", " + s.defence + ")"});
			if (s.player == 2)
				lines.push_back("EnableAIExpansion(2, false)");
		}
		Add(lines,
			{
				"AIUseCustomProfile(2)",
				"AIProfileSetDifficulty(2, 0)",
				"AIProfileSetAggressivenessAlpha(2, 0.9)",
				"AIProfileSetTacticsAlpha(2, 0.3)",
				"AIProfileSetScoutingAlpha(2, 0.8)",
				"AIProfileSetHarassmentAlpha(2, 0.7)",
				"AIProfileSetUsesBattleGear(2, true)",
				"AIProfileSetUsesHeroes(2, false)",
				"FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)",
			});
		Add(lines, LookUpWaypoints());
		Add(lines, LockedTypes());
		Add(lines, {"EnableSky()", "SetSkyTexture(1547, 1547)"});
		auto lookUp = [&](const char* name)
		{ lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"); };
		// Stops after the slaughterhouse, index 11, since its resource is queried before the third
		// camp is looked up.
		for (size_t i = 0; i < 12; ++i)
			lookUp(CampBuildings[i]);
		// The query is made in either case, but the food is set only when the answer is a real id,
		// so None leaves a single line here.
		const std::string slaughterhouse = Id("ORC_CAMP_2_SLAUGHTERHOUSE");
		lines.push_back("BuildingGetAttachedResourceID(" + slaughterhouse + ", &" + N(slaughterhouseResource) + ")");
		if (slaughterhouseResource != None)
			lines.push_back("ObjectSetContainedFood(" + N(slaughterhouseResource) + ", 10000.0)");
		for (size_t i = 12; i < 19; ++i)
			lookUp(CampBuildings[i]);
		for (const char* name : {"PLAYER_KEEP_1", "Q_MODEL_VKH", "PLAYER_ORE_1", "SPIDER_CAVE"})
			lookUp(name);
		// The object is deleted right after its look-up, yet its id stays in the mission's state
		// and is saved in SpiderCave.
		lines.push_back("ObjectDeleteObject(" + Id("SPIDER_CAVE") + ")");
		for (const char* name : EggPatches)
			lookUp(name);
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
			{"SetPlayerNeutralOff", 5, 2},
			{"SetAllianceOff", 2, 5},
			{"SetAllianceOn", 0, 5},
		};
		// Each relation is set in both directions before the next one starts, so the row with 1
		// and 3 gives (1, 3) and then (3, 1).
		for (const auto& pair : pairs)
		{
			const std::string a = I(pair.a), b = I(pair.b);
			Add(lines, {std::string(pair.call) + "(" + a + ", " + b + ")", std::string(pair.call) + "(" + b + ", " + a + ")"});
		}
		// The countdown of timer 0 in this group is the one trigger Setup leaves pending, and the
		// whole opening hangs on it.
		Add(lines,
			{
				"ShareLOS(0, 5, false)",
				"ResourceSetFood(0, 450)",
				"ResourceSetOre(0, 450)",
				"ResourceSetFood(2, 400)",
				"ResourceSetOre(2, 400)",
				"SetGameConsoleGood()",
				"SetMissionType(2)",
				"SetCampaignTypeGood()",
				"RegisterCountdownGameTimer(0, 0.1)",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"SetPlayerTechLevel(0, 3)",
				"SetPlayerTechLevel(2, 2)",
				"GetWaypoint(" + W(241) + ", &1.5, &-2.0, &30.25)",
				"GameCameraSetTarget(1.5, -2.0)",
			});
		// The first objects the mission makes, so they start the id counter: slot 253 gets 1000
		// and slot 255 gets 1002. The plain GetWaypoint before each one supplies its position.
		for (unsigned int slot = 253; slot <= 255; ++slot)
			Add(lines, {"GetWaypoint(" + W(slot) + ", &1.5, &-2.0, &30.25)", "ObjectCreateObject(228, 4, 1.5, -2.0, 30.25) -> " + N(1000 + slot - 253)});
		Add(lines, Actors());
		Add(lines, {"EnableShroud(true)", "PlayerSetNameAsProfileName(0)", "PlayerSetName(2, 1134)"});
		for (int player : {1, 6, 3, 4, 5})
			lines.push_back("PlayerOmitPlayerFromScoreReport(" + I(player) + ")");
		return lines;
	}

	// The scene between the opening's fade out and its fade in. The band is placed and turned
	// while the screen is dark, before CinematicBegin, and the hero's portrait is faded in and out
	// around each of his two spoken parts.
	Lines ExpectedIntroCinematic() const
	{
		const std::vector<uint32_t> band = Band();
		Lines lines = {PrepareSound(), "MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(73)", "MusicAddToPlaylist(20)", "MusicStartMusic()", "CameraEnable()", "UnitSetWaypoint(" + N(HeroId) + ", " + W(288) + ", false)"};
		// Indexes 1 and 2, the first two archers, stand at slot 289; the other five stand behind
		// at 290.
		for (size_t i = 1; i < band.size(); ++i)
			lines.push_back("UnitSetWaypoint(" + N(band[i]) + ", " + W(i <= 2 ? 289 : 290) + ", true)");
		for (uint32_t unit : band)
			lines.push_back("UnitFaceWaypoint(" + N(unit) + ", " + W(69) + ", true)");
		Add(lines, {Camera("CINE_FIXED_LS04_START"), "CinematicBegin(1.0, true)", Wait("1.0")});
		Add(lines, PortraitIn(HeroId));
		Add(lines, {"UnitPlayAnimationOnce(" + N(HeroId) + ", 66, -1)", Line(5, 1320), SystemWait("0.5")});
		// The hero walks to 293 and the rest to 294. The walk starts after his first line, and the
		// pause that follows lets it be seen before the portrait fades.
		for (uint32_t unit : band)
			lines.push_back(Move(unit, unit == HeroId ? 293 : 294));
		lines.push_back(Wait("1.5"));
		Add(lines, PortraitOut());
		Add(lines, {Path("CINE_MISSION_2_INTRO_PAN_1"), Wait("6.0"), Camera("CINE_MISSION_2_INTRO_TAVEREL_CLOSEUP"), Wait("3.0")});
		Add(lines, PortraitIn(HeroId));
		Add(lines, {Path("CINE_MISSION_2_INTRO_ZOOM_OUT"), Line(5, 1330), Wait("3.0")});
		Add(lines, PortraitOut());
		lines.push_back("CinematicEnd(0.5)");
		return lines;
	}

	// Everything the opening arms once the cinematic is over. Units, the generator and
	// registrations are interleaved, and the ids follow from that order, so moving a creation in
	// the mission changes the constants at the top as well.
	Lines ExpectedTriggers() const
	{
		Lines lines = {Create(21, 1, FirstGuardId, 63, false), Create(52, 1, FirstGuardId + 1, 64, false), Create(52, 1, FirstGuardId + 2, 64, false), Create(21, 1, FirstGuardId + 3, 65, false), Create(52, 1, FirstGuardId + 4, 66, false), Create(52, 1, FirstGuardId + 5, 66, false)};
		Add(lines, Generator(FirstGeneratorId, 68, 2, 4));
		Add(lines, {"RegisterBuildingKilled(" + Id("ORC_CAMP_1_BARRACKS_1") + ")", "RegisterBuildingKilled(" + Id("ORC_CAMP_1_BARRACKS_2") + ")", "RegisterCountdownGameTimer(1, 240.0)", "RegisterCountdownGameTimer(15, 240.0)"});
		// The waiting order is given to each spider straight after its creation, so the two calls
		// alternate for 1022 to 1028 at slots 53 to 59.
		for (uint32_t i = 0; i < 7; ++i)
			Add(lines, {Create(27, 3, FirstAmbushSpiderId + i, 53 + i, false), "UnitSetSpiderInTreeWaiting(" + N(FirstAmbushSpiderId + i) + ")"});
		// Registration order, which is by kind of attack and not by time: the harasser timers 2,
		// 4, 5, 6 and 7 come first, then the bowmen's 3, 8 and 14. Timer 13 is missing because
		// timer 2 arms it.
		for (const char* timer : {"2, 180.0", "4, 300.0", "5, 360.0", "6, 480.0", "7, 560.0", "3, 320.0", "8, 410.0", "14, 550.0"})
			lines.push_back(std::string("RegisterCountdownGameTimer(") + timer + ")");
		const uint32_t c = FirstCaptiveCampId;
		Add(lines, {Create(22, 1, c, 79, true), Create(22, 1, c + 1, 79, true), Create(22, 1, c + 2, 79, true)});
		for (uint32_t i = 3; i < 7; ++i)
			lines.push_back(Create(52, 1, c + i, 80, true));
		// The last two bowmen go back to slot 79, beside the first swordsmen, while the units
		// before them stand at 80.
		Add(lines, {Create(22, 1, c + 7, 80, true), Create(22, 1, c + 8, 80, true), Create(21, 1, c + 9, 80, true), Create(21, 1, c + 10, 80, true), Create(21, 1, c + 11, 79, true), Create(21, 1, c + 12, 79, true)});
		Add(lines, {Create(3, 4, FirstCaptiveId, 76, false), Create(3, 4, FirstCaptiveId + 1, 77, false), Create(3, 4, FirstCaptiveId + 2, 78, false), Create(3, 4, FirstCaptiveId + 3, 78, false)});
		// Only six of the camp's thirteen units count as jailers, and their kills are registered
		// in the order of the saved field: 1041 first, then 1030, 1031, 1035, 1036 and 1037.
		for (uint32_t jailer : JailerIds)
			lines.push_back("RegisterUnitKilled(" + N(jailer) + ")");
		Add(lines, {"RegisterPlayerNearWaypoint(0, " + W(76) + ", 30)", "RegisterCountdownGameTimer(10, 300.0)", Create(27, 3, TrickSpiderId, 96, false), "UnitFaceWaypoint(" + N(TrickSpiderId) + ", " + W(96) + ", false)", "UnitSetSpiderInTreeWaiting(" + N(TrickSpiderId) + ")"});
		// These three belong to player 4, unlike the trick spider, which belongs to player 3, and
		// they face its slot 96. They change to player 3 when the trick spider reaches slot 100.
		for (uint32_t i = 0; i < 3; ++i)
			Add(lines, {Create(27, 4, FirstTrapSpiderId + i, 97 + i, false), "UnitFaceWaypoint(" + N(FirstTrapSpiderId + i) + ", " + W(96) + ", false)", "UnitSetSpiderInTreeWaiting(" + N(FirstTrapSpiderId + i) + ")"});
		lines.push_back("RegisterUnitHealthBelowPercentage(" + N(TrickSpiderId) + ", 80.0)");
		for (const char* name : Camp2)
			lines.push_back("RegisterBuildingKilled(" + Id(name) + ")");
		Add(lines, {"RegisterUnitTypeNearWaypoint(14, 1, " + W(133) + ", 10)", "RegisterPlayerNearWaypoint(0, " + W(101) + ", 15)", "RegisterEverythingDead(0)"});
		// In the order of child objectives 974 to 977, so type 15 belongs to 974, 18 to 975, 34 to
		// 976 and 19 to 977.
		for (int type : {15, 18, 34, 19})
			lines.push_back("RegisterNumBuildingsBuilt(0, 1, " + I(type) + ")");
		lines.push_back("RegisterTechniqueLearned(0, 22)");
		// The mission asks about each gear before registering it. The host answers false here, so
		// each query is followed by its registration.
		for (int gear : GearHints)
			Add(lines, {"PlayerHasPlayerPurchasedBattleGear(0, " + I(gear) + ") -> false", "RegisterBattleGearLearned(0, " + I(gear) + ")"});
		return lines;
	}

	// The complete trace of timer 0: units, cinematic, placement for play, objectives, triggers
	// and, last of all, the timers for sound and hints. Nothing else may run in between, as the
	// test compares the list exactly.
	Lines ExpectedOpening() const
	{
		Lines lines = {"@Event(0, 0, 0)", "CinematicFadeOutBeforeCinematic(1.0)", Create(37, 0, FirstWorkerId, 291, false), Create(37, 0, FirstWorkerId + 1, 292, false), Create(14, 0, HeroId, 0, false)};
		for (uint32_t i = 0; i < 4; ++i)
			lines.push_back(Create(2, 0, FirstArcherId + i, 1 + i, false));
		for (uint32_t i = 0; i < 3; ++i)
			lines.push_back(Create(3, 0, FirstCompanionId + i, 294, true));
		// The buildings' ids are written as numbers because no later call refers to them, but they
		// do use up 1013 and 1014. The hero's death is registered before the cinematic starts.
		Add(lines, {"UnitAddToGlobalHeroPortrait(" + N(HeroId) + ")", "BuildingCreateBuildingAtWaypoint(14, 0, " + W(209) + ", 1.0, true, true) -> 1013", "BuildingCreateBuildingAtWaypoint(14, 0, " + W(210) + ", 1.0, true, true) -> 1014", "RegisterUnitKilled(" + N(HeroId) + ")"});
		Add(lines, ExpectedIntroCinematic());
		const std::vector<uint32_t> band = Band();
		for (uint32_t unit : band)
			lines.push_back("UnitSetIdle(" + N(unit) + ")");
		lines.push_back("UnitSetWaypoint(" + N(HeroId) + ", " + W(295) + ", false)");
		// The grouping differs from the one in the cinematic: all four archers go to 293 and the
		// three companions to 294.
		for (size_t i = 1; i < band.size(); ++i)
			lines.push_back("UnitSetWaypoint(" + N(band[i]) + ", " + W(i <= 4 ? 293 : 294) + ", true)");
		Add(lines,
			{
				"GameCameraMoveToUnit(" + N(HeroId) + ")",
				"AddNewMainObjective(749, false)",
				"SetObjectiveDescriptionID(749, 750)",
				"AddNewChildObjective(749, 974, false)",
				"AddNewChildObjective(749, 975, false)",
				"AddNewChildObjective(749, 976, false)",
				"AddNewChildObjective(749, 977, false)",
				"AddNewMainObjective(751, false)",
				"SetObjectiveDescriptionID(751, 752)",
				"SetObjectiveType(751, 0)",
				"SetObjectiveWaypoint(751, " + W(81) + ")",
				"GetCameraBoundaryID(\"LS04_ORCS_IN_THE_DUSKELM\") -> 1",
				"SetActiveCameraBoundary(1)",
				"SetRoadblockPassability(41, false)",
				"SetRoadblockPassability(42, false)",
				"SetRoadblockPassability(43, false)",
				"SetRoadblockPassability(5, true)",
				"CinematicFadeInAfterCinematic(1.0)",
			});
		Add(lines, ExpectedTriggers());
		// These delays all count from the end of the opening. Timer 17 comes first at 1.1 s, then
		// timer 20 at 5 s and timer 22 at 30 s, whatever order they are registered in.
		Add(lines, {"RegisterPlayerNearWaypoint(0, " + W(219) + ", 25)", "RegisterCountdownGameTimer(17, 1.1)", "RegisterCountdownGameTimer(22, 30.0)", "RegisterCountdownGameTimer(20, 5.0)"});
		return lines;
	}

	// The opening makes one generator at slot 68 with limits 2 and 4, and timer 1 makes the other
	// at slot 67 with limits 1 and 3. Both defend slot 69.
	Lines Generator(uint32_t id, unsigned int spawn, int lowest, int most) const
	{
		return {"UnitGeneratorCreate(" + W(spawn) + ", 1, 22, 0, 12.0, " + I(lowest) + ", " + I(most) + ") -> " + N(id),
			"UnitGeneratorSetModeDefendWaypoint(" + N(id) + ", " + W(69) + ", 10.0, false, false)", "UnitGeneratorStart(" + N(id) + ")"};
	}
	// Used for new harassers: the 50 percent watch is registered before the attack order, unit by
	// unit. AttackAndWatch has the same two calls the other way round, so the helpers are not
	// interchangeable.
	static Lines SendToAttack(std::initializer_list<uint32_t> units)
	{
		Lines lines;
		for (uint32_t unit : units)
			Add(lines, {"RegisterUnitHealthBelowPercentage(" + N(unit) + ", 50.0)", "UnitAttackPlayerUnit(" + N(unit) + ", 0, false)"});
		return lines;
	}
	// For a harasser sent back in after healing or by timer 13's health check. The attack order
	// comes first here.
	static Lines AttackAndWatch(uint32_t unit)
	{
		return {"UnitAttackPlayerUnit(" + N(unit) + ", 0, false)", "RegisterUnitHealthBelowPercentage(" + N(unit) + ", 50.0)"};
	}
	// The two ways of sending a bowman differ only in the fourth flag of the first move. Timers 3,
	// 14 and 15 expect it true and timer 8 expects it false.
	Lines FireBowman(uint32_t id, bool last) const
	{
		return {Create(21, 1, id, 74, true), Move(id, 70, last ? "true, false, false, true" : "true, false, false, false"), Move(id, 71, "true, false, true, true"), "UnitGuardWaypoint(" + N(id) + ", " + W(71) + ", false, true)"};
	}
	// One rider for each of timers 10 and 11. Only the second and third patrol legs set the middle
	// flag, and the 75 percent watch is what later sends the rider to slot 81.
	Lines PatrolRider(uint32_t id) const
	{
		return {
			Create(51, 1, id, 81, false),
			"UnitPatrolToWaypoint(" + N(id) + ", " + W(82) + ", false, false, false)",
			"UnitPatrolToWaypoint(" + N(id) + ", " + W(83) + ", false, true, false)",
			"UnitPatrolToWaypoint(" + N(id) + ", " + W(84) + ", false, true, false)",
			"RegisterUnitHealthBelowPercentage(" + N(id) + ", 75.0)",
		};
	}
	// The second camp wakes once, when the first of the two barracks falls or the war party is
	// sent, whichever comes first. It makes five units, so the next free id afterwards is first +
	// 5. Its last call arms timer 11, which brings the second patrol rider.
	Lines CampTwoWakes(uint32_t first) const
	{
		Lines lines = {Create(40, 2, first, 104, false)};
		for (uint32_t i = 1; i <= 3; ++i)
			lines.push_back(Create(52, 2, first + i, 105, false));
		Add(lines, {Create(50, 2, first + 4, 106, false), "EnableAIFighting(2, true)", "EnableAIBuilding(2, true)", "EnableAITraining(2, true)", "EnableAIHarvesting(2, true)", "EnableAIFreeUnitDefense(2, false)", "EnableAIExpansion(2, false)", "RegisterCountdownGameTimer(11, 20.0)"});
		return lines;
	}
	// The closing, with the hero made anew at the second camp's check point as `newHero`.
	Lines Victory(uint32_t oldHero, uint32_t newHero) const
	{
		// The old hero is deleted before the search for a type 14 unit near slot 123, and the host
		// answers that search with -1. That answer is why a hero is created there; the camera,
		// portrait and animation then all use the new id.
		Lines lines = {
			"CinematicFadeOutBeforeCinematic(1.0)",
			"DeleteAllUnitsForPlayer(3)",
			"DeleteAllUnitsForPlayer(1)",
			"DeleteAllUnitsForPlayer(2)",
			PrepareSound(),
			"MusicAddToPlaylist(72)",
			"MusicSetPlaylistNext()",
			"MusicStartMusic()",
			"CameraEnable()",
			"UnitDelete(" + N(oldHero) + ")",
			"UnitGetFirstUnitOfTypeNearWaypoint(14, " + W(123) + ", 0, 40.0, &-1)",
			Create(14, 0, newHero, 123, true),
			"CameraFollowUnit(" + N(newHero) + ", 0.0)",
			"CinematicBegin(1.0, true)",
		};
		Add(lines, PortraitIn(newHero));
		Add(lines, {Line(5, 1360), SystemWait("0.5"), Line(5, 1370), "UnitPlayAnimation(" + N(newHero) + ", 99, -1, false)", "UnitCelebrateVictoryAll(0)", Wait("3.0")});
		Add(lines, PortraitOut());
		Add(lines, {"CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}
	// Unlike the victory, this scene returns to play: the camera goes back to the same hero, and
	// timer 17 is armed again so that sound and music are restored 1.1 s later.
	Lines Shame() const
	{
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound(), "MusicAddToPlaylist(74)", "MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()", Camera("CINE_FIXED_DYNAMIC_SHAME"), "CinematicBegin(1.0, true)"};
		Add(lines, PortraitIn(HeroId));
		Add(lines, {Line(5, 1340), SystemWait("0.5"), "UnitPlayAnimationOnce(" + N(HeroId) + ", 66, -1)", Line(5, 1350), Wait("0.5")});
		Add(lines, PortraitOut());
		Add(lines, {"CinematicEnd(1.0)", "GameCameraMoveToUnit(" + N(HeroId) + ")", "CinematicFadeInAfterCinematic(1.0)", "RegisterCountdownGameTimer(17, 1.1)"});
		return lines;
	}
};

// Runs Setup twice on a new host, once for each answer about the slaughterhouse's resource, and
// checks that nothing but the timer for the opening is left waiting.
TEST_F(VorskHaldenLS04PluginTest, SetupLooksUpEveryNameAndArmsOnlyTheStartTimer)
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
		// Must be set before Setup, since ExpectedSetup has these three numbers written into it.
		host->Respond("GetWaypoint", {1.5, -2.0, 30.25});
		if (c.resource != None)
			host->RespondOnce("BuildingGetAttachedResourceID", {double(c.resource)});
		host->Setup();
		ExpectExact(Take(), ExpectedSetup(c.resource));
		EXPECT_EQ(host->Triggers().Pending().size(), 1u);
		// Just short of timer 0's 0.1 s, so an opening that ran early would show up in the trace.
		host->Advance(0.09f);
		ExpectExact(Take(), {});
	}
}

// Follows the clock instead of firing timers by hand, so it also checks the delays the opening
// registered.
TEST_F(VorskHaldenLS04PluginTest, OpeningPlaysTheIntroThenArmsTheTriggersAndTheHintTimers)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());

	host->Advance(1.1f);
	Lines resume = {"@Event(0, 17, 0)", "SetCurrentHighlightedObjective(749)", "PopObjectivesScreen()", "CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music20());
	ExpectExact(Take(), resume);
	// 1.1 s have gone since the opening, so this reaches timer 20's 5 s. The 25 s after it reach
	// timer 22's 30 s.
	host->Advance(3.9f);
	ExpectExact(Take(), {"@Event(0, 20, 0)", "AddNewUnitHint(3)"});
	host->Advance(25.0f);
	ExpectExact(Take(), {"@Event(0, 22, 0)", "AddNewBattleGearHint(19)"});
}
// Fires each game timer by itself in a new mission, so a row depends on no other row and the first
// unit it makes is always FirstPlayId.
TEST_F(VorskHaldenLS04PluginTest, TimerChain)
{
	const uint32_t p = FirstPlayId;
	struct Case
	{
		uint32_t timer;
		Lines calls;
	};
	auto join = [](std::initializer_list<Lines> parts)
	{
		Lines lines;
		for (const Lines& part : parts)
			Add(lines, part);
		return lines;
	};
	// Shorter than the first firing in the opening test. StartMission has already let timer 17
	// highlight objective 749, and with no objective pending a later firing only restores sound
	// and music.
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music20());
	// Fired without a visit to slot 101, so there are no knights yet. The line, the system timer
	// and the hint come regardless.
	Lines knights = {"DialoguePlayLine(8, 1000, false, 6000, -1, -1, -1, true) -> 2000", "RegisterCountdownSystemTimer(21, 2.05)"};
	for (int i = 0; i < 5; ++i)
		knights.push_back("UnitChangePlayer(0, 0)"); // no knight was made yet
	knights.push_back("AddNewUnitHint(3)");
	const Case cases[] = {
		{1, Generator(p, 67, 1, 3)},
		{2, join({{Create(51, 1, p, 74, true)}, SendToAttack({p}), {"RegisterCountdownGameTimer(13, 90.0)"}})},
		{3, join({FireBowman(p, true), FireBowman(p + 1, true)})},
		{4, join({{Create(51, 1, p, 68, false), Create(51, 1, p + 1, 74, false)}, SendToAttack({p, p + 1})})},
		{5, join({{Create(51, 1, p, 74, false), Create(51, 1, p + 1, 68, false)}, SendToAttack({p, p + 1})})},
		{6, join({{Create(51, 1, p, 74, false), Create(51, 1, p + 1, 68, false)}, SendToAttack({p, p + 1})})},
		{7, join({{Create(51, 1, p, 74, false), Create(51, 1, p + 1, 68, false), Create(51, 1, p + 2, 68, false)}, SendToAttack({p, p + 1, p + 2})})},
		{8, join({FireBowman(p, false), FireBowman(p + 1, false)})},
		{10, PatrolRider(p)},
		{11, PatrolRider(p)},
		{12, {"AddHintText(796)", "RegisterUnitTypeNearWaypoint(14, 1, " + N(WaypointId(195) - 3) + ", 250)"}},
		{14, join({FireBowman(p, true), FireBowman(p + 1, true)})},
		{15, FireBowman(p, true)},
		{16, knights},
		{17, resume},
		{18, {"AddHintText(1070)"}},
		{19, Music20()},
		{20, {"AddNewUnitHint(3)"}},
		{22, {"AddNewBattleGearHint(19)"}},
		{9, {}},
		{21, {}},
		{23, {}},
		{None, {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.timer);
		StartMission();
		Timer(c.timer);
		ExpectExact(TakeCalls(), c.calls);
	}
}

// The health check orders back into the attack only a harasser above 99; one that does not
// exist (health -1) or is at 99 stays where it is.
TEST_F(VorskHaldenLS04PluginTest, HarasserCheckSkipsTheMissingAndTheHurt)
{
	const uint32_t p = FirstPlayId;
	StartMission();
	// Timer 2 makes the first harasser and timer 4 the next two, so p, p + 1 and p + 2 fill the
	// first three of ten places.
	Timer(2);
	Timer(4);
	host->Trace().Clear();
	// The answers are used up in the order of the harassers' places: the first doesn't exist, the
	// second is exactly at the limit and the third is just above it.
	host->RespondQueue("UnitGetHealth", {{double(None)}, {99.0}, {100.0}});
	Timer(13);
	Lines expected = {"UnitGetHealth(" + N(p) + ", &-1)", "UnitGetHealth(" + N(p + 1) + ", &99)", "UnitGetHealth(" + N(p + 2) + ", &100)"};
	Add(expected, AttackAndWatch(p + 2));
	// The seven not made yet (0) are not asked about.
	expected.push_back("RegisterCountdownGameTimer(13, 90.0)");
	ExpectExact(TakeCalls(), expected);
}

// Each barracks owns one generator and the first to fall wakes camp 2. The two blocks take the
// barracks in opposite orders, with the second generator made after the first fall in both.
TEST_F(VorskHaldenLS04PluginTest, CampOneBarracks)
{
	const uint32_t p = FirstPlayId;
	const uint32_t barracks1 = IdOf("ORC_CAMP_1_BARRACKS_1"), barracks2 = IdOf("ORC_CAMP_1_BARRACKS_2");
	{
		SCOPED_TRACE("barracks 1 down");
		StartMission();
		host->FireRaw(13, barracks1, 0);
		// Barracks 1 stops and deletes the generator made in the opening before camp 2 wakes, and
		// the five units of that waking take p to p + 4.
		Lines fall = {"UnitGeneratorStop(" + N(FirstGeneratorId) + ")", "UnitGeneratorDelete(" + N(FirstGeneratorId) + ")"};
		Add(fall, CampTwoWakes(p));
		ExpectExact(TakeCalls(), fall);
		// With barracks 1 down these attack waves are called off and do nothing at all, not even
		// create a unit.
		for (uint32_t timer : {3u, 4u, 5u, 6u, 7u, 8u, 14u})
		{
			Timer(timer);
			ExpectExact(TakeCalls(), {});
		}
		// Only checks that the health check no longer arms itself again, which ends its 90 s
		// cycle.
		Timer(13);
		for (const std::string& call : TakeCalls())
			EXPECT_EQ(call.find("RegisterCountdownGameTimer"), std::string::npos) << call;
		// Timer 15's bowman, timer 2's harasser and the second generator come all the same.
		Timer(15);
		// Ids go on from camp 2's five units: the bowman is p + 5, the harasser p + 6 and the
		// generator p + 7.
		ExpectExact(TakeCalls(), FireBowman(p + 5, true));
		Timer(2);
		ExpectInOrder(TakeCalls(), {Create(51, 1, p + 6, 74, true)});
		Timer(1);
		ExpectExact(TakeCalls(), Generator(p + 7, 67, 1, 3));
		// The other barracks stops the second generator and does not wake camp 2 again.
		host->FireRaw(13, barracks2, 0);
		ExpectExact(TakeCalls(), {"UnitGeneratorStop(" + N(p + 7) + ")", "UnitGeneratorDelete(" + N(p + 7) + ")"});
	}
	{
		SCOPED_TRACE("barracks 2 down before 240 s");
		StartMission();
		host->FireRaw(13, barracks2, 0);
		// The second generator doesn't exist yet, so there is nothing to stop and only camp 2
		// wakes.
		ExpectExact(TakeCalls(), CampTwoWakes(p));
		Timer(1);
		// Timer 1 makes its generator even though barracks 2 is already gone.
		ExpectExact(TakeCalls(), Generator(p + 5, 67, 1, 3));
		Timer(4);
		// Six calls are two creations plus a watch and an attack order for each harasser, so the
		// waves go on while barracks 1 stands.
		EXPECT_EQ(TakeCalls().size(), 6u);
		host->FireRaw(13, barracks1, 0);
		// Camp 2 is already awake, so only the generator calls appear.
		ExpectExact(TakeCalls(), {"UnitGeneratorStop(" + N(FirstGeneratorId) + ")", "UnitGeneratorDelete(" + N(FirstGeneratorId) + ")"});
	}
}

// A hurt patrol rider who reaches slot 81 brings the war party. The test sends the same arrival
// three times: seen by the player, unseen, and after the party has gone.
TEST_F(VorskHaldenLS04PluginTest, WarPartyIsSentOnceAndNotWhileTheSpawnIsSeen)
{
	const uint32_t p = FirstPlayId;
	StartMission();
	Timer(10);
	host->Trace().Clear();
	const std::string los = "PlayerIsWaypointInLOS(0, " + W(81) + ")";
	// Answers only the next query, so the first arrival finds the slot in view and the second one
	// gets false.
	host->RespondOnce("PlayerIsWaypointInLOS", {1});
	host->FireRaw(38, p, 0);
	ExpectExact(TakeCalls(), {los + " -> true"});

	host->FireRaw(38, p, 0);
	// The war party draws its id from the same counter, right after the rider p, so its first unit
	// is p + 2.
	const uint32_t party = p + 1;
	Lines sent = {los + " -> false", "CreateAssaultWarParty(2, &" + N(party) + ")"};
	uint32_t unit = party + 1;
	// 11 + 3 + 3 + 3 make twenty units, ids 1052 to 1071, each added to the party before the next
	// is made.
	for (const auto& [type, count] : {std::pair<int, int>{49, 11}, {52, 3}, {21, 3}, {51, 3}})
		for (int i = 0; i < count; ++i, ++unit)
			Add(sent, {Create(type, 2, unit, 81, true), "AddUnitToWarParty(2, " + N(party) + ", " + N(unit) + ")"});
	// The rider who raised the alarm joins as well. The 0 stands for the second rider, which timer
	// 11 has not made yet. After deployment camp 2 wakes, starting at the next free id, 1072.
	Add(sent, {"AddUnitToWarParty(2, " + N(party) + ", " + N(p) + ")", "AddUnitToWarParty(2, " + N(party) + ", 0)", "DeployWarPartyToPlayerID(2, " + N(party) + ", 0)"});
	Add(sent, CampTwoWakes(unit));
	ExpectExact(TakeCalls(), sent);

	host->FireRaw(38, p, 0);
	ExpectExact(TakeCalls(), {});
	EXPECT_EQ(SavedNow(SavedFields)["WarPartySent"], std::vector<uint32_t>{1});
}

// One row for each kind of event the mission reacts to, with near misses beside it: the wrong
// player, the wrong unit type or a unit nobody watches. Each row gets a new mission.
TEST_F(VorskHaldenLS04PluginTest, EachRowOfTheDispatchTable)
{
	const uint32_t p = FirstPlayId;
	struct Case
	{
		const char* name;
		uint32_t before; // a timer fired first, or None
		int code;
		uint32_t p1, p2;
		std::function<Lines()> calls;
	};
	// Wraps a finished list as a function and keeps its own copy of it. Rows can then hold either
	// a fixed list or, like the shame scene, one built when the row runs.
	auto lines = [](Lines calls)
	{ return [calls]
	  { return calls; }; };
	Lines captiveObjective = {"AddNewMainObjective(1166, true)", "SetObjectiveDescriptionID(1166, 1167)", "SetObjectiveType(1166, 0)", "SetObjectiveWaypoint(1166, " + W(76) + ")"};
	Lines trapSpiders;
	for (uint32_t i = 0; i < 3; ++i)
		trapSpiders.push_back("UnitChangePlayer(" + N(FirstTrapSpiderId + i) + ", 3)");
	// Five units of type 3 for player 5 take p to p + 4 and seven of type 49 for player 2 take p +
	// 5 to p + 11. The kill registrations for the seven come after timer 16, so they need a second
	// loop.
	Lines placeOfPower;
	for (uint32_t i = 0; i < 5; ++i)
		placeOfPower.push_back(Create(3, 5, p + i, 103, true));
	for (uint32_t i = 5; i < 12; ++i)
		placeOfPower.push_back(Create(49, 2, p + i, 102, true));
	placeOfPower.push_back("RegisterCountdownGameTimer(16, 5.0)");
	for (uint32_t i = 5; i < 12; ++i)
		placeOfPower.push_back("RegisterUnitKilled(" + N(p + i) + ")");
	// World ids are taken once here, before the loop restarts the mission, so the table relies on
	// a name having the same id in each new host.
	const Case cases[] = {
		{"1 timer 21", None, 1, 21, 0, lines({"DialoguePlayLine(8, 1010, false, 2000, -1, -1, -1, true) -> 2000"})},
		{"1 another system timer", None, 1, 20, 0, lines({})},
		{"5 a jailer, the others alive", None, 5, JailerIds[2], 0, lines({})},
		{"5 the hero", None, 5, HeroId, 0, lines({"RegisterCountdownGameTimer(12, 4.0)"})},
		{"8 a harasser healed", 2, 8, p, 0, lines(AttackAndWatch(p))},
		{"8 another unit", 2, 8, p + 1, 0, lines({})},
		{"9 a patrol rider hurt", 10, 9, p, 0,
			lines({Move(p, 81), "RegisterUnitNearWaypoint(" + N(p) + ", " + W(81) + ", 2)"})},
		{"9 the trick spider hurt", None, 9, TrickSpiderId, 0,
			lines({Move(TrickSpiderId, 100, "false, false, false, true"), "RegisterUnitNearWaypoint(" + N(TrickSpiderId) + ", " + W(100) + ", 5)"})},
		{"9 a harasser hurt", 2, 9, p, 0, lines({Move(p, 75), "RegisterUnitHealthAbovePercentage(" + N(p) + ", 98.0)"})},
		{"9 another unit", 2, 9, p + 1, 0, lines({})},
		{"13 a camp-2 building, the others standing", None, 13, IdOf("ORC_CAMP_2_TOWER_1"), 0, lines({})},
		{"13 another building", None, 13, IdOf("ORC_CAMP_3_EVIL_KEEP"), 0, lines({})},
		{"27 another player", None, 27, 1, 15, lines({})},
		{"28 the place of power", None, 28, 0, WaypointId(101), lines(placeOfPower)},
		{"28 the captives", None, 28, 0, WaypointId(76), lines(captiveObjective)},
		{"28 the orc house", None, 28, 0, WaypointId(219),
			lines({"UnitMoveAllUnitsInRadiusWaypoint(2, " + W(219) + ", 13.0, " + W(99) + ", true, true)"})},
		{"28 another player at the captives", None, 28, 1, WaypointId(76), lines({})},
		{"38 the trick spider", None, 38, TrickSpiderId, 0, lines(trapSpiders)},
		{"38 another unit", None, 38, HeroId, 0, lines({})},
		{"39 the shame", None, 39, 14, WaypointId(133), [&]
			{ return Shame(); }},
		{"39 another type at the shame", None, 39, 2, WaypointId(133), lines({})},
		{"50 technique 22", None, 50, 22, 0, lines({"AddNewUpgradeHint(22)", "RegisterCountdownGameTimer(18, 30.0)"})},
		{"50 technique 22 for another player", None, 50, 22, 1, lines({})},
		{"76 player 0", None, 76, 0, 13, lines({"AddNewBattleGearHint(13)"})},
		{"76 player 1", None, 76, 1, 13, lines({})},
		{"2 a code the mission does not handle", None, 2, 0, 0, lines({})},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		if (c.before != None)
			Timer(c.before);
		// Drops the calls of the preparing timer, so that only the event under test is compared.
		host->Trace().Clear();
		host->FireRaw(c.code, c.p1, c.p2);
		ExpectExact(TakeCalls(), c.calls());
	}
}

// Objective 1166 and the type-3 hint share one flag: whichever comes first blocks the other.
TEST_F(VorskHaldenLS04PluginTest, CaptivesChangeSidesOnlyAfterAllSixJailers)
{
	// Runs the knights' hand-over and the jailers' deaths in both orders. With the knights first
	// the hint appears and objective 1166 is not marked; with the jailers first it is the other
	// way round.
	Lines freed;
	for (uint32_t i = 0; i < 4; ++i)
		freed.push_back("UnitChangePlayer(" + N(FirstCaptiveId + i) + ", 0)");
	for (bool knightsFirst : {false, true})
	{
		SCOPED_TRACE(knightsFirst ? "knights first" : "jailers first");
		StartMission();
		const uint32_t knight = FirstPlayId;
		Lines handOver = {"DialoguePlayLine(8, 1000, false, 6000, -1, -1, -1, true) -> 2000", "RegisterCountdownSystemTimer(21, 2.05)"};
		for (uint32_t i = 0; i < 5; ++i)
			handOver.push_back("UnitChangePlayer(" + N(knight + i) + ", 0)");
		// Makes the five knights, ids 1050 to 1054, which timer 16 hands to player 0. Its other
		// calls are covered by the dispatch table and are dropped.
		Near(101);
		host->Trace().Clear();
		if (knightsFirst)
		{
			Timer(16);
			handOver.push_back("AddNewUnitHint(3)");
			ExpectExact(TakeCalls(), handOver);
		}
		// Five of six deaths must leave the captives where they are, without a single call.
		for (int i = 0; i < 5; ++i)
		{
			host->FireRaw(5, JailerIds[i], 0);
			ExpectExact(TakeCalls(), {});
		}
		// The captive camp's other units play no part.
		host->FireRaw(5, FirstCaptiveCampId, 0);
		ExpectExact(TakeCalls(), {});
		host->FireRaw(5, JailerIds[5], 0);
		Lines last = freed;
		if (!knightsFirst)
			last.push_back("MarkObjectiveAsComplete(1166)");
		ExpectExact(TakeCalls(), last);
		if (!knightsFirst)
		{
			// The flag is taken by now, so the hand-over comes without the hint.
			Timer(16);
			ExpectExact(TakeCalls(), handOver);
		}
	}
}

// Walks through the death of the hero, the hint 4 s later and the arrival of a replacement, then
// checks that only the replacement's death counts from then on.
TEST_F(VorskHaldenLS04PluginTest, AfterTheHerosDeathTheNextTypeFourteenUnitIsTheHero)
{
	StartMission();
	host->FireRaw(5, HeroId, 0);
	ExpectExact(TakeCalls(), {"RegisterCountdownGameTimer(12, 4.0)"});
	// StartMission ended 1.1 s after the opening, so this reaches 5.1 s, just past timer 20's 5 s
	// and exactly at timer 12's 4 s.
	host->Advance(4.0f);
	const uint32_t v = WaypointId(195) - 3;
	// Timer 20's hint falls due first.
	ExpectExact(TakeCalls(), {"AddNewUnitHint(3)", "AddHintText(796)", "RegisterUnitTypeNearWaypoint(14, 1, " + N(v) + ", 250)"});
	// Gives the mission a unit to find. Its id is stored as the hero, it loses battle gear 6 and
	// its death is registered.
	host->RespondOnce("UnitGetFirstUnitOfType", {4321});
	host->FireRaw(39, 14, v);
	ExpectExact(TakeCalls(), {"UnitGetFirstUnitOfType(0, 14, &4321)", "UnitBattleGearRemoveBattleGear(4321, 6)", "RegisterUnitKilled(4321)"});
	EXPECT_EQ(SavedNow(SavedFields)["Hero"], std::vector<uint32_t>{4321});
	host->FireRaw(5, 4321, 0);
	ExpectExact(TakeCalls(), {"RegisterCountdownGameTimer(12, 4.0)"});
	// The old id no longer matches the saved hero, so a second death event for it starts no new
	// countdown.
	host->FireRaw(5, HeroId, 0);
	ExpectExact(TakeCalls(), {});
}

// The mission is won when all four building types are built and all six camp 2 buildings are down,
// in either order. Whichever condition comes second starts the closing within the same event.
TEST_F(VorskHaldenLS04PluginTest, VictoryInEitherOrderAndDefeat)
{
	const int types[] = {15, 18, 34, 19};
	// Fires the event as well as returning what it should cause, so it has to be called before
	// TakeCalls. Type 18, for example, expects objective 975, and type 19 adds a hint.
	auto build = [&](int type)
	{
		host->FireRaw(27, 0, uint32_t(type));
		Lines calls = {"MarkObjectiveAsComplete(" + I(type == 15 ? 974 : type == 18 ? 975
															: type == 34            ? 976
																					: 977) +
			")"};
		if (type == 19)
			calls.push_back("AddHintText(887)");
		return calls;
	};
	for (bool campLast : {false, true})
	{
		SCOPED_TRACE(campLast ? "camp 2 last" : "a building type last");
		StartMission();
		if (!campLast)
		{
			for (const char* name : Camp2)
				host->FireRaw(13, IdOf(name), 0);
			ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(751)"});
		}
		for (int type : types)
		{
			const Lines expected = build(type);
			Lines calls = TakeCalls();
			if (type == 19 && !campLast)
			{
				// Type 19 is the fourth building and the camp is already down, so the closing
				// follows its objective and hint directly.
				Lines won = expected;
				Add(won, Victory(HeroId, FirstPlayId));
				ExpectExact(calls, won);
			}
			else
				ExpectExact(calls, expected);
		}
		// Type 16 is none of the four, so it marks nothing and does not start the closing, even
		// with all four built.
		host->FireRaw(27, 0, 16);
		ExpectExact(TakeCalls(), {});
		if (campLast)
		{
			// No check is made between the six falls: a single exact comparison at the end shows
			// that the first five made no calls.
			for (const char* name : Camp2)
				host->FireRaw(13, IdOf(name), 0);
			Lines won = {"MarkObjectiveAsComplete(751)"};
			Add(won, Victory(HeroId, FirstPlayId));
			ExpectExact(TakeCalls(), won);
		}
	}
	StartMission();
	// Code 24 for a player other than 0 is not a defeat.
	host->FireRaw(24, 1, 0);
	ExpectExact(TakeCalls(), {});
	host->FireRaw(24, 0, 0);
	ExpectExact(TakeCalls(), Defeat());
}

TEST_F(VorskHaldenLS04PluginTest, SavedBlockAfterTheOpening)
{
	StartMission();
	std::vector<uint8_t> block;
	ASSERT_TRUE(host->Save(block));
	// 138 four-byte values take 552 bytes, and the fifty one-byte flags bring the sum to 602.
	ASSERT_EQ(block.size(), 602u);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, block, fields));
	auto ids = [this](const auto& names)
	{
		std::vector<uint32_t> values;
		for (const char* name : names)
			values.push_back(host->World().IdOf(name));
		return values;
	};
	// Consecutive ids, so run(1006, 4) gives 1006 to 1009.
	auto run = [](uint32_t first, uint32_t count)
	{
		std::vector<uint32_t> values;
		for (uint32_t i = 0; i < count; ++i)
			values.push_back(first + i);
		return values;
	};
	Decoded expected;
	// Each field starts as zeros of its proper length, so one not named below is still checked,
	// and a value stored there by mistake is reported.
	for (const SavedField& field : SavedFields)
		expected[field.name] = std::vector<uint32_t>(size_t(field.count), 0);
	expected["ScriptStateVersion"] = {1};
	expected["CinematicSoundLevels"] = std::vector<uint32_t>(4, FloatBits(1.0f));
	expected["Hero"] = {HeroId};
	expected["Archer"] = run(FirstArcherId, 4);
	expected["Companion"] = run(FirstCompanionId, 3);
	expected["Reserved19"] = {None};
	expected["SpiderCave"] = {IdOf("SPIDER_CAVE")};
	expected["PlayerOre"] = {IdOf("PLAYER_ORE_1")};
	expected["EggPatch"] = ids(EggPatches);
	expected["CampBuilding"] = ids(CampBuildings);
	expected["Captive"] = run(FirstCaptiveId, 4);
	expected["Jailer"] = std::vector<uint32_t>(std::begin(JailerIds), std::end(JailerIds));
	expected["SpiderTrickSpider"] = {TrickSpiderId};
	expected["TrickSpider"] = run(FirstTrapSpiderId, 3);
	expected["FortressModel"] = {IdOf("Q_MODEL_VKH")};
	expected["GuardsPlaced"] = {1};
	expected["Reserved165to166"] = std::vector<uint32_t>(2, None);
	// The second generator stays None until timer 1 makes it.
	expected["OrcGenerator"] = {FirstGeneratorId, None};
	expected["Reserved169to174"] = std::vector<uint32_t>(6, None);
	expected["PendingObjective"] = {None};
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

// The harassment under way: two harassers out, the first fallen back once.
void DriveIntoHarassment(ScriptHost& host)
{
	host.FireRaw(0, 2, 0);
	host.FireRaw(0, 4, 0);
	// Raises the first HarasserRuns value to 1, which gives the save tests a counter that a fresh
	// mission doesn't have.
	host.FireRaw(9, FirstPlayId, 0);
}

// Saves during an attack, loads that save and saves again. Equal bytes show that no field is lost
// or altered on the way, and the events afterwards show that the mission plays on from the loaded
// values.
TEST_F(VorskHaldenLS04PluginTest, SaveFreshLoadSaveIsByteIdenticalDuringTheHarassment)
{
	StartMission();
	DriveIntoHarassment(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), 602u);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	EXPECT_EQ(fields["HarasserRuns"][0], 1u);

	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	ExpectExact(Take(), LoadTrace());
	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	EXPECT_EQ(again, saved.block);
	host->Advance(0.1f);
	// The first line comes from the second save, made after the last Take. The music event is
	// timer 19, armed by the load.
	Lines restore = {"@Save", "@Event(0, 19, 0)"};
	Add(restore, Music20());
	ExpectExact(Take(), restore);

	// The loaded harasser falls back twice more, then fights on when hurt.
	const Lines fallBack = {Move(FirstPlayId, 75), "RegisterUnitHealthAbovePercentage(" + N(FirstPlayId) + ", 98.0)"};
	for (int run = 2; run <= 3; ++run)
	{
		host->FireRaw(9, FirstPlayId, 0);
		ExpectExact(TakeCalls(), fallBack);
	}
	// Three runs are the limit, and the one made before the save counts. The fourth injury
	// therefore gives no order, though the heal event after it still sends him to attack.
	host->FireRaw(9, FirstPlayId, 0);
	ExpectExact(TakeCalls(), {});
	host->FireRaw(8, FirstPlayId, 0);
	ExpectExact(TakeCalls(), AttackAndWatch(FirstPlayId));
}

TEST_F(VorskHaldenLS04PluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveIntoHarassment(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// Saved from a restarted host on which Setup has not run, as the baseline to compare with. The
	// harassment above makes the saved game differ from it in many fields.
	std::vector<uint8_t> fresh;
	StartHost();
	ASSERT_TRUE(host->Save(fresh));

	ExpectOtherVersionsRefused(saved);
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {0, 3}, {1, 0}, {2, 3}, {5, 9}, {13, 5}, {15, 2}, {23, 0}, {24, 3}, {30, 0}, {42, 2}});
}

// Sends each code from 0 to 110 with each pair of the values below, which is 24 times 24 pairs per
// code. No trace is expected: the test passes if the mission gets through all of it.
TEST_F(VorskHaldenLS04PluginTest, HostileEventsAfterTheOpeningRunClean)
{
	StartMission();
	// Mixes small numbers that the mission uses as timers, players and types with the edges of
	// signed and unsigned ranges, and with real ids, so that events also get past the checks on
	// their parameters.
	std::vector<uint32_t> numbers = {0, 1, 2, 5, 14, 15, 19, 21, 22, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, None,
		HeroId, FirstPlayId, TrickSpiderId, JailerIds[5], IdOf("ORC_CAMP_1_BARRACKS_1"), IdOf("ORC_CAMP_2_EVIL_KEEP")};
	for (unsigned int slot : {76u, 101u, 133u, 219u})
		numbers.push_back(WaypointId(slot));
	numbers.push_back(WaypointId(195) - 3);
	for (int code = 0; code <= 110; ++code)
	{
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host->FireRaw(code, p1, p2);
		// Emptied after each code so that the trace doesn't grow across the whole run.
		host->Trace().Clear();
	}
	// Longer than the longest countdown, 560 s, so the timers still pending from the opening also
	// fire on the state these events have left behind.
	host->Advance(600.0f);
	host->Trace().Clear();
}

} // namespace
