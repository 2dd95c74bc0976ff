// A lake's surface structure: patch size, blocks, patches and leaves, the vertex format and
// buffer sizes, layer values, culling and its order, and the normals.
#include "LakeTestSupport.h"

#include "L_LakePatch.h"

#include <cmath>

namespace
{
LakeRectangle Rectangle(uint32_t cellsX, uint32_t cellsY)
{
	LakeRectangle rectangle;
	rectangle.cellsX = cellsX;
	rectangle.cellsY = cellsY;
	return rectangle;
}
}

using LakeSurfaceTest = LakeTest;

TEST_F(LakeSurfaceTest, TenBySixLakeHasOneBlockOfFourLeaves)
{
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, Rectangle(10, 6), 8, 16);
	DescribeEditorLayers(desc);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	EXPECT_EQ(lake->GetPatchCells(), 8u);
	EXPECT_EQ(lake->GetBlockColumns(), 16u);
	const L_LakeQuadtree& tree = lake->GetQuadtree();
	EXPECT_EQ(tree.GetBlockCount(), 1u);
	EXPECT_EQ(tree.GetNode(0).kind, uint32_t(LakeNodeLeaf));
	for (uint32_t n = 1; n < 4; ++n)
		EXPECT_EQ(tree.GetNode(n).kind, uint32_t(LakeNodeOutside)) << n;

	L_LakeBlock& block = *lake->GetQuadtree().GetBlock(0, 0);
	EXPECT_EQ(block.patchGridColumns, 2u);
	EXPECT_EQ(block.patchGridRows, 2u);
	EXPECT_EQ(block.leafCount, 4u);
	EXPECT_EQ(block.innerCount, 0u);
	EXPECT_EQ(block.patchCount, 2u);
	EXPECT_EQ(block.GetNode(0).kind, uint32_t(LakeNodeLeaf));
	EXPECT_EQ(block.GetNode(1).kind, uint32_t(LakeNodeLeaf)); // first cell (8, 0)
	EXPECT_EQ(block.GetNode(2).kind, uint32_t(LakeNodeOutside)); // the two leaves starting at row 8
	EXPECT_EQ(block.GetNode(3).kind, uint32_t(LakeNodeOutside));
	const L_LakePatch& second = *block.GetPatch(uint32_t(block.GetNode(1).index));
	EXPECT_EQ(second.FirstColumn(), 8u);
	EXPECT_EQ(second.FirstRow(), 0u);
}

TEST_F(LakeSurfaceTest, BlocksAndLeavesOfALargerLake)
{
	// 40 x 20 cells in blocks of 16: a 3 x 2 block grid under 16 leaves, 6 of them blocks.
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, Rectangle(40, 20), 8, 16);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	const L_LakeQuadtree& tree = lake->GetQuadtree();
	EXPECT_EQ(tree.gridColumns, 3u);
	EXPECT_EQ(tree.gridRows, 2u);
	EXPECT_EQ(tree.leafCount, 16u);
	EXPECT_EQ(tree.nodeTotal, 20u);
	uint32_t blockLeaves = 0;
	for (uint32_t n = tree.innerCount; n < tree.nodeTotal; ++n)
		blockLeaves += tree.GetNode(n).kind == LakeNodeLeaf ? 1 : 0;
	EXPECT_EQ(blockLeaves, 6u);
	// The last column of blocks is 8 cells wide: one column of patches.
	L_LakeBlock& last = *lake->GetQuadtree().GetBlock(2, 1);
	EXPECT_EQ(last.x0, 32u);
	EXPECT_EQ(last.width, 8u);
	EXPECT_EQ(last.height, 4u);
	EXPECT_EQ(last.patchCount, 1u);
	// Every patch sphere covers its vertices lowered and raised by 2.
	const L_Vector corner = lake->GetVertexPosition(40, 20);
	EXPECT_LE(last.centre.Distance(corner + L_Vector(0.0f, 0.0f, 2.0f)), last.radius + 1e-4f);
}

