#include "TerrainTestSupport.h"

#include "L_MaterialManager.h"
#include "L_TerrainGridIndex.h"
#include "L_TerrainManager.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using TerrainWriters::TerrainShape;

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The height of the surface at (x, y) from the three corners of the triangle that holds the
// point, in double precision: the plane a query should evaluate, made without the vertices'
// stored planes.
double DirectHeight(const L_Terrain& terrain, double x, double y)
{
	const double s = terrain.GetSpacing();
	const uint32_t c = std::min(uint32_t(x / s), terrain.GetCellColumns() - 1);
	const uint32_t r = std::min(uint32_t(y / s), terrain.GetCellRows() - 1);
	const double fx = x / s - c, fy = y / s - r;
	const double h00 = terrain.GetVertexHeightXY(c, r), h10 = terrain.GetVertexHeightXY(c + 1, r);
	const double h01 = terrain.GetVertexHeightXY(c, r + 1), h11 = terrain.GetVertexHeightXY(c + 1, r + 1);
	if (fx + fy < 1.0)
		return h00 + (h10 - h00) * fx + (h01 - h00) * fy;
	return h11 + (h01 - h11) * (1.0 - fx) + (h10 - h11) * (1.0 - fy);
}

bool SameBits(const L_TerrainVertex& a, const L_TerrainVertex& b)
{
	auto same = [](const L_Vector& p, const L_Vector& q)
	{ return std::memcmp(&p, &q, sizeof(float) * 4) == 0; };
	return same(a.normal, b.normal) && same(a.lowerPlane.normal, b.lowerPlane.normal) && a.lowerPlane.d == b.lowerPlane.d &&
		same(a.upperPlane.normal, b.upperPlane.normal) && a.upperPlane.d == b.upperPlane.d;
}
}

TEST(TerrainGridIndexTest, TruncatesTowardZeroAndSendsNegativesPastTheEnd)
{
	const struct
	{
		float scaled;
		uint32_t index;
	} cases[] = {
		{0.0f, 0},
		{2.9f, 2},
		{-0.5f, 0},
		{-0.99f, 0},
		{-1.0f, TerrainIndexPastEnd},
		{-1.5f, TerrainIndexPastEnd},
		{3.0e9f, TerrainIndexPastEnd},
		{-3.0e9f, TerrainIndexPastEnd},
		{NaN, TerrainIndexPastEnd},
		{std::numeric_limits<float>::infinity(), TerrainIndexPastEnd},
	};
	for (const auto& c : cases)
		EXPECT_EQ(TerrainGridIndex(c.scaled), c.index) << c.scaled;
}

TEST_F(TerrainTest, CreateBuildsTheEditorsNewFlatTerrain)
{
	L_TerrainDesc desc;
	desc.SetDefaultLayout(64.0f, 64.0f);
	ASSERT_TRUE(Terrain().Create(desc));
	EXPECT_EQ(Terrain().GetCellColumns(), 64u);
	EXPECT_EQ(Terrain().GetWidth(), 65u);
	EXPECT_EQ(Terrain().GetHeightInVertices(), 65u);
	EXPECT_EQ(Terrain().GetLayerCount(), 3u);
	EXPECT_EQ(Terrain().GetBaseLayerCount(), 2u);
	EXPECT_EQ(Terrain().GetTileSize(), 4u);
	EXPECT_EQ(Terrain().GetQuadtree().GetPatchCount(), 4u);
	EXPECT_EQ(Terrain().GetMaterialCount(), 1u);
	EXPECT_EQ(Terrain().GetMaterialSlot(0).stageCount, 1u);
	EXPECT_EQ(Terrain().GetMaterialSlot(0).stageLayer[0], -1);
	EXPECT_EQ(L_MaterialManager::GetUsedCount(), 10u);
	EXPECT_NE(Terrain().GetTextureCoordinateSet(0), nullptr);
	EXPECT_EQ(Terrain().GetTextureCoordinateSet(1), nullptr);
	const L_TerrainVertex& vertex = *Terrain().GetVertex(100);
	EXPECT_EQ(vertex.diffuse.value, 0xFFFFFFFFu);
	EXPECT_EQ(vertex.specular.value, 0xFF000000u);
	EXPECT_EQ(vertex.shade, 0u);
	EXPECT_EQ(vertex.water, 0u);
	EXPECT_EQ(Terrain().GetShadowColor().value, L_Color::DarkGrey.value);
	Terrain().Kill();
	EXPECT_EQ(L_MaterialManager::GetUsedCount(), 0u);
	EXPECT_FALSE(Terrain().IsCreated());
}

