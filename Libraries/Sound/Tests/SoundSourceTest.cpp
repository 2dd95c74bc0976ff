#include "L_SoundFormat.h"
#include "L_SoundSource.h"
#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Reads a source to its end in pieces of the given size.
std::vector<int16_t> ReadAll(L_SoundSource& source, uint32_t piece)
{
	std::vector<int16_t> all;
	std::vector<int16_t> buffer(piece / 2);
	for (int guard = 0; guard < 100000; ++guard)
	{
		uint32_t bytes = piece;
		const bool end = source.Read(buffer.data(), bytes);
		all.insert(all.end(), buffer.begin(), buffer.begin() + bytes / 2);
		if (end)
			break;
	}
	return all;
}

uint32_t ProbeKey(const SoundBytes& bytes, int32_t* kind = nullptr, uint32_t callerBits = 0)
{
	uint32_t key = callerBits | 0xFFF;
	int32_t probed = 99;
	if (!L_SoundSource::Probe(key, probed, bytes.data(), uint32_t(bytes.size())))
		return 0;
	if (kind != nullptr)
		*kind = probed;
	return key;
}

// A hand-made PCM WAVE: 22050 Hz stereo 8-bit, an odd-sized "LIST" chunk with its pad byte,
// and "data" before "fmt ".
const uint8_t HandMadeWave[] = {
	'R', 'I', 'F', 'F', 52, 0, 0, 0, 'W', 'A', 'V', 'E',
	'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0,
	'd', 'a', 't', 'a', 4, 0, 0, 0, 0x80, 0x81, 0x82, 0x83,
	'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 8, 0};
}

TEST(WaveSource, HandMadeFileWithPaddedChunksAndDataFirstOpens)
{
	const SoundBytes file(HandMadeWave, HandMadeWave + sizeof(HandMadeWave));
	int32_t kind = -1;
	EXPECT_EQ(ProbeKey(file, &kind, SOUNDKEY_3D), uint32_t(SOUNDKEY_3D | 0x122));
	EXPECT_EQ(kind, SOUNDSOURCE_WAVE);

	L_SoundSource source;
	ASSERT_TRUE(source.Open(file.data(), uint32_t(file.size()), SOUNDSOURCE_WAVE));
	EXPECT_FLOAT_EQ(source.Length(), 4.0f / 44100.0f);
	uint8_t out[8] = {};
	uint32_t bytes = 3;
	EXPECT_FALSE(source.Read(out, bytes));
	EXPECT_EQ(bytes, 3u);
	bytes = 1;
	EXPECT_TRUE(source.Read(out + 3, bytes)) << "a read that reaches the last byte reports the end";
	EXPECT_EQ(out[3], 0x83);
	source.Rewind();
	bytes = 8;
	EXPECT_TRUE(source.Read(out, bytes));
	EXPECT_EQ(bytes, 4u);
	EXPECT_EQ(out[0], 0x80);
}

TEST(WaveSource, BadFilesAreRefused)
{
	const SoundBytes good(HandMadeWave, HandMadeWave + sizeof(HandMadeWave));
	struct Case
	{
		const char* what;
		size_t offset; // byte to change, or the new size when value < 0
		int value;
	};
	const Case cases[] = {
		{"truncated header", 10, -1},
		{"truncated inside the data chunk", 30, -1},
		{"truncated inside the format chunk", 50, -1},
		{"not RIFF", 0, 'X'},
		{"not WAVE", 8, 'X'},
		{"data chunk larger than the file", 28, 200},
		{"odd chunk larger than the file", 16, 201},
		{"no format chunk", 36, 'x'},
		{"no data chunk", 24, 'x'},
		{"IEEE float is not PCM", 44, 3},
		{"Microsoft ADPCM without its extension", 44, 2},
		{"zero block align", 56, 0},
		{"zero channels", 46, 0}};
	for (const Case& c : cases)
	{
		SoundBytes file = good;
		if (c.value < 0)
			file.resize(c.offset);
		else
			file[c.offset] = uint8_t(c.value);
		L_SoundSource source;
		EXPECT_FALSE(source.Open(file.data(), uint32_t(file.size()), SOUNDSOURCE_WAVE)) << c.what;
		EXPECT_EQ(ProbeKey(file), 0u) << c.what;
	}
	L_SoundSource source;
	EXPECT_FALSE(source.Open(nullptr, 0, SOUNDSOURCE_WAVE));
	EXPECT_FALSE(source.Open(good.data(), uint32_t(good.size()), 7));
}

