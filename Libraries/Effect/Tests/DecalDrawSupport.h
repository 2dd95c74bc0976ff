// The decal drawing tests' ground and batch: terrains from the terrain builder on the recording
// device, a fake lake (where the builder's water words say "under water", 3 deep), a batch of
// the pools' vertex format, and the mesh read back from the device's buffers.
#pragma once

#include "L_Decal.h"
#include "L_DecalBatch.h"
#include "L_IndexBuffer.h"
#include "L_VertexBuffer.h"
#include "RecordingDevice.h"
#include "TerrainTestSupport.h"

#include <cstring>
#include <memory>
#include <vector>

// XYZ | NORMAL | DIFFUSE | SPECULAR | TEX2, as the pools make it.
constexpr uint32_t DecalVertexFormat = 722;

struct MeshVertex
{
	float x, y, z;
	float nx, ny, nz;
	uint32_t diffuse, specular;
	float u0, v0, u1, v1;
};
static_assert(sizeof(MeshVertex) == 48);

class DecalDrawTest : public TerrainTest
{
protected:
	void SetUp() override
	{
		TerrainTest::SetUp();
		L_Decal::SetWaterCallbacks(FakeLakeTest, FakeDepth);
		s_ground = nullptr;
	}
	void TearDown() override
	{
		L_Decal::SetWaterCallbacks(nullptr, nullptr);
		s_ground = nullptr;
		m_batch.reset();
		TerrainTest::TearDown();
	}

	// A columns x rows ground, flat at 0 or tilted so that vertex column c stands at height c
	// (times the spacing's slope); with a lake, the vertices below 2.5 are under water.
	void Ground(uint32_t columns, uint32_t rows, float spacing, bool tilted, bool lake = false)
	{
		m_terrain = std::make_unique<L_Terrain>();
		TerrainWriters::TerrainBuild build = Shape(columns, rows, tilted ? TerrainWriters::TerrainShape::Tilted : TerrainWriters::TerrainShape::Flat, spacing);
		build.amplitude = float(columns);
		build.base = 0.0f;
		if (lake)
		{
			build.lakeId = 1;
			build.waterLevel = 2.5f;
		}
		Build(build);
		s_ground = m_terrain.get();
	}

	void MakeBatch(uint32_t vertexCapacity = 10000, uint32_t items = 64)
	{
		m_batch = std::make_unique<L_DecalBatch>();
		ASSERT_TRUE(m_batch->Init(vertexCapacity, items, DecalVertexFormat, false));
	}

	// A decal of the editor's kind (all times 0, fully opaque) laid at (x, y), updated once.
	void Lay(L_Decal& decal, float x, float y, float width, float height, float angle)
	{
		decal.terrain = &Terrain();
		decal.SetAlpha(1.0f, 0.0f);
		decal.SetEndWidth(width, 0.0f);
		decal.SetEndHeight(height, 0.0f);
		decal.angle = angle;
		decal.SetPosition(L_Vector(x, y, 0.0f, 1.0f));
		decal.Update(0);
	}

	// The vertices and indices of the last fill of the batch, as the device holds them.
	std::vector<MeshVertex> Vertices(uint32_t count) const
	{
		const auto* buffer = static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(m_batch->GetVertexBuffer())->buffer);
		std::vector<MeshVertex> out(count);
		std::memcpy(out.data(), const_cast<RecordingVertexBuffer*>(buffer)->Data().Bytes().data(), count * sizeof(MeshVertex));
		return out;
	}
	std::vector<uint16_t> Indices(uint32_t count) const
	{
		const auto* buffer = static_cast<RecordingIndexBuffer*>(L_IndexBufferManager::GetObject(m_batch->GetIndexBuffer())->buffer);
		std::vector<uint16_t> out(count);
		std::memcpy(out.data(), const_cast<RecordingIndexBuffer*>(buffer)->Data().Bytes().data(), count * sizeof(uint16_t));
		return out;
	}

	static bool FakeLakeTest(float x, float y) { return (s_ground->GetWaterFlagsAt(x, y) & TerrainWaterUnder) != 0; }
	static float FakeDepth(float, float) { return 3.0f; }

	static inline const L_Terrain* s_ground = nullptr;
	std::unique_ptr<L_DecalBatch> m_batch;
};
