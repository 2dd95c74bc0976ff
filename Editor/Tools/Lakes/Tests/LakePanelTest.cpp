#include "CLakeTool.h"
#include "CUndoHistory.h"
#include "LakeActions.h"
#include "LakeFixture.h"
#include "LakePanelModel.h"
#include "LakePropertiesModel.h"
#include "TerrainLakeRepair.h"
#include "TerrainStrokes.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The shell's road for the document's hints: to the lake panel, as if it were shown.
class PanelObserver : public CountingObserver
{
public:
	void UpdateViews(ViewHint hint, uint32_t) override
	{
		if (panel != nullptr)
			panel->OnUpdate(hint);
	}
	LakePanelModel* panel = nullptr;
};

class LakePanelTest : public LakeDocumentTest
{
protected:
	// Three ponds in hollows of a 16 x 16 world, listed in the panel.
	void ThreePonds()
	{
		L_Terrain& terrain = NewWorld(16);
		const uint32_t hollows[3][2] = {{1, 1}, {9, 1}, {1, 9}};
		for (uint32_t r = 0; r <= terrain.GetCellRows(); ++r)
			for (uint32_t c = 0; c < terrain.GetWidth(); ++c)
			{
				bool low = false;
				for (const auto& h : hollows)
					low = low || (c >= h[0] && c <= h[0] + 5 && r >= h[1] && r <= h[1] + 5);
				terrain.SetHeight(c, r, low ? 2.0f : 5.0f);
			}
		terrain.BuildCellPlanes();
		for (const auto& h : hollows)
		{
			Footprint(h[0] + 1, h[0] + 4, h[1] + 1, h[1] + 4);
			CLake& lake = *Lakes().NewLake();
			LakeVertexRecord undo;
			lake.CreateFromFootprint(LakeGrid(terrain), Document().GetFootprint().GetRecords(), Document().GetFootprint().GetCount(), undo);
		}
		Lakes().RefreshAllLakes(terrain);
		Panel().InitialUpdate();
		ASSERT_EQ(Panel().GetLakes().size(), 3u);
	}

	CUndoHistory& History() { return Document().GetHistory(); }
	uint32_t EntryCount() { return History().GetEntries().GetCount(); }
	const CHistoryEntry& Current() { return *CUndoHistory::EntryOf(History().GetCurrentNode()); }
	CLake& LakeAt(int32_t position) { return *Lakes().GetLake(Panel().GetLakes()[size_t(position)].id); }

	void SetUp() override
	{
		LakeDocumentTest::SetUp();
		m_panelModel.emplace(&Document());
	}

	void TearDown() override
	{
		SetTerrainLakeRepairMaker(nullptr);
		LakeDocumentTest::TearDown();
	}

	std::vector<std::string> Names()
	{
		std::vector<std::string> names;
		for (const LakePanelModel::Entry& entry : Panel().GetLakes())
			names.emplace_back(entry.name.GetNarrow());
		return names;
	}
	using Listed = std::vector<std::string>;

	LakePanelModel& Panel() { return *m_panelModel; }

	std::optional<LakePanelModel> m_panelModel;
};

TEST_F(LakePanelTest, EachToolShowsOnlyItsOwnSettings)
{
	struct Case
	{
		int32_t tool;
		bool fixed;
		LakePanelModel::ToolControls shown;
	};
	const Case cases[] = {
		{0, true, {true, false, false, false, false, false}}, // "Paint Water": the depth alone
		{1, false, {false, true, true, false, false, true}},
		{1, true, {false, true, true, true, false, true}}, // the value is edited only when fixed
		{2, false, {false, false, false, false, false, true}},
		{3, false, {false, false, false, false, true, true}},
	};
	for (const Case& c : cases)
	{
		Panel().ChooseTool(c.tool);
		Panel().SetUsingFixedValue(c.fixed);
		const LakePanelModel::ToolControls shown = Panel().GetToolControls();
		EXPECT_EQ(Document().GetLakeTool(), c.tool);
		EXPECT_EQ(shown.maximumDepth, c.shown.maximumDepth) << c.tool;
		EXPECT_EQ(shown.useFixedValue, c.shown.useFixedValue) << c.tool;
		EXPECT_EQ(shown.fixedValue, c.shown.fixedValue) << c.tool;
		EXPECT_EQ(shown.fixedValueEnabled, c.shown.fixedValueEnabled) << c.tool;
		EXPECT_EQ(shown.roughenRange, c.shown.roughenRange) << c.tool;
		EXPECT_EQ(shown.resetTranslucency, c.shown.resetTranslucency) << c.tool;
	}
	Panel().MoveFixedValueSlider(73);
	Panel().MoveMaximumDepthSlider(12);
	EXPECT_FLOAT_EQ(Document().GetFixedTranslucency(), 0.73f);
	EXPECT_FLOAT_EQ(Document().GetMaximumDepth(), 12.0f);
}

