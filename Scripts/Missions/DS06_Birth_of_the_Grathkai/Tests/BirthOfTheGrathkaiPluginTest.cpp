// Dark-side mission 6 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code; the war parties are
// checked against a generator seeded with the tick count the host gives Setup.
#include "L_Random.h"
#include "MissionPluginTestSupport.h"
#include "SavedBlockBytes.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// The opening spends the first fifteen ids in a fixed order: 1000 is the wizard, 1001 to 1004 the
// assassins, 1005 to 1010 the wild men and 1011 to 1014 the ambushers. The id formulas further
// down rest on this value and on that order.
constexpr uint32_t FirstCreatedId = 1000;
// The tick count Setup seeds the mission's generator with.
constexpr uint32_t SetupTick = 271828;
// All bits set: it fills four 0xFF bytes in the saved block and prints as -1 in the trace. Not
// every unset saved field uses it. Empty pit and newborn slots hold None, while unset effects and
// parties hold 0.
constexpr uint32_t None = ScriptWorld::None;

// The order counts, because Setup and Load are both expected to look the names up in exactly this
// sequence. The twelve numbered pit points serve the six pits twice over: 0 to 5 for the bearers
// and the births, 6 to 11 for the ghosts.
const char* const Waypoints[] = {"WP_INTRO_VELMONT", "WP_INTRO_SARRANI_ASSASSIN_1", "WP_INTRO_SARRANI_ASSASSIN_2",
	"WP_INTRO_SARRANI_ASSASSIN_3", "WP_INTRO_SARRANI_ASSASSIN_4", "WP_WOSMAR_SPAWN_1", "WP_WOSMAR_SPAWN_2",
	"WP_WOSMAR_SPAWN_3", "WP_WOSMAR_SPAWN_4", "WP_WOSMAR_SPAWN_5", "WP_WOSMAR_SPAWN_6", "WP_WOSMAR", "WP_AMBUSH_GROUP_1",
	"WP_AMBUSH_GROUP_2", "WP_AMBUSH_GROUP_3", "WP_AMBUSH_GROUP_4", "WP_WARPOST_CHECK", "WP_WOSMAR_GHOST_1",
	"WP_WOSMAR_GHOST_2", "WP_MUD_PIT", "WP_MUD_PIT_0", "WP_MUD_PIT_1", "WP_MUD_PIT_2", "WP_MUD_PIT_3", "WP_MUD_PIT_4",
	"WP_MUD_PIT_5", "WP_MUD_PIT_6", "WP_MUD_PIT_7", "WP_MUD_PIT_8", "WP_MUD_PIT_9", "WP_MUD_PIT_10", "WP_MUD_PIT_11",
	"WP_ORC_COWARDS", "WP_ORC_COWARDS_DEST", "WP_VELMONT_COWARDS", "WP_HUMAN_BASE", "WP_ELVISH_BASE",
	"WP_ASSAULT_SPAWN"};
// A comma left out between two names would still compile, since adjacent string literals join into
// one. The list would then hold 37 entries, and this assertion catches that.
static_assert(std::size(Waypoints) == 38);

// One entry of the saved block. The wild men's row repeats the fields after it; those copies
// are read and dropped, so a save shows the fields they copy.
struct Field
{
	// The tests look decoded values up by this name, and the hand-written block picks special
	// values by it, so renaming an entry can change what that test writes.
	const char* name;
	// Number of elements, so an entry takes count times width bytes. WildManIds, for example, is 6
	// times 4, or 24 bytes.
	int count;
	// Bytes per element, 4 for words and 1 for flags and padding. The hand-written block uses it
	// to choose between writing a byte and a word.
	int width;
	// For a copy in the wild men's row, the name of the later field it repeats. It stays null for
	// ordinary fields and for the row's padding, which has nothing to be compared with.
	const char* state = nullptr;
	int first = 0;
	// Set on the row's copies and padding. What a block holds there does not survive a load and a
	// save: the copies come back from the fields named in state, and the padding comes back as
	// zeros.
	bool dropped = false;
};

// The saved block transcribed from the mission's state table: 447 bytes.
const Field SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"WizardId", 1, 4},
	{"PitCount", 1, 4},
	{"WildManIds", 6, 4},
	{"RowWildMenLeft", 1, 4, "WildMenLeft", 0, true},
	{"RowGhostsRaised", 1, 4, "GhostsRaised", 0, true},
	{"RowNewborn", 6, 4, "Newborn", 0, true},
	{"RowPitGhost", 6, 4, "PitGhost", 0, true},
	{"RowPitBearer", 6, 4, "PitBearer", 0, true},
	{"RowPitGhostIdle", 6, 1, "PitGhostIdle", 0, true},
	{"RowPitBearerIdle", 6, 1, "PitBearerIdle", 0, true},
	{"RowGhostsDelivered", 1, 4, "GhostsDelivered", 0, true},
	{"RowBearersDelivered", 1, 4, "BearersDelivered", 0, true},
	{"RowFirstBirth", 1, 1, "FirstBirth", 0, true},
	{"RowRitualStepOne", 6, 1, "RitualStepOne", 0, true},
	{"RowRitualStepTwo", 6, 1, "RitualStepTwo", 0, true},
	{"RowPadding", 3, 1, nullptr, 0, true},
	{"RowNewbornEffect", 1, 4, "NewbornEffect", 0, true},
	{"WildMenLeft", 1, 4},
	{"GhostsRaised", 1, 4},
	{"Newborn", 6, 4},
	{"PitGhost", 6, 4},
	{"PitBearer", 6, 4},
	{"PitGhostIdle", 6, 1},
	{"PitBearerIdle", 6, 1},
	{"GhostsDelivered", 1, 4},
	{"BearersDelivered", 1, 4},
	{"FirstBirth", 1, 1},
	{"RitualStepOne", 6, 1},
	{"RitualStepTwo", 6, 1},
	{"NewbornEffect", 6, 4},
	{"GhostActorId", 1, 4},
	{"ElvesRazed", 1, 1},
	{"HumansRazed", 1, 1},
	{"Reserved", 1, 1},
	{"GrathkaiPhase", 1, 1},
	{"AssaultCount", 1, 4},
	{"AssaultParties", 2, 4},
	{"WaveCount", 1, 4},
	{"AmbushWaveParties", 4, 4},
	{"AmbusherCount", 1, 4},
	{"AmbusherIds", 4, 4},
	{"FirstAmbushSprung", 1, 1},
	{"CowardGroup", 1, 4},
	{"CowardBearer1Id", 1, 4},
	{"CowardBearer2Id", 1, 4},
	{"EvilKeepId", 1, 4},
	{"GoblinHovelId", 1, 4},
	{"ShadowLairId", 1, 4},
	{"SoulfireMonolithId", 1, 4},
	{"MonolithGuardParty", 1, 4},
	{"ThornelCount", 1, 4},
	{"ThornelIds", 6, 4},
	{"ThornelsAwake", 1, 1},
	{"GrathkaiMatured", 1, 4},
	{"PreBoundary", 1, 4},
	{"PostBoundary", 1, 4},
	{"PendingObjective", 1, 4},
};
// Up to and including the pit count there are 28 bytes. The wild men's row adds 144, made of 24
// for the ids and 120 for the copies and padding, and the fields from WildMenLeft on add 275,
// which gives 447.
constexpr size_t SavedBlockSize = 447;
// An index into SavedFields, not a byte offset. A load that fails on the pit count must have
// replaced entries 0 to 2 and nothing from entry 3 on.
constexpr size_t PitCountEntry = 3; // the entries before the pit count: version, levels, wizard
// Byte 28, where the six wild men's ids begin. The word just before it, at byte 24, is the pit
// count, which the refusal test patches through this constant minus 4.
constexpr size_t WildManRowOffset = 4 + 16 + 4 + 4;
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// Lets one expression yield a seeded generator. Assigning it to an L_Random copies just the base
// part, and that is enough because this type adds no state.
struct Seeded : L_Random
{
	explicit Seeded(uint32_t seed) { Seed(seed); }
};

// The fixture runs the plug-in in the host and keeps two mirrors beside it: next follows the ids
// the host hands out, and replay follows the mission's random draws. Several Expected builders
// advance one or both, so they must be called once per real event and in the plug-in's order.
// Calling one twice, or too late, shifts the ids and counts in the expectations that follow it.
class BirthOfTheGrathkaiPluginTest : public MissionPluginTest
{
protected:
	BirthOfTheGrathkaiPluginTest()
		: MissionPluginTest(BIRTH_OF_THE_GRATHKAI_FIXTURE, BIRTH_OF_THE_GRATHKAI_PLUGIN)
	{
	}

	// A fresh host whose Setup will see the tick count SetupTick.
	void StartHost() override
	{
		// The base class has to make the new host first, since the next line already uses it.
		MissionPluginTest::StartHost();
		// Must come before Setup, which seeds the mission's generator from this count. Set any
		// later, the plug-in's draws would no longer match replay.
		host->SetTickCount(SetupTick);
		// Tests that start several missions in a loop come through here each time, so the replay
		// and the id mirror restart together with the host.
		replay = Seeded(SetupTick);
		next = FirstCreatedId;
	}
	// A fresh mission past the opening, the step after it and the opening's hint and wave
	// timers, with an empty trace; the replay generator has drawn what the opening drew.
	void StartMission()
	{
		// The fatal assertions in this helper end the helper alone, not the test that called it.
		// After a failure here, the failures that follow in the caller are usually just its
		// consequences.
		StartHost();
		host->Setup();
		// Brings the 0.1 s start timer due, which plays the whole opening. The opening arms timer
		// 7 at 1.1 s, and the next advance brings that one due.
		host->Advance(0.1f);
		host->Advance(1.1f);
		// Timers 8, 15 and 18 are armed for 5, 30 and 30 s. Firing them by number gets them out of
		// the way without playing through the half minute.
		for (uint32_t timer : {8u, 15u, 18u})
			ASSERT_TRUE(host->FireArmed(0, timer)) << timer;
		host->Trace().Clear();
		// One wizard, four assassins, six wild men and four ambushers used fifteen ids, so the
		// guard's party is 1015. ExpectedGuard is then called for its side effects alone: it moves
		// next past the party and its members and takes the two draws from replay.
		next = FirstCreatedId + 15;
		(void)ExpectedGuard();
		// The guard's size is random, so this id has no fixed value and must be noted here for the
		// saved-block test to compare with.
		firstWaveParty = next;
		// A wave of two takes three ids, one for the party and two for its units.
		next += 3; // the first ambush wave
	}
	// The ids to come start here.
	void CreateFrom(uint32_t id)
	{
		// The host's counter and next must be set together, or created units and expected ids
		// drift apart.
		host->World().SetFirstCreatedId(id);
		next = id;
	}

	// A live unit of player 0 for the pits, placed in the world under a name of its own.
	uint32_t PitUnit(const std::string& name, uint32_t type)
	{
		// Placed units leave next alone: the tests go on expecting the same created ids after
		// calling this.
		return host->World().AddPlaced(name, ScriptEntityKind::Unit, type, 0);
	}
	// A live unit of player 0 made with the given id.
	uint32_t PitUnitWithId(uint32_t id, uint32_t type)
	{
		// The host's counter is moved to the wanted id for one creation and then put back to next,
		// so what the plug-in creates afterwards still gets the expected ids.
		host->World().SetFirstCreatedId(id);
		const uint32_t unit = host->World().Create(ScriptEntityKind::Unit, type, 0);
		host->World().SetFirstCreatedId(next);
		return unit;
	}

