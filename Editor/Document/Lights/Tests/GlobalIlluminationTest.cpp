// The global light without a device: day and night fractions, the sun's path across the map,
// the clock text, the darkening overlay's grid and strip, and copies made for presets.
#include "CGlobalIllumination.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Narrows each UTF-16 unit to a char so that a failed comparison prints readable text. The cast
// keeps only the low byte, which is enough for digits and a colon.
std::string Clock(uint32_t seconds)
{
	L_String text;
	FormatTimeOfDay(seconds, text);
	std::string narrow;
	for (const char16_t* c = text.GetText(); *c != 0; ++c)
		narrow.push_back(char(*c));
	return narrow;
}

struct GlobalIlluminationTest : ::testing::Test
{
	GlobalIlluminationTest()
	{
		global.Setup(nullptr, true);
		// The two extents differ, so a swap of width and height in the sun's path would fail the
		// checks on x and z.
		global.SetTerrainExtent(Width, Height);
	}

	static constexpr float Width = 200.0f;
	static constexpr float Height = 100.0f;
	CGlobalIllumination global;
};
}

TEST_F(GlobalIlluminationTest, SetupGivesANewDayAndTheSunAWarmKeyHolder)
{
	EXPECT_EQ(global.GetTimeOfDay(), 0.5f);
	EXPECT_EQ(global.GetSunrise(), 0.25f);
	EXPECT_EQ(global.GetSunset(), 0.75f);
	EXPECT_EQ(global.GetDayLength(), 3600.0f);
	EXPECT_EQ(global.GetShadowLength(), 1.0f);
	EXPECT_EQ(global.GetShadowColor(), L_Color(0, 0, 0, 136));
	ASSERT_NE(global.GetKeyHolder(), nullptr);
	EXPECT_TRUE(global.GetKeyHolder()->IsGlobal());
	EXPECT_EQ(global.GetKeyHolder()->GetKeyframeCount(), 1u);
}

TEST_F(GlobalIlluminationTest, TheSunRunsFromEastAtSunriseToWestAtSunsetAndTheMoonBack)
{
	struct Case
	{
		float t;
		bool day;
		float fraction; // of the day or of the night
		float x;
	};
	// The day includes sunrise but not sunset. By day x falls from Width to 0, as Width * (1 -
	// fraction); by night it climbs back, as Width * fraction. At 0.0 the night fraction is (0 + 1
	// - 0.75) / 0.5 = 0.5, so x is 100.
	const Case cases[] = {
		{0.25f, true, 0.0f, Width}, // sunrise
		{0.5f, true, 0.5f, Width * 0.5f},
		{0.75f, false, 0.0f, 0.0f}, // sunset is night's start
		{0.1f, false, 0.7f, Width * 0.7f}, // (0.1 + 1 - 0.75) / 0.5
		{0.0f, false, 0.5f, Width * 0.5f},
	};
	for (const Case& c : cases)
	{
		global.SetTimeOfDay(c.t, true);
		EXPECT_EQ(global.IsDay(), c.day) << c.t;
		EXPECT_FLOAT_EQ(c.day ? global.GetDayFraction() : global.GetNightFraction(), c.fraction) << c.t;
		EXPECT_FLOAT_EQ(global.GetSunOffset().x, c.x) << c.t;
		EXPECT_EQ(global.GetSunOffset().z, Height) << c.t;
		// The sun shines from its point to the map's centre.
		const L_Vector& d = global.GetSunDirection();
		EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-5f) << c.t;
		EXPECT_LT(d.z, 0.0f) << c.t;
	}
	// A time past the end of the day is clamped, not wrapped: 1.5 gives 1.0 and not 0.5.
	global.SetTimeOfDay(1.5f, false);
	EXPECT_EQ(global.GetTimeOfDay(), 1.0f);
}

TEST_F(GlobalIlluminationTest, ANightOfNoLengthHasNoFraction)
{
	global.SetSunrise(0.0f);
	global.SetSunset(1.0f);
	// Sunset at 1 makes this moment night, while the night's length is 0 + 1 - 1 = 0. A plain
	// division would be 0 / 0, and the NaN would spread into the sun's offset.
	global.SetTimeOfDay(1.0f, true);
	EXPECT_TRUE(global.IsNight());
	EXPECT_EQ(global.GetNightFraction(), 0.0f);
	EXPECT_FALSE(std::isnan(global.GetSunOffset().x));
}

