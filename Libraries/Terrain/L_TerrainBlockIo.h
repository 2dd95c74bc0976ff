// What the terrain and lake sections of the world file share: single values written or read
// whole, and the compressed block of vertex records.
#pragma once

#include "L_CompressedBlock.h"
#include "L_DclCodec.h"
#include "L_File.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

template <typename T>
bool PutSectionValue(L_File& file, const T& value)
{
	return file.Write(&value, sizeof value, 1);
}

template <typename T>
bool GetSectionValue(L_File& file, T& value)
{
	return file.Read(&value, sizeof value, 1);
}

inline bool IsPositiveFinite(float v)
{
	return v > 0.0f && std::isfinite(v);
}

// Packs bytes into a block: its header, then the packed bytes.
inline bool WriteSectionBlock(L_File& file, const uint8_t* raw, uint32_t bytes)
{
	std::unique_ptr<uint8_t[]> packed(new uint8_t[bytes]);
	L_BlockHeader header;
	const uint32_t packedSize = CompressBlock(bytes, packed.get(), bytes, raw, &header);
	return packedSize != 0 && PutSectionValue(file, header) && file.Write(packed.get(), 1, packedSize);
}

// The packed bytes of a block that must unpack to exactly size bytes, from a packed stream that
// can hold them and lies in the file. Null when it does not.
inline std::unique_ptr<uint8_t[]> ReadSectionPackedBytes(L_File& file, uint64_t size, L_BlockHeader& header)
{
	uint64_t remaining = 0;
	if (!GetSectionValue(file, header) || header.unpackedSize != size || header.packedSize == 0 ||
		header.packedSize > header.unpackedSize || header.unpackedSize > MaxUnpackedSize(header.packedSize) ||
		!file.GetRemaining(remaining) || header.packedSize > remaining)
		return nullptr;
	std::unique_ptr<uint8_t[]> packed(new uint8_t[header.packedSize]);
	if (!file.Read(packed.get(), 1, header.packedSize))
		return nullptr;
	return packed;
}

// Reads a block that must unpack to exactly size bytes, from a packed stream that can hold
// them and lies in the file; the CRC is checked by the unpacking. Null when it does not.
inline std::unique_ptr<uint8_t[]> ReadSectionBlock(L_File& file, uint64_t size)
{
	L_BlockHeader header;
	const std::unique_ptr<uint8_t[]> packed = ReadSectionPackedBytes(file, size, header);
	if (packed == nullptr)
		return nullptr;
	std::unique_ptr<uint8_t[]> raw(new uint8_t[header.unpackedSize]);
	if (DecompressBlock(packed.get(), header.packedSize, raw.get(), header.unpackedSize, header) != header.unpackedSize)
		return nullptr;
	return raw;
}

// The same block as ReadSectionBlock accepts, its bytes handed to take(data, count) in order as
// they unpack, a window of a few kilobytes at a time: no buffer of the whole block is written
// and read back, and the window stays in the cache. False for every block ReadSectionBlock
// refuses; take may have had some of its bytes by then.
template <typename Take>
bool ReadSectionBlockInPieces(L_File& file, uint64_t size, Take& take)
{
	L_BlockHeader header;
	const std::unique_ptr<uint8_t[]> packed = ReadSectionPackedBytes(file, size, header);
	if (packed == nullptr)
		return false;
	if (header.packedSize == header.unpackedSize)
	{
		if (BlockCRC32(packed.get(), header.unpackedSize) != header.crc)
			return false;
		take(static_cast<const uint8_t*>(packed.get()), header.unpackedSize);
		return true;
	}
	struct Pieces
	{
		const uint8_t* packed;
		uint32_t packedSize;
		uint32_t read;
		uint32_t capacity;
		uint32_t written;
		uint32_t crc;
		Take& take;
	} pieces{packed.get(), header.packedSize, 0, header.unpackedSize, 0, 0, take};
	const DclReadFn read = [](uint8_t* buffer, uint32_t count, void* context) -> uint32_t
	{
		Pieces& p = *static_cast<Pieces*>(context);
		const uint32_t given = count < p.packedSize - p.read ? count : p.packedSize - p.read;
		std::memcpy(buffer, p.packed + p.read, given);
		p.read += given;
		return given;
	};
	// A stream that says more than the header's size stops there, as the unpacking into a
	// buffer of that size does.
	const DclWriteFn write = [](const uint8_t* data, uint32_t count, void* context)
	{
		Pieces& p = *static_cast<Pieces*>(context);
		if (count > p.capacity - p.written)
			return false;
		p.crc = BlockCRC32Update(p.crc, data, count);
		p.written += count;
		p.take(data, count);
		return true;
	};
	return DclExplode(read, write, &pieces) == DclResult::Ok && pieces.written == header.unpackedSize && pieces.crc == header.crc;
}
