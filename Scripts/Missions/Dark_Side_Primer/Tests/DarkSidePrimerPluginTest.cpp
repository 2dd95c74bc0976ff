// The dark-side tutorial in the script host, against its world-name fixture. Expected traces are
// written out from the primer's description, not from the plug-in's code.
#include "L_Startup.h"
#include "MissionPluginTestSupport.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using namespace MissionTest;

using Lines = std::vector<std::string>;

// Created ids count from 1000: the guide, the slave master, then the war party and its two units.
constexpr uint32_t GuideId = 1000;
constexpr uint32_t SlaveMasterId = 1001;
constexpr uint32_t WarPartyId = 1002;

const char* const Waypoints[] = {"WP_GAME_CAMERA_2", "WP_SLAVE_MASTER", "WP_SLAVE_MASTER_GO", "WP_ELVES", "WP_WORKERS"};

// The saved block's fields in order with their widths: the primer's state table transcribed on
// its own, to decode what the plug-in writes.
const SavedScalar SavedFields[] = {
	{"ScriptStateVersion", 4},
	{"Level0", 4},
	{"Level1", 4},
	{"Level2", 4},
	{"Level3", 4},
	{"ReservedWords", 4},
	{"Worker", 4},
	{"ReservedFlags8", 1},
	{"WorkerSelected", 1},
	{"Type3Started", 1},
	{"SlaveMaster", 4},
	{"SlaveMasterSelected", 1},
	{"Type1PlacementStarted", 1},
	{"Type1Built", 1},
	{"Type12PlacementStarted", 1},
	{"Type12Started", 1},
	{"Type50TrainingStarted", 1},
	{"Type40TrainingStarted", 1},
	{"ReservedFlags19", 1},
	{"OreMiningStarted", 1},
	{"StoredEvent32Seen", 1},
	{"StoredEvent31Seen", 1},
	{"Type2Started", 1},
	{"Type6Started", 1},
	{"Type49TrainingStarted", 1},
	{"WarParty", 4},
};
constexpr size_t BlockSize = 53;
using Decoded = std::map<std::string, uint32_t>;

// A guide's line: gesture (95 unless given; 0 for none), the line, half a second.
struct Said
{
	uint32_t line;
	int gesture = 95;
};
constexpr int NoGesture = 0;

Lines Say(std::initializer_list<Said> lines, bool lesson = true)
{
	Lines calls;
	for (const Said& said : lines)
	{
		if (said.gesture != NoGesture)
			calls.push_back("UnitPlayAnimationOnce(" + Str(GuideId) + ", " + std::to_string(said.gesture) + ", -1)");
		calls.push_back("DialoguePlayLine(40, " + Str(said.line) + ", true, 2000, -1, -1, -1, " +
			(lesson ? "true" : "false") + ") -> 2000");
		calls.push_back("WaitSystemTime(0.5)");
	}
	return calls;
}

std::string Reminder(uint32_t timer)
{
	return "RegisterCountdownGameTimer(" + Str(timer) + ", 10.0)";
}

class DarkSidePrimerPluginTest : public MissionPluginTest
{
protected:
	DarkSidePrimerPluginTest()
		: MissionPluginTest(DARK_SIDE_PRIMER_FIXTURE, DARK_SIDE_PRIMER_PLUGIN)
	{
	}

	// A fresh primer just past the start of play (lessons 0 and 1 spoken), with an empty trace.
	void StartPrimer()
	{
		StartHost();
		host->Setup();
		host->Advance(0.1f);
		host->Trace().Clear();
	}

