// A rasterizer on the recording device (the terrain's materials need one), the terrain and lake
// managers started, and a World whose terrain is built from a field the test shapes.
#pragma once

#include "L_LakeManager.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "RasterizerFixture.h"
#include "TerrainWriters.h"
#include "World.h"

#include <memory>

// A present row of "PathingCategories" by its row name.
inline PathingCategoryRecord Category(const char* name, float maxSlope, float maxDepth)
{
	PathingCategoryRecord row;
	row.RowName = name;
	row.MaxSlope = maxSlope;
	row.MaxWaterDepth = maxDepth;
	row.Present = true;
	return row;
}

class WorldTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
		ASSERT_TRUE(L_TerrainManager::Init(archives));
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
		m_world = std::make_unique<World>();
	}

	void TearDown() override
	{
		m_world.reset();
		L_LakeManager::Kill();
		L_TerrainManager::Kill();
		RasterizerTest::TearDown();
	}

	// A flat field of the given cells at height 0, for the test to shape.
	static TerrainWriters::TerrainField FlatField(uint32_t columns, uint32_t rows, float spacing = 1.0f)
	{
		TerrainWriters::TerrainBuild build;
		build.columns = columns;
		build.rows = rows;
		build.spacing = spacing;
		build.shape = TerrainWriters::TerrainShape::Flat;
		TerrainWriters::TerrainField field;
		EXPECT_TRUE(TerrainWriters::BuildTerrainField(build, field));
		return field;
	}

	// Hands the world a terrain of the field through the terrain manager.
	void GiveTerrain(const TerrainWriters::TerrainField& field)
	{
		HLTERRAIN handle = L_TerrainManager::AllocateTerrain();
		ASSERT_NE(handle, nullptr);
		ASSERT_TRUE(TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *L_TerrainManager::GetTerrain(handle)));
		m_world->SetTerrainHandle(handle);
	}

	static float& Height(TerrainWriters::TerrainField& field, uint32_t c, uint32_t r)
	{
		return field.heights[c + r * (field.columns + 1)];
	}

	World& TheWorld() { return *m_world; }

	std::unique_ptr<World> m_world;
};
