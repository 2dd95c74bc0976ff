// The main frame's commands without a window: each View switch flips its settings flag and
// shows it as the menu's check, suspends the view's input or not, and sends its hint; the
// states the menus and buttons show; the tool modes in the order of F1 to F8, with the panel
// kept when the mode is chosen again and a new map asked for first; the keys that reach the
// accelerators; the close's order.
#include "DocumentStrings.h"
#include "FramePlacement.h"
#include "MemorySettingsStore.h"
#include "RecentFileList.h"
#include "ShellCommands.h"
#include "ShellTestSupport.h"

#include <functional>

namespace
{
using S = CEditorSettings;

// Runs the commands on a real document, with a recording window and two recording hint receivers
// in place of the frame, the view and the panel.
class ShellCommandsTest : public ShellDocumentTest
{
protected:
	void SetUp() override
	{
		// The base goes first: m_document and m_controller, handed over below, come from it.
		ShellDocumentTest::SetUp();
		m_hints.SetView(&m_view);
		m_hints.SetPanel(&m_panel);
		m_commands.SetDocument(m_document.get(), m_controller.get());
	}

	// The codes alone, in the order sent, for tests where the hint's family does not matter.
	std::vector<int32_t> ViewCodes() const
	{
		std::vector<int32_t> codes;
		for (const RecordedHint& hint : m_view.hints)
			codes.push_back(hint.code);
		return codes;
	}

	RecordingFrameWindow m_window;
	HintRecorder m_view;
	HintRecorder m_panel;
	UpdateHints m_hints;
	// Declared after the window and the hints because members are built in the order of
	// declaration, and this one is given both.
	ShellCommands m_commands{m_window, m_hints};
};

// Each switch: the flag it toggles, whether the view's input is suspended first, whether the
// menu shows a check, and the hint (-1: none) it sends with family 9.
struct SwitchCase
{
	int32_t command;
	// A pointer to member, so one loop can read and check a different settings flag for each row.
	uint8_t S::*flag;
	bool suspends;
	bool check;
	int32_t hint;
};

// Grid is the one switch without a check. Animate World, Toolbar and Properties are the three that
// leave the view's input running.
const SwitchCase Switches[] = {
	{CommandAnimateWorld, &S::animateWorld, false, true, 3},
	{CommandShowNormals, &S::showNormals, true, true, 3},
	{CommandShowGrid, &S::showGrid, true, false, 3},
	{CommandShowWater, &S::showWater, true, true, 4},
	{CommandShowClouds, &S::showClouds, true, true, 6},
	{CommandShowMarkers, &S::showMarkers, true, true, -1},
	{CommandShowEffects, &S::showEffects, true, true, 4},
	{CommandShowSoundPoints, &S::showSoundPoints, true, true, 4},
	{CommandShowSoundRanges, &S::showSoundRanges, true, true, 3},
	{CommandShowObjectModels, &S::showObjectModels, true, true, 4},
	{CommandShowCameraPaths, &S::showCameraPaths, true, true, 4},
	{CommandShowLightRanges, &S::showLightRanges, true, true, 3},
	{CommandShowLockedItems, &S::showLockedItems, true, true, 16},
	{CommandShowMarkerRadii, &S::showMarkerRadii, true, true, -1},
	{CommandShowSky, &S::showSky, true, true, -1},
	{CommandShowCameraBoundaries, &S::showCameraBoundaries, true, true, -1},
	{CommandShowObjectEffectView, &S::showObjectEffectWindow, true, true, 4},
	{CommandShowEffectHandles, &S::showEffectHandles, true, true, 4},
	{CommandShowGrass, &S::showGrass, true, true, 4},
	{CommandShowWalkableMeshes, &S::showWalkableMeshes, true, true, 4},
	{CommandShowCameraPlanes, &S::showCameraPlanes, true, true, 4},
	{CommandForce4To3, &S::force4To3, true, true, 4},
	{CommandShowObjectDecals, &S::showObjectDecals, true, true, 4},
	{CommandLetterboxMode, &S::letterboxMode, true, true, 4},
	{CommandShowStencilShadows, &S::showStencilShadows, true, true, 4},
	{CommandShowMiniMap, &S::showMiniMapWindow, true, true, 4},
	{CommandShowBrushes, &S::showBrushesWindow, true, true, 4},
	{CommandShowToolbar, &S::showToolbarWindow, false, true, 4},
	{CommandShowProperties, &S::showPropertiesWindow, false, true, 4},
};
}

