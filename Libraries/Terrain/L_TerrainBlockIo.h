// What the terrain and lake sections of the world file share: single values written or read
// whole, and the compressed block of vertex records.
#pragma once

#include "L_CompressedBlock.h"
#include "L_File.h"

#include <cmath>
#include <cstdint>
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

// Reads a block that must unpack to exactly size bytes, from a packed stream that can hold
// them and lies in the file; the CRC is checked by the unpacking. Null when it does not.
inline std::unique_ptr<uint8_t[]> ReadSectionBlock(L_File& file, uint64_t size)
{
	L_BlockHeader header;
	uint64_t remaining = 0;
	if (!GetSectionValue(file, header) || header.unpackedSize != size || header.packedSize == 0 ||
		header.packedSize > header.unpackedSize || header.unpackedSize > MaxUnpackedSize(header.packedSize) ||
		!file.GetRemaining(remaining) || header.packedSize > remaining)
		return nullptr;
	std::unique_ptr<uint8_t[]> packed(new uint8_t[header.packedSize]);
	if (!file.Read(packed.get(), 1, header.packedSize))
		return nullptr;
	std::unique_ptr<uint8_t[]> raw(new uint8_t[header.unpackedSize]);
	if (DecompressBlock(packed.get(), header.packedSize, raw.get(), header.unpackedSize, header) != header.unpackedSize)
		return nullptr;
	return raw;
}
