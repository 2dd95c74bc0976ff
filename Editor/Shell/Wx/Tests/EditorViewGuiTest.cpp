// The editor with every tool, as a designer meets it on the sample level while its timers keep
// the window system busy: the view follows a larger frame, the tool bar shows the mode one tick
// after each mode key, a pointer move over the view takes the keyboard back from a panel, a save
// by Ctrl+S over the view leaves the view the keys, with Animate World off the models stand
// still, and the first frame after an Undo or a Redo of a long stroke shows the sound node on the
// ground in its place. Started while a window manager runs and other work loads the machine, the
// frame shows with the tool panel's column at its width, maximises with the view filling it, and
// the pointer still gives the view the keys, also after a save.
#include "CFixedSplitterWnd.h"
#include "CMainFrame.h"
#include "CMainToolBar.h"
#include "CMapObjectTypeList.h"
#include "CMarkerItem.h"
#include "CMarkerTypeList.h"
#include "CPlaceableCatalog.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "EditorTools.h"
#include "L_Terrain.h"
#include "PlatformTime.h"
#include "ProcessorCount.h"
#include "ShellCommandIds.h"
#include "ShellCommands.h"
#include "TerrainSubTools.h"
#include "WxCommandIds.h"
#include "WxScreenCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <iterator>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The editor's timers keep the window system busy, so it may never be idle while the designer
// works: nothing the view, the bars or the keys do may wait for idle time. These cases take it
// away once the editor runs: no idle events, no interface updates in idle time, no calls queued
// for later.
class EditorViewGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterEditorTools();
		// A copy, which a case may save.
		ASSERT_TRUE(m_rig.Start(m_rig.CopyLevel("Sample.wor", "View.wor")));
		ASSERT_TRUE(m_rig.FocusView());
		wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
		wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
		wxTheApp->SuspendProcessingOfPendingEvents();
	}
	void TearDown() override
	{
		// A case skipped before the editor started has no toolkit to give back.
		if (wxTheApp == nullptr)
			return;
		wxTheApp->ResumeProcessingOfPendingEvents();
		wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_ALL);
		wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL);
	}

	CRasterView* View() { return m_rig.Frame().GetView(); }
	const L_Camera& Camera() { return View()->GetCore().GetCamera().Get(); }
	void Settle() { m_rig.SettleView(); }

	// The checked buttons of the tool bar against what the frame says: the mode's button alone
	// among the eight, Animate while the world is animated, Selection in the select sub-mode.
	void ExpectToolBarShowsTheMode(const char* after)
	{
		const CMainToolBar& bar = *m_rig.Frame().GetMainToolBar();
		CWedDoc& document = m_rig.Document();
		for (const ToolModeRow& mode : ToolModes)
			EXPECT_EQ(bar.GetToolToggled(WxIdOfCommand(mode.command)), uint32_t(document.GetToolMode()) == mode.modeBit)
				<< mode.tip << " after " << after;
		EXPECT_EQ(bar.GetToolToggled(WxIdOfCommand(CommandAnimateWorld)), document.GetSettings().animateWorld != 0)
			<< "Animate after " << after;
		EXPECT_EQ(bar.GetToolToggled(WxIdOfCommand(CommandSelectionToggle)), document.GetEditSubMode() == CWedDoc::SubModeSelect)
			<< "Selection after " << after;
	}

	// With the view's keys: F7, Ctrl+S, and F1 straight after, the pointer resting where it is.
	// The save's progress dialog disables the frame's windows while it is up, which takes the
	// focus from the view; F1 must reach the view all the same.
	void SaveByKeysThenSwitchTool()
	{
		m_rig.Type(WXK_F7);
		ASSERT_EQ(uint32_t(m_rig.Document().GetToolMode()), uint32_t(ModeMarkers));
		m_rig.Document().SetModifiedFlag(true);
		m_rig.Type('S', wxMOD_CONTROL);
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return !m_rig.Document().IsModified(); },
			std::chrono::seconds(20)));
		m_rig.Type(WXK_F1);
		EXPECT_TRUE(View()->HasKeyboardFocus());
		EXPECT_EQ(uint32_t(m_rig.Document().GetToolMode()), uint32_t(ModeTerrain));
	}

	EditorGuiRig m_rig;
};
}

