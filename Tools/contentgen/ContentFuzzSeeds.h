// Fuzz seeds of real size from a built sample-content tree: for a fuzz target, the largest real
// files of the forms it reads, framed as it reads them (its selector byte, its index length).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ContentFuzzSeed
{
	std::string name; // "sample-..."
	std::vector<uint8_t> bytes;
};

// The target's seeds. False with a message when the tree cannot be opened or read, when the
// target reads no form the tree holds, or when a real file is longer than maxLength: a bounded
// run would never try it, so the target's limit must grow.
bool GatherContentFuzzSeeds(const std::string& target, const std::string& contentFolder, uint32_t maxLength, std::vector<ContentFuzzSeed>& seeds,
	std::string& error);
