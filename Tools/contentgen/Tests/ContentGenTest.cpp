// The sample content: the same bytes from every run, every file readable by its own reader, and
// every number a table or a file names leading to something that opens.
#include "ContentBuilder.h"
#include "ContentGenerators.h"
#include "ContentTree.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_File.h"
#include "L_Material.h"
#include "L_MeshData.h"
#include "L_ModelDefinition.h"
#include "L_Path.h"
#include "L_ResourceDatabase.h"
#include "L_SkeletonDefinition.h"
#include "L_SoundEffectArchive.h"
#include "L_SoundSource.h"
#include "L_Startup.h"
#include "L_WeightsDefinition.h"
#include "TextureCodecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sys/wait.h>

namespace
{
namespace fs = std::filesystem;

// An empty result stands for an empty file as well as for one that could not be opened, because
// the stream's iterators then meet at once.
std::vector<uint8_t> ReadSystemFile(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every file and folder of a tree by its relative path; files with their bytes.
std::map<std::string, std::vector<uint8_t>> TreeOf(const fs::path& root)
{
	// The map sorts by path, so two trees compare equal whatever order the directory iterator,
	// whose order is unspecified, visits them in.
	std::map<std::string, std::vector<uint8_t>> tree;
	for (const auto& item : fs::recursive_directory_iterator(root))
	{
		const std::string relative = fs::relative(item.path(), root).string();
		// A folder is recorded as the single byte '/', so an empty folder still counts in a
		// comparison and differs from an empty file, whose value has no bytes.
		tree[relative] = item.is_regular_file() ? ReadSystemFile(item.path()) : std::vector<uint8_t>{'/'};
	}
	return tree;
}

// Reads an entry through L_File instead of straight from the packed archive, which is what lets
// the loose file test see an override. A failure to open, size or read gives an empty vector, so
// callers compare the result with known bytes or a known length.
std::vector<uint8_t> EntryBytes(L_Archive* archive, uint32_t number)
{
	L_File file;
	uint64_t size = 0;
	if (!file.OpenArchiveEntry(archive, number) || !file.GetSize64(size))
		return {};
	std::vector<uint8_t> bytes(static_cast<size_t>(size));
	// An empty entry skips the read, since data() of an empty vector may be null.
	if (!bytes.empty() && !file.Read(bytes.data(), 1, bytes.size()))
		return {};
	return bytes;
}

// Each row's id and the text of the named columns, read as the editor's readers read them.
struct TableRow
{
	// The row's number in its table. Several tests below use it as the entry number in an archive.
	int32_t id = -1;
	std::map<std::string, std::string> columns;
};

// Binds local strings to the row name and the wanted columns, then lets ReadRow refill them for
// one row after another. The order is begin, bind, seek, read, end. A table that does not exist
// gives no rows and no failure here, so a caller that depends on rows must check for them; a
// missing column records a failure and leaves its text empty.
std::vector<TableRow> ReadTable(const char* table, const std::vector<std::string>& columns)
{
	L_ResourceDatabase& database = GetResourceDatabase();
	const int32_t type = database.FindType(L_String(table));
	std::vector<TableRow> rows;
	if (type < 0)
		return rows;
	L_String name;
	// Sized once before binding: the database is handed the addresses of these elements, and
	// growing the vector later would move them.
	std::vector<L_String> values(columns.size());
	database.BeginRows(type);
	database.BindName(&name);
	for (size_t i = 0; i < columns.size(); ++i)
	{
		const int32_t column = database.FindColumn(type, L_String(columns[i].c_str()));
		EXPECT_GE(column, 0) << table << " has no column " << columns[i];
		if (column >= 0)
			database.BindColumn(column, &values[i]);
	}
	database.SeekRows();
	while (database.ReadRow())
	{
		TableRow row;
		// The id is not among the bound columns, so it is looked up from the name that ReadRow has
		// just filled in.
		database.FindRow(type, name, row.id);
		// The text is copied out now because the next ReadRow writes into the same bound strings.
		for (size_t i = 0; i < columns.size(); ++i)
			row.columns[columns[i]] = values[i].GetNarrow();
		rows.push_back(row);
	}
	database.EndRows();
	return rows;
}

// The result points into the vector passed in and is null when no row has the id. With a temporary
// vector it may be used only within the same expression, as the Buildings check below does.
const TableRow* FindRow(const std::vector<TableRow>& rows, int32_t id)
{
	for (const TableRow& row : rows)
		if (row.id == id)
			return &row;
	return nullptr;
}

// Probes the bytes for their kind, opens them as that kind and reads until the source reports its
// end. Success needs at least one decoded byte; a read that brings neither data nor the end counts
// as failure, which also keeps the loop from running forever.
bool DecodesWholly(const std::vector<uint8_t>& bytes)
{
	uint32_t key = 0;
	int32_t kind = -1;
	if (!L_SoundSource::Probe(key, kind, bytes.data(), uint32_t(bytes.size())))
		return false;
	L_SoundSource source;
	if (!source.Open(bytes.data(), uint32_t(bytes.size()), kind))
		return false;
	// Room for several ADPCM blocks: a read smaller than one block delivers nothing.
	std::vector<uint8_t> buffer(65536);
	uint64_t total = 0;
	for (;;)
	{
		// The count goes in as the room in the buffer and comes back as the bytes delivered, so it
		// has to be set again before each read.
		uint32_t got = uint32_t(buffer.size());
		const bool end = source.Read(buffer.data(), got);
		// Added before the end is tested, so that bytes arriving together with the end are
		// counted.
		total += got;
		if (end)
			return total > 0;
		if (got == 0)
			return false; // neither data nor the end
	}
}
}

class ContentGenTest : public ::testing::Test
{
protected:
	// Builds the sample tree once for the whole suite, in a fresh temporary folder. The tests
	// share it, so a test that changes something under "tree" has to put it back, or work on a
	// copy as the damage test does.
	static void SetUpTestSuite()
	{
		EngineStartup();
		// A writable array and not a pointer to a literal, because mkdtemp replaces the X
		// characters in place.
		char pattern[] = "/tmp/tovara-content-XXXXXX";
		s_root = mkdtemp(pattern);
		std::string error;
		ASSERT_TRUE(ReadContentDescription(DefaultContentDescriptionFolder(), s_description, error)) << error;
		ASSERT_TRUE(BuildContent(s_description, s_root + "/tree", error)) << error;
	}

