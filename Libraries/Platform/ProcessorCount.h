// How many processors this process may run on: those its affinity mask allows, which a
// container, a CI slot or taskset can hold to far fewer than the machine has (the machine's
// count would start eight threads on one processor). Everything that sizes its threads by the
// processors asks here. The decision is a pure function of what the system answered, so any
// mask can be described to it.
#pragma once

#include <cstdint>
#include <vector>

struct ProcessorReadings
{
	bool affinityRead = false; // the system gave this thread's affinity mask
	std::vector<uint64_t> affinityMask; // one bit a processor the thread may run on
	uint32_t machineProcessors = 0; // std::thread::hardware_concurrency: 0 when unknown
};

// The processors of the mask when it was read and names any; otherwise the machine's; at
// least 1.
uint32_t MapProcessorReadings(const ProcessorReadings& readings);

// What the system answers now for the calling thread, which new threads inherit.
ProcessorReadings ReadProcessorReadings();

// MapProcessorReadings of the readings taken the first time it is asked, for the whole run:
// asked on paths that run many times a second, and a thread's count is fixed when it starts.
uint32_t UsableProcessorCount();
