// Dark-side mission 1 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
#include "L_Startup.h"
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;
// The id that stands for no object. The traces print it as -1, so a refused group reads
// "ScriptGroupCreateGroup(&-1)".
constexpr uint32_t None = 0xFFFFFFFFu;

// Created ids count from 1000: the swordsmen's war party is the first thing the opening makes.
constexpr uint32_t PartyId = 1000;
// The next id the host hands out once StartMission has run. The opening has used 1000 for the
// party, so an expected trace that starts from a fresh mission counts on from here.
constexpr uint32_t FirstCreatedInPlay = 1001;

// The order is part of the expectation. LookUpWaypoints turns this list into the look-ups that
// stand in both the Setup trace and the Load trace, and both are compared exactly, so a name moved
// here fails both.
const char* const Waypoints[] = {"WP_INTRO_VORGATH_DEST", "WP_GOBLIN_SLAVE_1", "WP_GOBLIN_SLAVE_2",
	"WP_SLAVEMASTER_1", "WP_AMBUSH_PARTY_1", "WP_AMBUSH_PARTY_1_GS_3", "WP_AMBUSH_2_TRIGGER", "WP_AMBUSH_PARTY_2",
	"WP_AMBUSH_PARTY_2_GS_1", "WP_AMBUSH_PARTY_2_GS_2", "WP_AMBUSH_PARTY_2_GS_3", "WP_AMBUSH_PARTY_2_GS_4",
	"WP_AMBUSH_PARTY_2_GS_5", "WP_AMBUSH_PARTY_2_GS_6", "WP_AMBUSH_PARTY_3A", "WP_AMBUSH_PARTY_3B",
	"WP_AMBUSH_PARTY_3_GS_3", "WP_AMBUSH_PARTY_3_GS_4", "WP_AMBUSH_PARTY_4", "WP_AMBUSH_PARTY_4_GS_2_DEST",
	"WP_AMBUSH_PARTY_4_AMBUSH", "WP_AMBUSH_PARTY_4_GS_2", "WP_AMBUSH_PARTY_4_GS_4", "WP_AMBUSH_PARTY_5",
	"WP_AMBUSH_PARTY_5_GS_2", "WP_AMBUSH_PARTY_6", "WP_AMBUSH_PARTY_6_GS_2", "WP_ARVENOR_CHECKPOINT",
	"WP_ARVENOR_CHECKPOINT_GS_1", "WP_ARVENOR_CHECKPOINT_GS_2", "WP_ARVENOR_CHECKPOINT_GS_3",
	"WP_ARVENOR_CHECKPOINT_GS_4", "WP_ARVENOR_CHECKPOINT_GS_5", "WP_ARVENOR_CHECKPOINT_GS_6",
	"WP_ARVENOR_CHECKPOINT_GS_7", "WP_SLASHER_ENDING", "WP_SLASHER_DEST", "WP_END_MISSION"};
// Looked up in Setup only, in this order. Load does not ask for them again, because the ids of
// these ten come back from the saved block.
const char* const SetupObjects[] = {"Ore Resource 0", "Food Well 0", "ARVENOR_TOWER_1", "Vorgath 0", "Slave Master 0",
	"Goblin Slave 0", "Goblin Slave 1", "SLASHER_0", "SLASHER_1", "SLASHER_2"};
// The nine units the opening looks up, sets looping before the cinematic and gives one more
// animation after it. Each of the three passes runs in this order. Goblin Slaves 2 to 4 appear
// neither in SetupObjects nor in the saved block.
const char* const CampNames[] = {"SLASHER_0", "SLASHER_1", "SLASHER_2", "Slave Master 0", "Goblin Slave 0",
	"Goblin Slave 1", "Goblin Slave 2", "Goblin Slave 3", "Goblin Slave 4"};

// The saved block's fields in order, with their element count and width: the mission's state
// table transcribed on its own, to decode what the plug-in writes. The count words stand as
// entries of their own; the second GoblinSlave1Id word belongs to the same field as the first,
// which the shared field record has no column for.
struct SavedEntry
{
	const char* name;
	// Elements in the entry: 3 for SlasherIds, 1 for a plain field.
	int count;
	// Bytes per element: 4 for ids, counts and floats, 1 for flags.
	int width;
	// Set when this entry is a second copy of an earlier field. The truncation test then judges it
	// by whether the earlier entry was read, since both words land in one variable.
	const char* sameFieldAs = nullptr;
};
// The fields lie one after another without padding. AmbushTwoArmed is the single byte at offset
// 108, so AmbushThreeGroup starts at the odd offset 109. A field added to the plug-in's block
// needs a row at the same place here, and SavedBlockSize must grow with it.
const SavedEntry SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"PendingObjective", 1, 4},
	{"OreResourceId", 1, 4},
	{"FoodWellId", 1, 4},
	{"TowerId", 1, 4},
	{"CaptainId", 1, 4},
	{"SlaveMasterId", 1, 4},
	{"GoblinSlave0Id", 1, 4},
	{"GoblinSlave1Id", 1, 4},
	{"GoblinSlave1Id again", 1, 4, "GoblinSlave1Id"},
	{"SlasherCount", 1, 4},
	{"SlasherIds", 3, 4},
	{"HallId", 1, 4},
	{"SwordsmenPartyId", 1, 4},
	{"AmbushTwoCount", 1, 4},
	{"AmbushTwoUnits", 6, 4},
	{"AmbushTwoArmed", 1, 1},
	{"AmbushThreeGroup", 1, 4},
	{"DecoyGroup", 1, 4},
	{"AmbushFourGroup", 1, 4},
	{"DecoysFled", 1, 1},
	{"HallStarted", 1, 1},
	{"HallBuilt", 1, 1},
	{"Type2Built", 1, 1},
	{"Type4Built", 1, 1},
	{"Type1Built", 1, 1},
	{"Type3Built", 1, 1},
	{"ArmyArrived", 1, 1},
	{"Victory", 1, 1},
};
// Thirty four-byte words make 120 bytes and ten one-byte flags make 10. It is written out instead
// of summed from the table, so that a wrong row and a changed block do not cancel out.
constexpr size_t SavedBlockSize = 130;
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// Finds an entry's place by its exact name. The callers use the result as an index straight away,
// so the name has to stand in SavedFields. "GoblinSlave1Id" gives 9, the first of its two words,
// because the second has a name of its own.
size_t FieldIndex(const char* name)
{
	for (size_t i = 0; i < std::size(SavedFields); ++i)
		if (std::string(SavedFields[i].name) == name)
			return i;
	// An unknown name gives the table's length, 30, which is one past the last entry.
	return std::size(SavedFields);
}

// A block written by hand, little-endian.
struct BlockBytes
{
	std::vector<uint8_t> bytes;
	// Appends the low byte first whatever the machine's own byte order: 0x222 becomes 22 02 00 00.
	// It returns the block so that a row of fields can be chained in one statement.
	BlockBytes& U32(uint32_t value)
	{
		for (int i = 0; i < 4; ++i)
			bytes.push_back(uint8_t(value >> (8 * i)));
		return *this;
	}
	// For the flags, which take one byte each in the block. Writing one with U32 would shift every
	// field behind it by three bytes.
	BlockBytes& Byte(uint8_t value)
	{
		bytes.push_back(value);
		return *this;
	}
};

std::string N(int value)
{
	return std::to_string(value);
}

// What the host answers for the standing check's questions, by the type each question names.
struct Economy
{
	// Units of type 40 that player 0 has alive. Zero also closes the two reserves below to the
	// check.
	uint32_t alive = 0;
	// The id of a standing hall (building type 12), or None, and the number under construction.
	// The check treats a hall being built like one that stands.
	uint32_t hall = None, hallsRising = 0;
	// The same for the farm, building type 3. A farm being built spares the check from counting
	// one as missing, but does not open the food well.
	uint32_t farm = None, farmsRising = 0;
	// A type that is not listed answers 0.
	std::map<uint32_t, uint32_t> training; // unit type -> units in training
	// What player 0 holds in the treasury.
	uint32_t ore = 0, food = 0;
	// What is still in the ore deposit and the food well, which the check asks for by object and
	// not by player.
	uint32_t reserveOre = 0, reserveFood = 0;
	uint32_t unitFood = 100, unitOre = 50; // every unit type costs this
	uint32_t hallFood = 300, hallOre = 200;
	uint32_t farmFood = 80, farmOre = 60;
};

// Adds to the shared test base this mission's start, the builders of expected traces and the
// answers for the standing check. The builders resolve names through the current host's world, so
// they have to be called after the host they are compared with has been started.
class MouthsOfVeldrinPluginTest : public MissionPluginTest
{
protected:
	MouthsOfVeldrinPluginTest()
		: MissionPluginTest(MOUTHS_OF_VELDRIN_FIXTURE, MOUTHS_OF_VELDRIN_PLUGIN)
	{
	}

	// Player 0 keeps five units of type 40, so the standing check passes every half second.
	void KeepArmy() { host->Respond("UnitGetNumUnitsOfType", {5}); }

	// A fresh mission 12 s into play, past the opening's resume step and its two hints, with
	// an empty trace.
	void StartMission()
	{
		// Tests that loop over cases call StartMission once per case, so each case begins with a
		// new host, created ids counting from 1000 again and none of the state the last case left.
		StartHost();
		// Must come before time moves. The opening arms the standing check for half a second
		// later, and with no answer the check would count no unit and no hall and play the defeat
		// before the test begins.
		KeepArmy();
		host->Setup();
		// Setup arms timer 0 for 0.1 s, and this step delivers it, which runs the whole opening.
		host->Advance(0.1f);
		// The opening's slowest timers, the hints 6 and 1, are due after 10 s, so 12 s leaves none
		// of its one-shot steps pending to disturb a later trace. The standing check keeps
		// re-arming itself and passes each time.
		host->Advance(12.0f);
		host->Trace().Clear();
	}

	uint32_t IdOf(const std::string& name) const { return host->World().IdOf(name); }
	std::string Id(const std::string& name) const { return Str(IdOf(name)); }

	// The calls of the first entry point in the trace: a wait inside it lets the standing
	// check fall due, and the host delivers it right after.
	Lines TakeFirstEntryCalls()
	{
		// Collects calls from the first line that begins with "@" up to the next such line.
		// TakeCalls would also bring in the calls of a standing check that fell due during a wait,
		// and an exact comparison would then fail.
		Lines calls;
		bool inside = false;
		for (const std::string& line : Take())
		{
			if (line.rfind("@", 0) == 0)
			{
				// A second marker means the host has moved on to another entry point, and the rest
				// of the trace belongs to that one.
				if (inside)
					break;
				inside = true;
			}
			else if (inside)
				calls.push_back(line);
		}
		return calls;
	}
	// How many registrations of the code with these two numbers are pending.
	size_t Armed(int code, uint32_t p1, uint32_t p2) const
	{
		// Timers are left out because they are registrations too, with code 0. The radius is not
		// compared, so a trigger set by Setup with 10 and one re-armed with 5 count alike.
		const auto& pending = host->Triggers().Pending();
		return size_t(std::count_if(pending.begin(), pending.end(), [&](const ScriptRegistration& r)
			{ return !r.timer && r.code == code && r.p1 == p1 && r.p2 == p2; }));
	}

