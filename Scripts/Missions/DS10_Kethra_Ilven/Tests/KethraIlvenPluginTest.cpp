// Dark-side mission 10 in the script host, against its world-name fixture. Expected traces are
// written out from the mission's description, not from the plug-in's code.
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

// Nothing is made before the opening: base 1's ten guards, then the two bridge guards.
constexpr uint32_t FirstCreatedId = 1000;
// The host numbers what the script creates from 1000 upwards, so base 1's ten guards take 1000 to
// 1009 and the bridge guards 1010 and 1011. These ids are fixed here, not derived: a unit added to
// or dropped from the opening shifts them and AfterOpeningId with them.
constexpr uint32_t BridgeGuard1 = 1010;
constexpr uint32_t BridgeGuard2 = 1011;
constexpr uint32_t AfterOpeningId = 1012;
// The war posts the tests raise, by site.
constexpr uint32_t Post[5] = {7000, 7001, 7002, 7003, 7004};
// Stands both for "no building found" and for a site whose post has been lost. It is distinct from
// 0, which a site holds while no post has yet been raised there, and the saved-block checks tell
// the two apart.
constexpr uint32_t None = 0xFFFFFFFFu;

// The order is part of the expectation: setup and load are both compared with look-ups in exactly
// this sequence, so a name moved here must move in the plug-in too.
const char* const Waypoints[] = {"WP_GAME_CAMERA", "WP_WARPOST_1", "WP_WARPOST_2", "WP_WARPOST_3", "WP_WARPOST_4",
	"WP_WARPOST_5", "WP_MOON_TOWER", "WP_ACTIVATE_BASE_2_AND_3", "WP_OBJ_TOWER", "WP_OBJ_BASE_1", "WP_OBJ_BASE_2",
	"WP_OBJ_BASE_3", "WP_TOWER_TOP", "WP_BASE_1_GUARDS_1", "WP_BASE_1_GUARDS_2", "WP_BASE_2_GUARDS_1",
	"WP_BASE_2_GUARDS_2", "WP_BASE_3_GUARDS_1", "WP_BASE_3_GUARDS_2", "WP_TOWER_GUARDS_1", "WP_TOWER_GUARDS_2",
	"WP_BRIDGE_GUARD_1", "WP_BRIDGE_GUARD_2"};
static_assert(std::size(Waypoints) == 23);
// Setup is expected to ask about each type and register it straight afterwards, so these sixteen
// entries stand for thirty-two trace lines in this order.
const uint32_t BattleGearHints[] = {5, 34, 13, 20, 37, 38, 21, 35, 39, 29, 36, 8, 30, 47, 18, 46};

// The saved block, field by field with element count and width, transcribed from the mission's
// state table: 148 bytes, one count word for the three arrays of five.
const SavedField SavedFields[] = {
	{"ScriptStateVersion", 1, 4},
	{"CinematicSoundLevels", 4, 4},
	{"VorrhunKing", 1, 4},
	{"MoonTower", 1, 4},
	{"WarParty", 1, 4},
	{"HintTimerArmed", 1, 1},
	{"ScriptCountWord", 1, 4},
	{"WarpostCount", 1, 4},
	{"WarpostBuilding", 5, 4},
	{"WarpostTargets", 5, 4},
	{"FlagObject", 5, 4},
	{"BasesDestroyed", 1, 1},
	{"WarpostsComplete", 1, 1},
	{"TowerTaken", 1, 1},
	{"BaseDestroyed", 3, 1},
	{"BasesTwoAndThreeActive", 1, 1},
	{"PopGuard", 4, 4},
	{"SableRider", 4, 4},
	{"BridgeGuard1", 1, 4},
	{"BridgeGuard2", 1, 4},
};
// The fields add up as 32 bytes up to WarParty, 1 for the hint flag, 8 for the two counts, 60 for
// the three arrays, 7 single-byte flags and 40 for the ten closing ids: 148.
constexpr size_t SavedBlockSize = 148;
using Decoded = std::map<std::string, std::vector<uint32_t>>;

// Sites are counted from 0 in the tests and in the saved arrays but from 1 in the waypoint names,
// so Site(4) is WP_WARPOST_5.
std::string Site(int site)
{
	return "WP_WARPOST_" + std::to_string(site + 1);
}

// The fixture builds expected traces as text, from small pieces up to whole scenes, and the tests
// compare them with what the host recorded. Helpers that stand for created things draw their ids
// from the shared counter next, so they have to be called in the order in which the script creates
// those things.
class KethraIlvenPluginTest : public MissionPluginTest
{
protected:
	KethraIlvenPluginTest()
		: MissionPluginTest(KETHRA_ILVEN_FIXTURE, KETHRA_ILVEN_PLUGIN)
	{
	}

	// A fresh mission past the opening and the step after it, with an empty trace. Paused, the
	// game's timers wait while a test raises and loses posts.
	void StartMission(bool paused = true)
	{
		StartHost();
		host->Setup();
		// Setup registers timer 0 with 0.1 seconds, so this step plays the opening. The opening in
		// turn registers timer 3 with 1.1 seconds, which the next step lets run out.
		host->Advance(0.1f);
		host->Advance(1.1f);
		// The pause comes after both steps, because a paused game would hold back the very timers
		// that lead through the opening.
		host->SetPaused(paused);
		host->Trace().Clear();
		// The opening has used ids 1000 to 1011, so the counter is set to 1012 whatever an earlier
		// round of the same test left in it.
		next = AfterOpeningId;
	}

