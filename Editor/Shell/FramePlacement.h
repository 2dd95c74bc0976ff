// Where the main frame opens: the placement it saved when it last closed (section
// "MainFrameSettings"), brought back onto the screen.
#pragma once

#include <cstdint>

class SettingsStore;

// The window system's show states, as the placement stores them.
enum FrameShowState : int32_t
{
	ShowNothingSaved = -1,
	ShowNormal = 1,
	ShowMinimized = 2,
	ShowMaximized = 3
};

struct FramePlacement
{
	int32_t status = ShowNothingSaved; // -1: nothing saved, the frame opens where it likes
	int32_t left = 0; // the rectangle of the frame in its normal (not maximised) state
	int32_t top = 0;
	int32_t right = 0;
	int32_t bottom = 0;
};

// The stored placement; a missing value keeps the one given.
FramePlacement LoadFramePlacement(const SettingsStore& store, const FramePlacement& defaults);
void SaveFramePlacement(SettingsStore& store, const FramePlacement& placement);

// How the frame is created from a placement.
struct FrameCreation
{
	bool placed = false; // false: the window system's default size, place and state
	int32_t showState = ShowNormal;
	int32_t x = 0, y = 0, width = 0, height = 0;
};

// A saved placement opens at its size, shifted by the work area's origin, its corner pulled
// back so that at least an icon's size of it stays on the screen. A frame closed minimised
// opens normal, so that it never starts out of sight.
FrameCreation PlaceFrame(const FramePlacement& saved, int32_t screenWidth, int32_t screenHeight, int32_t iconWidth,
	int32_t iconHeight, int32_t workAreaX, int32_t workAreaY);

// A rectangle of the screen, in pixels.
struct ScreenRect
{
	int32_t x = 0, y = 0, width = 0, height = 0;
};

enum class Corner
{
	TopLeft,
	TopRight,
	BottomLeft,
	BottomRight
};

// A window of that size in a corner of a rectangle (the view, the frame), inside it, then moved
// onto the work area as far as it fits there: a tool window opens at the edge of what it serves,
// never out of reach. A window larger than the work area keeps its top-left corner on it.
ScreenRect PlaceInCorner(const ScreenRect& within, Corner corner, int32_t width, int32_t height, const ScreenRect& workArea);