	static void TearDownTestSuite()
	{
		fs::remove_all(s_root);
		// The registry is a process-wide instance that outlives this suite, so it is emptied once
		// the tree's files are gone.
		L_ArchiveRegistry::Instance().Clear();
	}

	// The tree on disk is shared, but googletest makes a new fixture for each test, so the tree is
	// opened here and closed again in TearDown.
	void SetUp() override
	{
		std::string error;
		ASSERT_TRUE(m_tree.Open(s_root + "/tree", error)) << error;
	}

	void TearDown() override { m_tree.Close(); }

	L_Archive* Archive(const char* name) { return m_tree.GetArchive(name); }

	// The temporary folder. The built content is in its "tree" subfolder; other tests put their
	// own output and damaged copies beside it.
	static std::string s_root;
	// The parsed description the tree was built from. Tests walk it to learn which entries have to
	// exist.
	static ContentDescription s_description;
	ContentTree m_tree;
};

std::string ContentGenTest::s_root;
ContentDescription ContentGenTest::s_description;

// Runs the command from two working folders, once with a relative and once with an absolute
// target, to show that neither the current folder nor the form of the path leaks into the output.
TEST_F(ContentGenTest, TwoRunsFromDifferentFoldersGiveIdenticalTrees)
{
	const std::string command = std::string(TOVARA_BINARY_DIR) + "/Tools/contentgen/contentgen";
	fs::create_directories(s_root + "/one/deeper");
	fs::create_directories(s_root + "/two");
	// From one/deeper the target ../../first resolves to "first" directly under the temporary
	// folder. The && makes a failed cd fail the command too, instead of running it in the wrong
	// place.
	ASSERT_EQ(std::system(("cd " + s_root + "/one/deeper && " + command + " ../../first").c_str()), 0);
	ASSERT_EQ(std::system(("cd " + s_root + "/two && " + command + " " + s_root + "/second").c_str()), 0);
	const auto first = TreeOf(s_root + "/first");
	EXPECT_EQ(first, TreeOf(s_root + "/second"));
	EXPECT_EQ(first, TreeOf(s_root + "/tree")); // the library writes what the command writes
	EXPECT_EQ(first.count("Archives/Sound/SoundEffects"), 1u);
	// The file named 13 lies at the root of the tree, outside the archives, and must hold exactly
	// the bytes of the terrain colour material.
	EXPECT_EQ(first.at("13"), TerrainColorMaterialFile());
	size_t bytes = 0;
	for (const auto& [path, data] : first)
		bytes += data.size();
	std::printf("sample content: %zu files and folders, %zu bytes\n", first.size(), bytes);
}

// Compares the archives with the description in both directions: a described entry must exist with
// the bytes its generator gives, and a number the description skips must be absent.
TEST_F(ContentGenTest, EntriesOpenByTheirNumbersAndGapsAreAbsent)
{
	for (const ContentArchive& described : s_description.archives)
	{
		L_Archive* archive = Archive(described.name.c_str());
		ASSERT_NE(archive, nullptr) << described.name;
		// The count is the highest number plus one, not the number of entries, and it relies on
		// the entries being in ascending order. With entries 1 and 5 the archive would count 6,
		// and 0, 2, 3 and 4 would be gaps.
		const uint32_t count = described.entries.empty() ? 0 : described.entries.back().number + 1;
		ASSERT_EQ(archive->GetEntryCount(), count) << described.name;
		for (uint32_t number = 0; number < count; ++number)
		{
			const ContentEntry* entry = described.FindEntry(number);
			ASSERT_EQ(archive->EntryExists(number), entry != nullptr) << described.name << " " << number;
			if (entry == nullptr)
				continue;
			// Generated afresh from the description, so the comparison covers packing and reading
			// back as well as the generator giving the same bytes twice.
			std::vector<uint8_t> expected;
			std::string error;
			ASSERT_TRUE(GenerateContentEntry(*entry, expected, error)) << error;
			EXPECT_EQ(EntryBytes(archive, number), expected) << entry->name;
			// Looking up the name must lead back to the same number, which also means that two
			// entries of an archive cannot share a name.
			int32_t found = -1;
			EXPECT_TRUE(archive->FindEntry(L_String(entry->name.c_str()), found));
			EXPECT_EQ(found, int32_t(number));
		}
	}
}

// A file placed in the folder named after the archive must be read instead of the packed entry of
// the same name, and the packed entry must return once the file is gone.
TEST_F(ContentGenTest, ALooseFileOverridesItsEntry)
{
	const fs::path loose = fs::path(s_root) / "tree/Archives/Textures/CloudSource.tga";
	// The temporary stream closes at the end of this statement, so the bytes are on disk before
	// the folder is polled.
	std::ofstream(loose, std::ios::binary) << "loose";
	// The path cache is dropped and the loose folder polled before the entry is opened, so that
	// the lookup takes account of the file just written.
	InvalidatePathCache();
	Archive("Textures")->PollLooseFolder();
	const std::vector<uint8_t> bytes = EntryBytes(Archive("Textures"), 197);
	// Removed before the expectations, so that a failure cannot leave the override in the tree the
	// other tests share.
	fs::remove(loose);
	InvalidatePathCache();
	EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "loose");
	// More than the five bytes of "loose" shows that the packed entry is being read again.
	EXPECT_GT(EntryBytes(Archive("Textures"), 197).size(), 5u);
}

