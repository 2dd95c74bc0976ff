// One frame of the sample level in the 3D view, drawn by the view on Mesa's llvmpipe through
// the OpenGL backend into a 1024 x 768 surfaceless frame and finished every frame, with the
// camera over the rippled pond and the shader-material stones.
//   Frame: the frame with the shader slots filled (the pond's rippled reflection drawn by the
//   reflection program, the stones by their pixel programs) against the same frame with the
//   slots emptied and the lakes at detail level 1, which is what a context without GLSL draws
//   (shaders_vs_fixed: the shaders' time over the fixed-function one). Each frame follows the
//   water's tick of the picture timer, as the editor animates it before the repaint, on the
//   engine's tick count held by the benchmark: it goes on by the ripples' default step (66 ms) a
//   frame, the same for both sides, so that both move the same water and the level-2 side its
//   bump coordinates too. The two take turns, each made
//   ready untimed before its run, and are timed by the processor time of the whole process,
//   since llvmpipe rasterises on threads of its own.
#include "CLakeManager.h"
#include "CLakeTool.h"
#include "CLightTool.h"
#include "CTerrainTool.h"
#include "CWedDoc.h"
#include "HeadlessViewBench.h"
#include "Interleaved.h"
#include "L_LakeRipples.h"
#include "L_PixelShaderManager.h"
#include "L_VertexShaderManager.h"
#include "LakeRippleMarkers.h"
#include "ObjectTool.h"
#include "PlatformTime.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t Width = 1024, Height = 768;

std::vector<uint8_t> SampleWorld()
{
	std::ifstream file(std::string(TOVARA_SAMPLE_CONTENT) + "/Levels/Sample.wor", std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class ShaderBench
{
public:
	ShaderBench()
		: m_session(Width, Height, TOVARA_SAMPLE_CONTENT, "TovaraShaderFrameBench.wor", []
			  {
				  // The tools that draw parts of the frame: the ground, the objects, the lights
				  // with the sun's shadows, the lakes.
				  RegisterTerrainTool();
				  RegisterObjectTool();
				  RegisterLightTool();
				  RegisterLakeTool();
				  return SampleWorld(); })
	{
		if (m_session.Failure() != nullptr)
			return;
		// Over the reed pond and the two stones.
		m_session.View().GetCamera().Place(L_Vector(9.0f, 7.0f, 10.0f), L_Vector(9.0f, 17.0f, 0.0f));
	}

	const char* Failure() const
	{
		if (const char* failure = m_session.Failure())
			return failure;
		if (!L_PixelShaderManager::HasSlot(3) || !L_VertexShaderManager::HasSlot(2))
			return "the shader slots are empty: no GLSL on this context";
		if (RippledLakes() == 0)
			return "no lake shows its rippled reflection";
		return nullptr;
	}

	uint32_t RippledLakes() const
	{
		uint32_t count = 0;
		for (const CLake* lake : m_session.Document().GetLakes().GetLakesInUse())
			count += lake->GetDetailLevel() == 2 ? 1 : 0;
		return count;
	}

	// The slots filled or emptied, and the lakes at the level that goes with them.
	void UseShaders(bool shaders)
	{
		if (shaders == m_shaders)
			return;
		m_shaders = shaders;
		if (shaders)
		{
			L_PixelShaderManager::Init();
			L_VertexShaderManager::Init();
		}
		else
		{
			L_PixelShaderManager::Kill();
			L_VertexShaderManager::Kill();
		}
		// The next selection of any slot reaches the device, filled or empty.
		L_PixelShaderManager::ForgetSelection();
		L_VertexShaderManager::ForgetSelection();
		m_session.Document().GetLakes().SetDetailLevel(shaders ? 2 : 1);
	}

	// The picture timer's water tick, then the frame it repaints.
	void Frame()
	{
		m_clock.Step(L_LakeRipples::DefaultUpdateInterval);
		CWedDoc& document = m_session.Document();
		document.GetLakes().Animate(GetTickCount(), CollectRippleMarkers(document.GetMarkers()));
		m_session.Frame();
	}

private:
	// The engine's tick count held by the benchmark from its start, which the frame reads too.
	class HeldClock
	{
	public:
		HeldClock() : m_tick(GetTickCount()) { InstallTickCountSource(&Read, this); }
		~HeldClock() { RemoveTickCountSource(this); }
		HeldClock(const HeldClock&) = delete;
		HeldClock& operator=(const HeldClock&) = delete;
		void Step(uint32_t milliseconds) { m_tick += milliseconds; }

	private:
		static uint32_t Read(void* context) { return static_cast<HeldClock*>(context)->m_tick; }
		uint32_t m_tick;
	};

	HeldClock m_clock;
	HeadlessViewSession m_session;
	bool m_shaders = true;
};

void Frame(benchmark::State& state)
{
	static ShaderBench bench;
	if (const char* failure = bench.Failure())
	{
		state.SkipWithError(failure);
		return;
	}
	state.counters["rippled_lakes"] = double(bench.RippledLakes());
	// Every program built before the race.
	for (bool shaders : {true, false})
	{
		bench.UseShaders(shaders);
		bench.Frame();
	}
	BenchInterleaved::RaceOn(
		CLOCK_PROCESS_CPUTIME_ID, state, []
		{ bench.UseShaders(true); },
		[]
		{ bench.UseShaders(false); },
		[]
		{ bench.Frame(); },
		[]
		{ bench.Frame(); },
		1.0);
	state.counters["shaders_vs_fixed"] = state.counters["ratio"];
	bench.UseShaders(true);
}
} // namespace

BENCHMARK(Frame)->Unit(benchmark::kMillisecond)->Iterations(40);
