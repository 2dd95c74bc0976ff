// Linking the edges of a grid mesh (every inner edge shared, vertices split per triangle as at
// texture seams) through the edge index and through the search of earlier triangles.
#include "L_MeshTriangle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// A grid of cells of two triangles each, about the triangle count asked for; every triangle
// has its own three vertices, whose keys are the grid points.
void GridMesh(int64_t triangleCount, std::vector<L_MeshTriangle>& triangles, std::vector<uint32_t>& keys)
{
	const uint32_t width = 50, height = uint32_t(triangleCount / (2 * width));
	triangles.clear();
	keys.clear();
	for (uint32_t y = 0; y < height; ++y)
	{
		for (uint32_t x = 0; x < width; ++x)
		{
			const uint32_t a = y * (width + 1) + x, b = a + 1, c = a + width + 1, d = c + 1;
			const uint32_t cells[2][3] = {{a, b, d}, {a, d, c}};
			for (const auto& corners : cells)
			{
				L_MeshTriangle triangle;
				triangle.number = int32_t(triangles.size());
				for (uint32_t k = 0; k < 3; ++k)
				{
					triangle.corners[k] = uint32_t(keys.size());
					keys.push_back(corners[k]);
				}
				triangles.push_back(triangle);
			}
		}
	}
}

template <void (*Link)(std::vector<L_MeshTriangle>&, const std::vector<uint32_t>&)>
void BM_LinkGrid(benchmark::State& state)
{
	std::vector<L_MeshTriangle> grid, triangles;
	std::vector<uint32_t> keys;
	GridMesh(state.range(0), grid, keys);
	for (auto _ : state)
	{
		triangles = grid;
		Link(triangles, keys);
		benchmark::DoNotOptimize(triangles.data());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(grid.size()));
}
}

BENCHMARK_TEMPLATE(BM_LinkGrid, LinkTrianglesByEdgeIndex)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LinkGrid, LinkTrianglesBySearch)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
