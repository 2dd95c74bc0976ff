#include "TerrainTestSupport.h"

#include "L_Frustum.h"
#include "L_Material.h"
#include "L_MaterialManager.h"

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

using TerrainWriters::TerrainShape;

namespace
{
std::vector<L_TerrainTile*> Tiles(L_PointerList& list)
{
	std::vector<L_TerrainTile*> tiles;
	for (L_PointerListNode* node = list.GetHead(); node != nullptr; node = node->next)
		tiles.push_back(static_cast<L_TerrainTile*>(node->value));
	return tiles;
}

// Tiles with the same textures stand together: once a run of equal tiles ends, no later
// tile has its textures again.
bool EqualTilesAdjacent(const std::vector<L_TerrainTile*>& tiles)
{
	for (size_t i = 0; i < tiles.size(); ++i)
		for (size_t j = i + 2; j < tiles.size(); ++j)
			if (L_TerrainTile::SameTextures(*tiles[i], *tiles[j]) && !L_TerrainTile::SameTextures(*tiles[i], *tiles[j - 1]))
				return false;
	return true;
}

void LookAt(const L_Vector& eye, const L_Vector& target)
{
	L_Rasterizer::SetViewMatrix(eye, target, L_Vector(0.0f, 0.0f, 1.0f));
	L_Projection projection;
	projection.Set(0.9f, 1.33f, 1.0f, 150.0f);
	L_Rasterizer::SetProjectionMatrix(projection);
	L_Rasterizer::UpdateFrustum();
}

// A tile's sphere as its own vertices give it: their mean, summed row by row, and the farthest
// of them by fmax.
void VertexSphere(const L_Terrain& terrain, const L_TerrainTile& tile, L_Vector& centre, float& radius)
{
	const uint32_t size = terrain.GetTileSize();
	std::vector<L_Vector> positions;
	L_Vector sum(0.0f, 0.0f, 0.0f);
	for (uint32_t i = 0; i <= size; ++i)
		for (uint32_t j = 0; j <= size; ++j)
		{
			L_Vector& position = positions.emplace_back();
			terrain.GetVertexPosition(tile.GetFirstColumn() + j, tile.GetFirstRow() + i, position);
			sum += position;
		}
	centre = sum * (1.0f / float(positions.size()));
	float farthest = 0.0f;
	for (const L_Vector& position : positions)
		farthest = std::fmax(farthest, position.DistanceSquared(centre));
	radius = std::sqrt(farthest);
}

// A patch's sphere merged from its tiles' vertex spheres up its tile tree, as the tree merges.
void TreeSphere(const L_Terrain& terrain, L_TerrainPatch& patch, L_Vector& centre, float& radius)
{
	const uint32_t side = terrain.GetTileTreeSide(), size = terrain.GetTileSize();
	uint32_t nodes = 0, lastLevel = 0;
	TerrainTreeLevels(uint64_t(side) * side, nodes, lastLevel);
	std::vector<L_Vector> centres(nodes, L_Vector(0.0f, 0.0f, 0.0f, 1.0f));
	std::vector<float> radii(nodes, 0.0f);
	TerrainBuildTree(
		nodes - lastLevel, 0, 0, side, side, [](uint32_t) {},
		[&](uint32_t node, uint32_t x, uint32_t y)
		{
			const int32_t tile = patch.FindTile(x * size, y * size);
			if (tile >= 0)
				VertexSphere(terrain, patch.GetTile(uint32_t(tile)), centres[node], radii[node]);
		});
	// A node's children follow it, so the inner nodes are merged from the last one back.
	for (uint32_t node = nodes - lastLevel; node-- > 0;)
	{
		uint32_t order[4];
		TerrainChildOrder(node, order);
		TerrainMergePairs(centres.data(), radii.data(), order, centres[node], radii[node]);
	}
	TerrainMergePairs(centres.data(), radii.data(), TerrainRootOrder, centre, radius);
}

std::array<uint32_t, 4> Bits(const L_Vector& v)
{
	return {std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(v.z), std::bit_cast<uint32_t>(v.w)};
}
}

