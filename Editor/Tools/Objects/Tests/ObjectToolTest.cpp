/*
 * Tests for the object tool's free functions: placement limits, drag rotation, picking, dragging
 * and painting. The first two are checked as plain calculations; the rest run on a fixture with a
 * 64 x 64 world and hand-made ToolInput ticks. A drag follows a fixed order: highlight the item,
 * PickObject, one or more DragObjects, then EndObjectDrag, with one ObjectToolState carried
 * through them. The tests watch the item's position or angle and the length of the undo history,
 * which grows by one per finished drag.
 */
#include "CUndoHistory.h"
#include "ObjectDocument.h"
#include "ObjectTool.h"

#include <cmath>

namespace
{
const char16_t* const UnitsOnMap = u"You have reached the maximum number of units allowed on a map.";
const char16_t* const UnitsOfPlayerZero = u"You have reached the maximum number of units allowed for player 0.";
const char16_t* const BuildingsOnMap = u"You have reached the maximum number of buildings allowed on a map.";
const char16_t* const BuildingsOfPlayerZero = u"You have reached the maximum number of buildings allowed for player 0.";
const char16_t* const ObjectsOnMap = u"You have reached the maximum number of objects allowed on a map.";
const char16_t* const EffectsOnMap = u"You have reached the maximum number of pre-placed effects allowed on a map.";
const char16_t* const DecalsOnMap = u"You have reached the maximum number of pre-placed decals allowed on a map.";

// Comparing the raw pointers would compare addresses. Null, meaning no refusal, becomes an empty
// string, since std::u16string must not be built from null.
std::u16string Text(const char16_t* text)
{
	return text != nullptr ? std::u16string(text) : std::u16string();
}
} // namespace

TEST(ObjectToolLimits, EachKindTakesOneMoreThenRefusesWithItsMessage)
{
	struct Row
	{
		int32_t kind;
		// Counts before the new item is added: at 999 units one more is allowed, at 1000 it is
		// refused.
		uint32_t onMap, ofPlayerZero;
		const char16_t* refusal;
	};
	// Most rows come in pairs on either side of a limit. Player 0's count matters for units and
	// buildings, and the map's limit is tested before it.
	const Row rows[] = {
		{PlaceableUnit, 999, 50, nullptr},
		{PlaceableUnit, 1000, 50, UnitsOnMap}, // the map's limit though player 0 has fewer than 100
		{PlaceableUnit, 500, 99, nullptr},
		{PlaceableUnit, 500, 100, UnitsOfPlayerZero},
		{PlaceableUnit, 1000, 100, UnitsOnMap}, // the map's message wins
		{PlaceableBuilding, 249, 24, nullptr},
		{PlaceableBuilding, 30, 25, BuildingsOfPlayerZero},
		{PlaceableBuilding, 250, 0, BuildingsOnMap},
		{PlaceableObject, 1799, 0, nullptr},
		{PlaceableObject, 1800, 0, ObjectsOnMap},
		{PlaceableEffect, 249, 0, nullptr},
		{PlaceableEffect, 250, 0, EffectsOnMap},
		{PlaceableDecal, 249, 0, nullptr},
		{PlaceableDecal, 250, 0, DecalsOnMap},
	};
	for (const Row& row : rows)
		EXPECT_EQ(Text(PlacementRefusal(row.kind, row.onMap, row.ofPlayerZero)), Text(row.refusal)) << row.kind << " " << row.onMap << " " << row.ofPlayerZero;
}

TEST(ObjectToolRotation, TheLargerMovementTurnsTheItem)
{
	// The vertical movement is first scaled by width over height, here 200 / 150. So dy 3 counts
	// as 4 and dy -6 as -8, which beats a dx of 2; dx 10 beats 4 and is used unscaled.
	const struct
	{
		int32_t dx, dy;
		float degrees;
	} rows[] = {{10, 3, 10.0f}, {0, 3, 4.0f}, {-10, 3, -10.0f}, {2, -6, -8.0f}, {0, 0, 0.0f}};
	for (const auto& row : rows)
		EXPECT_FLOAT_EQ(DragRotation(row.dx, row.dy, 200, 150), row.degrees) << row.dx << ", " << row.dy;
	// Equal magnitudes: the horizontal one.
	EXPECT_FLOAT_EQ(DragRotation(4, -3, 200, 150), 4.0f);
}

