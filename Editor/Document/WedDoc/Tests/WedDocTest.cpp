// The document built on a content tree headless: what construction leaves, the players its
// reset gives from the TeamColors rows, the fatal end when the content cannot be read, and a
// construct, close, destroy and stop that leaves no archive, no database and no engine behind.
#include "CWedDoc.h"
#include "EditorProcess.h"
#include "L_ArchiveRegistry.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "MemorySettingsStore.h"
#include "MessagePresenter.h"
#include "RdbJson.h"
#include "RdbWriter.h"
#include "TableDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

const fs::path SampleContent = TOVARA_SAMPLE_CONTENT;

class WedDocTest : public testing::Test
{
protected:
	void SetUp() override
	{
		m_folder = fs::temp_directory_path() / ("TovaraWedDocTest." + std::to_string(getpid()));
		fs::remove_all(m_folder);
		StartEditorProcess();
	}
	void TearDown() override
	{
		StopEditorProcess(m_document);
		std::error_code ignored;
		fs::current_path(fs::temp_directory_path(), ignored);
		fs::remove_all(m_folder, ignored);
	}

	static CWedDocSetup SetupFor(const fs::path& folder)
	{
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(folder.c_str());
		return setup;
	}

	// A content tree of the sample content's archives (less the one named skip) and, when
	// tables is not null, a database of those tables only.
	fs::path MakeContent(const char* skip, const std::string* tables)
	{
		const fs::path archives = m_folder / "Archives";
		fs::create_directories(archives);
		for (const fs::directory_entry& entry : fs::directory_iterator(SampleContent / "Archives"))
			if (entry.path().filename() != (skip != nullptr ? skip : ""))
				fs::create_symlink(entry.path(), archives / entry.path().filename());
		if (tables != nullptr)
		{
			rdbgen::RdbDatabase database;
			std::string error;
			EXPECT_TRUE(
				rdbgen::ParseDatabaseJson("{\"tables\": [" + *tables + "]}", rdbgen::NewestTableVersion, database, error))
				<< error;
			fs::create_directories(m_folder / "Database");
			EXPECT_TRUE(rdbgen::WriteDatabase(database, (m_folder / "Database" / "Tovara.rdx").string(), error)) << error;
		}
		return m_folder;
	}

	fs::path m_folder;
	std::unique_ptr<CWedDoc> m_document;
};

