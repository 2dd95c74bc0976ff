// The water drawing tests' scene: a flat square terrain with one round pond in its middle, and
// the water drawn as the view draws it, alpha-blended over a cleared frame and read back.
#pragma once

#include "HeadlessGlRasterizer.h"
#include "L_LakeManager.h"
#include "L_Terrain.h"
#include "TerrainWriters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The pond: radius in cells, two units deep, its water words carrying the lake id; the ground
// around it carries the translucency. Under ASSERT_NO_FATAL_FAILURE.
inline void BuildPondTerrain(uint32_t cells, float radius, uint16_t lakeId, float waterLevel, uint8_t translucency, std::unique_ptr<L_Terrain>& terrain)
{
	TerrainWriters::TerrainBuild build;
	build.columns = build.rows = cells;
	build.waterTranslucency = translucency;
	TerrainWriters::TerrainPond pond;
	pond.column = pond.row = cells / 2;
	pond.radius = radius;
	pond.depth = 2.0f;
	pond.lakeId = lakeId;
	pond.waterLevel = waterLevel;
	build.ponds.push_back(pond);
	TerrainWriters::TerrainField field;
	ASSERT_TRUE(TerrainWriters::BuildTerrainField(build, field));
	terrain = std::make_unique<L_Terrain>();
	ASSERT_TRUE(TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *terrain));
}

// The lakes updated, the frame cleared to the background, then draw() run in the view's water
// states (no lighting, depth writes or alpha test; alpha blending; no culling); the back buffer.
template <typename Draw>
std::vector<uint32_t> DrawWaterOver(uint32_t background, Draw draw)
{
	L_LakeManager::UpdateAll();
	L_Rasterizer::SetClearColor(L_Color(background));
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
	L_Rasterizer::BeginScene();
	L_Rasterizer::EnableLighting(false);
	L_Rasterizer::EnableZWrites(false);
	L_Rasterizer::EnableAlphaTest(false);
	L_Rasterizer::EnableAlphaBlend(true);
	L_Rasterizer::SetCullMode(D3DCULL_NONE);
	L_Rasterizer::SetDefaultMaterial();
	draw();
	L_Rasterizer::EndScene();
	return BackBuffer();
}
