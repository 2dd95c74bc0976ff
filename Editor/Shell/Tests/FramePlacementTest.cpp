// Where the main frame opens: the placement of its last close, pulled back onto the screen;
// nothing saved keeps the window system's choice; a frame closed minimised opens normal.
#include "FramePlacement.h"
#include "MemorySettingsStore.h"

#include <gtest/gtest.h>

TEST(FramePlacement, ASavedPlacementComesBackOnTheScreen)
{
	// A 1280 x 1024 screen, 32-pixel icons, a work area from (0, 0) unless the case says.
	struct Case
	{
		const char* what;
		FramePlacement saved;
		int32_t workX, workY;
		FrameCreation expected;
	};
	const Case cases[] = {
		{"on the screen", {ShowNormal, 100, 50, 900, 650}, 0, 0, {true, ShowNormal, 100, 50, 800, 600}},
		{"beyond the right and bottom", {ShowNormal, 3000, 2000, 3800, 2600}, 0, 0, {true, ShowNormal, 1248, 992, 800, 600}},
		{"shifted by the work area", {ShowNormal, 10, 10, 410, 310}, 0, 24, {true, ShowNormal, 10, 34, 400, 300}},
		{"maximised", {ShowMaximized, 0, 0, 640, 480}, 0, 0, {true, ShowMaximized, 0, 0, 640, 480}},
		{"minimised opens normal", {ShowMinimized, 5, 5, 105, 105}, 0, 0, {true, ShowNormal, 5, 5, 100, 100}},
		{"nothing saved", {ShowNothingSaved, 100, 100, 200, 200}, 0, 0, {false, ShowNormal, 0, 0, 0, 0}},
	};
	for (const Case& c : cases)
	{
		const FrameCreation got = PlaceFrame(c.saved, 1280, 1024, 32, 32, c.workX, c.workY);
		EXPECT_EQ(got.placed, c.expected.placed) << c.what;
		EXPECT_EQ(got.showState, c.expected.showState) << c.what;
		if (!c.expected.placed)
			continue;
		EXPECT_EQ(got.x, c.expected.x) << c.what;
		EXPECT_EQ(got.y, c.expected.y) << c.what;
		EXPECT_EQ(got.width, c.expected.width) << c.what;
		EXPECT_EQ(got.height, c.expected.height) << c.what;
	}
}

TEST(FramePlacement, StoredValuesReadBackAndMissingOnesKeepTheDefaults)
{
	MemorySettingsStore store;
	FramePlacement defaults;
	defaults.left = 7;
	FramePlacement read = LoadFramePlacement(store, defaults);
	EXPECT_EQ(read.status, ShowNothingSaved);
	EXPECT_EQ(read.left, 7);

	FramePlacement saved{ShowMaximized, 10, 20, 30, 40};
	SaveFramePlacement(store, saved);
	read = LoadFramePlacement(store, defaults);
	EXPECT_EQ(read.status, ShowMaximized);
	EXPECT_EQ(read.left, 10);
	EXPECT_EQ(read.top, 20);
	EXPECT_EQ(read.right, 30);
	EXPECT_EQ(read.bottom, 40);
	EXPECT_EQ(store.GetInt("MainFrameSettings", "WindowBottom", 0), 40);
}