	Lines LookUpWaypoints() const { return WaypointOutLookUps(Waypoints); }
	static Lines Actors() { return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(40)"}; }
	static Lines LockedTypes()
	{
		Lines lines = {"EnableAIArmageddon(1, false)", "EnableAIFreeUnitDefense(1, false)"};
		for (int type : {6, 9, 3, 4, 5, 2, 12, 7})
			lines.push_back("EnableBuildingTypeEvil(" + std::to_string(type) + ", false)");
		lines.push_back("EnableSaveLoad(false)");
		return lines;
	}

	Lines ExpectedStartOfPlay() const
	{
		const std::string guide = Str(GuideId);
		const std::string master = Str(SlaveMasterId);
		Lines lines = {"CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)",
			"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DisableFogOfWar(false)",
			"BuildingApplyBuildTimeMultiplier(0.33)", "CinematicFadeInAfterCinematic(1.0)",
			"UnitCreate(50, 2, &" + guide + ", " + Id("WP_GAME_CAMERA_2") + ", true)",
			"UnitSetInvincible(" + guide + ", true)", "AddNewMainObjective(1221, false)",
			"SetObjectiveDescriptionID(1221, 1222)", "MarkObjectiveAsPersistantUntilComplete(1221, true)"};
		Add(lines, Say({{6000, 6}, {6010}, {6020, 7}, {6030}, {6040, 66}}));
		Add(lines, {"UnitCreate(50, 0, &" + master + ", " + Id("WP_SLAVE_MASTER") + ", false)", "UnitSetInvincible(" + master + ", true)", "UnitMoveWaypoint(" + master + ", " + Id("WP_SLAVE_MASTER_GO") + ", false, false, false, true)"});
		Add(lines, Say({{6210}, {6220, 7}, {6230}, {6240}, {6250}, {6260}, {6270}}));
		Add(lines, {"RegisterUnitSelected(" + master + ")", Reminder(3)});
		return lines;
	}
};

TEST_F(DarkSidePrimerPluginTest, SetupAndStartOfPlay)
{
	host->Setup();
	Lines setup = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
	Add(setup, LookUpWaypoints());
	setup.push_back("GetObjectID(\"UNIT_WORKER\", &" + Id("UNIT_WORKER") + ")");
	Add(setup, Actors());
	Add(setup, LockedTypes());
	// Red and blue are the engine's packed colours, alpha included.
	Add(setup,
		{
			"EnableSky()",
			"SetSkyTexture(2848, 1956)",
			"ResourceSetFood(0, 0)",
			"ResourceSetOre(0, 0)",
			"SetGameConsoleEvil()",
			"SetCampaignTypeTutorial()",
			"SetMissionType(24)",
			"RegisterCountdownGameTimer(0, 0.1)",
			"SetScriptStatus(-1)",
			"EnableFogOfWar()",
			"EnableShroud(true)",
			"SetPlayerTechLevel(0, 1)",
			"PlayerSetTeamColor(0, 0xFFFF0000)",
			"SetPlayerTechLevel(1, 1)",
			"PlayerSetTeamColor(1, 0xFF0000FF)",
			"SetAllianceOn(0, 2)",
			"SetAllianceOn(2, 0)",
			"GameCameraScrollToWayPoint(" + Id("WP_GAME_CAMERA_2") + ", 0.0)",
			"PlayerSetName(0, 1248)",
			"PlayerSetName(1, 1249)",
			"PlayerOmitPlayerFromScoreReport(2)",
		});
	ExpectExact(Take(), setup);

	host->Advance(0.1f);
	Lines start = {"@Event(0, 0, 0)"};
	Add(start, ExpectedStartOfPlay());
	ExpectExact(Take(), start);
}

// Every row of the event dispatch, fired raw in its order on one primer; together they run
// lessons 2 to 21. The game is paused so that no reminder falls due in between.
TEST_F(DarkSidePrimerPluginTest, LessonsFollowTheirReportsInDispatchOrder)
{
	StartPrimer();
	host->SetPaused(true);
	host->Respond("BuildingGetBuildingCost", {150, 250});
	const uint32_t worker = host->World().IdOf("UNIT_WORKER");
	const std::string party = Str(WarPartyId);
	const std::string elves = Id("WP_ELVES");

	Lines lesson19 = {"RegisterUnitTrainingStartedForType(0, 49)", "RegisterNumUnitsOnSide(0, 2, 2, 0, 49)"};
	Add(lesson19, Say({{6900}, {6910}, {6920}}));
	lesson19.push_back("CreateAssaultWarParty(1, &" + party + ")");
	for (uint32_t unit : {WarPartyId + 1, WarPartyId + 2})
		Add(lesson19, {"UnitCreate(2, 1, &" + Str(unit) + ", " + elves + ", true)", "UnitStandGuard(" + Str(unit) + ", true, false)", "AddUnitToWarParty(1, " + party + ", " + Str(unit) + ")"});
	lesson19.push_back("RegisterAIWarPartyDisbanded(1, " + party + ")");
	Add(lesson19, Say({{6930}, {6940}, {6950}}));
	lesson19.push_back(Reminder(15));

	// The ending: lines 7010 to 7060 as lesson lines, 7070 with a game-time wait, a win, and no
	// objective marked.
	Lines lesson21 = Say({{7010}, {7020}, {7030}, {7040}, {7050}, {7060}});
	Add(lesson21, {"UnitPlayAnimationOnce(" + Str(GuideId) + ", 95, -1)", "DialoguePlayLine(40, 7070, true, 2000, -1, -1, -1, true) -> 2000", "WaitGameTime(2.0)", "EndGame(true)"});

	auto with = [](Lines lines, const Lines& more)
	{
		Add(lines, more);
		return lines;
	};
	const struct
	{
		int code;
		uint32_t p1, p2;
		Lines calls;
	} rows[] = {
		{3, worker, 0, with({"WaitGameTime(2.0)", "EnableBuildingTypeEvil(12, true)"}, with(Say({{6400}, {6410}}), {"RegisterBuildingPlacementStartedForType(12)", "RegisterBuildingTypeIsConstructing(0, 12)", Reminder(7)}))},
		{3, SlaveMasterId, 0, with({"ResourceSetFood(0, 1000)", "ResourceSetOre(0, 1000)"}, with(Say({{6280}, {6290}}), {"RegisterBuildingPlacementStartedForType(1)", Reminder(4)}))},
		{27, 0, 3, with(Say({{6710}, {6720}, {6730}, {6740}}), {"RegisterPlayerMiningOre(0)", Reminder(12)})},
		{27, 0, 1, with(Say({{6350, NoGesture}, {6360}, {6370}, {6380}, {6390}}), {"RegisterUnitSelected(" + Str(worker) + ")", Reminder(6)})},
		{27, 0, 12, with(Say({{6480}, {6490}, {6500}, {6510}}), {"RegisterUnitTrainingStartedForType(0, 50)", "RegisterNumUnitsOnSide(0, 2, 0, 0, 50)", Reminder(9)})},
		{27, 0, 2, with({"EnableBuildingTypeEvil(6, true)"}, with(Say({{6820}, {6830}, {6840}, {6850}, {6860}, {6870}, {6880}}), {"RegisterBuildingTypeIsConstructing(0, 6)", Reminder(14)}))},
		{27, 0, 6, lesson19},
		{27, 0, 7, {}},
		{31, 0, 0, {}},
		{32, 0, 0, with({"EnableBuildingTypeEvil(2, true)"}, with(Say({{6790}, {6800}}), {"RegisterBuildingTypeIsConstructing(0, 2)", Reminder(13)}))},
		{43, 0, 0, with(Say({{6560}, {6570}, {6580}, {6590}, {6600}, {6610}, {6620}, {6625}, {6630}}), {"RegisterUnitTrainingStartedForType(0, 40)", "RegisterNumUnitsOnSide(0, 2, 1, 0, 40)", Reminder(10)})},
		{43, 0, 1, {}}, // two units of type 40 start nothing
		{43, 0, 2, Say({{6990}, {7000}})},
		{54, 0, 3, {"RegisterNumBuildingsBuilt(0, 1, 3)"}},
		{54, 0, 12, {"UnitPlayAnimationOnce(" + Str(GuideId) + ", 95, -1)", "DialoguePlayLine(40, 6470, false, 2000, -1, -1, -1, true) -> 2000", "RegisterNumBuildingsBuilt(0, 1, 12)"}},
		{54, 0, 2, {"RegisterNumBuildingsBuilt(0, 1, 2)"}},
		{54, 0, 6, {"RegisterNumBuildingsBuilt(0, 1, 6)"}},
		{77, 1, WarPartyId, lesson21},
		{91, 1, 0, with(Say({{6300}, {6310}}), {"RegisterNumBuildingsBuilt(0, 1, 1)", Reminder(5)})},
		{91, 12, 0, with(Say({{6450}, {6460}}), {Reminder(8)})},
		{93, 0, 50, Say({{6530}, {6540}, {6550}})},
		{93, 0, 40, with({"EnableBuildingTypeEvil(3, true)"}, with(Say({{6070}, {6080}, {6090}, {6100}, {6110}, {6120}, {6130}}), {"RegisterBuildingTypeIsConstructing(0, 3)", Reminder(2)}))},
		{93, 0, 49, {}},
		{100, 0, 0, with({"BuildingGetBuildingCost(2, &150, &250)"}, with(Say({{6770}, {6780}}), {"RegisterTotalOreStored(0, 250)", "RegisterTotalFoodStored(0, 150)"}))},
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(testing::Message() << "event " << row.code << ", " << row.p1 << ", " << row.p2);
		host->FireRaw(row.code, row.p1, row.p2);
		ExpectExact(TakeCalls(), row.calls);
	}

	// Every lesson flag is set; the two reserved flags never are.
	std::vector<uint8_t> block;
	ASSERT_TRUE(host->Save(block));
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, block, fields));
	for (const SavedScalar& field : SavedFields)
	{
		const std::string name = field.name;
		if (field.width != 1)
			continue;
		EXPECT_EQ(fields[name], name.rfind("Reserved", 0) == 0 ? 0u : 1u) << name;
	}
}

