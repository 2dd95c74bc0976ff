// One ring buffer of the mixer with the format it was made for: the output a voice streams
// into. Channels are made by the sound device, one per voice, and live as long as it does.
#pragma once

#include "PcmMixer.h"
#include "L_Sound3DParams.h"

#include <cstdint>

struct L_SoundChannel
{
	static constexpr uint32_t BufferSize = 32768;

	// Play state.
	bool Play();
	void Stop();
	void Rewind();
	uint32_t PlayCursor() const;

	// Writing at the write cursor, which then moves on around the ring.
	bool Write(const void* data, uint32_t bytes);
	bool WriteSilence(uint32_t bytes);

	// Controls, in hundredths of a decibel.
	void SetVolume(int32_t hundredths);
	void SetPan(int32_t hundredths);
	// 3-D placement is kept for the voice; the mixer plays a 3-D channel at the centre.
	void Set3D(const L_Sound3DParams& request) { placement = request; }

	PcmMixer* mixer = nullptr;
	PcmBuffer* buffer = nullptr; // null when free
	uint32_t bufferSize = 0;
	uint32_t formatKey = 0;
	PcmFormat format;
	uint32_t writeCursor = 0;
	L_Sound3DParams placement;
};