// "Roughen Range" is the lake's own (0.2, its slider at 20), apart from the terrain's "Roughen
// Height" (0.5): moving one leaves the other, and the lake tool roughens by its own.
TEST_F(LakePanelTest, TheLakesRoughenRangeIsApartFromTheTerrains)
{
	Ground(4, 12, 4, 12, 2.0f);
	EXPECT_EQ(Panel().GetRoughenRangeSlider(), 20);
	EXPECT_FLOAT_EQ(Document().GetRoughenAmount(), 0.5f);
	Panel().MoveRoughenRangeSlider(70);
	EXPECT_FLOAT_EQ(Document().GetLakeRoughenRange(), 0.7f);
	EXPECT_FLOAT_EQ(Document().GetRoughenAmount(), 0.5f);

	// A range of 0 roughens nothing, whatever the terrain's amount.
	Panel().MoveRoughenRangeSlider(0);
	Panel().ChooseTool(3);
	Footprint(5, 10, 5, 10);
	const std::vector<uint8_t> before = VertexBytes(*Document().GetWorld().GetTerrain());
	ToolInput press;
	press.left = true;
	LakeToolStep(Document(), press);
	EXPECT_EQ(Document().GetHistory().GetEntries().GetCount(), 2u) << "one roughen entry";
	EXPECT_EQ(VertexBytes(*Document().GetWorld().GetTerrain()), before);
}

// "Current Lakes" follows every change of the lakes in use as it happens, through the hints the
// lake actions send: a lake painted, two merged, one split by a raised bottom, each undone and
// redone, and a rename undone.
TEST_F(LakePanelTest, TheListFollowsThePaintMergeSplitUndoRedoAndARename)
{
	PanelObserver observer;
	observer.panel = &Panel();
	Document().SetObserver(&observer);
	InstallLakeRepair();
	// The list shows the lakes in use, by name in their order, with so many entries.
	const auto expectListed = [&](size_t count, const char* after)
	{
		Listed inUse;
		for (const CLake* lake : Lakes().GetLakesInUse())
			inUse.emplace_back(lake->GetName().GetNarrow());
		EXPECT_EQ(Names(), inUse) << after;
		EXPECT_EQ(Names().size(), count) << after;
	};
	Ground(1, 15, 1, 15, 2.0f);
	expectListed(0, "a new world");

	Footprint(1, 6, 1, 6);
	MakeLakeFromBrush(Document(), false);
	expectListed(1, "a lake painted");
	Footprint(9, 14, 9, 14);
	Document().GetTouchedLakes().clear();
	MakeLakeFromBrush(Document(), false);
	expectListed(2, "another");
	Footprint(4, 11, 4, 11);
	Document().GetTouchedLakes() = {1, 2};
	MakeLakeFromBrush(Document(), false);
	expectListed(1, "the two merged");
	History().OnEditUndo();
	expectListed(2, "the merge undone");
	History().OnEditRedo();
	expectListed(1, "the merge redone");
	History().OnEditUndo();
	History().OnEditUndo();
	expectListed(1, "the second lake undone");

	// A long lake cut in two by a bottom raised across it, in a world of its own.
	Ground(2, 14, 5, 8, 2.0f);
	expectListed(0, "another new world");
	Footprint(2, 14, 5, 8);
	MakeLakeFromBrush(Document(), false);
	ASSERT_EQ(Lakes().GetLakesInUse().size(), 1u);
	Footprint(7, 8, 6, 7);
	Document().GetBrush().rate = 3.0f;
	Document().GetTouchedLakes() = {Lakes().GetLakesInUse().front()->GetId()};
	RecordPaintHeight(Document(), true, false);
	expectListed(2, "the split");
	History().OnEditUndo();
	expectListed(1, "the split undone");
	History().OnEditRedo();
	expectListed(2, "the split redone");

	// A rename through the properties sheet, undone and redone.
	Panel().Select(0);
	const std::string name = Names()[0];
	ASSERT_TRUE(Panel().BeginProperties());
	LakePropertiesModel page(Document(), LakeAt(0).GetId(), &Panel());
	page.Fill();
	ASSERT_TRUE(page.CommitName(L_String("Mill pond")));
	Panel().EndProperties(true);
	EXPECT_EQ(Names()[0], "Mill pond");
	History().OnEditUndo();
	EXPECT_EQ(Names()[0], name);
	History().OnEditRedo();
	EXPECT_EQ(Names()[0], "Mill pond");
	expectListed(2, "the rename redone");
	Document().SetObserver(&m_observer);
}