	// Pieces of expected traces.
	Lines LookUpWaypoints() const { return WaypointOutLookUps(Waypoints); }
	static Lines Actors() { return {"DialogueEnableSpeech()", "DialogueEnableSubtitles()", "DialogueLoadActor(21)", "DialogueLoadActor(22)"}; }
	// The look-up writes its result through a pointer, and the trace shows such a result as an
	// ampersand followed by the value, here the id the fixture's world gives that name.
	std::string LookUp(const std::string& name) const { return "GetObjectID(" + Quote(name) + ", &" + Id(name) + ")"; }
	// A line with true as its third argument, with no wait of the script's own for its length. The
	// gesture lines of the intro pass false there and spell out their waits instead.
	static std::string Whole(uint32_t actor, uint32_t line)
	{
		return "DialoguePlayLine(" + std::to_string(actor) + ", " + std::to_string(line) +
			", true, 2000, -1, -1, -1, true) -> 2000";
	}
	static std::string Wait(const char* seconds) { return std::string("WaitSystemTime(") + seconds + ")"; }
	static std::string Anim(const std::string& unit, int animation)
	{
		return "UnitPlayAnimationOnce(" + unit + ", " + std::to_string(animation) + ", -1)";
	}
	static std::string Camera(const std::string& name)
	{
		return "CameraMoveToCamWaypoint(" + Quote(name) + ", 0.0, true, true)";
	}
	// The four values of 1.0 are the sound levels the host hands back. They end up in
	// CinematicSoundLevels, and the resume step gives the same four to CinematicRestoreSound. The
	// settings differ between scenes, so the intro and the tower's scene pass their own.
	static std::string PrepareSound(const char* settings = "0.4, 0.2, 1.0, 0.8, 0.4")
	{
		return std::string("CinematicPrepareSound(&1.0, &1.0, &1.0, &1.0, 3.0, 0.6, ") + settings + ")";
	}
	// The resume step on timer 3 and the step after a load on timer 6 both end in these calls, so
	// they share one expectation.
	static Lines Music23() { return {"MusicStopMusic()", "MusicClearPlaylist()", "MusicAddToPlaylist(23)", "MusicStartMusic()"}; }
	static Lines NextTrack(int track)
	{
		return {"MusicAddToPlaylist(" + std::to_string(track) + ")", "MusicSetPlaylistNext()", "MusicStartMusic()"};
	}
	// Seconds are passed as text because traces are compared as text: "1.0" and "1" would not
	// match.
	static std::string Timer(uint32_t timer, const char* seconds)
	{
		return "RegisterCountdownGameTimer(" + std::to_string(timer) + ", " + seconds + ")";
	}
	// The king's id is a parameter since it can change during the mission: at the tower he may be
	// found under a new id, and the portrait must then show that one.
	Lines KingIn(const std::string& king) const
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(500, 1.0, false, 0)", "DialogueSetLeftPortraitActor(21, " + king + ")",
			"DialogueFadeLeftPortraitUnitToAlpha(1000, 1.0, false, 0)"};
	}
	static Lines KingOut()
	{
		return {"DialogueFadeLeftPortraitBackgroundToAlpha(1000, 0.0, false, 0)",
			"DialogueFadeLeftPortraitUnitToAlpha(1000, 0.0, false, 0)"};
	}
	// Setup watches each site with comparison 0. A site watched again, after its post is lost or
	// after a report that finds no building there, uses 4.
	std::string Watch(int site, int comparison) const
	{
		return "RegisterNumBuildingsNearWaypoint(1, 0, " + Id(Site(site)) + ", 6.0, " + std::to_string(comparison) +
			", -1)";
	}
	// Units made at a waypoint, each standing guard at once.
	Lines Guards(uint32_t player, const char* waypoint, const std::vector<int>& types)
	{
		// Each call moves next on by the number of types given. Create and guard calls alternate,
		// unit by unit; the bridge guards are both created before either stands guard, so the
		// opening spells those out itself.
		Lines lines;
		for (int type : types)
		{
			const std::string unit = Str(next++);
			lines.push_back("UnitCreate(" + std::to_string(type) + ", " + std::to_string(player) + ", &" + unit + ", " +
				Id(waypoint) + ", true)");
			lines.push_back("UnitStandGuard(" + unit + ", false, false)");
		}
		return lines;
	}
	// Waking bases 2 and 3 creates 11 units for player 2, 11 for player 3 and 24 for player 5, 46
	// in all. Tests that wake the bases without calling this helper add that 46 to AfterOpeningId
	// by hand, so a change to these lists must be carried over there.
	Lines Activation()
	{
		Lines lines;
		// Setup switched these three off for both players; this is the expected counterpart, all
		// of player 2's calls before player 3's.
		for (const char* p : {"2", "3"})
			for (const char* what : {"Fighting", "Harvesting", "Training"})
				lines.push_back(std::string("EnableAI") + what + "(" + p + ", true)");
		Add(lines, Guards(2, "WP_BASE_2_GUARDS_1", {53, 53}));
		Add(lines, Guards(2, "WP_BASE_2_GUARDS_2", {7, 7, 7, 7, 7, 47, 2, 2, 2}));
		Add(lines, Guards(3, "WP_BASE_3_GUARDS_1", {7, 7, 7, 7, 47, 2, 2, 2, 2}));
		Add(lines, Guards(3, "WP_BASE_3_GUARDS_2", {55, 55}));
		Add(lines, Guards(5, "WP_TOWER_GUARDS_1", {7, 7, 7, 7, 7, 7, 7, 7, 47, 53, 20, 20}));
		Add(lines, Guards(5, "WP_TOWER_GUARDS_2", {7, 7, 7, 7, 7, 7, 7, 7, 47, 53, 53, 20}));
		return lines;
	}
	// Saving and loading are off from before the line is spoken until the game has been ended, and
	// the last call turns them on again.
	static Lines Defeat()
	{
		return {"EnableSaveLoad(false)", Whole(22, 1460), "WaitGameTime(6.0)", "EndGame(false)", "EnableSaveLoad(true)"};
	}
	// The tower's party attacks the posts in order, then guards the tower.
	Lines Orders(const std::string& party, const std::vector<uint32_t>& posts) const
	{
		Lines lines;
		// The first order goes out with false as its last argument and the later ones with true,
		// so they line up behind it. For one post, 7000, that is an attack ending in false and a
		// guard order ending in true; with no posts the guard order itself ends in false.
		bool queue = false;
		for (uint32_t post : posts)
		{
			lines.push_back("AIWarPartyAttackBuilding(5, " + party + ", " + Str(post) + ", false, true, " +
				(queue ? "true)" : "false)"));
			queue = true;
		}
		lines.push_back("AIWarPartyGuardWaypoint(5, " + party + ", " + Id("WP_MOON_TOWER") + ", false, true, " +
			(queue ? "true)" : "false)"));
		return lines;
	}
	// Shows the query together with its answer, so the same helper serves a building that was
	// found and, with None, a search that found nothing.
	std::string Find(int site, uint32_t building) const
	{
		return "BuildingGetFirstBuildingOfTypeNearWaypoint(1, " + Id(Site(site)) + ", 0, 6.0, &" + Str(building) + ")";
	}
	// A raise report for a site, with the building the game finds there (None: none).
	void Raise(int site, uint32_t building)
	{
		// The answer has to be in place before the event is fired, since the plug-in asks for the
		// building while it handles the report. If the site already has a post, the question is
		// not asked at all.
		host->Respond("BuildingGetFirstBuildingOfTypeNearWaypoint", {double(building)});
		host->FireRaw(41, 0, Num(Site(site)));
	}
	// A loss carries the building's id and no site, so the plug-in has to find the site from what
	// it recorded when the post was raised.
	void Lose(uint32_t building) { host->FireRaw(13, building, 0); }

	// The complete trace of Setup, in call order. It is compared exactly, so one extra, missing or
	// swapped call in the plug-in fails the test.
	Lines ExpectedSetup() const
	{
		Lines lines = {"@Setup", "EnableCheckForEndGame(false)", "FadeScreen(0.0, 0.0, 0.0, 1.0, 0.0)"};
		Add(lines, LookUpWaypoints());
		lines.push_back(LookUp("UNIT_VORRHUN_KING"));
		lines.push_back(LookUp("MOON_TOWER"));
		// Names are numbered from 1 and looked up group by group: all flags, then the pop guards,
		// riders, towers and garrison units.
		for (const auto& [prefix, count] : {std::pair{"OBJECT_FLAG_", 5}, std::pair{"UNIT_POP_GUARD_", 5},
				 std::pair{"UNIT_SABLE_RIDER_", 4}, std::pair{"TOWER_", 5}, std::pair{"UNIT_GARRISON_", 15}})
			for (int i = 1; i <= count; ++i)
				lines.push_back(LookUp(prefix + std::to_string(i)));
		Add(lines, Actors());
		Add(lines, {"RegisterEverythingDead(0)", "RegisterAllBuildingsDead(1)", "RegisterAllBuildingsDead(2)", "RegisterAllBuildingsDead(3)"});
		for (int site = 0; site < 5; ++site)
			lines.push_back(Watch(site, 0));
		lines.push_back("RegisterPlayerNearWaypoint(0, " + Id("WP_ACTIVATE_BASE_2_AND_3") + ", 10)");
		// In the fixture's world the player owns none of this gear, so each question answers false
		// and is followed by its registration.
		for (uint32_t type : BattleGearHints)
		{
			lines.push_back("PlayerHasPlayerPurchasedBattleGear(0, " + std::to_string(type) + ") -> false");
			lines.push_back("RegisterBattleGearLearned(0, " + std::to_string(type) + ")");
		}
		Add(lines,
			{
				"EnableSky()",
				"SetSkyTexture(2514, 2515)",
				"SetPlayerTechLevel(0, 5)",
				"ResourceSetFood(0, 350)",
				"ResourceSetOre(0, 400)",
				"SetPlayerTechLevel(1, 5)",
				"LimitAIBuildings(1, 22, 0)",
				"LimitAIBuildings(1, 19, 0)",
				"LimitAIBuildings(1, 17, 0)",
				"ResourceSetFood(1, 400)",
				"ResourceSetOre(1, 400)",
				"EnableAIFighting(1, false)",
				"EnableAIExpansion(1, false)",
				"AIUseCustomProfile(1)",
				"AIProfileSetDifficulty(1, 0)",
				"AIProfileSetAggressivenessAlpha(1, 0.5)",
				"AIProfileSetTacticsAlpha(1, 1.0)",
				"AIProfileSetScoutingAlpha(1, 0.5)",
				"AIProfileSetHarassmentAlpha(1, 0.5)",
				"AIProfileSetUsesBattleGear(1, true)",
				"AIProfileSetUsesHeroes(1, false)",
			});
		// Players 2 and 3 are set up alike except for one call, the training limit on type 53 for
		// player 3, which falls between the building limit and the resources.
		for (const char* player : {"2", "3"})
		{
			const std::string p = player;
			Add(lines, {"SetPlayerTechLevel(" + p + ", 5)", "LimitAIBuildings(" + p + ", 22, 0)"});
			if (p == "3")
				lines.push_back("EnableAIUnitTraining(3, 53, false)");
			Add(lines,
				{
					"ResourceSetFood(" + p + ", 1000)",
					"ResourceSetOre(" + p + ", 1000)",
					"EnableAIFighting(" + p + ", false)",
					"EnableAIExpansion(" + p + ", false)",
					"EnableAIHarvesting(" + p + ", false)",
					"EnableAITraining(" + p + ", false)",
					"AIUseCustomProfile(" + p + ")",
					"AIProfileSetDifficulty(" + p + ", 1)",
					"AIProfileSetAggressivenessAlpha(" + p + ", 0.5)",
					"AIProfileSetTacticsAlpha(" + p + ", 1.0)",
					"AIProfileSetScoutingAlpha(" + p + ", 0.5)",
					"AIProfileSetHarassmentAlpha(" + p + ", 0.1)",
					"AIProfileSetUsesBattleGear(" + p + ", true)",
					"AIProfileSetUsesHeroes(" + p + ", false)",
				});
		}
		// Two of these calls matter to other tests: the 0.1 second timer 0 brings the opening, and
		// the script status of -1 is what Skip reads back.
		Add(lines, {"ObjectInitMeshes(" + Id("MOON_TOWER") + ", 0.0, true)", "SetGameConsoleEvil()", "SetMissionType(18)", "SetCampaignTypeEvil()", "RegisterCountdownGameTimer(0, 0.1)", "SetScriptStatus(-1)", "EnableFogOfWar()", "EnableShroud(true)"});
		for (int i = 1; i <= 5; ++i)
			lines.push_back("UnitStandGuard(" + Id("UNIT_POP_GUARD_" + std::to_string(i)) + ", false, false)");
		lines.push_back("GameCameraScrollToWayPoint(" + Id("WP_GAME_CAMERA") + ", 0.0)");
		for (const char* p : {"1", "2", "3"})
			Add(lines, {"LimitAIBuildings(" + std::string(p) + ", 23, 1)", "LimitAIBuildings(" + std::string(p) + ", 35, 1)"});
		Add(lines, {"PlayerSetNameAsProfileName(0)", "PlayerSetName(1, 1124)", "PlayerContributeScoreToAnotherPlayer(2, 1)", "PlayerContributeScoreToAnotherPlayer(3, 1)", "PlayerContributeScoreToAnotherPlayer(5, 1)", "PlayerOmitPlayerFromScoreReport(4)"});
		// These add up to the fifteen garrison units looked up above. The unit number runs on from
		// tower to tower: tower 1 gets units 1 to 3, tower 2 gets 4 to 7, tower 3 gets 8 and 9,
		// tower 4 gets 10 to 13 and tower 5 gets 14 and 15.
		const int garrisonsPerTower[] = {3, 4, 2, 4, 2};
		int garrison = 1;
		for (int tower = 1; tower <= 5; ++tower)
			for (int i = 0; i < garrisonsPerTower[tower - 1]; ++i, ++garrison)
				lines.push_back("UnitGarrisonBuilding(" + Id("UNIT_GARRISON_" + std::to_string(garrison)) + ", " +
					Id("TOWER_" + std::to_string(tower)) + ", false, false)");
		return lines;
	}

	// The scene inside the opening, from the sound preparation to the end of the cinematic. It
	// creates nothing, so it leaves next alone and can be const.
	Lines ExpectedIntro() const
	{
		const std::string king = Id("UNIT_VORRHUN_KING");
		Lines lines = {PrepareSound("0.35, 0.2, 1.0, 0.65, 0.4"), "MusicClearPlaylist()", "MusicAddToPlaylist(67)",
			"MusicAddToPlaylist(23)", "MusicStartMusic()", "CameraEnable()", Camera("CWP_OPEN_CIN_SHOT_1"),
			"CinematicBegin(1.0, true)"};
		Add(lines, KingIn(king));
		Add(lines, {Anim(king, 7), Whole(21, 1400), Wait("0.25"), Anim(king, 6), Whole(21, 1410), Wait("0.25")});
		// Gestures fall at 40, 50 and 70 per cent of the 2000 ms lines.
		auto timed = [](int line)
		{ return "DialoguePlayLine(21, " + std::to_string(line) + ", false, 2000, -1, -1, -1, true) -> 2000"; };
		// The two waits around each gesture add up to the line's 2.0 seconds: 0.8 and 1.2, 1.0 and
		// 1.0, 1.4 and 0.6. The first two lines are followed by a pause of 0.25; after the third
		// the riders' gestures start at once.
		Add(lines, {timed(1420), Wait("0.8"), Anim(king, 7), Wait("1.2"), Wait("0.25"), timed(1430), Wait("1.0"), Anim(king, 95), Wait("1.0"), Wait("0.25"), timed(1440), Wait("1.4"), Anim(king, 99), Wait("0.6")});
		auto rider = [this](int i)
		{ return Id("UNIT_SABLE_RIDER_" + std::to_string(i)); };
		Add(lines, {Anim(rider(1), 99), Wait("0.3"), "SoundPlaySpeechFXEvent(12, 33, true, -1.0)", Anim(rider(2), 99), Wait("0.1"), Anim(rider(3), 99), Wait("0.3"), Anim(rider(4), 99), Wait("1.0")});
		Add(lines, KingOut());
		lines.push_back("CinematicEnd(1.0)");
		return lines;
	}

	Lines ExpectedOpening()
	{
		// The counter restarts at the first id, so this helper fits a fresh host. Afterwards next
		// stands at 1010, not 1012, because the bridge guards are written with their constants; a
		// test that goes on creating things must set it itself.
		next = FirstCreatedId;
		Lines lines = {"@Event(0, 0, 0)"};
		Add(lines, Guards(1, "WP_BASE_1_GUARDS_1", {7, 7, 7, 7, 7, 47}));
		Add(lines, Guards(1, "WP_BASE_1_GUARDS_2", {48, 48, 48, 48}));
		const std::string bg1 = Str(BridgeGuard1), bg2 = Str(BridgeGuard2);
		// Of the two bridge guards the first alone is watched for an approach, which is why the
		// event table expects nothing when the second is reported.
		Add(lines,
			{
				"UnitCreate(53, 1, &" + bg1 + ", " + Id("WP_BRIDGE_GUARD_1") + ", true)",
				"UnitCreate(53, 1, &" + bg2 + ", " + Id("WP_BRIDGE_GUARD_2") + ", true)",
				"UnitStandGuard(" + bg1 + ", false, false)",
				"UnitStandGuard(" + bg2 + ", false, false)",
				"RegisterUnitNearPlayerUnit(" + bg1 + ", 0, 5.0)",
				"CinematicFadeOutBeforeCinematic(1.0)",
			});
		// The riders were looked up in setup already, and are looked up once more here before
		// their looped animation starts.
		for (int i = 1; i <= 4; ++i)
			lines.push_back(LookUp("UNIT_SABLE_RIDER_" + std::to_string(i)));
		for (int i = 1; i <= 4; ++i)
			lines.push_back("UnitPlayAnimationLooped(" + Id("UNIT_SABLE_RIDER_" + std::to_string(i)) + ", 35, 0)");
		Add(lines, ExpectedIntro());
		// The same animation 35 is now played once, after the cinematic, in place of the loop
		// started before it.
		for (int i = 1; i <= 4; ++i)
			lines.push_back("UnitPlayAnimationOnce(" + Id("UNIT_SABLE_RIDER_" + std::to_string(i)) + ", 35, 0)");
		Add(lines,
			{
				"GameCameraScrollToWayPoint(" + Id("WP_GAME_CAMERA") + ", 0.0)",
				"CinematicFadeInAfterCinematic(1.0)",
				"UnitAddToGlobalHeroPortrait(" + Id("UNIT_VORRHUN_KING") + ")",
				"AddNewMainObjective(806, false)",
				"SetObjectiveDescriptionID(806, 1026)",
				"AddNewChildObjective(806, 819, false)",
				"SetObjectiveDescriptionID(819, 820)",
				"AddNewChildObjective(806, 821, false)",
				"SetObjectiveDescriptionID(821, 822)",
			});
		for (const char* marker : {"WP_OBJ_BASE_1", "WP_OBJ_BASE_2", "WP_OBJ_BASE_3"})
			lines.push_back("AddMinimapMarker(" + Id(marker) + ", 0)");
		// Timer 3 leads to the resume step, which restores the sound and brings up objective 806.
		// Player 1, kept from fighting since setup, may fight from here on.
		Add(lines, {"SetObjectiveType(821, 0)", "SetObjectiveWaypoint(821, " + Id("WP_OBJ_TOWER") + ")", Timer(3, "1.1"), "EnableAIFighting(1, true)"});
		return lines;
	}

	// The fifth post: the garrison dies, the tower changes (line 1410 only while a base stands),
	// objective 823 opens.
	Lines ExpectedTowerCinematic(bool basesStand)
	{
		// The caller must have next at the first unused id: the scene takes three of them, one for
		// the sound and one for each effect.
		const std::string top = Id("WP_TOWER_TOP");
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", "UnitKillAll(5, -1)",
			PrepareSound("0.4, 0.6, 1.0, 0.7, 1.0")};
		Add(lines, NextTrack(66));
		Add(lines, {"CameraEnable()", Camera("CWP_KTOWER_CIN_SHOT_1"), "CinematicBegin(1.0, true)", "UnitEnableGlobalUnitDamage(true)", "DialoguePlayLine(22, 1400, false, 8000, -1, -1, -1, true) -> 2000", "ObjectStartCrossFade(" + Id("MOON_TOWER") + ", 5000, 1.0)", "WaitGameTime(1.0)"});
		// Sounds and effects draw their handles from the same counter as units and war parties.
		// These must stay separate statements in this order so that each gets the id the host
		// gives it.
		lines.push_back("SoundPlaySound(233, 1.0, 0.0) -> " + Str(next++));
		lines.push_back("EffectPlayWayPoint(69, " + top + ", &" + Str(next++) + ")");
		lines.push_back("EffectPlayWayPoint(66, " + top + ", &" + Str(next++) + ")");
		lines.push_back("WaitGameTime(11.0)");
		if (basesStand)
			Add(lines, {Whole(22, 1410), "WaitSystemTime(0.5)"});
		// Timer 3 brings the resume step after the scene, and timer 5 starts the watch for the
		// king at the tower that objective 823 depends on.
		Add(lines, {Whole(22, 1415), "WaitSystemTime(0.5)", "CinematicEnd(1.0)", "CinematicFadeInAfterCinematic(1.0)", "AddNewChildObjective(806, 823, false)", "SetObjectiveDescriptionID(823, 824)", Timer(3, "1.1"), "MarkObjectiveAsComplete(821)", Timer(5, "1.0")});
		return lines;
	}

	// Unlike the other scenes this one neither fades back in nor registers timer 3, since it
	// closes by ending the game.
	Lines ExpectedVictory() const
	{
		Lines lines = {"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound()};
		Add(lines, NextTrack(65));
		Add(lines, {"CameraEnable()", Camera("CWP_KTOWER_CIN_SHOT_1"), "CinematicBegin(1.0, true)"});
		for (int line : {1420, 1430, 1440, 1450})
			Add(lines, {Whole(22, uint32_t(line)), "WaitSystemTime(0.5)"});
		Add(lines, {"CinematicEnd(1.0)", "CinematicEndGame(true)"});
		return lines;
	}

	// The king at the tower, found there again under the id the game gives (-1: none found).
	Lines ExpectedKingAtTower(const std::string& found, const std::string& king, bool victory) const
	{
		// Found and king are separate because the search may fail: the query then shows -1 while
		// the portrait goes on using the id known before. When he is found, both are the new id.
		Lines lines = {"MarkObjectiveAsComplete(823)", "RemoveMinimapMarker(" + Id("WP_OBJ_TOWER") + ", 0)",
			"UnitGetFirstUnitOfTypeNearWaypoint(32, " + Id("WP_MOON_TOWER") + ", 0, 15.0, &" + found + ")",
			"CinematicFadeOutBeforeCinematic(1.0)", PrepareSound(), "CameraEnable()",
			Camera("CWP_KTOWER_CIN_SHOT_1"), "CinematicBegin(1.0, true)"};
		Add(lines, KingIn(king));
		Add(lines, {Anim(king, 7), Whole(21, 1450), Wait("0.25"), Anim(king, 6), Whole(21, 1460), Wait("0.25")});
		Add(lines, KingOut());
		// The resume timer is registered before the victory scene is considered. With the bases
		// already razed, the victory follows in the same trace; otherwise the scene ends here.
		Add(lines, {"CinematicEnd(1.0)", "CinematicFadeInAfterCinematic(1.0)", Timer(3, "1.1")});
		if (victory)
			Add(lines, ExpectedVictory());
		return lines;
	}

	// Posts raised at sites 0 to count - 1, in order, with the trace left empty.
	void RaisePosts(int count)
	{
		// Raising the fifth post plays the tower's scene as well, so a count of 5 leaves the
		// mission past it, with objective 823 open and that part of the trace thrown away.
		for (int site = 0; site < count; ++site)
			Raise(site, Post[site]);
		host->Trace().Clear();
	}

	// After a load the waypoints are looked up again, as they are not in the saved block. Units,
	// flags and the tower are not, since their ids come out of the block.
	Lines ExpectedLoad() const
	{
		Lines lines = {"@Load"};
		Add(lines, LookUpWaypoints());
		Add(lines, Actors());
		// Timer 6 is what starts the music again shortly after the load.
		Add(lines, {"SetGameConsoleEvil()", "SetMissionType(18)", "SetCampaignTypeEvil()", Timer(6, "0.1")});
		return lines;
	}

	// The id the host is expected to give next. It is test state, not read from the host, so it
	// drifts if a test lets the script create something without accounting for it here.
	uint32_t next = FirstCreatedId;
};

