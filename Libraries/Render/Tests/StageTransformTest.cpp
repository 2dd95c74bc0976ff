// The two queries and setters other pieces call beside the material path: any texture-stage
// transform (which must not leave the pan cache believing in a pan the stage no longer has)
// and whether the adapter renders to a format.
#include "RasterizerFixture.h"

class StageTransformTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		Log().Clear();
	}
};

TEST_F(StageTransformTest, AnyTransformMakesTheNextPanReachTheDevice)
{
	L_Rasterizer::SetTexturePan(1, 0.5f, 0.25f);
	L_Rasterizer::SetTexturePan(1, 0.5f, 0.25f);
	EXPECT_EQ(Log().CountOf("SetTransform(17)"), 1u);

	L_Matrix swapped; // y and z exchanged, as the lake's reflection stage uses
	swapped.m[5] = 0.0f;
	swapped.m[6] = 1.0f;
	swapped.m[9] = 1.0f;
	swapped.m[10] = 0.0f;
	L_Rasterizer::SetTextureTransform(1, swapped);
	EXPECT_EQ(Device().Transform(D3DTS_TEXTURE1).m[1][2], 1.0f);
	EXPECT_EQ(Device().Transform(D3DTS_TEXTURE1).m[2][1], 1.0f);

	// The same pan as before the transform must go out again.
	L_Rasterizer::SetTexturePan(1, 0.5f, 0.25f);
	EXPECT_EQ(Log().CountOf("SetTransform(17)"), 3u);
	EXPECT_EQ(Device().Transform(D3DTS_TEXTURE1).m[2][0], 0.5f);
	EXPECT_EQ(Device().Transform(D3DTS_TEXTURE1).m[1][2], 0.0f);
	// Other stages keep their cache.
	L_Rasterizer::SetTexturePan(0, 0.0f, 0.0f);
	EXPECT_EQ(Log().CountOf("SetTransform(16)"), 0u);

	Log().Clear();
	L_Rasterizer::SetTextureTransform(8, swapped); // stages 0 to 7 only
	EXPECT_TRUE(Log().Calls().empty());
	Log().FailCall("SetTransform(18)", E_FAIL);
	L_Rasterizer::SetTextureTransform(2, swapped);
	EXPECT_EQ(ReportedCodes(), std::vector<uint32_t>{87});
}

TEST_F(StageTransformTest, RenderTargetFormatSupportAsksTheAdapter)
{
	EXPECT_TRUE(L_Rasterizer::SupportsRenderTargetFormat(D3DFMT_X8R8G8B8));
	m_system->SetFormatSupported(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, false);
	EXPECT_FALSE(L_Rasterizer::SupportsRenderTargetFormat(D3DFMT_X8R8G8B8));
	EXPECT_TRUE(L_Rasterizer::SupportsRenderTargetFormat(D3DFMT_A8R8G8B8));
}
