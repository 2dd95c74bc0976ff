// The type tables of the five placeable kinds and the hierarchies: defaults of absent ids and
// missing columns, the rotation-limit and shadow-decal rules, the place-of-power columns, and
// every reader on the sample content.
#include "CDecalTypeTable.h"
#include "CEffectTypeTable.h"
#include "CPlaceableTypeTable.h"
#include "TableDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using TypeTablesTest = TableDatabaseTest;

// Copies the text into a std::string so that EXPECT_EQ compares characters; two bare char pointers
// would be compared by address.
std::string Narrow(const L_String& text)
{
	return text.GetNarrow();
}

// Ids index the records directly, so a gap between two rows still yields a record. The test loads
// rows 0, 1 and 5 and looks at what the records between them hold.
TEST_F(TypeTablesTest, AbsentTypesKeepTheirKindsDefaults)
{
	// Each Table call gives one table's text, and the "," between them joins several into the one
	// list that LoadTables takes.
	LoadTables(Table("Units", {"Name:string", "Model:integer"},
				   {R"({"id": 0, "name": "U0", "values": {"Name": "Zero", "Model": 2001}})",
					   R"({"id": 1, "name": "U1", "values": {"Name": "One", "Model": 2001}})",
					   R"({"id": 5, "name": "U5", "values": {"Name": "Five", "Model": 2002}})"}) +
		"," + Table("Objects", {"Name:string"}, {R"({"id": 1, "name": "O1", "values": {"Name": "Rock"}})"}));
	CPlaceableTypeTable units(GetResourceDatabase(), PlaceableUnit);
	ASSERT_TRUE(units.ReadTypeTable());
	// The count is the highest id plus one, not the number of rows: ids 0, 1 and 5 give 6. It is
	// asserted because the lines below dereference records up to 5.
	ASSERT_EQ(units.GetCount(), 6u);
	for (uint32_t i = 0; i < 6; ++i)
	{
		// Kind and index are filled in for the gaps 2 to 4 as well, so a type reference is usable
		// whether or not its row exists.
		EXPECT_EQ(units.GetTypeRef(i).kind, uint32_t(PlaceableUnit));
		EXPECT_EQ(units.GetTypeRef(i).typeIndex, i);
	}
	EXPECT_EQ(units.GetRecord(5)->model, 2002);
	// The row's own "name" ends up in rowName; the "Name" column of the same row holds "Five".
	EXPECT_EQ(Narrow(units.GetRecord(5)->rowName), "U5");
	for (uint32_t i = 2; i <= 4; ++i)
	{
		// An id inside the range gives a record even without a row, so callers have to look at
		// present rather than test for null.
		const CPlaceableType& type = *units.GetRecord(i);
		EXPECT_EQ(type.present, 0);
		EXPECT_EQ(type.editorPlaceable, 1);
		EXPECT_EQ(type.model, -1);
		EXPECT_EQ(type.modelEvent, CPlaceableType::None);
		EXPECT_FLOAT_EQ(type.scaleMinimum[0], 0.5f);
		EXPECT_FLOAT_EQ(type.scaleMaximum[2], 1.5f);
		EXPECT_EQ(type.shadowDecal, CPlaceableType::None); // no shadow column at all
	}
	// Null starts at the count: 6 is the first id past the last record.
	EXPECT_EQ(units.GetRecord(6), nullptr);

	// Objects are not placeable unless the table says so; present or not.
	CPlaceableTypeTable objects(GetResourceDatabase(), PlaceableObject);
	ASSERT_TRUE(objects.ReadTypeTable());
	// Only id 1 has a row, so record 0 is the absent case and record 1 the present one.
	ASSERT_EQ(objects.GetCount(), 2u);
	EXPECT_EQ(objects.GetRecord(0)->editorPlaceable, 0);
	EXPECT_EQ(objects.GetRecord(1)->editorPlaceable, 0);
	EXPECT_EQ(objects.GetTypeRef(1).kind, uint32_t(PlaceableObject));

	CPlaceableTypeTable buildings(GetResourceDatabase(), PlaceableBuilding);
	EXPECT_TRUE(buildings.ReadTypeTable()); // no such table: empty, not an error
	EXPECT_EQ(buildings.GetCount(), 0u);
}

