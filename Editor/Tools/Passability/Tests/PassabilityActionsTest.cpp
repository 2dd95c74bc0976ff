// The passability paint and clear actions and the stroke steps: which bit of which mask each
// mode turns, the cells a dab may reach, what Undo and Redo give back, the sizes, what the
// refreshed layer makes of the masks, and masks of the wrong length in an opened world.
#include "TerrainDocument.h"

#include "CPassabilityClearAction.h"
#include "CPassabilityPaintAction.h"
#include "PassabilityStrokes.h"
#include "TerrainStrokes.h"

#include "MessagePresenter.h"

#include <filesystem>
#include <vector>

namespace
{
// Copies the bits out, so a test can compare the state before an Undo or Redo with the live mask
// afterwards. Comparing two vectors also compares their lengths.
std::vector<bool> Bits(const L_BitArray& mask)
{
	std::vector<bool> bits(mask.GetBitCount());
	for (uint32_t i = 0; i < mask.GetBitCount(); ++i)
		bits[i] = mask.Test(i);
	return bits;
}

// A global, because the message presenter is a plain function that cannot carry state. A test must
// zero it before installing CountWarning.
int g_warnings = 0;
void CountWarning(const char16_t*, const char16_t*, uint32_t style)
{
	// The icon values share bits: the warning icon is 0x30, the error icon 0x10 and the question
	// icon 0x20. Comparing the masked value with the whole constant keeps the other two from
	// counting as warnings.
	g_warnings += (style & MB_ICONWARNING) == MB_ICONWARNING ? 1 : 0;
}

uint32_t EntryCount(CWedDoc& document)
{
	return document.GetHistory().GetEntries().GetCount();
}

// Callers cast the result to a paint action without a check, so they may do so only while a paint
// entry is the current one.
CHistoryEntry* CurrentEntry(CWedDoc& document)
{
	return CUndoHistory::EntryOf(document.GetHistory().GetCurrentNode());
}
} // namespace

class PassabilityActionsTest : public TerrainDocumentTest
{
protected:
	// Cells along each side. The vertices number one more, 17, which is why vertex and cell
	// indices use different strides below.
	static constexpr int32_t Cells = 16;

	void SetUp() override
	{
		TerrainDocumentTest::SetUp();
		NewWorld(Cells);
		// Mask() dereferences these pointers unchecked. A fatal failure in SetUp keeps the test
		// body from running.
		ASSERT_NE(Document().GetWorld().GetLayerAllowMask(0), nullptr);
		ASSERT_NE(Document().GetWorld().GetRoadblockMask(), nullptr);
	}

	// A footprint of the given vertices (column, row), weight 1.
	void FootprintOf(std::initializer_list<std::pair<int32_t, int32_t>> vertices)
	{
		CBrushFootprint& footprint = Document().GetFootprint();
		footprint.Clear();
		// The vertex index has a stride of 17: vertex (2, 3) is 2 + 3 * 17 = 53, while the cell
		// with the same column and row is 2 + 3 * 16 = 50.
		for (const auto& [column, row] : vertices)
			footprint.Append({1.0f, column + row * (Cells + 1), column, row, 0});
	}

	// A square footprint size x size from (column, row).
	void SquareFootprint(int32_t column, int32_t row, int32_t size)
	{
		CBrushFootprint& footprint = Document().GetFootprint();
		footprint.Clear();
		for (int32_t r = row; r < row + size; ++r)
			for (int32_t c = column; c < column + size; ++c)
				footprint.Append({1.0f, c + r * (Cells + 1), c, r, 0});
	}

	// The two layer masks are those of layer 0, so tests that use them must paint with that layer
	// shown. Any mode other than the first two gives the roadblock mask.
	L_BitArray& Mask(int32_t mode)
	{
		World& world = Document().GetWorld();
		return mode == CWedDoc::PaintImpassability ? *world.GetLayerAllowMask(0)
			: mode == CWedDoc::PaintPassability    ? *world.GetLayerForceOpenMask(0)
												   : *world.GetRoadblockMask();
	}

