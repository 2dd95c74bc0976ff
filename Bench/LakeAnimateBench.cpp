// Animate of a fully visible 256 x 256 lake with two waves and random drops on every step
// (1024 patches of 8 x 8 cells), raced against a plain loop that writes the same vertices'
// heights and normals, the least an animation step can cost.
#include "Interleaved.h"
#include "L_LakePatch.h"
#include "LakeBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
float DeepWater(float, float)
{
	return 50.0f;
}

struct AnimatedLake : BenchLake
{
	AnimatedLake() : BenchLake(DeepWater, DescribeWavesAndEffects)
	{
		L_LakeRipples& ripples = lake->GetRipples();
		ripples.SetRandomRipples(1);
		ripples.SetRandomRippleInterval(33);
		ripples.SetUpdateInterval(33);
		ripples.GetRandom().Seed(1);
		lake->DisturbWater(128.0f, 128.0f, 20.0f, 0.3f);
	}

	int64_t VisibleVertices() const
	{
		return int64_t(lake->GetVisiblePatches().GetCount()) * lake->GetVerticesPerPatch();
	}
};

// The plain loop the step is raced against: each of the same vertices given a height and a
// normal from its neighbours, with nothing else.
void PlainHeightsAndNormals(L_Lake& lake, float value)
{
	const uint32_t columns = lake.GetVertexColumns(), rows = lake.GetVertexRows(), side = lake.GetPatchCells() + 1;
	for (L_PointerListNode* node = lake.GetVisiblePatches().GetHead(); node != nullptr; node = node->next)
	{
		const L_LakePatch& patch = *static_cast<const L_LakePatch*>(node->value);
		for (uint32_t r = patch.FirstRow(); r < patch.FirstRow() + side && r < rows; ++r)
			for (uint32_t c = patch.FirstColumn(); c < patch.FirstColumn() + side && c < columns; ++c)
			{
				L_LakeVertex& v = lake.GetVertex(c + r * columns);
				v.heightOffset = value + 0.001f * float(c & 7);
				const float left = lake.GetVertex((c > 0 ? c - 1 : c) + r * columns).heightOffset;
				const float down = lake.GetVertex(c + (r > 0 ? r - 1 : r) * columns).heightOffset;
				L_Vector normal(left - v.heightOffset, down - v.heightOffset, 1.5f);
				normal.Normalize();
				v.normal = normal;
			}
	}
	benchmark::ClobberMemory();
}

// Animate against the plain loop, in turns on the same visible vertices (vs_plain below 1:
// the step is faster).
void LakeAnimate(benchmark::State& state)
{
	AnimatedLake animated;
	if (animated.VisibleVertices() == 0)
	{
		state.SkipWithError("no visible patch");
		return;
	}
	uint32_t time = 1000;
	float value = 0.0f;
	BenchInterleaved::Race(
		state, "vs_plain", [&]
		{
			time += 66; // every call steps the ripples and drops
			animated.lake->Animate(time); },
		[&]
		{ PlainHeightsAndNormals(*animated.lake, value += 0.001f); });
	state.SetItemsProcessed(int64_t(state.iterations()) * animated.VisibleVertices());
	state.counters["patches"] = double(animated.lake->GetVisiblePatches().GetCount());
	state.counters["vertices"] = double(animated.VisibleVertices());
}
BENCHMARK(LakeAnimate)->Unit(benchmark::kMicrosecond);
}