TEST_F(ShellCommandsTest, EachViewSwitchFlipsItsFlagShowsItsCheckAndSendsItsHint)
{
	// Camera boundaries are enabled only while a world exists, so the switches run with one
	// loaded.
	Document().SetWorldLoaded(true);
	CEditorSettings& settings = Document().GetSettings();
	for (const SwitchCase& row : Switches)
	{
		// Two rounds test both directions, on to off and off to on, and leave the flag as it was
		// for the rows that follow.
		for (int round = 0; round < 2; ++round)
		{
			const uint8_t before = settings.*row.flag;
			const int suspendsBefore = m_window.suspends;
			m_view.hints.clear();
			m_panel.hints.clear();
			ASSERT_TRUE(m_commands.Execute(row.command)) << row.command;
			// The new value is exactly 0 or 1, whatever nonzero value the flag held before.
			EXPECT_EQ(settings.*row.flag, before != 0 ? 0 : 1) << row.command;
			const CommandState state = m_commands.GetState(row.command);
			EXPECT_EQ(state.checkable, row.check) << row.command;
			// For the grid this expects false in both rounds, even while its flag is 1.
			EXPECT_EQ(state.checked, row.check && settings.*row.flag != 0) << row.command;
			// The window's count runs on over the whole table, so only the difference belongs to
			// this command.
			EXPECT_EQ(m_window.suspends - suspendsBefore, row.suspends ? 1 : 0) << row.command;
			// A hint of -1 expects an empty list, so an extra hint fails too. Show Water, for
			// example, expects the single pair of FrameHintFamily and 4, at the view and at the
			// panel alike.
			const std::vector<RecordedHint> expected =
				row.hint < 0 ? std::vector<RecordedHint>{} : std::vector<RecordedHint>{{FrameHintFamily, row.hint}};
			EXPECT_EQ(m_view.hints, expected) << row.command;
			EXPECT_EQ(m_panel.hints, expected) << row.command;
		}
	}
}

TEST_F(ShellCommandsTest, SwitchesThatWindowsFollowReachTheWindow)
{
	ASSERT_TRUE(m_commands.Execute(CommandShowToolbar));
	ASSERT_TRUE(m_commands.Execute(CommandShowProperties));
	ASSERT_TRUE(m_commands.Execute(CommandForce4To3));
	// One entry means the window was told once, and its value is the flag after the flip, not
	// before it.
	EXPECT_EQ(m_window.toolBarShown, std::vector<bool>{Document().GetSettings().showToolbarWindow != 0});
	EXPECT_EQ(m_window.propertiesShown, std::vector<bool>{Document().GetSettings().showPropertiesWindow != 0});
	// Of the three commands only Force 4:3 arrives as a view switch; the two bars have calls of
	// their own.
	ASSERT_EQ(m_window.viewSwitches.size(), 1u);
	EXPECT_EQ(m_window.viewSwitches[0].first, CommandForce4To3);

	// A bar closed by its own close box turns its switch off; shown again, on.
	m_commands.OnToolBarShown(false);
	// The window reports the bar's state and the flag follows it without a command, so the menu's
	// check stays true to what is on screen.
	EXPECT_EQ(Document().GetSettings().showToolbarWindow, 0);
	EXPECT_FALSE(m_commands.GetState(CommandShowToolbar).checked);
	m_commands.OnToolBarShown(true);
	EXPECT_TRUE(m_commands.GetState(CommandShowToolbar).checked);
}

