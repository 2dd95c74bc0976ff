/*
 * Follows a lake from its slot in the pool to the engine's water body and through a world file.
 * Lakes get their vertices either from a brush footprint, which also writes heights and water
 * words, or from member lists filled by hand where just the extent matters. RefreshSurface then
 * builds, resizes or drops the engine body, and the tests read that body back to compare it with
 * the lake. Heights, lakes and bodies are shared through the document and the engine's manager, so
 * a test changes heights first, rebuilds the cell planes, and then asks for depths or a refresh.
 */
#include "L_Lake.h"
#include "L_LakeManager.h"
#include "LakeFixture.h"
#include "MessagePresenter.h"

#include <filesystem>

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
	// The copies hold lakes 1 and 2, with level 3 for lake 1; the steps up to the restore change
	// that level, a name and the set of ids in use.
	lakes.CopyLakeList(saved);

	lakes.ReleaseLake(second);
	EXPECT_EQ(lakes.NewLake()->GetId(), 2u); // a released id comes first
	CLake* third = lakes.NewLake();
	third->SetName(L_String("Pond"));
	first->SetWaterLevel(7.0f);
	first->SetName(L_String("Renamed"));
	EXPECT_EQ(lakes.AllocateLake(1), nullptr); // in use

	// Lake 3 is not among the saved lakes, so the restore releases it. It returns true for a
	// change; the second call below finds the lakes as saved and returns false.
	EXPECT_TRUE(lakes.RestoreLakeSet(saved));
	ASSERT_EQ(lakes.GetLakesInUse().size(), 2u);
	EXPECT_EQ(lakes.GetLake(3), nullptr);
	// An existing lake takes only the saved level.
	EXPECT_FLOAT_EQ(lakes.GetLake(1)->GetWaterLevel(), 3.0f);
	EXPECT_EQ(lakes.GetLake(1)->GetName(), L_String("Renamed"));
	EXPECT_FALSE(lakes.RestoreLakeSet(saved));

	// Two lakes are in use, so PoolSize - 2 more fit, and the call after the loop gets null
	// because no id is left.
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
	// The grid works on the terrain itself and not on a copy of its heights: GetMaxDepth below
	// uses this same grid and sees the height set in between.
	const LakeGrid grid(terrain);
	lake->CreateFromFootprint(grid, Document().GetFootprint().GetRecords(), Document().GetFootprint().GetCount(), undo);
	// The undo record takes all 36 footprint vertices, the 20 on the shore as well as the 16
	// members.
	EXPECT_EQ(undo.indices.size(), 36u);
	// Vertex heights have changed, so the cell planes are rebuilt before a depth is asked for at a
	// point.
	terrain.BuildCellPlanes();
	EXPECT_NEAR(CLakeManager::GetWaterDepthAt(7.0f, 7.0f), 0.0f, 1e-6f); // members lowered to the level
	terrain.SetHeight(7, 7, 0.5f);
	terrain.BuildCellPlanes();
	// The level is the lowest shore height less 0.5, here 2 - 0.5 = 1.5, so a bottom at 0.5 lies 1
	// under it.
	EXPECT_NEAR(CLakeManager::GetWaterDepthAt(7.0f, 7.0f), 1.0f, 1e-5f);
	// West of the terrain and just inside its far edge the answer is exactly 0, hence no
	// tolerance.
	EXPECT_EQ(CLakeManager::GetWaterDepthAt(-0.5f, 7.0f), 0.0f);
	EXPECT_EQ(CLakeManager::GetWaterDepthAt(7.0f, terrain.GetWorldHeight() - 0.005f), 0.0f);
	EXPECT_TRUE(CLakeManager::IsOverLake(7.0f, 7.0f));
	EXPECT_FALSE(CLakeManager::IsOverLake(1.0f, 1.0f));
	EXPECT_FLOAT_EQ(lake->GetMaxDepth(grid), 1.0f);
	lake->RefreshSurface(terrain);
	const uint32_t expected[4] = {5, 10, 5, 10}; // the members 6..9, widened by one
	EXPECT_TRUE(std::equal(expected, expected + 4, lake->GetSurfaceRect()));
}

