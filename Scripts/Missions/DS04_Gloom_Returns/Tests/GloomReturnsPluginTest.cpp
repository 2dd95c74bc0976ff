// Dark-side mission 4 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
#include "L_Random.h"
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

// Nothing is created before open play, so the first thing made takes this id.
constexpr uint32_t FirstCreatedId = 1000;

// Listed in the order the mission looks them up. Setup and Load both print this whole run of
// look-ups and the traces are compared as text, so a name moved or added here has to follow the
// mission's own order.
const char* const Waypoints[] = {"WP_MOVE", "WP_WARNING", "WP_ENCOURGE", "WP_GSPID_JOIN", "WP_GSPIDERGEN",
	"WP_ARMY_00", "WP_RETREAT_00", "WP_RETREAT_01", "WP_RETREAT_02", "WP_RETREAT_03", "WP_DEATH_EPICENTER",
	"WP_HALDEN_00", "WP_HALDEN_01", "WP_HALDEN_02", "WP_HALDEN_03", "WP_HALDEN_04", "WP_HALDEN_05", "WP_HALDEN_06",
	"WP_HALDEN_07", "WP_HALDEN_08", "WP_HALDEN_09", "WP_HALDEN_10", "WP_HALDEN_11", "WP_HALDEN_12", "WP_TEMPLE_0",
	"WP_TEMPLE_1", "WP_TEMPLE_2", "WP_TEMPLE_3", "WP_TEMPLE_4", "WP_TEMPLE_WARPOST_0", "WP_TEMPLE_WARPOST_1",
	"WP_TEMPLE_WARPOST_2", "WP_TEMPLE_WARPOST_3", "WP_TEMPLE_WARPOST_4", "WP_FINALE_FLAME"};
// The index ties three names together: temple i has the map marker WP_TEMPLE_i and the building
// site WP_TEMPLE_WARPOST_i. Taken and Lost build those names from the same i, so the order here is
// also the order of the TempleIds and TempleHeld fields.
const char* const Temples[] = {"TEMPLE_00", "TEMPLE_01", "TEMPLE_02", "TEMPLE_03", "TEMPLE_04"};
const char* const Wraiths[] = {"Wraith 0", "Wraith 1", "Wraith 2", "Wraith 3"};
// Indexed by the number the generator draws below 4, so a reordering would send the expected
// retreat to the wrong waypoint even though the draw itself is right.
const char* const RetreatPoints[] = {"WP_RETREAT_00", "WP_RETREAT_01", "WP_RETREAT_02", "WP_RETREAT_03"};

// The saved block's fields in order, with their element count and width, transcribed from the
// mission's state table.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"KingId", 1, 4},
	{"WraithIds", 4, 4},
	{"WraithFodderId", 1, 4},
	{"SlaveMasterId", 1, 4},
	{"BertramId", 1, 4},
	{"RaidPartyId", 1, 4},
	{"Reserved", 1, 4},
	{"TempleIds", 5, 4},
	{"TemplesHeld", 1, 4},
	{"TempleHeld", 5, 1},
	{"PendingObjective", 1, 4},
};
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// Builds expected traces as lines of text for the tests below. The pieces that create something
// take a next counter by reference and advance it exactly as the host hands out ids, so pieces
// must be built in the order the mission acts. Take gives the trace with its "@" marker lines,
// such as "@Event(0, 0, 0)"; TakeCalls gives the calls alone, so expectations for it leave the
// markers out.
class GloomReturnsPluginTest : public MissionPluginTest
{
protected:
	// The base class gets the world-name fixture, from which Id and Num resolve names, and the
	// plug-in under test.
	GloomReturnsPluginTest()
		: MissionPluginTest(GLOOM_RETURNS_FIXTURE, GLOOM_RETURNS_PLUGIN)
	{
	}

	// A fresh mission past the opening and its resume step, seeded with the given tick count,
	// with an empty trace.
	void StartMission(uint32_t tick = ScriptHost::DefaultTickCountStart)
	{
		// A new host each time lets a test call this in a loop: ids start again at FirstCreatedId,
		// and no trigger, reply or held temple is carried over from the case before.
		StartHost();
		// Set before Setup, so that the number is in place whenever the mission seeds its
		// generator. The raid test seeds an L_Random with the same number and expects the same
		// draws.
		host->SetTickCount(tick);
		host->Setup();
		// Delivers timer 0, which Setup arms for 0.1 s. The opening it runs arms timer 6 for 1.1
		// s, and the next advance delivers that one.
		host->Advance(0.1f);
		host->Advance(1.1f);
		host->Trace().Clear();
	}
	// Bertram idle after the opening and 240 s on: the raiding party is made (FirstCreatedId).
	void StartRaid()
	{
		ASSERT_TRUE(host->FireArmed(10));
		host->Advance(240.0f);
		host->Trace().Clear();
	}