TEST_F(ShellCommandsTest, WireframeAndTheSelectionToggleHaveTheirOwnStates)
{
	EXPECT_FALSE(m_commands.GetState(CommandWireframe).checked);
	ASSERT_TRUE(m_commands.Execute(CommandWireframe));
	EXPECT_TRUE(m_commands.GetState(CommandWireframe).checked);
	// Wireframe is kept as the document's fill mode, not as a settings flag, which is why it has
	// no row in the table of switches.
	EXPECT_EQ(Document().GetFillMode(), 2);
	EXPECT_EQ(ViewCodes(), std::vector<int32_t>{3});
	EXPECT_EQ(m_window.suspends, 0);

	// Emptied so that the 64 below stands alone and not after wireframe's 3.
	m_view.hints.clear();
	ASSERT_TRUE(m_commands.Execute(CommandSelectionToggle));
	EXPECT_EQ(Document().GetEditSubMode(), 2);
	EXPECT_TRUE(m_commands.GetState(CommandSelectionToggle).checked);
	EXPECT_EQ(ViewCodes(), std::vector<int32_t>{64});
	// The second run goes back from sub-mode 2 to 1, so the command is a toggle between these two.
	ASSERT_TRUE(m_commands.Execute(CommandSelectionToggle));
	EXPECT_EQ(Document().GetEditSubMode(), 1);
	EXPECT_EQ(m_window.suspends, 0);
}

TEST_F(ShellCommandsTest, MenusAndButtonsFollowTheDocument)
{
	CEditorSettings& settings = Document().GetSettings();
	struct Case
	{
		const char* what;
		int32_t command;
		// Sets the condition as the menu means it, not the raw flag: for "not letterboxed", true
		// writes letterboxMode 0.
		std::function<void(bool)> set; // makes the condition true or false
	};
	const Case cases[] = {
		{"world exists", CommandShowCameraBoundaries, [&](bool on)
			{ Document().SetWorldLoaded(on); }},
		{"not letterboxed", CommandForce4To3, [&](bool on)
			{ settings.letterboxMode = on ? 0 : 1; }},
		{"object models shown", CommandShowObjectDecals, [&](bool on)
			{ settings.showObjectModels = on; }},
		{"object models shown", CommandShowStencilShadows, [&](bool on)
			{ settings.showObjectModels = on; }},
		{"effects shown", CommandShowEffectHandles, [&](bool on)
			{ settings.showEffects = on; }},
		{"sound points shown", CommandShowSoundRanges, [&](bool on)
			{ settings.showSoundPoints = on; }},
	};
	// Each command is asked twice with only its own condition changed between, so that condition
	// alone decides the answer. The loop ends with all of them false.
	for (const Case& c : cases)
	{
		c.set(true);
		EXPECT_TRUE(m_commands.GetState(c.command).enabled) << c.what << " " << c.command;
		c.set(false);
		EXPECT_FALSE(m_commands.GetState(c.command).enabled) << c.what << " " << c.command;
	}

	// Handled and enabled are separate answers: these two entries are known to the commands but
	// stay grey.
	for (int32_t never : {CommandBatchMapChecker, CommandShowStats})
	{
		EXPECT_TRUE(m_commands.GetState(never).handled);
		EXPECT_FALSE(m_commands.GetState(never).enabled);
	}
	// Still enabled after the loop has left the world unloaded and the models, effects and sound
	// points hidden, so markers depend on none of these.
	EXPECT_TRUE(m_commands.GetState(CommandShowMarkers).enabled);
	// Undo and Redo follow the history, which starts with nothing to take back.
	EXPECT_FALSE(m_commands.GetState(CommandEditUndo).enabled);
	EXPECT_FALSE(m_commands.GetState(CommandEditRedo).enabled);
	// A key whose command nobody handles shows nothing and does nothing.
	for (int32_t unhandled : {CommandEditCopy, CommandEditCut, CommandEditPaste, CommandPreviousPanel, CommandNextPanel, CommandToolbarKey})
	{
		// False from Execute means the command was not taken, so the caller can tell it from one
		// that ran.
		EXPECT_FALSE(m_commands.Execute(unhandled)) << unhandled;
		EXPECT_FALSE(m_commands.GetState(unhandled).handled) << unhandled;
	}
}