TEST_F(DarkSidePrimerPluginTest, FoodAndOreInEitherOrderStartTheSpawningPitLessonOnce)
{
	const Lines lesson15 = [&]
	{
		Lines lines = {"EnableBuildingTypeEvil(2, true)"};
		Add(lines, Say({{6790}, {6800}}));
		Add(lines, {"RegisterBuildingTypeIsConstructing(0, 2)", Reminder(13)});
		return lines;
	}();
	// A repeated report of the same code before the other one starts nothing.
	for (const auto& order : {std::vector<int>{31, 31, 32}, std::vector<int>{32, 32, 31}})
	{
		SCOPED_TRACE(order[0]);
		StartPrimer();
		for (size_t i = 0; i < order.size(); ++i)
		{
			host->FireRaw(order[i], 0, 0);
			ExpectExact(TakeCalls(), i == 2 ? lesson15 : Lines{});
		}
	}
}

TEST_F(DarkSidePrimerPluginTest, RemindersRepeatUntilTheirFlagIsSet)
{
	// Timer, its lines, and the report that sets its flag.
	const struct
	{
		uint32_t timer;
		std::initializer_list<Said> lines;
		int code;
		uint32_t p1, p2;
	} rows[] = {
		{3, {{6270}}, 3, SlaveMasterId, 0},
		{4, {{6295}, {6296}}, 91, 1, 0},
		{5, {{6320}, {6330}, {6340}, {6295}, {6296}}, 27, 0, 1},
		{6, {{6395}, {6396}}, 3, 0, 0},
		{7, {{6410}}, 91, 12, 0},
		{8, {{6465}, {6466}}, 54, 0, 12},
		{9, {{6500}, {6510}}, 93, 0, 50},
		{10, {{6640}, {6650}}, 93, 0, 40},
		{2, {{6140}, {6150}, {6160}}, 54, 0, 3},
		{12, {{6750}, {6760}}, 100, 0, 0},
		{13, {{6810}}, 54, 0, 2},
		{14, {{6890}}, 54, 0, 6},
		{15, {{6960}, {6970}, {6980}}, 93, 0, 49},
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.timer);
		StartPrimer();
		host->SetPaused(true);
		host->FireRaw(0, row.timer, 0);
		Lines reminder = Say(row.lines, false);
		reminder.push_back(Reminder(row.timer));
		ExpectExact(TakeCalls(), reminder);
		host->FireRaw(0, row.timer, 0);
		ExpectExact(TakeCalls(), reminder);

		const uint32_t p1 = row.code == 3 && row.p1 == 0 ? host->World().IdOf("UNIT_WORKER") : row.p1;
		host->FireRaw(row.code, p1, row.p2);
		host->Trace().Clear();
		host->FireRaw(0, row.timer, 0);
		ExpectExact(TakeCalls(), {});
	}

	// Timers 1 and 11 belong to no lesson.
	StartPrimer();
	for (uint32_t timer : {1u, 11u, 16u})
	{
		host->FireRaw(0, timer, 0);
		ExpectExact(TakeCalls(), {});
	}
}