	static int32_t Cell(int32_t column, int32_t row) { return column + row * Cells; }
};

// Each case starts with the whole mask at the opposite of the painted value, so both footprint
// cells have to change. A set bit means open in the allow and roadblock masks, so painting clears
// it there; in the force-open mask painting sets it.
TEST_F(PassabilityActionsTest, EachModeTurnsTheRightBitOfItsMaskAndCtrlTurnsItBack)
{
	const struct
	{
		int32_t mode;
		bool ctrl;
		bool start; // every bit before the dab
		bool painted; // the footprint's bits after it
	} cases[] = {
		{CWedDoc::PaintImpassability, false, true, false},
		{CWedDoc::PaintImpassability, true, false, true},
		{CWedDoc::PaintPassability, false, false, true},
		{CWedDoc::PaintPassability, true, true, false},
		{CWedDoc::PaintRoadblocks, false, true, false},
		{CWedDoc::PaintRoadblocks, true, false, true},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.ctrl ? " with Ctrl" : ""));
		L_BitArray& mask = Mask(c.mode);
		c.start ? mask.SetAll() : mask.ClearAll();
		Document().ChoosePassabilityPaintMode(c.mode);
		// Cleared for each case, so that the flag checked after the dab can only come from that
		// dab.
		Document().SetModifiedFlag(false);
		FootprintOf({{2, 3}, {4, 5}});
		// The reset comes before the count is taken, so the comparison below sees the dab's entry
		// alone and not those of earlier cases.
		Document().GetHistory().ResetHistory(false);
		const uint32_t entries = EntryCount(Document());
		PassabilityStrokeStart(Document(), c.ctrl);

		EXPECT_EQ(EntryCount(Document()), entries + 1);
		EXPECT_TRUE(Document().IsModified());
		for (int32_t cell = 0; cell < Cells * Cells; ++cell)
		{
			const bool inFootprint = cell == Cell(2, 3) || cell == Cell(4, 5);
			// The whole mask is scanned, not just the footprint, so a dab that strays to a
			// neighbouring cell fails as well.
			ASSERT_EQ(mask.Test(uint32_t(cell)), inFootprint ? c.painted : c.start) << "cell " << cell;
		}
		auto* action = static_cast<CPassabilityPaintAction*>(CurrentEntry(Document()));
		EXPECT_EQ(action->GetChangedCells().GetCount(), 2u);
		EXPECT_EQ(action->GetCategory(), c.mode == CWedDoc::PaintRoadblocks ? 19 : 13);
		// The action's own Undo: the history's walk then refreshes the layers, which drops
		// the roadblocks of a map made all roadblock.
		action->Undo();
		EXPECT_EQ(mask.Test(uint32_t(Cell(2, 3))), c.start);
		EXPECT_EQ(mask.Test(uint32_t(Cell(4, 5))), c.start);
	}
}

TEST_F(PassabilityActionsTest, FarColumnAndRowAndUnselectedVerticesNeverChange)
{
	L_BitArray& allow = Mask(CWedDoc::PaintImpassability);
	// Three of the four vertices lie on the far column or row, where no cell begins. Taken as a
	// cell, (16, 2) would be 16 + 2 * 16 = 48, which is really cell (0, 3). Only (1, 1) may
	// change, leaving 255 bits set.
	FootprintOf({{Cells, 2}, {3, Cells}, {Cells, Cells}, {1, 1}});
	ASSERT_TRUE(RecordPaintImpassability(Document(), 1, false));
	EXPECT_EQ(allow.GetSetCount(), uint32_t(Cells * Cells - 1));
	EXPECT_FALSE(allow.Test(uint32_t(Cell(1, 1))));

	// With a selection only the selected vertices under the brush change.
	allow.SetAll();
	// The brush covers columns and rows 4 to 6 and the selection holds (5, 5) and (10, 10). Only
	// (5, 5) is in both, so again a single bit goes.
	SquareFootprint(4, 4, 3);
	Document().GetVertexSelection().Select({1.0f, 5 + 5 * (Cells + 1), 5, 5, 0});
	Document().GetVertexSelection().Select({1.0f, 10 + 10 * (Cells + 1), 10, 10, 0}); // off the brush
	ASSERT_TRUE(RecordPaintImpassability(Document(), 1, false));
	EXPECT_EQ(allow.GetSetCount(), uint32_t(Cells * Cells - 1));
	EXPECT_FALSE(allow.Test(uint32_t(Cell(5, 5))));
}

