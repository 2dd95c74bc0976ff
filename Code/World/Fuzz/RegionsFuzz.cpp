// Loads arbitrary bytes as a region graph, as a world file's passability section would: the load
// must fail or leave a graph that saves to bytes which load back and save the same.
#include "L_File.h"
#include "Regions.h"

#include <cstdlib>
#include <vector>

namespace
{
std::vector<uint8_t> SaveToBytes(const Regions& regions)
{
	L_File out;
	out.CreateMemory();
	if (!regions.Save(out))
		std::abort();
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	out.GetMemoryBlock(data, size);
	return std::vector<uint8_t>(data, data + size);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	L_File in;
	in.OpenMemory(data, size, false);
	Regions regions;
	if (!regions.Load(in))
		return 0;
	const std::vector<uint8_t> first = SaveToBytes(regions);
	L_File again;
	again.OpenMemory(first.data(), first.size(), false);
	Regions back;
	if (!back.Load(again) || SaveToBytes(back) != first)
		std::abort();
	return 0;
}
