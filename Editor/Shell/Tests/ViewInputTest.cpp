// The 3D view's input ticks, scripted over the sample level: the tool of the mode gets press,
// release and move in that order and never press with release; a press and a release that came
// between two ticks reach the ticks one after the other, after the move to where they happened; a
// click counts by the keyboard focus the view had when it was made, or has at the tick; a press
// elsewhere first lets the view act on the clicks it holds, judged by their own focus; a drag
// released outside the view still releases; leaving the view without a drag suspends until
// the cursor is back, and a suspended tick swallows its buttons; a cursor over the sky moves the
// camera and runs only a tool that needs no ground; the panel keys switch the mode; Ctrl with plus
// scales the selection only while selecting; the lake tools that work the water's surface pick it
// before the ground.
#include "CMapObject.h"
#include "CPlaceableCatalog.h"
#include "ItemListById.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_Terrain.h"
#include "LakeDescriptions.h"
#include "ShellCommandIds.h"
#include "ViewTestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
// What the tools of a test did, in order, as "press", "release", "move" and "end".
std::vector<std::string>& Steps()
{
	static std::vector<std::string> steps;
	return steps;
}

class RecordingTool : public ViewTool
{
public:
	// A tool that needs no ground: a selecting tool's picks and band.
	explicit RecordingTool(bool withoutGround = false) : m_withoutGround(withoutGround) {}

	void Press(const ToolInput& input) override { Record("press", input); }
	void Release(const ToolInput& input) override { Record("release", input); }
	void Move(const ToolInput& input) override { Record("move", input); }
	void EndDrag() override { Steps().push_back("end"); }
	bool StepsWithoutGround() const override { return m_withoutGround; }

private:
	void Record(const char* step, const ToolInput& input)
	{
		EXPECT_TRUE(input.hit || m_withoutGround);
		// Over the sky there is no ground to have moved along.
		if (!input.hit)
		{
			EXPECT_EQ(input.hitChange, L_Vector(0.0f, 0.0f, 0.0f, 0.0f));
		}
		Steps().push_back(step);
	}

	bool m_withoutGround;
};

std::unique_ptr<ViewTool> MakeRecordingTool(ViewToolContext&)
{
	return std::make_unique<RecordingTool>();
}

std::unique_ptr<ViewTool> MakeSelectingTool(ViewToolContext&)
{
	return std::make_unique<RecordingTool>(true);
}

class ViewInputTest : public ViewTest
{
protected:
	void SetUp() override
	{
		ViewTest::SetUp();
		Steps().clear();
		RegisterViewTool(ModeObjects, AnySubMode, &MakeRecordingTool);
		ASSERT_NO_FATAL_FAILURE(OpenSampleLevel());
		Document().SetToolMode(int32_t(ModeObjects));
		Move(400, 400);
		Steps().clear();
	}

	void TearDown() override
	{
		ClearViewTools();
		ViewTest::TearDown();
	}

	// The window system's report of the cursor there and the left button so, with no tick.
	void Report(int32_t x, int32_t y, bool left)
	{
		Input().SetCursor(x, y);
		Input().SetButton(ViewButton::Left, left);
	}
	// The cursor moved there and the left button left so or changed there, each given the input
	// tick a quiet machine gives it.
	void Tick(int32_t x, int32_t y, bool left)
	{
		const bool moved = x != Input().GetCursorX() || y != Input().GetCursorY();
		Input().SetCursor(x, y);
		if (moved && Input().IsButtonDown(ViewButton::Left) != left)
			View().ProcessInput();
		Input().SetButton(ViewButton::Left, left);
		View().ProcessInput();
	}
	void Move(int32_t x, int32_t y) { Tick(x, y, Input().IsButtonDown(ViewButton::Left)); }

	using StepList = std::vector<std::string>;
};
}

TEST_F(ViewInputTest, PressReleaseAndMoveRunInThatOrderAndPressAndReleaseExcludeEachOther)
{
	// Each row: what the window system reported since the tick before, whether the view has the
	// focus, and the steps of the one tick that follows.
	struct TickCase
	{
		int32_t x, y;
		bool left, focused;
		StepList steps;
	};
	const TickCase ticks[] = {
		{400, 400, true, true, {"press"}}, // went down where the cursor was
		{410, 400, true, true, {"move"}}, // dragging
		{420, 405, false, true, {"move"}}, // came up after a move: first the move...
		{420, 405, false, true, {"release", "end"}}, // ...then the release
		{420, 405, false, true, {}}, // nothing changed: no step
		// Without the focus a tick stops after reading the move; the next sees the press too.
		{430, 405, true, false, {}},
		{430, 405, true, true, {"press", "move"}},
		{440, 405, false, false, {}},
		{440, 405, false, true, {"release", "move", "end"}},
	};
	for (const TickCase& tick : ticks)
	{
		Steps().clear();
		Report(tick.x, tick.y, tick.left);
		m_viewWindow.focused = tick.focused;
		View().ProcessInput();
		EXPECT_EQ(Steps(), tick.steps) << tick.x << ", " << tick.left << ", " << tick.focused;
	}
}

