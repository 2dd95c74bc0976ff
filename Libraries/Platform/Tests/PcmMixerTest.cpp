/*
 * Pulls output by hand and checks both the samples and the play cursor, then compares a recorded
 * WAVE file byte by byte. Advance counts output frames while the cursor counts bytes of the
 * buffer's own format, so expected positions are converted by frame size and sample rate. Output
 * is interleaved: frame i has its left sample at 2 * i and its right one after it.
 */
#include "ManualPcmSink.h"
#include "PcmMixer.h"
#include "WavFilePcmSink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// 16384 mono 16-bit frames, so the ramp's values 0 to 16383 fit int16_t and each frame's value is
// unique.
constexpr uint32_t RingBytes = 32768;
const PcmFormat MonoFormat{1, 44100, 16};

// Fills the ring with sample value i at frame i, so the output tells where the cursor was.
void FillRamp(PcmBuffer& buffer)
{
	void* part1 = nullptr;
	void* part2 = nullptr;
	uint32_t size1 = 0, size2 = 0;
	// A failed ASSERT leaves only this function, which must return void for it; the calling test
	// would go on.
	ASSERT_TRUE(buffer.Lock(0, buffer.Size(), &part1, &size1, &part2, &size2));
	// The range starts at 0 and covers the ring once, so it does not wrap and the first part holds
	// all of it.
	int16_t* samples = static_cast<int16_t*>(part1);
	for (uint32_t i = 0; i < size1 / 2; ++i)
		samples[i] = int16_t(i);
	buffer.Unlock();
}
}

TEST(PcmMixer, PlayCursorAdvancesWithOutputAndStopKeepsIt)
{
	PcmMixer mixer;
	ManualPcmSink sink(mixer);
	PcmBuffer* buffer = mixer.CreateBuffer(MonoFormat, RingBytes);
	ASSERT_NE(buffer, nullptr);
	FillRamp(*buffer);

	sink.Advance(100);
	EXPECT_EQ(buffer->GetCurrentPosition(), 0u) << "a stopped buffer does not move";
	ASSERT_TRUE(buffer->Play(true));
	sink.Advance(100);
	// 100 frames at the output's own rate, 2 bytes each.
	EXPECT_EQ(buffer->GetCurrentPosition(), 200u);
	EXPECT_EQ(sink.LastOutput()[2 * 99], 99) << "left";
	EXPECT_EQ(sink.LastOutput()[2 * 99 + 1], 99) << "right: mono goes to both sides";

	buffer->Stop();
	sink.Advance(100);
	EXPECT_EQ(buffer->GetCurrentPosition(), 200u);
	// A stopped buffer adds nothing to the cleared accumulator, so the output is silence rather
	// than a repeated sample.
	EXPECT_EQ(sink.LastOutput()[0], 0);
	buffer->Play(true);
	sink.Advance(1);
	// Frames 0 to 99 were heard before the stop, so the next one is 100.
	EXPECT_EQ(sink.LastOutput()[0], 100) << "play resumes where it stopped";
}

TEST(PcmMixer, LoopingWrapsAndOneShotStopsAtTheEnd)
{
	PcmMixer mixer;
	ManualPcmSink sink(mixer);
	PcmBuffer* buffer = mixer.CreateBuffer(MonoFormat, RingBytes);
	FillRamp(*buffer);
	const uint32_t frames = RingBytes / 2;

	buffer->Play(true);
	// Ten frames past the end put the cursor at frame 10, byte 20. The call also spans 16 full
	// mixing chunks and a short one, so the cursor must carry over between chunks.
	sink.Advance(frames + 10);
	EXPECT_EQ(buffer->GetCurrentPosition(), 20u);
	EXPECT_TRUE(buffer->IsPlaying());
	EXPECT_EQ(sink.LastOutput()[2 * (frames + 3)], 3);

	// 40 bytes before the end leave exactly 20 frames, so the one-shot ends with the last frame
	// requested, holding ramp value 16383.
	ASSERT_TRUE(buffer->SetCurrentPosition(RingBytes - 40));
	buffer->Play(false);
	sink.Advance(20);
	EXPECT_FALSE(buffer->IsPlaying());
	EXPECT_EQ(sink.LastOutput()[2 * 19], int16_t(frames - 1));
	EXPECT_EQ(sink.LastOutput()[2 * 19 + 1], int16_t(frames - 1));
	// The offset equal to the size is already past the end; the last valid byte is one less.
	EXPECT_FALSE(buffer->SetCurrentPosition(RingBytes));
}

