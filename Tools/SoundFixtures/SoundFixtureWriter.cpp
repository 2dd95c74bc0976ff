// Writes one sound file of the test signal: the sample-content builder's and a developer's
// way to get sounds in the formats the editor plays (mono, 44100 Hz, 16-bit).
//
//   SoundFixtureWriter pcm|adpcm|ogg <output> <milliseconds> [seed]
#include "SoundFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
	if (argc < 4)
	{
		std::fprintf(stderr, "usage: SoundFixtureWriter pcm|adpcm|ogg <output> <milliseconds> [seed]\n");
		return 2;
	}
	const uint32_t rate = 44100;
	const uint32_t frames = uint32_t(std::strtoul(argv[3], nullptr, 10) * rate / 1000);
	const uint32_t seed = argc > 4 ? uint32_t(std::strtoul(argv[4], nullptr, 10)) : 1;
	const std::vector<int16_t> signal = MakeTestSignal(frames, 1, rate, seed);
	SoundBytes bytes;
	if (std::strcmp(argv[1], "pcm") == 0)
		bytes = WriteWavePcm(signal, 1, rate, 16);
	else if (std::strcmp(argv[1], "adpcm") == 0)
		bytes = WriteWaveMsAdpcm(signal, 1, rate);
	else if (std::strcmp(argv[1], "ogg") == 0)
		bytes = WriteOggVorbis(signal, 1, rate);
	if (bytes.empty() || !WriteFile(argv[2], bytes))
	{
		std::fprintf(stderr, "SoundFixtureWriter: could not write %s\n", argv[2]);
		return 1;
	}
	return 0;
}