TEST_F(DarkSidePrimerPluginTest, AReminderAnsweredBeforeItFiresFiresOnceAndEnds)
{
	StartPrimer();
	// The slave master's reminder comes 10 s after it was armed, and again 10 s later.
	host->Advance(10.0f);
	Lines first = {"@Event(0, 3, 0)"};
	Add(first, Say({{6270}}, false));
	first.push_back(Reminder(3));
	ExpectExact(Take(), first);

	ASSERT_TRUE(host->FireArmed(3, SlaveMasterId));
	host->Trace().Clear();
	// Answered: the armed timer still fires, finds the flag set, and is not armed again.
	host->Advance(10.5f);
	const Lines lines = Take();
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines[0], "@Event(0, 3, 0)");
	EXPECT_TRUE(lines.size() == 1 || lines[1][0] == '@') << lines[1];
	host->Advance(60.0f);
	for (const std::string& line : Take())
		EXPECT_NE(line, "@Event(0, 3, 0)");
}

TEST_F(DarkSidePrimerPluginTest, SkipAndAbortAreTheCommonOnes)
{
	StartPrimer();
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Lessons 1 to 5 and the first of the two stored reports: most kinds of field differ from zero.
void DriveIntoPlay(ScriptHost& host)
{
	host.SetPaused(true);
	host.FireRaw(3, SlaveMasterId, 0);
	host.FireRaw(91, 1, 0);
	host.FireRaw(27, 0, 1);
	host.FireRaw(3, host.World().IdOf("UNIT_WORKER"), 0);
	host.FireRaw(32, 0, 0);
	host.FireRaw(27, 0, 6); // the war party
	host.Trace().Clear();
}

TEST_F(DarkSidePrimerPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartPrimer();
	DriveIntoPlay(*host);
	std::vector<uint8_t> block;
	ASSERT_TRUE(host->Save(block));
	ASSERT_EQ(block.size(), BlockSize);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, block, fields));
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	Decoded expected;
	for (const SavedScalar& field : SavedFields)
		expected[field.name] = 0;
	expected["ScriptStateVersion"] = 1;
	for (const char* level : {"Level0", "Level1", "Level2", "Level3"})
		expected[level] = one;
	expected["Worker"] = host->World().IdOf("UNIT_WORKER");
	expected["SlaveMaster"] = SlaveMasterId;
	expected["WarParty"] = WarPartyId;
	for (const char* flag : {"SlaveMasterSelected", "Type1PlacementStarted", "Type1Built", "WorkerSelected", "StoredEvent32Seen"})
		expected[flag] = 1;
	EXPECT_EQ(fields, expected);
}