TEST_F(TerrainTest, PatchGridsOfThePartsExamples)
{
	const struct
	{
		float width, height;
		uint32_t patchColumns, patchRows, nodeCount, firstLeaf, leafSide, outsideLeaves;
	} cases[] = {
		{100.0f, 64.0f, 4, 2, 20, 4, 4, 8}, // W = 100: the last patch column is 4 cells wide
		{96.0f, 96.0f, 3, 3, 20, 4, 4, 7}, // t = 3: levels 4 and 16; x or y = 3 outside
		{32.0f, 32.0f, 1, 1, 4, 0, 2, 3}, // four root leaves, only root 0 holds the patch
		{64.0f, 64.0f, 2, 2, 4, 0, 2, 0}, // 2 x 2: the roots are the leaves
	};
	for (const auto& c : cases)
	{
		ASSERT_TRUE(Terrain().Create(FlatDesc(c.width, c.height, 1.0f, 4, 32)));
		const L_TerrainQuadtree& tree = Terrain().GetQuadtree();
		EXPECT_EQ(tree.GetPatchColumns(), c.patchColumns) << c.width;
		EXPECT_EQ(tree.GetPatchRows(), c.patchRows) << c.width;
		EXPECT_EQ(tree.GetNodeCount(), c.nodeCount) << c.width;
		EXPECT_EQ(tree.GetFirstLeaf(), c.firstLeaf) << c.width;
		EXPECT_EQ(tree.GetLeafSide(), c.leafSide) << c.width;
		uint32_t outside = 0;
		std::set<int32_t> patches;
		for (uint32_t node = 0; node < tree.GetNodeCount(); ++node)
		{
			const L_TerrainTreeNode& record = tree.GetNode(node);
			outside += record.kind == L_TerrainQuadtree::OutsideLeaf;
			if (record.kind == L_TerrainQuadtree::LeafNode)
				patches.insert(record.item);
			EXPECT_EQ(record.kind == L_TerrainQuadtree::InnerNode, node < tree.GetFirstLeaf());
		}
		EXPECT_EQ(outside, c.outsideLeaves) << c.width;
		EXPECT_EQ(patches.size(), size_t(c.patchColumns * c.patchRows)) << "every patch has one leaf";
	}
	// The narrow last patch of W = 100 has one tile column; its other leaves are outside.
	ASSERT_TRUE(Terrain().Create(FlatDesc(100.0f, 64.0f, 1.0f, 4, 32)));
	L_TerrainPatch* last = Terrain().GetQuadtree().GetPatch(3, 1);
	EXPECT_EQ(last->GetFirstColumn(), 96u);
	EXPECT_EQ(last->GetWidth(), 4u);
	EXPECT_EQ(last->GetTileCount(), 8u);
	EXPECT_EQ(Terrain().GetQuadtree().GetPatch(0, 0)->GetTileCount(), 64u);
	EXPECT_EQ(last->FindTile(2, 30), int32_t(last->FindTile(0, 28)));
	EXPECT_EQ(last->FindTile(5, 3), -1);
}

TEST_F(TerrainTest, TileSizeIsTheCommonDivisorOfTheBaseLayers)
{
	L_TerrainDesc desc;
	desc.SetDefaultLayout(64.0f, 64.0f); // 4 x 4 and 4 x 4 of kind 0, 64 x 64 of kind 1
	ASSERT_TRUE(Terrain().Create(desc));
	EXPECT_EQ(Terrain().GetTileSize(), 4u);
	EXPECT_EQ(Terrain().GetVerticesPerTile(), 25u);
	EXPECT_EQ(Terrain().GetIndicesPerTile(), 96u);
	EXPECT_EQ(Terrain().GetVerticesPerPatch(), 25u * 64u);
	EXPECT_EQ(Terrain().GetIndicesPerPatch(), 96u * 64u);
	EXPECT_EQ(Terrain().GetBatchVertexCapacity(), 25u * 48u); // the recording device has no stream offsets
	EXPECT_EQ(Terrain().GetBatchIndexCapacity(), 96u * 48u);

	desc.SetLayerCount(2);
	desc.SetLayerSize(0, 6, 6);
	desc.SetLayerSize(1, 4, 4);
	desc.patchWidth = desc.patchHeight = 8;
	ASSERT_TRUE(Terrain().Create(desc));
	EXPECT_EQ(Terrain().GetTileSize(), 2u);
	EXPECT_EQ(Terrain().GetVerticesPerTile(), 9u);
	EXPECT_EQ(Terrain().GetQuadtree().GetPatch(0, 0)->GetTileCount(), 16u);
}

