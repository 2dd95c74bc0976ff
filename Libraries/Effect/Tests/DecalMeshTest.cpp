// The decal mesh as the device receives it: counts, positions, indices, lift over ground and
// water, the colour rules, the decal's own texture coordinates over randomised windows, angles,
// map edges, visible-window cuts and bands, and the cloud generator and callback.
#include "DecalDrawSupport.h"
#include "L_MaterialManager.h"
#include "L_Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace
{
constexpr float Pi = 3.1415927f;

// Writes the decal's coordinates, then records what landed in the vertex for (column, row).
struct Recorded
{
	std::map<std::pair<int, int>, std::vector<std::pair<float, float>>> uv;
};

void RecordingGenerator(L_Decal* decal, float column, float row, uint32_t stage, const L_VertexFormat& format, void* vertex, uintptr_t user)
{
	DecalTexCoordGenerator(decal, column, row, stage, format, vertex, 0);
	const MeshVertex* written = static_cast<const MeshVertex*>(vertex);
	reinterpret_cast<Recorded*>(user)->uv[{int(column), int(row)}].push_back({written->u0, written->v0});
}

L_Color g_callbackColor = L_Color(10, 20, 30, 40);
L_Color ColorCallback(L_Decal*, uint32_t, uint32_t, uintptr_t)
{
	return g_callbackColor;
}

// A box of ground seen from far above: the terrain's visible cells are the tiles under it.
L_Frustum Box(float x0, float y0, float x1, float y1)
{
	L_Frustum box;
	L_Plane::FromNormalPoint(L_Vector(-1, 0, 0, 0), L_Vector(x0, 0, 0, 1), box.planes[L_Frustum::Left]);
	L_Plane::FromNormalPoint(L_Vector(1, 0, 0, 0), L_Vector(x1, 0, 0, 1), box.planes[L_Frustum::Right]);
	L_Plane::FromNormalPoint(L_Vector(0, -1, 0, 0), L_Vector(0, y0, 0, 1), box.planes[L_Frustum::Bottom]);
	L_Plane::FromNormalPoint(L_Vector(0, 1, 0, 0), L_Vector(0, y1, 0, 1), box.planes[L_Frustum::Top]);
	L_Plane::FromNormalPoint(L_Vector(0, 0, 1, 0), L_Vector(0, 0, 1000, 1), box.planes[L_Frustum::Near]);
	L_Plane::FromNormalPoint(L_Vector(0, 0, -1, 0), L_Vector(0, 0, -1000, 1), box.planes[L_Frustum::Far]);
	return box;
}
}

TEST_F(DecalDrawTest, ADecalTwoCellsWideCentredOnAVertexMakesNineVerticesWithTheCentreAtTheImageCentre)
{
	Ground(8, 8, 1.0f, true);
	MakeBatch();
	L_Decal decal;
	Lay(decal, 4.0f, 4.0f, 2.0f, 2.0f, 0.0f);
	decal.SetTexCoordGenerator(DecalTexCoordGenerator, 0, 0);
	Log().Clear();
	decal.Draw(*m_batch);
	m_batch->Flush();

	const std::vector<std::string> draws = {"DrawIndexedPrimitive(4, 0, 0, 10000, 0, 8)"};
	EXPECT_EQ(Log().CallsStartingWith("DrawIndexedPrimitive"), draws);
	const std::vector<MeshVertex> v = Vertices(9);
	// Column-major: vertex i x 3 + j is terrain vertex (3 + i, 3 + j), 0.01 above the slope.
	for (uint32_t n = 0; n < 9; ++n)
	{
		EXPECT_FLOAT_EQ(v[n].x, float(3 + n / 3));
		EXPECT_FLOAT_EQ(v[n].y, float(3 + n % 3));
		EXPECT_NEAR(v[n].z, float(3 + n / 3) + 0.01f, 1e-4f);
	}
	EXPECT_NEAR(v[4].u0, 0.5f, 1e-6f);
	EXPECT_NEAR(v[4].v0, 0.5f, 1e-6f);
	// One image over the two cells: u grows with x, v falls as y grows.
	EXPECT_NEAR(v[0].u0, 0.0f, 1e-6f);
	EXPECT_NEAR(v[0].v0, 1.0f, 1e-6f);
	EXPECT_NEAR(v[8].u0, 1.0f, 1e-6f);
	EXPECT_NEAR(v[8].v0, 0.0f, 1e-6f);
	const std::vector<uint16_t> expected = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5, 3, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 8};
	EXPECT_EQ(Indices(24), expected);
}

