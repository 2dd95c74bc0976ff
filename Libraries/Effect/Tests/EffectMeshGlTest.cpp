// A mesh sprite drawn by the effect system on the OpenGL backend (Mesa's llvmpipe): the cube of
// the effect model pool appears lit, at the sprite's place and in the sprite's colour.
#include "EffectGlSupport.h"
#include "EffectModelSupport.h"
#include "EffectRunSupport.h"
#include "L_EffectSystem.h"
#include "L_File.h"
#include "L_Light.h"
#include "L_Material.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr uint32_t Frame = 64;

bool Near(uint32_t pixel, uint32_t expected)
{
	return NearColour(pixel, expected, 6);
}
} // namespace

class EffectMeshGlTest : public EffectGlTest
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Frame));
		// A white material: the sprite's colour becomes the part's diffuse colour.
		L_Material white;
		white.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
		L_File file;
		ASSERT_TRUE(file.Create(m_folder.Program("white.mt")));
		ASSERT_TRUE(white.WriteToFile(file));
		file.Close();
		m_cube.Build(1, m_folder.Program("white.mt").GetNarrow());
		ASSERT_TRUE(InitEffectModelSystem(m_cube.archives, &L_ModelSystem::EffectRuntimeParams, false));
		InitEffectPools();
		SetOrthographicView(4.0f);
	}
	void TearDown() override
	{
		FreeEffectPools();
		if (m_sun != nullptr)
		{
			L_LightManager::DeactivateLight(m_sun);
			L_LightManager::ReleaseLight(m_sun);
		}
		m_gl.Stop();
	}

	TempFolder m_folder;
	CubeModelArchives m_cube;
	HLLIGHT m_sun = nullptr;
};

TEST_F(EffectMeshGlTest, LitMeshSpriteAppearsAtItsPlaceInItsColour)
{
	// A green cube of side 1 one unit right of the look-at point, unrotated; the view looks
	// along +y with a white sun behind the eye.
	L_EffectDefinition definition;
	ASSERT_TRUE(ReadEffect(R"({ "format": "EFTD", "sprites": [ { "life": 1000,
		"motion": { "keys": [ { "facingMode": 9 } ] },
		"keys": [ { "drawMode": 1, "modelIndex": 1, "size": [1, 1, 1], "color": 4278255360 } ] } ] })",
		definition));
	StartedMeshSprite started;
	ASSERT_NO_FATAL_FAILURE(started.Start(definition, L_Vector(1.0f, 0.0f, 0.0f)));

	m_sun = L_LightManager::CreateLight(D3DLIGHT_DIRECTIONAL);
	L_Light& sun = *L_LightManager::GetLight(m_sun);
	sun.SetDirection({0.0f, 1.0f, 0.0f});
	sun.SetDiffuseColor(L_Color(0xFFFFFFFF));
	sun.enabled = 1;
	ASSERT_TRUE(L_LightManager::ActivateLight(m_sun));

	L_Rasterizer::SetViewMatrix(L_Vector(0.0f, -10.0f, 0.0f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
	L_EffectSystem system;
	system.QueueParticle(started.sprite);
	L_Rasterizer::SetClearColor(L_Color(0xFF000040));
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
	L_Rasterizer::BeginScene();
	system.Draw(1100);
	L_Rasterizer::EndScene();
	const std::vector<uint32_t> pixels = BackBuffer();
	auto at = [&](uint32_t x, uint32_t y)
	{ return pixels[y * Frame + x]; };

	// 16 pixels a unit: the cube covers x 40 to 56 about the middle row.
	EXPECT_TRUE(Near(at(48, 32), 0xFF00FF00)) << std::hex << at(48, 32);
	EXPECT_TRUE(Near(at(42, 26), 0xFF00FF00)) << std::hex << at(42, 26);
	EXPECT_TRUE(Near(at(32, 32), 0xFF000040)) << std::hex << at(32, 32);
	EXPECT_TRUE(Near(at(16, 32), 0xFF000040)) << std::hex << at(16, 32);
	EXPECT_TRUE(Near(at(48, 12), 0xFF000040)) << std::hex << at(48, 12);

	started.Release();
}
