// The sample levels: each loads through the world's own loader by its bare name from the tree's
// level folders and holds what its description says; a description naming a row the tables do
// not hold is refused.
#include "RasterizerFixture.h"

#include "BuiltContent.h"
#include "CEffectItem.h"
#include "CMapObject.h"
#include "CMapObjectTypeList.h"
#include "CPlaceableCatalog.h"
#include "CWedDoc.h"
#include "DocumentEngine.h"
#include "ContentLevels.h"
#include "ContentTree.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_LakeManager.h"
#include "L_Path.h"
#include "L_SortedStringTable.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "L_TerrainVertex.h"
#include "World.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// What a level places, per kind, as "type/player" texts (a sound's "typexnodes") in file order.
std::vector<std::string> Described(const ContentLevel& level, const std::string& kind, bool withPlayer)
{
	// The texts carry the player after a slash when withPlayer is set: type 2 of player 1 reads
	// "2/1", and a marker of type 2 just "2". A sound has one node more than its path lists, so
	// type 3 with a path of two reads "3x3".
	std::vector<std::string> out;
	for (const ContentPlacement& p : level.placements)
		if (p.kind == kind)
			out.push_back(std::to_string(p.type) + (withPlayer ? "/" + std::to_string(p.player) : "") +
				(kind == "sound" ? "x" + std::to_string(1 + p.path.size()) : ""));
	return out;
}

// Puts the file's first four bytes together low byte first, whatever the byte order of the
// machine: 7D 00 00 00 gives 125. The bytes start at zero, so a file that cannot be opened yields
// version 0 and fails the caller's comparison instead of giving a random number.
uint32_t FileVersion(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary);
	uint8_t bytes[4] = {};
	in.read(reinterpret_cast<char*>(bytes), 4);
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
}

// The content tree is built once for the suite and shared by its tests, so a test that wants a
// different level changes a copy. Each test opens the tree anew, hands its terrain sets to the
// terrain manager and makes the tree's root the current folder, which is what lets World::Load
// find a level by bare name.
class ContentLevelsTest : public RasterizerTest
{
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(s_content.Build("content-levels")); }
	static void TearDownTestSuite() { s_content.Remove(); }

	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		std::string error;
		ASSERT_TRUE(m_tree.Open(s_content.root, error)) << error;
		// Just the last slot is filled; the others stay null, so the terrain sets can come from
		// nowhere but the built tree.
		L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
		archives[L_TerrainManager::ArchiveCount - 1] = m_tree.GetArchive("TerrainSets");
		ASSERT_TRUE(L_TerrainManager::Init(archives));
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
		// A bare level name is looked for below the program's start folder: the tree's root.
		m_previousFolder = std::filesystem::current_path();
		// The folder is changed before SaveStartDirectory, and TearDown keeps the same order: the
		// saved start folder has to be the one just entered. The current folder belongs to the
		// whole process, so leaving it changed would reach into other tests.
		std::filesystem::current_path(s_content.root);
		SaveStartDirectory();
	}

	void TearDown() override
	{
		// The process leaves the tree's root here, before TearDownTestSuite removes that folder
		// from the disk.
		std::filesystem::current_path(m_previousFolder);
		SaveStartDirectory();
		L_LakeManager::Kill();
		L_TerrainManager::Kill();
		// Closed after the terrain manager is killed, since SetUp gave that manager one of this
		// tree's archives.
		m_tree.Close();
		RasterizerTest::TearDown();
	}

	static BuiltContent s_content;
	ContentTree m_tree;
	std::filesystem::path m_previousFolder;
};

BuiltContent ContentLevelsTest::s_content;