	// Pieces of expected traces.
	std::string Wp(const std::string& name) const { return Id(name); }
	// The bearer's point, where the newborn also appears. Pit 2 has its bearer at WP_MUD_PIT_2 and
	// its ghost at WP_MUD_PIT_8.
	std::string Pit(int pit) const { return Id("WP_MUD_PIT_" + std::to_string(pit)); }
	std::string GhostPit(int pit) const { return Id("WP_MUD_PIT_" + std::to_string(pit + 6)); }
	static std::string Timer(uint32_t timer, float seconds)
	{
		return "RegisterCountdownGameTimer(" + Str(timer) + ", " + FormatTraceFloat(seconds) + ")";
	}
	static std::string Anim(const std::string& unit, int animation)
	{
		return "UnitPlayAnimationOnce(" + unit + ", " + std::to_string(animation) + ", -1)";
	}
	static std::string Whole(uint32_t line)
	{
		// Used where the mission lets the line play to its end before going on. The 2000 after the
		// arrow is the length the host reports, whatever length the call asks for.
		return "DialoguePlayLine(35, " + std::to_string(line) + ", true, 2000, -1, -1, -1, true) -> 2000";
	}
	static std::string Timed(uint32_t line)
	{
		// The third argument is false here, and the mission times its own gestures against the
		// line. The waits are percentages of the reported 2000 ms, so 20 percent gives 0.4 s.
		return "DialoguePlayLine(35, " + std::to_string(line) + ", false, 2000, -1, -1, -1, true) -> 2000";
	}
	// A part of a 2000 ms line in real time.
	static std::string Part(int percent) { return "WaitSystemTime(" + FormatTraceFloat(float(2000.0 * percent / 100000)) + ")"; }
	static std::string Camera(const char* name, const char* seconds)
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", " + seconds + ", true, true)";
	}
	Lines ShowWizard() const
	{
		// Reads the wizard member, so the expected opening has to be built first if the wizard's
		// id ever stops being the default one.
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(500, 1.0, false, 0)", "DialogueSetLeftPortraitActor(35, " + wizard + ")", "DialogueFadeLeftPortraitUnitToAlpha(1000, 1.0, false, 0)"};
	}
	static Lines HideWizard()
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(1000, 0.0, false, 0)", "DialogueFadeLeftPortraitUnitToAlpha(1000, 0.0, false, 0)"};
	}
	static std::string PrepareSound()
	{
		// The four values marked with an ampersand are handed back by the host. The mission keeps
		// them as CinematicSoundLevels and returns them in CinematicRestoreSound, which is why
		// both calls show four times 1.0.
		return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)";
	}
	// Expected in two places: at the end of the resume step after a cinematic, and from timer 22
	// after a load.
	static Lines Music12() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(12)", "MusicStartMusic()"}; }
	static Lines Resume(uint32_t objective)
	{
		// Timer 7's step, which a cinematic leaves behind to run 1.1 s later. The objective screen
		// pops up just when an objective is pending; with None the step goes straight to restoring
		// sound and music.
		Lines lines;
		if (objective != None)
			lines = {"SetCurrentHighlightedObjective(" + Str(objective) + ")", "PopObjectivesScreen()"};
		lines.push_back("CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)");
		Add(lines, Music12());
		return lines;
	}
	// A unit made with the next created id.
	std::string Create(uint32_t type, uint32_t player, const std::string& waypoint, bool flag)
	{
		// Takes one id from next on each call, so a line must be built exactly once for each unit
		// the plug-in creates. Last gives the id afterwards.
		return "UnitCreate(" + Str(type) + ", " + Str(player) + ", &" + Str(next++) + ", " + waypoint + ", " +
			(flag ? "true" : "false") + ")";
	}
	std::string Last() const { return Str(next - 1); }
	std::string Boundary(const char* name) const
	{
		// Starts as None, so a name the fixture does not know gives a failure with its name and
		// then a mismatch in the trace.
		uint32_t id = None;
		EXPECT_TRUE(host->World().LookUp(ScriptNameSpace::CameraBoundary, name, id)) << name;
		return Str(id);
	}
	std::string LookUp(const std::string& name) const { return "GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"; }
	static Lines Actors() { return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(35)", "DialogueLoadActor(22)"}; }
	Lines Locks(bool wildMenDead, bool grathkaiPhase) const
	{
		// Setup and Load apply the same locks, and two of them follow the state. Gear 18 is
		// enabled once no wild man is left, and unit type 34 stays locked until the Grathkai
		// phase. A save made mid-ritual, for example, loads with Locks(true, false).
		Lines lines;
		for (int type : {28, 29, 30, 35, 1, 32, 15, 12, 14, 16, 11})
			lines.push_back("UnitSetTypeEnabled(" + std::to_string(type) + ", false)");
		lines.push_back("EnableTechnique(68, false)");
		lines.push_back(std::string("UnitEnableBattleGearType(18, ") + (wildMenDead ? "true" : "false") + ")");
		// In the phase the line is simply absent; Load makes no call that enables the type.
		if (!grathkaiPhase)
			lines.push_back("UnitSetTypeEnabled(34, false)");
		Add(lines, {"EnableBuildingTypeEvil(8, false)", "EnableTechnique(65, false)", "EnableTechnique(54, false)", "EnableTechnique(63, false)", "BuildingChangePlayer(" + Id("PLAYER_EVIL_KEEP") + ", 0)", "ShareLOS(0, 4, true)"});
		return lines;
	}
	static Lines Profile(int player, const char* aggressiveness, const char* tactics, const char* scouting, const char* harassment)
	{
		// The four alphas are passed as text so that they appear exactly as the trace prints them.
		// Both computer players get difficulty 1, battle gear and no heroes.
		const std::string p = std::to_string(player);
		return {
			"AIUseCustomProfile(" + p + ")",
			"AIProfileSetDifficulty(" + p + ", 1)",
			"AIProfileSetAggressivenessAlpha(" + p + ", " + aggressiveness + ")",
			"AIProfileSetTacticsAlpha(" + p + ", " + tactics + ")",
			"AIProfileSetScoutingAlpha(" + p + ", " + scouting + ")",
			"AIProfileSetHarassmentAlpha(" + p + ", " + harassment + ")",
			"AIProfileSetUsesBattleGear(" + p + ", true)",
			"AIProfileSetUsesHeroes(" + p + ", false)",
		};
	}

	Lines ExpectedSetup() const
	{
		// The whole trace is compared in order, so moving a call in Setup fails this even where
		// the game would behave the same.
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, WaypointLookUps(Waypoints));
		for (const char* name : {"PLAYER_EVIL_KEEP", "PLAYER_GOBLIN_HOVEL", "SHADOW_LAIR", "SOULFIRE_MONOLITH"})
			lines.push_back(LookUp(name));
		// Each thornel is looked up, animated and armed before the next name is looked up, so
		// these six look-ups cannot be gathered with the ones above.
		for (int i = 1; i <= 6; ++i)
		{
			const std::string thornel = "THORNEL_" + std::to_string(i);
			Add(lines, {LookUp(thornel), "UnitPlayAnimation(" + Id(thornel) + ", 90, -1, false)", "UnitBattleGearGiveBattleGear(" + Id(thornel) + ", 33)"});
		}
		Add(lines, {"GetCameraBoundaryID(\"PRE_GRATH_KAI\", &" + Boundary("PRE_GRATH_KAI") + ")", "GetCameraBoundaryID(\"POST_GRATH_KAI\", &" + Boundary("POST_GRATH_KAI") + ")"});
		Add(lines, Actors());
		// These four registrations lead to events 22 and 24, which report a player's buildings
		// razed and a player wiped out. Together with the start timer they make the five triggers
		// pending after Setup.
		Add(lines, {"RegisterAllBuildingsDead(1)", "RegisterEverythingDead(1)", "RegisterAllBuildingsDead(2)", "RegisterEverythingDead(2)"});
		Add(lines, Locks(false, false));
		Add(lines,
			{
				"ScriptGroupInitialize()",
				"EnableAIFreeUnitDefense(4, false)",
				"EnableAIFighting(4, false)",
				"EnableAIFighting(2, false)",
				"EnableAIFighting(1, false)",
				"EnableAIFighting(7, false)",
				"EnableSky()",
				"SetSkyTexture(2498, 2499)",
				"SetPlayerTechLevel(0, 5)",
				"SetPlayerTechLevel(2, 2)",
				"SetPlayerTechLevel(1, 3)",
				"LimitAIBuildings(2, 22, 0)",
				"LimitAIBuildings(2, 17, 0)",
				"LimitAIBuildings(2, 19, 0)",
			});
		Add(lines, Profile(2, "0.8", "0.2", "0.9", "0.2"));
		Add(lines, {"LimitAIBuildings(1, 22, 0)", "LimitAIBuildings(1, 16, 0)", "EnableTechnique(22, false)"});
		Add(lines, Profile(1, "0.5", "0.9", "0.9", "0.4"));
		// The 0.1 s timer 0 registered in this list is what starts the opening. The status of -1
		// set right after it is the value Skip later reads back.
		Add(lines,
			{
				"ResourceSetFood(0, 500)",
				"ResourceSetOre(0, 400)",
				"ResourceSetFood(2, 750)",
				"ResourceSetOre(2, 750)",
				"EnableAIBuilding(2, true)",
				"EnableAIExpansion(2, false)",
				"ResourceSetFood(1, 750)",
				"ResourceSetOre(1, 750)",
				"EnableAIBuilding(1, true)",
				"EnableAIExpansion(1, false)",
				"SetGameConsoleEvil()",
				"SetMissionType(16)",
				"SetCampaignTypeEvil()",
				"RegisterCountdownGameTimer(0, 0.1)",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"EnableShroud(true)",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(1, 1120)",
				"PlayerSetName(2, 1121)",
				"PlayerContributeScoreToAnotherPlayer(5, 1)",
				"PlayerContributeScoreToAnotherPlayer(6, 2)",
				"PlayerOmitPlayerFromScoreReport(3)",
				"PlayerOmitPlayerFromScoreReport(4)",
				"PlayerOmitPlayerFromScoreReport(7)",
			});
		return lines;
	}

	Lines ExpectedIntro() const
	{
		// The track list is cleared before 34 and 12 are added. The later scenes only add one
		// track and move on to it, so their expectations have no clearing call.
		Lines lines = {PrepareSound(), "MusicClearPlaylist()", "MusicAddToPlaylist(34)", "MusicAddToPlaylist(12)", "MusicStartMusic()", "CameraEnable()", Camera("CAM_FIXED_VELMONT_INTRO_1", "0.0"), "CinematicBegin(1.0, true)"};
		Add(lines, ShowWizard());
		Add(lines,
			{
				Camera("CAM_FIXED_VELMONT_INTRO_2", "3.0"),
				Anim(wizard, 99),
				Whole(1000),
				"WaitSystemTime(0.25)",
				Timed(1010),
				Anim(wizard, 6),
				Part(20),
				"UnitFaceWaypoint(" + wizard + ", " + Wp("WP_INTRO_SARRANI_ASSASSIN_4") + ", true)",
				Anim(wizard, 95),
				Part(30),
				Anim(wizard, 66),
				Part(40),
				Timed(1020),
				Part(30),
				Anim(wizard, 7),
				Part(60),
				Anim(wizard, 95),
				Part(10),
				"WaitSystemTime(0.25)",
				Camera("CAM_FIXED_VELMONT_3", "0.0"),
				Camera("CAM_FIXED_VELMONT_4", "5.0"),
				Whole(1030),
				"WaitGameTime(1.5)",
			});
		Add(lines, HideWizard());
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	// The monolith guard, with the next two draws of the replay generator.
	Lines ExpectedGuard()
	{
		// The party takes its id before any member is created. The deployment and the registration
		// come after the last member has been added.
		const std::string party = Str(next++);
		Lines lines = {"CreateAssaultWarParty(6, &" + party + ")"};
		// Both sizes are drawn before the first unit exists, and each declarator is evaluated
		// completely before the next, so the draw order is fixed: riders, then soldiers. Swapping
		// them would give each kind the other's draw.
		const int riders = replay.RangeInt(1, 2), soldiers = replay.RangeInt(1, 3);
		for (const auto& [type, count] : {std::pair{48u, riders}, std::pair{7u, soldiers}})
		{
			// Elements of a braced list are evaluated left to right, so Last already sees the id
			// that Create took. As ordinary function arguments the same two expressions would have
			// no fixed order.
			for (int i = 0; i < count; ++i)
				Add(lines, {Create(type, 6, Wp("WP_HUMAN_BASE"), true), "AddUnitToWarParty(6, " + party + ", " + Last() + ")"});
		}
		const std::string monolith = Id("SOULFIRE_MONOLITH");
		// The registration at the end closes a loop. When the party disbands, event 77 arms timer
		// 6 for 130 s, and that sends a new guard as long as the human base stands.
		Add(lines, {"DeployWarPartyToObject(6, " + party + ", " + monolith + ")", "AIWarPartyGuardObject(6, " + party + ", " + monolith + ", true, true, false)", "RegisterAIWarPartyDisbanded(6, " + party + ")"});
		return lines;
	}
	// The pit or coward assault of player 5.
	Lines ExpectedAssault(bool pit)
	{
		// Timer 3 sends the pit assault and timer 4 the coward assault. Both draw from the same
		// ranges, but they differ in the last flag of UnitCreate and in where the party is sent.
		const std::string party = Str(next++);
		Lines lines = {"CreateAssaultWarParty(5, &" + party + ")"};
		// Two draws in this order, as in the guard. Their place in the overall sequence matters
		// too, because the guard and the respawn delays draw from the same generator.
		const int first = replay.RangeInt(1, 3), second = replay.RangeInt(1, 2);
		for (const auto& [type, count] : {std::pair{3u, first}, std::pair{2u, second}})
		{
			for (int i = 0; i < count; ++i)
				Add(lines, {Create(type, 5, Wp("WP_ASSAULT_SPAWN"), !pit), "AddUnitToWarParty(5, " + party + ", " + Last() + ")"});
		}
		// The pit party is given 73 and 34 as focus types, the numbers ghosts and newborns are
		// created with, and heads for the mud pit. The coward party gets no focus list and is also
		// told to move to its waypoint.
		if (pit)
			Add(lines, {"ClearWarPartyAttackFocusList(5, " + party + ")", "AddWarPartyAttackFocusType(5, " + party + ", 15, 0, 73, -1)", "AddWarPartyAttackFocusType(5, " + party + ", 15, 0, 34, -1)", "DeployWarPartyToWayPoint(5, " + party + ", " + Wp("WP_MUD_PIT") + ")"});
		else
			Add(lines, {"DeployWarPartyToWayPoint(5, " + party + ", " + Wp("WP_VELMONT_COWARDS") + ")", "AIWarPartyMoveToWaypoint(5, " + party + ", " + Wp("WP_VELMONT_COWARDS") + ", false, true, false)"});
		lines.push_back("RegisterAIWarPartyDisbanded(5, " + party + ")");
		return lines;
	}

	Lines ExpectedOpening()
	{
		// Building this sets the wizard member and moves both mirrors past the opening, so it
		// belongs before any expectation about later events.
		Lines lines = {"@Event(0, 0, 0)", "CinematicFadeOutBeforeCinematic(1.0)", Create(36, 0, Wp("WP_INTRO_VELMONT"), true)};
		wizard = Last();
		Add(lines, {"RegisterUnitKilled(" + wizard + ")", "UnitAddToGlobalHeroPortrait(" + wizard + ")"});
		std::vector<std::string> assassins;
		for (int i = 1; i <= 4; ++i)
		{
			lines.push_back(Create(25, 0, Wp("WP_INTRO_SARRANI_ASSASSIN_" + std::to_string(i)), true));
			assassins.push_back(Last());
			Add(lines, {"UnitFaceUnit(" + Last() + ", " + wizard + ", true)", "UnitPlayAnimationLooped(" + Last() + ", 35, 0)"});
		}
		lines.push_back("PlayerAddTechnique(0, 66)");
		Add(lines, ExpectedIntro());
		for (const std::string& assassin : assassins)
			lines.push_back("UnitPlayAnimationOnce(" + assassin + ", 35, 0)");
		Add(lines, {"GameCameraScrollToUnit(" + wizard + ", 0.0)", "RegisterTechniqueLearned(0, 19)", Timer(8, 5.0f)});
		// The host answers that none of the three is purchased, so a registration follows each
		// question. The later event 76 then shows the hint for the gear learned.
		for (int gear : {30, 47, 18})
			Add(lines, {"PlayerHasPlayerPurchasedBattleGear(0, " + std::to_string(gear) + ") -> false", "RegisterBattleGearLearned(0, " + std::to_string(gear) + ")"});
		lines.push_back("SetActiveCameraBoundary(" + Boundary("PRE_GRATH_KAI") + ")");
		// The five roadblocks are closed together with the smaller camera boundary. The Grathkai
		// phase opens the same five and switches to the larger boundary.
		for (int roadblock = 1; roadblock <= 5; ++roadblock)
			lines.push_back("SetRoadblockPassability(" + std::to_string(roadblock) + ", false)");
		Add(lines,
			{
				"CinematicFadeInAfterCinematic(1.0)",
				"AddNewMainObjective(1140, false)",
				"SetObjectiveDescriptionID(1140, 1141)",
				"MarkObjectiveAsPersistantUntilComplete(1140, true)",
				"AddNewMainObjective(801, false)",
				"SetObjectiveDescriptionID(801, 802)",
				"SetObjectiveType(801, 0)",
				"SetObjectiveWaypoint(801, " + Wp("WP_WOSMAR") + ")",
				Timer(7, 1.1f),
				Timer(15, 30.0f),
				Timer(18, 30.0f),
			});
		// Created after the wizard and the assassins and before the ambushers, which is what gives
		// the wild men ids 1005 to 1010. Each death is watched, since the last one opens the
		// warpost.
		for (int i = 1; i <= 6; ++i)
		{
			lines.push_back(Create(10, 3, Wp("WP_WOSMAR_SPAWN_" + std::to_string(i)), true));
			Add(lines, {"UnitStandGuard(" + Last() + ", true, false)", "RegisterUnitKilled(" + Last() + ")"});
		}
		// Each ambusher waits at its own post with gear 14 active, and the post watches for player
		// 0 coming near. This state is restored whenever an ambusher returns from a strike.
		for (int i = 1; i <= 4; ++i)
		{
			const std::string post = Wp("WP_AMBUSH_GROUP_" + std::to_string(i));
			lines.push_back(Create(47, 3, post, false));
			Add(lines, {"UnitBattleGearGiveBattleGear(" + Last() + ", 14)", "UnitBattleGearActivate(" + Last() + ", 14, true)", "RegisterPlayerNearWaypoint(0, " + post + ", 19)"});
		}
		Add(lines, ExpectedGuard());
		return lines;
	}

	// The saved ids of the opening: wizard, four assassins, six wild men, four ambushers.
	uint32_t WildMan(int i) const { return FirstCreatedId + 5 + uint32_t(i); }
	// The ambushers come after 1 + 4 + 6 creations, which puts the first at 1011 and the last at
	// 1014.
	uint32_t Ambusher(int i) const { return FirstCreatedId + 11 + uint32_t(i); }

	// The last wild man's death: the warpost phase, with the coward band from the next ids.
	Lines ExpectedWarpost()
	{
		// Gear 18 is unlocked here, the same switch that Locks later sets from the count of wild
		// men left.
		Lines lines = {
			"UnitEnableBattleGearType(18, true)",
			"MarkObjectiveAsComplete(801)",
			"UnitSetTypeEnabled(25, true)",
			"CinematicFadeOutBeforeCinematic(1.0)",
			"UnitSetWaypoint(" + wizard + ", " + Wp("WP_INTRO_VELMONT") + ", true)",
			"UnitMoveWaypoint(" + wizard + ", " + Wp("WP_VELMONT_COWARDS") + ", false, false, false, true)",
		};
		// The script group takes an id from the same counter as the units, so the coward band uses
		// eight ids in all: one for the group and seven for its members.
		const std::string group = Str(next++);
		lines.push_back("ScriptGroupCreateGroup(&" + group + ") -> true");
		std::vector<std::string> bearers;
		// The two bearers come last in the band. With ids starting at 0x200 the group is 0x200 and
		// the bearers are 0x206 and 0x207, numbers the saved-block tests rely on.
		for (uint32_t type : {40u, 40u, 50u, 50u, 50u, 22u, 22u})
		{
			Add(lines, {Create(type, 0, Wp("WP_ORC_COWARDS"), true), "ScriptGroupAddUnit(" + Last() + ", " + group + ") -> true"});
			if (type == 22)
				bearers.push_back(Last());
		}
		lines.push_back("ScriptGroupMoveToWaypoint(" + group + ", " + Wp("WP_ORC_COWARDS_DEST") + ", true, false, false, true)");
		Add(lines, {PrepareSound(), "MusicAddToPlaylist(31)", "MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()", "CameraFollowUnit(" + wizard + ", 0.0)", "CinematicBegin(1.0, true)"});
		Add(lines, ShowWizard());
		Add(lines,
			{
				Whole(1050),
				"WaitSystemTime(0.25)",
				Whole(1060),
				"WaitSystemTime(0.25)",
				Camera("CAM_BARROWS", "0.0"),
				Whole(1065),
				"WaitSystemTime(0.25)",
				Whole(1070),
				"WaitSystemTime(0.25)",
				"CameraFollowUnit(" + wizard + ", 0.0)",
				Timed(1075),
				Anim(bearers[0], 66),
				Anim(bearers[1], 66),
				Part(100),
			});
		Add(lines, HideWizard());
		// The timers set here carry the next stage: 16 shows the warpost hint, 7 resumes play, and
		// 19 and 20 send the second and third ambush waves. The building registration leads to
		// event 41, which starts the ghosts.
		Add(lines,
			{
				"CinematicEnd(1.0)",
				"GameCameraScrollToUnit(" + wizard + ", 0.0)",
				"UnitChangePlayer(" + wizard + ", 0)",
				"BuildingChangePlayer(" + Id("SHADOW_LAIR") + ", 0)",
				"BuildingChangePlayer(" + Id("PLAYER_EVIL_KEEP") + ", 0)",
				"BuildingChangePlayer(" + Id("PLAYER_GOBLIN_HOVEL") + ", 0)",
				"CinematicFadeInAfterCinematic(1.0)",
				"AddNewMainObjective(999, false)",
				"SetObjectiveDescriptionID(999, 1000)",
				"SetObjectiveType(999, 0)",
				"SetObjectiveWaypoint(999, " + Wp("WP_WARPOST_CHECK") + ")",
				Timer(16, 5.0f),
				Timer(7, 1.1f),
				"RegisterNumBuildingsNearWaypoint(1, 0, " + Wp("WP_WARPOST_CHECK") + ", 15.0, 4, -1)",
				Timer(19, 30.0f),
				Timer(20, 60.0f),
			});
		return lines;
	}
	void KillTheWildMen()
	{
		// This moves the plug-in past the warpost scene but leaves next where it was. A test that
		// goes on to predict ids must add the coward band's eight itself.
		for (int i = 0; i < 6; ++i)
			ASSERT_TRUE(host->FireArmed(5, WildMan(i))) << i;
		host->Trace().Clear();
	}

	// The first ghost: its scene, then the ghost, the timers and objectives.
	Lines ExpectedFirstGhost()
	{
		// Two units of type 73 are made. The first is an actor for the scene, created hidden and
		// deleted afterwards; the second is the playable ghost with the following id. From 0x300
		// on, that gives actor 0x300 and ghost 0x301.
		const std::string actor = Str(next);
		Lines lines = {
			"CinematicFadeOutBeforeCinematic(1.0)",
			Create(73, 0, Wp("WP_WOSMAR_GHOST_1"), false),
			"UnitHide(" + actor + ", true, false)",
			PrepareSound(),
			"MusicAddToPlaylist(32)",
			"MusicSetPlaylistNext()",
			"MusicStartMusic()",
			"CameraEnable()",
			Camera("CAM_BARROWS", "0.0"),
			"CinematicBegin(1.0, true)",
		};
		Add(lines, ShowWizard());
		Add(lines, {"UnitHide(" + actor + ", false, false)", "CameraFollowUnit(" + wizard + ", 0.0)", Timed(1110), Part(20), Anim(wizard, 7), Part(50), Anim(wizard, 95), Part(30), "WaitSystemTime(0.5)", Timed(1150), Part(20), Anim(wizard, 6), Part(50), Anim(wizard, 99), Part(30), "WaitGameTime(0.5)"});
		Add(lines, HideWizard());
		// Timers 3 and 4 start the two assaults, 17 registers the pit intakes and 1 raises the
		// next ghost after 30 s. The new objectives are shown directly here, without waiting for
		// timer 7.
		Add(lines,
			{
				"CinematicEnd(1.0)",
				"UnitDelete(" + actor + ")",
				"CinematicFadeInAfterCinematic(1.0)",
				Timer(7, 1.1f),
				Create(73, 0, Wp("WP_WOSMAR_GHOST_1"), true),
				Timer(3, 20.0f),
				Timer(4, 20.0f),
				"AddNewMainObjective(1001, false)",
				"SetObjectiveDescriptionID(1001, 1002)",
				"AddNewChildObjective(1001, 1003, false)",
				"AddNewChildObjective(1001, 1004, false)",
				"AddNewChildObjective(1001, 1005, false)",
				"SetObjectiveType(1005, 0)",
				"SetObjectiveWaypoint(1005, " + Wp("WP_MUD_PIT") + ")",
				"PlayerRevealLOSAtWaypoint(0, " + Wp("WP_MUD_PIT") + ", 15, true)",
				Timer(17, 1.1f),
				"SetCurrentHighlightedObjective(1001)",
				"PopObjectivesScreen()",
				Timer(1, 30.0f),
			});
		return lines;
	}

	std::string IntakeRegistration(int kind, int type) const
	{
		// The kind number, 4 for ghosts and 3 for bearers, is a tag that comes back as the second
		// parameter of event 40 and tells the intake which kind to look for.
		return "RegisterNumUnitsNearWaypoint(1, 0, " + Wp("WP_MUD_PIT") + ", 6.0, " + std::to_string(kind) + ", 4, " + std::to_string(type) + ")";
	}
	// One unit of the kind found near the pits and taken into a pit.
	Lines ExpectedIntake(bool ghost, uint32_t unit, int pit, bool reRegistered) const
	{
		// The unit is handed to player 4, which takes it out of the look-up for player 0's units.
		// Its death and its idling are watched from then on, the first to free the pit and the
		// second to start the ritual.
		const std::string u = Str(unit);
		Lines lines = {
			"UnitGetFirstUnitOfTypeNearWaypoint(" + std::string(ghost ? "73" : "22") + ", " + Wp("WP_MUD_PIT") + ", 0, 6.0, &" + u + ")",
			"UnitChangePlayer(" + u + ", 4)",
			"UnitMoveWaypointExactLocation(" + u + ", " + (ghost ? GhostPit(pit) : Pit(pit)) + ", false, false, false, true)",
			"RegisterUnitKilled(" + u + ")",
			"RegisterUnitIdle(" + u + ")",
		};
		// Tied to the pit's index, not to the first delivery: a ghost that refills pit 0 after a
		// death marks the objective complete again.
		if (pit == 0)
			lines.push_back(ghost ? "MarkObjectiveAsComplete(1003)" : "MarkObjectiveAsComplete(1004)");
		// The intake is armed again only while a pit is still free for the kind, so the unit that
		// takes the last one passes false here.
		if (reRegistered)
			lines.push_back(ghost ? IntakeRegistration(4, 73) : IntakeRegistration(3, 22));
		return lines;
	}
	// The intake of a kind (p2 4 ghosts, 3 bearers) driven raw, with the unit the look-up finds.
	void Intake(bool ghost, uint32_t unit)
	{
		// The look-up's answer is replaced for a single call, so the test decides which unit is
		// found without moving it near the pits.
		host->RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {double(unit)});
		host->FireRaw(40, 0, ghost ? 4 : 3);
	}
	// The ritual timer numbers of a pit's ghost and bearer: two a pit from 100, where no step is.
	static uint32_t GhostTimer(int pit) { return 100 + 2 * uint32_t(pit); }
	// Pit 0 uses 100 and 101, and pit 5 uses 110 and 111. The ritual therefore owns 100 to 111,
	// clear of the mission's step numbers, which end at 22.
	static uint32_t BearerTimer(int pit) { return 101 + 2 * uint32_t(pit); }

	Lines ExpectedIdle(uint32_t unit) const
	{
		// The same three calls are expected for a unit that stands in no pit. Only the ambushers
		// take another path when they become idle.
		const std::string u = Str(unit);
		return {"UnitIsUnitAlive(" + u + ") -> true", "UnitFaceWaypoint(" + u + ", " + Wp("WP_MUD_PIT") + ", false)", "UnitPlayAnimationLooped(" + u + ", 36, -1)"};
	}
	Lines ExpectedRitualStart(int pit, uint32_t ghost)
	{
		// Takes one id for the effect. Only the ghost's timer is armed at this point; the bearer's
		// follows when the ghost's first step runs.
		return {"GetWaypoint(" + Pit(pit) + ", &0.0, &0.0, &0.0)", "EffectPlayPosition(257, (0.0, 0.0, 0.0), &" + Str(next++) + ")", Anim(Str(ghost), 90), Timer(GhostTimer(pit), 1.2f)};
	}
	// Both units of the pit taken in and idle, from the next ids on; the ritual is armed.
	void FillPit(int pit, uint32_t ghost, uint32_t bearer)
	{
		// The units land in the given pit only if it is the lowest one free for both kinds, so
		// tests must fill pits in ascending order.
		Intake(true, ghost);
		Intake(false, bearer);
		// The two idle events may come in either order. The ritual starts with the second one,
		// when both units of the pit stand ready.
		ASSERT_TRUE(host->FireArmed(10, ghost));
		ASSERT_TRUE(host->FireArmed(10, bearer));
		(void)ExpectedRitualStart(pit, ghost);
		// The unused expectation above this was built only to count the ritual effect's id in
		// next. The real trace is dropped here.
		host->Trace().Clear();
	}
	// A filled pit's whole ritual, the ghost's timer first: its two steps, the bearer's deletion,
	// the ghost's deletion.
	void RunRitual(int pit)
	{
		// The birth inside this sequence creates an effect, the newborn and a second effect, and
		// next does not count those three. Tests that need the newborn's id afterwards read it
		// from a save.
		for (uint32_t timer : {GhostTimer(pit), GhostTimer(pit), BearerTimer(pit), GhostTimer(pit)})
			ASSERT_TRUE(host->FireArmed(0, timer)) << timer;
		host->Trace().Clear();
	}
	// Pit 0 raises a newborn (ids from 3000) that grows into the Grathkai phase; the step after
	// the cinematic has run.
	void GrowFirstNewborn()
	{
		CreateFrom(3000);
		const uint32_t ghost = PitUnit("GHOST", 73), bearer = PitUnit("BEARER", 22);
		FillPit(0, ghost, bearer);
		RunRitual(0);
		// Reports the newborn's health above the registered percentage, which is how a newborn
		// becomes grown. Timer 7 then belongs to the cinematic that the first grown newborn
		// starts.
		ASSERT_TRUE(host->FireArmed(8));
		ASSERT_TRUE(host->FireArmed(0, 7));
		host->Trace().Clear();
	}
	// The birth at a pit: the newborn and its effects from the next ids.
	Lines ExpectedBirth(int pit, bool first)
	{
		// Three ids are used in the order effect, newborn, effect. If next is 3001, the newborn is
		// 3002 and the effect saved for it is 3003.
		Lines lines = {"GetWaypoint(" + Pit(pit) + ", &0.0, &0.0, &0.0)"};
		// Only the mission's first birth arms the hint timer; the FirstBirth flag in the saved
		// block records that it has happened.
		if (first)
			lines.push_back(Timer(13, 2.0f));
		lines.push_back("EffectPlayPosition(331, (0.0, 0.0, 0.0), &" + Str(next++) + ")");
		lines.push_back(Create(34, 4, Pit(pit), false));
		const std::string grathkai = Last();
		// The newborn starts at health 1 under player 4. The health registration brings event 8
		// when it has recovered, and the death registration lets the mission end its effect if it
		// dies first.
		Add(lines,
			{
				"UnitFaceWaypoint(" + grathkai + ", " + Wp("WP_MUD_PIT") + ", false)",
				"UnitSetHealth(" + grathkai + ", 1)",
				"UnitPlayAnimationLooped(" + grathkai + ", 90, -1)",
				"EffectPlayPosition(332, (0.0, 0.0, 0.0), &" + Str(next++) + ")",
				"RegisterUnitHealthAbovePercentage(" + grathkai + ", 99.9)",
				"RegisterUnitKilled(" + grathkai + ")",
			});
		return lines;
	}
	Lines ExpectedGrathkaiPhase(const std::string& followed)
	{
		// The camera follows the unit given here, which is the newborn of pit 0 even when another
		// pit's newborn was the first to grow.
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound(), "MusicAddToPlaylist(33)", "MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()", "CameraFollowUnit(" + followed + ", 0.0)", "CinematicBegin(1.0, true)"};
		Add(lines, ShowWizard());
		Add(lines, {Whole(1160), "WaitSystemTime(0.75)", Whole(1180), "WaitSystemTime(0.25)", "CameraFollowUnit(" + wizard + ", 0.0)", Anim(wizard, 7), Whole(1185), "WaitSystemTime(0.25)", Timed(1190), Part(20), Anim(wizard, 6), Part(50), Anim(wizard, 7), Part(30), "WaitGameTime(1.0)"});
		Add(lines, HideWizard());
		Add(lines, {"CinematicEnd(1.0)", "SetActiveCameraBoundary(" + Boundary("POST_GRATH_KAI") + ")"});
		for (int roadblock = 1; roadblock <= 5; ++roadblock)
			lines.push_back("SetRoadblockPassability(" + std::to_string(roadblock) + ", true)");
		// Child objective 1008 stands for the elvish base and 1009 for the human one. They exist
		// only from this phase on, so bases razed earlier have no objective to complete.
		Add(lines,
			{
				"CinematicFadeInAfterCinematic(1.0)",
				"AddNewMainObjective(1006, false)",
				"SetObjectiveDescriptionID(1006, 1007)",
				"AddNewChildObjective(1006, 1008, false)",
				"SetObjectiveType(1008, 0)",
				"SetObjectiveWaypoint(1008, " + Wp("WP_ELVISH_BASE") + ")",
				"AddNewChildObjective(1006, 1009, false)",
				"SetObjectiveType(1009, 0)",
				"SetObjectiveWaypoint(1009, " + Wp("WP_HUMAN_BASE") + ")",
				Timer(7, 1.1f),
			});
		return lines;
	}
	static Lines Victory(const std::string& wizardId)
	{
		// Saving and loading are switched off while the ending plays and switched on again after
		// EndGame, so both calls must frame the whole sequence.
		return {"EnableSaveLoad(false)", "GameCameraScrollToUnit(" + wizardId + ", 0.0)", "WaitGameTime(0.75)", "DialoguePlayLine(22, 1120, true, 2000, -1, -1, -1, true) -> 2000", "UnitCelebrateVictoryAll(0)", "WaitGameTime(2.0)", "EndGame(true)", "EnableSaveLoad(true)"};
	}

	// Must take each draw the plug-in takes, with the same range and in the same order. That
	// includes the draws made in parts whose trace a test throws away.
	L_Random replay;
	// The id the host will give the next created unit, effect, party or group. Code that makes the
	// plug-in create something without a matching expectation has to correct this by hand.
	uint32_t next = FirstCreatedId;
	// Differs with the random size of the guard before it, and so is recorded in StartMission.
	uint32_t firstWaveParty = None;
	std::string wizard = Str(FirstCreatedId);
};

