// The decal pool and its draw batch: handing out and taking back decals, which marked decals
// are drawn, the order and grouping of a flush, the blend modes, meshes larger than the
// buffers, and a failed lock.
#include "DecalDrawSupport.h"
#include "L_DecalPool.h"
#include "L_MaterialManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The start index and triangle count of every indexed draw, in order.
std::vector<std::pair<uint32_t, uint32_t>> IndexedDraws(const RecordingLog& log)
{
	std::vector<std::pair<uint32_t, uint32_t>> out;
	for (const std::string& call : log.CallsStartingWith("DrawIndexedPrimitive"))
	{
		unsigned type, minIndex, count, start, primitives;
		int base;
		if (std::sscanf(call.c_str(), "DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", &type, &base, &minIndex, &count, &start, &primitives) == 6)
			out.push_back({start, primitives});
	}
	return out;
}
}

class DecalPoolTest : public DecalDrawTest
{
protected:
	void SetUp() override
	{
		DecalDrawTest::SetUp();
		Ground(128, 128, 1.0f, false);
		// A view of the ground around (20, 20) from the south.
		L_Rasterizer::SetViewMatrix(L_Vector(20.0f, -20.0f, 60.0f, 1.0f), L_Vector(20.0f, 20.0f, 0.0f, 1.0f), L_Vector(0.0f, 0.0f, 1.0f));
		L_Projection projection;
		projection.Set(0.9f, 1.33f, 1.0f, 500.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		L_Rasterizer::UpdateFrustum();
	}
	void TearDown() override
	{
		m_pool.Reset();
		DecalDrawTest::TearDown();
	}

	void CreatePool(uint32_t count = 3000)
	{
		ASSERT_TRUE(m_pool.Create(count, DecalVertexFormat, 10000, FakeLakeTest, FakeDepth, false, true));
		m_pool.clearMarks = 1;
	}

	// A marked decal of 2 x 2 cells at (x, y), always drawn.
	L_Decal& Add(float x, float y, float size = 2.0f)
	{
		L_Decal& decal = *L_DecalPool::GetDecal(m_pool.Allocate(0));
		Lay(decal, x, y, size, size, 0.0f);
		decal.marked = 1;
		return decal;
	}

	L_DecalPool m_pool;
};

TEST_F(DecalPoolTest, AllocationRunsOutAtTheCapacityAndExpiredDecalsReturnToTheFreeList)
{
	CreatePool();
	std::vector<L_DecalPool::Handle> handles;
	for (int n = 0; n < 3000; ++n)
		handles.push_back(m_pool.Allocate(0));
	EXPECT_NE(handles.back(), nullptr);
	EXPECT_EQ(m_pool.Allocate(0), nullptr);
	EXPECT_EQ(L_DecalPool::GetDecal(nullptr), nullptr);

	// Two decals expire at the next update, one is freed by its owner.
	L_DecalPool::GetDecal(handles[10])->fadeOutStart = 0;
	L_DecalPool::GetDecal(handles[2999])->fadeOutStart = 0;
	m_pool.Free(handles[20]);
	m_pool.Free(nullptr);
	m_pool.Update(5);
	EXPECT_EQ(m_pool.GetActiveCount(), 2997u);
	EXPECT_EQ(m_pool.GetFreeCount(), 3u);
	// A handed-out decal comes reset, with the time base it was given.
	L_Decal* again = L_DecalPool::GetDecal(m_pool.Allocate(77));
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(again->timeBase, 77u);
	EXPECT_EQ(again->fadeOutStart, L_Decal::FadeOutNotStarted);

	EXPECT_FALSE(m_pool.Create(0, DecalVertexFormat, 10000, nullptr, nullptr, false, true));
	EXPECT_FALSE(m_pool.IsCreated());
	EXPECT_EQ(m_pool.Allocate(0), nullptr);
}

TEST_F(DecalPoolTest, OnlyMarkedDecalsThatPassThePoolsFiltersAreDrawn)
{
	struct Case
	{
		const char* name;
		uint8_t marked, shown, mature, showMature, alwaysDraw;
		int32_t priority, minimum;
		bool drawn;
	};
	const Case cases[] = {{"marked", 1, 1, 0, 1, 1, 0, 0, true}, {"not marked", 0, 1, 0, 1, 1, 0, 0, false},
		{"not shown", 1, 0, 0, 1, 1, 0, 0, false}, {"priority -1 under minimum 0", 1, 1, 0, 1, 1, -1, 0, false},
		{"priority 255", 1, 1, 0, 1, 1, 255, 0, true}, {"mature, shown", 1, 1, 1, 1, 1, 0, 0, true},
		{"mature, hidden", 1, 1, 1, 0, 1, 0, 0, false}, {"in the frustum", 1, 1, 0, 1, 0, 0, 0, true}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		CreatePool(8);
		m_pool.showMature = c.showMature;
		m_pool.minimumPriority = c.minimum;
		L_Decal& decal = *L_DecalPool::GetDecal(m_pool.Allocate(0));
		decal.alwaysDraw = c.alwaysDraw;
		Lay(decal, 20.0f, 20.0f, 2.0f, 2.0f, 0.0f);
		decal.marked = c.marked;
		decal.shown = c.shown;
		decal.mature = c.mature;
		decal.priority = c.priority;
		Log().Clear();
		m_pool.Draw();
		EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), c.drawn ? 1u : 0u);
		// Marks are cleared by drawing: without a new mark the decal is not drawn again.
		EXPECT_EQ(decal.marked, 0);
		Log().Clear();
		m_pool.Draw();
		EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 0u);
	}
}

