// Feeds arbitrary bytes to a sound source as a voice streams it: the probe, then the open of the
// kind the first byte asks for (the one the probe found, or WAVE, Ogg Vorbis or none whatever the
// probe said), the length, reads of the sizes a voice asks for, a rewind and a seek. Nothing may
// read or write outside the image or the output buffer, and no read may deliver more than asked.
#include "L_SoundFormat.h"
#include "L_SoundSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// Reads until the end or for a bounded number of reads, of a voice's stream buffer or less.
void ReadSome(L_SoundSource& source, std::vector<uint8_t>& out, int reads)
{
	for (int read = 0; read < reads; ++read)
	{
		const uint32_t asked = uint32_t(out.size()) >> (read % 4);
		uint32_t bytes = asked;
		const bool end = source.Read(out.data(), bytes);
		if (bytes > asked)
			__builtin_trap();
		if (end)
			return;
	}
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1 || size - 1 > 0xFFFFFFFFu)
		return 0;
	const uint8_t how = data[0];
	const uint8_t* image = data + 1;
	const uint32_t imageSize = uint32_t(size - 1);
	uint32_t key = SOUNDKEY_CALLERBITS;
	int32_t probed = SOUNDSOURCE_NONE;
	L_SoundSource::Probe(key, probed, image, imageSize);
	const int32_t kinds[] = {probed, SOUNDSOURCE_WAVE, SOUNDSOURCE_OGG, SOUNDSOURCE_NONE};
	L_SoundSource source;
	if (!source.Open(image, imageSize, kinds[how & 3]))
		return 0;
	source.Length();
	static std::vector<uint8_t> out(32768);
	ReadSome(source, out, 64);
	source.Rewind();
	ReadSome(source, out, 4);
	source.SeekToTime(float(how >> 2) * 0.01f);
	ReadSome(source, out, 4);
	source.Close();
	return 0;
}