class LakeSurfaceTest : public LakeDocumentTest
{
protected:
	// A lake in use whose members fill [c0, c1] x [r0, r1] (one shore vertex beside them).
	CLake& LakeOver(uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1)
	{
		// Fills the lists alone: heights and water words stay as they are, which is enough for
		// tests of the body's place and size. The pool must have a free lake, as the result is not
		// checked.
		CLake& lake = *Lakes().NewLake();
		const uint32_t columns = Document().GetWorld().GetTerrain()->GetWidth();
		for (uint32_t r = r0; r <= r1; ++r)
			for (uint32_t c = c0; c <= c1; ++c)
				lake.Members().push_back(r * columns + c);
		// Needs c0 of at least 1; with 0 the index would fall on the end of the row before, or
		// wrap round in row 0.
		lake.Shore().push_back(r0 * columns + c0 - 1);
		return lake;
	}
	// A lake keeps just its surface; the body behind it is looked up through the engine's manager.
	static L_Lake* Body(const CLake& lake) { return L_LakeManager::GetLake(lake.GetSurface()); }
};

TEST_F(LakeSurfaceTest, TheBodyGrowsToWholeFourCellsAndStaysOnTheTerrain)
{
	struct Case
	{
		uint32_t c0, c1, r0, r1; // members
		float x, y, width, height; // the body, in cells
	};
	// Members are widened by one vertex on each side, then each side grows to a multiple of four
	// cells: columns 4..8 become 3..9, six cells, then eight. In the second case the widening
	// stops at 15, and 10 + 8 = 18 would pass the edge at 16, so the body moves back to 7 and ends
	// at 15. In the third 12 + 4 = 16 just fits and is left alone.
	const Case cases[] = {
		{4, 8, 4, 6, 3, 3, 8, 4}, // 6 x 4 cells grow to 8 x 4
		{11, 15, 5, 6, 7, 4, 8, 4}, // 5 x 3 at the right edge grow to 8 x 4 and move left
		{4, 6, 13, 15, 3, 12, 4, 4}, // 4 x 3 reaching the far edge exactly stay
	};
	const L_Terrain& terrain = NewWorld(16);
	ASSERT_EQ(terrain.GetCellColumns(), 16u);
	const float s = terrain.GetSpacing();
	for (const Case& c : cases)
	{
		// Starts each case with no lake or body left over from the one before.
		Lakes().RemoveAllLakes();
		CLake& lake = LakeOver(c.c0, c.c1, c.r0, c.r1);
		lake.SetWaterLevel(3.0f);
		ASSERT_TRUE(lake.RefreshSurface(terrain));
		const L_Lake* body = Body(lake);
		ASSERT_NE(body, nullptr) << c.c0 << "," << c.r0;
		EXPECT_FLOAT_EQ(body->GetOriginX(), c.x * s) << c.c0 << "," << c.r0;
		EXPECT_FLOAT_EQ(body->GetOriginY(), c.y * s) << c.c0 << "," << c.r0;
		EXPECT_FLOAT_EQ(body->GetExtentX(), c.width * s) << c.c0 << "," << c.r0;
		EXPECT_FLOAT_EQ(body->GetExtentY(), c.height * s) << c.c0 << "," << c.r0;
		EXPECT_FLOAT_EQ(body->GetWaterHeight(), 3.0f);
		// Water cells are 0.5 wide whatever the terrain's spacing, so 8 terrain cells at a spacing
		// of 1 give 16 columns.
		EXPECT_EQ(body->GetCellColumns(), uint32_t(c.width * s / 0.5f));
	}
	// A lake that lost its members loses its body.
	CLake& last = *Lakes().GetLakesInUse().back();
	last.Members().clear();
	// True here means the refresh went through, not that a body exists.
	EXPECT_TRUE(last.RefreshSurface(terrain));
	EXPECT_EQ(last.GetSurface(), nullptr);
}

