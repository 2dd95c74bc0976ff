/*
 * Counts the processors open to the calling thread from the bits of its affinity mask, falling
 * back to the machine's count and then to 1. Reading the system and deciding are separate steps,
 * and the combined result is cached for the process.
 */
#include "ProcessorCount.h"

#include <bit>
#include <cerrno>
#include <thread>
#include <utility>

#include <sched.h>

namespace
{
// The kernel refuses a mask shorter than its own: 1024 processors first, then twice as many
// each time, up to this many bytes.
constexpr size_t LargestMaskBytes = 1 << 16;
}

uint32_t MapProcessorReadings(const ProcessorReadings& readings)
{
	uint32_t allowed = 0;
	if (readings.affinityRead)
		for (const uint64_t word : readings.affinityMask)
			allowed += uint32_t(std::popcount(word));
	// Covers both a failed read and a mask without bits.
	if (allowed == 0)
		allowed = readings.machineProcessors;
	return allowed == 0 ? 1 : allowed;
}

ProcessorReadings ReadProcessorReadings()
{
	ProcessorReadings readings;
	readings.machineProcessors = std::thread::hardware_concurrency();
	for (size_t bytes = sizeof(cpu_set_t); bytes <= LargestMaskBytes; bytes *= 2)
	{
		std::vector<uint64_t> mask(bytes / sizeof(uint64_t), 0);
		if (sched_getaffinity(0, mask.size() * sizeof(uint64_t), reinterpret_cast<cpu_set_t*>(mask.data())) == 0)
		{
			readings.affinityRead = true;
			readings.affinityMask = std::move(mask);
			break;
		}
		// EINVAL can mean the mask was too short, so a doubled one is tried; a larger mask would
		// not cure other errors.
		if (errno != EINVAL)
			break;
	}
	return readings;
}

uint32_t UsableProcessorCount()
{
	static const uint32_t processors = MapProcessorReadings(ReadProcessorReadings());
	return processors;
}
