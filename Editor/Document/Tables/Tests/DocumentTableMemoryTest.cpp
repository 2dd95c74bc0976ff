// Hostile databases against the id-indexed tables: a table whose rows sit at the top of the id
// range opens in memory that follows its rows, not its ids, and answers every look-up as a full
// array would; a database the loader refuses, and a pathing table whose ids would each become a
// passability layer, leave nothing allocated and say why. Memory is what the tables report and
// what a counting allocator sees requested while they read.
#include "CDecalTypeTable.h"
#include "CDocumentTables.h"
#include "CEffectTypeTable.h"
#include "CIdIndexedTable.h"
#include "CPlaceableTypeTable.h"
#include "CWedDoc.h"
#include "EditorProcess.h"
#include "L_Memory.h"
#include "MessagePresenter.h"
#include "TableDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr uint32_t TopId = 16777215; // the largest id the database format allows
// What reading one table of a row or two may ask of the heap: the table file's read buffer, the
// reader's columns and strings and the rows themselves, about 100 KB. An array with an element
// per id would ask for 64 MB at the least.
constexpr size_t ReadBound = 1024 * 1024;

// Counts the bytes asked of the engine allocator while it lives (frees are not subtracted).
class AllocationCounter
{
public:
	AllocationCounter()
	{
		s_bytes = 0;
		m_previous = SetAllocationFailureHook(&Count);
	}
	~AllocationCounter() { SetAllocationFailureHook(m_previous); }
	size_t GetBytes() const { return s_bytes; }

private:
	static bool Count(size_t size)
	{
		s_bytes += size;
		return false;
	}
	static inline std::atomic<size_t> s_bytes{0};
	AllocationFailureHook m_previous = nullptr;
};

// What a reader's table answers for one id.
struct Answer
{
	bool present = false;
	std::string rowName;
};

// One table reader of the document or of the type lists, with the look-ups of what it read.
struct Reader
{
	const char* table;
	std::function<bool(L_ResourceDatabase&)> read;
	std::function<uint32_t()> idLimit;
	std::function<Answer(uint32_t)> lookUp;
	std::function<size_t()> memory; // the table's own report
};

template <typename Record>
Answer AnswerOf(const CIdIndexedTable<Record>& table, uint32_t id)
{
	const Record& record = table[id];
	return {record.present != 0, record.rowName.GetNarrow()};
}

// Every id-indexed table the document reads, over one set of tables and type lists.
class Readers
{
public:
	explicit Readers(L_ResourceDatabase& database)
		: m_tables(database), m_units(database, PlaceableUnit), m_buildings(database, PlaceableBuilding),
		  m_objects(database, PlaceableObject), m_effects(database), m_decals(database)
	{
		using Tables = CDocumentTables;
		AddDocument("Models", &Tables::ReadModelFileTable, &Tables::GetModelFiles);
		AddDocument("UVAs", &Tables::ReadUVAnimationTable, &Tables::GetUVAnimations);
		AddDocument("TextureAnimations", &Tables::ReadTextureAnimationTable, &Tables::GetTextureAnimations);
		AddDocument("Textures", &Tables::ReadTextureTable, &Tables::GetTextures);
		AddDocument("GameResources", &Tables::ReadGameResourceTable, &Tables::GetGameResources);
		AddDocument("MultiplayerGameModes", &Tables::ReadGameModeTable, &Tables::GetGameModes);
		AddDocument("Clans", &Tables::ReadClanTable, &Tables::GetClans);
		AddDocument("GrassUVAs", &Tables::ReadGrassUVTable, &Tables::GetGrassUVAs);
		AddDocument("JointFlags", &Tables::ReadJointFlagTable, &Tables::GetJointFlags);
		AddDocument("TeamColors", &Tables::ReadTeamColorTable, &Tables::GetTeamColors);
		AddDocument("ModelEvents", &Tables::ReadModelEventTable, &Tables::GetModelEvents);
		AddDocument("ModelClasses", &Tables::ReadModelClassTable, &Tables::GetModelClasses);
		AddDocument("Decals", &Tables::ReadDecalTypeTable, &Tables::GetDecalTypes);
		AddDocument("SkyBoxes", &Tables::ReadSkyBoxTable, &Tables::GetSkyBoxes);
		AddDocument("SkyDomes", &Tables::ReadSkyDomeTable, &Tables::GetSkyDomes);
		for (CPlaceableTypeTable* types : {&m_units, &m_buildings, &m_objects})
		{
			AddTypes(types->GetTableName(), *types, [types]
				{ return types->ReadTypeTable(); });
			m_readers.push_back({types->GetHierarchyTableName(), [types](L_ResourceDatabase&)
				{ return types->ReadHierarchy(); },
				[types]
				{ return types->GetHierarchy().GetIdLimit(); },
				[types](uint32_t id)
				{ return AnswerOf(types->GetHierarchy(), id); },
				[types]
				{ return types->GetHierarchy().GetMemoryBytes(); }});
		}
		AddTypes("Effects", m_effects, [this]
			{ return m_effects.ReadTypeTable(); });
		AddTypes("Decals", m_decals, [this]
			{ return m_decals.ReadTypeTable(); });
	}

