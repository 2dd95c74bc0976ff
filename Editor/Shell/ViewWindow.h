// What the 3D view's logic asks of its window and of the frame around it: the wx canvas answers
// in the program, a recording fake in the tests. Every call is made on the user-interface
// thread.
#pragma once

#include <cstdint>

// The frame's status panes, in order: the menus' prompts, the water depth under the cursor, the
// cursor's place on the ground and the Regions flag.
enum StatusPane : int
{
	MessagePane,
	DepthPane,
	PositionPane,
	RegionsPane,
	StatusPaneCount
};

class ViewWindow
{
public:
	virtual ~ViewWindow() = default;

	virtual void GetClientSize(uint32_t& width, uint32_t& height) const = 0;
	// The keyboard focus is on the view.
	virtual bool HasKeyboardFocus() const = 0;
	// Another window holds the mouse capture, or the frame's menu is open: the view's input
	// waits.
	virtual bool IsInputHeldElsewhere() const = 0;
	// A repaint is asked for; erase clears the window's background first.
	virtual void Invalidate(bool erase) = 0;
	// A status pane of the frame (StatusPane).
	virtual void SetStatusText(int pane, const char* text) = 0;
	// A command of the frame, as its menu item or key runs it (the panel keys' tool modes).
	virtual void RunFrameCommand(int32_t command) = 0;
};
