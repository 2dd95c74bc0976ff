// EvaluatePose of a 60-bone chain on the running channel, SIMD switches on against off. Each
// run poses the chain at 64 phases.
#include "Interleaved.h"
#include "L_CPU.h"
#include "L_File.h"
#include "L_SkeletonDefinition.h"
#include "L_SkeletonInstance.h"
#include "L_Startup.h"
#include "ModelSamples.h"
#include "ModelWriters.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr uint32_t Bones = 60;
constexpr int Phases = 64;

const L_SkeletonDefinition& Chain()
{
	static const L_SkeletonDefinition* chain = []
	{
		EngineStartup();
		const ModelWriters::Bytes bytes = ModelWriters::WriteSkeleton(ModelSamples::BoneChain(Bones), 2.0f);
		L_File file;
		file.OpenMemory(bytes.data(), bytes.size(), false);
		L_SkeletonDefinition* loaded = new L_SkeletonDefinition;
		loaded->Load(file);
		return loaded;
	}();
	return *chain;
}

// The running channel with the SIMD switches on (SSE product and fast slerp) raced against the
// same poses with them off (vs_plain below 1: the SIMD pose is faster).
void EvaluatePose(benchmark::State& state)
{
	const L_SkeletonDefinition& chain = Chain();
	// The geometry switch picks the matrix product, the scalar ones the slerp's sines.
	const bool detected[3] = {SIMDGeometryPath, SIMDScalarPath, SIMDScalarPathSSE2};
	L_SkeletonInstance instance;
	instance.Bind(&chain);
	auto pose = [&](bool simd)
	{
		SIMDGeometryPath = SIMDScalarPath = SIMDScalarPathSSE2 = simd;
		for (int i = 0; i < Phases; ++i)
		{
			instance.EvaluatePose(L_SkeletonInstance::RunningChannel, float(i) / float(Phases), false);
			benchmark::DoNotOptimize(instance.GetBoneMatrices()[Bones - 1].m[12]);
		}
	};
	BenchInterleaved::Race(
		state, "vs_plain", [&]
		{ pose(true); },
		[&]
		{ pose(false); });
	state.SetItemsProcessed(state.iterations() * Phases * Bones);
	SIMDGeometryPath = detected[0], SIMDScalarPath = detected[1], SIMDScalarPathSSE2 = detected[2];
}
BENCHMARK(EvaluatePose)->Unit(benchmark::kMicrosecond);
}
