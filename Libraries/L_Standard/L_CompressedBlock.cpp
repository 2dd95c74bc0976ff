#include "L_CompressedBlock.h"

#include "L_DclCodec.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
// Eight tables, so the CRC takes eight bytes per step.
struct CrcTables
{
	std::array<std::array<uint32_t, 256>, 8> table{};

	constexpr CrcTables()
	{
		for (uint32_t i = 0; i < 256; ++i)
		{
			uint32_t crc = i;
			for (int bit = 0; bit < 8; ++bit)
				crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
			table[0][i] = crc;
		}
		for (uint32_t i = 0; i < 256; ++i)
		{
			for (int t = 1; t < 8; ++t)
				table[t][i] = (table[t - 1][i] >> 8) ^ table[0][table[t - 1][i] & 0xFF];
		}
	}
};
constexpr CrcTables CRC_TABLES;

// The state the implode works through: a source to read and a bounded destination.
struct BlockStream
{
	const uint8_t* source = nullptr;
	uint32_t sourceSize = 0;
	uint32_t readPosition = 0;
	uint8_t* destination = nullptr;
	uint32_t capacity = 0;
	uint32_t writePosition = 0;
	bool endOfInput = false; // the codec asked for more after the source was used up
	bool ok = true; // every write fitted
};

uint32_t ReadFromBlock(uint8_t* buffer, uint32_t size, void* context)
{
	BlockStream& stream = *static_cast<BlockStream*>(context);
	const uint32_t remaining = stream.sourceSize - stream.readPosition;
	if (remaining == 0)
	{
		stream.endOfInput = true;
		return 0;
	}
	const uint32_t count = size < remaining ? size : remaining;
	std::memcpy(buffer, stream.source + stream.readPosition, count);
	stream.readPosition += count;
	return count;
}

bool WriteToBlock(const uint8_t* data, uint32_t size, void* context)
{
	BlockStream& stream = *static_cast<BlockStream*>(context);
	if (size > stream.capacity - stream.writePosition)
	{
		stream.ok = false;
		return false;
	}
	std::memcpy(stream.destination + stream.writePosition, data, size);
	stream.writePosition += size;
	return true;
}

// The CRC's running state (its complement) over length bytes, eight at a time.
uint32_t TableCrc(uint32_t crc, const uint8_t* p, size_t length)
{
	const auto& t = CRC_TABLES.table;
	while (length >= 8)
	{
		uint32_t low;
		uint32_t high;
		std::memcpy(&low, p, 4);
		std::memcpy(&high, p + 4, 4);
		low ^= crc;
		crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^ t[3][high & 0xFF] ^
			t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
		p += 8;
		length -= 8;
	}
	while (length-- > 0)
		crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
	return crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TOVARA_CRC_FOLDING 1

#define TOVARA_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

TOVARA_FOLDING_TARGET inline __m128i LoadLane(const uint8_t* at)
{
	return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// A lane carried forward over the distance the constants stand for, added to the lane there.
TOVARA_FOLDING_TARGET inline __m128i FoldLane(__m128i lane, __m128i constants, __m128i next)
{
	const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
	const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
	return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// The same state over a multiple of 16 bytes, at least 64, by carry-less multiplication: four
// 16-byte lanes are folded forward 64 bytes at a time, then into one lane, which a Barrett
// reduction brings down to the 32-bit remainder. The constants are powers of x modulo the
// polynomial, bit-reflected as the CRC is.
TOVARA_FOLDING_TARGET uint32_t FoldedCrc(uint32_t crc, const uint8_t* p, size_t length)
{
	__m128i x1 = _mm_xor_si128(LoadLane(p), _mm_cvtsi32_si128(int(crc)));
	__m128i x2 = LoadLane(p + 16);
	__m128i x3 = LoadLane(p + 32);
	__m128i x4 = LoadLane(p + 48);
	p += 64;
	length -= 64;
	const __m128i by64 = _mm_set_epi64x(0x1C6E41596, 0x154442BD4);
	for (; length >= 64; p += 64, length -= 64)
	{
		x1 = FoldLane(x1, by64, LoadLane(p));
		x2 = FoldLane(x2, by64, LoadLane(p + 16));
		x3 = FoldLane(x3, by64, LoadLane(p + 32));
		x4 = FoldLane(x4, by64, LoadLane(p + 48));
	}
	const __m128i by16 = _mm_set_epi64x(0x0CCAA009E, 0x1751997D0);
	x1 = FoldLane(x1, by16, x2);
	x1 = FoldLane(x1, by16, x3);
	x1 = FoldLane(x1, by16, x4);
	for (; length >= 16; p += 16, length -= 16)
		x1 = FoldLane(x1, by16, LoadLane(p));

	// 128 bits to 64, then to 32 with 32 zero bits appended, then the Barrett reduction.
	const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
	x1 = _mm_xor_si128(_mm_clmulepi64_si128(by16, x1, 0x01), _mm_srli_si128(x1, 8));
	const __m128i r5 = _mm_set_epi64x(0, 0x163CD6124);
	x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), r5, 0x00), _mm_srli_si128(x1, 4));
	const __m128i barrett = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
	__m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), barrett, 0x10);
	t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
	return uint32_t(_mm_extract_epi32(_mm_xor_si128(t, x1), 1));
}