TEST_F(GlobalIlluminationTest, FormatTimeOfDayWritesHoursAndTwoDigitMinutes)
{
	// 45296 is 12 * 3600 + 34 * 60 + 56; the odd 56 seconds are dropped, not rounded up.
	EXPECT_EQ(Clock(45296), "12:34");
	EXPECT_EQ(Clock(3660), "1:01");
	EXPECT_EQ(Clock(0), "0:00");
	EXPECT_EQ(Clock(86399), "23:59");
	// A full day stays at 24:00 and does not wrap to 0:00.
	EXPECT_EQ(Clock(86400), "24:00");
	L_String appended("At ");
	// The formatter appends to the text it is given, so a caller that reuses a string must empty
	// it first.
	FormatTimeOfDay(600, appended);
	EXPECT_TRUE(appended == L_String("At 0:10"));
}

TEST_F(GlobalIlluminationTest, TheOverlayIsAGridOfSevenByFourDrawnAsOneJoinedStrip)
{
	const auto vertices = CGlobalIllumination::MakeOverlayVertices(600.0f, 300.0f, L_Color(0, 0, 0, 136));
	// Vertices run row by row, seven to a row, so the index is row * 7 + column. Columns lie 600 /
	// 6 = 100 apart and rows 300 / 3 = 100 apart; vertex 27 is row 3, column 6, the far corner.
	EXPECT_EQ(vertices[0].x, 0.0f);
	EXPECT_EQ(vertices[6].x, 600.0f);
	EXPECT_EQ(vertices[7].y, 100.0f);
	EXPECT_EQ(vertices[27].x, 600.0f);
	EXPECT_EQ(vertices[27].y, 300.0f);
	// The alpha of 136 is 0x88 and sits in the top byte.
	EXPECT_EQ(vertices[9].color, 0x88000000u);
	EXPECT_EQ(vertices[9].rhw, 1.0000009537f);

	const auto indices = CGlobalIllumination::MakeOverlayIndices();
	const std::vector<uint16_t> firstBand(indices.begin(), indices.begin() + 18);
	// Fourteen indices zigzag between two rows, then 13, 13, 7, 7 form triangles without area that
	// carry the strip back to the left edge, where the next band starts with 7, 14.
	EXPECT_EQ(firstBand, (std::vector<uint16_t>{0, 7, 1, 8, 2, 9, 3, 10, 4, 11, 5, 12, 6, 13, 13, 13, 7, 7}));
	EXPECT_EQ(indices[18], 7);
	EXPECT_EQ(indices[19], 14);
	// Three bands of 18 make 54 indices; the last band ends with its joining indices too, at the
	// bottom row's first vertex.
	EXPECT_EQ(indices[53], 21);
	for (uint16_t index : indices)
		EXPECT_LT(index, CGlobalIllumination::OverlayVertexCount);
}

TEST_F(GlobalIlluminationTest, CopyToCarriesTheValuesAndOwnKeysButNoSun)
{
	CGlobalIllumination source;
	source.Setup(nullptr, true);
	source.SetName(L_String("Dusk"));
	source.SetSunrise(0.3f);
	source.SetShadowLength(0.4f);
	source.SetColor(L_Color(10, 20, 30, 255));
	source.SetIntensity(0.6f);
	source.SetFlag(1);
	source.GetKeyHolder()->SetKeyframe(L_Color::Red, L_Color::Red, 0.5f);

	CGlobalIllumination preset;
	preset.Setup(nullptr, false);
	EXPECT_FALSE(preset.OwnsSun());
	source.CopyTo(preset);
	EXPECT_TRUE(preset.GetName() == L_String("Dusk"));
	EXPECT_EQ(preset.GetSunrise(), 0.3f);
	EXPECT_EQ(preset.GetShadowLength(), 0.4f);
	EXPECT_EQ(preset.GetColor(), L_Color(10, 20, 30, 255));
	EXPECT_EQ(preset.GetIntensity(), 0.6f);
	EXPECT_EQ(preset.GetFlag(), 1);
	EXPECT_EQ(preset.GetSunLight(), nullptr);
	// Two keys: the one from Setup and the one added at 0.5.
	ASSERT_EQ(preset.GetKeyHolder()->GetKeyframeCount(), 2u);
	// Clearing leaves the source one key, not none, and the preset still has both of its own,
	// which shows that the keys were copied and not shared.
	source.ClearKeyframes();
	EXPECT_EQ(source.GetKeyHolder()->GetKeyframeCount(), 1u);
	EXPECT_EQ(preset.GetKeyHolder()->GetKeyframeCount(), 2u);
	EXPECT_EQ(preset.GetKeyHolder()->GetKeyframes()[1]->diffuseColor, L_Color::Red);
}
