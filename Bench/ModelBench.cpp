// EvaluatePose of a 60-bone chain on the running channel, SIMD switches on against off. Each
// iteration poses the chain at 64 phases; compare the two within one run.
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

void EvaluatePose(benchmark::State& state, bool simd)
{
	const L_SkeletonDefinition& chain = Chain();
	// The geometry switch picks the matrix product, the scalar ones the slerp's sines.
	const bool detected[3] = {SIMDGeometryPath, SIMDScalarPath, SIMDScalarPathSSE2};
	SIMDGeometryPath = SIMDScalarPath = SIMDScalarPathSSE2 = simd;
	L_SkeletonInstance instance;
	instance.Bind(&chain);
	for (auto _ : state)
	{
		for (int i = 0; i < Phases; ++i)
		{
			instance.EvaluatePose(L_SkeletonInstance::RunningChannel, float(i) / float(Phases), false);
			benchmark::DoNotOptimize(instance.GetBoneMatrices()[Bones - 1].m[12]);
		}
	}
	state.SetItemsProcessed(state.iterations() * Phases * Bones);
	SIMDGeometryPath = detected[0], SIMDScalarPath = detected[1], SIMDScalarPathSSE2 = detected[2];
}
BENCHMARK_CAPTURE(EvaluatePose, Simd, true);
BENCHMARK_CAPTURE(EvaluatePose, Plain, false);
}
