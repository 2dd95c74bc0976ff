// New and Open on the document, headless on the recording device: the New Level answers turned
// into a flat world, world files of every version turned into the editor's carried records
// with their names and ids, the failures that leave no world, and the passability overlay.
#include "RasterizerFixture.h"

#include "CWedDoc.h"
#include "DocumentEngine.h"
#include "DocumentObserver.h"
#include "DocumentPrompts.h"
#include "EffectPools.h"
#include "L_EffectInstance.h"
#include "L_Archive.h"
#include "CNameList.h"
#include "L_ArchiveRegistry.h"
#include "L_ClothSystem.h"
#include "L_LakeManager.h"
#include "L_ResourceDatabase.h"
#include "L_SortedStringTable.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "L_TerrainPatch.h"
#include "RdbJson.h"
#include "RdbWriter.h"
#include "TableDatabase.h"
#include "TempFolder.h"
#include "TerrainTileTextures.h"
#include "WorldWriters.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const fs::path SampleContent = TOVARA_SAMPLE_CONTENT;

class NewLevelPrompts : public DocumentPrompts
{
public:
	Answer AskYesNoCancel(const L_String&) override { return AnswerNo; }
	bool AskSavePath(const L_String&, L_String&) override { return false; }
	bool AskNewLevel(CNewLevelAnswers& shown) override
	{
		++asked;
		if (!accept)
			return false;
		shown = answers;
		return true;
	}

	CNewLevelAnswers answers;
	bool accept = true;
	int asked = 0;
};

class HintObserver : public DocumentObserver
{
public:
	void TitleChanged(const L_String&) override {}
	void UpdateViews(ViewHint hint, uint32_t) override { hints.push_back(hint); }
	void RefillHistory() override {}
	void RepaintHistory() override {}
	void InvalidateView() override {}
	void CentreViewOnMap() override {}
	void RefreshMinimap() override {}
	void RefreshBrushWindow() override {}

	std::vector<int32_t> hints;
};

std::string Narrow(const L_String& text)
{
	return text.GetNarrow();
}

// Every marker of the document, typed or kept aside for want of its type, by id.
struct MarkerInfo
{
	uint32_t id;
	std::string name;
	const CMarkerItem* marker;
};
std::vector<MarkerInfo> MarkersOf(CWedDoc& document)
{
	std::vector<const CMarkerItem*> all;
	for (const CMarkerItem* marker : document.GetMarkers().CollectAllMarkers())
		all.push_back(marker);
	for (const auto& marker : document.GetMarkers().GetUntyped())
		all.push_back(marker.get());
	std::vector<MarkerInfo> markers;
	for (const CMarkerItem* marker : all)
	{
		L_String name;
		marker->GetName(name);
		markers.push_back({marker->GetId(), Narrow(name), marker});
	}
	std::sort(markers.begin(), markers.end(), [](const MarkerInfo& a, const MarkerInfo& b)
		{ return a.id < b.id; });
	return markers;
}

class WedDocWorldTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		m_previousFolder = fs::current_path();
		m_prompts.answers.textureSetName = "Grassland";
		m_prompts.answers.textureSetRow = 0;
	}

	void TearDown() override
	{
		// The document gives its terrain and lakes back before the managers go, and the
		// objects' models before the cloth system.
		m_document.reset();
		if (m_clothStarted)
			L_ClothSystem::Shutdown();
		StopTerrainAndLakes();
		fs::current_path(m_previousFolder);
		SaveStartDirectory();
		RasterizerTest::TearDown();
	}

	// The document on a content tree, its first New done, the engine's terrain and lake pools
	// ready as the view leaves them.
	CWedDoc& MakeDocument(const fs::path& content = SampleContent, bool startDevice = true)
	{
		if (startDevice)
		{
			EXPECT_TRUE(Start());
		}
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(content.c_str());
		m_document = std::make_unique<CWedDoc>(setup);
		EXPECT_TRUE(StartTerrainAndLakes(*m_document));
		m_document->SetPrompts(&m_prompts);
		m_document->SetObserver(&m_observer);
		EXPECT_TRUE(m_document->OnNewDocument());
		return *m_document;
	}

	// The description written as a world file of the version in the test's folder; its path in
	// the program's form.
	L_String WriteWorld(const WorldWriters::WorldDescription& description, uint32_t version, const char* name)
	{
		std::vector<uint8_t> bytes;
		EXPECT_TRUE(WorldWriters::WriteWorldFile(description, version, bytes)) << version;
		m_files.MakeFile(name, bytes);
		return m_files.Program(name);
	}

	// The model list as the view loads it, so that map objects can be placed.
	void LoadModels()
	{
		L_ClothSystem::Init(nullptr, nullptr, L_ModelSystem::EditorParams.vertexFormat, false);
		m_clothStarted = true;
		ASSERT_TRUE(m_document->LoadModelList());
	}

	// A placed item of the kind and type with a fresh id, at (x, y).
	CWorldItem* Place(int32_t kind, int32_t type, float x, float y)
	{
		CPlaceableCatalog& catalog = m_document->GetCatalog();
		const CPlaceableType* record = kind <= int32_t(PlaceableObject) ? catalog.GetTypeRecord(kind, type) : nullptr;
		CWorldItem* item = catalog.CreateItem(kind, type, m_document->NewItemId(), 0, record != nullptr ? record->model : -1);
		EXPECT_NE(item, nullptr) << kind << " " << type;
		if (item != nullptr)
			item->SetPosition(L_Vector(x, y, 0.0f));
		return item;
	}

	// The document made again from nothing, as a new run of the editor has it.
	void FreshDocument()
	{
		m_document.reset();
		L_ClothSystem::Shutdown();
		m_clothStarted = false;
		L_LakeManager::Kill();
		L_TerrainManager::Kill();
		MakeDocument(SampleContent, false);
		LoadModels();
	}

	std::vector<uint8_t> FileBytes(const char* name) const
	{
		std::ifstream in(m_files.System(name), std::ios::binary);
		return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
	}

	bool m_clothStarted = false;
	NewLevelPrompts m_prompts;
	HintObserver m_observer;
	TempFolder m_files;
	std::unique_ptr<CWedDoc> m_document;
	fs::path m_previousFolder;
};

// The sample content's types: unit 0 (Soldier), building 40 (the catapult the game type wants),
// objects 544 (Place of Power) and 545 (Deck, walkable), effect 1 and decal 1.
constexpr uint32_t Soldier = 0, Deck = 545;
constexpr int32_t Catapult = 40, PlaceOfPower = 544, Smoke = 1, Scorch = 1;
// Its effect types 1 (Smoke) and 2 (Fire), and decal type 1 (Scorch).
constexpr int32_t SmokeEffect = 1, FireEffect = 2;
constexpr uint32_t ScorchDecal = 1;

// Names chosen so that the build shows its order: two "Gate"s (a placed object first, then a
// sound), records without names, an object of a type the tables do not have, and a record
// named as the default boundary set.
WorldWriters::WorldDescription NamedWorld()
{
	WorldWriters::WorldDescription d = WorldWriters::SampleWorldDescription();
	d.terrain.lakeId = 3;
	d.terrain.waterLevel = 1.0f;
	d.strings = {"Alpha", "Beta", "DEFAULT_CAMERA_BOUNDARY", "Gate", "Lamp", "Marker", "Smoke", "Torch"}; // in table order
	d.objects.resize(3);
	d.objects[0].block = PlacedObjectRecord();
	d.objects[0].block.NameIndex = 3;
	d.objects[0].block.Kind = 0;
	d.objects[0].block.TypeIndex = Soldier;
	d.objects[0].block.PlayerId = 1;
	d.objects[0].block.Hitpoints = 40;
	d.objects[0].block.HeightOffset = 0.5f;
	d.objects[0].block.Position = L_Vector(6.0f, 7.0f, 0.75f, 1.0f);
	d.objects[1].block.TypeIndex = 60000; // a building type the tables do not have
	d.objects[2].block = PlacedObjectRecord();
	d.objects[2].block.NameIndex = -1;
	d.objects[2].block.Kind = 2;
	d.objects[2].block.TypeIndex = Deck;
	// Two effects, then two decals: one named as the smoke, one nameless.
	d.effects.assign(2, PlacedEffectRecord());
	d.effects[0].NameIndex = 7;
	d.effects[0].EffectId0 = d.effects[0].EffectId1 = FireEffect;
	d.effects[0].Position = L_Vector(5.0f, 6.0f, 0.75f, 1.0f);
	d.effects[0].HeightOffset = 0.5f;
	d.effects[0].Scale = L_Vector(2.0f, 2.0f, 2.0f, 1.0f);
	d.effects[0].Opacity = 0.25f;
	d.effects[0].Locked = 1;
	d.effects[1].NameIndex = 6;
	d.effects[1].EffectId0 = d.effects[1].EffectId1 = SmokeEffect;
	d.effects[1].Position = L_Vector(9.0f, 3.0f, 0.0f, 1.0f);
	d.decals.assign(2, PlacedDecalRecord());
	d.decals[0].NameIndex = 6;
	d.decals[0].TypeIndex = ScorchDecal;
	d.decals[0].Position = L_Vector(4.0f, 4.0f, 0.0f, 1.0f);
	d.decals[0].Opacity = 0.5f;
	d.decals[0].Priority = 7;
	d.decals[0].DecalFlag = 1;
	d.decals[0].Locked = 1;
	d.decals[1].NameIndex = -1;
	d.decals[1].TypeIndex = ScorchDecal;
	d.decals[1].Position = L_Vector(12.0f, 4.0f, 0.0f, 1.0f);
	const MarkerRecord withParameters = d.markers[1];
	d.markers.assign(3, MarkerRecord());
	d.markers[0].NameIndex = 5;
	d.markers[1].NameIndex = -1;
	d.markers[2] = withParameters;
	d.markers[2].NameIndex = 0;
	d.cameraPaths[0].nameIndex = 1;
	for (CameraPathNodeRecord& node : d.cameraPaths[0].nodes)
		node.NameIndex = -1;
	d.cameraPaths[0].nodes[1].Tension = 3.0f;
	d.waypoints[0].NameIndex = -1;
	d.cameraBoundaries.resize(2);
	d.cameraBoundaries[0].NameIndex = 2;
	d.cameraBoundaries[0].Right = 12.0f;
	d.cameraBoundaries[1].NameIndex = 0;
	d.cameraBoundaries[1].Left = 5.0f;
	d.sounds[0].NameIndex = 3;
	d.sounds[1].NameIndex = -1;
	d.pointLights.resize(2);
	d.pointLights[0].nameIndex = 4;
	d.pointLights[0].keyframes.resize(3);
	const float times[3] = {0.75f, 0.25f, 0.5f};
	for (uint32_t i = 0; i < 3; ++i)
	{
		d.pointLights[0].keyframes[i].Time = times[i];
		d.pointLights[0].keyframes[i].Radius = float(i);
	}
	d.pointLights[1].nameIndex = -1;
	d.cameraPlanes.assign(1, CameraPlaneRecord{7, 10.0f, 2.0f, 3.0f, 8.0f});
	return d;
}
}