// Checks the version in the file's header first, then loads the level and compares the world with
// the description section by section. Placements are compared as ordered lists, so a missing,
// extra or swapped one fails as much as a wrong type.
TEST_F(ContentLevelsTest, LevelsLoadByNameAndHoldWhatTheirDescriptionsSay)
{
	ASSERT_EQ(s_content.description.levels.size(), 2u);
	std::vector<uint32_t> versions;
	for (const ContentLevel& level : s_content.description.levels)
	{
		SCOPED_TRACE(level.file);
		std::string system = level.file;
		// Descriptions separate folders with backslashes, which a POSIX path would take as part of
		// the file name: "Levels\Sample.wor" becomes "Levels/Sample.wor". The description's own
		// text stays unchanged for the bare name below.
		std::replace(system.begin(), system.end(), '\\', '/');
		versions.push_back(FileVersion(std::filesystem::path(s_content.root) / system));
		EXPECT_EQ(versions.back(), level.version);

		// By its bare name, as a user opens it: the multiplayer one is found by the second try.
		const std::string bare = level.file.substr(level.file.rfind('\\') + 1);
		// Declared inside the loop, so one level's world is destroyed before the next is loaded;
		// the terrain is shared by the whole program.
		World world;
		ASSERT_TRUE(world.Load(L_String(bare.c_str()))) << world.GetFileError();
		EXPECT_STREQ(world.MapName.GetNarrow(), level.name.c_str());
		const L_Terrain* terrain = world.GetTerrain();
		ASSERT_NE(terrain, nullptr);
		// The description's size counts cells along a side, while the terrain counts vertices, one
		// more: 32 cells need 33 vertices.
		EXPECT_EQ(terrain->GetWidth(), level.size + 1);
		// A level that asks for baked shadows opens with some vertices shaded and others lit;
		// another has none.
		uint32_t shaded = 0;
		const uint32_t vertices = terrain->GetWidth() * terrain->GetHeightInVertices();
		for (uint32_t v = 0; v < vertices; ++v)
			shaded += (terrain->GetVertex(v)->shade & TerrainShadowMask) != 0 ? 1 : 0;
		// A negative smoothing stands for a level without baked shadows; zero still asks for them.
		if (level.shadowSmoothing >= 0)
		{
			EXPECT_GT(shaded, 0u);
			EXPECT_LT(shaded, vertices);
		}
		else
			EXPECT_EQ(shaded, 0u);
		EXPECT_EQ(std::string(terrain->GetTextureSetName().GetNarrow()), level.terrainSet == 0 ? "Grassland" : "Rocky");
		EXPECT_EQ(world.PrecipitationType, level.precipitation);
		EXPECT_EQ(world.WindType, level.wind);
		// An untinted sky, as a new world has: any other colour darkens the sky box's faces.
		EXPECT_EQ(world.SkyColor.value, 0xFFFFFFFFu);
		// A negative sky means the description sets none. That is how a level of a version without
		// a sky section has to be described, so there is nothing to compare then.
		if (level.sky >= 0)
		{
			EXPECT_EQ(world.SkyIndex, level.sky);
		}
		// Grass follows the same rule. The sign is tested before the cast, because -1 would turn
		// into 4294967295 as unsigned.
		if (level.grass >= 0)
		{
			EXPECT_EQ(world.GrassUvAnimation, uint32_t(level.grass));
		}

		std::vector<std::string> markers, units, buildings, objects, decals, sounds;
		for (uint32_t i = 0; i < world.Markers.GetCount(); ++i)
			markers.push_back(std::to_string(world.Markers[i].MarkerType));
		for (uint32_t i = 0; i < world.PlacedObjects.GetCount(); ++i)
		{
			const PlacedObjectRecord& o = world.PlacedObjects[i];
			// Indexed by the record's Kind: 0 is a unit, 1 a building, 2 an object. The order of
			// the three must match those numbers, and the assertion below keeps an unknown kind
			// from reading past the array.
			std::vector<std::string>* lists[3] = {&units, &buildings, &objects};
			ASSERT_LT(o.Kind, 3u);
			lists[o.Kind]->push_back(std::to_string(o.TypeIndex) + "/" + std::to_string(o.PlayerId));
		}
		for (uint32_t i = 0; i < world.PlacedDecals.GetCount(); ++i)
			decals.push_back(std::to_string(world.PlacedDecals[i].TypeIndex));
		for (uint32_t i = 0; i < world.Sounds.GetCount(); ++i)
			sounds.push_back(std::to_string(world.Sounds[i].SoundIndex) + "x" + std::to_string(world.Sounds[i].NodeCount));
		EXPECT_EQ(markers, Described(level, "marker", false));
		EXPECT_EQ(units, Described(level, "unit", true));
		EXPECT_EQ(buildings, Described(level, "building", true));
		EXPECT_EQ(objects, Described(level, "object", true));
		EXPECT_EQ(decals, Described(level, "decal", false));
		EXPECT_EQ(sounds, Described(level, "sound", false));
		// Each pond holds its lake as the editor's water fill leaves one: members under the
		// level, connected to the middle, shore above it beside them; translucency as New's.
		for (const ContentPond& pond : level.ponds)
		{
			// The lake is looked up by its id and not by its place in the list, so the order in
			// which the lakes are stored does not matter. If no lake has the id the pointer stays
			// null and the assertion ends the test.
			const LakeRecord* lake = nullptr;
			for (uint32_t i = 0; i < world.Lakes.GetCount(); ++i)
				if (world.Lakes[i].LakeId == pond.lake)
					lake = &world.Lakes[i];
			ASSERT_NE(lake, nullptr);
			EXPECT_EQ(lake->SurfaceTextureAnimation, pond.animation);
			EXPECT_EQ(lake->BumpMapAnimation, pond.bump);
			// A vertex's water word has the lake's id from bit 16 up, the translucency in bits 8
			// to 15, and flags. For lake 4 that is 0x40000 | 0x7F00, with the under-water flag
			// added. The pond's middle must carry exactly this word.
			EXPECT_EQ(terrain->GetVertexWaterWord(pond.x, pond.y), pond.lake << 16 | 127u << 8 | TerrainWaterUnder);
			uint32_t members = 0;
			// Both loops include level.size itself, as they walk vertices and not cells. The water
			// word is asked for by column first, then row.
			for (uint32_t r = 0; r <= level.size; ++r)
				for (uint32_t c = 0; c <= level.size; ++c)
				{
					const uint32_t word = terrain->GetVertexWaterWord(c, r);
					// Tested before the lake filter, so vertices outside this pond must have the
					// same translucency of 127 too.
					EXPECT_EQ(word & 0xFF00u, 127u << 8);
					if (word >> 16 != pond.lake)
						continue;
					// Vertices are numbered row by row across the terrain's width, which is size +
					// 1 and not size. The stored height is relative to the terrain's origin, so
					// the origin's z is added before it is compared with the lake's level.
					const float height = terrain->GetVertexHeight(r * terrain->GetWidth() + c) + terrain->GetOrigin().z;
					if ((word & TerrainWaterUnder) != 0)
					{
						++members;
						EXPECT_LE(height, lake->WaterLevel) << c << "," << r;
					}
					else
						EXPECT_GT(height, lake->WaterLevel) << c << "," << r;
				}
			// At least five members are wanted, so a pond whose water covers just its middle
			// vertex, or that and three others, does not pass.
			EXPECT_GT(members, 4u);
		}
		// The sections the description leaves to the writer's sample are there too.
		EXPECT_GT(world.Lakes.GetCount(), 0u);
		EXPECT_GT(world.CameraWaypoints.GetCount(), 0u);
		EXPECT_GT(world.PointLights.GetCount(), 0u);
		EXPECT_GT(world.PlayerRecords.GetCount(), 0u);
	}
	// The loop holds each file against its own description, which would still pass if both levels
	// were described with one version. This line pins the two versions, and their order, so that a
	// newer and an older layout both stay covered.
	EXPECT_EQ(versions, (std::vector<uint32_t>{125, 110}));
}