TEST_F(WedDocTest, ConstructionOnTheSampleContent)
{
	m_document = std::make_unique<CWedDoc>(SetupFor(SampleContent));
	CWedDoc& document = *m_document;

	// The history holds its permanent entry only.
	const L_PointerList& entries = document.GetHistory().GetEntries();
	ASSERT_EQ(entries.GetCount(), 1u);
	EXPECT_STREQ(CUndoHistory::EntryOf(document.GetHistory().GetCurrentNode())->GetName().GetNarrow(), "Start History");

	// Every archive is open and the world has a passability layer per pathing row.
	for (uint32_t i = 0; i < ContentArchiveCount; ++i)
		EXPECT_NE(document.GetArchiveNode(ContentArchiveSlot(i)), nullptr) << V3X_CONTENT_ARCHIVES[i].archive;
	const auto& categories = document.GetTables().GetPathingCategories();
	ASSERT_EQ(categories.size(), 2u);
	ASSERT_EQ(document.GetWorld().GetPassabilityLayerCount(), 2u);
	for (uint32_t i = 0; i < 2; ++i)
		EXPECT_EQ(document.GetWorld().GetPassabilityLayer(i)->Name, categories[i].RowName);
	EXPECT_EQ(document.GetShownPassabilityLayer(), 0);
	EXPECT_EQ(document.GetWalkableSurfaces().GetFreeList().GetCount(), WalkableSurfacePool::SurfaceCount);

	// The catalogue read the sample's types of every map-object kind.
	const CPlaceableCatalog& catalog = document.GetCatalog();
	EXPECT_TRUE(catalog.IsLoaded());
	const struct
	{
		int32_t kind, type;
		const char* name;
	} types[] = {{PlaceableUnit, 1, "Archer"}, {PlaceableBuilding, 40, "Barracks"}, {PlaceableObject, 547, "Wall"}};
	for (const auto& type : types)
	{
		const CPlaceableType* record = catalog.GetTypeRecord(type.kind, type.type);
		ASSERT_NE(record, nullptr) << type.name;
		EXPECT_STREQ(record->name.GetNarrow(), type.name);
	}

	// No stored preferences: the switches of a fresh install, Sky and Locked Items on.
	const CEditorSettings& settings = document.GetSettings();
	EXPECT_EQ(settings.showBrushesWindow, 1); // a window bit of the stored default
	EXPECT_EQ(settings.showCameraPlanes, 1);
	EXPECT_EQ(settings.showWalkableMeshes, 0);
	EXPECT_EQ(settings.showLightRanges, 0);
	EXPECT_EQ(settings.showSky, 1);
	EXPECT_EQ(settings.showLockedItems, 1);
	EXPECT_FALSE(document.GetSkyBox().IsEnabled());
	EXPECT_FALSE(document.IsSkyDomeInUse());
	EXPECT_TRUE(document.IsFirstNew());
	EXPECT_FALSE(document.IsWorldLoaded());

	// The item counter starts at 1; an id is the counter after raising it.
	EXPECT_EQ(document.GetItemCounter(), 1u);
	EXPECT_EQ(document.NewItemId(), 2u);
	EXPECT_EQ(document.NewItemId(), 3u);

	// Players 0 (the designer) and 9 (the computer) take part; the sample has team colours
	// 0 to 3 only, so the later players keep colour 0.
	document.ResetPlayerSettings();
	for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
	{
		const CPlayerSettings& player = document.GetPlayer(i);
		EXPECT_EQ(player.inUse, i == 0 || i == 9 ? 1 : 0) << i;
		EXPECT_EQ(player.teamColor, i < 4 ? int32_t(i) : 0) << i;
	}
	EXPECT_EQ(document.GetPlayer(0).control, CPlayerSettings::ControlHuman);
	EXPECT_EQ(document.GetPlayer(0).playerIndex, 0);
	EXPECT_EQ(document.GetPlayer(9).control, CPlayerSettings::ControlAI);
	EXPECT_EQ(document.GetPlayer(9).playerIndex, 9);
	EXPECT_EQ(document.GetPlayer(4).playerIndex, -1);
}

TEST_F(WedDocTest, StoredViewOptionsReplaceTheConstructionValues)
{
	MemorySettingsStore store;
	store.WriteInt("Settings", "ViewOptions", 0x1); // object models only
	CWedDocSetup setup = SetupFor(SampleContent);
	setup.settings = &store;
	m_document = std::make_unique<CWedDoc>(setup);
	const CEditorSettings& settings = m_document->GetSettings();
	EXPECT_EQ(settings.showObjectModels, 1);
	EXPECT_EQ(settings.showWater, 0);
	EXPECT_EQ(settings.showGrass, 0);
	EXPECT_EQ(settings.showSky, 1); // not stored: on at every start
	EXPECT_EQ(settings.showLockedItems, 1);
}

TEST_F(WedDocTest, EachPlayerTakesTheFirstPresentTeamColourFromItsOwnRow)
{
	struct Case
	{
		const char* name;
		std::vector<int> rows;
		int32_t expected[CPlayerSettings::PlayerSlotCount];
	};
	const Case cases[] = {
		{"rows 0 to 9", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
		{"row 3 missing", {0, 1, 2, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 4, 4, 5, 6, 7, 8, 9}},
		{"only rows 2 and 12", {2, 12}, {2, 2, 2, 12, 12, 12, 12, 12, 12, 12}}};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.name);
		std::vector<std::string> rows;
		for (int id : test.rows)
			rows.push_back("{\"id\": " + std::to_string(id) + ", \"name\": \"TC" + std::to_string(id) +
				"\", \"values\": {\"Red\": 1}}");
		const std::string tables = Table("TeamColors", {"Red:integer"}, rows);
		StopEditorProcess(m_document);
		fs::remove_all(m_folder);
		StartEditorProcess();
		m_document = std::make_unique<CWedDoc>(SetupFor(MakeContent(nullptr, &tables)));
		m_document->ResetPlayerSettings();
		for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
			EXPECT_EQ(m_document->GetPlayer(i).teamColor, test.expected[i]) << "player " << i;
	}
}

