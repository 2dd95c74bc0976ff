// A lake drawn through the rasterizer on the OpenGL backend (Mesa's llvmpipe): water shows
// exactly over the wet cells, and not over a dry island.
#include "HeadlessGlRasterizer.h"
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Rasterizer.h"
#include "LakeDescriptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t Frame = 64;
constexpr uint32_t Water = 0xFFFF0000;
}

class LakeDrawGlTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame));
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
	}

	void TearDown() override
	{
		L_LakeManager::Kill();
		m_gl.Stop();
	}

	HeadlessGlRasterizer m_gl;
};

TEST_F(LakeDrawGlTest, WaterShowsExactlyOverTheWetCells)
{
	// 16 x 16 cells of one unit from (-8, -8), seen from above through a 16-unit orthographic
	// view: four pixels a cell, y up the screen.
	LakeRectangle rectangle;
	rectangle.originX = rectangle.originY = -8.0f;
	rectangle.waterHeight = 1.0f;
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, rectangle, 8, 16);
	DescribeEditorLayers(desc);
	L_Lake* lake = L_LakeManager::GetLake(L_LakeManager::CreateLake(desc));
	ASSERT_NE(lake, nullptr);
	for (uint32_t row = 0; row <= 16; ++row)
		for (uint32_t col = 0; col <= 16; ++col)
			lake->SetVertexColor(col, row, Water);
	auto island = [](uint32_t col, uint32_t row)
	{ return col >= 5 && col < 11 && row >= 6 && row < 12; };
	MarkDryIsland(*lake, 5, 6, 11, 12);
	// The surface's texture stages take the vertex colour alone: this test is about coverage.
	L_Material& look = *L_MaterialManager::GetMaterial(lake->GetMaterial());
	look.stages[0].colorOp = D3DTOP_SELECTARG2;
	look.stages[0].alphaOp = D3DTOP_SELECTARG2;

	L_Projection projection;
	projection.aspect = 1.0f;
	projection.orthoWidth = projection.orthoHeight = 16.0f;
	projection.zNear = 1.0f;
	projection.zFar = 200.0f;
	L_Rasterizer::SetOrthographicProjectionMatrix(projection);
	L_Rasterizer::SetViewMatrix(L_Vector(0.0f, 0.0f, 100.0f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
	L_Rasterizer::EnableLighting(false);
	L_LakeManager::UpdateAll();
	ASSERT_EQ(lake->GetVisiblePatches().GetCount(), 4u);

	L_Rasterizer::SetClearColor(L_Color(0xFF000000));
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
	L_Rasterizer::BeginScene();
	lake->Draw();
	L_Rasterizer::EndScene();

	const std::vector<uint32_t> pixels = BackBuffer();
	ASSERT_EQ(pixels.size(), size_t(Frame) * Frame);
	uint32_t wrong = 0, water = 0;
	for (uint32_t py = 0; py < Frame; ++py)
		for (uint32_t px = 0; px < Frame; ++px)
		{
			const uint32_t col = px / 4, row = 15 - py / 4;
			const uint32_t expected = island(col, row) ? 0xFF000000 : Water;
			const uint32_t pixel = pixels[size_t(py) * Frame + px] | 0xFF000000;
			water += pixel == Water ? 1 : 0;
			if (pixel != expected && ++wrong <= 5)
				ADD_FAILURE() << "pixel " << px << "," << py << " (cell " << col << "," << row << ") is " << std::hex << pixel;
		}
	EXPECT_EQ(wrong, 0u);
	EXPECT_EQ(water, Frame * Frame - 6 * 6 * 16);
}