TEST_F(DarkSidePrimerPluginTest, SaveFreshLoadSaveIsByteIdenticalAndArmsNothing)
{
	StartPrimer();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	host->Trace().Clear();
	ASSERT_TRUE(host->RestoreGame(saved));
	// No mission type, no timer, no reminder; saving is switched off again. The block holds no
	// guide: the game is asked for player 2's unit of the guide's type.
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	load.push_back("UnitGetFirstUnitOfType(2, 50, &" + Str(GuideId) + ")");
	Add(load, Actors());
	Add(load, LockedTypes());
	Add(load, {"SetCampaignTypeTutorial()", "SetGameConsoleEvil()"});
	ExpectExact(Take(), load);

	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	EXPECT_EQ(again, saved.block);

	// The lessons are one line: the war party shows lesson 19 played, so no report of it or of a
	// lesson before it plays again, the food report (lesson 15's) among them. The primer goes on
	// with the guide it found gesturing.
	for (const auto& [code, p1, p2] :
		{std::tuple{31, 0u, 0u}, {91, 1u, 0u}, {27, 0u, 1u}, {3, SlaveMasterId, 0u}, {27, 0u, 6u}})
	{
		host->FireRaw(code, p1, p2);
		ExpectExact(TakeCalls(), {});
	}
	host->FireRaw(43, 0, 2);
	ExpectExact(TakeCalls(), Say({{6990}, {7000}}));
}