TEST_F(ContentGenTest, EveryFilePassesItsReader)
{
	for (const ContentEntry& entry : s_description.FindArchive("Models")->entries)
	{
		L_ModelDefinition definition;
		EXPECT_TRUE(definition.LoadFromArchive(Archive("Models"), entry.number)) << entry.name << ": " << definition.GetLoadError();
	}
	for (const ContentEntry& entry : s_description.FindArchive("Meshes")->entries)
	{
		L_MeshData mesh;
		EXPECT_TRUE(mesh.LoadFromArchive(Archive("Meshes"), entry.number)) << entry.name;
		// The generator's "sample" argument picks out the deck mesh, which must carry the walkable
		// flag; other meshes are only required to load.
		if (entry.Text("sample", "") == "deck")
		{
			EXPECT_EQ(mesh.GetFlags() & L_MeshData::FlagWalkable, L_MeshData::FlagWalkable);
		}
	}
	// Gathered over the bones of every skeleton: the samples together must include a bone with bit
	// 0x8000 set and a bone with some lower bit set, though not necessarily the same bone or the
	// same skeleton.
	bool specialBone = false, jointBits = false;
	for (const ContentEntry& entry : s_description.FindArchive("Skeletons")->entries)
	{
		L_SkeletonDefinition skeleton;
		ASSERT_TRUE(skeleton.LoadFromArchive(Archive("Skeletons"), entry.number)) << entry.name;
		for (uint32_t bone = 0; bone < skeleton.GetBoneCount(); ++bone)
		{
			specialBone |= (skeleton.GetBone(bone).flags & 0x8000) != 0;
			jointBits |= (skeleton.GetBone(bone).flags & 0x7FFF) != 0;
		}
	}
	EXPECT_TRUE(specialBone);
	EXPECT_TRUE(jointBits);
	for (const ContentEntry& entry : s_description.FindArchive("Weights")->entries)
	{
		L_WeightsDefinition weights;
		EXPECT_TRUE(weights.LoadFromArchive(Archive("Weights"), entry.number)) << entry.name;
	}
	for (const ContentEntry& entry : s_description.FindArchive("Materials")->entries)
	{
		L_Material material;
		EXPECT_TRUE(material.LoadFromArchive(entry.number, Archive("Materials"))) << entry.name;
	}
	L_Material terrainColor;
	L_String rootFile;
	// The loader takes a path in the program's own form, so the system path is converted first.
	ProgramPath((s_root + "/tree/13").c_str(), rootFile);
	EXPECT_TRUE(terrainColor.LoadFromFile(rootFile, nullptr));
	L_SoundEffectArchive sounds(Archive("SoundEffects"));
	for (const ContentEntry& entry : s_description.FindArchive("SoundEffects")->entries)
	{
		L_String name;
		uint32_t size = 0;
		ASSERT_TRUE(sounds.MemberInfo(entry.number, name, size)) << entry.name;
		// MemberInfo gives both the name that ReadMember asks for and the size the buffer needs,
		// so it has to come first.
		std::vector<uint8_t> bytes(size);
		ASSERT_TRUE(sounds.ReadMember(name, bytes.data(), size)) << entry.name;
		EXPECT_TRUE(DecodesWholly(bytes)) << entry.name;
	}
}

// A table naming archive content is a resource table, so that the editor's Open Resource
// browses its file names.
TEST_F(ContentGenTest, TablesNamingArchiveContentAreResourceTablesUsingTheEntryNumberAsRowId)
{
	const struct
	{
		const char* table;
		const char* archive;
	} named[] = {{"Textures", "Textures"}, {"Materials", "Materials"}, {"Models", "Models"}, {"TerrainSets", "TerrainSets"}, {"SoundEffects", "SoundEffects"}, {"UVAs", "UVAs"}, {"TextureAnimations", "TextureAnimations"}};
	for (const auto& pair : named)
	{
		EXPECT_TRUE(GetResourceDatabase().GetTypeFlag(GetResourceDatabase().FindType(L_String(pair.table)))) << pair.table;
		// The row id is used directly as the entry number, and the entry's name must equal the
		// row's Filename. A row that was renumbered or renamed on one side only fails here.
		for (const TableRow& row : ReadTable(pair.table, {"Filename"}))
		{
			L_String name;
			ASSERT_TRUE(Archive(pair.archive)->GetEntryName(uint32_t(row.id), name)) << pair.table << " " << row.id;
			EXPECT_STREQ(name.GetNarrow(), row.columns.at("Filename").c_str()) << pair.table << " " << row.id;
		}
	}
}