TEST(NewLevelAnswersTest, CustomSizesAndTheSizeTable)
{
	const struct
	{
		int32_t width, height;
		uint32_t message;
	} checks[] = {
		{100, 512, 0},
		{512, 100, 0},
		{96, 200, StringCustomSizeTooSmall},
		{200, 99, StringCustomSizeTooSmall},
		{516, 200, StringCustomSizeTooLarge},
		{200, 600, StringCustomSizeTooLarge},
		{102, 200, StringCustomSizeNotQuartered},
		{200, 510, StringCustomSizeNotQuartered},
		{98, 700, StringCustomSizeTooSmall},
	};
	for (const auto& check : checks)
		EXPECT_EQ(CheckCustomLevelSize(check.width, check.height), check.message) << check.width << " x " << check.height;
	EXPECT_EQ(std::u16string(GetDocumentString(StringCustomSizeNotQuartered)), u"Custom values must be divisble by 4.");

	const struct
	{
		int32_t choice, customWidth, customHeight, width, height;
	} sizes[] = {{0, 0, 0, 64, 64}, {1, 0, 0, 128, 128}, {2, 0, 0, 196, 196}, {3, 0, 0, 256, 256}, {4, 100, 512, 50, 256}};
	for (const auto& size : sizes)
	{
		CNewLevelAnswers answers;
		answers.sizeChoice = size.choice;
		answers.customWidth = size.customWidth;
		answers.customHeight = size.customHeight;
		int32_t width = 0, height = 0;
		GetLevelSize(answers, width, height);
		EXPECT_EQ(width, size.width) << size.choice;
		EXPECT_EQ(height, size.height) << size.choice;
	}
}

TEST_F(WedDocWorldTest, ConstructionHoldsTheDefaultBoundarySet)
{
	CWedDoc& document = MakeDocument();
	ASSERT_EQ(document.GetBoundarySets().GetSetCount(), 1u);
	EXPECT_EQ(Narrow(document.GetBoundarySets().GetSet(0)->GetName()), "DEFAULT_CAMERA_BOUNDARY");
	EXPECT_TRUE(document.GetBoundarySets().GetSet(0)->IsDefault());
	EXPECT_TRUE(document.GetScriptNames().IsInUse(L_String("DEFAULT_CAMERA_BOUNDARY")));
}

TEST_F(WedDocWorldTest, NewBuildsAFlatWorldOfTheChosenSize)
{
	CWedDoc& document = MakeDocument();
	// The first New, at construction, asked nothing and built nothing.
	EXPECT_EQ(m_prompts.asked, 0);
	EXPECT_FALSE(document.IsWorldLoaded());
	EXPECT_EQ(document.GetWorld().GetTerrain(), nullptr);
	EXPECT_FALSE(document.IsModified());

	const struct
	{
		int32_t choice, customWidth, customHeight;
		uint32_t columns, rows;
	} cases[] = {{0, 0, 0, 128, 128}, {1, 0, 0, 256, 256}, {2, 0, 0, 392, 392}, {3, 0, 0, 512, 512}, {4, 100, 512, 100, 512}};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.choice);
		m_prompts.answers.sizeChoice = test.choice;
		m_prompts.answers.customWidth = test.customWidth;
		m_prompts.answers.customHeight = test.customHeight;
		ASSERT_TRUE(document.OnNewDocument());
		const L_Terrain* terrain = document.GetWorld().GetTerrain();
		ASSERT_NE(terrain, nullptr);
		EXPECT_EQ(terrain->GetCellColumns(), test.columns);
		EXPECT_EQ(terrain->GetCellRows(), test.rows);
		EXPECT_EQ(document.GetLevelSizeChoice(), test.choice);
		EXPECT_TRUE(document.IsWorldLoaded());
		EXPECT_TRUE(document.IsModified());
		EXPECT_EQ(document.GetHistory().GetEntries().GetCount(), 1u);
		const uint32_t cells = test.columns * test.rows;
		EXPECT_EQ(document.GetVertexSelection().GetBitCount(), (test.columns + 1) * (test.rows + 1));
		EXPECT_EQ(document.GetDisplayCopy(CWedDoc::DisplayAllowMask).GetSetCount(), cells);
		EXPECT_EQ(document.GetDisplayCopy(CWedDoc::DisplayForceOpenMask).GetSetCount(), 0u);
		// Computed without the masks: the flat inside is open, the one-cell border blocked.
		const PassabilityGrid* grid = document.GetWorld().GetPassabilityGrid(0);
		ASSERT_NE(grid, nullptr);
		EXPECT_EQ(grid->GetBits().GetSetCount(), (test.columns - 2) * (test.rows - 2));
		EXPECT_TRUE(document.GetObjectDecalPool().IsCreated());
		EXPECT_TRUE(document.GetDecalPool().IsCreated());
		EXPECT_EQ(document.GetDecalPool().clearMarks, 1);
		EXPECT_EQ(m_observer.hints.back(), DocumentObserver::HintWorldBuilt);
	}
	EXPECT_EQ(m_prompts.asked, 5);

	// The world keeps the fog colour with the alpha it is saved with (0.3 of 255, truncated);
	// the document keeps the colour as it was given.
	EXPECT_EQ(document.GetWorld().FogOfWarColor.value, 0x4C232830u);
	EXPECT_EQ(document.GetFogOfWarColor().value, 0x4B232830u);
	EXPECT_EQ(document.GetWorld().Intensity, 0.3f);
	EXPECT_EQ(document.GetWorld().InitialTime, 0.5f);
	EXPECT_TRUE(document.GetSkyBox().IsEnabled());
	EXPECT_FALSE(document.IsSkyDomeInUse());
	EXPECT_EQ(document.GetWorld().UseSkyBox, 1);
	EXPECT_EQ(document.GetWorld().SkyWrapU, 16.0f);
}

TEST_F(WedDocWorldTest, CancelKeepsTheWorldItsHistoryAndItsFlag)
{
	CWedDoc& document = MakeDocument();
	ASSERT_TRUE(document.OnNewDocument());
	const HLTERRAIN terrain = document.GetWorld().GetTerrainHandle();
	document.SetModifiedFlag(false);
	m_prompts.accept = false;
	EXPECT_FALSE(document.OnNewDocument());
	EXPECT_EQ(document.GetWorld().GetTerrainHandle(), terrain);
	EXPECT_TRUE(document.IsWorldLoaded());
	EXPECT_FALSE(document.IsModified());
	EXPECT_EQ(document.GetHistory().GetEntries().GetCount(), 1u);
	EXPECT_EQ(m_prompts.asked, 2);
}

TEST_F(WedDocWorldTest, NewTakesTheFirstPresentSkyBoxRow)
{
	const fs::path content = m_files.System("content");
	fs::create_directories(content / "Archives");
	for (const fs::directory_entry& entry : fs::directory_iterator(SampleContent / "Archives"))
		fs::create_symlink(entry.path(), content / "Archives" / entry.path().filename());
	const std::string tables = Table("SkyBoxes", {"Name:string", "FrontTexture:integer", "TopTexture:integer"},
		{"{\"id\": 2, \"name\": \"Dusk\", \"values\": {\"Name\": \"Dusk\", \"FrontTexture\": 7, \"TopTexture\": 9}}",
			"{\"id\": 4, \"name\": \"Noon\", \"values\": {\"Name\": \"Noon\", \"FrontTexture\": 8}}"});
	rdbgen::RdbDatabase database;
	std::string error;
	ASSERT_TRUE(rdbgen::ParseDatabaseJson("{\"tables\": [" + tables + "]}", rdbgen::NewestTableVersion, database, error)) << error;
	fs::create_directories(content / "Database");
	ASSERT_TRUE(rdbgen::WriteDatabase(database, (content / "Database" / "Tovara.rdx").string(), error)) << error;

	CWedDoc& document = MakeDocument(content);
	ASSERT_TRUE(document.OnNewDocument());
	EXPECT_EQ(document.GetWorld().SkyIndex, 2);
	EXPECT_EQ(document.GetSkyBox().GetFaceTextureIndex(0), 7);
	EXPECT_EQ(document.GetSkyBox().GetFaceTextureIndex(4), 9);
}