TEST_F(TerrainTest, WidthTenAndAHalfAtSpacingTwoGivesFiveCells)
{
	ASSERT_TRUE(Terrain().Create(FlatDesc(10.5f, 4.0f, 2.0f, 1, 2)));
	EXPECT_EQ(Terrain().GetCellColumns(), 5u);
	EXPECT_EQ(Terrain().GetWidth(), 6u);
	EXPECT_EQ(Terrain().GetCellRows(), 2u);
}

TEST_F(TerrainTest, CreateRefusesDescriptionsItCannotBuild)
{
	const struct
	{
		const char* what;
		void (*change)(L_TerrainDesc&);
	} cases[] = {
		{"spacing 0", [](L_TerrainDesc& d)
			{ d.spacing = 0.0f; }},
		{"spacing not set", [](L_TerrainDesc& d)
			{ d.spacing = 3.4028235e38f; }},
		{"spacing NaN", [](L_TerrainDesc& d)
			{ d.spacing = NaN; }},
		{"negative width", [](L_TerrainDesc& d)
			{ d.width = -16.0f; }},
		{"height not set", [](L_TerrainDesc& d)
			{ d.height = 3.4028235e38f; }},
		{"no cell across", [](L_TerrainDesc& d)
			{ d.width = 0.5f; }},
		{"too many cells", [](L_TerrainDesc& d)
			{ d.width = 8192.0f; }},
		{"no layers", [](L_TerrainDesc& d)
			{ d.SetLayerCount(0); }},
		{"layer cell 0", [](L_TerrainDesc& d)
			{ d.SetLayerSize(0, 0, 4); }},
		{"no coordinate sets", [](L_TerrainDesc& d)
			{ d.SetCoordinateSetCount(0); }},
		{"17 coordinate sets", [](L_TerrainDesc& d)
			{
				d.SetCoordinateSetCount(17);
				for (uint32_t i = 0; i < 17; ++i)
				{
					d.SetCoordinateSetSize(i, 4, 4);
					d.SetCoordinateSetParameter(i, 2);
				}
			}},
		{"repeat height 0", [](L_TerrainDesc& d)
			{ d.SetCoordinateSetSize(0, 4, 0); }},
		{"five components", [](L_TerrainDesc& d)
			{ d.SetCoordinateSetParameter(0, 5); }},
		{"tile table not set", [](L_TerrainDesc& d)
			{ d.tileTableCellWidth = -1; }},
		{"patch not set", [](L_TerrainDesc& d)
			{ d.patchWidth = d.patchHeight = -1; }},
		{"patch wider than any grid", [](L_TerrainDesc& d)
			{ d.patchWidth = 4097; }},
	};
	for (const auto& c : cases)
	{
		L_TerrainDesc desc = FlatDesc(32.0f, 32.0f, 1.0f, 4, 32);
		ASSERT_TRUE(Terrain().Create(desc)) << "the base description";
		c.change(desc);
		EXPECT_FALSE(Terrain().Create(desc)) << c.what;
		Terrain().Kill();
		EXPECT_EQ(L_MaterialManager::GetUsedCount(), 0u) << c.what;
	}
}

// Distinct heights, colours and water words per vertex, so every lookup shows which vertex it
// read: height c + 100 r, diffuse and water words the vertex index.
class TerrainAccessorTest : public TerrainTest
{
protected:
	void SetUp() override
	{
		TerrainTest::SetUp();
		ASSERT_TRUE(Terrain().Create(FlatDesc(16.0f, 8.0f, 2.0f, 2, 4))); // W = 8, H = 4
		for (uint32_t r = 0; r <= 4; ++r)
			for (uint32_t c = 0; c <= 8; ++c)
			{
				const uint32_t n = c + r * 9;
				Terrain().SetHeight(c, r, float(c + 100 * r));
				Terrain().SetDiffuseColor(n, L_Color(0xFF000000u | n));
				Terrain().GetVertex(n)->water = 0x00070000u | 0xAB00u | n;
			}
	}
};