	// Pieces of expected traces.
	Lines LookUpWaypoints() const { return WaypointLookUps(Waypoints); }
	// An "&" before a value marks an output argument and shows what the host wrote to it, here the
	// id the fixture gives that name.
	std::string LookUp(const char* name) const { return "GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"; }
	// A line of actor 21 with the third argument true, unlike Remark. The result is the host's
	// answer and does not follow ms: Whole(1097, 0) still ends in "-> 2000" unless a test tells
	// the host to answer otherwise.
	static std::string Whole(uint32_t line, uint32_t ms = 2000, uint32_t result = 2000)
	{
		return "DialoguePlayLine(21, " + std::to_string(line) + ", true, " + std::to_string(ms) +
			", -1, -1, -1, true) -> " + std::to_string(result);
	}
	// The result stays 2000 whatever ms is, so Remark(1101, 4000) expects 4000 among the arguments
	// and 2000 after the arrow.
	static std::string Remark(uint32_t line, uint32_t ms)
	{
		return "DialoguePlayLine(21, " + std::to_string(line) + ", false, " + std::to_string(ms) +
			", -1, -1, -1, true) -> 2000";
	}
	// Seconds are passed as text because the trace is compared as text: "0.25" and "2.0" have to
	// be written just as the host prints them.
	static std::string Wait(const char* seconds) { return std::string("WaitSystemTime(") + seconds + ")"; }
	static std::string Camera(const char* name)
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)";
	}
	static std::string Timer(uint32_t timer, const char* seconds)
	{
		return "RegisterCountdownGameTimer(" + std::to_string(timer) + ", " + seconds + ")";
	}
	// The order counts: background first, then the actor, then the unit. PortraitOut has no actor
	// step, so each later PortraitIn names the king again, which matters when the ending has a new
	// one.
	static Lines PortraitIn(const std::string& king)
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(500, 1.0, false, 0)", "DialogueSetLeftPortraitActor(21, " + king + ")",
			"DialogueFadeLeftPortraitUnitToAlpha(1000, 1.0, false, 0)"};
	}
	static Lines PortraitOut()
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(1000, 0.0, false, 0)",
			"DialogueFadeLeftPortraitUnitToAlpha(1000, 0.0, false, 0)"};
	}
	// The four "&1.0" are the levels the host hands back. The mission has to keep them, since
	// timer 6 passes them to CinematicRestoreSound and they are written to the saved block as
	// CinematicSoundLevels.
	static std::string PrepareSound()
	{
		return "CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, 0.4, 0.2, 1.0, 0.8, 0.4)";
	}
	// Clears the playlist before adding 21, so that nothing from the intro is left in it. Timer 6
	// ends with this after the opening, and timer 8 does the same after a load.
	static Lines Music21() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(21)", "MusicStartMusic()"}; }
	// Saving and loading are off from before the first line until after EndGame, so both waits
	// fall inside that stretch. The last call matters as much as the first: it turns the switch on
	// again.
	static Lines Defeat()
	{
		return {"EnableSaveLoad(false)", "DialoguePlayLine(22, 950, true, 2000, -1, -1, -1, true) -> 2000",
			"WaitGameTime(1.0)", "DialoguePlayLine(22, 955, true, 2000, -1, -1, -1, true) -> 2000", "WaitGameTime(1.0)",
			"EndGame(false)", "EnableSaveLoad(true)"};
	}
	std::string Bertram() const { return Id("BERTRAM"); }
	// The four wraiths, then the slave master.
	std::vector<std::string> Escort() const
	{
		std::vector<std::string> escort;
		for (const char* wraith : Wraiths)
			escort.push_back(Id(wraith));
		escort.push_back(Id("Slave Master 0"));
		return escort;
	}

	// The full Setup trace in call order. Later tests lean on what is armed here: timer 0, the
	// triggers for the three waypoints, one gain trigger for each temple, Bertram's 50 percent
	// threshold and the death of everything player 0 has.
	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, LookUpWaypoints());
		lines.push_back(LookUp("Vorrhun King 0"));
		for (const char* wraith : Wraiths)
			lines.push_back(LookUp(wraith));
		// Both pieces of gear given here are used later: 0 on the WRAITH_FODDER unit in the intro,
		// 14 whenever Bertram heals. He stays hidden until the intro shows him.
		Add(lines, {LookUp("WRAITH_FODDER"), LookUp("Slave Master 0"), LookUp("BERTRAM"), "UnitHide(" + Bertram() + ", true, false)", "UnitBattleGearGiveBattleGear(" + Bertram() + ", 14)", "UnitBattleGearGiveBattleGear(" + Bertram() + ", 0)"});
		for (const char* temple : Temples)
			lines.push_back(LookUp(temple));
		Add(lines,
			{
				"DialogueEnableSpeech()",
				"DialogueEnableSubtitles()",
				"DialogueLoadActor(21)",
				"DialogueLoadActor(22)",
				"DialogueLoadActor(0)",
				"RegisterEverythingDead(0)",
				"RegisterUnitHealthBelowPercentage(" + Bertram() + ", 50.0)",
				"RegisterPlayerNearWaypoint(0, " + Id("WP_WARNING") + ", 10)",
				"RegisterPlayerNearWaypoint(0, " + Id("WP_ENCOURGE") + ", 10)",
				"RegisterPlayerNearWaypoint(0, " + Id("WP_GSPID_JOIN") + ", 12)",
			});
		// Only gains are registered at the start. A loss trigger for a temple appears when it is
		// taken, and a gain trigger again when it is lost, so each temple has one of the two armed
		// at a time.
		for (const char* temple : Temples)
			lines.push_back("RegisterPlayerGainedPlaceOfPowerAtObject(0, " + Id(temple) + ")");
		for (int type : {30, 35, 1, 25, 34})
			lines.push_back("UnitSetTypeEnabled(" + std::to_string(type) + ", false)");
		lines.push_back("PlayerAddTechnique(1, 22)");
		for (int technique : {35, 38, 47, 50, 58, 57, 59, 19, 66, 60, 61, 62, 65, 54, 23, 42, 40})
			lines.push_back("EnableTechnique(" + std::to_string(technique) + ", false)");
		lines.push_back("EnableBuildingTypeEvil(8, false)");
		// The host answers false to each question, so a learned trigger follows for all three.
		// Event 76 later brings one of these numbers back, as 36 does in the event table.
		for (int gear : {29, 36, 8})
		{
			lines.push_back("PlayerHasPlayerPurchasedBattleGear(0, " + std::to_string(gear) + ") -> false");
			lines.push_back("RegisterBattleGearLearned(0, " + std::to_string(gear) + ")");
		}
		// The timer in this stretch is the one that starts the opening. The Setup test advances
		// 0.09 s, just short of its 0.1 s, to show that nothing else is due before it.
		Add(lines,
			{
				"EnableAIFreeUnitDefense(1, false)",
				"EnableAIFighting(1, false)",
				"EnableSky()",
				"SetSkyTexture(1547, 1547)",
				"ResourceSetFood(0, 450)",
				"ResourceSetOre(0, 250)",
				"SetGameConsoleEvil()",
				"SetMissionType(12)",
				"SetCampaignTypeEvil()",
				"RegisterCountdownGameTimer(0, 0.1)",
				"SetScriptStatus(-1)",
				"EnableFogOfWar()",
				"EnableShroud(true)",
				"SetPlayerTechLevel(0, 3)",
				"GameCameraMoveToUnit(" + Id("Vorrhun King 0") + ")",
				"UnitAddToGlobalHeroPortrait(" + Id("Vorrhun King 0") + ")",
				"PlayerSetNameAsProfileName(0)",
				"PlayerSetName(1, 1123)",
				"PlayerOmitPlayerFromScoreReport(3)",
				"PlayerContributeScoreToAnotherPlayer(2, 1)",
				"PlayerOmitPlayerFromScoreReport(4)",
			});
		return lines;
	}

	// The part of the opening between CinematicPrepareSound and CinematicEnd. The sound levels are
	// not restored here: that waits for timer 6, after the trace of this event has ended.
	Lines ExpectedIntroCinematic() const
	{
		const std::string king = Id("Vorrhun King 0");
		Lines lines = {PrepareSound(), "MusicClearPlaylist()", "MusicAddToPlaylist(47)", "MusicAddToPlaylist(21)",
			"MusicStartMusic()", "CameraEnable()", Camera("CWP_INTRO"), "CinematicBegin(1.0, true)"};
		Add(lines, PortraitIn(king));
		Add(lines,
			{
				Whole(1040),
				Wait("0.25"),
				Whole(1045),
				Camera("CWP_TEMPLE_00"),
				Wait("0.25"),
				Whole(1050),
				Wait("0.5"),
				Whole(1055),
				Camera("CWP_TEMPLE_01"),
				Wait("0.25"),
				Whole(1060),
				Wait("0.25"),
				Whole(1065),
				Camera("CWP_TEMPLE_02"),
				Wait("0.25"),
				Whole(1070),
				Wait("0.25"),
				Whole(1075),
				Camera("CWP_INTRO"),
			});
		// The king sets off only once the camera is back from the three temples, and he is told to
		// stand ground right after the move order.
		Add(lines, {"CameraFollowPath(\"CP_INTRO\", 5.0, true)", "UnitMoveWaypoint(" + king + ", " + Id("WP_MOVE") + ", false, false, false, true)", "UnitStandGround(" + king + ", false, true)", Wait("0.25"), Whole(1080), Wait("0.25")});
		for (const char* wraith : Wraiths)
			lines.push_back("UnitStandGround(" + Id(wraith) + ", false, true)");
		// Bertram is shown and unit damage turned on before he uses gear 0 on the WRAITH_FODDER
		// unit. The 1.8 s of game time lies between that strike and his move to the first retreat
		// point.
		Add(lines,
			{
				"UnitStandGround(" + Id("WRAITH_FODDER") + ", false, true)",
				"UnitStandGround(" + Id("Slave Master 0") + ", false, true)",
				"UnitStandGround(" + Bertram() + ", false, false)",
				"UnitHide(" + Bertram() + ", false, false)",
				"UnitEnableGlobalUnitDamage(true)",
				"UnitBattleGearActivateTargetUnit(" + Bertram() + ", 0, " + Id("WRAITH_FODDER") + ", false, false, true)",
				"WaitGameTime(1.8)",
				"UnitMoveWaypoint(" + Bertram() + ", " + Id("WP_RETREAT_00") + ", true, false, false, true)",
			});
		for (uint32_t line : {1085, 1090, 1095, 1096})
			Add(lines, {Whole(line), Wait("0.25")});
		// The last line passes 0 where the others pass 2000 and has no 0.25 s wait after it, so it
		// stands outside the loop.
		lines.push_back(Whole(1097, 0));
		Add(lines, PortraitOut());
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	// The whole event of timer 0. The escort and the king are looked up again before any of them
	// is given an order, so these look-ups appear a second time after those of Setup.
	Lines ExpectedOpening() const
	{
		const std::string king = Id("Vorrhun King 0");
		Lines lines = {"@Event(0, 0, 0)", "CinematicFadeOutBeforeCinematic(1.0)"};
		for (const char* wraith : Wraiths)
			lines.push_back(LookUp(wraith));
		Add(lines, {LookUp("Slave Master 0"), LookUp("Vorrhun King 0")});
		// Each unit turns to the king and starts animation 35 before the next unit is handled, so
		// the calls come in pairs for each unit and not as two separate passes.
		for (const std::string& unit : Escort())
			Add(lines, {"UnitFaceUnit(" + unit + ", " + king + ", true)", "UnitPlayAnimationLooped(" + unit + ", 35, 0)"});
		Add(lines, ExpectedIntroCinematic());
		for (const std::string& unit : Escort())
			lines.push_back("UnitPlayAnimationOnce(" + unit + ", 35, 0)");
		// The idle trigger is registered after the move to WP_RETREAT_01, and it leads to the
		// raid: event 10 arms timer 7 for 240 s. The objective is added here but highlighted only
		// by timer 6, so until then its number waits in PendingObjective.
		Add(lines,
			{
				"UnitDelete(" + Id("WRAITH_FODDER") + ")",
				"CinematicFadeInAfterCinematic(1.0)",
				"GameCameraMoveToUnit(" + king + ")",
				"UnitMoveWaypoint(" + Bertram() + ", " + Id("WP_RETREAT_01") + ", true, false, false, true)",
				"RegisterUnitIdle(" + Bertram() + ")",
				"AddNewMainObjective(797, false)",
				"SetObjectiveDescriptionID(797, 798)",
				"SetObjectiveType(797, 1)",
			});
		for (int i = 0; i < 5; ++i)
			lines.push_back("AddMinimapMarker(" + Id("WP_TEMPLE_" + std::to_string(i)) + ", 0)");
		lines.push_back(Timer(6, "1.1"));
		return lines;
	}

	// Temple i taken: its building and effect get the next two ids; then timer 2, unless this is
	// the fifth (the caller adds the victory).
	Lines Taken(int i, uint32_t& next, bool fifth = false) const
	{
		// The ids are drawn in the order of the declarators, building first. With next at 1000 the
		// building is 1000, the effect is 1001 and next leaves as 1002.
		const std::string temple = Id(Temples[i]), warpost = Id("WP_TEMPLE_WARPOST_" + std::to_string(i));
		const std::string building = Str(next++), effect = Str(next++);
		Lines lines = {"RegisterPlayerLostPlaceOfPowerAtObject(0, " + temple + ")",
			"BuildingCreateBuildingAtWaypoint(1, 0, " + warpost + ", 0.0, true, false) -> " + building,
			"BuildingSetInvincible(" + building + ", true)", "ObjectSetObjectCorruption(" + temple + ", true)",
			"EffectPlayWayPoint(334, " + warpost + ", &" + effect + ")",
			"RemoveMinimapMarker(" + Id("WP_TEMPLE_" + std::to_string(i)) + ", 0)"};
		// Timer 2 brings the king's remark 5 s later. The fifth temple goes straight into the
		// victory, so no remark is armed for it.
		if (!fifth)
			lines.push_back(Timer(2, "5.0"));
		return lines;
	}
	// Temple i lost: the building raised when it was taken goes; the effect takes the next id.
	// A building of none ("-1") is not deleted.
	Lines Lost(int i, const std::string& building, uint32_t& next) const
	{
		const std::string temple = Id(Temples[i]), warpost = Id("WP_TEMPLE_WARPOST_" + std::to_string(i));
		// Only the effect takes an id, so a loss moves next on by one where a gain moves it by
		// two. The remark 1103 is spoken within the event and needs no timer.
		Lines lines = {"RegisterPlayerGainedPlaceOfPowerAtObject(0, " + temple + ")", "ObjectSetObjectCorruption(" + temple + ", false)",
			"EffectPlayWayPoint(313, " + warpost + ", &" + Str(next++) + ")"};
		if (building != "-1")
			lines.push_back("BuildingDeleteBuilding(" + building + ")");
		lines.push_back("DialoguePlayLine(21, 1103, false, 2000, -1, -1, -1, true) -> 2000");
		return lines;
	}

	// The victory from its first call, with the king alive (or, when not, a new king for player
	// 4 made with the next id), ids taken from next on, and the given length of line 1155.
	Lines Victory(uint32_t& next, bool kingAlive = true, uint32_t line1155 = 2000, const char* systemWait = "2.0",
		const char* gameWait = "5.0") const
	{
		// Ids are used in the order new king if needed, 46 soldiers, flame, last effect. From 1000
		// with the king alive, the soldiers are 1000 to 1045, the flame 1046 and the effect 1047,
		// and next leaves as 1048. With a new king each of these is one higher.
		std::string king = Id("Vorrhun King 0");
		Lines lines;
		if (kingAlive)
			Add(lines, {"UnitGetFirstUnitOfType(0, 32, &" + king + ")", "UnitIsUnitAlive(" + king + ") -> true"});
		else
		{
			// A search that finds nobody writes -1, and the alive test on -1 answers false. The
			// king made in its place must be used for the camera and both portraits that follow,
			// so the variable is replaced.
			king = Str(next++);
			Add(lines, {"UnitGetFirstUnitOfType(0, 32, &-1)", "UnitIsUnitAlive(-1) -> false", "UnitCreate(32, 4, &" + king + ", " + Id("WP_MOVE") + ", false)"});
		}
		Add(lines, {"GameCameraMoveToUnit(" + king + ")", "CinematicFadeOutBeforeCinematic(1.0)"});
		Add(lines, FinaleArmy(next));
		Add(lines, {PrepareSound(), "MusicAddToPlaylist(46)", "MusicSetPlaylistNext()", "MusicStartMusic()", "CameraEnable()", "CinematicBegin(1.0, true)"});
		Add(lines, PortraitIn(king));
		// A reply set for DialoguePlayLine covers all lines, so 1135 and 1140 show the same length
		// as 1155. Only the length of 1155 decides the waits at the end.
		Add(lines, {Whole(1135, 2000, line1155), Wait("0.25"), Whole(1140, 1000, line1155)});
		Add(lines, PortraitOut());
		const std::string flame = Str(next++);
		Add(lines, {Camera("CWP_FINALE_2"), "WaitGameTime(2.0)", "EffectPlayWayPoint(357, " + Id("WP_FINALE_FLAME") + ", &" + flame + ")", "WaitGameTime(3.0)", "CameraFollowPath(\"CP_FINALE_3\", 6.0, true)", "WaitGameTime(6.25)"});
		Add(lines, PortraitIn(king));
		const std::string epicentre = Id("WP_DEATH_EPICENTER");
		Add(lines,
			{
				"DialoguePlayLine(21, 1155, false, 2000, -1, -1, -1, true) -> " + std::to_string(line1155),
				"UnitEnableGlobalUnitDamage(true)",
				"EffectPlayWayPoint(139, " + epicentre + ", &" + Str(next++) + ")",
				"GrowingMagicRadiusCreateKillUnits(0, " + epicentre + ", 70.0, 0.5, false)",
				"GrowingMagicRadiusCreateKnockbackUnits(0, " + epicentre + ", 70.0, 0.7, 35.0, 30.0, false)",
				Wait(systemWait),
			});
		// Null when the line alone fills the seven seconds: no wait of zero or less is expected,
		// the call is left out.
		if (gameWait)
			lines.push_back(std::string("WaitGameTime(") + gameWait + ")");
		Add(lines, PortraitOut());
		Add(lines, {"CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}
	// The finale army of player 1, transcribed group by group.
	Lines FinaleArmy(uint32_t& next) const
	{
		// The order given to a unit is separate from how it was made. The group at WP_HALDEN_03 is
		// created on a building but patrols with the plain call, while the others that patrol use
		// the building one.
		enum Order
		{
			OnBuilding,
			Patrol,
			Guard
		};
		struct Group
		{
			const char* at;
			std::vector<int> types;
			Order order;
			const char* target;
			bool created = false; // UnitCreate beside the point, not on a building
		};
		// The order of rows and of types within a row decides the ids, since each unit takes the
		// next one. Moving a row changes the expected id of every unit in between.
		const Group groups[] = {
			{"WP_HALDEN_00", {3, 2, 3, 2}, OnBuilding, "WP_HALDEN_01"},
			{"WP_HALDEN_01", {2, 4, 3, 2}, OnBuilding, "WP_HALDEN_02"},
			{"WP_HALDEN_06", {2, 4, 3, 2, 2}, Guard, nullptr},
			{"WP_HALDEN_07", {3, 4, 4, 2}, OnBuilding, "WP_HALDEN_04"},
			{"WP_HALDEN_05", {2, 4, 3, 3}, OnBuilding, "WP_HALDEN_08"},
			{"WP_HALDEN_10", {2, 4, 3, 2, 4, 3, 4, 3, 2, 2, 3, 4, 2}, Guard, nullptr, true},
			{"WP_HALDEN_11", {2, 3, 2, 2}, Guard, nullptr},
			{"WP_HALDEN_03", {3, 2, 3, 2}, Patrol, "WP_HALDEN_12"},
			{"WP_HALDEN_09", {3, 4, 3, 3}, OnBuilding, "WP_HALDEN_04"},
		};
		Lines lines;
		for (const Group& group : groups)
		{
			// Each unit is created and given its order before the next is made, so the two calls
			// alternate in the trace.
			for (int type : group.types)
			{
				const std::string unit = Str(next++);
				const std::string t = std::to_string(type);
				if (group.created)
					lines.push_back("UnitCreate(" + t + ", 1, &" + unit + ", " + Id(group.at) + ", true)");
				else
					lines.push_back("UnitCreateOnBuilding(" + t + ", 1, &" + unit + ", " + Id(group.at) + ")");
				if (group.order == OnBuilding)
					lines.push_back("UnitPatrolToWaypointOnBuilding(" + unit + ", " + Id(group.target) + ", false, false, true)");
				else if (group.order == Patrol)
					lines.push_back("UnitPatrolToWaypoint(" + unit + ", " + Id(group.target) + ", false, false, true)");
				else
					lines.push_back("UnitStandGuard(" + unit + ", true, false)");
			}
		}
		return lines;
	}

	// The raid made by timer 7: the party is the next id.
	Lines RaidMade(uint32_t party) const
	{
		// What timer 7 does while there is no party. Once one exists, the same timer only clears
		// its orders, as the raid test shows. Bertram is put in the party before it is deployed
		// against player 0.
		const std::string p = Str(party);
		Lines lines = {"EnableAIFighting(2, true)", "CreateRaidingWarParty(2, &" + p + ")", "AddUnitToWarParty(2, " + p + ", " + Bertram() + ")",
			"ClearWarPartyAttackFocusList(2, " + p + ")"};
		// Each string holds the last four arguments of one call. They are added after the list is
		// cleared, and in this order.
		for (const char* focus : {"20, 0, -1, -1", "26, 0, 33, -1", "22, 0, -1, -1", "26, 0, 27, -1", "14, 0, -1, -1"})
			lines.push_back("AddWarPartyAttackFocusType(2, " + p + ", " + focus + ")");
		lines.push_back("DeployWarPartyToPlayerID(2, " + p + ", 0)");
		return lines;
	}
	// Pairs the move order with a trigger for its completion. That trigger is the event 84 which
	// starts the healing, so without the second call the party would reach its point and the cycle
	// would stop there.
	Lines Retreat(uint32_t party, uint32_t point) const
	{
		return {"AIWarPartyMoveToWaypoint(2, " + Str(party) + ", " + Id(RetreatPoints[point]) + ", true, true, false)",
			"RegsiterAIWarPartyHasCompletedOrder(2, " + Str(party) + ", 2)"};
	}
	// With no party (none made yet) Bertram heals but no party is told to wait.
	Lines Heal(uint32_t party) const
	{
		// Gear 14 is used on Bertram and the end of the healing is awaited as event 8, at 99.9
		// percent. The party waits meanwhile, until timer 7 clears its orders.
		Lines lines = {"UnitBattleGearActivate(" + Bertram() + ", 14, true)"};
		if (party != ScriptWorld::None)
			lines.push_back("AIWarPartyWaitForOrders(2, " + Str(party) + ", true)");
		lines.push_back("RegisterUnitHealthAbovePercentage(" + Bertram() + ", 99.9)");
		return lines;
	}
	// Closes the cycle. Timer 7 sends the party out again after 10 s, and arming the 50 percent
	// threshold anew lets event 9 start the next retreat.
	Lines Healed() const { return {Timer(7, "10.0"), "RegisterUnitHealthBelowPercentage(" + Bertram() + ", 50.0)"}; }
};

TEST_F(GloomReturnsPluginTest, SetupLooksUpEveryNameAndArmsOnlyItsOwnTriggers)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(GloomReturnsPluginTest, OpeningPlaysTheIntroThenHighlightsTheTempleObjective)
{
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());

	host->Advance(1.1f);
	Lines resume = {"@Event(0, 6, 0)", "SetCurrentHighlightedObjective(797)", "PopObjectivesScreen()",
		"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music21());
	ExpectExact(Take(), resume);
}

// FireRaw delivers an event whether or not it is armed, which is how timers 1 and 9, which have no
// action, can be tried. Each case starts a new mission, so one timer's follow-up cannot show in
// the next trace.
TEST_F(GloomReturnsPluginTest, EachStepOfTheTimerChain)
{
	struct Case
	{
		uint32_t timer;
		Lines calls;
	};
	// No objective is highlighted here, unlike in the opening test: StartMission has already run
	// timer 6, which used up the pending objective, so a second timer 6 only restores sound and
	// music.
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music21());
	const Case cases[] = {{2, {Remark(1101, 4000)}}, {3, {Remark(1110, 5000), Timer(4, "5.0")}}, {4, {Remark(1115, 5000)}},
		{5, {Remark(1130, 5000)}}, {6, resume}, {7, RaidMade(FirstCreatedId)}, {8, Music21()}, {1, {}}, {9, {}}};
	// Timer 0, the opening, is delivered by the host in the opening's own test.
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.timer);
		StartMission();
		host->FireRaw(0, c.timer, 0);
		ExpectExact(TakeCalls(), c.calls);
	}
}

