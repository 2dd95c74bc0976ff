// A document on the sample content with its model list loaded, a rasterizer on the recording
// device (camera at (0, -5, 0) looking along +y, z up), the terrain manager started, and a
// catalogue loaded over the document. Map objects of the sample: units 0 (Soldier, model event
// 0) and 1 (Archer), building 40 (Barracks, impassable), objects 544 (Place of Power), 545
// (Deck, walkable), 547 (Wall, impassable); models 2001 unit, 2002 building, 2003 object, 2004
// walkable deck.
#pragma once

#include "CPlaceableCatalog.h"
#include "CWedDoc.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_ClothSystem.h"
#include "L_ResourceDatabase.h"
#include "L_TerrainManager.h"
#include "RasterizerFixture.h"
#include "TerrainWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

class CatalogTest : public RasterizerTest
{
protected:
	static constexpr int32_t Soldier = 0, Archer = 1, Barracks = 40, PlaceOfPower = 544, Deck = 545, Wall = 547;
	static constexpr int32_t UnitModel = 2001, BuildingModel = 2002, ObjectModel = 2003, DeckModel = 2004;

	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		L_ClothSystem::Init(nullptr, nullptr, L_ModelSystem::EditorParams.vertexFormat, false);
		L_ArchiveStreamSource* terrainArchives[L_TerrainManager::ArchiveCount] = {};
		ASSERT_TRUE(L_TerrainManager::Init(terrainArchives));
		m_startFolder = std::filesystem::current_path();
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
		m_document = std::make_unique<CWedDoc>(setup);
		CWedDoc& document = *m_document;
		// The view loads the model list; here the test does, over the document's archives.
		const std::pair<L_ModelSystem::ArchiveSlot, ContentArchiveSlot> slots[] = {{L_ModelSystem::ArchiveModels, ContentModels},
			{L_ModelSystem::ArchiveSkeletons, ContentSkeletons}, {L_ModelSystem::ArchiveMeshes, ContentMeshes},
			{L_ModelSystem::ArchiveWeights, ContentWeights}, {L_ModelSystem::ArchiveTextures, ContentTextures},
			{L_ModelSystem::ArchiveEffects, ContentEffects}, {L_ModelSystem::ArchiveMaterials, ContentMaterials}};
		L_ArchiveStreamSource* archives[L_ModelSystem::ArchiveSlotCount] = {};
		for (const auto& [slot, content] : slots)
			archives[slot] = L_ArchiveRegistry::Instance().GetArchive(document.GetArchiveNode(content));
		ASSERT_TRUE(document.GetModelList().Load(archives));
		ASSERT_TRUE(Catalog().Load(&document));
	}

	void TearDown() override
	{
		m_catalog.Unload();
		m_document.reset();
		GetResourceDatabase().Clear();
		L_ArchiveRegistry::Instance().Clear();
		L_TerrainManager::Kill();
		L_ClothSystem::Shutdown();
		std::error_code ignored;
		std::filesystem::current_path(m_startFolder, ignored);
		RasterizerTest::TearDown();
	}

	CWedDoc& Document() { return *m_document; }
	CPlaceableCatalog& Catalog() { return m_catalog; }

	// The document's world gets a terrain of the given cells (one unit each), its vertex heights
	// from heightOf(column, row), and its passability layers sized for it.
	template <typename HeightOf>
	void GiveTerrain(uint32_t cells, HeightOf heightOf)
	{
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = cells;
		build.spacing = 1.0f;
		build.shape = TerrainWriters::TerrainShape::Flat;
		TerrainWriters::TerrainField field;
		ASSERT_TRUE(TerrainWriters::BuildTerrainField(build, field));
		for (uint32_t r = 0; r <= cells; ++r)
			for (uint32_t c = 0; c <= cells; ++c)
				field.heights[c + r * (cells + 1)] = heightOf(float(c), float(r));
		// A terrain edit reshapes the terrain the world has.
		World& world = Document().GetWorld();
		if (world.GetTerrain() == nullptr)
		{
			HLTERRAIN handle = L_TerrainManager::AllocateTerrain();
			ASSERT_NE(handle, nullptr);
			world.SetTerrainHandle(handle);
		}
		ASSERT_TRUE(TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *world.GetTerrain()));
		const std::vector<PathingCategoryRecord>& categories = Document().GetTables().GetPathingCategories();
		world.CreatePassabilityLayers(categories.data(), uint32_t(categories.size()));
	}
	void GiveFlatTerrain(uint32_t cells)
	{
		GiveTerrain(cells, [](float, float)
			{ return 0.0f; });
	}

	// A placed map object of the kind and type with the type's own model, at (x, y) on the
	// ground, with a fresh id.
	CMapObject* Place(int32_t kind, int32_t type, float x, float y, float z = 0.0f)
	{
		const CPlaceableType* record = Catalog().GetTypeRecord(kind, type);
		EXPECT_NE(record, nullptr);
		if (record == nullptr)
			return nullptr;
		auto* item = static_cast<CMapObject*>(Catalog().CreateItem(kind, type, Document().NewItemId(), 0, record->model));
		if (item != nullptr)
			item->SetPosition(L_Vector(x, y, z));
		return item;
	}

	static std::u16string NameOf(const CWorldItem& item)
	{
		L_String name;
		item.GetName(name);
		return std::u16string(name.GetText());
	}

	static L_Vector PositionOf(const CWorldItem& item)
	{
		L_Vector position;
		item.GetPosition(position);
		return position;
	}

	std::filesystem::path m_startFolder;
	std::unique_ptr<CWedDoc> m_document;
	CPlaceableCatalog m_catalog;
};