TEST_F(ShellCommandsTest, FunctionKeysChooseTheToolModesInTheTablesOrder)
{
	// The expected mode bits for F1 to F8, written out here so that the order of ToolModes is
	// checked against something other than itself. A reordered table fails at the first key that
	// moved.
	const uint32_t bits[] = {0x1, 0x200, 0x4000, 0x100, 0x20000, 0x10000, 0x800, 0x40000};
	Document().SetWorldLoaded(true);
	for (uint32_t i = 0; i < 8; ++i)
	{
		// The key codes of F1 to F8 follow one another, so adding i walks through them.
		const int32_t command = FindAccelerator(KeyF1 + i, ModifierNone);
		ASSERT_EQ(command, ToolModes[i].command) << "F" << i + 1;
		ASSERT_TRUE(m_commands.Execute(command));
		EXPECT_EQ(uint32_t(Document().GetToolMode()), bits[i]) << "F" << i + 1;
		// All eight buttons are looked at after each key, since choosing a mode must also release
		// the one before. The menu's check has to agree with the button.
		for (uint32_t j = 0; j < 8; ++j)
		{
			EXPECT_EQ(m_commands.IsModeButtonSet(j), i == j) << i << " " << j;
			EXPECT_EQ(m_commands.GetState(ToolModes[j].command).checked, i == j);
		}
	}
}

TEST_F(ShellCommandsTest, TheSameModeAgainResendsItsHintAndKeepsItsPanel)
{
	// Without a world the command would ask for a new map and leave the mode alone.
	Document().SetWorldLoaded(true);
	// The objects panel stands at the start.
	ASSERT_TRUE(m_commands.Execute(CommandModeObjects));
	ASSERT_TRUE(m_commands.Execute(CommandModeObjects));
	// The second choice changes nothing in the document, yet hint 52 goes out again.
	EXPECT_EQ(ViewCodes(), (std::vector<int32_t>{52, 52}));
	// No panel is asked for, because the one already shown belongs to this mode.
	EXPECT_TRUE(m_window.panels.empty());
	// The view's input is suspended once for each choice, the repeated one included.
	EXPECT_EQ(m_window.suspends, 2);

	ASSERT_TRUE(m_commands.Execute(CommandModeTerrain));
	EXPECT_EQ(m_window.panels, std::vector<int32_t>{CommandModeTerrain});
	EXPECT_EQ(m_commands.GetShownPanel(), CommandModeTerrain);

	// A panel that cannot be made leaves the old one remembered.
	m_window.panelsCanBeMade = false;
	// The command still counts as done and the mode does change to 0x200. Only the remembered
	// panel stays at terrain, so mode and panel can differ after a failure.
	ASSERT_TRUE(m_commands.Execute(CommandModeLakes));
	EXPECT_EQ(m_commands.GetShownPanel(), CommandModeTerrain);
	EXPECT_EQ(Document().GetToolMode(), 0x200);
}

TEST_F(ShellCommandsTest, AModeWithoutAWorldAsksForANewMapFirst)
{
	ASSERT_FALSE(Document().IsWorldLoaded());
	// The command is handled although the mode does not change: the message and the New Level
	// question are its whole effect here.
	ASSERT_TRUE(m_commands.Execute(CommandModePassability));
	ASSERT_EQ(ShellMessages().size(), 1u);
	EXPECT_EQ(ShellMessages()[0], u"Please create a new map first.");
	// Asked exactly once, after the message.
	EXPECT_EQ(m_prompts.newLevelAsked, 1);
	// The New Level dialog was cancelled: the mode stays.
	EXPECT_EQ(Document().GetToolMode(), 0x100);
	// Hint 52 goes with a mode that was really chosen, so a cancelled one sends none and no panel
	// is made.
	EXPECT_FALSE(m_view.Got(52));
	EXPECT_TRUE(m_window.panels.empty());
}