// Spoils one copy of the sample per case and expects LevelWorldDescription to refuse it with
// exactly the given message, so a refusal for some other reason fails the case.
TEST_F(ContentLevelsTest, ALevelNamingARowTheTablesLackIsRefused)
{
	const ContentLevel& sample = s_content.description.levels.front();
	// Each case has a name for the trace, a captureless lambda that fits a plain function pointer,
	// and the message. Some cases clear more than they test: at version 118 the sky is unset too,
	// since that version could not store it either, and the sky case drops the placements so that
	// none of them is refused instead. The size 4000000000 fits in 32 bits although its square
	// does not. "RUIN" clashes with the sample's "Ruin", so names are compared without regard to
	// case.
	const struct
	{
		const char* name;
		void (*spoil)(ContentLevel&);
		const char* message;
	} cases[] = {{"terrain set", [](ContentLevel& l)
					 { l.terrainSet = 7; },
					 "\"TerrainSets\" has no row 7"},
		{"unit type", [](ContentLevel& l)
			{ l.placements.push_back({"unit", 99, 1.0f, 1.0f, 0, {}, {}, {}}); },
			"\"Units\" has no row 99"},
		{"grass", [](ContentLevel& l)
			{ l.grass = 12; },
			"\"GrassUVAs\" has no row 12"},
		{"pond animation", [](ContentLevel& l)
			{ l.ponds.front().animation = 40; },
			"\"TextureAnimations\" has no row 40"},
		{"nameless pond", [](ContentLevel& l)
			{ l.ponds.back().name.clear(); },
			"the pond of lake 4 leaves it without a name"},
		{"kind", [](ContentLevel& l)
			{ l.placements.push_back({"tree", 0, 1.0f, 1.0f, 0, {}, {}, {}}); },
			"no placement kind \"tree\""},
		{"decal before its section", [](ContentLevel& l)
			{ l.version = 118; l.sky = -1; },
			"version 118 stores no placed decals"},
		{"sky before its section", [](ContentLevel& l)
			{ l.version = 124; l.placements.clear(); },
			"version 124 stores no sky"},
		{"version", [](ContentLevel& l)
			{ l.version = 126; },
			"no world file version 126"},
		{"size", [](ContentLevel& l)
			{ l.size = 4000000000u; },
			"the size must be 1 to 1024"},
		{"painted off the map", [](ContentLevel& l)
			{ l.painted.push_back({0, "passability", {30, 30, 32, 31}}); },
			"painted cells lie outside the map or name no layer"},
		{"painted layer", [](ContentLevel& l)
			{ l.painted.push_back({2, "passability", {1, 1, 1, 1}}); },
			"painted cells lie outside the map or name no layer"},
		{"roadblock off the map", [](ContentLevel& l)
			{ l.roadblocks.push_back({5, {0, 31, 0, 32}}); },
			"roadblock group 5 lies outside the map"},
		{"a name twice, in another case", [](ContentLevel& l)
			{ l.placements.push_back({"object", 544, 1.0f, 1.0f, 0, {}, "RUIN", {}}); },
			"two names \"RUIN\""},
		{"a member no object has", [](ContentLevel& l)
			{ l.placements.push_back({"object", 544, 1.0f, 1.0f, 0, {}, "Lone", {{"Nowhere", 0}}}); },
			"the group of \"Lone\" names no other object \"Nowhere\""},
		{"a building leading a group", [](ContentLevel& l)
			{ l.placements.push_back({"building", 40, 1.0f, 1.0f, 0, {}, "Keep", {{"Ruin tower", 0}}}); },
			"only a named object leads a joined group"}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		// A fresh copy for each case keeps one spoiling from leaking into the next, and leaves the
		// suite's shared description as it was built.
		ContentLevel level = sample;
		c.spoil(level);
		WorldWriters::WorldDescription world;
		std::string error;
		EXPECT_FALSE(LevelWorldDescription(level, s_content.description.database, world, error));
		EXPECT_EQ(error, c.message);
	}
	// The unspoiled sample must pass with the same database; otherwise the refusals above could
	// come from the sample itself and prove nothing.
	WorldWriters::WorldDescription world;
	std::string error;
	EXPECT_TRUE(LevelWorldDescription(sample, s_content.description.database, world, error)) << error;
}

