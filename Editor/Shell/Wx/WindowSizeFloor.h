// A top-level window's smallest size kept below the toolkit too. A window manager keeps a window
// to the smallest size the window asks for; with none on the screen, nothing stops another
// program (one that sizes windows, a test) from having the X server make the window smaller.
// GTK then lays the window out at that size, below what its menu bar and bars need, and
// complains of each squeezed widget; and the toolkit's frame lays its panes out there too, down
// to scroll bars of negative size, before it sends the window back to its smallest size. The
// floor takes such a size before GTK hears of it: GTK is told of the smallest size instead, and
// the window is sent back to it at once.
#pragma once

#include <wx/gdicmn.h>

#include <functional>

class wxWindow;

class WindowSizeFloor
{
public:
	WindowSizeFloor() = default;
	~WindowSizeFloor();
	WindowSizeFloor(const WindowSizeFloor&) = delete;
	WindowSizeFloor& operator=(const WindowSizeFloor&) = delete;

	// From now on for the window's own toolkit window, once the window is realized: smallest
	// gives the least size of that toolkit window at each resize (a window manager's borders
	// count out of the window's size). False when the window is not realized yet or the toolkit
	// runs on no X server (where it cannot be done, and a compositor keeps to the smallest size).
	bool Hold(wxWindow& window, std::function<wxSize()> smallest);
	bool IsHeld() const { return m_toolkitWindow != nullptr; }

private:
	// The toolkit's event filter: runs on every X event of the window before GTK reads it.
	static int Filter(void* xEvent, void* event, void* floor);
	void Release();

	void* m_toolkitWindow = nullptr; // a GdkWindow
	std::function<wxSize()> m_smallest;
};
