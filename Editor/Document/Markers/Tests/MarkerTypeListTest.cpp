/*
 * Checks how the marker list loads its types, files, counts, selects and deletes markers, and
 * looks for a free spot. A test calls Load to write the tables and read them into the list, then
 * File to hand it markers at chosen places; the fixture takes list, database and folder down again
 * afterwards. The search tests call the static FindPlacementSpot with a cell size, a map size and
 * a callback that judges a spot, so a plain lambda can stand in for the list's own test.
 */
#include "CMarkerTypeList.h"
#include "L_Rasterizer.h"
#include "MarkerTables.h"
#include "RasterizerFixture.h"

#include <filesystem>
#include <set>
#include <utility>

#include <unistd.h>

// The marker list over the tables of MarkerTables.h, without a document: markers are filed by
// hand. The rasterizer runs on the recording device for the rubber band, whose default camera
// at (0, -5, 0) looks along +y.
class MarkerTypeListTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		// The process id in the name keeps test runs going on at the same time out of each other's
		// folder.
		m_folder = std::filesystem::temp_directory_path() / ("TovaraMarkerTest." + std::to_string(getpid()));
		std::filesystem::create_directories(m_folder);
	}
	void TearDown() override
	{
		// The list is emptied before the database it was read from. The error_code overload below
		// keeps a failed removal of the folder from throwing.
		m_markers.Unload();
		GetResourceDatabase().Clear();
		std::error_code ignored;
		std::filesystem::remove_all(m_folder, ignored);
		RasterizerTest::TearDown();
	}

	void Load()
	{
		WriteAndLoadTables(m_folder, MarkerTables());
		// A failed ASSERT_TRUE leaves this helper but not the test that called it, which runs on.
		ASSERT_TRUE(m_markers.Load(nullptr, GetResourceDatabase()));
	}
	CMarkerItem* File(int32_t type, uint32_t id, float x, float y)
	{
		// The list takes the marker over once AddMarker succeeds; the returned pointer is good
		// until the marker is deleted there.
		auto* marker = new CMarkerItem();
		marker->SetId(id);
		marker->SetMarkerType(type);
		marker->SetPosition(L_Vector(x, y, 0.0f));
		EXPECT_TRUE(m_markers.AddMarker(marker));
		return marker;
	}

	std::filesystem::path m_folder;
	CMarkerTypeList m_markers;
};

TEST_F(MarkerTypeListTest, TypesAreReadByRowIdAndIdsWithoutARowHaveNoTypeAndNoList)
{
	Load();
	// The limit is the highest row id plus one: ids go up to 6, so 7 is already out of range.
	EXPECT_EQ(m_markers.GetTypeLimit(), 7u);
	for (int32_t absent : {-1, 0, 4, 7})
	{
		EXPECT_EQ(m_markers.GetType(absent), nullptr) << absent;
		EXPECT_EQ(m_markers.GetList(absent), nullptr) << absent;
	}
	const MarkerType& waypoint = *m_markers.GetType(3);
	EXPECT_EQ(waypoint.name, L_String("Script Waypoint"));
	EXPECT_EQ(waypoint.rowId, 3);
	EXPECT_EQ(waypoint.hiddenInFinalRelease, 1);
	EXPECT_EQ(waypoint.color.value, 0xFF0000FFu) << "each colour column keeps its low byte";
	EXPECT_EQ(CMarkerTypeList::RuleOf(*m_markers.GetType(1)), CMarkerTypeList::Rule::Land) << "land before passable";
	EXPECT_EQ(CMarkerTypeList::RuleOf(*m_markers.GetType(3)), CMarkerTypeList::Rule::None);
	EXPECT_EQ(CMarkerTypeList::RuleOf(*m_markers.GetType(5)), CMarkerTypeList::Rule::Water);
	EXPECT_FLOAT_EQ(m_markers.GetType(5)->minWaterDepth, 0.1f);

	// The property rows keep their ids; the gap at 1 is skipped.
	std::vector<int32_t> rows;
	for (const MarkerPropertyDef& definition : m_markers.GetList(3)->GetPropertyDefs())
		rows.push_back(definition.rowId);
	EXPECT_EQ(rows, (std::vector<int32_t>{0, 2, 3, 4, 5}));
	EXPECT_TRUE(m_markers.GetList(1)->GetPropertyDefs().empty()) << "no properties table";
	EXPECT_EQ(m_markers.GetAmbientLife().GetIdLimit(), 3u);
	EXPECT_EQ(m_markers.GetAmbientLife()[1].present, 0);
	EXPECT_EQ(m_markers.GetAmbientLife()[2].name, L_String("Crow"));

	// A marker of a type without a row is not filed.
	auto* stray = new CMarkerItem();
	// Row 4 is missing from the table. A refused marker stays with the caller, which has to delete
	// it.
	stray->SetMarkerType(4);
	EXPECT_FALSE(m_markers.AddMarker(stray));
	delete stray;
}

