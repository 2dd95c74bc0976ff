// The streaming tick on its own thread against calls from the main thread, with a third thread
// pulling the mix as an audio device would. Built and run under ThreadSanitizer in CI.
#include "SoundTestRig.h"
#include "L_SoundDevice.h"
#include "L_SoundEmitterManager.h"
#include "L_SoundInstanceManager.h"
#include "L_SoundVoicePool.h"
#include "L_Startup.h"
#include "MemorySoundArchive.h"
#include "PcmMixer.h"
#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// A fixed amount of work from the main thread, whatever the machine's speed: the verdicts are
// what holds under any interleaving (every end reported once, nothing left busy, no race).
constexpr uint32_t Rounds = 800;

std::atomic<int> EndedVoices{0};

void CountEnd(uint32_t, uint32_t)
{
	EndedVoices.fetch_add(1);
}

bool ResolveEvent(int32_t event, L_SoundEventParameters* parameters)
{
	parameters->sounds[0] = 0;
	parameters->sounds[1] = 1;
	parameters->looping = event == 1;
	parameters->repeat = event == 2;
	parameters->repeatDelayMaximum = 0.01f;
	parameters->priority = 40 + uint32_t(event);
	return event >= 0 && event < 3;
}
}

TEST(VoicePoolThreads, TickRacesNothingWithTheMainThreadAndTheAudioThread)
{
	EngineStartup();
	EndedVoices.store(0);
	PcmMixer mixer;
	OneGroupSettings group(mixer, 8, 2);
	ASSERT_TRUE(L_SoundDevice::Init(group.settings));
	ASSERT_TRUE(L_SoundVoicePool::Init(group.settings));

	std::atomic<bool> done{false};
	std::thread audio([&]
		{
		int16_t output[2 * 441];
		while (!done.load())
		{
			mixer.Mix(output, 441);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		} });

	// Short sounds end on the timer thread; looping ones are stopped, faded and stolen from here.
	const SoundBytes shortWave = WriteWavePcm(MakeTestSignal(600, 1, 44100), 1, 44100, 16);
	const SoundBytes loopOgg = WriteOggVorbis(MakeTestSignal(8000, 1, 44100), 1, 44100);
	int started = 0;
	for (uint32_t round = 0; round < Rounds; ++round)
	{
		L_Sound3DParams request;
		request.priority = 40 + round % 20;
		request.looping = round % 3 == 0;
		const SoundBytes& sound = request.looping ? loopOgg : shortWave;
		const uint32_t id = L_SoundVoicePool::Play(request, sound.data(), uint32_t(sound.size()), &CountEnd, round, 0.01f, 0.0f);
		started += id != 0;
		L_SoundVoicePool::SetVoiceVolume(id, 0.5f, 0.02f);
		L_SoundVoicePool::SetVoicePan(id, -0.3f);
		if (round % 4 == 1)
			L_SoundVoicePool::StopVoice(id - 1, 0.01f);
		if (round % 50 == 0)
			L_SoundVoicePool::SetMasterVolume(0.8f, 0.01f);
		std::this_thread::sleep_for(std::chrono::microseconds(500));
	}
	L_SoundVoicePool::Kill();
	done.store(true);
	audio.join();
	L_SoundDevice::Kill();
	// How many plays found a voice depends on how far the other threads got; the first always does.
	EXPECT_GE(started, 1);
	EXPECT_EQ(EndedVoices.load(), started) << "every started voice reports its end exactly once";
}

// The instance and emitter updates on the main thread while voices end on the timer thread and
// report through the finished queue.
TEST(VoicePoolThreads, InstanceUpdatesRaceNothingWithVoiceEnds)
{
	EngineStartup();
	PcmMixer mixer;
	OneGroupSettings group(mixer, 6, 2);
	ASSERT_TRUE(L_SoundDevice::Init(group.settings));
	ASSERT_TRUE(L_SoundVoicePool::Init(group.settings));
	MemorySoundArchive archive;
	archive.Add("short.wav", WriteWavePcm(MakeTestSignal(400, 1, 44100), 1, 44100, 16));
	archive.Add("loop.ogg", WriteOggVorbis(MakeTestSignal(4000, 1, 44100), 1, 44100));
	L_SoundInstanceManager::Init(16, 3, 1 << 16, nullptr);
	L_SoundEmitterManager::Init(8, &archive, &ResolveEvent);

	std::atomic<bool> done{false};
	std::thread audio([&]
		{
		int16_t output[2 * 441];
		while (!done.load())
		{
			mixer.Mix(output, 441);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		} });
	int started = 0;
	for (uint32_t round = 0; round < Rounds; ++round)
	{
		const uint32_t emitter = L_SoundEmitterManager::PlayEmitter(int32_t(round % 3), 0.7f, 0.005f);
		started += emitter != 0;
		if (round % 5 == 4)
			L_SoundEmitterManager::StopEmitter(emitter, 0.01f);
		L_SoundEmitterManager::SetEmitterVolume(emitter - 1, 0.4f, 0.01f);
		L_SoundInstanceManager::Update();
		L_SoundEmitterManager::Update();
		std::this_thread::sleep_for(std::chrono::microseconds(500));
	}
	L_SoundEmitterManager::Kill();
	L_SoundInstanceManager::Kill();
	EXPECT_FALSE(L_SoundInstanceManager::AnyInstanceBusy());
	L_SoundVoicePool::Kill();
	done.store(true);
	audio.join();
	L_SoundDevice::Kill();
	EXPECT_GE(started, 1) << "the first emitter finds a free slot";
}
