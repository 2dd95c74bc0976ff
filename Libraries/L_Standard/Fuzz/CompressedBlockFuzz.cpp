// Feeds arbitrary block headers and streams to DecompressBlock: it must fail or succeed without
// reading or writing outside its buffers, and what it accepts must carry the header's CRC.
#include "L_CompressedBlock.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define TOVARA_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define TOVARA_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#endif
#endif
#ifndef TOVARA_POISON
#define TOVARA_POISON(address, size) ((void)(address), (void)(size))
#define TOVARA_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace
{
constexpr uint32_t LargestDestination = 1u << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < sizeof(L_BlockHeader))
		return 0;
	L_BlockHeader header;
	std::memcpy(&header, data, sizeof(header));
	const uint8_t* stream = data + sizeof(header);
	const uint32_t streamSize = uint32_t(size - sizeof(header));
	// One destination for every input, neither allocated nor cleared each time: the input's part
	// ends where the buffer ends and the part before it is poisoned, so the sanitizer still sees
	// any byte written outside the destination.
	static const std::unique_ptr<uint8_t[]> buffer(new uint8_t[LargestDestination]);
	const uint32_t capacity = header.unpackedSize < LargestDestination ? header.unpackedSize : LargestDestination;
	uint8_t* destination = buffer.get() + (LargestDestination - capacity);
	TOVARA_POISON(buffer.get(), LargestDestination - capacity);
	std::vector<uint8_t> copy(stream, stream + streamSize);
	const uint32_t result = DecompressBlock(copy.data(), streamSize, destination, capacity, header);
	TOVARA_UNPOISON(buffer.get(), LargestDestination - capacity);
	if (result != 0 && (result != header.unpackedSize || BlockCRC32(destination, result) != header.crc))
		std::abort();
	return 0;
}
