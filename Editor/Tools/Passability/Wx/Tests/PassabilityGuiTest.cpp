// Passability painting tried as a new user would, through the window system on the sample
// level: F3 shows the panel, I checks "PAINTIMPASSABILITY", the footprint follows the pointer
// onto the view, a drag turns the clear cells on its path orange as one history entry, Ctrl+Z
// takes them back, P and a drag turn cells blue, and "Generate Regions" refills the tree. On the
// sample's two roadblock groups: "Generate Regions" names each layer in the progress dialog, the
// groups keep their numbers, and a selected group's regions are outlined in yellow.
#include "CMainFrame.h"
#include "CPathDataView.h"
#include "CRasterView.h"
#include "CTerrainPanel.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "ProgressSink.h"
#include "Regions.h"
#include "ShellCommands.h"
#include "WxText.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/progdlg.h>
#include <wx/tglbtn.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <string>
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

// Whether a progress dialog of the program is up with this text.
bool ProgressDialogSays(const wxString& text)
{
	for (wxWindow* window : wxTopLevelWindows)
		if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window); dialog != nullptr && dialog->IsShown() && dialog->GetMessage() == text)
			return true;
	return false;
}

// Sits between an operation and the program's progress dialog: notes each stage's text and
// whether the dialog showed it, and hands everything on.
class ProgressWatch final : public ProgressSink
{
public:
	ProgressWatch() : m_next(SetProgressSink(this)) {}
	~ProgressWatch() override { SetProgressSink(m_next); }

	void Begin(const char16_t* caption, uint32_t stageCount) override
	{
		if (m_next != nullptr)
			m_next->Begin(caption, stageCount);
	}
	void Stage(uint32_t stage, const char16_t* text) override
	{
		if (m_next != nullptr)
			m_next->Stage(stage, text);
		stages.push_back(std::string(WideToWx(text).utf8_str()));
		shown.push_back(ProgressDialogSays(WideToWx(text)));
	}
	void End() override
	{
		++ends;
		if (m_next != nullptr)
			m_next->End();
	}

	std::vector<std::string> stages;
	std::vector<bool> shown;
	int ends = 0;

private:
	ProgressSink* m_next;
};

// Pixels of the view that are yellow now and were not before.
int NewlyYellow(const wxImage& before, const wxImage& after)
{
	const auto yellow = [](const wxImage& image, int x, int y)
	{ return image.GetRed(x, y) >= 200 && image.GetGreen(x, y) >= 200 && image.GetBlue(x, y) <= 90; };
	int count = 0;
	for (int y = 0; y < std::min(before.GetHeight(), after.GetHeight()); ++y)
		for (int x = 0; x < std::min(before.GetWidth(), after.GetWidth()); ++x)
			if (yellow(after, x, y) && !yellow(before, x, y))
				++count;
	return count;
}

std::vector<wxTreeItemId> Children(const wxTreeCtrl& tree, const wxTreeItemId& parent)
{
	std::vector<wxTreeItemId> items;
	wxTreeItemIdValue cookie;
	for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie))
		items.push_back(item);
	return items;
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
	// An item of the tree brought into sight; the middle of its text.
	wxPoint ItemPoint(wxTreeCtrl& tree, const wxTreeItemId& item)
	{
		tree.EnsureVisible(item);
		m_rig.Pump();
		wxRect rect;
		EXPECT_TRUE(tree.GetBoundingRect(item, rect, true));
		return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
	}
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