TEST_F(LakeSurfaceTest, SettingsReachTheBodyAndReadBackItsClampsWaterFlagsFollowTheWords)
{
	L_Terrain& terrain = Ground(4, 12, 4, 12, 2.0f);
	Footprint(5, 10, 5, 10);
	CLake& lake = *Lakes().NewLake();
	LakeVertexRecord undo;
	lake.CreateFromFootprint(LakeGrid(terrain), Document().GetFootprint().GetRecords(), Document().GetFootprint().GetCount(), undo);
	lake.SetDampening(5.0f); // no body yet: kept as given
	EXPECT_FLOAT_EQ(lake.GetRipples().dampening, 5.0f);
	lake.AddTableEntry();
	lake.GetTableEntry(0).valueA = 20.0f;
	lake.GetTableEntry(0).valueC = 0.0f;
	lake.SetViscosity(0.25f);
	lake.Look().SurfaceColor = L_Color(0xFF102030u);
	ASSERT_TRUE(lake.RefreshSurface(terrain));
	L_Lake* body = Body(lake);
	ASSERT_NE(body, nullptr);
	// Once there is a body, the lake's settings pass through the engine's limits and are read
	// back, so the 5 kept above becomes 0.5.
	EXPECT_FLOAT_EQ(lake.GetRipples().dampening, 0.5f);
	EXPECT_FLOAT_EQ(body->GetRipples().GetDampening(), 0.5f);
	lake.SetUpdateInterval(5);
	// With a body in place the limit applies at once, without another refresh.
	EXPECT_EQ(lake.GetRipples().updateInterval, 33u);
	EXPECT_FLOAT_EQ(body->GetViscosity(), 0.25f);
	ASSERT_EQ(body->GetWaveCount(), 1u);
	// Table entry 0 became wave 0, with valueA as amplitude, cut from 20 to 10, and valueC as
	// speed, lifted from 0 to 0.01.
	EXPECT_FLOAT_EQ(body->GetWaveAmplitude(0), 10.0f);
	EXPECT_FLOAT_EQ(body->GetWaveSpeed(0), 0.01f);

	// Over a member the water is wet and takes the surface colour and the translucency 127;
	// over ground without the lake it is dry.
	const float ox = body->GetOriginX(), oy = body->GetOriginY();
	// From a world position to the body's own vertex. The body starts at 5, so 7 gives (7 - 5) /
	// 0.5 = 4. A position before the origin would be negative and must not be passed, as the
	// result is unsigned.
	const auto vertex = [&](float x, float y)
	{ return std::pair<uint32_t, uint32_t>(uint32_t((x - ox) / 0.5f), uint32_t((y - oy) / 0.5f)); };
	const auto [wc, wr] = vertex(7.0f, 7.0f);
	// No flag at all means wet and away from the edge.
	EXPECT_EQ(body->GetVertexFlags(wc, wr), 0u);
	EXPECT_EQ(body->GetVertexColor(wc, wr) & 0xFFFFFFu, 0x102030u);
	EXPECT_NEAR(double(body->GetVertexColor(wc, wr) >> 24), 127.0, 1.0);
	// The body grew from 5 cells to 8 and spans 5..13, so (12, 12) lies inside it though the lake
	// does not reach there.
	const auto [dc, dr] = vertex(12.0f, 12.0f);
	EXPECT_EQ(body->GetVertexFlags(dc, dr) & LakeVertexDry, uint32_t(LakeVertexDry));
	// A wet vertex whose only dry neighbours lie in the row below is an edge all the same.
	const auto [ec, er] = vertex(7.0f, 9.0f);
	EXPECT_EQ(body->GetVertexFlags(ec, er), uint32_t(LakeVertexEdge));
	EXPECT_FALSE(body->GetVisiblePatches().IsEmpty());
}

