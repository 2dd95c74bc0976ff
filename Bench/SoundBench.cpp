// The streaming tick's worst case with every voice of the editor's pool playing Ogg Vorbis, and
// decode speed of our sources beside the libraries' own on the same files. Compare the pairs
// and the tick against its 40 ms period, not absolute times.
#include "L_SoundDevice.h"
#include "L_SoundSource.h"
#include "L_SoundVoicePool.h"
#include "L_Startup.h"
#include "ManualPcmSink.h"
#include "SoundFixtures.h"
#include "StreamTimer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace
{
constexpr uint32_t Rate = 44100;

const SoundBytes& OggFile()
{
	static const SoundBytes file = WriteOggVorbis(MakeTestSignal(Rate * 5, 1, Rate), 1, Rate);
	return file;
}

const SoundBytes& AdpcmFile()
{
	static const SoundBytes file = WriteWaveMsAdpcm(MakeTestSignal(Rate * 10, 1, Rate), 1, Rate);
	return file;
}

// Reads the file to its end in ring-sized pieces, as a voice does, once per iteration.
void DecodeWithOurSource(benchmark::State& state, const SoundBytes& file, int32_t kind)
{
	std::vector<uint8_t> buffer(32768);
	int64_t bytes = 0;
	for (auto _ : state)
	{
		L_SoundSource source;
		if (!source.Open(file.data(), uint32_t(file.size()), kind))
		{
			state.SkipWithError("the source did not open");
			break;
		}
		for (bool end = false; !end;)
		{
			uint32_t count = uint32_t(buffer.size());
			end = source.Read(buffer.data(), count);
			bytes += count;
		}
		source.Close();
	}
	state.SetBytesProcessed(bytes);
}

// CPU time of this thread: a tick's own cost, without the time the machine gave to others.
double ThreadCpuSeconds()
{
	timespec now{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Of that, the part spent in the kernel (page faults, reclaim) rather than in our code.
double ThreadSystemSeconds()
{
	rusage usage{};
	getrusage(RUSAGE_THREAD, &usage);
	return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
}

// The editor's pool, 30 looping Ogg voices, a tick every 40 ms of output. Each iteration is one
// tick; "worst_ms" is the slowest tick of the run, "period_ms" the budget it must stay far below.
void StreamingTick30Ogg(benchmark::State& state)
{
	EngineStartup();
	PcmMixer mixer;
	ManualPcmSink sink(mixer);
	ManualTimerClock clock;
	uint32_t keys[1] = {0x241};
	uint32_t sizes[1] = {30};
	L_SoundSettings settings;
	settings.mixer = &mixer;
	settings.clock = &clock;
	settings.period = StreamTimer::MaximumPeriod; // the benchmark runs the ticks itself
	settings.resolution = 5;
	settings.groupCount = 1;
	settings.groupKeys = keys;
	settings.groupSizes = sizes;
	L_SoundDevice::Init(settings);
	L_SoundVoicePool::Init(settings);
	// Voices start a little apart, as they would in the editor, so their decoding does not
	// fall into step.
	std::vector<SoundBytes> files;
	for (int voice = 0; voice < 30; ++voice)
		files.push_back(WriteOggVorbis(MakeTestSignal(Rate * 2 + 997 * voice, 1, Rate, voice + 1), 1, Rate));
	for (int voice = 0; voice < 30; ++voice)
	{
		L_Sound3DParams request;
		request.looping = 1;
		if (L_SoundVoicePool::Play(request, files[voice].data(), uint32_t(files[voice].size()), nullptr, 0, 0.0f, 0.0f) == 0)
			state.SkipWithError("a voice did not start");
		sink.Advance(Rate / 30 / 25);
	}

	double worst = 0.0, worstCpu = 0.0, total = 0.0;
	int64_t worstTick = 0;
	double worstSystem = 0.0;
	int64_t ticks = 0;
	std::vector<double> times;
	times.reserve(state.max_iterations);
	for (auto _ : state)
	{
		sink.Advance(Rate * 40 / 1000);
		clock.Advance(40);
		const auto start = std::chrono::steady_clock::now();
		const double cpuStart = ThreadCpuSeconds();
		const double systemStart = ThreadSystemSeconds();
		L_SoundVoicePool::Tick();
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		const double cpu = ThreadCpuSeconds() - cpuStart;
		if (cpu > worstCpu)
		{
			worstCpu = cpu;
			worstTick = ticks;
			worstSystem = ThreadSystemSeconds() - systemStart;
		}
		state.SetIterationTime(seconds);
		worst = std::max(worst, seconds);
		total += seconds;
		times.push_back(seconds);
		++ticks;
	}
	// The worst tick of a shared machine is often a preemption; the 99th percentile shows the
	// tick's own cost beside it.
	std::sort(times.begin(), times.end());
	state.counters["p99_ms"] = times.empty() ? 0.0 : times[times.size() * 99 / 100] * 1000.0;
	state.counters["worst_ms"] = worst * 1000.0;
	state.counters["worst_cpu_ms"] = worstCpu * 1000.0;
	state.counters["worst_cpu_tick"] = double(worstTick);
	state.counters["worst_cpu_kernel_ms"] = worstSystem * 1000.0;
	state.counters["mean_ms"] = ticks > 0 ? total * 1000.0 / double(ticks) : 0.0;
	state.counters["period_ms"] = 40.0;
	state.counters["busy_voices"] = L_SoundVoicePool::BusyVoiceCount();
	L_SoundVoicePool::Kill();
	L_SoundDevice::Kill();
}
BENCHMARK(StreamingTick30Ogg)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Our Ogg source (libvorbisfile over the memory image with our callbacks), read in ring-sized
// pieces as a voice reads it.
void OggDecodeOurs(benchmark::State& state)
{
	DecodeWithOurSource(state, OggFile(), 1);
}
BENCHMARK(OggDecodeOurs)->Unit(benchmark::kMillisecond);

// libvorbisfile on its own: its stdio callbacks over the same bytes in memory.
void OggDecodeVorbisfile(benchmark::State& state)
{
	SoundBytes file = OggFile();
	std::vector<char> buffer(32768);
	int64_t bytes = 0;
	for (auto _ : state)
	{
		FILE* stream = fmemopen(file.data(), file.size(), "rb");
		OggVorbis_File vorbis;
		if (ov_open(stream, &vorbis, nullptr, 0) != 0)
		{
			state.SkipWithError("ov_open failed");
			break;
		}
		long got;
		while ((got = ov_read(&vorbis, buffer.data(), int(buffer.size()), 0, 2, 1, nullptr)) > 0)
			bytes += got;
		ov_clear(&vorbis);
	}
	state.SetBytesProcessed(bytes);
}
BENCHMARK(OggDecodeVorbisfile)->Unit(benchmark::kMillisecond);

// Our MS-ADPCM decoder, read in ring-sized pieces.
void AdpcmDecodeOurs(benchmark::State& state)
{
	DecodeWithOurSource(state, AdpcmFile(), 0);
}
BENCHMARK(AdpcmDecodeOurs)->Unit(benchmark::kMillisecond);

// libsndfile decoding the same file from memory to 16-bit samples.
void AdpcmDecodeLibsndfile(benchmark::State& state)
{
	const SoundBytes& file = AdpcmFile();
	int64_t bytes = 0;
	for (auto _ : state)
	{
		const std::vector<int16_t> samples = DecodeWithSndfile(file);
		bytes += int64_t(samples.size() * 2);
		benchmark::DoNotOptimize(samples.data());
	}
	state.SetBytesProcessed(bytes);
}
BENCHMARK(AdpcmDecodeLibsndfile)->Unit(benchmark::kMillisecond);
}
