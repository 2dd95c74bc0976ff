// The document's id-indexed tables: ids below the id limit answer, absent ones with an empty record,
// the conversions and computed fields of single readers, the look-ups and the row counters, on
// small databases and on the sample content.
#include "CDocumentTables.h"
#include "CTableReader.h"
#include "TableDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Copies the text into a std::string so that EXPECT_EQ compares characters; GetNarrow alone gives
// a character pointer, which EXPECT_EQ would compare by address.
std::string Narrow(const L_String& text)
{
	return text.GetNarrow();
}

using DocumentTablesTest = TableDatabaseTest;

// Shows the difference between the id limit and the number of rows: the limit is the highest row
// id plus one, and each gap below it still answers with a blank record whose present is 0.
TEST_F(DocumentTablesTest, ArraysAreIndexedByRowIdWithAbsentIdsEmpty)
{
	// The table texts are joined by commas because they become the elements of one list. Clans has
	// rows 0, 2 and 5, TeamColors 0, 1, 2 and 4, so both have gaps below their highest id.
	LoadTables(Table("Clans", {"Name:string"},
				   {R"({"id": 0, "name": "CLAN_A", "values": {"Name": "A"}})",
					   R"({"id": 2, "name": "CLAN_C", "values": {"Name": "C"}})",
					   R"({"id": 5, "name": "CLAN_F", "values": {"Name": "F"}})"}) +
		"," +
		Table("TeamColors", {"Red:integer", "Green:integer", "Blue:integer"},
			{R"({"id": 0, "name": "T0", "values": {"Red": 1, "Green": 2, "Blue": 3}})",
				R"({"id": 1, "name": "T1", "values": {"Red": 4, "Green": 5, "Blue": 6}})",
				R"({"id": 2, "name": "T2", "values": {"Red": 7, "Green": 8, "Blue": 9}})",
				R"({"id": 4, "name": "T4", "values": {"Red": 255, "Green": -1, "Blue": 0}})"}));
	CDocumentTables tables(GetResourceDatabase());
	ASSERT_TRUE(tables.ReadClanTable());
	const auto& clans = tables.GetClans();
	// Three rows, but the highest id is 5, so the limit is 5 + 1 = 6. The ASSERT ends the test
	// here if the limit is wrong, before the records are looked at.
	ASSERT_EQ(clans.GetIdLimit(), 6u);
	for (uint32_t id : {0u, 2u, 5u})
		EXPECT_EQ(clans[id].present, 1) << id;
	EXPECT_EQ(Narrow(clans[2].rowName), "CLAN_C");
	EXPECT_EQ(Narrow(clans[5].text), "F");
	for (uint32_t id : {1u, 3u, 4u})
	{
		EXPECT_EQ(clans[id].present, 0) << id;
		EXPECT_TRUE(clans[id].rowName.IsEmpty() && clans[id].text.IsEmpty()) << id;
	}

	// Team colours without row 3: the record is there, absent and black.
	ASSERT_TRUE(tables.ReadTeamColorTable());
	const auto& colors = tables.GetTeamColors();
	ASSERT_EQ(colors.GetIdLimit(), 5u);
	EXPECT_EQ(colors[3].present, 0);
	EXPECT_EQ(colors[3].red + colors[3].green + colors[3].blue, 0);
	EXPECT_EQ(colors[4].present, 1);
	EXPECT_EQ(colors[4].red, 255);
	// Colour parts are signed and kept as the table gives them: -1 is neither clamped to 0 nor
	// wrapped to 255.
	EXPECT_EQ(colors[4].green, -1);
}