TEST_F(LakeSurfaceTest, PatchSizeRule)
{
	struct Case
	{
		const char* name;
		uint32_t tiles[3];
		uint8_t uniform[3];
		uint32_t patchIn, blockIn;
		uint32_t patchCells, blockSide;
	};
	const Case cases[] = {
		{"gcd of per-tile layers", {24, 16, 40}, {0, 0, 0}, 8, 16, 8, 16},
		{"uniform layers left out", {12, 8, 5}, {0, 1, 1}, 8, 16, 12, 24},
		{"no per-tile layer: the description's patch", {8, 8, 8}, {1, 1, 1}, 4, 16, 4, 16},
		{"no per-tile layer and no patch: the larger block", {8, 8, 8}, {1, 1, 1}, 0, 32, 32, 64},
		{"large tiles keep a divisor that fits 16-bit indices", {512, 512, 512}, {0, 0, 0}, 8, 16, 128, 256},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_LakeDesc desc;
		DescribeLakeRectangle(desc, Rectangle(48, 48), 8, 16);
		if (c.patchIn == 0)
		{
			desc.Clear();
			desc.SetSpacing(1.0f);
			desc.SetExtents(48.0f, 48.0f);
			desc.SetBlockSize(c.blockIn, c.blockIn);
		}
		else
		{
			desc.SetPatchSize(c.patchIn, c.patchIn);
			desc.SetBlockSize(c.blockIn, c.blockIn);
		}
		desc.SetLayerCount(3);
		for (uint32_t n = 0; n < 3; ++n)
		{
			desc.SetLayerKind(n, 2);
			desc.SetLayerTileSize(n, c.tiles[n], c.tiles[n]);
			desc.SetLayerUniform(n, c.uniform[n]);
		}
		EXPECT_EQ(L_Lake::ChoosePatchCells(desc), c.patchCells);
		L_Lake* lake = MakeLake(desc);
		ASSERT_NE(lake, nullptr);
		EXPECT_EQ(lake->GetPatchCells(), c.patchCells);
		EXPECT_EQ(lake->GetBlockColumns(), c.blockSide);
		EXPECT_LE(lake->GetVertexCapacity(), 65536u);
	}
}

TEST_F(LakeSurfaceTest, EditorLayersGiveThreeCoordinateSetsAndTheBufferSizes)
{
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, Rectangle(32, 32), 8, 16);
	DescribeEditorLayers(desc);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	EXPECT_EQ(lake->GetFVF(), 0xD2u + 3 * 0x100u); // three sets of two values
	EXPECT_EQ(lake->GetVertexCapacity(), 1134u);
	EXPECT_EQ(lake->GetIndexCapacity(), 2912u);
	L_VertexFormat format;
	format.Set(lake->GetFVF());
	EXPECT_EQ(format.stride, 32u + 3 * 8u);
	EXPECT_EQ(L_VertexBufferManager::GetObject(lake->GetVertexBuffer())->vertexCount, 1134u);
	EXPECT_EQ(L_IndexBufferManager::GetObject(lake->GetIndexBuffer())->indexCount, 2912u);

	// One layer of every kind: sizes 1, 2 and 4 in sets 0, 1, 2; kind 3 takes none.
	L_LakeDesc every;
	DescribeLakeRectangle(every, Rectangle(16, 16), 8, 16);
	DescribeEveryLayerKind(every);
	L_Lake* all = MakeLake(every);
	ASSERT_NE(all, nullptr);
	EXPECT_EQ(all->GetFVF(), 0xD2u + 3 * 0x100u + (3u << 16) + (2u << 20));
}

TEST_F(LakeSurfaceTest, LayerValuesDefaultsAndKinds)
{
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, Rectangle(16, 16), 8, 16);
	DescribeEveryLayerKind(desc, 4);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	const L_LakeLayer& one = lake->GetLayer(0);
	const L_LakeLayer& two = lake->GetLayer(1);
	EXPECT_EQ(one.tilesAcross, 4u);
	EXPECT_EQ(one.GetValues(1, 0)[0], 0.25f);
	EXPECT_EQ(two.GetValues(2, 1)[0], 0.5f);
	EXPECT_EQ(two.GetValues(2, 1)[1], 0.75f);
	EXPECT_EQ(lake->GetLayer(3).GetValues(4, 4)[3], 0.0f);
	// Look-ups past the tile repeat its last vertex.
	EXPECT_EQ(two.GetValues(9, 9), two.GetValues(4, 4));

	lake->SetLayerValue0(1, 1, 1, 7.0f);
	lake->SetLayerValue1(1, 1, 1, 8.0f);
	lake->SetLayerValue1(1, 1, 0, 9.0f); // kind 1 has no second value
	EXPECT_EQ(two.GetValues(1, 1)[0], 7.0f);
	EXPECT_EQ(two.GetValues(1, 1)[1], 8.0f);
	// A new kind brings new values at their defaults; a refused kind changes nothing.
	lake->SetLayerKind(1, 1);
	EXPECT_EQ(two.kind, 1u);
	EXPECT_EQ(two.GetValues(1, 1)[0], 0.25f);
	lake->SetLayerKind(1, 7);
	EXPECT_EQ(two.kind, 1u);

	lake->SwapLayers(0, 3);
	EXPECT_EQ(lake->GetLayer(0).kind, 4u);
	EXPECT_EQ(lake->GetLayer(3).kind, 1u);
	EXPECT_EQ(lake->GetLayer(3).flag, 0);
	EXPECT_EQ(lake->GetLayer(0).flag, 3);
}

