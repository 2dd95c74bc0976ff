// A frame of the sample scene: 100 instances of the sample effects (each of the seven in turn)
// over a 256 x 256-cell noise terrain with the decal frame of the decal benchmark (3,000 small
// and 50 large decals, here of the sample "Decals" types), updated and drawn as the 3-D view
// does. On the recording device (its log off): update, decal and effect time per frame in ms,
// and how many such frames fit in the 16.7 ms of a 60 Hz frame. On Mesa's llvmpipe through the
// OpenGL backend (a 512 x 512 surfaceless frame, finished every frame): the decals, the effects
// and the whole frame, each drawn from a frame held still and raced in turns against the same
// draws played by a minimal GL program (MinimalGlReplay.h), timed by the processor time of the
// whole process (llvmpipe rasterises on threads of its own): vs_minimal_gl below 1 is faster
// than the plain program; pixels_differing counts the pixels where its picture strays from the
// device's. The content is built once into a temporary folder.
#include "ContentBuilder.h"
#include "ContentDescription.h"
#include "EglSurfacelessContext.h"
#include "GlDevice.h"
#include "GlRenderSystem.h"
#include "Interleaved.h"
#include "L_ArchiveRegistry.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "MessagePresenter.h"
#include "MinimalGlReplay.h"
#include "RecordingDevice.h"
#include "SampleEffectScene.h"
#include "WindowSystem.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t Tick = 16; // a 60 Hz frame
constexpr uint32_t WarmFrames = 300; // five seconds: every sample effect has looped
constexpr uint32_t GlFrame = 512;
constexpr double FrameBudgetMs = 16.7;

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

// The sample content, written once for the program and removed at exit.
const std::string& ContentRoot()
{
	static const std::string root = []
	{
		EngineStartup();
		char pattern[] = "/tmp/tovara-effect-frame-XXXXXX";
		std::string folder = mkdtemp(pattern);
		ContentDescription description;
		std::string error;
		if (!ReadContentDescription(DefaultContentDescriptionFolder(), description, error) || !BuildContent(description, folder, error))
			std::abort();
		std::atexit([]
			{ std::filesystem::remove_all(ContentRoot()); });
		return folder;
	}();
	return root;
}

RecordingSystem* g_recording = nullptr;

RenderSystem* HandOutRecording(void*)
{
	g_recording->AddRef();
	return g_recording;
}

EglSurfacelessContext& GlContext()
{
	static EglSurfacelessContext context;
	return context;
}

bool StartRecording()
{
	g_recording = new RecordingSystem;
	SetRenderSystemFactory(HandOutRecording, nullptr);
	g_recording->Log().SetRecording(false);
	L_DisplaySettings settings;
	settings.displayMode = 1;
	static int window = 0;
	return L_Rasterizer::Init(settings, &window);
}

void StopRecording()
{
	L_Rasterizer::Kill();
	SetRenderSystemFactory(nullptr, nullptr);
	g_recording->Release();
	g_recording = nullptr;
}

bool StartGl()
{
	if (!GlContext().Create())
		return false;
	InstallGlRenderSystem(&GlContext());
	SetHeadlessDisplaySize(GlFrame, GlFrame);
	L_DisplaySettings settings;
	settings.displayMode = 1;
	settings.depthFormat = D3DFMT_D24S8;
	static int window = 0;
	return L_Rasterizer::Init(settings, &window);
}

void StopGl()
{
	L_Rasterizer::Kill();
	InstallGlRenderSystem(nullptr);
	SetHeadlessDisplaySize(HeadlessDisplayWidth, HeadlessDisplayHeight);
}

enum class Part
{
	Decals,
	Effects,
	Frame,
};

// The part of the frame inside its own scene, after a clear.
void DrawPart(SampleEffectScene& scene, uint32_t now, Part part)
{
	L_Rasterizer::SetClearColor(L_Color(0xFF203040));
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
	L_Rasterizer::BeginScene();
	if (part != Part::Effects)
		scene.DrawDecals();
	if (part != Part::Decals)
		scene.DrawEffects(now);
	L_Rasterizer::EndScene();
}

// The scene open on the started rasterizer and run for WarmFrames; false (the state skipped)
// when it does not open.
bool OpenWarm(benchmark::State& state, SampleEffectScene& scene, uint32_t& now, bool gl)
{
	std::string error;
	if (!scene.Open(ContentRoot(), SampleSceneSize{}, error))
	{
		state.SkipWithError(error.c_str());
		return false;
	}
	for (uint32_t frame = 0; frame < WarmFrames; ++frame, now += Tick)
	{
		scene.Update(now);
		DrawPart(scene, now, Part::Frame);
		if (gl)
			glFinish();
	}
	return true;
}