// Covers the fields that are more than a copy of one column: the resource count of a model event,
// the region flag of a pathing category, and the animation state of a model class, which is looked
// up in a second table.
TEST_F(DocumentTablesTest, SingleReadersComputeAndConvertTheirFields)
{
	// Columns are left out on purpose. ModelEvents has only four of the ten resource columns and
	// two of the weights, SkyBoxes two of the six faces, and pathing row 1 gives no water depth or
	// region size.
	LoadTables(
		Table("ModelEvents",
			{"AssociatedModelResource1:integer", "AssociatedModelResource2:integer", "AssociatedModelResource3:integer",
				"AssociatedModelResource4:integer", "AssociatedModelResource1Weight:integer",
				"AssociatedModelResource2Weight:integer"},
			{R"({"id": 0, "name": "ME", "values": {"AssociatedModelResource1": 7, "AssociatedModelResource2": 8,
				"AssociatedModelResource3": 9, "AssociatedModelResource4": -1, "AssociatedModelResource1Weight": 1,
				"AssociatedModelResource2Weight": 3}})"}) +
		"," +
		Table("SkyBoxes", {"Name:string", "FrontTexture:integer", "BottomTexture:integer"},
			{R"({"id": 2, "name": "SKY", "values": {"Name": "Sky", "FrontTexture": 877, "BottomTexture": 883}})"}) +
		"," +
		Table("PathingCategories", {"Name:string", "MaxWaterDepth:real", "HasRegions:string", "MaxRegionSize:integer"},
			{R"({"id": 0, "name": "P0", "values": {"Name": "Ground", "MaxWaterDepth": 0.5, "HasRegions": "2", "MaxRegionSize": 64}})",
				R"({"id": 1, "name": "P1", "values": {"Name": "Water", "HasRegions": ""}})"}) +
		"," + Table("States", {"Name:string"}, {R"({"id": 3, "name": "Idle"})", R"({"id": 4, "name": "Walk"})"}) + "," +
		Table("ModelClasses", {"Name:string", "DefaultAnimState:string", "AnimationStateTable:string"},
			{R"({"id": 0, "name": "FOUND", "values": {"DefaultAnimState": "Walk", "AnimationStateTable": "States"}})",
				R"({"id": 1, "name": "NO_TABLE", "values": {"DefaultAnimState": "Idle", "AnimationStateTable": "Missing"}})",
				R"({"id": 2, "name": "NO_ROW", "values": {"DefaultAnimState": "Run", "AnimationStateTable": "States"}})"}));
	CDocumentTables tables(GetResourceDatabase());

	// Resources 1 to 3 set, the rest -1 or not in the table at all (read as 0): the count
	// counts every id that is not -1, as the game does.
	ASSERT_TRUE(tables.ReadModelEventTable());
	const ModelEventRecord& event = tables.GetModelEvents()[0];
	EXPECT_EQ(event.resources[0], 7);
	EXPECT_EQ(event.resources[3], -1);
	EXPECT_EQ(event.weights[0], 1);
	EXPECT_EQ(event.weights[1], 3);
	// Of the ten resources only number 4 is -1. Numbers 1 to 3 count with their ids, and 5 to 10,
	// whose columns are absent, read as 0 and count as well, which makes 9.
	EXPECT_EQ(event.resourceCount, 3 + 6);

	// A table without "TopTexture" gives top texture 0; rows 0 and 1 are absent.
	ASSERT_TRUE(tables.ReadSkyBoxTable());
	const auto& boxes = tables.GetSkyBoxes();
	ASSERT_EQ(boxes.GetIdLimit(), 3u);
	EXPECT_EQ(boxes[0].present + boxes[1].present, 0);
	EXPECT_EQ(boxes[2].textures[SkyBoxRecord::Front], 877u);
	EXPECT_EQ(boxes[2].textures[SkyBoxRecord::Top], 0u);
	EXPECT_EQ(boxes[2].textures[SkyBoxRecord::Bottom], 883u);

	ASSERT_TRUE(tables.ReadPathingCategoryTable());
	const auto& pathing = tables.GetPathingCategories();
	ASSERT_EQ(pathing.size(), 2u);
	// The column is text, yet the field is a yes or no: "2" gives true and the empty text of row 1
	// gives false.
	EXPECT_TRUE(pathing[0].HasRegions);
	EXPECT_FALSE(pathing[1].HasRegions);
	EXPECT_EQ(pathing[1].RowId, 1);
	EXPECT_FLOAT_EQ(pathing[0].MaxWaterDepth, 0.5f);
	EXPECT_EQ(pathing[0].MaxRegionSize, 64);

	ASSERT_TRUE(tables.ReadModelClassTable());
	const auto& classes = tables.GetModelClasses();
	ASSERT_EQ(classes.GetIdLimit(), 3u);
	// The state is the id of the row named by DefaultAnimState in the table named by
	// AnimationStateTable: "Walk" is row 4 of "States". A missing table (class 1) and a missing
	// row (class 2) both leave -1, and neither makes the reader fail. 0 could not stand for
	// "none", as it is a valid row id.
	EXPECT_EQ(classes[0].defaultAnimationState, 4);
	EXPECT_EQ(classes[1].defaultAnimationState, -1);
	EXPECT_EQ(classes[2].defaultAnimationState, -1);
	EXPECT_EQ(tables.FindRowInTable(L_String("States"), L_String("Idle")), 3);
}