TEST_F(LakeSurfaceTest, PastTheEnginesHundredBodiesALakeHasNoSurfaceToldOnce)
{
	const L_Terrain& terrain = NewWorld(64);
	// One lake more than the engine has bodies, each of 2 x 2 members, twenty to a row. The step
	// of 3 leaves a free column and row between neighbours, and the first column of 1 leaves room
	// for the shore vertex.
	for (uint32_t n = 0; n < L_LakeManager::PoolSize + 1; ++n)
		LakeOver(1 + (n % 20) * 3, 2 + (n % 20) * 3, 1 + (n / 20) * 3, 2 + (n / 20) * 3);
	Lakes().RefreshAllLakes(terrain);
	EXPECT_EQ(Lakes().GetLakesInUse().back()->GetSurface(), nullptr);
	EXPECT_NE(Lakes().GetLakesInUse().front()->GetSurface(), nullptr);
	EXPECT_TRUE(Lakes().TakeBodyFailure());
	// A change to the lake without a body gives the next refresh a reason to try it again, and
	// that second failure must stay quiet.
	Lakes().GetLakesInUse().back()->SetWaterLevel(1.0f);
	Lakes().RefreshAllLakes(terrain);
	EXPECT_FALSE(Lakes().TakeBodyFailure()); // told once
	// Releasing a lake gives its body back to the engine, so the next refresh can serve the one
	// that went without.
	Lakes().ReleaseLake(Lakes().GetLakesInUse().front());
	Lakes().RefreshAllLakes(terrain);
	EXPECT_NE(Lakes().GetLakesInUse().back()->GetSurface(), nullptr);
}

TEST_F(LakeSurfaceTest, WithTheTerrainRaisedByItsOriginEveryDepthAgrees)
{
	// Hands the engine the editor's depth function, so that its own depth query further down can
	// be held against the editor's.
	ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), &CLakeManager::GetWaterDepthAt, &CLakeManager::GetLakeWindStrength));
	L_Terrain& terrain = Ground(4, 12, 4, 12, 2.0f);
	// Vertex heights are kept relative to the origin while water levels are world heights, so 10
	// has to be added to a height before the two are compared.
	terrain.SetOrigin(L_Vector(0.0f, 0.0f, 10.0f, 1.0f));
	Footprint(5, 10, 5, 10);
	CLake& lake = *Lakes().NewLake();
	LakeVertexRecord undo;
	const LakeGrid grid(terrain);
	lake.CreateFromFootprint(grid, Document().GetFootprint().GetRecords(), Document().GetFootprint().GetCount(), undo);
	EXPECT_FLOAT_EQ(lake.GetWaterLevel(), 11.5f); // the lowest shore, 2 above an origin of 10, less 0.5
	terrain.SetHeight(7, 7, 0.5f);
	terrain.BuildCellPlanes();
	ASSERT_TRUE(lake.RefreshSurface(terrain));
	ASSERT_NE(Body(lake), nullptr);
	EXPECT_FLOAT_EQ(Body(lake)->GetWaterHeight(), lake.GetWaterLevel());
	EXPECT_NEAR(CLakeManager::GetWaterDepthAt(7.0f, 7.0f), 1.0f, 1e-5f);
	EXPECT_NEAR(L_LakeManager::GetWaterDepth(7.0f, 7.0f), 1.0f, 1e-5f);
	EXPECT_NEAR(lake.GetMaxDepth(grid), 1.0f, 1e-5f);
	// GetHeightAt leaves the origin out: 11.5 - (0.5 + 10) = 1.
	EXPECT_NEAR(Body(lake)->GetWaterHeight() - (terrain.GetHeightAt(7.0f, 7.0f) + terrain.GetOrigin().z), 1.0f, 1e-5f);
	// The fill sees the same heights: a bottom vertex raised to the level's world height less
	// a little stays, one raised past it leaves.
	terrain.SetHeight(8, 8, 1.4f);
	// In world height this vertex is at 11.6, above the level of 11.5, while the one before it is
	// at 11.4, below it.
	terrain.SetHeight(9, 9, 1.6f);
	std::vector<uint32_t> touched{lake.GetId()};
	const uint32_t columns = terrain.GetWidth();
	const FootprintVertex examined[2] = {{1.0f, int32_t(8 * columns + 8), 8, 8, 0}, {1.0f, int32_t(9 * columns + 9), 9, 9, 0}};
	ASSERT_TRUE(Lakes().ReevaluateMembership(&terrain, touched, false, examined, 2, 36, undo));
	EXPECT_EQ(Word(8, 8) & 3u, LakeWord::Member);
	// It leaves the members but still borders them, so it turns into shore instead of losing the
	// lake.
	EXPECT_EQ(Word(9, 9) & 3u, LakeWord::Shore);
}