// A terrain of noise with two textured layers: layer 0 (4-cell) holds one of five textures
// per cell and layer 2 one of two, so the tiles' stage pairs take many combinations.
class TerrainVisibilityTest : public TerrainTest
{
protected:
	void SetUp() override
	{
		TerrainTest::SetUp();
		Build(Shape(128, 96, TerrainShape::Noise));
		for (int i = 0; i < 5; ++i)
			m_textures.push_back(L_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false));
		Terrain().SetMaterialStageCount(0, 2);
		Terrain().SetMaterialStageLayer(0, 0, 0);
		Terrain().SetMaterialStageLayer(0, 1, 2);
		std::mt19937 random(5);
		for (uint32_t y = 0; y < 96; y += 4)
			for (uint32_t x = 0; x < 128; x += 4)
			{
				Terrain().SetLayerTextureObject(0, x, y, m_textures[random() % 5]);
				Terrain().SetLayerTextureObject(2, x, y, m_textures[random() % 2]);
			}
		Terrain().InvalidateAllPatches();
	}

	void TearDown() override
	{
		m_terrain->Kill();
		for (HLTEXTURE texture : m_textures)
			L_TextureManager::ReleaseTexture(texture);
		TerrainTest::TearDown();
	}

	std::vector<HLTEXTURE> m_textures;
};

TEST_F(TerrainVisibilityTest, CollectVisibleEqualsBruteForceForRandomCameras)
{
	std::mt19937 random(41);
	std::uniform_real_distribution<float> x(-40.0f, 168.0f), y(-40.0f, 136.0f), z(5.0f, 80.0f);
	L_TerrainQuadtree& tree = Terrain().GetQuadtree();
	size_t seen = 0;
	for (int camera = 0; camera < 100; ++camera)
	{
		LookAt(L_Vector(x(random), y(random), z(random)), L_Vector(x(random), y(random), 0.0f));
		Terrain().ResetDrawLists();
		std::set<L_TerrainTile*> expected;
		std::vector<L_TerrainPatch*> expectedPatches;
		for (uint32_t p = 0; p < tree.GetPatchCount(); ++p)
		{
			L_TerrainPatch* patch = tree.GetPatchByIndex(p);
			bool any = false;
			for (uint32_t t = 0; t < patch->GetTileCount(); ++t)
			{
				bool inside = false;
				if (L_Frustum::ClassifySphere(patch->GetTileCentre(t), L_Rasterizer::GetFrustum(), inside, patch->GetTileRadius(t)))
				{
					expected.insert(&patch->GetTile(t));
					any = true;
				}
			}
			if (any)
				expectedPatches.push_back(patch);
		}
		const std::vector<L_TerrainTile*> visible = Tiles(Terrain().GetVisibleTiles());
		ASSERT_EQ(std::set<L_TerrainTile*>(visible.begin(), visible.end()), expected) << "camera " << camera;
		ASSERT_EQ(visible.size(), expected.size()) << "each tile once";
		std::vector<L_TerrainPatch*> patches;
		for (L_PointerListNode* node = Terrain().GetVisiblePatches().GetHead(); node != nullptr; node = node->next)
			patches.push_back(static_cast<L_TerrainPatch*>(node->value));
		ASSERT_EQ(patches, expectedPatches) << "camera " << camera;
		seen += visible.size();

		// Sorted: equal tiles stand together, in the whole list and in each patch's own.
		ASSERT_TRUE(EqualTilesAdjacent(visible)) << "camera " << camera;
		for (L_TerrainPatch* patch : patches)
			ASSERT_TRUE(EqualTilesAdjacent(Tiles(patch->GetVisibleTiles()))) << "camera " << camera;

		// The cell window is the rectangle around the visible tiles.
		uint32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
		ASSERT_EQ(Terrain().GetVisibleCellWindow(c0, r0, c1, r1), !visible.empty());
		uint32_t lowC = 1000, lowR = 1000, highC = 0, highR = 0;
		for (L_TerrainTile* tile : visible)
		{
			ASSERT_LE(c0, tile->GetFirstColumn());
			ASSERT_LE(r0, tile->GetFirstRow());
			ASSERT_GE(c1, tile->GetFirstColumn() + 3);
			ASSERT_GE(r1, tile->GetFirstRow() + 3);
			lowC = std::min(lowC, tile->GetFirstColumn());
			lowR = std::min(lowR, tile->GetFirstRow());
			highC = std::max(highC, tile->GetFirstColumn() + 3);
			highR = std::max(highR, tile->GetFirstRow() + 3);
		}
		if (!visible.empty())
		{
			EXPECT_EQ(std::vector<uint32_t>({c0, r0, c1, r1}), std::vector<uint32_t>({lowC, lowR, highC, highR}));
		}
	}
	EXPECT_GT(seen, 1000u); // the cameras saw something
}