// The counterpart to the narrow table above: with all ten resource columns present, nothing is
// filled in as 0, so the count is just the ids that are not -1.
TEST_F(DocumentTablesTest, ModelEventsOfTheFullWidthCountTheirResources)
{
	std::vector<std::string> columns;
	std::string values;
	for (int i = 1; i <= 10; ++i)
	{
		columns.push_back("AssociatedModelResource" + std::to_string(i) + ":integer");
		// Builds the ten name and value pairs, with a comma before each but the first. Resources 1
		// to 3 get their own number as id, and 4 to 10 get -1. The std::string in the middle is
		// needed because two character pointers cannot be added.
		values += (i > 1 ? ", " : "") + std::string("\"AssociatedModelResource") + std::to_string(i) + "\": " +
			(i <= 3 ? std::to_string(i) : "-1");
	}
	LoadTables(Table("ModelEvents", columns, {"{\"id\": 1, \"name\": \"ME\", \"values\": {" + values + "}}"}));
	CDocumentTables tables(GetResourceDatabase());
	ASSERT_TRUE(tables.ReadModelEventTable());
	ASSERT_EQ(tables.GetModelEvents().GetIdLimit(), 2u);
	EXPECT_EQ(tables.GetModelEvents()[1].resourceCount, 3);
	EXPECT_EQ(tables.GetModelEvents()[0].present, 0);
}

// The look-up is case-sensitive: "Grass" and "grass" are two rows with their own ids, and "GRASS"
// matches neither.
TEST_F(DocumentTablesTest, TexturesAreFoundByExactRowName)
{
	// Ids 0 to 3 and 5 have no row, so their records carry an empty row name. The look-up of the
	// empty name below must not return one of them.
	LoadTables(Table("Textures", {"Filename:string"},
		{R"({"id": 4, "name": "Grass", "values": {"Filename": "grass.dds"}})",
			R"({"id": 6, "name": "grass", "values": {"Filename": "grass2.dds"}})"}));
	CDocumentTables tables(GetResourceDatabase());
	EXPECT_EQ(tables.FindTexture(L_String("Grass")), -1); // nothing read yet
	ASSERT_TRUE(tables.ReadTextureTable());
	EXPECT_EQ(tables.FindTexture(L_String("Grass")), 4);
	EXPECT_EQ(tables.FindTexture(L_String("grass")), 6);
	EXPECT_EQ(tables.FindTexture(L_String("GRASS")), -1);
	EXPECT_EQ(tables.FindTexture(L_String("")), -1); // absent records are no textures
}

TEST_F(DocumentTablesTest, TablesWithoutRowsCountZeroAndAllocateNothing)
{
	LoadTables(Table("Effects", {"Filename:string"}, {}) + "," + Table("UVAs", {"Filename:string"}, {}) + "," +
		Table("Materials", {"Filename:string"}, {R"({"id": 13, "name": "M"})"}) + "," +
		Table("PathingCategories", {"Name:string"}, {R"({"id": 0, "name": "ONLY", "values": {"Name": "Ground"}})"}));
	CDocumentTables tables(GetResourceDatabase());
	EXPECT_EQ(tables.CountEffectRows(), 0u);
	EXPECT_EQ(tables.CountUVAnimationRows(), 0u);
	EXPECT_EQ(tables.CountTextureAnimationRows(), 0u); // no such table
	// The counters answer the id limit, not the number of rows: the single material has id 13, so
	// the count is 14. They need no table to have been read before.
	EXPECT_EQ(tables.CountMaterialRows(), 14u);
	ASSERT_TRUE(tables.ReadUVAnimationTable());
	EXPECT_TRUE(tables.GetUVAnimations().IsEmpty());
	EXPECT_EQ(tables.GetUVAnimations().GetRowCount(), 0u);
	// One pathing category: the world then gets a single layer description.
	ASSERT_TRUE(tables.ReadPathingCategoryTable());
	ASSERT_EQ(tables.GetPathingCategories().size(), 1u);
	EXPECT_EQ(tables.GetPathingCategories()[0].RowId, 0);
}