TEST_F(LakeSurfaceTest, OpenThenSaveKeepsNamesLevelsSettingsAndBodies)
{
	L_Terrain& terrain = Ground(4, 12, 4, 12, 2.0f);
	Footprint(5, 10, 5, 10);
	CLake& pond = *Lakes().NewLake();
	LakeVertexRecord undo;
	pond.CreateFromFootprint(LakeGrid(terrain), Document().GetFootprint().GetRecords(), Document().GetFootprint().GetCount(), undo);
	pond.SetName(L_String("Pond"));
	pond.AddTableEntry();
	pond.GetTableEntry(0).valueB = 7.0f;
	pond.SetReflectivity(0.75f);
	ASSERT_TRUE(pond.RefreshSurface(terrain));
	pond.SetDampening(0.2f);
	// The four colours and four depths of bottom and fog all differ, so two values swapped in the
	// file would show up below.
	pond.SetBottomColors(L_Color(0xFF102030u), L_Color(0x80405060u), 0.5f, 3.25f);
	pond.SetFog(CLake::DepthFog{L_Color(0xC0112233u), L_Color(0x40445566u), 1.5f, 6.0f});
	CLake& dry = *Lakes().NewLake(); // no vertices: its values stay, it saves no body
	dry.SetWaterLevel(4.0f);
	dry.SetName(L_String("Dry"));

	const std::filesystem::path path = std::filesystem::temp_directory_path() / "LakeManagerOpenSave.wor";
	L_String name;
	name.SetNarrow(path.string().c_str());
	ASSERT_TRUE(Document().OnSaveDocument(name));
	ASSERT_TRUE(Document().OnOpenDocument(name));
	ASSERT_TRUE(Document().OnSaveDocument(name)); // the reopened lakes save as they came
	ASSERT_TRUE(Document().OnOpenDocument(name));
	// Removed ahead of the checks, so that one failing below leaves no file behind.
	std::filesystem::remove(path);

	ASSERT_EQ(Lakes().GetLakesInUse().size(), 2u);
	const CLake* opened = Lakes().GetLake(1);
	ASSERT_NE(opened, nullptr);
	EXPECT_EQ(opened->GetName(), L_String("Pond"));
	EXPECT_FLOAT_EQ(opened->GetWaterLevel(), 1.5f);
	EXPECT_FLOAT_EQ(opened->Look().Reflectivity, 0.75f);
	EXPECT_FLOAT_EQ(opened->GetRipples().dampening, 0.2f);
	ASSERT_EQ(opened->GetTableEntryCount(), 1u);
	EXPECT_FLOAT_EQ(opened->GetTableEntry(0).valueB, 7.0f);
	// The members are back after opening, and the body with them, so the reopened lake is complete
	// without a refresh from the test.
	EXPECT_EQ(opened->Members().size(), 16u);
	EXPECT_NE(Body(*opened), nullptr);
	// The bottom and the fog travel in the record's eight lake values.
	EXPECT_EQ(opened->GetBottomStartColor().value, 0xFF102030u);
	EXPECT_EQ(opened->GetBottomEndColor().value, 0x80405060u);
	EXPECT_FLOAT_EQ(opened->GetBottomStartDepth(), 0.5f);
	EXPECT_FLOAT_EQ(opened->GetBottomEndDepth(), 3.25f);
	EXPECT_EQ(opened->GetFog().start.value, 0xC0112233u);
	EXPECT_EQ(opened->GetFog().end.value, 0x40445566u);
	EXPECT_FLOAT_EQ(opened->GetFog().startDepth, 1.5f);
	EXPECT_FLOAT_EQ(opened->GetFog().endDepth, 6.0f);
	const CLake* reopenedDry = Lakes().GetLake(2);
	ASSERT_NE(reopenedDry, nullptr);
	EXPECT_EQ(reopenedDry->GetName(), L_String("Dry"));
	EXPECT_FLOAT_EQ(reopenedDry->GetWaterLevel(), 4.0f);
	EXPECT_EQ(reopenedDry->GetSurface(), nullptr);
}

