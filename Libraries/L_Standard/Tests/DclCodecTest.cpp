#include "CompressionSamples.h"
#include "L_CompressedBlock.h"
#include "L_DclCodec.h"
#include "StormLibOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Memory source and sink for the codec; the source hands out at most `chunk` bytes per call.
struct MemoryStream
{
	const std::vector<uint8_t>* input = nullptr;
	size_t position = 0;
	uint32_t chunk = 0xFFFFFFFF;
	std::vector<uint8_t> output;
	size_t outputLimit = SIZE_MAX;
};

uint32_t ReadMemory(uint8_t* buffer, uint32_t size, void* context)
{
	MemoryStream& stream = *static_cast<MemoryStream*>(context);
	size_t count = std::min<size_t>({size, stream.chunk, stream.input->size() - stream.position});
	std::copy_n(stream.input->data() + stream.position, count, buffer);
	stream.position += count;
	return uint32_t(count);
}

bool WriteMemory(const uint8_t* data, uint32_t size, void* context)
{
	MemoryStream& stream = *static_cast<MemoryStream*>(context);
	if (stream.output.size() + size > stream.outputLimit)
		return false;
	stream.output.insert(stream.output.end(), data, data + size);
	return true;
}

DclResult Implode(const std::vector<uint8_t>& input, DclType type, uint32_t dictionary, std::vector<uint8_t>& packed, uint32_t chunk = 0xFFFFFFFF)
{
	MemoryStream stream{&input, 0, chunk, {}, SIZE_MAX};
	const DclResult result = DclImplode(ReadMemory, WriteMemory, &stream, type, dictionary);
	packed = std::move(stream.output);
	return result;
}

// Unpacks through the callbacks and straight into memory, which must agree: the same result,
// the same bytes into a destination of exactly their size, and a refusal of one byte less. A
// destination on the heap with no room to spare lets the sanitizers see a write past its end.
DclResult Explode(const std::vector<uint8_t>& packed, std::vector<uint8_t>& unpacked)
{
	MemoryStream stream{&packed, 0, 0xFFFFFFFF, {}, SIZE_MAX};
	const DclResult result = DclExplode(ReadMemory, WriteMemory, &stream);
	unpacked = std::move(stream.output);

	std::vector<uint8_t> source = packed;
	source.reserve(1); // a real pointer even for an empty stream
	const uint32_t room = result == DclResult::Ok ? uint32_t(unpacked.size()) : 1u << 19;
	for (const uint32_t capacity : {room, room - 1})
	{
		if (capacity > room || (capacity < room && result != DclResult::Ok))
			continue; // no room below an empty output; a stream refused anyway
		const std::unique_ptr<uint8_t[]> destination(new uint8_t[capacity]);
		uint32_t written = 0;
		const DclResult direct = DclExplodeInto(source.data(), uint32_t(source.size()), destination.get(), capacity, written);
		if (capacity < room)
			EXPECT_EQ(direct, DclResult::OutputRefused) << "a destination one byte short";
		else
			EXPECT_EQ(direct, result) << "straight into memory";
		if (capacity == room && result == DclResult::Ok)
		{
			EXPECT_EQ(written, capacity);
			EXPECT_TRUE(std::equal(unpacked.begin(), unpacked.end(), destination.get())) << "straight into memory";
		}
	}
	return result;
}

std::vector<uint8_t> Sample(int kind, size_t size, uint32_t seed)
{
	switch (kind)
	{
	case 0: return CompressionSamples::Random(size, seed);
	case 1: return CompressionSamples::Text(size, seed);
	case 2: return CompressionSamples::TerrainRecords(size);
	default: return CompressionSamples::Mixed(size, seed);
	}
}

// Words of a small vocabulary, each character followed by a zero byte.
std::vector<uint8_t> Utf16Text(size_t size, uint32_t seed)
{
	std::vector<uint8_t> wide;
	for (const uint8_t c : CompressionSamples::Text(size / 2, seed))
		wide.insert(wide.end(), {c, 0});
	return wide;
}

const size_t SIZES[] = {0, 1, 2, 3, 9, 517, 518, 519, 4096, 70000, 256 * 1024};
const uint32_t DICTIONARIES[] = {1024, 2048, 4096};
}

TEST(DclCodecTest, PublishedSampleExplodes)
{
	const std::vector<uint8_t> packed = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};
	std::vector<uint8_t> unpacked;
	ASSERT_EQ(Explode(packed, unpacked), DclResult::Ok);
	EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), "AIAIAIAIAIAIA");
}