// An id may index an array only if the look-up succeeded and the id lies from 0 to limit - 1. With
// limit 6, id 5 passes and 6 does not; id 2 is refused when the look-up failed, and a limit of 0
// refuses even id 0.
TEST_F(DocumentTablesTest, RowIdsOutsideTheArrayAreNeverUsed)
{
	struct Case
	{
		bool found;
		int32_t id;
		uint32_t limit;
		bool usable;
	};
	for (const Case& c : {Case{true, 0, 1, true}, Case{true, 5, 6, true}, Case{true, 6, 6, false}, Case{true, 7, 6, false},
			 Case{false, -1, 6, false}, Case{true, -1, 6, false}, Case{false, 2, 6, false}, Case{true, 0, 0, false}})
		EXPECT_EQ(CTableReader::IsUsableRowId(c.found, c.id, c.limit), c.usable) << c.id << " of " << c.limit;
}

// No tables are loaded here, so the database stays unloaded. That is an error for the readers in
// the loop, unlike a loaded database that merely lacks a table.
TEST_F(DocumentTablesTest, WithoutADatabaseReadersFailAndAllocateNothing)
{
	CDocumentTables tables(GetResourceDatabase());
	using Reader = bool (CDocumentTables::*)();
	for (Reader reader :
		{&CDocumentTables::ReadModelFileTable, &CDocumentTables::ReadUVAnimationTable,
			&CDocumentTables::ReadTextureAnimationTable, &CDocumentTables::ReadTextureTable,
			&CDocumentTables::ReadGameResourceTable, &CDocumentTables::ReadGameModeTable, &CDocumentTables::ReadClanTable,
			&CDocumentTables::ReadGrassUVTable, &CDocumentTables::ReadJointFlagTable, &CDocumentTables::ReadTeamColorTable,
			&CDocumentTables::ReadModelEventTable, &CDocumentTables::ReadModelClassTable,
			&CDocumentTables::ReadDecalTypeTable, &CDocumentTables::ReadSkyBoxTable, &CDocumentTables::ReadSkyDomeTable})
		EXPECT_FALSE((tables.*reader)());
	// The exception among the readers: it returns true and leaves the list empty, so its result
	// does not tell whether a database is loaded. ReadAll still fails.
	EXPECT_TRUE(tables.ReadPathingCategoryTable());
	EXPECT_TRUE(tables.GetPathingCategories().empty());
	EXPECT_FALSE(tables.ReadAll());
	// Counters and look-ups have no separate failure result: without a database they give the same
	// 0 and -1 as for an absent table or row.
	EXPECT_EQ(tables.CountMaterialRows(), 0u);
	EXPECT_EQ(tables.FindRowInTable(L_String("Clans"), L_String("CLAN_NORTH")), -1);
	int added = 0;
	tables.FillTerrainSetList([&added](const L_String&, uint32_t)
		{ ++added; });
	EXPECT_EQ(added, 0);
	EXPECT_TRUE(tables.GetTerrainSetNames().empty());
}

