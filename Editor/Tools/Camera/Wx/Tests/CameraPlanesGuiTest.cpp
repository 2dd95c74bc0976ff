// The camera tools tried as a new user would, through the window system on a copy of the
// sample level: F8 shows the camera panel with the level's planes, a drag over the view adds a
// plane under the smallest free number, which the panel lists and the view draws; the boundary
// dialog adds a set, makes it active and moves its left margin, whose yellow line the view draws
// there, and a save keeps the set.
#include "CCameraBoundaryManager.h"
#include "CCameraView.h"
#include "CMainFrame.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "L_Terrain.h"
#include "ShellCommands.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Pixels of the box around at (half its side) that turned towards the planes' blue: blue gained
// on red by more than a little.
int TurnedBlue(const wxImage& before, const wxImage& after, const wxPoint& at, int half)
{
	int count = 0;
	const auto lead = [](const wxImage& image, int x, int y)
	{ return int(image.GetBlue(x, y)) - int(image.GetRed(x, y)); };
	for (int y = std::max(at.y - half, 0); y <= std::min(at.y + half, after.GetHeight() - 1); ++y)
		for (int x = std::max(at.x - half, 0); x <= std::min(at.x + half, after.GetWidth() - 1); ++x)
			if (lead(after, x, y) > lead(before, x, y) + 30)
				++count;
	return count;
}

bool Yellow(const wxImage& image, int x, int y)
{
	return image.GetRed(x, y) >= 200 && image.GetGreen(x, y) >= 200 && image.GetBlue(x, y) <= 90;
}

// The view's columns that hold a pixel yellow now and not before, in a band of rows round the
// middle.
std::vector<int> NewlyYellowColumns(const wxImage& before, const wxImage& after)
{
	std::vector<int> columns;
	const int middle = after.GetHeight() / 2;
	for (int x = 0; x < after.GetWidth(); ++x)
		for (int y = middle - 60; y <= middle + 60; ++y)
			if (Yellow(after, x, y) && !Yellow(before, x, y))
			{
				columns.push_back(x);
				break;
			}
	return columns;
}

class CameraPlanesGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterCameraTools();
		m_level = m_rig.CopyLevel("Sample.wor", "Camera.wor");
		ASSERT_TRUE(m_rig.Start(m_level));
		ASSERT_TRUE(m_rig.FocusView());
	}

	CRasterView* View() { return m_rig.Frame().GetView(); }
	CWedDoc& Document() { return m_rig.Document(); }
	CCameraView* Panel() { return dynamic_cast<CCameraView*>(m_rig.Frame().GetPanel()); }
	wxListBox* PlaneList() { return dynamic_cast<wxListBox*>(wxWindow::FindWindowByName("CameraPlanes", Panel())); }

	EditorGuiRig m_rig;
	std::string m_level;
};
} // namespace

