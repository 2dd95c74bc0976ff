// Strip drawing of a lake on the recording device: the triangles the strips make, the buffer
// fills and their ends, a failed lock, and the layer values written into the vertices.
#include "LakeTestSupport.h"

#include "L_LakePatch.h"
#include "L_TextureManager.h"

#include <array>
#include <functional>
#include <map>
#include <set>

namespace
{
using CellPredicate = std::function<bool(uint32_t col, uint32_t row)>;
using LakeCorner = std::pair<uint32_t, uint32_t>;
using Triangle = std::array<LakeCorner, 3>;

// Dries every cell the predicate calls dry (a cell is dry when its lower-left vertex is).
void SetWetCells(L_Lake& lake, const CellPredicate& wet)
{
	for (uint32_t row = 0; row < lake.GetCellRows(); ++row)
		for (uint32_t col = 0; col < lake.GetCellColumns(); ++col)
			lake.SetVertexFlags(col, row, wet(col, row) ? 0u : uint32_t(LakeVertexDry));
	lake.Refresh();
}

// The triangles of the strips drawn, without the degenerate ones, as the lake corners they
// join, found from the positions written into the vertex buffer. Every triangle must face up
// once the strip's alternating order is undone.
std::multiset<Triangle> DrawnTriangles(const L_Lake& lake, const std::vector<RecordedDraw>& draws)
{
	L_VertexFormat format;
	format.Set(lake.GetFVF());
	const std::vector<uint8_t>& bytes = VertexBytes(lake);
	const std::vector<uint16_t> indices = IndexValues(lake);
	auto corner = [&](uint16_t v)
	{
		const float x = ReadFloat(bytes, size_t(v) * format.stride), y = ReadFloat(bytes, size_t(v) * format.stride + 4);
		return LakeCorner(uint32_t(x / lake.GetSpacing() + 0.5f), uint32_t(y / lake.GetSpacing() + 0.5f));
	};
	std::multiset<Triangle> triangles;
	for (const RecordedDraw& draw : draws)
		for (uint32_t t = 0; t < draw.primitiveCount; ++t)
		{
			const uint16_t* strip = &indices[draw.startIndex + t];
			if (strip[0] == strip[1] || strip[1] == strip[2] || strip[0] == strip[2])
				continue;
			LakeCorner a = corner(strip[0]), b = corner(strip[1]), c = corner(strip[2]);
			if (t % 2 == 1)
				std::swap(a, b);
			const int cross = (int(b.first) - int(a.first)) * (int(c.second) - int(a.second)) -
				(int(b.second) - int(a.second)) * (int(c.first) - int(a.first));
			EXPECT_GT(cross, 0) << "a triangle facing down at strip position " << t;
			Triangle triangle{a, b, c};
			std::sort(triangle.begin(), triangle.end());
			triangles.insert(triangle);
		}
	return triangles;
}

// The two triangles of each wet cell, each once.
std::multiset<Triangle> CellTriangles(const L_Lake& lake, const CellPredicate& wet, uint32_t col0 = 0, uint32_t row0 = 0,
	uint32_t col1 = 0xFFFFFFFF, uint32_t row1 = 0xFFFFFFFF)
{
	std::multiset<Triangle> triangles;
	for (uint32_t row = row0; row < std::min(row1, lake.GetCellRows()); ++row)
		for (uint32_t col = col0; col < std::min(col1, lake.GetCellColumns()); ++col)
			if (wet(col, row))
			{
				triangles.insert(Triangle{LakeCorner(col, row), LakeCorner(col, row + 1), LakeCorner(col + 1, row)});
				triangles.insert(Triangle{LakeCorner(col, row + 1), LakeCorner(col + 1, row), LakeCorner(col + 1, row + 1)});
			}
	return triangles;
}

// Strip length of a patch whose wet cells are a full rectangle of columns x rows.
uint32_t FullPatchIndices(uint32_t columns, uint32_t rows)
{
	return 4 + 2 * (rows - 1) + (columns - 1) * (6 + 2 * (rows - 1)) + 1;
}
}

class LakeDrawTest : public LakeTest
{
protected:
	L_Lake* EditorLake(uint32_t cells)
	{
		LakeRectangle rectangle;
		rectangle.cellsX = rectangle.cellsY = cells;
		rectangle.spacing = 2.0f;
		L_LakeDesc desc;
		DescribeLakeRectangle(desc, rectangle, 8, 16);
		DescribeEditorLayers(desc);
		L_Lake* lake = MakeLake(desc);
		if (lake != nullptr)
			lake->ResetDrawList();
		return lake;
	}

	void DrawFrame(L_Lake& lake)
	{
		Log().Clear();
		lake.Draw();
	}
};

