/*
 * Plays small generated sounds through the static voice pool and checks the mixed samples, the
 * buffer's volume and pan, the busy voices and the end callbacks. All tests but the last share a
 * fixture that starts device and pool on a sink and clock moved by hand: Period moves both on and
 * then ticks, and only then are the results of that tick there to read. End callbacks land in the
 * static EndLog, which outlives a test. A stop without a fade, a steal and Kill also report ends,
 * outside any tick.
 */
#include "SoundTestRig.h"

#include "L_SoundFormat.h"

#include <cstring>

namespace
{
// Not a multiple of the 1764 frames of a period, so a loop wraps at a different place from one
// period to the next.
constexpr uint32_t SoundFrames = 5000; // 10000 bytes: less than a third of a ring

L_Sound3DParams Request(uint32_t priority = 50, bool looping = false, float volume = 1.0f, float pan = 0.0f)
{
	L_Sound3DParams request;
	request.priority = priority;
	request.looping = looping ? 1 : 0;
	request.volume = volume;
	request.pan = pan;
	return request;
}
}

class VoicePool : public SoundTestRig
{
protected:
	void SetUp() override
	{
		SoundTestRig::SetUp();
		// The log is static, and the Kill in the previous test's TearDown may have added ends to
		// it, so it must be emptied before this test counts.
		EndLog::Calls().clear();
		m_signal = MakeTestSignal(SoundFrames, 1, 44100);
		m_wave = WriteWavePcm(m_signal, 1, 44100, 16);
	}

	// Takes the request by value because Play writes the format key and source kind it finds into
	// it; a copy lets callers pass a temporary.
	uint32_t PlayWave(L_Sound3DParams request, float fadeIn = 0.0f, float start = 0.0f, uint32_t user = 7)
	{
		return L_SoundVoicePool::Play(request, m_wave.data(), uint32_t(m_wave.size()), &EndLog::Record, user, fadeIn, start);
	}

	// Members rather than locals, so the bytes handed to Play still exist when TearDown kills the
	// pool.
	std::vector<int16_t> m_signal;
	SoundBytes m_wave;
};

TEST_F(VoicePool, ShortSoundPlaysOnceAndEndsOnTheTickItsLastBytePlayed)
{
	const uint32_t id = PlayWave(Request());
	ASSERT_EQ(id, 1u);
	EXPECT_FLOAT_EQ(L_SoundVoicePool::GetVoiceDuration(id), SoundFrames / 44100.0f);

	// Each period plays 3528 bytes; the 10000 bytes are through after the third.
	std::vector<int16_t> left;
	for (int period = 1; period <= 2; ++period)
	{
		Period();
		// Output is interleaved stereo, so 2 * i is the left sample of frame i. At full volume and
		// centre pan the mono signal arrives unchanged and can be compared exactly.
		for (uint32_t i = 0; i < TickFrames; ++i)
			left.push_back(m_sink.LastOutput()[2 * i]);
		EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 1u) << period;
		EXPECT_TRUE(EndLog::Calls().empty());
	}
	Period();
	for (uint32_t i = 0; i < TickFrames; ++i)
		left.push_back(m_sink.LastOutput()[2 * i]);
	ASSERT_EQ(EndLog::Calls().size(), 1u);
	EXPECT_EQ(EndLog::Calls()[0], std::make_pair(id, 7u));
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 0u);

	// The sound once, then the silence written after its end.
	EXPECT_EQ(std::vector<int16_t>(left.begin(), left.begin() + SoundFrames), m_signal);
	// Three periods give 5292 frames, so 292 silent ones must follow the 5000 of the sound.
	EXPECT_TRUE(std::all_of(left.begin() + SoundFrames, left.end(), [](int16_t s)
		{ return s == 0; }));
	EXPECT_EQ(L_SoundVoicePool::GetVoiceDuration(id), 0.0f) << "ended voices are not found";
}

TEST_F(VoicePool, AnEmptySoundPlaysSilenceNotWhatTheRingHeldBefore)
{
	// A loop fills the first voice's ring; its voice is then the first free one again.
	const uint32_t loop = PlayWave(Request(50, true));
	ASSERT_NE(loop, 0u);
	L_SoundVoicePool::StopVoice(loop, 0.0f);
	Period();
	const SoundBytes empty = WriteWavePcm({}, 1, 44100, 16);
	L_Sound3DParams request = Request();
	const uint32_t id = L_SoundVoicePool::Play(request, empty.data(), uint32_t(empty.size()), &EndLog::Record, 1, 0.0f, 0.0f);
	// A wave with a valid header and no samples still gets a voice; it is not refused like
	// unreadable data.
	ASSERT_NE(id, 0u);
	Period();
	EXPECT_TRUE(std::all_of(m_sink.LastOutput().begin(), m_sink.LastOutput().end(), [](int16_t s)
		{ return s == 0; }));
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 0u) << "it ends on the first tick";
}