TEST_F(BirthOfTheGrathkaiPluginTest, SetupLooksUpEveryNameInOrderAndArmsOnlyTheStartTimer)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// Four base registrations plus the start timer. Checking the last entry shows that the timer
	// was armed after them.
	ASSERT_EQ(host->Triggers().Pending().size(), 5u);
	EXPECT_EQ(host->Triggers().Pending().back().armedBy, "RegisterCountdownGameTimer(0, 0.1)");
}

TEST_F(BirthOfTheGrathkaiPluginTest, OpeningPlaysTheIntroAndSetsOutTheWildMenAmbushersAndGuard)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());
	host->Advance(1.1f);
	Lines resume = {"@Event(0, 7, 0)"};
	Add(resume, Resume(801));
	ExpectExact(Take(), resume);
	// Upgrade hint 66 at 5 s, battle-gear hint 46 and the first ambush wave at 30 s.
	host->Advance(3.9f);
	// The clock stands 1.1 s past the opening and 3.9 s more make 5.0, when timer 8 is due.
	// TakeCalls is compared without the event line that Take includes.
	ExpectExact(TakeCalls(), {"AddNewUpgradeHint(66)"});
	// Another 25 s reach the 30 s mark, where timers 15 and 18 are both due. The hint comes before
	// the wave, the order in which the two were armed.
	host->Advance(25.0f);
	const std::string party = Str(next++);
	Lines wave = {"AddNewBattleGearHint(46)", "CreateAssaultWarParty(5, &" + party + ")"};
	for (int i = 0; i < 2; ++i)
		Add(wave, {Create(47, 5, Wp("WP_ASSAULT_SPAWN"), false), "AddUnitToWarParty(5, " + party + ", " + Last() + ")"});
	wave.push_back("DeployWarPartyToPlayerID(5, " + party + ", 0)");
	ExpectExact(TakeCalls(), wave);
}