TEST_F(GloomReturnsPluginTest, EachRowOfTheEventTable)
{
	struct Case
	{
		const char* name;
		int code;
		std::string p1, p2; // names resolved through the fixture, or numbers
		Lines calls;
	};
	// Every case runs on a new host, so the counter is set back to 1000 before the next trace that
	// creates something is built.
	uint32_t next = FirstCreatedId;
	const Lines taken = Taken(3, next);
	next = FirstCreatedId;
	const Lines victory = Victory(next);
	const std::string spider = Str(FirstCreatedId);
	L_Random random;
	random.Seed(ScriptHost::DefaultTickCountStart);
	const Case cases[] = {
		{"8 Bertram healed", 8, "BERTRAM", "0", Healed()},
		// No party made yet: nothing to order (the retreat point is drawn all the same).
		{"9 Bertram below half", 9, "BERTRAM", "0", (random.NextBelow(4), Lines{})},
		{"10 Bertram idle", 10, "BERTRAM", "0", {Timer(7, "240.0")}},
		{"24 everything of player 0 dead", 24, "0", "0", Defeat()},
		{"28 near the warning", 28, "0", "WP_WARNING", {Remark(1105, 5000), Timer(3, "5.0")}},
		{"28 near the encouragement", 28, "0", "WP_ENCOURGE", {Remark(1120, 5000), Timer(5, "5.0")}},
		{"28 near the spider", 28, "0", "WP_GSPID_JOIN",
			{"DialoguePlayLine(0, 1100, false, 2000, -1, -1, -1, true) -> 2000", "ConvertPlayer(3, 0)",
				"UnitCreate(27, 3, &" + spider + ", " + Id("WP_GSPIDERGEN") + ", false)", "UnitChangePlayer(" + spider + ", 0)",
				"UnitMoveWaypoint(" + spider + ", " + Id("WP_GSPID_JOIN") + ", false, false, false, true)"}},
		{"28 another waypoint", 28, "0", "WP_MOVE", {}},
		{"63 the next key", 63, "0", "0", victory},
		{"67 a temple gained", 67, "0", "TEMPLE_03", taken},
		{"67 no temple", 67, "0", "WP_TEMPLE_3", {}},
		{"69 a temple lost that is not held", 69, "0", "TEMPLE_02", {}},
		{"69 no temple", 69, "0", "BERTRAM", {}},
		{"76 battle gear learned", 76, "0", "36", {"AddNewBattleGearHint(36)"}},
		{"84 the party at its retreat point", 84, "0", "0", Heal(ScriptWorld::None)},
		{"5 a code the mission does not handle", 5, "BERTRAM", "0", {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StartMission();
		// A string is first looked up as a fixture name and read as a number only if there is
		// none: "TEMPLE_03" becomes its id, "36" becomes 36. A misspelt name would make std::stoul
		// throw and not pass as zero.
		auto number = [this](const std::string& value)
		{
			const uint32_t id = Num(value);
			return id != ScriptWorld::None ? id : uint32_t(std::stoul(value));
		};
		host->FireRaw(c.code, number(c.p1), number(c.p2));
		ExpectExact(TakeCalls(), c.calls);
	}
}

// The held count runs 1, 2, 3, 2, 3, 4, 3, 4, 5, so four is reached twice without a win. The sixth
// gain ends nothing either; only the count of temples held at the moment decides.
TEST_F(GloomReturnsPluginTest, TemplesHeldFollowGainsAndLossesAndOnlyTheFifthGainWins)
{
	StartMission();
	struct Step
	{
		bool gained;
		int temple;
		bool wins;
	};
	// A loss and a retake before the fifth, and a loss of another temple in between.
	const Step steps[] = {{true, 0, false}, {true, 1, false}, {true, 2, false}, {false, 1, false}, {true, 3, false},
		{true, 4, false}, {false, 0, false}, {true, 1, false}, {true, 0, true}};
	uint32_t next = FirstCreatedId;
	// Remembers which building stands at each temple, since a loss must delete that very one. A
	// retake overwrites the entry: temple 1 is first 1002, goes with the loss, and comes back as
	// 1012.
	std::map<int, std::string> buildings;
	for (const Step& step : steps)
	{
		SCOPED_TRACE(testing::Message() << (step.gained ? "gain " : "loss ") << step.temple);
		const int code = step.gained ? 67 : 69;
		// FireRaw would deliver the event even if nothing were registered, so the registration is
		// checked first. This is what shows that gain and loss triggers are swapped at each step.
		bool armed = false;
		for (const ScriptRegistration& pending : host->Triggers().Pending())
			armed = armed || (pending.code == code && pending.p2 == Num(Temples[step.temple]));
		EXPECT_TRUE(armed) << "the game would not deliver it";
		host->FireRaw(code, 0, Num(Temples[step.temple]));
		Lines expected;
		if (step.gained)
		{
			// Read before Taken advances the counter, because the building takes the first of its
			// two ids.
			buildings[step.temple] = Str(next);
			expected = Taken(step.temple, next, step.wins);
			if (step.wins)
				Add(expected, Victory(next));
		}
		else
			expected = Lost(step.temple, buildings[step.temple], next);
		ExpectExact(TakeCalls(), expected);
		// A gain short of five brings the king's remark 5 s later.
		if (step.gained && !step.wins)
		{
			// Lets timer 2 run out now, so that its remark does not turn up in the trace of the
			// next step.
			host->Advance(5.0f);
			ExpectExact(TakeCalls(), {Remark(1101, 4000)});
		}
	}
}

// A temple is gained or lost once: the game reporting a held temple gained again, or one not
// held lost, changes nothing, so four held are not counted five and the victory waits for the
// fifth temple.
TEST_F(GloomReturnsPluginTest, ARepeatedGainOrLossChangesNothing)
{
	StartMission();
	uint32_t next = FirstCreatedId;
	for (int i = 0; i < 4; ++i)
		host->FireRaw(67, 0, Num(Temples[i]));
	// Four gains used two ids each, so the fifth temple starts at 1008. The ignored events in
	// between must use none, or the ids expected below would not fit.
	next += 8;
	host->Advance(5.0f); // the remarks
	host->Trace().Clear();
	host->FireRaw(67, 0, Num(Temples[3]));
	ExpectExact(TakeCalls(), {});
	host->FireRaw(69, 0, Num(Temples[4]));
	ExpectExact(TakeCalls(), {});
	EXPECT_EQ(SavedNow(SavedFields)["TemplesHeld"], std::vector<uint32_t>{4});
	host->FireRaw(67, 0, Num(Temples[4]));
	Lines fifth = Taken(4, next, true);
	Add(fifth, Victory(next));
	ExpectExact(TakeCalls(), fifth);
	// After the win the same gain is reported once more, and the ending must not play a second
	// time.
	host->FireRaw(67, 0, Num(Temples[4]));
	ExpectExact(TakeCalls(), {});
}

TEST_F(GloomReturnsPluginTest, TheEndingWaitsSevenSecondsFromTheLastLinesStart)
{
	struct Case
	{
		uint32_t lineMs;
		const char* systemWait;
		const char* gameWait;
	};
	// The two waits add up to seven: 4.5 and 2.5, or 2.0 and 5.0. A line of exactly 7000 ms or
	// longer leaves nothing for the second, and a longer one is not cut short.
	const Case cases[] = {{4500, "4.5", "2.5"}, {2000, "2.0", "5.0"}, {7000, "7.0", nullptr}, {8000, "8.0", nullptr}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.lineMs);
		StartMission();
		// Set after StartMission, so the opening still runs with the usual 2000 and only the
		// ending sees this length.
		host->Respond("DialoguePlayLine", {double(c.lineMs)});
		host->FireRaw(63, 0, 0);
		uint32_t next = FirstCreatedId;
		ExpectExact(TakeCalls(), Victory(next, true, c.lineMs, c.systemWait, c.gameWait));
	}
}

TEST_F(GloomReturnsPluginTest, WithNoKingAliveANewKingOfPlayerFourLeadsTheEnding)
{
	StartMission();
	// Killed through the world, without an event, so the mission finds out only when the ending
	// searches for a king.
	host->World().Kill(Num("Vorrhun King 0"));
	host->FireRaw(63, 0, 0);
	uint32_t next = FirstCreatedId;
	ExpectExact(TakeCalls(), Victory(next, false));

	// The king in the saved block is the new one.
	std::vector<uint8_t> block;
	ASSERT_TRUE(host->Save(block));
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, block, fields));
	EXPECT_EQ(fields["KingId"], std::vector<uint32_t>{FirstCreatedId});
}

