// The marker tool tried as a new user would, through the window system on the sample level:
// F7 shows the marker panel, a type is chosen in its list, the preview follows the pointer and
// a click places a marker at the previewed spot, which the tree counts; Space turns to select
// mode, a drag moves the marker as one history entry, a drag that ends on a pond sends the
// land marker back without one, Delete takes it away and Ctrl+Z brings it back.
#include "CLake.h"
#include "CMainFrame.h"
#include "CMarkerTypeList.h"
#include "CMarkerView.h"
#include "CRasterView.h"
#include "CTerrainPanel.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "L_MFC_MultiTreeCtrl.h"
#include "L_Terrain.h"
#include "ShellCommands.h"
#include "WxText.h"

#include <gtest/gtest.h>
#include <wx/choice.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
class MarkerToolGuiTest : public testing::Test
{
protected:
	static constexpr int32_t SpawnPoint = 2; // limited to land

	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterTerrainTools();
		RegisterMarkerTools();
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		ASSERT_TRUE(m_rig.FocusView());
	}

	CRasterView* View() { return m_rig.Frame().GetView(); }
	CWedDoc& Document() { return m_rig.Document(); }
	CMarkerTypeList& Markers() { return Document().GetMarkers(); }
	CMarkerView* Panel() { return dynamic_cast<CMarkerView*>(m_rig.Frame().GetPanel()); }
	uint32_t Entries() { return Document().GetHistory().GetEntries().GetCount(); }
	void Settle() { m_rig.SettleView(); }

	// The texts of the tree's type nodes.
	std::vector<std::string> TypeNodes()
	{
		std::vector<std::string> texts;
		wxTreeCtrl& tree = Panel()->GetTree();
		wxTreeItemIdValue cookie;
		for (wxTreeItemId node = tree.GetFirstChild(tree.GetRootItem(), cookie); node.IsOk(); node = tree.GetNextChild(tree.GetRootItem(), cookie))
			texts.push_back(std::string(tree.GetItemText(node).utf8_str()));
		return texts;
	}
	bool HasNode(const std::string& text)
	{
		for (const std::string& node : TypeNodes())
			if (node == text)
				return true;
		return false;
	}

	// The ground (or water) point under the pointer at a point of the view.
	L_Vector GroundAt(const wxPoint& at)
	{
		EXPECT_TRUE(m_rig.MoveOverView(at.x, at.y));
		Settle();
		return View()->GetCore().GetInput().GetCursorWorldPosition();
	}
	// The point of the view whose ground point is the target's x and y, by a few Newton steps
	// on the pointer's ground point from where it starts.
	wxPoint ViewPointOf(const L_Vector& target, wxPoint at)
	{
		const wxSize size = View()->wxGLCanvas::GetClientSize();
		constexpr int Step = 20;
		for (int i = 0; i < 5; ++i)
		{
			const L_Vector g = GroundAt(at);
			const L_Vector gx = GroundAt(at + wxPoint(Step, 0));
			const L_Vector gy = GroundAt(at + wxPoint(0, Step));
			const float a = (gx.x - g.x) / Step, c = (gx.y - g.y) / Step;
			const float b = (gy.x - g.x) / Step, d = (gy.y - g.y) / Step;
			const float det = a * d - b * c;
			if (std::fabs(det) < 1e-9f)
				break;
			const float ex = target.x - g.x, ey = target.y - g.y;
			at.x = std::clamp(at.x + int(std::lround((d * ex - b * ey) / det)), 2, size.x - Step - 2);
			at.y = std::clamp(at.y + int(std::lround((a * ey - c * ex) / det)), 2, size.y - Step - 2);
		}
		return at;
	}
	bool OnWater(const L_Vector& position)
	{
		const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
		return LakeWord::Id(terrain.GetWaterFlagsAt(position.x, position.y)) != 0;
	}

	EditorGuiRig m_rig;
};
} // namespace