TEST_F(DecalPoolTest, ADecalOutsideTheFrustumIsNotDrawn)
{
	CreatePool(8);
	L_Decal& decal = *L_DecalPool::GetDecal(m_pool.Allocate(0));
	decal.alwaysDraw = 0;
	Lay(decal, 20.0f, 20.0f, 2.0f, 2.0f, 0.0f);
	decal.marked = 1;
	// Move the bounds far from any view.
	decal.bounds.max = L_Vector(1.0e6f, 1.0e6f, 1.0e6f, 1.0f);
	Log().Clear();
	m_pool.Draw();
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 0u);
}

TEST_F(DecalPoolTest, AFlushDrawsBySortKeyThenMaterialAndSharesEqualMaterials)
{
	CreatePool();
	HLMATERIAL red = L_MaterialManager::CreateMaterial();
	HLMATERIAL blue = L_MaterialManager::CreateMaterial();
	L_MaterialManager::GetMaterial(blue)->SetStageTexturePan(0, 0.5f, 0.0f);
	// Added first with key 5 (indices 0..23), then key 3 (24..47): key 3 draws first.
	L_Decal& five = Add(10.0f, 10.0f);
	five.sortKey = 5;
	L_Decal& three = Add(20.0f, 20.0f);
	three.sortKey = 3;
	Log().Clear();
	m_pool.Draw();
	const std::vector<std::pair<uint32_t, uint32_t>> expected = {{24, 8}, {0, 8}};
	EXPECT_EQ(IndexedDraws(Log()), expected);

	// Equal keys: grouped by material, equal materials share one cache entry.
	const struct
	{
		HLMATERIAL material;
		float x;
	} decals[] = {{red, 10.0f}, {blue, 20.0f}, {red, 30.0f}, {blue, 40.0f}};
	for (const auto& d : decals)
	{
		// The ones above are marked again, so they draw too, with their keys.
		Add(d.x, 50.0f).SetMaterial(d.material);
	}
	five.marked = three.marked = 0;
	const uint64_t before = m_pool.GetBatch()->GetCounters().materialSwitches;
	Log().Clear();
	m_pool.Draw();
	// Red (the first material seen) draws first, then blue.
	const std::vector<std::pair<uint32_t, uint32_t>> grouped = {{0, 8}, {48, 8}, {24, 8}, {72, 8}};
	EXPECT_EQ(IndexedDraws(Log()), grouped);
	EXPECT_EQ(m_pool.GetBatch()->GetCounters().materialSwitches - before, 2u);
	m_pool.Reset();
	L_MaterialManager::ReleaseMaterial(red);
	L_MaterialManager::ReleaseMaterial(blue);
}

