// Implode and explode MB/s of our DCL codec and of StormLib in the same run, on a terrain-like
// record stream and on noise, binary literals with a 1024-byte dictionary (the compressed-block
// settings). The counter "packed" is the stream size; compare the pairs, not absolute times.
#include "CompressionSamples.h"
#include "L_DclCodec.h"
#include "StormLibOracle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr size_t SAMPLE_SIZE = 5 * 1024 * 1024;
constexpr uint32_t DICTIONARY = 1024;

const std::vector<uint8_t>& Input(int kind)
{
	static const std::vector<uint8_t> terrain = CompressionSamples::TerrainRecords(SAMPLE_SIZE);
	static const std::vector<uint8_t> noise = CompressionSamples::Random(SAMPLE_SIZE, 1);
	return kind == 0 ? terrain : noise;
}

struct Sink
{
	const std::vector<uint8_t>* input;
	size_t position = 0;
	std::vector<uint8_t>* output;
};

uint32_t Read(uint8_t* buffer, uint32_t size, void* context)
{
	Sink& sink = *static_cast<Sink*>(context);
	const size_t count = std::min<size_t>(size, sink.input->size() - sink.position);
	std::copy_n(sink.input->data() + sink.position, count, buffer);
	sink.position += count;
	return uint32_t(count);
}

bool Write(const uint8_t* data, uint32_t size, void* context)
{
	Sink& sink = *static_cast<Sink*>(context);
	sink.output->insert(sink.output->end(), data, data + size);
	return true;
}

void OursImplode(const std::vector<uint8_t>& input, std::vector<uint8_t>& packed)
{
	packed.clear();
	Sink sink{&input, 0, &packed};
	DclImplode(Read, Write, &sink, DclType::Binary, DICTIONARY);
}

void OursExplode(const std::vector<uint8_t>& packed, std::vector<uint8_t>& output)
{
	output.clear();
	Sink sink{&packed, 0, &output};
	DclExplode(Read, Write, &sink);
}

void StormLibImplode(const std::vector<uint8_t>& input, std::vector<uint8_t>& packed)
{
	StormLibOracle::Implode(input.data(), input.size(), 0, DICTIONARY, packed);
}

void StormLibExplode(const std::vector<uint8_t>& packed, std::vector<uint8_t>& output)
{
	StormLibOracle::Explode(packed.data(), packed.size(), output);
}

using Codec = void (*)(const std::vector<uint8_t>& input, std::vector<uint8_t>& output);

void Report(benchmark::State& state, size_t inputSize, size_t packedSize)
{
	state.SetBytesProcessed(int64_t(state.iterations() * inputSize));
	state.counters["packed"] = double(packedSize);
	state.counters["ratio"] = double(packedSize) / double(inputSize);
}

void Implode(benchmark::State& state, Codec implode)
{
	const std::vector<uint8_t>& input = Input(int(state.range(0)));
	std::vector<uint8_t> packed;
	packed.reserve(input.size() * 2);
	for (auto _ : state)
		implode(input, packed);
	Report(state, input.size(), packed.size());
}

// Both explodes read the same stream, StormLib's, so they decode identical work.
void Explode(benchmark::State& state, Codec explode)
{
	const std::vector<uint8_t>& input = Input(int(state.range(0)));
	std::vector<uint8_t> packed;
	StormLibImplode(input, packed);
	std::vector<uint8_t> output;
	output.reserve(input.size());
	for (auto _ : state)
		explode(packed, output);
	if (output != input)
		state.SkipWithError("explode gave other bytes");
	Report(state, input.size(), packed.size());
}
}

// Argument 0: terrain records; 1: noise.
BENCHMARK_CAPTURE(Implode, Ours, OursImplode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Implode, StormLib, StormLibImplode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Explode, Ours, OursExplode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Explode, StormLib, StormLibExplode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
