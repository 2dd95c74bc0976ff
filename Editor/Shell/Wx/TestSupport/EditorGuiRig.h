// The real editor in the test's process, driven as a designer drives it. The process gets an X
// server of its own (so that tests running side by side never take each other's keys) and the
// toolkit once; each rig has a settings file in a fresh folder and runs the program's
// application on the sample content with a manual tick source. Tests press keys and click through the window system, step the frame's
// timers, answer dialogs as they come up, and read the document, the menus' states, the status
// bar and the view's pixels.
#pragma once

#include "CWedApp.h"
#include "ManualPcmSink.h"
#include "PcmMixer.h"
#include "ShellCommands.h"
#include "TickSource.h"
#include "TimerClock.h"
#include "ViewInputState.h"

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/treebase.h>
#include <wx/window.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CWedDoc;
class L_Vector;
class wxDialog;
class wxListBox;
class wxMenuItem;
class wxString;
class wxTreeCtrl;
class wxWindow;

// Pixels of two pictures of the view that differ clearly (their channels' differences add up to
// more than 24).
int ChangedPixels(const wxImage& before, const wxImage& after);

// Which way a pixel's colour went: one channel gained on the other two (redder, greener, bluer),
// or all of them fell (darker).
enum class PixelShift
{
	Redder,
	Greener,
	Bluer,
	Darker,
};

// Pixels of two pictures of the view that differ clearly and went that way by more than the same
// margin: a red painted over green ground shows as redder pixels, not merely as changed ones.
int ShiftedPixels(const wxImage& before, const wxImage& after, PixelShift shift);

// Where a point of the world lands in the view's client pixels, by the renderer's matrices.
wxPoint ScreenOf(const L_Vector& point, const wxSize& client);

// A named child of the window, of the given class; nullptr when there is none.
template <typename Window>
Window* FindChild(wxWindow& parent, const char* name)
{
	return dynamic_cast<Window*>(wxWindow::FindWindowByName(name, &parent));
}

// The first control under the window, depth first, that a click would give the focus to; null
// when there is none.
wxWindow* FirstFocusableControl(wxWindow& window);

// What the toolkit makes of a window that wx counts as shown: whether it is to be shown
// (visible; wx may leave that to its next idle pass) and whether it is on the screen (mapped).
// A window the toolkit never mapped neither paints nor takes clicks.
bool IsToolkitVisible(wxWindow& window);
bool IsMapped(wxWindow& window);
// Whether a menu of the toolkit's own is on the screen (a text box's context menu, which opens
// some time after the click that asks for it and closes once an entry is chosen).
bool IsToolkitMenuShown();
// A dialog of the toolkit's own on the screen, of that toolkit type ("GtkMessageDialog": the
// question a native file chooser asks in a loop of its own); null when none is.
void* FindShownToolkitDialog(const char* type);
// The button of a toolkit dialog (a native chooser's handle, or one found above) that gives the
// response id pressed, as a click presses it; false when the dialog has no such button.
bool PressToolkitDialogButton(void* dialog, int response);
// The folder a native file chooser (its handle) shows, as a system path: the one it has moved to,
// which it does some time after it is told to; empty without one.
std::string ToolkitChooserFolder(void* chooser);

// The first item below under labelled text, depth first; not Ok when there is none.
wxTreeItemId FindTreeItem(const wxTreeCtrl& tree, const wxTreeItemId& under, const wxString& text);

// A control of a shown dialog used as a click, a choice or a list pick sends the event; false
// when there is no control.
bool SendFrom(wxWindow* control, wxCommandEvent& event);

// A button of a window pressed (found by its id among the window's children), as its click sends
// it; false when there is no such button.
bool PressButtonOf(wxWindow& window, int id);

// A window of another program, on the rig's X server through a connection of its own, that
// takes the keyboard as a program started beside the editor does when no window manager runs:
// it asks the X server for the input focus. While it stands the editor is not the active
// application; closed, it leaves the keyboard to follow the pointer, as X does with no window
// manager.
class OtherProgramWindow
{
public:
	OtherProgramWindow();
	~OtherProgramWindow();
	OtherProgramWindow(const OtherProgramWindow&) = delete;
	OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

	// Whether the window was made and holds the input focus.
	bool HasKeyboard() const;

private:
	void* m_display = nullptr; // the X connection
	unsigned long m_window = 0;
};

class EditorGuiRig
{
public:
	EditorGuiRig();
	~EditorGuiRig();
	EditorGuiRig(const EditorGuiRig&) = delete;
	EditorGuiRig& operator=(const EditorGuiRig&) = delete;