TEST_F(LakeDrawTest, StripsDrawEachWetCellOnce)
{
	struct Case
	{
		const char* name;
		CellPredicate wet;
	};
	const Case cases[] = {
		{"one wet cell", [](uint32_t c, uint32_t r)
			{ return c == 5 && r == 3; }},
		{"a full column", [](uint32_t c, uint32_t)
			{ return c == 9; }},
		{"a full row", [](uint32_t, uint32_t r)
			{ return r == 12; }},
		{"a checkerboard", [](uint32_t c, uint32_t r)
			{ return (c + r) % 2 == 0; }},
		{"an island", [](uint32_t c, uint32_t r)
			{ return c < 4 || c > 10 || r < 5 || r > 9; }},
		{"all wet", [](uint32_t, uint32_t)
			{ return true; }},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_Lake* lake = EditorLake(16);
		ASSERT_NE(lake, nullptr);
		SetWetCells(*lake, c.wet);
		DrawFrame(*lake);
		const std::vector<RecordedDraw> draws = RecordedStripDraws(Log());
		ASSERT_FALSE(draws.empty());
		EXPECT_EQ(Log().CountOf("Lock(VertexBuffer"), 1u); // one fill
		EXPECT_TRUE(DrawnTriangles(*lake, draws) == CellTriangles(*lake, c.wet));
		L_LakeManager::Kill();
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
	}
}

TEST_F(LakeDrawTest, AllDryLakeDrawsNothing)
{
	L_Lake* lake = EditorLake(16);
	ASSERT_NE(lake, nullptr);
	SetWetCells(*lake, [](uint32_t, uint32_t)
		{ return false; });
	EXPECT_TRUE(lake->GetVisiblePatches().IsEmpty());
	DrawFrame(*lake);
	EXPECT_TRUE(Log().Calls().empty());
}

TEST_F(LakeDrawTest, FillsHoldThirteenPatchesOfEightCells)
{
	L_Lake* lake = EditorLake(64);
	ASSERT_NE(lake, nullptr);
	EXPECT_EQ(lake->GetVisiblePatches().GetCount(), 64u);
	DrawFrame(*lake);
	const std::vector<RecordedDraw> draws = RecordedStripDraws(Log());
	ASSERT_EQ(draws.size(), 5u);
	EXPECT_EQ(Log().CountOf("Lock(VertexBuffer"), 5u);
	for (const std::string& lock : Log().CallsStartingWith("Lock("))
	{
		const uint32_t flags = uint32_t(std::stoul(lock.substr(lock.rfind("0x") + 2), nullptr, 16));
		EXPECT_NE(flags & D3DLOCK_DISCARD, 0u) << lock;
	}
	// Every patch is full and shares the null textures: one batch a fill, joined strips.
	const uint32_t patch = FullPatchIndices(8, 8);
	for (size_t n = 0; n < 4; ++n)
		EXPECT_EQ(draws[n].primitiveCount, 13 * patch + 12 - 2) << n;
	EXPECT_EQ(draws[4].primitiveCount, 12 * patch + 11 - 2);
	// The last fill's strips are the last twelve patches' cells.
	std::multiset<Triangle> expected;
	uint32_t n = 0;
	for (L_PointerListNode* node = lake->GetVisiblePatches().GetHead(); node != nullptr; node = node->next, ++n)
	{
		const L_LakePatch& p = *static_cast<const L_LakePatch*>(node->value);
		if (n >= 52)
			expected.merge(CellTriangles(
				*lake, [](uint32_t, uint32_t)
				{ return true; },
				p.FirstColumn(), p.FirstRow(),
				p.FirstColumn() + 8, p.FirstRow() + 8));
	}
	EXPECT_TRUE(DrawnTriangles(*lake, {draws[4]}) == expected);
	// Drawing leaves no batch behind, and ClearDrawState empties the list.
	EXPECT_EQ(lake->GetBatchesInUse(), 0u);
	lake->ClearDrawState();
	DrawFrame(*lake);
	EXPECT_TRUE(Log().Calls().empty());
}

