// Terrain picking and partial rebuilds on a 1024 x 1024 noise terrain.
//
// Picking: 100000 camera rays (eyes above the terrain looking down at random ground points)
// through IntersectRay, each timed; mean and 99th percentile per ray. The peer tests every
// triangle of the cells in the bounding rectangle of the clipped segment, which is what a
// query without the walk must do; it runs on the first 1000 rays.
//
// Load: a 512 x 512 noise terrain's section read back from memory, its vertex block unpacked
// into the vertices with their planes and normals, then its layers, patches and draw data.
//
// Rebuild: a 32 x 32 brush's cells and vertices through RebuildCellGeometry, against a plain
// loop computing the same planes and normals over the same records, and against a full
// BuildCellPlanes.
#include "L_File.h"
#include "L_Terrain.h"
#include "L_TriangleTests.h"
#include "NoiseTerrain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t Side = 1024;
constexpr int Rays = 100000;
constexpr int PeerRays = 1000;
constexpr uint32_t Brush = 32;

L_Terrain& TheTerrain()
{
	static L_Terrain* terrain = MakeBenchTerrain(NoiseTerrainBuild(Side, 40.0f, 11));
	return *terrain;
}

struct Ray
{
	L_Vector start, direction;
};

const std::vector<Ray>& CameraRays()
{
	static const std::vector<Ray> rays = []
	{
		std::mt19937 random(1024);
		std::uniform_real_distribution<float> ground(0.0f, float(Side)), height(60.0f, 160.0f), offset(-80.0f, 80.0f);
		std::vector<Ray> made;
		for (int i = 0; i < Rays; ++i)
		{
			const L_Vector target(ground(random), ground(random), 0.0f);
			const L_Vector eye(target.x + offset(random), target.y + offset(random), height(random));
			L_Vector direction = target - eye;
			direction.Normalize();
			made.push_back({eye, direction});
		}
		return made;
	}();
	return rays;
}

void Report(benchmark::State& state, std::vector<double>& nanoseconds, int hits)
{
	std::sort(nanoseconds.begin(), nanoseconds.end());
	double sum = 0.0;
	for (double t : nanoseconds)
		sum += t;
	state.counters["mean_us"] = sum / double(nanoseconds.size()) / 1000.0;
	state.counters["p99_us"] = nanoseconds[nanoseconds.size() * 99 / 100] / 1000.0;
	state.counters["hits"] = hits;
}

void PickRays(benchmark::State& state)
{
	L_Terrain& terrain = TheTerrain();
	const std::vector<Ray>& rays = CameraRays();
	for (auto _ : state)
	{
		std::vector<double> times;
		times.reserve(rays.size());
		int hits = 0;
		for (const Ray& ray : rays)
		{
			const auto begin = std::chrono::steady_clock::now();
			L_Vector hit, normal;
			hits += terrain.IntersectRay(ray.start, ray.direction, hit, &normal);
			times.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - begin).count()));
		}
		Report(state, times, hits);
	}
}
BENCHMARK(PickRays)->Unit(benchmark::kMillisecond)->Iterations(1);

// The nearest crossing among all triangles of the cells under the segment's bounding box.
bool PickByRectangle(const L_Terrain& terrain, const Ray& ray, L_Vector& best)
{
	L_Box segment;
	segment.min = ray.start;
	segment.max = ray.start + ray.direction * 1000.0f;
	if (!ClipSegmentX(segment, 0.0f, terrain.GetWorldWidth() - 0.01f) || !ClipSegmentY(segment, 0.0f, terrain.GetWorldHeight() - 0.01f))
		return false;
	const uint32_t c0 = uint32_t(std::fmin(segment.min.x, segment.max.x)), c1 = uint32_t(std::fmax(segment.min.x, segment.max.x));
	const uint32_t r0 = uint32_t(std::fmin(segment.min.y, segment.max.y)), r1 = uint32_t(std::fmax(segment.min.y, segment.max.y));
	bool found = false;
	float bestDistance = 0.0f;
	for (uint32_t r = r0; r <= r1; ++r)
		for (uint32_t c = c0; c <= c1; ++c)
		{
			L_Vector p00, p10, p01, p11, hit;
			terrain.GetVertexPosition(c, r, p00);
			terrain.GetVertexPosition(c + 1, r, p10);
			terrain.GetVertexPosition(c, r + 1, p01);
			terrain.GetVertexPosition(c + 1, r + 1, p11);
			const L_TerrainVertex& v = *terrain.GetVertex(c + r * terrain.GetWidth());
			for (int upper = 0; upper < 2; ++upper)
				if (upper ? IntersectSegmentTriangle(segment.min, segment.max, p10, p11, p01, v.upperPlane, hit)
						  : IntersectSegmentTriangle(segment.min, segment.max, p00, p10, p01, v.lowerPlane, hit))
				{
					const float distance = hit.DistanceSquared(segment.min);
					if (!found || distance < bestDistance)
					{
						best = hit;
						bestDistance = distance;
						found = true;
					}
				}
		}
	return found;
}

