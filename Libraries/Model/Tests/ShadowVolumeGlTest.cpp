// A cube over a plane under a slanted sun on the OpenGL backend (Mesa's llvmpipe): both stencil
// passes, then a dark rectangle over the pixels whose stencil is not zero. The shadow lands on
// the plane beside the cube; the plane elsewhere and the cube's own top keep their colours.
#include "HeadlessGlRasterizer.h"
#include "L_Light.h"
#include "L_MeshData.h"
#include "L_OrientedBox.h"
#include "L_ShadowLight.h"
#include "L_ShadowSystem.h"
#include "L_ShadowVolume.h"
#include "MemoryFileSupport.h"
#include "ModelSamples.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint32_t Frame = 64; // pixels over 16 units: 4 a unit, the origin in the middle
constexpr uint32_t Grey = 0xFF404040, White = 0xFFFFFFFF, Red = 0xFFFF0000, Black = 0xFF000000;

class ShadowVolumeGlTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame));
		ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers()); // the plane and the cube are shapes
		ASSERT_TRUE(L_ShadowSystem::Init());
	}

	void TearDown() override
	{
		L_ShadowSystem::Kill();
		m_gl.Stop();
	}

	HeadlessGlRasterizer m_gl;
};
}

TEST_F(ShadowVolumeGlTest, TheFootprintDarkensAndTheRestIsUntouched)
{
	const Bytes bytes = ModelWriters::WriteMesh(ModelSamples::ClosedCube(), 2.0f);
	L_File file;
	OpenBytes(file, bytes);
	L_MeshData cube;
	ASSERT_TRUE(cube.Load(file));

	// The sun falls along (1, 0, -1): the unit cube standing 1.5 to 2.5 above the plane throws
	// its shadow onto x from 1 to 3, y from -0.5 to 0.5.
	HLLIGHT sun = L_LightManager::CreateLight(D3DLIGHT_DIRECTIONAL);
	L_LightManager::GetLight(sun)->SetDirection(L_Vector(1.0f, 0.0f, -1.0f));
	ASSERT_TRUE(L_LightManager::ActivateLight(sun));
	L_ShadowLight* light = L_ShadowSystem::CreateShadowLight(sun, 500);
	L_ShadowVolume* volume = light->AddVolume(L_ShadowSystem::AcquireEdgeData(cube), nullptr, nullptr);
	ASSERT_NE(volume, nullptr);
	volume->enabled = volume->visible = 1;
	volume->SetPosition(L_Vector(0.0f, 0.0f, 2.0f));

	L_Projection projection;
	projection.aspect = 1.0f;
	projection.orthoWidth = projection.orthoHeight = 16.0f;
	projection.zNear = 1.0f;
	projection.zFar = 200.0f;
	L_Rasterizer::SetOrthographicProjectionMatrix(projection);
	L_Rasterizer::SetViewMatrix(L_Vector(0.0f, 0.0f, 100.0f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
	L_Rasterizer::SetClearColor(L_Color(Grey));
	L_Rasterizer::SetClearStencil(0);
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
	L_Rasterizer::BeginScene();
	L_Rasterizer::EnableLighting(false);
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	const uint32_t culling = L_Rasterizer::SetCullMode(D3DCULL_NONE);
	L_Rasterizer::DrawSolidGrid(16, L_Color(White), 16, 1.0f, nullptr);
	L_Rasterizer::SetCullMode(culling);
	L_OrientedBox box;
	box.centre = L_Vector(0.0f, 0.0f, 2.0f);
	box.extent = L_Vector(0.5f, 0.5f, 0.5f);
	L_Rasterizer::DrawSolidBox(box, L_Color(Red), nullptr);

	light->Update();
	light->Draw();

	// The darkening pass: where the stencil is not zero, whatever the depth.
	L_Rasterizer::EnableStencilBuffer(true);
	L_Rasterizer::SetStencilRef(0);
	L_Rasterizer::SetStencilCompare(D3DCMP_NOTEQUAL);
	L_Rasterizer::SetOnStencilZFailMode(D3DSTENCILOP_KEEP);
	L_Rasterizer::SetOnStencilPassMode(D3DSTENCILOP_KEEP);
	const bool depth = L_Rasterizer::EnableZBuffer(false);
	L_Rasterizer::DrawScreenRectangle(L_Color(Black), 0.0f, 0.0f, float(Frame), float(Frame), nullptr);
	L_Rasterizer::EnableZBuffer(depth);
	L_Rasterizer::EnableStencilBuffer(false);
	L_Rasterizer::EndScene();

	const std::vector<uint32_t> pixels = BackBuffer();
	ASSERT_EQ(pixels.size(), size_t(Frame) * Frame);
	auto at = [&](float x, float y)
	{
		const uint32_t column = uint32_t((8.0f + x) * 4.0f), row = uint32_t((8.0f + y) * 4.0f);
		return pixels[size_t(Frame - 1 - row) * Frame + column] | 0xFF000000;
	};
	const struct
	{
		float x, y;
		uint32_t colour;
		const char* what;
	} cases[] = {{1.5f, 0.0f, Black, "footprint, near"}, {2.6f, 0.3f, Black, "footprint, far"}, {2.0f, -0.35f, Black, "footprint, side"},
		{0.0f, 0.0f, Red, "cube top"}, {-2.0f, 0.0f, White, "plane before the cube"}, {4.0f, 0.0f, White, "plane past the shadow"},
		{2.0f, 1.5f, White, "plane beside the shadow"}, {-6.0f, -6.0f, White, "far corner"}, {7.5f, 7.5f, White, "grid's edge"}};
	for (const auto& c : cases)
		EXPECT_EQ(at(c.x, c.y), c.colour) << c.what;
}