	// Whether a display could be had; tests skip without one, except in CI, where its absence
	// is also a failure of the test (DisplayRequired.h).
	bool HasDisplay() const;
	// The size of the screen of the process's own X server (1280 x 1024 unless a test program
	// asks for another before its first rig); false when the server already runs at another size.
	static bool UseScreen(int width, int height);
	// A window manager (openbox) on the process's own X server from now on, for the runs that
	// check what the editor does under one; false when none could be started there (the test
	// then skips, and in CI fails). It stays until the process ends.
	static bool StartWindowManager();
	// Sound for the runs started after it: the editor mixes into the rig's mixer on the rig's
	// sound clock. Output moves only when the test streams it.
	void EnableSound() { m_sound = true; }
	// Milliseconds of output: the sink pulls them, the sound clock moves on by them and the
	// streaming tick runs, as the audio device and the streaming thread would.
	void StreamSound(uint32_t milliseconds);
	const std::vector<int16_t>& LastSoundOutput() const { return m_sink.LastOutput(); }

	// The editor started as the program starts it, with the world (may be empty) on its command
	// line: true once its view runs. Start again after Close is a new run of the program over the
	// same settings file.
	bool Start(const std::string& world = std::string());
	// The close box: true when the editor closed (the dialogs it asks are answered by what the
	// test queued). After File Exit it ends the run the program ended.
	bool Close();
	bool IsRunning() const { return m_running; }

	CWedApp& App() { return *m_app; }
	CMainFrame& Frame();
	CWedDoc& Document();
	ManualTickSource& Ticks() { return m_ticks; }
	const std::string& ConfigPath() const { return m_configPath; }
	const std::string& Folder() const { return m_folder; }
	// A copy of a sample level in the rig's folder, which tests may change.
	std::string CopyLevel(const std::string& level, const std::string& name);

	// Time passes: the window system's events are handled until the condition holds (the bound
	// only ends a hung test).
	bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound = std::chrono::seconds(60));
	void Pump();
	// The X server's keyboard left to follow the pointer, as the editor's own start leaves it on a
	// screen with no window manager (Start raises the frame, which gives it the input focus).
	static void LetKeyboardFollowPointer();
	// The toolkit's own idle work, which the program's loop runs whenever the window system has
	// nothing else for it, and which Pump never reaches (a yield holds it off): the toolkit
	// decides only there whether the application is the active one.
	void RunToolkitIdle();
	void Tick(EditorTimer timer, int count = 1);

	// Input through the window system, as a designer's hands give it.
	// The pointer moved over the window, a click there and the window given the focus (the 3D
	// view takes a click as the designer's: FocusView gives it the focus without one).
	void Focus(wxWindow* window);
	// A key pressed and released (modifiers: wxMOD_*); returns once the toolkit has handed the
	// key's release and the modifiers' to the focused window, and fails the test if they never
	// come.
	void Type(int keyCode, int modifiers = 0);
	// A key pressed or released and left so, whichever window has the focus (a modifier held
	// over a click); returns once the toolkit has handed it on, and fails the test if it never
	// comes.
	void HoldKey(int keyCode, bool down);
	void RunCommand(int32_t command); // a menu command, as a click on its item sends it
	// An item of the menu bar chosen as a designer chooses it: its menu opened by a click on the
	// menu's title, the item found there by its label (without the mnemonic and the
	// accelerator) and, when the open menu shows it enabled, clicked; waits until the click did
	// what it should (arrived). False when the bar has no such menu or item, the item is
	// disabled (the menu is closed again) or the click did not arrive.
	bool ChooseFromMenuBar(const wxString& menu, const wxString& item, const std::function<bool()>& arrived);
	// An item of the menu bar highlighted as a designer points at it: its menu opened as above
	// and the pointer moved over the item, with no click; waits until the highlight did what it
	// should (arrived). False when the bar has no such menu or item or it did not arrive. The
	// menu stays open.
	bool PointAtMenuItem(const wxString& menu, const wxString& item, const std::function<bool()>& arrived);
	// A menu of the menu bar opened by a click on its title, no item highlighted; false when the
	// bar has no such menu or it never showed.
	bool OpenMenu(const wxString& menu);
	// The open menu closed with Escape; false when a menu is still on the screen.
	bool CloseMenu();
	// An item of a window's own popup menu chosen (its wx id), as the menu sends it to the window.
	void ChooseMenuItem(wxWindow& window, int id);
	// A button of a window pressed (found by its id among the window's children), as its
	// click sends it; false when there is no such button.
	bool PressButton(wxWindow& window, int id);
	// The pointer moved to the window's middle and the left button clicked; waits until the
	// click did what it should (arrived).
	bool Click(wxWindow* window, const std::function<bool()>& arrived);
	// The same at a point of the window's client area (an item of a tree or list), once or twice.
	bool ClickAt(wxWindow* window, const wxPoint& point, const std::function<bool()>& arrived);
	bool DoubleClickAt(wxWindow* window, const wxPoint& point, const std::function<bool()>& arrived);
	// The first item of the tree labelled text (depth first) scrolled into view and clicked;
	// false when no item has the label or the click did not arrive.
	bool ClickTreeItem(wxTreeCtrl& tree, const wxString& text, const std::function<bool()>& arrived);
	// The row of a list box clicked (found by hit-testing down its client area); false when
	// no point of the visible area is on that row or the click did not arrive.
	bool ClickListRow(wxListBox& list, int row, const std::function<bool()>& arrived);
	// The pointer moved to a point of the window's client area and the wheel rolled there by so
	// many notches (positive: towards the designer, which scrolls down; negative: up), as a
	// mouse's wheel sends them; waits until the roll did what it should (arrived).
	bool WheelAt(wxWindow* window, const wxPoint& point, int notches, const std::function<bool()>& arrived);
	// A control of the tool panel brought into the sight of the panel's column, at its own height,
	// as a designer does it: the wheel rolled over the form (a label, a group's box, never a
	// control, which would take the wheel) a notch at a time towards the control. False when a
	// notch moved nothing, or the column shows no point of the form.
	bool WheelIntoView(wxWindow& control);
	// Whether the control stands whole in the tool panel column's visible area at its own height
	// (a form squeezed into the column shows its controls there too, a pixel tall).
	bool InColumnsSight(wxWindow& control);
	// The pointer moved to a point of the window's client area, with no click; waits until the
	// move did what it should (arrived).
	bool MovePointer(wxWindow& window, const wxPoint& point, const std::function<bool()>& arrived);
	// The close box of a docked pane's caption clicked; waits until the pane is hidden.
	bool ClosePaneByItsBox(const wxString& pane);
	// A top-level window resized through the window system, as another client (a tool that
	// sizes windows, a window manager's drag) asks for it: the X server, or the window manager
	// when one runs, gets the request and the toolkit hears of it afterwards, whatever smallest
	// size the toolkit would have kept to. False when the request could not be sent.
	bool ResizeThroughWindowSystem(wxWindow& window, const wxSize& size);
	// The pointer to (x, y) of the 3D view's client area, and the left button pressed or released
	// over it; each waits until the view's input state has it.
	bool MoveOverView(int x, int y);
	bool LeftButtonOverView(bool down);
	// A click of the left button at (x, y) of the view, each step settled by the view's ticks.
	bool ClickOverView(const wxPoint& at);
	// The left button pressed at one point of the view, held over the straight way to another
	// in even steps (none: a click) and released there: one stroke, each step settled.
	bool DragOverView(const wxPoint& from, const wxPoint& to, int steps = 6);
	// The pointer to (x, y) of the view and the left button pressed and released there with no
	// tick between (a tick held long on a busy machine); waits until the view's input state has
	// the press and the release. The ticks that act on it are the caller's.
	bool ClickOverViewInsideOneTick(const wxPoint& at);
	// A key pressed or released and left so, with the view focused (Shift held over a click,
	// Delete held over an input tick); waits until the view's input state has it.
	bool KeyOverView(int keyCode, ViewKey key, bool down);
	// The 3D view given the focus by the pointer coming over its middle (no click, which would
	// act there), and the ticks that take the move and draw. The view takes the focus itself, as
	// the pointer comes: false when it did not (the editor is not the active application). Only a
	// pointer resting over the view already, which makes no move, has the focus given here.
	bool FocusView();
	void SettleView();

	// Dialogs. The next modal dialog gets the answer (returned without showing it: message
	// boxes, file dialogs, whose path is set first) or the actions, run while it is shown; a
	// dialog with nothing queued is cancelled and noted as unexpected. Actions are for dialogs
	// of the editor's own: a message box met while actions wait is cancelled and noted as
	// unexpected, and the actions stay for the next dialog.
	void AnswerNextDialog(int answer, const std::string& path = std::string());
	// The next colour chooser answered OK with that colour, as a designer picks it there.
	void AnswerNextColourDialog(const wxColour& colour);
	void DriveNextDialog(std::function<void(wxDialog&)> actions);
	// The titles and texts of the dialogs that came up, oldest first.
	const std::vector<std::string>& DialogsSeen() const { return m_dialogsSeen; }
	int UnexpectedDialogs() const { return m_unexpected; }

	// Reads.
	CommandState State(int32_t command);
	wxString StatusText(int pane);
	wxImage CaptureView();