// Records name their strings by index into the sorted table, so a level name that sorts first
// moves every index: what the level keeps and what it places must still name their own.
TEST_F(ContentLevelsTest, RecordsKeepTheirNamesWhenTheLevelsNamesSortBeforeThem)
{
	ContentLevel level = s_content.description.levels.front();
	// "Aardvark" sorts ahead of the other names, so a string that stood at index 5 without it
	// stands at 6. An index taken before the table was sorted with this name would now give a
	// neighbour's text.
	level.placements.push_back({"marker", 1, 2.0f, 2.0f, 0, {}, "Aardvark", {}});
	WorldWriters::WorldDescription world;
	std::string error;
	// Kept outside the lambda, next to the table, so that the array passed to Build is still there
	// when nameOf reads the table.
	std::vector<L_String> strings;
	L_SortedStringTable table;
	// Runs the level through LevelWorldDescription and sorts the resulting strings into a table,
	// against which the records' indexes are then read. The world is reset first because the
	// lambda is called twice, and records of the first run must not mix with those of the second.
	const auto describe = [&]()
	{
		world = WorldWriters::WorldDescription();
		ASSERT_TRUE(LevelWorldDescription(level, s_content.description.database, world, error)) << error;
		strings.clear();
		for (const std::string& text : world.strings)
			strings.emplace_back(text.c_str());
		table.Build(strings.data(), uint32_t(strings.size()));
	};
	const auto nameOf = [&](int32_t index)
	{
		// An index that finds no text gives an empty name, so a bad index shows up as a failed
		// comparison and not as a null dereference.
		const L_String* text = table.GetAt(uint32_t(index));
		return text != nullptr ? std::string(text->GetNarrow()) : std::string();
	};
	// The level's own camera path and points, named from the level's table.
	describe();
	// The counts are asserted before the elements are indexed. The path's last node and the second
	// point are the ones read below, since an error in an offset is more likely to show there than
	// at the first.
	ASSERT_EQ(world.cameraPaths.size(), 1u);
	ASSERT_EQ(world.waypoints.size(), 2u);
	EXPECT_EQ(nameOf(world.cameraPaths[0].nameIndex), level.cameraPaths[0].name);
	EXPECT_EQ(nameOf(world.cameraPaths[0].nodes[3].NameIndex), level.cameraPaths[0].nodes[3].name);
	EXPECT_EQ(nameOf(world.waypoints[1].NameIndex), level.cameraPoints[1].name);
	// Without them, the sample's.
	level.hasCameraPaths = level.hasCameraPoints = false;
	// The lists are emptied along with the flags, so no name of the level's own path or points can
	// reach the new string table.
	level.cameraPaths.clear();
	level.cameraPoints.clear();
	describe();
	ASSERT_EQ(world.cameraPaths.size(), 1u);
	// One waypoint where the level had two: the count alone already tells the writer's sample from
	// the level's own points.
	ASSERT_EQ(world.waypoints.size(), 1u);
	EXPECT_EQ(nameOf(world.cameraPaths[0].nameIndex), "Beta");
	EXPECT_EQ(nameOf(world.waypoints[0].NameIndex), "Beta");
	// The lights' names are read through the same shifted table, so this also covers records that
	// the level's camera sections have no part in.
	std::vector<std::string> lights;
	for (const WorldWriters::PointLightDescription& light : world.pointLights)
		lights.push_back(nameOf(light.nameIndex));
	EXPECT_EQ(lights, (std::vector<std::string>{"Hearth light", "Ruin lamp"}));
}

