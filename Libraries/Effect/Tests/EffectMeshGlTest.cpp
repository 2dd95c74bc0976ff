// A mesh sprite drawn by the effect system on the OpenGL backend (Mesa's llvmpipe): the cube of
// the effect model pool appears lit, at the sprite's place and in the sprite's colour.
#include "EffectCaches.h"
#include "EffectGlSupport.h"
#include "EffectModelPool.h"
#include "EffectPools.h"
#include "EffectRunSupport.h"
#include "L_EffectSystem.h"
#include "L_File.h"
#include "L_Light.h"
#include "L_Material.h"
#include "L_SpriteParticle.h"
#include "MemoryArchive.h"
#include "ModelSamples.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using namespace ModelWriters;

constexpr uint32_t Frame = 64;

bool Near(uint32_t pixel, uint32_t expected, int tolerance = 6)
{
	for (int shift = 0; shift < 24; shift += 8)
	{
		const int a = int((pixel >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
		if (a - b > tolerance || b - a > tolerance)
			return false;
	}
	return true;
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
		ModelDefinitionDescription cube;
		PartDescription part;
		part.meshes = ModelSamples::IndexList({0}, {0});
		cube.parts = {part};
		cube.partVisibility = {1};
		ResourceListDescription materials;
		materials.byIndex = false;
		materials.variantMap = {0};
		materials.entries = {{0, m_folder.Program("white.mt").GetNarrow()}};
		cube.materialLists = {materials};
		cube.defaultMaterialList = 0;
		const Bytes definition = WriteModelDefinition(cube, L_ModelDefinition::NewestVersion);
		m_models.Add("spare.md", definition);
		m_models.Add("cube.md", definition);
		m_meshes.Add("cube.ms", WriteMesh(ModelSamples::ClosedCube(), 2.0f));
		m_archives[L_ModelSystem::ArchiveModels] = &m_models;
		m_archives[L_ModelSystem::ArchiveMeshes] = &m_meshes;
		ASSERT_TRUE(InitEffectModelSystem(m_archives, &L_ModelSystem::EffectRuntimeParams, false));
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
	MemoryArchive m_models, m_meshes;
	L_ArchiveStreamSource* m_archives[L_ModelSystem::ArchiveSlotCount] = {};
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
	L_PointerListNode definitionNode{nullptr, nullptr, &definition};
	L_EffectInstance* instance = AcquireEffectInstance(&definitionNode, false);
	ASSERT_NE(instance, nullptr);
	instance->Start(1000);
	L_SpriteParticle* sprite = AcquireSpriteParticle();
	sprite->Clear();
	sprite->Start(definition.GetSpriteRecord(0), 1000, instance, nullptr, true);
	sprite->motion.origin = L_Vector(1.0f, 0.0f, 0.0f); // where an emitter would have put it
	sprite->Update(1100);

	m_sun = L_LightManager::CreateLight(D3DLIGHT_DIRECTIONAL);
	L_Light& sun = *L_LightManager::GetLight(m_sun);
	sun.SetDirection({0.0f, 1.0f, 0.0f});
	sun.SetDiffuseColor(L_Color(0xFFFFFFFF));
	sun.enabled = 1;
	ASSERT_TRUE(L_LightManager::ActivateLight(m_sun));

	L_Rasterizer::SetViewMatrix(L_Vector(0.0f, -10.0f, 0.0f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
	L_EffectSystem system;
	system.QueueParticle(sprite);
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

	ReleaseParticle(sprite);
	ReleaseEffectInstance(instance);
}