TEST_F(LakeSurfaceTest, CullingKeepsPatchesInViewAndNeverDryOnes)
{
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, Rectangle(64, 64), 8, 16);
	DescribeEditorLayers(desc);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	LookDownAt(32.0f, 32.0f, 200.0f);
	lake->ResetDrawList();
	EXPECT_EQ(lake->GetVisiblePatches().GetCount(), 64u);

	// Close above one corner: only the patches near it.
	LookDownAt(4.0f, 4.0f, 10.0f);
	lake->ResetDrawList();
	const uint32_t near = lake->GetVisiblePatches().GetCount();
	EXPECT_GE(near, 1u);
	EXPECT_LT(near, 16u);
	for (L_PointerListNode* node = lake->GetVisiblePatches().GetHead(); node != nullptr; node = node->next)
	{
		const L_LakePatch& patch = *static_cast<const L_LakePatch*>(node->value);
		EXPECT_LT(patch.FirstColumn(), 24u);
		EXPECT_LT(patch.FirstRow(), 24u);
	}

	// A patch whose cells are all dry never enters the list; the dry patch's last row and
	// column are the next patch's first and do not count.
	LookDownAt(32.0f, 32.0f, 200.0f);
	MarkDryIsland(*lake, 8, 8, 16, 16);
	EXPECT_EQ(lake->GetVisiblePatches().GetCount(), 63u);
	lake->ClearDrawState();
	EXPECT_TRUE(lake->GetVisiblePatches().IsEmpty());
	MarkDryIsland(*lake, 0, 0, 65, 65);
	EXPECT_TRUE(lake->GetVisiblePatches().IsEmpty());
}

TEST(LakePatchOrder, ComparesByEveryTextureHandle)
{
	auto handle = [](uintptr_t n)
	{ return reinterpret_cast<HLTEXTURE>(n * 16); };
	struct Case
	{
		uintptr_t a[2], b[2];
		uint32_t count;
		int expected;
	};
	const Case cases[] = {
		{{2, 2}, {1, 1}, 2, 1}, // every handle higher: after
		{{1, 1}, {2, 2}, 2, -1}, // every handle lower: before (and apart)
		{{1, 3}, {2, 2}, 2, -1}, // every pair differs, mixed: apart without an order
		{{1, 2}, {1, 3}, 2, 0}, // one pair equal: neither
		{{5, 0}, {4, 0}, 1, 1},
		{{5, 0}, {5, 0}, 1, 0},
		{{1, 0}, {2, 0}, 0, 0}, // no per-tile layers: no order at all
	};
	for (const Case& c : cases)
	{
		L_LakePatch a, b;
		a.textureCount = b.textureCount = c.count;
		a.textures = new HLTEXTURE[2]{handle(c.a[0]), handle(c.a[1])};
		b.textures = new HLTEXTURE[2]{handle(c.b[0]), handle(c.b[1])};
		EXPECT_EQ(L_LakePatch::Compare(&a, &b), c.expected) << c.a[0] << "," << c.a[1] << " against " << c.b[0] << "," << c.b[1];
	}

	// With one per-tile layer the list sort is ascending by handle; equal handles keep their order.
	L_LakePatch patches[12];
	const uintptr_t keys[12] = {5, 3, 9, 3, 1, 7, 5, 2, 8, 1, 6, 4};
	L_PointerList list;
	for (int n = 0; n < 12; ++n)
	{
		patches[n].textureCount = 1;
		patches[n].textures = new HLTEXTURE[1]{handle(keys[n])};
		patches[n].column = uint32_t(n);
		list.PushBack(&patches[n]);
	}
	list.SetCompareFunction(L_LakePatch::Compare);
	list.Sort(true);
	uintptr_t previous = 0;
	for (L_PointerListNode* node = list.GetHead(); node != nullptr; node = node->next)
	{
		const uintptr_t key = reinterpret_cast<uintptr_t>(static_cast<L_LakePatch*>(node->value)->textures[0]);
		EXPECT_GE(key, previous);
		previous = key;
	}
}