// Loads the sample into a world with two passability layers, rebuilds the expected masks from the
// description, and compares them cell by cell. The roadblocks are checked twice, as region groups
// and as cells, and then both levels are loaded again for their regions.
TEST_F(ContentLevelsTest, TheSampleOpensWithItsPaintedCellsAndRoadblockGroups)
{
	// The layers an editor makes from the sample's "PathingCategories" before it opens a level:
	// a stored layer is known by its category row's name.
	PathingCategoryRecord rows[2];
	const char* names[2] = {"PATHING_GROUND", "PATHING_AMPHIBIOUS"};
	for (uint32_t i = 0; i < 2; ++i)
	{
		rows[i].RowName = names[i];
		rows[i].Name = names[i];
		rows[i].RowId = int32_t(i);
		// Both rows ask for regions; the checks on HasRegions and RegionGraph further down depend
		// on that.
		rows[i].MaxSlope = 45.0f;
		rows[i].HasRegions = true;
		rows[i].Present = true;
	}
	World world;
	world.CreatePassabilityLayers(rows, 2);
	ASSERT_TRUE(world.Load(L_String("Sample.wor"))) << world.GetFileError();

	const ContentLevel& sample = s_content.description.levels.front();
	ASSERT_FALSE(sample.painted.empty());
	// The masks hold a bit per cell, so the side is size here, without the extra one that vertices
	// need.
	const uint32_t size = sample.size, cells = size * size;
	// Visits a rectangle of cells, first and last row and column included, as indexes that run row
	// by row: column 3 of row 2 on a map 32 wide is 3 + 2 * 32 = 67. There is no bounds check, so
	// the rectangle must lie on the map.
	const auto each = [&](const ContentCells& r, auto visit)
	{
		for (uint32_t y = r.firstRow; y <= r.lastRow; ++y)
			for (uint32_t x = r.firstColumn; x <= r.lastColumn; ++x)
				visit(x + y * size);
	};
	for (uint32_t i = 0; i < 2; ++i)
	{
		SCOPED_TRACE(i);
		// A new world's masks with the painted cells.
		std::vector<bool> allow(cells, true), forceOpen(cells, false);
		// One comparison picks both the mask and the value: "impassability" writes false into
		// allow, while other paint writes true into forceOpen. The two masks are independent, so a
		// cell painted both ways ends up closed in one and forced open in the other.
		for (const ContentPaint& paint : sample.painted)
			if (paint.layer == i)
				each(paint.cells, [&](uint32_t cell)
					{ (paint.paint == "impassability" ? allow[cell] : forceOpen[cell]) = paint.paint != "impassability"; });
		const L_BitArray* allowMask = world.GetLayerAllowMask(i);
		const L_BitArray* forceOpenMask = world.GetLayerForceOpenMask(i);
		ASSERT_TRUE(allowMask != nullptr && forceOpenMask != nullptr);
		// Equal lengths are asserted first, because the loop below tests the masks at each index
		// up to cells.
		ASSERT_EQ(allowMask->GetBitCount(), cells);
		ASSERT_EQ(forceOpenMask->GetBitCount(), cells);
		for (uint32_t cell = 0; cell < cells; ++cell)
		{
			EXPECT_EQ(allowMask->Test(cell), allow[cell]) << cell;
			EXPECT_EQ(forceOpenMask->Test(cell), forceOpen[cell]) << cell;
		}
	}

	// Every roadblock group of the description is a region group of the first layer, and its
	// cells are roadblocks again after the open.
	const PassabilityLayer* first = world.GetPassabilityLayer(0);
	ASSERT_TRUE(first != nullptr && first->RegionGraph != nullptr);
	// Sets, because several roadblock rectangles or regions may share a group. A region's group of
	// -1 means it belongs to none and is left out.
	std::set<int32_t> described, stored;
	for (const ContentRoadblock& roadblock : sample.roadblocks)
		described.insert(roadblock.group);
	for (const Region& region : first->RegionGraph->RegionList)
		if (region.Group != -1)
			stored.insert(region.Group);
	// Keeps the comparison below from passing on two empty sets, should the sample lose its
	// roadblocks.
	EXPECT_EQ(described.size(), 2u);
	EXPECT_EQ(stored, described);
	const L_BitArray* roadblocks = world.GetRoadblockMask();
	ASSERT_NE(roadblocks, nullptr);
	// In this mask a clear bit is a roadblock. The described cells must be clear, and the number
	// of clear bits must equal the number visited, which rules out roadblocks elsewhere. The count
	// relies on rectangles that do not overlap, since a cell in two of them would be counted
	// twice.
	uint32_t roadblockCells = 0;
	for (const ContentRoadblock& roadblock : sample.roadblocks)
		each(roadblock.cells, [&](uint32_t cell)
			{
				++roadblockCells;
				EXPECT_FALSE(roadblocks->Test(cell)) << cell; });
	EXPECT_EQ(roadblocks->GetBitCount() - roadblocks->GetSetCount(), roadblockCells);

	// Every level stores the regions its categories ask for, in its own version.
	for (const ContentLevel& level : s_content.description.levels)
	{
		SCOPED_TRACE(level.file);
		// The program has one terrain: the level loads into the same world.
		World& opened = world;
		// The layers are created again after the reset and before the load, as for the first one.
		// The pointers first and roadblocks were taken from the earlier load and are not to be
		// used from here on.
		opened.Reset();
		opened.CreatePassabilityLayers(rows, 2);
		// Without a backslash rfind returns npos, and npos + 1 wraps to 0, so a name that has no
		// folder is kept whole.
		const std::string bare = level.file.substr(level.file.rfind('\\') + 1);
		ASSERT_TRUE(opened.Load(L_String(bare.c_str()))) << opened.GetFileError();
		for (uint32_t i = 0; i < 2; ++i)
		{
			const PassabilityLayer* layer = opened.GetPassabilityLayer(i);
			ASSERT_NE(layer, nullptr);
			EXPECT_NE(layer->HasRegions, 0);
			ASSERT_NE(layer->RegionGraph, nullptr);
			EXPECT_GT(layer->RegionGraph->GetRegionCount(), 0u);
		}
	}
}