TEST_F(BirthOfTheGrathkaiPluginTest, EachRowOfTheEventTable)
{
	StartMission();
	struct Case
	{
		const char* name;
		int code;
		uint32_t p1, p2;
		Lines calls;
	};
	Lines resume = Resume(None);
	// The rows share one mission and run in order, so a new row must not disturb those below it.
	// None of these creates anything, which keeps next valid for the guard expected after the
	// loop. The rows for event 43 also show the ghost chain: with player 0 out of ghosts the pits
	// are watched, and with the pits empty the newborns are.
	const Case cases[] = {
		{"0: the resume step with nothing pending", 0, 7, 0, resume},
		{"0: upgrade hint 66", 0, 8, 0, {"AddNewUpgradeHint(66)"}},
		{"0: the ghosts announced", 0, 9, 0, {"DialoguePlayLine(35, 1090, false, 8000, -1, -1, -1, true) -> 2000", Timer(1, 3.0f)}},
		{"0: the ambush hint", 0, 10, 0, {"AddHintText(1092)"}},
		{"0: the humans fight", 0, 11, 0, {"EnableAIFighting(2, true)"}},
		{"0: the elves fight", 0, 12, 0, {"EnableAIFighting(1, true)"}},
		{"0: the birth hint", 0, 13, 0, {"AddHintText(1093)"}},
		{"0: the Grathkai hint", 0, 14, 0, {"AddNewUnitHint(34)"}},
		{"0: battle-gear hint 46", 0, 15, 0, {"AddNewBattleGearHint(46)"}},
		{"0: the warpost hint", 0, 16, 0, {"AddHintText(1152)"}},
		{"0: the pit intakes", 0, 17, 0, {IntakeRegistration(4, 73), IntakeRegistration(3, 22)}},
		{"0: the restore timer", 0, 22, 0, Music12()},
		{"0: 2 is no step and no pit unit's", 0, 2, 0, {}},
		{"0: 5 is no step and no pit unit's", 0, 5, 0, {}},
		{"0: a number of nothing", 0, 99, 0, {}},
		{"5: the none id", 5, None, 0, {}},
		{"5: a unit nobody watches", 5, Num("THORNEL_1"), 0, {}},
		{"8: the none id", 8, None, 0, {}},
		{"8: no newborn", 8, Num("THORNEL_1"), 0, {}},
		{"10: a dead unit", 10, 4242, 0, {"UnitIsUnitAlive(4242) -> false"}},
		{"10: a live unit in no pit", 10, Num("THORNEL_1"), 0, {"UnitIsUnitAlive(" + Id("THORNEL_1") + ") -> true", "UnitFaceWaypoint(" + Id("THORNEL_1") + ", " + Wp("WP_MUD_PIT") + ", false)", "UnitPlayAnimationLooped(" + Id("THORNEL_1") + ", 36, -1)"}},
		{"22: buildings of another player", 22, 3, 0, {}},
		{"28: no ambush post", 28, 0, Num("WP_MUD_PIT"), {}},
		{"40: the waypoint the host brings", 40, Num("WP_MUD_PIT"), Num("WP_MUD_PIT"), {}},
		{"40: a ghost intake that finds nobody", 40, 0, 4, {"UnitGetFirstUnitOfTypeNearWaypoint(73, " + Wp("WP_MUD_PIT") + ", 0, 6.0, &-1)"}},
		{"40: a bearer intake that finds nobody", 40, 0, 3, {"UnitGetFirstUnitOfTypeNearWaypoint(22, " + Wp("WP_MUD_PIT") + ", 0, 6.0, &-1)"}},
		{"41: one building near the warpost", 41, 0, Num("WP_WARPOST_CHECK"), {"MarkObjectiveAsComplete(999)", Timer(9, 5.0f), Timer(21, 50.0f)}},
		{"43: no ghost with player 0", 43, 0, 0, {"RegisterNumUnitsOnSide(4, 0, 1, 0, 73)"}},
		{"43: no ghost in the pits", 43, 4, 1, {"RegisterNumUnitsOnSide(4, 0, 2, 0, 34)"}},
		{"43: another step", 43, 4, 3, {}},
		{"50: technique 19", 50, 19, 0, {"AddNewUpgradeHint(19)"}},
		{"50: another technique", 50, 18, 0, {}},
		{"76: gear learned", 76, 0, 47, {"AddNewBattleGearHint(47)"}},
		{"77: a party of nobody's", 77, 5, 4242, {}},
		{"77: the none party", 77, 5, None, {}},
		{"77: the monolith guard", 77, 6, FirstCreatedId + 15, {Timer(6, 130.0f)}},
		{"a code this mission does not handle", 23, 0, 0, {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		host->FireRaw(c.code, c.p1, c.p2);
		ExpectExact(TakeCalls(), c.calls);
	}
	// Timer 6 sends the guard again while the human base stands.
	host->FireRaw(0, 6, 0);
	ExpectExact(TakeCalls(), ExpectedGuard());
	// Razing the human base stops the replacements: timer 6 may still come due, but it then sends
	// no guard.
	host->FireRaw(22, 2, 0);
	host->FireRaw(0, 6, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(BirthOfTheGrathkaiPluginTest, TheLastWildManOpensTheWarpostAndTheWavesFollow)
{
	StartMission();
	// Five deaths only count down. The scene hangs on the count reaching 0, not on a particular
	// wild man, though this test happens to kill them in order.
	for (int i = 0; i < 5; ++i)
	{
		ASSERT_TRUE(host->FireArmed(5, WildMan(i)));
		ExpectExact(TakeCalls(), {});
	}
	ASSERT_TRUE(host->FireArmed(5, WildMan(5)));
	ExpectExact(TakeCalls(), ExpectedWarpost());
	// The count stays at 0: a death reported again opens nothing.
	host->FireRaw(5, WildMan(0), 0);
	ExpectExact(TakeCalls(), {});
	EXPECT_EQ(SavedNow(SavedFields)["WildMenLeft"], std::vector<uint32_t>{0});

	// Waves two and three go for player 0, the fourth to the cowards' point.
	for (uint32_t timer : {19u, 20u, 21u})
	{
		SCOPED_TRACE(timer);
		const std::string party = Str(next++);
		Lines expected = {"CreateAssaultWarParty(5, &" + party + ")"};
		// Waves two and three have two units each and the fourth has four, so the saved wave table
		// has room for four parties.
		for (int i = 0; i < (timer == 21 ? 4 : 2); ++i)
			Add(expected, {Create(47, 5, Wp("WP_ASSAULT_SPAWN"), false), "AddUnitToWarParty(5, " + party + ", " + Last() + ")"});
		// The fourth wave arrives after the warpost is built, and is given both a deployment and a
		// move order to the cowards' waypoint.
		if (timer == 21)
			Add(expected, {"DeployWarPartyToWayPoint(5, " + party + ", " + Wp("WP_VELMONT_COWARDS") + ")", "AIWarPartyMoveToWaypoint(5, " + party + ", " + Wp("WP_VELMONT_COWARDS") + ", false, true, false)"});
		else
			expected.push_back("DeployWarPartyToPlayerID(5, " + party + ", 0)");
		host->FireRaw(0, timer, 0);
		ExpectExact(TakeCalls(), expected);
	}
	// A wave whose party comes back as none stops there.
	host->Respond("CreateAssaultWarParty", {double(None)});
	// Without a party there is nothing to put units into, so no unit may be created and no
	// deployment made after the failed call.
	host->FireRaw(0, 18, 0);
	ExpectExact(TakeCalls(), {"CreateAssaultWarParty(5, &-1)"});
}

TEST_F(BirthOfTheGrathkaiPluginTest, AmbushersStrikeAtEveryApproachAndOnlyTheFirstShowsTheHint)
{
	StartMission();
	for (int round = 0; round < 2; ++round)
	{
		for (int i = 0; i < 4; ++i)
		{
			SCOPED_TRACE(testing::Message() << "round " << round << " post " << i);
			const std::string post = Wp("WP_AMBUSH_GROUP_" + std::to_string(i + 1)), ambusher = Str(Ambusher(i));
			// The event names only the player, so the post comes from the registration that fires.
			// The loop expects them to fire oldest first. Each post arms itself again when its
			// ambusher returns and so goes to the back of the queue, which brings the four round
			// in the same order twice.
			ASSERT_TRUE(host->FireArmed(28, 0));
			Lines strike;
			// The hint is tied to the FirstAmbushSprung flag, so it appears for the first strike
			// of the mission and not for the first strike at each post.
			if (round == 0 && i == 0)
				strike.push_back(Timer(10, 2.0f));
			Add(strike, {"UnitAttackPlayerUnit(" + ambusher + ", 0, false)", "RegisterUnitIdle(" + ambusher + ")"});
			ExpectExact(TakeCalls(), strike);
			// Idle again: back to the post, armed for the next approach.
			ASSERT_TRUE(host->FireArmed(10, Ambusher(i)));
			ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + ambusher + ") -> true", "UnitMoveWaypoint(" + ambusher + ", " + post + ", true, false, false, true)", "UnitBattleGearActivate(" + ambusher + ", 14, true)", "RegisterPlayerNearWaypoint(0, " + post + ", 19)"});
		}
	}
	EXPECT_EQ(SavedNow(SavedFields)["FirstAmbushSprung"], std::vector<uint32_t>{1});
}

TEST_F(BirthOfTheGrathkaiPluginTest, AGhostRisesEveryThirtySecondsUpToSixAndTheSixthStartsTheChain)
{
	StartMission();
	KillTheWildMen();
	next += 8; // the coward band
	ASSERT_TRUE(host->FireArmed(41));
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(999)", Timer(9, 5.0f), Timer(21, 50.0f)});
	// Within these five seconds three timers come due: 7 resumes play with objective 999, 16 shows
	// the warpost hint and 9 announces the ghosts. The announcement arms timer 1, which raises the
	// first ghost 3 s later.
	host->Advance(5.0f);
	ExpectInOrder(TakeCalls(), {"SetCurrentHighlightedObjective(999)", "AddHintText(1152)", "DialoguePlayLine(35, 1090, false, 8000, -1, -1, -1, true) -> 2000", Timer(1, 3.0f)});
	host->Advance(3.0f);
	ExpectExact(TakeCalls(), ExpectedFirstGhost());
	// Clear the steps the first ghost armed, then one ghost every 30 s: three at each place.
	for (uint32_t timer : {7u, 17u, 3u, 4u})
		ASSERT_TRUE(host->FireArmed(0, timer)) << timer;
	host->Trace().Clear();
	for (int ghost = 2; ghost <= 6; ++ghost)
	{
		SCOPED_TRACE(ghost);
		ASSERT_TRUE(host->FireArmed(0, 1));
		const Lines calls = TakeCalls();
		ASSERT_GE(calls.size(), 2u);
		EXPECT_EQ(calls[0].rfind("UnitCreate(73, 0, &", 0), 0u) << calls[0];
		// Ghosts 1 to 3 rise at the first place and 4 to 6 at the second. The first was already
		// seen in its scene, so this loop starts at the second.
		EXPECT_NE(calls[0].find(ghost <= 3 ? Wp("WP_WOSMAR_GHOST_1") + ", true)" : Wp("WP_WOSMAR_GHOST_2") + ", true)"), std::string::npos) << calls[0];
		if (ghost == 6)
		{
			// Once the sixth ghost exists no more will come, so the mission starts watching for
			// player 0 having none left. This is the first link of the chain that can end in
			// defeat.
			EXPECT_EQ(calls[1], "RegisterNumUnitsOnSide(0, 0, 0, 0, 73)");
		}
		EXPECT_EQ(calls.back(), Timer(1, 30.0f));
		EXPECT_EQ(calls.size(), ghost == 6 ? 3u : 2u);
	}
	// The sixth ghost still arms the timer, so the limit of six must also hold when the timer
	// comes due.
	ASSERT_TRUE(host->FireArmed(0, 1));
	ExpectExact(TakeCalls(), {});
	EXPECT_EQ(SavedNow(SavedFields)["GhostsRaised"], std::vector<uint32_t>{6});
}

TEST_F(BirthOfTheGrathkaiPluginTest, TheFirstGhostAndBearerFillPitZeroInEitherOrder)
{
	for (bool ghostFirst : {true, false})
	{
		SCOPED_TRACE(ghostFirst ? "ghost first" : "bearer first");
		StartMission();
		// The placed units take no created ids, so the ritual's effect still gets the id that
		// StartMission left in next.
		const uint32_t ghost = PitUnit("GHOST", 73), bearer = PitUnit("BEARER", 22);
		if (ghostFirst)
		{
			Intake(true, ghost);
			ExpectExact(TakeCalls(), ExpectedIntake(true, ghost, 0, true));
		}
		Intake(false, bearer);
		ExpectExact(TakeCalls(), ExpectedIntake(false, bearer, 0, true));
		if (!ghostFirst)
		{
			Intake(true, ghost);
			ExpectExact(TakeCalls(), ExpectedIntake(true, ghost, 0, true));
		}
		Decoded saved = SavedNow(SavedFields);
		// The pit is chosen separately for each kind, lowest free slot first, so the two meet in
		// pit 0 whichever comes first.
		EXPECT_EQ(saved["PitGhost"], (std::vector<uint32_t>{ghost, None, None, None, None, None}));
		EXPECT_EQ(saved["PitBearer"], (std::vector<uint32_t>{bearer, None, None, None, None, None}));

		// Idle in either order: the second makes the pit start its ritual.
		const uint32_t firstIdle = ghostFirst ? ghost : bearer, secondIdle = ghostFirst ? bearer : ghost;
		ASSERT_TRUE(host->FireArmed(10, firstIdle));
		ExpectExact(TakeCalls(), ExpectedIdle(firstIdle));
		ASSERT_TRUE(host->FireArmed(10, secondIdle));
		Lines expected = ExpectedIdle(secondIdle);
		Add(expected, ExpectedRitualStart(0, ghost));
		ExpectExact(TakeCalls(), expected);
	}
}

TEST_F(BirthOfTheGrathkaiPluginTest, SixOfAKindFillTheSixPitsAndASeventhIsNeverTakenIn)
{
	StartMission();
	std::vector<uint32_t> ghosts;
	for (int pit = 0; pit < 6; ++pit)
	{
		SCOPED_TRACE(pit);
		ghosts.push_back(PitUnit("GHOST_" + std::to_string(pit), 73));
		Intake(true, ghosts.back());
		// Pits 0 to 4 arm the intake again. The sixth ghost takes the last slot and leaves it
		// unarmed.
		ExpectExact(TakeCalls(), ExpectedIntake(true, ghosts.back(), pit, pit < 5));
	}
	const uint32_t seventh = PitUnit("GHOST_6", 73);
	// Driven raw because the intake is no longer armed. The look-up still finds the ghost, but
	// with no slot free it must not be handed to player 4 or moved.
	Intake(true, seventh);
	ExpectExact(TakeCalls(), {"UnitGetFirstUnitOfTypeNearWaypoint(73, " + Wp("WP_MUD_PIT") + ", 0, 6.0, &" + Str(seventh) + ")"});
	Decoded saved = SavedNow(SavedFields);
	EXPECT_EQ(saved["PitGhost"], ghosts);
	EXPECT_EQ(saved["GhostsDelivered"], std::vector<uint32_t>{6});

	// A pit with only its ghost keeps it looping by the pit; no ritual starts.
	ASSERT_TRUE(host->FireArmed(10, ghosts[3]));
	ExpectExact(TakeCalls(), ExpectedIdle(ghosts[3]));
	EXPECT_EQ(SavedNow(SavedFields)["PitGhostIdle"], (std::vector<uint32_t>{0, 0, 0, 1, 0, 0}));
	for (const ScriptRegistration& pending : host->Triggers().Pending())
		EXPECT_FALSE(pending.code == 0 && pending.p1 == ghosts[3]) << pending.armedBy;
}

TEST_F(BirthOfTheGrathkaiPluginTest, TheRitualMakesOneNewbornAndDeletesBothUnitsInEitherTieOrder)
{
	for (bool ghostFirst : {true, false})
	{
		SCOPED_TRACE(ghostFirst ? "ghost's timer first" : "bearer's timer first");
		StartMission();
		CreateFrom(3000);
		const uint32_t ghost = PitUnit("GHOST", 73), bearer = PitUnit("BEARER", 22);
		FillPit(0, ghost, bearer);
		// At 1.2 s the ghost vanishes and the bearer bows; both come due 1.0 s later.
		ASSERT_TRUE(host->FireArmed(0, GhostTimer(0)));
		// The ghost's first step hides it and arms its own timer again, then makes the bearer bow
		// and arms the bearer's. Both are due after the same 1.0 s, so the ritual has to give the
		// same result whichever is handled first.
		ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + Str(ghost) + ") -> true", "UnitHide(" + Str(ghost) + ", true, true)", Timer(GhostTimer(0), 1.0f), Anim(Str(bearer), 29), Timer(BearerTimer(0), 1.0f)});
		const uint32_t first = ghostFirst ? ghost : bearer, second = ghostFirst ? bearer : ghost;
		const uint32_t firstTimer = ghostFirst ? GhostTimer(0) : BearerTimer(0);
		const uint32_t secondTimer = ghostFirst ? BearerTimer(0) : GhostTimer(0);
		// Whichever timer comes first brings about the birth, hides its own unit and arms itself
		// again for the deletion.
		ASSERT_TRUE(host->FireArmed(0, firstTimer));
		Lines expected = {"UnitIsUnitAlive(" + Str(first) + ") -> true", "UnitHide(" + Str(first) + ", true, true)", Timer(firstTimer, 1.0f)};
		// Worked out before ExpectedBirth moves next. The ritual effect took 3000, so the birth's
		// effect is 3001, the newborn 3002 and its own effect 3003.
		const uint32_t grathkai = next + 1;
		Add(expected, ExpectedBirth(0, true));
		ExpectExact(TakeCalls(), expected);
		// The birth has already happened, which RitualStepTwo records, so the second timer only
		// deletes its unit and makes no further newborn.
		ASSERT_TRUE(host->FireArmed(0, secondTimer));
		ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + Str(second) + ") -> true", "UnitDelete(" + Str(second) + ")"});
		host->Advance(1.0f);
		ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + Str(first) + ") -> true", "UnitDelete(" + Str(first) + ")"});
		Decoded saved = SavedNow(SavedFields);
		EXPECT_EQ(saved["Newborn"], (std::vector<uint32_t>{grathkai, None, None, None, None, None}));
		// Unset effects are saved as 0, unlike the unset newborns in the check above, which are
		// saved as None.
		EXPECT_EQ(saved["NewbornEffect"], (std::vector<uint32_t>{grathkai + 1, 0, 0, 0, 0, 0}));
		EXPECT_EQ(saved["RitualStepTwo"], (std::vector<uint32_t>{1, 0, 0, 0, 0, 0}));
		// No timer of the pit is left.
		for (const ScriptRegistration& pending : host->Triggers().Pending())
			EXPECT_FALSE(pending.code == 0 && (pending.p1 == GhostTimer(0) || pending.p1 == BearerTimer(0))) << pending.armedBy;
	}
}