TEST_F(TerrainVisibilityTest, TilesWithTheSameTexturesEndAdjacentWhenAllAreVisible)
{
	// From high above, looking down at the middle: every tile is visible.
	LookAt(L_Vector(64.0f, 48.0f, 140.0f), L_Vector(64.0f, 48.1f, 0.0f));
	Terrain().ResetDrawLists();
	const std::vector<L_TerrainTile*> visible = Tiles(Terrain().GetVisibleTiles());
	ASSERT_EQ(visible.size(), size_t(32 * 24));
	EXPECT_TRUE(EqualTilesAdjacent(visible));
	// Ten pairs of handles occur, so ten runs.
	size_t runs = 1;
	for (size_t i = 1; i < visible.size(); ++i)
		runs += !L_TerrainTile::SameTextures(*visible[i - 1], *visible[i]);
	EXPECT_EQ(runs, 10u);
}

TEST_F(TerrainTest, CullingFollowsTheOriginTheDrawingPutsTheGridAt)
{
	L_TerrainDesc desc = FlatDesc(64.0f, 64.0f, 1.0f, 4, 32);
	desc.origin = L_Vector(500.0f, -300.0f, 20.0f);
	ASSERT_TRUE(Terrain().Create(desc));
	uint32_t allTiles = 0;
	for (uint32_t p = 0; p < Terrain().GetQuadtree().GetPatchCount(); ++p)
		allTiles += Terrain().GetQuadtree().GetPatchByIndex(p)->GetTileCount();
	ASSERT_GT(allTiles, 0u);

	// From above the moved grid every tile is seen; from above where it would lie unmoved, none.
	LookAt(L_Vector(532.0f, -268.0f, 140.0f), L_Vector(532.0f, -267.9f, 20.0f));
	Terrain().ResetDrawLists();
	EXPECT_EQ(Terrain().GetVisibleTiles().GetCount(), allTiles);
	LookAt(L_Vector(32.0f, 32.0f, 120.0f), L_Vector(32.0f, 32.1f, 0.0f));
	Terrain().ResetDrawLists();
	EXPECT_EQ(Terrain().GetVisibleTiles().GetCount(), 0u);
}