TEST_F(GloomReturnsPluginTest, TheRaidRetreatsToARandomPointHealsAndAttacksAgain)
{
	// Seeds at zero, in the middle and close to the top of the 32-bit range, where a tick count is
	// about to wrap.
	for (uint32_t tick : {0u, 123456789u, 0xFFFFFFF0u})
	{
		SCOPED_TRACE(tick);
		StartMission(tick);
		ASSERT_TRUE(host->FireArmed(10));
		// Stops 0.1 s short of the 240 s, so the trace holds only the timer being armed and no
		// early raid.
		host->Advance(239.9f);
		ExpectExact(TakeCalls(), {Timer(7, "240.0")});
		host->Advance(0.1f);
		const uint32_t party = FirstCreatedId;
		ExpectExact(TakeCalls(), RaidMade(party));

		// Runs alongside the mission's generator, one draw for each retreat. An extra draw
		// anywhere in the mission would put the two out of step from that round on.
		L_Random expected;
		expected.Seed(tick);
		for (int round = 0; round < 6; ++round)
		{
			SCOPED_TRACE(round);
			// FireArmed succeeds only if the trigger is registered, so going round six times shows
			// that each step arms the next: 9, 84, 8, timer 7, and 9 again.
			ASSERT_TRUE(host->FireArmed(9));
			ExpectExact(TakeCalls(), Retreat(party, expected.NextBelow(4)));
			ASSERT_TRUE(host->FireArmed(84, party));
			ExpectExact(TakeCalls(), Heal(party));
			ASSERT_TRUE(host->FireArmed(8));
			ExpectExact(TakeCalls(), Healed());
			host->Advance(9.9f);
			ExpectExact(TakeCalls(), {});
			host->Advance(0.1f);
			ExpectExact(TakeCalls(), {"AIWarPartyClearOrders(2, " + Str(party) + ")"});
		}

		// A restored game's generator is a fresh plug-in's, not reseeded by Load.
		ScriptSavedGame saved;
		ASSERT_TRUE(host->SaveGame(saved));
		ASSERT_TRUE(host->RestoreGame(saved));
		// Lets timer 8, armed by the load for 0.1 s, start the music before the trace is cleared.
		host->Advance(0.1f);
		host->Trace().Clear();
		// Left unseeded on purpose: the saved block has no field for the generator, so the draws
		// after a restore start from the default state whatever the tick was.
		L_Random restored;
		for (int round = 0; round < 4; ++round)
		{
			ASSERT_TRUE(host->FireArmed(9));
			ExpectExact(TakeCalls(), Retreat(party, restored.NextBelow(4)));
			ASSERT_TRUE(host->FireArmed(84, party));
			ASSERT_TRUE(host->FireArmed(8));
			host->Advance(10.0f);
			host->Trace().Clear();
		}
	}
}

