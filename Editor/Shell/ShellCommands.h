// The main frame's commands without its window: the eight tool modes, the View menu's switches
// (each a display switch of the document's settings record), the selection toggle, the File and
// Edit commands, Help, and the state each menu item and tool-bar button shows. The frame's
// window asks it what to do and how to show a command; the tests drive it with a fake window.
#pragma once

#include "CEditorSettings.h"
#include "ShellCommandIds.h"

#include <cstdint>

class CWedDoc;
class DocumentController;
class MainFrameWindow;
class RecentFileList;
class SettingsStore;
class UpdateHints;
struct FramePlacement;

// A tool mode: its bit in the document's tool-mode word, its command, and the tool-bar tip.
struct ToolModeRow
{
	uint32_t modeBit;
	int32_t command;
	const char* tip; // also the command's status-bar prompt
};

// The eight tool modes, in the order of F1 to F8 and of the tool bar.
inline constexpr uint32_t ToolModeCount = 8;
extern const ToolModeRow ToolModes[ToolModeCount];
const ToolModeRow* FindToolMode(int32_t command); // null for another command

enum ToolModeBit : uint32_t
{
	ModeTerrain = 0x1,
	ModeObjects = 0x100,
	ModeLakes = 0x200,
	ModeMarkers = 0x800,
	ModePassability = 0x4000,
	ModeSounds = 0x10000,
	ModeLighting = 0x20000,
	ModeCameraPlanes = 0x40000
};

// A View switch: the settings flag it toggles, whether it sets the view's input-suspend flag
// first, whether the menu shows its check, and the hint it sends (NoHint for none).
struct DisplaySwitchRow
{
	int32_t command;
	uint8_t CEditorSettings::*flag;
	bool suspendsInput;
	bool menuCheck;
	int32_t hint;
};
inline constexpr int32_t NoHint = -1;
const DisplaySwitchRow* FindDisplaySwitch(int32_t command); // null for another command

// Keys of the accelerator table, apart from the letters (their upper-case character codes).
enum ShellKey : uint32_t
{
	KeyF1 = 0x10001, // ... KeyF1 + 7 is F8
	KeyHome = 0x10010,
	KeyPageUp = 0x10011,
	KeyPageDown = 0x10012,
	KeyBackslash = '\\'
};
enum ShellModifier : uint32_t
{
	ModifierNone = 0,
	ModifierCtrl = 0x1,
	ModifierAlt = 0x2,
	ModifierShift = 0x4
};
struct AcceleratorRow
{
	uint32_t key;
	uint32_t modifiers;
	int32_t command;
};
extern const AcceleratorRow Accelerators[];
extern const uint32_t AcceleratorCount;
// The command a key chord is bound to, 0 for none. A bound command that nobody handles still
// takes the key: it does nothing.
int32_t FindAccelerator(uint32_t key, uint32_t modifiers);
// Whether a key-down may reach the accelerators: while a panel's control has the focus it gets
// every key but the Alt chords, so typing W into an edit box edits the box.
bool KeyReachesAccelerators(bool focusInView, uint32_t modifiers);

// How a command shows: whether anyone handles it, whether it is enabled, and its check.
struct CommandState
{
	bool handled = false;
	bool enabled = false;
	bool checkable = false;
	bool checked = false;
};

class ShellCommands
{
public:
	ShellCommands(MainFrameWindow& window, UpdateHints& hints);

	// The document and its controller; both null until the program has made them.
	void SetDocument(CWedDoc* document, DocumentController* controller);
	void SetRecentFiles(RecentFileList* recentFiles) { m_recentFiles = recentFiles; }
	CWedDoc* GetDocument() const { return m_document; }

	// Runs a command; false when nobody handles it.
	bool Execute(int32_t command);
	CommandState GetState(int32_t command) const;

	// The window's own events.
	void OnMenuOpened(); // input suspended, every check read afresh, hint 4
	void OnToolBarShown(bool shown); // the tool bar was shown or hidden, by any means
	void OnPropertiesBarShown(bool shown);
	void OnActivateApplication(bool active);
	// The close box: hint 7 to the views first, then the frame's placement, the document's
	// settings and the recent files written to the store.
	void OnFrameClosing(SettingsStore& store, const FramePlacement& placement, const CSettingsSaveState& shell);

	// The edit sub-mode flipped between place and select; in objects mode the model of the item
	// about to be placed shows while placing and hides while selecting. No hint: the selection
	// toggle command sends its own, the view's Space key none.
	static void FlipEditSubMode(CWedDoc& document);

	// The tool-mode button flags and the panel in the left column.
	bool IsModeButtonSet(uint32_t index) const { return index < ToolModeCount && m_modeButtons[index]; }
	int32_t GetShownPanel() const { return m_shownPanel; }
	int32_t GetFillMode() const { return m_fillMode; }

private:
	void RunToolMode(const ToolModeRow& mode);
	void RunDisplaySwitch(const DisplaySwitchRow& row);
	void RunSelectionToggle();
	void RunHelp();
	bool RunFileCommand(int32_t command);
	void SendHint(int32_t code);
	bool HasWorld() const;

	MainFrameWindow& m_window;
	UpdateHints& m_hints;
	CWedDoc* m_document = nullptr;
	DocumentController* m_controller = nullptr;
	RecentFileList* m_recentFiles = nullptr;
	bool m_modeButtons[ToolModeCount] = {false, false, false, true, false, false, false, false};
	int32_t m_shownPanel = CommandModeObjects;
	int32_t m_fillMode = 3; // 3 solid, 2 wire frame
};