// The sample level in the editor's document over a built tree: its effect and its joined group
// come through Open, and through Save and Open again.
class ContentLevelsDocumentTest : public RasterizerTest
{
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(s_content.Build("content-levels-document")); }
	static void TearDownTestSuite() { s_content.Remove(); }

	// The document is made after the rasterizer starts and before the terrain and lakes, whose
	// start takes it as an argument. Its program folder is the built tree.
	void SetUp() override
	{
		RasterizerTest::SetUp();
		m_previousFolder = std::filesystem::current_path();
		ASSERT_TRUE(Start());
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(s_content.root.c_str());
		m_document = std::make_unique<CWedDoc>(setup);
		ASSERT_TRUE(StartTerrainAndLakes(*m_document));
	}

	void TearDown() override
	{
		// The document goes first, while the terrain and lakes started with it are still running.
		m_document.reset();
		StopTerrainAndLakes();
		std::filesystem::current_path(m_previousFolder);
		SaveStartDirectory();
		RasterizerTest::TearDown();
	}

	// Each object's name with the names its links point to, and each effect's name and type.
	struct Placed
	{
		// Each link reads "name@joint", in the object's own member order, or "?" when the member's
		// id finds no object. Keying by name works because the level description refuses two equal
		// names.
		std::map<std::string, std::vector<std::string>> links;
		std::map<std::string, int32_t> effects;
		std::map<std::string, bool> masters;
	};

	// Copies the open document's objects and effects into plain texts and numbers. Nothing in the
	// result points into the catalog, so it can still be compared after the document has been
	// closed.
	Placed Read()
	{
		Placed placed;
		CPlaceableCatalog& catalog = m_document->GetCatalog();
		const auto narrow = [](const CWorldItem& item)
		{
			L_String name;
			item.GetName(name);
			return std::string(name.GetNarrow());
		};
		for (const L_PointerList::Node* node = catalog.GetMapObjectList(PlaceableObject)->GetAllItems().GetHead();
			 node != nullptr; node = node->next)
		{
			const CMapObject& object = *MapObjectOfNode(node);
			// The lookup creates the entry even for an object without links, so one that stands
			// alone appears with an empty list and its loss on saving would be noticed.
			std::vector<std::string>& links = placed.links[narrow(object)];
			for (const CGroupMember& member : object.GetGroupMembers())
			{
				const CMapObject* other = catalog.FindObjectById(member.memberId);
				links.push_back(other != nullptr ? narrow(*other) + "@" + std::to_string(member.joint) : "?");
			}
			placed.masters[narrow(object)] = object.IsMaster();
		}
		for (const L_PointerList::Node* node = catalog.GetEffects().GetAllItems().GetHead(); node != nullptr; node = node->next)
		{
			const auto& effect = *static_cast<const CEffectItem*>(ItemOfNode(node));
			placed.effects[narrow(effect)] = effect.GetEffectTypeIndex();
		}
		return placed;
	}

	static BuiltContent s_content;
	std::unique_ptr<CWedDoc> m_document;
	std::filesystem::path m_previousFolder;
};

