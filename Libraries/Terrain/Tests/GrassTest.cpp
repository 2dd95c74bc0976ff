// The grass field on the recording device over a flat 32 x 32 terrain: derived sizes, the
// density table, the blade step, fades, which tiles grow blades, the cells' life and the UV
// animation it takes.
#include "../../Render/Tests/MemoryArchive.h"
#include "EffectCaches.h"
#include "Environment.h"
#include "FxGen.h"
#include "GrassBlade.h"
#include "L_IndexBuffer.h"
#include "L_SineTable.h"
#include "L_TerrainTile.h"
#include "L_VertexBuffer.h"
#include "TerrainTestSupport.h"

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <string>

namespace
{
constexpr uint32_t UVAnimationEntries = 890; // 119 the default, 889 a new world's

std::vector<uint8_t> UVAnimationFile(uint32_t frames)
{
	std::vector<uint8_t> bytes;
	std::string error;
	const std::string description = R"({ "format": "UVAD", "frameCount": )" + std::to_string(frames) + R"(, "columns": )" +
		std::to_string(frames) + R"(, "frameWidth": )" + std::to_string(1.0 / frames) + " }";
	EXPECT_TRUE(fxgen::CompileJson(description, bytes, error)) << error;
	return bytes;
}

struct BladeRead
{
	float x, y, z, nx, ny, nz;
	uint32_t diffuse, specular;
	float u0, v0, u1, v1;
};

// The left-base vertices of the blades last drawn.
std::vector<BladeRead> DrawnBladeBases(uint32_t blades)
{
	const std::vector<uint8_t>& bytes = static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(Environment::GetVertexBuffer())->buffer)->Data().Bytes();
	std::vector<BladeRead> bases(blades);
	for (uint32_t n = 0; n < blades; ++n)
		std::memcpy(&bases[n], bytes.data() + size_t(3 * n) * Environment::Stride, sizeof(BladeRead));
	return bases;
}
}

class GrassTest : public TerrainTest
{
protected:
	void SetUp() override
	{
		TerrainTest::SetUp();
		for (uint32_t n = 0; n < UVAnimationEntries; ++n)
			m_uvas.Add("", n == 119 ? UVAnimationFile(4) : (n == 889 ? UVAnimationFile(6) : std::vector<uint8_t>{}));
		InitUVAnimationPool();
		SetUVAnimationTable(UVAnimationEntries, &m_uvas);
		Build(Shape(32, 32, TerrainWriters::TerrainShape::Flat));
		for (uint32_t n = 0; n < Terrain().GetVertexCount(); ++n)
			Terrain().SetDiffuseColor(n, L_Color(0xFF808080));
		LookFrom(L_Vector(16.0f, 16.0f, 30.0f));
	}

	void TearDown() override
	{
		Environment::Kill();
		FreeUVAnimationTable();
		FreeUVAnimationPool();
		TerrainTest::TearDown();
	}