private:
	class DialogHook;
	struct DialogAnswer
	{
		int answer = 0;
		std::string path;
		wxColour colour;
		std::function<void(wxDialog&)> actions;
	};

	friend class DialogHook;
	int OnDialog(wxDialog* dialog);
	bool ClickOnScreen(const wxPoint& at, bool twice, const std::function<bool()>& arrived);
	// The menu bar's menu opened by a click on its title, until the item labelled so (empty: its
	// first item) shows; the item, or null when the bar has no such menu or item or it never
	// showed.
	wxMenuItem* OpenMenuShowing(const wxString& menu, const wxString& item);

	bool m_display = false;
	bool m_sound = false;
	// Declared before the application's run ends (in the destructor's body), so the sound
	// system has let go of its buffers before the mixer goes.
	PcmMixer m_mixer;
	ManualPcmSink m_sink{m_mixer};
	ManualTimerClock m_soundClock{1000};
	std::string m_folder;
	std::string m_configPath;
	ManualTickSource m_ticks;
	CWedApp* m_app = nullptr;
	bool m_running = false;
	std::deque<DialogAnswer> m_answers;
	wxDialog* m_driven = nullptr; // the dialog shown for its actions, until its modal run ends
	std::vector<std::string> m_dialogsSeen;
	int m_unexpected = 0;
};
