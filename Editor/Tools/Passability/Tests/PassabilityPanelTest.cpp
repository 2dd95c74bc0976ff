// The passability panel's model: the layer and display switches, the paint modes and what they
// show, the clear buttons, and the roadblock tree over generated regions (order, renumbering,
// moving a region, "Clear All Roadblocks" with either answer), and the drag rules over the tree
// as the panel lays it out.
#include "TerrainDocument.h"

#include "DragTreeModel.h"
#include "MemoryTree.h"
#include "PassabilityPanelModel.h"
#include "PassabilityStrokes.h"
#include "ProgressSink.h"
#include "UpdateHints.h"

#include <string>
#include <vector>

namespace
{
class RecordingSink : public ProgressSink
{
public:
	void Begin(const char16_t*, uint32_t) override {}
	void Stage(uint32_t, const char16_t* text) override { stages.emplace_back(text); }
	void End() override {}

	std::vector<std::u16string> stages;
};

class CountingReceiver : public HintReceiver
{
public:
	void OnUpdate(HintReceiver*, uint32_t family, int32_t code) override
	{
		if (family == PassabilityPanelModel::HintFamily && code == PassabilityPanelModel::HintOverlays)
			++overlayHints;
	}
	int overlayHints = 0;
};
} // namespace

class PassabilityPanelTest : public TerrainDocumentTest
{
protected:
	static constexpr int32_t Cells = 16;

	void SetUp() override
	{
		TerrainDocumentTest::SetUp();
		NewWorld(Cells);
		m_hints.SetView(&m_view);
		m_model = PassabilityPanelModel(&Document(), &m_hints);
		m_previousSink = SetProgressSink(&m_sink);
	}

	void TearDown() override
	{
		SetProgressSink(m_previousSink);
		TerrainDocumentTest::TearDown();
	}

	// Roadblock cells in a block of size x size from (column, row).
	void PaintRoadblocks(int32_t column, int32_t row, int32_t size)
	{
		CBrushFootprint& footprint = Document().GetFootprint();
		footprint.Clear();
		for (int32_t r = row; r < row + size; ++r)
			for (int32_t c = column; c < column + size; ++c)
				footprint.Append({1.0f, c + r * (Cells + 1), c, r, 0});
		ASSERT_TRUE(RecordPaintRoadblocks(Document(), 1, false));
	}

	// The region of layer 0 over a cell (regions are rectangles).
	uint32_t RegionAt(uint32_t column, uint32_t row)
	{
		const Regions& regions = *Document().GetWorld().GetPassabilityLayer(0)->RegionGraph;
		for (uint32_t id = 0; id < regions.GetRegionCount(); ++id)
		{
			const Region& region = regions.GetRegion(id);
			if (column >= region.LowestColumn && column <= region.HighestColumn && row >= region.LowestRow &&
				row <= region.HighestRow)
				return id;
		}
		ADD_FAILURE() << "no region over " << column << ", " << row;
		return 0;
	}

	std::vector<int32_t> TreeGroups() const
	{
		std::vector<int32_t> groups;
		for (const RoadblockGroupNode& node : m_model.GetRoadblockTree())
			groups.push_back(node.group);
		return groups;
	}

	UpdateHints m_hints;
	CountingReceiver m_view;
	RecordingSink m_sink;
	ProgressSink* m_previousSink = nullptr;
	PassabilityPanelModel m_model{nullptr, nullptr}; // over the document once it exists
};

TEST_F(PassabilityPanelTest, WithoutALayerUserPassabilityStaysUnchecked)
{
	m_model.ChooseLayer(-1);
	EXPECT_FALSE(m_model.ShowUserPassability(true));
	EXPECT_FALSE(m_model.IsUserPassabilityShown());
	m_model.ChooseLayer(1);
	EXPECT_TRUE(m_model.ShowUserPassability(true));
	EXPECT_EQ(Document().GetShownPassabilityLayer(), 1);
	EXPECT_GT(m_view.overlayHints, 0);
}