TEST_F(LakePanelTest, ARightClickChoosesAnEntryButBelowTheLastShowsNoMenu)
{
	ThreePonds();
	EXPECT_FALSE(Panel().ContextMenuAt(3));
	EXPECT_EQ(Panel().GetSelection(), -1);
	EXPECT_TRUE(Panel().ContextMenuAt(1));
	EXPECT_EQ(Panel().GetSelection(), 1);
	EXPECT_EQ(Document().GetSelectedLake(), int32_t(Panel().GetLakes()[1].id));
	Panel().OnUpdate(LakePanelModel::HintLakesChanged); // a refill forgets the choice
	EXPECT_EQ(Document().GetSelectedLake(), -1);
}

TEST_F(LakePanelTest, CancelTakesTheSheetsEditsBackAndOkRecordsThemAsOneEntry)
{
	ThreePonds();
	Panel().Select(0);
	const L_String oldName = LakeAt(0).GetName();
	const uint32_t entries = EntryCount();

	ASSERT_TRUE(Panel().BeginProperties());
	LakePropertiesModel page(Document(), LakeAt(0).GetId(), &Panel());
	page.Fill();
	ASSERT_TRUE(page.CommitName(L_String("Mill pond")));
	EXPECT_EQ(Panel().GetLakes()[0].name, L_String("Mill pond"));
	page.SetBottomEndColor(L_Color(0xFF0000FFu));
	Panel().EndProperties(false);
	EXPECT_EQ(Panel().GetLakes()[0].name, oldName);
	EXPECT_EQ(LakeAt(0).GetName(), oldName);
	EXPECT_EQ(LakeAt(0).GetBottomEndColor().value, 0xFF26805Fu);
	EXPECT_EQ(EntryCount(), entries);

	// OK with the bottom unchanged: one entry and nothing under it.
	ASSERT_TRUE(Panel().BeginProperties());
	page.MoveSlider(LakePropertiesModel::Reflectivity, 80);
	Panel().EndProperties(true);
	EXPECT_EQ(EntryCount(), entries + 1);
	EXPECT_EQ(Current().GetName(), L_String("Change Lake Properties"));
	EXPECT_EQ(Current().GetSubActionCount(), 0u);
	EXPECT_FLOAT_EQ(LakeAt(0).Look().Reflectivity, 0.8f);

	// OK with a new bottom colour: the colouring rides on the same entry.
	ASSERT_TRUE(Panel().BeginProperties());
	page.SetBottomStartColor(L_Color(0xFF00FF00u));
	Panel().EndProperties(true);
	EXPECT_EQ(EntryCount(), entries + 2);
	EXPECT_EQ(Current().GetSubActionCount(), 1u);
	EXPECT_EQ(LakeAt(0).GetBottomStartColor().value, 0xFF00FF00u);
	History().OnEditUndo();
	EXPECT_EQ(LakeAt(0).GetBottomStartColor().value, 0xFFFFFFFFu);
	EXPECT_FLOAT_EQ(LakeAt(0).Look().Reflectivity, 0.8f);
}