TEST_F(BirthOfTheGrathkaiPluginTest, ADeadGhostStopsItsPitsRitualAndAKilledNewbornKillsItsEffect)
{
	StartMission();
	CreateFrom(3000);
	const uint32_t ghost = PitUnit("GHOST_0", 73), bearer = PitUnit("BEARER_0", 22);
	FillPit(0, ghost, bearer);
	host->World().Kill(ghost);
	// The ghost's timer still comes due, finds its unit dead and arms nothing more. The bearer's
	// timer was never set, so the ritual of this pit ends here.
	host->Advance(1.2f);
	ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + Str(ghost) + ") -> false"});
	for (const ScriptRegistration& pending : host->Triggers().Pending())
		EXPECT_FALSE(pending.code == 0 && (pending.p1 == GhostTimer(0) || pending.p1 == BearerTimer(0))) << pending.armedBy;

	// Pit 1 raises a newborn, which is killed before it grows.
	const uint32_t ghost1 = PitUnit("GHOST_1", 73), bearer1 = PitUnit("BEARER_1", 22);
	// The first ghost was killed in the world without event 5 being sent, so pit 0 still counts as
	// taken and these two go to pit 1.
	FillPit(1, ghost1, bearer1);
	RunRitual(1);
	const Decoded saved = SavedNow(SavedFields);
	const uint32_t grathkai = saved.at("Newborn")[1], effect = saved.at("NewbornEffect")[1];
	host->World().Kill(grathkai);
	// The world and the event are separate steps: Kill changes what the plug-in is told when it
	// asks, and this call delivers the report itself.
	ASSERT_TRUE(host->FireArmed(5, grathkai));
	ExpectExact(TakeCalls(), {"EffectKillEffect(" + Str(effect) + ")"});
	// It never grows, and its pit is not used again.
	host->FireRaw(8, grathkai, 0);
	ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + Str(grathkai) + ") -> false"});
	EXPECT_EQ(SavedNow(SavedFields)["RitualStepTwo"], (std::vector<uint32_t>{0, 1, 0, 0, 0, 0}));
}