TEST_F(TerrainAccessorTest, ConversionsTruncateAndClampNegativeAndFarPoints)
{
	const struct
	{
		float x, y;
		uint32_t cell[2], vertex[2], nearest[2];
	} cases[] = {
		{3.0f, 5.0f, {1, 2}, {1, 2}, {2, 3}},
		{-0.5f, -1.9f, {0, 0}, {0, 0}, {0, 0}}, // -0.25 and -0.95 truncate to 0
		{-3.0f, -2.5f, {7, 3}, {8, 4}, {8, 0}}, // -1.5: past the end; nearest: -1.0 and -0.75
		{-5.0f, 1.0f, {7, 0}, {8, 0}, {8, 1}}, // -2.5: past the end either way
		{16.0f, 8.0f, {7, 3}, {8, 4}, {8, 4}}, // the far edge
		{1000.0f, 3.0e12f, {7, 3}, {8, 4}, {8, 4}}, // far past it
		{NaN, 4.0f, {7, 2}, {8, 2}, {8, 2}},
	};
	for (const auto& c : cases)
	{
		uint32_t col = 0, row = 0, n = 0;
		Terrain().WorldToCell(c.x, c.y, col, row);
		EXPECT_EQ(col, c.cell[0]) << c.x << "," << c.y;
		EXPECT_EQ(row, c.cell[1]) << c.x << "," << c.y;
		Terrain().WorldToVertex(c.x, c.y, col, row);
		EXPECT_EQ(col, c.vertex[0]) << c.x << "," << c.y;
		EXPECT_EQ(row, c.vertex[1]) << c.x << "," << c.y;
		Terrain().WorldToNearestVertex(c.x, c.y, col, row);
		EXPECT_EQ(col, c.nearest[0]) << c.x << "," << c.y;
		EXPECT_EQ(row, c.nearest[1]) << c.x << "," << c.y;
		Terrain().WorldToNearestVertexIndex(c.x, c.y, n);
		EXPECT_EQ(n, c.nearest[0] + 9 * c.nearest[1]);

		// The point lookups read the vertex at or below the point, clamped to the grid.
		const uint32_t at = c.vertex[0] + 9 * c.vertex[1];
		EXPECT_EQ(Terrain().GetNearestVertexHeight(c.x, c.y), float(c.vertex[0] + 100 * c.vertex[1])) << c.x << "," << c.y;
		L_Color color;
		Terrain().GetDiffuseColorAt(c.x, c.y, color);
		EXPECT_EQ(color.value, 0xFF000000u | at);
		EXPECT_EQ(Terrain().GetWaterFlagsAt(c.x, c.y), 0x00070000u | 0xAB00u | at);
	}
	float x = 0.0f, y = 0.0f;
	Terrain().CellToWorld(100, 2, x, y);
	EXPECT_EQ(x, 14.0f);
	EXPECT_EQ(y, 4.0f);
}

TEST_F(TerrainAccessorTest, IndexAccessorsAndTheWaterWordReadTheRecord)
{
	L_Vector position;
	Terrain().GetVertexPosition(3, 2, position);
	EXPECT_EQ(position, L_Vector(6.0f, 4.0f, 203.0f));
	EXPECT_EQ(Terrain().GetVertexHeight(3 + 2 * 9), 203.0f);
	// The lake tool's bits 8-15 stay as they were written.
	EXPECT_EQ(Terrain().GetVertexWaterWord(3, 2), 0x00070000u | 0xAB00u | 21u);
	Terrain().SetDiffuseColor(0, L_Color(0x80FFFFFFu));
	EXPECT_FLOAT_EQ(Terrain().GetDiffuseAlpha(0), 128.0f / 255.0f);
	L_TerrainVertex record = *Terrain().GetVertex(5);
	record.height = -7.0f;
	Terrain().SetVertex(6, record);
	EXPECT_EQ(Terrain().GetVertexHeightXY(6, 0), -7.0f);
	Terrain().SetHeightByIndex(6, 9.0f);
	EXPECT_EQ(Terrain().GetVertexHeightXY(6, 0), 9.0f);
}