TEST_F(KethraIlvenPluginTest, SetupLooksUpEveryNameInOrderAndWatchesTheFiveSites)
{
	host->Setup();
	ExpectExact(Take(), ExpectedSetup());
	// Just short of the 0.1 seconds of timer 0, so nothing may happen yet.
	host->Advance(0.09f);
	ExpectExact(Take(), {});
}

TEST_F(KethraIlvenPluginTest, OpeningThenTheResumeStepShowsObjective806)
{
	// StartMission is not used here because it discards the very trace this test compares. Take
	// keeps the leading line that names the event; TakeCalls, used elsewhere, gives the calls
	// alone.
	host->Setup();
	host->Trace().Clear();
	host->Advance(0.1f);
	ExpectExact(Take(), ExpectedOpening());
	host->Advance(1.1f);
	Lines resume = {"@Event(0, 3, 0)", "SetCurrentHighlightedObjective(806)", "PopObjectivesScreen()", "CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	Add(resume, Music23());
	ExpectExact(Take(), resume);
}

TEST_F(KethraIlvenPluginTest, EachRowOfTheTimerTable)
{
	// Timer 2 (the spawn step) and the war posts have tests of their own.
	Lines resume = {"CinematicRestoreSound(1.0, 1.0, 1.0, 1.0, 3.0)"};
	// Timer 3 also serves the scenes at the tower, so fired later it must restore sound and music
	// without showing the objectives again as it did after the opening.
	Add(resume, Music23());
	const std::string king = Id("UNIT_VORRHUN_KING");
	const struct
	{
		uint32_t timer;
		Lines calls;
	} rows[] = {
		{1, {"AddHintText(1207)"}},
		{3, resume},
		{4, ExpectedKingAtTower("-1", king, false)},
		{5, {"RegisterUnitTypeNearWaypoint(32, 1, " + Id("WP_MOON_TOWER") + ", 15)"}},
		{6, Music23()},
		{7, {}},
		{None, {}},
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.timer);
		// Each row gets a mission of its own, so no row can lean on what an earlier timer changed.
		// Timers 7 and None belong to no step and must bring no calls.
		StartMission();
		host->FireRaw(0, row.timer, 0);
		ExpectExact(TakeCalls(), row.calls);
	}
}

