// A sink that records the mix into a 16-bit stereo 44100 Hz WAVE file, advanced by its owner
// like the manual sink; for listening to what a test or a tool played.
#pragma once

#include "PcmMixer.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class WavFilePcmSink
{
public:
	explicit WavFilePcmSink(PcmMixer& mixer) : m_mixer(mixer) {}
	~WavFilePcmSink() { Close(); }
	WavFilePcmSink(const WavFilePcmSink&) = delete;
	WavFilePcmSink& operator=(const WavFilePcmSink&) = delete;

	bool Open(const char* path);
	bool Advance(uint32_t frames);
	// Writes the final sizes into the header; false when a write failed on the way.
	bool Close();

private:
	bool WriteHeader(uint32_t dataBytes);

	PcmMixer& m_mixer;
	FILE* m_file = nullptr;
	std::vector<int16_t> m_scratch;
	uint32_t m_dataBytes = 0;
	bool m_failed = false;
};