	// Pieces of expected traces.
	Lines LookUpWaypoints() const { return WaypointOutLookUps(Waypoints); }
	// Load repeats these calls as well as Setup: the loaded actors are not part of the saved
	// block.
	static Lines Actors()
	{
		return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(10)", "DialogueLoadActor(7)",
			"DialogueLoadActor(32)", "DialogueLoadActor(33)", "DialogueLoadActor(19)", "DialogueLoadActor(22)",
			"DialogueLoadActor(3)"};
	}
	// Expected in Setup and again in Load, for the same reason as the actors: the block holds no
	// field for the locked types.
	static Lines LockedTypes()
	{
		return {"UnitSetTypeEnabled(34, false)", "UnitSetTypeEnabled(30, false)", "EnableBuildingTypeEvil(5, false)",
			"EnableBuildingTypeEvil(7, false)", "EnableBuildingTypeEvil(9, false)", "EnableTechnique(67, false)"};
	}
	static Lines Declaration() { return {"SetGameConsoleEvil()", "SetMissionType(9)", "SetCampaignTypeEvil()"}; }
	// The text of one spoken line. The argument ms is only what the plug-in passes. The 2000 after
	// the arrow is the length the host answers, and it stays 2000 even when ms is 0, as in the
	// last line of both defeats. Lines that pass true for waits are not followed by waits for
	// parts of the line.
	static std::string PlayLine(int actor, int line, bool waits = false, int ms = 2000)
	{
		return "DialoguePlayLine(" + N(actor) + ", " + N(line) + ", " + (waits ? "true" : "false") + ", " + N(ms) +
			", -1, -1, -1, true) -> 2000";
	}
	// Seconds, printed by the shared float formatter so that the text matches the host's: 0.5 and
	// not 0.500000.
	static std::string Wait(float seconds) { return "WaitSystemTime(" + FormatTraceFloat(seconds) + ")"; }
	// A part of a line of the host's length, 2000 ms.
	static std::string WaitPart(int percent) { return Wait(2000.0f * float(percent) / 100000.0f); }
	static std::string Anim(const std::string& unit, int animation, int repeat = -1)
	{
		return "UnitPlayAnimationOnce(" + unit + ", " + N(animation) + ", " + N(repeat) + ")";
	}
	// Animation 35 with a last argument of 0. The slashers go back to it after speaking in the
	// intro.
	static std::string Looped(const std::string& unit) { return "UnitPlayAnimationLooped(" + unit + ", 35, 0)"; }
	// The seconds are passed as text because the trace is compared as text: "0.0" for a cut, "1.0"
	// or "2.0" for a move.
	static std::string Camera(const std::string& name, const char* seconds)
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", " + seconds + ", true, true)";
	}
	// Three calls in a fixed order: the background fades in over 500 ms, the speaker is set, then
	// the unit fades in over 1000 ms. The side is spliced into the call's name, so "Left" gives
	// DialogueFadeLeftPortraitBackgroundToAlpha. The background alpha differs from 1.0 only for
	// the slasher in the victory, who gets 0.5.
	static Lines PortraitIn(const char* side, int actor, const std::string& unit, const char* backgroundAlpha = "1.0")
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(500, " + backgroundAlpha + ", false, 0)",
			"DialogueSet" + s + "PortraitActor(" + N(actor) + ", " + unit + ")",
			"DialogueFade" + s + "PortraitUnitToAlpha(1000, 1.0, false, 0)"};
	}
	// Background and unit fade out together, both over 1000 ms. Each portrait brought in has its
	// matching call before the other side is used or the cinematic ends.
	static Lines PortraitOut(const char* side)
	{
		const std::string s = side;
		return {"DialogueFade" + s + "PortraitBackgroundToAlpha(1000, 0.0, false, 0)",
			"DialogueFade" + s + "PortraitUnitToAlpha(1000, 0.0, false, 0)"};
	}
	// The first four arguments are outputs, and 1.0 is what the host answers for each. The plug-in
	// keeps them as CinematicSoundLevels and hands them back in the resume step's
	// CinematicRestoreSound.
	static std::string PrepareSound()
	{
		return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)";
	}
	// What timer 10 does after a load. The opening starts the same track without the stop in
	// front, so this helper does not serve for it.
	static Lines RestartMusic()
	{
		return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(19)", "MusicStartMusic()"};
	}
	// The ending for event 24. Saving is off while the lines play and is switched on again after
	// EndGame, so both EnableSaveLoad calls belong to the expectation.
	static Lines DefeatEverythingLost()
	{
		return {"EnableSaveLoad(false)", PlayLine(22, 900, true), "WaitSystemTime(0.75)", PlayLine(22, 910, true, 0),
			"EndGame(false)", "EnableSaveLoad(true)"};
	}
	static Lines DefeatArmyOutOfReach()
	{
		return {"EnableSaveLoad(false)", PlayLine(22, 915, true), "WaitSystemTime(0.75)", PlayLine(22, 916, true),
			"WaitSystemTime(0.75)", PlayLine(22, 910, true, 0), "EndGame(false)", "EnableSaveLoad(true)"};
	}
	// With five units alive the check is settled by its first question, so nothing about buildings
	// or treasury is asked. The timer at the end is what keeps the check running. A check that
	// ends in defeat lacks it.
	static Lines CheckPasses()
	{
		return {"UnitGetNumUnitsOfType(40, 0, &5)", "RegisterCountdownGameTimer(11, 0.5)"};
	}

	// food and ore are the amounts player 0 should start with. costs holds the three building
	// price calls that lead to them, because their answers depend on what the test told the host
	// to reply.
	Lines ExpectedSetup(uint32_t food, uint32_t ore, const Lines& costs) const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "ScriptGroupInitialize()"};
		Add(lines, LookUpWaypoints());
		for (const char* name : SetupObjects)
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
		Add(lines, Actors());
		// The reach of each trigger for player 0. The ambush 2 trigger starts at 10 but is
		// re-armed with 5 once the sentries have struck. The order matters too: FireArmed(28, 0)
		// in the later tests walks these registrations from the top.
		const std::pair<const char*, int> route[] = {
			{"WP_AMBUSH_PARTY_1", 10},
			{"WP_AMBUSH_PARTY_2", 5},
			{"WP_AMBUSH_2_TRIGGER", 10},
			{"WP_AMBUSH_PARTY_3A", 10},
			{"WP_AMBUSH_PARTY_3B", 5},
			{"WP_AMBUSH_PARTY_4", 5},
			{"WP_AMBUSH_PARTY_5", 10},
			{"WP_AMBUSH_PARTY_6", 10},
			{"WP_ARVENOR_CHECKPOINT", 10},
		};
		for (const auto& [waypoint, radius] : route)
			lines.push_back("RegisterPlayerNearWaypoint(0, " + Id(waypoint) + ", " + N(radius) + ")");
		// Five units of type 40 at WP_END_MISSION bring event 39, the army's arrival. The tower's
		// fall brings event 13, which opens the roadblock, and everything dead brings event 24, a
		// defeat.
		Add(lines, {"RegisterUnitTypeNearWaypoint(40, 5, " + Id("WP_END_MISSION") + ", 10)", "RegisterBuildingKilled(" + Id("ARVENOR_TOWER_1") + ")", "RegisterEverythingDead(0)"});
		// One unit of type 21, 22 or 49 within 30 of the slave master is enough. Event 39 then
		// starts timer 2, 3 or 4, and that timer shows the hint for the same type five seconds
		// later.
		for (int type : {21, 22, 49})
			lines.push_back("RegisterUnitTypeNearWaypoint(" + N(type) + ", 1, " + Id("WP_SLAVEMASTER_1") + ", 30)");
		lines.push_back("RegisterNumUnitsLost(0, 5, 4, -1)");
		// Type 6 has no objective of its own, yet its event still makes the plug-in look for the
		// victory, which is why it is registered with the other five.
		for (int type : {12, 2, 4, 3, 6, 1})
			lines.push_back("RegisterNumBuildingsBuilt(0, 1, " + N(type) + ")");
		// Reports a hall as soon as building begins, as event 54. The victory waits for this
		// report, and the hall's id is looked up then.
		lines.push_back("RegisterBuildingTypeIsConstructing(0, 12)");
		Add(lines, LockedTypes());
		Add(lines,
			{
				"EnableAIFreeUnitDefense(1, false)",
				"EnableAIBuilding(1, false)",
				"EnableAIHarvesting(1, false)",
				"EnableAITraining(1, false)",
				"EnableAIArmageddon(1, false)",
				"EnableAIBattleGearUsage(1, false)",
				"FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)",
				"EnableSky()",
				"SetSkyTexture(1955, 1955)",
				"ObjectSetContainedOre(" + Id("Ore Resource 0") + ", 1100.0)",
				"ObjectSetContainedFood(" + Id("Food Well 0") + ", 2100.0)",
			});
		// The prices have to be asked before the two ResourceSet calls, since the starting amounts
		// are worked out from them.
		Add(lines, costs);
		Add(lines, {"ResourceSetFood(0, " + Str(food) + ")", "ResourceSetOre(0, " + Str(ore) + ")"});
		Add(lines, Declaration());
		// Of these calls the timer matters most: timer 0 in 0.1 s begins the opening, and nothing
		// else in Setup does. The script status of -1 is what Skip reads back later.
		Add(lines, {"SetScriptStatus(-1)", "EnableFogOfWar()", "EnableShroud(true)", "SetPlayerTechLevel(0, 1)", "SetRoadblockPassability(10, false)", "RegisterCountdownGameTimer(0, 0.1)", "PlayerSetNameAsProfileName(0)", "PlayerSetName(1, 1128)", "PlayerOmitPlayerFromScoreReport(2)"});
		return lines;
	}

	// The intro cinematic, step by step, with every line 2000 ms long.
	Lines ExpectedIntroCinematic() const
	{
		const std::string captain = Id("Vorgath 0");
		const std::string slasher0 = Id("SLASHER_0");
		const std::string slasher1 = Id("SLASHER_1");
		const std::string slasher2 = Id("SLASHER_2");
		// The sound levels are taken before the cinematic begins. They are not given back at its
		// end but by timer 7, 1.1 s after the opening.
		Lines lines = {PrepareSound(), "CameraEnable()", "CameraFollowPath(\"CINE_INTRO_ZOOM_VORG\", 5.0, true)",
			"CinematicBegin(1.0, true)"};
		Add(lines, PortraitIn("Left", 10, captain));
		Add(lines, {PlayLine(10, 1000), WaitPart(20), Anim(captain, 6), WaitPart(80), Wait(0.5f)});
		Add(lines, {PlayLine(10, 1005), "UnitFaceUnit(" + captain + ", " + Id("Slave Master 0") + ", true)", WaitPart(20), Anim(captain, 95), WaitPart(60), Anim(captain, 35, 2), WaitPart(20), Wait(0.75f)});
		// Two waits in a row, 1.0 s and 0.4 s, with no gesture between them. They are separate
		// calls in the trace and must not be written as one wait of 1.4 s.
		Add(lines, {PlayLine(10, 1010), WaitPart(50), WaitPart(20), Anim(captain, 66), WaitPart(30), Wait(0.5f)});
		// The camera moves inside the line: the cut comes after 0.2 s and the path starts after a
		// further 0.4 s, with 1.4 s of the line still to run.
		Add(lines, {PlayLine(10, 1015), WaitPart(10), Camera("CINE_FIXED_EXIT", "0.0"), WaitPart(20), "CameraFollowPath(\"CINE_PATH_INTRO_EXIT\")", WaitPart(70), Wait(0.5f)});
		Add(lines, {Camera("CINE_FIXED_VORGATH", "0.0"), PlayLine(10, 1020), WaitPart(30), Anim(captain, 6), WaitPart(70)});
		Add(lines, PortraitOut("Left"));
		// The three slashers.
		Add(lines, PortraitIn("Right", 7, slasher0));
		// Here the first gesture starts with the line, not after a wait. The captain turns to the
		// speaker at 0.4 s, and the slasher returns to his loop when the line is over.
		Add(lines, {Camera("CINE_FIXED_VORGATH_2", "2.0"), PlayLine(7, 900), Anim(slasher0, 6), WaitPart(20), "UnitFaceUnit(" + captain + ", " + slasher0 + ", true)", WaitPart(80), Looped(slasher0)});
		Add(lines, PortraitOut("Right"));
		Add(lines, PortraitIn("Left", 32, slasher1));
		Add(lines, {PlayLine(32, 900), Anim(slasher1, 95), WaitPart(20), WaitPart(80), Looped(slasher1)});
		Add(lines, PortraitOut("Left"));
		Add(lines, PortraitIn("Right", 33, slasher2));
		// The parts add up to 90 % only, so the third slasher is back in his loop after 1.8 s, 0.2
		// s before his line ends. The other two use the full 100 %.
		Add(lines, {PlayLine(33, 900), Anim(slasher2, 7), WaitPart(20), WaitPart(70), Looped(slasher2)});
		Add(lines, PortraitOut("Right"));
		// The captain again.
		Add(lines, PortraitIn("Left", 10, captain));
		Add(lines, {Camera("CINE_FIXED_VORGATH", "2.0"), PlayLine(10, 1025), WaitPart(10), Anim(captain, 7), WaitPart(90), Wait(0.5f)});
		Add(lines, {PlayLine(10, 1030), WaitPart(20), Anim(captain, 6), WaitPart(80), Wait(0.5f)});
		Add(lines, {PlayLine(10, 1040), WaitPart(20), "UnitFaceUnit(" + captain + ", " + slasher1 + ", true)", WaitPart(20), Anim(captain, 6), WaitPart(60), Wait(0.25f)});
		// No gesture in this line. The 20 % and 80 % still appear as two waits.
		Add(lines, {PlayLine(10, 1042), WaitPart(20), WaitPart(80), Wait(0.25f)});
		Add(lines, {Camera("CINE_FIXED_VORGATH_2", "2.0"), PlayLine(10, 1045), Anim(captain, 95), WaitPart(20), WaitPart(30), Anim(captain, 7), WaitPart(50), Wait(0.25f)});
		Add(lines, {PlayLine(10, 1047), WaitPart(30), Anim(captain, 6), WaitPart(50), Anim(captain, 35, 2), WaitPart(20), Wait(0.5f)});
		Add(lines, {PlayLine(10, 1065), WaitPart(20), Anim(captain, 99), WaitPart(80), Wait(1.0f)});
		Add(lines, PortraitOut("Left"));
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	// partyMade chooses between the two outcomes of CreateAssaultWarParty. When it is false the
	// returned id reads -1 and the calls that use the party are left out: its three members, its
	// deployment and the trigger on its end. The rest of the opening is the same.
	Lines ExpectedOpening(bool partyMade) const
	{
		const std::string captain = Id("Vorgath 0");
		const std::string party = Str(partyMade ? PartyId : None);
		Lines lines = {"@Event(0, 0, 0)", "MusicClearPlaylist()", "MusicAddToPlaylist(19)", "MusicStartMusic()",
			"CinematicFadeOutBeforeCinematic(1.0)"};
		// The look-ups for the nine names come before the first animation, so these are two loops
		// and not one.
		for (const char* name : CampNames)
			lines.push_back("GetObjectID(" + Quote(name) + ", &" + Id(name) + ")");
		for (const char* name : CampNames)
			lines.push_back(Looped(Id(name)));
		lines.push_back("GameCameraScrollToWayPoint(" + Id("WP_SLAVEMASTER_1") + ", 0.0)");
		Add(lines, ExpectedIntroCinematic());
		// After the cinematic the captain walks away. The trigger with radius 3 brings event 38
		// when he arrives, and that event deletes him. The war party is the first thing created,
		// which gives it id 1000.
		Add(lines, {"UnitMoveWaypoint(" + captain + ", " + Id("WP_INTRO_VORGATH_DEST") + ", true, false, false, true)", "RegisterUnitNearWaypoint(" + captain + ", " + Id("WP_INTRO_VORGATH_DEST") + ", 3)", "CreateAssaultWarParty(1, &" + party + ")"});
		if (partyMade)
		{
			// The name keeps its trailing blank before the number.
			for (const char* name : {"Arvenor Swordsman 0", "Arvenor Swordsman 1", "Arvenor Swordsman 2"})
				Add(lines, {"GetObjectID(" + Quote(name) + ", &" + Id(name) + ")", "AddUnitToWarParty(1, " + party + ", " + Id(name) + ")"});
			// The registration at the end brings event 77 with player 1 and this party's id, which
			// shows hint 1012.
			Add(lines, {"DeployWarPartyToPlayerID(1, " + party + ", 0)", "AIWarPartyWaitForOrders(1, " + party + ", false)", "RegisterAIWarPartyDisbanded(1, " + party + ")"});
		}
		// Each unit that was set looping before the cinematic now gets animation 35 once, with a
		// repeat argument of 0 where the gestures pass -1.
		for (const char* name : CampNames)
			lines.push_back("UnitPlayAnimationOnce(" + Id(name) + ", 35, 0)");
		lines.push_back("CinematicFadeInAfterCinematic(1.0)");
		// Objective 1072 has one child for each building the player has to put up. Event 27
		// completes them: type 12 completes 1075, type 2 completes 1079, type 4 completes 1078,
		// type 3 completes 1076 and type 1 completes 1073.
		Add(lines, {"AddNewMainObjective(1072, false)", "SetObjectiveDescriptionID(1072, 1074)"});
		for (int child : {1073, 1075, 1076, 1078, 1079})
			lines.push_back("AddNewChildObjective(1072, " + N(child) + ", false)");
		// Objective 781 is the army's march, completed by event 39. Timers 6 and 1 are both due
		// after 10 s and are expected to fire in the order they are registered here.
		Add(lines,
			{
				"AddNewMainObjective(781, false)",
				"SetObjectiveDescriptionID(781, 782)",
				"SetObjectiveType(781, 0)",
				"SetObjectiveWaypoint(781, " + Id("WP_END_MISSION") + ")",
				"RegisterCountdownGameTimer(7, 1.1)",
				"RegisterCountdownGameTimer(6, 10.0)",
				"RegisterCountdownGameTimer(1, 10.0)",
				"RegisterCountdownGameTimer(11, 0.5)",
			});
		return lines;
	}

	// count raiders of type 7 made one after another from the id next, each joining the group
	// and watched for its death.
	void Raiders(Lines& lines, uint32_t& next, int count, const std::string& waypoint, const std::string& group) const
	{
		// next is taken by reference and moves on by count, so that a second group can be written
		// behind the first: three raiders from 1002 leave it at 1005.
		for (int i = 0; i < count; ++i)
		{
			const std::string id = Str(next++);
			// Creation, joining and the death trigger follow one another for each raider before
			// the next is made. The trigger brings event 5, which reports the death to the script
			// groups.
			Add(lines, {"UnitCreate(7, 1, &" + id + ", " + Id(waypoint) + ", true)", "ScriptGroupAddUnit(" + id + ", " + group + ") -> true", "RegisterUnitKilled(" + id + ")"});
		}
	}

	// A fresh group (1001) of count raiders (from 1002), then the calls that follow.
	Lines RaiderGroup(int count, const std::string& waypoint, const Lines& after) const
	{
		// The group takes an id before its raiders do. It fits only the first group made after
		// StartMission, since 1001 and 1002 are fixed. For three raiders the ids are 1002 to 1004,
		// and the next thing made gets 1005.
		Lines lines = {"ScriptGroupCreateGroup(&1001) -> true"};
		uint32_t next = 1002;
		Raiders(lines, next, count, waypoint, "1001");
		Add(lines, after);
		return lines;
	}

	// first is the id of the first unit the cinematic creates. The six units take it and the five
	// after it: from 1001 the slasher is 1001, the leader 1002 and the four others 1003 to 1006.
	Lines ExpectedVictory(uint32_t first) const
	{
		const std::string slasher = Str(first);
		const std::string leader = Str(first + 1);
		const std::string end = Id("WP_END_MISSION");
		// The field is cleared of both players' units before the actors are made. The other way
		// round, UnitKillAll(0, -1) would take them too, as they belong to player 0.
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", "UnitKillAll(1, -1)", "UnitKillAll(0, -1)",
			"UnitCreate(22, 0, &" + slasher + ", " + Id("WP_SLASHER_ENDING") + ", true)",
			"UnitCreate(40, 0, &" + leader + ", " + end + ", true)",
			"UnitFaceWaypoint(" + leader + ", " + Id("WP_SLASHER_DEST") + ", true)"};
		for (uint32_t i = 2; i < 6; ++i)
			Add(lines, {"UnitCreate(40, 0, &" + Str(first + i) + ", " + end + ", true)", "UnitFaceWaypoint(" + Str(first + i) + ", " + Id("WP_SLASHER_ENDING") + ", true)"});
		// The leader is asked for by type near the waypoint although he has just been made. The
		// test has to answer with his id, first + 1, for the portrait and the turn to name the
		// same unit.
		Add(lines, {"GameCameraScrollToWayPoint(" + end + ", 0.0)", PrepareSound(), "CameraEnable()", Camera("CINE_FIXED_GOBLINS", "0.0"), "UnitGetFirstUnitOfTypeNearWaypoint(40, " + end + ", 0, 10.0, &" + leader + ")", "CinematicBegin(1.0, true)"});
		Add(lines, PortraitIn("Left", 19, leader));
		// The slasher starts walking between the leader's two lines. These lines pass true, so
		// only the pauses of 0.5 s and 1.0 s show as waits.
		Add(lines, {PlayLine(19, 910, true), Wait(0.5f), "UnitMoveWaypoint(" + slasher + ", " + Id("WP_SLASHER_DEST") + ", false, false, true, true)", PlayLine(19, 915, true), Wait(1.0f)});
		Add(lines, PortraitOut("Left"));
		Add(lines, {Camera("CINE_FIXED_GOBLINS_ZOOM", "1.0"), "UnitFaceUnit(" + leader + ", " + slasher + ", true)"});
		Add(lines, PortraitIn("Right", 7, slasher, "0.5"));
		Add(lines, {Anim(slasher, 7), PlayLine(7, 920, true), Wait(0.25f), Anim(slasher, 99), PlayLine(7, 930, true)});
		Add(lines, PortraitOut("Right"));
		Add(lines, {"CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}

	// The host answers the standing check's questions from an economy.
	void AnswerFrom(const Economy& e)
	{
		// The answers replace the single "five units" reply from KeepArmy, so that the check goes
		// on to its later questions. The lambdas copy the economy, because the host calls them
		// after this method has returned.
		host->Respond("UnitGetNumUnitsOfType", {double(e.alive)});
		// The building type is argument 1, after the player. Type 12 gets the hall's answer and
		// other types the farm's.
		host->RespondWith("BuildingGetFirstBuildingOfType",
			[e](ScriptCall& call)
			{ call.SetOut(0, call.UnsignedArgument(1) == 12 ? e.hall : e.farm); });
		host->RespondWith("BuildingGetNumBuildingsOfTypeConstructing",
			[e](ScriptCall& call)
			{ call.SetOut(0, call.UnsignedArgument(1) == 12 ? e.hallsRising : e.farmsRising); });
		host->RespondWith("BuildingGetNumUnitsOfTypeTraining", [e](ScriptCall& call)
			{
			auto found = e.training.find(call.UnsignedArgument(1));
			call.SetOut(0, found == e.training.end() ? 0 : found->second); });
		// Food comes first, then ore. The third output, 7, is there so that a plug-in which mixed
		// up the outputs would be seen.
		host->Respond("UnitGetUnitCost", {double(e.unitFood), double(e.unitOre), 7});
		host->Respond("ResourceGetOre", {double(e.ore)});
		host->Respond("ResourceGetFood", {double(e.food)});
		host->Respond("ObjectGetOre", {double(e.reserveOre)});
		host->Respond("ObjectGetFood", {double(e.reserveFood)});
		// The price question names no player, so the type is argument 0 here and not 1. Food is
		// again the first output.
		host->RespondWith("BuildingGetBuildingCost", [e](ScriptCall& call)
			{
			const bool hall = call.UnsignedArgument(0) == 12;
			call.SetOut(0, hall ? e.hallFood : e.farmFood);
			call.SetOut(1, hall ? e.hallOre : e.farmOre); });
	}

	// Fires the standing check: true when it passed (armed again, no defeat).
	bool RunCheck(Lines* calls = nullptr)
	{
		// Code 0 is a timer and 11 is the standing check. Firing it by hand leaves the clock
		// alone, so no other timer gets into the trace.
		host->FireRaw(0, 11, 0);
		Lines taken = TakeCalls();
		if (calls)
			*calls = taken;
		// The re-arm has to be the very last call. A check that passes does nothing after it.
		const bool rearmed = !taken.empty() && taken.back() == "RegisterCountdownGameTimer(11, 0.5)";
		const bool defeated = std::find(taken.begin(), taken.end(), "EndGame(false)") != taken.end();
		// Just one of the two must happen. A check that neither re-arms nor ends the game would
		// silently stop watching the player, and one that does both would play the defeat twice.
		EXPECT_NE(rearmed, defeated);
		return rearmed && !defeated;
	}

	// After a refused Load: no call, and no restore timer (the saved game's own timers go on).
	void ExpectNoCallAndNoRestoreTimer()
	{
		// Only the marker of the entry point may be in the trace: a refused block must not look up
		// names, lock types or start anything.
		ExpectExact(Take(), {"@Load"});
		// The restore timer would be due after 0.1 s, so 0.2 s is long enough to see that it was
		// not set. Only its event is counted, because other timers kept by the saved game may fire
		// in that time.
		host->Advance(0.2f);
		const Lines later = Take();
		EXPECT_EQ(std::count(later.begin(), later.end(), "@Event(0, 10, 0)"), 0);
	}
};

TEST_F(MouthsOfVeldrinPluginTest, SetupLooksUpEveryNameAndStartsWithEnoughForFourBuildings)
{
	// Hall 300 food and 150 ore, farm 120 and 60, warrens 80 and 45 (twice), and 200 of each.
	host->RespondQueue("BuildingGetBuildingCost", {{300, 150}, {120, 60}, {80, 45}});
	host->Setup();
	// Food is 300 + 120 + 2 x 80 + 200 = 780 and ore is 150 + 60 + 2 x 45 + 200 = 500. The price
	// of type 1 is asked once and counted twice, so there are three calls for four buildings.
	ExpectExact(Take(), ExpectedSetup(780, 500, {"BuildingGetBuildingCost(12, &300, &150)", "BuildingGetBuildingCost(3, &120, &60)", "BuildingGetBuildingCost(1, &80, &45)"}));
	// Setup may leave one timer only, the one that begins the opening. The standing check must not
	// run before the opening has arranged the mission.
	size_t timers = 0;
	for (const ScriptRegistration& registration : host->Triggers().Pending())
		timers += registration.timer ? 1 : 0;
	EXPECT_EQ(timers, 1u);
	// Just short of 0.1 s, so the opening has not started yet.
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(MouthsOfVeldrinPluginTest, OpeningAfterATenthOfASecondThenTheResumeStepAndTheHints)
{
	KeepArmy();
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening(true));

	// Two standing checks, then the resume step: objective 1072 shown, the sound given back, no
	// music restart.
	host->Advance(1.1f);
	// The checks fall due 0.5 s and 1.0 s after the opening and the resume step at 1.1 s, so all
	// three fit into this one advance, in this order.
	Lines resume = {"@Event(0, 11, 0)"};
	Add(resume, CheckPasses());
	resume.push_back("@Event(0, 11, 0)");
	Add(resume, CheckPasses());
	// The highlighted objective is shown once and then forgotten. A later timer 7 only restores
	// the sound, as EachTimerStep expects.
	Add(resume, {"@Event(0, 7, 0)", "SetCurrentHighlightedObjective(1072)", "PopObjectivesScreen()", "CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"});
	ExpectExact(Take(), resume);

	// 1.1 s and 9.0 s make 10.1 s since the opening, just past the hints. The check fires many
	// times on the way, which is why only the order is compared.
	host->Advance(9.0f);
	ExpectInOrder(Take(), {"@Event(0, 6, 0)", "AddHintText(1294)", "@Event(0, 1, 0)", "AddNewUnitHint(50)"});
}

TEST_F(MouthsOfVeldrinPluginTest, SwordsmenJoinTheirPartyOnlyWhenThePartyIsMade)
{
	KeepArmy();
	// The call still happens, but its output is the none id. The opening must then go on to the
	// objectives and timers without giving that id to another call.
	host->Respond("CreateAssaultWarParty", {double(None)});
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening(false));
}

TEST_F(MouthsOfVeldrinPluginTest, CinematicWaitsAreShareOfTheLineTakenUnsigned)
{
	// A length past the signed range still gives a positive wait: 20 % of 3 000 000 000 ms.
	KeepArmy();
	// The number is above 2147483647. Read as a signed 32-bit value it would be -1294967296, and
	// the wait for 20 % of it would be negative.
	host->Respond("DialoguePlayLine", {3000000000.0});
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectInOrder(TakeCalls(), {"DialoguePlayLine(10, 1000, false, 2000, -1, -1, -1, true) -> 3000000000", "WaitSystemTime(600000.0)", "UnitPlayAnimationOnce(" + Id("Vorgath 0") + ", 6, -1)", "WaitSystemTime(2400000.0)"});
}

TEST_F(MouthsOfVeldrinPluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
		const char* name;
		int code;
		std::string p1, p2; // names resolved through the fixture, or numbers
		// A function and not a list, so that names are looked up in the host that StartMission has
		// just created for this case.
		std::function<Lines()> calls;
		// Optional preparation after the mission has started and before the event is fired. The
		// hall's row uses it to put a building into the world for the look-up to find.
		std::function<void()> before = nullptr;
	};
	const std::string hall = Str(FirstCreatedInPlay);
	const std::string gs3 = "WP_AMBUSH_PARTY_1_GS_3";
	const Case cases[] = {
		{"1 is ignored", 1, "0", "0", []
			{ return Lines{}; }},
		{"5 a unit killed", 5, "1234", "0", []
			{ return Lines{"ScriptGroupUnitKilled(1234)"}; }},
		{"9 a decoy hurt", 9, "1234", "0",
			[&]
			{
				// The group is 0 because this mission has made no decoys yet. The event is not
				// matched against a list of decoys: the first report sends the group running.
				return Lines{PlayLine(3, 4990), "ScriptGroupMoveToWaypoint(0, " + Id("WP_AMBUSH_PARTY_4_AMBUSH") + ", true, false, false, true)",
					"RegisterPlayerNearWaypoint(1, " + Id("WP_AMBUSH_PARTY_4_AMBUSH") + ", 3)"};
			}},
		{"10 a unit that is no sentry", 10, "1234", "0", []
			{ return Lines{}; }},
		{"13 HallId (none reported yet: 0)", 13, "0", "0", []
			{ return Lines{}; }},
		{"13 the tower", 13, "ARVENOR_TOWER_1", "0", []
			{ return Lines{"SetRoadblockPassability(10, true)"}; }},
		{"16 the hall at 40 %", 16, "1234", "0",
			[&]
			{
				// Each of the two units is ordered to attack on its own. No script group is made,
				// so the first of them gets id 1001.
				return Lines{"UnitCreate(47, 1, &1001, " + Id(gs3) + ", true)", "UnitAttackPlayerUnit(1001, 0, false)",
					"UnitCreate(47, 1, &1002, " + Id(gs3) + ", true)", "UnitAttackPlayerUnit(1002, 0, false)"};
			}},
		{"24 everything dead, any player", 24, "3", "0", []
			{ return DefeatEverythingLost(); }},
		{"27 type 12", 27, "0", "12", []
			{ return Lines{"MarkObjectiveAsComplete(1075)"}; }},
		{"27 type 2", 27, "0", "2", []
			{ return Lines{"MarkObjectiveAsComplete(1079)"}; }},
		{"27 type 4", 27, "0", "4", []
			{ return Lines{"MarkObjectiveAsComplete(1078)"}; }},
		{"27 type 3", 27, "0", "3", []
			{ return Lines{"MarkObjectiveAsComplete(1076)"}; }},
		{"27 type 1", 27, "0", "1", []
			{ return Lines{"MarkObjectiveAsComplete(1073)"}; }},
		{"27 type 6 marks nothing", 27, "0", "6", []
			{ return Lines{}; }},
		{"28 player 2 at an ambush", 28, "2", "WP_AMBUSH_PARTY_1", []
			{ return Lines{}; }},
		{"28 player 1 at an ambush of player 0", 28, "1", "WP_AMBUSH_PARTY_1", []
			{ return Lines{}; }},
		{"28 player 0 where the decoys lead", 28, "0", "WP_AMBUSH_PARTY_4_AMBUSH", []
			{ return Lines{}; }},
		{"28 player 0 at a waypoint with no ambush", 28, "0", "WP_SLAVEMASTER_1", []
			{ return Lines{}; }},
		{"29 five units lost", 29, "0", "5",
			[]
			{ return Lines{"AddHintText(1013)", "RegisterCountdownGameTimer(5, 20.0)"}; }},
		{"38 the captain at his destination", 38, "Vorgath 0", "WP_INTRO_VORGATH_DEST",
			[&]
			{ return Lines{"UnitDelete(" + Id("Vorgath 0") + ")"}; }},
		{"38 the captain elsewhere", 38, "Vorgath 0", "WP_SLAVEMASTER_1", []
			{ return Lines{}; }},
		{"38 another unit at the destination", 38, "SLASHER_0", "WP_INTRO_VORGATH_DEST", []
			{ return Lines{}; }},
		{"39 type 21", 39, "21", "WP_SLAVEMASTER_1", []
			{ return Lines{"RegisterCountdownGameTimer(2, 5.0)"}; }},
		{"39 type 22", 39, "22", "WP_SLAVEMASTER_1", []
			{ return Lines{"RegisterCountdownGameTimer(3, 5.0)"}; }},
		{"39 type 49", 39, "49", "WP_SLAVEMASTER_1", []
			{ return Lines{"RegisterCountdownGameTimer(4, 5.0)"}; }},
		{"39 the army arrives", 39, "40", "WP_END_MISSION", []
			{ return Lines{"MarkObjectiveAsComplete(781)"}; }},
		{"54 the first hall under construction", 54, "0", "12",
			[&]
			{
				// The first hall gets two triggers: one for its fall, event 13, and one for
				// passing 40 % health, event 16, which sends two attackers.
				return Lines{"BuildingGetFirstBuildingOfType(0, 12, &" + hall + ")", "RegisterBuildingKilled(" + hall + ")",
					"RegisterBuildingHealthAbovePercentage(" + hall + ", 40.0)"};
			},
			[&]
			{ host->World().Create(ScriptEntityKind::Building, 12, 0); }},
		{"77 the swordsmen's party disbanded", 77, "1", Str(PartyId), []
			{ return Lines{"AddHintText(1012)"}; }},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		if (c.before)
			c.before();
		// Turns a case's text into an event argument. A name known to the world gives its id, and
		// other text is read as a number: "Vorgath 0" is looked up while "1234" becomes 1234.
		auto number = [this](const std::string& value)
		{
			const uint32_t id = IdOf(value);
			return id != ScriptWorld::None ? id : uint32_t(std::stoul(value));
		};
		host->FireRaw(c.code, number(c.p1), number(c.p2));
		// The defeat contains waits during which the standing check falls due, so only the calls
		// made by the fired event itself are compared.
		ExpectExact(TakeFirstEntryCalls(), c.calls());
	}
}