TEST_F(TerrainVisibilityTest, SpheresHoldTheirVerticesAndChildren)
{
	L_TerrainQuadtree& tree = Terrain().GetQuadtree();
	auto holds = [](const L_Vector& centre, float radius, const L_Vector& point, float pointRadius)
	{
		return centre.Distance(point) + pointRadius <= radius * 1.0001f + 1e-4f;
	};
	for (int pass = 0; pass < 2; ++pass)
	{
		for (uint32_t p = 0; p < tree.GetPatchCount(); ++p)
		{
			L_TerrainPatch* patch = tree.GetPatchByIndex(p);
			for (uint32_t t = 0; t < patch->GetTileCount(); ++t)
			{
				const L_TerrainTile& tile = patch->GetTile(t);
				for (uint32_t i = 0; i <= 4; ++i)
					for (uint32_t j = 0; j <= 4; ++j)
					{
						L_Vector position;
						Terrain().GetVertexPosition(tile.GetFirstColumn() + j, tile.GetFirstRow() + i, position);
						ASSERT_TRUE(holds(patch->GetTileCentre(t), patch->GetTileRadius(t), position, 0.0f)) << p << "/" << t;
					}
				ASSERT_TRUE(holds(patch->GetCentre(), patch->GetRadius(), patch->GetTileCentre(t), patch->GetTileRadius(t)));
			}
			ASSERT_TRUE(holds(tree.GetRootCentre(), tree.GetRootRadius(), patch->GetCentre(), patch->GetRadius()));
		}
		for (uint32_t node = 0; node < tree.GetFirstLeaf(); ++node)
			for (uint32_t child = 4 * node + 4; child <= 4 * node + 7; ++child)
			{
				const bool empty = tree.GetNodeRadius(child) == 0.0f;
				ASSERT_TRUE(empty || holds(tree.GetNodeCentre(node), tree.GetNodeRadius(node), tree.GetNodeCentre(child), tree.GetNodeRadius(child)));
			}
		// A node sphere never reaches for the origin through an empty child: only nodes over
		// the patch at the origin hold it (before the peak makes every sphere large).
		std::function<bool(uint32_t)> holdsFirstPatch = [&](uint32_t node)
		{
			if (node >= tree.GetFirstLeaf())
				return tree.GetNode(node).kind == L_TerrainQuadtree::LeafNode && tree.GetNode(node).item == 0;
			for (uint32_t child = 4 * node + 4; child <= 4 * node + 7; ++child)
				if (holdsFirstPatch(child))
					return true;
			return false;
		};
		for (uint32_t node = 0; node < tree.GetNodeCount(); ++node)
			ASSERT_TRUE(pass == 1 || tree.GetNodeRadius(node) == 0.0f || holdsFirstPatch(node) ||
				tree.GetNodeCentre(node).Distance(L_Vector(0.0f, 0.0f, 0.0f)) > tree.GetNodeRadius(node))
				<< node;

		// Raise a peak; the bounds follow after the update.
		Terrain().SetHeight(70, 50, 400.0f);
		Terrain().ResetDrawListsAndBounds();
	}
}

// Each tile's sphere is the mean of its vertex positions, summed row by row, and the farthest
// of them, to the bit: the positions as GetVertexPosition gives them, the farthest by fmax.
TEST_F(TerrainVisibilityTest, TileSpheresAreTheirVerticesMeanAndFarthestToTheBit)
{
	L_TerrainQuadtree& tree = Terrain().GetQuadtree();
	for (uint32_t p = 0; p < tree.GetPatchCount(); ++p)
	{
		L_TerrainPatch* patch = tree.GetPatchByIndex(p);
		for (uint32_t t = 0; t < patch->GetTileCount(); ++t)
		{
			L_Vector centre;
			float radius = 0.0f;
			VertexSphere(Terrain(), patch->GetTile(t), centre, radius);
			ASSERT_TRUE(patch->GetTileCentre(t) == centre) << p << "/" << t;
			ASSERT_EQ(patch->GetTileRadius(t), radius) << p << "/" << t;
		}
	}
}