TEST_F(ContentGenTest, FixedRowsAndTheEntriesTheyNameExist)
{
	// Tells whether a column's text names usable content. Numbers the description reserves pass
	// without an entry in the archive. A negative number such as -1 fails before the cast to
	// unsigned could turn it into a huge entry number, so columns where -1 is allowed test for it
	// themselves.
	const auto opens = [&](const char* archive, const std::string& number)
	{
		const int64_t value = std::atoll(number.c_str());
		const ContentArchive* described = s_description.FindArchive(archive);
		for (uint32_t reserved : described->reserved)
			if (value == int64_t(reserved))
				return true; // filled by the effects' own content
		return value >= 0 && Archive(archive)->EntryExists(uint32_t(value));
	};

	const auto sky = ReadTable("SkyBoxes", {"FrontTexture", "RightTexture", "BackTexture", "LeftTexture", "TopTexture", "BottomTexture"});
	ASSERT_FALSE(sky.empty());
	// The number is pinned as well as checked for an entry, so moving the texture together with
	// its row still fails.
	EXPECT_EQ(sky.front().columns.at("FrontTexture"), "877");
	for (const auto& [column, value] : sky.front().columns)
		EXPECT_TRUE(opens("Textures", value)) << column;
	const auto dome = ReadTable("SkyDomes", {"BaseTexture", "CloudTexture"});
	ASSERT_FALSE(dome.empty());
	EXPECT_EQ(dome.front().columns.at("BaseTexture"), "881");
	EXPECT_EQ(dome.front().columns.at("CloudTexture"), "1579");
	// Asks the archive itself instead of using the helper above, so a merely reserved number would
	// not be enough for these textures.
	for (uint32_t texture : {197u, 877u, 881u, 1579u})
		EXPECT_TRUE(Archive("Textures")->EntryExists(texture)) << texture;
	for (uint32_t material : {13u, 18u})
		EXPECT_TRUE(Archive("Materials")->EntryExists(material)) << material;
	for (uint32_t model : {2009u, 2011u})
		EXPECT_TRUE(Archive("Models")->EntryExists(model)) << model;
	int32_t tiled = -1;
	EXPECT_TRUE(GetResourceDatabase().FindRow(GetResourceDatabase().FindType(L_String("Textures")), L_String("TEXTURE_SKYBOX_TILED02"), tiled));

	const auto grass = ReadTable("GrassUVAs", {"UVA"});
	// Asserted first because the next line dereferences the same lookup.
	ASSERT_NE(FindRow(grass, 889), nullptr);
	EXPECT_EQ(FindRow(grass, 889)->columns.at("UVA"), "889");
	EXPECT_TRUE(opens("UVAs", "889"));
	EXPECT_TRUE(opens("UVAs", "119"));

	// Naming the columns is a check in itself: ReadTable records a failure for one the table
	// lacks, even though only the ids are looked at afterwards.
	const auto pathing = ReadTable("PathingCategories", {"Name", "MaxWaterDepth", "MaxSlope", "HasRegions", "MaxRegionSize"});
	EXPECT_NE(FindRow(pathing, 0), nullptr);
	EXPECT_NE(FindRow(pathing, 1), nullptr);
	const auto markers = ReadTable("WorldEditorMarkerTypes", {"Name", "Model", "PropertiesTable", "BillboardTexture"});
	const std::map<int32_t, std::string> markerNames = {{1, "Start Point"}, {2, "Creature Spawn Point"}, {5, "Water Ripple"}};
	for (const auto& [id, name] : markerNames)
	{
		ASSERT_NE(FindRow(markers, id), nullptr) << id;
		EXPECT_EQ(FindRow(markers, id)->columns.at("Name"), name);
	}
	std::set<std::string> markerKinds;
	for (const TableRow& row : markers)
	{
		markerKinds.insert(row.columns.at("Name"));
		EXPECT_TRUE(opens("Models", row.columns.at("Model"))) << row.id;
		EXPECT_TRUE(opens("Textures", row.columns.at("BillboardTexture"))) << row.id;
		const std::string& properties = row.columns.at("PropertiesTable");
		// A marker type may leave its properties table empty, but a name given there must be that
		// of an existing table.
		if (!properties.empty())
		{
			EXPECT_GE(GetResourceDatabase().FindType(L_String(properties.c_str())), 0) << properties;
		}
	}
	EXPECT_EQ(markerKinds.count("Script Waypoint"), 1u);
	EXPECT_EQ(markerKinds.count("Defensive Objective Point"), 1u);
	const auto ripple = ReadTable("WaterRippleProperties", {"Name"});
	ASSERT_EQ(ripple.size(), 2u);
	int32_t radius = -1, amplitude = -1;
	const int32_t rippleType = GetResourceDatabase().FindType(L_String("WaterRippleProperties"));
	EXPECT_TRUE(GetResourceDatabase().FindRow(rippleType, L_String("WATERRIPPLEPROPERTY_RADIUS"), radius));
	EXPECT_TRUE(GetResourceDatabase().FindRow(rippleType, L_String("WATERRIPPLEPROPERTY_AMPLITUDE"), amplitude));
	// The two rows are found by name and their ids compared, so the radius must come before the
	// amplitude whatever the exact ids are.
	EXPECT_LT(radius, amplitude);

	EXPECT_NE(FindRow(ReadTable("Buildings", {"Model"}), 40), nullptr);
	const auto objects = ReadTable("Objects", {"Model", "DefaultPlaceOfPower1", "DefaultPlaceOfPower2", "DefaultPlaceOfPower3"});
	ASSERT_NE(FindRow(objects, 544), nullptr);
	std::set<std::string> resources;
	for (const TableRow& row : ReadTable("GameResources", {"Name"}))
		resources.insert(row.columns.at("Name"));
	// Compared as a whole set, so an extra resource fails just as a missing one does.
	EXPECT_EQ(resources, (std::set<std::string>{"Food", "Ore"}));
	for (const char* table : {"Precipitation", "Wind", "Clans", "TeamColors", "JointFlags", "ModelEvents", "ModelClasses", "Decals", "MultiplayerGameModes", "Units", "Editor_UnitHierarchies", "Editor_BuildingHierarchies", "Editor_ObjectHierarchies", "AmbientLife", "Effects"})
		EXPECT_GE(GetResourceDatabase().FindType(L_String(table)), 0) << table;

	for (const char* table : {"Units", "Buildings", "Objects"})
		for (const TableRow& row : ReadTable(table, {"Model"}))
			EXPECT_TRUE(opens("Models", row.columns.at("Model"))) << table << " " << row.id;
	for (const TableRow& row : ReadTable("Decals", {"Material", "FirstStageTexture"}))
	{
		// Material -1: the decal makes a default material of its own.
		EXPECT_TRUE(row.columns.at("Material") == "-1" || opens("Materials", row.columns.at("Material"))) << row.id;
		EXPECT_TRUE(opens("Textures", row.columns.at("FirstStageTexture"))) << row.id;
	}
	// Both model columns may hold -1 for no model; other values must open.
	for (const TableRow& row : ReadTable("ModelEvents", {"AssociatedModelResource1", "AssociatedModelResource2"}))
		for (const auto& [column, value] : row.columns)
			EXPECT_TRUE(value == "-1" || opens("Models", value)) << column;
}

