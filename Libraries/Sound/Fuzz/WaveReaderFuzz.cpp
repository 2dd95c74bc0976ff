// Feeds arbitrary bytes to the WAVE reader: open, probe and read to the end must never touch
// memory outside the image or the output buffer.
#include "L_SoundSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > 0xFFFFFFFFu)
		return 0;
	uint32_t key = 0;
	int32_t kind = -1;
	L_SoundSource::Probe(key, kind, data, uint32_t(size));
	L_WaveReader reader;
	if (!reader.Open(data, uint32_t(size), false))
		return 0;
	reader.Length();
	std::vector<uint8_t> out(32768);
	for (int pass = 0; pass < 2; ++pass)
	{
		for (int reads = 0; reads < 4096; ++reads)
		{
			uint32_t bytes = uint32_t(out.size()) >> (reads % 4);
			const bool end = reader.Read(out.data(), bytes);
			if (bytes > out.size())
				__builtin_trap();
			if (end)
				break;
		}
		reader.SeekToTime(0.01f);
	}
	return 0;
}