void BM_SampleFrameRecordingDevice(benchmark::State& state)
{
	SetMessagePresenter(Quiet);
	ContentRoot();
	if (!StartRecording())
	{
		state.SkipWithError("the rasterizer does not start");
		return;
	}
	SampleEffectScene scene;
	uint32_t now = 1000;
	if (OpenWarm(state, scene, now, false))
	{
		using Clock = std::chrono::steady_clock;
		double update = 0.0, decals = 0.0, effects = 0.0;
		for (auto _ : state)
		{
			const Clock::time_point start = Clock::now();
			scene.Update(now);
			const Clock::time_point updated = Clock::now();
			DrawPart(scene, now, Part::Decals);
			const Clock::time_point decalsDrawn = Clock::now();
			DrawPart(scene, now, Part::Effects);
			const Clock::time_point effectsDrawn = Clock::now();
			update += std::chrono::duration<double>(updated - start).count();
			decals += std::chrono::duration<double>(decalsDrawn - updated).count();
			effects += std::chrono::duration<double>(effectsDrawn - decalsDrawn).count();
			now += Tick;
		}
		const double frames = double(state.iterations());
		state.counters["update_ms"] = update * 1000.0 / frames;
		state.counters["decals_ms"] = decals * 1000.0 / frames;
		state.counters["effects_ms"] = effects * 1000.0 / frames;
		state.counters["frames_in_16.7ms"] = FrameBudgetMs / ((update + decals + effects) * 1000.0 / frames);
		state.counters["running"] = double(scene.GetSystem().GetRunningCount());
		state.counters["decals"] = double(scene.GetDecalCount());
	}
	scene.Close();
	StopRecording();
}
BENCHMARK(BM_SampleFrameRecordingDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bound framebuffer of the current context, B, G, R, A bytes.
std::vector<uint32_t> ReadFramebuffer(uint32_t size)
{
	std::vector<uint32_t> pixels(size_t(size) * size);
	glReadPixels(0, 0, GLsizei(size), GLsizei(size), GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
	return pixels;
}

// Pixels whose colour differs by more than 8 in a channel.
uint32_t PixelsDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
	uint32_t differing = 0;
	for (size_t n = 0; n < a.size() && n < b.size(); ++n)
		for (uint32_t shift = 0; shift < 24; shift += 8)
			if (std::abs(int((a[n] >> shift) & 0xFF) - int((b[n] >> shift) & 0xFF)) > 8)
			{
				++differing;
				break;
			}
	return differing;
}

// One part of a frame held still on llvmpipe against its draws played by the minimal program.
void RaceOnLlvmpipe(benchmark::State& state, Part part)
{
	SetMessagePresenter(Quiet);
	ContentRoot();
	if (!StartGl())
	{
		state.SkipWithError("the rasterizer does not start");
		return;
	}
	SampleEffectScene scene;
	uint32_t now = 1000;
	if (OpenWarm(state, scene, now, true))
	{
		GlDevice* device = dynamic_cast<GlDevice*>(L_Rasterizer::GetDevice());
		MinimalGlReplay replay;
		if (device == nullptr || !replay.Prepare(GlContext(), GlFrame, GlFrame))
			state.SkipWithError("the minimal GL program does not start");
		else
		{
			// Drawing empties the effects' draw list; an update at the same time fills it again
			// with the same particles.
			scene.Update(now);
			device->SetDrawObserver(&replay);
			DrawPart(scene, now, part);
			device->SetDrawObserver(nullptr);
			glFinish();
			const std::vector<uint32_t> drawn = ReadFramebuffer(GlFrame);
			for (int warm = 0; warm < 2; ++warm)
			{
				replay.Play();
				glFinish();
			}
			// How near the peer's picture is to the device's: it shades more simply (the colour
			// times two stages' textures), so some pixels differ; the geometry and states are the same.
			state.counters["pixels_differing"] = double(PixelsDiffering(drawn, ReadFramebuffer(GlFrame)));
			BenchInterleaved::RaceWholeProcess(
				state, "vs_minimal_gl", [&]
				{ scene.Update(now); },
				[&]
				{
					DrawPart(scene, now, part);
					glFinish(); },
				[&]
				{
					replay.Play();
					glFinish();
				});
			state.counters["draws"] = double(replay.DrawCount());
			state.counters["indices"] = double(replay.IndexCount());
			state.counters["screen_space_draws"] = double(replay.TransformedDraws());
		}
		replay.Release();
	}
	scene.Close();
	StopGl();
}

void BM_DecalsLlvmpipe(benchmark::State& state)
{
	RaceOnLlvmpipe(state, Part::Decals);
}
BENCHMARK(BM_DecalsLlvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EffectsLlvmpipe(benchmark::State& state)
{
	RaceOnLlvmpipe(state, Part::Effects);
}
BENCHMARK(BM_EffectsLlvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SampleFrameLlvmpipe(benchmark::State& state)
{
	RaceOnLlvmpipe(state, Part::Frame);
}
BENCHMARK(BM_SampleFrameLlvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime();
}
