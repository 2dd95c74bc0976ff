#include "L_CompressedBlock.h"

#include "L_DclCodec.h"

#include <array>
#include <cstring>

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
}

uint32_t BlockCRC32Update(uint32_t crc, const void* data, uint32_t length)
{
	const auto& t = CRC_TABLES.table;
	const uint8_t* p = static_cast<const uint8_t*>(data);
	crc = ~crc;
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
	return ~crc;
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