TEST_F(MouthsOfVeldrinPluginTest, EachTimerStep)
{
	struct Case
	{
		uint32_t timer;
		Lines calls;
	};
	// Timers 8 and 9 reveal group 0 here because no hidden group has been made. Timer 12 does not
	// exist in the mission and must do nothing.
	const Case cases[] = {
		{1, {"AddNewUnitHint(50)"}},
		{2, {"AddNewUnitHint(21)"}},
		{3, {"AddNewUnitHint(22)"}},
		{4, {"AddNewUnitHint(49)"}},
		{5, {"AddHintText(1014)"}},
		{6, {"AddHintText(1294)"}},
		{7, {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"}}, // the objective was shown already
		{8, {"ScriptGroupHideUnits(0, false)", "ScriptGroupAttackPlayer(0, 0)"}},
		{9, {"ScriptGroupHideUnits(0, false)", "ScriptGroupAttackPlayer(0, 0)"}},
		{10, RestartMusic()},
		{11, CheckPasses()},
		{12, {}},
	};
	// One mission serves the whole list, unlike the event table. The rows do not depend on one
	// another, but row 7 relies on the opening's resume step having run already.
	StartMission();
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.timer);
		host->FireRaw(0, c.timer, 0);
		ExpectExact(TakeCalls(), c.calls);
	}
}