// Follows the sound events to the effects they name and decodes these, where the reader test above
// starts from the archive's entries.
TEST_F(ContentGenTest, EverySoundEventDecodesItsSounds)
{
	std::vector<std::string> columns = {"Name", "MinVolume", "MaxVolume", "Looping", "Priority", "Persistent", "MinDelay", "MaxDelay", "MaxSimultaneous", "EditorPlaceable", "ChanceToPlay"};
	// Adds SoundEffect1 to SoundEffect10, the ten slots an event has.
	for (int i = 1; i <= 10; ++i)
		columns.push_back("SoundEffect" + std::to_string(i));
	const auto events = ReadTable("SoundEvents", columns);
	ASSERT_FALSE(events.empty());
	L_SoundEffectArchive sounds(Archive("SoundEffects"));
	std::set<std::string> kinds;
	for (const TableRow& row : events)
	{
		for (int i = 1; i <= 10; ++i)
		{
			const int32_t effect = std::atoi(row.columns.at("SoundEffect" + std::to_string(i)).c_str());
			// A slot holding -1 is unused. Skipping it goes on to the next slot, so gaps between
			// used slots are allowed.
			if (effect == -1)
				continue;
			L_String name;
			uint32_t size = 0;
			ASSERT_TRUE(sounds.MemberInfo(uint32_t(effect), name, size)) << row.id;
			std::vector<uint8_t> bytes(size);
			ASSERT_TRUE(sounds.ReadMember(name, bytes.data(), size));
			EXPECT_TRUE(DecodesWholly(bytes)) << name.GetNarrow();
			// The archive does not tell how a sound was made, so its generator is looked up in the
			// description by the same number.
			kinds.insert(s_description.FindArchive("SoundEffects")->FindEntry(uint32_t(effect))->generator);
		}
	}
	// The events together must reach a sound from each of the three generators and from no other,
	// so every one of these formats is played by some event.
	EXPECT_EQ(kinds, (std::set<std::string>{"sound-pcm", "sound-adpcm", "sound-ogg"}));
}

// Loads each model and checks that the numbers stored in it for skeletons, meshes, weights,
// materials, textures, attached models and cloths have entries in the archives they point into.
TEST_F(ContentGenTest, ReferencesInsideTheContentOpenTheirEntries)
{
	for (const ContentEntry& entry : s_description.FindArchive("Models")->entries)
	{
		L_ModelDefinition definition;
		ASSERT_TRUE(definition.LoadFromArchive(Archive("Models"), entry.number)) << entry.name;
		for (const L_ResourceReference& skeleton : definition.skeletons)
			EXPECT_TRUE(Archive("Skeletons")->EntryExists(skeleton.index)) << entry.name;
		for (const L_ModelPart& part : definition.parts)
		{
			for (const L_ResourceReference& mesh : part.meshes.entries)
				EXPECT_TRUE(Archive("Meshes")->EntryExists(mesh.index)) << entry.name;
			// NoWeightsEntry stands for a part without weights and is the one number here that
			// needs no entry.
			for (const L_ResourceReference& weights : part.weights)
				EXPECT_TRUE(weights.index == NoWeightsEntry || Archive("Weights")->EntryExists(weights.index)) << entry.name;
		}
		for (const L_ResourceList& list : definition.materialLists)
			for (const L_ResourceReference& material : list.entries)
				EXPECT_TRUE(Archive("Materials")->EntryExists(material.index)) << entry.name;
		for (const L_TextureEntry& texture : definition.textures)
			for (const L_ResourceReference& reference : texture.textures.entries)
				EXPECT_TRUE(Archive("Textures")->EntryExists(reference.index)) << entry.name;
		for (const L_AttachmentDefinition& child : definition.attachments)
			EXPECT_TRUE(Archive("Models")->EntryExists(child.resource.index)) << entry.name;
		for (const L_ClothAttachmentDefinition& cloth : definition.cloths)
			EXPECT_TRUE(Archive("Cloths")->EntryExists(cloth.resource.index)) << entry.name;
	}

	// Each terrain set's tiles: the pattern files of its kinds, as the tile set builds them.
	const struct
	{
		// The set's name gives both its .ter entry and the start of its tile names: Grassland with
		// pattern AAAG leads to Grassland_AAAG_00.dds. Grassland mixes two letters over four
		// places, so it lists 2 x 2 x 2 x 2 = 16 patterns, while Rocky lists only its two uniform
		// ones.
		const char* set;
		std::vector<std::string> patterns;
	} sets[] = {{"Grassland", {"AAAA", "GGGG", "AAAG", "AAGA", "AAGG", "AGAA", "AGAG", "AGGA", "AGGG", "GAAA", "GAAG", "GAGA", "GAGG", "GGAA", "GGAG", "GGGA"}},
		{"Rocky", {"BBBB", "GGGG"}}};
	for (const auto& set : sets)
	{
		int32_t found = -1;
		EXPECT_TRUE(Archive("TerrainSets")->FindEntry(L_String((std::string(set.set) + ".ter").c_str()), found)) << set.set;
		for (const std::string& pattern : set.patterns)
			EXPECT_TRUE(Archive("Textures")->FindEntry(L_String((std::string(set.set) + "_" + pattern + "_00.dds").c_str()), found)) << set.set << " " << pattern;
		// The all-G pattern needs a second variant, numbered 01, in both sets.
		EXPECT_TRUE(Archive("Textures")->FindEntry(L_String((std::string(set.set) + "_GGGG_01.dds").c_str()), found)) << set.set;
	}
}

