/*
 * Turns one Microsoft ADPCM block at a time into interleaved 16-bit PCM. The header gives each
 * channel its coefficients, delta and two starting samples; each 4-bit code then yields one sample
 * and adjusts the delta for the next. Nothing carries over between blocks. The decoder does not
 * check the format itself, so IsValid must have passed first: the channel state has room for two
 * channels only.
 */
#include "L_MsAdpcm.h"

#include <algorithm>
#include <cstdint>

const int16_t MsAdpcmStandardCoefficients[7][2] = {
	{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

namespace
{
const int32_t AdaptationTable[16] = {
	230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

int16_t ReadI16(const uint8_t* at)
{
	return int16_t(uint16_t(at[0] | (at[1] << 8)));
}

struct ChannelState
{
	int32_t coefficient1, coefficient2;
	int32_t delta;
	int32_t sample1, sample2;

	// In 64 bits: a damaged block (extreme coefficients, a delta that keeps tripling) must not
	// overflow. Every stream that fits 32 bits decodes exactly as before.
	int16_t Next(uint32_t code)
	{
		// Codes 8 to 15 stand for -8 to -1, while the adaptation table is indexed by the raw code.
		const int64_t signedCode = code & 8 ? int64_t(code) - 16 : int64_t(code);
		const int64_t predicted = ((int64_t(sample1) * coefficient1 + int64_t(sample2) * coefficient2) >> 8) + signedCode * delta;
		sample2 = sample1;
		sample1 = int32_t(std::clamp<int64_t>(predicted, -32768, 32767));
		// A delta of 16 with code 4 becomes 307 * 16 >> 8 = 19; with code 0 it would be 14 and is
		// raised to 16, so it cannot shrink to nothing.
		delta = int32_t(std::clamp<int64_t>((AdaptationTable[code] * int64_t(delta)) >> 8, 16, INT32_MAX));
		return int16_t(sample1);
	}
};
}

uint32_t L_MsAdpcmFormat::MaxSamplesPerBlock() const
{
	if (channels == 0 || blockAlign < HeaderBytes())
		return 0;
	// Two samples per channel come from the header, the rest from nibbles: 256 bytes hold (256 -
	// 7) * 2 + 2 = 500 mono frames, or 244 in stereo.
	return (blockAlign - HeaderBytes()) * 2 / channels + 2;
}

bool L_MsAdpcmFormat::IsValid() const
{
	return (channels == 1 || channels == 2) && blockAlign >= HeaderBytes() && samplesPerBlock >= 2 &&
		samplesPerBlock <= MaxSamplesPerBlock() && coefficientCount >= 1 && coefficientCount <= MaxCoefficients;
}

uint32_t DecodeMsAdpcmBlock(const L_MsAdpcmFormat& format, const uint8_t* block, uint32_t bytes, int16_t* out, uint32_t frames)
{
	const uint32_t channels = format.channels;
	if (bytes < format.HeaderBytes() || frames == 0)
		return 0;
	ChannelState state[2] = {};
	for (uint32_t c = 0; c < channels; ++c)
	{
		const uint32_t predictor = block[c];
		if (predictor >= format.coefficientCount)
			return 0;
		state[c].coefficient1 = format.coefficients[predictor][0];
		state[c].coefficient2 = format.coefficients[predictor][1];
		// Fields are grouped by kind, not by channel: in stereo the deltas are at bytes 2 and 4,
		// the newer samples at 6 and 8, the older at 10 and 12.
		state[c].delta = ReadI16(block + channels + 2 * c);
		state[c].sample1 = ReadI16(block + 3 * channels + 2 * c);
		state[c].sample2 = ReadI16(block + 5 * channels + 2 * c);
	}
	// The header's older sample is the block's first frame, the newer one its second.
	uint32_t written = 0;
	for (uint32_t c = 0; c < channels; ++c)
		out[c] = int16_t(state[c].sample2);
	++written;
	if (written < frames)
	{
		for (uint32_t c = 0; c < channels; ++c)
			out[channels + c] = int16_t(state[c].sample1);
		++written;
	}
	// Whichever runs out first ends the block: the caller's room, the format's frame count or, in
	// a partial block, the nibbles.
	const uint32_t limit = std::min(frames, format.samplesPerBlock);
	const uint8_t* codes = block + format.HeaderBytes();
	const uint32_t nibbles = (bytes - format.HeaderBytes()) * 2;
	uint32_t nibble = 0;
	while (written < limit && nibble + channels <= nibbles)
	{
		// High nibble first; in stereo the high nibble is the left channel.
		for (uint32_t c = 0; c < channels; ++c, ++nibble)
		{
			const uint8_t byte = codes[nibble / 2];
			out[written * channels + c] = state[c].Next(nibble % 2 == 0 ? byte >> 4 : byte & 0xF);
		}
		++written;
	}
	return written;
}