TEST_F(LakeSurfaceTest, AnAnimationThatCannotLoadIsDroppedOnOpenAndOneThatLoadsRuns)
{
	L_Terrain& terrain = Ground(4, 12, 4, 12, 2.0f);
	Footprint(5, 10, 5, 10);
	CLake& pond = *Lakes().NewLake();
	LakeVertexRecord undo;
	pond.CreateFromFootprint(LakeGrid(terrain), Document().GetFootprint().GetRecords(), Document().GetFootprint().GetCount(), undo);
	ASSERT_TRUE(pond.RefreshSurface(terrain));
	// This lake gets no vertices and so no body, which shows that an animation runs on the lake
	// itself.
	CLake& other = *Lakes().NewLake();
	// A row the table lacks: nothing runs, though the index stays until the world is opened.
	pond.SetSurfaceTextureAnimation(4000);
	EXPECT_FALSE(pond.HasSurfaceAnimation());
	EXPECT_EQ(Body(pond)->GetLayer(0).GetTileTexture(0, 0), nullptr);
	other.SetSurfaceTextureAnimation(2);
	ASSERT_TRUE(other.HasSurfaceAnimation());

	const std::filesystem::path path = std::filesystem::temp_directory_path() / "LakeManagerMissingAnimation.wor";
	L_String name;
	name.SetNarrow(path.string().c_str());
	ASSERT_TRUE(Document().OnSaveDocument(name));
	ASSERT_TRUE(Document().OnOpenDocument(name));
	const CLake* opened = Lakes().GetLake(pond.GetId());
	const CLake* kept = Lakes().GetLake(other.GetId());
	ASSERT_NE(opened, nullptr);
	ASSERT_NE(kept, nullptr);
	// Opening resets the index that found no row to -1, while the good index 2 of the other lake
	// comes through and runs again.
	EXPECT_EQ(opened->GetSurfaceTextureAnimation(), -1);
	EXPECT_FALSE(opened->HasSurfaceAnimation());
	ASSERT_NE(Body(*opened), nullptr);
	EXPECT_EQ(Body(*opened)->GetLayer(0).GetTileTexture(0, 0), nullptr);
	EXPECT_EQ(kept->GetSurfaceTextureAnimation(), 2);
	EXPECT_TRUE(kept->HasSurfaceAnimation());
	// Saved again, the dropped animation stays dropped.
	ASSERT_TRUE(Document().OnSaveDocument(name));
	// The second round writes from the reopened lake, so a 4000 still held somewhere would come
	// back here.
	ASSERT_TRUE(Document().OnOpenDocument(name));
	std::filesystem::remove(path);
	EXPECT_EQ(Lakes().GetLake(pond.GetId())->GetSurfaceTextureAnimation(), -1);
}
} // namespace