class ObjectToolTest : public ObjectDocumentTest
{
protected:
	void SetUp() override
	{
		ObjectDocumentTest::SetUp();
		NewWorld(64);
	}

	// A tick of the tool over the ground point (x, y), client area 200 by 150.
	static ToolInput Tick(float x, float y, bool left)
	{
		ToolInput input;
		input.hit = true;
		input.hitPoint = L_Vector(x, y, 0.0f);
		input.pickDirection = L_Vector(0.0f, 0.0f, -1.0f, 0.0f);
		input.left = left;
		// Describes a button already held, not a fresh press; tests that need a press call
		// PickObject themselves.
		input.leftBefore = left;
		input.dx = 1;
		input.clientWidth = 200;
		input.clientHeight = 150;
		return input;
	}

	// Highlights the item under (x, y) as the view does, looking straight down. The items in
	// front of the recording device's camera (near x 0, y 20) are the visible ones.
	void HighlightAt(float x, float y)
	{
		// Must come before UpdateHighlight, which looks for a hit among the visible items.
		Catalog().UpdateVisibleItems();
		const L_Vector camera(x, y, 50.0f);
		Catalog().UpdateHighlight(camera, L_Vector(0.0f, 0.0f, -1.0f, 0.0f), camera);
	}

	size_t Count(int32_t kind) { return Catalog().GetItemList(kind)->GetCount(); }
	const L_Vector m_camera{0.0f, 0.0f, 50.0f};
};

TEST_F(ObjectToolTest, TwentyFiveBuildingsOfPlayerZeroRefuseAnyBuilding)
{
	// The 25 buildings stand 2 apart, from x 0 to 48 in one row, and the refused one is tried well
	// away from them, so the limit is the only thing that can stop it.
	Choose(PlaceableBuilding, Barracks);
	for (int i = 0; i < 25; ++i)
		ASSERT_TRUE(PlaceObjectWithLimits(Document(), L_Vector(float(2 * i), 5.0f, 0.0f), 0.0f, 0.0f, 0.0f, L_Vector(1.0f, 1.0f, 1.0f, 1.0f), 1,
			Catalog().GetTypeRecord(PlaceableBuilding, Barracks)->model));
	EXPECT_TRUE(ShownMessages().empty());
	const size_t entries = HistoryLength();
	// Whatever player the next one would belong to.
	EXPECT_FALSE(PlaceObjectWithLimits(Document(), L_Vector(40.0f, 40.0f, 0.0f), 0.0f, 0.0f, 0.0f, L_Vector(1.0f, 1.0f, 1.0f, 1.0f), 1, 0));
	EXPECT_EQ(ShownMessages(), std::vector<std::u16string>{BuildingsOfPlayerZero});
	// A refused placement must leave neither an undo entry nor an item behind.
	EXPECT_EQ(HistoryLength(), entries);
	EXPECT_EQ(Count(PlaceableBuilding), 25u);
	// Units are counted apart.
	Choose(PlaceableUnit, Soldier);
	EXPECT_TRUE(PlaceObjectWithLimits(Document(), L_Vector(40.0f, 40.0f, 0.0f), 0.0f, 0.0f, 0.0f, L_Vector(1.0f, 1.0f, 1.0f, 1.0f), 1,
		Catalog().GetTypeRecord(PlaceableUnit, Soldier)->model));
}