TEST_F(MouthsOfVeldrinPluginTest, EachRowOfTheAmbushTable)
{
	struct Case
	{
		const char* name;
		uint32_t player;
		const char* waypoint;
		std::function<Lines()> calls;
	};
	const Case cases[] = {
		{"ambush 1: four geared ambushers attack", 0, "WP_AMBUSH_PARTY_1",
			[&]
			{
				// The group takes 1001 and the four ambushers 1002 to 1005. They are of type 47
				// and are not watched for their death, so the Raiders helper does not apply.
				Lines lines = {"ScriptGroupCreateGroup(&1001) -> true"};
				for (uint32_t id = 1002; id < 1006; ++id)
					Add(lines, {"UnitCreate(47, 1, &" + Str(id) + ", " + Id("WP_AMBUSH_PARTY_1_GS_3") + ", true)", "UnitBattleGearGiveBattleGear(" + Str(id) + ", 14)", "UnitBattleGearActivate(" + Str(id) + ", 14, false)", "ScriptGroupAddUnit(" + Str(id) + ", 1001) -> true"});
				lines.push_back("ScriptGroupAttackPlayer(1001, 0)");
				return lines;
			}},
		{"ambush 2: six sentries posted", 0, "WP_AMBUSH_PARTY_2",
			[&]
			{
				// Six sentries, ids 1001 to 1006, each at a post of its own and without a group.
				// The plug-in keeps their ids itself, in AmbushTwoUnits, and gives them no order
				// until the trigger.
				Lines lines;
				for (uint32_t i = 1; i <= 6; ++i)
				{
					const std::string id = Str(1000 + i);
					Add(lines, {"UnitCreate(47, 1, &" + id + ", " + Id("WP_AMBUSH_PARTY_2_GS_" + N(int(i))) + ", false)", "UnitBattleGearGiveBattleGear(" + id + ", 14)", "UnitBattleGearActivate(" + id + ", 14, false)"});
				}
				return lines;
			}},
		{"ambush 2 triggered before any sentry stands: every entry found dead", 0, "WP_AMBUSH_2_TRIGGER",
			[]
			{ return Lines(6, "UnitIsUnitAlive(0) -> false"); }},
		{"ambush 3: bait without orders, a hidden group", 0, "WP_AMBUSH_PARTY_3A",
			[&]
			{
				// The bait group is 1001 with raiders 1002 to 1004, and the hidden one is 1005
				// with 1006 to 1009. The second creation is passed as the call that follows the
				// first group. The bait gets no order, while the hidden group waits for timer 9.
				Lines lines = RaiderGroup(3, "WP_AMBUSH_PARTY_3_GS_3", {"ScriptGroupCreateGroup(&1005) -> true"});
				uint32_t next = 1006;
				Raiders(lines, next, 4, "WP_AMBUSH_PARTY_3_GS_4", "1005");
				lines.push_back("ScriptGroupHideUnits(1005, true)");
				return lines;
			}},
		{"ambush 3B: the hidden group in 7 s", 0, "WP_AMBUSH_PARTY_3B",
			[]
			{ return Lines{"RegisterCountdownGameTimer(9, 7.0)"}; }},
		{"ambush 4: three decoys walk off", 0, "WP_AMBUSH_PARTY_4",
			[&]
			{
				// Decoys 1002 to 1004 are watched for health below 100 %, so the first scratch
				// brings event 9. They are not watched for their death.
				Lines lines = {"ScriptGroupCreateGroup(&1001) -> true"};
				for (uint32_t id = 1002; id < 1005; ++id)
					Add(lines, {"UnitCreate(7, 1, &" + Str(id) + ", " + Id("WP_AMBUSH_PARTY_4_GS_2") + ", true)", "ScriptGroupAddUnit(" + Str(id) + ", 1001) -> true", "RegisterUnitHealthBelowPercentage(" + Str(id) + ", 100.0)"});
				lines.push_back("ScriptGroupMoveToWaypoint(1001, " + Id("WP_AMBUSH_PARTY_4_GS_2_DEST") +
					", false, false, false, true)");
				return lines;
			}},
		{"ambush 4: the decoys reach the ambush", 1, "WP_AMBUSH_PARTY_4_AMBUSH",
			[&]
			{
				// This row is for player 1, since it is the decoys that reach the spot. The six
				// raiders stay hidden until timer 8, 6 s later.
				return RaiderGroup(6, "WP_AMBUSH_PARTY_4_GS_4",
					{"ScriptGroupHideUnits(1001, true)", "RegisterCountdownGameTimer(8, 6.0)"});
			}},
		{"ambush 5: four raiders attack", 0, "WP_AMBUSH_PARTY_5",
			[&]
			{ return RaiderGroup(4, "WP_AMBUSH_PARTY_5_GS_2", {"ScriptGroupAttackPlayer(1001, 0)"}); }},
		{"ambush 6: four raiders guard", 0, "WP_AMBUSH_PARTY_6",
			[&]
			{ return RaiderGroup(4, "WP_AMBUSH_PARTY_6_GS_2", {"ScriptGroupGuard(1001)"}); }},
		{"the checkpoint: seven guards, no group", 0, "WP_ARVENOR_CHECKPOINT",
			[&]
			{
				// Guards 1001 to 1007, each at its own waypoint. With no group and no trigger, the
				// script never speaks to them again.
				Lines lines;
				for (int i = 1; i <= 7; ++i)
					lines.push_back("UnitCreate(7, 1, &" + Str(uint32_t(1000 + i)) + ", " +
						Id("WP_ARVENOR_CHECKPOINT_GS_" + N(i)) + ", true)");
				return lines;
			}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		host->FireRaw(28, c.player, IdOf(c.waypoint));
		ExpectExact(TakeCalls(), c.calls());
	}
}

TEST_F(MouthsOfVeldrinPluginTest, HiddenGroupsAndDecoysFollowUpThroughTheirTriggers)
{
	// Ambush 3: the hidden group (1005) is revealed 7 s after player 0 comes near 3B.
	StartMission();
	host->FireRaw(28, 0, IdOf("WP_AMBUSH_PARTY_3A"));
	host->FireRaw(28, 0, IdOf("WP_AMBUSH_PARTY_3B"));
	// Drops the creation of both groups from the trace, so that what follows shows only what the
	// delay brings.
	host->Trace().Clear();
	host->Advance(7.0f);
	ExpectInOrder(Take(), {"@Event(0, 9, 0)", "ScriptGroupHideUnits(1005, false)", "ScriptGroupAttackPlayer(1005, 0)"});

	// Ambush 4: the first hurt decoy sends the three running, once; their arrival posts the
	// hidden six, revealed 6 s later.
	StartMission();
	host->FireRaw(28, 0, IdOf("WP_AMBUSH_PARTY_4"));
	host->Trace().Clear();
	// FireArmed succeeds only if such a registration is pending, so this also proves that decoy
	// 1003 was being watched.
	ASSERT_TRUE(host->FireArmed(9, 1003));
	ExpectExact(TakeCalls(),
		{PlayLine(3, 4990), "ScriptGroupMoveToWaypoint(1001, " + Id("WP_AMBUSH_PARTY_4_AMBUSH") + ", true, false, false, true)",
			"RegisterPlayerNearWaypoint(1, " + Id("WP_AMBUSH_PARTY_4_AMBUSH") + ", 3)"});
	ASSERT_TRUE(host->FireArmed(9, 1002));
	// The second wounded decoy has a trigger of its own and it still fires, but the flight has
	// been ordered already: no second line and no second trigger at the ambush.
	ExpectExact(TakeCalls(), {});
	// Setup registers waypoints for player 0 only, so the pending trigger for player 1 is the one
	// the flight has just set.
	ASSERT_TRUE(host->FireArmed(28, 1));
	const Lines posted = TakeCalls();
	ASSERT_FALSE(posted.empty());
	// The decoys have used 1001 to 1004, so the hidden six's group is 1005.
	EXPECT_EQ(posted.front(), "ScriptGroupCreateGroup(&1005) -> true");
	host->Advance(6.0f);
	ExpectInOrder(Take(), {"@Event(0, 8, 0)", "ScriptGroupHideUnits(1005, false)", "ScriptGroupAttackPlayer(1005, 0)"});
}

TEST_F(MouthsOfVeldrinPluginTest, AScriptGroupThatCannotBeMadeGetsNoUnitsAndNoOrders)
{
	struct Case
	{
		const char* name;
		uint32_t player;
		const char* waypoint;
		// Used up in order, one per call. When they run out the host makes groups as usual again,
		// which is what the row with the bait group only depends on.
		std::vector<ScriptHost::Answer> groups; // one answer per ScriptGroupCreateGroup call
		std::function<Lines()> calls;
	};
	// The host makes a group before the answer replaces it, so a refused group still uses an id.
	const ScriptHost::Answer refused = {double(None), 0};
	// The first value of a refused answer is the id handed out and the second the result, false.
	// Units made for a group that does not exist could get no orders, so the plug-in has to make
	// none.
	const Case cases[] = {
		{"ambush 1", 0, "WP_AMBUSH_PARTY_1", {refused}, []
			{ return Lines{"ScriptGroupCreateGroup(&-1) -> false"}; }},
		{"ambush 3, both groups", 0, "WP_AMBUSH_PARTY_3A", {refused, refused},
			[]
			{ return Lines(2, "ScriptGroupCreateGroup(&-1) -> false"); }},
		{"ambush 3, the bait group only", 0, "WP_AMBUSH_PARTY_3A", {refused},
			[&]
			{
				// The refused group has used 1001, so the second is 1002 and its raiders run from
				// 1003. One refusal must not stop the other half of the ambush.
				Lines lines = {"ScriptGroupCreateGroup(&-1) -> false", "ScriptGroupCreateGroup(&1002) -> true"};
				uint32_t next = 1003;
				Raiders(lines, next, 4, "WP_AMBUSH_PARTY_3_GS_4", "1002");
				lines.push_back("ScriptGroupHideUnits(1002, true)");
				return lines;
			}},
		{"ambush 4, the decoys", 0, "WP_AMBUSH_PARTY_4", {refused},
			[]
			{ return Lines{"ScriptGroupCreateGroup(&-1) -> false"}; }},
		{"ambush 4, the hidden six: their timer still runs", 1, "WP_AMBUSH_PARTY_4_AMBUSH", {refused},
			[]
			{ return Lines{"ScriptGroupCreateGroup(&-1) -> false", "RegisterCountdownGameTimer(8, 6.0)"}; }},
		{"ambush 5", 0, "WP_AMBUSH_PARTY_5", {refused}, []
			{ return Lines{"ScriptGroupCreateGroup(&-1) -> false"}; }},
		{"ambush 6", 0, "WP_AMBUSH_PARTY_6", {refused}, []
			{ return Lines{"ScriptGroupCreateGroup(&-1) -> false"}; }},
		// A group made with the none id: its raiders are made but neither join nor are watched.
		{"ambush 5 with a group id of -1", 0, "WP_AMBUSH_PARTY_5", {{double(None), 1}},
			[&]
			{
				// The call reports success but hands out the none id. The group calls for each
				// raider are skipped because of the id, while the attack order depends on the
				// result alone and is still given.
				Lines lines = {"ScriptGroupCreateGroup(&-1) -> true"};
				for (uint32_t id = 1002; id < 1006; ++id)
					lines.push_back("UnitCreate(7, 1, &" + Str(id) + ", " + Id("WP_AMBUSH_PARTY_5_GS_2") + ", true)");
				lines.push_back("ScriptGroupAttackPlayer(-1, 0)");
				return lines;
			}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		// Has to follow StartMission, which starts a new host. Answers queued earlier would go to
		// the old one.
		host->RespondQueue("ScriptGroupCreateGroup", c.groups);
		host->FireRaw(28, c.player, IdOf(c.waypoint));
		ExpectExact(TakeCalls(), c.calls());
	}
}

TEST_F(MouthsOfVeldrinPluginTest, AmbushTwoStrikesAgainEachTimePlayerZeroReturns)
{
	StartMission();
	const uint32_t trigger = IdOf("WP_AMBUSH_2_TRIGGER");
	// Player 0 walks the road: ambush 1 (group 1001, units 1002 to 1005), then ambush 2's
	// sentries are posted (1006 to 1011), then its trigger.
	auto sentry = [](uint32_t i)
	{ return 1005 + i; };
	// The expected calls of one strike. Pass the id of the dead sentry, or 0 when all six live, as
	// 0 is no sentry's id. The dead one is only asked about. Each live one attacks, is sent back
	// to its own post and is then watched for falling idle.
	auto strike = [&](uint32_t dead)
	{
		Lines lines;
		for (uint32_t i = 1; i <= 6; ++i)
		{
			const std::string id = Str(sentry(i));
			if (sentry(i) == dead)
			{
				lines.push_back("UnitIsUnitAlive(" + id + ") -> false");
				continue;
			}
			Add(lines, {"UnitIsUnitAlive(" + id + ") -> true", "UnitAttackPlayerUnit(" + id + ", 0, false)", "UnitMoveWaypoint(" + id + ", " + Id("WP_AMBUSH_PARTY_2_GS_" + N(int(i))) + ", true, false, true, false)", "RegisterUnitIdle(" + id + ")"});
		}
		return lines;
	};
	// The id is the same as in Setup but the radius is 5, so player 0 has to come closer for the
	// second strike.
	const std::string rearm = "RegisterPlayerNearWaypoint(0, " + Str(trigger) + ", 5)";

	ASSERT_EQ(Armed(28, 0, trigger), 1u); // from Setup, radius 10
	// FireArmed takes the oldest pending trigger for player 0, so the three calls follow Setup's
	// order: ambush 1, the posting of the sentries, then the strike.
	ASSERT_TRUE(host->FireArmed(28, 0));
	ASSERT_TRUE(host->FireArmed(28, 0));
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(28, 0));
	ExpectExact(TakeCalls(), strike(0));
	// The trigger was used up and is not set again by the strike itself. It returns only when a
	// sentry reports that it is idle.
	EXPECT_EQ(Armed(28, 0, trigger), 0u);

	// A dead sentry falling idle does nothing; the first live one re-arms, later ones only
	// switch their gear on again.
	host->World().Kill(sentry(2));
	// The trigger of sentry 1007 is still pending although the unit is dead. Its report must not
	// re-arm the road, since a dead sentry has not gone back to its post.
	ASSERT_TRUE(host->FireArmed(10, sentry(2)));
	ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + Str(sentry(2)) + ") -> false"});
	ASSERT_TRUE(host->FireArmed(10, sentry(4)));
	ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + Str(sentry(4)) + ") -> true", "UnitBattleGearActivate(" + Str(sentry(4)) + ", 14, false)", rearm});
	// The road is armed already, so the call that would register it again is missing. Without that
	// rule each of the sentries would add a trigger, and one visit would start several strikes.
	ASSERT_TRUE(host->FireArmed(10, sentry(1)));
	ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + Str(sentry(1)) + ") -> true", "UnitBattleGearActivate(" + Str(sentry(1)) + ", 14, false)"});
	EXPECT_EQ(Armed(28, 0, trigger), 1u);

	// Player 0 comes back (past the rest of the road's triggers): the sentries strike again,
	// the dead one is dropped from the list and never answers to an idle again.
	while (Armed(28, 0, trigger) == 1u)
		ASSERT_TRUE(host->FireArmed(28, 0));
	// The other ambushes along the road fire first in this loop and leave their calls in the
	// trace, so only the order of the strike's own calls is checked.
	ExpectInOrder(TakeCalls(), strike(sentry(2)));
	ASSERT_TRUE(host->FireArmed(10, sentry(6)));
	ExpectExact(TakeCalls(), {"UnitIsUnitAlive(" + Str(sentry(6)) + ") -> true", "UnitBattleGearActivate(" + Str(sentry(6)) + ", 14, false)", rearm});
	// Fired raw because no trigger is left for this unit. This time not even UnitIsUnitAlive is
	// asked: the second strike found it dead and took it out of the list.
	host->FireRaw(10, sentry(2), 0);
	ExpectExact(TakeCalls(), {});
	EXPECT_EQ(Armed(28, 0, trigger), 1u);
}