TEST_F(VoicePool, LoopingSoundRewindsAndNeverEnds)
{
	const uint32_t id = PlayWave(Request(50, true));
	ASSERT_NE(id, 0u);
	uint64_t frame = 0;
	for (int period = 0; period < 40; ++period)
	{
		Period();
		// The expected frame is the total played, wrapped at the sound's length: in period 2, i =
		// 1552 gives 3528 + 1552 = 5080, which is frame 80 of the second pass.
		for (uint32_t i = 0; i < TickFrames; i += 97, frame += 97)
			ASSERT_EQ(m_sink.LastOutput()[2 * i], m_signal[(period * TickFrames + i) % SoundFrames]) << period << " " << i;
	}
	EXPECT_TRUE(EndLog::Calls().empty());
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 1u);
	L_SoundVoicePool::StopVoice(id, 0.0f);
	// Without a fade the callback has run by the time StopVoice returns, before any tick.
	EXPECT_EQ(EndLog::Calls().size(), 1u);
	Period();
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 0u);
}

TEST_F(VoicePool, ALoopWhoseDataEndsInPartOfAFrameStaysOnWholeFrames)
{
	// The "data" chunk claims one byte less: its last frame is cut in half (the byte left over
	// stands as the pad of an odd chunk).
	SoundBytes cut = m_wave;
	const uint32_t size = SoundFrames * 2 - 1;
	// Byte 40 is the size field of "data" when a 16-byte "fmt " chunk comes first: 12 + 24 + 4.
	// The copy uses the host's byte order, so it needs a little-endian machine.
	std::memcpy(cut.data() + 40, &size, 4);
	L_Sound3DParams request = Request(50, true);
	ASSERT_NE(L_SoundVoicePool::Play(request, cut.data(), uint32_t(cut.size()), nullptr, 0, 0.0f, 0.0f), 0u);
	// 9999 bytes hold 4999 whole frames. If the odd byte were played too, the samples after the
	// first wrap would be put together from halves of two neighbours.
	constexpr uint32_t Loop = SoundFrames - 1;
	for (int period = 0; period < 20; ++period)
	{
		Period();
		for (uint32_t i = 0; i < TickFrames; i += 97)
			ASSERT_EQ(m_sink.LastOutput()[2 * i], m_signal[(period * TickFrames + i) % Loop]) << period << " " << i;
	}
}

TEST_F(VoicePool, VolumeAndPanReachTheBufferInHundredthsOfADecibel)
{
	struct Case
	{
		float volume, pan;
		int32_t decibels, panDecibels;
	};
	const Case cases[] = {
		{1.0f, 0.0f, 0, 0},
		{0.5f, -0.5f, -1200, -1200},
		{0.5f, 0.5f, -1200, 1200},
		{0.25f, -1.0f, -2400, -10000},
		{0.0f, 1.0f, -10000, 10000}};
	for (const Case& c : cases)
	{
		const uint32_t id = PlayWave(Request(50, false, c.volume, c.pan));
		ASSERT_NE(id, 0u);
		// The first free voice is the first channel made.
		EXPECT_EQ(Buffer(0)->GetVolume(), c.decibels) << c.volume;
		EXPECT_EQ(Buffer(0)->GetPan(), c.panDecibels) << c.pan;
		// Stopping and ticking frees the voice, so the next case plays on Buffer(0) again.
		L_SoundVoicePool::StopVoice(id, 0.0f);
		Period();
	}
	struct Curve
	{
		float value;
		int32_t volume, pan;
	};
	// The values fit 1200 * log2(volume), so a half costs 1200 and 0.125 costs 3600. Pan fits the
	// same curve on what is left of the other side: 0.125 gives 1200 * -log2(0.875) = 231, and
	// 0.999 would give about 11959 but stops at 10000. Input out of range is clamped first.
	const Curve curves[] = {{-2.0f, -10000, -10000}, {0.125f, -3600, 231}, {0.999f, -2, 10000}, {2.0f, 0, 10000}};
	for (const Curve& c : curves)
	{
		EXPECT_EQ(L_SoundDevice::VolumeToDecibels(c.value), c.volume) << c.value;
		EXPECT_EQ(L_SoundDevice::PanToDecibels(c.value), c.pan) << c.value;
	}
}