TEST_F(KethraIlvenPluginTest, EachRowOfTheEventTable)
{
	StartMission();
	// Built once, right after StartMission has put next at 1012. The text can serve several rows
	// because every row restarts the mission and so meets the same ids.
	const Lines activation = Activation();
	const struct
	{
		const char* name;
		int code;
		uint32_t p1, p2;
		Lines calls;
	} rows[] = {
		{"an unknown building lost", 13, Post[0], 0, {}},
		{"base 1 razed", 22, 1, 0, [&]
			{
				// Base 1 falling wakes the other two between the removal of its marker and the end
				// of its building, so the activation sits in the middle of this trace.
				Lines lines = {"RemoveMinimapMarker(" + Id("WP_OBJ_BASE_1") + ", 0)"};
				Add(lines, activation);
				lines.push_back("EnableAIBuilding(1, false)");
				return lines;
			}()},
		{"base 2 razed", 22, 2, 0, {"RemoveMinimapMarker(" + Id("WP_OBJ_BASE_2") + ", 0)", "EnableAIBuilding(2, false)"}},
		{"base 3 razed", 22, 3, 0, {"RemoveMinimapMarker(" + Id("WP_OBJ_BASE_3") + ", 0)", "EnableAIBuilding(3, false)"}},
		{"another player's buildings", 22, 0, 0, {}},
		{"everything lost", 24, 0, 0, Defeat()},
		{"the approach", 28, 0, Num("WP_ACTIVATE_BASE_2_AND_3"), activation},
		{"the king near the tower with no posts", 39, 32, Num("WP_MOON_TOWER"), {}},
		{"a report at a site with nothing found", 41, 0, Num(Site(2)), {Find(2, None), Watch(2, 4)}},
		{"a report at no site", 41, 0, Num("WP_MOON_TOWER"), {}},
		{"the bridge guard approached", 59, BridgeGuard1, 0, {"PlayerAddTechnique(1, 52)", "UnitBattleGearActivate(" + Str(BridgeGuard1) + ", 33, false)"}},
		{"the other bridge guard", 59, BridgeGuard2, 0, {}},
		{"battle gear learned", 76, 0, 12, {"AddNewBattleGearHint(12)"}},
		{"the war party disbanded", 77, 5, 1, {}},
		{"an event the mission does not handle", 23, 1, 0, {}},
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.name);
		StartMission();
		host->FireRaw(row.code, row.p1, row.p2);
		ExpectExact(TakeCalls(), row.calls);
	}
}