void PickRaysPlainRectangle(benchmark::State& state)
{
	const L_Terrain& terrain = TheTerrain();
	const std::vector<Ray>& rays = CameraRays();
	for (auto _ : state)
	{
		std::vector<double> times;
		int hits = 0;
		for (int i = 0; i < PeerRays; ++i)
		{
			const auto begin = std::chrono::steady_clock::now();
			L_Vector hit;
			hits += PickByRectangle(terrain, rays[size_t(i)], hit);
			times.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - begin).count()));
		}
		Report(state, times, hits);
	}
}
BENCHMARK(PickRaysPlainRectangle)->Unit(benchmark::kMillisecond)->Iterations(1);

// The brush: the cells around and the vertices of a 32 x 32 footprint, as the editor lists them.
struct BrushLists
{
	L_ValueList<uint32_t> planes, normals;
	uint32_t c0, r0;
};

BrushLists& TheBrush()
{
	static BrushLists brush = []
	{
		BrushLists made;
		made.c0 = made.r0 = 500;
		const uint32_t perRow = Side + 1;
		for (uint32_t r = made.r0 - 1; r <= made.r0 + Brush; ++r)
			for (uint32_t c = made.c0 - 1; c <= made.c0 + Brush; ++c)
			{
				if (c < made.c0 + Brush && r < made.r0 + Brush)
					made.planes.PushBack(c + r * perRow);
				made.normals.PushBack(c + r * perRow);
			}
		return made;
	}();
	return brush;
}

void RebuildBrush(benchmark::State& state)
{
	L_Terrain& terrain = TheTerrain();
	BrushLists& brush = TheBrush();
	for (auto _ : state)
	{
		terrain.RebuildCellGeometry(brush.planes, brush.normals);
		benchmark::DoNotOptimize(terrain.GetVertex(brush.c0)->normal.z);
	}
}
BENCHMARK(RebuildBrush)->Unit(benchmark::kMicrosecond);

// The same planes and normals as a plain loop over the footprint's records.
void RebuildBrushPlainLoop(benchmark::State& state)
{
	L_Terrain& terrain = TheTerrain();
	const BrushLists& brush = TheBrush();
	const uint32_t perRow = Side + 1;
	for (auto _ : state)
	{
		for (uint32_t r = brush.r0 - 1; r < brush.r0 + Brush; ++r)
			for (uint32_t c = brush.c0 - 1; c < brush.c0 + Brush; ++c)
			{
				L_TerrainVertex& v = *terrain.GetVertex(c + r * perRow);
				const float h10 = terrain.GetVertex(c + 1 + r * perRow)->height, h01 = terrain.GetVertex(c + (r + 1) * perRow)->height;
				const float h11 = terrain.GetVertex(c + 1 + (r + 1) * perRow)->height;
				const L_Vector p00(float(c), float(r), v.height), p10(float(c + 1), float(r), h10);
				const L_Vector p01(float(c), float(r + 1), h01), p11(float(c + 1), float(r + 1), h11);
				L_Vector lower = CrossProduct(p10 - p00, p01 - p00);
				lower.Normalize();
				L_Plane::Set(lower, p00, v.lowerPlane);
				L_Vector upper = CrossProduct(p11 - p10, p01 - p10);
				upper.Normalize();
				L_Plane::Set(upper, p11, v.upperPlane);
			}
		for (uint32_t r = brush.r0 - 1; r <= brush.r0 + Brush; ++r)
			for (uint32_t c = brush.c0 - 1; c <= brush.c0 + Brush; ++c)
			{
				const uint32_t n = c + r * perRow;
				L_Vector sum = terrain.GetVertex(n)->lowerPlane.normal + terrain.GetVertex(n - 1)->upperPlane.normal +
					terrain.GetVertex(n - 1)->lowerPlane.normal + terrain.GetVertex(n - perRow - 1)->upperPlane.normal +
					terrain.GetVertex(n - perRow)->upperPlane.normal + terrain.GetVertex(n - perRow)->lowerPlane.normal;
				sum /= 6.0f;
				sum.Normalize();
				terrain.GetVertex(n)->normal = sum;
			}
		benchmark::DoNotOptimize(terrain.GetVertex(brush.c0)->normal.z);
	}
}
BENCHMARK(RebuildBrushPlainLoop)->Unit(benchmark::kMicrosecond);

void RebuildWholeGrid(benchmark::State& state)
{
	L_Terrain& terrain = TheTerrain();
	for (auto _ : state)
	{
		terrain.BuildCellPlanes();
		benchmark::DoNotOptimize(terrain.GetVertex(0)->normal.z);
	}
}
BENCHMARK(RebuildWholeGrid)->Unit(benchmark::kMillisecond);

void LoadSection(benchmark::State& state)
{
	static L_Terrain* source = MakeBenchTerrain(NoiseTerrainBuild(512, 40.0f, 11));
	L_File saved;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	if (!saved.CreateMemory() || !source->Save(saved) || !saved.GetMemoryBlock(data, size))
	{
		state.SkipWithError("the section could not be saved");
		return;
	}
	L_Terrain loaded;
	for (auto _ : state)
	{
		L_File file;
		if (!file.OpenMemory(data, size, false) || !loaded.Load(file))
			state.SkipWithError("the section did not load");
	}
}
BENCHMARK(LoadSection)->Unit(benchmark::kMillisecond);
}