TEST_F(VoicePool, FadesFollowTheInjectedClock)
{
	const uint32_t id = PlayWave(Request(50, true, 1.0f), 1.0f);
	EXPECT_EQ(Buffer(0)->GetVolume(), -10000) << "a fade-in starts silent";
	for (int period = 0; period < 6; ++period)
		Period();
	// 240 ms of a 1 s fade to 1.0.
	EXPECT_EQ(Buffer(0)->GetVolume(), L_SoundDevice::VolumeToDecibels(0.24f));
	L_SoundVoicePool::SetVoiceVolume(id, 0.5f, 0.0f);
	EXPECT_EQ(Buffer(0)->GetVolume(), L_SoundDevice::VolumeToDecibels(0.24f)) << "during a fade-in only the end changes";
	// 240 + 760 ms reaches the end of the fade, and the next Period applies the changed target of
	// 0.5.
	m_clock.Advance(760);
	Period();
	EXPECT_EQ(Buffer(0)->GetVolume(), -1200);

	// A stop with a fade runs down over its time, then ends the voice.
	L_SoundVoicePool::StopVoice(id, 0.2f);
	Period();
	Period();
	// Two periods are 80 of the 200 ms, so 60% of the 0.5 is left; three more reach the end.
	EXPECT_EQ(Buffer(0)->GetVolume(), L_SoundDevice::VolumeToDecibels(0.5f * 0.6f));
	EXPECT_TRUE(EndLog::Calls().empty());
	for (int period = 0; period < 3; ++period)
		Period();
	EXPECT_EQ(EndLog::Calls().size(), 1u);
	Period();
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 0u);
}

TEST_F(VoicePool, HigherPriorityStealsTheFirstLowestVoice)
{
	std::vector<uint32_t> ids;
	for (int i = 0; i < 30; ++i)
		ids.push_back(PlayWave(Request(50, true), 0.0f, 0.0f, uint32_t(i)));
	// Voice ids count on across pool restarts, so earlier tests in this process decide the first.
	EXPECT_EQ(ids.back(), ids.front() + 29);
	// The refused request also uses up no id, as the next one handed out is ids.back() + 1.
	EXPECT_EQ(PlayWave(Request(50, true)), 0u) << "equal priority gets nothing";
	EXPECT_TRUE(EndLog::Calls().empty());

	const uint32_t stolen = PlayWave(Request(51, true), 0.0f, 0.0f, 99);
	EXPECT_EQ(stolen, ids.back() + 1) << "ids are never reused";
	ASSERT_EQ(EndLog::Calls().size(), 1u);
	EXPECT_EQ(EndLog::Calls()[0], std::make_pair(ids[0], 0u));
	EXPECT_EQ(L_SoundVoicePool::GetVoicePriority(stolen), 51u);
	EXPECT_EQ(L_SoundVoicePool::GetVoicePriority(ids[0]), 0u);
	EXPECT_EQ(L_SoundVoicePool::GetVoicePriority(ids[1]), 50u);

	// A lower one now goes first: the 51 is not stolen by a 52 while 50s remain.
	PlayWave(Request(52, true));
	ASSERT_EQ(EndLog::Calls().size(), 2u);
	EXPECT_EQ(EndLog::Calls()[1].first, ids[1]);
}

TEST_F(VoicePool, SoundsOfOtherFormatsAndBadDataNeverPlay)
{
	const SoundBytes stereo = WriteWavePcm(MakeTestSignal(1000, 2, 44100), 2, 44100, 16);
	L_Sound3DParams request = Request();
	EXPECT_EQ(L_SoundVoicePool::Play(request, stereo.data(), uint32_t(stereo.size()), nullptr, 0, 0.0f, 0.0f), 0u);
	// The stereo file itself is readable; it is refused because the only group has the key 0x241.
	EXPECT_EQ(request.formatKey, 0x242u);
	const SoundBytes adpcm = WriteWaveMsAdpcm(m_signal, 1, 44100);
	// A fresh request, since the last Play wrote its key into the old one.
	request = Request();
	EXPECT_NE(L_SoundVoicePool::Play(request, adpcm.data(), uint32_t(adpcm.size()), nullptr, 0, 0.0f, 0.0f), 0u) << "MS-ADPCM mono 44100 Hz plays as 0x241";
	const SoundBytes ogg = WriteOggVorbis(m_signal, 1, 44100);
	request = Request();
	EXPECT_NE(L_SoundVoicePool::Play(request, ogg.data(), uint32_t(ogg.size()), nullptr, 0, 0.0f, 0.0f), 0u);
	EXPECT_EQ(request.sourceKind, 1);
	const SoundBytes junk(500, 7);
	request = Request();
	EXPECT_EQ(L_SoundVoicePool::Play(request, junk.data(), uint32_t(junk.size()), nullptr, 0, 0.0f, 0.0f), 0u);
	EXPECT_EQ(L_SoundVoicePool::GetSoundLength(junk.data(), uint32_t(junk.size())), 0.0f);
	EXPECT_NEAR(L_SoundVoicePool::GetSoundLength(ogg.data(), uint32_t(ogg.size())), SoundFrames / 44100.0f, 1e-3);
}