TEST_F(MouthsOfVeldrinPluginTest, RoadblockOpensForAnyBuildingButTheCurrentHall)
{
	StartMission();
	const uint32_t older = host->World().Create(ScriptEntityKind::Building, 12, 0);
	host->FireRaw(54, 0, 12);
	// The hall is looked up by type, and its id becomes HallId. This is the one time the 40 %
	// health trigger is set.
	ExpectExact(TakeCalls(), {"BuildingGetFirstBuildingOfType(0, 12, &" + Str(older) + ")", "RegisterBuildingKilled(" + Str(older) + ")", "RegisterBuildingHealthAbovePercentage(" + Str(older) + ", 40.0)"});

	// The first hall falls and another rises: it becomes HallId, with no second health trigger.
	host->World().Kill(older);
	const uint32_t newer = host->World().Create(ScriptEntityKind::Building, 12, 0);
	host->FireRaw(54, 0, 12);
	ExpectExact(TakeCalls(), {"BuildingGetFirstBuildingOfType(0, 12, &" + Str(newer) + ")", "RegisterBuildingKilled(" + Str(newer) + ")"});

	// By now HallId names the newer hall, so the older one counts as any other building and its
	// fall opens the roadblock.
	ASSERT_TRUE(host->FireArmed(13, older));
	ExpectExact(TakeCalls(), {"SetRoadblockPassability(10, true)"});
	// This is the current hall, and its fall leaves the roadblock as it is.
	ASSERT_TRUE(host->FireArmed(13, newer));
	ExpectExact(TakeCalls(), {});
	ASSERT_TRUE(host->FireArmed(13, IdOf("ARVENOR_TOWER_1")));
	ExpectExact(TakeCalls(), {"SetRoadblockPassability(10, true)"});
}

