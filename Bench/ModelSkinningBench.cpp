// Skinning the editor's largest mesh: 6,100 positions with four influences each over a 60-bone
// skeleton, by the SSE and the plain variant, each raced against a straightforward per-vertex
// loop (transform each influence's point by the engine's vector transform and add it up) and
// against memcpy of the output bytes, the memory bandwidth that bounds any skin.
#include "Interleaved.h"
#include "L_File.h"
#include "L_Matrix.h"
#include "L_MeshAttachment.h"
#include "L_Random.h"
#include "L_Startup.h"
#include "L_WeightsDefinition.h"
#include "ModelWriters.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Times L_MeshAttachment::SkinPositions on one fixed input that Input() builds on first use and
// both benchmarks then share. Skin() writes its result into that input's out buffer, while the
// reference loop and the memcpy write to vectors local to their benchmark. The memcpy reads the
// same out buffer that Skin() fills. The benchmark argument picks the variant: nonzero for SSE,
// zero for plain.
constexpr uint32_t Positions = 6100, Influences = 4, Bones = 60;

struct SkinInput
{
	L_WeightsDefinition weights;
	std::vector<L_Matrix> bones;
	std::vector<L_Vector> in;
	std::vector<L_Vector> out;
};

SkinInput& Input()
{
	// Built once by the lambda and never deleted, so the references handed out stay valid until
	// the process ends.
	static SkinInput* input = []
	{
		EngineStartup();
		SkinInput* made = new SkinInput;
		L_Random random;
		ModelWriters::WeightsDescription description;
		for (uint32_t b = 0; b < Bones; ++b)
		{
			description.pivots.push_back(L_Vector(random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(0, 2)));
			L_Matrix bone;
			bone.SetAxisRotationFloats(0.0f, 0.0f, 1.0f, random.RangeFloat(-1.0f, 1.0f));
			bone.SetTranslation(L_Vector(random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1)));
			made->bones.push_back(bone);
		}
		for (uint32_t i = 0; i < Positions; ++i)
		{
			// Each position owns a run of four consecutive influences: position 10 starts at 40
			// and uses 40 to 43. The inner loop must therefore push exactly Influences entries per
			// position.
			description.ranges.push_back({i * Influences, Influences});
			// Bones are drawn independently, so one position may name the same bone twice. The
			// four weights of 0.25 still add up to 1.
			for (uint32_t k = 0; k < Influences; ++k)
				description.influences.push_back({random.NextBelow(Bones), 0.25f});
			made->in.push_back(L_Vector(random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(0, 2)));
		}
		const ModelWriters::Bytes bytes = ModelWriters::WriteWeights(description, 1.0f);
		L_File file;
		file.OpenMemory(bytes.data(), bytes.size(), false);
		made->weights.Load(file);
		// SkinPositions gets only a raw pointer to this buffer, so it must already hold Positions
		// elements.
		made->out.resize(Positions);
		return made;
	}();
	return *input;
}

// The weighted sum written the plain way, one vertex at a time.
void ReferenceSkin(SkinInput& input, std::vector<L_Vector>& out)
{
	for (uint32_t i = 0; i < Positions; ++i)
	{
		const L_WeightsRange& range = input.weights.GetRange(i);
		L_Vector sum(0.0f, 0.0f, 0.0f);
		for (uint32_t k = 0; k < range.influenceCount; ++k)
		{
			const L_WeightsInfluence& influence = input.weights.GetInfluence(range.firstInfluence + k);
			// The point is taken relative to the bone's pivot before the bone's matrix is applied.
			// TransformPoint changes p in place, so every influence starts again from the
			// untouched input position.
			L_Vector p = input.in[i] - input.weights.GetPivot(influence.bone);
			p.TransformPoint(input.bones[influence.bone]);
			sum = sum + p * influence.weight;
		}
		out[i] = sum;
	}
}

void Skin(SkinInput& input, bool sse)
{
	L_MeshAttachment::SkinPositions(input.weights, input.bones.data(), input.in.data(), input.out.data(), Positions, sse);
	// Marks the result as used, so the optimizer cannot discard the work being timed.
	benchmark::DoNotOptimize(input.out.data());
}

void BM_SkinAgainstReferenceLoop(benchmark::State& state)
{
	SkinInput& input = Input();
	// Allocated before the race, so the timed loop pays for no allocation.
	std::vector<L_Vector> reference(Positions);
	const bool sse = state.range(0) != 0;
	BenchInterleaved::Race(
		state, [&]
		{ Skin(input, sse); },
		[&]
		{ ReferenceSkin(input, reference); benchmark::DoNotOptimize(reference.data()); });
	state.SetLabel(sse ? "SSE" : "plain");
	state.SetItemsProcessed(state.iterations() * Positions);
}

void BM_SkinAgainstMemcpy(benchmark::State& state)
{
	SkinInput& input = Input();
	std::vector<L_Vector> copy(Positions);
	const bool sse = state.range(0) != 0;
	BenchInterleaved::Race(
		state, [&]
		{ Skin(input, sse); },
		[&]
		{ std::memcpy(copy.data(), input.out.data(), Positions * sizeof(L_Vector)); benchmark::DoNotOptimize(copy.data()); });
	state.SetLabel(sse ? "SSE" : "plain");
	state.SetItemsProcessed(state.iterations() * Positions);
}
}

BENCHMARK(BM_SkinAgainstReferenceLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinAgainstMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