TEST_F(TerrainAccessorTest, SetShadowClampsLevelAndCellAndKeepsTheOtherBits)
{
	const struct
	{
		float level;
		uint32_t stored;
	} levels[] = {{-3.0f, 0}, {80.0f, 63}, {12.9f, 12}, {63.0f, 63}, {NaN, 0}};
	uint32_t& shade = Terrain().GetVertex(2 + 1 * 9)->shade;
	shade = TerrainShadeHole | 0x00C00000u | (5u << TerrainShadowShift);
	for (const auto& c : levels)
	{
		Terrain().SetShadow(2, 1, c.level);
		EXPECT_EQ((shade & TerrainShadowMask) >> TerrainShadowShift, c.stored) << c.level;
		EXPECT_EQ(shade & ~TerrainShadowMask, TerrainShadeHole | 0x00C00000u);
	}
	// Cells past the grid, and points below it, land on the last cell.
	Terrain().SetShadow(500, 500, 9.0f);
	EXPECT_EQ(Terrain().GetVertex(7 + 3 * 9)->shade, 9u << TerrainShadowShift);
	Terrain().SetShadowAt(-10.0f, 2.0f, 4.0f);
	EXPECT_EQ(Terrain().GetVertex(7 + 1 * 9)->shade, 4u << TerrainShadowShift);
	Terrain().ClearShadows();
	EXPECT_EQ(shade, TerrainShadeHole | 0x00C00000u);
	EXPECT_EQ(Terrain().GetVertex(7 + 3 * 9)->shade, 0u);
}

TEST_F(TerrainAccessorTest, ShadeTableRunsFromWhiteToTheShadowColour)
{
	Terrain().SetShadowColor(L_Color(0xFF204060u));
	EXPECT_EQ(Terrain().GetShade(0).value, 0xFFFFFFFFu);
	// The last entry is the shadow colour, give or take the byte rounding of the blend.
	const L_Color last = Terrain().GetShade(63);
	EXPECT_NEAR(double(last.GetRed()), 0x20, 1.0);
	EXPECT_NEAR(double(last.GetGreen()), 0x40, 1.0);
	EXPECT_NEAR(double(last.GetBlue()), 0x60, 1.0);
	const uint32_t middle = Terrain().GetShade(32).value;
	EXPECT_GT(middle & 0xFF, 0x60u);
	EXPECT_LT(middle & 0xFF, 0xFFu);
}

TEST_F(TerrainTest, FlatGridHasLevelPlanesAndUpNormals)
{
	TerrainWriters::TerrainBuild build = Shape(8, 8, TerrainShape::Flat);
	build.base = 3.5f;
	Build(build);
	for (uint32_t n = 0; n < Terrain().GetVertexCount(); ++n)
	{
		const L_TerrainVertex& v = *Terrain().GetVertex(n);
		// Up to the engine's fast normalisation.
		for (const L_Vector* normal : {&v.normal, &v.lowerPlane.normal, &v.upperPlane.normal})
			ASSERT_TRUE(normal->IsNear(L_Vector(0.0f, 0.0f, 1.0f), 1e-5f)) << n;
		ASSERT_NEAR(v.lowerPlane.d, -3.5f, 1e-4) << n;
		ASSERT_NEAR(v.upperPlane.d, -3.5f, 1e-4) << n;
		ASSERT_NEAR(Terrain().GetHeightAt(float(n % 9) + 0.3f, float(n / 9) + 0.6f), 3.5f, 1e-4);
	}
}