TEST_F(WedDocWorldTest, OpenCarriesTheRecordsWithNamesAndIdsInBuildOrder)
{
	CWedDoc& document = MakeDocument();
	const L_String path = WriteWorld(NamedWorld(), 125, "Named.wor");
	ASSERT_TRUE(document.OnOpenDocument(path)) << document.GetWorld().GetFileError();
	EXPECT_TRUE(document.IsWorldLoaded());
	EXPECT_TRUE(document.IsModified()); // nothing in an open clears it
	EXPECT_EQ(document.GetHistory().GetEntries().GetCount(), 1u);
	EXPECT_EQ(m_observer.hints.back(), DocumentObserver::HintWorldBuilt);
	const World& world = document.GetWorld();

	// Ids come from the one counter (1 after construction) in build order; a record dropped
	// for want of a name has used its ids already, except a point light's, and one of an
	// unknown type takes none. The sample content's models are not loaded here (the view loads
	// them): the soldier is kept without its model, with its values, and one warning each says
	// how many objects lost their model and how many were left out.
	CPlaceableCatalog& catalog = document.GetCatalog();
	ASSERT_EQ(catalog.GetUnits().GetAllItems().GetCount(), 1u);
	EXPECT_EQ(catalog.GetBuildings().GetAllItems().GetCount(), 0u);
	EXPECT_EQ(catalog.GetObjects().GetAllItems().GetCount(), 0u);
	const CMapObject& soldier = *MapObjectOfNode(catalog.GetUnits().GetAllItems().GetHead());
	L_String soldierName;
	soldier.GetName(soldierName);
	EXPECT_EQ(Narrow(soldierName), "Gate");
	EXPECT_EQ(soldier.GetId(), 2u);
	EXPECT_EQ(soldier.hitPoints, 40u);
	EXPECT_EQ(soldier.player, 1);
	EXPECT_EQ(soldier.GetType(), catalog.GetTypeRecord(0, Soldier));
	L_Vector soldierAt;
	soldier.GetPosition(soldierAt);
	EXPECT_EQ(soldierAt.z, 0.75f); // the ground 0.25 and the height offset 0.5
	// The soldier's type names a spot shadow: it lies under it, from the shadow-decal pool,
	// and goes back there with the object.
	ASSERT_NE(L_DecalPool::GetDecal(soldier.GetShadowDecal()), nullptr);
	EXPECT_EQ(document.GetObjectDecalPool().GetActiveCount(), 1u);
	std::vector<std::u16string> warnings;
	for (const PresentedMessage& message : PresentedMessages())
		warnings.push_back(message.text);
	EXPECT_EQ(warnings, (std::vector<std::u16string>{
							u"1 placed objects of an unknown kind or type were left out.",
							u"1 placed objects whose model did not load were kept without a model.",
							u"1 placed objects without a name were left out.",
							u"1 placed markers whose model did not load were kept without it.",
							u"1 placed markers of a marker type the database lacks are kept as they are, but cannot be edited.",
							u"1 placed markers without a name were left out.",
							u"1 placed sounds whose icon did not load were kept without it.",
							u"1 placed sounds without a name were left out.",
							u"1 point lights whose icon did not load were kept without it.",
							u"1 point lights without a name were left out.",
						}));

	const std::vector<MarkerInfo> markers = MarkersOf(document);
	ASSERT_EQ(markers.size(), 2u);
	EXPECT_EQ(markers[0].name, "Marker");
	EXPECT_EQ(markers[0].id, 8u); // after the effects (4, 5) and decals (6, 7)
	EXPECT_EQ(markers[1].name, "Alpha");
	EXPECT_EQ(markers[1].id, 10u);
	EXPECT_EQ(markers[1].marker->GetValues()[1].longValue, 7);

	const auto& paths = document.GetCameraPaths().GetPaths();
	ASSERT_EQ(paths.size(), 1u);
	EXPECT_EQ(Narrow(paths[0]->name), "Beta");
	EXPECT_EQ(paths[0]->id, 11u);
	ASSERT_EQ(paths[0]->nodes.size(), 2u);
	EXPECT_EQ(paths[0]->nodes[0]->id, 12u);
	EXPECT_EQ(paths[0]->nodes[1]->id, 13u);
	EXPECT_EQ(Narrow(paths[0]->nodes[1]->name), "");
	EXPECT_EQ(paths[0]->nodes[1]->tension, 1.0f); // held to -1..1
	EXPECT_EQ(paths[0]->GetDuration(), 4000u);
	EXPECT_EQ(document.GetCameraPaths().GetNodeCount(), 2u);

	const auto& points = document.GetCameraPoints().GetPoints();
	ASSERT_EQ(points.size(), 1u);
	EXPECT_EQ(points[0]->GetId(), 14u);
	L_String pointName;
	points[0]->GetName(pointName);
	EXPECT_EQ(Narrow(pointName), "");

	// The record named as the default set gives the default set its rectangle.
	// The user sets come first, by id; the default set is last.
	const CCameraBoundaryManager& sets = document.GetBoundarySets();
	ASSERT_EQ(sets.GetSetCount(), 2u);
	EXPECT_TRUE(sets.GetSet(1)->IsDefault());
	EXPECT_EQ(sets.GetSet(1)->GetMargin(CCameraBoundarySet::Right), 12.0f);
	EXPECT_EQ(sets.GetSet(1)->GetMargin(CCameraBoundarySet::Left), 0.0f);
	EXPECT_EQ(Narrow(sets.GetSet(0)->GetName()), "AlphaAlpha");
	EXPECT_EQ(sets.GetSet(0)->GetId(), 15u);
	EXPECT_EQ(sets.GetSet(0)->GetMargin(CCameraBoundarySet::Left), 5.0f);

	// The sound is the second "Gate", after the soldier: it becomes "GateGate".
	const auto sounds = document.GetSounds().CollectSounds();
	ASSERT_EQ(sounds.size(), 1u);
	L_String soundName;
	sounds[0]->GetName(soundName);
	EXPECT_EQ(Narrow(soundName), "GateGate");
	EXPECT_EQ(sounds[0]->GetId(), 16u);
	ASSERT_EQ(sounds[0]->GetNodes().size(), 1u);
	EXPECT_EQ(sounds[0]->GetNodes()[0].id, 17u);
	EXPECT_EQ(sounds[0]->GetVolume(), 0.5f);

	const auto lights = document.GetPointLights().CollectLights();
	ASSERT_EQ(lights.size(), 1u);
	L_String lightName;
	lights[0]->GetName(lightName);
	EXPECT_EQ(Narrow(lightName), "Lamp");
	EXPECT_EQ(lights[0]->GetId(), 21u);
	std::vector<float> times, radii;
	for (const auto& key : lights[0]->GetKeyframes())
	{
		times.push_back(key->time);
		radii.push_back(key->range);
	}
	EXPECT_EQ(times, (std::vector<float>{0.25f, 0.5f, 0.75f}));
	EXPECT_EQ(radii, (std::vector<float>{1.0f, 2.0f, 0.0f}));
	EXPECT_EQ(document.GetItemCounter(), 21u);

	for (const char* name : {"Gate", "GateGate", "Marker", "Alpha", "AlphaAlpha", "Beta", "Lamp"})
		EXPECT_TRUE(document.GetScriptNames().IsInUse(L_String(name))) << name;

	// The records the build took are gone from the world; the global light stays there.
	EXPECT_EQ(world.PlacedObjects.GetCount() + world.PlacedEffects.GetCount() + world.PlacedDecals.GetCount() + world.Markers.GetCount() + world.CameraPaths.GetCount() + world.CameraWaypoints.GetCount() +
			world.CameraBoundaries.GetCount() + world.Sounds.GetCount() + world.SoundNodes.GetCount() +
			world.PointLights.GetCount() + world.Lakes.GetCount() + world.CameraPlanes.GetCount() +
			world.PlayerRecords.GetCount(),
		0u);
	EXPECT_EQ(world.GlobalLightKeyframes.GetCount(), 2u);
	EXPECT_EQ(document.GetPlayer(1).stances[0], 1);
	EXPECT_EQ(document.GetPlayer(1).startPosition.x, 8.0f);

	// The water queries answer from the lakes: lake 3 fills the bowl's middle.
	const auto& lakes = document.GetLakes().GetLakesInUse();
	ASSERT_EQ(lakes.size(), 2u);
	EXPECT_NE(lakes[0]->GetSurface(), nullptr);
	EXPECT_EQ(document.GetLakes().GetDetailLevel(), 2);
	const L_Terrain* terrain = world.GetTerrain();
	ASSERT_NE(terrain, nullptr);
	EXPECT_NEAR(CLakeManager::GetWaterDepthAt(8.0f, 8.0f), 1.0f - terrain->GetHeightAt(8.0f, 8.0f), 1e-6f);
	EXPECT_GT(CLakeManager::GetWaterDepthAt(8.0f, 8.0f), 0.0f);
	EXPECT_TRUE(CLakeManager::IsOverLake(8.0f, 8.0f));
	EXPECT_EQ(CLakeManager::GetWaterDepthAt(0.5f, 0.5f), 0.0f);
	EXPECT_EQ(CLakeManager::GetWaterDepthAt(-1.0f, 8.0f), 0.0f);
	EXPECT_EQ(CLakeManager::GetWaterDepthAt(8.0f, 15.995f), 0.0f);

	// Plane (7, 10, 2, 3, 8): number, row end, row start, column start, column end.
	L_ValueList<CCameraPlane>& planes = document.GetCameraPlanes();
	ASSERT_EQ(planes.GetCount(), 1u);
	const CCameraPlane& plane = planes.GetHead()->element;
	EXPECT_EQ(Narrow(plane.name), "Camera Plane 7");
	EXPECT_EQ(plane.selected, 0);
	const float near = terrain->GetNearestVertexHeight(3.0f, 10.0f) + 0.1f;
	const float far = terrain->GetNearestVertexHeight(8.0f, 2.0f) + 0.1f;
	const float expected[4][3] = {{3, 10, near}, {8, 10, far}, {8, 2, far}, {3, 2, near}};
	for (uint32_t i = 0; i < 4; ++i)
	{
		EXPECT_EQ(plane.corners[i].x, expected[i][0]) << i;
		EXPECT_EQ(plane.corners[i].y, expected[i][1]) << i;
		EXPECT_EQ(plane.corners[i].z, expected[i][2]) << i;
	}

	catalog.DeleteAllItems();
	EXPECT_EQ(document.GetObjectDecalPool().GetActiveCount(), 0u);

	// A second open replaces everything: the registry and the lists start again.
	ASSERT_TRUE(document.OnOpenDocument(path));
	EXPECT_EQ(MarkersOf(document).size(), 2u);
	EXPECT_EQ(document.GetCatalog().GetUnits().GetAllItems().GetCount(), 1u);
	document.GetSounds().CollectSounds()[0]->GetName(soundName);
	EXPECT_EQ(Narrow(soundName), "GateGate");
	EXPECT_EQ(document.GetCameraPlanes().GetCount(), 1u);
	EXPECT_EQ(document.GetBoundarySets().GetSetCount(), 2u);
}