TEST_F(EditorViewGuiTest, AGrownFrameIsFilledByTheViewAtItsNewSize)
{
	// The frame made 1400 x 1000: the view's whole client area shows the world at once, seen
	// from where the camera was, none of it the grey or black of a window drawn at its old size.
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const wxImage before = m_rig.CaptureView();
	ASSERT_EQ(before.GetSize(), size);
	const L_Camera camera = Camera();
	m_rig.Frame().SetSize(1400, 1000);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return View()->wxGLCanvas::GetClientSize() != size; },
		std::chrono::seconds(20)));
	const wxSize grown = View()->wxGLCanvas::GetClientSize();
	ASSERT_GT(grown.x, size.x);
	ASSERT_GT(grown.y, size.y);
	// The frame's ticks remake the view's swap chain for the size the window system reports,
	// which a loaded X server may report a little after the toolkit: ticks until the projection
	// has the new shape, and one more to draw at it.
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{
			Settle();
			return std::abs(Camera().projection.aspect - float(grown.x) / float(grown.y)) < 0.001f; },
		std::chrono::seconds(20)));
	Settle();
	const wxImage after = m_rig.CaptureView();
	ASSERT_EQ(after.GetSize(), grown);
	// The ground reaches the new bottom corners and the picture is the old one scaled, not
	// the old one at its old size in a corner: the centre of the view shows what the old
	// centre showed.
	const wxColour background = View()->GetParent()->GetBackgroundColour();
	for (const wxPoint at : {wxPoint(4, grown.y - 4), wxPoint(grown.x - 4, grown.y - 4), wxPoint(grown.x / 2, grown.y - 4)})
	{
		const wxColour colour(after.GetRed(at.x, at.y), after.GetGreen(at.x, at.y), after.GetBlue(at.x, at.y));
		EXPECT_TRUE(colour != background && colour != *wxBLACK) << colour.GetAsString() << " at " << at.x << ", " << at.y;
	}
	const wxColour oldCentre(before.GetRed(size.x / 2, size.y / 2), before.GetGreen(size.x / 2, size.y / 2), before.GetBlue(size.x / 2, size.y / 2));
	const wxColour newCentre(after.GetRed(grown.x / 2, grown.y / 2), after.GetGreen(grown.x / 2, grown.y / 2), after.GetBlue(grown.x / 2, grown.y / 2));
	EXPECT_LE(std::abs(oldCentre.Red() - newCentre.Red()) + std::abs(oldCentre.Green() - newCentre.Green()) + std::abs(oldCentre.Blue() - newCentre.Blue()), 24);
	// The camera stays where it was; its projection follows the new shape.
	EXPECT_TRUE(Camera().position == camera.position && Camera().target == camera.target && Camera().up == camera.up);
	EXPECT_NEAR(Camera().projection.aspect, float(grown.x) / float(grown.y), 0.001f);
	EXPECT_EQ(Camera().projection.fieldOfView, camera.projection.fieldOfView);
}

TEST_F(EditorViewGuiTest, TheToolBarShowsTheModeOneTickAfterEachKey)
{
	// Started, with one picture tick run: the objects mode is shown.
	ASSERT_EQ(m_rig.Document().GetToolMode(), CWedDoc::ToolModeObjects);
	ExpectToolBarShowsTheMode("the start");
	const struct
	{
		int key;
		const char* name;
	} keys[] = {{WXK_F1, "F1"}, {WXK_F2, "F2"}, {WXK_F3, "F3"}, {WXK_F4, "F4"}, {WXK_F5, "F5"}, {WXK_F6, "F6"}, {WXK_F7, "F7"}, {WXK_F8, "F8"},
		{WXK_SPACE, "Space"}, {WXK_SPACE, "Space again"}};
	for (uint32_t i = 0; i < std::size(keys); ++i)
	{
		// The keys reach the frame from the view; a new panel may have taken the focus.
		View()->SetFocus();
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return View()->HasKeyboardFocus(); },
			std::chrono::seconds(20)));
		const int32_t subMode = m_rig.Document().GetEditSubMode();
		m_rig.Type(keys[i].key);
		if (i < ToolModeCount)
			ASSERT_EQ(uint32_t(m_rig.Document().GetToolMode()), ToolModes[i].modeBit) << keys[i].name;
		else
			ASSERT_NE(m_rig.Document().GetEditSubMode(), subMode) << keys[i].name;
		m_rig.Tick(TimerPicture);
		ExpectToolBarShowsTheMode(keys[i].name);
	}
}