// `contentgen --check` on a copy of the tree with one file damaged: the archives still open as
// the editor opens them, but an entry whose data a cut took away, a cut table or a cut index
// each end the check with status 1 and a line naming the file and the fault.
TEST_F(ContentGenTest, CheckNamesTheDamagedFileAndWhatIsWrongWithIt)
{
	// The Textures entry whose data ends last: a cut one byte into its data leaves every other
	// entry whole.
	L_Archive* textures = Archive("Textures");
	// Searches for the greatest offset, starting with entry 0 as the candidate.
	uint32_t last = 0;
	for (uint32_t number = 1; number < textures->GetEntryCount(); ++number)
		if (textures->GetEntry(number)->offset > textures->GetEntry(last)->offset)
			last = number;
	L_String lastName;
	ASSERT_TRUE(textures->GetEntryName(last, lastName));
	// Keeps a single byte of the last entry, so its start still lies inside the file but its data
	// does not.
	const uint64_t intoLastEntry = textures->GetEntry(last)->offset + 1;
	const struct
	{
		const char* file; // the damaged file, empty for none
		uint64_t size; // cut to this many bytes
		std::vector<std::string> named; // the error line holds each
	} cases[] = {
		{"", 0, {}},
		{"Archives/Textures.V3X", intoLastEntry,
			{"Archives/Textures.V3X: entry " + std::to_string(last) + " (" + lastName.GetNarrow() + ") runs past the end"}},
		{"Archives/Textures.V3X", 200, {"Archives/Textures.V3X: cut short in its entry table"}},
		{"Database/Units.rtb", 100, {"Database/Units.rtb: cut short in its"}},
		{"Database/Tovara.rdx", 60, {"Database/Tovara.rdx: cut short in its"}},
	};
	const std::string command = std::string(TOVARA_BINARY_DIR) + "/Tools/contentgen/contentgen --check ";
	int number = 0;
	for (const auto& test : cases)
	{
		// Each case gets a numbered copy of its own, so one case's damage cannot reach the next or
		// the shared tree.
		const fs::path copy = fs::path(s_root) / ("damaged" + std::to_string(number++));
		fs::copy(fs::path(s_root) / "tree", copy, fs::copy_options::recursive);
		// The case without a file name leaves the copy whole, which shows that the check passes
		// undamaged content with status 0.
		if (*test.file != 0)
			fs::resize_file(copy / test.file, test.size);
		// The order of the redirections matters: standard error is first joined to the pipe and
		// only then is standard output discarded. The other way round, both would be discarded and
		// no message would be read.
		FILE* run = popen((command + copy.string() + " 2>&1 >/dev/null").c_str(), "r");
		ASSERT_NE(run, nullptr);
		std::string errors;
		char buffer[512];
		while (std::fgets(buffer, sizeof buffer, run) != nullptr)
			errors += buffer;
		const int status = pclose(run);
		fs::remove_all(copy);
		SCOPED_TRACE(*test.file != 0 ? test.file : "whole");
		// pclose returns a wait status, not an exit code. A run ended by a signal becomes -1,
		// which matches neither the expected 0 nor 1.
		EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, test.named.empty() ? 0 : 1) << errors;
		for (const std::string& named : test.named)
			EXPECT_NE(errors.find(named), std::string::npos) << errors;
	}
}