TEST_F(PassabilityActionsTest, CellsAlreadyPaintedAreNotRecordedAndAnEmptyDabIsStillAnEntry)
{
	FootprintOf({{2, 2}, {3, 2}});
	ASSERT_TRUE(RecordPaintImpassability(Document(), 1, false));
	// Two of these three cells were painted by the dab before, so only (4, 2) is new and the
	// record holds one cell.
	FootprintOf({{2, 2}, {3, 2}, {4, 2}});
	ASSERT_TRUE(RecordPaintImpassability(Document(), 1, false));
	EXPECT_EQ(static_cast<CPassabilityPaintAction*>(CurrentEntry(Document()))->GetChangedCells().GetCount(), 1u);

	const uint32_t entries = EntryCount(Document());
	ASSERT_TRUE(RecordPaintImpassability(Document(), 1, false));
	EXPECT_EQ(EntryCount(Document()), entries + 1);
	EXPECT_EQ(static_cast<CPassabilityPaintAction*>(CurrentEntry(Document()))->GetChangedCells().GetCount(), 0u);
	const std::vector<bool> before = Bits(Mask(CWedDoc::PaintImpassability));
	// Undoing the empty entry must leave the cells of the two earlier dabs painted.
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(Bits(Mask(CWedDoc::PaintImpassability)), before);
}

TEST_F(PassabilityActionsTest, NothingIsRecordedWithoutLayerFootprintOrWorld)
{
	const uint32_t entries = EntryCount(Document());
	FootprintOf({{2, 2}});
	Document().SetShownPassabilityLayer(-1);
	EXPECT_FALSE(RecordPaintImpassability(Document(), 1, false));
	EXPECT_FALSE(RecordPaintPassability(Document(), 1, false));
	EXPECT_FALSE(RecordClearImpassability(Document()));
	// The roadblock mask is the world's, not a layer's.
	EXPECT_TRUE(RecordPaintRoadblocks(Document(), 1, false));
	// A layer is shown again, so the refusal below can only be due to the empty footprint.
	Document().SetShownPassabilityLayer(0);
	Document().GetFootprint().Clear();
	EXPECT_FALSE(RecordPaintRoadblocks(Document(), 1, false));
	// The one extra entry is the roadblock dab; the four refused calls added none.
	EXPECT_EQ(EntryCount(Document()), entries + 1);
}

TEST_F(PassabilityActionsTest, AStrokeIsOneEntryAndUndoRedoRepeatTheSameCells)
{
	L_BitArray& forceOpen = Mask(CWedDoc::PaintPassability);
	Document().ChoosePassabilityPaintMode(CWedDoc::PaintPassability);
	const std::vector<bool> before = Bits(forceOpen);
	const uint32_t entries = EntryCount(Document());
	// A 30 x 30 brush, each dab overlapping the last: the records stay within the footprint's.
	for (int32_t dab = 0; dab < 6; ++dab)
	{
		CBrushFootprint& footprint = Document().GetFootprint();
		footprint.Clear();
		for (int32_t r = 0; r < 30; ++r)
			for (int32_t c = 0; c < 30; ++c)
			{
				// The modulo wraps the brush round the 17 vertices of a side, so one footprint
				// lists the same vertex several times. Dab 0 covers rows 0 to 14 and dab 1 rows 1
				// to 15, which together reach every cell; the later dabs find nothing left to
				// change but still count.
				const int32_t column = (c + dab) % (Cells + 1), row = (r / 2 + dab) % (Cells + 1);
				footprint.Append({1.0f, column + row * (Cells + 1), column, row, 0});
			}
		dab == 0 ? PassabilityStrokeStart(Document(), false) : PassabilityStrokeContinue(Document(), false);
	}
	PassabilityStrokeEnd(Document());
	EXPECT_EQ(EntryCount(Document()), entries + 1);
	// The first of the six dabs opens the entry and the other five become its sub-actions.
	EXPECT_EQ(CurrentEntry(Document())->GetSubActionCount(), 5u);
	const std::vector<bool> after = Bits(forceOpen);
	ASSERT_NE(after, before);

	// Repeated rounds show that Undo and Redo do not drift: a cell recorded wrongly or twice on
	// the way would spoil a later round, and the record may not outgrow the footprint's limit.
	for (int round = 0; round < 10; ++round)
	{
		Document().GetHistory().OnEditUndo();
		ASSERT_EQ(Bits(forceOpen), before) << "round " << round;
		Document().GetHistory().OnEditRedo();
		ASSERT_EQ(Bits(forceOpen), after) << "round " << round;
		ASSERT_LE(static_cast<CPassabilityPaintAction*>(CurrentEntry(Document()))->GetChangedCells().GetCount(),
			CBrushFootprint::MaxRecords);
	}
}

