// Arc-length tables of a 50-key spline: the table build against a key lookup per sample.
#include "L_HermiteSpline.h"
#include "L_Startup.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int Keys = 50;

L_HermiteSpline MakePath()
{
	EngineStartup();
	L_HermiteSpline spline;
	spline.SetTangentMode(L_HermiteSpline::KochanekBartels);
	spline.SetArcLength(true);
	for (int i = 0; i < Keys; ++i)
		spline.AddKey(L_Vector(float(i) * 10.0f, std::sin(float(i) * 0.7f) * 30.0f, 5.0f + float(i % 4)));
	spline.ComputeTangents(false);
	return spline;
}

void BuildTables(benchmark::State& state)
{
	L_HermiteSpline spline = MakePath();
	for (auto _ : state)
	{
		spline.BuildArcLengthTables();
		benchmark::DoNotOptimize(spline.GetTotalLength());
	}
}
BENCHMARK(BuildTables)->Unit(benchmark::kMillisecond);

// The same samples through Evaluate, whose key lookups walk the list from its start.
void SumThroughKeyLookup(benchmark::State& state)
{
	const L_HermiteSpline spline = MakePath();
	for (auto _ : state)
	{
		float length = 0.0f;
		for (int s = 0; s < Keys - 1; ++s)
		{
			L_Vector previous = spline.FindKey(s)->position;
			for (int j = 0; j < 100; ++j)
				for (int k = 0; k < 100; ++k)
				{
					L_Vector point;
					spline.Evaluate(point, float(s) + (float(j) * 0.01f + float(k) * 0.0001f));
					length += previous.Distance(point);
					previous = point;
				}
		}
		benchmark::DoNotOptimize(length);
	}
}
BENCHMARK(SumThroughKeyLookup)->Unit(benchmark::kMillisecond);
}