// Two events can wake bases 2 and 3, and whichever comes second must leave them alone, or all 46
// guards would be created twice.
TEST_F(KethraIlvenPluginTest, BasesTwoAndThreeWakeOnceByTheApproachOrByBase1)
{
	for (bool approachFirst : {true, false})
	{
		SCOPED_TRACE(approachFirst ? "approach first" : "base 1 first");
		StartMission();
		const Lines activation = Activation();
		// The marker and the building switch belong to the fall of base 1 in either order; the
		// activation between them is expected just when the approach has not already happened.
		Lines base1 = {"RemoveMinimapMarker(" + Id("WP_OBJ_BASE_1") + ", 0)"};
		if (!approachFirst)
			Add(base1, activation);
		base1.push_back("EnableAIBuilding(1, false)");
		if (approachFirst)
		{
			ASSERT_TRUE(host->FireArmed(28));
			ExpectExact(TakeCalls(), activation);
		}
		ASSERT_TRUE(host->FireArmed(22, 1));
		ExpectExact(TakeCalls(), base1);
		if (!approachFirst)
		{
			ASSERT_TRUE(host->FireArmed(28));
			ExpectExact(TakeCalls(), {});
		}
	}
}

TEST_F(KethraIlvenPluginTest, WarPostsRaisedAndLostKeepTheirBuildOrder)
{
	// Before the first spawn there is no party yet, so a post raised orders nobody.
	StartMission();
	// The steps run on one mission and build on each other, so their order matters. The count goes
	// 1, 2, stays at 2 through the reports that change nothing, then falls to 1 and 0 and rises to
	// 1 again.
	const struct
	{
		const char* name;
		bool raise;
		int site;
		uint32_t building;
		Lines calls;
	} steps[] = {
		{"the first post, at site 2", true, 2, Post[2], [&]
			{
				Lines lines = {Find(2, Post[2]), "RegisterBuildingKilled(" + Str(Post[2]) + ")"};
				Add(lines, {Timer(2, "1.0"), Timer(1, "10.0")});
				return lines;
			}()},
		{"the second, at site 0", true, 0, Post[0], [&]
			{
				Lines lines = {Find(0, Post[0]), "RegisterBuildingKilled(" + Str(Post[0]) + ")"};
				return lines;
			}()},
		{"site 0 reported again while its post stands", true, 0, Post[0], {}},
		{"a building that is no post lost", false, 0, 9999, {}},
		{"no building lost", false, 0, None, {}},
		{"the first post lost", false, 2, Post[2], {Watch(2, 4)}},
		{"the second lost", false, 0, Post[0], {Watch(0, 4)}},
		{"a post lost twice", false, 0, Post[0], {}},
		// Back to one post: the spawning starts again, the hint does not come again.
		{"a post at site 4", true, 4, Post[4], [&]
			{
				Lines lines = {Find(4, Post[4]), "RegisterBuildingKilled(" + Str(Post[4]) + ")"};
				lines.push_back(Timer(2, "1.0"));
				return lines;
			}()},
		{"a report where no post is found", true, 1, None, {Find(1, None), Watch(1, 4)}},
	};
	for (const auto& step : steps)
	{
		SCOPED_TRACE(step.name);
		if (step.raise)
			Raise(step.site, step.building);
		else
			Lose(step.building);
		ExpectExact(TakeCalls(), step.calls);
	}
	const Decoded fields = SavedNow(SavedFields);
	EXPECT_EQ(fields.at("WarpostCount"), std::vector<uint32_t>{1});
	// Sites 0 and 2 had posts and lost them, so they hold None. Sites 1 and 3 still hold their
	// initial 0, site 1 even after a report that found nothing.
	EXPECT_EQ(fields.at("WarpostBuilding"), (std::vector<uint32_t>{None, 0, None, 0, Post[4]}));
	// The first entry alone is compared, because a removal shifts the list down and entries past
	// the count may be leftovers.
	EXPECT_EQ(fields.at("WarpostTargets")[0], Post[4]);
	EXPECT_EQ(fields.at("HintTimerArmed"), std::vector<uint32_t>{1});
}