bool CanFoldCrc()
{
	static const bool can = []
	{
		__builtin_cpu_init();
		return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
	}();
	return can;
}
#endif
}

uint32_t BlockCRC32Update(uint32_t crc, const void* data, uint32_t length)
{
	const uint8_t* p = static_cast<const uint8_t*>(data);
	crc = ~crc;
#ifdef TOVARA_CRC_FOLDING
	// Large blocks (a world's vertex records) fold many times faster than the tables go.
	if (length >= 256 && CanFoldCrc())
	{
		const uint32_t folded = length & ~15u;
		crc = FoldedCrc(crc, p, folded);
		p += folded;
		length -= folded;
	}
#endif
	return ~TableCrc(crc, p, length);
}

uint32_t BlockCRC32(const void* data, uint32_t length)
{
	return BlockCRC32Update(0, data, length);
}

uint32_t CompressBlock(uint32_t destinationCapacity, void* destination, uint32_t length, const void* source, L_BlockHeader* header)
{
	if (source == nullptr || destination == nullptr || header == nullptr || length == 0 || destinationCapacity == 0 ||
		source == destination || destinationCapacity < length)
		return 0;

	BlockStream stream;
	stream.source = static_cast<const uint8_t*>(source);
	stream.sourceSize = length;
	stream.destination = static_cast<uint8_t*>(destination);
	stream.capacity = destinationCapacity;
	const DclResult result = DclImplode(ReadFromBlock, WriteToBlock, &stream, DclType::Binary, BLOCK_DICTIONARY_SIZE);

	const uint32_t crc = BlockCRC32(source, length);
	// A packed size equal to the length would read back as raw bytes, so it must not be kept.
	if (result == DclResult::Ok && stream.endOfInput && stream.ok && stream.writePosition < length)
	{
		*header = {stream.writePosition, length, crc};
		return stream.writePosition;
	}
	std::memcpy(destination, source, length);
	*header = {length, length, crc};
	return length;
}

uint32_t DecompressBlock(const void* source, uint32_t sourceLength, void* destination, uint32_t destinationCapacity, const L_BlockHeader& header)
{
	if (source == nullptr || destination == nullptr || sourceLength == 0 || destinationCapacity == 0 || source == destination ||
		header.packedSize == 0 || header.unpackedSize == 0 || sourceLength < header.packedSize || destinationCapacity < header.unpackedSize)
		return 0;

	if (header.packedSize == header.unpackedSize)
	{
		std::memcpy(destination, source, header.unpackedSize);
		return BlockCRC32(destination, header.unpackedSize) == header.crc ? header.unpackedSize : 0;
	}

	// The destination is bounded by the header's size, so a stream that says more stops there.
	uint32_t written = 0;
	if (DclExplodeInto(static_cast<const uint8_t*>(source), sourceLength, static_cast<uint8_t*>(destination), header.unpackedSize, written) !=
			DclResult::Ok ||
		written != header.unpackedSize)
		return 0;
	return BlockCRC32(destination, header.unpackedSize) == header.crc ? header.unpackedSize : 0;
}
