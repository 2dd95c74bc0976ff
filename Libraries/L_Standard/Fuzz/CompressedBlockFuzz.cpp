// Feeds arbitrary block headers and streams to DecompressBlock: it must fail or succeed without
// reading or writing outside its buffers, and what it accepts must carry the header's CRC.
#include "L_CompressedBlock.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < sizeof(L_BlockHeader))
		return 0;
	L_BlockHeader header;
	std::memcpy(&header, data, sizeof(header));
	const uint8_t* stream = data + sizeof(header);
	const uint32_t streamSize = uint32_t(size - sizeof(header));
	// Exact-size buffers, so the sanitizer sees any byte outside them.
	const uint32_t capacity = header.unpackedSize < (1u << 20) ? header.unpackedSize : (1u << 20);
	std::vector<uint8_t> copy(stream, stream + streamSize);
	std::vector<uint8_t> destination(capacity);
	const uint32_t result = DecompressBlock(copy.data(), streamSize, destination.data(), capacity, header);
	if (result != 0 && (result != header.unpackedSize || BlockCRC32(destination.data(), result) != header.crc))
		std::abort();
	return 0;
}