TEST_F(WedDocTest, ConstructCloseDestroyAndStopLeaveNothingBehind)
{
	m_document = std::make_unique<CWedDoc>(SetupFor(SampleContent));
	CWedDoc& document = *m_document;
	EXPECT_EQ(L_ArchiveRegistry::Instance().GetOpenCount(), ContentArchiveCount);

	// The first New registers the document for a restored device and marks it clean.
	document.SetModifiedFlag(true);
	ASSERT_TRUE(document.OnNewDocument());
	EXPECT_FALSE(document.IsFirstNew());
	EXPECT_FALSE(document.IsModified());
	EXPECT_EQ(L_Rasterizer::deviceRestoredUserData, &document);
	CWedDoc::OnDeviceRestored(&document); // headless: nothing to refill, no rasterizer to reset

	document.GetScriptNames().Add(L_String("Gate"));
	document.SetModifiedFlag(true);
	// Placed items are the catalogue's: Close deletes them, destruction those placed after.
	auto placed = [&](int32_t kind)
	{
		auto* item = new CMapObject();
		item->SetKind(kind);
		item->SetId(document.NewItemId());
		document.GetCatalog().AddItem(item);
	};
	placed(PlaceableUnit);
	placed(PlaceableObject);
	document.OnCloseDocument();
	EXPECT_TRUE(document.GetCatalog().GetItemList(PlaceableUnit)->IsEmpty());
	EXPECT_TRUE(document.GetCatalog().GetItemList(PlaceableObject)->IsEmpty());
	placed(PlaceableBuilding);
	EXPECT_FALSE(document.IsModified());
	EXPECT_FALSE(document.GetScriptNames().IsInUse(L_String("Gate")));
	EXPECT_EQ(document.GetPlayer(0).inUse, 1);
	EXPECT_EQ(document.GetModelList().GetRecordCount(), 0u);

	// The document gives back nine archives; UVAs, TextureAnimations and Cloths stay until
	// the stop, and no callback is left pointing at the dead document.
	m_document.reset();
	EXPECT_EQ(L_ArchiveRegistry::Instance().GetOpenCount(), 3u);
	EXPECT_EQ(L_Rasterizer::deviceRestoredUserData, nullptr);
	EXPECT_EQ(L_Rasterizer::deviceRestoredCallback, nullptr);

	StopEditorProcess(m_document);
	EXPECT_EQ(L_ArchiveRegistry::Instance().GetOpenCount(), 0u);
	EXPECT_FALSE(GetResourceDatabase().IsLoaded());
	EXPECT_FALSE(IsEngineStarted());
	StartEditorProcess(); // for the fixture's own stop
}

// In the child the presenter writes what reached it to stderr, where the parent matches it.
void PresentToStderr(const char16_t* text, const char16_t* caption, uint32_t style)
{
	std::fprintf(stderr, "[presented] ");
	PresentMessageOnStderr(text, caption, style);
}

class WedDocDeathTest : public WedDocTest
{
protected:
	void SetUp() override
	{
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		WedDocTest::SetUp();
	}
};

// Content that cannot be read ends the program with one message, which names the file that
// failed.
TEST_F(WedDocDeathTest, ContentThatCannotBeReadEndsTheProgram)
{
	const std::string tables = Table("TeamColors", {"Red:integer"}, {R"({"id": 0, "name": "TC0"})"});
	struct Case
	{
		const char* name;
		const char* missingArchive;
		const std::string* database;
		const char* says; // after the fatal path's words
	};
	const Case cases[] = {
		{"a missing archive", "Cloths.V3X", &tables, "The archive could not be read: /.*/Archives/Cloths\\.V3X: cannot be opened"},
		{"no database", nullptr, nullptr, "The database could not be read: /.*/Database/Tovara\\.rdx: cannot be opened"},
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.name);
		fs::remove_all(m_folder);
		const CWedDocSetup setup = SetupFor(MakeContent(test.missingArchive, test.database));
		EXPECT_EXIT(
			{
				SetMessagePresenter(PresentToStderr);
				CWedDoc document(setup);
			},
			testing::ExitedWithCode(1), std::string("^\\[presented\\] Quelmar Fatal: OpenArchives\\(\\) failed\\. ") + test.says + "\n$");
	}
}
}
