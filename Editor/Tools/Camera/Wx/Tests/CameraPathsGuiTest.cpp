// The camera paths and camera points tried as a new user would, through the window system on a
// copy of the sample level: F8 shows its path and points; "New Camera Path" adds "Camera Path 1";
// two "Insert Node At &End" from two camera places (the second after a double click on the
// sample's path took the camera to its first node); "Place Camera Point" lists "CamWayPt 2", which
// Ctrl+Z takes back; and a save keeps the new path and point.
#include "CCameraPathList.h"
#include "CCameraPathTree.h"
#include "CCameraView.h"
#include "CMainFrame.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "ViewCamera.h"
#include "WxCommandIds.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include <string>
#include <vector>

namespace
{
class CameraPathsGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterCameraTools();
		m_level = m_rig.CopyLevel("Sample.wor", "Paths.wor");
		ASSERT_TRUE(m_rig.Start(m_level));
		ASSERT_TRUE(m_rig.FocusView());
	}

	CWedDoc& Document() { return m_rig.Document(); }
	CCameraView* Panel() { return dynamic_cast<CCameraView*>(m_rig.Frame().GetPanel()); }
	template <typename Window>
	Window* Child(const char* name)
	{
		return dynamic_cast<Window*>(wxWindow::FindWindowByName(name, Panel()));
	}
	CCameraPathTree* Tree() { return Child<CCameraPathTree>("CameraPathTree"); }
	// The tree's path rows, by their text.
	std::vector<std::string> PathRows()
	{
		std::vector<std::string> rows;
		wxTreeItemIdValue cookie;
		for (wxTreeItemId item = Tree()->GetFirstChild(Tree()->GetRootItem(), cookie); item.IsOk();
			 item = Tree()->GetNextChild(Tree()->GetRootItem(), cookie))
			rows.push_back(Tree()->GetItemText(item).ToStdString());
		return rows;
	}
	wxTreeItemId PathItem(size_t index)
	{
		wxTreeItemIdValue cookie;
		wxTreeItemId item = Tree()->GetFirstChild(Tree()->GetRootItem(), cookie);
		for (size_t i = 0; i < index && item.IsOk(); ++i)
			item = Tree()->GetNextChild(Tree()->GetRootItem(), cookie);
		return item;
	}
	// The row scrolled into sight, as a user would, and its middle.
	wxPoint RowMiddle(const wxTreeItemId& item)
	{
		Tree()->EnsureVisible(item);
		m_rig.Pump();
		wxRect row;
		EXPECT_TRUE(Tree()->GetBoundingRect(item, row, true));
		return wxPoint(row.x + row.width / 2, row.y + row.height / 2);
	}
	// A popup command on the selected row, as the tree hands a chosen menu item on.
	void PopupCommand(int32_t command)
	{
		wxCommandEvent chosen(wxEVT_MENU, WxIdOfCommand(command));
		chosen.SetEventObject(Tree());
		Panel()->GetEventHandler()->ProcessEvent(chosen);
	}
	L_Vector Eye()
	{
		L_Vector eye, target, up;
		m_rig.Frame().GetView()->GetCore().GetCamera().Get().Get(eye, target, up);
		return eye;
	}

	EditorGuiRig m_rig;
	std::string m_level;
};
} // namespace