TEST_F(MouthsOfVeldrinPluginTest, VictoryWaitsForTheHallReportAndEndsInTheCinematic)
{
	struct Case
	{
		const char* name;
		int code;
		uint32_t p1, p2;
	};
	// HallStarted set last: nothing until the next building or the army's arrival.
	for (const Case& last : {Case{"the next building", 27, 0, 6}, Case{"the army's arrival", 39, 40, 0}})
	{
		SCOPED_TRACE(last.name);
		StartMission();
		// Four buildings, the army and the start of a hall are enough for the victory. Event 27
		// for type 12, the finished hall, is not fired in this test.
		for (uint32_t type : {2u, 4u, 1u, 3u})
			host->FireRaw(27, 0, type);
		host->FireRaw(39, 40, IdOf("WP_END_MISSION"));
		host->FireRaw(54, 0, 12);
		// The hall's report completes the list of conditions but does not look at them, so no
		// ending may be in the trace yet.
		const Lines before = TakeCalls();
		EXPECT_EQ(std::count(before.begin(), before.end(), "CinematicEndGame(true)"), 0);

		// No building or unit was made before this point, so the cinematic's slasher will be 1001
		// and its leader 1002, the unit to be found near the waypoint.
		host->Respond("UnitGetFirstUnitOfTypeNearWaypoint", {double(FirstCreatedInPlay + 1)});
		host->FireRaw(last.code, last.p1, last.p2);
		// A building of type 6 marks no objective. The arrival marks 781 even though the event's
		// waypoint is 0 here, and the cinematic follows in the same entry.
		Lines expected = last.code == 39 ? Lines{"MarkObjectiveAsComplete(781)"} : Lines{};
		Add(expected, ExpectedVictory(FirstCreatedInPlay));
		ExpectExact(TakeFirstEntryCalls(), expected);
	}

	// After the victory a failing standing check only arms itself again; the mission has ended,
	// so neither event 24 nor the army reported again plays another ending.
	AnswerFrom(Economy{});
	host->FireRaw(0, 11, 0);
	ExpectExact(TakeCalls(), {"UnitGetNumUnitsOfType(40, 0, &0)", "BuildingGetFirstBuildingOfType(0, 12, &-1)", "BuildingGetNumBuildingsOfTypeConstructing(0, 12, &0)", "RegisterCountdownGameTimer(11, 0.5)"});
	host->FireRaw(24, 0, 0);
	ExpectExact(TakeCalls(), {});
	host->FireRaw(39, 40, Num("WP_END_MISSION"));
	// The search is for part of the text, so it catches both EndGame and CinematicEndGame. Other
	// calls, such as marking the objective again, are allowed.
	for (const std::string& call : TakeCalls())
		EXPECT_EQ(call.find("EndGame"), std::string::npos) << call;
}

TEST_F(MouthsOfVeldrinPluginTest, DefeatByTheStandingCheckEndsItsChain)
{
	StartMission();
	host->ClearResponses(); // no unit of type 40 and no hall
	host->Advance(0.5f);
	Lines expected = {"@Event(0, 11, 0)", "UnitGetNumUnitsOfType(40, 0, &0)",
		"BuildingGetFirstBuildingOfType(0, 12, &-1)", "BuildingGetNumBuildingsOfTypeConstructing(0, 12, &0)"};
	// The check stops asking after the hall: with no unit alive and no hall standing or being
	// built, the treasury cannot change the outcome.
	Add(expected, DefeatArmyOutOfReach());
	ExpectExact(Take(), expected);
	// Ten more checks would have fitted into 5 s. An empty trace shows that the defeat did not arm
	// the timer again.
	host->Advance(5.0f);
	ExpectExact(Take(), {});
}