TEST(DclCodecTest, RoundTripsEveryKindSizeTypeAndDictionary)
{
	for (int kind = 0; kind < 4; ++kind)
	{
		for (size_t size : SIZES)
		{
			const std::vector<uint8_t> input = Sample(kind, size, uint32_t(size * 7 + kind));
			for (DclType type : {DclType::Binary, DclType::Ascii})
			{
				for (uint32_t dictionary : DICTIONARIES)
				{
					SCOPED_TRACE(testing::Message() << "kind " << kind << " size " << size << " type " << int(type) << " dictionary " << dictionary);
					std::vector<uint8_t> packed;
					std::vector<uint8_t> unpacked;
					ASSERT_EQ(Implode(input, type, dictionary, packed), DclResult::Ok);
					ASSERT_EQ(Explode(packed, unpacked), DclResult::Ok);
					ASSERT_EQ(unpacked, input);
				}
			}
		}
	}
}

// Repeats of every short period, each run as long as a match can be and longer, between
// random bytes: matches reaching back fewer bytes than they copy, exactly as many, and more, and
// runs of literals of every length. Both encoders' streams unpack to the input through the
// callbacks and straight into memory.
TEST(DclCodecTest, RepeatsOfEveryShortPeriodUnpack)
{
	std::vector<uint8_t> input;
	const std::vector<uint8_t> noise = CompressionSamples::Random(40000, 9);
	size_t next = 0;
	auto randomBytes = [&](size_t count)
	{
		for (size_t i = 0; i < count; ++i)
			input.push_back(noise[next++ % noise.size()]);
	};
	for (size_t period = 1; period <= 40; ++period)
	{
		for (const size_t length : {size_t(2), size_t(9), size_t(16), size_t(17), size_t(33), size_t(100), size_t(518), size_t(1300)})
		{
			randomBytes(period % 7 + 1);
			const size_t start = input.size();
			randomBytes(period);
			for (size_t i = 0; i < length; ++i)
				input.push_back(input[start + i]);
		}
	}
	for (unsigned type : {0u, 1u})
	{
		for (uint32_t dictionary : DICTIONARIES)
		{
			SCOPED_TRACE(testing::Message() << "type " << type << " dictionary " << dictionary);
			std::vector<uint8_t> ours, storm, unpacked;
			ASSERT_EQ(Implode(input, DclType(type), dictionary, ours), DclResult::Ok);
			ASSERT_TRUE(StormLibOracle::Implode(input.data(), input.size(), type, dictionary, storm));
			for (const std::vector<uint8_t>* packed : {&ours, &storm})
			{
				ASSERT_EQ(Explode(*packed, unpacked), DclResult::Ok);
				ASSERT_EQ(unpacked, input);
			}
		}
	}
}

TEST(DclCodecTest, ImplodeOutputDoesNotDependOnHowTheInputArrives)
{
	const std::vector<uint8_t> input = CompressionSamples::Mixed(200000, 5);
	std::vector<uint8_t> whole;
	ASSERT_EQ(Implode(input, DclType::Binary, 1024, whole), DclResult::Ok);
	for (uint32_t chunk : {1u, 7u, 4096u, 65537u})
	{
		std::vector<uint8_t> pieces;
		ASSERT_EQ(Implode(input, DclType::Binary, 1024, pieces, chunk), DclResult::Ok);
		EXPECT_EQ(pieces, whole) << "chunk " << chunk;
	}
}