TEST_F(ViewInputTest, AClickInsideOneTickPressesWhereItWasMadeAndReleasesAtTheNextTick)
{
	// Moved, pressed with Shift held, moved and released while one tick was held long; the
	// cursor went on after the release.
	Input().SetKey(ViewKey::Shift, true);
	Report(500, 420, true);
	Input().SetKey(ViewKey::Shift, false);
	Report(520, 430, false);
	Report(560, 450, false);
	struct TickCase
	{
		StepList steps;
		int32_t x, y;
		bool shift;
	};
	const TickCase ticks[] = {
		{{"move"}, 500, 420, true},
		{{"press"}, 500, 420, true},
		{{"move"}, 520, 430, false},
		{{"release", "end"}, 520, 430, false},
		{{"move"}, 560, 450, false},
	};
	for (const TickCase& tick : ticks)
	{
		Steps().clear();
		View().ProcessInput();
		const ToolInput& record = View().GetInput().GetRecord();
		EXPECT_EQ(Steps(), tick.steps) << tick.x;
		EXPECT_EQ(record.cursorX, tick.x);
		EXPECT_EQ(record.cursorY, tick.y);
		EXPECT_EQ(record.shift, tick.shift) << tick.x;
	}
}

TEST_F(ViewInputTest, AClickIsJudgedByTheFocusItWasMadeWith)
{
	// A click at the cursor inside one stretched tick, made with the view focused or not, and the
	// focus at the ticks that read it: a click made in the view counts although a click on a
	// panel took the focus before the tick came, and so does one whose own press gave the view the
	// focus; one made and read without it does nothing.
	struct FocusCase
	{
		const char* name;
		bool made, read;
		StepList steps;
	};
	const FocusCase cases[] = {
		{"made and read with the focus", true, true, {"press", "release", "end"}},
		{"the focus gone to a panel before the tick", true, false, {"press", "release", "end"}},
		{"the focus come with the click", false, true, {"press", "release", "end"}},
		{"made and read without the focus", false, false, {}},
	};
	for (const FocusCase& click : cases)
	{
		SCOPED_TRACE(click.name);
		Steps().clear();
		m_viewWindow.focused = click.made;
		Input().SetButton(ViewButton::Left, true, click.made);
		Input().SetButton(ViewButton::Left, false, click.made);
		m_viewWindow.focused = click.read;
		for (int tick = 0; tick < 3; ++tick)
			View().ProcessInput();
		EXPECT_EQ(Steps(), click.steps);
		EXPECT_FALSE(Input().HasWaitingChanges());
	}
	// The button held over a click when the focus went: the view's own release ends the press.
	Steps().clear();
	m_viewWindow.focused = true;
	Input().SetButton(ViewButton::Left, true, true);
	Input().ReleaseAll();
	m_viewWindow.focused = false;
	for (int tick = 0; tick < 3; ++tick)
		View().ProcessInput();
	EXPECT_EQ(Steps(), (StepList{"press", "release", "end"}));
}

TEST_F(ViewInputTest, APressElsewhereFirstLetsTheViewActOnTheClicksItHolds)
{
	// A click in the view inside one stretched tick, then a press elsewhere before the tick: the
	// click acts at once, judged by the focus it was made with alone (the press elsewhere is about
	// to take the focus, or has it), and leaves nothing for the tick.
	struct HeldCase
	{
		const char* name;
		bool made, now;
		StepList steps;
	};
	const HeldCase cases[] = {
		{"made with the focus", true, false, {"press", "release", "end"}},
		{"made with the focus, which the view still has", true, true, {"press", "release", "end"}},
		{"made without the focus", false, true, {}},
	};
	for (const HeldCase& click : cases)
	{
		SCOPED_TRACE(click.name);
		Steps().clear();
		Input().SetButton(ViewButton::Left, true, click.made);
		Input().SetButton(ViewButton::Left, false, click.made);
		m_viewWindow.focused = click.now;
		View().GetInput().ActOnWaitingClicks();
		EXPECT_EQ(Steps(), click.steps);
		EXPECT_FALSE(Input().HasWaitingChanges());
		Steps().clear();
		View().ProcessInput();
		EXPECT_EQ(Steps(), StepList{}) << "the tick after";
	}
}