TEST_F(CameraPlanesGuiTest, ADragOverTheViewAddsAPlaneThatThePanelListsAndTheViewDraws)
{
	m_rig.Type(WXK_F8);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	EXPECT_EQ(Document().GetToolMode(), int32_t(ModeCameraPlanes));
	wxListBox* list = PlaneList();
	ASSERT_NE(list, nullptr);
	ASSERT_EQ(list->GetCount(), 2u) << "the sample level's planes";
	EXPECT_NE(list->FindString("Camera Plane 0"), wxNOT_FOUND);
	EXPECT_NE(list->FindString("Camera Plane 1"), wxNOT_FOUND);

	// Planes are drawn while "Show Camera Planes" is ticked.
	if (Document().GetSettings().showCameraPlanes == 0)
		m_rig.RunCommand(CommandShowCameraPlanes);
	ASSERT_TRUE(m_rig.FocusView());
	m_rig.SettleView();
	const wxImage before = m_rig.CaptureView();
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const wxPoint from(size.x / 2 - 80, size.y / 2 - 40), to(size.x / 2 + 60, size.y / 2 + 50);
	ASSERT_TRUE(m_rig.MoveOverView(from.x, from.y));
	m_rig.SettleView();
	ASSERT_TRUE(m_rig.LeftButtonOverView(true));
	m_rig.SettleView();
	ASSERT_TRUE(m_rig.MoveOverView(to.x, to.y));
	m_rig.SettleView();
	ASSERT_TRUE(m_rig.LeftButtonOverView(false));
	m_rig.SettleView();

	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return PlaneList()->GetCount() == 3u; }));
	EXPECT_NE(PlaneList()->FindString("Camera Plane 2"), wxNOT_FOUND);
	const CCameraPlane& added = Document().GetCameraPlanes().GetTail()->element;
	EXPECT_EQ(added.name, L_String("Camera Plane 2"));
	EXPECT_LT(added.corners[0].x, added.corners[1].x);
	EXPECT_GT(added.corners[0].y, added.corners[3].y);
	EXPECT_TRUE(Document().IsModified());

	// The middle of the dragged rectangle is tinted with the planes' blue.
	m_rig.SettleView();
	const wxImage after = m_rig.CaptureView();
	ASSERT_TRUE(before.IsOk() && after.IsOk());
	const wxPoint middle((from.x + to.x) / 2, (from.y + to.y) / 2);
	EXPECT_GT(TurnedBlue(before, after, middle, 10), 300) << "of the 441 pixels round the plane's middle";
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(CameraPlanesGuiTest, AnActiveSetsLeftMarginIsDrawnAtItsColumnAndSaveKeepsTheSet)
{
	ASSERT_TRUE(m_rig.FocusView());
	m_rig.SettleView();
	const wxImage before = m_rig.CaptureView();

	// "Camera Boundaries...": "North" typed and added, chosen in "Active Boundary:", and its
	// Left up-down clicked to 10.
	std::string activeShown;
	m_rig.DriveNextDialog([&](wxDialog& dialog)
		{
			wxTextCtrl* name = FindChild<wxTextCtrl>(dialog, "BoundaryName");
			ASSERT_NE(name, nullptr);
			name->SetValue("North"); // as typed: the edit tells the dialog
			wxWindow* addButton = FindChild<wxWindow>(dialog, "Add");
			ASSERT_NE(addButton, nullptr);
			wxCommandEvent add(wxEVT_BUTTON, addButton->GetId());
			EXPECT_TRUE(SendFrom(addButton, add));
			wxChoice* active = FindChild<wxChoice>(dialog, "ActiveBoundary");
			ASSERT_NE(active, nullptr);
			const int north = active->FindString("North");
			ASSERT_NE(north, wxNOT_FOUND);
			active->SetSelection(north);
			wxCommandEvent chosen(wxEVT_CHOICE, active->GetId());
			chosen.SetInt(north);
			EXPECT_TRUE(SendFrom(active, chosen));
			activeShown = active->GetStringSelection().ToStdString();
			wxSpinButton* left = FindChild<wxSpinButton>(dialog, "CameraLeftUpDown");
			ASSERT_NE(left, nullptr);
			left->SetValue(10);
			wxSpinEvent spun(wxEVT_SPIN, left->GetId());
			spun.SetPosition(10);
			EXPECT_TRUE(SendFrom(left, spun));
			dialog.EndModal(wxID_OK); });
	m_rig.RunCommand(CommandCameraBoundaries);
	EXPECT_EQ(activeShown, "North");
	CCameraBoundaryManager& sets = Document().GetBoundarySets();
	ASSERT_NE(sets.GetActiveSet(), nullptr);
	EXPECT_EQ(std::string(sets.GetActiveSet()->GetName().GetNarrow()), "North");
	EXPECT_EQ(sets.GetActiveSet()->GetMargin(CCameraBoundarySet::Left), 10.0f);
	EXPECT_TRUE(Document().IsModified());

	// The yellow line that is new stands on the ground at column 10.
	ASSERT_TRUE(m_rig.FocusView());
	m_rig.SettleView();
	const wxImage after = m_rig.CaptureView();
	const std::vector<int> columns = NewlyYellowColumns(before, after);
	ASSERT_FALSE(columns.empty()) << "no new yellow line";
	const int x = columns[columns.size() / 2];
	int y = after.GetHeight() / 2 - 60;
	while (y < after.GetHeight() / 2 + 60 && !Yellow(after, x, y))
		++y;
	ASSERT_TRUE(m_rig.MoveOverView(x, y));
	m_rig.SettleView();
	L_Vector column10;
	Document().GetWorld().GetTerrain()->GetVertexPosition(10, 0, column10);
	const L_Vector ground = View()->GetCore().GetInput().GetCursorWorldPosition();
	L_Vector nextColumn;
	Document().GetWorld().GetTerrain()->GetVertexPosition(11, 0, nextColumn);
	EXPECT_NEAR(ground.x, column10.x, (nextColumn.x - column10.x) / 2) << "screen column " << x;

	// Saved, closed and opened again: the set is there with its margin.
	m_rig.RunCommand(CommandFileSave);
	ASSERT_FALSE(Document().IsModified());
	ASSERT_TRUE(m_rig.Close());
	ASSERT_TRUE(m_rig.Start(m_level));
	CCameraBoundaryManager& reopened = Document().GetBoundarySets();
	std::vector<std::string> names;
	for (uint32_t i = 0; i < reopened.GetSetCount(); ++i)
		names.push_back(reopened.GetSet(i)->GetName().GetNarrow());
	EXPECT_EQ(names, (std::vector<std::string>{"Harbour", "North", "DEFAULT_CAMERA_BOUNDARY"}));
	ASSERT_EQ(reopened.GetSetCount(), 3u);
	EXPECT_EQ(reopened.GetSet(1)->GetMargin(CCameraBoundarySet::Left), 10.0f);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