TEST_F(BirthOfTheGrathkaiPluginTest, TheFirstGrownNewbornOpensTheGrathkaiPhaseAndTheSixthGivesPower)
{
	StartMission();
	CreateFrom(3000);
	std::vector<uint32_t> grathkai;
	for (int pit = 0; pit < 6; ++pit)
	{
		const uint32_t ghost = PitUnit("GHOST_" + std::to_string(pit), 73);
		const uint32_t bearer = PitUnit("BEARER_" + std::to_string(pit), 22);
		FillPit(pit, ghost, bearer);
		RunRitual(pit);
		// The births move the host's ids without moving next, so each newborn's id is taken from a
		// save.
		grathkai.push_back(SavedNow(SavedFields)["Newborn"][size_t(pit)]);
	}
	ASSERT_TRUE(host->FireArmed(0, 13)); // the birth hint, before the cinematic's waits bring it
	host->Trace().Clear();
	// Pit 2's newborn grows first; the cinematic follows pit 0's.
	const Decoded saved = SavedNow(SavedFields);
	const std::string two = Str(grathkai[2]);
	ASSERT_TRUE(host->FireArmed(8, grathkai[2]));
	Lines expected = {"UnitIsUnitAlive(" + two + ") -> true", "EffectKillEffect(" + Str(saved.at("NewbornEffect")[2]) + ")", Anim(two, 34), "UnitPlayAnimation(" + two + ", 35, -1, false)"};
	// Built with pit 0's newborn while pit 2's is the one that grew. The growing newborn's own
	// calls stand before and after the cinematic, and its handover to player 0 comes last.
	Add(expected, ExpectedGrathkaiPhase(Str(grathkai[0])));
	Add(expected, {Timer(11, 20.0f), Timer(12, 100.0f), "UnitSetTypeEnabled(34, true)", Timer(14, 3.0f), "MarkObjectiveAsComplete(1005)", "UnitChangePlayer(" + two + ", 0)"});
	ExpectExact(TakeCalls(), expected);
	host->Advance(1.1f);
	Lines resume = {"@Event(0, 7, 0)"};
	Add(resume, Resume(1006));
	ExpectExact(Take(), resume);

	for (int pit : {0, 1, 3, 4})
	{
		ASSERT_TRUE(host->FireArmed(8, grathkai[size_t(pit)]));
		const Lines calls = TakeCalls();
		EXPECT_EQ(calls.back(), "UnitChangePlayer(" + Str(grathkai[size_t(pit)]) + ", 0)");
		// Five calls make up an ordinary growth: the question whether it lives, the end of its
		// effect, two animations and the handover. The cinematic and the unlocking belong to the
		// first growth alone.
		EXPECT_EQ(calls.size(), 5u);
	}
	ASSERT_TRUE(host->FireArmed(8, grathkai[5]));
	// The reward depends on the count of grown newborns reaching six and not on the pit, though
	// pit 5 is the last here.
	ExpectInOrder(TakeCalls(), {"UnitChangePlayer(" + Str(grathkai[5]) + ", 0)", "ResourceAddPower(0, 3)", "AddHintText(1258)"});
	EXPECT_EQ(SavedNow(SavedFields)["GrathkaiMatured"], std::vector<uint32_t>{6});
}

// A delivered unit's death before its newborn frees its pit for the next of its kind, which fills
// that very pit (not the next pit's slot, whose unit still stands); the counts are the pits held,
// a repeated report changes nothing, and a pit freed with all six held arms the intake again.
TEST_F(BirthOfTheGrathkaiPluginTest, ADeliveredUnitsDeathFreesItsPitForTheNextOfItsKind)
{
	StartMission();
	// Three bearers in pits 0 to 2, one ghost in pit 0.
	std::vector<uint32_t> bearers;
	for (int i = 0; i < 3; ++i)
	{
		bearers.push_back(PitUnit("BEARER_" + std::to_string(i), 22));
		Intake(false, bearers.back());
	}
	const uint32_t ghost = PitUnit("GHOST", 73);
	Intake(true, ghost);
	// Marks the bearer of pit 1 as idle before it dies, so that the check for cleared idle flags
	// has something to clear.
	ASSERT_TRUE(host->FireArmed(10, bearers[1]));
	host->Trace().Clear();

	for (int twice = 0; twice < 2; ++twice)
	{
		// No call is expected, because with fewer than six bearers the intake is still armed from
		// the last delivery. The second pass must leave the count at 2: the slot is already empty
		// and the id matches nothing.
		host->FireRaw(5, bearers[1], 0);
		ExpectExact(TakeCalls(), {});
		Decoded saved = SavedNow(SavedFields);
		EXPECT_EQ(saved["BearersDelivered"], std::vector<uint32_t>{2});
		EXPECT_EQ(saved["PitBearerIdle"], std::vector<uint32_t>(6, 0));
		EXPECT_EQ(saved["PitBearer"], (std::vector<uint32_t>{bearers[0], None, bearers[2], None, None, None}));
	}
	const uint32_t refill = PitUnit("BEARER_REFILL", 22);
	Intake(false, refill);
	// The free slot is pit 1, between two taken ones. Going by the count of two instead would have
	// pointed at pit 2, whose bearer still stands there.
	ExpectExact(TakeCalls(), ExpectedIntake(false, refill, 1, true));
	EXPECT_EQ(SavedNow(SavedFields)["PitBearer"], (std::vector<uint32_t>{bearers[0], refill, bearers[2], None, None, None}));

	// The ghost's death frees its pit and leaves the bearers as they are.
	host->FireRaw(5, ghost, 0);
	Decoded saved = SavedNow(SavedFields);
	EXPECT_EQ(saved["GhostsDelivered"], std::vector<uint32_t>{0});
	EXPECT_EQ(saved["PitGhost"], std::vector<uint32_t>(6, None));
	EXPECT_EQ(saved["BearersDelivered"], std::vector<uint32_t>{3});
	const uint32_t ghost2 = PitUnit("GHOST_2", 73);
	Intake(true, ghost2);
	ExpectExact(TakeCalls(), ExpectedIntake(true, ghost2, 0, true));

	// All six pits hold a bearer: none more is taken in, until one dies; then the intake is armed
	// again and the next bearer fills the pit that lost one.
	for (int pit = 3; pit < 6; ++pit)
		Intake(false, PitUnit("BEARER_" + std::to_string(pit), 22));
	host->Trace().Clear();
	const uint32_t late = PitUnit("BEARER_LATE", 22);
	Intake(false, late);
	ExpectExact(TakeCalls(), {"UnitGetFirstUnitOfTypeNearWaypoint(22, " + Wp("WP_MUD_PIT") + ", 0, 6.0, &" + Str(late) + ")"});
	// With six pits held the intake was left unarmed, so this death has to arm it again or no
	// bearer could ever be taken in. The count falls to 5 and the next delivery brings it back to
	// 6.
	host->FireRaw(5, bearers[2], 0);
	ExpectExact(TakeCalls(), {IntakeRegistration(3, 22)});
	Intake(false, late);
	ExpectExact(TakeCalls(), ExpectedIntake(false, late, 2, false));
	EXPECT_EQ(SavedNow(SavedFields)["BearersDelivered"], std::vector<uint32_t>{6});
}

