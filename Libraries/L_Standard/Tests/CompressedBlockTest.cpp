/*
 * Exercises the block layer: packing a buffer into bytes plus a header, unpacking it against that
 * header, and the CRC-32 the header carries. Most tests go through Pack, hand its bytes and header
 * to DecompressBlock and compare the result with the input. The header ties the two directions
 * together, so the failure tests bend one of its fields, or the sizes passed beside it, and expect
 * a return of 0. StormLib's codec acts as an independent check that the packed bytes are a
 * standard stream.
 */
#include "CompressionSamples.h"
#include "L_CompressedBlock.h"
#include "L_DclCodec.h"
#include "StormLibOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// A block as a caller would store it: the bytes are cut to the size CompressBlock returned, so
// their count can be compared with header.packedSize.
struct PackedBlock
{
	L_BlockHeader header;
	std::vector<uint8_t> bytes;
};

PackedBlock Pack(const std::vector<uint8_t>& input)
{
	PackedBlock block;
	// As large as the input, which is both the least capacity CompressBlock accepts (99 for 100
	// bytes gives 0 below) and the size of a block stored raw.
	block.bytes.resize(input.size());
	const uint32_t size = CompressBlock(uint32_t(input.size()), block.bytes.data(), uint32_t(input.size()), input.data(), &block.header);
	// A refused call returns 0 and so leaves the bytes empty.
	block.bytes.resize(size);
	return block;
}

// The CRC a bit at a time, as its definition gives it.
uint32_t BitwiseCrc32(const uint8_t* data, size_t length)
{
	// The start value and the final inversion cancel for no input: ~0xFFFFFFFF is 0, the CRC
	// expected of zero bytes.
	uint32_t crc = 0xFFFFFFFFu;
	for (size_t i = 0; i < length; ++i)
	{
		crc ^= data[i];
		// 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
		// is mixed in only when a one is shifted out.
		for (int bit = 0; bit < 8; ++bit)
			crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
	}
	return ~crc;
}
}

TEST(CompressedBlockTest, Crc32OfTheCheckStringAndInPieces)
{
	const char* text = "123456789";
	// 0xCBF43926 is the well-known check value of this CRC for these nine digits.
	EXPECT_EQ(BlockCRC32(text, 9), 0xCBF43926u);
	EXPECT_EQ(BlockCRC32(text, 0), 0u);
	const std::vector<uint8_t> data = CompressionSamples::Random(1000, 1);
	// The update takes a finished CRC as its start, so 333 bytes followed by 667 must equal one
	// pass over 1000.
	EXPECT_EQ(BlockCRC32Update(BlockCRC32(data.data(), 333), data.data() + 333, 667), BlockCRC32(data.data(), 1000));
}

// Large inputs take a faster path than small ones: every length around its steps (16-byte
// lanes, 64-byte rounds, the size it starts at), from aligned and unaligned starts, in one call
// and continued, gives the CRC of its definition.
TEST(CompressedBlockTest, Crc32OfEveryLengthAndStartMatchesTheBitwiseDefinition)
{
	// Long enough for the furthest read: start 7 plus length 69990 ends at 69997.
	const std::vector<uint8_t> data = CompressionSamples::Random(70000, 9);
	std::vector<size_t> lengths;
	for (size_t length = 0; length <= 600; ++length)
		lengths.push_back(length);
	// 4096 + 17 leaves one lane and one byte over after whole rounds; 65536 + 48 leaves three
	// lanes and no odd bytes.
	for (size_t length : {1023u, 1024u, 1025u, 4096u + 17u, 65536u + 48u, 69990u})
		lengths.push_back(length);
	for (size_t start : {size_t(0), size_t(1), size_t(7)})
	{
		for (size_t length : lengths)
		{
			const uint8_t* p = data.data() + start;
			const uint32_t expected = BitwiseCrc32(p, length);
			ASSERT_EQ(BlockCRC32(p, uint32_t(length)), expected) << "start " << start << " length " << length;
			// Lengths 0 to 2 give a cut of 0, so the second call then continues from the CRC of
			// nothing.
			const size_t cut = length / 3;
			ASSERT_EQ(BlockCRC32Update(BlockCRC32(p, uint32_t(cut)), p + cut, uint32_t(length - cut)), expected)
				<< "start " << start << " length " << length << " in two calls";
		}
	}
}