// The packed bytes themselves, as the codec made them before small blocks stopped resetting
// whole tables and before the match search learnt to skip candidates: per input kind and size,
// the total size and the CRC-32 over the six streams of the three dictionaries and both literal
// codings. Kinds: terrain records, UTF-16 name table, mixed binary, noise, long UTF-16 text (whose
// candidates share every other byte); each input starts 1000 bytes into its sample. The longest
// inputs move the window several times.
TEST(DclCodecTest, ImplodeGivesThePinnedBytes)
{
	struct Pin
	{
		int kind;
		size_t size;
		size_t packedTotal;
		uint32_t crc;
	};
	const Pin pins[] = {
		{0, 1, 36, 0xDBBA0241u},
		{0, 2, 45, 0xFFA891B0u},
		{0, 3, 54, 0xA72DDF20u},
		{0, 64, 266, 0xC8398E02u},
		{0, 256, 744, 0x87D0E94Bu},
		{0, 768, 2011, 0x206D0C26u},
		{0, 4096, 9817, 0x3869AB70u},
		{0, 65536, 152850, 0xE027ACADu},
		{0, 200000, 465013, 0x10BD596Fu},
		{1, 1, 33, 0x7C453D7Au},
		{1, 2, 42, 0xD8EBE7C0u},
		{1, 3, 45, 0x8FAC4C8Fu},
		{1, 64, 342, 0xE0FFDA82u},
		{1, 256, 423, 0x3A3A9F04u},
		{1, 768, 794, 0x0B3457F8u},
		{1, 4096, 2707, 0x826A6574u},
		{1, 65536, 38173, 0xAFEC66E2u},
		{1, 200000, 116328, 0x70E36244u},
		{2, 1, 33, 0xB4B9D7A8u},
		{2, 2, 39, 0xAB844D3Eu},
		{2, 3, 45, 0xE530BAB3u},
		{2, 64, 257, 0x88CF6AC9u},
		{2, 256, 710, 0x6178E3AFu},
		{2, 768, 1457, 0xDAAF88C4u},
		{2, 4096, 2586, 0x99DF211Cu},
		{2, 65536, 180463, 0x52D598A7u},
		{2, 200000, 584975, 0xFACEAB01u},
		{3, 1, 36, 0x2E779608u},
		{3, 2, 45, 0xA0A20799u},
		{3, 3, 54, 0x44591204u},
		{3, 64, 522, 0xA55E8E3Cu},
		{3, 256, 2010, 0xFA72C147u},
		{3, 768, 6006, 0x64A30FBFu},
		{3, 4096, 31707, 0x83510A15u},
		{3, 65536, 506331, 0x90D57371u},
		{3, 200000, 1545449, 0x55BE9F7Fu},
		{4, 3, 48, 0x7F13CE1Du},
		{4, 256, 729, 0x68BF5B90u},
		{4, 4096, 4227, 0xD73BEE44u},
		{4, 65536, 58182, 0xC5ACBD63u},
		{4, 200000, 175406, 0x0376C89Du},
	};
	const std::vector<uint8_t> samples[] = {CompressionSamples::TerrainRecords(1 << 18), CompressionSamples::Utf16Names(1 << 18, 3),
		CompressionSamples::Mixed(1 << 18, 5), CompressionSamples::Random(1 << 18, 1), Utf16Text(1 << 18, 7)};
	for (const Pin& pin : pins)
	{
		const std::vector<uint8_t> input(samples[pin.kind].begin() + 1000, samples[pin.kind].begin() + 1000 + long(pin.size));
		uint32_t crc = 0;
		size_t total = 0;
		for (uint32_t dictionary : DICTIONARIES)
		{
			for (DclType type : {DclType::Binary, DclType::Ascii})
			{
				std::vector<uint8_t> packed;
				ASSERT_EQ(Implode(input, type, dictionary, packed), DclResult::Ok);
				crc = BlockCRC32Update(crc, packed.data(), uint32_t(packed.size()));
				total += packed.size();
			}
		}
		EXPECT_EQ(total, pin.packedTotal) << "kind " << pin.kind << " size " << pin.size;
		EXPECT_EQ(crc, pin.crc) << "kind " << pin.kind << " size " << pin.size;
	}
}

TEST(DclCodecTest, StormLibUnpacksOurStreams)
{
	for (int kind = 0; kind < 4; ++kind)
	{
		const std::vector<uint8_t> input = Sample(kind, 100000, uint32_t(kind));
		for (DclType type : {DclType::Binary, DclType::Ascii})
		{
			for (uint32_t dictionary : DICTIONARIES)
			{
				SCOPED_TRACE(testing::Message() << "kind " << kind << " type " << int(type) << " dictionary " << dictionary);
				std::vector<uint8_t> packed;
				std::vector<uint8_t> unpacked;
				ASSERT_EQ(Implode(input, type, dictionary, packed), DclResult::Ok);
				ASSERT_TRUE(StormLibOracle::Explode(packed.data(), packed.size(), unpacked));
				ASSERT_EQ(unpacked, input);
			}
		}
	}
}

TEST(DclCodecTest, WeUnpackStormLibStreams)
{
	for (int kind = 0; kind < 4; ++kind)
	{
		for (size_t size : {size_t(1), size_t(3000), size_t(100000)})
		{
			const std::vector<uint8_t> input = Sample(kind, size, uint32_t(kind + 11));
			for (unsigned type : {0u, 1u})
			{
				for (uint32_t dictionary : DICTIONARIES)
				{
					SCOPED_TRACE(testing::Message() << "kind " << kind << " size " << size << " type " << type << " dictionary " << dictionary);
					std::vector<uint8_t> packed;
					std::vector<uint8_t> unpacked;
					ASSERT_TRUE(StormLibOracle::Implode(input.data(), input.size(), type, dictionary, packed));
					ASSERT_EQ(Explode(packed, unpacked), DclResult::Ok);
					ASSERT_EQ(unpacked, input);
				}
			}
		}
	}
}

