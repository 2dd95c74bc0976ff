// A sound file held in memory, read as PCM for a voice: a RIFF WAVE (PCM or Microsoft ADPCM)
// or an Ogg Vorbis stream. Probing learns the format key that decides which voices can play it.
#pragma once

#include "L_OggReader.h"
#include "L_WaveReader.h"

#include <cstdint>

class L_SoundSource
{
public:
	// Life cycle.
	bool Open(const uint8_t* data, uint32_t size, int32_t kind, bool probe = false);
	void Close();
	int32_t Kind() const { return m_kind; }

	// Streaming: Read fills up to bytes and sets it to what was delivered; true at the end.
	bool Read(void* buffer, uint32_t& bytes);
	void Rewind();
	uint32_t SeekToTime(float seconds);
	float Length();

	// Keeps only the caller's bits of key, tries WAVE and then Ogg Vorbis, and on success adds
	// the format bits to key and sets kind.
	static bool Probe(uint32_t& key, int32_t& kind, const uint8_t* data, uint32_t size);

private:
	int32_t m_kind = -1;
	L_WaveReader m_wave;
	L_OggReader m_ogg;
};
