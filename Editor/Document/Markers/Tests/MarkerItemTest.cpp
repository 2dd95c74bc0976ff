/*
 * Checks single marker and waypoint items: the starting values taken from a type's property rows,
 * the spin, the radius looked up by key, copying and the drawing colour. The first test loads the
 * marker tables and takes its types from the list; the others build their items by hand. The
 * fixture unloads the list before the base fixture's own teardown runs.
 */
#include "CCameraWaypointItem.h"
#include "CMarkerTypeList.h"
#include "MarkerTables.h"

class MarkerItemTest : public TableDatabaseTest
{
protected:
	void TearDown() override
	{
		m_markers.Unload();
		TableDatabaseTest::TearDown();
	}

	CMarkerTypeList m_markers;
};

TEST_F(MarkerItemTest, InitialValuesFollowTheDataTypeExactlyAndTheSpawnPointsDefault)
{
	LoadTables(MarkerTables());
	ASSERT_TRUE(m_markers.Load(nullptr, GetResourceDatabase()));
	struct Expected
	{
		int32_t longValue;
		float floatValue;
	};
	// Both types read the same property rows, so any difference comes from the type alone. The
	// radius and float rows keep their fraction in floatValue, and the long row's 3.9 is cut to 3.
	// The last two data types match no known word: type 2 takes 4 for both, while type 3 cuts 6.7
	// to 6 and -2.8 to -2, towards zero.
	const struct
	{
		int32_t type;
		Expected values[5]; // radius, float, long, "Float", another word
	} cases[] = {
		{2, {{0, 7.5f}, {0, 2.5f}, {3, 0.0f}, {4, 0.0f}, {4, 0.0f}}},
		{3, {{0, 7.5f}, {0, 2.5f}, {3, 0.0f}, {6, 0.0f}, {-2, 0.0f}}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.type);
		CMarkerItem marker;
		marker.InitPropertyValues(*m_markers.GetList(c.type), c.type);
		ASSERT_EQ(marker.GetValues().size(), 5u);
		for (size_t i = 0; i < 5; ++i)
		{
			EXPECT_EQ(marker.GetValues()[i].longValue, c.values[i].longValue) << i;
			EXPECT_EQ(marker.GetValues()[i].floatValue, c.values[i].floatValue) << i;
		}
		// The index is the row's id, not its place in the list: row 1 is missing, so the fourth
		// value comes from row 4.
		EXPECT_EQ(marker.GetValues()[3].definitionIndex, 4);
		EXPECT_EQ(marker.GetValues()[3].label, L_String("P_UPPER"));
	}
	// A type without a property table leaves the values alone.
	CMarkerItem plain;
	plain.InitPropertyValues(*m_markers.GetList(1), 1);
	EXPECT_TRUE(plain.GetValues().empty());
}

TEST_F(MarkerItemTest, TheSpinTurnsInStepsAndStartsAgainAtZeroNeverHolding360)
{
	CMarkerItem marker;
	// Steps of 2.5 reach 357.5 after 143 calls; the 144th would make 360 and gives 0 instead.
	for (int i = 0; i < 143; ++i)
		marker.AdvanceSpin();
	EXPECT_FLOAT_EQ(marker.GetSpin(), 357.5f);
	marker.AdvanceSpin();
	EXPECT_EQ(marker.GetSpin(), 0.0f);
}

TEST_F(MarkerItemTest, TheRadiusDrawnIsTheFirstValueWithARadiusKeyInItsExactCase)
{
	// In the second case two labels are radius keys, and the earlier, at index 1, wins over the
	// one at index 2.
	const struct
	{
		std::vector<const char*> labels;
		int found; // index, -1 none
	} cases[] = {
		{{"scriptwaypointproperty_radius"}, -1},
		{{"P_LONG", "WATERRIPPLEPROPERTY_RADIUS", "CREATURESPAWNPROPERTY_RADIUS"}, 1},
		{{}, -1},
	};
	for (const auto& c : cases)
	{
		CMarkerItem marker;
		for (const char* label : c.labels)
		{
			MarkerPropertyValue value;
			value.label = L_String(label);
			marker.GetValues().push_back(value);
		}
		const MarkerPropertyValue* radius = marker.FindRadiusValue();
		EXPECT_EQ(radius, c.found < 0 ? nullptr : &marker.GetValues()[size_t(c.found)]);
	}
}

TEST_F(MarkerItemTest, ACopyTakesTheItemTypeAndValuesButNeverTheModel)
{
	CMarkerItem original;
	original.SetId(12);
	original.SetName(L_String("Script Waypoint 3"));
	original.SetMarkerType(3);
	original.SetPosition(L_Vector(4.0f, 5.0f, 6.0f));
	original.SetSelected(1);
	MarkerPropertyValue value;
	value.longValue = 9;
	value.label = L_String("P_LONG");
	original.GetValues().push_back(value);
	original.SetModelId(2000);
	CMarkerItem copy;
	// With a null model list the copy cannot build an instance, so the model id has to come
	// through on its own.
	copy.CopyFrom(original, nullptr);
	EXPECT_EQ(copy.GetId(), 12u);
	EXPECT_EQ(copy.GetMarkerType(), 3);
	EXPECT_EQ(copy.GetModelId(), 2000);
	EXPECT_EQ(copy.GetModelInstance(), nullptr) << "no model list: no instance, and never the original's";
	ASSERT_EQ(copy.GetValues().size(), 1u);
	EXPECT_EQ(copy.GetValues()[0].label, L_String("P_LONG"));
	L_Vector position;
	copy.GetPosition(position);
	EXPECT_EQ(position.y, 5.0f);
	EXPECT_TRUE(copy.IsSelected());
}

TEST_F(MarkerItemTest, ACameraPointIsMagentaSelectedOrNotAndWhiteHighlighted)
{
	CCameraWaypointItem point;
	EXPECT_EQ(point.GetKind(), CWaypointItem::CameraPointKind);
	EXPECT_EQ(point.GetRadius(), 0.25f);
	EXPECT_EQ(point.GetDrawColor().value, L_Color::Magenta.value);
	point.SetSelected(1);
	EXPECT_EQ(point.GetDrawColor().value, L_Color::Magenta.value);
	point.SetHighlighted(1);
	EXPECT_EQ(point.GetDrawColor().value, L_Color::White.value);

	CWaypointItem waypoint;
	EXPECT_EQ(waypoint.GetDrawColor().value, L_Color::White.value);
	waypoint.SetSelected(1);
	EXPECT_EQ(waypoint.GetDrawColor().value, L_Color::Magenta.value);
}