TEST_F(EditorViewGuiTest, APointerMoveOverTheViewTakesTheFocusBackFromAPanel)
{
	// F1: the terrain panel comes up; one of its controls is given the focus, as a click there
	// gives it.
	m_rig.Type(WXK_F1);
	ASSERT_EQ(uint32_t(m_rig.Document().GetToolMode()), uint32_t(ModeTerrain));
	wxWindow* control = FirstFocusableControl(*m_rig.Frame().GetPanel());
	ASSERT_NE(control, nullptr);
	m_rig.Focus(control);
	ASSERT_EQ(wxWindow::FindFocus(), control);
	// W in the panel is the panel's.
	const uint8_t water = m_rig.Document().GetSettings().showWater;
	m_rig.Type('W');
	ASSERT_EQ(m_rig.Document().GetSettings().showWater, water);

	// The pointer comes over the view: the view takes the focus, and W toggles Show Water.
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	ASSERT_TRUE(m_rig.MoveOverView(size.x / 3, size.y / 3));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return View()->HasKeyboardFocus(); },
		std::chrono::seconds(20)));
	m_rig.Type('W');
	EXPECT_NE(m_rig.Document().GetSettings().showWater, water);
	// A mode key works there too.
	m_rig.Type(WXK_F4);
	EXPECT_EQ(m_rig.Document().GetToolMode(), CWedDoc::ToolModeObjects);
}

TEST_F(EditorViewGuiTest, ASaveByItsKeysOverTheViewLeavesTheViewItsKeys)
{
	SaveByKeysThenSwitchTool();
}

namespace
{
// The system tick count the editor animates by, moved by the test alone.
class TestClock
{
public:
	TestClock() { InstallTickCountSource(&TestClock::Read, this); }
	~TestClock() { RemoveTickCountSource(this); }
	void Advance(uint32_t milliseconds) { m_now += milliseconds; }

private:
	static uint32_t Read(void* context) { return static_cast<TestClock*>(context)->m_now; }
	uint32_t m_now = 100000;
};
}

TEST_F(EditorViewGuiTest, WithAnimateWorldOffTheModelsStandStill)
{
	TestClock clock;
	CWedDoc& document = m_rig.Document();
	ASSERT_NE(document.GetSettings().animateWorld, 0);
	// Where the units, buildings, objects and markers stand in the view: a square around each.
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	std::vector<wxRect> places;
	auto addPlace = [&](const CWorldItem& item)
	{
		L_Vector position;
		item.GetPosition(position);
		const wxRect place = wxRect(ScreenOf(position, size) - wxPoint(30, 40), wxSize(60, 60)).Intersect(wxRect(size));
		if (!place.IsEmpty())
			places.push_back(place);
	};
	for (const int32_t kind : {0, 1, 2})
		for (const L_PointerList::Node* node = document.GetCatalog().GetItemList(kind)->GetHead(); node != nullptr; node = node->next)
			addPlace(*MapObjectOfNode(node));
	for (const CMarkerItem* marker : document.GetMarkers().CollectAllMarkers())
		addPlace(*marker);
	ASSERT_GE(places.size(), 3u);
	// Two frames a second apart of the part of the view where the models stand.
	auto changedWhereModelsStand = [&]
	{
		m_rig.Tick(TimerPicture);
		const wxImage first = m_rig.CaptureView();
		clock.Advance(1000);
		m_rig.Tick(TimerPicture);
		const wxImage second = m_rig.CaptureView();
		int changed = 0;
		for (const wxRect& place : places)
			changed += ChangedPixels(first.GetSubImage(place), second.GetSubImage(place));
		return changed;
	};
	// Animated, the models move.
	EXPECT_GT(changedWhereModelsStand(), 50);
	// A (Animate World) in the view: they stand still, and still after a second more.
	m_rig.Type('A');
	ASSERT_EQ(document.GetSettings().animateWorld, 0);
	EXPECT_EQ(changedWhereModelsStand(), 0);
	EXPECT_EQ(changedWhereModelsStand(), 0);
	// On again, they move on.
	m_rig.Type('A');
	ASSERT_NE(document.GetSettings().animateWorld, 0);
	EXPECT_GT(changedWhereModelsStand(), 50);
}