TEST_F(TerrainTest, HeightAtMatchesThePlaneOfTheTriangleUnderThePoint)
{
	Build(Shape(32, 16, TerrainShape::Noise, 2.0f));
	std::mt19937 random(26);
	std::uniform_real_distribution<float> x(0.0f, 64.0f), y(0.0f, 32.0f);
	for (int i = 0; i < 10000; ++i)
	{
		const float px = x(random), py = y(random);
		ASSERT_NEAR(Terrain().GetHeightAt(px, py), DirectHeight(Terrain(), px, py), 2e-4) << px << "," << py;
		L_Vector normal;
		ASSERT_NEAR(Terrain().GetHeightAndNormalAt(px, py, normal), DirectHeight(Terrain(), px, py), 2e-4);
	}
}

TEST_F(TerrainTest, HeightAtTheDiagonalAndTheEdges)
{
	Build(Shape(8, 8, TerrainShape::Tilted)); // height 12 x / 8
	// A point on the diagonal of cell (2, 3) takes the upper triangle; both give the same
	// height on a plane, so make the upper one differ.
	Terrain().SetHeight(3, 4, 50.0f);
	Terrain().BuildCellPlanes();
	EXPECT_NEAR(Terrain().GetHeightAt(2.25f, 3.75f), DirectHeight(Terrain(), 2.25, 3.75000001), 1e-3);
	EXPECT_GT(Terrain().GetHeightAt(2.25f, 3.75f), 3.0f);
	// The far edge and beyond use column W, whose plane continues the last slope.
	EXPECT_NEAR(Terrain().GetHeightAt(8.0f, 2.5f), 12.0f, 1e-4);
	for (float x : {8.4f, 9.0f, 200.0f, -3.0f, -1.0e30f})
		EXPECT_TRUE(std::isfinite(Terrain().GetHeightAt(x, 2.5f))) << x;
	Terrain().GetHeightAt(NaN, NaN); // reads vertex (W, H), nothing outside
	L_Vector normal(0.0f, 0.0f, 0.0f);
	EXPECT_EQ(Terrain().GetHeightAndNormalAt(-2.0f, 1.0f, normal), 0.0f);
	EXPECT_EQ(normal, L_Vector(0.0f, 0.0f, 0.0f)); // not written off the grid
	// -0.5 truncates to column 0.
	EXPECT_NEAR(Terrain().GetHeightAndNormalAt(-0.5f, 1.0f, normal), -0.75f, 1e-4);
}

// The bulk read gives each point's GetHeightAt to the bit: points on cell edges and diagonals,
// off the grid on every side, NaN, and spans longer than the read takes in one piece.
TEST_F(TerrainTest, HeightsAtAGridOfPointsAreTheSingleReadsBitForBit)
{
	Build(Shape(24, 16, TerrainShape::Noise, 1.5f));
	std::mt19937 random(86);
	std::uniform_real_distribution<float> anywhere(-4.0f, 42.0f);
	std::uniform_int_distribution<int> cell(-2, 27), length(1, 12);
	const float edges[] = {0.0f, 1.5f, 36.0f, 24.0f, -0.5f, 40.0f, NaN, 2.25f, 0.75f};
	auto point = [&](int i)
	{
		switch (i % 4)
		{
		case 0: return anywhere(random);
		case 1: return float(cell(random)) * 1.5f; // on a vertex line
		case 2: return float(cell(random)) * 1.5f + 0.75f; // on a cell's middle, the diagonal's crossing
		default: return edges[size_t(cell(random) + 2) % std::size(edges)];
		}
	};
	for (int trial = 0; trial < 400; ++trial)
	{
		std::vector<float> xs(size_t(trial == 0 ? 150 : length(random))), ys(size_t(trial == 1 ? 140 : length(random)));
		for (size_t i = 0; i < xs.size(); ++i)
			xs[i] = point(int(i) + trial);
		for (size_t i = 0; i < ys.size(); ++i)
			ys[i] = point(int(i) + 2 * trial);
		std::vector<float> heights(xs.size() * ys.size());
		Terrain().GetHeightsAt(xs, ys, heights.data());
		for (size_t k = 0; k < xs.size(); ++k)
			for (size_t m = 0; m < ys.size(); ++m)
			{
				const float single = Terrain().GetHeightAt(xs[k], ys[m]);
				ASSERT_EQ(std::memcmp(&heights[k * ys.size() + m], &single, sizeof single), 0)
					<< trial << ": " << xs[k] << "," << ys[m];
			}
	}
}