TEST_F(WedDocWorldTest, OpenBuildsThePlacedEffectsAndDecals)
{
	CWedDoc& document = MakeDocument();
	// The effect pools as the view builds them; the document goes before them.
	ASSERT_TRUE(InitEffectPools());
	struct PoolsLast
	{
		std::unique_ptr<CWedDoc>& document;
		~PoolsLast()
		{
			document.reset();
			FreeEffectPools();
		}
	} poolsLast{m_document};

	// Beside the named world's two and two: an effect whose definition is not there and a
	// decal of a type the table lacks.
	WorldWriters::WorldDescription description = NamedWorld();
	description.effects.push_back(description.effects[1]);
	description.effects[2].NameIndex = -1;
	description.effects[2].EffectId0 = 60000;
	description.decals.push_back(description.decals[1]);
	description.decals[2].TypeIndex = 60000;
	// The nameless camera points and path nodes would register the empty name themselves.
	description.cameraPaths.clear();
	description.waypoints.clear();
	ASSERT_TRUE(document.OnOpenDocument(WriteWorld(description, 125, "Effects.wor")));
	const uint32_t effectsFirstId = 4; // after the soldier (2) and the nameless deck (3)

	CPlaceableCatalog& catalog = document.GetCatalog();
	ASSERT_EQ(catalog.GetEffects().GetAllItems().GetCount(), 3u);
	std::vector<const CEffectItem*> effects;
	for (const L_PointerList::Node* node = catalog.GetEffects().GetAllItems().GetHead(); node != nullptr; node = node->next)
		effects.push_back(static_cast<const CEffectItem*>(ItemOfNode(node)));
	const struct
	{
		const char* name;
		int32_t type;
		bool running;
	} expectedEffects[] = {{"Torch", FireEffect, true}, {"Smoke", SmokeEffect, true}, {"", 60000, false}};
	for (uint32_t i = 0; i < 3; ++i)
	{
		SCOPED_TRACE(i);
		const CEffectItem& effect = *effects[i];
		L_String name;
		effect.GetName(name);
		EXPECT_EQ(Narrow(name), expectedEffects[i].name);
		EXPECT_EQ(effect.GetId(), effectsFirstId + i);
		EXPECT_EQ(effect.GetKind(), int32_t(PlaceableEffect));
		EXPECT_EQ(effect.GetTypeIndex(), expectedEffects[i].type);
		EXPECT_EQ(effect.GetEffectTypeIndex(), expectedEffects[i].type);
		ASSERT_EQ(effect.GetInstance() != nullptr, expectedEffects[i].running);
		if (effect.GetInstance() != nullptr)
		{
			EXPECT_EQ(effect.GetInstance()->running, 1);
			L_Vector at;
			effect.GetPosition(at);
			EXPECT_EQ(effect.GetInstance()->position.z, at.z);
		}
	}
	EXPECT_EQ(document.GetEffectSystem().GetRunningCount(), 2u);
	// The stored height stands: the ground 0.25 and the height offset 0.5.
	L_Vector torchAt;
	effects[0]->GetPosition(torchAt);
	EXPECT_EQ(torchAt.z, 0.75f);
	EXPECT_EQ(effects[0]->GetEffectScale(), 2.0f);
	EXPECT_EQ(effects[0]->GetOpacity(), 0.25f);
	EXPECT_TRUE(effects[0]->IsLocked());
	EXPECT_FALSE(effects[1]->IsLocked());

	// Decals: the first is the second "Smoke", the nameless one keeps no name and the name the
	// list gave it is not kept either; the one of an unknown type is left out with its id used.
	ASSERT_EQ(catalog.GetDecals().GetAllItems().GetCount(), 2u);
	const auto& named = *static_cast<const CDecalItem*>(ItemOfNode(catalog.GetDecals().GetAllItems().GetHead()));
	const auto& nameless = *static_cast<const CDecalItem*>(ItemOfNode(catalog.GetDecals().GetAllItems().GetTail()));
	L_String name;
	named.GetName(name);
	EXPECT_EQ(Narrow(name), "SmokeSmoke");
	EXPECT_EQ(named.GetId(), effectsFirstId + 3);
	EXPECT_NE(named.GetDecal(), nullptr);
	EXPECT_EQ(named.GetOpacity(), 0.5f);
	EXPECT_EQ(named.GetPriority(), 7);
	EXPECT_EQ(named.GetDecalFlag(), 1);
	EXPECT_TRUE(named.IsLocked());
	L_Vector decalAt;
	named.GetPosition(decalAt);
	EXPECT_EQ(decalAt.x, 4.0f);
	nameless.GetName(name);
	EXPECT_EQ(Narrow(name), "");
	EXPECT_EQ(nameless.GetId(), effectsFirstId + 4);
	EXPECT_NE(nameless.GetDecal(), nullptr);
	EXPECT_EQ(MarkersOf(document)[0].id, effectsFirstId + 6);

	CScriptNameRegistry& names = document.GetScriptNames();
	for (const char* used : {"Torch", "Smoke", "SmokeSmoke"})
		EXPECT_TRUE(names.IsInUse(L_String(used))) << used;
	const std::string typeName = Narrow(catalog.GetDecalType(int32_t(ScorchDecal))->name);
	for (const std::string& unused : {std::string(), typeName + " 1", typeName + " 2"})
		EXPECT_FALSE(names.IsInUse(L_String(unused.c_str()))) << unused;
	EXPECT_EQ(document.GetWorld().PlacedEffects.GetCount() + document.GetWorld().PlacedDecals.GetCount(), 0u);
	std::vector<std::u16string> warnings;
	for (const PresentedMessage& message : PresentedMessages())
		warnings.push_back(message.text);
	EXPECT_NE(std::find(warnings.begin(), warnings.end(), u"1 placed decals of an unknown type were left out."), warnings.end());

	// The save gathers them back as they came.
	L_SortedStringTable table;
	document.BuildStringTable(table);
	document.GatherPlacedEffects(table);
	document.GatherPlacedDecals(table);
	const World& world = document.GetWorld();
	ASSERT_EQ(world.PlacedEffects.GetCount(), 3u);
	EXPECT_EQ(world.PlacedEffects[0].Position.z, 0.75f);
	EXPECT_EQ(world.PlacedEffects[0].HeightOffset, 0.5f);
	EXPECT_EQ(world.PlacedEffects[2].EffectId0, 60000);
	ASSERT_EQ(world.PlacedDecals.GetCount(), 2u);
	EXPECT_EQ(world.PlacedDecals[0].Priority, 7);
	EXPECT_EQ(world.PlacedDecals[0].Opacity, 0.5f);
}

TEST_F(WedDocWorldTest, OpenReadsEveryVersion)
{
	CWedDoc& document = MakeDocument();
	// The document's build is held against the world's own reading of each file. The engine
	// has one terrain: the reference gives it back before the open, the close after it.
	const WorldWriters::WorldDescription description = NamedWorld();
	for (uint32_t version = 100; version <= 125; ++version)
	{
		SCOPED_TRACE(version);
		const std::string name = "V" + std::to_string(version) + ".wor";
		const L_String path = WriteWorld(description, version, name.c_str());
		World reference;
		ASSERT_TRUE(reference.Load(path)) << reference.GetFileError();
		auto named = [&](int32_t index)
		{ return reference.GetString(index) != nullptr; };
		uint32_t objects = 0, markers = 0, sounds = 0, lights = 0, sets = 1;
		for (const PlacedObjectRecord& record : reference.PlacedObjects)
			objects += named(record.NameIndex) && document.GetCatalog().GetTypeRecord(int32_t(record.Kind), int32_t(record.TypeIndex)) ? 1 : 0;
		for (const MarkerRecord& record : reference.Markers)
			markers += named(record.NameIndex) ? 1 : 0;
		for (const SoundRecord& record : reference.Sounds)
			sounds += named(record.NameIndex) ? 1 : 0;
		for (const PointLightRecord& record : reference.PointLights)
			lights += named(record.NameIndex) ? 1 : 0;
		for (const CameraBoundaryRecord& record : reference.CameraBoundaries)
			sets += named(record.NameIndex) && *reference.GetString(record.NameIndex) == L_String("DEFAULT_CAMERA_BOUNDARY") ? 0 : 1;
		const uint32_t paths = reference.CameraPaths.GetCount(), points = reference.CameraWaypoints.GetCount();
		const uint32_t lakes = reference.Lakes.GetCount(), planes = reference.CameraPlanes.GetCount();
		reference.Reset();

		const uint32_t counterBefore = document.GetItemCounter();
		ASSERT_TRUE(document.OnOpenDocument(path)) << document.GetWorld().GetFileError();
		EXPECT_TRUE(document.IsWorldLoaded());
		uint32_t built = 0;
		std::vector<uint32_t> ids;
		for (int32_t kind = 0; kind < 3; ++kind)
			for (const L_PointerList::Node* node = document.GetCatalog().GetItemList(kind)->GetHead(); node != nullptr; node = node->next)
			{
				ids.push_back(ItemOfNode(node)->GetId());
				++built;
			}
		std::sort(ids.begin(), ids.end());
		EXPECT_EQ(built, objects);
		EXPECT_EQ(MarkersOf(document).size(), markers);
		EXPECT_EQ(document.GetCameraPaths().GetPathCount(), paths);
		EXPECT_EQ(document.GetCameraPoints().GetPoints().size(), points);
		EXPECT_EQ(document.GetBoundarySets().GetSetCount(), sets);
		EXPECT_EQ(document.GetSounds().GetSoundCount(), sounds);
		EXPECT_EQ(document.GetPointLights().GetLightCount(), lights);
		EXPECT_EQ(document.GetLakes().GetLakesInUse().size(), lakes);
		EXPECT_EQ(document.GetCameraPlanes().GetCount(), planes);

		// Ids rise in build order from where the counter stood (the placed objects first); a
		// record dropped at the end has used its ids too.
		for (const MarkerInfo& marker : MarkersOf(document))
			ids.push_back(marker.id);
		for (const auto& path : document.GetCameraPaths().GetPaths())
		{
			ids.push_back(path->id);
			for (const CCameraPathNode* node : path->nodes)
				ids.push_back(node->id);
		}
		for (const auto& point : document.GetCameraPoints().GetPoints())
			ids.push_back(point->GetId());
		for (uint32_t i = 0; i + 1 < document.GetBoundarySets().GetSetCount(); ++i)
			ids.push_back(document.GetBoundarySets().GetSet(i)->GetId());
		for (const CSoundItem* sound : document.GetSounds().CollectSounds())
		{
			ids.push_back(sound->GetId());
			for (const SoundNode& node : sound->GetNodes())
				ids.push_back(node.id);
		}
		for (const CLightItem* light : document.GetPointLights().CollectLights())
			ids.push_back(light->GetId());
		ASSERT_FALSE(ids.empty());
		EXPECT_EQ(ids.front(), counterBefore + 1);
		for (size_t i = 1; i < ids.size(); ++i)
			EXPECT_LT(ids[i - 1], ids[i]);
		EXPECT_LE(ids.back(), document.GetItemCounter());
		document.OnCloseDocument();
	}
}