TEST_F(GloomReturnsPluginTest, ARaidPartyThatCannotBeMadeIsTriedAgainByTheNextTimer)
{
	StartMission();
	// Answers the first call only. With -1 as the party, no member, target or deployment may
	// follow, and the second timer 7 must start from the beginning, EnableAIFighting included.
	host->RespondOnce("CreateRaidingWarParty", {double(ScriptWorld::None)});
	host->FireRaw(0, 7, 0);
	ExpectExact(TakeCalls(), {"EnableAIFighting(2, true)", "CreateRaidingWarParty(2, &-1)"});
	host->FireRaw(0, 7, 0);
	// The failed call has used up id 1000, so the party made on the second try is 1001.
	ExpectExact(TakeCalls(), RaidMade(FirstCreatedId + 1));
}

TEST_F(GloomReturnsPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	// The -1 is the status Setup stored with SetScriptStatus. Skip reads it and does nothing more.
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Two temples taken and the raid made.
void DriveIntoPlay(ScriptHost& host)
{
	// Takes the first gain trigger still armed for player 0, so the two calls give temples 0 and
	// 1. They use ids 1000 to 1003, which makes the raiding party 1004.
	ASSERT_TRUE(host.FireArmed(67, 0));
	ASSERT_TRUE(host.FireArmed(67, 0));
	// Sent raw because timer 7 is not armed at this point; Bertram's idle event and the 240 s are
	// passed over.
	host.FireRaw(0, 7, 0);
	host.Trace().Clear();
}

TEST_F(GloomReturnsPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	// The 22 four-byte values make 88 bytes and the five one-byte TempleHeld flags bring it to 93,
	// with no padding between them.
	ASSERT_EQ(saved.block.size(), 93u);

	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"KingId", {Num("Vorrhun King 0")}},
		{"WraithIds", {Num("Wraith 0"), Num("Wraith 1"), Num("Wraith 2"), Num("Wraith 3")}},
		{"WraithFodderId", {Num("WRAITH_FODDER")}},
		{"SlaveMasterId", {Num("Slave Master 0")}},
		{"BertramId", {Num("BERTRAM")}},
		{"RaidPartyId", {FirstCreatedId + 4}},
		{"Reserved", {0}},
		{"TempleIds", {Num("TEMPLE_00"), Num("TEMPLE_01"), Num("TEMPLE_02"), Num("TEMPLE_03"), Num("TEMPLE_04")}},
		{"TemplesHeld", {2}},
		{"TempleHeld", {1, 1, 0, 0, 0}},
		{"PendingObjective", {0xFFFFFFFFu}},
	};
	// Walks the expected fields, so one that was not decoded reads as an empty list and fails
	// under its own name.
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(GloomReturnsPluginTest, SaveFreshLoadSaveIsByteIdenticalAndTheTemplesGoOn)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));

	// The block holds no war post: Load asks the game for the one at each temple held.
	const std::string post0 = Id("WP_TEMPLE_WARPOST_0"), post1 = Id("WP_TEMPLE_WARPOST_1");
	// Queued in the order Load asks, temple 0 and then temple 1. Temples not held are not asked
	// about, so two answers are enough.
	host->RespondQueue("BuildingGetFirstBuildingOfTypeNearWaypoint", {{777}, {778}});
	Lines load = {"@Load"};
	Add(load, LookUpWaypoints());
	Add(load, {"BuildingGetFirstBuildingOfTypeNearWaypoint(1, " + post0 + ", 0, 5.0, &777)", "BuildingGetFirstBuildingOfTypeNearWaypoint(1, " + post1 + ", 0, 5.0, &778)"});
	Add(load, {"SetGameConsoleEvil()", "SetMissionType(12)", "SetCampaignTypeEvil()", Timer(8, "0.1")});
	Lines restore = {"@Event(0, 8, 0)"};
	Add(restore, Music21());
	ExpectRestoredAlike(saved, load, restore);

	// Two temples were held: the third and fourth arm the remark, the fifth wins. The first lost
	// deletes the post the load found for it.
	uint32_t next = FirstCreatedId + 5;
	// Four ids went to the two temples and one to the party, so next starts at 1005. The held
	// count then runs 3, 4, 3, 4, 5, which shows that the two from the saved block were counted.
	for (int i = 2; i < 4; ++i)
	{
		ASSERT_TRUE(host->FireArmed(67, 0));
		ExpectExact(TakeCalls(), Taken(i, next));
	}
	ASSERT_TRUE(host->FireArmed(69, 0));
	ExpectExact(TakeCalls(), Lost(0, "777", next));
	// Temple 4 comes before temple 0 here because its gain trigger is older: that of temple 0 was
	// registered anew only by the loss just above.
	ASSERT_TRUE(host->FireArmed(67, 0));
	ExpectExact(TakeCalls(), Taken(4, next));
	host->Advance(5.0f); // the remarks
	host->Trace().Clear();
	ASSERT_TRUE(host->FireArmed(67, 0));
	Lines won = Taken(0, next, true);
	Add(won, Victory(next));
	ExpectExact(TakeCalls(), won);
}

