// What the object tool's tests share: the program's document over the sample content on the
// recording device, its model list and effect pools started as the view starts them, a new
// flat world made as New makes it, and a recorder of the update hints the actions send.
// Sample types: units 0 (Soldier) and 1 (Archer), building 40 (Barracks, impassable), objects
// 544 (Place of Power), 545 (Deck, walkable), 547 (Wall); effect 1 (Smoke), decal 1 (Scorch).
#pragma once

#include "CPlaceableCatalog.h"
#include "CWedDoc.h"
#include "DocumentEngine.h"
#include "DocumentObserver.h"
#include "DocumentPrompts.h"
#include "EffectPools.h"
#include "L_ClothSystem.h"
#include "L_MaterialManager.h"
#include "L_Path.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "ObjectActions.h"
#include "RasterizerFixture.h"
#include "TerrainDocument.h"
#include "UpdateHints.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HintRecorder : public HintReceiver
{
public:
	void OnUpdate(HintReceiver*, uint32_t family, int32_t code) override { hints.emplace_back(family, code); }
	std::vector<std::pair<uint32_t, int32_t>> hints;
};

// The messages shown, instead of dialogs.
inline std::vector<std::u16string>& ShownMessages()
{
	static std::vector<std::u16string> messages;
	return messages;
}

class ObjectDocumentTest : public RasterizerTest
{
protected:
	static constexpr int32_t Soldier = 0, Archer = 1, Barracks = 40, PlaceOfPower = 544, Deck = 545, Wall = 547;
	static constexpr int32_t Smoke = 1, Scorch = 1;

	void SetUp() override
	{
		RasterizerTest::SetUp();
		m_previousFolder = std::filesystem::current_path();
		ASSERT_TRUE(Start());
		L_ClothSystem::Init(nullptr, nullptr, L_ModelSystem::EditorParams.vertexFormat, false);
		L_MaterialManager::Init();
		ASSERT_TRUE(InitEffectPools());
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
		m_document = std::make_unique<CWedDoc>(setup);
		ASSERT_TRUE(StartTerrainAndLakes(*m_document));
		m_document->SetPrompts(&m_prompts);
		m_document->SetObserver(&m_observer);
		ASSERT_TRUE(m_document->LoadModelList());
		ASSERT_TRUE(m_document->OnNewDocument()); // the first New makes no world
		m_hints.SetView(&m_recorder);
		SetObjectHintSink(&m_hints);
		ShownMessages().clear();
		SetMessagePresenter([](const char16_t* text, const char16_t*, uint32_t)
			{ ShownMessages().emplace_back(text); });
	}

	void TearDown() override
	{
		SetMessagePresenter(nullptr);
		SetObjectHintSink(nullptr);
		m_document.reset();
		FreeEffectPools();
		L_MaterialManager::Kill();
		StopTerrainAndLakes();
		L_ClothSystem::Shutdown();
		std::filesystem::current_path(m_previousFolder);
		SaveStartDirectory();
		RasterizerTest::TearDown();
	}

	// A flat world of cells x cells (a multiple of 4); its terrain.
	L_Terrain& NewWorld(int32_t cells)
	{
		m_prompts.answers.sizeChoice = CNewLevelAnswers::SizeCustom;
		m_prompts.answers.customWidth = cells;
		m_prompts.answers.customHeight = cells;
		m_prompts.answers.textureSetName = "Grassland";
		m_prompts.answers.textureSetRow = 0;
		EXPECT_TRUE(m_document->OnNewDocument());
		L_Terrain* terrain = m_document->GetWorld().GetTerrain();
		EXPECT_NE(terrain, nullptr);
		return *terrain;
	}

	CWedDoc& Document() { return *m_document; }
	CPlaceableCatalog& Catalog() { return m_document->GetCatalog(); }

	// Chooses the kind and type the tool places, as the panel does.
	void Choose(int32_t kind, int32_t type)
	{
		Catalog().currentKind = kind;
		Catalog().currentTypeIndex = type;
		ASSERT_TRUE(Catalog().SetCurrentType(kind, type, kind <= 2 ? 1 : 0));
	}

	// Places one map object of the chosen type through the tool's placement; its item or null.
	CMapObject* PlaceAt(float x, float y, float angleZ = 0.0f, L_Vector scale = L_Vector(1.0f, 1.0f, 1.0f, 1.0f))
	{
		const CPlaceableType* type = Catalog().GetTypeRecord(Catalog().currentKind, Catalog().currentTypeIndex);
		if (type == nullptr)
			return nullptr;
		const uint32_t before = Document().GetItemCounter();
		auto action = std::make_unique<CPlaceObjectAction>();
		action->Capture(&Document(), L_Vector(x, y, 0.0f), 0.0f, 0.0f, angleZ, scale, 1, type->model);
		if (!action->Do())
			return nullptr;
		Document().GetHistory().AddHistoryEntry(action.release(), false);
		return static_cast<CMapObject*>(Catalog().FindItem(before + 1));
	}

	static L_String NameOf(const CWorldItem& item)
	{
		L_String name;
		item.GetName(name);
		return name;
	}

	static L_Vector PositionOf(const CWorldItem& item)
	{
		L_Vector position;
		item.GetPosition(position);
		return position;
	}

	size_t HistoryLength() { return Document().GetHistory().GetEntries().GetCount(); }

	NewWorldPrompts m_prompts;
	CountingObserver m_observer;
	HintRecorder m_recorder;
	UpdateHints m_hints;
	std::unique_ptr<CWedDoc> m_document;
	std::filesystem::path m_previousFolder;
};