TEST_F(DecalDrawTest, NothingIsAddedForAnInvisibleDecalOrOneOutsideTheVisibleCells)
{
	Ground(16, 16, 1.0f, false);
	MakeBatch();
	L_Decal hidden, outside, inside;
	Lay(hidden, 4.0f, 4.0f, 2.0f, 2.0f, 0.0f);
	hidden.visible = 0;
	Lay(outside, 12.0f, 12.0f, 2.0f, 2.0f, 0.0f);
	Lay(inside, 3.0f, 3.0f, 2.0f, 2.0f, 0.0f);
	Terrain().ResetDrawLists(Box(0.5f, 0.5f, 6.5f, 6.5f));
	Log().Clear();
	hidden.Draw(*m_batch);
	outside.Draw(*m_batch);
	EXPECT_EQ(outside.drawnColumnCount, 0);
	m_batch->Flush();
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 0u);
	inside.Draw(*m_batch);
	m_batch->Flush();
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 1u);
}

// Over random positions, sizes, angles, map edges, visible windows and batch sizes, every
// terrain vertex of the drawn window gets exactly the image coordinates of its point seen from
// the decal: the centre at (0.5, 0.5), one repeat per width and height, turned by the angle.
TEST_F(DecalDrawTest, EveryVertexGetsTheSameImageCoordinatesHoweverTheWindowIsCutOrBanded)
{
	Ground(32, 32, 2.0f, false);
	L_Random random;
	random.Seed(43);
	for (int trial = 0; trial < 300; ++trial)
	{
		const bool banded = trial % 3 == 0;
		MakeBatch(banded ? 60 : 10000);
		const float x = random.RangeFloat(-10.0f, 74.0f), y = random.RangeFloat(-10.0f, 74.0f);
		const float w = random.RangeFloat(1.0f, 30.0f), h = random.RangeFloat(1.0f, 30.0f);
		const float angle = trial % 4 == 1 ? 0.0f : random.RangeFloat(0.0f, 2.0f * Pi);
		const bool cut = trial % 2 == 0;
		if (cut)
		{
			const float x0 = random.RangeFloat(0.0f, 60.0f), y0 = random.RangeFloat(0.0f, 60.0f);
			Terrain().ResetDrawLists(Box(x0, y0, x0 + random.RangeFloat(1.0f, 30.0f), y0 + random.RangeFloat(1.0f, 30.0f)));
		}
		else
			Terrain().ResetDrawLists(Box(-1.0f, -1.0f, 65.0f, 65.0f));
		SCOPED_TRACE(::testing::Message() << "trial " << trial << " at (" << x << ", " << y << ") size " << w << " x " << h
										  << " angle " << angle << (banded ? " banded" : "") << (cut ? " cut" : ""));
		L_Decal decal;
		Recorded recorded;
		Lay(decal, x, y, w, h, angle);
		decal.SetTexCoordGenerator(RecordingGenerator, 0, reinterpret_cast<uintptr_t>(&recorded));
		decal.Draw(*m_batch);
		m_batch->Flush();

		// The vertices expected: the window inside the map and the visible cells.
		uint32_t lc = 0, lr = 0, hc = 0, hr = 0;
		const bool any = Terrain().GetVisibleCellWindow(lc, lr, hc, hr);
		const int c0 = std::max(decal.firstColumn, int(lc)), r0 = std::max(decal.firstRow, int(lr));
		const int c1 = std::min({decal.firstColumn + decal.columnCount, int(hc) + 1, 32});
		const int r1 = std::min({decal.firstRow + decal.rowCount, int(hr) + 1, 32});
		const size_t expectedCount = any && c0 < c1 && r0 < r1 ? size_t(c1 - c0 + 1) * size_t(r1 - r0 + 1) : 0;
		ASSERT_EQ(recorded.uv.size(), expectedCount);
		const double c = std::cos(double(angle)), s = std::sin(double(angle));
		for (const auto& [vertex, values] : recorded.uv)
		{
			ASSERT_TRUE(vertex.first >= c0 && vertex.first <= c1 && vertex.second >= r0 && vertex.second <= r1);
			const double dx = vertex.first * 2.0 - x, dy = vertex.second * 2.0 - y;
			const double u = (dx * c - dy * s) / w + 0.5;
			const double v = 0.5 - (dx * s + dy * c) / h;
			for (const auto& [gotU, gotV] : values)
			{
				ASSERT_NEAR(gotU, u, 2e-4 * (1.0 + std::fabs(u))) << "vertex " << vertex.first << ", " << vertex.second;
				ASSERT_NEAR(gotV, v, 2e-4 * (1.0 + std::fabs(v))) << "vertex " << vertex.first << ", " << vertex.second;
			}
		}
	}
}

