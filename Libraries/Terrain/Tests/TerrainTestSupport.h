// A rasterizer on the recording device (the terrain's materials and textures need one), a
// terrain built by the terrain builder, and small helpers shared by the terrain tests.
#pragma once

#include "L_File.h"
#include "L_Terrain.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "RasterizerFixture.h"
#include "SolidTexture.h"
#include "TerrainWriters.h"

#include <cstring>
#include <memory>
#include <vector>

class TerrainTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		m_terrain = std::make_unique<L_Terrain>();
	}

	void TearDown() override
	{
		// The terrain gives its materials and textures back before the rasterizer goes.
		m_terrain.reset();
		RasterizerTest::TearDown();
	}

	// Builds the terrain from the builder's description; the test fails when it cannot.
	void Build(const TerrainWriters::TerrainBuild& build)
	{
		TerrainWriters::TerrainField field;
		ASSERT_TRUE(TerrainWriters::BuildTerrainField(build, field));
		ASSERT_TRUE(TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *m_terrain));
	}

	static TerrainWriters::TerrainBuild Shape(uint32_t columns, uint32_t rows, TerrainWriters::TerrainShape shape, float spacing = 1.0f)
	{
		TerrainWriters::TerrainBuild build;
		build.columns = columns;
		build.rows = rows;
		build.shape = shape;
		build.spacing = spacing;
		build.amplitude = 12.0f;
		build.seed = 7;
		return build;
	}

	L_Terrain& Terrain() { return *m_terrain; }

	std::unique_ptr<L_Terrain> m_terrain;
};

// A description of a flat terrain with one base layer of the given cell size.
inline L_TerrainDesc FlatDesc(float width, float height, float spacing, uint32_t tile, int32_t patch)
{
	L_TerrainDesc desc;
	desc.spacing = spacing;
	desc.width = width;
	desc.height = height;
	desc.SetLayerCount(1);
	desc.SetLayerSize(0, tile, tile);
	desc.SetCoordinateSetCount(1);
	desc.SetCoordinateSetSize(0, 4, 4);
	desc.SetCoordinateSetParameter(0, 2);
	desc.tileTableCellWidth = desc.tileTableCellHeight = int32_t(tile);
	desc.patchWidth = desc.patchHeight = patch;
	return desc;
}

// The terrain's section as Save writes it; empty when the save fails.
inline std::vector<uint8_t> Saved(L_Terrain& terrain)
{
	L_File file;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	if (!file.CreateMemory() || !terrain.Save(file) || !file.GetMemoryBlock(data, size))
		return {};
	return std::vector<uint8_t>(data, data + size);
}

inline bool LoadBytes(L_Terrain& terrain, const std::vector<uint8_t>& bytes)
{
	L_File file;
	return file.OpenMemory(bytes.data(), bytes.size(), false) && terrain.Load(file);
}