// The sample tiles as a designer sees them: each ground in a colour of its kind (the sand light
// and warm, the grass green, the rock grey), and tiles laid side by side as a level lays them
// meeting without a seam: across their shared edge the colour steps no more than it does
// between neighbouring texels inside a tile.
TEST(ContentTilesTest, EachGroundShowsItsColourAndNeighbouringTilesMeetWithoutASeam)
{
	constexpr uint32_t Edge = 32;
	using Texels = std::vector<uint32_t>; // rows from the top
	// Generates a tile by name alone and decodes it to one 32-bit value per texel, so a row takes
	// 32 x 4 = 128 bytes.
	const auto tile = [](const std::string& name)
	{
		ContentEntry entry;
		entry.name = name;
		entry.generator = "tile";
		ContentBytes bytes;
		std::string error;
		Texels texels(Edge * Edge);
		// A DDS file starts with a 4-byte mark and a 124-byte header; the compressed blocks
		// follow. The size is compared with this first, so the subtraction below cannot wrap
		// around.
		constexpr size_t Header = 128;
		EXPECT_TRUE(GenerateContentEntry(entry, bytes, error)) << name << ": " << error;
		EXPECT_TRUE(bytes.size() > Header && DecompressDxt(D3DFMT_DXT1, Edge, Edge, bytes.data() + Header, bytes.size() - Header, reinterpret_cast<uint8_t*>(texels.data()), Edge * 4))
			<< name;
		return texels;
	};
	// Picks red, green or blue for c = 0, 1 or 2 by shifting 16, 8 or 0 bits: for 0xC8A050 and c =
	// 0 the result is 0xC8, or 200.
	const auto channel = [](uint32_t texel, int c)
	{ return int(texel >> (16 - 8 * c) & 0xFF); };

	struct Mean
	{
		float r, g, b;
	};
	// A mean of (200, 170, 120) passes: red is above 150 and above green, and green exceeds blue
	// by more than 20.
	const auto sand = [](const Mean& m)
	{ return m.r > 150 && m.r > m.g && m.g > m.b + 20; };
	const auto grass = [](const Mean& m)
	{ return m.g > m.r + 20 && m.g > m.b + 40; };
	// Grey means that the channels lie close together at medium brightness: (120, 118, 110) has a
	// spread of 10, under the limit of 24, and its green lies between 80 and 180.
	const auto rock = [](const Mean& m)
	{ return std::max({m.r, m.g, m.b}) - std::min({m.r, m.g, m.b}) < 24 && m.g > 80 && m.g < 180; };
	const struct
	{
		const char* tile;
		// A plain function pointer suffices because the three colour tests capture nothing.
		bool (*reads)(const Mean&);
	} grounds[] = {{"Grassland_AAAA_00.dds", sand}, {"Grassland_GGGG_00.dds", grass}, {"Grassland_GGGG_01.dds", grass},
		{"Rocky_BBBB_00.dds", rock}, {"Rocky_GGGG_00.dds", grass}};
	for (const auto& ground : grounds)
	{
		// Starts at zero because each texel adds its 1/1024 share to the mean.
		Mean mean{};
		for (uint32_t texel : tile(ground.tile))
		{
			mean.r += float(channel(texel, 0)) / (Edge * Edge);
			mean.g += float(channel(texel, 1)) / (Edge * Edge);
			mean.b += float(channel(texel, 2)) / (Edge * Edge);
		}
		EXPECT_TRUE(ground.reads(mean)) << ground.tile << ": " << mean.r << " " << mean.g << " " << mean.b;
	}

	// The mean step in red, green and blue between texel (x, y) of a and (x + dx, y + dy) of b
	// (coordinates past the edge in b's), along a line of Edge texels.
	const auto step = [&](const Texels& a, const Texels& b, uint32_t x, uint32_t y, bool across)
	{
		float sum = 0.0f;
		for (uint32_t k = 0; k < Edge; ++k)
		{
			const uint32_t ax = across ? x : k, ay = across ? k : y;
			const uint32_t bx = across ? (x + 1) % Edge : k, by = across ? k : (y + 1) % Edge;
			for (int c = 0; c < 3; ++c)
				sum += float(std::abs(channel(a[ay * Edge + ax], c) - channel(b[by * Edge + bx], c)));
		}
		// Divided by the number of texel pairs but not by the three channels: a difference of 2 in
		// every channel gives a step of 6.
		return sum / Edge;
	};
	// first is left of (across) or above second; the edge they share has the same letters.
	const struct
	{
		// The pairs fit letters read as top left, top right, bottom left, bottom right: AGAG has G
		// and G on its right side, and GAGA has G and G on its left.
		const char* first;
		const char* second;
		bool across;
	} neighbours[] = {{"Grassland_AAAA_00.dds", "Grassland_AAAA_00.dds", true}, {"Grassland_AAAA_00.dds", "Grassland_AAAA_00.dds", false},
		{"Grassland_GGGG_00.dds", "Grassland_GGGG_01.dds", true}, {"Grassland_GGGG_01.dds", "Grassland_GGGG_00.dds", false},
		{"Grassland_AAAA_00.dds", "Grassland_AAAG_00.dds", true}, {"Grassland_GGAA_00.dds", "Grassland_AAAA_00.dds", false},
		{"Grassland_GGGG_00.dds", "Grassland_GGAA_00.dds", false}, {"Grassland_AGAG_00.dds", "Grassland_GAGA_00.dds", true}};
	for (const auto& pair : neighbours)
	{
		const Texels first = tile(pair.first), second = tile(pair.second);
		float inside = 0.0f;
		// Stops at k = 30, because a step from the last line would wrap to the tile's own opposite
		// edge and count a seam as inside. k is passed as both x and y, of which step uses only
		// the one that fits the direction.
		for (uint32_t k = 0; k + 1 < Edge; ++k)
			inside = std::max({inside, step(first, first, k, k, pair.across), step(second, second, k, k, pair.across)});
		// Runs from the last column or row of the first tile to the first one of the second.
		const float seam = step(first, second, Edge - 1, Edge - 1, pair.across);
		// The limit is the largest step inside either tile, so a strongly textured pair may also
		// differ more at its edge.
		EXPECT_LE(seam, inside) << pair.first << (pair.across ? " left of " : " above ") << pair.second;
	}
}

