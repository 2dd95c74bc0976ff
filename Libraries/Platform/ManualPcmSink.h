// A sink that a test advances frame by frame: each Advance pulls that many frames out of the
// mixer, which moves every playing buffer's play cursor exactly so far.
#pragma once

#include "PcmMixer.h"

#include <cstdint>
#include <vector>

class ManualPcmSink
{
public:
	explicit ManualPcmSink(PcmMixer& mixer) : m_mixer(mixer) {}

	void Advance(uint32_t frames);
	// The interleaved stereo output of the last Advance.
	const std::vector<int16_t>& LastOutput() const { return m_output; }
	uint64_t FramesRendered() const { return m_frames; }

private:
	PcmMixer& m_mixer;
	std::vector<int16_t> m_output;
	uint64_t m_frames = 0;
};