	// The camera straight above a point, looking down; the terrain culled for it.
	void LookFrom(const L_Vector& eye)
	{
		L_Projection projection;
		projection.Set(1.5f, 1.0f, 1.0f, 1000.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		L_Rasterizer::SetViewMatrix(eye, L_Vector(eye.x, eye.y, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
		Terrain().ResetDrawLists();
	}

	// Marks the table corners of the tile whose first vertex is (c, r); bits as in the mask.
	void MarkGrass(uint32_t c, uint32_t r, uint32_t corners)
	{
		const uint32_t at[4][2] = {{c + 4, r}, {c, r}, {c + 4, r + 4}, {c, r + 4}};
		for (uint32_t k = 0; k < 4; ++k)
			Terrain().SetTileType(at[k][0], at[k][1], (corners >> k & 1) != 0 ? 'G' : 'D');
	}

	// The terrain's visible list cut down to the tiles whose first vertices are given, so that
	// neighbours sharing a grass corner stay out of the count.
	void ShowOnly(std::initializer_list<std::pair<uint32_t, uint32_t>> firsts)
	{
		std::vector<L_TerrainTile*> kept;
		L_PointerList& visible = Terrain().GetVisibleTiles();
		for (L_PointerListNode* node = visible.GetHead(); node != nullptr; node = node->next)
		{
			L_TerrainTile* tile = static_cast<L_TerrainTile*>(node->value);
			for (const auto& first : firsts)
				if (tile->GetFirstColumn() == first.first && tile->GetFirstRow() == first.second)
					kept.push_back(tile);
		}
		ASSERT_EQ(kept.size(), firsts.size());
		while (!visible.IsEmpty())
			visible.PopFront();
		for (L_TerrainTile* tile : kept)
			visible.PushBack(tile);
	}

	bool Apply(uint32_t density, int32_t uvAnimation = -1)
	{
		GrassSettings settings;
		settings.density = density;
		settings.uvAnimation = uvAnimation;
		return Environment::ApplyGrassSettings(&Terrain(), settings, 0);
	}

	MemoryArchive m_uvas;
};

TEST_F(GrassTest, DerivedSizesFollowTheDensityHeldToOneToEight)
{
	struct Case
	{
		uint32_t density, applied, side, blades, vertices, tilesPerFill;
	};
	const Case cases[] = {
		{2, 2, 8, 64, 19200, 100}, {8, 8, 32, 1024, 64000, 20}, {4, 4, 16, 256, 64000, 83}, {1, 1, 4, 16, 4800, 100},
		{0, 1, 4, 16, 4800, 100}, // 0 would divide by zero
		{9, 8, 32, 1024, 64000, 20}, // 9 would index past the table
		{0xFFFFFFFF, 8, 32, 1024, 64000, 20}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.density);
		ASSERT_TRUE(Apply(c.density));
		EXPECT_EQ(Environment::GetSettings().density, c.applied);
		EXPECT_EQ(Environment::GetBladesPerTileSide(), c.side);
		EXPECT_EQ(Environment::GetBladesPerTile(), c.blades);
		EXPECT_EQ(Environment::GetVertexCapacity(), c.vertices);
		EXPECT_EQ(Environment::GetTilesPerFill(), c.tilesPerFill);
		EXPECT_EQ(L_VertexBufferManager::GetObject(Environment::GetVertexBuffer())->vertexCount, c.vertices);
		EXPECT_EQ(L_IndexBufferManager::GetObject(Environment::GetIndexBuffer())->indexCount, c.vertices);
		// A fill of T tiles always fits the buffer.
		EXPECT_LE(3 * c.blades * c.tilesPerFill, c.vertices);
	}
}

TEST_F(GrassTest, DensityTableMatchesDirectEvaluation)
{
	struct Case
	{
		uint32_t density, mask, u, v;
	};
	const Case cases[] = {{4, 15, 3, 9}, {4, 1, 15, 0}, {4, 2, 0, 0}, {4, 4, 15, 15}, {4, 8, 0, 15}, {4, 6, 7, 2}, {2, 9, 1, 6}, {8, 5, 31, 0}, {8, 0, 12, 12}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.density << " " << c.mask << " " << c.u << " " << c.v);
		ASSERT_TRUE(Apply(c.density));
		const double m = 2.0 * c.density - 0.5, pi = 3.14159265358979;
		const double r = (c.u / m - 1.0) * pi / 2.0, s = (c.v / m - 1.0) * pi / 2.0;
		const double terms[4] = {(1.0 - std::sin(s)) * (1.0 + std::sin(r)), (1.0 - std::sin(s)) * (1.0 - std::sin(r)),
			(1.0 + std::sin(s)) * (1.0 + std::sin(r)), (1.0 + std::sin(s)) * (1.0 - std::sin(r))};
		double sum = 0.0;
		for (uint32_t k = 0; k < 4; ++k)
			sum += (c.mask >> k & 1) != 0 ? terms[k] : 0.0;
		EXPECT_NEAR(Environment::GetDensity(c.mask, c.u, c.v), std::min(1.0, sum * 0.25), 1e-6);
	}
	// Every corner together covers the tile evenly.
	EXPECT_FLOAT_EQ(Environment::GetDensity(15, 5, 3), 1.0f);
}

TEST_F(GrassTest, BladeStepHoldsTimeAndReach)
{
	GrassBladeForces forces;
	forces.wind = L_Vector(3.0f, -2.0f, 0.0f);
	forces.maxHeight = 1.5f;
	auto step = [&](int32_t dt, L_Vector offset, float height)
	{
		L_Vector velocity(0.01f, 0.0f, 0.0f);
		GrassBladeStep(forces, 2.5f, 7.25f, 1.0f, offset, velocity, height, dt);
		return std::make_tuple(offset, velocity, height);
	};
	// dt 0 and below count as 1 ms; above 1000 as 1000.
	EXPECT_EQ(step(0, L_Vector(0.1f, 0.0f, 0.0f), 1.0f), step(1, L_Vector(0.1f, 0.0f, 0.0f), 1.0f));
	EXPECT_EQ(step(-40, L_Vector(0.1f, 0.0f, 0.0f), 1.0f), step(1, L_Vector(0.1f, 0.0f, 0.0f), 1.0f));
	EXPECT_EQ(step(2000, L_Vector(0.1f, 0.0f, 0.0f), 1.0f), step(1000, L_Vector(0.1f, 0.0f, 0.0f), 1.0f));
	EXPECT_NE(step(20, L_Vector(0.1f, 0.0f, 0.0f), 1.0f), step(10, L_Vector(0.1f, 0.0f, 0.0f), 1.0f));
	// The reach: an offset beyond 1.2 h - 0.0002 is cut to it, along its direction.
	const auto [offset, velocity, height] = step(1000, L_Vector(5.0f, 0.0f, 0.0f), 1.0f);
	EXPECT_NEAR(offset.Length(), 1.2f - 0.0002f, 1e-5f);
	EXPECT_EQ(height, 1.0f);
	// The height is held to 0 .. the settings' height.
	EXPECT_EQ(std::get<2>(step(10, L_Vector(0.0f, 0.0f, 0.0f), 4.0f)), 1.5f);
	EXPECT_EQ(std::get<2>(step(10, L_Vector(0.0f, 0.0f, 0.0f), -1.0f)), 0.0f);
	// One step by hand: k = dt 0.02 h; the wind's sine from (x^2 y + ground) x 100.
	L_Vector o(0.1f, 0.2f, 0.0f), q(0.0f, 0.0f, 0.0f);
	float h = 1.0f;
	GrassBladeStep(forces, 2.5f, 7.25f, 1.0f, o, q, h, 10);
	const float k = 10 * 0.02f;
	const float s = SinTenths(int(int64_t((2.5f * 2.5f * 7.25f + 1.0f) * 100.0f) % 3600));
	const float push = 0.0001f * ((s * 0.3f + 0.7f) * k * 2.0f);
	EXPECT_NEAR(q.x, 3.0f * push - 0.1f * 0.02f * k, 1e-6f);
	EXPECT_NEAR(o.y, 0.2f + (-2.0f * push - 0.2f * 0.02f * k), 1e-6f);
}

TEST_F(GrassTest, HashesAndFadesAreTableDriven)
{
	// Products of world coordinates pass 2^31; the hash keeps them in 64 bits.
	const float big = (4000.0f * 4000.0f + 4000.0f) * 13.0f * 100.0f;
	EXPECT_EQ(GrassHashSine(big), SinTenths(int(int64_t(big) % 3600)));
	EXPECT_EQ(GrassHashSine(-big), GrassHashSine(big));
	EXPECT_EQ(GrassHashSine(-735.9f), SinTenths(735));
	EXPECT_EQ(GrassHashSine(std::nanf("")), SinTenths(0));
	struct Case
	{
		float distanceSquared, fade;
	};
	const Case cases[] = {{0.0f, 1.0f}, {1499.0f, 1.0f}, {1500.0f, 1.0f}, {1600.0f, 0.9f}, {2500.0f, 0.0f}, {2600.0f, 0.0f}};
	for (const Case& c : cases)
		EXPECT_NEAR(GrassCornerFade(c.distanceSquared), c.fade, 1e-6f) << c.distanceSquared;
}

TEST_F(GrassTest, OnlyGrassCornersGrowBlades)
{
	struct Case
	{
		const char* name;
		uint32_t density, corners, blades;
	};
	const Case cases[] = {
		{"density 2, all four corners", 2, 15, 64}, {"density 8, all four corners", 8, 15, 1024}, {"no grass corner", 4, 0, 0}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		MarkGrass(8, 8, c.corners);
		ShowOnly({{8, 8}});
		ASSERT_TRUE(Apply(c.density));
		Environment::Update(1000);
		Log().Clear();
		Environment::RenderGrass(1040);
		if (c.blades == 0)
		{
			EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive("), 0u);
			EXPECT_EQ(Environment::GetCurrentCellCount(), 0u);
			continue;
		}
		const auto draws = Log().CallsStartingWith("DrawIndexedPrimitive(");
		ASSERT_EQ(draws.size(), 1u);
		EXPECT_NE(draws[0].find(", 0, " + std::to_string(c.blades) + ")"), std::string::npos) << draws[0];
		EXPECT_EQ(Environment::GetCurrentCellCount(), 1u);
		// Every blade stands on its tile: the jitter moves it at most 0.6 each way and its left
		// base lies at most 2.5 / density further along the view's right (+x here).
		for (const BladeRead& base : DrawnBladeBases(c.blades))
		{
			EXPECT_GT(base.x, 8.0f - 2.0f);
			EXPECT_LT(base.x, 12.0f + 0.6f);
			EXPECT_GT(base.y, 8.0f - 0.6f);
			EXPECT_LT(base.y, 12.0f + 0.6f);
			EXPECT_EQ(base.specular, 0xFF000000u);
		}
	}
}

TEST_F(GrassTest, OneGrassCornerThinsOutAwayFromIt)
{
	// Bit 1 is the tile's corner at its first vertex: low x, low y.
	MarkGrass(8, 8, 2);
	ShowOnly({{8, 8}});
	ASSERT_TRUE(Apply(4));
	Environment::Update(0);
	Log().Clear();
	Environment::RenderGrass(10);
	const auto draws = Log().CallsStartingWith("DrawIndexedPrimitive(");
	ASSERT_EQ(draws.size(), 1u);
	unsigned type, minIndex, vertices, start, count;
	int base;
	ASSERT_EQ(std::sscanf(draws[0].c_str(), "DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", &type, &base, &minIndex, &vertices, &start, &count), 6);
	EXPECT_GT(count, 0u);
	EXPECT_LT(count, 256u);
	double nearX = 0.0, nearY = 0.0;
	for (const BladeRead& blade : DrawnBladeBases(count))
	{
		nearX += blade.x;
		nearY += blade.y;
	}
	EXPECT_LT(nearX / count, 10.0);
	EXPECT_LT(nearY / count, 10.0);
}

TEST_F(GrassTest, CellsFollowTheTilesDrawn)
{
	MarkGrass(8, 8, 15);
	MarkGrass(16, 16, 15);
	ShowOnly({{8, 8}, {16, 16}});
	ASSERT_TRUE(Apply(2));
	Environment::Update(0);
	EXPECT_EQ(Environment::GetFreeCellCount(), 100u);
	Environment::RenderGrass(20);
	EXPECT_EQ(Environment::GetCurrentCellCount(), 2u);
	EXPECT_EQ(Environment::GetFreeCellCount(), 98u);
	// Drawn again: the same cells, blades carried on rather than seeded anew.
	Environment::RenderGrass(40);
	EXPECT_EQ(Environment::GetCurrentCellCount(), 2u);
	EXPECT_EQ(Environment::GetFreeCellCount(), 98u);
	// Far away, no tile is drawn: after one such frame the cells are free again.
	LookFrom(L_Vector(16.0f, 16.0f, 200.0f));
	Environment::RenderGrass(60);
	EXPECT_EQ(Environment::GetCurrentCellCount(), 0u);
	EXPECT_EQ(Environment::GetFreeCellCount(), 100u);
	// A new or opened world frees every cell at once.
	LookFrom(L_Vector(16.0f, 16.0f, 30.0f));
	ShowOnly({{8, 8}, {16, 16}});
	Environment::RenderGrass(80);
	EXPECT_EQ(Environment::GetFreeCellCount(), 98u);
	Environment::Update(100);
	EXPECT_EQ(Environment::GetFreeCellCount(), 100u);
	// Switched off, nothing is drawn.
	GrassSettings off;
	off.useGrass = 0;
	ASSERT_TRUE(Environment::ApplyGrassSettings(&Terrain(), off, 0));
	Log().Clear();
	Environment::RenderGrass(120);
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive("), 0u);
}

// A cell keeps what its blades read from the ground between frames; any change to that ground,
// by a setter or written in place, must reach the next frame as if the cell were new. The
// left base of a blade depends on the ground, its colour and its place, not on its motion.
TEST_F(GrassTest, GroundEditsReachBladesOfALivingCell)
{
	auto bases = [this](uint32_t now)
	{
		Log().Clear();
		Environment::RenderGrass(now);
		unsigned type, minIndex, vertices, start, count = 0;
		int base;
		const auto draws = Log().CallsStartingWith("DrawIndexedPrimitive(");
		if (draws.size() != 1 ||
			std::sscanf(draws[0].c_str(), "DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", &type, &base, &minIndex, &vertices, &start, &count) != 6)
			count = 0;
		std::vector<std::array<uint32_t, 6>> words;
		for (const BladeRead& blade : DrawnBladeBases(count))
			words.push_back({std::bit_cast<uint32_t>(blade.x), std::bit_cast<uint32_t>(blade.y), std::bit_cast<uint32_t>(blade.z), blade.diffuse,
				std::bit_cast<uint32_t>(blade.u1), std::bit_cast<uint32_t>(blade.v1)});
		return words;
	};
	struct Case
	{
		const char* name;
		std::function<void(L_Terrain&)> edit;
	};
	const Case cases[] = {
		{"heights and planes",
			[](L_Terrain& terrain)
			{
				for (uint32_t r = 9; r <= 11; ++r)
					for (uint32_t c = 8; c <= 10; ++c)
						terrain.SetHeight(c, r, 0.75f);
				terrain.BuildCellPlanes();
			}},
		{"a colour", [](L_Terrain& terrain)
			{ terrain.SetDiffuseColor(10 + 10 * terrain.GetWidth(), L_Color(0xFF20C040)); }},
		{"an alpha written in place", [](L_Terrain& terrain)
			{ terrain.GetVertex(9 + 11 * terrain.GetWidth())->diffuse = L_Color(0x20808080); }},
		{"detail coordinates",
			[](L_Terrain& terrain)
			{
				L_TerrainTextureCoordinateSet& set = terrain.GetCoordinateSet(terrain.GetCoordinateSetCount() > 1 ? 1 : 0);
				for (uint32_t n = 0; n < set.GetEntryCount(); ++n)
					set.SetCoordinate(n, 0, 0.125f * float(n % 7));
			}},
	};
	MarkGrass(8, 8, 15);
	ShowOnly({{8, 8}});
	ASSERT_TRUE(Apply(4));
	Environment::Update(0);
	uint32_t now = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const auto before = bases(now += 20);
		c.edit(Terrain());
		const auto carried = bases(now += 20);
		EXPECT_FALSE(carried == before);
		Environment::Update(now); // every cell free: the next frame seeds a new one
		const auto fresh = bases(now += 20);
		EXPECT_EQ(fresh.size(), carried.size());
		EXPECT_TRUE(fresh == carried);
	}
}

TEST_F(GrassTest, UVAnimationIsTheSettingOr119)
{
	struct Case
	{
		int32_t setting;
		uint32_t taken;
		uint32_t frames;
	};
	const Case cases[] = {{-1, 119, 4}, {889, 889, 6}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.setting);
		ASSERT_TRUE(Apply(4, c.setting));
		EXPECT_EQ(GetUVAnimationCounts(c.taken).references, 1u);
	}
	// Each apply gives the last one back.
	EXPECT_EQ(GetUVAnimationCounts(119).references, 0u);
	Environment::Kill();
	EXPECT_EQ(GetUVAnimationCounts(889).references, 0u);
	// A setting with no animation behind it draws blades without frames.
	MarkGrass(8, 8, 15);
	ShowOnly({{8, 8}});
	ASSERT_TRUE(Apply(2, 5));
	Environment::Update(0);
	Log().Clear();
	Environment::RenderGrass(10);
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive("), 1u);
}