TEST(DclCodecTest, BrokenStreamsFailWithoutReadingOrWritingOutOfBounds)
{
	std::vector<uint8_t> valid;
	ASSERT_EQ(Implode(CompressionSamples::Text(3000, 2), DclType::Ascii, 2048, valid), DclResult::Ok);

	struct Case
	{
		const char* what;
		std::vector<uint8_t> packed;
		DclResult expected;
	};
	std::vector<Case> cases = {
		{"empty", {}, DclResult::BadHeader},
		{"one byte", {0x00}, DclResult::BadHeader},
		{"unknown type", {0x02, 0x04, 0xFF, 0xFF}, DclResult::BadHeader},
		{"dictionary too small", {0x00, 0x03, 0xFF, 0xFF}, DclResult::BadHeader},
		{"dictionary too large", {0x00, 0x07, 0xFF, 0xFF}, DclResult::BadHeader},
		{"no end code", {0x00, 0x04}, DclResult::BadData},
		// A match as the first token reaches before the start of the output.
		{"distance before the start", {0x00, 0x04, 0x05, 0x00, 0x00}, DclResult::BadData}};
	for (size_t length = 2; length < valid.size(); ++length)
		cases.push_back({"truncated", std::vector<uint8_t>(valid.begin(), valid.begin() + long(length)), DclResult::BadData});
	for (const Case& c : cases)
	{
		std::vector<uint8_t> unpacked;
		EXPECT_EQ(Explode(c.packed, unpacked), c.expected) << c.what << " (" << c.packed.size() << " bytes)";
	}
}

TEST(DclCodecTest, BytesAfterTheEndCodeAreRefused)
{
	// The published sample: its end code ends inside the last byte, whose padding bits are set.
	const std::vector<uint8_t> sample = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F};
	std::vector<uint8_t> longer;
	ASSERT_EQ(Implode(CompressionSamples::Text(20000, 5), DclType::Binary, 1024, longer), DclResult::Ok);
	const std::vector<uint8_t>* streams[] = {&sample, &longer};
	for (const std::vector<uint8_t>* stream : streams)
	{
		std::vector<uint8_t> unpacked;
		ASSERT_EQ(Explode(*stream, unpacked), DclResult::Ok);
		// One junk byte, a few, and enough to reach into the decoder's next input chunk.
		for (size_t junk : {size_t(1), size_t(7), size_t(DCL_INPUT_CHUNK + 3)})
		{
			std::vector<uint8_t> packed = *stream;
			packed.insert(packed.end(), junk, 0x00);
			EXPECT_EQ(Explode(packed, unpacked), DclResult::BadData) << stream->size() << " bytes and " << junk << " of junk";
		}
	}
}

TEST(DclCodecTest, RefusedWritesStopBothDirections)
{
	const std::vector<uint8_t> input = CompressionSamples::Random(300000, 3);
	MemoryStream implodeStream{&input, 0, 0xFFFFFFFF, {}, 1000};
	EXPECT_EQ(DclImplode(ReadMemory, WriteMemory, &implodeStream, DclType::Binary, 1024), DclResult::OutputRefused);
	EXPECT_LT(implodeStream.position, input.size()); // stopped early, not after reading everything

	std::vector<uint8_t> packed;
	ASSERT_EQ(Implode(std::vector<uint8_t>(300000, 0), DclType::Binary, 4096, packed), DclResult::Ok);
	MemoryStream explodeStream{&packed, 0, 0xFFFFFFFF, {}, 1000};
	EXPECT_EQ(DclExplode(ReadMemory, WriteMemory, &explodeStream), DclResult::OutputRefused);
	EXPECT_TRUE(explodeStream.output.empty());
}

TEST(DclCodecTest, UnknownArgumentsAreRefused)
{
	const std::vector<uint8_t> input(10, 1);
	std::vector<uint8_t> packed;
	EXPECT_EQ(Implode(input, DclType::Binary, 512, packed), DclResult::BadArguments);
	EXPECT_EQ(Implode(input, DclType(2), 1024, packed), DclResult::BadArguments);
	EXPECT_EQ(DclImplode(nullptr, WriteMemory, nullptr, DclType::Binary, 1024), DclResult::BadArguments);
	EXPECT_EQ(DclExplode(ReadMemory, nullptr, nullptr), DclResult::BadArguments);
	uint8_t byte = 0;
	uint32_t written = 1;
	EXPECT_EQ(DclExplodeInto(nullptr, 4, &byte, 1, written), DclResult::BadArguments);
	EXPECT_EQ(DclExplodeInto(&byte, 1, nullptr, 1, written), DclResult::BadArguments);
	EXPECT_EQ(written, 0u);
}
