// Loading speed of texture files held in memory: TGA at 24 and 32 bits, DDS streamed level by
// level, and DDS decoded on the CPU when the adapter lacks DXT. memcpy of the file is the
// bandwidth limit; compare bytes per second.
#include "L_File.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_String.h"
#include "L_Texture.h"
#include "MessagePresenter.h"
#include "RecordingDevice.h"
#include "TextureWriters.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
int g_window = 0;
// MakeSystem reads this flag instead of its context argument, so it has to hold the wanted value
// before the rasterizer starts.
bool g_withoutDxt = false;

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

RenderSystem* MakeSystem(void*)
{
	RecordingSystem* system = new RecordingSystem;
	// With recording off, the device's log adds neither time nor growing memory to the measured
	// loads.
	system->Log().SetRecording(false);
	if (g_withoutDxt)
		system->SetFormatSupported(0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, false);
	return system;
}

// Keeps the rasterizer up for one benchmark run. The loaders declare it first, so it is destroyed
// last, after every texture of the loop is gone.
struct Started
{
	explicit Started(bool withoutDxt)
	{
		EngineStartup();
		SetMessagePresenter(Quiet);
		// Set ahead of the factory and Init, so that MakeSystem sees this run's choice and not the
		// one left by the run before.
		g_withoutDxt = withoutDxt;
		SetRenderSystemFactory(MakeSystem, nullptr);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		L_Rasterizer::Init(settings, &g_window);
	}
	~Started() { L_Rasterizer::Kill(); }
};

// Built on the first call and shared from then on; the callers ask for it before their timed
// loops.
const TextureWriters::Image& Pattern()
{
	static const TextureWriters::Image image = TextureWriters::TestPattern(512, 512);
	return image;
}

void LoadTga(benchmark::State& state, uint32_t bits)
{
	Started started(false);
	const std::vector<uint8_t> bytes = TextureWriters::WriteTga(Pattern(), bits, false);
	for (auto _ : state)
	{
		L_File file;
		file.OpenMemory(bytes.data(), bytes.size(), false);
		L_Texture texture;
		benchmark::DoNotOptimize(texture.ReadTgaFile(file, false));
		// The release is inside the loop, so its cost counts as part of the load.
		texture.Kill();
	}
	// Counts the file's bytes, not the decoded pixels, which keeps the rate comparable with the
	// memcpy figure.
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void LoadDds(benchmark::State& state, bool withoutDxt)
{
	Started started(withoutDxt);
	// Ten levels take 512 down to 1: 512, 256, 128, 64, 32, 16, 8, 4, 2, 1.
	const std::vector<uint8_t> bytes = TextureWriters::WriteDds(TextureWriters::BuildMipChain(Pattern(), 10), 1);
	const L_String name("bench.dds");
	for (auto _ : state)
	{
		L_File file;
		file.OpenMemory(bytes.data(), bytes.size(), false);
		L_Texture texture;
		benchmark::DoNotOptimize(texture.LoadFromFileData(file, name, false));
		texture.Kill();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void Tga24(benchmark::State& state) { LoadTga(state, 24); }
void Tga32(benchmark::State& state) { LoadTga(state, 32); }
void DdsStreamed(benchmark::State& state) { LoadDds(state, false); }
void DdsDecoded(benchmark::State& state) { LoadDds(state, true); }

void MemcpyOfTheTga32(benchmark::State& state)
{
	const std::vector<uint8_t> bytes = TextureWriters::WriteTga(Pattern(), 32, false);
	// Allocated once outside the loop, so only the copying is timed.
	std::vector<uint8_t> copy(bytes.size());
	for (auto _ : state)
	{
		std::memcpy(copy.data(), bytes.data(), bytes.size());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

BENCHMARK(Tga24);
BENCHMARK(Tga32);
BENCHMARK(DdsStreamed);
BENCHMARK(DdsDecoded);
BENCHMARK(MemcpyOfTheTga32);
}