TEST(PcmMixer, AFastFormatLoopingOverARingShorterThanItsStepStaysInside)
{
	// 192000 Hz moves 4.35 frames per output frame: a two-frame ring is passed more than twice.
	PcmMixer mixer;
	ManualPcmSink sink(mixer);
	PcmBuffer* buffer = mixer.CreateBuffer(PcmFormat{1, 192000, 16}, 4);
	ASSERT_NE(buffer, nullptr);
	void* part1 = nullptr;
	uint32_t size1 = 0;
	// The second part's pointers may be null here because the range does not wrap.
	ASSERT_TRUE(buffer->Lock(0, 4, &part1, &size1, nullptr, nullptr));
	const int16_t samples[2] = {1000, 2000};
	std::memcpy(part1, samples, 4);
	buffer->Unlock();
	buffer->Play(true);
	sink.Advance(1000);
	// Either stored value is accepted, since the test is about staying inside the ring and not
	// about which frame is picked.
	for (uint32_t i = 0; i < 1000; ++i)
		ASSERT_TRUE(sink.LastOutput()[2 * i] == 1000 || sink.LastOutput()[2 * i] == 2000) << "frame " << i;
	// One step from 0 reaches about 4.35; taking the ring's 2 frames off once leaves 2.35, still
	// outside, so the wrap has to remove as many whole lengths as needed.
	EXPECT_LT(buffer->GetCurrentPosition(), 4u);
}

TEST(PcmMixer, LockGivesTwoPartsWhenTheRangeWraps)
{
	PcmMixer mixer;
	PcmBuffer* buffer = mixer.CreateBuffer(MonoFormat, RingBytes);
	void* part1 = nullptr;
	void* part2 = nullptr;
	uint32_t size1 = 0, size2 = 0;
	// Only 100 bytes remain before the end, so the other 200 come from the start of the ring.
	ASSERT_TRUE(buffer->Lock(RingBytes - 100, 300, &part1, &size1, &part2, &size2));
	EXPECT_EQ(size1, 100u);
	EXPECT_EQ(size2, 200u);
	EXPECT_NE(part2, nullptr);
	// The first part ends where the ring ends, so this holds only if the second begins at the
	// ring's first byte.
	EXPECT_EQ(static_cast<uint8_t*>(part1) + 100, static_cast<uint8_t*>(part2) + RingBytes);
	buffer->Unlock();

	ASSERT_TRUE(buffer->Lock(100, 300, &part1, &size1, &part2, &size2));
	EXPECT_EQ(size1, 300u);
	EXPECT_EQ(size2, 0u);
	EXPECT_EQ(part2, nullptr);
	buffer->Unlock();

	// Refused: a start at the very end, then a range longer than the ring.
	EXPECT_FALSE(buffer->Lock(RingBytes, 2, &part1, &size1, &part2, &size2));
	EXPECT_FALSE(buffer->Lock(0, RingBytes + 2, &part1, &size1, &part2, &size2));
}

TEST(PcmMixer, VolumeAndPanAreHundredthsOfADecibel)
{
	PcmMixer mixer;
	ManualPcmSink sink(mixer);
	PcmBuffer* buffer = mixer.CreateBuffer(MonoFormat, RingBytes);
	void* part = nullptr;
	uint32_t size = 0;
	ASSERT_TRUE(buffer->Lock(0, RingBytes, &part, &size, nullptr, nullptr));
	// A constant level keeps the expected output independent of how far the cursor has moved
	// between cases.
	for (uint32_t i = 0; i < size / 2; ++i)
		static_cast<int16_t*>(part)[i] = 10000;
	buffer->Unlock();
	buffer->Play(true);

	// Pan weakens the opposite side only: pan 600 scales the left by 10^(-600/2000), about 0.501,
	// turning 10000 into 5011, and leaves the right alone. Volume scales both sides.
	struct Case
	{
		int32_t volume, pan;
		int16_t left, right;
	};
	// -600 is half the amplitude (20 log10 0.5 is about -6.02 dB), -10000 silence.
	const Case cases[] = {
		{0, 0, 10000, 10000},
		{-600, 0, 5011, 5011},
		{0, 600, 5011, 10000},
		{0, -600, 10000, 5011},
		{-600, -10000, 5011, 0},
		{-10000, 0, 0, 0}};
	for (const Case& c : cases)
	{
		ASSERT_TRUE(buffer->SetVolume(c.volume));
		ASSERT_TRUE(buffer->SetPan(c.pan));
		EXPECT_EQ(buffer->GetVolume(), c.volume);
		EXPECT_EQ(buffer->GetPan(), c.pan);
		sink.Advance(1);
		EXPECT_NEAR(sink.LastOutput()[0], c.left, 1) << c.volume << " " << c.pan;
		EXPECT_NEAR(sink.LastOutput()[1], c.right, 1) << c.volume << " " << c.pan;
	}
	EXPECT_FALSE(buffer->SetVolume(1));
	EXPECT_FALSE(buffer->SetPan(10001));
	// The refused 10001 leaves the pan of the last case in place.
	EXPECT_EQ(buffer->GetPan(), 0);
}

