// Loading a grid mesh with its adjacency block from memory, the whole reader included, raced
// against the same load whose triangles are linked by the search of earlier triangles: the
// peer reads the file without its adjacency block and then builds and links the triangles as
// the reader would, so both do the same work but for the linking.
#include "Interleaved.h"
#include "L_File.h"
#include "L_MeshData.h"
#include "L_Startup.h"
#include "ModelSamples.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// columns x rows quads of two triangles over shared vertices, about triangleCount triangles.
ModelWriters::Bytes GridFile(int64_t triangleCount, bool adjacency)
{
	ModelWriters::MeshDescription grid = ModelSamples::QuadGrid(50, uint32_t(triangleCount / 100));
	grid.adjacency = adjacency;
	return ModelWriters::WriteMesh(grid, 2.0f);
}

bool Load(L_MeshData& mesh, const ModelWriters::Bytes& bytes)
{
	L_File file;
	file.OpenMemory(bytes.data(), bytes.size(), false);
	return mesh.Load(file);
}

void LoadAndSearch(L_MeshData& mesh, const ModelWriters::Bytes& bytes, std::vector<L_MeshTriangle>& triangles)
{
	Load(mesh, bytes);
	const std::vector<uint32_t>& positions = mesh.GetValueIndices(L_MeshData::AttributePosition);
	triangles.assign(mesh.GetTriangleCount(), L_MeshTriangle());
	for (uint32_t i = 0; i < mesh.GetTriangleCount(); ++i)
	{
		L_MeshTriangle& triangle = triangles[i];
		triangle.number = int32_t(i);
		L_Vector sum(0.0f, 0.0f, 0.0f, 0.0f);
		for (uint32_t c = 0; c < 3; ++c)
		{
			triangle.corners[c] = mesh.GetIndices()[size_t(i) * 3 + c];
			sum = sum + mesh.GetPositions()[positions[triangle.corners[c]]];
		}
		triangle.centroid = L_Vector(sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f, 1.0f);
	}
	LinkTrianglesBySearch(triangles, positions);
}

void BM_MeshLoadWithAdjacency(benchmark::State& state)
{
	EngineStartup();
	const ModelWriters::Bytes withAdjacency = GridFile(state.range(0), true);
	const ModelWriters::Bytes without = GridFile(state.range(0), false);
	L_MeshData ours, peer;
	std::vector<L_MeshTriangle> searched;
	BenchInterleaved::Race(
		state, [&]
		{ benchmark::DoNotOptimize(Load(ours, withAdjacency)); },
		[&]
		{ LoadAndSearch(peer, without, searched); });
	if (ours.GetTriangles().size() != searched.size())
		state.SkipWithError("the two loads built different triangle counts");
	state.SetItemsProcessed(state.iterations() * int64_t(ours.GetTriangleCount()));
}
}

BENCHMARK(BM_MeshLoadWithAdjacency)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