TEST_F(ViewInputTest, ADragReleasedOutsideTheViewStillReleases)
{
	// Near enough that the ground reaches past the view's edges.
	View().GetCamera().Zoom(-20.0f);
	Tick(400, 400, true);
	Tick(400, 700, true); // below the view, the button still held
	EXPECT_FALSE(View().IsInputSuspended());
	View().GetInput().GetRubberBand().dragging[0] = true;
	Steps().clear();
	Tick(400, 750, false);
	EXPECT_EQ(Steps(), (StepList{"move", "release", "end"}));
	EXPECT_FALSE(View().GetInput().GetRubberBand().IsShown());
}

TEST_F(ViewInputTest, LeavingSuspendsUntilTheCursorIsBackAndASuspendedTickSwallowsItsButtons)
{
	Tick(-20, 300, false);
	EXPECT_TRUE(View().IsInputSuspended());
	EXPECT_TRUE(Steps().empty());

	// A click made back in the view inside one tick: the move back ends the suspension, and the
	// click counts as any other.
	Report(400, 300, true);
	Report(400, 300, false);
	View().ProcessInput();
	EXPECT_FALSE(View().IsInputSuspended());
	View().ProcessInput();
	View().ProcessInput();
	EXPECT_EQ(Steps(), (StepList{"move", "press", "release", "end"}));

	// Suspended with the cursor in the view (a menu closed over it): the press its next tick
	// reads starts no stroke.
	Steps().clear();
	View().GetInput().Suspend();
	Tick(400, 300, true);
	EXPECT_FALSE(View().IsInputSuspended());
	Tick(400, 300, true);
	EXPECT_TRUE(Steps().empty());
	Tick(400, 300, false);

	// With the left button held, leaving and coming back does not suspend.
	View().GetCamera().Zoom(-20.0f);
	Steps().clear();
	Tick(400, 300, true);
	Tick(-20, 300, true);
	EXPECT_FALSE(View().IsInputSuspended());
	Tick(400, 300, true);
	EXPECT_EQ(Steps(), (StepList{"press", "move", "move"}));
}

TEST_F(ViewInputTest, OverTheSkyTheCameraMovesAndOnlyAToolThatNeedsNoGroundSteps)
{
	// Looking up from where it stands, the view shows nothing but sky.
	View().GetCamera().LookAround(0.0f, 120.0f);
	Tick(400, 5, false);
	Steps().clear();
	const L_Vector eye = Camera().position;
	m_panel.hints.clear();
	Input().SetButton(ViewButton::Middle, true);
	View().ProcessInput();
	Tick(440, 5, false);
	Input().SetButton(ViewButton::Middle, false);
	View().ProcessInput();
	EXPECT_FALSE(View().GetInput().GetRecord().hit);
	EXPECT_TRUE(Steps().empty());
	EXPECT_NE(Camera().position, eye);
	EXPECT_TRUE(m_panel.Got(ViewCamera::HintCameraMoved));
	EXPECT_EQ(m_viewWindow.status[1], "Depth: 0");
	// A placing tool is not asked where there is no ground to place on.
	Tick(440, 5, true);
	Tick(450, 8, true);
	Tick(450, 8, false);
	EXPECT_EQ(Steps(), StepList{"end"});

	// A selecting tool bands over the sky as over the ground.
	RegisterViewTool(ModeObjects, AnySubMode, &MakeSelectingTool);
	Steps().clear();
	Tick(450, 8, true);
	Tick(470, 12, true);
	Tick(470, 12, false);
	EXPECT_FALSE(View().GetInput().GetRecord().hit);
	// (Every tool the view made hears the release.)
	EXPECT_EQ(Steps(), (StepList{"press", "move", "release", "end", "end"}));
}

TEST_F(ViewInputTest, TheSurfaceLakeToolsPickTheWaterBeforeTheGround)
{
	// Water 2 units above the ground under the view's centre, over the whole map.
	const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	const float water = terrain.GetHeightAt(Camera().target.x, Camera().target.y) + 2.0f;
	L_LakeDesc desc;
	LakeRectangle rectangle;
	rectangle.cellsX = uint32_t(terrain.GetWorldWidth());
	rectangle.cellsY = uint32_t(terrain.GetWorldHeight());
	rectangle.waterHeight = water;
	DescribeLakeRectangle(desc, rectangle);
	const HLLAKE lake = L_LakeManager::CreateLake(desc);
	ASSERT_NE(lake, nullptr);

	struct PickCase
	{
		uint32_t mode;
		int32_t lakeTool;
		bool onWater;
	};
	const PickCase cases[] = {
		{ModeLakes, 1, true}, // paint surface alpha
		{ModeLakes, 3, true}, // roughen surface alpha
		{ModeLakes, 0, false}, // paint water works the ground under it
		{ModeObjects, 1, false},
	};
	for (const PickCase& pick : cases)
	{
		Document().SetToolMode(int32_t(pick.mode));
		Document().SetLakeTool(pick.lakeTool);
		Tick(400, 300, false);
		Tick(401, 300, false);
		const ToolInput& record = View().GetInput().GetRecord();
		ASSERT_TRUE(record.hit) << pick.lakeTool;
		if (pick.onWater)
			EXPECT_NEAR(record.hitPoint.z, water, 0.01f) << pick.lakeTool;
		else
		{
			EXPECT_NEAR(record.hitPoint.z, terrain.GetHeightAt(record.hitPoint.x, record.hitPoint.y), 0.05f) << pick.lakeTool;
			EXPECT_LT(record.hitPoint.z, water - 1.0f) << pick.lakeTool;
		}
	}
	L_LakeManager::DeleteLake(lake);
}

