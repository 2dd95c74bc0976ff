// The camera-planes tool tried as a new user would, through the window system on the sample
// level: F8 shows the camera panel with the level's planes, a drag over the view adds a plane
// under the smallest free number, and the panel's list shows it.
#include "CCameraView.h"
#include "CMainFrame.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "ShellCommands.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>

namespace
{
class CameraPlanesGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterCameraTools();
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		ASSERT_TRUE(m_rig.FocusView());
	}

	CRasterView* View() { return m_rig.Frame().GetView(); }
	CWedDoc& Document() { return m_rig.Document(); }
	CCameraView* Panel() { return dynamic_cast<CCameraView*>(m_rig.Frame().GetPanel()); }
	wxListBox* PlaneList() { return dynamic_cast<wxListBox*>(wxWindow::FindWindowByName("CameraPlanes", Panel())); }

	EditorGuiRig m_rig;
};
} // namespace

TEST_F(CameraPlanesGuiTest, ADragOverTheViewAddsAPlaneToThePanelsList)
{
	m_rig.Type(WXK_F8);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	EXPECT_EQ(Document().GetToolMode(), int32_t(ModeCameraPlanes));
	wxListBox* list = PlaneList();
	ASSERT_NE(list, nullptr);
	const unsigned before = list->GetCount();
	ASSERT_EQ(before, Document().GetCameraPlanes().GetCount());
	ASSERT_NE(list->FindString("Camera Plane 2"), wxNOT_FOUND) << "the sample level's plane";

	ASSERT_TRUE(m_rig.FocusView());
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	ASSERT_TRUE(m_rig.MoveOverView(size.x / 2 - 80, size.y / 2 - 40));
	m_rig.SettleView();
	ASSERT_TRUE(m_rig.LeftButtonOverView(true));
	m_rig.SettleView();
	ASSERT_TRUE(m_rig.MoveOverView(size.x / 2 + 60, size.y / 2 + 50));
	m_rig.SettleView();
	ASSERT_TRUE(m_rig.LeftButtonOverView(false));
	m_rig.SettleView();

	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return PlaneList()->GetCount() == before + 1; }));
	EXPECT_NE(PlaneList()->FindString("Camera Plane 0"), wxNOT_FOUND);
	const CCameraPlane& added = Document().GetCameraPlanes().GetTail()->element;
	EXPECT_EQ(added.name, L_String("Camera Plane 0"));
	EXPECT_LT(added.corners[0].x, added.corners[1].x);
	EXPECT_GT(added.corners[0].y, added.corners[3].y);
	EXPECT_TRUE(Document().IsModified());
}