// A lesson plays once: the game reporting the same thing again (or a timer of the start again)
// plays nothing more, and neither does the war party's disbanding after the ending.
TEST_F(DarkSidePrimerPluginTest, ARepeatedReportPlaysItsLessonOnce)
{
	StartPrimer();
	host->SetPaused(true);
	host->Respond("BuildingGetBuildingCost", {150, 250});
	const struct
	{
		int code;
		uint32_t p1, p2;
	} reports[] = {
		{3, SlaveMasterId, 0},
		{91, 1, 0},
		{27, 0, 1},
		{27, 0, 3},
		{43, 0, 0},
		{93, 0, 40},
		{54, 0, 3},
		{100, 0, 0},
		{27, 0, 6},
		{43, 0, 2},
		{77, 1, WarPartyId},
	};
	for (const auto& report : reports)
	{
		SCOPED_TRACE(testing::Message() << "event " << report.code << ", " << report.p1 << ", " << report.p2);
		host->FireRaw(report.code, report.p1, report.p2);
		EXPECT_FALSE(TakeCalls().empty());
		host->FireRaw(report.code, report.p1, report.p2);
		ExpectExact(TakeCalls(), {});
	}
	host->FireRaw(0, 0, 0);
	ExpectExact(TakeCalls(), {});
}

TEST_F(DarkSidePrimerPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartPrimer();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Decoded driven;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, driven));

	for (uint32_t version : {0u, 2u})
	{
		SCOPED_TRACE(version);
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, PatchBlock(saved.block, 0, BlockWord(version))));
		ExpectExact(Take(), {"@Load"});
	}

	std::vector<size_t> ends;
	size_t at = 0;
	for (const SavedScalar& field : SavedFields)
		ends.push_back(at += size_t(field.width));
	struct Cut
	{
		size_t fields; // whole fields before the cut, the version included
		size_t extra; // bytes of the next field
	};
	for (const Cut cut : {Cut{0, 0}, Cut{0, 3}, Cut{1, 0}, Cut{1, 2}, Cut{6, 0}, Cut{6, 3}, Cut{7, 0}, Cut{10, 0}, Cut{10, 2}, Cut{12, 0},
			 Cut{25, 0}, Cut{25, 3}})
	{
		const size_t size = (cut.fields == 0 ? 0 : ends[cut.fields - 1]) + cut.extra;
		SCOPED_TRACE(testing::Message() << cut.fields << " fields and " << cut.extra << " bytes");
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, TruncateBlock(saved.block, size)));
		ExpectExact(Take(), {"@Load"});

		std::vector<uint8_t> after;
		ASSERT_TRUE(host->Save(after));
		host->Trace().Clear();
		Decoded fields;
		ASSERT_TRUE(DecodeSavedBlock(SavedFields, after, fields));
		for (size_t i = 1; i < std::size(SavedFields); ++i)
		{
			const char* name = SavedFields[i].name;
			EXPECT_EQ(fields[name], i < cut.fields ? driven[name] : 0u) << name;
		}
	}
}

// Paused throughout: every repeated lesson report starts one more reminder chain, and with enough
// of them their lines would take longer than the 10 s between reminders, so game time could not
// catch up. The game never reports a registration twice.
TEST_F(DarkSidePrimerPluginTest, HostileEventsRunClean)
{
	StartPrimer();
	host->SetPaused(true);
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 6, 12, 40, 49, 50, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, GuideId,
		SlaveMasterId, host->World().IdOf("UNIT_WORKER")};
	for (int code = 0; code <= 110; ++code)
	{
		for (uint32_t p1 : numbers)
			for (uint32_t p2 : numbers)
				host->FireRaw(code, p1, p2);
		host->Trace().Clear();
	}
}

} // namespace
