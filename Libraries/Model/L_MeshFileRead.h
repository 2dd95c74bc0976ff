// The mesh reader's array read: the count is checked against what remains of the file before
// anything is allocated.
#pragma once

#include "L_File.h"

#include <cstdint>
#include <vector>

template <typename T>
bool ReadMeshArray(L_File& file, std::vector<T>& values, uint64_t count)
{
	uint64_t remaining = 0;
	if (!file.GetRemaining(remaining) || count > remaining / sizeof(T))
		return false;
	values.resize(size_t(count));
	return count == 0 || file.Read(values.data(), sizeof(T), size_t(count));
}
