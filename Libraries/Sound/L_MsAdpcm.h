// Microsoft ADPCM: blocks of 4-bit codes with a per-channel predictor, decoded to 16-bit PCM.
// Each block starts with, per channel, a predictor index, a delta and the two newest samples;
// the codes follow, high nibble first, channels interleaved.
#pragma once

#include <cstdint>

struct L_MsAdpcmFormat
{
	static constexpr uint32_t MaxCoefficients = 256;

	uint32_t channels = 0; // 1 or 2
	uint32_t blockAlign = 0; // bytes per block
	uint32_t samplesPerBlock = 0; // frames a whole block decodes to
	uint32_t coefficientCount = 0;
	int16_t coefficients[MaxCoefficients][2] = {};

	// Header bytes of a block: 7 per channel.
	uint32_t HeaderBytes() const { return 7 * channels; }
	// The most frames a block of blockAlign bytes can hold.
	uint32_t MaxSamplesPerBlock() const;
	bool IsValid() const;
};

// Decodes one block (or the partial last block of a stream, of at least the header's size)
// into 16-bit interleaved PCM. frames is how many frames the caller takes at most; returns the
// frames written, or 0 when the block is damaged (short header, predictor out of the table).
uint32_t DecodeMsAdpcmBlock(const L_MsAdpcmFormat& format, const uint8_t* block, uint32_t bytes, int16_t* out, uint32_t frames);

// The seven predictor pairs every Microsoft ADPCM file carries.
extern const int16_t MsAdpcmStandardCoefficients[7][2];