TEST_F(ViewInputTest, APanelKeySwitchesTheToolMode)
{
	struct KeyCase
	{
		int32_t key;
		bool ctrl;
		uint32_t mode;
	};
	const KeyCase keys[] = {
		{'I', false, ModePassability},
		{'0', false, ModeMarkers},
		{'A', true, ModeLakes},
		{'V', false, ModeTerrain},
		{'P', false, ModePassability},
		{'W', true, ModeLakes},
		{'/', false, ModeTerrain},
		{'R', false, ModePassability},
	};
	for (const KeyCase& key : keys)
	{
		Document().SetToolMode(int32_t(ModeObjects));
		View().GetInput().OnKeyDown(key.key, key.ctrl);
		EXPECT_EQ(Document().GetToolMode(), int32_t(key.mode)) << char(key.key);
	}
	// I, P and R choose the passability paint mode as they switch.
	for (const auto& [key, paintMode] : {std::pair{'P', CWedDoc::PaintPassability}, std::pair{'R', CWedDoc::PaintRoadblocks},
			 std::pair{'I', CWedDoc::PaintImpassability}})
	{
		Document().SetToolMode(int32_t(ModeTerrain));
		View().GetInput().OnKeyDown(key, false);
		EXPECT_EQ(Document().GetPassabilityPaintMode(), paintMode) << key;
	}
	// Space flips the sub-mode without a hint.
	m_panel.hints.clear();
	const int32_t subMode = Document().GetEditSubMode();
	View().GetInput().OnKeyDown(' ', false);
	EXPECT_NE(Document().GetEditSubMode(), subMode);
	EXPECT_TRUE(m_panel.hints.empty());
}

TEST_F(ViewInputTest, CtrlPlusScalesTheSelectionOnlyWhileSelecting)
{
	CPlaceableCatalog& catalog = Document().GetCatalog();
	CWorldItem* object = catalog.GetItemList(2) != nullptr ? ItemOfNode(catalog.GetItemList(2)->GetHead()) : nullptr;
	ASSERT_NE(object, nullptr);
	catalog.SelectItem(object);
	L_Vector before;
	object->GetScale(before);
	const float distance = (Camera().target - Camera().position).Length();
	const float step = Document().GetSettings().scrollSpeed * ViewInput::ScaleStep;

	// Placing: Ctrl with plus does nothing at all.
	Document().SetEditSubMode(CWedDoc::SubModePlace);
	Input().SetKey(ViewKey::Ctrl, true);
	Input().SetKey(ViewKey::Plus, true);
	View().ProcessInput();
	L_Vector scale;
	object->GetScale(scale);
	EXPECT_EQ(scale, before);
	EXPECT_FLOAT_EQ((Camera().target - Camera().position).Length(), distance);

	// Selecting: it grows, within its type's limits, and the panel hears hint 11.
	Document().SetEditSubMode(CWedDoc::SubModeSelect);
	m_panel.hints.clear();
	View().ProcessInput();
	object->GetScale(scale);
	EXPECT_NEAR(scale.x, before.x + step, 1e-5f);
	EXPECT_TRUE(m_panel.Got(ViewInput::HintSelectionScaled));
	for (int tick = 0; tick < 200; ++tick)
		View().ProcessInput();
	object->GetScale(scale);
	const CPlaceableType* type = catalog.GetTypeRecord(2, object->GetTypeIndex());
	ASSERT_NE(type, nullptr);
	EXPECT_FLOAT_EQ(scale.x, type->scaleMaximum[0]);
	EXPECT_FLOAT_EQ((Camera().target - Camera().position).Length(), distance);

	// Plain plus zooms instead.
	Input().SetKey(ViewKey::Ctrl, false);
	View().ProcessInput();
	EXPECT_NEAR((Camera().target - Camera().position).Length(), distance - 180.0f / 600.0f * 2.0f * 4.0f, 1e-4f);
}
