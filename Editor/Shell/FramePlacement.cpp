/*
 * Carries a frame's placement between the settings store and screen coordinates, and tells a tool
 * window's own movements from the designer's. PlaceFrame turns saved edges into a position and
 * size, while PlaceInCorner works purely from rectangles. ToolWindowOpening keeps a bounded queue
 * of sent places that Reported searches, so Sent has to come before the matching report. The first
 * report judged to be the designer's ends the following for good.
 */
#include "FramePlacement.h"

#include "SettingsStore.h"

#include <algorithm>

namespace
{
constexpr char Section[] = "MainFrameSettings";
// Enough for the places a window manager that reports every step of a frame drag has yet to
// report on a loaded machine.
constexpr size_t SentPlacesKept = 64;
}

FramePlacement LoadFramePlacement(const SettingsStore& store, const FramePlacement& defaults)
{
	FramePlacement placement;
	placement.status = store.GetInt(Section, "WindowStatus", defaults.status);
	placement.left = store.GetInt(Section, "WindowLeft", defaults.left);
	placement.top = store.GetInt(Section, "WindowTop", defaults.top);
	placement.right = store.GetInt(Section, "WindowRight", defaults.right);
	placement.bottom = store.GetInt(Section, "WindowBottom", defaults.bottom);
	return placement;
}

void SaveFramePlacement(SettingsStore& store, const FramePlacement& placement)
{
	store.WriteInt(Section, "WindowStatus", placement.status);
	store.WriteInt(Section, "WindowLeft", placement.left);
	store.WriteInt(Section, "WindowTop", placement.top);
	store.WriteInt(Section, "WindowRight", placement.right);
	store.WriteInt(Section, "WindowBottom", placement.bottom);
}

FrameCreation PlaceFrame(const FramePlacement& saved, int32_t screenWidth, int32_t screenHeight, int32_t iconWidth,
	int32_t iconHeight, int32_t workAreaX, int32_t workAreaY)
{
	FrameCreation creation;
	if (saved.status == ShowNothingSaved)
		return creation;
	creation.placed = true;
	creation.showState = saved.status == ShowMaximized ? ShowMaximized : ShowNormal;
	creation.width = saved.right - saved.left;
	creation.height = saved.bottom - saved.top;
	// On a 1920-pixel screen with a 32-pixel icon and no work area offset, a saved left of 2500
	// opens at 1888.
	creation.x = std::min(saved.left + workAreaX, screenWidth - iconWidth);
	creation.y = std::min(saved.top + workAreaY, screenHeight - iconHeight);
	return creation;
}

ScreenRect PlaceInCorner(const ScreenRect& within, Corner corner, int32_t width, int32_t height, const ScreenRect& workArea)
{
	const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
	const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
	ScreenRect place{right ? within.x + within.width - width : within.x, bottom ? within.y + within.height - height : within.y, width, height};
	// Pulled back from the right and bottom edges first, so that the left and top win.
	place.x = std::max(std::min(place.x, workArea.x + workArea.width - width), workArea.x);
	// For a height of 1200 in a work area of 1000 starting at 0, the inner min gives at most -200
	// and the outer max restores 0.
	place.y = std::max(std::min(place.y, workArea.y + workArea.height - height), workArea.y);
	return place;
}

void ToolWindowOpening::Sent(ScreenPoint place)
{
	// Once the oldest place is dropped, a late report of it no longer counts as sent.
	if (m_sentTo.size() == SentPlacesKept)
		m_sentTo.pop_front();
	m_sentTo.push_back(place);
}

ToolWindowOpening::Placed ToolWindowOpening::Reported(ScreenPoint at)
{
	if (!m_follows)
		return Placed::ByTheDesigner;
	// Every kept place is searched, not just the newest, because a report can arrive after the
	// window was sent on elsewhere.
	if (std::find(m_sentTo.begin(), m_sentTo.end(), at) != m_sentTo.end())
		return Placed::AsSent;
	if (!m_onScreen || m_sentTo.empty())
		return Placed::ByTheWindowManager;
	// The early return above answers all later reports without the list, so it can be emptied
	// here.
	m_follows = false;
	m_sentTo.clear();
	return Placed::ByTheDesigner;
}
