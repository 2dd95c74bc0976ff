// Shadow volumes: rebuilding the volumes of 100 animated casters, as every frame does while
// their pose moves, raced against memcpy of the vertex and index bytes the rebuild writes (the
// bandwidth any extrusion needs); and the edge data of closed meshes of 1,000, 5,000 and
// 20,000 triangles through the edge index, raced against the ordered search of every pair.
#include "Interleaved.h"
#include "L_File.h"
#include "L_MeshData.h"
#include "L_ShadowEdgeData.h"
#include "L_ShadowSystem.h"
#include "L_ShadowVolume.h"
#include "L_Startup.h"
#include "ModelSamples.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t Casters = 100;

std::unique_ptr<L_MeshData> Torus(uint32_t columns, uint32_t rows)
{
	const ModelWriters::Bytes bytes = ModelWriters::WriteMesh(ModelSamples::RandomClosedMesh(38, columns, rows, 0), 2.0f);
	L_File file;
	file.OpenMemory(bytes.data(), bytes.size(), false);
	auto mesh = std::make_unique<L_MeshData>();
	mesh->Load(file);
	return mesh;
}

// 100 casters of a 24 x 16 torus (384 positions, 768 triangles), each its own volume, turned
// a little further every frame, so that each is rebuilt.
void BM_ExtrudeAnimatedCasters(benchmark::State& state)
{
	EngineStartup();
	const std::unique_ptr<L_MeshData> mesh = Torus(24, 16);
	L_ShadowEdgeSlot slot;
	slot.references = 1;
	if (!slot.data.Build(*mesh))
	{
		state.SkipWithError("the torus is not closed");
		return;
	}
	std::vector<L_ShadowVolume> volumes(Casters);
	for (L_ShadowVolume& volume : volumes)
	{
		volume.Init(&slot, nullptr, nullptr);
		volume.enabled = volume.visible = 1;
	}
	const L_Vector sun(0.6f, 0.0f, -0.8f);
	volumes[0].Build(sun, true);
	const size_t vertexBytes = size_t(volumes[0].GetVertexCount()) * sizeof(L_Vector);
	const size_t indexBytes = size_t(volumes[0].GetIndexCount()) * sizeof(uint32_t);
	std::vector<uint8_t> source(vertexBytes + indexBytes, 1), target(source.size());
	uint32_t frame = 0;
	BenchInterleaved::Race(
		state,
		[&]
		{
			++frame;
			for (uint32_t i = 0; i < Casters; ++i)
			{
				const float angle = 0.01f * float(frame + i);
				volumes[i].SetRotation(L_Quaternion(std::cos(angle), 0.0f, 0.0f, std::sin(angle)));
				volumes[i].Build(sun, true);
			}
			benchmark::DoNotOptimize(volumes[Casters - 1].GetIndices());
		},
		[&]
		{
			for (uint32_t i = 0; i < Casters; ++i)
			{
				std::memcpy(target.data(), source.data(), target.size());
				benchmark::ClobberMemory();
			}
		});
	state.counters["index_count"] = double(volumes[0].GetIndexCount());
}

// The torus's triangles with their corner position ids, about the triangle count asked for.
std::vector<L_ShadowEdgeData::Triangle> TorusTriangles(int64_t triangleCount)
{
	const uint32_t columns = 50, rows = uint32_t(triangleCount / (2 * columns));
	const ModelWriters::MeshDescription mesh = ModelSamples::RandomClosedMesh(38, columns, rows, 0);
	std::vector<L_ShadowEdgeData::Triangle> triangles(mesh.indices.size() / 3);
	for (size_t i = 0; i < triangles.size(); ++i)
		for (uint32_t j = 0; j < 3; ++j)
		{
			triangles[i].corners[j] = uint16_t(mesh.valueIndices[L_MeshData::AttributePosition][mesh.indices[i * 3 + j]]);
			triangles[i].neighbours[j] = -1;
		}
	return triangles;
}

void BM_EdgeDataIndexAgainstSearch(benchmark::State& state)
{
	const std::vector<L_ShadowEdgeData::Triangle> mesh = TorusTriangles(state.range(0));
	std::vector<L_ShadowEdgeData::Triangle> indexed, searched;
	BenchInterleaved::Race(
		state,
		[&]
		{
			indexed = mesh;
			L_ShadowEdgeData::LinkByEdgeIndex(indexed);
			benchmark::DoNotOptimize(indexed.data());
		},
		[&]
		{
			searched = mesh;
			L_ShadowEdgeData::LinkBySearch(searched);
			benchmark::DoNotOptimize(searched.data());
		});
	state.counters["triangles"] = double(mesh.size());
}
}

BENCHMARK(BM_ExtrudeAnimatedCasters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeDataIndexAgainstSearch)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeDataIndexAgainstSearch)->Arg(20000)->Iterations(2)->Unit(benchmark::kMillisecond);