TEST_F(TerrainTest, RebuildAfterEditsEqualsAFullRebuildExactly)
{
	Build(Shape(24, 16, TerrainShape::Noise));
	const uint32_t W = Terrain().GetCellColumns(), H = Terrain().GetCellRows();
	std::mt19937 random(3);
	for (int round = 0; round < 20; ++round)
	{
		L_ValueList<uint32_t> planes, normals;
		// Edits at random vertices, edges and corners included; each names the up to four
		// cells around it (by their lower-left vertex) and itself with its neighbours.
		for (int edit = 0; edit < 6; ++edit)
		{
			const uint32_t c = random() % (W + 1), r = random() % (H + 1);
			Terrain().SetHeight(c, r, float(int(random() % 200) - 100) * 0.25f);
			for (int dr = -1; dr <= 1; ++dr)
				for (int dc = -1; dc <= 1; ++dc)
				{
					const int nc = int(c) + dc, nr = int(r) + dr;
					if (nc < 0 || nr < 0 || nc > int(W) || nr > int(H))
						continue;
					normals.PushBack(uint32_t(nc) + uint32_t(nr) * (W + 1));
					if (dc <= 0 && dr <= 0)
						planes.PushBack(uint32_t(nc) + uint32_t(nr) * (W + 1));
				}
		}
		Terrain().RebuildCellGeometry(planes, normals);
		std::vector<L_TerrainVertex> partial(Terrain().GetVertex(0), Terrain().GetVertex(0) + Terrain().GetVertexCount());
		Terrain().BuildCellPlanes();
		for (uint32_t n = 0; n < Terrain().GetVertexCount(); ++n)
			ASSERT_TRUE(SameBits(partial[n], *Terrain().GetVertex(n))) << "round " << round << " vertex " << n;
	}
}

TEST_F(TerrainTest, TheWholeGridsPlanesAndNormalsEqualTheOneVertexComputeToTheBit)
{
	// The full build takes four cells and four normals at a time; one vertex at a time is the
	// reference. Heights
	// of every size and sign, flat runs, and a NaN and an infinity that spoil their cells alike.
	Build(Shape(37, 9, TerrainShape::Noise));
	const uint32_t W = Terrain().GetCellColumns(), H = Terrain().GetCellRows();
	std::mt19937 random(11);
	for (uint32_t r = 0; r <= H; ++r)
		for (uint32_t c = 0; c <= W; ++c)
		{
			const float scale = std::ldexp(1.0f, int(random() % 40) - 20);
			const float height = r == 4 ? 2.0f : float(int32_t(random() % 2001) - 1000) * 0.001f * scale;
			Terrain().SetHeight(c, r, height);
		}
	Terrain().SetHeight(9, 6, NaN);
	Terrain().SetHeight(20, 2, std::numeric_limits<float>::infinity());
	Terrain().BuildCellPlanes();
	const std::vector<L_TerrainVertex> whole(Terrain().GetVertex(0), Terrain().GetVertex(0) + Terrain().GetVertexCount());
	L_ValueList<uint32_t> planes, normals;
	for (uint32_t n = 0; n < Terrain().GetVertexCount(); ++n)
	{
		planes.PushBack(n);
		normals.PushBack(n);
	}
	Terrain().RebuildCellGeometry(planes, normals);
	const auto bits = [](const L_Plane& plane)
	{
		uint32_t words[5];
		std::memcpy(words, &plane.normal, 16);
		std::memcpy(words + 4, &plane.d, 4);
		return std::vector<uint32_t>(words, words + 5);
	};
	for (uint32_t n = 0; n < Terrain().GetVertexCount(); ++n)
	{
		ASSERT_EQ(bits(whole[n].lowerPlane), bits(Terrain().GetVertex(n)->lowerPlane)) << "vertex " << n;
		ASSERT_EQ(bits(whole[n].upperPlane), bits(Terrain().GetVertex(n)->upperPlane)) << "vertex " << n;
		ASSERT_EQ(std::memcmp(&whole[n].normal, &Terrain().GetVertex(n)->normal, sizeof(L_Vector)), 0) << "vertex " << n;
	}
}

