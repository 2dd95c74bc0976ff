// Writes one sound file of the test signal: the sample-content builder's and a developer's
// way to get sounds in the formats the editor plays (mono, 44100 Hz, 16-bit).
//
//   SoundFixtureWriter pcm|adpcm|ogg <output> <milliseconds> [seed]
#include "L_Startup.h"
#include "SoundFixtures.h"
#include "ToolCommandLine.h"

#include <cstdio>
#include <cstring>

namespace
{
// Ten minutes: longer than any sound of the content, and still a few tens of megabytes.
constexpr uint32_t MaxMilliseconds = 10 * 60 * 1000;

int Usage()
{
	std::fprintf(stderr, "usage: SoundFixtureWriter pcm|adpcm|ogg <output> <milliseconds> [seed]\n");
	return ExitBadArguments;
}
}

int main(int argc, char** argv)
{
	EngineStartup();
	if (argc < 4 || argc > 5)
		return Usage();
	const char* kind = argv[1];
	if (std::strcmp(kind, "pcm") != 0 && std::strcmp(kind, "adpcm") != 0 && std::strcmp(kind, "ogg") != 0)
		return Usage();
	uint32_t milliseconds = 0, seed = 1;
	if (!ParseCommandNumber("SoundFixtureWriter", "the length in milliseconds", argv[3], 1, MaxMilliseconds, milliseconds) ||
		(argc > 4 && !ParseCommandNumber("SoundFixtureWriter", "the seed", argv[4], 0, 0xFFFFFFFFu, seed)))
		return ExitBadArguments;

	const uint32_t rate = 44100;
	const uint32_t frames = uint32_t(uint64_t(milliseconds) * rate / 1000);
	const std::vector<int16_t> signal = MakeTestSignal(frames, 1, rate, seed);
	SoundBytes bytes;
	if (std::strcmp(kind, "pcm") == 0)
		bytes = WriteWavePcm(signal, 1, rate, 16);
	else if (std::strcmp(kind, "adpcm") == 0)
		bytes = WriteWaveMsAdpcm(signal, 1, rate);
	else
		bytes = WriteOggVorbis(signal, 1, rate);
	std::string failure = "could not encode the sound";
	if (bytes.empty() || !WriteFile(argv[2], bytes, &failure))
	{
		std::fprintf(stderr, "SoundFixtureWriter: %s\n", failure.c_str());
		return ExitFailed;
	}
	return 0;
}