TEST_F(WedDocWorldTest, AFailedOpenLeavesNoWorldAndANewAfterItBuildsOne)
{
	CWedDoc& document = MakeDocument();
	std::vector<uint8_t> whole;
	ASSERT_TRUE(WorldWriters::WriteWorldFile(NamedWorld(), 125, whole));
	std::vector<uint8_t> truncated(whole.begin(), whole.begin() + whole.size() / 2);
	std::vector<uint8_t> unknownVersion = whole;
	unknownVersion[0] = 126;
	const struct
	{
		const char* name;
		const std::vector<uint8_t>& bytes;
	} cases[] = {{"Truncated.wor", truncated}, {"Version126.wor", unknownVersion}};
	const L_String good = WriteWorld(NamedWorld(), 125, "Good.wor");

	// A file that cannot be opened is refused before anything changes.
	ASSERT_TRUE(document.OnOpenDocument(good));
	document.SetModifiedFlag(false);
	const size_t hints = m_observer.hints.size();
	EXPECT_FALSE(document.OnOpenDocument(m_files.Program("Missing.wor")));
	EXPECT_TRUE(document.IsWorldLoaded());
	EXPECT_FALSE(document.IsModified());
	EXPECT_FALSE(document.IsFirstNew());
	EXPECT_EQ(MarkersOf(document).size(), 2u);
	EXPECT_EQ(m_observer.hints.size(), hints);

	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.name);
		ASSERT_TRUE(document.OnOpenDocument(good));
		m_files.MakeFile(test.name, test.bytes);
		EXPECT_FALSE(document.OnOpenDocument(m_files.Program(test.name)));
		EXPECT_FALSE(document.IsWorldLoaded());
		EXPECT_EQ(document.GetWorld().GetTerrainHandle(), nullptr);
		EXPECT_TRUE(document.IsFirstNew());
		EXPECT_EQ(m_observer.hints.back(), DocumentObserver::HintWorldReplaced);
		EXPECT_TRUE(MarkersOf(document).empty());

		// The framework's recovery New builds nothing; the designer's next New finds the
		// terrain free.
		const int asked = m_prompts.asked;
		EXPECT_TRUE(document.OnNewDocument());
		EXPECT_EQ(m_prompts.asked, asked);
		EXPECT_FALSE(document.IsWorldLoaded());
		ASSERT_TRUE(document.OnNewDocument());
		EXPECT_NE(document.GetWorld().GetTerrain(), nullptr);
	}
}

TEST_F(WedDocWorldTest, AnOpenBeforeTheDeviceIsReadyWaitsForIt)
{
	CWedDoc& document = MakeDocument(SampleContent, false);
	const L_String path("SAMPLE.wor");
	EXPECT_TRUE(document.OnOpenDocument(path));
	EXPECT_EQ(Narrow(document.GetPendingPath()), "SAMPLE.wor");
	// The file found under Levels, named as the disk names it, is the document's from here on.
	const std::string opened = Narrow(document.GetOpenedPath());
	const std::string file = "\\Levels\\Sample.wor";
	EXPECT_TRUE(document.GetOpenedPath().IsAbsolutePath()) << opened;
	EXPECT_TRUE(opened.size() > file.size() && opened.substr(opened.size() - file.size()) == file) << opened;
	EXPECT_FALSE(document.IsWorldLoaded());
	EXPECT_FALSE(document.IsModified());
	EXPECT_FALSE(document.OnViewDeviceReady()); // still not ready

	ASSERT_TRUE(Start());
	EXPECT_TRUE(document.OnViewDeviceReady());
	EXPECT_TRUE(document.IsWorldLoaded());
	EXPECT_TRUE(document.GetPendingPath().IsEmpty());
	EXPECT_NE(document.GetWorld().GetTerrain(), nullptr);
	EXPECT_FALSE(document.OnViewDeviceReady()); // nothing waits any more
}

TEST_F(WedDocWorldTest, RefreshShowsThePaintedMasksAlone)
{
	CWedDoc& document = MakeDocument();
	ASSERT_TRUE(document.OnNewDocument()); // 128 x 128 flat cells
	World& world = document.GetWorld();
	const uint32_t width = world.GetTerrain()->GetCellColumns();
	const uint32_t forced = 10 + 10 * width, closed = 20 + 20 * width, border = 0 + 5 * width, open = 30 + 30 * width;
	for (uint32_t layer = 0; layer < 2; ++layer)
	{
		world.GetLayerAllowMask(layer)->Reset(forced);
		world.GetLayerForceOpenMask(layer)->Set(forced);
		world.GetLayerAllowMask(layer)->Reset(closed);
	}

	// Layers outside 0 and 1 change nothing.
	document.RefreshPassabilityLayers();
	const L_BitArray before = world.GetPassabilityGrid(0)->GetBits();
	const L_BitArray rawBefore = document.GetDisplayCopy(CWedDoc::DisplayRawGrid);
	document.SetDisplayCopiesDirty(false);
	for (int32_t layer : {-1, 2})
		document.RefreshPassabilityLayer(layer);
	EXPECT_EQ(world.GetPassabilityGrid(0)->GetBits().GetSetCount(), before.GetSetCount());
	EXPECT_EQ(document.GetDisplayCopy(CWedDoc::DisplayRawGrid).GetSetCount(), rawBefore.GetSetCount());
	EXPECT_FALSE(document.AreDisplayCopiesDirty());

	for (int32_t layer : {0, 1})
	{
		SCOPED_TRACE(layer);
		document.RefreshPassabilityLayer(layer);
		const PassabilityGrid& grid = *world.GetPassabilityGrid(uint32_t(layer));
		const struct
		{
			uint32_t cell;
			bool passable, raw, allow, forceOpen;
		} cells[] = {
			{forced, true, true, false, true},
			{closed, false, true, false, false},
			{border, true, false, true, false},
			{open, true, true, true, false},
		};
		for (const auto& cell : cells)
		{
			SCOPED_TRACE(cell.cell);
			EXPECT_EQ(grid.IsPassable(cell.cell), cell.passable);
			EXPECT_EQ(document.GetDisplayCopy(CWedDoc::DisplayRawGrid).Test(cell.cell), cell.raw);
			EXPECT_EQ(document.GetDisplayCopy(CWedDoc::DisplayAllowMask).Test(cell.cell), cell.allow);
			EXPECT_EQ(document.GetDisplayCopy(CWedDoc::DisplayForceOpenMask).Test(cell.cell), cell.forceOpen);
		}
		EXPECT_TRUE(document.AreDisplayCopiesDirty());
	}
}

// The open computes each layer once; what it leaves must be what the full refreshes leave (the
// grids under the masks, the shown layer's copies, the roadblocks that dropped), whichever layer
// is on show.
TEST_F(WedDocWorldTest, OpenLeavesThePassabilityTheRefreshesLeave)
{
	CWedDoc& document = MakeDocument(SampleContent, false);
	ASSERT_TRUE(Start());
	World& world = document.GetWorld();
	for (int32_t shown : {1, 0})
	{
		SCOPED_TRACE(shown);
		document.SetShownPassabilityLayer(shown);
		ASSERT_TRUE(document.OnOpenDocument(L_String("Sample.wor")));
		ASSERT_EQ(document.GetShownPassabilityLayer(), shown);
		ASSERT_NE(world.GetRoadblockMask(), nullptr);
		auto snapshot = [&]
		{
			std::vector<L_BitArray> bits = {world.GetPassabilityGrid(0)->GetBits(), world.GetPassabilityGrid(1)->GetBits(),
				*world.GetRoadblockMask()};
			for (uint32_t copy = 0; copy < CWedDoc::DisplayCopyCount; ++copy)
				bits.push_back(document.GetDisplayCopy(CWedDoc::DisplayCopy(copy)));
			return bits;
		};
		const std::vector<L_BitArray> opened = snapshot();
		// The sample's painted cells and roadblocks make the masks and the drops matter.
		EXPECT_LT(opened[0].GetSetCount(), opened[0].GetBitCount());
		EXPECT_LT(opened[2].GetSetCount(), opened[2].GetBitCount());

		world.ComputePassability(&CLakeManager::GetWaterDepthAt, 1);
		document.RefreshPassabilityLayers();
		document.RefreshPassabilityLayer(shown);
		const std::vector<L_BitArray> refreshed = snapshot();
		for (size_t i = 0; i < opened.size(); ++i)
		{
			SCOPED_TRACE(i);
			ASSERT_EQ(opened[i].GetBitCount(), refreshed[i].GetBitCount());
			for (uint32_t bit = 0; bit < opened[i].GetBitCount(); ++bit)
				ASSERT_EQ(opened[i].Test(bit), refreshed[i].Test(bit)) << "bit " << bit;
		}
		document.OnCloseDocument();
	}
}