TEST_F(DecalDrawTest, ADecalOnTheWaterSurfaceSitsTheDepthAndTwoLiftsAboveTheBed)
{
	Ground(8, 8, 1.0f, true, true);
	MakeBatch();
	for (const uint8_t onSurface : {0, 1})
	{
		L_Decal decal;
		decal.canBeOnWater = 1;
		decal.drawnOnWaterSurface = onSurface;
		Lay(decal, 2.0f, 4.0f, 4.0f, 4.0f, 0.0f); // columns 0 to 4, rows 2 to 6
		decal.Draw(*m_batch);
		m_batch->Flush();
		const std::vector<MeshVertex> v = Vertices(25);
		// Vertex columns 0 to 2 stand under the water (heights 0 to 2), 3 and 4 above it.
		for (uint32_t column = 0; column <= 4; ++column)
		{
			const float lift = onSurface != 0 && column <= 2 ? 3.02f : 0.01f;
			EXPECT_NEAR(v[column * 5 + 2].z, float(column) + lift, 1e-4f) << "column " << column << " on surface " << int(onSurface);
		}
	}
}

TEST_F(DecalDrawTest, VertexColoursFollowTheCallbackThenTheTerrainThenTheDecalWithTheCurrentAlpha)
{
	Ground(8, 8, 1.0f, false);
	MakeBatch();
	const L_Color terrainDiffuse(200, 100, 50, 255);
	for (uint32_t n = 0; n < 81; ++n)
		Terrain().SetDiffuseColor(n, terrainDiffuse);
	L_Color terrainSpecular;
	Terrain().GetSpecularColor(4, 4, terrainSpecular);
	const L_Color own(1, 2, 3, 4), ownSpecular(5, 6, 7, 8);
	struct Case
	{
		const char* name;
		bool callbacks;
		uint8_t blends;
		L_Color diffuse, specular;
	};
	const Case cases[] = {{"callbacks", true, 1, g_callbackColor, g_callbackColor}, {"terrain", false, 1, terrainDiffuse, terrainSpecular},
		{"own colours", false, 0, own, ownSpecular}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_Decal decal;
		Lay(decal, 4.0f, 4.0f, 2.0f, 2.0f, 0.0f);
		decal.currentAlpha = 0.25f;
		decal.diffuseColor = own;
		decal.specularColor = ownSpecular;
		decal.blendsTerrainDiffuse = decal.blendsTerrainSpecular = c.blends;
		if (c.callbacks)
			decal.diffuseCallback = decal.specularCallback = ColorCallback;
		decal.Draw(*m_batch);
		m_batch->Flush();
		L_Color diffuse = c.diffuse;
		diffuse.SetAlpha(0.25f);
		for (const MeshVertex& v : Vertices(9))
		{
			EXPECT_EQ(v.diffuse, diffuse.value);
			EXPECT_EQ(v.specular, c.specular.value);
		}
	}
}

TEST_F(DecalDrawTest, CloudCoordinatesAreTheTerrainsSetAndThePanFollowsTheTerrainsMaterial)
{
	Ground(16, 16, 1.0f, false);
	MakeBatch();
	ASSERT_GE(Terrain().GetLayerCount(), 2u);
	ASSERT_GE(Terrain().GetCoordinateSetCount(), 2u);
	L_Decal decal;
	Lay(decal, 10.0f, 6.0f, 6.0f, 6.0f, 0.0f); // columns 7 to 13, rows 3 to 9
	decal.SetTexCoordGenerator(CloudTexCoordGenerator, 1, 0);
	decal.Draw(*m_batch);
	m_batch->Flush();
	const std::vector<MeshVertex> v = Vertices(49);
	const float lw = float(Terrain().GetTextureLayerWidth(1) + 1), lh = float(Terrain().GetTextureLayerHeight(1) + 1);
	for (uint32_t n = 0; n < 49; ++n)
	{
		const uint32_t column = 7 + n / 7, row = 3 + n % 7;
		const uint32_t m = column % uint32_t(lw), k = row % uint32_t(lh);
		EXPECT_FLOAT_EQ(v[n].u1, Terrain().GetGridValueRaw(m, k, 1) + float(column) / lw) << column << ", " << row;
		EXPECT_FLOAT_EQ(v[n].v1, Terrain().GetGridValue(m, k, 1) - float(row) / lh) << column << ", " << row;
	}

	// The pan: stage 1 of the terrain's first material onto the decal's own material.
	L_Material* ground = L_MaterialManager::GetMaterial(Terrain().GetMaterial(0));
	ASSERT_NE(ground, nullptr);
	ground->SetStageTexturePan(1, 0.25f, -0.5f);
	HLMATERIAL own = L_MaterialManager::CreateMaterial();
	decal.SetMaterial(own);
	decal.drawCallback = CloudPanCallback;
	decal.Draw(*m_batch);
	float u = 0.0f, vPan = 0.0f;
	L_MaterialManager::GetMaterial(own)->GetStageTexturePan(1, u, vPan);
	EXPECT_EQ(u, 0.25f);
	EXPECT_EQ(vPan, -0.5f);
	m_batch->Flush();
	decal.SetMaterial(nullptr);
	L_MaterialManager::ReleaseMaterial(own);
}