TEST(CompressedBlockTest, CompressibleDataIsPackedAndReadsBack)
{
	for (const std::vector<uint8_t>& input : {CompressionSamples::Text(50000, 1), CompressionSamples::TerrainRecords(100000), std::vector<uint8_t>(300, 'x')})
	{
		const PackedBlock block = Pack(input);
		// A size of 0 means CompressBlock refused, and the checks below would have no block to
		// look at.
		ASSERT_GT(block.bytes.size(), 0u);
		EXPECT_LT(block.header.packedSize, block.header.unpackedSize);
		EXPECT_EQ(block.header.packedSize, block.bytes.size());
		EXPECT_EQ(block.header.unpackedSize, input.size());
		EXPECT_EQ(block.header.crc, BlockCRC32(input.data(), uint32_t(input.size())));

		std::vector<uint8_t> unpacked(input.size());
		ASSERT_EQ(DecompressBlock(block.bytes.data(), uint32_t(block.bytes.size()), unpacked.data(), uint32_t(unpacked.size()), block.header), input.size());
		EXPECT_EQ(unpacked, input);
	}
}

TEST(CompressedBlockTest, DataThatDoesNotShrinkIsStoredRaw)
{
	// The one- and two-byte inputs cannot shrink: the two header bytes of a packed stream already
	// take as much room.
	for (const std::vector<uint8_t>& input : {CompressionSamples::Random(5000, 2), std::vector<uint8_t>{7}, std::vector<uint8_t>{1, 2}})
	{
		const PackedBlock block = Pack(input);
		EXPECT_EQ(block.bytes, input);
		EXPECT_EQ(block.header.packedSize, input.size());
		EXPECT_EQ(block.header.unpackedSize, input.size());
		std::vector<uint8_t> unpacked(input.size());
		// The caller makes the same call for raw and packed blocks; here packedSize equals
		// unpackedSize and the bytes must come back as they are.
		EXPECT_EQ(DecompressBlock(block.bytes.data(), uint32_t(block.bytes.size()), unpacked.data(), uint32_t(unpacked.size()), block.header), input.size());
		EXPECT_EQ(unpacked, input);
	}
}

TEST(CompressedBlockTest, StormLibReadsOurBlocksAndWeReadItsStreams)
{
	const std::vector<uint8_t> input = CompressionSamples::Mixed(60000, 4);
	const PackedBlock ours = Pack(input);
	std::vector<uint8_t> unpacked;
	// Explode expects a bare stream, so this also relies on the mixed sample shrinking; a raw
	// block would not be a stream.
	ASSERT_TRUE(StormLibOracle::Explode(ours.bytes.data(), ours.bytes.size(), unpacked));
	EXPECT_EQ(unpacked, input);

	std::vector<uint8_t> theirs;
	ASSERT_TRUE(StormLibOracle::Implode(input.data(), input.size(), 0, 1024, theirs));
	// The fields are packed size, unpacked size and CRC, in that order. The CRC covers the
	// unpacked input, not the stream.
	const L_BlockHeader header{uint32_t(theirs.size()), uint32_t(input.size()), BlockCRC32(input.data(), uint32_t(input.size()))};
	unpacked.assign(input.size(), 0);
	EXPECT_EQ(DecompressBlock(theirs.data(), uint32_t(theirs.size()), unpacked.data(), uint32_t(unpacked.size()), header), input.size());
	EXPECT_EQ(unpacked, input);
}

