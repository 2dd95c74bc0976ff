// A saved block written by hand, byte by byte and little-endian, so that a reader is never
// checked against the writer's own idea of the format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SavedBlockBytes
{
	std::vector<uint8_t> bytes;

	SavedBlockBytes& U32(uint32_t value)
	{
		for (int i = 0; i < 4; ++i)
			bytes.push_back(uint8_t(value >> (8 * i)));
		return *this;
	}
	SavedBlockBytes& Byte(uint8_t value)
	{
		bytes.push_back(value);
		return *this;
	}
	SavedBlockBytes& Cut(size_t size)
	{
		bytes.resize(size);
		return *this;
	}
};
