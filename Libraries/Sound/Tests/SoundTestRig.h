// A sound system on a manual sink and a manual clock: tests move output and time by hand and
// run the streaming tick themselves, so every tick happens exactly when the test says.
#pragma once

#include "L_SoundDevice.h"
#include "L_SoundVoicePool.h"
#include "L_Startup.h"
#include "ManualPcmSink.h"
#include "SoundFixtures.h"
#include "StreamTimer.h"

#include <gtest/gtest.h>

#include <vector>

// The settings of one voice group on a mixer. The group arrays live inside, so it is not copied.
struct OneGroupSettings
{
	OneGroupSettings(PcmMixer& mixer, uint32_t voiceCount, uint32_t period, TimerClock* clock = nullptr) : voices(voiceCount)
	{
		settings.mixer = &mixer;
		settings.clock = clock;
		settings.period = period;
		settings.resolution = 5;
		settings.groupCount = 1;
		settings.groupKeys = &key;
		settings.groupSizes = &voices;
	}
	OneGroupSettings(const OneGroupSettings&) = delete;
	OneGroupSettings& operator=(const OneGroupSettings&) = delete;

	uint32_t key = 0x241; // the editor's: mono, 44100 Hz, 16-bit
	uint32_t voices;
	L_SoundSettings settings;
};

class SoundTestRig : public ::testing::Test
{
protected:
	static constexpr uint32_t TickFrames = 1764; // 40 ms of output at 44100 Hz

	void SetUp() override
	{
		EngineStartup();
		StartSound(30);
	}
	void TearDown() override
	{
		L_SoundVoicePool::Kill();
		L_SoundDevice::Kill();
	}

	void StartSound(uint32_t voices)
	{
		m_group.voices = voices;
		ASSERT_TRUE(L_SoundDevice::Init(m_group.settings));
		ASSERT_TRUE(L_SoundVoicePool::Init(m_group.settings));
	}

	// One editor period: output and the clock move on 40 ms, then the streaming tick runs.
	void Period()
	{
		m_sink.Advance(TickFrames);
		m_clock.Advance(40);
		L_SoundVoicePool::Tick();
	}

	PcmBuffer* Buffer(size_t voice) { return m_mixer.BufferAt(voice); }

	PcmMixer m_mixer;
	ManualPcmSink m_sink{m_mixer};
	ManualTimerClock m_clock{1000};
	// A period far beyond any test's clock, so the timer thread never ticks on its own.
	OneGroupSettings m_group{m_mixer, 30, StreamTimer::MaximumPeriod, &m_clock};
};

// Records end callbacks.
struct EndLog
{
	static std::vector<std::pair<uint32_t, uint32_t>>& Calls()
	{
		static std::vector<std::pair<uint32_t, uint32_t>> calls;
		return calls;
	}
	static void Record(uint32_t voice, uint32_t user) { Calls().push_back({voice, user}); }
};