TEST(CompressedBlockTest, WrongCrcGivesZeroForRawAndPackedBlocks)
{
	// The noise is stored raw and the text is packed, so both ways through DecompressBlock meet
	// the bad CRC.
	for (const std::vector<uint8_t>& input : {CompressionSamples::Random(100, 3), CompressionSamples::Text(1000, 3)})
	{
		PackedBlock block = Pack(input);
		// Flips a single bit and leaves both sizes right, so only the checksum can cause the
		// refusal.
		block.header.crc ^= 0x100;
		std::vector<uint8_t> unpacked(input.size());
		EXPECT_EQ(DecompressBlock(block.bytes.data(), uint32_t(block.bytes.size()), unpacked.data(), uint32_t(unpacked.size()), block.header), 0u);
	}
}

TEST(CompressedBlockTest, InvalidArgumentsGiveZero)
{
	std::vector<uint8_t> source(100, 1);
	std::vector<uint8_t> destination(100);
	// Recognisable values, so that a refused call that writes to the header shows up below.
	L_BlockHeader header{1, 2, 3};
	EXPECT_EQ(CompressBlock(100, destination.data(), 100, nullptr, &header), 0u);
	EXPECT_EQ(CompressBlock(100, nullptr, 100, source.data(), &header), 0u);
	EXPECT_EQ(CompressBlock(100, destination.data(), 0, source.data(), &header), 0u);
	EXPECT_EQ(CompressBlock(0, destination.data(), 100, source.data(), &header), 0u);
	// A capacity below the input size is refused up front, even though 100 equal bytes would pack
	// into far less.
	EXPECT_EQ(CompressBlock(99, destination.data(), 100, source.data(), &header), 0u);
	// Packing a buffer onto itself is refused.
	EXPECT_EQ(CompressBlock(100, source.data(), 100, source.data(), &header), 0u);
	EXPECT_EQ(header.packedSize, 1u); // the header is left alone
	EXPECT_EQ(header.crc, 3u);

	const PackedBlock block = Pack(source);
	const L_BlockHeader good = block.header;
	const uint32_t size = uint32_t(block.bytes.size());
	const uint8_t* bytes = block.bytes.data();
	EXPECT_EQ(DecompressBlock(nullptr, size, destination.data(), 100, good), 0u);
	EXPECT_EQ(DecompressBlock(bytes, size, nullptr, 100, good), 0u);
	EXPECT_EQ(DecompressBlock(bytes, 0, destination.data(), 100, good), 0u);
	// One byte fewer than the header's packed size; the next call offers one byte less room than
	// its unpacked size.
	EXPECT_EQ(DecompressBlock(bytes, size - 1, destination.data(), 100, good), 0u);
	EXPECT_EQ(DecompressBlock(bytes, size, destination.data(), 99, good), 0u);
	EXPECT_EQ(DecompressBlock(bytes, size, destination.data(), 100, L_BlockHeader{0, 100, good.crc}), 0u);
	EXPECT_EQ(DecompressBlock(bytes, size, destination.data(), 100, L_BlockHeader{size, 0, good.crc}), 0u);
	// The unchanged call succeeds, which shows that each refusal above came from the argument that
	// was altered.
	EXPECT_EQ(DecompressBlock(bytes, size, destination.data(), 100, good), 100u);
}

TEST(CompressedBlockTest, AStreamLongerThanItsHeaderSaysNeverWritesPastTheCapacity)
{
	const std::vector<uint8_t> input(5000, 'z');
	const PackedBlock block = Pack(input);
	// The block has to be a packed stream, since only then can its contents run on past what the
	// header claims.
	ASSERT_LT(block.header.packedSize, block.header.unpackedSize);
	for (uint32_t claimed : {1u, 100u, 4999u})
	{
		// The CRC matches the first claimed bytes, so a decoder that merely stopped there would
		// pass the check; the failure has to come from the length.
		const L_BlockHeader header{block.header.packedSize, claimed, BlockCRC32(input.data(), claimed)};
		// 64 guard bytes lie behind the capacity passed in. The stream holds only 'z', so a stray
		// write would change their 0xEE.
		std::vector<uint8_t> destination(claimed + 64, 0xEE);
		EXPECT_EQ(DecompressBlock(block.bytes.data(), uint32_t(block.bytes.size()), destination.data(), claimed, header), 0u);
		for (size_t i = claimed; i < destination.size(); ++i)
			ASSERT_EQ(destination[i], 0xEE) << "byte " << i << " of a capacity of " << claimed;
	}
	// A header that claims more than the stream holds fails too.
	const L_BlockHeader longer{block.header.packedSize, 5001, block.header.crc};
	std::vector<uint8_t> destination(5001);
	EXPECT_EQ(DecompressBlock(block.bytes.data(), uint32_t(block.bytes.size()), destination.data(), 5001, longer), 0u);
}

