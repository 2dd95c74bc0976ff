// Passability painting tried as a new user would, through the window system on the sample
// level: F3 shows the panel, I checks "PAINTIMPASSABILITY", the footprint follows the pointer
// onto the view, a drag turns the clear cells on its path orange as one history entry, Ctrl+Z
// takes them back, P and a drag turn cells blue, and "Generate Regions" refills the tree.
#include "CMainFrame.h"
#include "CPathDataView.h"
#include "CRasterView.h"
#include "CTerrainPanel.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "ShellCommands.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/tglbtn.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <vector>

namespace
{
std::vector<bool> Bits(const L_BitArray& mask)
{
	std::vector<bool> bits(mask.GetBitCount());
	for (uint32_t i = 0; i < mask.GetBitCount(); ++i)
		bits[i] = mask.Test(i);
	return bits;
}

// The most red over blue (or, with sign -1, blue over red) of any pixel of the view's picture
// in the rectangle, a band along a drag's path: the overlay's cells are a few pixels high.
// How many pixels of the band show the overlay colour laid at alpha 0.4 over what was there
// before, whatever the ground's own colour.
int OverlaidPixels(const wxImage& before, const wxImage& after, const wxRect& band, const wxColour& overlay)
{
	const auto near = [](int shown, int under, int over)
	{ return std::abs(shown - (under * 6 + over * 4) / 10) <= 24; };
	int count = 0;
	for (int y = band.GetTop(); y <= band.GetBottom(); ++y)
		for (int x = band.GetLeft(); x <= band.GetRight(); ++x)
			if (x >= 0 && y >= 0 && x < after.GetWidth() && y < after.GetHeight() &&
				near(after.GetRed(x, y), before.GetRed(x, y), overlay.Red()) &&
				near(after.GetGreen(x, y), before.GetGreen(x, y), overlay.Green()) &&
				near(after.GetBlue(x, y), before.GetBlue(x, y), overlay.Blue()))
				++count;
	return count;
}

class PassabilityGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		// The brush footprint follows the pointer through the terrain tool's registration.
		RegisterTerrainTools();
		RegisterPassabilityTools();
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		FocusView();
	}

	CRasterView* View() { return m_rig.Frame().GetView(); }
	CWedDoc& Document() { return m_rig.Document(); }
	CPathDataView* Panel() { return dynamic_cast<CPathDataView*>(m_rig.Frame().GetPanel()); }

	void FocusView() { ASSERT_TRUE(m_rig.FocusView()); }
	void Settle() { m_rig.SettleView(); }
	wxWindow* Control(const char* name) { return wxWindow::FindWindowByName(name, Panel()); }
	// A drag from (x, y) to the right, one step a tick.
	void Drag(int x, int y)
	{
		ASSERT_TRUE(m_rig.MoveOverView(x, y));
		Settle();
		ASSERT_TRUE(m_rig.LeftButtonOverView(true));
		Settle();
		for (int step = 1; step <= 4; ++step)
		{
			ASSERT_TRUE(m_rig.MoveOverView(x + step * 20, y));
			Settle();
		}
		ASSERT_TRUE(m_rig.LeftButtonOverView(false));
		Settle();
	}

	EditorGuiRig m_rig;
};
} // namespace

TEST_F(PassabilityGuiTest, PaintingUndoingAndGeneratingRegions)
{
	Document().SetToolMode(int32_t(ModeObjects));
	m_rig.Type(WXK_F3);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	EXPECT_EQ(Document().GetToolMode(), int32_t(ModePassability));
	FocusView();
	m_rig.Type('I');
	EXPECT_EQ(Document().GetPassabilityPaintMode(), CWedDoc::PaintImpassability);
	ASSERT_NE(Control("PAINTIMPASSABILITY"), nullptr);
	EXPECT_TRUE(m_rig.WaitUntil([&]
		{ return static_cast<wxToggleButton*>(Control("PAINTIMPASSABILITY"))->GetValue(); },
		std::chrono::seconds(20)));
	EXPECT_FALSE(static_cast<wxToggleButton*>(Control("PAINTPASSABILITY"))->GetValue());

	// The footprint follows the pointer onto the view at the starting 1 x 1 brush, before any key
	// grows it.
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const int cx = size.x / 2 - 40, cy = size.y / 2;
	ASSERT_TRUE(m_rig.MoveOverView(cx, cy));
	Settle();
	EXPECT_FALSE(Document().GetFootprint().IsEmpty());

	const L_BitArray& allow = *Document().GetWorld().GetLayerAllowMask(0);
	const std::vector<bool> allowBefore = Bits(allow);
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();
	const wxImage viewBefore = m_rig.CaptureView();
	Drag(cx, cy);
	EXPECT_EQ(Document().GetHistory().GetEntries().GetCount(), entries + 1);
	EXPECT_LT(allow.GetSetCount(), allow.GetBitCount()) << "cells on the path are painted impassable";
	// The move away from the path lets the overlay show without the footprint's markers.
	ASSERT_TRUE(m_rig.MoveOverView(cx, size.y - 10));
	Settle();
	const wxImage viewAfter = m_rig.CaptureView();
	ASSERT_TRUE(viewBefore.IsOk() && viewAfter.IsOk());
	// Right of the placed object in the middle of the view, along the path.
	const wxRect band(cx + 55, cy - 20, 25, 25);
	// A ground already near the overlay's colour would pass unpainted: the count is over that of
	// the picture against itself.
	const wxColour orange(255, 128, 0), blue(0, 0, 255);
	const int enough = band.GetWidth() * band.GetHeight() / 10;
	EXPECT_GT(OverlaidPixels(viewBefore, viewAfter, band, orange), OverlaidPixels(viewBefore, viewBefore, band, orange) + enough)
		<< "the path turns orange";

	m_rig.Type('Z', wxMOD_CONTROL);
	Settle();
	EXPECT_EQ(Bits(allow), allowBefore);

	m_rig.Type('P');
	EXPECT_EQ(Document().GetPassabilityPaintMode(), CWedDoc::PaintPassability);
	const L_BitArray& forceOpen = *Document().GetWorld().GetLayerForceOpenMask(0);
	const uint32_t forcedBefore = forceOpen.GetSetCount();
	const wxImage blueBefore = m_rig.CaptureView();
	Drag(cx, cy);
	EXPECT_GT(forceOpen.GetSetCount(), forcedBefore);
	ASSERT_TRUE(m_rig.MoveOverView(cx, size.y - 10));
	Settle();
	EXPECT_GT(OverlaidPixels(blueBefore, m_rig.CaptureView(), band, blue), OverlaidPixels(blueBefore, blueBefore, band, blue) + enough)
		<< "the path turns blue";

	// "Generate Regions" builds the regions and fills the tree under its root.
	wxWindow* generate = Panel()->FindWindow(CPathDataView::GenerateRegionsId);
	ASSERT_NE(generate, nullptr);
	ASSERT_TRUE(m_rig.Click(generate, [&]
		{ return Document().GetWorld().GetPassabilityLayer(0)->RegionGraph != nullptr; }));
	const wxTreeCtrl* tree = dynamic_cast<wxTreeCtrl*>(Control("RoadblockTree"));
	ASSERT_NE(tree, nullptr);
	EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "Roadblock Groups");
	EXPECT_NE(Document().GetWorld().GetPassabilityLayer(0)->RegionGraph, nullptr);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