	const std::vector<Reader>& Get() const { return m_readers; }
	CDocumentTables& Tables() { return m_tables; }

private:
	template <typename Record>
	void AddDocument(const char* table, bool (CDocumentTables::*read)(), const CIdIndexedTable<Record>& (CDocumentTables::*get)() const)
	{
		CDocumentTables* tables = &m_tables;
		m_readers.push_back({table, [tables, read](L_ResourceDatabase&)
			{ return (tables->*read)(); },
			[tables, get]
			{ return (tables->*get)().GetIdLimit(); },
			[tables, get](uint32_t id)
			{ return AnswerOf((tables->*get)(), id); },
			[tables, get]
			{ return (tables->*get)().GetMemoryBytes(); }});
	}
	template <typename Record>
	void AddTypes(const char* table, const CTypeTable<Record>& types, std::function<bool()> read)
	{
		const CTypeTable<Record>* list = &types;
		m_readers.push_back({table, [read](L_ResourceDatabase&)
			{ return read(); },
			[list]
			{ return list->GetCount(); },
			[list](uint32_t id)
			{
				const Record* record = list->GetRecord(id);
				return record != nullptr ? Answer{record->present != 0, record->rowName.GetNarrow()} : Answer{};
			},
			[list]
			{ return list->GetRecords().GetMemoryBytes(); }});
	}

	CDocumentTables m_tables;
	CPlaceableTypeTable m_units, m_buildings, m_objects;
	CEffectTypeTable m_effects;
	CDecalTypeTable m_decals;
	std::vector<Reader> m_readers;
};

std::string RowName(uint32_t id)
{
	return "ROW" + std::to_string(id);
}

// The tables with the rows of the given ids, each row named after its id.
std::string TablesWithRows(const std::vector<std::string>& names, const std::vector<uint32_t>& ids)
{
	std::string tables;
	for (const std::string& name : names)
	{
		std::vector<std::string> rows;
		for (uint32_t id : ids)
			rows.push_back("{\"id\": " + std::to_string(id) + ", \"name\": \"" + RowName(id) + "\"}");
		tables += (tables.empty() ? "" : ",") + Table(name, {"Name:string"}, rows);
	}
	return tables;
}

std::vector<std::string> TableNames(const std::vector<Reader>& readers)
{
	std::vector<std::string> names;
	for (const Reader& reader : readers)
		if (std::find(names.begin(), names.end(), reader.table) == names.end())
			names.push_back(reader.table);
	return names;
}

using DocumentTableMemoryTest = TableDatabaseTest;

