// The engine under the 3D view on the recording device: the first initial update starts the
// renderer, effect pools, cloth, input, sound, the model list, the terrain and lake managers
// and the view's swap chain, and opens a world that waited for the device; the view's end takes
// each of them down again, and the engine can start once more after it.
#include "CWedDoc.h"
#include "L_ArchiveRegistry.h"
#include "L_ClothSystem.h"
#include "L_Input.h"
#include "L_ResourceDatabase.h"
#include "L_SoundInstanceManager.h"
#include "L_SoundVoicePool.h"
#include "L_SwapChainManager.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "ManualPcmSink.h"
#include "PcmMixer.h"
#include "RasterizerFixture.h"
#include "ShellTestSupport.h"
#include "StreamTimer.h"
#include "TimerClock.h"
#include "ViewLife.h"

#include <filesystem>
#include <memory>

namespace
{
class ViewLifeTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		m_startFolder = std::filesystem::current_path();
		m_document = std::make_unique<CWedDoc>(SampleDocumentSetup());
		m_document->OnNewDocument(); // the first New, as the program starts
		m_setup.window = m_window;
		m_setup.mixer = &m_mixer;
		m_setup.soundClock = &m_clock;
		// The streaming thread never ticks on its own within the test.
		m_setup.soundPeriod = StreamTimer::MaximumPeriod;
	}

	void TearDown() override
	{
		m_life.Stop();
		m_document.reset();
		ReleaseSampleContent(m_startFolder);
		RasterizerTest::TearDown();
	}

	PcmMixer m_mixer;
	ManualPcmSink m_sink{m_mixer};
	ManualTimerClock m_clock{1000};
	ViewLifeSetup m_setup;
	ViewLife m_life;
	std::unique_ptr<CWedDoc> m_document;
	std::filesystem::path m_startFolder;
};
}

TEST_F(ViewLifeTest, TheFirstUpdateStartsTheEngineAndTheEndTakesItDown)
{
	m_life.Start(*m_document, m_setup);
	EXPECT_TRUE(L_Rasterizer::IsReady());
	EXPECT_TRUE(L_ClothSystem::IsReady());
	EXPECT_TRUE(L_Input::IsStarted());
	EXPECT_TRUE(m_life.IsSoundStarted());
	EXPECT_TRUE(L_SoundInstanceManager::IsRunning());
	EXPECT_TRUE(L_SoundVoicePool::IsRunning());
	EXPECT_TRUE(m_document->IsApplicationActive());
	EXPECT_TRUE(m_document->IsDeviceResetAllowed());
	EXPECT_EQ(m_document->GetRenderWindow(), m_window);
	EXPECT_GT(m_document->GetModelList().GetRecordCount(), 0u);
	EXPECT_NE(L_SwapChainManager::GetObject(m_life.GetSwapChain()), nullptr);
	// The terrain manager takes a terrain.
	HLTERRAIN terrain = L_TerrainManager::AllocateTerrain();
	EXPECT_NE(terrain, nullptr);
	L_TerrainManager::DeleteTerrain(terrain);

	m_life.Stop();
	EXPECT_FALSE(L_Rasterizer::IsReady());
	EXPECT_FALSE(L_ClothSystem::IsReady());
	EXPECT_FALSE(L_Input::IsStarted());
	EXPECT_FALSE(L_SoundInstanceManager::IsRunning());
	EXPECT_FALSE(L_SoundVoicePool::IsRunning());
	EXPECT_FALSE(m_document->IsApplicationActive());
	EXPECT_FALSE(m_document->IsDeviceResetAllowed());
	EXPECT_EQ(m_document->GetRenderWindow(), nullptr);
	EXPECT_EQ(L_SwapChainManager::GetUsedCount(), 0u);
	EXPECT_EQ(L_TerrainManager::AllocateTerrain(), nullptr);
	// The history is cleared without a new start entry.
	EXPECT_FALSE(m_document->GetHistory().CanUndo());
	EXPECT_FALSE(m_document->GetCatalog().IsLoaded());
}

TEST_F(ViewLifeTest, AWorldThatWaitedForTheDeviceOpensWhenTheEngineStarts)
{
	ASSERT_TRUE(m_document->OnOpenDocument(L_String("Sample.wor")));
	EXPECT_FALSE(m_document->IsWorldLoaded());
	EXPECT_FALSE(m_document->GetPendingPath().IsEmpty());
	m_life.Start(*m_document, m_setup);
	EXPECT_TRUE(m_document->IsWorldLoaded());
	ASSERT_NE(m_document->GetWorld().GetTerrain(), nullptr);
	EXPECT_EQ(m_document->GetWorld().GetTerrain()->GetCellColumns(), 32u);
	// The world goes before the view, as the program closes.
	m_document->OnCloseDocument();
}

TEST_F(ViewLifeTest, OnlyTheFirstUpdateStartsAndTheEngineStartsAgainAfterItsEnd)
{
	m_life.Start(*m_document, m_setup);
	const HLSWAPCHAIN first = m_life.GetSwapChain();
	m_life.Start(*m_document, m_setup);
	EXPECT_EQ(m_life.GetSwapChain(), first);
	m_life.Stop();
	m_life.Stop();

	m_life.Start(*m_document, m_setup);
	EXPECT_TRUE(L_Rasterizer::IsReady());
	EXPECT_TRUE(m_life.IsSoundStarted());
	EXPECT_NE(L_SwapChainManager::GetObject(m_life.GetSwapChain()), nullptr);
}

TEST_F(ViewLifeTest, WithoutSoundOutputTheRestStarts)
{
	m_setup.mixer = nullptr;
	m_life.Start(*m_document, m_setup);
	EXPECT_FALSE(m_life.IsSoundStarted());
	EXPECT_FALSE(L_SoundInstanceManager::IsRunning());
	EXPECT_TRUE(L_Rasterizer::IsReady());
	EXPECT_TRUE(L_Input::IsStarted());
}