TEST_F(MarkerTypeListTest, ATypeWithMoreThanFivePropertyRowsKeepsFiveWithOneWarning)
{
	Load();
	// The table has rows 0 to 5, so S5 is the one dropped.
	const std::vector<MarkerPropertyDef>& six = m_markers.GetList(6)->GetPropertyDefs();
	ASSERT_EQ(six.size(), 5u) << "a marker record holds five values";
	EXPECT_EQ(six.back().rowName, L_String("S4"));
	ASSERT_EQ(PresentedMessages().size(), 1u);
	EXPECT_NE(PresentedMessages()[0].text.find(u"Six"), std::u16string::npos);
}

TEST_F(MarkerTypeListTest, LoadingFailsWithoutADatabaseAndHappensOnlyOnce)
{
	// No tables are loaded yet, so this attempt fails and leaves no types behind.
	EXPECT_FALSE(m_markers.Load(nullptr, GetResourceDatabase()));
	EXPECT_EQ(m_markers.GetTypeLimit(), 0u);
	m_markers.Unload();
	Load();
	// The new database lacks the AllKinds table. Had the list been read again, type 3 would have
	// lost its five property rows; Load reports success and keeps what it has.
	WriteAndLoadTables(m_folder, MarkerTypeTable()); // another database: the types stay
	EXPECT_TRUE(m_markers.Load(nullptr, GetResourceDatabase()));
	EXPECT_EQ(m_markers.GetList(3)->GetPropertyDefs().size(), 5u);
}

TEST_F(MarkerTypeListTest, FilingCountsMarkersAndDeletingUnlinksThemEverywhere)
{
	Load();
	// The ids run against the order of filing, so that sorting by id and remembering the last one
	// filed can be told apart.
	CMarkerItem* later = File(3, 20, 1, 1);
	CMarkerItem* earlier = File(3, 10, 2, 2);
	EXPECT_EQ(m_markers.GetLastAdded(), earlier);
	EXPECT_EQ(m_markers.CollectMarkers(3), (std::vector<CMarkerItem*>{earlier, later})) << "by id";
	EXPECT_EQ(m_markers.GetType(3)->placedCounter, 2);
	// The same marker is selected, highlighted and last filed, so its deletion has to clear three
	// separate references to it.
	m_markers.SelectMarker(earlier);
	m_markers.SetHighlighted(earlier);
	m_markers.DeleteMarker(earlier);
	EXPECT_EQ(m_markers.FindMarker(10), nullptr);
	EXPECT_EQ(m_markers.GetPlacedCount(3), 1u);
	EXPECT_EQ(m_markers.GetType(3)->placedCounter, 1);
	EXPECT_TRUE(m_markers.GetSelection().IsEmpty());
	EXPECT_EQ(m_markers.GetHighlighted(), nullptr);
	EXPECT_EQ(m_markers.GetLastAdded(), nullptr);
	m_markers.RemoveAllMarkers();
	EXPECT_EQ(m_markers.GetPlacedCount(3), 0u);
	EXPECT_EQ(m_markers.GetType(3)->placedCounter, 0);
}

TEST_F(MarkerTypeListTest, ATypeAtItsMaximumHasNoRoomAndSaysSoAMaximumOfZeroNeverHasRoom)
{
	Load();
	// Seven markers against a maximum of 8 leave room for one more. HasRoomFor shows a message
	// when it refuses, so the messages are cleared ahead of each check.
	for (uint32_t id = 1; id < 8; ++id)
		File(1, id, float(id), 1);
	PresentedMessages().clear();
	EXPECT_TRUE(m_markers.HasRoomFor(1)) << "7 of 8";
	EXPECT_TRUE(PresentedMessages().empty());
	File(1, 8, 8, 1);
	const struct
	{
		int32_t type;
		const char16_t* message;
	} full[] = {
		{1, u"Maximum number of markers (8) for this type reached."},
		{2, u"Maximum number of markers (0) for this type reached."},
	};
	for (const auto& c : full)
	{
		PresentedMessages().clear();
		EXPECT_FALSE(m_markers.HasRoomFor(c.type)) << c.type;
		ASSERT_EQ(PresentedMessages().size(), 1u);
		EXPECT_EQ(PresentedMessages()[0].text, c.message);
	}
}

