/*
 * Loads the built front-scene plug-in into a script host and checks the engine calls it makes
 * against exact expected traces. A test drives an entry point through the host, compares the
 * recorded lines with ExpectTrace and so empties the trace for the next step. Time moves forward
 * just when a test calls Advance, which is what makes the start timer fall due. Saved blocks are
 * compared byte by byte and fed back in altered forms.
 */
#include "L_Startup.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

class FrontScenePluginTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		std::string error;
		ASSERT_TRUE(host.World().LoadFixtureFile(FRONT_SCENE_FIXTURE, error)) << error;
		host.World().SetStrictNames(true);
		ASSERT_TRUE(host.LoadPlugin(FRONT_SCENE_PLUGIN)) << host.LastError();
	}
	void TearDown() override
	{
		// Errors gathered by the host fail the test here even when its own expectations held, so
		// they must be read before the plug-in is unloaded.
		for (const std::string& error : host.Errors())
			ADD_FAILURE() << error;
		host.UnloadPlugin();
		EngineShutdown();
	}

	void ExpectTrace(const Lines& expected)
	{
		std::string message;
		EXPECT_TRUE(ScriptTrace::MatchExact(host.Trace().Lines(), expected, message))
			<< message << "\n"
			<< host.Trace().Text();
		// Emptied after the comparison, so the next call sees just what was recorded since this
		// one.
		host.Trace().Clear();
	}

	ScriptHost host;
};

// What one start timer event must produce. Its first line is the event itself, which
// OnlyTheStartTimerIsHandled replaces when it fires other arguments.
const Lines StartTimerTrace = {
	"@Event(0, 0, 0)",
	"CameraEnable()",
	"CameraMoveToCamWaypoint(\"CamWayPt 6\", 0.0, true, true)",
	"UnitEnableGlobalUnitDamage(false)",
	"DisableFogOfWar(false)",
	"SetTreeFade(false)",
	"DisableSilhouettes()",
	"DialogueEnableSpeech()",
	"DialogueEnableSubtitles()",
	"FadeScreen(0.0, 0.0, 0.0, 0.0, 0.0)",
	"WaitGameTime(0.0)",
};

TEST_F(FrontScenePluginTest, SetupPreparesTheSceneAndArmsOnlyTheStartTimer)
{
	host.Setup();
	ExpectTrace({
		"@Setup",
		"SetScriptStatus(-1)",
		"DisableSky()",
		"SetSkyTexture(1671)",
		"SetSkyDomeCloudyTexture(1671)",
		"SetSkyDomeTextureWrap(2.0, 2.0)",
		"WeatherSetWindDirection(0.5, -1.0)",
		"WeatherSetWindSpeed(50)",
		"WeatherSetMinHumidity(0)",
		"WeatherSetMaxHumidity(0)",
		// red 0.16, green 0.08, blue 0.08, scaled by 255 and truncated: 40, 20, 20
		"PlayerSetTeamColor(0, 0xFF281414)",
		"HideCursor()",
		"RegisterCountdownGameTimer(0, 0.1)",
	});
	ASSERT_EQ(host.Triggers().Pending().size(), 1u);

	// Nothing moves before the start timer falls due.
	host.Advance(0.09f);
	ExpectTrace({});
	// 0.09 and 0.01 s add up to the 0.1 s the timer was registered with.
	host.Advance(0.01f);
	ExpectTrace(StartTimerTrace);
}

TEST_F(FrontScenePluginTest, OnlyTheStartTimerIsHandled)
{
	host.Setup();
	host.Trace().Clear();
	struct Case
	{
		int code;
		uint32_t p1, p2;
		bool reveals;
	};
	// Event code 0 with p1 0 is the start timer; the rows change one value at a time.
	const Case cases[] = {
		{0, 1, 0, false},
		{0, 0xFFFFFFFFu, 0, false},
		{1, 0, 0, false},
		{5, 0, 0, false},
		{24, 0, 0, false},
		{83, 0, 0, false},
		{0, 0, 77, true}, // p2 is not looked at
		{0, 0, 0, true}, // a second start timer repeats the cut and the reveal
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.code << " " << c.p1 << " " << c.p2);
		host.FireRaw(c.code, c.p1, c.p2);
		const std::string entry =
			"@Event(" + std::to_string(c.code) + ", " + FormatTraceUnsigned(c.p1) + ", " + std::to_string(c.p2) + ")";
		Lines expected = {entry};
		if (c.reveals)
		{
			expected = StartTimerTrace;
			// Just the entry line differs between a raw event and the timer's own, as with p2 =
			// 77.
			expected[0] = entry;
		}
		ExpectTrace(expected);
	}
}

TEST_F(FrontScenePluginTest, AbortShowsTextAndSkipOnlyReadsTheStatus)
{
	host.Setup();
	host.Trace().Clear();
	host.Abort();
	ExpectTrace({"@Abort", "TextMessage(\"Abort!\")"});
	host.Skip();
	ExpectTrace({"@Skip", "GetScriptStatus() -> -1"});
}

TEST_F(FrontScenePluginTest, SavedBlockIsTheVersionWordAndSurvivesAFreshLoad)
{
	host.Setup();
	host.Advance(0.1f);
	ScriptSavedGame saved;
	ASSERT_TRUE(host.SaveGame(saved));
	EXPECT_EQ(saved.block, (std::vector<uint8_t>{1, 0, 0, 0}));

	host.Trace().Clear();
	ASSERT_TRUE(host.RestoreGame(saved));
	host.Advance(1.0f);
	ExpectTrace({"@Load"}); // nothing restored, no timer armed

	std::vector<uint8_t> again;
	ASSERT_TRUE(host.Save(again));
	EXPECT_EQ(again, saved.block);
}

TEST_F(FrontScenePluginTest, LoadRefusesOtherVersionsAndShortBlocksWithoutACall)
{
	host.Setup();
	host.Advance(0.1f); // no timer left pending in the saved game
	ScriptSavedGame saved;
	ASSERT_TRUE(host.SaveGame(saved));
	struct Case
	{
		const char* name;
		std::vector<uint8_t> block;
		bool loads;
	};
	// The version is four bytes, lowest first, so {1, 1, 0, 0} reads as 0x101 and must be refused
	// although its first byte is 1.
	const Case cases[] = {
		{"version 0", {0, 0, 0, 0}, false},
		{"version 2", {2, 0, 0, 0}, false},
		{"version 0x101", {1, 1, 0, 0}, false},
		{"three bytes", {1, 0, 0}, false},
		{"empty", {}, false},
		{"bytes after the version are not read", {1, 0, 0, 0, 9, 9}, true}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		host.Trace().Clear();
		EXPECT_EQ(host.RestoreGame(saved, c.block), c.loads);
		host.Advance(1.0f);
		// The bare entry line shows that neither a refused nor an accepted block led to an engine
		// call.
		ExpectTrace({"@Load"});
	}
}

} // namespace
