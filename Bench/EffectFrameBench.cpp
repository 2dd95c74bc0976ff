// A frame of the sample scene: 100 instances of the sample effects (each of the seven in turn)
// over a 256 x 256-cell noise terrain with the decal frame of the decal benchmark (3,000 small
// and 50 large decals, here of the sample "Decals" types), updated and drawn as the 3-D view
// does, on the recording device (its log off) and on Mesa's llvmpipe through the OpenGL backend
// (a 512 x 512 surfaceless frame, finished every frame). The content is built once into a
// temporary folder. Counters: update and draw time per frame in ms, and how many such frames
// fit in the 16.7 ms of a 60 Hz frame.
#include "ContentBuilder.h"
#include "ContentDescription.h"
#include "EglSurfacelessContext.h"
#include "GlRenderSystem.h"
#include "L_ArchiveRegistry.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "MessagePresenter.h"
#include "RecordingDevice.h"
#include "SampleEffectScene.h"
#include "WindowSystem.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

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

void DrawFrame(SampleEffectScene& scene, uint32_t now, bool finish)
{
	L_Rasterizer::SetClearColor(L_Color(0xFF203040));
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
	L_Rasterizer::BeginScene();
	scene.Draw(now);
	L_Rasterizer::EndScene();
	if (finish)
		glFinish();
}

void RunFrames(benchmark::State& state, bool gl)
{
	SetMessagePresenter(Quiet);
	const std::string& root = ContentRoot();
	if (!(gl ? StartGl() : StartRecording()))
	{
		state.SkipWithError("the rasterizer does not start");
		return;
	}
	SampleEffectScene scene;
	std::string error;
	if (!scene.Open(root, SampleSceneSize{}, error))
	{
		state.SkipWithError(error.c_str());
		scene.Close();
		gl ? StopGl() : StopRecording();
		return;
	}
	uint32_t now = 1000;
	for (uint32_t frame = 0; frame < WarmFrames; ++frame, now += Tick)
	{
		scene.Update(now);
		DrawFrame(scene, now, gl);
	}
	using Clock = std::chrono::steady_clock;
	double updateSeconds = 0.0, drawSeconds = 0.0;
	for (auto _ : state)
	{
		const Clock::time_point start = Clock::now();
		scene.Update(now);
		const Clock::time_point updated = Clock::now();
		DrawFrame(scene, now, gl);
		const Clock::time_point drawn = Clock::now();
		updateSeconds += std::chrono::duration<double>(updated - start).count();
		drawSeconds += std::chrono::duration<double>(drawn - updated).count();
		now += Tick;
	}
	const double frames = double(state.iterations());
	state.counters["update_ms"] = updateSeconds * 1000.0 / frames;
	state.counters["draw_ms"] = drawSeconds * 1000.0 / frames;
	state.counters["frames_in_16.7ms"] = FrameBudgetMs / ((updateSeconds + drawSeconds) * 1000.0 / frames);
	state.counters["running"] = double(scene.GetSystem().GetRunningCount());
	state.counters["decals"] = double(scene.GetDecalCount());
	scene.Close();
	gl ? StopGl() : StopRecording();
}

void BM_SampleFrameRecordingDevice(benchmark::State& state)
{
	RunFrames(state, false);
}
BENCHMARK(BM_SampleFrameRecordingDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SampleFrameLlvmpipe(benchmark::State& state)
{
	RunFrames(state, true);
}
BENCHMARK(BM_SampleFrameLlvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime();
}
