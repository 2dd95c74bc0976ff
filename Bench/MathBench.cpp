// Per-call cost of the hot math operations. Each pair runs the same 1024 inputs; compare the
// ratios within one run, not the absolute times. The engine's "fast" forms race their plain
// forms in turns (vs_plain below 1: the fast form is faster): the table sine, one call at a
// time and in batches, against the library's sine, the SSE slerp against the scalar one.
#include "Interleaved.h"
#include "L_CPU.h"
#include "L_Frustum.h"
#include "L_Matrix.h"
#include "L_OrientedBox.h"
#include "L_Quaternion.h"
#include "L_Random.h"
#include "L_SineBatch.h"
#include "L_SineTable.h"
#include "L_Startup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int Count = 1024;

struct Inputs
{
	std::vector<float> angles;
	std::vector<L_Vector> vectors;
	std::vector<L_Matrix> matrices;
	std::vector<L_Quaternion> rotations;
	std::vector<L_OrientedBox> boxes;
	L_Frustum frustum;
};

const Inputs& GetInputs()
{
	static const Inputs inputs = []
	{
		EngineStartup();
		Inputs made;
		L_Random random;
		for (int i = 0; i < Count; ++i)
		{
			made.angles.push_back(random.RangeFloat(-20.0f, 20.0f));
			made.vectors.emplace_back(random.RangeFloat(-9, 9), random.RangeFloat(-9, 9), random.RangeFloat(-9, 9));
			L_Quaternion q(random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1));
			q.Normalize();
			made.rotations.push_back(q);
			made.matrices.push_back(L_Matrix::FromTranslationRotation(made.vectors.back(), q));
			L_OrientedBox box;
			box.centre = L_Vector(random.RangeFloat(-60, 60), random.RangeFloat(-10, 120), random.RangeFloat(-60, 60));
			box.extent = L_Vector(random.RangeFloat(0.5f, 5), random.RangeFloat(0.5f, 5), random.RangeFloat(0.5f, 5));
			box.rotation = q;
			made.boxes.push_back(box);
		}
		L_Matrix view;
		view.m[5] = 0, view.m[6] = -1, view.m[9] = 1, view.m[10] = 0; // looking along +y, z up
		made.frustum.Build(view, L_Vector(0, 0, 0), 1.0f, 100.0f, 1.0f, 0.75f);
		return made;
	}();
	return inputs;
}

// Forces the SIMD switches for one benchmark and restores the detected ones.
class SimdPath
{
public:
	explicit SimdPath(bool on) : m_saved{SIMDVectorPath, SIMDGeometryPath, SIMDScalarPath, SIMDScalarPathSSE2}
	{
		SIMDVectorPath = SIMDGeometryPath = SIMDScalarPath = SIMDScalarPathSSE2 = on;
	}
	~SimdPath()
	{
		SIMDVectorPath = m_saved[0], SIMDGeometryPath = m_saved[1], SIMDScalarPath = m_saved[2], SIMDScalarPathSSE2 = m_saved[3];
	}

private:
	bool m_saved[4];
};

void PerItem(benchmark::State& state)
{
	state.SetItemsProcessed(state.iterations() * Count);
}

// The peer of both table sine benchmarks: the library's sine of each angle, the same passes.
void LibrarySines(const std::vector<float>& angles, std::vector<float>& out, int passes)
{
	const float* const from = angles.data();
	float* const to = out.data();
	const size_t count = angles.size();
	for (int pass = 0; pass < passes; ++pass)
	{
		for (size_t i = 0; i < count; ++i)
			to[i] = std::sin(from[i]);
		benchmark::DoNotOptimize(to);
		benchmark::ClobberMemory();
	}
}

// Each side writes its sines to an array: a sum carried from call to call (in memory, since
// the lambdas share it) would make both sides wait on the same chain of additions and time
// that instead of the sines. Each timed run goes over the angles several times: reading the
// thread's processor clock costs about a microsecond on a virtual machine, a third of one
// pass, and would pull the ratio towards 1.
void FastSinTable(benchmark::State& state)
{
	constexpr int Passes = 16;
	const Inputs& in = GetInputs();
	std::vector<float> out(in.angles.size());
	BenchInterleaved::Race(
		state, "vs_plain", [&]
		{
			// Both sides read and write through pointers held in registers: through the vectors,
			// each store would make the loop read their sizes and buffers again, the same cost on
			// both sides that pulls the ratio towards 1.
			const float* const from = in.angles.data();
			float* const to = out.data();
			const size_t count = in.angles.size();
			for (int pass = 0; pass < Passes; ++pass)
			{
				for (size_t i = 0; i < count; ++i)
					to[i] = FastSin(from[i]);
				benchmark::DoNotOptimize(to);
				benchmark::ClobberMemory();
			} },
		[&]
		{ LibrarySines(in.angles, out, Passes); });
	state.SetItemsProcessed(state.iterations() * Count * Passes);
}
BENCHMARK(FastSinTable);

