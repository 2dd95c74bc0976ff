// The effects and decals of the sample scene on the recording device: once warm, a frame of
// updates and draws takes nothing from the heap. Every request of the program goes through the
// engine allocator, whose hook counts them here and fails none.
#include "RasterizerFixture.h"

#include "BuiltContent.h"
#include "L_Memory.h"
#include "SampleEffectScene.h"

#include <atomic>
#include <functional>

namespace
{
// The editor's frame tick, and five seconds of frames each to warm up and to watch: longer than
// every sample effect's loop, so each has started over at least once in either span.
constexpr uint32_t Tick = 33;
constexpr uint32_t Frames = 150;

std::atomic<uint64_t> g_requests{0};

bool CountRequest(size_t)
{
	g_requests.fetch_add(1, std::memory_order_relaxed);
	return false;
}

// The heap requests made by one call.
uint64_t RequestsOf(const std::function<void()>& call)
{
	g_requests = 0;
	const AllocationFailureHook previous = SetAllocationFailureHook(CountRequest);
	call();
	SetAllocationFailureHook(previous);
	return g_requests.load();
}
}

class ContentSteadyStateTest : public RasterizerTest
{
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(s_content.Build("content-steady")); }
	static void TearDownTestSuite() { s_content.Remove(); }

	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		Log().SetRecording(false);
		SampleSceneSize size;
		size.smallDecals = 300;
		size.largeDecals = 10;
		size.terrainSide = 128;
		std::string error;
		ASSERT_TRUE(m_scene.Open(s_content.root, size, error)) << error;
	}
	void TearDown() override
	{
		m_scene.Close();
		RasterizerTest::TearDown();
	}

	static BuiltContent s_content;
	SampleEffectScene m_scene;
};

BuiltContent ContentSteadyStateTest::s_content;

TEST_F(ContentSteadyStateTest, AWarmFrameOfEffectsAndDecalsTakesNothingFromTheHeap)
{
	uint32_t now = 1000;
	for (uint32_t frame = 0; frame < Frames; ++frame, now += Tick)
	{
		m_scene.Update(now);
		L_Rasterizer::BeginScene();
		m_scene.Draw(now);
		L_Rasterizer::EndScene();
	}
	// Something runs and something is drawn, or there would be nothing to watch.
	ASSERT_EQ(m_scene.GetSystem().GetRunningCount(), 100u);
	const uint64_t flushesBefore = m_scene.GetPool().GetBatch()->GetCounters().flushes;

	uint64_t effectUpdate = 0, effectDraw = 0, decalUpdate = 0, decalDraw = 0, queued = 0;
	for (uint32_t frame = 0; frame < Frames; ++frame, now += Tick)
	{
		effectUpdate += RequestsOf([&]
			{ m_scene.GetSystem().Update(now); });
		decalUpdate += RequestsOf([&]
			{ m_scene.GetPool().Update(now); });
		queued += m_scene.GetSystem().GetQueuedCount();
		m_scene.MarkDecals();
		L_Rasterizer::BeginScene();
		decalDraw += RequestsOf([&]
			{ m_scene.GetPool().Draw(); });
		effectDraw += RequestsOf([&]
			{ m_scene.GetSystem().Draw(now); });
		L_Rasterizer::EndScene();
	}
	EXPECT_GT(queued, 0u);
	EXPECT_GT(m_scene.GetPool().GetBatch()->GetCounters().flushes, flushesBefore);
	EXPECT_EQ(effectUpdate, 0u) << "L_EffectSystem::Update";
	EXPECT_EQ(effectDraw, 0u) << "L_EffectSystem::Draw";
	EXPECT_EQ(decalUpdate, 0u) << "L_DecalPool::Update";
	EXPECT_EQ(decalDraw, 0u) << "L_DecalPool::Draw";
}