TEST_F(DocumentTableMemoryTest, TablesHoldTheirRowsAndAnswerEveryIdAsAnArrayWould)
{
	struct Case
	{
		const char* name;
		std::vector<uint32_t> ids;
	};
	const Case cases[] = {
		{"one row at the top id", {TopId}},
		{"ids 0 and the top id", {0, TopId}},
		{"rows out of order", {TopId, 5, 0}},
		{"no rows", {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<std::string> names;
		{
			Readers probe(GetResourceDatabase());
			names = TableNames(probe.Get());
		}
		LoadTables(TablesWithRows(names, c.ids));
		Readers readers(GetResourceDatabase());
		const uint32_t limit = c.ids.empty() ? 0 : *std::max_element(c.ids.begin(), c.ids.end()) + 1;
		for (const Reader& reader : readers.Get())
		{
			SCOPED_TRACE(reader.table);
			AllocationCounter counter;
			ASSERT_TRUE(reader.read(GetResourceDatabase()));
			EXPECT_LE(counter.GetBytes(), ReadBound);
			EXPECT_LE(reader.memory(), 1024 + c.ids.size() * 1024);
			EXPECT_EQ(reader.idLimit(), limit);
			for (uint32_t id : {0u, 1u, 5u, TopId - 1, TopId, TopId + 1})
			{
				const bool present = std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
				const Answer answer = reader.lookUp(id);
				EXPECT_EQ(answer.present, present) << id;
				EXPECT_EQ(answer.rowName, present ? RowName(id) : "") << id;
			}
		}
		GetResourceDatabase().Clear();
	}
}

TEST_F(DocumentTableMemoryTest, RowsOfOneNameShareTheFirstRowsId)
{
	// The id comes from the row's name: a name the table repeats reads into the first row's id,
	// the later values winning, wherever the rows lie.
	LoadTables(Table("Clans", {"Name:string"},
		{R"({"id": 9, "name": "TWICE", "values": {"Name": "first"}})", R"({"id": 3, "name": "ONCE", "values": {"Name": "one"}})",
			R"({"id": 12, "name": "TWICE", "values": {"Name": "second"}})"}));
	CDocumentTables tables(GetResourceDatabase());
	ASSERT_TRUE(tables.ReadClanTable());
	const CIdIndexedTable<DatabaseNameRecord>& clans = tables.GetClans();
	EXPECT_EQ(clans.GetIdLimit(), 13u);
	EXPECT_EQ(clans.GetRowCount(), 2u);
	EXPECT_STREQ(clans[9].text.GetNarrow(), "second");
	EXPECT_STREQ(clans[3].text.GetNarrow(), "one");
	EXPECT_EQ(clans[12].present, 0);
	uint32_t id = 0;
	ASSERT_NE(clans.FindFrom(4, id), nullptr);
	EXPECT_EQ(id, 9u);
	EXPECT_EQ(clans.FindFrom(10, id), nullptr);
}

TEST_F(DocumentTableMemoryTest, ARowIdPastTheFormatsLimitRefusesTheWholeDatabase)
{
	// rdbgen refuses such an id, so the row's id is written afterwards: a marker id, patched
	// in the table file to all bits set (-1).
	constexpr uint32_t Marker = 0x00ABCDEF;
	LoadTables(Table("Clans", {"Name:string"}, {"{\"id\": " + std::to_string(Marker) + ", \"name\": \"HIGH\"}"}));
	GetResourceDatabase().Clear();
	const fs::path table = m_folder / "Clans.rtb";
	std::ifstream in(table, std::ios::binary);
	std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
	in.close();
	const char marker[4] = {char(0xEF), char(0xCD), char(0xAB), 0};
	auto at = std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
	ASSERT_NE(at, bytes.end());
	std::fill(at, at + 4, char(0xFF));
	std::ofstream(table, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

	AllocationCounter counter;
	EXPECT_FALSE(GetResourceDatabase().Load(L_String((m_folder / "Tovara.rdx").c_str())));
	// The refusal names the table, which the document shows before it gives up.
	EXPECT_NE(GetResourceDatabase().GetLoadFailure().find("Clans.rtb"), std::string::npos) << GetResourceDatabase().GetLoadFailure();
	CDocumentTables tables(GetResourceDatabase());
	EXPECT_FALSE(tables.ReadClanTable());
	EXPECT_EQ(tables.GetClans().GetRowCount(), 0u);
	EXPECT_LE(counter.GetBytes(), ReadBound + bytes.size());
}

TEST_F(DocumentTableMemoryTest, PathingCategoriesPastTheLayerLimitAreRefusedByName)
{
	struct Case
	{
		uint32_t id;
		bool read;
	};
	for (const Case& c : {Case{CDocumentTables::PathingCategoryIdLimit - 1, true}, Case{CDocumentTables::PathingCategoryIdLimit, false},
			 Case{TopId, false}})
	{
		SCOPED_TRACE(c.id);
		LoadTables(Table("PathingCategories", {"Name:string"}, {"{\"id\": " + std::to_string(c.id) + ", \"name\": \"FAR\"}"}));
		CDocumentTables tables(GetResourceDatabase());
		AllocationCounter counter;
		EXPECT_EQ(tables.ReadPathingCategoryTable(), c.read);
		EXPECT_LE(counter.GetBytes(), ReadBound);
		if (c.read)
		{
			ASSERT_EQ(tables.GetPathingCategories().size(), c.id + 1);
			EXPECT_TRUE(tables.GetPathingCategories().back().Present);
			EXPECT_FALSE(tables.GetPathingCategories().front().Present);
			EXPECT_TRUE(tables.GetError().IsEmpty());
		}
		else
		{
			EXPECT_TRUE(tables.GetPathingCategories().empty());
			const std::string error = tables.GetError().GetNarrow();
			EXPECT_NE(error.find("\"PathingCategories\""), std::string::npos) << error;
			EXPECT_NE(error.find(std::to_string(c.id)), std::string::npos) << error;
		}
		GetResourceDatabase().Clear();
	}
}

// The document built on the sample content's archives with a database of the given tables.
class DocumentOnHostileDatabaseTest : public TableDatabaseTest
{
protected:
	void SetUp() override
	{
		TableDatabaseTest::SetUp();
		const fs::path archives = m_folder / "Archives";
		fs::create_directories(archives);
		for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(TOVARA_SAMPLE_CONTENT) / "Archives"))
			fs::create_symlink(entry.path(), archives / entry.path().filename());
		StartEditorProcess();
	}
	void TearDown() override
	{
		StopEditorProcess(m_document);
		TableDatabaseTest::TearDown();
	}

	void WriteDatabase(const std::string& tables)
	{
		rdbgen::RdbDatabase database;
		std::string error;
		ASSERT_TRUE(rdbgen::ParseDatabaseJson("{\"tables\": [" + tables + "]}", rdbgen::NewestTableVersion, database, error))
			<< error;
		fs::create_directories(m_folder / "Database");
		ASSERT_TRUE(rdbgen::WriteDatabase(database, (m_folder / "Database" / "Tovara.rdx").string(), error)) << error;
	}
	CWedDocSetup Setup() const
	{
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(m_folder.c_str());
		return setup;
	}

	std::unique_ptr<CWedDoc> m_document;
};

TEST_F(DocumentOnHostileDatabaseTest, ADocumentOpensInTheSameMemoryWhereverItsRowsSit)
{
	// Every table the document and its engine caches read has one row, at id 0 or at the top;
	// the pathing categories keep their two layers. The engine's indexed caches are sized too.
	std::vector<std::string> names;
	{
		Readers probe(GetResourceDatabase());
		names = TableNames(probe.Get());
	}
	for (const char* counted : {"Materials", "SoundEvents", "TerrainSets"})
		names.push_back(counted);
	const std::string pathing =
		Table("PathingCategories", {"Name:string"}, {R"({"id": 0, "name": "Ground"})", R"({"id": 1, "name": "Hover"})"});
	size_t bytes[2] = {};
	const uint32_t ids[2] = {0, TopId};
	for (uint32_t i = 0; i < 2; ++i)
	{
		SCOPED_TRACE(ids[i]);
		WriteDatabase(TablesWithRows(names, {ids[i]}) + "," + pathing);
		{
			AllocationCounter counter;
			m_document = std::make_unique<CWedDoc>(Setup());
			bytes[i] = counter.GetBytes();
		}
		EXPECT_EQ(m_document->GetTables().GetTextures().GetIdLimit(), ids[i] + 1);
		EXPECT_EQ(m_document->GetTables().GetTextures()[ids[i]].rowName.GetNarrow(), RowName(ids[i]));
		EXPECT_EQ(m_document->GetWorld().GetPassabilityLayerCount(), 2u);
		StopEditorProcess(m_document);
		StartEditorProcess();
	}
	EXPECT_LE(bytes[1], bytes[0] + ReadBound) << "row at 0: " << bytes[0] << " bytes, at the top: " << bytes[1];
}

// In the child the presenter writes what reached it to stderr, where the parent matches it.
void PresentToStderr(const char16_t* text, const char16_t* caption, uint32_t style)
{
	std::fprintf(stderr, "[presented] ");
	PresentMessageOnStderr(text, caption, style);
}

TEST_F(DocumentOnHostileDatabaseTest, APathingTableOfTooManyLayersEndsTheProgramNamingIt)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	WriteDatabase(Table("PathingCategories", {"Name:string"}, {"{\"id\": " + std::to_string(TopId) + ", \"name\": \"FAR\"}"}));
	const CWedDocSetup setup = Setup();
	EXPECT_EXIT(
		{
			SetMessagePresenter(PresentToStderr);
			CWedDoc document(setup);
		},
		testing::ExitedWithCode(1),
		"^\\[presented\\] Quelmar Fatal: OpenArchives\\(\\) failed\\. The database table \"PathingCategories\" has row ids up to 16777215[^\n]*\n$");
}
}