// Random heights with zeros of both signs among them, on grids whose patches hold rows of one
// to eight tiles: the spheres and extremes a load builds from its heights, and those an edit's
// update builds from the vertices, are those of the vertices to the bit. The extremes run over
// the tiles in their order from what the patch held before; of equal values the first stays,
// which tells the two zeros apart. A tile with a NaN height has a NaN mean and no sphere.
TEST_F(TerrainTest, TileSpheresAndPatchExtremesAreThoseOfTheirVerticesOnLoadAndAfterAnEdit)
{
	const struct
	{
		uint32_t columns, rows;
		float spacing;
		uint32_t tile;
		int32_t patch;
		float sign; // of the heights; 0 both
		bool nan;
	} cases[] = {
		{40, 24, 0.7f, 4, 24, 1.0f, false}, // rows of six tiles and of four; the lowest -0
		{30, 18, 1.2f, 2, 10, -1.0f, false}, // rows of five and of four; the highest -0
		{24, 16, 0.5f, 1, 8, 0.0f, true}, // one-cell tiles, rows of eight; NaN heights
		{48, 16, 2.0f, 8, 16, 0.0f, false}, // rows of two and of one
	};
	std::mt19937 random(86);
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.tile);
		ASSERT_TRUE(Terrain().Create(FlatDesc(float(c.columns) * c.spacing, float(c.rows) * c.spacing, c.spacing, c.tile, c.patch)));
		ASSERT_EQ(Terrain().GetCellColumns(), c.columns);
		ASSERT_EQ(Terrain().GetCellRows(), c.rows);
		std::uniform_real_distribution<float> magnitude(0.5f, 50.0f), chance(0.0f, 1.0f);
		for (uint32_t n = 0; n < Terrain().GetVertexCount(); ++n)
		{
			const float roll = chance(random);
			float h = (c.sign != 0.0f ? c.sign : (random() & 1) != 0 ? 1.0f
																	 : -1.0f) *
				magnitude(random);
			if (c.sign == 0.0f && roll < 0.3f)
				h = (random() & 1) != 0 ? 0.0f : -0.0f;
			else if (c.nan && roll > 0.9f)
				h = std::nanf("");
			Terrain().SetHeightByIndex(n, h);
		}
		if (c.sign != 0.0f)
		{
			// Two zeros inside the first patch's tiles: -0 in the fourth tile built, at (1, 1), and
			// +0 in the ninth, at (0, 2), which comes first in its row of tiles and column.
			const uint32_t half = c.tile / 2;
			Terrain().SetHeight(c.tile + half, c.tile + half, -0.0f);
			Terrain().SetHeight(half, 2 * c.tile + half, 0.0f);
		}
		L_Terrain loaded;
		ASSERT_TRUE(LoadBytes(loaded, Saved(Terrain())));
		for (L_Terrain* terrain : {&loaded, m_terrain.get()})
		{
			L_TerrainQuadtree& tree = terrain->GetQuadtree();
			ASSERT_GT(tree.GetPatchCount(), 1u);
			for (uint32_t p = 0; p < tree.GetPatchCount(); ++p)
			{
				L_TerrainPatch& patch = *tree.GetPatchByIndex(p);
				ASSERT_NE(patch.GetTileCount(), 0u);
				float lowest = patch.GetLowestHeight(), highest = patch.GetHighestHeight();
				if (terrain == &loaded)
					lowest = 3.4028235e38f, highest = -3.4028235e38f; // made by the load
				else
					patch.UpdateBounds();
				for (uint32_t t = 0; t < patch.GetTileCount(); ++t)
				{
					const L_TerrainTile& tile = patch.GetTile(t);
					L_Vector centre;
					float radius = 0.0f;
					VertexSphere(*terrain, tile, centre, radius);
					ASSERT_EQ(Bits(patch.GetTileCentre(t)), Bits(centre)) << p << "/" << t;
					ASSERT_EQ(std::bit_cast<uint32_t>(patch.GetTileRadius(t)), std::bit_cast<uint32_t>(radius)) << p << "/" << t;
					for (uint32_t i = 0; i <= c.tile; ++i)
						for (uint32_t j = 0; j <= c.tile; ++j)
						{
							const float h = terrain->GetVertexHeightXY(tile.GetFirstColumn() + j, tile.GetFirstRow() + i);
							lowest = h < lowest ? h : lowest;
							highest = h > highest ? h : highest;
						}
				}
				EXPECT_EQ(std::bit_cast<uint32_t>(patch.GetLowestHeight()), std::bit_cast<uint32_t>(lowest)) << p;
				EXPECT_EQ(std::bit_cast<uint32_t>(patch.GetHighestHeight()), std::bit_cast<uint32_t>(highest)) << p;
				L_Vector centre;
				float radius = 0.0f;
				TreeSphere(*terrain, patch, centre, radius);
				EXPECT_EQ(Bits(patch.GetCentre()), Bits(centre)) << p;
				EXPECT_EQ(std::bit_cast<uint32_t>(patch.GetRadius()), std::bit_cast<uint32_t>(radius)) << p;
			}
		}
	}
}