// A refresh lays the masks over the raw grid without computing the masked grid first: the grids,
// the copies and the roadblocks must be what the raw compute, the masked compute and the masks
// leave, for each layer, with the sample's painted cells and roadblocks.
TEST_F(WedDocWorldTest, ARefreshLeavesWhatTheMaskedComputeUnderTheMasksLeaves)
{
	CWedDoc& document = MakeDocument(SampleContent, false);
	ASSERT_TRUE(Start());
	World& world = document.GetWorld();
	ASSERT_TRUE(document.OnOpenDocument(L_String("Sample.wor")));
	auto snapshot = [&]
	{
		std::vector<L_BitArray> bits = {world.GetPassabilityGrid(0)->GetBits(), world.GetPassabilityGrid(1)->GetBits(),
			*world.GetRoadblockMask()};
		for (uint32_t copy = 0; copy < CWedDoc::DisplayCopyCount; ++copy)
			bits.push_back(document.GetDisplayCopy(CWedDoc::DisplayCopy(copy)));
		return bits;
	};
	for (uint32_t layer : {0u, 1u})
	{
		SCOPED_TRACE(layer);
		// Roadblocks the raw grid keeps, so that a drop would show.
		world.RebuildRoadblockMask();
		const std::vector<L_BitArray> before = snapshot();
		document.RefreshPassabilityLayer(int32_t(layer));
		const std::vector<L_BitArray> refreshed = snapshot();

		// The same steps with the masked compute between the copies and the masks.
		world.RebuildRoadblockMask();
		for (uint8_t ignoreMasks : {1, 0})
			ASSERT_TRUE(world.ComputePassabilityLayer(layer, &CLakeManager::GetWaterDepthAt, ignoreMasks));
		world.GetPassabilityGrid(layer)->TakeMasks(*world.GetLayerAllowMask(layer), world.GetLayerForceOpenMask(layer));
		const std::vector<L_BitArray> masked = snapshot();
		EXPECT_LT(before[2].GetSetCount(), before[2].GetBitCount());
		for (size_t i = 0; i < 3; ++i)
		{
			SCOPED_TRACE(i);
			ASSERT_EQ(masked[i].GetBitCount(), refreshed[i].GetBitCount());
			ASSERT_EQ(masked[i].GetSetCount(), refreshed[i].GetSetCount());
			for (uint32_t bit = 0; bit < masked[i].GetBitCount(); ++bit)
				ASSERT_EQ(masked[i].Test(bit), refreshed[i].Test(bit)) << "bit " << bit;
		}
	}
	document.OnCloseDocument();
}

TEST_F(WedDocWorldTest, CarriedKindsGoBackToTheWorldAsTheyCame)
{
	CWedDoc& document = MakeDocument();
	ASSERT_TRUE(document.OnOpenDocument(WriteWorld(NamedWorld(), 125, "Named.wor")));
	World& world = document.GetWorld();

	// The save's order of kinds; each name once.
	CCarriedKind* kinds[] = {&document.GetMarkers(), &document.GetCameraPaths(), &document.GetSounds(),
		&document.GetPointLights(), &document.GetCameraPoints(), &document.GetBoundarySets(), &document.GetLakes()};
	CNameList names(4, 4);
	for (CCarriedKind* kind : kinds)
		kind->AddNames(names);
	std::vector<std::string> added;
	for (uint32_t i = 0; i < names.GetCount(); ++i)
		added.push_back(Narrow(names[i]));
	EXPECT_EQ(added, (std::vector<std::string>{"Marker", "Alpha", "Beta", "", "GateGate", "Lamp", "AlphaAlpha", "DEFAULT_CAMERA_BOUNDARY"}));

	L_SortedStringTable table;
	table.Build(&names[0], names.GetCount());
	for (CCarriedKind* kind : kinds)
		kind->Gather(world, table);
	auto nameOf = [&](int32_t index)
	{ return index >= 0 && table.GetAt(uint32_t(index)) ? Narrow(*table.GetAt(uint32_t(index))) : "?"; };

	// Markers go type by type: "Alpha" (type 4) after "Marker" (type 0).
	ASSERT_EQ(world.Markers.GetCount(), 2u);
	EXPECT_EQ(nameOf(world.Markers[0].NameIndex), "Marker");
	EXPECT_EQ(nameOf(world.Markers[1].NameIndex), "Alpha");
	EXPECT_EQ(world.Markers[1].Parameters[1].Value1, 8u);
	ASSERT_EQ(world.Sounds.GetCount(), 1u);
	EXPECT_EQ(nameOf(world.Sounds[0].NameIndex), "GateGate");
	ASSERT_EQ(world.SoundNodes.GetCount(), 1u);
	EXPECT_EQ(world.SoundNodes[0].Position.x, 10.0f);
	ASSERT_EQ(world.CameraPaths.GetCount(), 1u);
	EXPECT_EQ(nameOf(world.CameraPaths[0].NameIndex), "Beta");
	EXPECT_EQ(nameOf(world.CameraPaths[0].Nodes.GetHead()->element.NameIndex), "");
	ASSERT_EQ(world.CameraWaypoints.GetCount(), 1u);
	EXPECT_EQ(world.CameraWaypoints[0].Eye.z, 30.0f);

	// A light's keyframes go back latest first, as the file has always held them.
	ASSERT_EQ(world.PointLights.GetCount(), 1u);
	EXPECT_EQ(nameOf(world.PointLights[0].NameIndex), "Lamp");
	EXPECT_EQ(world.PointLights[0].Keyframes.GetHead()->element.Time, 0.75f);
	EXPECT_EQ(world.PointLights[0].HeightOffset, 1.5f);

	// The default set is the world's own camera boundary too, through the world's setters,
	// which hold a margin to half the 16-cell terrain.
	ASSERT_EQ(world.CameraBoundaries.GetCount(), 2u);
	EXPECT_EQ(nameOf(world.CameraBoundaries[1].NameIndex), "DEFAULT_CAMERA_BOUNDARY");
	EXPECT_EQ(nameOf(world.CameraBoundaries[0].NameIndex), "AlphaAlpha");
	EXPECT_EQ(world.CameraBoundaries[0].Left, 5.0f);
	EXPECT_EQ(world.CameraBoundaries[1].Right, 12.0f);
	EXPECT_EQ(world.CameraBoundary[2], 8.0f);

	// The lakes lend their bodies to the records for the writer, which must not free them.
	ASSERT_EQ(world.Lakes.GetCount(), 2u);
	EXPECT_EQ(world.Lakes[0].Body, document.GetLakes().GetLakesInUse()[0]->GetSurface());
	EXPECT_EQ(world.Lakes[0].LakeValue120, 9u);
	world.ClearLakeBodyHandles();
	world.FreeSectionArrays();
}

TEST_F(WedDocWorldTest, PlacedObjectsWithTheirModelsJoinTheCatalogue)
{
	CWedDoc& document = MakeDocument();
	// The view loads the model list; here the test does.
	L_ClothSystem::Init(nullptr, nullptr, L_ModelSystem::EditorParams.vertexFormat, false);
	ASSERT_TRUE(document.LoadModelList());

	// A walkable deck leading a group whose member is a second deck, named after it.
	WorldWriters::WorldDescription description = NamedWorld();
	description.objects.resize(3);
	WorldWriters::ObjectDescription& master = description.objects[1];
	master.block = PlacedObjectRecord();
	master.block.NameIndex = 1;
	master.block.Kind = 2;
	master.block.TypeIndex = Deck;
	master.block.IsMaster = 1;
	master.block.GroupId = 9;
	master.memberValues = {3};
	master.memberNameIndices = {4};
	description.objects[2].block.NameIndex = 4;
	ASSERT_TRUE(document.OnOpenDocument(WriteWorld(description, 125, "Objects.wor")));

	// The description's markers are of no type the database has, or nameless, and one sound
	// and one point light are nameless: only they warn.
	for (const PresentedMessage& message : PresentedMessages())
		if (message.text.find(u"placed markers") == std::u16string::npos && message.text != u"1 placed sounds without a name were left out." &&
			message.text != u"1 point lights without a name were left out.")
			ADD_FAILURE() << std::string(message.text.begin(), message.text.end());
	CPlaceableCatalog& catalog = document.GetCatalog();
	ASSERT_EQ(catalog.GetUnits().GetAllItems().GetCount(), 1u);
	ASSERT_EQ(catalog.GetObjects().GetAllItems().GetCount(), 2u);
	const CMapObject& soldier = *MapObjectOfNode(catalog.GetUnits().GetAllItems().GetHead());
	EXPECT_NE(soldier.GetModelInstance(), nullptr);
	EXPECT_EQ(soldier.GetModelId(), catalog.GetTypeRecord(0, Soldier)->model);
	const CMapObject& deck = *MapObjectOfNode(catalog.GetObjects().GetAllItems().GetHead());
	const CMapObject& member = *MapObjectOfNode(catalog.GetObjects().GetAllItems().GetTail());
	EXPECT_NE(deck.GetWalkableSurface(), nullptr);
	EXPECT_TRUE(deck.IsMaster());
	EXPECT_EQ(deck.GetGroupId(), 9);
	ASSERT_EQ(deck.GetGroupMembers().size(), 1u);
	EXPECT_EQ(deck.GetGroupMembers()[0].memberId, member.GetId());
	EXPECT_EQ(deck.GetGroupMembers()[0].joint, 3);
	// An object without members leads its own group and may join another.
	EXPECT_EQ(member.GetGroupId(), int32_t(member.GetId()));
	EXPECT_TRUE(member.IsJoinable());

	// The objects' models go before the cloth system.
	m_document.reset();
	L_ClothSystem::Shutdown();
}