TEST_F(KethraIlvenPluginTest, TheFifthPostPlaysTheTowerOnceAndARebuiltPostGoesLast)
{
	for (bool basesFirst : {false, true})
	{
		SCOPED_TRACE(basesFirst ? "bases razed first" : "bases standing");
		StartMission();
		if (basesFirst)
		{
			for (uint32_t player : {1u, 2u, 3u})
				ASSERT_TRUE(host->FireArmed(22, player));
			// The razed bases have created their 46 guards, ids 1012 to 1057, without Activation
			// being called here. The scene's sound is therefore expected as 1058.
			next = AfterOpeningId + 46; // the woken bases' guards
		}
		RaisePosts(4);
		Raise(4, Post[4]);
		Lines fifth = {Find(4, Post[4]), "RegisterBuildingKilled(" + Str(Post[4]) + ")"};
		Add(fifth, ExpectedTowerCinematic(!basesFirst));
		ExpectExact(TakeCalls(), fifth);

		// Lost and rebuilt at its site: watched again, appended last, five again without the
		// tower's scene and without orders (the garrison is gone).
		Lose(Post[1]);
		ExpectExact(TakeCalls(), {Watch(1, 4)});
		// With four posts standing the king's arrival must bring nothing, even though the ring was
		// complete a moment ago.
		host->FireRaw(39, 32, Num("WP_MOON_TOWER"));
		ExpectExact(TakeCalls(), {});
		Raise(1, 7011);
		ExpectExact(TakeCalls(), {Find(1, 7011), "RegisterBuildingKilled(7011)"});
		const Decoded fields = SavedNow(SavedFields);
		EXPECT_EQ(fields.at("WarpostCount"), std::vector<uint32_t>{5});
		// The two arrays are ordered differently. Targets keeps build order, so losing 7001 closes
		// the gap and 7011 goes to the end; WarpostBuilding goes by site, so 7011 takes the place
		// of 7001 at index 1.
		EXPECT_EQ(fields.at("WarpostTargets"), (std::vector<uint32_t>{Post[0], Post[2], Post[3], Post[4], 7011}));
		EXPECT_EQ(fields.at("WarpostBuilding"), (std::vector<uint32_t>{Post[0], 7011, Post[2], Post[3], Post[4]}));
		EXPECT_EQ(fields.at("WarpostsComplete"), std::vector<uint32_t>{1});
		// With five standing, the king near the tower brings timer 4.
		host->FireRaw(39, 32, Num("WP_MOON_TOWER"));
		ExpectExact(TakeCalls(), {Timer(4, "1.0")});
	}
}

TEST_F(KethraIlvenPluginTest, TheTowerSpawnsOneUnitASecondUntilItsPartyIsFull)
{
	// This test needs running timers: it follows the chain in which each spawn registers timer 2
	// for the next one.
	StartMission(false);
	host->Advance(1.0f); // past the resume step's neighbourhood
	host->Trace().Clear();
	Raise(0, Post[0]);
	host->Trace().Clear();
	const std::string tower = Id("WP_MOON_TOWER");
	// A spawn for a party with n units: the unit, and when the party was empty its deployment.
	auto spawn = [&](const std::string& party, uint32_t units, bool create)
	{
		Lines lines;
		if (create)
			lines.push_back("CreateAssaultWarParty(5, &" + party + ")");
		lines.push_back("AIWarPartyGetNumUnits(5, " + party + ", &" + std::to_string(units) + ")");
		const std::string unit = Str(next++);
		Add(lines, {"UnitCreate(7, 5, &" + unit + ", " + tower + ", true)", "AddUnitToWarParty(5, " + party + ", " + unit + ")", "UnitHide(" + unit + ", true, false)", "UnitHide(" + unit + ", false, false)"});
		if (units == 0)
			Add(lines, {"DeployWarPartyToWayPoint(5, " + party + ", " + tower + ")", "RegisterAIWarPartyDisbanded(5, " + party + ")"});
		lines.push_back(Timer(2, "1.0"));
		Add(lines, Orders(party, {Post[0]}));
		return lines;
	};
	// The party gets 1012 and its first two units 1013 and 1014.
	const std::string party = Str(next++);
	host->Advance(1.0f);
	ExpectExact(TakeCalls(), spawn(party, 0, true));
	// Seven is the last count that still gets a unit; the eight answered further down ends the
	// chain without registering timer 2 again.
	host->Respond("AIWarPartyGetNumUnits", {7});
	host->Advance(1.0f);
	ExpectExact(TakeCalls(), spawn(party, 7, false));
	// Full: the chain ends and nothing more comes, whatever time passes.
	host->Respond("AIWarPartyGetNumUnits", {8});
	host->Advance(1.0f);
	ExpectExact(TakeCalls(), {"AIWarPartyGetNumUnits(5, " + party + ", &8)"});
	// Three steps of one second have passed since the post was raised, so seven more reach the ten
	// seconds of timer 1. A spawn in that time would show up in the exact comparison.
	host->Advance(7.0f); // ten seconds after the first post, its hint
	ExpectExact(TakeCalls(), {"AddHintText(1207)"});

	// The count falling to 0 and rising to 1 starts it again; a disbanded party is made anew.
	host->Respond("AIWarPartyGetNumUnits", {0});
	Lose(Post[0]);
	host->FireRaw(77, 5, 0);
	Raise(0, Post[0]);
	host->Trace().Clear();
	const std::string second = Str(next++);
	host->Advance(1.0f);
	ExpectExact(TakeCalls(), spawn(second, 0, true));
}

TEST_F(KethraIlvenPluginTest, VictoryComesWithTheSecondOfTowerAndBases)
{
	for (bool basesFirst : {true, false})
	{
		SCOPED_TRACE(basesFirst ? "bases first" : "tower first");
		StartMission();
		const std::string king = Id("UNIT_VORRHUN_KING");
		// The trace is cleared after the first two bases, so just the third is compared: it alone
		// completes objective 819. A failed ASSERT in here leaves the lambda, not the test.
		auto razeBases = [&](bool victory)
		{
			ASSERT_TRUE(host->FireArmed(22, 1));
			ASSERT_TRUE(host->FireArmed(22, 2));
			host->Trace().Clear();
			ASSERT_TRUE(host->FireArmed(22, 3));
			Lines last = {"RemoveMinimapMarker(" + Id("WP_OBJ_BASE_3") + ", 0)", "EnableAIBuilding(3, false)", "MarkObjectiveAsComplete(819)"};
			if (victory)
				Add(last, ExpectedVictory());
			ExpectExact(TakeCalls(), last);
		};
		if (basesFirst)
			razeBases(false);
		RaisePosts(5);
		// Timer 5 is fired by hand as the game is paused. It sets up the watch for the king, and
		// his arrival then registers timer 4 with the 1.0 second that passes below.
		ASSERT_TRUE(host->FireArmed(0, 5)); // the king watched for at the tower
		ASSERT_TRUE(host->FireArmed(39, 32));
		host->Trace().Clear();
		// Found at the tower under a new id, the king's portrait shows it. The game resumed, the
		// tower's scene ends and the second after it passes.
		host->RespondOnce("UnitGetFirstUnitOfTypeNearWaypoint", {4242});
		host->SetPaused(false);
		host->Advance(1.0f);
		// Compared in order, not exactly, because the first post also started the spawn timer and
		// its calls can fall into the same second.
		ExpectInOrder(TakeCalls(), ExpectedKingAtTower("4242", "4242", basesFirst));
		// The new id has to reach the saved block too, or a loaded game would go back to the
		// king's old one.
		EXPECT_EQ(SavedNow(SavedFields).at("VorrhunKing"), std::vector<uint32_t>{4242});
		if (!basesFirst)
		{
			host->SetPaused(true);
			host->Trace().Clear();
			razeBases(true);
		}
		// Won, the mission plays no more: not the tower again, nor the bases, nor a defeat.
		host->SetPaused(true);
		host->Trace().Clear();
		// These are fired whether or not the script still waits for them. Other calls are
		// tolerated; what must not appear is a further scene, an ended game or a completed
		// objective.
		host->FireRaw(39, 32, Num("WP_MOON_TOWER"));
		host->FireRaw(0, 4, 0);
		host->FireRaw(22, 3, 0);
		host->FireRaw(24, 0, 0);
		for (const std::string& call : TakeCalls())
			EXPECT_TRUE(call.find("Cinematic") == std::string::npos && call.find("EndGame") == std::string::npos &&
				call.find("MarkObjective") == std::string::npos)
				<< call;
	}
}

