// Implode raced against StormLib in the same run (see Interleaved.h: "ratio" is our time over
// StormLib's) over four kinds of input, block sizes from 64 bytes to 8 MB, the three dictionary
// sizes and both literal codings; "size_ratio" is our packed size over StormLib's. Small blocks
// are imploded in batches of different blocks cut from one sample, so neither side packs the
// same bytes twice in a row. Explode of StormLib's streams is raced the same way.
//   Implode/<kind>/<block bytes>/<dictionary bits>/<ascii>
// kinds: 0 terrain records, 1 UTF-16 name table, 2 mixed binary, 3 already compressed (noise),
// 4 long regular UTF-16 text (words of a small vocabulary).
#include "CompressionSamples.h"
#include "Interleaved.h"
#include "L_DclCodec.h"
#include "StormLibOracle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr size_t SAMPLE_SIZE = 8 * 1024 * 1024;
constexpr size_t BATCH_BYTES = 256 * 1024; // bytes packed per timed run of small blocks

std::vector<uint8_t> Utf16Text(size_t size)
{
	const std::vector<uint8_t> narrow = CompressionSamples::Text(size / 2, 7);
	std::vector<uint8_t> wide;
	wide.reserve(size);
	for (const uint8_t c : narrow)
	{
		wide.push_back(c);
		wide.push_back(0);
	}
	return wide;
}

const std::vector<uint8_t>& Sample(int kind)
{
	static const std::vector<uint8_t> samples[5] = {CompressionSamples::TerrainRecords(SAMPLE_SIZE),
		CompressionSamples::Utf16Names(SAMPLE_SIZE, 3), CompressionSamples::Mixed(SAMPLE_SIZE, 5),
		CompressionSamples::Random(SAMPLE_SIZE, 1), Utf16Text(SAMPLE_SIZE)};
	return samples[kind];
}

struct Sink
{
	const uint8_t* input;
	size_t size;
	size_t position = 0;
	std::vector<uint8_t>* output;
};

uint32_t Read(uint8_t* buffer, uint32_t size, void* context)
{
	Sink& sink = *static_cast<Sink*>(context);
	const size_t count = std::min<size_t>(size, sink.size - sink.position);
	std::copy_n(sink.input + sink.position, count, buffer);
	sink.position += count;
	return uint32_t(count);
}

bool Write(const uint8_t* data, uint32_t size, void* context)
{
	Sink& sink = *static_cast<Sink*>(context);
	sink.output->insert(sink.output->end(), data, data + size);
	return true;
}

void OursImplode(const uint8_t* data, size_t size, bool ascii, uint32_t dictionary, std::vector<uint8_t>& packed)
{
	packed.clear();
	Sink sink{data, size, 0, &packed};
	DclImplode(Read, Write, &sink, ascii ? DclType::Ascii : DclType::Binary, dictionary);
}

// StormLib with one work buffer for every call, as its callers use it.
void StormImplode(const uint8_t* data, size_t size, bool ascii, uint32_t dictionary, std::vector<uint8_t>& packed, std::vector<char>& work)
{
	packed.clear();
	StormLibOracle::Stream stream{data, size, 0, &packed};
	unsigned type = ascii ? 1 : 0;
	unsigned dictionarySize = dictionary;
	implode(StormLibOracle::Read, StormLibOracle::Write, work.data(), &stream, &type, &dictionarySize);
}

void Implode(benchmark::State& state)
{
	const std::vector<uint8_t>& sample = Sample(int(state.range(0)));
	const size_t block = size_t(state.range(1));
	const uint32_t dictionary = 64u << state.range(2);
	const bool ascii = state.range(3) != 0;
	// Blocks taken in turn from the sample; each timed run packs one batch of them.
	const size_t blocksPerRun = std::max<size_t>(1, BATCH_BYTES / block);
	const size_t blockCount = sample.size() / block;
	size_t next = 0;
	std::vector<uint8_t> ours, storm, unpacked;
	std::vector<char> work(StormLibOracle::WORK_BUFFER_SIZE);
	ours.reserve(block * 2 + 64);
	storm.reserve(block * 2 + 64);
	uint64_t oursBytes = 0, stormBytes = 0;

	// Our streams must unpack to the input, by StormLib's decoder.
	OursImplode(sample.data(), block, ascii, dictionary, ours);
	if (!StormLibOracle::Explode(ours.data(), ours.size(), unpacked) || !std::equal(unpacked.begin(), unpacked.end(), sample.begin(), sample.begin() + long(block)) || unpacked.size() != block)
		state.SkipWithError("StormLib does not unpack our stream to the input");

	size_t first = 0;
	BenchInterleaved::Race(
		state,
		[&]
		{
			first = next;
			for (size_t i = 0; i < blocksPerRun; ++i)
			{
				OursImplode(sample.data() + (first + i) % blockCount * block, block, ascii, dictionary, ours);
				oursBytes += ours.size();
			}
		},
		[&]
		{
			for (size_t i = 0; i < blocksPerRun; ++i)
			{
				StormImplode(sample.data() + (first + i) % blockCount * block, block, ascii, dictionary, storm, work);
				stormBytes += storm.size();
			}
			next = (first + blocksPerRun) % blockCount;
		});
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blocksPerRun * block));
	state.counters["size_ratio"] = stormBytes != 0 ? double(oursBytes) / double(stormBytes) : 0.0;
	// The same two figures under the names the speed and size goals give them.
	state.counters["implode_vs_stormlib"] = state.counters["ratio"];
	state.counters["size_vs_stormlib"] = state.counters["size_ratio"];
}

// Both explodes read the same stream, StormLib's, so they decode identical work.
void Explode(benchmark::State& state)
{
	const std::vector<uint8_t>& sample = Sample(int(state.range(0)));
	std::vector<uint8_t> packed, ours, storm;
	StormLibOracle::Implode(sample.data(), sample.size(), 0, 1024, packed);
	ours.reserve(sample.size());
	BenchInterleaved::Race(
		state,
		[&]
		{
			ours.clear();
			Sink sink{packed.data(), packed.size(), 0, &ours};
			DclExplode(Read, Write, &sink);
		},
		[&]
		{ StormLibOracle::Explode(packed.data(), packed.size(), storm); });
	if (ours != sample)
		state.SkipWithError("explode gave other bytes");
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sample.size()));
}

void ImplodeArguments(benchmark::internal::Benchmark* benchmark)
{
	for (int64_t kind = 0; kind < 5; ++kind)
		for (int64_t block : {64, 256, 768, 4096, 16384, 65536, 1 << 20, int(SAMPLE_SIZE)})
			for (int64_t dictionaryBits = 4; dictionaryBits <= 6; ++dictionaryBits)
				for (int64_t ascii = 0; ascii <= 1; ++ascii)
					benchmark->Args({kind, block, dictionaryBits, ascii});
}
}

BENCHMARK(Implode)->Apply(ImplodeArguments)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(Explode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