TEST(WaveSource, MsAdpcmBlockDecodesAsWorkedOutByHand)
{
	// Mono, one block of 9 bytes: predictor 0 (256, 0), delta 16, newest sample 100, older 50,
	// then the codes 1 and 2: 100 + 1 x 16 = 116, then 116 + 2 x 16 = 148 (the delta stays 16).
	L_MsAdpcmFormat format;
	format.channels = 1;
	format.blockAlign = 8;
	format.samplesPerBlock = 4;
	format.coefficientCount = 7;
	std::memcpy(format.coefficients, MsAdpcmStandardCoefficients, sizeof(MsAdpcmStandardCoefficients));
	ASSERT_TRUE(format.IsValid());
	const uint8_t block[8] = {0, 16, 0, 100, 0, 50, 0, 0x12};
	int16_t out[4] = {};
	ASSERT_EQ(DecodeMsAdpcmBlock(format, block, 8, out, 4), 4u);
	EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{50, 100, 116, 148}));
	EXPECT_EQ(DecodeMsAdpcmBlock(format, block, 8, out, 3), 3u) << "the caller's room limits the frames";
	EXPECT_EQ(DecodeMsAdpcmBlock(format, block, 6, out, 4), 0u) << "a short header is damage";
	const uint8_t badPredictor[8] = {7, 16, 0, 100, 0, 50, 0, 0x12};
	EXPECT_EQ(DecodeMsAdpcmBlock(format, badPredictor, 8, out, 4), 0u);
}

TEST(WaveSource, MsAdpcmBlocksWithExtremeValuesSaturateInsteadOfOverflowing)
{
	// Coefficients and samples of -32768 make the prediction 2^31 / 256; a delta of 32767 with
	// the code -8 triples it every sample. Both leave 32 bits; the output saturates.
	L_MsAdpcmFormat format;
	format.channels = 1;
	format.blockAlign = 7 + 16;
	format.samplesPerBlock = 2 + 32;
	format.coefficientCount = 2;
	format.coefficients[0][0] = format.coefficients[0][1] = -32768;
	format.coefficients[1][0] = 256;
	ASSERT_TRUE(format.IsValid());

	uint8_t extremePrediction[23] = {0, 16, 0, 0x00, 0x80, 0x00, 0x80}; // codes 0
	int16_t out[34] = {};
	ASSERT_EQ(DecodeMsAdpcmBlock(format, extremePrediction, sizeof(extremePrediction), out, 5), 5u);
	// 2^31 >> 8, then 32767 x -32768 + -32768 x -32768 >> 8 = 128, then far below -32768.
	EXPECT_EQ(std::vector<int16_t>(out, out + 5), (std::vector<int16_t>{-32768, -32768, 32767, 128, -32768}));

	uint8_t growingDelta[23] = {1, 0xFF, 0x7F, 0, 0, 0, 0};
	std::memset(growingDelta + 7, 0x88, 16);
	ASSERT_EQ(DecodeMsAdpcmBlock(format, growingDelta, sizeof(growingDelta), out, 34), 34u);
	for (uint32_t i = 2; i < 34; ++i)
		ASSERT_EQ(out[i], -32768) << "frame " << i;
}

TEST(WaveSource, MsAdpcmEqualsLibsndfileSampleForSample)
{
	// Lengths that end on a block, just after one, and inside one; mono and stereo.
	for (uint32_t channels : {1u, 2u})
		for (uint32_t frames : {4084u * 2, 4084u * 2 + 1, 5000u, 100u})
		{
			const std::vector<int16_t> signal = MakeTestSignal(frames, channels, 44100, frames);
			const SoundBytes file = WriteWaveMsAdpcm(signal, channels, 44100);
			ASSERT_FALSE(file.empty());
			// libsndfile decodes the last block whole; the "fact" count says where the sound ends.
			std::vector<int16_t> expected = DecodeWithSndfile(file);
			ASSERT_GE(expected.size(), signal.size());
			expected.resize(signal.size());

			int32_t kind = -1;
			EXPECT_EQ(ProbeKey(file, &kind), channels == 1 ? 0x241u : 0x242u) << "ADPCM plays as 16-bit";
			L_SoundSource source;
			ASSERT_TRUE(source.Open(file.data(), uint32_t(file.size()), SOUNDSOURCE_WAVE));
			EXPECT_FLOAT_EQ(source.Length(), float(frames) / 44100.0f);
			// A voice's ring asks for all sorts of sizes; below four blocks it gets nothing.
			for (uint32_t piece : {32768u, 12000u, 8192u})
			{
				source.Rewind();
				EXPECT_EQ(ReadAll(source, piece), expected) << channels << " channels, " << frames << " frames, pieces of " << piece;
			}
		}
}