// A long Raise stroke under the sample's path sound, its last node at (14, 26), Undone and
// Redone, and a push of the whole map Undone: each moves the node with the ground inside the
// Undo or Redo, and the first frame the view draws after it (the minimap redrawn just before)
// shows the node's icon where it stands, as a frame a second later does: the icon's place in
// that first frame differs from the same frame drawn without the sound points, so an icon
// missing from both frames is seen too. The stroke is a fixed number of input ticks with the
// pointer held still; between the frames only the picture timer runs, so the brush footprint at
// the pointer stays where the history put it.
TEST_F(EditorViewGuiTest, TheFirstFramesAfterUndoAndRedoOfALongStrokeShowTheSoundNodeOnTheGround)
{
	TestClock clock;
	CWedDoc& document = m_rig.Document();
	const L_Terrain& terrain = *document.GetWorld().GetTerrain();
	SoundNode* node = nullptr;
	for (CSoundItem* sound : document.GetSounds().CollectSounds())
		for (SoundNode& candidate : sound->GetNodes())
			if (candidate.position.x == 14.0f && candidate.position.y == 26.0f)
				node = &candidate;
	ASSERT_NE(node, nullptr);
	// Nothing else moves between the frames compared, and where the icon stands nothing but
	// the icon belongs to the sound points (their ranges are not drawn).
	m_rig.Type('A');
	ASSERT_EQ(document.GetSettings().animateWorld, 0);
	m_rig.RunCommand(CommandShowSoundRanges);
	ASSERT_EQ(document.GetSettings().showSoundRanges, 0);
	m_rig.Type(WXK_F1);
	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type('.');
	ASSERT_EQ(document.GetTerrainSubTool(), SubToolRaiseHeight);
	// A brush three cells wider each way than the first. The hill the stroke raises grows towards
	// the camera and draws the pick off the node after a step or two; with the first brush
	// whether the node gets its second step, and how much of its icon the hill hides, hangs on
	// the view's exact size, which the panel column's width sets.
	const uint32_t brushWidth = document.GetBrush().GetWeightWidth();
	for (int step = 0; step < 3; ++step)
		m_rig.Type(']');
	ASSERT_GT(document.GetBrush().GetWeightWidth(), brushWidth);

	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const float ground = terrain.GetHeightAt(node->position.x, node->position.y);
	const wxPoint under = ScreenOf(L_Vector(node->position.x, node->position.y, ground), size);
	ASSERT_TRUE(wxRect(size).Contains(under));
	ASSERT_TRUE(m_rig.MoveOverView(under.x, under.y));
	Settle();
	ASSERT_TRUE(m_rig.LeftButtonOverView(true));
	for (int ticks = 0; ticks < 600; ticks += 10)
		m_rig.Tick(TimerInput, 10);
	ASSERT_TRUE(m_rig.LeftButtonOverView(false));
	Settle();
	const float raised = node->position.z;
	ASSERT_GT(raised, ground + 1.0f) << "the node rose with the ground under it";

	// Where the node's icon stands once the history has moved it, and the first frame the view
	// draws then against one drawn a second of picture ticks later and against one drawn
	// without the sound points.
	const auto iconBox = [&]
	{ return wxRect(ScreenOf(node->position, size) - wxPoint(24, 32), wxSize(72, 56)).Intersect(wxRect(size)); };
	// The icon covers some hundreds of pixels where it stands in the open, and still some dozens
	// after the Redo, where the raised ground before it hides most of it.
	constexpr int MarkerPixels = 30;
	const auto firstFrameAgainstLater = [&](const char* step)
	{
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return !View()->GetCore().IsDirty(); },
			std::chrono::seconds(20)))
			<< step;
		const wxImage first = CaptureScreenRect(View()->GetScreenRect());
		clock.Advance(1000);
		m_rig.Tick(TimerPicture, 1000 / EditorTimerPeriodMs);
		const wxImage later = m_rig.CaptureView();
		m_rig.RunCommand(CommandShowSoundPoints);
		ASSERT_EQ(document.GetSettings().showSoundPoints, 0) << step;
		const wxImage bare = m_rig.CaptureView();
		m_rig.RunCommand(CommandShowSoundPoints);
		ASSERT_NE(document.GetSettings().showSoundPoints, 0) << step;
		const wxRect box = iconBox();
		ASSERT_FALSE(box.IsEmpty()) << step;
		EXPECT_EQ(ChangedPixels(first.GetSubImage(box), later.GetSubImage(box)), 0) << step;
		EXPECT_GT(ChangedPixels(first.GetSubImage(box), bare.GetSubImage(box)), MarkerPixels) << step << ": the icon is not drawn";
	};

	m_rig.Type('Z', wxMOD_CONTROL);
	EXPECT_EQ(node->position.z, terrain.GetHeightAt(node->position.x, node->position.y));
	EXPECT_EQ(node->position.z, ground);
	firstFrameAgainstLater("after Undo");
	m_rig.Type('Y', wxMOD_CONTROL);
	EXPECT_EQ(node->position.z, raised);
	firstFrameAgainstLater("after Redo");

	// A push of the whole map (every vertex selected, Push-pull chosen, a drag up the view),
	// undone from where the raise was undone.
	m_rig.Type('Z', wxMOD_CONTROL);
	ASSERT_EQ(node->position.z, ground);
	CVertexSelection& selection = document.GetVertexSelection();
	selection.Resize(terrain.GetVertexCount());
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		selection.Select({1.0f, int32_t(n), int32_t(n % terrain.GetWidth()), int32_t(n / terrain.GetWidth()), 0});
	wxWindow* pushPull = wxWindow::FindWindowByName("PUSHPULLHEIGHT", m_rig.Frame().GetPanel());
	ASSERT_NE(pushPull, nullptr);
	ASSERT_TRUE(m_rig.Click(pushPull, [&]
		{ return document.GetTerrainSubTool() == SubToolPushPullHeight; }));
	ASSERT_TRUE(m_rig.DragOverView(under, under - wxPoint(0, 60), 3));
	ASSERT_GT(node->position.z, ground) << "the push raised the node with the ground";
	m_rig.Type('Z', wxMOD_CONTROL);
	EXPECT_EQ(node->position.z, ground);
	firstFrameAgainstLater("after the push's Undo");
}