TEST_F(LakeSurfaceTest, NormalsOfAFlatAndATiltedSurface)
{
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, Rectangle(8, 4), 8, 16);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	for (uint32_t n = 0; n < 9 * 5; ++n)
		EXPECT_TRUE(lake->GetVertex(n).normal.IsNear(L_Vector(0.0f, 0.0f, 1.0f), 1e-5f)) << n;

	// A plane rising along x: every triangle, and so every vertex, has its normal.
	for (uint32_t row = 0; row < 5; ++row)
		for (uint32_t col = 0; col < 9; ++col)
			lake->GetVertex(col + row * 9).heightOffset = 0.5f * float(col);
	lake->ComputeVertexNormals();
	const float length = std::sqrt(1.25f);
	for (uint32_t n = 0; n < 9 * 5; ++n)
		EXPECT_TRUE(lake->GetVertex(n).normal.IsNear(L_Vector(-0.5f / length, 0.0f, 1.0f / length), 1e-5f)) << n;

	// The visible patches' normals come from the neighbours' heights, clamped at the border.
	lake->ResetDrawList();
	lake->UpdateVisibleNormals();
	const float up = 0.75f * (9.0f / 5.0f + 1.0f);
	const L_Vector inner = L_Vector(-1.0f, 0.0f, up) * (1.0f / std::sqrt(1.0f + up * up));
	const L_Vector border = L_Vector(-0.5f, 0.0f, up) * (1.0f / std::sqrt(0.25f + up * up));
	EXPECT_TRUE(lake->GetVertex(4 + 2 * 9).normal.IsNear(inner, 1e-5f));
	EXPECT_TRUE(lake->GetVertex(0 + 2 * 9).normal.IsNear(border, 1e-5f));
}

TEST_F(LakeSurfaceTest, NormalsAreThoseOfEachVertexSummingItsOwnCellsBitForBit)
{
	// Each vertex alone: its cells' triangle normals made afresh and summed in a fixed order.
	const auto plainNormal = [](L_Lake& lake, uint32_t c, uint32_t r)
	{
		const uint32_t columns = lake.GetVertexColumns(), cellsX = lake.GetCellColumns(), cellsY = lake.GetCellRows();
		const auto corner = [&](uint32_t col, uint32_t row)
		{
			return L_Vector(lake.GetSpacing() * float(col), lake.GetSpacing() * float(row),
				lake.GetWaterHeight() + lake.GetVertex(col + row * columns).heightOffset);
		};
		const auto cell = [&](uint32_t col, uint32_t row, L_Vector& a, L_Vector& b)
		{
			const L_Vector p0 = corner(col, row), p1 = corner(col + 1, row), p2 = corner(col, row + 1), p3 = corner(col + 1, row + 1);
			a.Cross(p1 - p0, p2 - p0);
			a.Normalize();
			b.Cross(p3 - p1, p2 - p1);
			b.Normalize();
		};
		L_Vector sum(0.0f, 0.0f, 0.0f), a, b;
		int count = 0;
		if (c < cellsX && r < cellsY)
		{
			cell(c, r, a, b);
			sum += a;
			++count;
		}
		if (c > 0 && r < cellsY)
		{
			cell(c - 1, r, a, b);
			sum += a;
			sum += b;
			count += 2;
		}
		if (c > 0 && r > 0)
		{
			cell(c - 1, r - 1, a, b);
			sum += b;
			++count;
		}
		if (c < cellsX && r > 0)
		{
			cell(c, r - 1, a, b);
			sum += a;
			sum += b;
			count += 2;
		}
		L_Vector normal = sum * (1.0f / float(count));
		normal.Normalize();
		return normal;
	};

	// Single rows and columns have vertices with one, two or three cells around them.
	const uint32_t sizes[][2] = {{1, 1}, {1, 6}, {7, 1}, {8, 4}, {23, 17}};
	uint32_t seed = 12345;
	for (const auto& size : sizes)
	{
		L_LakeDesc desc;
		DescribeLakeRectangle(desc, Rectangle(size[0], size[1]), 8, 16);
		L_Lake* lake = MakeLake(desc);
		ASSERT_NE(lake, nullptr);
		const uint32_t columns = lake->GetVertexColumns(), rows = lake->GetVertexRows();
		for (uint32_t n = 0; n < columns * rows; ++n)
		{
			seed = seed * 1664525u + 1013904223u;
			// Steep and flat stretches, and a few exact zeros.
			lake->GetVertex(n).heightOffset = (seed >> 28) == 0 ? 0.0f : float(int32_t(seed >> 8) - (1 << 23)) * 1e-6f;
		}
		lake->ComputeVertexNormals();
		for (uint32_t r = 0; r < rows; ++r)
			for (uint32_t c = 0; c < columns; ++c)
			{
				const L_Vector expected = plainNormal(*lake, c, r), got = lake->GetVertex(c + r * columns).normal;
				ASSERT_EQ(std::memcmp(&expected, &got, sizeof expected), 0)
					<< size[0] << " x " << size[1] << " at " << c << "," << r << ": " << got.x << " " << got.y << " " << got.z;
			}
	}
}