TEST(WaveSource, PcmSeekLandsOnABlockAndCountsDecodedBytes)
{
	const std::vector<int16_t> signal = MakeTestSignal(44100, 1, 44100);
	const SoundBytes pcm = WriteWavePcm(signal, 1, 44100, 16);
	L_SoundSource source;
	ASSERT_TRUE(source.Open(pcm.data(), uint32_t(pcm.size()), SOUNDSOURCE_WAVE));
	EXPECT_FLOAT_EQ(source.Length(), 1.0f);
	EXPECT_EQ(source.SeekToTime(0.5f), 44100u);
	int16_t sample = 0;
	uint32_t bytes = 2;
	source.Read(&sample, bytes);
	EXPECT_EQ(sample, signal[22050]);
	EXPECT_EQ(source.SeekToTime(5.0f), 88200u) << "a seek past the end stops at the end";
	bytes = 2;
	EXPECT_TRUE(source.Read(&sample, bytes));
	EXPECT_EQ(bytes, 0u);

	const SoundBytes adpcm = WriteWaveMsAdpcm(signal, 1, 44100);
	std::vector<int16_t> decoded = DecodeWithSndfile(adpcm);
	decoded.resize(signal.size());
	ASSERT_TRUE(source.Open(adpcm.data(), uint32_t(adpcm.size()), SOUNDSOURCE_WAVE));
	source.SeekToTime(0.5f);
	const std::vector<int16_t> rest = ReadAll(source, 32768);
	ASSERT_FALSE(rest.empty());
	// The seek lands at the start of the block that holds the wanted sample: what follows is
	// the tail of the whole decoding from there. The writer's blocks are of the size its "fmt "
	// chunk gives, first in the file.
	ASSERT_EQ(std::memcmp(adpcm.data() + 12, "fmt ", 4), 0);
	uint16_t samplesPerBlock = 0;
	std::memcpy(&samplesPerBlock, adpcm.data() + 38, 2);
	ASSERT_GT(samplesPerBlock, 0u);
	EXPECT_EQ(rest.size(), signal.size() - 22050 / samplesPerBlock * samplesPerBlock);
	EXPECT_TRUE(std::equal(rest.begin(), rest.end(), decoded.end() - long(rest.size())));
}

TEST(OggSource, DecodesAndAlwaysProbesAs16Bit)
{
	const std::vector<int16_t> signal = MakeTestSignal(30000, 1, 22050);
	const SoundBytes ogg = WriteOggVorbis(signal, 1, 22050);
	ASSERT_FALSE(ogg.empty());
	int32_t kind = -1;
	EXPECT_EQ(ProbeKey(ogg, &kind), 0x221u);
	EXPECT_EQ(kind, SOUNDSOURCE_OGG);

	L_SoundSource source;
	ASSERT_TRUE(source.Open(ogg.data(), uint32_t(ogg.size()), SOUNDSOURCE_OGG));
	EXPECT_NEAR(source.Length(), 30000.0 / 22050.0, 1e-3);
	const std::vector<int16_t> first = ReadAll(source, 32768);
	EXPECT_EQ(first.size(), signal.size());
	source.Rewind();
	EXPECT_EQ(ReadAll(source, 5000), first);
	EXPECT_EQ(source.SeekToTime(1.0f), 0u);
	EXPECT_NEAR(double(ReadAll(source, 32768).size()), 30000.0 - 22050.0, 64.0);
	uint32_t none = 0;
	EXPECT_FALSE(source.Read(nullptr, none));

	const SoundBytes stereo = WriteOggVorbis(MakeTestSignal(1000, 2, 44100), 2, 44100);
	EXPECT_EQ(ProbeKey(stereo), 0x242u);
}

TEST(OggSource, DamagedStreamsFailOrEndCleanly)
{
	const SoundBytes ogg = WriteOggVorbis(MakeTestSignal(20000, 1, 44100), 1, 44100);
	for (size_t size : {size_t(0), size_t(4), size_t(58), ogg.size() / 3, ogg.size() - 1})
	{
		SoundBytes cut(ogg.begin(), ogg.begin() + long(size));
		L_SoundSource source;
		if (source.Open(cut.data(), uint32_t(cut.size()), SOUNDSOURCE_OGG))
		{
			EXPECT_LE(ReadAll(source, 32768).size(), 20000u) << size;
		}
	}
	// Bytes flipped all over the audio pages: decoding may stop early, but never overruns.
	SoundBytes damaged = ogg;
	for (size_t i = ogg.size() / 4; i < damaged.size(); i += 97)
		damaged[i] ^= 0x5A;
	L_SoundSource source;
	if (source.Open(damaged.data(), uint32_t(damaged.size()), SOUNDSOURCE_OGG))
	{
		EXPECT_LE(ReadAll(source, 32768).size(), 40000u);
	}
	const SoundBytes noise(4000, 0x4F);
	EXPECT_EQ(ProbeKey(noise), 0u);
}