TEST_F(WedDocWorldTest, SaveChecksDropTheGameTypesTheMapCannotHold)
{
	CWedDoc& document = MakeDocument();
	LoadModels();
	const std::u16string unnamed =
		u"The map is not named. \nPlease name the map in the level properties and try again.";
	const std::u16string noCatapult = u"The map does not contain a catapult, catapult game type has been removed.";
	const std::u16string noPower = u"The map does not contain a Place of Power, Control game type has been removed.";
	const struct
	{
		const char* name;
		const char* mapName;
		int32_t kind, type; // the one item placed, kind -1 for none
		uint16_t gameTypes;
		std::u16string message;
		uint32_t style;
	} cases[] = {
		{"unnamed, neither item", "", -1, 0, 0, unnamed, MB_OK | MB_ICONWARNING},
		{"a catapult, no Place of Power", "Isle", PlaceableBuilding, Catapult, 0x10, noPower, MB_OK},
		{"a Place of Power, no catapult", "Isle", PlaceableObject, PlaceOfPower, 0x08, noCatapult, MB_OK},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(document.OnNewDocument());
		document.GetWorld().MapName.SetNarrow(c.mapName);
		document.GetWorld().GameTypes = 0x18;
		if (c.kind >= 0)
			Place(c.kind, c.type, 8.0f, 8.0f);
		// Two start points: the map is playable as far as they go.
		for (int i = 0; i < 2; ++i)
			ASSERT_NE(document.GetMarkers().CreateMarker(CWedDoc::StartPointMarkerType, document.NewItemId()), nullptr);
		PresentedMessages().clear();
		document.SetModifiedFlag(true);
		EXPECT_TRUE(document.OnSaveDocument(m_files.Program("Checks.wor"))) << document.GetWorld().GetFileError();
		ASSERT_EQ(PresentedMessages().size(), 1u);
		EXPECT_EQ(PresentedMessages()[0].text, c.message);
		EXPECT_EQ(PresentedMessages()[0].caption, u"TovaraEditor");
		EXPECT_EQ(PresentedMessages()[0].style, c.style);
		EXPECT_EQ(document.GetWorld().GameTypes, c.gameTypes);
		EXPECT_FALSE(document.IsModified());
		// The saved world holds the reduced game types too.
		ASSERT_TRUE(document.OnOpenDocument(m_files.Program("Checks.wor")));
		EXPECT_EQ(document.GetWorld().GameTypes, c.gameTypes);
	}
	// Without a terrain there is nothing to save and nothing to say.
	document.OnCloseDocument();
	PresentedMessages().clear();
	EXPECT_FALSE(document.OnSaveDocument(m_files.Program("None.wor")));
	EXPECT_TRUE(PresentedMessages().empty());
	EXPECT_FALSE(fs::exists(m_files.System("None.wor")));
}

TEST_F(WedDocWorldTest, AFailedWriteKeepsTheDocumentModifiedAndTheOldFile)
{
	CWedDoc& document = MakeDocument();
	ASSERT_TRUE(document.OnNewDocument()); // the first New only starts the document
	document.GetWorld().MapName.SetNarrow("Isle");
	ASSERT_TRUE(document.OnSaveDocument(m_files.Program("Isle.wor"))) << document.GetWorld().GetFileError();
	const std::vector<uint8_t> old = FileBytes("Isle.wor");
	ASSERT_GT(old.size(), 4096u);

	// The disk takes no file past 4096 bytes for the next save.
	document.GetPlayer(2).inUse = 1;
	document.SetModifiedFlag(true);
	PresentedMessages().clear();
	rlimit limit{};
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
	const rlimit small{4096, limit.rlim_max};
	const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
	const bool saved = document.OnSaveDocument(m_files.Program("Isle.wor"));
	setrlimit(RLIMIT_FSIZE, &limit);
	std::signal(SIGXFSZ, previousHandler);

	EXPECT_FALSE(saved);
	EXPECT_TRUE(document.IsModified());
	EXPECT_EQ(FileBytes("Isle.wor"), old);
	// After the warning that the new map has no start points.
	ASSERT_EQ(PresentedMessages().size(), 2u);
	EXPECT_EQ(PresentedMessages()[1].style, MB_OK | MB_ICONERROR);
	EXPECT_NE(PresentedMessages()[1].text.find(u"could not be saved"), std::u16string::npos);

	EXPECT_TRUE(document.OnSaveDocument(m_files.Program("Isle.wor")));
	EXPECT_FALSE(document.IsModified());
	EXPECT_NE(FileBytes("Isle.wor"), old);
}

TEST_F(WedDocWorldTest, SavedWorldsOpenAndSaveToTheSameBytes)
{
	CWedDoc& document = MakeDocument();
	LoadModels();
	ASSERT_TRUE(document.OnNewDocument()); // the first New only starts the document
	document.GetWorld().MapName.SetNarrow("Isle");
	Place(PlaceableUnit, int32_t(Soldier), 4.0f, 4.0f);
	Place(PlaceableBuilding, Catapult, 12.0f, 4.0f);
	CMapObject* deck = static_cast<CMapObject*>(Place(PlaceableObject, int32_t(Deck), 20.0f, 8.0f));
	CMapObject* member = static_cast<CMapObject*>(Place(PlaceableObject, int32_t(Deck), 24.0f, 8.0f));
	ASSERT_TRUE(deck != nullptr && member != nullptr);
	CMapObject::AddGroupMember(*member, *deck, 2);
	Place(PlaceableEffect, Smoke, 6.0f, 14.0f);
	Place(PlaceableDecal, Scorch, 10.0f, 14.0f);
	CCameraPlane plane;
	plane.name.SetNarrow("Camera Plane 3");
	plane.corners[0] = L_Vector(2.0f, 10.0f, 20.0f);
	plane.corners[1] = L_Vector(10.0f, 10.0f, 20.0f);
	plane.corners[2] = L_Vector(10.0f, 2.0f, 20.0f);
	plane.corners[3] = L_Vector(2.0f, 2.0f, 20.0f);
	document.GetCameraPlanes().PushBack(plane);
	for (uint32_t slot : {0u, 9u})
	{
		document.GetPlayer(slot).inUse = 1;
		document.GetPlayer(slot).clan = int32_t(slot) + 1;
	}
	const char* files[] = {"First.wor", "Second.wor", "Third.wor"};
	ASSERT_TRUE(document.OnSaveDocument(m_files.Program(files[0]))) << document.GetWorld().GetFileError();
	for (uint32_t i = 1; i < 3; ++i)
	{
		// Each open in a document of its own, so that the items' ids start afresh.
		FreshDocument();
		ASSERT_TRUE(m_document->OnOpenDocument(m_files.Program(files[i - 1])));
		ASSERT_TRUE(m_document->OnSaveDocument(m_files.Program(files[i]))) << m_document->GetWorld().GetFileError();
	}
	CPlaceableCatalog& catalog = m_document->GetCatalog();
	EXPECT_EQ(catalog.GetItemList(PlaceableUnit)->GetCount(), 1u);
	EXPECT_EQ(catalog.GetItemList(PlaceableBuilding)->GetCount(), 1u);
	EXPECT_EQ(catalog.GetItemList(PlaceableObject)->GetCount(), 2u);
	EXPECT_EQ(catalog.GetItemList(PlaceableEffect)->GetCount(), 1u);
	EXPECT_EQ(catalog.GetItemList(PlaceableDecal)->GetCount(), 1u);
	EXPECT_EQ(m_document->GetCameraPlanes().GetCount(), 1u);
	EXPECT_EQ(m_document->GetPlayer(9).clan, 10);
	const std::vector<uint8_t> second = FileBytes(files[1]);
	EXPECT_FALSE(second.empty());
	EXPECT_EQ(FileBytes(files[2]), second);
}

TEST_F(WedDocWorldTest, ANewWorldHasNoMinimapOfTheLastOne)
{
	CWedDoc& document = MakeDocument();
	ASSERT_TRUE(document.OnOpenDocument(WriteWorld(NamedWorld(), 125, "Named.wor")));
	ASSERT_TRUE(document.OnNewDocument());
	document.GetWorld().MapName.SetNarrow("Fresh");
	ASSERT_TRUE(document.OnSaveDocument(m_files.Program("Fresh.wor"))) << document.GetWorld().GetFileError();
	document.OnCloseDocument();
	World saved;
	ASSERT_TRUE(saved.Load(m_files.Program("Fresh.wor"))) << saved.GetFileError();
	EXPECT_TRUE(std::all_of(std::begin(saved.Minimap), std::end(saved.Minimap), [](uint16_t pixel)
		{ return pixel == 0; }));
}

TEST_F(WedDocWorldTest, ASaveWritesTheCarriedKindsBackAsTheyCame)
{
	CWedDoc& document = MakeDocument();
	WorldWriters::WorldDescription description = NamedWorld();
	description.markers[0].MarkerType = 1;
	description.markers[1].MarkerType = 1; // dropped for want of a name: no start point
	description.markers.push_back(description.markers[0]);
	description.cameraBoundaries[1].Minimap[7] = 0x07E0;
	ASSERT_TRUE(document.OnOpenDocument(WriteWorld(description, 125, "Carried.wor")));
	ASSERT_TRUE(document.OnSaveDocument(m_files.Program("Saved.wor"))) << document.GetWorld().GetFileError();

	// The engine has one terrain: the document gives it back for the file's.
	document.OnCloseDocument();
	World saved;
	ASSERT_TRUE(saved.Load(m_files.Program("Saved.wor"))) << saved.GetFileError();
	auto nameOf = [&](int32_t index)
	{ return saved.GetString(index) != nullptr ? Narrow(*saved.GetString(index)) : "?"; };
	EXPECT_EQ(saved.StartPointCount, 2u);
	ASSERT_EQ(saved.Markers.GetCount(), 3u);
	const char* markers[] = {"Marker", "MarkerMarker", "Alpha"};
	for (uint32_t i = 0; i < 3; ++i)
		EXPECT_EQ(nameOf(saved.Markers[i].NameIndex), markers[i]) << i;
	EXPECT_EQ(saved.Markers[2].Parameters[1].Value1, 8u);
	ASSERT_EQ(saved.CameraPaths.GetCount(), 1u);
	EXPECT_EQ(nameOf(saved.CameraPaths[0].NameIndex), "Beta");
	ASSERT_EQ(saved.Sounds.GetCount(), 1u);
	EXPECT_EQ(nameOf(saved.Sounds[0].NameIndex), "GateGate");
	ASSERT_EQ(saved.CameraWaypoints.GetCount(), 1u);
	EXPECT_EQ(saved.Lakes.GetCount(), 2u);
	EXPECT_EQ(saved.CameraPlanes.GetCount(), 1u);

	ASSERT_EQ(saved.PointLights.GetCount(), 1u);
	EXPECT_EQ(nameOf(saved.PointLights[0].NameIndex), "Lamp");
	EXPECT_EQ(saved.PointLights[0].Keyframes.GetCount(), 3u);

	// The default set is the world's boundary. Headless no renderer draws the minimaps: each set keeps
	// the one it was loaded with, the default set the map's own, which it also writes as its set's.
	ASSERT_EQ(saved.CameraBoundaries.GetCount(), 2u);
	EXPECT_EQ(nameOf(saved.CameraBoundaries[1].NameIndex), "DEFAULT_CAMERA_BOUNDARY");
	EXPECT_EQ(nameOf(saved.CameraBoundaries[0].NameIndex), "AlphaAlpha");
	EXPECT_EQ(saved.CameraBoundary[2], 8.0f);
	const std::vector<uint16_t>& mapMinimap = description.minimap;
	EXPECT_TRUE(std::equal(mapMinimap.begin(), mapMinimap.end(), saved.Minimap));
	EXPECT_TRUE(std::equal(mapMinimap.begin(), mapMinimap.end(), saved.CameraBoundaries[1].Minimap));
	const uint16_t* userSet = saved.CameraBoundaries[0].Minimap;
	EXPECT_TRUE(std::equal(userSet, userSet + MinimapPixelCount, description.cameraBoundaries[1].Minimap));
}

