// Compressed blocks: a 12-byte header (packed size, unpacked size, CRC-32 of the unpacked bytes)
// in front of imploded data (binary literals, 1024-byte dictionary), or of the bytes themselves
// when packing would not make them smaller. Archive name tables and the large arrays of world
// files are stored this way.
#pragma once

#include <cstdint>

struct L_BlockHeader
{
	uint32_t packedSize = 0; // bytes that follow the header; equal to unpackedSize for raw bytes
	uint32_t unpackedSize = 0;
	uint32_t crc = 0; // BlockCRC32 of the unpacked bytes
};
static_assert(sizeof(L_BlockHeader) == 12);

constexpr uint32_t BLOCK_DICTIONARY_SIZE = 1024;

// Packs length bytes of source into destination and fills the header. Returns the byte count
// written (the packed size, or length when the bytes are stored raw); 0 without touching the
// header for a null pointer, a zero length or capacity, source equal to destination, or a
// capacity below length. Callers pass a capacity equal to length.
uint32_t CompressBlock(uint32_t destinationCapacity, void* destination, uint32_t length, const void* source, L_BlockHeader* header);

// Unpacks a block whose bytes (after the header) are source. Returns the unpacked size, or 0
// when the arguments, the stream, the size or the CRC are wrong. Never writes past the capacity,
// whatever the stream says.
uint32_t DecompressBlock(const void* source, uint32_t sourceLength, void* destination, uint32_t destinationCapacity, const L_BlockHeader& header);

// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value and final complement ~0).
uint32_t BlockCRC32(const void* data, uint32_t length);
// Continues a CRC over more bytes: BlockCRC32(a + b) == BlockCRC32Update(BlockCRC32(a), b).
uint32_t BlockCRC32Update(uint32_t crc, const void* data, uint32_t length);

// The most bytes a packed stream of packedSize bytes can unpack to (the longest match costs 22
// bits for 518 bytes), so a reader can refuse a header that claims more before it allocates.
inline uint64_t MaxUnpackedSize(uint32_t packedSize)
{
	return uint64_t(packedSize) * 189;
}