TEST(PcmMixer, SlowerFormatsAdvanceByTheirOwnRateAndMixesAddUpAndClip)
{
	PcmMixer mixer;
	ManualPcmSink sink(mixer);
	PcmBuffer* slow = mixer.CreateBuffer(PcmFormat{2, 22050, 8}, 4096);
	PcmBuffer* loud = mixer.CreateBuffer(MonoFormat, 4096);
	ASSERT_NE(slow, nullptr);
	ASSERT_NE(loud, nullptr);
	void* part = nullptr;
	uint32_t size = 0;
	ASSERT_TRUE(slow->Lock(0, 4096, &part, &size, nullptr, nullptr));
	std::memset(part, 0x80 + 100, size); // 8-bit unsigned: 100 above the middle
	slow->Unlock();
	ASSERT_TRUE(loud->Lock(0, 4096, &part, &size, nullptr, nullptr));
	for (uint32_t i = 0; i < size / 2; ++i)
		static_cast<int16_t*>(part)[i] = 30000;
	loud->Unlock();

	slow->Play(true);
	sink.Advance(10);
	EXPECT_EQ(slow->GetCurrentPosition(), 10u) << "5 stereo 8-bit frames at half the output rate";
	// 8-bit samples are scaled to the 16-bit range: 100 * 256.
	EXPECT_EQ(sink.LastOutput()[0], 25600);
	loud->Play(true);
	sink.Advance(1);
	// 25600 + 30000 is over the limit, so the sum is clipped.
	EXPECT_EQ(sink.LastOutput()[0], 32767);

	// Refused in turn: three channels, 24-bit samples, and one byte where a frame needs two.
	EXPECT_EQ(mixer.CreateBuffer(PcmFormat{3, 44100, 16}, 4096), nullptr);
	EXPECT_EQ(mixer.CreateBuffer(PcmFormat{1, 44100, 24}, 4096), nullptr);
	EXPECT_EQ(mixer.CreateBuffer(MonoFormat, 1), nullptr);
	mixer.ReleaseBuffer(slow);
	EXPECT_EQ(mixer.BufferCount(), 1u);
}

TEST(WavFilePcmSink, RecordsTheMixAsAStereoWave)
{
	PcmMixer mixer;
	PcmBuffer* buffer = mixer.CreateBuffer(MonoFormat, RingBytes);
	FillRamp(*buffer);
	buffer->Play(true);
	const std::string path = std::string(TOVARA_BINARY_DIR) + "/WavFilePcmSinkTest.wav";
	{
		// The inner scope closes and destroys the sink before the file is read back.
		WavFilePcmSink sink(mixer);
		ASSERT_TRUE(sink.Open(path.c_str()));
		ASSERT_TRUE(sink.Advance(3));
		// A second call shows that recording continues where the first ended, giving five frames.
		ASSERT_TRUE(sink.Advance(2));
		ASSERT_TRUE(sink.Close());
	}
	FILE* file = std::fopen(path.c_str(), "rb");
	ASSERT_NE(file, nullptr);
	// Larger than the 64 bytes expected, so surplus output would show in the size check.
	std::vector<uint8_t> bytes(100);
	bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
	std::fclose(file);
	std::remove(path.c_str());
	ASSERT_EQ(bytes.size(), 44u + 5 * 4);
	const uint8_t header[] = {'R', 'I', 'F', 'F', 56, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
		1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 20, 0, 0, 0};
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 44), std::vector<uint8_t>(header, header + 44));
	// Ramp values this small fit in the low byte, which comes first; the right sample starts two
	// bytes later.
	EXPECT_EQ(bytes[44 + 4 * 4], 4) << "frame 4 holds sample 4 on the left";
	EXPECT_EQ(bytes[44 + 4 * 4 + 2], 4);
}