TEST_F(ObjectToolTest, ShiftWithCtrlPicksNothingAndStartsABand)
{
	Choose(PlaceableBuilding, Barracks);
	CMapObject* barracks = PlaceAt(2.0f, 20.0f);
	ASSERT_NE(barracks, nullptr);
	ObjectToolState state;
	const struct
	{
		bool shift, ctrl, picked;
	} rows[] = {{true, true, false}, {false, false, true}};
	for (const auto& row : rows)
	{
		Catalog().ClearSelection();
		// Each row starts with no selection and a fresh state, so a band begun by the first row
		// cannot affect the second.
		state = ObjectToolState();
		HighlightAt(2.0f, 20.0f);
		ToolInput input = Tick(2.0f, 20.0f, true);
		input.shift = row.shift;
		input.ctrl = row.ctrl;
		input.cursorX = 40;
		input.cursorY = 30;
		EXPECT_EQ(PickObject(Document(), state, input, m_camera), row.picked);
		EXPECT_EQ(barracks->IsSelected(), row.picked);
		// Exactly one of the two starts: a band when nothing is picked, a drag otherwise.
		EXPECT_EQ(state.bandActive, !row.picked);
		EXPECT_EQ(Catalog().dragInProgress, row.picked);
		// The drag is never finished with EndObjectDrag here, so the catalog's flag is cleared by
		// hand for the next row.
		Catalog().dragInProgress = false;
	}
}

TEST_F(ObjectToolTest, RotatingADragStopsAtTheTypesLimit)
{
	Choose(PlaceableBuilding, Barracks);
	const_cast<CPlaceableType*>(Catalog().GetTypeRecord(PlaceableBuilding, Barracks))->rotationMaximum[2] = 25.0f;
	CMapObject* barracks = PlaceAt(2.0f, 20.0f);
	ASSERT_NE(barracks, nullptr);
	ObjectToolState state;
	HighlightAt(2.0f, 20.0f);
	ToolInput press = Tick(2.0f, 20.0f, true);
	press.ctrl = true; // rotate
	ASSERT_TRUE(PickObject(Document(), state, press, m_camera));
	ASSERT_EQ(Catalog().dragTransform, 1);
	ToolInput drag = Tick(2.0f, 20.0f, true);
	// The vertical part counts as 4, so each call turns the item by 10 degrees. Three calls would
	// reach 30, and the limit holds it at 25.
	drag.dx = 10;
	drag.dy = 3;
	DragObjects(Document(), state, drag, m_camera);
	EXPECT_FLOAT_EQ(barracks->GetAngleZ(), 10.0f);
	DragObjects(Document(), state, drag, m_camera);
	DragObjects(Document(), state, drag, m_camera);
	EXPECT_FLOAT_EQ(barracks->GetAngleZ(), 25.0f);
	const size_t entries = HistoryLength();
	EndObjectDrag(Document(), state);
	EXPECT_EQ(HistoryLength(), entries + 1);
	EXPECT_FALSE(Catalog().dragInProgress);
	// One undo takes back the whole drag, from 25 to 0, not just its last step.
	Document().GetHistory().OnEditUndo();
	EXPECT_FLOAT_EQ(barracks->GetAngleZ(), 0.0f);
}

TEST_F(ObjectToolTest, ADropOntoABuildingGoesBackAndIsStillOneEntry)
{
	Choose(PlaceableBuilding, Barracks);
	CMapObject* still = PlaceAt(4.0f, 20.0f);
	CMapObject* moved = PlaceAt(2.0f, 20.0f);
	ASSERT_NE(still, nullptr);
	ASSERT_NE(moved, nullptr);
	ObjectToolState state;
	HighlightAt(2.0f, 20.0f);
	ASSERT_TRUE(PickObject(Document(), state, Tick(2.0f, 20.0f, true), m_camera));
	ASSERT_TRUE(moved->IsSelected());
	ASSERT_FALSE(still->IsSelected());
	ToolInput drag = Tick(4.0f, 20.0f, true);
	// The ground movement since the last tick, which is added to the item: 2 + 2 puts it exactly
	// on the other barracks.
	drag.hitChange = L_Vector(2.0f, 0.0f, 0.0f, 0.0f);
	DragObjects(Document(), state, drag, m_camera);
	EXPECT_FLOAT_EQ(PositionOf(*moved).x, 4.0f);
	// During the drag the item may stand in a forbidden place; only EndObjectDrag decides whether
	// it stays.
	EXPECT_FALSE(moved->IsPlacementValid() && Catalog().CheckPlacement(moved));
	const size_t entries = HistoryLength();
	EndObjectDrag(Document(), state);
	EXPECT_FLOAT_EQ(PositionOf(*moved).x, 2.0f);
	EXPECT_TRUE(moved->IsPlacementValid());
	EXPECT_EQ(HistoryLength(), entries + 1);
	Document().GetHistory().OnEditUndo();
	// The entry holds a move that ended where it began, so undoing it leaves the item at 2.
	EXPECT_FLOAT_EQ(PositionOf(*moved).x, 2.0f);

	// With bounding boxes ignored the drop stays.
	Document().SetIgnoringBoundingBoxes(true);
	// The item is back at 2, so it has to be highlighted again before it can be picked.
	HighlightAt(2.0f, 20.0f);
	ASSERT_TRUE(PickObject(Document(), state, Tick(2.0f, 20.0f, true), m_camera));
	DragObjects(Document(), state, drag, m_camera);
	EndObjectDrag(Document(), state);
	EXPECT_FLOAT_EQ(PositionOf(*moved).x, 4.0f);
}