TEST_F(TerrainTest, PaintingATilesLayerRefreshesOnlyThatTile)
{
	Build(Shape(64, 64, TerrainShape::Flat));
	HLTEXTURE a = L_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false);
	HLTEXTURE b = L_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false);
	Terrain().SetMaterialStageLayer(0, 0, 0);
	Terrain().InvalidateAllPatches();
	L_TerrainPatch* patch = Terrain().GetQuadtree().GetPatch(1, 0);
	L_TerrainTile& tile = patch->GetTile(uint32_t(patch->FindTile(9, 5)));
	EXPECT_EQ(tile.GetFirstColumn(), 40u);
	EXPECT_EQ(tile.GetFirstRow(), 4u);
	EXPECT_FALSE(tile.IsComplete(0)); // layer 0 has no texture there yet
	Terrain().SetLayerTextureObject(0, 41, 6, a);
	EXPECT_EQ(tile.GetTexture(0, 0), a);
	EXPECT_TRUE(tile.IsComplete(0));
	L_TerrainTile& neighbour = patch->GetTile(uint32_t(patch->FindTile(13, 5)));
	EXPECT_EQ(neighbour.GetTexture(0, 0), nullptr);
	Terrain().SetLayerTextureObject(0, 40, 4, b);
	EXPECT_EQ(tile.GetTexture(0, 0), b);
	Terrain().Kill();
	L_TextureManager::ReleaseTexture(a);
	L_TextureManager::ReleaseTexture(b);
}

// A loaded section of two material slots of different stage counts: every tile keeps each
// slot's stages apart.
TEST_F(TerrainTest, TilesKeepTheStagesOfEachSlotApart)
{
	Build(Shape(32, 32, TerrainShape::Flat));
	L_File saved;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	ASSERT_TRUE(saved.CreateMemory() && Terrain().Save(saved) && saved.GetMemoryBlock(data, size));
	// The one slot Save wrote is its count, one stage (layer and set) and the material; a
	// second slot of two stages goes after it.
	L_Material look = *L_MaterialManager::GetMaterial(Terrain().GetMaterialSlot(0).material);
	for (L_MaterialSampler& sampler : look.samplers)
		sampler.texture = nullptr;
	L_File material;
	const uint8_t* materialData = nullptr;
	uint64_t materialSize = 0;
	ASSERT_TRUE(material.CreateMemory() && look.WriteToFile(material) && material.GetMemoryBlock(materialData, materialSize));
	ASSERT_EQ(Terrain().GetMaterialSlot(0).stageCount, 1u);
	const size_t slotsAt = size_t(size - materialSize - 16);
	std::vector<uint8_t> bytes(data, data + slotsAt);
	auto u32 = [&bytes](uint32_t value)
	{ bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&value), reinterpret_cast<uint8_t*>(&value) + 4); };
	u32(2);
	for (uint32_t stages : {1u, 2u})
	{
		u32(stages);
		for (uint32_t stage = 0; stage < stages; ++stage)
		{
			u32(stages == 1 ? 0u : 0xFFFFFFFFu); // the second slot reads no layer
			u32(0xFFFFFFFFu);
		}
		bytes.insert(bytes.end(), materialData, materialData + materialSize);
	}
	L_File in;
	ASSERT_TRUE(in.OpenMemory(bytes.data(), bytes.size(), false) && Terrain().Load(in));
	ASSERT_EQ(Terrain().GetMaterialCount(), 2u);
	int markers[3] = {};
	const HLTEXTURE handles[3] = {reinterpret_cast<HLTEXTURE>(&markers[0]), reinterpret_cast<HLTEXTURE>(&markers[1]), reinterpret_cast<HLTEXTURE>(&markers[2])};
	L_TerrainPatch* patch = Terrain().GetQuadtree().GetPatchByIndex(0);
	ASSERT_GT(patch->GetTileCount(), 0u);
	L_TerrainTile& tile = patch->GetTile(0);
	ASSERT_EQ(tile.GetStageCount(0), 1u);
	ASSERT_EQ(tile.GetStageCount(1), 2u);
	tile.SetTexture(0, 0, handles[0]);
	tile.SetTexture(1, 0, handles[1]);
	tile.SetTexture(1, 1, handles[2]);
	EXPECT_EQ(tile.GetTexture(0, 0), handles[0]);
	EXPECT_EQ(tile.GetTexture(1, 0), handles[1]);
	EXPECT_EQ(tile.GetTexture(1, 1), handles[2]);
	EXPECT_EQ(tile.GetTexture(0, 1), nullptr);
	EXPECT_EQ(tile.GetTexture(2, 0), nullptr);
	// Layer 0 has no texture: the slot reading it is incomplete, the one reading none complete.
	tile.RefreshTextures();
	EXPECT_FALSE(tile.IsComplete(0));
	EXPECT_TRUE(tile.IsComplete(1));
	EXPECT_EQ(tile.GetTexture(1, 1), nullptr);
	Terrain().Kill();
}
