// The camera paths and camera points tried as a new user would, through the window system on a
// copy of the sample level: F8 shows its path and points; "New Camera Path" adds "Camera Path 1";
// two "Insert Node At &End" from two camera places (the second after a double click on the
// sample's path flew it, Escape ended the flight, and a double click on its first node took the
// camera there); the new path renamed in its dialog and Ctrl+Z; "Place Camera Point" lists
// "CamWayPt 2", which Ctrl+Z takes back; a save keeps the new path and point. A camera point
// chosen in the list is renamed on the Properties bar. After a session of edits in every other
// tool, "New Camera Path" shows its row as the click is handled, without waiting for an idle
// pass that a busy editor may never have.
#include "CCameraPathList.h"
#include "CCameraPathTree.h"
#include "CCameraView.h"
#include "CMainFrame.h"
#include "CMarkerView.h"
#include "CObjectViewPlace.h"
#include "CPropertiesBar.h"
#include "CPropertyGridFrame.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "EditorTools.h"
#include "PropertyWriteBack.h"
#include "ShellCommands.h"
#include "TerrainSubTools.h"
#include "TreeRows.h"
#include "ViewCamera.h"
#include "WxCommandIds.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Looks at the windows the moment a button's click has been handled, before the toolkit runs
// anything else (an idle pass among them).
class AfterClick final : public wxEventFilter
{
public:
	AfterClick(wxWindow& button, std::function<void()> look) : m_button(button), m_look(std::move(look)) { wxEvtHandler::AddFilter(this); }
	~AfterClick() override { wxEvtHandler::RemoveFilter(this); }

	int FilterEvent(wxEvent& event) override
	{
		if (m_inside || event.GetEventType() != wxEVT_BUTTON || event.GetEventObject() != &m_button)
			return Event_Skip;
		m_inside = true;
		m_button.GetEventHandler()->ProcessEvent(event);
		m_inside = false;
		m_look();
		return Event_Processed;
	}

private:
	wxWindow& m_button;
	std::function<void()> m_look;
	bool m_inside = false;
};

class CameraPathsGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterEditorTools();
		m_level = m_rig.CopyLevel("Sample.wor", "Paths.wor");
		ASSERT_TRUE(m_rig.Start(m_level));
		ASSERT_TRUE(m_rig.FocusView());
	}

	void TearDown() override { SetPropertyWriteBackMaker(nullptr); }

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
	// A tool mode by its function key over the view; waits for its panel.
	void ToolKey(int key, uint32_t mode)
	{
		ASSERT_TRUE(m_rig.FocusView());
		m_rig.Type(key);
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return Document().GetToolMode() == int32_t(mode) && m_rig.Frame().GetPanel() != nullptr; }));
		ASSERT_TRUE(m_rig.FocusView());
	}
	wxPoint ViewPoint(int dx, int dy)
	{
		const wxSize size = m_rig.Frame().GetView()->wxGLCanvas::GetClientSize();
		return wxPoint(size.x / 2 + dx, size.y / 2 + dy);
	}
	void SubModePlace()
	{
		ASSERT_TRUE(m_rig.FocusView());
		if (Document().GetEditSubMode() != CWedDoc::SubModePlace)
			m_rig.Type(' ');
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return Document().GetEditSubMode() == CWedDoc::SubModePlace; }));
	}
	// Each tool but the camera's leaves a history entry: terrain raised and lowered, a lake in
	// the hollow, impassable cells, a unit, a light, a sound and a script waypoint.
	void EditInEveryOtherTool()
	{
		// The history keeps its last ten entries, so a new entry shows as a new current one.
		const auto edits = [&](const char* tool, const std::function<void()>& edit)
		{
			const void* before = Document().GetHistory().GetCurrentNode();
			edit();
			EXPECT_NE(Document().GetHistory().GetCurrentNode(), before) << tool;
		};
		ToolKey(WXK_F1, ModeTerrain);
		m_rig.Type('.');
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return Document().GetTerrainSubTool() == SubToolRaiseHeight; }));
		edits("terrain", [&]
			{ EXPECT_TRUE(m_rig.DragOverView(ViewPoint(-160, -10), ViewPoint(-160, 10))); });
		m_rig.Type(',');
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return Document().GetTerrainSubTool() == SubToolLowerHeight; }));
		for (int stroke = 0; stroke < 3; ++stroke)
			EXPECT_TRUE(m_rig.DragOverView(ViewPoint(160, -10), ViewPoint(160, 10)));
		ToolKey(WXK_F2, ModeLakes);
		m_rig.Type('W', wxMOD_CONTROL);
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return Document().GetLakeSubTool() == 0; }));
		// A lake needs a brush of 4 by 4 at least.
		while (Document().GetBrush().width < 6)
		{
			const uint32_t width = Document().GetBrush().width;
			m_rig.Type(']');
			ASSERT_TRUE(m_rig.WaitUntil([&]
				{ return Document().GetBrush().width > width; }));
		}
		edits("lakes", [&]
			{ EXPECT_TRUE(m_rig.DragOverView(ViewPoint(155, 0), ViewPoint(165, 0))); });
		ToolKey(WXK_F3, ModePassability);
		m_rig.Type('I');
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return Document().GetPassabilityPaintMode() == CWedDoc::PaintImpassability; }));
		edits("passability", [&]
			{ EXPECT_TRUE(m_rig.DragOverView(ViewPoint(-200, 150), ViewPoint(-100, 150))); });
		ToolKey(WXK_F4, ModeObjects);
		auto* available = dynamic_cast<wxTreeCtrl*>(m_rig.Frame().GetPanel()->FindWindow(CObjectViewPlace::AvailableTreeId));
		ASSERT_NE(available, nullptr);
		ASSERT_TRUE(m_rig.ClickTreeItem(*available, "Soldier", [&]
			{ return Document().GetCatalog().currentKind == PlaceableUnit; }));
		SubModePlace();
		edits("objects", [&]
			{ EXPECT_TRUE(m_rig.ClickOverView(ViewPoint(20, 90))); });
		ToolKey(WXK_F5, ModeLighting);
		edits("lights", [&]
			{ EXPECT_TRUE(m_rig.ClickOverView(ViewPoint(-100, 40))); });
		ToolKey(WXK_F6, ModeSounds);
		auto* sounds = FindChild<wxListBox>(*m_rig.Frame().GetPanel(), "AvailableSounds");
		ASSERT_NE(sounds, nullptr);
		m_rig.Focus(sounds);
		m_rig.Type(WXK_HOME);
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return Document().GetSounds().GetCurrentEvent() == 0; }));
		ASSERT_TRUE(m_rig.FocusView());
		edits("sounds", [&]
			{ EXPECT_TRUE(m_rig.ClickOverView(ViewPoint(-80, -40))); });
		ToolKey(WXK_F7, ModeMarkers);
		auto* markers = dynamic_cast<CMarkerView*>(m_rig.Frame().GetPanel());
		ASSERT_NE(markers, nullptr);
		wxChoice& types = markers->GetTypeCombo();
		const int waypoint = types.FindString("Script Waypoint");
		ASSERT_NE(waypoint, wxNOT_FOUND);
		types.SetSelection(waypoint);
		wxCommandEvent chosen(wxEVT_CHOICE, types.GetId());
		chosen.SetInt(waypoint);
		EXPECT_TRUE(SendFrom(&types, chosen));
		SubModePlace();
		edits("markers", [&]
			{ EXPECT_TRUE(m_rig.ClickOverView(ViewPoint(-20, -60))); });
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
	ASSERT_TRUE(m_rig.WheelIntoView(*newPath));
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
	// Escape ends the flight though the tree, where the double click was, keeps the focus.
	ASSERT_TRUE(m_rig.KeyOverView(WXK_ESCAPE, ViewKey::Escape, true));
	m_rig.Tick(TimerInput);
	EXPECT_FALSE(core.IsPreviewRunning());
	ASSERT_TRUE(m_rig.KeyOverView(WXK_ESCAPE, ViewKey::Escape, false));
	Tree()->Expand(PathItem(0));
	wxTreeItemIdValue cookie;
	const wxTreeItemId firstNode = Tree()->GetFirstChild(PathItem(0), cookie);
	ASSERT_TRUE(firstNode.IsOk());
	ASSERT_TRUE(m_rig.DoubleClickAt(Tree(), RowMiddle(firstNode), [&]
		{ return Eye() == flightStart; }));
	// The node popup, a fixed menu, greys out "Move Up" on a first node.
	for (const auto& [command, offered] : {std::pair{CommandMoveNodeUp, false}, std::pair{CommandMoveNodeDown, true}})
	{
		wxUpdateUIEvent shown(WxIdOfCommand(command));
		shown.SetEventObject(Tree());
		Tree()->GetEventHandler()->ProcessEvent(shown);
		EXPECT_EQ(shown.GetEnabled(), offered) << command;
	}
	ASSERT_TRUE(m_rig.ClickAt(Tree(), RowMiddle(PathItem(1)), [&]
		{ return Tree()->GetSelection() == PathItem(1); }));
	PopupCommand(CommandInsertNodeAtEnd);
	ASSERT_EQ(path->nodes.size(), 2u);
	EXPECT_EQ(path->nodes[1]->position, flightStart);
	EXPECT_EQ(Tree()->GetChildrenCount(PathItem(1), false), 2u);

	// The new path renamed in its Properties dialog; Ctrl+Z gives the old name back.
	m_rig.DriveNextDialog([&](wxDialog& dialog)
		{
			wxTextCtrl* name = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("ScriptName", &dialog));
			ASSERT_NE(name, nullptr);
			name->SetValue("Quay flight");
			wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
			ok.SetEventObject(dialog.FindWindow(wxID_OK));
			dialog.GetEventHandler()->ProcessEvent(ok); });
	EXPECT_EQ(Tree()->GetSelection(), PathItem(1)) << "the path stays chosen after its new node";
	PopupCommand(CommandPathProperties);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return PathRows().size() == 2u && PathRows()[1] == "Quay flight"; }));
	EXPECT_EQ(Document().GetCameraPaths().FindPath(L_String("Quay flight")), path);
	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type('Z', wxMOD_CONTROL);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return PathRows().size() == 2u && PathRows()[1] == "Camera Path 1"; }));
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Camera Path 1")));
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Quay flight")));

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