TEST_F(KethraIlvenPluginTest, SkipReadsTheStatusAndAbortTurnsTheThreeSwitchesBackOn)
{
	StartMission();
	// The status is the -1 that Setup stored with SetScriptStatus.
	host->Skip();
	ExpectExact(Take(), {"@Skip", "GetScriptStatus() -> -1"});
	// An abort may cut a scene short between switching something off and on again, as in the
	// defeat, where saving is off during the wait. Turning everything back on covers that case.
	host->Abort();
	ExpectExact(Take(), {"@Abort", "EnableSaveLoad(true)", "UnitEnableGlobalUnitDamage(true)", "BuildingEnableGlobalBuildingDamage(true)"});
}

// Base 1 razed (bases 2 and 3 awake), four posts raised, the first of them lost and its site
// built again, the war party made.
void DriveToFourPosts(ScriptHost& host)
{
	// A failed ASSERT returns from this helper alone, and the calling test carries on from a
	// half-driven state.
	ASSERT_TRUE(host.FireArmed(22, 1));
	for (uint32_t site = 0; site < 4; ++site)
	{
		host.RespondOnce("BuildingGetFirstBuildingOfTypeNearWaypoint", {double(Post[site])});
		host.FireRaw(41, 0, host.World().IdOf("WP_WARPOST_" + std::to_string(site + 1)));
	}
	// Losing and rebuilding the first post makes the site order and the build order differ, so a
	// test on this state notices if the two arrays are mixed up.
	host.FireRaw(13, Post[0], 0);
	host.RespondOnce("BuildingGetFirstBuildingOfTypeNearWaypoint", {7010.0});
	host.FireRaw(41, 0, host.World().IdOf("WP_WARPOST_1"));
	// Timer 2 is fired by hand to create the party. The 46 woken guards end at 1057, so the party
	// is 1058 and its first unit 1059.
	host.FireRaw(0, 2, 0);
	host.Trace().Clear();
}