TEST_F(TypeTablesTest, RotationLimitsAndTheShadowDecalColumnFollowTheTable)
{
	// The "Decal" values 7 and 9 are there to be told apart from the expected 3 and 4: a reader
	// that took the wrong column would show up at once.
	LoadTables(Table("Buildings", {"Editor_RotationMaxZ:real", "Editor_RotationMaxX:real", "BibDecal:string", "Decal:integer"},
				   {R"({"id": 0, "name": "B45", "values": {"Editor_RotationMaxZ": 45.0, "Editor_RotationMaxX": 10.0, "BibDecal": "3", "Decal": 7}})",
					   R"({"id": 1, "name": "B270", "values": {"Editor_RotationMaxZ": 270.0, "BibDecal": "", "Decal": 7}})",
					   R"({"id": 2, "name": "BNEG", "values": {"BibDecal": "-1"}})"}) +
		"," +
		Table("Units", {"SpotShadowDecal:integer", "Decal:integer"},
			{R"({"id": 0, "name": "U", "values": {"SpotShadowDecal": 4, "Decal": 9}})"}));
	CPlaceableTypeTable buildings(GetResourceDatabase(), PlaceableBuilding);
	ASSERT_TRUE(buildings.ReadTypeTable());
	const CPlaceableType& b45 = *buildings.GetRecord(0);
	// One maximum per axis is mirrored into a range, so 45 becomes -45 to 45 and, on x, 10 becomes
	// -10 to 10.
	EXPECT_FLOAT_EQ(b45.rotationMinimum[2], -45.0f);
	EXPECT_FLOAT_EQ(b45.rotationMaximum[2], 45.0f);
	EXPECT_FLOAT_EQ(b45.rotationMinimum[0], -10.0f);
	EXPECT_FLOAT_EQ(b45.rotationMaximum[0], 10.0f);
	EXPECT_FLOAT_EQ(b45.rotationMaximum[1], 0.0f); // no column for y
	EXPECT_EQ(b45.shadowDecal, 3u);
	const CPlaceableType& b270 = *buildings.GetRecord(1);
	// A maximum beyond half a turn is held to 180, so 270 gives -180 to 180.
	EXPECT_FLOAT_EQ(b270.rotationMinimum[2], -180.0f);
	EXPECT_FLOAT_EQ(b270.rotationMaximum[2], 180.0f);
	// The column (both present) decides, not the row: an empty "BibDecal" cell gives 0.
	EXPECT_EQ(b270.shadowDecal, 0u);
	EXPECT_EQ(buildings.GetRecord(2)->shadowDecal, 4294967295u); // "-1" as unsigned

	CPlaceableTypeTable units(GetResourceDatabase(), PlaceableUnit);
	ASSERT_TRUE(units.ReadTypeTable());
	EXPECT_EQ(units.GetRecord(0)->shadowDecal, 4u);
	// This table has no rotation columns. The z axis then turns freely while x stays fixed at 0,
	// so a missing column means something different on each of the two.
	EXPECT_FLOAT_EQ(units.GetRecord(0)->rotationMinimum[2], -180.0f);
	EXPECT_FLOAT_EQ(units.GetRecord(0)->rotationMaximum[2], 180.0f);
	EXPECT_FLOAT_EQ(units.GetRecord(0)->rotationMaximum[0], 0.0f);
}

TEST_F(TypeTablesTest, PlacesOfPowerComeOnlyFromTheirColumns)
{
	// Without the columns no object is a place of power (read as 0 they all would be).
	LoadTables(Table("Objects", {"Name:string", "Editor_IsShownInMinimap:integer"},
		{R"({"id": 0, "name": "ROCK", "values": {"Name": "Rock", "Editor_IsShownInMinimap": 1}})"}));
	CPlaceableTypeTable objects(GetResourceDatabase(), PlaceableObject);
	ASSERT_TRUE(objects.ReadTypeTable());
	for (uint32_t i = 0; i < 3; ++i)
		EXPECT_EQ(objects.GetRecord(0)->defaultPlacesOfPower[i], CPlaceableType::None);
	EXPECT_FALSE(objects.GetRecord(0)->IsPlaceOfPower());
	EXPECT_EQ(objects.GetRecord(0)->shownInMinimap, 1);
	// The first "Objects" table has to go before another one of that name is loaded. The reader
	// stays alive across the change and is read again below.
	GetResourceDatabase().Clear();

	// The first row sets just one of the three columns, and sets it to 0: a single value is
	// enough, 0 counts as one, and -1 stands for none.
	LoadTables(Table("Objects",
		{"DefaultPlaceOfPower1:integer", "DefaultPlaceOfPower2:integer", "DefaultPlaceOfPower3:integer"},
		{R"({"id": 0, "name": "POWER", "values": {"DefaultPlaceOfPower1": -1, "DefaultPlaceOfPower2": 0, "DefaultPlaceOfPower3": -1}})",
			R"({"id": 1, "name": "PLAIN", "values": {"DefaultPlaceOfPower1": -1, "DefaultPlaceOfPower2": -1, "DefaultPlaceOfPower3": -1}})"}));
	// A second read replaces the first result: record 0 changes its answer and record 1 is new.
	ASSERT_TRUE(objects.ReadTypeTable());
	EXPECT_TRUE(objects.GetRecord(0)->IsPlaceOfPower());
	EXPECT_FALSE(objects.GetRecord(1)->IsPlaceOfPower());
	EXPECT_EQ(objects.GetRecord(1)->shownInMinimap, 0); // read for every row: missing gives 0
}