TEST_F(WedDocWorldTest, AWorldOpensWhateverTheShapeOfItsTerrainPatches)
{
	CWedDoc& document = MakeDocument();
	// The sample world's terrain: 16 x 16 cells, 4-cell tiles from its base layers.
	const struct
	{
		const char* name;
		uint32_t patchWidth, patchHeight;
		bool baseLayers;
		uint32_t tile;
		const char16_t* message; // the one message about the terrain, if any
	} cases[] = {
		{"patches of 4 x 2 tiles", 16, 8, true, 4, nullptr},
		{"patches of one tile", 4, 4, true, 4, nullptr},
		{"no base layer: one tile a patch", 8, 8, false, 8, nullptr},
		{"no base layer under patches taller than wide", 8, 16, false, 16,
			u"256 of the terrain's 256 cells are not drawn: they lie outside the whole tiles of 16 cells that its patches of 8 x 16 "
			u"cells hold."},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		WorldWriters::WorldDescription description = WorldWriters::SampleWorldDescription();
		description.terrain.patchWidth = c.patchWidth;
		description.terrain.patchHeight = c.patchHeight;
		description.terrain.baseLayers = c.baseLayers;
		PresentedMessages().clear();
		ASSERT_TRUE(document.OnOpenDocument(WriteWorld(description, 125, "Shaped.wor"))) << document.GetWorld().GetFileError();
		EXPECT_TRUE(document.IsWorldLoaded());
		const L_Terrain& terrain = *document.GetWorld().GetTerrain();
		EXPECT_EQ(terrain.GetPatchWidth(), c.patchWidth);
		EXPECT_EQ(terrain.GetPatchHeight(), c.patchHeight);
		EXPECT_EQ(terrain.GetTileSize(), c.tile);
		std::vector<std::u16string> about;
		for (const PresentedMessage& message : PresentedMessages())
			if (message.text.find(u"terrain") != std::u16string::npos)
				about.push_back(message.text);
		EXPECT_EQ(about, c.message != nullptr ? std::vector<std::u16string>{c.message} : std::vector<std::u16string>{});
	}
}

// Attaching the edit context re-reads only what it changes (the cloud stages, or everything when
// the slot was set up otherwise): the tiles hold what a full refill of every tile gives, and
// every tile's second stage is the cloud map, cloud cells larger than a tile included.
TEST_F(WedDocWorldTest, TheTilesAfterOpenAndNewHoldWhatAFullRefillGives)
{
	CWedDoc& document = MakeDocument();
	auto check = [&](const char* what)
	{
		SCOPED_TRACE(what);
		L_Terrain& terrain = *document.GetWorld().GetTerrain();
		const HLTEXTURE clouds = document.GetEditContext().GetCloudTexture();
		ASSERT_NE(clouds, nullptr);
		const L_TerrainMaterialSlot& slot = terrain.GetMaterialSlot(0);
		ASSERT_EQ(slot.stageCount, 2u);
		ASSERT_EQ(slot.stageLayer[1], int32_t(CTerrainEditContext::CloudLayerIndex));
		uint32_t tiles = 0;
		L_TerrainQuadtree& tree = terrain.GetQuadtree();
		for (uint32_t p = 0; p < tree.GetPatchCount(); ++p)
			for (uint32_t t = 0; t < tree.GetPatchByIndex(p)->GetTileCount(); ++t, ++tiles)
				ASSERT_EQ(tree.GetPatchByIndex(p)->GetTile(t).GetTexture(0, 1), clouds) << "patch " << p << " tile " << t;
		EXPECT_GT(tiles, 1u);
		const std::vector<uintptr_t> attached = TerrainTileTextures(terrain);
		terrain.InvalidateAllPatches();
		EXPECT_EQ(attached, TerrainTileTextures(terrain));
	};
	m_prompts.answers.sizeChoice = 0;
	ASSERT_TRUE(document.OnNewDocument());
	check("a new world");
	const struct
	{
		const char* name;
		uint32_t patchWidth, patchHeight;
		bool baseLayers;
	} cases[] = {
		{"tiles of the base layers' cells", 16, 8, true},
		{"no base layer: one tile a patch", 8, 8, false},
	};
	for (const auto& c : cases)
	{
		WorldWriters::WorldDescription description = WorldWriters::SampleWorldDescription();
		description.terrain.patchWidth = c.patchWidth;
		description.terrain.patchHeight = c.patchHeight;
		description.terrain.baseLayers = c.baseLayers;
		ASSERT_TRUE(document.OnOpenDocument(WriteWorld(description, 125, "Tiles.wor"))) << document.GetWorld().GetFileError();
		check(c.name);
	}
	ASSERT_TRUE(document.OnOpenDocument(L_String("Sample.wor")));
	check("the sample level");
}

TEST_F(WedDocWorldTest, LightsAndTheGlobalLightSurviveASaveAndComeBackSorted)
{
	CWedDoc& document = MakeDocument();
	WorldWriters::WorldDescription description = NamedWorld();
	description.pointLights[0].keyframes.resize(3);
	const float times[3] = {0.8f, 0.5f, 0.2f}; // stored latest first
	for (uint32_t i = 0; i < 3; ++i)
	{
		description.pointLights[0].keyframes[i] = LightKeyframeRecord();
		description.pointLights[0].keyframes[i].Time = times[i];
		description.pointLights[0].keyframes[i].Radius = 10.0f + float(i);
		description.pointLights[0].keyframes[i].KeyFlag = uint8_t(i);
	}
	description.sunriseTime = 0.2f;
	description.sunsetTime = 0.8f;
	description.dayLength = 1800.0f;
	description.initialTime = 0.3f;
	description.shadowLength = 0.5f;
	description.ambientColor = 0xFF102030u;
	description.intensity = 0.7f;
	description.globalLightFlag = 1;
	description.globalKeyframes.assign(2, LightKeyframeRecord());
	description.globalKeyframes[0].Time = 0.6f;
	description.globalKeyframes[0].DiffuseColor = L_Color::Red;
	description.globalKeyframes[1].Time = 0.1f;
	description.globalKeyframes[1].Intensity = 0.5f;

	const auto check = [&](const char* when)
	{
		SCOPED_TRACE(when);
		const auto lights = document.GetPointLights().CollectLights();
		ASSERT_EQ(lights.size(), 1u);
		std::vector<float> keyTimes, radii;
		for (const auto& key : lights[0]->GetKeyframes())
		{
			keyTimes.push_back(key->time);
			radii.push_back(key->range);
		}
		EXPECT_EQ(keyTimes, (std::vector<float>{0.2f, 0.5f, 0.8f}));
		EXPECT_EQ(radii, (std::vector<float>{12.0f, 11.0f, 10.0f}));
		EXPECT_EQ(lights[0]->GetKeyframes()[0]->priority, 2);

		const CGlobalIllumination& global = document.GetPointLights().GetGlobalIllumination();
		EXPECT_EQ(global.GetSunrise(), 0.2f);
		EXPECT_EQ(global.GetSunset(), 0.8f);
		EXPECT_EQ(global.GetDayLength(), 1800.0f);
		EXPECT_EQ(global.GetTimeOfDay(), 0.3f);
		EXPECT_EQ(global.GetShadowLength(), 0.5f);
		EXPECT_EQ(global.GetColor(), L_Color(0xFF102030u));
		EXPECT_EQ(global.GetIntensity(), 0.7f);
		EXPECT_EQ(global.GetFlag(), 1);
		const auto& sunKeys = global.GetKeyHolder()->GetKeyframes();
		ASSERT_EQ(sunKeys.size(), 2u);
		EXPECT_EQ(sunKeys[0]->time, 0.1f);
		EXPECT_EQ(sunKeys[0]->intensity, 0.5f);
		EXPECT_EQ(sunKeys[1]->diffuseColor, L_Color::Red);
		EXPECT_EQ(sunKeys[1]->priority, 100);
	};
	ASSERT_TRUE(document.OnOpenDocument(WriteWorld(description, 125, "Lit.wor")));
	check("opened");
	ASSERT_TRUE(document.OnSaveDocument(m_files.Program("Lit2.wor"))) << document.GetWorld().GetFileError();
	document.OnCloseDocument();
	ASSERT_TRUE(document.OnOpenDocument(m_files.Program("Lit2.wor")));
	check("saved and opened again");
}

TEST_F(WedDocWorldTest, LightPresetsAreNamedCopiesOfTheGlobalLight)
{
	CWedDoc& document = MakeDocument();
	CGlobalIllumination& global = document.GetPointLights().GetGlobalIllumination();
	global.SetName(L_String("Noon"));
	global.SetSunset(0.9f);
	document.AddLightPreset(global);
	global.SetName(L_String("Dusk"));
	global.SetSunset(0.6f);
	document.AddLightPreset(global);
	document.AddLightPreset(global);

	CGlobalIllumination* noon = document.FindLightPreset(L_String("Noon"));
	ASSERT_NE(noon, nullptr);
	EXPECT_EQ(noon->GetSunset(), 0.9f);
	EXPECT_FALSE(noon->OwnsSun());
	EXPECT_EQ(noon->GetSunLight(), nullptr);
	EXPECT_EQ(document.FindLightPreset(L_String("noon")), nullptr); // names match case and all
	// Removing takes the first of the name only.
	document.RemoveLightPreset(L_String("Dusk"));
	ASSERT_NE(document.FindLightPreset(L_String("Dusk")), nullptr);
	document.RemoveLightPreset(L_String("Dusk"));
	EXPECT_EQ(document.FindLightPreset(L_String("Dusk")), nullptr);
	document.RemoveLightPreset(L_String("Dawn"));
	EXPECT_EQ(document.FindLightPreset(L_String("Noon")), noon);
}