TEST_F(PassabilityPanelTest, APaintModeShowsWhatItPaints)
{
	const struct
	{
		int32_t mode;
		bool userShown, roadblocksShown, paintingImpassability, paintingPassability;
	} cases[] = {
		{CWedDoc::PaintImpassability, true, false, true, false},
		{CWedDoc::PaintPassability, true, false, false, true},
		{CWedDoc::PaintRoadblocks, false, true, false, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.mode);
		Document().GetPassabilityShown() = CWedDoc::PassabilityShown();
		m_model.ChoosePaintMode(c.mode);
		EXPECT_EQ(m_model.GetPaintMode(), c.mode);
		EXPECT_EQ(m_model.IsUserPassabilityShown(), c.userShown);
		EXPECT_EQ(m_model.AreRoadblocksShown(), c.roadblocksShown);
		EXPECT_EQ(Document().IsPaintingImpassability(), c.paintingImpassability);
		EXPECT_EQ(Document().IsPaintingPassability(), c.paintingPassability);
	}
}

TEST_F(PassabilityPanelTest, ClearButtonsMakeOneEntryForTheLayerAndNoneWithoutOne)
{
	World& world = Document().GetWorld();
	world.GetLayerAllowMask(1)->Reset(5);
	m_model.ChooseLayer(1);
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();
	m_model.ClearImpassability();
	EXPECT_EQ(world.GetLayerAllowMask(1)->GetSetCount(), uint32_t(Cells * Cells));
	m_model.ChooseLayer(-1);
	m_model.ClearPassability();
	EXPECT_EQ(Document().GetHistory().GetEntries().GetCount(), entries + 1);
	Document().GetHistory().OnEditUndo();
	EXPECT_FALSE(world.GetLayerAllowMask(1)->Test(5));
}

TEST_F(PassabilityPanelTest, TheTreeListsGroupsAscendingAndKeepsTheirNumbersThroughAGeneration)
{
	PaintRoadblocks(2, 2, 2);
	PaintRoadblocks(10, 10, 2);
	ASSERT_TRUE(m_model.GenerateRegions());
	// Each layer's build is named in the progress.
	ASSERT_EQ(m_sink.stages.size(), 2u);
	EXPECT_NE(m_sink.stages[0].find(u"Ground"), std::u16string::npos);
	EXPECT_NE(m_sink.stages[1].find(u"Amphibious"), std::u16string::npos);
	EXPECT_EQ(TreeGroups(), std::vector<int32_t>{0});

	const uint32_t first = RegionAt(2, 2), second = RegionAt(10, 10);
	ASSERT_TRUE(m_model.SetRegionGroup(first, 7));
	ASSERT_TRUE(m_model.SetRegionGroup(second, 3));
	EXPECT_EQ(TreeGroups(), (std::vector<int32_t>{3, 7}));
	ASSERT_TRUE(m_model.GenerateRegions());
	EXPECT_EQ(TreeGroups(), (std::vector<int32_t>{3, 7}));

	// Dialog 310 on a group moves all its regions; a region dragged or renumbered alone moves.
	ASSERT_TRUE(m_model.RenumberGroup(7, 3));
	ASSERT_EQ(m_model.GetRoadblockTree().size(), 1u);
	EXPECT_EQ(m_model.GetRoadblockTree()[0].regions.size(), 2u);
	ASSERT_TRUE(m_model.SetRegionGroup(RegionAt(10, 10), 5));
	EXPECT_EQ(TreeGroups(), (std::vector<int32_t>{3, 5}));
	EXPECT_FALSE(m_model.SetRegionGroup(RegionAt(7, 7), 5)); // an ordinary region joins no group
	EXPECT_TRUE(Document().IsModified());

	// The selection outlines a group or a region, never both.
	m_model.SelectGroup(3);
	m_model.SelectRegion(RegionAt(2, 2));
	EXPECT_EQ(Document().GetPassabilityShown().selectedRoadblockGroup, -1);
	EXPECT_EQ(Document().GetPassabilityShown().selectedRegion, int32_t(RegionAt(2, 2)));
}