TEST_F(LakeDrawTest, PatchesLargerThanAFillStillDrawAndTheFrameEnds)
{
	struct Case
	{
		const char* name;
		uint32_t cells;
		bool patch30;
		uint32_t patchCells;
		std::vector<uint32_t> sides; // patch sides in cells along each axis
	};
	const Case cases[] = {
		{"patches of 30 cells", 64, true, 30, {30, 30, 4}},
		{"uniform layers and the default blocks", 40, false, 32, {32, 8}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_LakeDesc desc;
		desc.SetSpacing(1.0f);
		desc.SetExtents(float(c.cells), float(c.cells));
		if (c.patch30)
		{
			desc.SetPatchSize(30, 30);
			desc.SetBlockSize(64, 64);
		}
		else
		{
			DescribeEditorLayers(desc);
			for (uint32_t n = 0; n < 4; ++n)
				desc.SetLayerUniform(n, 1);
		}
		L_Lake* lake = MakeLake(desc);
		ASSERT_NE(lake, nullptr);
		EXPECT_EQ(lake->GetPatchCells(), c.patchCells);
		EXPECT_EQ(lake->GetVertexCapacity(), lake->GetVerticesPerPatch()); // one patch a fill
		lake->ResetDrawList();
		DrawFrame(*lake);
		const std::vector<RecordedDraw> draws = RecordedStripDraws(Log());
		std::multiset<uint32_t> counts, expected;
		for (const RecordedDraw& draw : draws)
			counts.insert(draw.primitiveCount);
		for (uint32_t across : c.sides)
			for (uint32_t down : c.sides)
				expected.insert(FullPatchIndices(across, down) - 2);
		EXPECT_TRUE(counts == expected);
		for (const RecordedDraw& draw : draws)
			EXPECT_LE(draw.primitiveCount + 2, lake->GetIndexCapacity());
		L_LakeManager::Kill();
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
	}
}

TEST_F(LakeDrawTest, FailedLockDrawsNothingAndTheNextFrameIsWhole)
{
	L_Lake* lake = EditorLake(16);
	ASSERT_NE(lake, nullptr);
	Log().FailCall("Lock(VertexBuffer", E_FAIL);
	DrawFrame(*lake);
	EXPECT_TRUE(RecordedStripDraws(Log()).empty());
	DrawFrame(*lake);
	const std::vector<RecordedDraw> draws = RecordedStripDraws(Log());
	ASSERT_EQ(draws.size(), 1u);
	auto all = [](uint32_t, uint32_t)
	{ return true; };
	EXPECT_TRUE(DrawnTriangles(*lake, draws) == CellTriangles(*lake, all));

	Log().FailCall("Lock(IndexBuffer", E_FAIL);
	DrawFrame(*lake);
	EXPECT_TRUE(RecordedStripDraws(Log()).empty());
	DrawFrame(*lake);
	EXPECT_EQ(RecordedStripDraws(Log()).size(), 1u);
}

TEST_F(LakeDrawTest, VerticesCarryTheLakeAndItsLayerValues)
{
	// A per-tile layer of 8-cell tiles sets P = 8; a uniform layer of 4-cell tiles is not a
	// multiple of it and repeats its last values past its tile instead of reading beyond.
	LakeRectangle rectangle;
	rectangle.spacing = 2.0f;
	rectangle.originX = 100.0f;
	rectangle.waterHeight = 5.0f;
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, rectangle, 8, 16);
	desc.SetLayerCount(2);
	desc.SetLayerKind(0, 2);
	desc.SetLayerTileSize(0, 8, 8);
	desc.SetLayerKind(1, 2);
	desc.SetLayerTileSize(1, 4, 4);
	desc.SetLayerUniform(1, 1);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	lake->SetVertexColor(3, 2, 0x80112233);
	lake->GetVertex(3 + 2 * 17).heightOffset = 0.25f;
	HLTEXTURE texture = L_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false);
	ASSERT_NE(texture, nullptr);
	lake->SetLayerTextureObject(1, texture);
	LookDownAt(116.0f, 16.0f, 200.0f);
	lake->ResetDrawList();
	DrawFrame(*lake);
	ASSERT_EQ(RecordedStripDraws(Log()).size(), 1u);
	EXPECT_EQ(Log().CountOf("SetTexture(1, Texture"), 1u);

	L_VertexFormat format;
	format.Set(lake->GetFVF());
	const std::vector<uint8_t>& bytes = VertexBytes(*lake);
	const L_LakePatch& first = *static_cast<const L_LakePatch*>(lake->GetVisiblePatches().GetHead()->value);
	ASSERT_EQ(first.FirstColumn(), 0u);
	ASSERT_EQ(first.FirstRow(), 0u);
	for (uint32_t k = 0; k <= 8; ++k)
		for (uint32_t i = 0; i <= 8; ++i)
		{
			const size_t at = size_t(i + k * 9) * format.stride;
			EXPECT_EQ(ReadFloat(bytes, at), 2.0f * float(i));
			EXPECT_EQ(ReadFloat(bytes, at + 4), 2.0f * float(k));
			EXPECT_EQ(ReadFloat(bytes, at + size_t(format.texCoordOffset[0])), float(i) / 8.0f);
			EXPECT_EQ(ReadFloat(bytes, at + size_t(format.texCoordOffset[1])), float(std::min(i, 4u)) / 4.0f) << i << "," << k;
			EXPECT_EQ(ReadFloat(bytes, at + size_t(format.texCoordOffset[1]) + 4), 1.0f - float(std::min(k, 4u)) / 4.0f);
		}
	const size_t vertex = size_t(3 + 2 * 9) * format.stride;
	EXPECT_EQ(ReadFloat(bytes, vertex + 8), 0.25f);
	uint32_t color;
	std::memcpy(&color, bytes.data() + vertex + size_t(format.diffuseOffset), 4);
	EXPECT_EQ(color, 0x80112233u);
	// The world matrix puts the grid at the origin and the water height.
	const D3DMATRIX world = m_system->Device()->Transform(D3DTS_WORLD);
	EXPECT_EQ(world.m[3][0], 100.0f);
	EXPECT_EQ(world.m[3][2], 5.0f);
	L_LakeManager::Kill();
	L_TextureManager::ReleaseTexture(texture);
}