TEST_F(TypeTablesTest, HierarchiesEffectsAndDecals)
{
	// The ids differ on purpose: the hierarchy skips 1, the effects start at 1 and the decals at
	// 0.
	LoadTables(Table("Editor_ObjectHierarchies", {"Name:string", "Parent:integer"},
				   {R"({"id": 0, "name": "TOP", "values": {"Name": "Scenery", "Parent": -1}})",
					   R"({"id": 2, "name": "CHILD", "values": {"Name": "Rocks", "Parent": 0}})"}) +
		"," +
		Table("Effects", {"Name:string", "Filename:string", "EditorPlaceable:integer", "Editor_ScaleMax:real"},
			{R"({"id": 1, "name": "FX", "values": {"Name": "Smoke", "Filename": "smoke.eft", "EditorPlaceable": 1, "Editor_ScaleMax": 2.5}})"}) +
		"," +
		Table("Decals", {"Name:string", "Material:integer", "Alpha:real"},
			{R"({"id": 0, "name": "D", "values": {"Name": "Stain", "Material": -1, "Alpha": 0.75}})"}));
	CPlaceableTypeTable objects(GetResourceDatabase(), PlaceableObject);
	// The hierarchy is read without a prior ReadTypeTable, and this database has no "Objects"
	// table at all.
	ASSERT_TRUE(objects.ReadHierarchy());
	const auto& nodes = objects.GetHierarchy();
	// One past the highest id, as with the types: 2 gives 3, and the skipped node 1 is there but
	// not present.
	ASSERT_EQ(nodes.GetIdLimit(), 3u);
	EXPECT_EQ(nodes[0].parent, -1);
	EXPECT_EQ(Narrow(nodes[0].name), "Scenery");
	EXPECT_EQ(nodes[1].present, 0);
	// Parents are node ids, so 0 is the "Scenery" node, while -1 above marks a top node.
	EXPECT_EQ(nodes[2].parent, 0);

	CEffectTypeTable effects(GetResourceDatabase());
	ASSERT_TRUE(effects.ReadTypeTable());
	ASSERT_EQ(effects.GetCount(), 2u);
	const CEffectType& smoke = *effects.GetRecord(1);
	EXPECT_EQ(Narrow(smoke.fileName), "smoke.eft");
	EXPECT_EQ(smoke.editorPlaceable, 1);
	EXPECT_FLOAT_EQ(smoke.scaleMaximum, 2.5f);
	// No column supplies a minimum, and a present row then gets 0.
	EXPECT_FLOAT_EQ(smoke.scaleMinimum, 0.0f);
	EXPECT_EQ(effects.GetTypeRef(1).kind, uint32_t(PlaceableEffect));

	CDecalTypeTable decals(GetResourceDatabase());
	ASSERT_TRUE(decals.ReadTypeTable());
	ASSERT_EQ(decals.GetCount(), 1u);
	// The cell's -1 is kept in an unsigned field and wraps to 4294967295.
	EXPECT_EQ(decals.GetRecord(0)->material, 4294967295u);
	EXPECT_FLOAT_EQ(decals.GetRecord(0)->alpha, 0.75f);
	EXPECT_EQ(decals.GetTypeRef(0).kind, uint32_t(PlaceableDecal));
}

// Nothing is loaded here. That is a failure, unlike a loaded database that merely lacks the table,
// which reads as empty and succeeds.
TEST_F(TypeTablesTest, WithoutADatabaseEveryReaderFailsAndAllocatesNothing)
{
	CPlaceableTypeTable units(GetResourceDatabase(), PlaceableUnit);
	CEffectTypeTable effects(GetResourceDatabase());
	CDecalTypeTable decals(GetResourceDatabase());
	EXPECT_FALSE(units.ReadTypeTable());
	EXPECT_FALSE(units.ReadHierarchy());
	EXPECT_FALSE(effects.ReadTypeTable());
	EXPECT_FALSE(decals.ReadTypeTable());
	EXPECT_EQ(units.GetCount() + effects.GetCount() + decals.GetCount(), 0u);
	EXPECT_EQ(units.GetRecords().GetRowCount() + units.GetHierarchy().GetRowCount(), 0u);
}

} // namespace

