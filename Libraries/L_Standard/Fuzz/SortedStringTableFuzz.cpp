// Feeds arbitrary bytes to the sorted string table reader; what it accepts must write back to a
// block of the size it claims, and every string must be reachable.
#include "L_SortedStringTable.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::vector<uint8_t> copy(data, data + size);
	L_SortedStringTable table;
	if (!table.ReadBlock(copy.data(), uint32_t(copy.size())))
		return 0;
	for (uint32_t i = 0; i < table.GetCount(); ++i)
		if (table.GetAt(i) == nullptr)
			std::abort();
	std::vector<uint8_t> written(table.GetBlockSize());
	if (!table.WriteBlock(written.data(), uint32_t(written.size())))
		std::abort();
	return 0;
}
