// Light-side mission 3 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Created ids from 1000: the hero and the four archers, the two intro spiders, the creature;
// then the twenty waiting ambush spiders, 5C and 7C, the three wolf riders, 5A, 7A, 5B, 7B, the
// three tree spiders and the three orcs.
constexpr uint32_t HeroId = 1000;
constexpr uint32_t ArcherId(uint32_t n)
{
	// Archers follow the hero in creation order, so n runs 0 to 3 and gives 1001 to 1004. The
	// waypoint names count from 1, so callers pair ArcherId(n) with a name ending in n + 1.
	return 1001 + n;
}
// The second intro spider has no constant of its own and is written as IntroSpiderId + 1, which is
// 1006. The creature's 1007 follows directly, so another unit created in between would shift every
// later id.
constexpr uint32_t IntroSpiderId = 1005;
constexpr uint32_t IntroCreatureId = 1007;
// Twenty ids, 1008 to 1027, belong to the names in WaitingAmbushes in list order: 1A is 1008 and
// 9C is 1027. The ids below continue from there, so lengthening that list means moving them too.
constexpr uint32_t FirstAmbushId = 1008;
constexpr uint32_t Ambush5C = 1028, Ambush7C = 1029, FirstRiderId = 1030;
// The order 5A, 7A, 5B, 7B is the order of creation in ExpectedAmbushes, not alphabetical order.
// 5C and 7C come earlier because they are created with the waiting spiders, before the riders.
constexpr uint32_t Ambush5A = 1033, Ambush7A = 1034, Ambush5B = 1035, Ambush7B = 1036;
constexpr uint32_t TreeSpiderId(uint32_t n)
{
	return 1037 + n;
}
constexpr uint32_t OrcId(uint32_t n)
{
	return 1040 + n;
}
// The first id the opening leaves unused. A test that starts one sequence right after StartMission
// expects that sequence's first created unit to be 1043.
constexpr uint32_t AfterOpeningId = 1043;
// The ranger trap sprung right after the opening: seven egg spiders, three rangers, six
// hatchlings, the guard.
constexpr uint32_t EggId(uint32_t n)
{
	// n is 0 to 6 for the eggs at waypoints 1 to 7, giving 1043 to 1049. Eggs 0 to 4 belong to
	// player 3, while 5 and 6 belong to player 4 and are replaced during the rescue.
	return AfterOpeningId + n;
}
constexpr uint32_t RangerId(uint32_t n)
{
	// Valid only when the trap is the first thing sprung after the opening. If another sequence
	// creates units first, the rangers get higher ids and these helpers no longer match.
	return AfterOpeningId + 7 + n;
}
constexpr uint32_t HatchlingId(uint32_t n)
{
	return AfterOpeningId + 10 + n;
}
constexpr uint32_t GuardId = AfterOpeningId + 16;
// 1043 + 17 = 1060: seven eggs, three rangers, six hatchlings and the guard. The rescue's two
// replacement spiders start here, and so does the spider hole when it is opened after the trap.
constexpr uint32_t AfterTrapId = AfterOpeningId + 17;
// The id that stands for no unit, generator or objective. It differs from 0, which is what a
// handle holds before anything was stored in it, such as a ranger not yet freed.
constexpr uint32_t None = 0xFFFFFFFFu;

// The list feeds the expected look-ups of both Setup and Load, so its order is part of what is
// compared. A waypoint added to the mission has to be inserted here at the place where it is
// looked up, not just appended.
const char* const WaypointNames[] = {"WP_CINE_INTRO_TAVEREL", "WP_CINE_INTRO_ELF_ARCHER_1", "WP_CINE_INTRO_ELF_ARCHER_2",
	"WP_CINE_INTRO_ELF_ARCHER_3", "WP_CINE_INTRO_ELF_ARCHER_4", "WP_CINE_INTRO_SPIDER_1", "WP_CINE_INTRO_SPIDER_2",
	"WP_CINE_INTRO_SKEEV_WATERHOLE", "WP_RANGER_TRAP", "WP_PURSUIT_2", "WP_SPIDER_HOLE", "WP_END_PROLOGUE",
	"WP_TAVEREL_1090", "WP_PROLOGUE_HOLLOW_TREE", "WP_PROLOGUE_HOLLOW_TREE_DESTINATION",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_1", "WP_SPIDER_TRAP_GESTATING_SPIDER_2", "WP_SPIDER_TRAP_GESTATING_SPIDER_3",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_4", "WP_SPIDER_TRAP_GESTATING_SPIDER_5", "WP_SPIDER_TRAP_GESTATING_SPIDER_6",
	"WP_SPIDER_TRAP_GESTATING_SPIDER_7", "WP_SPIDER_TRAP_GESTATING_SPIDER_TRIGGER", "WP_SPIDER_AMBUSH_5A",
	"WP_SPIDER_AMBUSH_5B", "WP_SPIDER_AMBUSH_5C", "WP_SPIDER_AMBUSH_7A", "WP_SPIDER_AMBUSH_7B", "WP_SPIDER_AMBUSH_7C",
	"WP_SPIDER_AMBUSH_TRIGGER", "WP_SPIDER_CAVE_SPAWN_1", "WP_SPIDER_CAVE_SPAWN_2", "WP_RANDOM_SKARL_1",
	"WP_RANDOM_SKARL_1_MIDDLE", "WP_RANDOM_SKARL_1_END", "WP_RANDOM_SKARL_2", "WP_RANDOM_SKARL_2_MIDDLE",
	"WP_RANDOM_SKARL_2_END", "WP_RANDOM_SKARL_3", "WP_RANDOM_SKARL_3_MIDDLE", "WP_RANDOM_SKARL_3_END",
	"WP_SPIDER_AMBUSH_1A", "WP_SPIDER_AMBUSH_1B", "WP_SPIDER_AMBUSH_1C", "WP_SPIDER_AMBUSH_2A", "WP_SPIDER_AMBUSH_2B",
	"WP_SPIDER_AMBUSH_2C", "WP_SPIDER_AMBUSH_3A", "WP_SPIDER_AMBUSH_3B", "WP_SPIDER_AMBUSH_4A", "WP_SPIDER_AMBUSH_4B",
	"WP_SPIDER_AMBUSH_6A", "WP_SPIDER_AMBUSH_6B", "WP_SPIDER_AMBUSH_6C", "WP_SPIDER_AMBUSH_8A", "WP_SPIDER_AMBUSH_8B",
	"WP_SPIDER_AMBUSH_8C", "WP_SPIDER_AMBUSH_8D", "WP_SPIDER_AMBUSH_9A", "WP_SPIDER_AMBUSH_9B", "WP_SPIDER_AMBUSH_9C",
	"WP_DISCOVERY_ORC_1", "WP_DISCOVERY_ORC_2", "WP_DISCOVERY_ORC_3", "WP_PLACE_OF_POWER_1",
	"WP_POP_GESTATING_SPIDER_1", "WP_POP_GESTATING_SPIDER_2", "WP_POP_GESTATING_SPIDER_3", "WP_SPIDER_IN_TREE_1",
	"WP_SPIDER_IN_TREE_2", "WP_SPIDER_IN_TREE_3", "WP_CINE_INTRO_SKEEV", "WP_CINE_INTRO_SKEEV_DEST",
	"WP_CINE_INTRO_TAVEREL_DEST", "WP_CINE_INTRO_ELF_ARCHER_1_DEST", "WP_CINE_INTRO_ELF_ARCHER_2_DEST",
	"WP_CINE_INTRO_ELF_ARCHER_3_DEST", "WP_CINE_INTRO_ELF_ARCHER_4_DEST", "WP_CINE_INTRO_ELVEN_DEST",
	"WP_CINE_TRAP_TAVEREL", "WP_CINE_TRAP_ELF_ARCHER_1", "WP_CINE_TRAP_ELF_ARCHER_2", "WP_CINE_TRAP_ELF_ARCHER_3",
	"WP_CINE_TRAP_ELF_ARCHER_4", "WP_CINE_TRAP_DEST", "WP_CINE_SPRUNG_RANGER_1", "WP_CINE_SPRUNG_RANGER_2",
	"WP_CINE_SPRUNG_RANGER_3", "WP_CINE_SPRUNG_TAVEREL", "WP_CINE_SPRUNG_ELF_ARCHER_1", "WP_CINE_SPRUNG_ELF_ARCHER_2",
	"WP_CINE_SPRUNG_ELF_ARCHER_3", "WP_CINE_SPRUNG_ELF_ARCHER_4", "WP_CINE_PURSUIT_SKEEV", "WP_CINE_PURSUIT_TAVEREL",
	"WP_CINE_PURSUIT_ELF_ARCHER_1", "WP_CINE_PURSUIT_ELF_ARCHER_2", "WP_CINE_PURSUIT_ELF_ARCHER_3",
	"WP_CINE_PURSUIT_ELF_ARCHER_4", "WP_CINE_DISCOVERY_SKEEV", "WP_CINE_DISCOVERY_SKEEV_DEST",
	"WP_CINE_DISCOVERY_TAVEREL", "WP_CINE_DISCOVERY_ELF_ARCHER_1", "WP_CINE_DISCOVERY_ELF_ARCHER_2",
	"WP_CINE_DISCOVERY_ELF_ARCHER_3", "WP_CINE_DISCOVERY_ELF_ARCHER_4", "WP_CINE_DISCOVERY_RANGER_1",
	"WP_CINE_DISCOVERY_RANGER_2", "WP_CINE_DISCOVERY_RANGER_3", "WP_CINE_DISCOVERY_ORC_1", "WP_CINE_DISCOVERY_ORC_2",
	"WP_CINE_DISCOVERY_ORC_3", "WP_CINE_DISCOVERY_ORC_1_DEST", "WP_CINE_DISCOVERY_ORC_2_DEST",
	"WP_CINE_DISCOVERY_ORC_3_DEST", "WP_DISCOVERY_DEST", "WP_LS03_HOLLOW_TREE_PORT", "WP_LS03_RANGER_PORT",
	"WP_LS03_DISCOVERY_PORT"};
// Groups 5 and 7 are left out because their six spiders have named ids and are handled one by one.
// The position in this list decides the id a spider gets.
const char* const WaitingAmbushes[] = {"1A", "1B", "1C", "2A", "2B", "2C", "3A", "3B", "4A", "4B", "6A", "6B", "6C",
	"8A", "8B", "8C", "8D", "9A", "9B", "9C"};
// The 32 types in the order in which the opening asks about them and registers for them. The first
// entry, 5, also matters to the fate-point test, which expects the question about it to follow
// directly when no fate-point trigger is armed.
const uint32_t BattleGearMaster[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46, 12, 7, 50, 0, 6, 19,
	27, 45, 10, 25, 44, 41, 15, 43, 42, 40};

// The saved block's fields in order, each one value of its width, transcribed from the
// mission's state table (the 26 reserved words as one entry).
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"SoundLevel1", 1, 4},
	{"SoundLevel2", 1, 4},
	{"SoundLevel3", 1, 4},
	{"SoundLevel4", 1, 4},
	{"Hero", 1, 4},
	{"Archer1", 1, 4},
	{"Archer2", 1, 4},
	{"Archer3", 1, 4},
	{"Archer4", 1, 4},
	{"IntroSpider1", 1, 4},
	{"IntroSpider2", 1, 4},
	{"FreedRanger1", 1, 4},
	{"FreedRanger2", 1, 4},
	{"FreedRanger3", 1, 4},
	{"WebbedRanger1", 1, 4},
	{"WebbedRanger2", 1, 4},
	{"WebbedRanger3", 1, 4},
	{"HollowTreeSpider", 1, 4},
	{"AmbushSpider5A", 1, 4},
	{"AmbushSpider5B", 1, 4},
	{"AmbushSpider5C", 1, 4},
	{"AmbushSpider7A", 1, 4},
	{"AmbushSpider7B", 1, 4},
	{"AmbushSpider7C", 1, 4},
	{"EggSpider1", 1, 4},
	{"EggSpider2", 1, 4},
	{"EggSpider3", 1, 4},
	{"EggSpider4", 1, 4},
	{"EggSpider5", 1, 4},
	{"EggSpider6", 1, 4},
	{"EggSpider7", 1, 4},
	{"TreeSpider1", 1, 4},
	{"TreeSpider2", 1, 4},
	{"TreeSpider3", 1, 4},
	{"SpiderCave", 1, 4},
	{"DiscoveryOrc1", 1, 4},
	{"DiscoveryOrc2", 1, 4},
	{"DiscoveryOrc3", 1, 4},
	{"ReservedWords", 26, 4},
	{"DiscoveryOrcDead1", 1, 1},
	{"DiscoveryOrcDead2", 1, 1},
	{"DiscoveryOrcDead3", 1, 1},
	{"RangerFreed1", 1, 1},
	{"RangerFreed2", 1, 1},
	{"RangerFreed3", 1, 1},
	{"SpiderGenerator1", 1, 4},
	{"SpiderGenerator2", 1, 4},
	{"TempleEgg2", 1, 4},
	{"TempleEgg3", 1, 4},
	{"PlaceOfPower", 1, 4},
	{"PendingObjective", 1, 4},
	{"Hatchling1", 1, 4},
	{"Hatchling2", 1, 4},
	{"Hatchling3", 1, 4},
	{"Hatchling4", 1, 4},
	{"Hatchling5", 1, 4},
	{"Hatchling6", 1, 4},
	{"GuardSpider", 1, 4},
};
// Index of ReservedWords in the table above. The 39 fields before it are four bytes wide, so the
// reserved words begin at byte 156. Inserting a field ahead of them means raising this number as
// well.
constexpr size_t ReservedField = 39;
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// One step of a measured line: a wait of a part of it, or an animation of its speaker.
struct Cue
{
	// Chooses how value is read: a percentage of the line's length when true, an animation number
	// when false. loops matters only for an animation.
	bool wait;
	int value;
	int loops;
};
// The short names keep a cue list readable as a sequence. {P(25), A(95), P(75)} waits a quarter of
// the line, plays animation 95, then waits the remaining three quarters.
Cue P(int percent)
{
	return {true, percent, 0};
}
// The default of -1 is the same as in Anim, so a cue without a loop count expects the same call as
// Anim with two arguments.
Cue A(int animation, int loops = -1)
{
	return {false, animation, loops};
}