// The ritual's timers are numbered by pit and role, apart from every step: units whose ids are a
// step's number (5 and 13) or those numbers with the top bit set run no step nor each other's
// ritual, and the steps run none.
TEST_F(BirthOfTheGrathkaiPluginTest, RitualTimersNeverShareANumberWithAStepOrAnotherUnit)
{
	StartMission();
	CreateFrom(3000);
	// PitUnitWithId returns the host's counter to 3000 after each unit, so the effects of the two
	// rituals still get 3000 and 3001.
	const uint32_t ghost0 = PitUnitWithId(5, 73), bearer0 = PitUnitWithId(13, 22);
	const uint32_t ghost1 = PitUnitWithId(0x80000005u, 73), bearer1 = PitUnitWithId(0x8000000Du, 22);
	FillPit(0, ghost0, bearer0);
	FillPit(1, ghost1, bearer1);
	// Collects whatever is pending in the ritual's range of 100 to 111. Two filled pits must give
	// exactly 100 and 102, since neither bearer's timer has been set yet.
	std::vector<uint32_t> armed;
	for (const ScriptRegistration& pending : host->Triggers().Pending())
		if (pending.code == 0 && pending.p1 >= 100 && pending.p1 < 112)
			armed.push_back(pending.p1);
	EXPECT_EQ(armed, (std::vector<uint32_t>{GhostTimer(0), GhostTimer(1)}));
	// The units' own numbers run their steps (5 none, 13 the birth hint) or nothing at all.
	for (uint32_t number : {ghost0, bearer0, ghost1, bearer1})
		host->FireRaw(0, number, 0);
	// Of the four numbers only 13 is a step. A ritual keyed by unit id would have answered to them
	// as well and added calls here.
	ExpectExact(TakeCalls(), {"AddHintText(1093)"});
	// Each pit's ritual runs on its own numbers, the other pit's untouched.
	ASSERT_TRUE(host->FireArmed(0, GhostTimer(1)));
	ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + Str(ghost1) + ") -> true", "UnitHide(" + Str(ghost1) + ", true, true)", Timer(GhostTimer(1), 1.0f), Anim(Str(bearer1), 29), Timer(BearerTimer(1), 1.0f)});
	ASSERT_TRUE(host->FireArmed(0, GhostTimer(0)));
	ExpectExact(TakeCalls(), {"UnitIsUnitAlive(5) -> true", "UnitHide(5, true, true)", Timer(GhostTimer(0), 1.0f), Anim("13", 29), Timer(BearerTimer(0), 1.0f)});
	// Both pits have taken their first step independently, even though their units' ids differ
	// only in the top bit.
	EXPECT_EQ(SavedNow(SavedFields)["RitualStepOne"], (std::vector<uint32_t>{1, 1, 0, 0, 0, 0}));
	// Numbers past the six pits' are nobody's.
	for (uint32_t number : {99u, 112u, 0x80000000u})
		host->FireRaw(0, number, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(BirthOfTheGrathkaiPluginTest, WarPartiesDrawFromTheGeneratorSeededInSetupUntilTheGrathkaiPhase)
{
	StartMission();
	// The party's id has to be noted before ExpectedAssault moves next, because the disbanding
	// event further down names it.
	const uint32_t pitParty = next;
	host->FireRaw(0, 3, 0);
	ExpectExact(TakeCalls(), ExpectedAssault(true));
	const uint32_t cowardParty = next;
	host->FireRaw(0, 4, 0);
	ExpectExact(TakeCalls(), ExpectedAssault(false));
	// Disbanded: back in 20 to 45 s, drawn in turn.
	for (const auto& [party, timer] : {std::pair{pitParty, 3u}, std::pair{cowardParty, 4u}})
	{
		host->FireRaw(77, 5, party);
		// The delay is one more draw from the shared generator. The pit party disbands first and
		// so gets the first of the two numbers, and the assault that follows continues from there.
		ExpectExact(TakeCalls(), {Timer(timer, replay.RangeFloat(20.0f, 45.0f))});
	}
	host->FireRaw(0, 3, 0);
	ExpectExact(TakeCalls(), ExpectedAssault(true));
	// In the Grathkai phase the assaults stop, and the end of the ghost chain loses nothing.
	GrowFirstNewborn();
	host->FireRaw(0, 3, 0);
	host->FireRaw(0, 4, 0);
	// The last stage of the ghost chain reports no newborn left with player 4. That is normal once
	// a newborn has grown and been handed to player 0, so it must not count as defeat in this
	// phase.
	host->FireRaw(43, 4, 2);
	ExpectExact(TakeCalls(), {});
}

TEST_F(BirthOfTheGrathkaiPluginTest, BothBasesRazedBeforeAnyNewbornGrowsWinWithoutTheBaseObjectives)
{
	for (uint32_t firstPlayer : {1u, 2u})
	{
		SCOPED_TRACE(firstPlayer);
		StartMission();
		ASSERT_TRUE(host->FireArmed(22, firstPlayer));
		ExpectExact(TakeCalls(), {});
		// The other of the two players: 3 minus 1 is 2, and 3 minus 2 is 1. Each order of razing
		// gets its own mission.
		ASSERT_TRUE(host->FireArmed(22, 3 - firstPlayer));
		ExpectExact(TakeCalls(), Victory(wizard));
	}
	// In the Grathkai phase each razed base completes its objective.
	StartMission();
	GrowFirstNewborn();
	ASSERT_TRUE(host->FireArmed(22, 2));
	// Player 2 holds the human base and player 1 the elvish one, so the objectives complete in the
	// order 1009, 1008. The victory follows the second of them.
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(1009)"});
	ASSERT_TRUE(host->FireArmed(22, 1));
	Lines expected = {"MarkObjectiveAsComplete(1008)"};
	Add(expected, Victory(wizard));
	ExpectExact(TakeCalls(), expected);
}

TEST_F(BirthOfTheGrathkaiPluginTest, TheFirstBaseWipedOutWakesTheThornelsOnce)
{
	StartMission();
	ASSERT_TRUE(host->FireArmed(24, 1));
	// This scene shows no portrait and has no dialogue. It waits in game time, so the thornels'
	// animations can play during it.
	Lines expected = {"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound(), "CameraEnable()", Camera("CINE_FIXED_THORNEL_WIDE", "0.0"), "CinematicBegin(1.0, true)", "WaitGameTime(1.0)", Camera("CINE_FIXED_THORNEL_ZOOM", "4.0"), "WaitGameTime(3.0)"};
	for (int i = 1; i <= 6; ++i)
		expected.push_back(Anim(Id("THORNEL_" + std::to_string(i)), 92));
	Add(expected, {"WaitGameTime(3.0)", "CinematicEnd(1.0)"});
	for (int i = 1; i <= 6; ++i)
		expected.push_back(Anim(Id("THORNEL_" + std::to_string(i)), 35));
	const std::string party = Str(next++);
	// Neutrality is lifted in both directions before the party is formed. The party itself takes a
	// created id, while its six members are the thornels placed in the world, so nothing is
	// created for them.
	Add(expected, {"SetPlayerNeutralOff(0, 7)", "SetPlayerNeutralOff(7, 0)", "EnableAIFighting(7, true)", "CreateAssaultWarParty(7, &" + party + ")"});
	for (int i = 1; i <= 6; ++i)
		expected.push_back("AddUnitToWarParty(7, " + party + ", " + Id("THORNEL_" + std::to_string(i)) + ")");
	Add(expected, {"DeployWarPartyToPlayerID(7, " + party + ", 0)", "AIWarPartyMoveToWaypoint(7, " + party + ", " + Wp("WP_ELVISH_BASE") + ", false, true, false)", "CinematicFadeInAfterCinematic(1.0)", Timer(7, 1.1f)});
	ExpectExact(TakeCalls(), expected);
	// The second wipe-out is still reported, but ThornelsAwake keeps the scene and the war party
	// from coming twice.
	ASSERT_TRUE(host->FireArmed(24, 2));
	ExpectExact(TakeCalls(), {});
}

TEST_F(BirthOfTheGrathkaiPluginTest, DefeatsOfTheGhostChainAndOfTheWizardsDeath)
{
	// The chain ends with no newborn left and none grown, while the wizard lives.
	StartMission();
	// Stage 2 of the chain is sent directly, without raising six ghosts first. No newborn has
	// grown, so the mission is lost although the wizard lives, and the line spoken differs from
	// the one for his death.
	host->FireRaw(43, 4, 2);
	ExpectExact(TakeCalls(), {"EnableSaveLoad(false)", "UnitIsUnitAlive(" + wizard + ") -> true", "DialoguePlayLine(22, 1106, true, 5000, -1, -1, -1, true) -> 2000", "AddHintText(1314)", "WaitGameTime(5.0)", "EndGame(false)", "EnableSaveLoad(true)"});

	StartMission();
	host->World().Kill(FirstCreatedId);
	ASSERT_TRUE(host->FireArmed(5, FirstCreatedId));
	// The calls that show the body still use his id, but the later question is asked with -1. The
	// mission has cleared the saved wizard id by the time it runs the defeat.
	ExpectExact(TakeCalls(),
		{
			"GameCameraScrollToUnit(" + wizard + ", 0.0)",
			"UnitGetPosition(" + wizard + ", &0.0, &0.0)",
			"PlayerRevealLOSAtPosition(0, 0.0, 0.0, 0.0, 30, true)",
			"AddHintText(1310)",
			"EnableSaveLoad(false)",
			"UnitIsUnitAlive(-1) -> false",
			"DialoguePlayLine(22, 1110, true, 5000, -1, -1, -1, true) -> 2000",
			"WaitGameTime(5.0)",
			"EndGame(false)",
			"EnableSaveLoad(true)",
		});
	EXPECT_EQ(SavedNow(SavedFields)["WizardId"], std::vector<uint32_t>{None});
	// A none id is no second death, and the mission lost plays no scene without him: the last
	// wild man's death opens no warpost.
	host->FireRaw(5, None, 0);
	// Six reports bring the count of wild men to 0, which would open the warpost. That scene needs
	// the wizard, so with his id cleared nothing may follow.
	for (int i = 0; i < 6; ++i)
		host->FireRaw(5, WildMan(i), 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(BirthOfTheGrathkaiPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Mid-ritual at pit 0: the wild men dead (the coward band from 0x200), the first ghost raised
// (the scene's actor and the ghost from 0x300), ghost 0x301 and bearer 0x206 in pit 0 and the
// newborn made (its effects and itself from 0x400), the bearer's and the ghost's last timers
// pending.
void DriveMidRitual(ScriptHost& host, uint32_t lastWildMan)
{
	// The six ids are consecutive and counted back from the last, so passing 1010 kills 1005 to
	// 1009 here and 1010 further down.
	for (uint32_t i = 0; i < 5; ++i)
		ASSERT_TRUE(host.FireArmed(5, lastWildMan - 5 + i));
	// Set between the fifth and the sixth death, because the sixth creates the coward band. Only
	// the host's counter moves; the fixture's next knows nothing of these ids.
	host.World().SetFirstCreatedId(0x200);
	ASSERT_TRUE(host.FireArmed(5, lastWildMan));
	ASSERT_TRUE(host.FireArmed(41));
	host.World().SetFirstCreatedId(0x300);
	// The order is a chain: 9 announces the ghosts and arms 1, 1 raises the first ghost and arms
	// 17, and 17 registers the pit intakes.
	for (uint32_t timer : {9u, 1u, 17u})
		ASSERT_TRUE(host.FireArmed(0, timer)) << timer;
	host.RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {double(0x301)});
	host.FireRaw(40, 0, 4);
	host.RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {double(0x206)});
	host.FireRaw(40, 0, 3);
	ASSERT_TRUE(host.FireArmed(10, 0x301));
	ASSERT_TRUE(host.FireArmed(10, 0x206));
	ASSERT_TRUE(host.FireArmed(0, 100)); // pit 0's ghost
	// The ritual's start already took an id after the ghost. Moving the counter now gives the
	// birth 0x400 for its first effect, 0x401 for the newborn and 0x402 for the effect kept with
	// it.
	host.World().SetFirstCreatedId(0x400);
	// The same timer number serves two steps. The first firing hid the ghost and set the bearer's
	// timer, and this one makes the newborn and arms number 100 once more for the deletion.
	ASSERT_TRUE(host.FireArmed(0, 100));
	host.Trace().Clear();
}

TEST_F(BirthOfTheGrathkaiPluginTest, SavedBlockDecodesToTheDrivenStateAndItsWildManRowToTheHandWrittenBytes)
{
	StartMission();
	DriveMidRitual(*host, WildMan(5));
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), SavedBlockSize);

	// The wild men's row, byte by byte: six ids, then the fields after them once more.
	const std::vector<uint8_t> row = {
		0xED, 0x03, 0, 0, 0xEE, 0x03, 0, 0, 0xEF, 0x03, 0, 0, 0xF0, 0x03, 0, 0, 0xF1, 0x03, 0, 0, 0xF2, 0x03, 0, 0, // ids 1005 to 1010
		0, 0, 0, 0, // wild men left
		1, 0, 0, 0, // ghosts raised
		0x01, 0x04, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // newborns
		0x01, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // ghosts
		0x06, 0x02, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // bearers
		1, 0, 0, 0, 0, 0, // ghosts idle
		1, 0, 0, 0, 0, 0, // bearers idle
		1, 0, 0, 0, // ghosts delivered
		1, 0, 0, 0, // bearers delivered
		1, // first birth
		1, 0, 0, 0, 0, 0, // ritual step one
		1, 0, 0, 0, 0, 0, // ritual step two
		0, 0, 0, // padding
		0x02, 0x04, 0, 0}; // the first newborn effect
	// 24 bytes of ids and 120 of repeated fields. The three padding bytes stand at offset 137 of
	// the row and bring the effect that follows to 140, a multiple of four.
	ASSERT_EQ(row.size(), 144u);
	// Words are stored low byte first, so 0xED 0x03 reads as 0x03ED, which is 1005. The slice runs
	// from byte 28 up to byte 172.
	EXPECT_EQ(std::vector<uint8_t>(saved.block.begin() + long(WildManRowOffset), saved.block.begin() + long(WildManRowOffset + 144)), row);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	auto firstOfSix = [](uint32_t first, uint32_t rest)
	{ return std::vector<uint32_t>{first, rest, rest, rest, rest, rest}; };
	std::vector<uint32_t> thornels, ambushers, wildMen;
	for (int i = 1; i <= 6; ++i)
		thornels.push_back(Num("THORNEL_" + std::to_string(i)));
	for (int i = 0; i < 4; ++i)
		ambushers.push_back(Ambusher(i));
	for (int i = 0; i < 6; ++i)
		wildMen.push_back(WildMan(i));
	uint32_t preBoundary = None, postBoundary = None;
	host->World().LookUp(ScriptNameSpace::CameraBoundary, "PRE_GRATH_KAI", preBoundary);
	host->World().LookUp(ScriptNameSpace::CameraBoundary, "POST_GRATH_KAI", postBoundary);
	// The row's copies are not listed because the byte comparison above covers them. The assault
	// parties are still 0, since timers 3 and 4 were armed but not fired, while the first wave's
	// party was set in StartMission.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"WizardId", {FirstCreatedId}},
		{"PitCount", {6}},
		{"WildManIds", wildMen},
		{"WildMenLeft", {0}},
		{"GhostsRaised", {1}},
		{"Newborn", firstOfSix(0x401, None)},
		{"PitGhost", firstOfSix(0x301, None)},
		{"PitBearer", firstOfSix(0x206, None)},
		{"PitGhostIdle", firstOfSix(1, 0)},
		{"PitBearerIdle", firstOfSix(1, 0)},
		{"GhostsDelivered", {1}},
		{"BearersDelivered", {1}},
		{"FirstBirth", {1}},
		{"RitualStepOne", firstOfSix(1, 0)},
		{"RitualStepTwo", firstOfSix(1, 0)},
		{"NewbornEffect", firstOfSix(0x402, 0)},
		{"GhostActorId", {0x300}},
		{"ElvesRazed", {0}},
		{"HumansRazed", {0}},
		{"Reserved", {0}},
		{"GrathkaiPhase", {0}},
		{"AssaultCount", {2}},
		{"AssaultParties", {0, 0}},
		{"WaveCount", {4}},
		{"AmbushWaveParties", {firstWaveParty, 0, 0, 0}},
		{"AmbusherCount", {4}},
		{"AmbusherIds", ambushers},
		{"FirstAmbushSprung", {0}},
		{"CowardGroup", {0x200}},
		{"CowardBearer1Id", {0x206}},
		{"CowardBearer2Id", {0x207}},
		{"EvilKeepId", {Num("PLAYER_EVIL_KEEP")}},
		{"GoblinHovelId", {Num("PLAYER_GOBLIN_HOVEL")}},
		{"ShadowLairId", {Num("SHADOW_LAIR")}},
		{"SoulfireMonolithId", {Num("SOULFIRE_MONOLITH")}},
		{"MonolithGuardParty", {FirstCreatedId + 15}},
		{"ThornelCount", {6}},
		{"ThornelIds", thornels},
		{"ThornelsAwake", {0}},
		{"GrathkaiMatured", {0}},
		{"PreBoundary", {preBoundary}},
		{"PostBoundary", {postBoundary}},
		{"PendingObjective", {None}},
	};
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

Lines ExpectedLoad(const std::vector<std::string>& lookUps, const Lines& locks)
{
	// Load looks up only the waypoints, since the saved block holds none of their ids. The
	// buildings, thornels and camera boundaries come from the block. Timer 22 is armed to start
	// the music again 0.1 s later.
	Lines lines = {"@Load"};
	Add(lines, lookUps);
	Add(lines, {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(35)", "DialogueLoadActor(22)"});
	Add(lines, locks);
	Add(lines, {"SetGameConsoleEvil()", "SetMissionType(16)", "SetCampaignTypeEvil()", "RegisterCountdownGameTimer(22, 0.1)"});
	return lines;
}

TEST_F(BirthOfTheGrathkaiPluginTest, SaveFreshLoadSaveIsByteIdenticalMidRitualAndTheRitualGoesOn)
{
	StartMission();
	DriveMidRitual(*host, WildMan(5));
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Lines restore = {"@Event(0, 22, 0)"};
	Add(restore, Music12());
	// Mid-ritual the wild men are dead and no newborn has grown, which gives these two lock flags.
	// The restore step is expected to start the music and nothing else.
	ExpectRestoredAlike(saved, ExpectedLoad(WaypointLookUps(Waypoints), Locks(true, false)), restore);

	// The bearer's due timer deletes it, then the ghost's re-armed one deletes the ghost.
	ASSERT_TRUE(host->FireArmed(0, BearerTimer(0)));
	// The trace prints ids in decimal: 518 is 0x206, the bearer, and 769 is 0x301, the ghost.
	// Further down, 1025 is the newborn 0x401 and 1026 its effect 0x402.
	ExpectExact(TakeCalls(), {"UnitIsUnitAlive(518) -> true", "UnitDelete(518)"});
	ASSERT_TRUE(host->FireArmed(0, GhostTimer(0)));
	ExpectExact(TakeCalls(), {"UnitIsUnitAlive(769) -> true", "UnitDelete(769)"});
	// The newborn grows into the Grathkai phase.
	ASSERT_TRUE(host->FireArmed(8, 0x401));
	ExpectInOrder(TakeCalls(), {"UnitIsUnitAlive(1025) -> true", "EffectKillEffect(1026)", "CameraFollowUnit(1025, 0.0)", "MarkObjectiveAsComplete(1005)", "UnitChangePlayer(1025, 0)"});
}

TEST_F(BirthOfTheGrathkaiPluginTest, HandWrittenBlocksLoadIntoTheFieldsAndTheLocksFollowTheirFlags)
{
	struct Case
	{
		const char* name;
		uint32_t wildMenLeft;
		uint8_t grathkaiPhase;
	};
	for (const Case& c : {Case{"wild men alive, no Grathkai", 6, 0}, Case{"wild men dead, Grathkai grown", 0, 1}})
	{
		SCOPED_TRACE(c.name);
		StartHost();
		// Every field a value of its own; the row's copies hold other values, which Load drops.
		SavedBlockBytes block;
		block.U32(1);
		// Words and bytes both count upward, so no two fields filled this way hold the same value.
		// A load that swaps two fields, or takes a row copy for the field itself, shows up in the
		// comparison.
		uint32_t word = 0x01020300u;
		uint8_t byte = 0x11;
		for (const Field& field : SavedFields)
		{
			const std::string name = field.name;
			if (name == "ScriptStateVersion")
				continue;
			for (int i = 0; i < field.count; ++i)
			{
				// The counts must be the ones the arrays are laid out for: 2 assaults, 4 waves, 4
				// ambushers, and 6 for the pits and the thornels. The name test matches just those
				// five fields.
				if (name.find("Count") != std::string::npos)
					block.U32(name == "AssaultCount" ? 2 : name == "WaveCount" || name == "AmbusherCount" ? 4
																										  : 6);
				else if (name == "WildMenLeft")
					block.U32(c.wildMenLeft);
				else if (name == "GrathkaiPhase")
					block.Byte(c.grathkaiPhase);
				else if (name == "EvilKeepId")
					block.U32(Num("PLAYER_EVIL_KEEP"));
				else if (field.width == 1)
					block.Byte(byte++);
				else
					block.U32(word++);
			}
		}
		ASSERT_EQ(block.bytes.size(), SavedBlockSize);
		host->Trace().Clear();
		ASSERT_TRUE(host->Load(block.bytes));
		// The locks call names the evil keep by the id in the block. That is why this field alone
		// is given a real id instead of a running number.
		ExpectExact(Take(), ExpectedLoad(WaypointLookUps(Waypoints), Locks(c.wildMenLeft == 0, c.grathkaiPhase != 0)));

		// Save writes every field back, the row's copies now from the fields themselves.
		std::vector<uint8_t> again;
		ASSERT_TRUE(host->Save(again));
		Decoded written, read;
		ASSERT_TRUE(DecodeSavedBlock(SavedFields, block.bytes, written));
		ASSERT_TRUE(DecodeSavedBlock(SavedFields, again, read));
		for (const Field& field : SavedFields)
		{
			if (field.dropped && field.state)
			{
				// A copy may be shorter than its field: the row repeats one of the six newborn
				// effects, so only the first count values are compared.
				const std::vector<uint32_t>& copied = written[field.state];
				EXPECT_EQ(read[field.name], std::vector<uint32_t>(copied.begin(), copied.begin() + field.count)) << field.name;
			}
			else if (!field.dropped)
			{
				EXPECT_EQ(read[field.name], written[field.name]) << field.name;
			}
		}
		// The block loaded above had non-zero padding bytes, so zeros here show that the padding
		// is written fresh and not carried over.
		EXPECT_EQ(read["RowPadding"], (std::vector<uint32_t>{0, 0, 0}));
	}
}

TEST_F(BirthOfTheGrathkaiPluginTest, LoadRefusesOtherVersionsCutsAndPitCountsOtherThanSix)
{
	StartMission();
	DriveMidRitual(*host, WildMan(5));
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	std::vector<uint8_t> fresh;
	StartHost();
	// The state of a host on which Setup has not run. It is the reference for fields that a failed
	// load must leave alone.
	ASSERT_TRUE(host->Save(fresh));
	// The row of wild men is laid out for six pits: any other count fails there, with the
	// fields before it replaced.
	for (uint32_t count : {5u, 7u, 0u, 0xFFFFFFFFu})
	{
		SCOPED_TRACE(count);
		// Patches the word at byte 24. The expected result is mixed: the version, sound levels and
		// wizard come from the saved block, and everything from the pit count on stays as in the
		// fresh one.
		ExpectFailedLoadReplacesFieldsBefore(SavedFields, saved, PatchBlock(saved.block, WildManRowOffset - 4, BlockWord(count)), fresh, PitCountEntry);
	}
	// Each pair is an entry of SavedFields and the number of its bytes still present. {4, 23} cuts
	// at byte 51, one byte short of the six wild men's ids, and {58, 3} leaves the very last word
	// a byte short. A field that is not whole must keep its fresh value.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {0, 3}, {1, 7}, {3, 2}, {4, 0}, {4, 23}, {5, 0}, {8, 13}, {17, 1}, {19, 0}, {19, 3}, {20, 0}, {22, 9}, {25, 3}, {28, 0}, {31, 21}, {32, 0}, {36, 0}, {37, 3}, {38, 5}, {42, 15}, {43, 0}, {44, 0}, {53, 2}, {54, 0}, {55, 0}, {58, 3}});
}

TEST_F(BirthOfTheGrathkaiPluginTest, HostileEventsMidRitualRunClean)
{
	StartMission();
	DriveMidRitual(*host, WildMan(5));
	// A mix of step numbers, the same numbers with the top bit set, the extremes of the range, and
	// ids that are live in the driven state, such as bearer 0x206, ghost 0x301 and newborn 0x401.
	// The live ids reach the branches that plain numbers would miss.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 13, 17, 19, 22, 23, 99, 0x7FFFFFFFu, 0x80000000u,
		0x80000005u, 0x80000016u, 0xFFFFFFFEu, 0xFFFFFFFFu, FirstCreatedId, WildMan(0), Ambusher(1), 0x206, 0x301, 0x401};
	for (const char* name : {"WP_MUD_PIT", "WP_AMBUSH_GROUP_2", "WP_WARPOST_CHECK", "THORNEL_3", "SOULFIRE_MONOLITH"})
		numbers.push_back(Num(name));
	FireEveryEvent(numbers);
}

} // namespace