TEST_F(PassabilityGuiTest, GeneratingRegionsNamesEachLayerAndASelectedGroupIsOutlined)
{
	// R in the view while another tool is active: this panel, "PAINTROADBLOCKS", the roadblocks
	// shown.
	Document().SetToolMode(int32_t(ModeObjects));
	FocusView();
	m_rig.Type('R');
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	EXPECT_EQ(Document().GetToolMode(), int32_t(ModePassability));
	EXPECT_EQ(Document().GetPassabilityPaintMode(), CWedDoc::PaintRoadblocks);
	ASSERT_NE(Control("PAINTROADBLOCKS"), nullptr);
	auto* display = dynamic_cast<wxCheckBox*>(Panel()->FindWindow(CPathDataView::DisplayRoadblocksId));
	ASSERT_NE(display, nullptr);
	EXPECT_TRUE(m_rig.WaitUntil([&]
		{ return static_cast<wxToggleButton*>(Control("PAINTROADBLOCKS"))->GetValue() && display->GetValue(); },
		std::chrono::seconds(20)));
	CWedDoc::PassabilityShown& shown = Document().GetPassabilityShown();
	EXPECT_NE(shown.roadblocks, 0);

	// Each layer's build is a stage of the progress dialog, named as the layer list names it.
	wxWindow* generate = Panel()->FindWindow(CPathDataView::GenerateRegionsId);
	ASSERT_NE(generate, nullptr);
	{
		ProgressWatch watch;
		ASSERT_TRUE(m_rig.Click(generate, [&]
			{ return watch.ends > 0; }));
		EXPECT_EQ(watch.ends, 1);
		EXPECT_EQ(watch.stages, (std::vector<std::string>{"Building the regions of Ground", "Building the regions of Amphibious"}));
		EXPECT_EQ(watch.shown, (std::vector<bool>{true, true})) << "the program's progress dialog shows each stage";
	}

	// The sample's groups 7 and 3 keep their numbers through the build, listed in ascending order.
	auto* tree = dynamic_cast<wxTreeCtrl*>(Control("RoadblockTree"));
	ASSERT_NE(tree, nullptr);
	const wxTreeItemId root = tree->GetRootItem();
	ASSERT_TRUE(root.IsOk());
	EXPECT_EQ(tree->GetItemText(root), "Roadblock Groups");
	const std::vector<wxTreeItemId> groups = Children(*tree, root);
	ASSERT_EQ(groups.size(), 2u);
	EXPECT_EQ(tree->GetItemText(groups[0]), "Region Group 3");
	EXPECT_EQ(tree->GetItemText(groups[1]), "Region Group 7");
	const std::vector<wxTreeItemId> regions = Children(*tree, groups[0]);
	ASSERT_FALSE(regions.empty());

	// A double click on a region of group 3 brings it before the camera.
	const std::vector<RoadblockGroupNode>& model = Panel()->GetModel().GetRoadblockTree();
	ASSERT_EQ(model.size(), 2u);
	ASSERT_FALSE(model[0].regions.empty());
	const Region& region = Document().GetWorld().GetPassabilityLayer(0)->RegionGraph->GetRegion(model[0].regions[0]);
	const auto looksAtRegion = [&]
	{
		L_Vector eye, target, up;
		View()->GetCore().GetCamera().Get().Get(eye, target, up);
		return std::abs(target.x - region.Centre.x) < 0.01f && std::abs(target.y - region.Centre.y) < 0.01f;
	};
	ASSERT_TRUE(m_rig.DoubleClickAt(tree, ItemPoint(*tree, regions[0]), looksAtRegion));

	// The root selects nothing; group 3 outlines its regions in yellow.
	ASSERT_TRUE(m_rig.ClickAt(tree, ItemPoint(*tree, root), [&]
		{ return shown.selectedRegion == -1 && shown.selectedRoadblockGroup == -1; }));
	Settle();
	const wxImage before = m_rig.CaptureView();
	ASSERT_TRUE(m_rig.ClickAt(tree, ItemPoint(*tree, groups[0]), [&]
		{ return shown.selectedRoadblockGroup == 3; }));
	EXPECT_EQ(shown.selectedRegion, -1);
	Settle();
	const wxImage after = m_rig.CaptureView();
	ASSERT_TRUE(before.IsOk() && after.IsOk());
	EXPECT_GT(NewlyYellow(before, after), 20) << "the group's regions are outlined in yellow";
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