TEST(CompressedBlockTest, JunkAfterTheStreamFailsTheBlock)
{
	const std::vector<uint8_t> input = CompressionSamples::Text(6000, 6);
	const PackedBlock block = Pack(input);
	ASSERT_LT(block.header.packedSize, block.header.unpackedSize);
	std::vector<uint8_t> unpacked(input.size());
	for (uint32_t junk : {1u, 2u, 100u})
	{
		std::vector<uint8_t> bytes = block.bytes;
		bytes.insert(bytes.end(), junk, 0x5A);
		// The stream with junk behind it, given as the block's bytes.
		EXPECT_EQ(DecompressBlock(bytes.data(), uint32_t(bytes.size()), unpacked.data(), uint32_t(unpacked.size()), block.header), 0u) << junk;
		// A header whose packed size counts the junk too.
		L_BlockHeader larger = block.header;
		// Now the byte count and the header agree, so the refusal must come from the stream ending
		// before its bytes do.
		larger.packedSize += junk;
		EXPECT_EQ(DecompressBlock(bytes.data(), larger.packedSize, unpacked.data(), uint32_t(unpacked.size()), larger), 0u) << junk;
	}
	// Without the junk the same block unpacks.
	EXPECT_EQ(DecompressBlock(block.bytes.data(), block.header.packedSize, unpacked.data(), uint32_t(unpacked.size()), block.header), input.size());
}

TEST(CompressedBlockTest, StreamsEndingAtAChunkBoundaryAreAccepted)
{
	// Noise packs to about 9/8 of its size; find inputs whose packed streams end exactly at, just
	// before and just after the end of the decoder's first input chunk.
	std::vector<uint8_t> source = CompressionSamples::Random(8000, 9);
	// Pure noise would be stored raw, and its packed size would then just be the input size; the
	// text at the front saves enough to keep these blocks packed.
	std::copy_n(CompressionSamples::Text(2000, 9).begin(), 2000, source.begin()); // make it shrink
	std::vector<uint32_t> targets = {DCL_INPUT_CHUNK - 1, DCL_INPUT_CHUNK, DCL_INPUT_CHUNK + 1};
	// Packed sizes grow with the input size; start near the targets and step until all are met.
	for (size_t size = 3000; size < source.size() && !targets.empty(); ++size)
	{
		const std::vector<uint8_t> input(source.begin(), source.begin() + long(size));
		const PackedBlock block = Pack(input);
		// Skips half the gap so as not to jump over a target: 1000 bytes short moves on 500
		// inputs, which add about 563 packed bytes. The condition also keeps the unsigned
		// subtraction from wrapping.
		if (block.header.packedSize + 40 < DCL_INPUT_CHUNK)
			size += (DCL_INPUT_CHUNK - block.header.packedSize) / 2; // far below: skip ahead
		const auto target = std::find(targets.begin(), targets.end(), block.header.packedSize);
		if (target == targets.end())
			continue;
		// Each target is met once; the loop ends when none is left.
		targets.erase(target);
		std::vector<uint8_t> unpacked(input.size());
		EXPECT_EQ(DecompressBlock(block.bytes.data(), block.header.packedSize, unpacked.data(), uint32_t(unpacked.size()), block.header), input.size());
		EXPECT_EQ(unpacked, input);
	}
	// The message is evaluated only on failure, so front() is not called on an empty vector.
	EXPECT_TRUE(targets.empty()) << "no input packs to " << targets.front() << " bytes";
}
