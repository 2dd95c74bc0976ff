// What the 3D view draws, read back as pixels on the OpenGL backend (Mesa's llvmpipe): the
// letterbox bars, the passability overlay's cell colours blended over a known ground, the rubber
// band's blend, a camera plane's colours and the boundary margins along the ground. The view
// looks straight down on a flat 16 x 16 terrain: 64 pixels across it, 4 to a unit.
#include "CPassabilityOverlay.h"
#include "CameraItemDrawing.h"
#include "HeadlessGlRasterizer.h"
#include "L_BitArray.h"
#include "L_Matrix.h"
#include "L_Terrain.h"
#include "PixelChannels.h"
#include "TerrainWriters.h"
#include "ViewFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t Frame = 64;
constexpr uint32_t Cells = 16;
constexpr uint32_t Ground = 0xFF404040u;

// Channel by channel within a step of rounding.
bool Near(uint32_t actual, uint32_t expected)
{
	return NearChannels(actual, expected, 2);
}

uint32_t Blend(uint32_t source, float alpha, uint32_t destination)
{
	return BlendChannels(source, alpha, destination);
}

class ViewPixelsGlTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame));
		// The shapes the view draws go through the buffers its engine start makes.
		ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = Cells;
		TerrainWriters::TerrainField field;
		ASSERT_TRUE(TerrainWriters::BuildTerrainField(build, field));
		m_terrain = std::make_unique<L_Terrain>();
		ASSERT_TRUE(TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *m_terrain));

		LookStraightDownOn(float(Cells));
		L_Rasterizer::EnableLighting(false);
		L_Rasterizer::EnableAlphaTest(false);
		L_Rasterizer::SetDefaultMaterial();
	}

	void TearDown() override
	{
		m_overlay.Release();
		m_terrain.reset();
		m_gl.Stop();
	}

	// A frame cleared to the colour, drawn by draw, read back.
	template <typename Draw>
	std::vector<uint32_t> DrawOver(uint32_t clear, Draw draw)
	{
		L_Rasterizer::SetClearColor(L_Color(clear));
		L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
		L_Rasterizer::BeginScene();
		draw();
		L_Rasterizer::EndScene();
		return BackBuffer();
	}

	// The pixel at a world point on the ground, or at a pixel column and row from the top.
	static uint32_t At(const std::vector<uint32_t>& pixels, float x, float y)
	{
		return Pixel(pixels, uint32_t(x * 4.0f), Frame - 1 - uint32_t(y * 4.0f));
	}
	static uint32_t Pixel(const std::vector<uint32_t>& pixels, uint32_t column, uint32_t row)
	{
		return pixels[size_t(row) * Frame + column] | 0xFF000000u;
	}

	HeadlessGlRasterizer m_gl;
	std::unique_ptr<L_Terrain> m_terrain;
	CPassabilityOverlay m_overlay;
};
}

TEST_F(ViewPixelsGlTest, LetterboxBarsAreOneEighthHighAtTheTopAndTheBottom)
{
	const std::vector<uint32_t> pixels = DrawOver(Ground, []
		{ ViewFrame::DrawLetterboxBars(Frame, Frame); });
	for (uint32_t column : {0u, 31u, 63u})
	{
		EXPECT_EQ(Pixel(pixels, column, 0), 0xFF000000u);
		EXPECT_EQ(Pixel(pixels, column, 7), 0xFF000000u);
		EXPECT_EQ(Pixel(pixels, column, 8), Ground);
		EXPECT_EQ(Pixel(pixels, column, 55), Ground);
		EXPECT_EQ(Pixel(pixels, column, 56), 0xFF000000u);
		EXPECT_EQ(Pixel(pixels, column, 63), 0xFF000000u);
	}
}

