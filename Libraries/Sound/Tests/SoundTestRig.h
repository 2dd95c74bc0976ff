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

class SoundTestRig : public ::testing::Test
{
protected:
	static constexpr uint32_t EditorKey = 0x241;
	static constexpr uint32_t TickFrames = 1764;  // 40 ms of output at 44100 Hz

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
		m_groupSizes[0] = voices;
		m_settings.mixer = &m_mixer;
		m_settings.clock = &m_clock;
		// A period far beyond any test's clock, so the timer thread never ticks on its own.
		m_settings.period = StreamTimer::MaximumPeriod;
		m_settings.resolution = 5;
		m_settings.groupCount = 1;
		m_settings.groupKeys = m_groupKeys;
		m_settings.groupSizes = m_groupSizes;
		ASSERT_TRUE(L_SoundDevice::Init(m_settings));
		ASSERT_TRUE(L_SoundVoicePool::Init(m_settings));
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
	L_SoundSettings m_settings;
	uint32_t m_groupKeys[1] = {EditorKey};
	uint32_t m_groupSizes[1] = {30};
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
