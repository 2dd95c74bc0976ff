// The lake panel tried as a new user would, through the window system on the sample level: F2
// shows the panel with the sample's ponds, a double click on a pond brings it into view, its
// "Properties" with a new surface colour and OK change the water's pixels, and Ctrl+Z brings
// them back.
#include "CEditLakeView.h"
#include "CLakeManager.h"
#include "CLakePropsSheet.h"
#include "CMainFrame.h"
#include "CRasterView.h"
#include "CTerrainPanel.h"
#include "CWedDoc.h"
#include "ColourSwatches.h"
#include "EditorGuiRig.h"
#include "ShellCommands.h"
#include "TerrainLakeRepair.h"

#include <gtest/gtest.h>

#include <wx/listbox.h>

namespace
{
class LakePanelGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterTerrainTools();
		RegisterLakeTools();
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		ASSERT_TRUE(m_rig.FocusView());
	}
	void TearDown() override { SetTerrainLakeRepairMaker(nullptr); }

	CRasterView* View() { return m_rig.Frame().GetView(); }
	CWedDoc& Document() { return m_rig.Document(); }
	void Settle()
	{
		m_rig.Tick(TimerInput, 2);
		m_rig.Tick(TimerPicture);
	}
	// How many pixels of the view's middle differ between two pictures.
	static int Differing(const wxImage& a, const wxImage& b)
	{
		int changed = 0;
		const int w = a.GetWidth(), h = a.GetHeight();
		for (int y = h / 4; y < 3 * h / 4; ++y)
			for (int x = w / 4; x < 3 * w / 4; ++x)
				changed += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) || a.GetBlue(x, y) != b.GetBlue(x, y);
		return changed;
	}

	EditorGuiRig m_rig;
};
} // namespace

TEST_F(LakePanelGuiTest, ANewSurfaceColourChangesTheWaterAndCtrlZBringsItBack)
{
	m_rig.Type(WXK_F2);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetToolMode() == int32_t(ModeLakes); }));
	CEditLakeView* panel = nullptr;
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return (panel = dynamic_cast<CEditLakeView*>(wxWindow::FindWindowByName("LakeView"))) != nullptr; }));
	wxListBox* list = dynamic_cast<wxListBox*>(wxWindow::FindWindowByName("CurrentLakes", panel));
	ASSERT_NE(list, nullptr);
	ASSERT_EQ(list->GetCount(), Document().GetLakes().GetLakesInUse().size());
	ASSERT_GE(list->GetCount(), 1u);
	// Both of the sample's ponds, each under its own name.
	ASSERT_EQ(list->GetCount(), 2u);
	EXPECT_EQ(list->GetString(0), "Pond");
	EXPECT_EQ(list->GetString(1), "Reed pond");

	// A double click on the first pond brings it to the middle of the view.
	const uint32_t id = panel->GetModel().GetLakes()[0].id;
	const wxRect first = list->GetClientRect();
	ASSERT_TRUE(m_rig.DoubleClickAt(list, wxPoint(first.x + 10, first.y + 6), [&]
		{ return Document().GetSelectedLake() == int32_t(id); }));
	ASSERT_TRUE(m_rig.FocusView());
	const wxImage before = m_rig.CaptureView();
	const uint32_t colour = Document().GetLakes().GetLake(id)->Look().SurfaceColor.value;
	ASSERT_NE(colour & 0xFFFFFFu, 0xFF0000u);
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();

	// "Properties": a new surface colour, as the colour chooser hands it to the swatch, then OK.
	m_rig.DriveNextDialog([](wxDialog& dialog)
		{
			CLakePropsSheet& sheet = dynamic_cast<CLakePropsSheet&>(dialog);
			L_MFC_ColorStatic* swatch = dynamic_cast<L_MFC_ColorStatic*>(sheet.FindWindow(CLakePropsGeneral::SurfaceColorId));
			if (swatch != nullptr)
			{
				swatch->SetColour(0x000000FFu); // red
				wxCommandEvent clicked(wxEVT_BUTTON, CLakePropsGeneral::SurfaceColorId);
				clicked.SetEventObject(swatch);
				swatch->GetEventHandler()->ProcessEvent(clicked);
			}
			dialog.EndModal(wxID_OK); });
	panel->RunCommand(CEditLakeView::PropertiesId);
	EXPECT_EQ(Document().GetHistory().GetEntries().GetCount(), entries + 1);
	EXPECT_EQ(Document().GetLakes().GetLake(id)->Look().SurfaceColor.value & 0xFFFFFFu, 0xFF0000u);
	ASSERT_TRUE(m_rig.FocusView());
	const wxImage red = m_rig.CaptureView();
	ASSERT_TRUE(before.IsOk() && red.IsOk());
	EXPECT_GT(Differing(before, red), 100) << "the water turned red";

	m_rig.Type('Z', wxMOD_CONTROL);
	Settle();
	EXPECT_EQ(Document().GetLakes().GetLake(id)->Look().SurfaceColor.value, colour);
	const wxImage back = m_rig.CaptureView();
	EXPECT_LT(Differing(before, back), 10) << "the water is as it was";
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