std::string N(uint32_t value)
{
	return Str(value);
}

// The fixture builds expected traces from small pieces: helpers for one call, then functions for a
// cinematic, then functions for a whole event. The tests compare them with what the host recorded.
// Ids are passed in or derived from the constants above, so a sequence can be expected at
// different points of the mission as long as the caller knows how many units were created before
// it.
class VorskHaldenLS03PluginTest : public MissionPluginTest
{
protected:
	VorskHaldenLS03PluginTest()
		: MissionPluginTest(VORSK_HALDEN_LS03_FIXTURE, VORSK_HALDEN_LS03_PLUGIN)
	{
	}

	// A fresh mission past the opening, its resume step and its two hint timers, with an empty
	// trace and nothing pending but registrations.
	void StartMission()
	{
		// A new host begins with its default answers, so a scripted answer has to be given again
		// after this call. Tests that need special answers from a unit query therefore script them
		// after StartMission.
		StartHost();
		// 2000 is the host's own answer for a line, so it is scripted only when a test chose
		// another length. It must be set before the opening runs, because the opening's waits are
		// already derived from it.
		if (lineMs != 2000)
			host->Respond("DialoguePlayLine", {double(lineMs)});
		host->Setup();
		// Lets the 0.1 s start timer fire, which plays the opening within this one step.
		host->Advance(0.1f);
		// The opening leaves timers at 1.1 s, 5 s and 30 s, so 31 s lets the last of them pass.
		// With a shorter wait, their calls would turn up in the trace of the test that follows.
		host->Advance(31.0f);
		host->Trace().Clear();
	}
	// Event 28 carries the player first and the waypoint's id second. It is fired raw, so it is
	// delivered for a player or a waypoint that has no registration too, which the tests of
	// ignored events depend on.
	void Near(const char* waypoint, uint32_t player = 0) { host->FireRaw(28, player, Num(waypoint)); }
	// Steps of the mission, with what they arm let pass.
	void SpringTrap()
	{
		// The trap arms a hint at 7 s and the resume at 1.1 s. Advancing 8 s passes both, so a
		// following comparison sees just the calls of its own event.
		Near("WP_RANGER_TRAP");
		host->Advance(8.0f);
		host->Trace().Clear();
	}
	// n counts from 0, and event 65 names the unit in its first parameter. The trap must have been
	// sprung first, or these ids do not belong to rangers.
	void FreeRanger(uint32_t n) { host->FireRaw(65, RangerId(n), 0); }