TEST_F(LakePanelTest, PasteDataToAllIsOneEntryThatOneUndoTakesBack)
{
	ThreePonds();
	const uint32_t entries = EntryCount();
	Panel().PasteDataToAll(); // nothing copied yet
	EXPECT_EQ(EntryCount(), entries);
	LakeAt(1).SetReflectivity(0.25f);
	LakeAt(1).SetBottomColors(L_Color(0xFF112233u), L_Color(0xFF445566u), 1.0f, 3.0f);
	Panel().Select(1);
	Panel().CopyData();
	Panel().PasteDataToAll();
	EXPECT_EQ(EntryCount(), entries + 1);
	for (int32_t n = 0; n < 3; ++n)
	{
		EXPECT_FLOAT_EQ(LakeAt(n).Look().Reflectivity, 0.25f) << n;
		EXPECT_EQ(LakeAt(n).GetBottomEndColor().value, 0xFF445566u) << n;
	}
	History().OnEditUndo();
	EXPECT_FLOAT_EQ(LakeAt(0).Look().Reflectivity, 0.5f);
	EXPECT_FLOAT_EQ(LakeAt(2).Look().Reflectivity, 0.5f);
	EXPECT_EQ(LakeAt(2).GetBottomEndColor().value, 0xFF26805Fu);
}

TEST_F(LakePanelTest, ThePageKeepsNamesUniqueFactorsInRangeAndSlidersApart)
{
	ThreePonds();
	const uint32_t id = LakeAt(0).GetId();
	// The range sliders reach to the deeper of the lake's depth and their own depth.
	LakeAt(0).SetBottomColors(LakeAt(0).GetBottomStartColor(), LakeAt(0).GetBottomEndColor(), 3.0f, 4.0f);
	LakePropertiesModel page(Document(), id, &Panel());
	page.Fill();
	PresentedMessages().clear();

	// Names: another lake's is refused, an empty one too, the lake's own is fine.
	EXPECT_FALSE(page.CommitName(LakeAt(1).GetName()));
	EXPECT_FALSE(page.CommitName(L_String()));
	ASSERT_EQ(PresentedMessages().size(), 2u);
	EXPECT_EQ(PresentedMessages()[0].text, std::u16string(LakeNameTakenMessage));
	EXPECT_EQ(PresentedMessages()[1].text, std::u16string(LakeNameEmptyMessage));
	EXPECT_TRUE(page.CommitName(LakeAt(0).GetName()));

	// The scale factor never leaves 1 to 10; both directions take it.
	page.SpinScaleFactor(-20);
	EXPECT_EQ(page.GetScaleFactor(), 10u);
	page.SpinScaleFactor(1);
	EXPECT_EQ(LakeAt(0).GetTextureGridFactorU(), 9u);
	EXPECT_EQ(LakeAt(0).GetTextureGridFactorV(), 9u);
	page.SpinScaleFactor(9);
	EXPECT_EQ(page.GetScaleFactor(), 1u);

	// Dampening's slider loses precision (0.05 shows as 98); moving another slider keeps it.
	EXPECT_EQ(page.GetSlider(LakePropertiesModel::Dampening), 98);
	page.MoveSlider(LakePropertiesModel::Viscosity, 40);
	EXPECT_FLOAT_EQ(LakeAt(0).GetRipples().dampening, 0.05f);
	EXPECT_FLOAT_EQ(LakeAt(0).GetRipples().viscosity, 0.4f);

	// An end range pulled below the start takes the start with it.
	EXPECT_EQ(page.GetRange(LakePropertiesModel::BottomStartRange).high, 3);
	page.MoveSlider(LakePropertiesModel::BottomStartRange, 2);
	EXPECT_FLOAT_EQ(LakeAt(0).GetBottomStartDepth(), 2.0f);
	page.MoveSlider(LakePropertiesModel::BottomEndRange, 1);
	EXPECT_EQ(page.GetSlider(LakePropertiesModel::BottomStartRange), 1);
	EXPECT_FLOAT_EQ(LakeAt(0).GetBottomStartDepth(), 1.0f);
	EXPECT_FLOAT_EQ(LakeAt(0).GetBottomEndDepth(), 1.0f);
}