// The rule behind the rows: units alive and in training must reach five, or the missing ones must
// be affordable. With three alive two are missing, so 200 food and 100 ore just pass and 199 or 99
// fail. With one alive and no hall the price is 300 + 4 x 100 = 700 food and 200 + 4 x 50 = 400
// ore.
TEST_F(MouthsOfVeldrinPluginTest, CanStillRaiseArmy)
{
	// Each unit costs 100 food and 50 ore; a hall 300 and 200, a farm 80 and 60.
	struct Case
	{
		const char* name;
		Economy economy;
		bool passes;
	};
	// Starts from the default economy and changes only what a row names, so that whatever a row
	// leaves out is zero or None.
	auto with = [](std::function<void(Economy&)> change)
	{
		Economy e;
		change(e);
		return e;
	};
	// Arbitrary ids. The check needs to know only that they are not None.
	const uint32_t hall = 500, farm = 501;
	// The rows for a missing farm have one unit to pay for, 100 food. From 90 food the farm takes
	// 80 and leaves 10, so the well must hold 90; 89 fails. With 79 food the farm itself is out of
	// reach. With 100 food the army is paid for directly and no farm is needed.
	const Case cases[] = {
		{"five alive", with([](Economy& e)
						   { e.alive = 5; }),
			true},
		{"more than five alive", with([](Economy& e)
									 { e.alive = 9; }),
			true},
		{"alive and training reach 5 with an empty treasury",
			with([&](Economy& e)
				{ e.alive = 2, e.hall = hall, e.training[40] = 3; }),
			true},
		{"training alone reaches 5 with a hall",
			with([&](Economy& e)
				{ e.hall = hall, e.training[40] = 5; }),
			true},
		{"no unit and no hall fails whatever the treasury",
			with([](Economy& e)
				{ e.training[40] = 5, e.ore = e.food = 1000000; }),
			false},
		{"exact amounts pass", with([&](Economy& e)
								   { e.alive = 3, e.hall = hall, e.farm = farm, e.food = 200, e.ore = 100; }),
			true},
		{"one food short fails",
			with([&](Economy& e)
				{ e.alive = 3, e.hall = hall, e.farm = farm, e.food = 199, e.ore = 100; }),
			false},
		{"one ore short fails",
			with([&](Economy& e)
				{ e.alive = 3, e.hall = hall, e.farm = farm, e.food = 200, e.ore = 99; }),
			false},
		{"the ore deposit counts while a unit is alive",
			with([&](Economy& e)
				{ e.alive = 3, e.hall = hall, e.farm = farm, e.food = 200, e.reserveOre = 100; }),
			true},
		{"the food well counts only with a farm",
			with([&](Economy& e)
				{ e.alive = 3, e.hall = hall, e.farm = farm, e.ore = 100, e.reserveFood = 200; }),
			true},
		{"a farm being built stands for one, but the well does not count",
			with([&](Economy& e)
				{ e.alive = 3, e.hall = hall, e.farmsRising = 1, e.ore = 100, e.reserveFood = 200; }),
			false},
		{"units in training of other types count at their cost",
			with([&](Economy& e)
				{ e.alive = 3, e.hall = hall, e.farm = farm, e.training[22] = 1, e.training[21] = 1, e.ore = 0, e.food = 0; }),
			true},
		{"a missing hall is paid for first",
			with([](Economy& e)
				{ e.alive = 1, e.farm = farm, e.food = 300 + 400, e.ore = 200 + 200; }),
			true},
		{"a missing hall that cannot be afforded fails",
			with([](Economy& e)
				{ e.alive = 1, e.farm = farm, e.food = 299, e.ore = 1000000; }),
			false},
		{"the deposits never pay for the hall",
			with([](Economy& e)
				{ e.alive = 1, e.farm = farm, e.food = 299, e.reserveFood = 1000000, e.ore = 1000000; }),
			false},
		{"a hall being built stands for one",
			with([](Economy& e)
				{ e.alive = 1, e.hallsRising = 1, e.farm = farm, e.food = 400, e.ore = 200; }),
			true},
		// A missing farm is paid for first; the farm opens the well, whose food then counts.
		{"a missing farm with food short fails though the farm is affordable, the well empty",
			with([](Economy& e)
				{ e.alive = 4, e.hall = hall, e.food = 90, e.ore = 1000; }),
			false},
		{"a missing farm with food short passes when the well holds what is short",
			with([](Economy& e)
				{ e.alive = 4, e.hall = hall, e.food = 90, e.ore = 1000, e.reserveFood = 90; }),
			true},
		{"a missing farm with food short fails when the well holds one less",
			with([](Economy& e)
				{ e.alive = 4, e.hall = hall, e.food = 90, e.ore = 1000, e.reserveFood = 89; }),
			false},
		{"a missing farm that cannot be afforded fails",
			with([](Economy& e)
				{ e.alive = 4, e.hall = hall, e.food = 79, e.ore = 1000; }),
			false},
		{"with a farm standing the well covers the food",
			with([](Economy& e)
				{ e.alive = 4, e.hall = hall, e.farm = farm, e.food = 10, e.ore = 50, e.reserveFood = 90; }),
			true},
		{"a missing farm is not needed while food suffices",
			with([](Economy& e)
				{ e.alive = 4, e.hall = hall, e.food = 100, e.ore = 50; }),
			true},
		{"no reserves without a unit alive",
			with([&](Economy& e)
				{ e.hall = hall, e.farm = farm, e.ore = 250, e.food = 400, e.reserveFood = 1000000; }),
			false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission(); // a failing check ends the mission, once
		// Removes the five units of KeepArmy, which would settle each case at the first question.
		host->ClearResponses();
		AnswerFrom(c.economy);
		Lines calls;
		EXPECT_EQ(RunCheck(&calls), c.passes);
		// The reserves are asked for only while a unit is alive, the food well only with a farm
		// standing or paid for.
		const bool askedOre = std::any_of(calls.begin(), calls.end(),
			[](const std::string& line)
			{ return line.rfind("ObjectGetOre(", 0) == 0; });
		const bool askedFood = std::any_of(calls.begin(), calls.end(),
			[](const std::string& line)
			{ return line.rfind("ObjectGetFood(", 0) == 0; });
		// The treasury's food is asked for after the check has counted units and buildings, so
		// this call tells a full calculation from a check that was settled early.
		const bool reachedReserves = std::any_of(calls.begin(), calls.end(),
			[](const std::string& line)
			{ return line.rfind("ResourceGetFood(", 0) == 0; });
		EXPECT_EQ(askedOre, reachedReserves && c.economy.alive > 0);
		const bool farmPriced = std::any_of(calls.begin(), calls.end(),
			[](const std::string& line)
			{ return line.rfind("BuildingGetBuildingCost(3,", 0) == 0; });
		// With a farm the well is read whenever the calculation is reached with a unit alive.
		// Without one it need not be read at all, so the other branch only states when reading it
		// is allowed.
		if (c.economy.farm != None)
			EXPECT_EQ(askedFood, reachedReserves && c.economy.alive > 0);
		else
			EXPECT_TRUE(!askedFood || (c.economy.alive > 0 && farmPriced));
	}
}

// One alive and one in training leave three to pay for. Food is 1000 plus 600 for the six other
// units in training, less 300 for the hall, which leaves 1300 against 300. Ore is 1000 + 300 + 5 -
// 200 = 1105 against 150. Food is not short, so the farm is never priced and the well never read.
TEST_F(MouthsOfVeldrinPluginTest, CanStillRaiseArmyAsksInOrder)
{
	StartMission();
	host->ClearResponses();
	Economy e;
	e.alive = 1;
	// The map sorts by type, so the order 40, 22, 50, 49, 21 in the trace is the plug-in's own.
	// Type 50 has none in training and is still asked for its cost.
	e.training = {{40, 1}, {22, 2}, {50, 0}, {49, 1}, {21, 3}};
	e.ore = 1000, e.food = 1000, e.reserveOre = 5, e.reserveFood = 6;
	AnswerFrom(e);
	Lines calls;
	EXPECT_TRUE(RunCheck(&calls));
	const std::string cost = ", &100, &50, &7)";
	ExpectExact(calls,
		{
			"UnitGetNumUnitsOfType(40, 0, &1)",
			"BuildingGetFirstBuildingOfType(0, 12, &-1)",
			"BuildingGetNumBuildingsOfTypeConstructing(0, 12, &0)",
			"BuildingGetFirstBuildingOfType(0, 3, &-1)",
			"BuildingGetNumBuildingsOfTypeConstructing(0, 3, &0)",
			"BuildingGetNumUnitsOfTypeTraining(0, 40, &1)",
			"UnitGetUnitCost(40" + cost,
			"ResourceGetOre(0, &1000)",
			"ResourceGetFood(0, &1000)",
			"BuildingGetNumUnitsOfTypeTraining(0, 22, &2)",
			"UnitGetUnitCost(22" + cost,
			"BuildingGetNumUnitsOfTypeTraining(0, 50, &0)",
			"UnitGetUnitCost(50" + cost,
			"BuildingGetNumUnitsOfTypeTraining(0, 49, &1)",
			"UnitGetUnitCost(49" + cost,
			"BuildingGetNumUnitsOfTypeTraining(0, 21, &3)",
			"UnitGetUnitCost(21" + cost,
			"ObjectGetOre(" + Id("Ore Resource 0") + ", &5)",
			"BuildingGetBuildingCost(12, &300, &200)",
			"RegisterCountdownGameTimer(11, 0.5)",
		});
}

// With no farm and the food short, the farm is priced first and the well read after it: the
// well's food pays for the army, never for the farm.
TEST_F(MouthsOfVeldrinPluginTest, AMissingFarmIsPricedBeforeTheWellIsRead)
{
	StartMission();
	host->ClearResponses();
	Economy e;
	// One unit is missing. The farm takes 80 of the 90 food, and the remaining 10 with the well's
	// 90 give the 100 it costs.
	e.alive = 4, e.hall = 777, e.food = 90, e.ore = 1000, e.reserveFood = 90;
	AnswerFrom(e);
	Lines calls;
	EXPECT_TRUE(RunCheck(&calls));
	// The place of the first call that begins with the prefix, or the number of calls if there is
	// none.
	auto at = [&calls](const std::string& prefix)
	{
		return std::find_if(calls.begin(), calls.end(), [&](const std::string& line)
				   { return line.rfind(prefix, 0) == 0; }) -
			calls.begin();
	};
	EXPECT_LT(at("BuildingGetBuildingCost(3, "), at("ObjectGetFood(" + Id("Food Well 0") + ", &90)"));
	// If the well were never read, its place would be the end of the list and the comparison above
	// would hold for the wrong reason. This rules that out.
	EXPECT_LT(at("ObjectGetFood("), long(calls.size()));
}

TEST_F(MouthsOfVeldrinPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	host->Skip();
	// The skip only reads the status, -1 since Setup, and makes no further call.
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Drives the mission through ambush 2 and a little further, so that most fields differ from
// their start. Created ids: the hall 1001, the sentries 1002 to 1007 (1003 dies), the bait
// group 1008 with 1009 to 1011, the hidden group 1012 with 1013 to 1016, the decoy group 1017
// with 1018 to 1020, the hidden six's group 1021.
void DriveIntoPlay(ScriptHost& host)
{
	auto id = [&host](const char* name)
	{ return host.World().IdOf(name); };
	// The hall must be in the world before event 54, because that event looks it up. It takes id
	// 1001.
	host.World().Create(ScriptEntityKind::Building, 12, 0);
	host.FireRaw(54, 0, 12);
	// Types 2, 3 and 12 are reported as built, while 4 and 1 are held back. The army's arrival at
	// the end therefore brings no victory, and later tests can still win the mission.
	host.FireRaw(27, 0, 2);
	host.FireRaw(27, 0, 3);
	host.FireRaw(27, 0, 12);
	host.FireRaw(28, 0, id("WP_AMBUSH_PARTY_2"));
	host.FireRaw(28, 0, id("WP_AMBUSH_2_TRIGGER"));
	// The death comes between two strikes. The second one finds 1003 dead and replaces it with
	// None in the list, which leaves a gap in the saved array.
	host.World().Kill(1003);
	host.FireRaw(28, 0, id("WP_AMBUSH_2_TRIGGER"));
	// The idle sentry sets the road's trigger again, so AmbushTwoArmed is saved as 1.
	host.FireRaw(10, 1004, 0);
	host.FireRaw(28, 0, id("WP_AMBUSH_PARTY_3A"));
	host.FireRaw(28, 0, id("WP_AMBUSH_PARTY_4"));
	// The wounded decoy orders the flight, which sets DecoysFled. The event after it makes group
	// 1021 and leaves timer 8 running.
	host.FireRaw(9, 1018, 0);
	host.FireRaw(28, 1, id("WP_AMBUSH_PARTY_4_AMBUSH"));
	host.FireRaw(39, 40, id("WP_END_MISSION"));
}

TEST_F(MouthsOfVeldrinPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), SavedBlockSize);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	// Two entries depend on what has already happened. PendingObjective is None because the resume
	// step has shown 1072. The second sentry is None while AmbushTwoCount stays 6, so a dead
	// sentry leaves its slot empty and the others do not move up.
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"PendingObjective", {None}},
		{"OreResourceId", {IdOf("Ore Resource 0")}},
		{"FoodWellId", {IdOf("Food Well 0")}},
		{"TowerId", {IdOf("ARVENOR_TOWER_1")}},
		{"CaptainId", {IdOf("Vorgath 0")}},
		{"SlaveMasterId", {IdOf("Slave Master 0")}},
		{"GoblinSlave0Id", {IdOf("Goblin Slave 0")}},
		{"GoblinSlave1Id", {IdOf("Goblin Slave 1")}},
		{"GoblinSlave1Id again", {IdOf("Goblin Slave 1")}},
		{"SlasherCount", {3}},
		{"SlasherIds", {IdOf("SLASHER_0"), IdOf("SLASHER_1"), IdOf("SLASHER_2")}},
		{"HallId", {1001}},
		{"SwordsmenPartyId", {PartyId}},
		{"AmbushTwoCount", {6}},
		{"AmbushTwoUnits", {1002, None, 1004, 1005, 1006, 1007}},
		{"AmbushTwoArmed", {1}},
		{"AmbushThreeGroup", {1012}},
		{"DecoyGroup", {1017}},
		{"AmbushFourGroup", {1021}},
		{"DecoysFled", {1}},
		{"HallStarted", {1}},
		{"HallBuilt", {1}},
		{"Type2Built", {1}},
		{"Type4Built", {0}},
		{"Type1Built", {0}},
		{"Type3Built", {1}},
		{"ArmyArrived", {1}},
		{"Victory", {0}},
	};
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(MouthsOfVeldrinPluginTest, SaveFreshLoadSaveIsByteIdenticalAndContinuesOnTheRestoreTimer)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	// Load repeats what the block does not hold: waypoints, actors, locked types and the
	// declaration. It does not look up the units and buildings by name, as their ids come from the
	// block.
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, Actors());
	Add(load, LockedTypes());
	Add(load, Declaration());
	load.push_back("RegisterCountdownGameTimer(10, 0.1)");
	ExpectExact(Take(), load);

	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	// Saving straight after loading must give the same bytes. A field that is read but not
	// written, or the other way round, would show here.
	EXPECT_EQ(again, saved.block);

	host->Trace().Clear();
	host->Advance(0.1f);
	const Lines restored = Take();
	const auto at = std::find(restored.begin(), restored.end(), "@Event(0, 10, 0)");
	ASSERT_NE(at, restored.end());
	// The event's marker and the four music calls, five lines. Timers of the saved game may fire
	// in the same tenth of a second, so the rest of the trace is not compared.
	Lines restore(at, std::min(at + 5, restored.end()));
	Lines expected = {"@Event(0, 10, 0)"};
	Add(expected, RestartMusic());
	ExpectExact(restore, expected);

	// The mission goes on from where it was: the sentries' trigger is armed already, the decoys
	// have fled, and the last two buildings bring the victory.
	host->FireRaw(10, 1005, 0);
	// The sentry switches its gear on but does not register the road again, which shows that
	// AmbushTwoArmed was restored.
	ExpectExact(TakeCalls(), {"UnitIsUnitAlive(1005) -> true", "UnitBattleGearActivate(1005, 14, false)"});
	host->FireRaw(9, 1019, 0);
	ExpectExact(TakeCalls(), {});
	host->FireRaw(27, 0, 4);
	ExpectExact(TakeCalls(), {"MarkObjectiveAsComplete(1078)"});
	// Type 1 is the last missing building, so its report marks the objective and the victory
	// follows in the same event.
	host->FireRaw(27, 0, 1);
	ExpectInOrder(TakeCalls(), {"MarkObjectiveAsComplete(1073)", "CinematicFadeOutBeforeCinematic(1.0)", "CinematicEndGame(true)"});
}

