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
#include "L_IndexBuffer.h"
#include "L_Terrain.h"
#include "L_TerrainPatch.h"
#include "L_VertexBuffer.h"
#include "RasterizerFixture.h"
#include "RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// The locks of each buffer the log recorded, by name ("VertexBuffer3", "IndexBuffer1").
inline std::map<std::string, int> LocksPerBuffer(const RecordingLog& log)
{
	std::map<std::string, int> locks;
	for (const std::string& call : log.CallsStartingWith("Lock("))
		++locks[call.substr(5, call.find(',') - 5)];
	return locks;
}

// The names of a patch's vertex streams (its positions and normals first; none for a patch
// without streams), and of its index buffer.
inline std::vector<std::string> PatchStreamNames(const L_TerrainPatch& patch)
{
	std::vector<std::string> names;
	L_StreamSet streams;
	patch.GetStreams(nullptr, streams);
	for (HLVERTEXBUFFER stream : streams.streams)
		if (stream != nullptr)
			names.push_back(static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(stream)->buffer)->Name());
	return names;
}

inline std::string IndexBufferName(const L_TerrainPatch& patch)
{
	return static_cast<RecordingIndexBuffer*>(L_IndexBufferManager::GetObject(patch.GetIndexBuffer())->buffer)->Name();
}

// The terrain's vertex records as bytes, for comparisons byte for byte.
inline std::vector<uint8_t> VertexBytes(const L_Terrain& terrain)
{
	std::vector<uint8_t> bytes(size_t(terrain.GetVertexCount()) * sizeof(L_TerrainVertex));
	if (!bytes.empty())
		std::memcpy(bytes.data(), terrain.GetVertex(0), bytes.size());
	return bytes;
}
