// Our software mixer in place of the sound card's primary buffer: it owns the PcmBuffers and
// mixes every playing one into 16-bit stereo output at 44100 Hz for whichever sink pulls it
// (SDL2 audio, a manual sink in tests, a WAVE file).
#pragma once

#include "PcmBuffer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class PcmMixer
{
public:
	static constexpr uint32_t OutputRate = 44100;
	static constexpr uint32_t OutputChannels = 2;

	PcmMixer() = default;
	~PcmMixer();
	PcmMixer(const PcmMixer&) = delete;
	PcmMixer& operator=(const PcmMixer&) = delete;

	// Null for a format the mixer cannot play or a size that holds no whole frame.
	PcmBuffer* CreateBuffer(const PcmFormat& format, uint32_t size);
	void ReleaseBuffer(PcmBuffer* buffer);
	size_t BufferCount();
	// The buffer made index-th among those alive, for inspection; null past the end.
	PcmBuffer* BufferAt(size_t index);

	// Fills frames of interleaved stereo; the sinks call it, from any thread.
	void Mix(int16_t* stereo, uint32_t frames);

private:
	friend class PcmBuffer;
	static constexpr uint32_t ChunkFrames = 1024;

	std::recursive_mutex m_mutex;
	std::vector<std::unique_ptr<PcmBuffer>> m_buffers;
	float m_accumulator[ChunkFrames * OutputChannels] = {};
};