TEST_F(TerrainTest, ManagerHandsOutItsOneTerrain)
{
	L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
	ASSERT_TRUE(L_TerrainManager::Init(archives));
	const L_TerrainDesc desc = FlatDesc(16.0f, 16.0f, 1.0f, 4, 8);
	L_TerrainDesc refused = desc;
	refused.spacing = 0.0f;
	EXPECT_EQ(L_TerrainManager::CreateTerrain(refused), nullptr);
	HLTERRAIN first = L_TerrainManager::CreateTerrain(desc); // the failure left it free
	ASSERT_NE(first, nullptr);
	EXPECT_TRUE(L_TerrainManager::GetTerrain(first)->IsCreated());
	EXPECT_EQ(L_TerrainManager::CreateTerrain(desc), nullptr);
	EXPECT_EQ(L_TerrainManager::AllocateTerrain(), nullptr);
	EXPECT_FALSE(L_TerrainManager::DeleteTerrain(nullptr));
	EXPECT_TRUE(L_TerrainManager::DeleteTerrain(first));
	HLTERRAIN allocated = L_TerrainManager::AllocateTerrain();
	ASSERT_NE(allocated, nullptr);
	EXPECT_FALSE(L_TerrainManager::GetTerrain(allocated)->IsCreated());
	L_TerrainManager::Kill();
	EXPECT_EQ(L_MaterialManager::GetUsedCount(), 0u);
}

// A terrain given back keeps its vertices' storage for the next grid of about its size, so a
// New or an Open after a close does not fault in fresh pages; the next grid is all its own.
TEST_F(TerrainTest, TheNextGridLandsInTheStorageOfTheLast)
{
	L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
	ASSERT_TRUE(L_TerrainManager::Init(archives));
	HLTERRAIN handle = L_TerrainManager::CreateTerrain(FlatDesc(32.0f, 32.0f, 1.0f, 4, 8));
	ASSERT_NE(handle, nullptr);
	const L_TerrainVertex* first = L_TerrainManager::GetTerrain(handle)->GetVertex(0);
	L_TerrainManager::GetTerrain(handle)->GetVertex(5)->height = 3.0f;
	ASSERT_TRUE(L_TerrainManager::DeleteTerrain(handle));

	handle = L_TerrainManager::CreateTerrain(FlatDesc(32.0f, 32.0f, 1.0f, 4, 8));
	ASSERT_NE(handle, nullptr);
	const L_Terrain& again = *L_TerrainManager::GetTerrain(handle);
	EXPECT_EQ(again.GetVertex(0), first);
	EXPECT_EQ(again.GetVertexCount(), 33u * 33u);
	EXPECT_EQ(again.GetVertexHeight(5), 0.0f); // a new flat grid, nothing of the last one's
	ASSERT_TRUE(L_TerrainManager::DeleteTerrain(handle));

	// A far smaller grid is made whole all the same (its storage is let go, not shown here).
	handle = L_TerrainManager::CreateTerrain(FlatDesc(8.0f, 8.0f, 1.0f, 4, 4));
	ASSERT_NE(handle, nullptr);
	EXPECT_EQ(L_TerrainManager::GetTerrain(handle)->GetVertexCount(), 81u);
	EXPECT_EQ(L_TerrainManager::GetTerrain(handle)->GetVertexHeight(5), 0.0f);
	L_TerrainManager::Kill();
}

TEST_F(TerrainTest, VisibleCellWindowIsTheWholeGridBeforeTheFirstCull)
{
	Build(Shape(16, 8, TerrainShape::Flat));
	uint32_t c0 = 9, r0 = 9, c1 = 0, r1 = 0;
	ASSERT_TRUE(Terrain().GetVisibleCellWindow(c0, r0, c1, r1));
	EXPECT_EQ(c0, 0u);
	EXPECT_EQ(r0, 0u);
	EXPECT_EQ(c1, 15u);
	EXPECT_EQ(r1, 7u);
}