	// Pieces of expected traces. The host answers every line with lineMs.
	std::string W(const std::string& name) const { return Id(name); }
	// The ampersand marks a value the host wrote through a pointer argument; here it is the new
	// unit's id. A result that is returned instead is written after an arrow, as in the generator
	// calls further down.
	static std::string Create(uint32_t type, uint32_t player, uint32_t id, const std::string& at, bool last = false)
	{
		return "UnitCreate(" + N(type) + ", " + N(player) + ", &" + N(id) + ", " + at + ", " + (last ? "true" : "false") +
			")";
	}
	std::string Make(uint32_t type, uint32_t player, uint32_t id, const char* waypoint, bool last = false) const
	{
		return Create(type, player, id, W(waypoint), last);
	}
	// The default flags are those of most walks in the cinematics. Callers spell the flags out
	// where a sequence differs, for example for the band's walk into the trap or the hollow-tree
	// spider sent out after the pursuit.
	std::string Move(uint32_t unit, const char* waypoint, const char* flags = "true, false, false, true") const
	{
		return "UnitMoveWaypoint(" + N(unit) + ", " + W(waypoint) + ", " + flags + ")";
	}
	std::string SetWaypoint(uint32_t unit, const std::string& waypoint, bool run) const
	{
		return "UnitSetWaypoint(" + N(unit) + ", " + W(waypoint) + ", " + (run ? "true" : "false") + ")";
	}
	// The parameters are not in the order of the call: the trace has the unit, the place to stand,
	// the seconds, and then the waypoint to look at. Swapping the two waypoints would still
	// compile.
	std::string Frame(uint32_t unit, const std::string& on, const char* look, const char* seconds) const
	{
		return "UnitPrepareUnitForFramedCinematicShot(" + N(unit) + ", " + W(on) + ", " + seconds + ", " + W(look) +
			", true, true, false, true)";
	}
	static std::string Anim(uint32_t unit, int animation, int loops = -1)
	{
		return "UnitPlayAnimationOnce(" + N(unit) + ", " + std::to_string(animation) + ", " + std::to_string(loops) + ")";
	}
	static std::string Camera(const char* name, const char* seconds = "0.0")
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", " + seconds + ", true, true)";
	}
	static std::string Path(const char* name) { return "CameraFollowPath(" + Quote(name) + ")"; }
	// Takes a number, since many system waits are computed from the line length, and formats it
	// the way the host writes its trace. Game takes ready text, so a computed game-time wait has
	// to be put together by hand, as the intro's spider speech does.
	static std::string Sys(float seconds) { return "WaitSystemTime(" + FormatTraceFloat(seconds) + ")"; }
	static std::string Game(const char* seconds) { return std::string("WaitGameTime(") + seconds + ")"; }
	static std::string Attack(uint32_t unit) { return "UnitAttackPlayerUnit(" + N(unit) + ", 0, false)"; }
	static std::string Timer(int timer, const char* seconds)
	{
		return "RegisterCountdownGameTimer(" + std::to_string(timer) + ", " + seconds + ")";
	}
	// Three calls in fixed order: the background fades in, the actor and unit are set, and the
	// unit fades in. The background alpha is a parameter because the closing scene uses 0.5
	// instead of 1.0.
	static Lines PortraitIn(const char* side, int actor, uint32_t unit, const char* backgroundAlpha = "1.0")
	{
		return {std::string("DialogueFade") + side + "PortraitBackgroundToAlpha(250, " + backgroundAlpha + ", false, 0)",
			std::string("DialogueSet") + side + "PortraitActor(" + std::to_string(actor) + ", " + N(unit) + ")",
			std::string("DialogueFade") + side + "PortraitUnitToAlpha(500, 1.0, false, 0)"};
	}
	static Lines PortraitOut(const char* side = "Left")
	{
		return {std::string("DialogueFade") + side + "PortraitBackgroundToAlpha(500, 0.0, false, 0)",
			std::string("DialogueFade") + side + "PortraitUnitToAlpha(500, 0.0, false, 0)"};
	}
	// With waits true the line itself holds up the script and no wait follows for its length. With
	// false the caller must list the waits that follow, which are computed from the length in the
	// arrow's result.
	std::string Spoken(int actor, int line, bool waits, int fourth) const
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) + ", " +
			(waits ? "true" : "false") + ", " + std::to_string(fourth) + ", -1, -1, -1, true) -> " + N(lineMs);
	}
	// The fourth argument is 2000 for most lines. A few calls pass 0 or 1000 and have to be
	// written out that way, since it is part of the compared text.
	std::string Whole(int actor, int line, int fourth = 2000) const { return Spoken(actor, line, true, fourth); }
	// A part of the host's line length, in seconds.
	float PartOf(int percent) const { return float(double(lineMs) * percent / 100000.0); }
	std::string Part(int percent) const { return Sys(PartOf(percent)); }
	// The rest of a line after half a second, never below nothing.
	std::string Rest() const { return Sys(std::max(0.0f, float(double(lineMs) / 1000.0 - 0.5))); }
	// A measured line and its cues on the speaker.
	Lines Measured(int actor, int line, uint32_t speaker, std::initializer_list<Cue> cues, int fourth = 2000) const
	{
		Lines lines = {Spoken(actor, line, false, fourth)};
		for (const Cue& cue : cues)
			lines.push_back(cue.wait ? Part(cue.value) : Anim(speaker, cue.value, cue.loops));
		return lines;
	}
	static std::string PrepareSound(const char* values)
	{
		return std::string("CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, ") + values + ")";
	}
	static Lines Music20() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(20)", "MusicStartMusic()"}; }
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(0)", "DialogueLoadActor(2)",
			"DialogueLoadActor(5)", "DialogueLoadActor(23)", "DialogueLoadActor(15)"};
	}
	static Lines Declaration() { return {"SetGameConsoleGood()", "SetMissionType(1)", "SetCampaignTypeGood()"}; }
	// The hero, then the archers.
	static std::vector<uint32_t> Band() { return {HeroId, ArcherId(0), ArcherId(1), ArcherId(2), ArcherId(3)}; }
	static std::string Numbered(const char* prefix, uint32_t n) { return prefix + std::to_string(n); }
	Lines Defeat() const
	{
		// Saving is turned off before the last line is spoken and back on after the game has
		// ended. The hero's death adds calls in front of this sequence, while losing everything
		// runs it alone.
		return {"EnableSaveLoad(false)", Whole(23, 1100), "EndGame(false)", "EnableSaveLoad(true)"};
	}

	Lines ExpectedSetup() const
	{
		// Entries beginning with @ mark which entry point was called. Take returns them and
		// TakeCalls leaves them out, so a full trace such as this one is compared with Take.
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)"};
		for (int player : {1, 2, 3, 6})
		{
			// Five switches for each of four players give twenty calls, grouped by player.
			// Swapping the two loops would list the same calls in another order and fail the
			// comparison.
			const std::string p = std::to_string(player);
			for (const char* ai : {"Building", "Fighting", "Training", "Harvesting", "FreeUnitDefense"})
				lines.push_back(std::string("EnableAI") + ai + "(" + p + ", false)");
		}
		lines.push_back("FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)");
		Add(lines, WaypointLookUps(WaypointNames));
		Add(lines, Actors());
		for (int type : {48, 4, 15, 16, 12, 11})
			lines.push_back("UnitSetTypeEnabled(" + std::to_string(type) + ", false)");
		// The keep is looked up and deleted at once. The cave and the temple are looked up and
		// kept, because events 47 and 67 are later compared with their ids; both ids are also in
		// the saved block.
		Add(lines,
			{
				"EnableSky()",
				"SetSkyTexture(1547, 1547)",
				"GetObjectID(\"PLAYER_KEEP_1\", &" + Id("PLAYER_KEEP_1") + ")",
				"BuildingDeleteBuilding(" + Id("PLAYER_KEEP_1") + ")",
				"GetObjectID(\"SPIDER_CAVE\", &" + Id("SPIDER_CAVE") + ")",
				"GetObjectID(\"PLACE_OF_POWER_ELVEN_TEMPLE\", &" + Id("PLACE_OF_POWER_ELVEN_TEMPLE") + ")",
			});
		// An alliance or neutrality call works in one direction, so each pair needs two. The pair
		// {1, 3} gives SetAllianceOn(1, 3) and then SetAllianceOn(3, 1).
		auto both = [&lines](const char* call, int a, int b)
		{
			lines.push_back(std::string(call) + "(" + std::to_string(a) + ", " + std::to_string(b) + ")");
			lines.push_back(std::string(call) + "(" + std::to_string(b) + ", " + std::to_string(a) + ")");
		};
		const int allied[][2] = {{1, 3}, {2, 3}, {3, 6}, {1, 2}, {1, 4}, {2, 4}};
		for (const auto& pair : allied)
			both("SetAllianceOn", pair[0], pair[1]);
		both("SetAllianceOff", 0, 6);
		both("SetAllianceOff", 0, 2);
		both("SetPlayerNeutralOn", 2, 0);
		both("SetAllianceOn", 2, 6);
		for (int p : {3, 1, 2, 0})
			both("SetPlayerNeutralOn", 4, p);
		Add(lines, {"ResourceSetFood(0, 500)", "ResourceSetOre(0, 250)", "ResourceSetFood(2, 400)", "ResourceSetOre(2, 200)"});
		Add(lines, Declaration());
		// Timer 0 leads on to the opening, which is not part of Setup. The status of -1 set here
		// is what Skip reads back in its own test. The zeros after GetWaypoint are the position
		// the host reports, and the camera target repeats them.
		Add(lines,
			{
				Timer(0, "0.1"),
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"SetPlayerTechLevel(0, 2)",
				"GetWaypoint(" + W("WP_CINE_INTRO_TAVEREL_DEST") + ", &0.0, &0.0, &0.0)",
				"GameCameraSetTarget(0.0, 0.0)",
				"EnableShroud(true)",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(1, 1066)",
				"PlayerSetName(3, 1065)",
			});
		for (int p : {2, 6, 4, 5})
			lines.push_back("PlayerOmitPlayerFromScoreReport(" + std::to_string(p) + ")");
		return lines;
	}

	// The band at its places after the first pursuit, each facing the first intro spider.
	Lines BandToIntroPlaces() const
	{
		Lines lines;
		const std::vector<uint32_t> band = Band();
		for (uint32_t i = 0; i < 5; ++i)
		{
			// For i = 0 the place is the hero's own destination. For i = 1 to 4 the name is built
			// in two parts, so i = 2 gives WP_CINE_INTRO_ELF_ARCHER_2_DEST. The opening expects
			// the whole list twice: inside the cinematic once the spiders come down, and again
			// after it has ended.
			const std::string place = i == 0 ? "WP_CINE_INTRO_TAVEREL_DEST" : Numbered("WP_CINE_INTRO_ELF_ARCHER_", i) + "_DEST";
			lines.push_back(SetWaypoint(band[i], place, false));
			lines.push_back("UnitFaceWaypoint(" + N(band[i]) + ", " + W("WP_CINE_INTRO_SPIDER_1") + ", true)");
		}
		return lines;
	}

	Lines ExpectedIntroCinematic() const
	{
		// Returns just the cinematic, without the screen fades and the unit creation around it. No
		// unit is created in here, so the ids of the opening do not depend on it.
		const uint32_t c = IntroCreatureId, s1 = IntroSpiderId, s2 = IntroSpiderId + 1;
		Lines lines = {PrepareSound("0.6, 0.25, 1.0, 1.0, 0.5, 1.0"), "MusicClearPlaylist()", "MusicAddToPlaylist(20)",
			"MusicStartMusic()", "CameraEnable()", Camera("CINE_FIXED_PROLOGUE_PURSUIT_FIRST_SHOT"),
			"CinematicBegin(1.0, true)", "UnitEnableGlobalUnitDamage(true)"};
		Add(lines, PortraitIn("Left", 2, c));
		Add(lines, Measured(2, 5000, c, {A(6), P(36), A(95), P(30), P(34)}));
		Add(lines, {Path("CINE_PROLOGUE_PURSUIT"), Move(c, "WP_CINE_INTRO_SKEEV_DEST"), Sys(0.5f), Whole(2, 5010)});
		Add(lines, PortraitOut());
		// The creature leaves in the middle of the scene, once its closing camera has changed.
		// ExpectedPlayOpening lists a further delete for it after the cinematic, so the same call
		// is expected at two places.
		Add(lines, {Game("0.25"), Camera("CINE_FIXED_PROLOGUE_CLOSEUP_ELVES_RUNNING"), "UnitDelete(" + N(c) + ")"});
		for (uint32_t unit : Band())
			lines.push_back(Move(unit, "WP_CINE_INTRO_ELVEN_DEST"));
		lines.push_back(Game("4.0"));
		Add(lines, PortraitIn("Left", 5, HeroId));
		Add(lines, Measured(5, 1000, HeroId, {P(25), A(95), P(75)}));
		lines.push_back(Sys(0.5f));
		Add(lines, Measured(5, 1010, HeroId, {P(25), A(7), P(75)}));
		Add(lines, PortraitOut());
		Add(lines, {Game("1.0"), Camera("CINE_PROLOGUE_PURSUIT_FIXED_SPIDERS_OUT"), "UnitMakeSpiderDescendFromTree(" + N(s1) + ")", Game("0.5"), "UnitMakeSpiderDescendFromTree(" + N(s2) + ")", Camera("CINE_PROLOGUE_PURSUIT_FIXED_SPIDERS", "2.5")});
		Add(lines, BandToIntroPlaces());
		lines.push_back(Game("1.5"));
		Add(lines, PortraitIn("Left", 0, s1));
		// The spider's second line is measured in game time, not system time. After 40 percent
		// both spiders attack, the second one first, and the remaining 60 percent follows: 0.8 s
		// and 1.2 s for a 2000 ms line.
		Add(lines, {Anim(s1, 35, 1), Whole(0, 5000, 1000), Spoken(0, 5010, false, 1000), "WaitGameTime(" + FormatTraceFloat(PartOf(40)) + ")", Attack(s2), Attack(s1), "WaitGameTime(" + FormatTraceFloat(PartOf(60)) + ")"});
		Add(lines, PortraitOut());
		Add(lines, PortraitIn("Left", 5, HeroId));
		Add(lines, {Camera("CINE_PROLOGUE_PURSUIT_FIXED_TAVEREL"), Sys(0.5f), Whole(5, 1020), Sys(0.5f), Whole(5, 1030), Game("8.0"), "UnitKill(" + N(s1) + ")", "UnitKill(" + N(s2) + ")", Whole(5, 1040), Sys(0.5f), Whole(5, 1050), Sys(0.5f), Whole(5, 1060)});
		Add(lines, PortraitOut());
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	Lines ExpectedPlayOpening() const
	{
		// The creation order here is what fixes ids 1000 to 1007. The units have to exist before
		// the cinematic's calls refer to them.
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", Make(14, 0, HeroId, "WP_CINE_INTRO_TAVEREL")};
		for (uint32_t n = 0; n < 4; ++n)
			lines.push_back(Make(2, 0, ArcherId(n), Numbered("WP_CINE_INTRO_ELF_ARCHER_", n + 1).c_str()));
		lines.push_back("UnitAddToGlobalHeroPortrait(" + N(HeroId) + ")");
		for (uint32_t n = 0; n < 2; ++n)
		{
			const uint32_t s = IntroSpiderId + n;
			Add(lines, {Make(27, 3, s, Numbered("WP_CINE_INTRO_SPIDER_", n + 1).c_str()), "UnitFaceWaypoint(" + N(s) + ", " + W("WP_CINE_INTRO_ELF_ARCHER_4_DEST") + ", false)", "UnitSetSpiderInTreeNotWaiting(" + N(s) + ")"});
		}
		lines.push_back(Make(30, 4, IntroCreatureId, "WP_CINE_INTRO_SKEEV_WATERHOLE"));
		Add(lines, ExpectedIntroCinematic());
		Add(lines, {"UnitDelete(" + N(IntroCreatureId) + ")", "UnitDelete(" + N(IntroSpiderId) + ")", "UnitDelete(" + N(IntroSpiderId + 1) + ")"});
		Add(lines, BandToIntroPlaces());
		// Health is put back to 100 after the cinematic's fight with the two spiders, so the band
		// starts play unhurt. The restore comes before the screen fades in again.
		for (uint32_t unit : Band())
			lines.push_back("UnitSetHealth(" + N(unit) + ", 100)");
		// Timer 17 finishes the return to play 1.1 s later: it shows the pending objective,
		// restores the sound levels and restarts the music. Other cinematics arm the same timer at
		// their end.
		Add(lines,
			{
				"GameCameraMoveToUnit(1000)",
				"CinematicFadeInAfterCinematic(1.0)",
				"AddNewMainObjective(747, false)",
				"SetObjectiveDescriptionID(747, 748)",
				"AddNewMainObjective(1069, false)",
				"MarkObjectiveAsPersistantUntilComplete(1069, true)",
				Timer(17, "1.1"),
				"GetCameraBoundaryID(\"LS03\") -> 1",
				"SetActiveCameraBoundary(1)",
			});
		return lines;
	}

	Lines ExpectedAmbushes() const
	{
		Lines lines;
		// A spider is created and at once told whether to wait in its tree. The four spiders that
		// the ambush drops are not waiting, and neither are the first two tree spiders; the third
		// tree spider is.
		auto spider = [&](uint32_t id, const std::string& at, bool waiting)
		{
			lines.push_back(Create(27, 3, id, W(at)));
			lines.push_back(std::string(waiting ? "UnitSetSpiderInTreeWaiting(" : "UnitSetSpiderInTreeNotWaiting(") + N(id) + ")");
		};
		// The running id has to step through the same order as the constants at the top: 1008 for
		// 1A, up to 1027 for 9C. The remaining spiders use their named ids, which continue from
		// there.
		uint32_t id = FirstAmbushId;
		for (const char* ambush : WaitingAmbushes)
			spider(id++, std::string("WP_SPIDER_AMBUSH_") + ambush, true);
		spider(Ambush5C, "WP_SPIDER_AMBUSH_5C", true);
		spider(Ambush7C, "WP_SPIDER_AMBUSH_7C", true);
		for (uint32_t n = 1; n <= 3; ++n)
		{
			// n counts waypoints from 1, so the rider's id takes one off: n = 3 gives 1032. The
			// first patrol point is the start itself with other flags; the route then goes middle,
			// end and middle again, which leads the rider back towards its start.
			const uint32_t rider = FirstRiderId + n - 1;
			const std::string start = Numbered("WP_RANDOM_SKARL_", n);
			lines.push_back(Create(52, 1, rider, W(start)));
			lines.push_back("UnitPatrolToWaypoint(" + N(rider) + ", " + W(start) + ", false, false, false)");
			for (const char* leg : {"_MIDDLE", "_END", "_MIDDLE"})
				lines.push_back("UnitPatrolToWaypoint(" + N(rider) + ", " + W(start + leg) + ", false, true, false)");
		}
		spider(Ambush5A, "WP_SPIDER_AMBUSH_5A", false);
		spider(Ambush7A, "WP_SPIDER_AMBUSH_7A", false);
		spider(Ambush5B, "WP_SPIDER_AMBUSH_5B", false);
		spider(Ambush7B, "WP_SPIDER_AMBUSH_7B", false);
		// The ambush trigger is registered here, between the ambush and the tree spiders, and not
		// with the other waypoint triggers in ExpectedOrcsAndTriggers.
		lines.push_back("RegisterPlayerNearWaypoint(0, " + W("WP_SPIDER_AMBUSH_TRIGGER") + ", 8)");
		for (uint32_t n = 0; n < 3; ++n)
			spider(TreeSpiderId(n), Numbered("WP_SPIDER_IN_TREE_", n + 1), n == 2);
		return lines;
	}

	Lines ExpectedOrcsAndTriggers() const
	{
		Lines lines;
		// Two loops, because the three orcs are created before the first of them is registered.
		// Merging the loops would interleave the calls.
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back(Make(22, 1, OrcId(n), Numbered("WP_CINE_DISCOVERY_ORC_", n + 1).c_str()));
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back("RegisterUnitKilled(" + N(OrcId(n)) + ")");
		auto near = [this](const char* waypoint, int radius)
		{ return "RegisterPlayerNearWaypoint(0, " + W(waypoint) + ", " + std::to_string(radius) + ")"; };
		// The order of the registrations is compared along with their arguments. The hero's battle
		// gear 19 and 6 is removed before the questions about battle gear start. The host answers
		// 0 for the power's cost, which still arms the fate-point trigger, with a threshold of 0.
		Add(lines,
			{
				"RegisterEverythingDead(0)",
				near("WP_RANGER_TRAP", 10),
				near("WP_PURSUIT_2", 5),
				near("WP_SPIDER_HOLE", 20),
				"RegisterObjectDestroyed(" + Id("SPIDER_CAVE") + ")",
				near("WP_END_PROLOGUE", 15),
				"RegisterUnitKilled(1000)",
				near("WP_PLACE_OF_POWER_1", 10),
				"UnitBattleGearRemoveBattleGear(1000, 19)",
				"UnitBattleGearRemoveBattleGear(1000, 6)",
				"RegisterNumUnitsLost(0, 1, 4, -1)",
				"UnitBattleGearGetPowerPurchaseCost(0) -> 0",
				"RegisterTotalFatePoints(0, 0, 4)",
			});
		// The host answers that nothing has been purchased, so a registration follows each
		// question. The two calls alternate for 32 types, 64 calls in all.
		for (uint32_t type : BattleGearMaster)
		{
			lines.push_back("PlayerHasPlayerPurchasedBattleGear(0, " + N(type) + ") -> false");
			lines.push_back("RegisterBattleGearLearned(0, " + N(type) + ")");
		}
		// The two hint timers are armed in the order 6, 20 but fire the other way round, at 30 s
		// and 5 s.
		Add(lines, {"RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Id("PLACE_OF_POWER_ELVEN_TEMPLE") + ")", near("WP_RANDOM_SKARL_1_END", 10), Timer(6, "30.0"), Timer(20, "5.0"), near("WP_TAVEREL_1090", 5)});
		return lines;
	}

	Lines ExpectedOpening() const
	{
		// The parts have to be joined in this order, since they create units and the ids run on
		// from one to the next. The header says that timer 0 started it all.
		Lines lines = {"@Event(0, 0, 0)"};
		Add(lines, ExpectedPlayOpening());
		Add(lines, ExpectedAmbushes());
		Add(lines, ExpectedOrcsAndTriggers());
		return lines;
	}

	// The sequences the near-waypoint triggers start, with ids created from first on.
	Lines ExpectedTrapCinematic() const
	{
		Lines lines = {PrepareSound("0.6, 0.25, 0.5, 1.0, 0.5, 0.8"), "CameraEnable()", Path("CINE_PROLOGUE_RANGER_TRAP"),
			"CinematicBegin(0.5, true)"};
		// The five framing calls come before the five moves, so two loops are needed although both
		// run over the same band.
		for (uint32_t unit : Band())
			lines.push_back(Frame(unit, "WP_CINE_TRAP_DEST", "WP_LS03_RANGER_PORT", "7.0"));
		for (uint32_t unit : Band())
			lines.push_back(Move(unit, "WP_CINE_TRAP_DEST", "false, false, true, true"));
		Add(lines, PortraitIn("Left", 5, HeroId));
		Add(lines, {Whole(5, 1070), Sys(0.5f), Whole(5, 1080)});
		Add(lines, PortraitOut());
		Add(lines, {Camera("CINE_FIXED_PROLOGUE_RANGER_TRAP_EGGS"), Game("2.0"), Path("CINE_PROLOGUE_RANGER_TRAP_EGGS"), Game("4.5")});
		// The ranger who speaks here is the first one, without asking whether it is alive. The
		// rescue scene chooses its speaker by asking.
		Add(lines, PortraitIn("Left", 15, RangerId(0)));
		Add(lines, {Whole(15, 990), Sys(0.5f), Whole(15, 995), Game("4.0")});
		Add(lines, PortraitOut());
		lines.push_back("CinematicEnd(0.5)");
		return lines;
	}
	Lines ExpectedSpringTrap() const
	{
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)"};
		// Eggs 1 to 5 are made for player 3. Eggs 6 and 7 are made for player 4, which is allied
		// with player 0 directly afterwards; the rescue deletes them and makes player 3's spiders
		// in their place.
		for (uint32_t n = 0; n < 7; ++n)
		{
			lines.push_back(Make(27, n < 5 ? 3 : 4, EggId(n), Numbered("WP_SPIDER_TRAP_GESTATING_SPIDER_", n + 1).c_str()));
			lines.push_back("UnitSetSpiderInEggSac(" + N(EggId(n)) + ")");
		}
		// The trigger that starts the eggs gestating is registered here and not in the opening, so
		// its waypoint has no registration until the trap is sprung.
		Add(lines, {"SetAllianceOn(0, 4)", "SetAllianceOn(4, 0)", "ShareLOS(0, 6, false)", "RegisterPlayerNearWaypoint(0, " + W("WP_SPIDER_TRAP_GESTATING_SPIDER_TRIGGER") + ", 12)"});
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back(Make(47, 0, RangerId(n), Numbered("WP_CINE_SPRUNG_RANGER_", n + 1).c_str()));
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back("UnitSetRangerCaughtInWeb(" + N(RangerId(n)) + ")");
		// A webbed ranger is invincible until it is freed; the first call for a freed ranger in
		// event 65 takes that back.
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back("UnitSetInvincible(" + N(RangerId(n)) + ", true)");
		for (uint32_t n = 0; n < 6; ++n)
			lines.push_back("UnitCreateWithScale(77, 3, &" + N(HatchlingId(n)) + ", " + W("WP_CINE_SPRUNG_RANGER_1") + ", 0.25, true)");
		// The guard loops animation 67 until something stirs it: falling below 95 percent health,
		// or the third ranger being freed. Both play animation 35 on it.
		Add(lines, {Make(27, 3, GuardId, "WP_CINE_SPRUNG_RANGER_3"), "UnitFaceUnit(" + N(GuardId) + ", " + N(RangerId(0)) + ", true)", "UnitPlayAnimationLooped(" + N(GuardId) + ", 67, -1)", "RegisterUnitHealthBelowPercentage(" + N(GuardId) + ", 95.0)"});
		Add(lines, ExpectedTrapCinematic());
		Add(lines, {"GameCameraMoveToUnit(1000)", "CinematicFadeInAfterCinematic(1.0)"});
		// The rangers are registered only after the cinematic and the fade in, as the last part of
		// the setup before the objective and the timers.
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back("RegisterRangerFreedFromWeb(" + N(RangerId(n)) + ")");
		Add(lines, {"AddNewMainObjective(956, true)", "SetObjectiveDescriptionID(956, 957)", Timer(8, "7.0"), Timer(17, "1.1")});
		return lines;
	}

	// The rescue after all three rangers are freed: `inSac` says which of eggs 1 to 5 the game
	// reports still in their sacs, `alive` which rangers are alive when the speaker is chosen.
	Lines ExpectedRescueCinematic(const std::vector<bool>& alive) const
	{
		Lines lines = {PrepareSound("0.6, 0.25, 0.5, 1.0, 0.3, 0.8"), "CameraEnable()", Camera("CINE_PROLOGUE_RANGER_FRAMED")};
		for (uint32_t n = 0; n < 6; ++n)
			lines.push_back(Anim(HatchlingId(n), 35));
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back("UnitPlayAnimationLooped(" + N(RangerId(n)) + ", 35, 0)");
		lines.push_back("CinematicBegin(1.0, true)");
		for (uint32_t n = 0; n < 6; ++n)
			lines.push_back(Move(HatchlingId(n), "WP_SPIDER_TRAP_GESTATING_SPIDER_TRIGGER"));
		// The rangers are asked in order and the questions stop at the first one alive. With
		// {false, true, true} two questions are traced and ranger 1051 speaks. With none alive all
		// three are asked, and the portrait is set with None.
		uint32_t speaker = None;
		for (uint32_t n = 0; n < 3 && speaker == None; ++n)
		{
			lines.push_back("UnitIsUnitAlive(" + N(RangerId(n)) + ") -> " + (alive[n] ? "true" : "false"));
			if (alive[n])
				speaker = RangerId(n);
		}
		Add(lines, PortraitIn("Left", 15, speaker));
		// The second line runs without waiting. The band turns to the ranger at half of it, and
		// the other half is waited out afterwards, so the two parts add up to the full line.
		Add(lines, {Whole(15, 1000), Sys(0.5f), Spoken(15, 1010, false, 2000), Part(50)});
		for (uint32_t unit : Band())
			lines.push_back("UnitFaceWaypoint(" + N(unit) + ", " + W("WP_CINE_SPRUNG_RANGER_2") + ", true)");
		lines.push_back(Part(50));
		Add(lines, PortraitOut());
		Add(lines, PortraitIn("Right", 5, HeroId));
		// Egg 6 starts gestating as the line begins and egg 7 half a second later. Rest covers
		// what is then left of the line, so 0.5 s and 1.5 s make up a 2000 ms line.
		Add(lines, {Camera("CINE_PROLOGUE_RANGER_SPRUNG", "3.0"), Sys(0.5f), Whole(5, 1100), Sys(0.5f), Spoken(5, 1110, false, 2000), "UnitStartSpiderGestating(" + N(EggId(5)) + ")", Sys(0.5f), "UnitStartSpiderGestating(" + N(EggId(6)) + ")", Rest()});
		Add(lines, PortraitOut("Right"));
		Add(lines, PortraitIn("Left", 15, speaker));
		Add(lines, {Sys(0.5f), Whole(15, 1020)});
		Add(lines, PortraitOut());
		Add(lines, PortraitIn("Right", 5, HeroId));
		Add(lines, {Sys(0.5f), Whole(5, 1130)});
		Add(lines, PortraitOut("Right"));
		Add(lines, PortraitIn("Left", 15, speaker));
		Add(lines, {Sys(0.5f), Spoken(15, 1030, false, 2000), Rest()});
		Add(lines, PortraitOut());
		lines.push_back(Camera("CINE_PROLOGUE_RANGER_EGGS_ZOOM", "1.5"));
		Add(lines, PortraitIn("Right", 5, HeroId));
		lines.push_back(Whole(5, 1140, 0));
		Add(lines, PortraitOut("Right"));
		Add(lines, {Game("1.0"), "CinematicEnd(1.0)"});
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back(Anim(RangerId(n), 35, 0));
		return lines;
	}
	Lines ExpectedFreeRangers(const std::vector<bool>& inSac, const std::vector<bool>& alive = {true, true, true}) const
	{
		// inSac needs five entries, for eggs 1 to 5, and alive three. The host must have been told
		// the same answers before the third ranger is freed; its own defaults are out of the sac
		// and alive.
		const std::string trigger = "WP_SPIDER_TRAP_GESTATING_SPIDER_TRIGGER";
		auto sac = [&](uint32_t n)
		{ return "UnitIsUnitInEggSac(" + N(EggId(n)) + ") -> " + (inSac[n] ? "true" : "false"); };
		// Players 0 and 3 are made neutral in both directions before the units are placed, and the
		// neutrality ends right after the cinematic. Without it the spiders and the band could
		// fight while the scene plays.
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", "SetPlayerNeutralOn(0, 3)", "SetPlayerNeutralOn(3, 0)",
			SetWaypoint(HeroId, "WP_CINE_SPRUNG_TAVEREL", false)};
		for (uint32_t n = 0; n < 4; ++n)
			lines.push_back(SetWaypoint(ArcherId(n), Numbered("WP_CINE_SPRUNG_ELF_ARCHER_", n + 1), false));
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back(SetWaypoint(RangerId(n), Numbered("WP_CINE_SPRUNG_RANGER_", n + 1), true));
		auto loosen = [&](uint32_t spider)
		{
			lines.push_back(SetWaypoint(spider, trigger, true));
			lines.push_back("UnitStandGround(" + N(spider) + ", false, false)");
		};
		// The eggs are asked about twice, before and after the cinematic, and opposite answers
		// matter. With inSac {false, true, false, true, true}, eggs 1 and 3 are moved to the
		// trigger here, and eggs 2, 4 and 5 have their health set to 0 later.
		for (uint32_t n = 0; n < 5; ++n)
		{
			lines.push_back(sac(n));
			if (!inSac[n])
				loosen(EggId(n));
		}
		loosen(GuardId);
		Add(lines, ExpectedRescueCinematic(alive));
		Add(lines, {"SetPlayerNeutralOff(0, 3)", "SetPlayerNeutralOff(3, 0)", "GameCameraMoveToUnit(1000)", "UnitDelete(" + N(EggId(5)) + ")", "UnitDelete(" + N(EggId(6)) + ")"});
		// The replacements for eggs 6 and 7 take the next free ids, 1060 and 1061. That holds only
		// if nothing else was created between the trap and the rescue.
		const uint32_t hatched6 = AfterTrapId, hatched7 = AfterTrapId + 1;
		Add(lines, {Make(27, 3, hatched6, "WP_SPIDER_TRAP_GESTATING_SPIDER_6", true), Anim(hatched6, 92), Make(27, 3, hatched7, "WP_SPIDER_TRAP_GESTATING_SPIDER_7", true), Anim(hatched7, 92), "CinematicFadeInAfterCinematic(1.0)"});
		for (uint32_t n = 0; n < 5; ++n)
		{
			lines.push_back(sac(n));
			if (inSac[n])
				lines.push_back("UnitSetHealth(" + N(EggId(n)) + ", 0)");
		}
		// The attack order goes to all five eggs, including those whose health was just set to 0,
		// so this loop does not look at inSac.
		for (uint32_t n = 0; n < 5; ++n)
			lines.push_back(Attack(EggId(n)));
		Add(lines, {Attack(hatched6), Attack(hatched7), Attack(GuardId)});
		for (uint32_t n = 0; n < 6; ++n)
			lines.push_back(Attack(HatchlingId(n)));
		Add(lines, {Timer(5, "7.0"), "MarkObjectiveAsComplete(956)", Timer(12, "7.0"), Timer(17, "1.1")});
		return lines;
	}

	// The pursuit's creature is `creature`; the hollow-tree spider the cinematic makes gets the
	// id after it, or none when the game gives none.
	Lines ExpectedPursuitCinematic(uint32_t creature, uint32_t hollow) const
	{
		// The creature is made by the caller, while the hollow-tree spider is made within the
		// scene. When the game gives none, the later move and attack calls are still expected,
		// with None as their unit.
		const uint32_t c = creature;
		Lines lines = {PrepareSound("0.6, 0.25, 0.5, 1.0, 0.5, 0.8"), "CameraEnable()", Camera("CINE_PROLOGUE_PURSUIT_2_SKV_2")};
		for (uint32_t unit : Band())
			lines.push_back(SetWaypoint(unit, "WP_LS03_HOLLOW_TREE_PORT", false));
		lines.push_back("CinematicBegin(0.25, true)");
		Add(lines, PortraitIn("Left", 2, c));
		Add(lines, Measured(2, 5020, c, {A(95), P(15)}, 6000));
		lines.push_back(Camera("CINE_PROLOGUE_PURSUIT_2_SKEEV", "3.0"));
		for (const Cue& cue : {P(20), A(95), P(20), A(35, 2), P(20), A(6), P(22)})
			lines.push_back(cue.wait ? Part(cue.value) : Anim(c, cue.value, cue.loops));
		Add(lines, Measured(2, 5030, c, {P(10), A(6), P(30), A(66), P(30), A(35, 1), P(30)}, 6000));
		Add(lines, Measured(2, 5040, c, {P(10), A(7), P(30), A(95), P(30), A(6), P(10)}));
		// The speaker changes while the portrait's background stays up, so just the unit fades out
		// and in. That is why PortraitOut and PortraitIn are not used.
		Add(lines, {"DialogueFadeLeftPortraitUnitToAlpha(500, 0.0, false, 0)", "DialogueSetLeftPortraitActor(5, 1000)", "DialogueFadeLeftPortraitUnitToAlpha(500, 1.0, false, 0)"});
		for (uint32_t n = 0; n < 4; ++n)
			lines.push_back(Frame(ArcherId(n), Numbered("WP_CINE_PURSUIT_ELF_ARCHER_", n + 1), "WP_LS03_HOLLOW_TREE_PORT", "1.0"));
		Add(lines, {Frame(HeroId, "WP_CINE_PURSUIT_TAVEREL", "WP_LS03_HOLLOW_TREE_PORT", "1.0"), Camera("CINE_PROLOGUE_PURSUIT_2_TAVEREL"), Game("1.0")});
		Add(lines, Measured(5, 1160, HeroId, {P(20), A(6), P(80)}));
		lines.push_back(Sys(0.5f));
		Add(lines, Measured(5, 1170, HeroId, {P(10), A(7), P(90)}));
		Add(lines, PortraitOut());
		Add(lines, {Camera("CINE_PROLOGUE_PURSUIT_2_SKEEV", "2.0"), Game("1.5"), Move(c, "WP_SPIDER_AMBUSH_5B"), Game("2.0"), Make(27, 3, hollow, "WP_PROLOGUE_HOLLOW_TREE"), Move(hollow, "WP_PROLOGUE_HOLLOW_TREE_DESTINATION"), Game("3.0"), Attack(hollow), "CinematicEnd(0.25)"});
		return lines;
	}
	Lines ExpectedSecondPursuit(uint32_t creature, uint32_t hollow) const
	{
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", Make(30, 4, creature, "WP_CINE_PURSUIT_SKEEV")};
		Add(lines, ExpectedPursuitCinematic(creature, hollow));
		lines.push_back("UnitDelete(" + N(creature) + ")");
		if (hollow == None)
		{
			// The failed creation has used up an id all the same: with the creature at 1043, the
			// one that answered None stands for 1044 and the next spider is 1045. It is sent on
			// its way with other flags than the one in the cinematic.
			const uint32_t made = creature + 2;
			lines.push_back(Make(27, 3, made, "WP_PROLOGUE_HOLLOW_TREE"));
			lines.push_back(Move(made, "WP_PROLOGUE_HOLLOW_TREE_DESTINATION", "true, false, false, false"));
		}
		// Timers 3 and 4 lead to the hollow-tree step again, after 4 s and 10 s. The camera goes
		// to the pursuit's waypoint here instead of to the hero, as after the other cinematics.
		Add(lines, {Timer(3, "4.0"), Timer(4, "10.0"), "GetWaypoint(" + W("WP_CINE_PURSUIT_TAVEREL") + ", &0.0, &0.0, &0.0)", "GameCameraSetTarget(0.0, 0.0)", "CinematicFadeInAfterCinematic(1.0)", Timer(17, "1.1")});
		return lines;
	}

	Lines ExpectedOpenSpiderHole(uint32_t first) const
	{
		// One spider is created and attacks at once, taking the id first. The two generators get
		// the next two ids, which the script must keep in order to stop them when the cave is
		// destroyed or the discovery begins.
		const uint32_t g1 = first + 1, g2 = first + 2;
		return {Make(27, 3, first, "WP_SPIDER_CAVE_SPAWN_1"), Attack(first),
			"UnitGeneratorCreate(" + W("WP_SPIDER_CAVE_SPAWN_1") + ", 3, 27, 0, 17.0, 1, 1) -> " + N(g1),
			"UnitGeneratorCreate(" + W("WP_SPIDER_CAVE_SPAWN_2") + ", 3, 27, 0, 40.0, 1, 1) -> " + N(g2),
			"UnitGeneratorSetModeAttackPlayer(" + N(g1) + ", 0, true, false)",
			"UnitGeneratorSetModeAttackPlayer(" + N(g2) + ", 0, true, false)", "UnitGeneratorStart(" + N(g1) + ")",
			"UnitGeneratorStart(" + N(g2) + ")", Timer(10, "3.0")};
	}

	// The freed rangers as they stand (0 until freed).
	Lines FrameDiscoveryShots(const std::vector<uint32_t>& rangers) const
	{
		// Shared by the discovery and the closing scene. A ranger that was not freed is passed as
		// 0, and its framing call is still expected with that id, so there are eight calls however
		// many rangers were freed.
		Lines lines = {Frame(HeroId, "WP_CINE_DISCOVERY_TAVEREL", "WP_LS03_DISCOVERY_PORT", "7.0")};
		for (uint32_t n = 0; n < 4; ++n)
			lines.push_back(Frame(ArcherId(n), Numbered("WP_CINE_DISCOVERY_ELF_ARCHER_", n + 1), "WP_LS03_DISCOVERY_PORT", "7.0"));
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back(Frame(rangers[n], Numbered("WP_CINE_DISCOVERY_RANGER_", n + 1), "WP_LS03_DISCOVERY_PORT", "7.0"));
		return lines;
	}
	Lines ExpectedDiscoveryCinematic(uint32_t c, const std::vector<uint32_t>& rangers) const
	{
		// Music 79 is queued behind what is playing, without stopping it or clearing the playlist,
		// unlike Music20.
		Lines lines = {PrepareSound("0.6, 0.3, 0.5, 1.0, 0.6, 0.8"), "MusicAddToPlaylist(79)", "MusicSetPlaylistNext()",
			"CameraEnable()", Path("CINE_PROLOGUE_DISCOVERY")};
		Add(lines, FrameDiscoveryShots(rangers));
		lines.push_back("CinematicBegin(1.0, true)");
		Add(lines, PortraitIn("Left", 2, c));
		Add(lines, Measured(2, 5050, c, {A(7), P(30), A(95), P(30), A(35, 2), P(40)}));
		Add(lines, Measured(2, 5060, c, {P(10), A(66), P(40), A(7), P(50)}));
		Add(lines, PortraitOut());
		lines.push_back(Camera("CINE_FIXED_PROLOGUE_DISCOVERY_ELVES"));
		for (uint32_t unit : Band())
			lines.push_back(Move(unit, "WP_DISCOVERY_DEST", "true, false, true, true"));
		for (uint32_t unit : rangers)
			lines.push_back(Move(unit, "WP_DISCOVERY_DEST", "true, false, true, true"));
		Add(lines, PortraitIn("Left", 5, HeroId));
		Add(lines, {Whole(5, 1180), Camera("CINE_FIXED_ORC_BASE"), Game("1.0"), Path("CAM_PATH_ORC_BASE"), Game("0.5"), Whole(5, 1190), Sys(0.5f), Anim(HeroId, 7), Whole(5, 1200, 0)});
		Add(lines, PortraitOut());
		Add(lines, {Game("1.0"), Camera("CINE_PROLOGUE_DISCOVERY_SKEEV"), Move(c, "WP_CINE_DISCOVERY_SKEEV_DEST"), Game("1.0"), Camera("CINE_FIXED_PROLOGUE_DISCOVERY_ORCS", "2.5"), Game("3.5"), Path("CINE_PROLOGUE_DISCOVERY_ORCS")});
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back(Move(OrcId(n), Numbered("WP_DISCOVERY_ORC_", n + 1).c_str()));
		// The three speech effects are spread over 0.5 s and 0.25 s, one for each orc sent off
		// just before, and the last 1.25 s let the final one play out.
		Add(lines, {Game("1.0"), "SoundPlaySpeechFXEvent(17, 22, true, -1.0)", Game("0.5"), "SoundPlaySpeechFXEvent(16, 22, true, -1.0)", Game("0.25"), "SoundPlaySpeechFXEvent(14, 22, true, -1.0)", Game("1.25"), "CinematicEnd(0.25)"});
		return lines;
	}
	// generators: the cave's two generators still running, stopped first.
	Lines ExpectedDiscovery(uint32_t creature, const std::vector<uint32_t>& rangers, const std::vector<uint32_t>& generators = {}) const
	{
		// The creature is made first, then the generators are stopped and deleted, and then player
		// 3's units are removed. A generator still running after that could bring new spiders into
		// the scene.
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", Make(30, 4, creature, "WP_CINE_DISCOVERY_SKEEV")};
		for (uint32_t g : generators)
			Add(lines, {"UnitGeneratorStop(" + N(g) + ")", "UnitGeneratorDelete(" + N(g) + ")"});
		lines.push_back("DeleteAllUnitsForPlayer(3)");
		Add(lines, ExpectedDiscoveryCinematic(creature, rangers));
		lines.push_back("UnitDelete(" + N(creature) + ")");
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back(SetWaypoint(OrcId(n), Numbered("WP_CINE_DISCOVERY_ORC_", n + 1) + "_DEST", false));
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back(Attack(OrcId(n)));
		Add(lines, {"GameCameraMoveToUnit(1000)", "CinematicFadeInAfterCinematic(1.0)", "AddNewMainObjective(954, false)", "SetObjectiveDescriptionID(954, 955)", Timer(17, "1.1")});
		return lines;
	}

	Lines ExpectedHatchTempleEggs(uint32_t first) const
	{
		// Three eggs are laid but just the first starts gestating now. Timer 13 starts the second
		// after 10 s, timer 14 the third after 20 s. The first tree spider drops at once and timer
		// 1 drops the second after 15 s.
		return {Make(27, 3, first, "WP_POP_GESTATING_SPIDER_1"), "UnitSetSpiderInEggSac(" + N(first) + ")",
			"UnitStartSpiderGestating(" + N(first) + ")", Make(27, 3, first + 1, "WP_POP_GESTATING_SPIDER_2"),
			"UnitSetSpiderInEggSac(" + N(first + 1) + ")", Make(27, 3, first + 2, "WP_POP_GESTATING_SPIDER_3"),
			"UnitSetSpiderInEggSac(" + N(first + 2) + ")", "UnitMakeSpiderDescendFromTree(" + N(TreeSpiderId(0)) + ")",
			Attack(TreeSpiderId(0)), Timer(1, "15.0"), Timer(13, "10.0"), Timer(14, "20.0")};
	}

	Lines ExpectedShowTracks(const std::vector<uint32_t>& rangers) const
	{
		// The hero is framed with 2.0 s and the others with 7.0 s. The rangers' entries may be 0,
		// as in the discovery.
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound("0.6, 0.25, 0.5, 1.0, 0.5, 0.8"),
			"CameraEnable()", Camera("CINE_SKEEV_TRACKS"),
			Frame(HeroId, "WP_RANDOM_SKARL_1_END", "WP_RANDOM_SKARL_1_MIDDLE", "2.0")};
		for (uint32_t n = 0; n < 4; ++n)
			lines.push_back(Frame(ArcherId(n), "WP_RANDOM_SKARL_1_END", "WP_RANDOM_SKARL_1_MIDDLE", "7.0"));
		for (uint32_t unit : rangers)
			lines.push_back(Frame(unit, "WP_RANDOM_SKARL_1_END", "WP_RANDOM_SKARL_1_MIDDLE", "7.0"));
		lines.push_back("CinematicBegin(0.5, true)");
		Add(lines, PortraitIn("Left", 5, HeroId));
		Add(lines, {Whole(5, 1173), Sys(0.5f), Whole(5, 1176, 0), Sys(0.5f)});
		Add(lines, PortraitOut());
		Add(lines, {"CinematicEnd(0.5)", "GameCameraMoveToUnit(1000)", "CinematicFadeInAfterCinematic(1.0)", Timer(17, "1.1")});
		return lines;
	}

	// The third orc's death with the hero alive.
	Lines ExpectedFinishPrologue(const std::vector<uint32_t>& rangers) const
	{
		// The wait comes before the question, so a hero who dies within those 3 s is noticed. When
		// the answer is false the sequence stops after these two calls, and no victory follows.
		Lines lines = {"WaitGameTime(3.0)", "UnitIsUnitAlive(1000) -> true", "CinematicFadeOutBeforeCinematic(1.0)",
			"DeleteAllUnitsForPlayer(3)", SetWaypoint(HeroId, "WP_CINE_DISCOVERY_TAVEREL", false)};
		for (uint32_t n = 0; n < 4; ++n)
			lines.push_back(SetWaypoint(ArcherId(n), Numbered("WP_CINE_DISCOVERY_ELF_ARCHER_", n + 1), false));
		for (uint32_t n = 0; n < 3; ++n)
			lines.push_back(SetWaypoint(rangers[n], Numbered("WP_CINE_DISCOVERY_RANGER_", n + 1), false));
		Add(lines, {PrepareSound("0.6, 0.3, 0.5, 1.0, 0.6, 0.8"), "MusicAddToPlaylist(80)", "MusicSetPlaylistNext()"});
		Add(lines, FrameDiscoveryShots(rangers));
		Add(lines, {"CameraEnable()", Camera("CINE_PROLOGUE_DISCOVERY_END_SHOT"), "CinematicBegin(1.0, true)"});
		Add(lines, PortraitIn("Left", 5, HeroId, "0.5"));
		Add(lines, {Whole(5, 1210, 1000), Sys(0.5f)});
		// The line is started without waiting and 40 percent of it passes before the gesture; for
		// 2000 ms that is 0.8 s, then 1.2 s.
		Add(lines, Measured(5, 1220, HeroId, {P(40), A(66), P(60)}, 1000));
		Add(lines, {Sys(0.5f), "UnitCelebrateVictoryAll(0)"});
		Add(lines, PortraitOut());
		Add(lines, {"CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}

	Lines ExpectedHeroDefeat() const
	{
		// The camera and the sight of the map go to where the hero fell before the defeat sequence
		// starts. The zeros are the position the host reports.
		Lines lines = {"GameCameraScrollToUnit(1000, 0.0)", "UnitGetPosition(1000, &0.0, &0.0)",
			"PlayerRevealLOSAtPosition(0, 0.0, 0.0, 0.0, 30, true)", "AddHintText(1310)"};
		Add(lines, Defeat());
		return lines;
	}

	std::vector<uint32_t> NoRangers() const { return {0, 0, 0}; }
	std::vector<uint32_t> AllRangers() const { return {RangerId(0), RangerId(1), RangerId(2)}; }

	// Expected traces read it at the moment they are built, so a test has to set it before
	// building them and before starting the mission. Changing it halfway would leave the host
	// answering the old length.
	uint32_t lineMs = 2000; // what the host answers for every line
};

TEST_F(VorskHaldenLS03PluginTest, SetupLooksUpEveryNameAndArmsOnlyTheStartTimer)
{
	// StartMission is not used, because it would already have run the opening. A single pending
	// trigger shows that Setup registers nothing but the start timer, and at 0.09 s that timer has
	// not yet fired.
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	ASSERT_EQ(host->Triggers().Pending().size(), 1u);
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(VorskHaldenLS03PluginTest, StartTimerPlaysTheIntroPlacesTheWoodsAndArmsTheMission)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());

	// The resume shows the pursuit objective; the two hints follow 5 s and 30 s after the opening.
	host->Advance(1.1f);
	// The objective is shown by the first resume because the opening left it pending. Once shown
	// it is no longer pending, so a later timer 17 gives just the sound and the music, as
	// EachTimerStep expects.
	Lines resume = {"@Event(0, 17, 0)", "SetCurrentHighlightedObjective(747)", "PopObjectivesScreen()",
		"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music20());
	ExpectExact(Take(), resume);
	// 1.1 s have passed, and 3.9 s more reach the 5 s hint. Another 25 s reach the one at 30 s, so
	// the times are counted from the end of the opening.
	host->Advance(3.9f);
	ExpectExact(Take(), {"@Event(0, 20, 0)", "AddNewUnitHint(14)"});
	host->Advance(25.0f);
	ExpectExact(Take(), {"@Event(0, 6, 0)", "AddNewUnitHint(2)"});
}

TEST_F(VorskHaldenLS03PluginTest, EachRowOfTheEventTable)
{
	enum Prep
	{
		// The preparations do not simply build on one another: HoleOpen starts from the opening
		// and leaves the trap alone. The conditions in the loop below therefore test for it by
		// name.
		Opened,
		Trapped, // the ranger trap sprung
		TwoFreed, // and rangers 1 and 2 freed
		HoleOpen, // the spider hole opened
	};
	struct Case
	{
		const char* name;
		Prep prep;
		int code;
		uint32_t p1, p2;
		Lines calls;
		const char* heroDead = nullptr; // the hero reported dead by this method
	};
	// Event 47 is compared with the cave and 67 with the temple; the table swaps them to show that
	// the right object under the wrong event does nothing.
	const uint32_t cave = Num("SPIDER_CAVE"), temple = Num("PLACE_OF_POWER_ELVEN_TEMPLE");
	Lines thirdFreed = {"UnitSetInvincible(" + N(RangerId(2)) + ", false)", Anim(GuardId, 35)};
	Add(thirdFreed, ExpectedFreeRangers({false, false, false, false, false}));
	// With the hole opened right after the opening, the spider is 1043 and the generators are 1044
	// and 1045. Both are stopped and deleted before the hint timer is armed.
	Lines cavePastHole = {"UnitGeneratorStop(" + N(AfterOpeningId + 1) + ")",
		"UnitGeneratorDelete(" + N(AfterOpeningId + 1) + ")", "UnitGeneratorStop(" + N(AfterOpeningId + 2) + ")",
		"UnitGeneratorDelete(" + N(AfterOpeningId + 2) + ")", Timer(9, "8.0")};
	Lines lostUnit = {"UnitIsUnitAlive(1000) -> true", Whole(5, 1250), Whole(5, 1255)};
	const Case cases[] = {
		{"5 one orc of three", Opened, 5, OrcId(1), 0, {}},
		{"5 the hero", Opened, 5, HeroId, 0, ExpectedHeroDefeat()},
		{"5 another unit", Opened, 5, ArcherId(0), 0, {}},
		{"9 the guard spider", Trapped, 9, GuardId, 0, {Anim(GuardId, 35)}},
		{"9 another unit", Trapped, 9, HatchlingId(0), 0, {}},
		{"24 player 0", Opened, 24, 0, 0, Defeat()},
		{"24 player 3", Opened, 24, 3, 0, {}},
		{"28 another player at the trap", Opened, 28, 1, Num("WP_RANGER_TRAP"), {}},
		{"28 player 0 somewhere unwatched", Opened, 28, 0, Num("WP_CINE_INTRO_SKEEV"), {}},
		{"29 player 0, the hero alive", Opened, 29, 0, 1, lostUnit},
		{"29 player 0, the hero dead", Opened, 29, 0, 1, {"UnitIsUnitAlive(1000) -> false"}, "UnitIsUnitAlive"},
		{"29 another player", Opened, 29, 1, 1, {}},
		{"47 the cave, no generators", Opened, 47, cave, 0, {Timer(9, "8.0")}},
		{"47 the cave, its generators running", HoleOpen, 47, cave, 0, cavePastHole},
		{"47 another object", HoleOpen, 47, temple, 0, {}},
		{"65 ranger 1", Trapped, 65, RangerId(0), 0, {"UnitSetInvincible(" + N(RangerId(0)) + ", false)"}},
		{"65 ranger 3 first", Trapped, 65, RangerId(2), 0, {"UnitSetInvincible(" + N(RangerId(2)) + ", false)", Anim(GuardId, 35)}},
		{"65 ranger 3 last", TwoFreed, 65, RangerId(2), 0, thirdFreed},
		{"65 another unit", Trapped, 65, GuardId, 0, {}},
		{"67 player 0 at the temple", Opened, 67, 0, temple, {Timer(11, "3.0")}},
		{"67 player 0 at another object", Opened, 67, 0, cave, {}},
		{"67 another player at the temple", Opened, 67, 1, temple, {}},
		{"76 player 0", Opened, 76, 0, 13, {"AddNewBattleGearHint(13)"}},
		{"76 another player", Opened, 76, 2, 13, {}},
		{"80 player 0", Opened, 80, 0, 0, {Timer(7, "3.0")}},
		{"80 another player", Opened, 80, 1, 0, {}},
		{"22 is ignored", Opened, 22, 0, 0, {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Each row gets a mission of its own. Otherwise freed rangers, dead orcs or an answer
		// scripted for the hero would carry over into the next row.
		StartMission();
		if (c.prep != Opened && c.prep != HoleOpen)
			SpringTrap();
		if (c.prep == TwoFreed)
		{
			FreeRanger(0);
			FreeRanger(1);
			host->Trace().Clear();
		}
		if (c.prep == HoleOpen)
		{
			// The hole arms a hint at 3 s, so 4 s are let pass before the trace is emptied.
			Near("WP_SPIDER_HOLE");
			host->Advance(4.0f);
			host->Trace().Clear();
		}
		if (c.heroDead)
			host->Respond(c.heroDead, {0});
		// Raw delivery lets rows name players, units and event codes that nothing was registered
		// for, such as code 22. They show that the plug-in itself checks what it is given.
		host->FireRaw(c.code, c.p1, c.p2);
		ExpectExact(TakeCalls(), c.calls);
	}
}

TEST_F(VorskHaldenLS03PluginTest, EachRowOfTheNearWaypointTable)
{
	struct Case
	{
		const char* waypoint;
		Lines calls;
	};
	const uint32_t next = AfterOpeningId;
	Lines gestating;
	// Fired before the trap, the five handles still hold 0, and the calls are made with that
	// value. After the trap the same trigger uses the ids of eggs 1 to 5, which the end of the
	// test checks.
	for (uint32_t n = 0; n < 5; ++n)
		gestating.push_back("UnitStartSpiderGestating(0)"); // before the trap: no egg spiders yet
	const Case cases[] = {
		{"WP_RANGER_TRAP", ExpectedSpringTrap()},
		{"WP_PURSUIT_2", ExpectedSecondPursuit(next, next + 1)},
		{"WP_SPIDER_HOLE", ExpectedOpenSpiderHole(next)},
		{"WP_END_PROLOGUE", ExpectedDiscovery(next, NoRangers())},
		{"WP_PLACE_OF_POWER_1", ExpectedHatchTempleEggs(next)},
		{"WP_RANDOM_SKARL_1_END", ExpectedShowTracks(NoRangers())},
		{"WP_SPIDER_TRAP_GESTATING_SPIDER_TRIGGER", gestating},
		{"WP_SPIDER_AMBUSH_TRIGGER",
			{"UnitMakeSpiderDescendFromTree(" + N(Ambush5B) + ")", Attack(Ambush5B),
				"UnitMakeSpiderDescendFromTree(" + N(Ambush7A) + ")", Attack(Ambush7A), Timer(15, "8.0"), Timer(16, "15.0")}},
		{"WP_TAVEREL_1090", {Spoken(5, 1090, false, 2000)}},
	};
	for (const Case& c : cases)
	{
		// Expected ids count from 1043 in each row, which needs a fresh mission per row. Player 3
		// also gets a fresh one, so that silence there cannot come from the trigger having been
		// used already.
		SCOPED_TRACE(c.waypoint);
		StartMission();
		Near(c.waypoint);
		ExpectExact(TakeCalls(), c.calls);
		// Another player there does nothing.
		StartMission();
		Near(c.waypoint, 3);
		ExpectExact(TakeCalls(), {});
	}

	// After the trap, the gestating trigger wakes the five eggs of the spider player.
	StartMission();
	SpringTrap();
	Near("WP_SPIDER_TRAP_GESTATING_SPIDER_TRIGGER");
	Lines eggs;
	for (uint32_t n = 0; n < 5; ++n)
		eggs.push_back("UnitStartSpiderGestating(" + N(EggId(n)) + ")");
	ExpectExact(TakeCalls(), eggs);
}

TEST_F(VorskHaldenLS03PluginTest, EachTimerStep)
{
	struct Case
	{
		uint32_t timer;
		Lines calls;
	};
	// Run after the temple eggs (ids from AfterOpeningId), so its two eggs are known.
	const uint32_t egg2 = AfterOpeningId + 1, egg3 = AfterOpeningId + 2, next = AfterOpeningId + 3;
	auto drop = [](uint32_t spider)
	{ return Lines{"UnitMakeSpiderDescendFromTree(" + N(spider) + ")", Attack(spider)}; };
	// Timers 3 and 4 share the step. No pursuit has run in these rows, so there is no hollow-tree
	// spider yet and both expect one to be made.
	const Lines hollow = {Make(27, 3, next, "WP_PROLOGUE_HOLLOW_TREE"),
		Move(next, "WP_PROLOGUE_HOLLOW_TREE_DESTINATION", "true, false, false, false")};
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music20());
	const Case cases[] = {
		{1, drop(TreeSpiderId(1))},
		{2, {}},
		{3, hollow},
		{4, hollow},
		{5, {Spoken(5, 1150, false, 2000)}},
		{6, {"AddNewUnitHint(2)"}},
		{7, {"AddHintText(882)"}},
		{8, {"AddHintText(883)"}},
		{9, {"AddHintText(884)"}},
		{10, {"AddHintText(962)"}},
		{11, {Spoken(5, 1260, false, 2000)}},
		{12, {"AddNewUnitHint(47)"}},
		{13, {"UnitStartSpiderGestating(" + N(egg2) + ")"}},
		{14, {"UnitStartSpiderGestating(" + N(egg3) + ")"}},
		{15, drop(Ambush7B)},
		{16, drop(Ambush5A)},
		{17, resume},
		{18, {}},
		{19, Music20()},
		{20, {"AddNewUnitHint(14)"}},
		{21, {}},
		{0xFFFFFFFFu, {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.timer);
		StartMission();
		Near("WP_PLACE_OF_POWER_1");
		// The temple's last timer is due at 20 s. Waiting 21 s lets its own timers finish, so each
		// step seen below comes from the timer fired by hand.
		host->Advance(21.0f);
		host->Trace().Clear();
		host->FireRaw(0, c.timer, 0);
		ExpectExact(TakeCalls(), c.calls);
	}
	// Only game timers drive the mission.
	StartMission();
	// The second parameter 20 is a timer number that gives a hint under event 0. Under event 1 it
	// must do nothing, which shows that the event code is checked as well as the number.
	host->FireRaw(1, 20, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(VorskHaldenLS03PluginTest, MeasuredWaitsFollowEachLinesOwnSteps)
{
	// Each cinematic with the host's lines 3000 ms and 300 ms long: every wait is its step's part
	// of the line, and a rest of a line shorter than half a second waits nothing.
	for (uint32_t length : {3000u, 300u})
	{
		// Two lengths tell a computed wait from a fixed one: 36 percent is 1.08 s of 3000 ms and
		// 0.108 s of 300 ms, while a plain half second stays the same. The short length also
		// brings Rest down to 0.0.
		SCOPED_TRACE(length);
		lineMs = length;
		StartHost();
		// The opening's trace is wanted here, and StartMission would throw it away. The host is
		// therefore set up by hand and given the line length before Setup.
		host->Respond("DialoguePlayLine", {double(length)});
		host->Setup();
		host->Trace().Clear();
		host->Advance(0.1f);
		// TakeCalls leaves out the event header, so the first entry of the expected opening is
		// skipped as well.
		const Lines opening = ExpectedOpening();
		ExpectExact(TakeCalls(), Lines(opening.begin() + 1, opening.end()));

		StartMission();
		Near("WP_RANGER_TRAP");
		ExpectExact(TakeCalls(), ExpectedSpringTrap());
		host->Advance(8.0f);
		for (uint32_t n = 0; n < 2; ++n)
			FreeRanger(n);
		host->Trace().Clear();
		FreeRanger(2);
		Lines rescue = {"UnitSetInvincible(" + N(RangerId(2)) + ", false)", Anim(GuardId, 35)};
		Add(rescue, ExpectedFreeRangers({false, false, false, false, false}));
		ExpectExact(TakeCalls(), rescue);

		StartMission();
		Near("WP_PURSUIT_2");
		ExpectExact(TakeCalls(), ExpectedSecondPursuit(AfterOpeningId, AfterOpeningId + 1));
		StartMission();
		Near("WP_RANDOM_SKARL_1_END");
		ExpectExact(TakeCalls(), ExpectedShowTracks(NoRangers()));
		StartMission();
		Near("WP_END_PROLOGUE");
		ExpectExact(TakeCalls(), ExpectedDiscovery(AfterOpeningId, NoRangers()));
		// Lets the discovery's resume at 1.1 s pass, so that the closing scene's trace holds
		// nothing else.
		host->Advance(2.0f);
		host->Trace().Clear();
		for (uint32_t n = 0; n < 3; ++n)
			host->FireRaw(5, OrcId(n), 0);
		ExpectExact(TakeCalls(), ExpectedFinishPrologue(NoRangers()));

		// Lines measured and not used have no waits.
		StartMission();
		Near("WP_TAVEREL_1090");
		host->FireRaw(0, 5, 0);
		host->FireRaw(0, 11, 0);
		ExpectExact(TakeCalls(), {Spoken(5, 1090, false, 2000), Spoken(5, 1150, false, 2000), Spoken(5, 1260, false, 2000)});
	}
}

TEST_F(VorskHaldenLS03PluginTest, TheAmbushDropsTwoAtOnceOneAt8sAndOneAt15sAndLeavesTwoInTheTrees)
{
	StartMission();
	Near("WP_SPIDER_AMBUSH_TRIGGER");
	ExpectExact(TakeCalls(), {"UnitMakeSpiderDescendFromTree(" + N(Ambush5B) + ")", Attack(Ambush5B), "UnitMakeSpiderDescendFromTree(" + N(Ambush7A) + ")", Attack(Ambush7A), Timer(15, "8.0"), Timer(16, "15.0")});
	// The steps add up to 7.9, 8.0, 14.9 and 15.0 s. Looking just before and exactly at each due
	// time pins the timer down from both sides.
	host->Advance(7.9f);
	ExpectExact(TakeCalls(), {});
	host->Advance(0.1f);
	ExpectExact(TakeCalls(), {"UnitMakeSpiderDescendFromTree(" + N(Ambush7B) + ")", Attack(Ambush7B)});
	host->Advance(6.9f);
	ExpectExact(TakeCalls(), {});
	host->Advance(0.1f);
	ExpectExact(TakeCalls(), {"UnitMakeSpiderDescendFromTree(" + N(Ambush5A) + ")", Attack(Ambush5A)});
	// Ten more minutes pass and whatever is traced is searched for the ids of 5C and 7C. The list
	// itself may hold other calls, so just these two ids are forbidden.
	host->Advance(600.0f);
	for (const std::string& call : TakeCalls())
	{
		EXPECT_EQ(call.find(N(Ambush5C)), std::string::npos) << call;
		EXPECT_EQ(call.find(N(Ambush7C)), std::string::npos) << call;
	}
}

TEST_F(VorskHaldenLS03PluginTest, RangersFreedInAnyOrderRunTheRescueOnceAtTheThird)
{
	// next_permutation visits all orders only when it starts from the sorted one, so the array
	// begins as 0, 1, 2 and the loop body runs six times.
	std::array<uint32_t, 3> order = {0, 1, 2};
	do
	{
		SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
		StartMission();
		SpringTrap();
		for (size_t i = 0; i < 3; ++i)
		{
			const uint32_t n = order[i];
			// FireArmed succeeds only for an event that is registered, so this also shows that the
			// trap registered each of the three rangers.
			ASSERT_TRUE(host->FireArmed(65, RangerId(n)));
			Lines expected = {"UnitSetInvincible(" + N(RangerId(n)) + ", false)"};
			if (n == 2) // only ranger 3 stirs the guard
				expected.push_back(Anim(GuardId, 35));
			// The rescue belongs to the third report, whichever ranger it names. When ranger 3
			// comes last, the guard is stirred first and the rescue follows in the same event.
			if (i == 2)
				Add(expected, ExpectedFreeRangers({false, false, false, false, false}));
			ExpectExact(TakeCalls(), expected);
		}
		// The saved block shows both halves of what is remembered: a flag that the ranger was
		// freed, and its unit id. Later scenes need the ids to frame and move the rangers.
		const Decoded state = SavedNow(SavedFields);
		for (uint32_t n = 0; n < 3; ++n)
		{
			EXPECT_EQ(state.at("RangerFreed" + std::to_string(n + 1)), std::vector<uint32_t>{1});
			EXPECT_EQ(state.at("FreedRanger" + std::to_string(n + 1)), std::vector<uint32_t>{RangerId(n)});
		}
		// A repeated report changes nothing more.
		host->FireRaw(65, RangerId(order[0]), 0);
		// Only the fade that opens a cinematic is counted. Small calls for the ranger itself may
		// come again, but the rescue must not.
		const Lines again = TakeCalls();
		EXPECT_EQ(std::count(again.begin(), again.end(), "CinematicFadeOutBeforeCinematic(1.0)"), 0);
	} while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(VorskHaldenLS03PluginTest, EggsStillInTheirSacsDieAndHatchedOnesJoinTheAttack)
{
	// Eggs 1 and 3 have hatched and 2, 4 and 5 have not, a mixture in which the two passes over
	// the eggs act on different ones.
	const std::vector<bool> inSac = {false, true, false, true, true};
	StartMission();
	SpringTrap();
	FreeRanger(0);
	FreeRanger(1);
	host->Trace().Clear();
	// The answer depends on which egg is asked about, so it is computed from the id: 1044 - 1043 =
	// 1 gives the second entry. The vector is captured by reference and must live until the rescue
	// has run. Just eggs 1 to 5 are asked about, which keeps the index within its five entries.
	host->RespondWith("UnitIsUnitInEggSac", [&inSac](ScriptCall& call)
		{ call.SetResult(inSac[call.UnsignedArgument(0) - EggId(0)] ? 1 : 0); });
	FreeRanger(2);
	Lines expected = {"UnitSetInvincible(" + N(RangerId(2)) + ", false)", Anim(GuardId, 35)};
	Add(expected, ExpectedFreeRangers(inSac));
	ExpectExact(TakeCalls(), expected);
}

TEST_F(VorskHaldenLS03PluginTest, TheRescueSpeakerIsTheFirstFreedRangerAlive)
{
	for (const std::vector<bool>& alive : {std::vector<bool>{false, true, true}, {false, false, true}, {false, false, false}})
	{
		SCOPED_TRACE(testing::Message() << alive[0] << alive[1] << alive[2]);
		StartMission();
		SpringTrap();
		FreeRanger(0);
		FreeRanger(1);
		host->Trace().Clear();
		// One answer is queued per ranger, in the order of asking. With {false, true, true} the
		// third stays unused, since the questions stop at ranger 2. The last combination has no
		// one alive and expects None as the speaker.
		for (bool a : alive)
			host->RespondOnce("UnitIsUnitAlive", {a ? 1.0 : 0.0});
		FreeRanger(2);
		Lines expected = {"UnitSetInvincible(" + N(RangerId(2)) + ", false)", Anim(GuardId, 35)};
		Add(expected, ExpectedFreeRangers({false, false, false, false, false}, alive));
		ExpectExact(TakeCalls(), expected);
	}
}

TEST_F(VorskHaldenLS03PluginTest, TheHollowTreeSpiderIsMadeAfterThePursuitOnlyWhenTheCinematicGotNone)
{
	StartMission();
	// The first answer gives the creature its usual 1043 and the second tells the script that no
	// spider was made. The queue is then empty, and the third creation gets the host's own next
	// id, 1045.
	host->RespondQueue("UnitCreate", {{double(AfterOpeningId)}, {double(None)}});
	Near("WP_PURSUIT_2");
	ExpectExact(TakeCalls(), ExpectedSecondPursuit(AfterOpeningId, None));
	// The handle must hold the spider made afterwards, not the None from the cinematic.
	EXPECT_EQ(SavedNow(SavedFields).at("HollowTreeSpider"), std::vector<uint32_t>{AfterOpeningId + 2});
}

TEST_F(VorskHaldenLS03PluginTest, TheFatePointTriggerIsArmedOnlyForAKnownCost)
{
	for (const double cost : {double(None), 7.0})
	{
		SCOPED_TRACE(cost);
		// The cost is asked during the opening, so the answer has to be in place before the host
		// is advanced. StartMission would play the opening with the default answer.
		StartHost();
		host->Respond("UnitBattleGearGetPowerPurchaseCost", {cost});
		host->Setup();
		host->Advance(0.1f);
		const Lines calls = TakeCalls();
		// None is written as an unsigned number in the trace, and the double holds it exactly, so
		// converting it back gives the same text. The entry after it shows the choice: the
		// registration with the cost as threshold, or straight on to the first battle gear
		// question.
		const auto at = std::find(calls.begin(), calls.end(), "UnitBattleGearGetPowerPurchaseCost(0) -> " + N(uint32_t(cost)));
		ASSERT_NE(at, calls.end());
		if (cost == 7.0)
			EXPECT_EQ(*(at + 1), "RegisterTotalFatePoints(0, 7, 4)");
		else
			EXPECT_EQ(*(at + 1), "PlayerHasPlayerPurchasedBattleGear(0, 5) -> false");
		EXPECT_EQ(host->Triggers().Count(80), cost == 7.0 ? 1u : 0u);
	}
}

TEST_F(VorskHaldenLS03PluginTest, TheThirdOrcDeadWinsAfter3sOnlyWithTheHeroAlive)
{
	std::array<uint32_t, 3> order = {0, 1, 2};
	do
	{
		SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
		StartMission();
		for (size_t i = 0; i < 2; ++i)
		{
			// The first two deaths are remembered without a single call, in each of the six
			// orders. The third then runs the closing scene, whichever orc it is.
			ASSERT_TRUE(host->FireArmed(5, OrcId(order[i])));
			ExpectExact(TakeCalls(), {});
		}
		ASSERT_TRUE(host->FireArmed(5, OrcId(order[2])));
		ExpectExact(TakeCalls(), ExpectedFinishPrologue(NoRangers()));
		// A repeated report does not play the ending again.
		host->FireRaw(5, OrcId(order[0]), 0);
		ExpectExact(TakeCalls(), {});
	} while (std::next_permutation(order.begin(), order.end()));

	// With the rescued rangers at the hero's side.
	StartMission();
	SpringTrap();
	for (uint32_t n = 0; n < 3; ++n)
		FreeRanger(n);
	// The rescue arms timers at 1.1 s and 7 s, so 10 s are let pass before the orcs die. The
	// closing scene must now name the three rangers' ids where the earlier runs had 0.
	host->Advance(10.0f);
	host->Trace().Clear();
	for (uint32_t n = 0; n < 3; ++n)
		host->FireRaw(5, OrcId(n), 0);
	ExpectExact(TakeCalls(), ExpectedFinishPrologue(AllRangers()));

	// The hero dead during the 3 s: nothing follows.
	StartMission();
	host->FireRaw(5, OrcId(0), 0);
	host->FireRaw(5, OrcId(1), 0);
	// The answer changes after two orcs are dead, so the third death finds the hero gone when the
	// 3 s are over. The script asks once and makes no further call.
	host->Respond("UnitIsUnitAlive", {0});
	host->Trace().Clear();
	host->FireRaw(5, OrcId(2), 0);
	ExpectExact(TakeCalls(), {"WaitGameTime(3.0)", "UnitIsUnitAlive(1000) -> false"});
}

TEST_F(VorskHaldenLS03PluginTest, DefeatComesWithTheHerosDeathOrWithEverythingLost)
{
	StartMission();
	// Both defeats are fired as armed events, which also checks that the opening registered the
	// hero's death and the loss of everything.
	ASSERT_TRUE(host->FireArmed(5, HeroId));
	ExpectExact(TakeCalls(), ExpectedHeroDefeat());
	StartMission();
	ASSERT_TRUE(host->FireArmed(24, 0));
	ExpectExact(TakeCalls(), Defeat());
}

TEST_F(VorskHaldenLS03PluginTest, TheDiscoveryStopsTheCaveAndALaterCaveDestructionStillHints)
{
	StartMission();
	Near("WP_SPIDER_HOLE");
	host->Advance(4.0f);
	host->Trace().Clear();
	// The hole's spider took 1043, so the generators are 1044 and 1045 and the discovery's
	// creature is 1046.
	const uint32_t g1 = AfterOpeningId + 1, g2 = AfterOpeningId + 2;
	Near("WP_END_PROLOGUE");
	ExpectExact(TakeCalls(), ExpectedDiscovery(AfterOpeningId + 3, NoRangers(), {g1, g2}));
	// After the discovery the two generator handles hold None. That is what keeps the cave's later
	// destruction from stopping generators that are already gone: just the 8 s hint timer is
	// expected.
	const Decoded state = SavedNow(SavedFields);
	EXPECT_EQ(state.at("SpiderGenerator1"), std::vector<uint32_t>{None});
	EXPECT_EQ(state.at("SpiderGenerator2"), std::vector<uint32_t>{None});
	host->Advance(2.0f);
	host->Trace().Clear();

	ASSERT_TRUE(host->FireArmed(47, Num("SPIDER_CAVE")));
	ExpectExact(TakeCalls(), {Timer(9, "8.0")});
	host->Advance(7.9f);
	ExpectExact(TakeCalls(), {});
	host->Advance(0.1f);
	ExpectExact(TakeCalls(), {"AddHintText(884)"});
}

TEST_F(VorskHaldenLS03PluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	// The -1 is the status that Setup stored. Skip asks for it and makes no further call here,
	// since no cinematic is being played.
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Into play: the trap sprung and rangers 1 and 3 freed, the spider hole open, the temple's eggs
// laid, orc 2 dead, the ambush sprung; every timer let pass.
void DriveIntoPlay(ScriptHost& host)
{
	// A free function has no fixture helpers, so it looks up the ids through the host's world. The
	// trap has to come first, because the ranger ids used below are counted from its units.
	host.FireRaw(28, 0, host.World().IdOf("WP_RANGER_TRAP"));
	host.Advance(8.0f);
	// Ranger 2 stays in the web, so the rescue does not run and the next created unit is still
	// 1060. With orcs 1 and 3 also alive, both the rescue and the ending can still happen after
	// this state.
	host.FireRaw(65, RangerId(0), 0);
	host.FireRaw(65, RangerId(2), 0);
	// The hole takes 1060 to 1062 and the temple 1063 to 1065. SavedBlockDecodesToTheDrivenState
	// counts on this order.
	host.FireRaw(28, 0, host.World().IdOf("WP_SPIDER_HOLE"));
	host.FireRaw(28, 0, host.World().IdOf("WP_PLACE_OF_POWER_1"));
	host.FireRaw(5, OrcId(1), 0);
	host.FireRaw(28, 0, host.World().IdOf("WP_SPIDER_AMBUSH_TRIGGER"));
	// The longest timers started here are the temple's at 20 s and the ambush's at 15 s, so 25 s
	// let them all pass.
	host.Advance(25.0f);
	host.Trace().Clear();
}

TEST_F(VorskHaldenLS03PluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// 39 words before the reserved ones, 26 reserved words, six single bytes and 13 more words:
	// 156 + 104 + 6 + 52 = 318. The fields are packed without gaps, since the words after the six
	// bytes start at byte 266.
	ASSERT_EQ(saved.block.size(), 318u);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	// The hole's spider is 1060 and its generators follow as 1061 and 1062. The temple's first egg
	// is 1063; just the second and third, 1064 and 1065, have fields in the block.
	const uint32_t hole = AfterTrapId, templeEgg = AfterTrapId + 3;
	// WebbedRanger holds all three rangers from the moment the trap is sprung, while FreedRanger
	// is filled as they are freed, so FreedRanger2 is still 0. HollowTreeSpider is None, not 0,
	// because no pursuit has run.
	Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"SoundLevel1", {one}},
		{"SoundLevel2", {one}},
		{"SoundLevel3", {one}},
		{"SoundLevel4", {one}},
		{"Hero", {HeroId}},
		{"IntroSpider1", {IntroSpiderId}},
		{"IntroSpider2", {IntroSpiderId + 1}},
		{"FreedRanger1", {RangerId(0)}},
		{"FreedRanger2", {0}},
		{"FreedRanger3", {RangerId(2)}},
		{"HollowTreeSpider", {None}},
		{"AmbushSpider5A", {Ambush5A}},
		{"AmbushSpider5B", {Ambush5B}},
		{"AmbushSpider5C", {Ambush5C}},
		{"AmbushSpider7A", {Ambush7A}},
		{"AmbushSpider7B", {Ambush7B}},
		{"AmbushSpider7C", {Ambush7C}},
		{"SpiderCave", {Num("SPIDER_CAVE")}},
		{"ReservedWords", std::vector<uint32_t>(26, 0)},
		{"DiscoveryOrcDead1", {0}},
		{"DiscoveryOrcDead2", {1}},
		{"DiscoveryOrcDead3", {0}},
		{"RangerFreed1", {1}},
		{"RangerFreed2", {0}},
		{"RangerFreed3", {1}},
		{"SpiderGenerator1", {hole + 1}},
		{"SpiderGenerator2", {hole + 2}},
		{"TempleEgg2", {templeEgg + 1}},
		{"TempleEgg3", {templeEgg + 2}},
		{"PlaceOfPower", {Num("PLACE_OF_POWER_ELVEN_TEMPLE")}},
		{"PendingObjective", {None}},
		{"GuardSpider", {GuardId}},
	};
	for (uint32_t n = 0; n < 4; ++n)
		expected["Archer" + std::to_string(n + 1)] = {ArcherId(n)};
	for (uint32_t n = 0; n < 3; ++n)
	{
		expected["WebbedRanger" + std::to_string(n + 1)] = {RangerId(n)};
		expected["TreeSpider" + std::to_string(n + 1)] = {TreeSpiderId(n)};
		expected["DiscoveryOrc" + std::to_string(n + 1)] = {OrcId(n)};
	}
	for (uint32_t n = 0; n < 7; ++n)
		expected["EggSpider" + std::to_string(n + 1)] = {EggId(n)};
	for (uint32_t n = 0; n < 6; ++n)
		expected["Hatchling" + std::to_string(n + 1)] = {HatchlingId(n)};
	// With the loops' entries the map must have 59 names, as many as the table has fields. A field
	// added to the table but not expected here is caught by this count, as the comparison below
	// walks the expected names.
	ASSERT_EQ(expected.size(), std::size(SavedFields));
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(VorskHaldenLS03PluginTest, SaveFreshLoadSaveIsByteIdenticalAfterTwoRangersAndTheRescueFollows)
{
	StartMission();
	SpringTrap();
	FreeRanger(0);
	FreeRanger(1);
	host->Trace().Clear();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	// The waypoints are looked up again on load because the block has no fields for them. The cave
	// and the temple do have fields and are not looked up. Units, alliances and triggers are not
	// set up again either.
	Lines load = {"@Load"};
	Add(load, WaypointLookUps(WaypointNames));
	Add(load, Actors());
	Add(load, Declaration());
	// Music is not restarted within Load but by timer 19 a moment later, so it shows up in the
	// trace as an event of its own.
	load.push_back(Timer(19, "0.1"));
	Lines restore = {"@Event(0, 19, 0)"};
	Add(restore, Music20());
	ExpectRestoredAlike(saved, load, restore);

	// The two freed rangers are remembered: the third runs the rescue.
	ASSERT_TRUE(host->FireArmed(65, RangerId(2)));
	Lines expected = {"UnitSetInvincible(" + N(RangerId(2)) + ", false)", Anim(GuardId, 35)};
	Add(expected, ExpectedFreeRangers({false, false, false, false, false}));
	ExpectExact(TakeCalls(), expected);
}

TEST_F(VorskHaldenLS03PluginTest, TheReservedWordsComeBackUnchanged)
{
	StartMission();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// The end of the field before the reserved words is where they start, byte 156.
	const size_t at = SavedFieldEnds(SavedFields)[ReservedField - 1];
	std::vector<uint8_t> block = saved.block;
	// Each of the 26 words gets a different value, so a word that is lost, moved or swapped shows
	// up. Equal values would hide an exchange of two of them.
	for (uint32_t i = 0; i < 26; ++i)
		block = PatchBlock(block, at + 4 * i, BlockWord(0xA5000000u + i));
	ASSERT_TRUE(host->RestoreGame(saved, block));
	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	// The whole block is compared, so the other fields must come through unchanged as well.
	EXPECT_EQ(again, block);
}

TEST_F(VorskHaldenLS03PluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	// What a freshly loaded plug-in holds before Setup: zeros everywhere.
	std::vector<uint8_t> fresh;
	// A new host that has not run Setup gives the values that fields behind a cut must keep. The
	// driven state in saved differs from it in many fields, which makes a field wrongly taken or
	// wrongly left visible.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	// The second number of a pair is above 0 just where the field named by the first is four bytes
	// wide, and stays below that width. The pairs reach both ends of the table, the reserved
	// words, the single-byte flags and the last field, index 58.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {1, 0}, {1, 2}, {3, 3}, {5, 0}, {7, 1}, {13, 2}, {18, 0}, {22, 3}, {30, 0}, {36, 0}, {39, 0}, {40, 0},
			{42, 0}, {45, 0}, {46, 3}, {48, 0}, {51, 2}, {55, 0}, {58, 0}, {58, 3}});
}

TEST_F(VorskHaldenLS03PluginTest, HostileEventsInPlayRunClean)
{
	StartMission();
	DriveIntoPlay(*host);
	// Small event parameters and timer numbers are mixed with values around the sign bit and the
	// top of the range. Ranger 2 and orcs 1 and 3 are the ones DriveIntoPlay left over, so the
	// rescue and the ending can be reached from here.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 9, 17, 19, 20, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, None, HeroId,
		GuardId, RangerId(1), OrcId(0), OrcId(2), EggId(0)};
	for (const char* name : {"SPIDER_CAVE", "PLACE_OF_POWER_ELVEN_TEMPLE", "WP_RANGER_TRAP", "WP_END_PROLOGUE",
			 "WP_SPIDER_AMBUSH_TRIGGER", "WP_LS03_DISCOVERY_PORT"})
		numbers.push_back(Num(name));
	// Eggs are reported as still in their sacs, so a rescue started here takes the path that sets
	// their health to 0 and not the host's default one.
	host->Respond("UnitIsUnitInEggSac", {1});
	FireEveryEvent(numbers);
}

} // namespace
