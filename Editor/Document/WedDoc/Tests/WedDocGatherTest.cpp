// The save's gather from the catalogue on the sample content: the string table in the order of
// the kinds, the placed objects unit, building, object with members named through the
// catalogue, no effect or decal records without items, and the camera height grid raised by
// the objects whose type alters the camera path and by no other.
#include "CameraHeightGrid.h"
#include "CatalogFixture.h"
#include "L_Terrain.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{
class WedDocGatherTest : public CatalogTest
{
protected:
	std::vector<float> CameraGrid()
	{
		const WorldArray<float>& grid = Document().GetWorld().CameraHeightGrid;
		return std::vector<float>(grid.begin(), grid.end());
	}
};

TEST_F(WedDocGatherTest, StringTableHoldsEveryPlacedNameOnce)
{
	CMapObject* wall = Place(PlaceableObject, Wall, 2.0f, 2.0f);
	CMapObject* soldier = Place(PlaceableUnit, Soldier, 4.0f, 2.0f);
	CMapObject* barracks = Place(PlaceableBuilding, Barracks, 8.0f, 2.0f);
	CMapObject* second = Place(PlaceableObject, Wall, 12.0f, 2.0f);
	ASSERT_TRUE(wall != nullptr && soldier != nullptr && barracks != nullptr && second != nullptr);
	second->SetName(L_String("soldier 0")); // another spelling of the soldier's name

	L_SortedStringTable table;
	Document().BuildStringTable(table);
	// Sorted without regard to case; the two spellings of one name stay two entries of the
	// list the table is made from, and the table finds either. The default camera boundary set,
	// which every document has, brings its name too.
	const char* sorted[] = {"Barracks 0", "DEFAULT_CAMERA_BOUNDARY", "Soldier 0", "soldier 0", "Wall 0"};
	ASSERT_EQ(table.GetCount(), std::size(sorted));
	for (uint32_t i = 0; i < std::size(sorted); ++i)
		EXPECT_STREQ(table.GetAt(i)->GetNarrow(), sorted[i]);
	EXPECT_EQ(Document().GetWorld().GetStringBlockSize(), table.GetBlockSize());
}

TEST_F(WedDocGatherTest, PlacedObjectsGoUnitsBuildingsObjectsWithMembersByName)
{
	CMapObject* wall = Place(PlaceableObject, Wall, 2.0f, 2.0f);
	CMapObject* deck = Place(PlaceableObject, Deck, 6.0f, 2.0f);
	CMapObject* barracks = Place(PlaceableBuilding, Barracks, 10.0f, 2.0f);
	CMapObject* soldier = Place(PlaceableUnit, Soldier, 14.0f, 2.0f);
	ASSERT_TRUE(wall != nullptr && deck != nullptr && barracks != nullptr && soldier != nullptr);
	// The wall leads a group of the deck and an object that was deleted since.
	CMapObject::AddGroupMember(*deck, *wall, 3);
	CMapObject* gone = Place(PlaceableObject, Deck, 20.0f, 2.0f);
	ASSERT_NE(gone, nullptr);
	CMapObject::AddGroupMember(*gone, *wall, 4);
	Catalog().DeleteItem(gone);

	L_SortedStringTable table;
	Document().BuildStringTable(table);
	Document().GatherPlacedObjects(table);
	const WorldArray<PlacedObjectRecord>& records = Document().GetWorld().PlacedObjects;
	ASSERT_EQ(records.GetCount(), 4u);
	const uint32_t kinds[] = {0, 1, 2, 2};
	for (uint32_t i = 0; i < 4; ++i)
		EXPECT_EQ(records[i].Kind, kinds[i]) << i;
	EXPECT_EQ(records[1].TypeIndex, uint32_t(Barracks));

	const PlacedObjectRecord& master = records[2];
	uint32_t wallIndex = 0, deckIndex = 0;
	ASSERT_TRUE(table.Find(L_String("Wall 0"), wallIndex));
	ASSERT_TRUE(table.Find(L_String("Deck 0"), deckIndex));
	EXPECT_EQ(master.NameIndex, int32_t(wallIndex));
	ASSERT_EQ(master.MemberCount, 2u);
	EXPECT_EQ(master.MemberValues[0], 3u);
	EXPECT_EQ(master.MemberNameIndices[0], int32_t(deckIndex));
	EXPECT_EQ(master.MemberValues[1], 4u);
	EXPECT_EQ(master.MemberNameIndices[1], -1);

	// No effects and no decals: counts 0 and no arrays.
	Document().GatherPlacedEffects(table);
	Document().GatherPlacedDecals(table);
	EXPECT_FALSE(Document().GetWorld().PlacedEffects.IsPresent());
	EXPECT_FALSE(Document().GetWorld().PlacedDecals.IsPresent());
	EXPECT_EQ(Document().GetWorld().PlacedEffects.GetCount(), 0u);
}

TEST_F(WedDocGatherTest, CameraGridRisesOverObjectsThatAlterTheCameraPath)
{
	GiveFlatTerrain(24);
	Document().BuildCameraHeightGrid();
	const std::vector<float> bare = CameraGrid();

	// A Place of Power does not alter the camera path: the grid stays as it was.
	CMapObject* power = Place(PlaceableObject, PlaceOfPower, 6.0f, 6.0f);
	ASSERT_NE(power, nullptr);
	Document().BuildCameraHeightGrid();
	EXPECT_EQ(CameraGrid(), bare);

	// A wall at the left edge does, over the part of its visibility box inside the terrain.
	// Its box, half a unit each way, is widened to reach over the edge.
	CMapObject* wall = Place(PlaceableObject, Wall, 0.25f, 12.0f);
	ASSERT_NE(wall, nullptr);
	wall->SetScale(L_Vector(4.0f, 4.0f, 1.0f));
	Document().BuildCameraHeightGrid();
	const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	std::vector<float> heights;
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		heights.push_back(terrain.GetVertexHeight(n));
	L_OrientedBox box;
	wall->GetVisibilityBox(box);
	L_ValueList<CCameraPlane> planes;
	std::vector<float> expected;
	ASSERT_TRUE(ComputeCameraHeightGrid({25, 25, heights.data()}, planes, {box}, expected));
	EXPECT_EQ(CameraGrid(), expected);
	EXPECT_NE(CameraGrid(), bare);
}
}