namespace
{
// The machine loaded on purpose: a busy child process for every processor, each spinning
// through a fixed amount of work at the most, all ended when the load is.
class MachineLoad
{
public:
	MachineLoad()
	{
		const unsigned processors = UsableProcessorCount();
		const pid_t parent = getpid();
		for (unsigned i = 0; i < processors; ++i)
		{
			const pid_t pid = fork();
			if (pid == 0)
			{
				prctl(PR_SET_PDEATHSIG, SIGKILL);
				if (getppid() != parent)
					_exit(0);
				volatile uint64_t spin = 0;
				while (spin < 40'000'000'000ull)
					spin = spin + 1;
				_exit(0);
			}
			if (pid > 0)
				m_children.push_back(pid);
		}
	}
	~MachineLoad()
	{
		for (const pid_t pid : m_children)
			kill(pid, SIGKILL);
		for (const pid_t pid : m_children)
			waitpid(pid, nullptr, 0);
	}
	MachineLoad(const MachineLoad&) = delete;
	MachineLoad& operator=(const MachineLoad&) = delete;

private:
	std::vector<pid_t> m_children;
};

// The same editor started while a window manager runs, as on a designer's desktop, on a machine
// that other work keeps busy while it starts.
class EditorViewUnderAWindowManagerGuiTest : public EditorViewGuiTest
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		if (!EditorGuiRig::StartWindowManager())
			GTEST_SKIP() << "no window manager (openbox) to run";
		MachineLoad load;
		EditorViewGuiTest::SetUp();
	}
};
}

