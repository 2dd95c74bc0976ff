// The model readers' checked reads: every count is checked against what remains of the file
// before anything is allocated.
#pragma once

#include "L_File.h"
#include "L_FixedString.h"

#include <cstdint>
#include <vector>

// Whether count records of at least bytesEach bytes can still follow.
inline bool FitsInFile(L_File& file, uint64_t count, uint64_t bytesEach)
{
	uint64_t remaining = 0;
	return file.GetRemaining(remaining) && (bytesEach == 0 || count <= remaining / bytesEach);
}

template <typename T>
bool ReadMeshArray(L_File& file, std::vector<T>& values, uint64_t count)
{
	if (!FitsInFile(file, count, sizeof(T)))
		return false;
	values.resize(size_t(count));
	return count == 0 || file.Read(values.data(), sizeof(T), size_t(count));
}

// One plain value in its file form (little-endian, as the engine's memory).
template <typename T>
bool ReadValue(L_File& file, T& value)
{
	return file.Read(&value, sizeof(T), 1);
}

inline bool ReadFlag(L_File& file, bool& value)
{
	uint8_t byte = 0;
	if (!file.Read(&byte, 1, 1))
		return false;
	value = byte != 0;
	return true;
}

// count values of which the first capacity are kept and the rest read and dropped.
template <typename T>
bool ReadKeptValues(L_File& file, uint32_t count, T* kept, uint32_t capacity)
{
	if (!FitsInFile(file, count, sizeof(T)))
		return false;
	for (uint32_t i = 0; i < count; ++i)
	{
		T value{};
		if (!ReadValue(file, value))
			return false;
		if (i < capacity)
			kept[i] = value;
	}
	return true;
}

// A serial string kept in a fixed string, cut to its capacity.
template <uint32_t N>
bool ReadFixedName(L_File& file, L_FixedString<N>& name)
{
	L_String text;
	if (!text.Read(file))
		return false;
	name = text;
	return true;
}
