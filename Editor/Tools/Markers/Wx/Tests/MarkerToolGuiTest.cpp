// The marker tool tried as a new user would, through the window system on the sample level:
// F7 shows the marker panel, a type is chosen in its list, the preview follows the pointer and
// a click places a marker at the previewed spot, which the tree counts; Space turns to select
// mode, a drag moves the marker as one history entry, Delete takes it away and Ctrl+Z brings it
// back.
#include "CMainFrame.h"
#include "CMarkerTypeList.h"
#include "CMarkerView.h"
#include "CRasterView.h"
#include "CTerrainPanel.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "L_MFC_MultiTreeCtrl.h"
#include "ShellCommands.h"
#include "WxText.h"

#include <gtest/gtest.h>
#include <wx/choice.h>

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