TEST_F(MouthsOfVeldrinPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Decoded driven;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, driven));

	// What a freshly loaded plug-in holds before Setup: zeros everywhere.
	std::vector<uint8_t> fresh;
	// A new plug-in without Setup, saved at once, gives the values a field keeps when Load never
	// reaches it.
	StartHost();
	KeepArmy();
	ASSERT_TRUE(host->Save(fresh));
	Decoded untouched;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, fresh, untouched));

	// One below and one above the accepted version, 1. The rest of the block is intact, so the
	// refusal depends on the first word alone.
	for (uint32_t version : {0u, 2u})
	{
		SCOPED_TRACE(version);
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, PatchBlock(saved.block, 0, BlockWord(version))));
		ExpectNoCallAndNoRestoreTimer();
	}

	const std::vector<size_t> ends = SavedFieldEnds(SavedFields);
	struct Cut
	{
		size_t fields; // whole entries before the cut, the version included
		size_t extra; // bytes of the next entry
	};
	const size_t goblin = FieldIndex("GoblinSlave1Id");
	const size_t slashers = FieldIndex("SlasherIds");
	const size_t sentries = FieldIndex("AmbushTwoUnits");
	const size_t last = std::size(SavedFields) - 1;
	// The cuts fall between entries and inside them. {slashers, 8} keeps 60 + 8 = 68 bytes, two of
	// three ids, and {sentries, 20} keeps 104, five of six; neither array may be taken in part.
	// {goblin + 1, 0} keeps 52 bytes and ends between the two GoblinSlave1Id words. {last, 0}
	// lacks only the Victory byte.
	for (const Cut cut : {Cut{0, 0}, Cut{0, 3}, Cut{1, 0}, Cut{1, 9}, Cut{goblin, 0}, Cut{goblin + 1, 0},
			 Cut{goblin + 1, 2}, Cut{slashers, 0}, Cut{slashers, 8}, Cut{sentries, 20}, Cut{sentries + 1, 0},
			 Cut{last, 0}})
	{
		// Ends are counted per entry, so zero whole entries has no end to look up and needs its
		// own case.
		const size_t size = (cut.fields == 0 ? 0 : ends[cut.fields - 1]) + cut.extra;
		SCOPED_TRACE(testing::Message() << cut.fields << " entries and " << cut.extra << " bytes");
		host->Trace().Clear();
		// Load answers false for a cut block but keeps the complete fields it has read. The save
		// that follows makes them visible.
		EXPECT_FALSE(host->RestoreGame(saved, TruncateBlock(saved.block, size)));
		ExpectNoCallAndNoRestoreTimer();

		std::vector<uint8_t> after;
		ASSERT_TRUE(host->Save(after));
		host->Trace().Clear();
		Decoded fields;
		ASSERT_TRUE(DecodeSavedBlock(SavedFields, after, fields));
		// Every field is the driven one up to the cut and the untouched one after it; the second
		// GoblinSlave1Id word shows the one field both words go to.
		for (size_t i = 1; i < std::size(SavedFields); ++i)
		{
			const SavedEntry& field = SavedFields[i];
			// For the second GoblinSlave1Id word this is entry 9, not 10. After a cut at 52 bytes
			// only the first word was read, yet both saved words show the driven value.
			const size_t owner = field.sameFieldAs ? FieldIndex(field.sameFieldAs) : i;
			EXPECT_EQ(fields[field.name], owner < cut.fields ? driven[field.name] : untouched[field.name]) << field.name;
		}
	}
}

TEST_F(MouthsOfVeldrinPluginTest, LoadKeepsTheSecondOfTwoDifferentGoblinSlaveWords)
{
	BlockBytes block;
	block.U32(1);
	for (int i = 0; i < 4; ++i)
		block.U32(0x3F000000u); // 0.5f
	// PendingObjective, then the ids from OreResourceId to GoblinSlave0Id. Each value differs from
	// the others, so a field read from the wrong place would show.
	block.U32(1072).U32(201).U32(202).U32(203).U32(204).U32(205).U32(206);
	block.U32(0x111).U32(0x222); // GoblinSlave1Id twice, the two words differing
	block.U32(3).U32(301).U32(302).U32(303);
	block.U32(401).U32(402);
	// Six slots with the third empty, the way a dead sentry is saved.
	block.U32(6).U32(501).U32(502).U32(None).U32(504).U32(505).U32(506);
	block.Byte(1).U32(601).U32(602).U32(603);
	// The nine flags from DecoysFled to Victory. They mostly alternate, so a shift by one byte
	// changes the result.
	for (uint8_t flag : {1, 0, 1, 0, 1, 0, 1, 0, 0})
		block.Byte(flag);
	ASSERT_EQ(block.bytes.size(), SavedBlockSize);

	// Loaded without a Setup before it: what the plug-in knows afterwards comes from this block
	// and from Load's own look-ups.
	EXPECT_TRUE(host->Load(block.bytes));
	std::vector<uint8_t> saved;
	ASSERT_TRUE(host->Save(saved));
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved, fields));
	EXPECT_EQ(fields["GoblinSlave1Id"], std::vector<uint32_t>{0x222});
	EXPECT_EQ(fields["GoblinSlave1Id again"], std::vector<uint32_t>{0x222});
	// Everything else comes back as written.
	std::vector<uint8_t> expected = block.bytes;
	// The end of GoblinSlave0Id, byte 48, is where the first GoblinSlave1Id word begins. That word
	// comes back as 0x222 instead of 0x111, and it is the one difference allowed between the two
	// blocks.
	const size_t first = SavedFieldEnds(SavedFields)[FieldIndex("GoblinSlave0Id")];
	std::copy_n(BlockWord(0x222).begin(), 4, expected.begin() + long(first));
	EXPECT_EQ(saved, expected);

	// The loaded ids are the ones the script acts on: the captain is 204.
	host->Trace().Clear();
	// Event 38 compares the unit with the saved captain's id, 204, and the waypoint with the one
	// Load has just looked up, so this covers both sources.
	host->FireRaw(38, 204, IdOf("WP_INTRO_VORGATH_DEST"));
	ExpectExact(TakeCalls(), {"UnitDelete(204)"});
}

// No trace is compared here. The test passes when the plug-in returns from each event, whatever
// arguments it gets and however odd the host's answers are.
TEST_F(MouthsOfVeldrinPluginTest, HostileEventsAfterTheOpeningRunClean)
{
	StartMission();
	host->FireRaw(28, 0, IdOf("WP_AMBUSH_PARTY_2")); // sentries to be found
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 6, 11, 12, 21, 40, 99, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu,
		None, PartyId, 1001, 1006};
	// These names are ids the event handlers compare with, so that the random-looking numbers also
	// meet the branches behind those comparisons.
	for (const char* name : {"Vorgath 0", "ARVENOR_TOWER_1", "WP_AMBUSH_2_TRIGGER", "WP_AMBUSH_PARTY_4_AMBUSH",
			 "WP_INTRO_VORGATH_DEST", "WP_ARVENOR_CHECKPOINT"})
		numbers.push_back(IdOf(name));
	// Answers at the edges of 32 bits, so that the standing check's sums and products wrap.
	host->Respond("UnitGetNumUnitsOfType", {2});
	// Two alive and 0xFFFFFFFE in training add up to 0 in 32 bits.
	host->Respond("BuildingGetNumUnitsOfTypeTraining", {double(0xFFFFFFFEu)});
	host->Respond("UnitGetUnitCost", {double(0xFFFFFFFFu), double(0x80000000u), 0});
	host->Respond("ResourceGetOre", {double(0xFFFFFFFFu)});
	host->Respond("ObjectGetOre", {double(0xFFFFFFFFu)});
	host->Respond("BuildingGetBuildingCost", {double(0xFFFFFFFFu), 1});
	host->Respond("DialoguePlayLine", {double(0xFFFFFFFFu)});
	// 111 codes with each pair of the 25 numbers, 625 pairs, make 69375 events on one mission, so
	// later events meet the state the earlier ones left.
	for (int code = 0; code <= 110; ++code)
	{
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host->FireRaw(code, p1, p2);
		// Cleared once per code to keep the trace from growing over the whole run.
		host->Trace().Clear();
	}
	// Lets the timers those events have registered fall due, so that the delayed steps run on the
	// same state as well.
	host->Advance(60.0f);
	host->Trace().Clear();
}

} // namespace
