// Serial-form tests write into a memory file and read back from a byte vector, so fixtures are
// plain hex and truncations are a shorter vector.
#pragma once

#include "L_File.h"

#include <cstdint>
#include <cstring>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Calls write(file) on a fresh memory file; the bytes written, and whether write succeeded.
template <typename Writer>
Bytes WriteToBytes(Writer write, bool* succeeded = nullptr)
{
	L_File file;
	file.CreateMemory();
	const bool ok = write(file);
	if (succeeded != nullptr)
		*succeeded = ok;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	file.GetMemoryBlock(data, size);
	return Bytes(data, data + size);
}

// A read-only file over the given bytes (kept alive by the caller).
inline void OpenBytes(L_File& file, const Bytes& bytes)
{
	file.OpenMemory(bytes.data(), bytes.size(), false);
}

inline void AppendU32(Bytes& bytes, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		bytes.push_back(uint8_t(value >> (8 * i)));
}

inline void AppendF32(Bytes& bytes, float value)
{
	uint32_t bits;
	std::memcpy(&bits, &value, 4);
	AppendU32(bytes, bits);
}

// Bytes from hex text; spaces and line breaks are ignored.
inline Bytes FromHex(const char* text)
{
	Bytes bytes;
	int high = -1;
	for (const char* c = text; *c != 0; ++c)
	{
		int value;
		if (*c >= '0' && *c <= '9')
			value = *c - '0';
		else if (*c >= 'A' && *c <= 'F')
			value = *c - 'A' + 10;
		else if (*c >= 'a' && *c <= 'f')
			value = *c - 'a' + 10;
		else
			continue;
		if (high < 0)
			high = value;
		else
		{
			bytes.push_back(uint8_t(high << 4 | value));
			high = -1;
		}
	}
	return bytes;
}