TEST_F(ViewPixelsGlTest, OverlayCellsTakeTheirColoursAtAlphaPointFourOverTheGround)
{
	// Along row 1: a forced-open cell, a shut cell, a painted-shut cell, an open cell, and a
	// roadblock cell.
	L_BitArray raw, allow, forced, roadblocks;
	for (L_BitArray* bits : {&raw, &allow, &forced, &roadblocks})
	{
		bits->Resize(Cells * Cells);
		bits->SetAll();
	}
	forced.ClearAll();
	const auto cell = [](uint32_t column)
	{ return column + Cells; };
	forced.Set(cell(1));
	raw.Set(cell(3), false);
	allow.Set(cell(5), false);
	roadblocks.Set(cell(9), false);
	m_overlay.Build(*m_terrain, raw, allow, forced, roadblocks);
	ASSERT_TRUE(m_overlay.IsBuilt());
	EXPECT_EQ(m_overlay.GetLayerQuadCount(), 3u);
	EXPECT_EQ(m_overlay.GetRoadblockQuadCount(), 1u);

	const std::vector<uint32_t> pixels = DrawOver(Ground,
		[&]
		{
			L_Rasterizer::EnableAlphaBlend(true);
			L_Rasterizer::EnableZBuffer(false);
			m_overlay.DrawLayer();
			m_overlay.DrawRoadblocks();
		});
	const float alpha = 102.0f / 255.0f;
	struct CellCase
	{
		float x;
		uint32_t color;
	};
	for (const CellCase& c : {CellCase{1.5f, Blend(0xFF0000FFu, alpha, Ground)}, CellCase{3.5f, Blend(0xFFFF0000u, alpha, Ground)},
			 CellCase{5.5f, Blend(0xFFFF7F00u, alpha, Ground)}, CellCase{7.5f, Ground}, CellCase{9.5f, Blend(0xFFFFFFFFu, alpha, Ground)}})
		EXPECT_TRUE(Near(At(pixels, c.x, 1.5f), c.color)) << c.x << ": " << std::hex << At(pixels, c.x, 1.5f) << " for " << c.color;
	// Nothing beside the row.
	EXPECT_EQ(At(pixels, 1.5f, 3.5f), Ground);
}

TEST_F(ViewPixelsGlTest, TheRubberBandBlendsAQuarterWhiteOverTheFrame)
{
	const std::vector<uint32_t> pixels = DrawOver(Ground,
		[]
		{
			L_Rasterizer::EnableAlphaBlend(true);
			ViewFrame::DrawRubberBandRectangle(L_ScreenRect{40, 30, 20, 10}); // dragged up and to the left
		});
	EXPECT_TRUE(Near(Pixel(pixels, 30, 20), Blend(0xFFFFFFFFu, 64.0f / 255.0f, Ground))) << std::hex << Pixel(pixels, 30, 20);
	EXPECT_EQ(Pixel(pixels, 10, 20), Ground);
	EXPECT_EQ(Pixel(pixels, 30, 35), Ground);
}

TEST_F(ViewPixelsGlTest, ASelectedPlaneIsRedAndTheOthersBlue)
{
	// Seen from above with the frame's culling, the corners in the order Open builds them.
	const L_Vector corners[4] = {L_Vector(2.0f, 6.0f, 1.0f), L_Vector(6.0f, 6.0f, 1.0f), L_Vector(6.0f, 2.0f, 1.0f), L_Vector(2.0f, 2.0f, 1.0f)};
	for (const bool selected : {true, false})
	{
		const std::vector<uint32_t> pixels = DrawOver(0xFF000000u,
			[&]
			{
				L_Rasterizer::EnableAlphaBlend(true);
				L_Rasterizer::SetCullMode(D3DCULL_CW);
				DrawCameraPlaneQuad(corners, CameraPlaneColor(selected));
			});
		const uint32_t expected = selected ? Blend(0xFFFF0000u, 0.5f, 0xFF000000u) : Blend(0xFF0080BFu, 0.5f, 0xFF000000u);
		for (const float at : {3.0f, 4.0f, 5.0f})
			EXPECT_TRUE(Near(At(pixels, at, at), expected)) << selected << " " << std::hex << At(pixels, at, at);
		EXPECT_EQ(At(pixels, 8.0f, 4.0f), 0xFF000000u);
	}
}

TEST_F(ViewPixelsGlTest, MarginsAreDrawnAtWholeCellsAndZeroMarginsNotAtAll)
{
	const auto yellowColumns = [](const std::vector<uint32_t>& pixels, uint32_t row)
	{
		std::vector<uint32_t> columns;
		for (uint32_t column = 0; column < Frame; ++column)
			if (Pixel(pixels, column, row) == 0xFFFFFF00u)
				columns.push_back(column);
		return columns;
	};
	// A left margin of 10.7 units draws its line along column 10 (pixel 40, or its neighbour
	// as the line falls on the pixels' edge).
	const float left[4] = {10.7f, 0.0f, 0.0f, 0.0f};
	std::vector<uint32_t> pixels = DrawOver(0xFF000000u, [&]
		{ DrawBoundaryMargins(*m_terrain, left); });
	const std::vector<uint32_t> columns = yellowColumns(pixels, Frame / 2);
	ASSERT_EQ(columns.size(), 1u);
	EXPECT_GE(columns[0], 39u);
	EXPECT_LE(columns[0], 40u);

	const float none[4] = {};
	pixels = DrawOver(0xFF000000u, [&]
		{ DrawBoundaryMargins(*m_terrain, none); });
	for (uint32_t pixel : pixels)
		ASSERT_EQ(pixel | 0xFF000000u, 0xFF000000u);
}