TEST_F(MarkerToolGuiTest, PlacingDraggingDeletingAndUndoing)
{
	Document().SetToolMode(int32_t(ModeObjects));
	m_rig.Type(WXK_F7);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	EXPECT_EQ(Document().GetToolMode(), int32_t(ModeMarkers));
	EXPECT_TRUE(HasNode("Creature Spawn Point (1)"));

	// The type list, as a click on its entry chooses it.
	wxChoice& types = Panel()->GetTypeCombo();
	const int entry = types.FindString("Creature Spawn Point");
	ASSERT_NE(entry, wxNOT_FOUND);
	types.SetSelection(entry);
	wxCommandEvent chosen(wxEVT_CHOICE, types.GetId());
	chosen.SetInt(entry);
	chosen.SetEventObject(&types);
	types.ProcessWindowEvent(chosen);
	EXPECT_EQ(Markers().GetCurrentType(), SpawnPoint);

	// The preview follows the pointer; the click places at the previewed spot.
	ASSERT_TRUE(m_rig.FocusView());
	Document().SetEditSubMode(CWedDoc::SubModePlace);
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const int x = size.x / 2 - 120, y = size.y / 2 + 60;
	ASSERT_TRUE(m_rig.MoveOverView(x + 4, y));
	Settle();
	ASSERT_TRUE(m_rig.MoveOverView(x, y));
	Settle();
	ASSERT_TRUE(Markers().IsPreviewValid());
	const L_Vector previewed = Markers().GetPreviewPosition();
	const uint32_t entries = Entries();
	ASSERT_TRUE(m_rig.LeftButtonOverView(true));
	Settle();
	ASSERT_TRUE(m_rig.LeftButtonOverView(false));
	Settle();
	EXPECT_EQ(Entries(), entries + 1);
	ASSERT_EQ(Markers().GetPlacedCount(SpawnPoint), 2u);
	CMarkerItem* placed = Markers().GetLastAdded();
	ASSERT_NE(placed, nullptr);
	L_Vector at;
	placed->GetPosition(at);
	EXPECT_EQ(at.x, previewed.x);
	EXPECT_EQ(at.y, previewed.y);
	EXPECT_TRUE(m_rig.WaitUntil([&]
		{ return HasNode("Creature Spawn Point (2)"); },
		std::chrono::seconds(20)));
	const uint32_t id = placed->GetId();

	// Select mode: a press on the marker picks it, a drag moves it, the release records it.
	m_rig.Type(' ');
	EXPECT_EQ(Document().GetEditSubMode(), CWedDoc::SubModeSelect);
	ASSERT_TRUE(m_rig.MoveOverView(x + 2, y));
	Settle();
	ASSERT_TRUE(m_rig.MoveOverView(x, y));
	Settle();
	ASSERT_EQ(Markers().GetHighlighted(), placed) << "the pointer is over the new marker";
	ASSERT_TRUE(m_rig.LeftButtonOverView(true));
	Settle();
	EXPECT_TRUE(placed->IsSelected());
	for (int step = 1; step <= 3; ++step)
	{
		ASSERT_TRUE(m_rig.MoveOverView(x + 15 * step, y));
		Settle();
	}
	ASSERT_TRUE(m_rig.LeftButtonOverView(false));
	Settle();
	L_Vector moved;
	placed->GetPosition(moved);
	EXPECT_GT(moved.x, at.x) << "the marker followed the pointer";
	EXPECT_EQ(Entries(), entries + 2) << "one entry for the drag";

	// A drag onto the pond of lake 3: a spawn point is limited to land, so the release sends
	// it back to where the drag started, and the history gains nothing. The pond's middle lies
	// at the right edge of a narrow view: the camera moves right along the ground first, and
	// the drag starts where the marker now shows.
	View()->GetCore().GetCamera().MoveAlongGround(Document(), 4.0f, 0.0f);
	Settle();
	const wxPoint grip = ViewPointOf(moved, wxPoint(x + 45, y));
	const L_Vector gripGround = GroundAt(grip);
	const L_Vector pond(28.0f, 4.0f, 0.0f);
	const wxPoint onPond = ViewPointOf(pond + (gripGround - moved), grip);
	ASSERT_TRUE(m_rig.MoveOverView(grip.x + 2, grip.y));
	Settle();
	ASSERT_TRUE(m_rig.MoveOverView(grip.x, grip.y));
	Settle();
	ASSERT_EQ(Markers().GetHighlighted(), placed) << "the pointer is over the moved marker";
	ASSERT_TRUE(m_rig.LeftButtonOverView(true));
	Settle();
	for (int step = 1; step <= 4; ++step)
	{
		ASSERT_TRUE(m_rig.MoveOverView(grip.x + (onPond.x - grip.x) * step / 4, grip.y + (onPond.y - grip.y) * step / 4));
		Settle();
	}
	L_Vector wet;
	placed->GetPosition(wet);
	ASSERT_TRUE(OnWater(wet)) << "the marker was dragged onto the pond: " << wet.x << ", " << wet.y;
	ASSERT_TRUE(m_rig.LeftButtonOverView(false));
	Settle();
	L_Vector back;
	placed->GetPosition(back);
	EXPECT_EQ(back.x, moved.x);
	EXPECT_EQ(back.y, moved.y);
	EXPECT_EQ(Entries(), entries + 2) << "a refused drag records nothing";

	// Delete takes it away; Ctrl+Z brings it back under its id.
	// The view reads Delete held on its input tick.
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, true));
	Settle();
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, false));
	Settle();
	EXPECT_EQ(Markers().FindMarker(id), nullptr);
	EXPECT_TRUE(m_rig.WaitUntil([&]
		{ return HasNode("Creature Spawn Point (1)"); },
		std::chrono::seconds(20)));
	m_rig.Type('Z', wxMOD_CONTROL);
	Settle();
	EXPECT_NE(Markers().FindMarker(id), nullptr);
	EXPECT_TRUE(m_rig.WaitUntil([&]
		{ return HasNode("Creature Spawn Point (2)"); },
		std::chrono::seconds(20)));
}