TEST_F(PassabilityPanelTest, ClearAllRoadblocksRegeneratesWhateverTheAnswer)
{
	PaintRoadblocks(2, 2, 2);
	ASSERT_TRUE(m_model.GenerateRegions());
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();

	// Answered No, the cells are those the regions were cut from: both layers keep theirs.
	m_sink.stages.clear();
	ASSERT_TRUE(m_model.ClearAllRoadblocks(false));
	EXPECT_TRUE(m_sink.stages.empty());
	EXPECT_EQ(TreeGroups(), std::vector<int32_t>{0});

	Document().SetModifiedFlag(false);
	ASSERT_TRUE(m_model.ClearAllRoadblocks(true));
	EXPECT_EQ(m_sink.stages.size(), 2u);
	EXPECT_TRUE(Document().IsModified());
	EXPECT_EQ(Document().GetWorld().GetRoadblockMask()->GetSetCount(), uint32_t(Cells * Cells));
	EXPECT_TRUE(m_model.GetRoadblockTree().empty());
	EXPECT_EQ(Document().GetHistory().GetEntries().GetCount(), entries);
}

TEST_F(PassabilityPanelTest, OnlyRegionsAreDraggedAndADroppedRegionTakesItsNewGroup)
{
	PaintRoadblocks(2, 2, 2);
	PaintRoadblocks(10, 10, 2);
	ASSERT_TRUE(m_model.GenerateRegions());
	const uint32_t first = RegionAt(2, 2), second = RegionAt(10, 10);
	ASSERT_TRUE(m_model.SetRegionGroup(first, 7));
	ASSERT_TRUE(m_model.SetRegionGroup(second, 3));

	// The tree as the panel lays it out: item data a group's number or a region's id.
	constexpr int32_t group = PassabilityPanelModel::GroupImage, region = PassabilityPanelModel::RegionImage;
	MemoryTree tree;
	const TreeItem root = tree.Add(nullptr, "Roadblock Groups", group, group, -1);
	std::vector<TreeItem> groups;
	for (const RoadblockGroupNode& node : m_model.GetRoadblockTree())
	{
		groups.push_back(tree.Add(root, "Region Group " + std::to_string(node.group), group, group, node.group));
		for (uint32_t id : node.regions)
			tree.Add(groups.back(), "Region " + std::to_string(id), region, region, int32_t(id));
	}
	ASSERT_EQ(groups.size(), 2u);
	// The panel leaves the drag rule to the tree: neither the root nor a group may be dragged.
	DragTreeModel drag(tree);
	const auto startDrag = [&](TreeItem item)
	{
		drag.AbandonDrag();
		drag.Pressed(0);
		return drag.BeginDrag(item, DragTreeModel::ClickMs);
	};
	EXPECT_FALSE(startDrag(root));
	EXPECT_FALSE(startDrag(groups[0]));
	ASSERT_TRUE(startDrag(tree.Find("Region " + std::to_string(second))));
	drag.Hover(groups[1]);
	ASSERT_TRUE(drag.Drop());

	// What the panel reads back after the move.
	std::vector<RoadblockGroupNode> listed;
	for (TreeItem item = tree.GetFirstChild(root); item != nullptr; item = tree.GetNextSibling(item))
	{
		listed.push_back(RoadblockGroupNode{tree.DataOf(item), {}});
		for (TreeItem child = tree.GetFirstChild(item); child != nullptr; child = tree.GetNextSibling(child))
			listed.back().regions.push_back(uint32_t(tree.DataOf(child)));
	}
	Document().SetModifiedFlag(false);
	ASSERT_TRUE(m_model.TakeGroupsAsListed(listed));
	EXPECT_EQ(m_model.GetRegionGroup(second), 7);
	EXPECT_EQ(m_model.GetRegionGroup(first), 7);
	EXPECT_EQ(TreeGroups(), std::vector<int32_t>{7});
	EXPECT_TRUE(Document().IsModified());
	EXPECT_FALSE(m_model.TakeGroupsAsListed(listed)) << "nothing left to change";
}