TEST_F(CameraPathsGuiTest, ACameraPointChosenInTheListIsRenamedOnThePropertiesBar)
{
	m_rig.Type(WXK_F8);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	wxListBox* points = Child<wxListBox>("CameraPoints");
	ASSERT_NE(points, nullptr);
	ASSERT_EQ(points->GetString(0), "Harbour view");
	// A click on the first row chooses it, and the bar's camera page names it.
	ASSERT_TRUE(m_rig.ClickAt(points, wxPoint(20, 8), [&]
		{ return points->IsSelected(0); }));
	CPropertyGridFrame& grid = *m_rig.Frame().GetPropertiesBar()->GetGrid();
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return grid.GetRowProperty(PropertyRow::Name) != nullptr; }));
	EXPECT_EQ(grid.GetRowProperty(PropertyRow::Name)->GetValueAsString(), "Harbour view");
	EXPECT_EQ(grid.GetRowProperty(PropertyRow::PosX), nullptr) << "the camera page has the name alone";

	// A new name typed into the row and entered: one rename entry, the list shows it.
	const size_t entries = Document().GetHistory().GetEntries().GetCount();
	grid.GetGrid()->SelectProperty(grid.GetRowProperty(PropertyRow::Name), true);
	m_rig.Pump();
	auto* editor = dynamic_cast<wxTextCtrl*>(grid.GetGrid()->GetEditorControl());
	ASSERT_NE(editor, nullptr);
	m_rig.Focus(editor);
	editor->SetValue("Harbour east");
	m_rig.Type(WXK_RETURN);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return points->GetString(0) == "Harbour east"; },
		std::chrono::seconds(20)));
	EXPECT_EQ(Document().GetHistory().GetEntries().GetCount(), entries + 1);
	EXPECT_TRUE(Document().IsModified());
	EXPECT_TRUE(points->IsSelected(0)) << "still chosen after the list was refilled";

	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type('Z', wxMOD_CONTROL);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return points->GetString(0) == "Harbour view"; }));
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Harbour east")));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(CameraPathsGuiTest, AfterASessionInEveryOtherToolANewPathShowsItsRowAtOnce)
{
	EditInEveryOtherTool();
	ToolKey(WXK_F8, ModeCameraPlanes);
	ASSERT_NE(Tree(), nullptr);
	const uint32_t planes = Document().GetCameraPlanes().GetCount();
	ASSERT_TRUE(m_rig.DragOverView(ViewPoint(-120, -100), ViewPoint(0, -20)));
	EXPECT_EQ(Document().GetCameraPlanes().GetCount(), planes + 1);
	wxListBox* points = Child<wxListBox>("CameraPoints");
	ASSERT_NE(points, nullptr);
	const unsigned int placed = points->GetCount() + 1;
	ASSERT_TRUE(m_rig.Click(Child<wxWindow>("PlaceCameraPoint"), [&]
		{ return points->GetCount() == placed; }));

	// The tree as the click on "New Camera Path" leaves it, before anything else runs.
	wxWindow* newPath = Child<wxWindow>("NewCameraPath");
	ASSERT_NE(newPath, nullptr);
	ASSERT_TRUE(m_rig.WheelIntoView(*newPath));
	std::vector<std::string> rows;
	bool layoutPending = true, rowInSight = false;
	{
		AfterClick look(*newPath, [&]
			{
				rows = PathRows();
				layoutPending = TreeRowsPending(*Tree());
				wxRect row;
				const wxTreeItemId last = Tree()->GetLastChild(Tree()->GetRootItem());
				rowInSight = last.IsOk() && Tree()->GetBoundingRect(last, row, true) && Tree()->GetClientRect().Contains(row); });
		ASSERT_TRUE(m_rig.Click(newPath, [&]
			{ return !rows.empty(); }));
	}
	EXPECT_EQ(rows, (std::vector<std::string>{"Harbour flight", "Camera Path 1"}));
	EXPECT_FALSE(layoutPending) << "the new row waits for an idle pass";
	EXPECT_TRUE(rowInSight);
	ASSERT_NE(Document().GetCameraPaths().FindPath(L_String("Camera Path 1")), nullptr);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0) << (m_rig.DialogsSeen().empty() ? "" : m_rig.DialogsSeen().back());
}