TEST_F(LakeDrawTest, PatchesReachingPastTheLakeDrawOnlyItsCells)
{
	// A 10 x 6 lake in 8-cell patches: three of its four patches reach past the grid. With nine
	// drawn layers the format has no texture coordinates, and none are written.
	struct Case
	{
		const char* name;
		uint32_t layers;
		uint32_t fvf;
	};
	const Case cases[] = {{"the editor's layers", 4, 0xD2 + 3 * 0x100}, {"nine drawn layers", 9, 0xD2}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		LakeRectangle rectangle;
		rectangle.cellsX = 10;
		rectangle.cellsY = 6;
		L_LakeDesc desc;
		DescribeLakeRectangle(desc, rectangle, 8, 16);
		DescribeEditorLayers(desc);
		if (c.layers == 9)
		{
			desc.SetLayerCount(9);
			for (uint32_t n = 0; n < 9; ++n)
			{
				desc.SetLayerKind(n, 2);
				desc.SetLayerTileSize(n, 8, 8);
			}
		}
		L_Lake* lake = MakeLake(desc);
		ASSERT_NE(lake, nullptr);
		EXPECT_EQ(lake->GetFVF(), c.fvf);
		auto wet = [](uint32_t col, uint32_t row)
		{ return col != 9 || row != 5; };
		SetWetCells(*lake, wet);
		EXPECT_EQ(lake->GetVisiblePatches().GetCount(), 2u); // the block's other leaves lie past row 6
		DrawFrame(*lake);
		EXPECT_TRUE(DrawnTriangles(*lake, RecordedStripDraws(Log())) == CellTriangles(*lake, wet));
		L_LakeManager::Kill();
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
	}
}

TEST_F(LakeDrawTest, PatchesThatDoNotDivideTheBlocksNeverOverlap)
{
	// Tiles of 12 cells make P = 12, which does not divide the description's 16-cell blocks:
	// the lake's blocks become 24 cells, so each block's leaves are exactly its patches.
	LakeRectangle rectangle;
	rectangle.cellsX = rectangle.cellsY = 24;
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, rectangle, 8, 16);
	DescribeEditorLayers(desc, 12);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	EXPECT_EQ(lake->GetPatchCells(), 12u);
	EXPECT_EQ(lake->GetBlockColumns(), 24u);
	lake->ResetDrawList();
	EXPECT_EQ(lake->GetVisiblePatches().GetCount(), 4u);
	DrawFrame(*lake);
	auto all = [](uint32_t, uint32_t)
	{ return true; };
	EXPECT_TRUE(DrawnTriangles(*lake, RecordedStripDraws(Log())) == CellTriangles(*lake, all));
}

TEST_F(LakeDrawTest, KindsChangedBeforeTheMeshIsRebuiltStayInTheirSets)
{
	// The lake tool changes a layer's kind and rebuilds the mesh after; a frame drawn between
	// writes no more than the old sets hold. Uniform layers in the default blocks make one
	// 32-cell patch fill the buffer, so a write past the last set leaves the buffer.
	L_LakeDesc desc;
	desc.SetSpacing(1.0f);
	desc.SetExtents(32.0f, 32.0f);
	DescribeEditorLayers(desc);
	for (uint32_t n = 0; n < 4; ++n)
		desc.SetLayerUniform(n, 1);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	ASSERT_EQ(lake->GetVertexCapacity(), 33u * 33u);
	lake->ResetDrawList();
	lake->SetLayerKind(3, 4); // the last set of the vertex, two values wide
	lake->SetLayerKind(0, 3); // kept, not drawn
	DrawFrame(*lake);
	auto all = [](uint32_t, uint32_t)
	{ return true; };
	EXPECT_TRUE(DrawnTriangles(*lake, RecordedStripDraws(Log())) == CellTriangles(*lake, all));
	ASSERT_TRUE(lake->RebuildSurfaceMesh());
	EXPECT_EQ(lake->GetFVF(), 0xD2u + 2 * 0x100u + (2u << 18));
	DrawFrame(*lake);
	EXPECT_TRUE(DrawnTriangles(*lake, RecordedStripDraws(Log())) == CellTriangles(*lake, all));
}