TEST_F(MarkerTypeListTest, ClicksFollowShiftAndControl)
{
	Load();
	CMarkerItem* a = File(3, 1, 1, 1);
	CMarkerItem* b = File(3, 2, 5, 5);
	m_markers.SelectMarker(a);
	m_markers.SetHighlighted(b);
	// The arguments are Shift, then Control. The call acts on the highlighted marker, which is b
	// until the highlight is removed.
	EXPECT_FALSE(m_markers.PickHighlighted(true, true)) << "Shift with Control changes nothing";
	EXPECT_TRUE(a->IsSelected());
	EXPECT_FALSE(b->IsSelected());
	EXPECT_TRUE(m_markers.PickHighlighted(true, false));
	EXPECT_EQ(m_markers.GetSelection().GetCount(), 2u);
	EXPECT_TRUE(m_markers.PickHighlighted(false, true)) << "Control toggles";
	EXPECT_FALSE(b->IsSelected());
	EXPECT_EQ(m_markers.GetFirstSelected(), a);
	EXPECT_TRUE(m_markers.PickHighlighted(false, false)) << "a plain click selects only it";
	EXPECT_FALSE(a->IsSelected());
	EXPECT_EQ(m_markers.GetFirstSelected(), b);
	m_markers.SetHighlighted(nullptr);
	EXPECT_FALSE(m_markers.PickHighlighted(false, false));
	EXPECT_TRUE(m_markers.GetSelection().IsEmpty()) << "a click on nothing clears the selection";
}

TEST_F(MarkerTypeListTest, ARubberBandOfThreeByThreePixelsSelects)
{
	ASSERT_TRUE(Start());
	Load();
	// The camera looks along x = 0, so this marker falls on the middle of the screen, inside the
	// band, while the one at x = -6 falls outside it.
	CMarkerItem* centre = File(3, 1, 0.0f, 20.0f);
	CMarkerItem* aside = File(5, 2, -6.0f, 20.0f);
	m_markers.SelectMarker(aside);
	const int cx = int(HeadlessDisplayWidth / 2), cy = int(HeadlessDisplayHeight / 2);
	// The right and bottom edges are exclusive: cx - 1 to cx + 2 covers three pixels.
	const L_ScreenRect band{cx - 1, cy - 1, cx + 2, cy + 2};
	m_markers.SelectInRect(band, true);
	EXPECT_TRUE(centre->IsSelected());
	EXPECT_TRUE(aside->IsSelected()) << "with Shift the band adds";
	m_markers.SelectInRect(band, false);
	EXPECT_FALSE(aside->IsSelected());
	EXPECT_EQ(m_markers.GetSelection().GetCount(), 1u);
}

TEST_F(MarkerTypeListTest, AnotherMarkerTakesASquareOfHalfAUnitRoundItsPlace)
{
	Load();
	File(3, 1, 10.0f, 10.0f);
	MarkerPlacementSearch search;
	// Both distances must be under half a unit for a spot to be taken: (10.4, 10.6) is 0.4 and 0.6
	// away from the marker and stays free, while (10.4, 10.4) is taken unless ignoreOccupied is
	// set.
	const struct
	{
		float x, y;
		uint8_t ignoreOccupied;
		bool free;
	} cases[] = {
		{10.4f, 10.6f, 0, true},
		{10.6f, 10.4f, 0, true},
		{10.4f, 10.4f, 0, false},
		{9.6f, 9.6f, 0, false},
		{10.4f, 10.4f, 1, true},
	};
	for (const auto& c : cases)
	{
		search.ignoreOccupied = c.ignoreOccupied;
		EXPECT_EQ(m_markers.SpotPasses(CMarkerTypeList::Rule::Land, search, c.x, c.y), c.free) << c.x << ", " << c.y;
	}
	// The type without a rule has no test, so nothing is taken.
	search.ignoreOccupied = 0;
	EXPECT_TRUE(m_markers.SpotPasses(CMarkerTypeList::Rule::None, search, 10.0f, 10.0f));
}