TEST_F(DecalPoolTest, SixtyFiveMarkedDecalsFlushAsSixtyFourAndOne)
{
	CreatePool();
	for (int n = 0; n < 65; ++n)
		Add(float(4 + (n % 16) * 6), float(4 + (n / 16) * 6)).sortKey = -n;
	Log().Clear();
	m_pool.Draw();
	const std::vector<std::pair<uint32_t, uint32_t>> draws = IndexedDraws(Log());
	ASSERT_EQ(draws.size(), 65u);
	EXPECT_EQ(m_pool.GetBatch()->GetCounters().flushes, 2u);
	// The first 64, sorted by their falling keys, then the 65th alone.
	for (uint32_t n = 0; n < 64; ++n)
		EXPECT_EQ(draws[n].first, (63 - n) * 24);
	EXPECT_EQ(draws[64].first, 0u);
}

TEST_F(DecalPoolTest, AdditiveDecalsAddAndOthersBlendAndTheBlendModesComeBack)
{
	CreatePool();
	Add(10.0f, 10.0f).additive = 1;
	Add(20.0f, 20.0f);
	L_Rasterizer::SetBlendModes(2, 1);
	Log().Clear();
	m_pool.Draw();
	std::vector<std::string> blends;
	for (const std::string& call : Log().Calls())
		if (call.rfind("SetRenderState(19,", 0) == 0 || call.rfind("SetRenderState(20,", 0) == 0 || call.rfind("DrawIndexed", 0) == 0)
			blends.push_back(call.substr(0, call.find(')') + 1));
	const std::vector<std::string> expected = {"SetRenderState(19, 5)", "SetRenderState(20, 2)", "DrawIndexedPrimitive(4, 0, 0, 10000, 0, 8)",
		"SetRenderState(20, 6)", "DrawIndexedPrimitive(4, 0, 0, 10000, 24, 8)", "SetRenderState(19, 2)", "SetRenderState(20, 1)"};
	EXPECT_EQ(blends, expected);
}

TEST_F(DecalPoolTest, ADecalLargerThanTheBuffersIsDrawnInBandsAndAnOversizedRequestIsRefused)
{
	CreatePool();
	Add(64.0f, 64.0f, 120.0f); // cells 4 to 124 both ways
	Log().Clear();
	m_pool.Draw();
	const std::vector<std::pair<uint32_t, uint32_t>> draws = IndexedDraws(Log());
	// 81 rows fill the buffers (82 x 121 vertices, 81 x 120 x 6 indices), 39 follow.
	const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 81 * 120 * 2}, {0, 39 * 120 * 2}};
	EXPECT_EQ(draws, expected);

	L_DecalBatch& batch = *m_pool.GetBatch();
	void* vertices = nullptr;
	uint16_t* indices = nullptr;
	uint32_t base = 0;
	EXPECT_FALSE(batch.Add(10001, 6, vertices, indices, base, nullptr, 0, 0));
	EXPECT_FALSE(batch.Add(3, 58807, vertices, indices, base, nullptr, 0, 0));
	EXPECT_TRUE(batch.Add(10000, 58806, vertices, indices, base, nullptr, 0, 0));
	batch.Flush();
}

TEST_F(DecalPoolTest, AFailedLockSkipsTheDecalForOneFrame)
{
	CreatePool();
	L_Decal& decal = Add(10.0f, 10.0f);
	Log().FailCall("Lock(VertexBuffer", E_FAIL);
	Log().Clear();
	m_pool.Draw();
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 0u);
	decal.marked = 1;
	m_pool.Draw();
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 1u);
	// The index buffer's lock as well.
	Log().FailCall("Lock(IndexBuffer", E_FAIL);
	decal.marked = 1;
	m_pool.Draw();
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 1u);
	decal.marked = 1;
	m_pool.Draw();
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 2u);
}