TEST_F(DocumentTablesTest, EveryReaderReadsTheSampleContent)
{
	LoadSampleContent();
	CDocumentTables tables(GetResourceDatabase());
	ASSERT_TRUE(tables.ReadAll());

	EXPECT_EQ(tables.GetModelFiles().GetIdLimit(), 2012u);
	EXPECT_EQ(Narrow(tables.GetModelFiles()[2004].text), "Deck.mdl");
	// An id well below the limit of 2012 can still have no row, so callers have to check present
	// and not just the limit.
	EXPECT_EQ(tables.GetModelFiles()[1999].present, 0);
	EXPECT_EQ(Narrow(tables.GetClans()[1].text), "Southern Clan");
	EXPECT_EQ(Narrow(tables.GetGameResources()[1].text), "Ore");
	EXPECT_EQ(Narrow(tables.GetGameModes()[1].text), "Control");
	ASSERT_EQ(tables.GetTeamColors().GetIdLimit(), 4u);
	EXPECT_EQ(tables.GetTeamColors()[3].red, 220);
	EXPECT_EQ(tables.GetJointFlags()[1].connectorGroup, 1u);
	EXPECT_EQ(Narrow(tables.GetJointFlags()[1].flag), "2");
	EXPECT_EQ(tables.GetGrassUVAs()[889].uva, 889u);
	EXPECT_EQ(tables.GetModelEvents()[0].resourceCount, 2);
	EXPECT_EQ(tables.GetModelEvents()[0].weights[0], 3);
	EXPECT_EQ(tables.GetModelClasses()[0].defaultAnimationState, 0);
	ASSERT_EQ(tables.GetPathingCategories().size(), 2u);
	EXPECT_EQ(Narrow(tables.GetPathingCategories()[1].Name), "Amphibious");
	EXPECT_FLOAT_EQ(tables.GetPathingCategories()[0].MaxSlope, 45.0f);
	const DecalTypeRecord& scorch = tables.GetDecalTypes()[1];
	EXPECT_TRUE(scorch.editorPlaceable);
	EXPECT_FLOAT_EQ(scorch.alphaVariation, 0.2f);
	EXPECT_EQ(scorch.rotatedRandomly, 1);
	EXPECT_EQ(tables.GetSkyBoxes()[0].textures[SkyBoxRecord::Top], 882u);
	EXPECT_EQ(tables.GetSkyDomes()[0].cloudTexture, 1579u);
	EXPECT_EQ(tables.FindTexture(L_String("TEXTURE_SKYBOX_TILED02")), 876);
	// The grass's two UV animations, the lakes' two texture animations, effects 1 to 7.
	ASSERT_EQ(tables.GetUVAnimations().GetIdLimit(), 890u);
	// Each present is 0 or 1, so a sum of 2 means that both rows exist.
	EXPECT_EQ(tables.GetUVAnimations()[119].present + tables.GetUVAnimations()[889].present, 2);
	EXPECT_EQ(tables.GetUVAnimations()[120].present, 0);
	EXPECT_EQ(Narrow(tables.GetUVAnimations()[889].rowName), "UVA_GRASS_DEFAULT");
	ASSERT_EQ(tables.GetTextureAnimations().GetIdLimit(), 3u);
	EXPECT_EQ(tables.GetTextureAnimations()[0].present, 0);
	EXPECT_EQ(Narrow(tables.GetTextureAnimations()[2].rowName), "TEXANIM_LAKE_SHIMMER");
	// Seven effects with ids 1 to 7 count as 8, because the unused id 0 lies below the limit too.
	EXPECT_EQ(tables.CountEffectRows(), 8u);
	EXPECT_EQ(tables.CountTextureRows(), uint32_t(tables.GetTextures().GetIdLimit()));
	EXPECT_GT(tables.CountSoundEventRows(), 0u);

	std::vector<std::pair<std::string, uint32_t>> added;
	// The callback gets the display name and row id of each set in id order, while the names kept
	// by the tables are the file names, such as "Rocky.ter" for "Rocky".
	tables.FillTerrainSetList([&added](const L_String& name, uint32_t id)
		{ added.emplace_back(name.GetNarrow(), id); });
	EXPECT_EQ(added, (std::vector<std::pair<std::string, uint32_t>>{{"Grassland", 0}, {"Rocky", 1}}));
	ASSERT_EQ(tables.GetTerrainSetNames().size(), 2u);
	EXPECT_EQ(Narrow(tables.GetTerrainSetNames()[1]), "Rocky.ter");
	// The callback may be null. The kept names are replaced and not appended to: after a second
	// fill there are still 2, not 4.
	tables.FillTerrainSetList(nullptr);
	EXPECT_EQ(tables.GetTerrainSetNames().size(), 2u);

	tables.FreeAll();
	EXPECT_TRUE(tables.GetModelFiles().IsEmpty());
}

} // namespace