TEST_F(ShellCommandsTest, OnlyTheViewOrAnAltChordReachesTheAccelerators)
{
	struct Case
	{
		bool focusInView;
		uint32_t modifiers;
		bool reaches;
	};
	// The rule is focus in the view, or Alt held. Ctrl and Shift do not help outside the view,
	// which leaves typing and an edit box's own shortcuts to the box.
	const Case cases[] = {
		{true, ModifierNone, true},
		{true, ModifierCtrl, true},
		{false, ModifierNone, false}, // W typed into an edit box
		{false, ModifierCtrl, false}, // Ctrl+S there saves nothing
		{false, ModifierShift, false},
		{false, ModifierAlt, true}, // Alt+G
		{false, ModifierAlt | ModifierCtrl, true},
	};
	for (const Case& c : cases)
		EXPECT_EQ(KeyReachesAccelerators(c.focusInView, c.modifiers), c.reaches) << c.focusInView << " " << c.modifiers;

	// The lookup itself knows nothing of the focus. It needs the key and the modifiers together,
	// and answers 0 for a pair that is not in the table.
	EXPECT_EQ(FindAccelerator('W', ModifierNone), CommandShowWater);
	EXPECT_EQ(FindAccelerator('G', ModifierAlt), CommandGameCamera);
	EXPECT_EQ(FindAccelerator('T', ModifierCtrl), CommandToolbarKey);
	// 0 stands for no command.
	EXPECT_EQ(FindAccelerator('Q', ModifierNone), 0);
}

TEST_F(ShellCommandsTest, HelpThatCannotOpenSaysSo)
{
	// The command is handled even when the file cannot be opened; the failure shows only as the
	// message below.
	ASSERT_TRUE(m_commands.Execute(CommandHelp));
	ASSERT_EQ(m_window.opened.size(), 1u);
	// Only the file name is looked for, since the folder before it depends on where the program
	// runs.
	EXPECT_NE(m_window.opened[0].find("TovaraEditor.chm"), std::string::npos);
	ASSERT_EQ(ShellMessages().size(), 1u);
	EXPECT_EQ(ShellMessages()[0], u"Error opening the TovaraEditor Help file");

	m_window.canOpen = true;
	ASSERT_TRUE(m_commands.Execute(CommandHelp));
	// The count is still the one message from the failed try, so an opening that works says
	// nothing.
	EXPECT_EQ(ShellMessages().size(), 1u);
}

TEST_F(ShellCommandsTest, ClosingTellsTheViewsBeforeThePlacementIsWritten)
{
	MemorySettingsStore store;
	// Reads the store at the very moment the closing hint arrives, which is the only way to see
	// the order of the two steps from outside.
	class ClosingView : public HintReceiver
	{
	public:
		explicit ClosingView(MemorySettingsStore& store) : m_store(store) {}
		void OnUpdate(HintReceiver*, uint32_t family, int32_t code) override
		{
			// Other hints are passed over, so a later one cannot overwrite what was read at the
			// closing hint.
			if (code == 7 && family == FrameHintFamily)
				placementAtHint = m_store.GetInt("MainFrameSettings", "WindowStatus", -99);
		}
		// Starts at 0, not -99, so that finding -99 later proves the hint really came and found no
		// placement written yet.
		int32_t placementAtHint = 0;

	private:
		MemorySettingsStore& m_store;
	} view(store);
	// Takes the place of the recorder that SetUp installed as the view.
	m_hints.SetView(&view);
	FramePlacement placement;
	placement.status = ShowMaximized;
	m_commands.OnFrameClosing(store, placement, CSettingsSaveState());
	EXPECT_EQ(view.placementAtHint, -99);
	// The same key read after the close now holds the placement's status, so it was written after
	// the hint and not before.
	EXPECT_EQ(store.GetInt("MainFrameSettings", "WindowStatus", -99), ShowMaximized);
	EXPECT_EQ(store.GetInt("Settings", "ViewOptions", -1) & (1 << 25), 1 << 25);
}
