// What the main frame's commands ask of the frame's window: the wx frame answers in the program,
// a recording fake in the tests. Every call is made on the user-interface thread.
#pragma once

#include "L_String.h"

#include <cstdint>

class MainFrameWindow
{
public:
	virtual ~MainFrameWindow() = default;

	// The 3D view swallows the buttons of its next tick, so that the click that closes a menu
	// or activates the view never starts a stroke.
	virtual void SuspendViewInput() = 0;
	// The left column shows the panel of a tool-mode command; false when it cannot be made
	// (the column then stays as it was).
	virtual bool ShowToolPanel(int32_t command) = 0;
	// A floating bar is docked (the tool bar at the top, the Properties bar on the right) before
	// it is hidden, so that showing it again shows it docked.
	virtual void ShowToolBar(bool show) = 0;
	virtual void ShowPropertiesBar(bool show) = 0;
	// A View switch that the 3D view or one of its floating windows follows (clouds, the
	// aspect ratio, the preview, minimap and brush windows).
	virtual void ViewSwitchChanged(int32_t command, bool on) = 0;
	// The History window: shown or hidden.
	virtual bool IsHistoryWindowShown() const = 0;
	virtual void ShowHistoryWindow(bool show) = 0;
	// The minimap is drawn again when its window is shown.
	virtual void RebuildMinimap() = 0;
	// The 3D view's camera commands (Game Camera, Goto Map Center).
	virtual void RunViewCommand(int32_t command) = 0;
	// The modal dialogs of the frame; HasDialog is false for one not built.
	virtual bool HasDialog(int32_t command) const = 0;
	virtual void RunDialog(int32_t command) = 0;
	virtual void ShowAbout() = 0;
	// File Open's dialog: an existing world file, whole path; false when cancelled.
	virtual bool AskOpenPath(L_String& path) = 0;
	// Opens a file with the desktop's default application; false when that cannot be done.
	virtual bool OpenWithDefaultApplication(const L_String& path) = 0;
	// Closes the frame as its close box does.
	virtual void CloseFrame() = 0;
};
