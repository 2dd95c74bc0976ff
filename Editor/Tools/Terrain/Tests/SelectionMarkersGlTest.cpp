// The selected vertices' markers as the view draws them, read back on the OpenGL backend (Mesa's
// llvmpipe): every vertex of a 24 x 24 terrain of seeded hills selected, seen in perspective
// from close by (the nearest markers large, many beyond the frame's edges and some cut by them)
// and from farther (all 625 in sight, more than one fill of the batch). The markers written
// together, only those the view reaches, give the picture of every marker drawn on its own,
// its sphere placed by the world matrix: the same pixels but where a line's end, placed by other
// arithmetic, falls on the other side of a pixel's edge.
#include "CTerrainTool.h"
#include "HeadlessGlRasterizer.h"
#include "L_Matrix.h"
#include "L_Terrain.h"
#include "TerrainWriters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t Frame = 256;
constexpr uint32_t Cells = 24;
constexpr uint32_t Background = 0xFF000000u;

class SelectionMarkersGlTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame));
		ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = Cells;
		build.shape = TerrainWriters::TerrainShape::Noise;
		build.amplitude = 3.0f;
		TerrainWriters::TerrainField field;
		ASSERT_TRUE(TerrainWriters::BuildTerrainField(build, field));
		m_terrain = std::make_unique<L_Terrain>();
		ASSERT_TRUE(TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *m_terrain));
		for (uint32_t row = 0; row <= Cells; ++row)
			for (uint32_t column = 0; column <= Cells; ++column)
				m_selected.push_back({1.0f, int32_t(column + row * (Cells + 1)), int32_t(column), int32_t(row), 0});
		L_Rasterizer::EnableLighting(false);
		L_Rasterizer::SetDefaultMaterial();
	}

	void TearDown() override
	{
		m_terrain.reset();
		m_gl.Stop();
	}

	// A frame cleared to the background, drawn by draw, read back.
	template <typename Draw>
	static std::vector<uint32_t> DrawOver(Draw draw)
	{
		L_Rasterizer::SetClearColor(L_Color(Background));
		L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
		L_Rasterizer::BeginScene();
		draw();
		L_Rasterizer::EndScene();
		return BackBuffer();
	}

	// Each selected vertex's marker drawn on its own: the sphere of radius 1 (6 latitude steps,
	// 10 segments) scaled by 0.3 at the vertex by the world matrix, in the selection's red.
	void DrawOneByOne() const
	{
		for (const FootprintVertex& vertex : m_selected)
		{
			L_Matrix world;
			world.ScaleBy(0.3f, 0.3f, 0.3f);
			world.SetTranslation(L_Vector(float(vertex.column), float(vertex.row), m_terrain->GetVertexHeightXY(uint32_t(vertex.column), uint32_t(vertex.row))));
			L_Rasterizer::SetWorldMatrix(world);
			L_Rasterizer::DrawWireSphere(6, 1.0f, L_Color(0xFFFF0000u), 10, 10);
		}
		L_Rasterizer::SetWorldMatrix(L_Matrix());
	}

	HeadlessGlRasterizer m_gl;
	std::unique_ptr<L_Terrain> m_terrain;
	std::vector<FootprintVertex> m_selected;
};
} // namespace

TEST_F(SelectionMarkersGlTest, TheMarkersTheViewReachesDrawnTogetherGiveThePictureOfEachDrawnAlone)
{
	const struct
	{
		const char* name;
		L_Vector eye, target;
	} cameras[] = {
		{"low among the markers", L_Vector(3.0f, 2.0f, 4.0f), L_Vector(7.0f, 8.0f, 0.0f)},
		{"above a corner, every marker in sight", L_Vector(-8.0f, -8.0f, 20.0f), L_Vector(12.0f, 12.0f, 0.0f)},
	};
	for (const auto& camera : cameras)
	{
		SCOPED_TRACE(camera.name);
		L_Projection projection;
		projection.Set(0.7853982f, 1.0f, 1.0f, 200.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		L_Rasterizer::SetViewMatrix(camera.eye, camera.target, L_Vector(0.0f, 0.0f, 1.0f));
		const std::vector<uint32_t> alone = DrawOver([&]
			{ DrawOneByOne(); });
		const std::vector<uint32_t> together = DrawOver([&]
			{ DrawSelectionMarkers(*m_terrain, m_selected); });
		// A pixel that differs must lie beside a marker's pixel in both pictures: a line's edge,
		// not a sphere missing or added. Such pixels are rare.
		const auto besideRed = [](const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y)
		{
			for (uint32_t row = y > 0 ? y - 1 : 0; row <= y + 1 && row < Frame; ++row)
				for (uint32_t column = x > 0 ? x - 1 : 0; column <= x + 1 && column < Frame; ++column)
					if ((pixels[size_t(row) * Frame + column] | 0xFF000000u) == 0xFFFF0000u)
						return true;
			return false;
		};
		uint32_t red = 0, differing = 0, apart = 0;
		for (uint32_t y = 0; y < Frame; ++y)
			for (uint32_t x = 0; x < Frame; ++x)
			{
				const size_t n = size_t(y) * Frame + x;
				red += (alone[n] | 0xFF000000u) == 0xFFFF0000u;
				if ((alone[n] | 0xFF000000u) == (together[n] | 0xFF000000u))
					continue;
				++differing;
				apart += !besideRed(alone, x, y) || !besideRed(together, x, y);
			}
		// Enough of the frame is marker to show a dropped or misplaced sphere.
		EXPECT_GT(red, Frame * Frame / 20);
		EXPECT_EQ(apart, 0u);
		EXPECT_LE(differing, red / 1000);
	}
}
