// Reads a 10 MB file as 4-byte items, the way the database and world loaders read records,
// through L_File and through fread of the same file in the same run. The counter "bytes_per_second"
// of each pair is what to compare; absolute times depend on the machine.
#include "L_File.h"
#include "L_Path.h"
#include "L_Startup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr size_t FileSize = 10 * 1024 * 1024;

// The sample file, written once per run into the temporary folder and removed at exit.
const std::string& SampleFile()
{
	static const std::string path = [] {
		char name[] = "/tmp/tovara-bench-XXXXXX";
		const int descriptor = mkstemp(name);
		std::vector<uint32_t> words(FileSize / 4);
		for (size_t i = 0; i < words.size(); ++i)
			words[i] = uint32_t(i * 2654435761u);
		if (descriptor < 0 || write(descriptor, words.data(), FileSize) != ssize_t(FileSize))
			std::abort();
		close(descriptor);
		static const std::string kept = name;
		std::atexit([] { unlink(kept.c_str()); });
		return std::string(name);
	}();
	return path;
}

void LFileFourByteReads(benchmark::State& state)
{
	EngineStartup();
	L_String path;
	ProgramPath(SampleFile().c_str(), path);
	for (auto _ : state)
	{
		L_File file;
		if (!file.Open(path))
			state.SkipWithError("open failed");
		uint32_t sum = 0, value = 0;
		for (size_t i = 0; i < FileSize / 4; ++i)
		{
			file.ReadU32(value);
			sum += value;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileSize));
	EngineShutdown();
}

void FreadFourByteReads(benchmark::State& state)
{
	for (auto _ : state)
	{
		FILE* file = std::fopen(SampleFile().c_str(), "rb");
		if (file == nullptr)
			state.SkipWithError("open failed");
		uint32_t sum = 0, value = 0;
		for (size_t i = 0; i < FileSize / 4; ++i)
		{
			if (std::fread(&value, 4, 1, file) == 1)
				sum += value;
		}
		benchmark::DoNotOptimize(sum);
		std::fclose(file);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileSize));
}
}

BENCHMARK(LFileFourByteReads)->Unit(benchmark::kMillisecond);
BENCHMARK(FreadFourByteReads)->Unit(benchmark::kMillisecond);