// The batch form over the same angles and passes, against the same peer.
void FastSinBatchTable(benchmark::State& state)
{
	constexpr int Passes = 16;
	const Inputs& in = GetInputs();
	std::vector<float> out(in.angles.size());
	BenchInterleaved::Race(
		state, "vs_plain", [&]
		{
			for (int pass = 0; pass < Passes; ++pass)
			{
				FastSinBatch(in.angles.data(), out.data(), in.angles.size());
				benchmark::DoNotOptimize(out.data());
				benchmark::ClobberMemory();
			} },
		[&]
		{ LibrarySines(in.angles, out, Passes); });
	state.SetItemsProcessed(state.iterations() * Count * Passes);
}
BENCHMARK(FastSinBatchTable);

template <void (L_Vector::*Normalise)()>
void NormalizeForm(benchmark::State& state)
{
	const Inputs& in = GetInputs();
	for (auto _ : state)
		for (const L_Vector& v : in.vectors)
		{
			L_Vector copy = v;
			(copy.*Normalise)();
			benchmark::DoNotOptimize(copy);
		}
	PerItem(state);
}
BENCHMARK(NormalizeForm<&L_Vector::Normalize>)->Name("NormalizeScalar");
BENCHMARK(NormalizeForm<&L_Vector::NormalizeSSE>)->Name("NormalizeSSE");

void NormalizeLibrarySqrt(benchmark::State& state)
{
	const Inputs& in = GetInputs();
	for (auto _ : state)
		for (const L_Vector& v : in.vectors)
		{
			L_Vector copy = v;
			copy.Scale(1.0f / copy.Length());
			benchmark::DoNotOptimize(copy);
		}
	PerItem(state);
}
BENCHMARK(NormalizeLibrarySqrt);

template <void (*Product)(L_Matrix&, const L_Matrix&, const L_Matrix&)>
void MatrixMultiply(benchmark::State& state)
{
	const Inputs& in = GetInputs();
	L_Matrix out;
	for (auto _ : state)
		for (int i = 0; i < Count; ++i)
		{
			Product(out, in.matrices[i], in.matrices[(i + 1) % Count]);
			benchmark::DoNotOptimize(out);
		}
	PerItem(state);
}
BENCHMARK(MatrixMultiply<&L_Matrix::Multiply>)->Name("MatrixMultiplyScalar");
BENCHMARK(MatrixMultiply<&L_Matrix::MultiplySIMD>)->Name("MatrixMultiplySSE");

template <void (L_Vector::*Transform)(const L_Matrix&)>
void TransformPointForm(benchmark::State& state)
{
	const Inputs& in = GetInputs();
	for (auto _ : state)
		for (int i = 0; i < Count; ++i)
		{
			L_Vector v = in.vectors[i];
			(v.*Transform)(in.matrices[i]);
			benchmark::DoNotOptimize(v);
		}
	PerItem(state);
}
BENCHMARK(TransformPointForm<&L_Vector::TransformPoint>)->Name("TransformPointScalar");
BENCHMARK(TransformPointForm<&L_Vector::TransformPointSSE>)->Name("TransformPointSSE");

void SlerpFastSSE(benchmark::State& state)
{
	const Inputs& in = GetInputs();
	L_Quaternion out;
	float sink = 0.0f;
	auto slerps = [&](auto slerp)
	{
		for (int i = 0; i < Count; ++i)
		{
			slerp(out, in.rotations[i], in.rotations[(i + 7) % Count], float(i) / Count);
			sink += out.w;
		}
	};
	BenchInterleaved::Race(
		state, "vs_plain", [&]
		{
			SimdPath path(true);
			slerps(L_Quaternion::SlerpFast); },
		[&]
		{
			SimdPath path(false);
			slerps(L_Quaternion::Slerp);
		});
	benchmark::DoNotOptimize(sink);
	PerItem(state);
}
BENCHMARK(SlerpFastSSE);

void BoxFrustum(benchmark::State& state)
{
	const Inputs& in = GetInputs();
	int visible = 0;
	for (auto _ : state)
		for (const L_OrientedBox& box : in.boxes)
			visible += box.IntersectsFrustum(in.frustum);
	benchmark::DoNotOptimize(visible);
	PerItem(state);
}
BENCHMARK(BoxFrustum);

void BoxBoundingSphere(benchmark::State& state)
{
	const Inputs& in = GetInputs();
	int visible = 0;
	for (auto _ : state)
		for (const L_OrientedBox& box : in.boxes)
			visible += L_OrientedBox::IsBoundingSphereVisible(box, in.frustum.planes);
	benchmark::DoNotOptimize(visible);
	PerItem(state);
}
BENCHMARK(BoxBoundingSphere);
}
