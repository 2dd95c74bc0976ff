#include "CompressionSamples.h"
#include "L_DclCodec.h"
#include "StormLibOracle.h"

#include <gtest/gtest.h>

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

DclResult Explode(const std::vector<uint8_t>& packed, std::vector<uint8_t>& unpacked)
{
	MemoryStream stream{&packed, 0, 0xFFFFFFFF, {}, SIZE_MAX};
	const DclResult result = DclExplode(ReadMemory, WriteMemory, &stream);
	unpacked = std::move(stream.output);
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
		{"distance before the start", {0x00, 0x04, 0x05, 0x00, 0x00}, DclResult::BadData},
	};
	for (size_t length = 2; length < valid.size(); ++length)
		cases.push_back({"truncated", std::vector<uint8_t>(valid.begin(), valid.begin() + long(length)), DclResult::BadData});
	for (const Case& c : cases)
	{
		std::vector<uint8_t> unpacked;
		EXPECT_EQ(Explode(c.packed, unpacked), c.expected) << c.what << " (" << c.packed.size() << " bytes)";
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
}