// In each pair below, the first number is an index into SavedFields and the second the bytes kept
// of that field. {3, 4} cuts after the first of the four wraith ids, and even that one must not be
// taken over; {3, 0} style pairs cut right at a field's start.
TEST_F(GloomReturnsPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveIntoPlay(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	// What a freshly loaded plug-in holds before Setup.
	std::vector<uint8_t> fresh;
	// A new host that has not run Setup gives the default value of each field, which is what must
	// remain in every field from the cut onwards.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	// The three blocks have no counts and are read whole: a cut anywhere inside one leaves all
	// of it as it was.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh, {{0, 0}, {1, 3}, {2, 0}, {3, 4}, {3, 15}, {4, 0}, {7, 2}, {9, 0}, {9, 19}, {10, 0}, {11, 1}, {11, 4}, {12, 0}, {12, 3}});
}

TEST_F(GloomReturnsPluginTest, AHandWrittenBlockLoadsIntoTheNamedFields)
{
	// Written in the order of SavedFields with a different number in each id field, so a swap of
	// two fields would show: 501 is the king, 502 to 505 the wraiths, 508 Bertram and 509 the
	// party.
	SavedBlockBytes bytes;
	bytes.U32(1);
	for (int i = 0; i < 4; ++i)
		bytes.U32(0x3F000000u); // 0.5f
	bytes.U32(501).U32(502).U32(503).U32(504).U32(505).U32(506).U32(507).U32(508).U32(509).U32(0);
	bytes.U32(Num("TEMPLE_00")).U32(Num("TEMPLE_01")).U32(Num("TEMPLE_02")).U32(Num("TEMPLE_03")).U32(Num("TEMPLE_04"));
	// Four held with the third flag at 0, so count and flags agree and TEMPLE_02 is the one still
	// to be gained. The last value is the objective waiting to be highlighted.
	bytes.U32(4).Byte(1).Byte(1).Byte(0).Byte(1).Byte(1).U32(797);
	ASSERT_EQ(bytes.bytes.size(), 93u);

	host->Setup();
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_TRUE(host->RestoreGame(saved, bytes.bytes));
	std::vector<uint8_t> again;
	ASSERT_TRUE(host->Save(again));
	EXPECT_EQ(again, bytes.bytes);

	// The pending objective and the levels show at timer 6, Bertram and the party are the
	// block's, and with four held the third temple's gain wins.
	host->Trace().Clear();
	// Timer 6 was not run on this host, and the 0.5 levels differ from the 1.0 the host hands out,
	// so both can only come from the block.
	host->FireRaw(0, 6, 0);
	ExpectInOrder(TakeCalls(), {"SetCurrentHighlightedObjective(797)", "CinematicRestoreSound(0.5, 0.5, 0.5, 0.5, 3.0)"});
	host->FireRaw(84, 0, 0);
	ExpectExact(TakeCalls(), {"UnitBattleGearActivate(508, 14, true)", "AIWarPartyWaitForOrders(2, 509, true)", "RegisterUnitHealthAbovePercentage(508, 99.9)"});
	// Moves the count from four to five. The camera going to 501 shows that the king too is the
	// one named in the block.
	host->FireRaw(67, 0, Num("TEMPLE_02"));
	ExpectInOrder(TakeCalls(), {"RegisterPlayerLostPlaceOfPowerAtObject(0, " + Id("TEMPLE_02") + ")", "GameCameraMoveToUnit(501)", "CinematicEndGame(true)"});
}

TEST_F(GloomReturnsPluginTest, HostileEventsAfterTheOpeningRunClean)
{
	StartMission();
	// Small numbers cover timers and players. The large ones lie on both sides of the signed
	// 32-bit limit and at the top of the range, where 0xFFFFFFFF is the same bits as -1.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 99, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu,
		FirstCreatedId};
	// Real ids of several kinds are added, so that events also arrive with an object that exists
	// but may be of the wrong kind, such as a waypoint where a temple is expected.
	for (const char* name : {"TEMPLE_00", "TEMPLE_04", "BERTRAM", "Vorrhun King 0", "WP_WARNING", "WP_GSPID_JOIN"})
		numbers.push_back(Num(name));
	FireEveryEvent(numbers);
}

} // namespace