TEST_F(LakePanelTest, TheHiddenFogControlsAreFilledReadBackAndTakenBackByCancel)
{
	ThreePonds();
	Panel().Select(0);
	CLake::DepthFog fog;
	fog.start = L_Color(0x80112233u);
	fog.startDepth = 2.0f;
	fog.endDepth = 6.0f;
	LakeAt(0).SetFog(fog);

	ASSERT_TRUE(Panel().BeginProperties());
	LakePropertiesModel page(Document(), LakeAt(0).GetId(), &Panel());
	page.Fill();
	EXPECT_EQ(page.GetSlider(LakePropertiesModel::FogStartAlpha), 50); // 128 of 255
	EXPECT_EQ(page.GetSlider(LakePropertiesModel::FogEndAlpha), 100);
	EXPECT_EQ(page.GetSlider(LakePropertiesModel::FogStartRange), 2);
	EXPECT_EQ(page.GetRange(LakePropertiesModel::FogEndRange).high, 6);

	// A swatch's colour takes its slider's alpha; the alpha slider sets it alone.
	page.SetFogEndColor(L_Color(0x00445566u));
	EXPECT_EQ(LakeAt(0).GetFog().end.value, 0xFF445566u);
	page.MoveSlider(LakePropertiesModel::FogStartAlpha, 20);
	EXPECT_EQ(LakeAt(0).GetFog().start.value, 0x33112233u);
	// The end range below the start takes the start with it, as the bottom's pair does.
	page.MoveSlider(LakePropertiesModel::FogEndRange, 1);
	EXPECT_EQ(page.GetSlider(LakePropertiesModel::FogStartRange), 1);
	EXPECT_FLOAT_EQ(LakeAt(0).GetFog().startDepth, 1.0f);
	EXPECT_FLOAT_EQ(LakeAt(0).GetFog().endDepth, 1.0f);
	EXPECT_FLOAT_EQ(LakeAt(0).GetBottomStartDepth(), 0.0f);

	Panel().EndProperties(false);
	EXPECT_EQ(LakeAt(0).GetFog().start.value, 0x80112233u);
	EXPECT_EQ(LakeAt(0).GetFog().end.value, 0xFFFFFFFFu);
	EXPECT_FLOAT_EQ(LakeAt(0).GetFog().endDepth, 6.0f);
}

TEST_F(LakePanelTest, EachWaterLevelStepIsATenthANegativeOneRaising)
{
	WaterLevelModel level(2.5f);
	EXPECT_EQ(level.GetText(), L_String("2.50000"));
	level.Spin(-1);
	EXPECT_EQ(level.GetText(), L_String("2.60000"));
	level.Spin(1);
	level.Spin(1);
	EXPECT_EQ(level.GetText(), L_String("2.40000"));
	level.SetText(L_String("7.125"));
	EXPECT_FLOAT_EQ(level.GetLevel(), 7.125f);
	level.SetText(L_String());
	EXPECT_FLOAT_EQ(level.GetLevel(), 0.0f);
}
} // namespace

// The sample's second pond once came without a name: its entry was an empty line below "Pond",
// as if the level held one pond.
TEST_F(LakePanelTest, TheSampleListsBothPondsUnderTheirOwnNames)
{
	ASSERT_TRUE(Document().OnOpenDocument(L_String(TOVARA_SAMPLE_CONTENT "/Levels/Sample.wor")));
	Panel().InitialUpdate();
	std::vector<std::pair<std::string, uint32_t>> shown;
	for (const LakePanelModel::Entry& entry : Panel().GetLakes())
		shown.emplace_back(entry.name.GetNarrow(), entry.id);
	EXPECT_EQ(shown, (std::vector<std::pair<std::string, uint32_t>>{{"Pond", 3}, {"Reed pond", 4}}));
}