TEST_F(PassabilityActionsTest, ClearingAMaskUndoesToEveryCellItHad)
{
	const struct
	{
		const char* name;
		int32_t mode;
		bool (*record)(CWedDoc&);
		// The value of every bit after the clear. The allow mask is cleared by setting its bits
		// and the force-open mask by resetting them.
		bool cleared;
	} cases[] = {
		{"Clear Impassability", CWedDoc::PaintImpassability, &RecordClearImpassability, true},
		{"Clear Passability", CWedDoc::PaintPassability, &RecordClearPassability, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_BitArray& mask = Mask(c.mode);
		// Every third cell, 0 to 255 and so 86 in all, gets the value that clearing does not
		// leave. The clear then has something to change, and Undo has a pattern to restore rather
		// than a uniform mask.
		for (uint32_t cell = 0; cell < mask.GetBitCount(); cell += 3)
			mask.Set(cell, !c.cleared);
		const std::vector<bool> painted = Bits(mask);
		ASSERT_TRUE(c.record(Document()));
		EXPECT_STREQ(CurrentEntry(Document())->GetName().GetNarrow(), c.name);
		EXPECT_EQ(mask.GetSetCount(), c.cleared ? mask.GetBitCount() : 0u);
		Document().GetHistory().OnEditUndo();
		EXPECT_EQ(Bits(mask), painted);
		Document().GetHistory().OnEditRedo();
		EXPECT_EQ(mask.GetSetCount(), c.cleared ? mask.GetBitCount() : 0u);
	}
}

TEST_F(PassabilityActionsTest, NamesCategoriesAndSizes)
{
	CPaintImpassabilityAction impassability;
	CPaintPassabilityAction passability;
	CPaintRoadblocksAction roadblocks;
	CClearImpassabilityAction clearImpassability;
	CClearPassabilityAction clearPassability;
	const struct
	{
		CHistoryEntry* action;
		const char* name;
		int32_t category;
		uint32_t size;
	} cases[] = {
		{&impassability, "Paint Impassability", 13, 36017},
		{&passability, "Paint Passability", 13, 36017},
		{&roadblocks, "Paint Roadblocks", 19, 36017},
		{&clearImpassability, "Clear Impassability", 13, 16},
		{&clearPassability, "Clear Passability", 13, 16},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_STREQ(c.action->GetName().GetNarrow(), c.name);
		EXPECT_EQ(c.action->GetCategory(), c.category);
		// These actions have captured nothing, so the size is expected to be the same whatever a
		// dab would have recorded.
		EXPECT_EQ(c.action->GetSize(), c.size);
		// Two sub-actions add 8 in all, 4 for each, although such an action reports a size of 16
		// by itself.
		c.action->AddSubAction(new CClearPassabilityAction);
		c.action->AddSubAction(new CClearPassabilityAction);
		EXPECT_EQ(c.action->GetSize(), c.size + 8);
	}
}

// Cell (5, 5) is both disallowed and forced open and must come out passable, so forcing wins. Cell
// (6, 5) is only disallowed and closes; (7, 5) is untouched and stays open. The bits are set
// directly, so the stroke's end is called just to recompute the grids.
TEST_F(PassabilityActionsTest, TheRefreshedLayerIsPassableWhereAllowedOrForcedOpen)
{
	L_BitArray& allow = Mask(CWedDoc::PaintImpassability);
	L_BitArray& forceOpen = Mask(CWedDoc::PaintPassability);
	allow.Reset(uint32_t(Cell(5, 5)));
	forceOpen.Set(uint32_t(Cell(5, 5)));
	allow.Reset(uint32_t(Cell(6, 5)));
	PassabilityStrokeEnd(Document());
	const PassabilityGrid& grid = *Document().GetWorld().GetPassabilityGrid(0);
	EXPECT_TRUE(grid.IsPassable(5, 5));
	EXPECT_FALSE(grid.IsPassable(6, 5));
	EXPECT_TRUE(grid.IsPassable(7, 5));
}

// Undo, Redo and a History click leave the layers, the overlay's copies and the grids the
// regions are cut from as the end of the stroke they walk over left them, whatever layer is on
// show now and whatever the stroke changed: a mask, or the slopes under it.
TEST_F(PassabilityActionsTest, WalkingTheHistoryRefreshesTheLayersAndTheOverlay)
{
	World& world = Document().GetWorld();
	Document().SetShownPassabilityLayer(0);
	// Computed once up front, so that the first snapshot holds refreshed grids and copies like all
	// the later ones.
	Document().RefreshPassabilityLayers();
	Document().RefreshPassabilityLayer(0);
	struct Shown
	{
		// The two grids belong to layers 0 and 1 whatever is shown, while raw and allow are the
		// overlay's copies and follow the shown layer.
		std::vector<bool> grid0, grid1, raw, allow;
		bool operator==(const Shown&) const = default;
	};
	const auto shown = [&]
	{
		return Shown{Bits(world.GetPassabilityGrid(0)->GetBits()), Bits(world.GetPassabilityGrid(1)->GetBits()),
			Bits(Document().GetDisplayCopy(CWedDoc::DisplayRawGrid)), Bits(Document().GetDisplayCopy(CWedDoc::DisplayAllowMask))};
	};
	const Shown before = shown();

	// Impassability painted on layer 0, then layer 1 put on show.
	Document().ChoosePassabilityPaintMode(CWedDoc::PaintImpassability);
	SquareFootprint(3, 3, 4);
	PassabilityStrokeStart(Document(), false);
	SquareFootprint(6, 3, 4);
	PassabilityStrokeContinue(Document(), false);
	PassabilityStrokeEnd(Document());
	// Kept so that the last step can jump to the node before this stroke.
	const CUndoHistory::Node* painted = Document().GetHistory().GetCurrentNode();
	// From here the shown layer differs from the painted one, so a walk over the stroke has to
	// refresh layer 0's grid and still leave the copies showing layer 1.
	Document().SetShownPassabilityLayer(1);
	Document().RefreshPassabilityLayer(1);
	const Shown paintedOnShowOfOne = shown();
	ASSERT_NE(paintedOnShowOfOne.grid0, before.grid0);

	// A steep hill raised over the middle: its slopes close cells.
	SquareFootprint(7, 7, 3);
	// The last argument is false on the first tick only, and the single Undo below is expected to
	// take away the whole hill.
	for (int tick = 0; tick < 20; ++tick)
		RecordPaintHeight(Document(), true, tick > 0);
	RefreshAfterHeightStroke(Document());
	const Shown hill = shown();
	// Without a change in the raw grid the Undo checks below would prove nothing.
	ASSERT_NE(hill.raw, paintedOnShowOfOne.raw);

	Document().GetHistory().OnEditUndo();
	EXPECT_TRUE(shown() == paintedOnShowOfOne) << "undo of the hill";
	Document().GetHistory().OnEditUndo();
	// The first snapshot has the right grids, but its copies were taken with layer 0 shown. They
	// are replaced by those of layer 1 before comparing.
	Shown expected = before;
	Document().RefreshPassabilityLayer(1); // the copies of the layer on show, as before the stroke
	expected.raw = Bits(Document().GetDisplayCopy(CWedDoc::DisplayRawGrid));
	expected.allow = Bits(Document().GetDisplayCopy(CWedDoc::DisplayAllowMask));
	// The explicit refresh above has already brought the copies up to date. Walking forward and
	// back again makes the compared state the work of the history alone.
	Document().GetHistory().OnEditRedo();
	Document().GetHistory().OnEditUndo();
	EXPECT_TRUE(shown() == expected) << "undo of the painted cells";
	Document().GetHistory().OnEditRedo();
	EXPECT_TRUE(shown() == paintedOnShowOfOne) << "redo of the painted cells";
	// A History click over both entries at once.
	Document().GetHistory().GoToHistoryEntry(Document().GetHistory().GetCurrentNode()->next);
	EXPECT_TRUE(shown() == hill) << "history click";
	// The node before the painted stroke, so this one click goes back over both the hill and the
	// stroke.
	Document().GetHistory().GoToHistoryEntry(painted->prev);
	EXPECT_TRUE(shown() == expected) << "history click back";
}

TEST_F(PassabilityActionsTest, AWorldWithShortMasksOpensWithMasksOfItsCellCountAndOneWarning)
{
	NewWorld(32); // 1,024 cells
	World& world = Document().GetWorld();
	for (L_BitArray* mask : {world.GetLayerAllowMask(0), world.GetLayerForceOpenMask(0)})
	{
		// 256 bits are a quarter of the world's 1,024 cells. All are set except one marker in each
		// mask, 7 and 9, which shows whether the saved bits survive the opening.
		mask->Resize(256);
		mask->SetAll();
	}
	world.GetLayerAllowMask(0)->Reset(7);
	world.GetLayerForceOpenMask(0)->Reset(9);
	const std::filesystem::path path = std::filesystem::temp_directory_path() / "PassabilityShortMasks.wor";
	L_String name;
	name.SetNarrow(path.string().c_str());
	ASSERT_TRUE(Document().OnSaveDocument(name));

	g_warnings = 0;
	const MessagePresenterFn previous = SetMessagePresenter(&CountWarning);
	const bool opened = Document().OnOpenDocument(name);
	// The presenter is put back and the file removed before any check, because a failing ASSERT
	// returns at once and would skip both.
	SetMessagePresenter(previous);
	std::filesystem::remove(path);
	ASSERT_TRUE(opened);
	EXPECT_EQ(g_warnings, 1);
	const L_BitArray& allow = *world.GetLayerAllowMask(0);
	const L_BitArray& forceOpen = *world.GetLayerForceOpenMask(0);
	ASSERT_EQ(allow.GetBitCount(), 1024u);
	ASSERT_EQ(forceOpen.GetBitCount(), 1024u);
	EXPECT_FALSE(allow.Test(7));
	// The 768 added cells are set, so only the marker is missing: 1,024 - 1 = 1,023. New cells are
	// allowed by default.
	EXPECT_EQ(allow.GetSetCount(), 1023u);
	EXPECT_FALSE(forceOpen.Test(9));
	EXPECT_TRUE(forceOpen.Test(10));
	// Here the added cells are clear, which leaves the 256 saved bits less the marker. New cells
	// are not forced open.
	EXPECT_EQ(forceOpen.GetSetCount(), 255u);
	// Painting the last cell now changes it.
	Document().GetFootprint().Clear();
	// Written out because the fixture's helpers assume 16 cells a side. With 32 cells the vertex
	// stride is 33, and the cell is 31 + 31 * 32 = 1,023, beyond the end of the mask as it was
	// saved.
	Document().GetFootprint().Append({1.0f, 31 + 31 * 33, 31, 31, 0});
	ASSERT_TRUE(RecordPaintImpassability(Document(), 1, false));
	EXPECT_FALSE(allow.Test(1023));
}
