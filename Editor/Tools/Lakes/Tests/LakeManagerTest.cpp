#include "LakeFixture.h"

namespace
{
TEST(LakeManagerTest, PoolHandsOutReleasedIdsFirstAndRestoresSavedSets)
{
	CLakeManager lakes;
	CLake* first = lakes.NewLake();
	CLake* second = lakes.NewLake();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(second->GetId(), 2u);
	EXPECT_EQ(second->GetName(), L_String("Lake 2"));
	first->SetWaterLevel(3.0f);
	std::vector<CLake> saved;
	lakes.CopyLakeList(saved);

	lakes.ReleaseLake(second);
	EXPECT_EQ(lakes.NewLake()->GetId(), 2u); // a released id comes first
	CLake* third = lakes.NewLake();
	third->SetName(L_String("Pond"));
	first->SetWaterLevel(7.0f);
	first->SetName(L_String("Renamed"));
	EXPECT_EQ(lakes.AllocateLake(1), nullptr); // in use

	EXPECT_TRUE(lakes.RestoreLakeSet(saved));
	ASSERT_EQ(lakes.GetLakesInUse().size(), 2u);
	EXPECT_EQ(lakes.GetLake(3), nullptr);
	// An existing lake takes only the saved level.
	EXPECT_FLOAT_EQ(lakes.GetLake(1)->GetWaterLevel(), 3.0f);
	EXPECT_EQ(lakes.GetLake(1)->GetName(), L_String("Renamed"));
	EXPECT_FALSE(lakes.RestoreLakeSet(saved));

	for (uint32_t n = 2; n < CLakeManager::PoolSize; ++n)
		EXPECT_NE(lakes.NewLake(), nullptr);
	EXPECT_EQ(lakes.NewLake(), nullptr);
	lakes.RemoveAllLakes();
	EXPECT_EQ(lakes.GetFreeCount(), CLakeManager::PoolSize);
}

class LakeDepthTest : public LakeDocumentTest
{
};

TEST_F(LakeDepthTest, OneDepthRuleWithTheOriginAndTheTerrainEdge)
{
	L_Terrain& terrain = Ground(4, 12, 4, 12, 2.0f);
	Footprint(5, 10, 5, 10);
	CLake* lake = Lakes().NewLake();
	LakeVertexRecord undo;
	const LakeGrid grid(terrain);
	lake->CreateFromFootprint(grid, Document().GetFootprint().GetRecords(), Document().GetFootprint().GetCount(), undo);
	EXPECT_EQ(undo.indices.size(), 36u);
	terrain.BuildCellPlanes();
	EXPECT_NEAR(CLakeManager::GetWaterDepthAt(7.0f, 7.0f), 0.0f, 1e-6f); // members lowered to the level
	terrain.SetHeight(7, 7, 0.5f);
	terrain.BuildCellPlanes();
	EXPECT_NEAR(CLakeManager::GetWaterDepthAt(7.0f, 7.0f), 1.0f, 1e-5f);
	EXPECT_EQ(CLakeManager::GetWaterDepthAt(-0.5f, 7.0f), 0.0f);
	EXPECT_EQ(CLakeManager::GetWaterDepthAt(7.0f, terrain.GetWorldHeight() - 0.005f), 0.0f);
	EXPECT_TRUE(CLakeManager::IsOverLake(7.0f, 7.0f));
	EXPECT_FALSE(CLakeManager::IsOverLake(1.0f, 1.0f));
	EXPECT_FLOAT_EQ(lake->GetMaxDepth(grid), 1.0f);
	lake->RefreshSurface(terrain);
	const uint32_t expected[4] = {5, 10, 5, 10}; // the members 6..9, widened by one
	EXPECT_TRUE(std::equal(expected, expected + 4, lake->GetSurfaceRect()));
}
} // namespace