namespace
{

TEST_F(TypeTablesTest, EveryReaderReadsTheSampleContent)
{
	LoadSampleContent();
	CPlaceableTypeTable units(GetResourceDatabase(), PlaceableUnit);
	CPlaceableTypeTable buildings(GetResourceDatabase(), PlaceableBuilding);
	CPlaceableTypeTable objects(GetResourceDatabase(), PlaceableObject);
	CEffectTypeTable effects(GetResourceDatabase());
	CDecalTypeTable decals(GetResourceDatabase());
	// The hierarchy is read only if the types were; the table's name in the message tells which of
	// the three failed.
	for (CPlaceableTypeTable* table : {&units, &buildings, &objects})
		ASSERT_TRUE(table->ReadTypeTable() && table->ReadHierarchy()) << table->GetTableName();
	ASSERT_TRUE(effects.ReadTypeTable());
	ASSERT_TRUE(decals.ReadTypeTable());

	ASSERT_EQ(units.GetCount(), 2u);
	EXPECT_EQ(Narrow(units.GetRecord(0)->name), "Soldier");
	EXPECT_EQ(units.GetRecord(0)->modelEvent, 0u);
	EXPECT_FLOAT_EQ(units.GetRecord(0)->rotationMaximum[2], 180.0f);
	EXPECT_FLOAT_EQ(units.GetRecord(1)->rotationMinimum[2], -45.0f);
	EXPECT_EQ(units.GetRecord(1)->modelEvent, CPlaceableType::None);
	EXPECT_EQ(units.GetHierarchy()[0].parent, -1);

	// Again highest id plus one: 41 makes the barracks at id 40 the last record.
	ASSERT_EQ(buildings.GetCount(), 41u);
	const CPlaceableType& barracks = *buildings.GetRecord(40);
	EXPECT_EQ(barracks.shadowDecal, 1u); // the bib, not the spot shadow
	EXPECT_EQ(barracks.createsImpassable, 1);
	EXPECT_EQ(barracks.maxHealth, 1000u);

	ASSERT_EQ(objects.GetCount(), 551u);
	EXPECT_TRUE(objects.GetRecord(544)->IsPlaceOfPower());
	for (uint32_t id = 545; id <= 548; ++id)
		EXPECT_FALSE(objects.GetRecord(id)->IsPlaceOfPower()) << id;
	EXPECT_EQ(objects.GetRecord(545)->walkable, 1);
	EXPECT_EQ(objects.GetRecord(546)->showsClouds, 1);
	EXPECT_EQ(objects.GetRecord(546)->initialResources, 500u);
	const CPlaceableType& wall = *objects.GetRecord(547);
	// Adding the flags checks them in one line: with each being 0 or 1, the sum is 3 only when all
	// three are set. The walkway below does the same with four.
	EXPECT_EQ(wall.altersCameraPath + wall.createsImpassable + wall.hasHealth, 3);
	const CPlaceableType& walkway = *objects.GetRecord(548);
	EXPECT_EQ(walkway.snapToGrid + walkway.terrainLinked + walkway.joinable + walkway.walkable, 4);
	EXPECT_EQ(walkway.hierarchyPosition, 1);
	ASSERT_EQ(objects.GetHierarchy().GetIdLimit(), 2u);
	EXPECT_EQ(objects.GetHierarchy()[1].parent, 0);
	EXPECT_EQ(Narrow(objects.GetHierarchy()[1].name), "Structures");

	ASSERT_EQ(effects.GetCount(), 8u); // effects 1 to 7
	// Id 0 has no row, but its record can still be dereferenced because it lies below the count.
	EXPECT_FALSE(effects.GetRecord(0)->present);
	EXPECT_EQ(Narrow(effects.GetRecord(1)->name), "Smoke");
	EXPECT_EQ(effects.GetRecord(1)->editorPlaceable, 1);
	EXPECT_FLOAT_EQ(effects.GetRecord(1)->scaleMaximum, 2.0f);
	ASSERT_EQ(decals.GetCount(), 3u);
	EXPECT_FALSE(decals.GetRecord(0)->editorPlaceable); // the spot shadow
	EXPECT_TRUE(decals.GetRecord(1)->editorPlaceable);
	EXPECT_EQ(decals.GetRecord(2)->material, 4294967295u);
}

} // namespace
