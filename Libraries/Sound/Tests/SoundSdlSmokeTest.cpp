// The whole sound system as the editor runs it: SDL2 audio (the dummy driver) pulling the mix,
// the streaming timer on the steady clock every 40 ms, and two voices. The test waits for what
// the threads must do, for as long as a busy machine needs.
#include "SoundTestRig.h"
#include "L_SoundDevice.h"
#include "L_SoundVoicePool.h"
#include "L_Startup.h"
#include "RealTimeWait.h"
#include "Sdl2PcmSink.h"
#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<uint32_t> EndedVoice{0};

void RecordEnd(uint32_t voice, uint32_t)
{
	EndedVoice.store(voice);
}
}

TEST(SoundSdlSmoke, EditorSettingsPlayThroughTheDummyDriver)
{
	EngineStartup();
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	PcmMixer mixer;
	Sdl2PcmSink sink(mixer);
	ASSERT_TRUE(sink.Open());
	OneGroupSettings editor(mixer, 30, 40);
	ASSERT_TRUE(L_SoundDevice::Init(editor.settings));
	ASSERT_TRUE(L_SoundVoicePool::Init(editor.settings));

	const SoundBytes shortWave = WriteWaveMsAdpcm(MakeTestSignal(44100 / 5, 1, 44100), 1, 44100);
	const SoundBytes loop = WriteOggVorbis(MakeTestSignal(44100 / 2, 1, 44100), 1, 44100);
	L_Sound3DParams once;
	const uint32_t shortId = L_SoundVoicePool::Play(once, shortWave.data(), uint32_t(shortWave.size()), &RecordEnd, 0, 0.0f, 0.0f);
	L_Sound3DParams looping;
	looping.looping = 1;
	const uint32_t loopId = L_SoundVoicePool::Play(looping, loop.data(), uint32_t(loop.size()), &RecordEnd, 0, 0.1f, 0.0f);
	ASSERT_NE(shortId, 0u);
	ASSERT_NE(loopId, 0u);

	EXPECT_TRUE(WaitUntil([&]
		{ return EndedVoice.load() == shortId; }))
		<< "the 0.2 s sound ends on the timer thread";
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 1u) << "the loop plays on";
	EXPECT_GE(sink.FramesRendered(), 44100u / 5) << "the device played at least the short sound";

	L_SoundVoicePool::Kill();
	EXPECT_EQ(EndedVoice.load(), loopId);
	L_SoundDevice::Kill();
	sink.Close();
}