TEST_F(VoicePool, MutingTwiceAndUnmutingOnceRestoresTheFirstSavedVolume)
{
	L_SoundVoicePool::SetMasterVolume(0.5f, 0.0f);
	const uint32_t id = PlayWave(Request(50, true, 1.0f));
	EXPECT_EQ(Buffer(0)->GetVolume(), -1200);
	L_SoundVoicePool::StopAll(true);
	EXPECT_EQ(Buffer(0)->GetVolume(), -10000);
	L_SoundVoicePool::StopAll(true);
	L_SoundVoicePool::SetMasterVolume(0.25f, 0.0f); // while muted only the saved volume changes
	EXPECT_EQ(L_SoundVoicePool::GetMasterVolume(), 0.0f);
	// One unmute is enough after two mutes, and it reaches the voice already playing: 1.0 x 0.25
	// gives -2400.
	L_SoundVoicePool::StopAll(false);
	EXPECT_EQ(L_SoundVoicePool::GetMasterVolume(), 0.25f);
	EXPECT_EQ(Buffer(0)->GetVolume(), -2400);
	L_SoundVoicePool::SetMasterVolume(7.0f, 0.0f);
	EXPECT_EQ(L_SoundVoicePool::GetMasterVolume(), 1.0f);
	L_SoundVoicePool::StopVoice(id, 0.0f);
}

TEST_F(VoicePool, ResumedSoundPlaysItsRestAndKillEndsEveryVoice)
{
	// Started 50 ms in: the rest plays, then the voice ends.
	const uint32_t id = PlayWave(Request(), 0.0f, 0.05f);
	ASSERT_NE(id, 0u);
	Period();
	// 0.05 s is frame 2205. The 2795 frames left outlast one period of 1764 but not two.
	EXPECT_EQ(m_sink.LastOutput()[0], m_signal[2205]);
	EXPECT_EQ(m_sink.LastOutput()[2 * 100], m_signal[2305]);
	Period();
	EXPECT_EQ(EndLog::Calls().size(), 1u);

	PlayWave(Request(50, true));
	PlayWave(Request(50, true));
	L_SoundVoicePool::Kill();
	// One end from the resumed sound and two from the loops. TearDown calls Kill once more, so
	// Kill has to accept a pool that is already stopped.
	EXPECT_EQ(EndLog::Calls().size(), 3u);
	EXPECT_FALSE(L_SoundVoicePool::IsRunning());
	EXPECT_EQ(PlayWave(Request()), 0u);
}

TEST(VoicePoolStart, RefusesBadSettingsAndClampsThePeriod)
{
	PcmMixer mixer;
	uint32_t keys[1] = {0x241};
	uint32_t sizes[1] = {2};
	L_SoundSettings settings;
	settings.mixer = &mixer;
	settings.period = 40;
	settings.resolution = 5;
	settings.groupCount = 1;
	EXPECT_FALSE(L_SoundDevice::Init(settings)) << "groups without arrays";
	settings.groupKeys = keys;
	settings.groupSizes = sizes;
	settings.mixer = nullptr;
	EXPECT_FALSE(L_SoundDevice::Init(settings));
	settings.mixer = &mixer;
	ASSERT_TRUE(L_SoundDevice::Init(settings));
	EXPECT_FALSE(L_SoundDevice::Init(settings)) << "already started";
	EXPECT_EQ(mixer.BufferCount(), 2u);

	settings.period = 0;
	EXPECT_FALSE(L_SoundVoicePool::Init(settings));
	settings.period = 40;
	// The settings point at this array, so changing it changes what the next Init sees, while the
	// device keeps the two channels it made.
	sizes[0] = 0;
	EXPECT_FALSE(L_SoundVoicePool::Init(settings));
	sizes[0] = 3;
	EXPECT_FALSE(L_SoundVoicePool::Init(settings)) << "more voices than the device has channels";
	sizes[0] = 2;
	// A period of 0 is refused, but one that is too long is cut to the maximum.
	settings.period = 1u << 31;
	ASSERT_TRUE(L_SoundVoicePool::Init(settings));
	EXPECT_EQ(L_SoundVoicePool::Period(), StreamTimer::MaximumPeriod);
	// The pool goes before the device, as its voices play on the device's channels.
	L_SoundVoicePool::Kill();
	L_SoundDevice::Kill();
	EXPECT_EQ(mixer.BufferCount(), 0u);
}