// Feeds the reader one faulty file at a time. A refusal has to name both the fault and the file,
// so that whoever edits the descriptions can find the place.
TEST(ContentDescriptionTest, FaultyDescriptionsAreRefusedWithAMessage)
{
	// A well-formed table, so that the refusals below come from the archive or level file beside
	// it.
	const char* table = R"({"type": "Names", "columns": [{"name": "Name", "kind": "string"}], "rows": [{"id": 0, "name": "A"}]})";
	const struct
	{
		const char* archive;
		// A piece of the expected message, not the whole of it, so the wording around it may
		// change.
		const char* fault;
	} cases[] = {
		{R"({"archive": "Nowhere", "entries": []})", "unknown archive"},
		{R"({"archive": "Textures", "entries": [{"number": 1, "name": "a.tga", "generator": "pattern-tga"}, {"number": 1, "name": "b.tga", "generator": "pattern-tga"}]})", "two entries"},
		{R"({"archive": "Textures", "entries": [{"number": 16777216, "name": "a.tga", "generator": "pattern-tga"}]})", "too large"},
		{R"({"archive": "Textures", "entries": [{"number": 1, "name": "a.tga"}]})", "needs"},
		{R"({"archive": "UVAs", "entries": [{"number": 3, "name": "a.uva", "generator": "x"}], "reserved": [3]})", "reserved"},
		{R"({"archive": "Textures", "entries": [{"number": 1, "name": "a.tga", "generator": "pattern-tga", "args": {"size": [1]}}]})", "neither"},
		{"{ not json", "not an archive"}};
	char pattern[] = "/tmp/tovara-content-bad-XXXXXX";
	const fs::path root = mkdtemp(pattern);
	fs::create_directories(root / "Tables");
	fs::create_directories(root / "Archives");
	std::ofstream(root / "Tables/Names.json") << table;
	for (const auto& c : cases)
	{
		// Each case overwrites the same file, and the temporary stream closes it before the
		// description is read.
		std::ofstream(root / "Archives/Bad.json", std::ios::trunc) << c.archive;
		ContentDescription description;
		std::string error;
		EXPECT_FALSE(ReadContentDescription(root.string(), description, error)) << c.fault;
		EXPECT_NE(error.find(c.fault), std::string::npos) << error;
		EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
	}
	// The last faulty archive has to go, since it would otherwise still get the description
	// refused and its message could take the place of the level's.
	fs::remove(root / "Archives/Bad.json");
	fs::create_directories(root / "Levels");
	const struct
	{
		// These are raw strings, so the double backslash reaches the JSON parser, which reads it
		// as a single one: Levels\A.wor.
		const char* level;
		const char* fault;
	} levels[] = {{R"({"version": 125})", "needs a \"file\""},
		{R"({"file": "Levels\\A.wor", "size": "big"})", "wrong kind"},
		{R"({"file": "Levels\\A.wor", "placements": [{"kind": "unit", "x": 1}]})", "needs a kind and a type"},
		{R"({"file": "Levels\\A.wor", "placements": [{"kind": "sound", "type": 0, "path": [[1]]}]})", "list of [x, y] points"},
		{R"({"file": "Levels\\A.wor", "painted": [{"paint": "grass", "cells": [0, 0, 1, 1]}]})", "needs \"paint\""},
		{R"({"file": "Levels\\A.wor", "painted": [{"paint": "passability", "cells": [4, 0, 1, 1]}]})", "needs \"paint\""},
		{R"({"file": "Levels\\A.wor", "roadblocks": [{"group": 0, "cells": [0, 0, 1, 1]}]})", "a \"group\" above 0"},
		{R"({"file": "Levels\\A.wor", "roadblocks": [{"group": 2, "cells": [0, 0, 1]}]})", "a \"group\" above 0"},
		{R"({"file": "Levels\\A.wor", "roadblocks": {}})", "are lists"}};
	for (const auto& c : levels)
	{
		std::ofstream(root / "Levels/Bad.json", std::ios::trunc) << c.level;
		ContentDescription description;
		std::string error;
		EXPECT_FALSE(ReadContentDescription(root.string(), description, error)) << c.fault;
		EXPECT_NE(error.find(c.fault), std::string::npos) << error;
		EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
	}
	fs::remove_all(root);

	// From here on the generators are called directly, without description files.
	ContentEntry unknown;
	unknown.name = "x.bin";
	unknown.generator = "no-such-generator";
	ContentBytes bytes;
	std::string error;
	EXPECT_FALSE(GenerateContentEntry(unknown, bytes, error));
	EXPECT_NE(error.find("no-such-generator"), std::string::npos);
	ContentEntry face;
	face.name = "face.tga";
	face.generator = "sky-box-face";
	// With six faces counted from 0 the last is 5, so 6 is the first number to be refused.
	face.values["face"] = 6;
	EXPECT_FALSE(GenerateContentEntry(face, bytes, error));
	// A tile letter that no ground stands for is named, rather than drawn in some colour.
	ContentEntry tile;
	// Only the third letter is unknown, so the message must single out X among letters that are
	// valid.
	tile.name = "Set_AAXA_00.dds";
	tile.generator = "tile";
	EXPECT_FALSE(GenerateContentEntry(tile, bytes, error));
	EXPECT_NE(error.find("'X'"), std::string::npos) << error;
}