BuiltContent ContentLevelsDocumentTest::s_content;

// Reads the sample once from the built file and once from a saved copy, and expects the same
// links, masters and effects. Names are compared across the two, not ids, so the document is free
// to number its objects anew.
TEST_F(ContentLevelsDocumentTest, TheSampleOpensWithItsEffectAndJoinedGroupAndSaveKeepsThem)
{
	const std::string level = s_content.root + "/Levels/Sample.wor";
	ASSERT_TRUE(m_document->OnOpenDocument(L_String(level.c_str())));
	const Placed opened = Read();
	// Asserted before the at() calls below, which would throw if a name were absent.
	ASSERT_EQ(opened.links.count("Ruin"), 1u);
	ASSERT_EQ(opened.links.count("Ruin tower"), 1u);
	// The leader lists its member at its joint, the member its leader at none.
	EXPECT_EQ(opened.links.at("Ruin"), std::vector<std::string>{"Ruin tower@0"});
	EXPECT_EQ(opened.links.at("Ruin tower"), std::vector<std::string>{"Ruin@-1"});
	EXPECT_TRUE(opened.masters.at("Ruin"));
	EXPECT_FALSE(opened.masters.at("Ruin tower"));
	// Returns the catalog's own object, or null if none has the name. The pointers are used before
	// the document is closed and must not be kept past that.
	const auto find = [&](const char* wanted) -> const CMapObject*
	{
		for (const L_PointerList::Node* node = m_document->GetCatalog().GetMapObjectList(PlaceableObject)->GetAllItems().GetHead();
			 node != nullptr; node = node->next)
		{
			L_String name;
			MapObjectOfNode(node)->GetName(name);
			if (std::string(name.GetNarrow()) == wanted)
				return MapObjectOfNode(node);
		}
		return nullptr;
	};
	const CMapObject* ruin = find("Ruin");
	const CMapObject* tower = find("Ruin tower");
	ASSERT_TRUE(ruin != nullptr && tower != nullptr);
	EXPECT_EQ(ruin->GetGroupId(), tower->GetGroupId());
	EXPECT_EQ(opened.effects, (std::map<std::string, int32_t>{{"Chimney smoke", 1}}));

	// Saved under a new name, so Sample.wor stays as it was built for the other tests of the
	// suite.
	const std::string saved = s_content.root + "/Levels/Saved.wor";
	ASSERT_TRUE(m_document->OnSaveDocument(L_String(saved.c_str())));
	// Closing before the second open makes what is read next come from the saved file and not from
	// what the document still held.
	m_document->OnCloseDocument();
	ASSERT_TRUE(m_document->OnOpenDocument(L_String(saved.c_str())));
	const Placed again = Read();
	EXPECT_EQ(again.links, opened.links);
	EXPECT_EQ(again.masters, opened.masters);
	EXPECT_EQ(again.effects, opened.effects);
}

