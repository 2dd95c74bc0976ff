// Where the main frame opens: the placement it saved when it last closed (section
// "MainFrameSettings"), brought back onto the screen; where the tool windows open beside it, and
// whether they still follow it.
#pragma once

#include <cstdint>
#include <deque>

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

// A point of the screen, in pixels.
struct ScreenPoint
{
	int32_t x = 0, y = 0;
	friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Whether a tool window still goes where it is sent (its opening, which moves with the frame) or
// stays where the designer put it, told from the places the window is reported at. The toolkit
// reports each place at once when the window is sent there; the window system reports it again
// later, out of step (after the window was sent on elsewhere, or not at all when the toolkit
// already holds that place), and while the window manager takes the window in it reports places
// the window passes through on its way onto the screen. None of those is the designer's: only a
// place the window was not lately sent to, reported once the window system has it on the screen.
class ToolWindowOpening
{
public:
	enum class Placed
	{
		AsSent, // one of the places it was lately sent to
		ByTheWindowManager, // before it is on the screen, or before it was sent anywhere: it goes back
		ByTheDesigner, // from then on the window stays where it is
	};

	bool Follows() const { return m_follows; }
	void Sent(ScreenPoint place);
	// The window system's word that the window is on the screen, or no longer is.
	void SetOnScreen(bool onScreen) { m_onScreen = onScreen; }
	Placed Reported(ScreenPoint at);

private:
	bool m_follows = true;
	bool m_onScreen = false;
	// The places it was lately sent to, the oldest let go past a bound: the window system reports
	// some of them never, so none is taken off when it is reported.
	std::deque<ScreenPoint> m_sentTo;
};
