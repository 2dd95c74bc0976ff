// What the terrain tool's tests share: the program's document over the sample content on the
// recording device, with a new flat world of a chosen size made as New makes it (patches of 32
// cells, one unit a cell), and an observer that counts what the document tells the shell.
#pragma once

#include "CWedDoc.h"
#include "DocumentEngine.h"
#include "DocumentObserver.h"
#include "DocumentPrompts.h"
#include "L_Path.h"
#include "L_Startup.h"
#include "L_Terrain.h"
#include "RasterizerFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

class NewWorldPrompts : public DocumentPrompts
{
public:
	Answer AskYesNoCancel(const L_String&) override { return AnswerNo; }
	bool AskSavePath(const L_String&, L_String&) override { return false; }
	bool AskNewLevel(CNewLevelAnswers& shown) override
	{
		shown = answers;
		return true;
	}

	CNewLevelAnswers answers;
};

class CountingObserver : public DocumentObserver
{
public:
	void TitleChanged(const L_String&) override {}
	void UpdateViews(ViewHint, uint32_t) override {}
	void RefillHistory() override {}
	void RepaintHistory() override {}
	void InvalidateView() override {}
	void CentreViewOnMap() override {}
	void RefreshMinimap() override { ++minimapRefreshes; }
	void RefreshBrushWindow() override { ++brushRefreshes; }

	int minimapRefreshes = 0;
	int brushRefreshes = 0;
};

class TerrainDocumentTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		if (m_patched)
			m_system->Caps().DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
		m_previousFolder = std::filesystem::current_path();
		ASSERT_TRUE(Start());
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
		m_document = std::make_unique<CWedDoc>(setup);
		ASSERT_TRUE(StartTerrainAndLakes(*m_document));
		m_document->SetPrompts(&m_prompts);
		m_document->SetObserver(&m_observer);
		ASSERT_TRUE(m_document->OnNewDocument()); // the first New makes no world
	}

	void TearDown() override
	{
		m_document.reset();
		StopTerrainAndLakes();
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

	NewWorldPrompts m_prompts;
	CountingObserver m_observer;
	std::unique_ptr<CWedDoc> m_document;
	std::filesystem::path m_previousFolder;
	bool m_patched = false; // set before SetUp: a device on which each patch has buffers of its own
};

// The terrain's vertex records as bytes, for comparisons byte for byte.
inline std::vector<uint8_t> VertexBytes(const L_Terrain& terrain)
{
	std::vector<uint8_t> bytes(size_t(terrain.GetVertexCount()) * sizeof(L_TerrainVertex));
	if (!bytes.empty())
		std::memcpy(bytes.data(), terrain.GetVertex(0), bytes.size());
	return bytes;
}
