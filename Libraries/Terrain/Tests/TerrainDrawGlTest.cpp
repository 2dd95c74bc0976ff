// A terrain drawn through the rasterizer on the OpenGL backend (Mesa's llvmpipe), in both
// modes: each tile shows its layer's texture and a hole shows the clear colour, in square and
// non-square patches; and runs of tiles drawn together give the pixels of a tile a draw.
#include "HeadlessGlRasterizer.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "L_TerrainPatch.h"
#include "L_TerrainTile.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "TerrainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t Frame = 64;
constexpr uint32_t Clear = 0xFF000000;
}

class TerrainDrawGlTest : public testing::TestWithParam<bool>
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame));
		ASSERT_NE(L_Rasterizer::GetCaps().DevCaps2 & D3DDEVCAPS2_STREAMOFFSET, 0u);
		// The batched case draws as a device without stream offsets would.
		if (!GetParam())
			const_cast<D3DCAPS9&>(L_Rasterizer::GetCaps()).DevCaps2 = 0;
	}

	void TearDown() override
	{
		m_gl.Stop();
	}

	// The 8 x 8-cell terrain of the description drawn from (-4, -4), seen from above through an
	// 8-unit orthographic view (eight pixels a cell, y up the screen): its tiles in a red and
	// blue checker, cell (1, 1) a hole that shows the clear colour.
	void DrawCheckerAndCheck(L_TerrainDesc desc)
	{
		constexpr uint32_t Red = 0xFFFF0000, Blue = 0xFF0000FF;
		HLTEXTURE red = SolidTexture(Red), blue = SolidTexture(Blue);
		{
			desc.origin = L_Vector(-4.0f, -4.0f, 0.0f, 1.0f);
			L_Terrain terrain;
			ASSERT_TRUE(terrain.Create(desc));
			EXPECT_EQ(terrain.IsPatchedMode(), GetParam());
			const uint32_t a = terrain.GetTileSize();
			terrain.SetMaterialStageLayer(0, 0, 0);
			terrain.SetMaterialStageCoordinateSet(0, 0, 0);
			for (uint32_t y = 0; y < 8; y += a)
				for (uint32_t x = 0; x < 8; x += a)
					terrain.SetLayerTextureObject(0, x, y, (x / a + y / a) % 2 == 0 ? red : blue);
			terrain.GetVertex(1 + 1 * 9)->shade = TerrainShadeHole;
			ASSERT_TRUE(terrain.ReleaseRenderData());

			L_Projection projection;
			projection.aspect = 1.0f;
			projection.orthoWidth = projection.orthoHeight = 8.0f;
			projection.zNear = 1.0f;
			projection.zFar = 200.0f;
			L_Rasterizer::SetOrthographicProjectionMatrix(projection);
			L_Rasterizer::EnableLighting(false);
			// Culling works in grid coordinates: cull with the view over the grid's middle, draw
			// with the view over the world origin, where the grid's middle lies.
			L_Rasterizer::SetViewMatrix(L_Vector(4.0f, 4.0f, 100.0f), L_Vector(4.0f, 4.0f, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
			terrain.ResetDrawLists();
			L_Rasterizer::SetViewMatrix(L_Vector(0.0f, 0.0f, 100.0f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
			ASSERT_EQ(terrain.GetVisibleTiles().GetCount(), 64u / (a * a));

			L_Rasterizer::SetClearColor(L_Color(Clear));
			L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
			L_Rasterizer::BeginScene();
			terrain.Render();
			L_Rasterizer::EndScene();

			const std::vector<uint32_t> pixels = BackBuffer();
			ASSERT_EQ(pixels.size(), size_t(Frame) * Frame);
			auto at = [&](uint32_t column, uint32_t row) // a cell's centre
			{ return pixels[size_t(Frame - 1 - (row * 8 + 4)) * Frame + column * 8 + 4] | 0xFF000000; };
			for (uint32_t row = 0; row < 8; ++row)
				for (uint32_t column = 0; column < 8; ++column)
				{
					const uint32_t expected = column == 1 && row == 1 ? Clear : (column / a + row / a) % 2 == 0 ? Red
																												: Blue;
					EXPECT_EQ(at(column, row), expected) << column << "," << row;
				}
		}
		L_TextureManager::ReleaseTexture(red);
		L_TextureManager::ReleaseTexture(blue);
	}

	HeadlessGlRasterizer m_gl;
};

INSTANTIATE_TEST_SUITE_P(Modes, TerrainDrawGlTest, testing::Values(false, true), [](const testing::TestParamInfo<bool>& info)
	{ return info.param ? "Patched" : "Batched"; });

TEST_P(TerrainDrawGlTest, TilesShowTheirTexturesAndAHoleShowsTheClearColour)
{
	// 2 x 2 tiles of 4 cells in one square patch.
	DrawCheckerAndCheck(FlatDesc(8.0f, 8.0f, 1.0f, 4, 8));
}

TEST_P(TerrainDrawGlTest, ANonSquarePatchShowsEveryTile)
{
	// Two patches of 8 x 4 cells, each 4 x 2 tiles of 2 cells.
	L_TerrainDesc desc = FlatDesc(8.0f, 8.0f, 1.0f, 2, 8);
	desc.patchHeight = 4;
	DrawCheckerAndCheck(desc);
}

TEST(TerrainDrawRunsGlTest, RunsOfTilesDrawTheSamePixelsAsATileADraw)
{
	// Hills of varied colour seen at a slant with blending on, so that a triangle drawn out of
	// place or a vertex shaded otherwise would show; 16-cell patches of 4-cell tiles, the near
	// ones partly out of view, give whole patches as runs and runs broken where a tile is culled.
	HeadlessGlRasterizer gl;
	ASSERT_NO_FATAL_FAILURE(gl.Start(Frame));
	HLTEXTURE texture = SolidTexture(0xFFC0A060);
	{
		L_Terrain terrain;
		ASSERT_TRUE(terrain.Create(FlatDesc(32.0f, 32.0f, 1.0f, 4, 16)));
		ASSERT_TRUE(terrain.IsPatchedMode());
		terrain.SetMaterialStageLayer(0, 0, 0);
		terrain.SetMaterialStageCoordinateSet(0, 0, 0);
		for (uint32_t y = 0; y < 32; y += 4)
			for (uint32_t x = 0; x < 32; x += 4)
				terrain.SetLayerTextureObject(0, x, y, texture);
		for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		{
			L_TerrainVertex& vertex = *terrain.GetVertex(n);
			vertex.height = 3.0f * std::sin(float(n % 33) * 0.4f) * std::cos(float(n / 33) * 0.3f);
			vertex.diffuse = L_Color(0x80000000u | (n * 2654435761u & 0xFFFFFFu));
		}
		terrain.GetVertex(5 + 6 * 33)->shade = TerrainShadeHole;
		ASSERT_TRUE(terrain.ReleaseRenderData());
		L_Projection projection;
		projection.Set(0.9f, 1.0f, 1.0f, 200.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		L_Rasterizer::SetViewMatrix(L_Vector(16.0f, 2.0f, 12.0f), L_Vector(16.0f, 20.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
		terrain.ResetDrawListsAndBounds();
		const uint32_t visible = terrain.GetVisibleTiles().GetCount();
		EXPECT_TRUE(visible > 40 && visible < 64) << visible;
		L_Rasterizer::EnableLighting(false);
		L_Rasterizer::EnableAlphaBlend(true);
		L_Rasterizer::SetClearColor(L_Color(Clear));

		L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
		L_Rasterizer::BeginScene();
		terrain.Render();
		L_Rasterizer::EndScene();
		const std::vector<uint32_t> runs = BackBuffer();

		// The same patches tile by tile, under the state the terrain's drawing left (one
		// texture: every tile's).
		L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
		L_Rasterizer::BeginScene();
		bool gap = false; // a patch whose visible tiles do not follow each other
		for (L_PointerListNode* node = terrain.GetVisiblePatches().GetHead(); node != nullptr; node = node->next)
		{
			L_TerrainPatch& patch = *static_cast<L_TerrainPatch*>(node->value);
			L_StreamSet streams;
			patch.GetStreams(terrain.GetDeclaration(), streams);
			uint32_t end = 0;
			for (L_PointerListNode* at = patch.GetVisibleTiles().GetHead(); at != nullptr; at = at->next)
			{
				const L_TerrainTile& tile = *static_cast<const L_TerrainTile*>(at->value);
				gap = gap || (at != patch.GetVisibleTiles().GetHead() && tile.firstIndex != end);
				end = tile.firstIndex + 3 * tile.triangleCount;
				L_Rasterizer::DrawIndexedTriangleListDecl(streams, tile.triangleCount, patch.GetIndexBuffer(), tile.firstIndex);
			}
		}
		L_Rasterizer::EndScene();
		EXPECT_TRUE(gap);
		const std::vector<uint32_t> tiles = BackBuffer();
		ASSERT_EQ(runs.size(), tiles.size());
		size_t differ = 0, drawn = 0;
		for (size_t i = 0; i < runs.size(); ++i)
		{
			differ += runs[i] != tiles[i];
			drawn += (runs[i] | 0xFF000000u) != Clear;
		}
		EXPECT_EQ(differ, 0u);
		EXPECT_GT(drawn, runs.size() / 2); // the hills fill most of the frame
	}
	L_TextureManager::ReleaseTexture(texture);
	gl.Stop();
}