TEST_F(CameraPathsGuiTest, ANewPathTakesNodesFromTheCameraAndAPlacedPointIsSaved)
{
	m_rig.Type(WXK_F8);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	ASSERT_NE(Tree(), nullptr);
	EXPECT_EQ(PathRows(), (std::vector<std::string>{"Harbour flight"}));
	wxListBox* points = Child<wxListBox>("CameraPoints");
	ASSERT_NE(points, nullptr);
	EXPECT_EQ(points->GetCount(), 2u);

	wxWindow* newPath = Child<wxWindow>("NewCameraPath");
	ASSERT_NE(newPath, nullptr);
	ASSERT_TRUE(m_rig.Click(newPath, [&]
		{ return PathRows().size() == 2u; }));
	EXPECT_EQ(PathRows()[1], "Camera Path 1");
	EXPECT_TRUE(Document().IsModified());

	// The new path chosen in the tree, a node inserted where the camera stands.
	ASSERT_TRUE(m_rig.ClickAt(Tree(), RowMiddle(PathItem(1)), [&]
		{ return Tree()->GetSelection() == PathItem(1); }));
	const L_Vector first = Eye();
	PopupCommand(CommandInsertNodeAtEnd);
	CCameraPath* path = Document().GetCameraPaths().FindPath(L_String("Camera Path 1"));
	ASSERT_NE(path, nullptr);
	ASSERT_EQ(path->nodes.size(), 1u);
	EXPECT_EQ(path->nodes[0]->position, first);

	// While the world animates, a double click on the sample's four-node path flies the camera
	// along it. A double click on its first node takes the camera there.
	Document().GetSettings().animateWorld = 1;
	RasterViewCore& core = m_rig.Frame().GetView()->GetCore();
	const L_Vector flightStart = Document().GetCameraPaths().GetPaths()[0]->nodes[0]->position;
	ASSERT_TRUE(m_rig.DoubleClickAt(Tree(), RowMiddle(PathItem(0)), [&]
		{ return core.IsPreviewRunning(); }));
	core.EndCameraPathPreview();
	Tree()->Expand(PathItem(0));
	wxTreeItemIdValue cookie;
	const wxTreeItemId firstNode = Tree()->GetFirstChild(PathItem(0), cookie);
	ASSERT_TRUE(firstNode.IsOk());
	ASSERT_TRUE(m_rig.DoubleClickAt(Tree(), RowMiddle(firstNode), [&]
		{ return Eye() == flightStart; }));
	ASSERT_TRUE(m_rig.ClickAt(Tree(), RowMiddle(PathItem(1)), [&]
		{ return Tree()->GetSelection() == PathItem(1); }));
	PopupCommand(CommandInsertNodeAtEnd);
	ASSERT_EQ(path->nodes.size(), 2u);
	EXPECT_EQ(path->nodes[1]->position, flightStart);
	EXPECT_EQ(Tree()->GetChildrenCount(PathItem(1), false), 2u);

	// "Place Camera Point" lists the next free number; Ctrl+Z takes it back, the button again.
	wxWindow* place = Child<wxWindow>("PlaceCameraPoint");
	ASSERT_NE(place, nullptr);
	ASSERT_TRUE(m_rig.Click(place, [&]
		{ return points->GetCount() == 3u; }));
	EXPECT_EQ(points->GetString(2).ToStdString(), "CamWayPt 2");
	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type('Z', wxMOD_CONTROL);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return points->GetCount() == 2u; }));
	ASSERT_TRUE(m_rig.Click(place, [&]
		{ return points->GetCount() == 3u; }));

	// Saved, closed and opened again: the path with its two nodes and the point are there.
	m_rig.RunCommand(CommandFileSave);
	ASSERT_FALSE(Document().IsModified());
	ASSERT_TRUE(m_rig.Close());
	ASSERT_TRUE(m_rig.Start(m_level));
	const CCameraPath* reopened = Document().GetCameraPaths().FindPath(L_String("Camera Path 1"));
	ASSERT_NE(reopened, nullptr);
	ASSERT_EQ(reopened->nodes.size(), 2u);
	EXPECT_EQ(reopened->nodes[1]->position, flightStart);
	std::vector<std::string> names;
	for (const auto& point : Document().GetCameraPoints().GetPoints())
	{
		L_String name;
		point->GetName(name);
		names.push_back(name.GetNarrow());
	}
	EXPECT_EQ(names, (std::vector<std::string>{"Harbour view", "Ruin view", "CamWayPt 2"}));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