TEST_F(EditorViewUnderAWindowManagerGuiTest, TheFrameShowsMaximisesAndThePointerGivesTheViewTheKeys)
{
	// The main window comes up on the screen, with the panel's column at its width and the view
	// right after it, as soon as the editor runs (no idle time given), and the view draws the
	// world there.
	ASSERT_TRUE(m_rig.Frame().IsShownOnScreen());
	const CFixedSplitterWnd& splitter = *m_rig.Frame().GetSplitter();
	// (The column is as wide as its panel's form needs, and never narrower than its own width.)
	const int column = splitter.GetColumnWidth();
	EXPECT_GE(column, CMainFrame::PanelColumnWidth);
	EXPECT_EQ(m_rig.Frame().GetSplitter()->GetWindow1()->GetSize().x, column);
	EXPECT_EQ(splitter.GetSashPosition(), column);
	EXPECT_EQ(View()->GetScreenPosition().x - splitter.GetScreenPosition().x, column + splitter.GetSashSize());
	// The panes laid out at a passing smaller size (a window manager's first sizes of the frame)
	// and at their size again: the column has its width back at once, with no idle time given.
	CFixedSplitterWnd& resized = *m_rig.Frame().GetSplitter();
	const wxSize full = resized.GetSize();
	resized.SetSize(wxSize(column / 2, full.y));
	resized.SetSize(full);
	EXPECT_EQ(m_rig.Frame().GetSplitter()->GetWindow1()->GetSize().x, column);
	const wxImage shown = m_rig.CaptureView();
	EXPECT_GT(ChangedPixels(wxImage(shown.GetSize()), shown), shown.GetWidth() * shown.GetHeight() / 2);

	// Maximised: the view fills its pane at the new size with the camera where it was.
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const L_Camera camera = Camera();
	m_rig.Frame().Maximize();
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return m_rig.Frame().IsMaximized() && View()->wxGLCanvas::GetClientSize() != size; },
		std::chrono::seconds(20)));
	Settle();
	const wxSize grown = View()->wxGLCanvas::GetClientSize();
	const wxImage after = m_rig.CaptureView();
	ASSERT_EQ(after.GetSize(), grown);
	const wxColour background = View()->GetParent()->GetBackgroundColour();
	for (const wxPoint at : {wxPoint(4, grown.y - 4), wxPoint(grown.x - 4, grown.y - 4), wxPoint(grown.x - 4, grown.y / 2)})
	{
		const wxColour colour(after.GetRed(at.x, at.y), after.GetGreen(at.x, at.y), after.GetBlue(at.x, at.y));
		EXPECT_TRUE(colour != background && colour != *wxBLACK) << colour.GetAsString() << " at " << at.x << ", " << at.y;
	}
	EXPECT_TRUE(Camera().position == camera.position && Camera().target == camera.target);
	EXPECT_NEAR(Camera().projection.aspect, float(grown.x) / float(grown.y), 0.001f);

	// A panel's control has the keys; the pointer comes over the view, and W is the view's.
	m_rig.Type(WXK_F1);
	wxWindow* control = FirstFocusableControl(*m_rig.Frame().GetPanel());
	ASSERT_NE(control, nullptr);
	m_rig.Focus(control);
	const uint8_t water = m_rig.Document().GetSettings().showWater;
	ASSERT_TRUE(m_rig.MoveOverView(grown.x / 3, grown.y / 3));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return View()->HasKeyboardFocus(); },
		std::chrono::seconds(20)));
	m_rig.Type('W');
	EXPECT_NE(m_rig.Document().GetSettings().showWater, water);

	// A save by its keys there leaves the view the keys too.
	SaveByKeysThenSwitchTool();
}