TEST_F(MarkerTypeListTest, TheSearchWidensRoundTheCursorsCellAndTakesTheNearestSpot)
{
	struct Spots
	{
		std::set<std::pair<float, float>> tested;
		float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
		void Add(float x, float y)
		{
			tested.insert({x, y});
			minX = std::min(minX, x), maxX = std::max(maxX, x);
			minY = std::min(minY, y), maxY = std::max(maxY, y);
		}
	};
	uint32_t passes = 0;

	// At the left edge the square does not widen left, but keeps widening right, down and up;
	// 20 passes and no spot found.
	{
		Spots spots;
		MarkerPlacementSearch search;
		// The first pass covers the cursor's cell, x 0 to 1 and y 10 to 11, and 19 more widen it
		// by one cell a side. That gives x up to 20 and y up to 30, while the lower edges stop at
		// 0.
		search.cursor = L_Vector(0.5f, 10.5f, 0.0f);
		EXPECT_FALSE(CMarkerTypeList::FindPlacementSpot(
			{1.0f, 32.0f, 32.0f}, search, [&](float x, float y)
			{ spots.Add(x, y); return false; },
			&passes));
		EXPECT_EQ(passes, CMarkerTypeList::MaxSearchPasses);
		EXPECT_EQ(spots.minX, 0.0f);
		EXPECT_EQ(spots.maxX, 20.0f);
		EXPECT_EQ(spots.minY, 0.0f);
		EXPECT_EQ(spots.maxY, 30.0f);
	}
	// A square that comes to cover the map ends the search early.
	{
		MarkerPlacementSearch search;
		// The map is 8 cells a side and the cursor stands in cell 4, so 4 passes are enough
		// instead of the full 20.
		search.cursor = L_Vector(4.5f, 4.5f, 0.0f);
		EXPECT_FALSE(CMarkerTypeList::FindPlacementSpot(
			{1.0f, 8.0f, 8.0f}, search, [](float, float)
			{ return false; },
			&passes));
		EXPECT_EQ(passes, 4u);
	}
	// With cells of 2 the samples lie on the square's edges and corners, a cell apart.
	{
		Spots spots;
		MarkerPlacementSearch search;
		// In cells of 2, a cursor at 5 lies in the cell from 4 to 6. Recording stops at four
		// distinct spots, so just the corners tested by the first pass are compared.
		search.cursor = L_Vector(5.0f, 5.0f, 0.0f);
		EXPECT_FALSE(CMarkerTypeList::FindPlacementSpot(
			{2.0f, 16.0f, 16.0f}, search, [&](float x, float y)
			{ if (spots.tested.size() < 4) spots.Add(x, y); return false; },
			&passes));
		EXPECT_EQ(spots.tested, (std::set<std::pair<float, float>>{{4, 4}, {4, 6}, {6, 4}, {6, 6}}));
	}
	// The nearest of the spots that pass, in x and y; a tie keeps the first.
	{
		MarkerPlacementSearch search;
		// The corners of cell (10, 10) compete by squared distance: (10, 11) has 0.04 + 0.09 =
		// 0.13, against 0.53 for (10, 10), 0.73 for (11, 11) and 1.13 for (11, 10). The cursor's
		// height of 3 plays no part.
		search.cursor = L_Vector(10.2f, 10.7f, 3.0f);
		EXPECT_TRUE(CMarkerTypeList::FindPlacementSpot(
			{1.0f, 32.0f, 32.0f}, search, [](float, float)
			{ return true; },
			&passes));
		EXPECT_EQ(passes, 1u);
		EXPECT_EQ(search.best.x, 10.0f);
		EXPECT_EQ(search.best.y, 11.0f);
		EXPECT_EQ(search.best.z, 0.0f);
	}
}

TEST_F(MarkerTypeListTest, AWaterTypeWithoutLakesFindsNoSpotWithinTwentyPasses)
{
	Load();
	const MarkerType& ripple = *m_markers.GetType(5);
	MarkerPlacementSearch search;
	// From the middle of a map 512 wide, 20 passes cannot reach an edge, so it is the pass limit
	// that ends this search.
	search.cursor = L_Vector(256.0f, 256.0f, 0.0f);
	search.minWaterDepth = ripple.minWaterDepth;
	search.maxWaterDepth = ripple.maxWaterDepth;
	uint32_t passes = 0;
	EXPECT_FALSE(CMarkerTypeList::FindPlacementSpot(
		{1.0f, 512.0f, 512.0f}, search, [&](float x, float y)
		{ return m_markers.SpotPasses(CMarkerTypeList::Rule::Water, search, x, y); },
		&passes));
	EXPECT_EQ(passes, CMarkerTypeList::MaxSearchPasses);
	EXPECT_FALSE(search.Found());
}