TEST_F(KethraIlvenPluginTest, SavedBlockDecodesToTheDrivenState)
{
	StartMission();
	DriveToFourPosts(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ASSERT_EQ(saved.block.size(), SavedBlockSize);
	Decoded fields;
	ASSERT_TRUE(DecodeSavedBlock(SavedFields, saved.block, fields));
	// Ids are collected from names numbered from 1. Four pop guards and four riders are kept in
	// the block, against five flags.
	auto named = [this](const char* prefix, int count)
	{
		std::vector<uint32_t> ids;
		for (int i = 1; i <= count; ++i)
			ids.push_back(Num(prefix + std::to_string(i)));
		return ids;
	};
	const uint32_t one = 0x3F800000u; // 1.0f, the levels the host hands back
	const uint32_t party = AfterOpeningId + 46; // after the woken bases' guards
	const Decoded expected = {
		{"ScriptStateVersion", {1}},
		{"CinematicSoundLevels", {one, one, one, one}},
		{"VorrhunKing", {Num("UNIT_VORRHUN_KING")}},
		{"MoonTower", {Num("MOON_TOWER")}},
		{"WarParty", {party}},
		{"HintTimerArmed", {1}},
		{"ScriptCountWord", {5}},
		{"WarpostCount", {4}},
		{"WarpostBuilding", {7010, Post[1], Post[2], Post[3], 0}},
		{"WarpostTargets", {Post[1], Post[2], Post[3], 7010, 0}},
		{"FlagObject", named("OBJECT_FLAG_", 5)},
		{"BasesDestroyed", {0}},
		{"WarpostsComplete", {0}},
		{"TowerTaken", {0}},
		{"BaseDestroyed", {1, 0, 0}},
		{"BasesTwoAndThreeActive", {1}},
		{"PopGuard", named("UNIT_POP_GUARD_", 4)},
		{"SableRider", named("UNIT_SABLE_RIDER_", 4)},
		{"BridgeGuard1", {BridgeGuard1}},
		{"BridgeGuard2", {BridgeGuard2}},
	};
	for (const auto& [name, values] : expected)
		EXPECT_EQ(fields[name], values) << name;
}

TEST_F(KethraIlvenPluginTest, SaveFreshLoadSaveIsByteIdenticalAndThePostsGoOn)
{
	StartMission();
	DriveToFourPosts(*host);
	host->SetPaused(false);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	Lines restore = {"@Event(0, 6, 0)"};
	Add(restore, Music23());
	ExpectRestoredAlike(saved, ExpectedLoad(), restore);

	// The party still attacks the posts in build order, and the fifth completes the ring.
	host->SetPaused(true);
	host->Trace().Clear();
	const std::string party = Str(AfterOpeningId + 46);
	// Firing the spawn timer makes the loaded script give its party new orders, which shows that
	// the party's id and the build order both came back: 7010, rebuilt last, is attacked last.
	host->FireRaw(0, 2, 0);
	ExpectInOrder(TakeCalls(), Orders(party, {Post[1], Post[2], Post[3], 7010}));
	// The four loaded posts and this one make five, so the count and the sites must have been
	// restored for objective 821 to be completed.
	Raise(4, Post[4]);
	ExpectInOrder(TakeCalls(), {"MarkObjectiveAsComplete(821)"});
}

TEST_F(KethraIlvenPluginTest, CountWordsBelowAndAboveTheCapacityFollowTheFrameworksRule)
{
	// A block written by hand: every word its own value, the arrays as long as the count word
	// says. Count 3 fills three elements of each array and leaves the rest; count 7 fills five
	// and skips the other two, so every later field is read from its place.
	for (uint32_t countWord : {3u, 7u})
	{
		SCOPED_TRACE(countWord);
		StartHost();
		SavedBlockBytes block;
		// The block changes length with the count word: three arrays each lose two words for a
		// count of 3, giving 124 bytes, and gain two for a count of 7, giving 172.
		block.U32(1);
		for (uint32_t i = 0; i < 4; ++i)
			block.U32(0x3F800000u);
		block.U32(0x101).U32(0x102).U32(0x103).Byte(1).U32(countWord).U32(2);
		for (uint32_t array = 0; array < 3; ++array)
			for (uint32_t i = 0; i < countWord; ++i)
				block.U32(0x200 + 0x10 * array + i);
		// Seven single bytes: the three flags for the bases, posts and tower, then the three bases
		// with the first one razed, then the flag that bases 2 and 3 are awake.
		block.Byte(0).Byte(0).Byte(0).Byte(1).Byte(0).Byte(0).Byte(1);
		// Ten words: four pop guards from 0x300, four riders from 0x304, then the bridge guards
		// 0x308 and 0x309. If the surplus elements of a count of 7 were not skipped, these would
		// be read from the wrong place.
		for (uint32_t i = 0; i < 10; ++i)
			block.U32(0x300 + i);
		host->Trace().Clear();
		ASSERT_TRUE(host->Load(block.bytes));
		ExpectExact(Take(), ExpectedLoad());

		const Decoded fields = SavedNow(SavedFields);
		const uint32_t read = countWord < 5 ? countWord : 5;
		for (const auto& [name, array] : {std::pair{"WarpostBuilding", 0u}, std::pair{"WarpostTargets", 1u}, std::pair{"FlagObject", 2u}})
		{
			// Elements past those read are expected as 0, which is what a freshly started plug-in
			// holds.
			std::vector<uint32_t> expected(5, 0);
			for (uint32_t i = 0; i < read; ++i)
				expected[i] = 0x200 + 0x10 * array + i;
			EXPECT_EQ(fields.at(name), expected) << name;
		}
		EXPECT_EQ(fields.at("ScriptCountWord"), std::vector<uint32_t>{5}); // ours again when saved
		EXPECT_EQ(fields.at("WarpostCount"), std::vector<uint32_t>{2});
		EXPECT_EQ(fields.at("WarParty"), std::vector<uint32_t>{0x103});
		EXPECT_EQ(fields.at("BaseDestroyed"), (std::vector<uint32_t>{1, 0, 0}));
		EXPECT_EQ(fields.at("BasesTwoAndThreeActive"), std::vector<uint32_t>{1});
		EXPECT_EQ(fields.at("PopGuard"), (std::vector<uint32_t>{0x300, 0x301, 0x302, 0x303}));
		EXPECT_EQ(fields.at("BridgeGuard2"), std::vector<uint32_t>{0x309});
	}
}

TEST_F(KethraIlvenPluginTest, TheCountStaysWithinZeroAndFiveWhateverArrivesOrIsLoaded)
{
	// Raise reports for all five sites twice, then losses of unknown ids.
	StartMission();
	// In the second round every site already has a post, so the buildings 7100 to 7104 must not be
	// recorded. That is why Post[0] + 100 counts as unknown in the losses that follow.
	for (int round = 0; round < 2; ++round)
		for (int site = 0; site < 5; ++site)
			Raise(site, Post[site] + uint32_t(round) * 100);
	for (uint32_t unknown : {0u, 1u, 9999u, None, Post[0] + 100})
		Lose(unknown);
	Decoded fields = SavedNow(SavedFields);
	EXPECT_EQ(fields.at("WarpostCount"), std::vector<uint32_t>{5});
	EXPECT_EQ(fields.at("WarpostTargets"), (std::vector<uint32_t>{Post[0], Post[1], Post[2], Post[3], Post[4]}));
	for (uint32_t post : Post)
		Lose(post);
	// The second pass reports posts that are already gone; a count lowered without a match would
	// fall below zero here.
	for (uint32_t post : Post)
		Lose(post);
	fields = SavedNow(SavedFields);
	EXPECT_EQ(fields.at("WarpostCount"), std::vector<uint32_t>{0});

	// A block whose count is 9: held to five, so reports and losses stay inside the arrays.
	SavedBlockBytes block;
	block.U32(1);
	for (uint32_t i = 0; i < 4; ++i)
		block.U32(0);
	// The count word is the true 5, so the arrays are read normally, and the count of 9 after it
	// is the one value out of range.
	block.U32(Num("UNIT_VORRHUN_KING")).U32(Num("MOON_TOWER")).U32(None).Byte(1).U32(5).U32(9);
	for (uint32_t array = 0; array < 3; ++array)
		for (uint32_t i = 0; i < 5; ++i)
			block.U32(array < 2 ? Post[i] : 0);
	for (int i = 0; i < 7; ++i)
		block.Byte(0);
	for (int i = 0; i < 10; ++i)
		block.U32(0);
	ASSERT_EQ(block.bytes.size(), SavedBlockSize);
	StartHost();
	ASSERT_TRUE(host->Load(block.bytes));
	host->Trace().Clear();
	EXPECT_EQ(SavedNow(SavedFields).at("WarpostCount"), std::vector<uint32_t>{5});
	for (int site = 0; site < 5; ++site)
		Raise(site, 8000 + uint32_t(site));
	// All five sites are taken, so the reports end before the search for a building and no call is
	// made.
	ExpectExact(TakeCalls(), {});
	Lose(Post[2]);
	ExpectExact(TakeCalls(), {Watch(2, 4)});
	fields = SavedNow(SavedFields);
	EXPECT_EQ(fields.at("WarpostCount"), std::vector<uint32_t>{4});
	// Removing 7002 moves 7003 and 7004 down one place. The last slot is not cleared, so 7004
	// stands there twice, with the second copy beyond the count of 4.
	EXPECT_EQ(fields.at("WarpostTargets"), (std::vector<uint32_t>{Post[0], Post[1], Post[3], Post[4], Post[4]}));
	host->FireRaw(0, 2, 0);
	// Post[2] is already gone, so four of these five losses match. The leftover copy of 7004 must
	// not be counted as a fifth, and the count ends at exactly 0.
	for (uint32_t post : Post)
		Lose(post);
	EXPECT_EQ(SavedNow(SavedFields).at("WarpostCount"), std::vector<uint32_t>{0});
}

// A block that ends right after a count of 6 is refused, and the count it did read is held to the
// five places: the next loss and raise walk the arrays only (the sanitizers see any step past).
TEST_F(KethraIlvenPluginTest, ABlockCutAfterTheCountLeavesItWithinTheArrays)
{
	StartMission();
	RaisePosts(2);
	SavedBlockBytes block;
	block.U32(1);
	for (int i = 0; i < 4; ++i)
		block.U32(FloatBits(1.0f));
	// The version, the levels, three ids, the flag and two counts make 41 bytes, so the block
	// stops just where WarpostBuilding would begin.
	block.U32(100).U32(125).U32(0x422).Byte(1).U32(5).U32(6);
	EXPECT_FALSE(host->Load(block.bytes));
	ExpectExact(Take(), {"@Load"});
	Decoded fields = SavedNow(SavedFields);
	EXPECT_EQ(fields.at("WarpostCount"), std::vector<uint32_t>{5});
	// The arrays were not reached, so they keep the two posts raised before the load, while the
	// count now says five.
	EXPECT_EQ(fields.at("WarpostTargets"), (std::vector<uint32_t>{Post[0], Post[1], 0, 0, 0}));

	Lose(Post[1]);
	ExpectExact(TakeCalls(), {Watch(1, 4)});
	Lose(7999);
	fields = SavedNow(SavedFields);
	EXPECT_EQ(fields.at("WarpostCount"), std::vector<uint32_t>{4});
	// Removing 7001 shifts the zeros behind it down over its place, and the loss of 7999 matches
	// nothing, so the count falls by one and no further.
	EXPECT_EQ(fields.at("WarpostTargets"), (std::vector<uint32_t>{Post[0], 0, 0, 0, 0}));
}

TEST_F(KethraIlvenPluginTest, LoadRefusesOtherVersionsAndKeepsOnlyTheWholeFieldsBeforeACut)
{
	StartMission();
	DriveToFourPosts(*host);
	ScriptSavedGame saved;
	ASSERT_TRUE(host->SaveGame(saved));
	ExpectOtherVersionsRefused(saved);

	// What a freshly loaded plug-in holds before Setup: all zero.
	std::vector<uint8_t> fresh;
	// The plug-in is saved before Setup so that its block shows untouched values. A field that a
	// cut block did not fully deliver can then be told from one taken from the driven save.
	StartHost();
	ASSERT_TRUE(host->Save(fresh));
	ASSERT_EQ(fresh.size(), SavedBlockSize);
	// Each pair is a field's index in SavedFields and the number of its bytes that remain: {9, 19}
	// stops one byte short of the 20 bytes of WarpostTargets, and {8, 0} ends exactly before
	// WarpostBuilding.
	ExpectCutBlocksReplaceOnlyWholeFields(SavedFields, saved, fresh,
		{{0, 0}, {0, 3}, {1, 0}, {1, 13}, {2, 0}, {3, 2}, {4, 0}, {5, 0}, {6, 0}, {6, 2}, {7, 0}, {7, 3}, {8, 0},
			{8, 7}, {9, 19}, {10, 4}, {11, 0}, {14, 2}, {15, 0}, {16, 9}, {17, 15}, {18, 0}, {19, 3}});
}

TEST_F(KethraIlvenPluginTest, HostileEventsAfterFourPostsRunClean)
{
	StartMission(false);
	DriveToFourPosts(*host);
	// The values mix small numbers that pass for players, timers and types, the limits of signed
	// and unsigned words, and ids that are live in this state, so that some events match recorded
	// things and others miss them.
	std::vector<uint32_t> numbers = {0, 1, 2, 3, 5, 32, 0x7FFFFFFFu, 0xFFFFFFFEu, None, BridgeGuard1, Post[1], 7010};
	for (const char* name : {"WP_WARPOST_1", "WP_MOON_TOWER"})
		numbers.push_back(Num(name));
	// Every report finds a building, so raises and losses both come round.
	host->Respond("BuildingGetFirstBuildingOfTypeNearWaypoint", {double(Post[4])});
	FireEveryEvent(numbers);
	const Decoded fields = SavedNow(SavedFields);
	// What the events do in detail is left open; the one rule checked is that the count still fits
	// the arrays of five.
	EXPECT_LE(fields.at("WarpostCount")[0], 5u);
}

} // namespace