TEST_F(ContentLevelsDocumentTest, TheSampleOpensWithItsCameraPlanesAndBoundarySet)
{
	const ContentLevel& sample = s_content.description.levels.front();
	ASSERT_EQ(sample.cameraPlanes.size(), 2u);
	ASSERT_EQ(sample.cameraBoundaries.size(), 1u);
	const std::string level = s_content.root + "/Levels/Sample.wor";
	ASSERT_TRUE(m_document->OnOpenDocument(L_String(level.c_str())));

	std::vector<std::string> planeNames;
	// Walked in step with the described planes: a null inside the loop means too few planes, and
	// the null expected after it means none too many.
	const L_ValueList<CCameraPlane>::Node* node = m_document->GetCameraPlanes().GetHead();
	for (const ContentCameraPlane& described : sample.cameraPlanes)
	{
		ASSERT_NE(node, nullptr);
		planeNames.push_back(node->element.name.GetNarrow());
		// The first corner is (first column, last row), the third (last column, first row).
		EXPECT_EQ(node->element.corners[0].x, described.columnStart);
		EXPECT_EQ(node->element.corners[0].y, described.rowEnd);
		EXPECT_EQ(node->element.corners[2].x, described.columnEnd);
		EXPECT_EQ(node->element.corners[2].y, described.rowStart);
		node = node->next;
	}
	EXPECT_EQ(node, nullptr);
	EXPECT_EQ(planeNames, (std::vector<std::string>{"Camera Plane 0", "Camera Plane 1"}));

	const CCameraBoundaryManager& sets = m_document->GetBoundarySets();
	// The described set comes first, and the default set is counted as well, as the last one.
	ASSERT_EQ(sets.GetSetCount(), 2u);
	const CCameraBoundarySet& set = *sets.GetSet(0);
	EXPECT_EQ(std::string(set.GetName().GetNarrow()), sample.cameraBoundaries[0].name);
	for (uint32_t side = 0; side < CCameraBoundarySet::SideCount; ++side)
		EXPECT_EQ(set.GetMargin(CCameraBoundarySet::Side(side)), sample.cameraBoundaries[0].margins[side]) << side;
	EXPECT_TRUE(sets.GetSet(1)->IsDefault());
}

TEST_F(ContentLevelsDocumentTest, TheSampleOpensWithItsCameraPathAndCameraPoints)
{
	const ContentLevel& sample = s_content.description.levels.front();
	ASSERT_EQ(sample.cameraPaths.size(), 1u);
	ASSERT_EQ(sample.cameraPaths[0].nodes.size(), 4u);
	ASSERT_EQ(sample.cameraPoints.size(), 2u);
	const std::string level = s_content.root + "/Levels/Sample.wor";
	ASSERT_TRUE(m_document->OnOpenDocument(L_String(level.c_str())));

	// The level's path and points in place of the writer's sample ones; each node looks from
	// where it stands at its target.
	const CCameraPathList& paths = m_document->GetCameraPaths();
	ASSERT_EQ(paths.GetPathCount(), 1u);
	const CCameraPath& path = *paths.GetPaths()[0];
	EXPECT_EQ(std::string(path.name.GetNarrow()), sample.cameraPaths[0].name);
	ASSERT_EQ(path.nodes.size(), 4u);
	// The position spline must have a key for each of the four nodes, which shows that it was
	// built from the loaded path.
	EXPECT_EQ(path.GetPositionSpline().GetKeyCount(), 4u);
	for (size_t i = 0; i < 4; ++i)
	{
		const ContentCameraPathNode& described = sample.cameraPaths[0].nodes[i];
		const CCameraPathNode& node = *path.nodes[i];
		EXPECT_EQ(std::string(node.name.GetNarrow()), described.name);
		EXPECT_EQ(node.position, L_Vector(described.at[0], described.at[1], described.at[2]));
		EXPECT_EQ(node.target, L_Vector(described.target[0], described.target[1], described.target[2]));
		// The expected orientation is worked out from the loaded position and target, both already
		// checked against the description. Positions are compared exactly, the orientation's
		// components to within float rounding.
		const L_Quaternion looking = CCameraPathNode::OrientationOf(node.position, node.target);
		EXPECT_FLOAT_EQ(node.orientation.w, looking.w) << i;
		EXPECT_FLOAT_EQ(node.orientation.z, looking.z) << i;
	}
	std::vector<std::string> points;
	for (const auto& point : m_document->GetCameraPoints().GetPoints())
	{
		L_String name;
		point->GetName(name);
		points.push_back(name.GetNarrow());
	}
	// Compared as an ordered list, which also fails if a point of the writer's sample is still
	// there beside the level's two.
	EXPECT_EQ(points, (std::vector<std::string>{sample.cameraPoints[0].name, sample.cameraPoints[1].name}));
}
