// Where the main frame opens: the placement of its last close, pulled back onto the screen;
// nothing saved keeps the window system's choice; a frame closed minimised opens normal.
#include "FramePlacement.h"
#include "MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(FramePlacement, AToolWindowOpensInACornerAndOnTheWorkArea)
{
	// A 200 x 100 window; the rectangle it serves at (100, 50), 600 x 500; the work area is a
	// 1024 x 768 screen below a 24-pixel panel unless the case says.
	const ScreenRect screen{0, 24, 1024, 744};
	struct Case
	{
		const char* what;
		ScreenRect within;
		Corner corner;
		ScreenRect workArea;
		int32_t x, y;
	};
	const Case cases[] = {
		{"top left", {100, 50, 600, 500}, Corner::TopLeft, screen, 100, 50},
		{"top right", {100, 50, 600, 500}, Corner::TopRight, screen, 500, 50},
		{"bottom left", {100, 50, 600, 500}, Corner::BottomLeft, screen, 100, 450},
		{"bottom right", {100, 50, 600, 500}, Corner::BottomRight, screen, 500, 450},
		{"a corner below and right of the screen", {500, 400, 800, 600}, Corner::BottomRight, screen, 824, 668},
		{"a corner above and left of the screen", {-300, -40, 800, 600}, Corner::TopLeft, screen, 0, 24},
		{"a work area smaller than the window", {100, 50, 600, 500}, Corner::BottomRight, {10, 20, 150, 80}, 10, 20},
	};
	for (const Case& c : cases)
	{
		const ScreenRect got = PlaceInCorner(c.within, c.corner, 200, 100, c.workArea);
		EXPECT_EQ(got.x, c.x) << c.what;
		EXPECT_EQ(got.y, c.y) << c.what;
		EXPECT_EQ(got.width, 200) << c.what;
		EXPECT_EQ(got.height, 100) << c.what;
	}
}

TEST(FramePlacement, AToolWindowFollowsItsOpeningUntilTheDesignerMovesIt)
{
	// What the window system and the toolkit do to a window, in the order seen under a window
	// manager on a loaded machine. The toolkit reports each place the window is sent to at once;
	// A and B are places it was sent to, D one the designer dragged it to.
	using Placed = ToolWindowOpening::Placed;
	const ScreenPoint a{732, 198}, b{733, 224}, d{793, 184};
	enum Kind
	{
		Send, // sent there, and the toolkit says so
		Report, // the window system reports the window there
		OnScreen,
		OffScreen,
	};
	struct Step
	{
		Kind kind;
		ScreenPoint at;
		Placed placed = Placed::AsSent;
	};
	struct Case
	{
		const char* what;
		std::vector<Step> steps;
		bool follows;
	};
	const Case cases[] = {
		{"a late report of the place before the last", {{Send, a}, {OnScreen, {}}, {Send, b}, {Report, a}, {Report, b}}, true},
		{"the places the window passes through while the window manager takes it in",
			{{Send, a}, {Report, {-1, -20}, Placed::ByTheWindowManager}, {Report, {a.x - 1, a.y - 20}, Placed::ByTheWindowManager}, {Report, a},
				{OnScreen, {}}, {Send, b}},
			true},
		{"a report before the window was sent anywhere", {{OnScreen, {}}, {Report, d, Placed::ByTheWindowManager}, {Send, a}}, true},
		{"the designer's drag, and the window stays", {{Send, a}, {OnScreen, {}}, {Report, d, Placed::ByTheDesigner}, {Report, a, Placed::ByTheDesigner}},
			false},
		{"a window hidden again is off the screen", {{Send, a}, {OnScreen, {}}, {OffScreen, {}}, {Report, d, Placed::ByTheWindowManager}}, true},
	};
	for (const Case& c : cases)
	{
		ToolWindowOpening opening;
		for (size_t i = 0; i < c.steps.size(); ++i)
		{
			const Step& step = c.steps[i];
			if (step.kind == OnScreen || step.kind == OffScreen)
				opening.SetOnScreen(step.kind == OnScreen);
			else if (step.kind == Send)
				opening.Sent(step.at);
			if (step.kind == Send || step.kind == Report)
			{
				EXPECT_EQ(opening.Reported(step.at), step.placed) << c.what << ", step " << i;
			}
		}
		EXPECT_EQ(opening.Follows(), c.follows) << c.what;
	}
}