TEST_F(ObjectToolTest, ADragThatNoPickStartedMovesNothing)
{
	Choose(PlaceableBuilding, Barracks);
	CMapObject* barracks = PlaceAt(2.0f, 20.0f);
	ASSERT_NE(barracks, nullptr);
	// Selected on purpose: the item would be free to move, and only the missing pick holds it
	// still.
	Catalog().SelectItem(barracks);
	// The button went down where the tool was not asked (over the sky) and the cursor came on.
	ObjectToolState state;
	ToolInput drag = Tick(4.0f, 20.0f, true);
	drag.hitChange = L_Vector(2.0f, 0.0f, 0.0f, 0.0f);
	const size_t entries = HistoryLength();
	DragObjects(Document(), state, drag, m_camera);
	EndObjectDrag(Document(), state);
	EXPECT_FLOAT_EQ(PositionOf(*barracks).x, 2.0f);
	EXPECT_EQ(HistoryLength(), entries);
}

TEST_F(ObjectToolTest, IgnoringBoundingBoxesPaintsOnlyPastTheLastItemsHalfExtent)
{
	Choose(PlaceableBuilding, Barracks);
	ObjectToolState state;
	ToolInput first = Tick(2.0f, 20.0f, true);
	// With the button held, the preview also places an item, the one the later ticks are measured
	// from.
	MovePlacementPreview(Document(), state, first, m_camera);
	ASSERT_EQ(Count(PlaceableBuilding), 1u);
	const CMapObject* last = static_cast<const CMapObject*>(Catalog().GetLastCreatedItem());
	L_OrientedBox box;
	last->GetBoundingBox(box);
	// Half the diagonal of the box's footprint: extents of 3 and 4 would give 5.
	const float half = std::hypot(box.extent.x, box.extent.y);
	// Guarantees that the tick 0.1 away lies within the half-extent, as the refusals below rely
	// on.
	ASSERT_GT(half, 0.2f);

	// Over the first one: without ignoring nothing, ignoring only past the half-extent. The
	// placement check sees the items in view.
	Catalog().UpdateVisibleItems();
	ToolInput near = Tick(2.1f, 20.0f, true);
	MovePlacementPreview(Document(), state, near, m_camera);
	EXPECT_EQ(Count(PlaceableBuilding), 1u);
	Document().SetIgnoringBoundingBoxes(true);
	MovePlacementPreview(Document(), state, near, m_camera);
	EXPECT_EQ(Count(PlaceableBuilding), 1u);
	// Just 0.1 beyond the half-extent, so painting resumes here although the boxes may still
	// overlap.
	ToolInput past = Tick(2.0f + half + 0.1f, 20.0f, true);
	MovePlacementPreview(Document(), state, past, m_camera);
	EXPECT_EQ(Count(PlaceableBuilding), 2u);
	// Without the button the preview only moves.
	ToolInput hover = Tick(50.0f, 50.0f, false);
	MovePlacementPreview(Document(), state, hover, m_camera);
	EXPECT_EQ(Count(PlaceableBuilding), 2u);
	EXPECT_FLOAT_EQ(PositionOf(*Catalog().GetCurrentItem()).x, 50.0f);
}
