// Reads a 10 MB file as 4-byte items, the way the database and world loaders read records,
// through L_File, raced in the same run against an inline buffered reader (the floor for a
// buffered reader) and against the C library's fread.
#include "Interleaved.h"
#include "L_File.h"
#include "L_Path.h"
#include "L_Startup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr size_t FileSize = 10 * 1024 * 1024;

// The sample file, written once per run into the temporary folder and removed at exit.
const std::string& SampleFile()
{
	static const std::string path = []
	{
		char name[] = "/tmp/tovara-bench-XXXXXX";
		const int descriptor = mkstemp(name);
		std::vector<uint32_t> words(FileSize / 4);
		for (size_t i = 0; i < words.size(); ++i)
			words[i] = uint32_t(i * 2654435761u);
		if (descriptor < 0 || write(descriptor, words.data(), FileSize) != ssize_t(FileSize))
			std::abort();
		close(descriptor);
		static const std::string kept = name;
		std::atexit([]
			{ unlink(kept.c_str()); });
		return std::string(name);
	}();
	return path;
}

uint32_t LFileSum(const L_String& path, benchmark::State& state)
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
	return sum;
}

// The peer: the least a buffered reader can do, a 64 KB buffer and a cursor checked inline.
uint32_t InlineReaderSum(const char* path)
{
	const int descriptor = open(path, O_RDONLY);
	static uint8_t buffer[64 * 1024];
	size_t at = 0, fill = 0;
	uint32_t sum = 0, value = 0;
	for (size_t i = 0; i < FileSize / 4; ++i)
	{
		if (fill - at < 4)
		{
			const size_t kept = fill - at;
			std::memmove(buffer, buffer + at, kept);
			const ssize_t got = read(descriptor, buffer + kept, sizeof buffer - kept);
			fill = kept + (got > 0 ? size_t(got) : 0);
			at = 0;
			if (fill < 4)
				break;
		}
		std::memcpy(&value, buffer + at, 4);
		at += 4;
		sum += value;
	}
	close(descriptor);
	return sum;
}

uint32_t FreadSum(const char* path)
{
	FILE* file = std::fopen(path, "rb");
	uint32_t sum = 0, value = 0;
	for (size_t i = 0; file != nullptr && i < FileSize / 4; ++i)
		if (std::fread(&value, 4, 1, file) == 1)
			sum += value;
	if (file != nullptr)
		std::fclose(file);
	return sum;
}

// "ratio": L_File's time over the peer's (Interleaved.h); both sum the same words.
void FourByteReadsAgainst(benchmark::State& state, uint32_t (*peerSum)(const char* path))
{
	EngineStartup();
	L_String path;
	ProgramPath(SampleFile().c_str(), path);
	uint32_t ours = 0, peer = 0;
	BenchInterleaved::Race(
		state, [&]
		{ ours = LFileSum(path, state); },
		[&]
		{ peer = peerSum(SampleFile().c_str()); });
	if (ours != peer)
		state.SkipWithError("the two readers summed different words");
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileSize));
	EngineShutdown();
}

void FourByteReadsAgainstInlineReader(benchmark::State& state)
{
	FourByteReadsAgainst(state, InlineReaderSum);
}

void FourByteReadsAgainstFread(benchmark::State& state)
{
	FourByteReadsAgainst(state, FreadSum);
}
}

BENCHMARK(FourByteReadsAgainstInlineReader)->Unit(benchmark::kMillisecond);
BENCHMARK(FourByteReadsAgainstFread)->Unit(benchmark::kMillisecond);
