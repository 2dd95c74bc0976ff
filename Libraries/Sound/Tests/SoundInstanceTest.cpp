#include "L_SoundEmitterManager.h"
#include "L_SoundInstanceManager.h"
#include "MemorySoundArchive.h"
#include "SoundTestRig.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace
{
// The listener the tests steer: everything is heard at the base volume, or nothing is.
struct Listener
{
	static bool& Audible()
	{
		static bool audible = true;
		return audible;
	}
	static void Attenuate(const L_SoundInstance&, const L_Vector&, const L_Vector&, const L_Vector&, float volumeIn, float* volumeOut, float panIn, float* panOut, float* fadeTime)
	{
		*volumeOut = Audible() ? volumeIn : 0.0f;
		*panOut = panIn;
		*fadeTime = 0.0f;
	}
};

// Events by index, as the editor's table would give them.
std::map<int32_t, L_SoundEventParameters>& Events()
{
	static std::map<int32_t, L_SoundEventParameters> events;
	return events;
}

bool ResolveEvent(int32_t event, L_SoundEventParameters* parameters)
{
	auto it = Events().find(event);
	if (it == Events().end())
		return false;
	*parameters = it->second;
	return true;
}

enum Member : uint32_t
{
	SHORT_A, // 0.1 s
	SHORT_B, // 0.1 s
	LOOP, // 0.5 s
	STEREO, // plays on no voice of the editor's
};
}

class SoundInstances : public SoundTestRig
{
protected:
	void SetUp() override
	{
		SoundTestRig::SetUp();
		Listener::Audible() = true;
		Events().clear();
		m_archive.Add("short_a.wav", WriteWavePcm(MakeTestSignal(4410, 1, 44100, 1), 1, 44100, 16));
		m_archive.Add("short_b.wav", WriteWavePcm(MakeTestSignal(4410, 1, 44100, 2), 1, 44100, 16));
		m_archive.Add("loop.ogg", WriteOggVorbis(MakeTestSignal(22050, 1, 44100), 1, 44100));
		m_archive.Add("stereo.wav", WriteWavePcm(MakeTestSignal(4410, 2, 44100), 2, 44100, 16));
		L_SoundInstanceManager::Init(64, 8, 1 << 20, &Listener::Attenuate);
		L_SoundEmitterManager::Init(16, &m_archive, &ResolveEvent);
		L_SoundDevice::SeedRandom(2024);
	}
	void TearDown() override
	{
		L_SoundEmitterManager::Kill();
		L_SoundInstanceManager::Kill();
		SoundTestRig::TearDown();
	}

	// One tick of the editor's frame: the stream, then the instances, then the emitters.
	void Frame()
	{
		Period();
		L_SoundInstanceManager::Update();
		L_SoundEmitterManager::Update();
	}

	uint32_t Play(Member member, int32_t event = -1, uint32_t limit = 0, bool looping = false, uint32_t priority = 50, bool attenuate = false)
	{
		L_Sound3DParams request;
		request.looping = looping ? 1 : 0;
		request.priority = priority;
		return L_SoundInstanceManager::PlayInstance(request, member, &m_archive, limit, event, 0.0f, attenuate);
	}

	MemorySoundArchive m_archive;
};

TEST_F(SoundInstances, InstancePlaysOnceCountsItsEventAndEnds)
{
	const uint32_t id = Play(SHORT_A, 3);
	ASSERT_EQ(id, 1u);
	EXPECT_EQ(L_SoundInstanceManager::PlayCount(3), 1u);
	EXPECT_FLOAT_EQ(L_SoundInstanceManager::FindInstance(id)->length, 0.1f);
	EXPECT_EQ(L_SoundEffectLibrary::CountUses(), 1u);
	// 8820 bytes are through after the third period; the instance learns it on the next update.
	for (int frame = 0; frame < 2; ++frame)
		Frame();
	EXPECT_TRUE(L_SoundInstanceManager::IsInstancePlaying(id));
	Frame();
	EXPECT_FALSE(L_SoundInstanceManager::IsInstancePlaying(id));
	EXPECT_EQ(L_SoundInstanceManager::PlayCount(3), 0u);
	EXPECT_EQ(L_SoundEffectLibrary::CountUses(), 0u);
	Frame();
	EXPECT_FALSE(L_SoundInstanceManager::AnyInstanceBusy());

	EXPECT_EQ(Play(STEREO), 0u) << "no voice plays stereo";
	EXPECT_EQ(L_SoundInstanceManager::PlayInstance(L_Sound3DParams(), SHORT_A, nullptr, 0, -1, 0.0f, false), 0u);
	EXPECT_EQ(Play(Member(99)), 0u);
}

TEST_F(SoundInstances, EventLimitAndTheTenthOfASecondRule)
{
	// Limit 1: two may play, a third is refused (the half-second sound played once).
	ASSERT_NE(Play(LOOP, 0, 1), 0u);
	EXPECT_EQ(Play(LOOP, 0, 1), 0u) << "a second copy within 0.1 s of the first";
	Frame();
	Frame();
	Frame();
	EXPECT_NE(Play(LOOP, 0, 1), 0u);
	EXPECT_EQ(L_SoundInstanceManager::PlayCount(0), 2u);
	Frame();
	Frame();
	Frame();
	EXPECT_EQ(Play(LOOP, 0, 1), 0u) << "a third is refused";

	// Looping copies started together: the second waits for the first to move on.
	const uint32_t loop1 = Play(LOOP, 1, 5, true);
	const uint32_t loop2 = Play(LOOP, 1, 5, true);
	ASSERT_NE(loop2, 0u);
	EXPECT_EQ(L_SoundInstanceManager::FindInstance(loop1)->state, L_SoundInstance::STATE_PLAYING);
	EXPECT_EQ(L_SoundInstanceManager::FindInstance(loop2)->state, L_SoundInstance::STATE_WAITING);
	Frame();
	EXPECT_EQ(L_SoundInstanceManager::FindInstance(loop2)->state, L_SoundInstance::STATE_WAITING) << "both clocks run together";
	L_SoundInstanceManager::StopInstance(loop1, 0.0f);
	Frame();
	Frame();
	EXPECT_EQ(L_SoundInstanceManager::FindInstance(loop2)->state, L_SoundInstance::STATE_PLAYING);

	// A limit of -1 never refuses on the count.
	for (int i = 0; i < 3; ++i)
	{
		EXPECT_NE(Play(SHORT_A, 2, 0xFFFFFFFF), 0u) << i;
		Frame();
		Frame();
		Frame();
	}
}

TEST_F(SoundInstances, LeavingEarshotStopsTheVoiceAndReturningResumesAtTheRunningTime)
{
	const uint32_t id = Play(LOOP, -1, 0, true, 50, true);
	ASSERT_NE(id, 0u);
	Frame();
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 1u);
	Listener::Audible() = false;
	Frame();
	EXPECT_EQ(L_SoundInstanceManager::FindInstance(id)->state, L_SoundInstance::STATE_LEAVING);
	Frame(); // the delay (no fade) has passed: the voice is stopped
	Frame();
	const L_SoundInstance* instance = L_SoundInstanceManager::FindInstance(id);
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(instance->state, L_SoundInstance::STATE_SILENT);
	EXPECT_EQ(instance->voiceId, 0u);
	EXPECT_EQ(L_SoundEffectLibrary::CountUses(), 0u) << "a silent instance holds no data";
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 0u);

	// 1.2 s out of earshot, longer than the 0.5 s loop: time runs on, wrapped by the length.
	for (int frame = 0; frame < 30; ++frame)
		Frame();
	Listener::Audible() = true;
	Frame();
	EXPECT_EQ(instance->state, L_SoundInstance::STATE_PLAYING);
	EXPECT_NEAR(instance->time, std::fmod(34 * 0.04f + 0.04f, 0.5f), 1e-3);
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 1u);
	L_SoundInstanceManager::StopInstance(id, 0.0f);
}

TEST_F(SoundInstances, AVeryShortLoopWrapsItsTimeAfterALongPause)
{
	// Four samples loop in 91 microseconds; an hour later the time's float step is larger than
	// that, so taking the length off one at a time would never get below it.
	const uint32_t member = m_archive.Add("click.wav", WriteWavePcm(MakeTestSignal(4, 1, 44100), 1, 44100, 16));
	const uint32_t id = Play(Member(member), -1, 0, true);
	ASSERT_NE(id, 0u);
	const L_SoundInstance* instance = L_SoundInstanceManager::FindInstance(id);
	m_clock.Advance(3600 * 1000);
	L_SoundInstanceManager::Update();
	EXPECT_GE(instance->time, 0.0f);
	EXPECT_LE(instance->time, instance->length);
	L_SoundInstanceManager::StopInstance(id, 0.0f);
}

TEST_F(SoundInstances, ASoundOfNoLengthIsRefusedAndLeavesNothingAcquired)
{
	// A well-formed file with an empty "data" chunk gets a voice but has no length.
	const uint32_t member = m_archive.Add("empty.wav", WriteWavePcm({}, 1, 44100, 16));
	EXPECT_EQ(Play(Member(member)), 0u);
	EXPECT_EQ(L_SoundEffectLibrary::CountUses(), 0u);
	Frame();
	EXPECT_FALSE(L_SoundInstanceManager::AnyInstanceBusy());
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 0u);
}

TEST_F(SoundInstances, EndsBeyondTheQueueBetweenTwoUpdatesStillFreeTheirInstances)
{
	// Two slots (the end queue keeps at least its 136 places from the usual 64). Two hundred
	// starts of rising priority evict the lowest instance each time before one update, so the
	// queue is full when the two last voices end.
	L_SoundInstanceManager::Kill();
	L_SoundInstanceManager::Init(2, 8, 1 << 20, &Listener::Attenuate);
	for (uint32_t priority = 1; priority <= 200; ++priority)
		ASSERT_NE(Play(SHORT_A, -1, 0, false, priority), 0u) << priority;
	for (int period = 0; period < 3; ++period)
		Period();
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 0u);
	Frame();
	Frame();
	EXPECT_FALSE(L_SoundInstanceManager::AnyInstanceBusy());
	EXPECT_EQ(L_SoundEffectLibrary::CountUses(), 0u);
	EXPECT_NE(Play(SHORT_A), 0u) << "a slot is free again";
}

TEST_F(SoundInstances, HigherPriorityTakesTheLowestVoiceAndLoopsWaitForOne)
{
	std::vector<uint32_t> ids;
	for (int i = 0; i < 30; ++i)
		ids.push_back(Play(LOOP, -1, 0, true, 50));
	EXPECT_EQ(L_SoundVoicePool::BusyVoiceCount(), 30u);
	EXPECT_EQ(Play(SHORT_A, -1, 0, false, 50), 0u) << "no voice and not looping: refused";
	const uint32_t waiting = Play(LOOP, -1, 0, true, 50);
	EXPECT_EQ(L_SoundInstanceManager::FindInstance(waiting)->state, L_SoundInstance::STATE_WAITING);

	const uint32_t urgent = Play(SHORT_A, -1, 0, false, 60);
	ASSERT_NE(urgent, 0u);
	Frame();
	EXPECT_FALSE(L_SoundInstanceManager::IsInstancePlaying(ids[0])) << "its voice was taken";
	EXPECT_TRUE(L_SoundInstanceManager::IsInstancePlaying(ids[1]));
	for (int frame = 0; frame < 5; ++frame)
		Frame();
	EXPECT_EQ(L_SoundInstanceManager::FindInstance(waiting)->state, L_SoundInstance::STATE_PLAYING) << "the waiting loop got the freed voice";
	L_SoundInstanceManager::StopAllInstances(0.0f);
	Frame();
	Frame();
	EXPECT_FALSE(L_SoundInstanceManager::AnyInstanceBusy());
}

TEST_F(SoundInstances, VolumeFadesFollowTheClockAndTheGlobalLimits)
{
	const uint32_t id = Play(LOOP, -1, 0, true);
	L_SoundInstanceManager::SetInstanceVolume(id, 0.25f, 0.4f, true);
	for (int frame = 0; frame < 5; ++frame)
		Frame();
	// Half-way through the 0.4 s fade from 1.0 to 0.25.
	EXPECT_EQ(Buffer(0)->GetVolume(), L_SoundDevice::VolumeToDecibels(0.625f));
	for (int frame = 0; frame < 5; ++frame)
		Frame();
	EXPECT_EQ(Buffer(0)->GetVolume(), -2400);
	EXPECT_FLOAT_EQ(L_SoundInstanceManager::FindInstance(id)->baseVolume, 0.25f);
	L_SoundInstanceManager::SetInstanceVolume(id, 3.0f, 0.0f, false);
	EXPECT_EQ(Buffer(0)->GetVolume(), 0) << "clamped to 1";
	L_SoundInstanceManager::SetInstancePan(id, -0.5f);
	EXPECT_EQ(Buffer(0)->GetPan(), -1200);
	// A stop with a fade keeps the instance until its voice has faded out.
	L_SoundInstanceManager::StopInstance(id, 0.2f);
	Frame();
	EXPECT_EQ(L_SoundInstanceManager::FindInstance(id)->state, L_SoundInstance::STATE_STOPPING);
	for (int frame = 0; frame < 7; ++frame)
		Frame();
	EXPECT_FALSE(L_SoundInstanceManager::IsInstancePlaying(id));
}

TEST_F(SoundInstances, EmitterProbabilityOverSeededRuns)
{
	struct Case
	{
		float probability;
		int low, high; // plays out of 400
	};
	const Case cases[] = {{0.25f, 75, 125}, {0.0f, 0, 0}, {-1.0f, 0, 0}, {1.0f, 400, 400}};
	for (const Case& c : cases)
	{
		L_SoundEventParameters event;
		event.sounds[3] = SHORT_A;
		event.sounds[7] = SHORT_B;
		event.probability = c.probability;
		Events()[4] = event;
		int plays = 0;
		for (int start = 0; start < 400; ++start)
		{
			const uint32_t id = L_SoundEmitterManager::PlayEmitter(4, -1.0f, 0.0f);
			if (id != 0)
			{
				++plays;
				L_SoundEmitterManager::StopEmitter(id, 0.0f);
			}
			Frame();
		}
		EXPECT_GE(plays, c.low) << c.probability;
		EXPECT_LE(plays, c.high) << c.probability;
	}
	EXPECT_EQ(L_SoundEmitterManager::PlayEmitter(77, -1.0f, 0.0f), 0u) << "the resolver refuses it";
}

TEST_F(SoundInstances, RepeatingEmitterRestartsAfterARandomDelayWithANewSound)
{
	L_SoundEventParameters event;
	event.sounds[0] = SHORT_A;
	event.sounds[1] = SHORT_B;
	event.repeat = 1;
	event.repeatDelayMinimum = 2.0f;
	event.repeatDelayMaximum = 5.0f;
	event.volumeMinimum = 0.5f;
	event.volumeMaximum = 0.9f;
	Events()[2] = event;
	const uint32_t emitter = L_SoundEmitterManager::PlayEmitter(2, -1.0f, 0.0f);
	ASSERT_NE(emitter, 0u);

	std::vector<float> gaps;
	std::set<float> volumes;
	std::set<HLSOUNDEFFECT> sounds;
	float endedAt = -1.0f;
	uint32_t instance = L_SoundEmitterManager::FindEmitter(emitter)->instanceId;
	for (int frame = 1; frame <= 1500 && gaps.size() < 8; ++frame)
	{
		Frame();
		const float now = frame * 0.04f;
		const L_SoundEmitter* state = L_SoundEmitterManager::FindEmitter(emitter);
		ASSERT_NE(state, nullptr);
		if (state->instanceId == 0 && endedAt < 0.0f)
			endedAt = now;
		if (state->instanceId != 0 && state->instanceId != instance)
		{
			gaps.push_back(now - endedAt);
			endedAt = -1.0f;
			instance = state->instanceId;
			volumes.insert(state->request.volume);
			sounds.insert(L_SoundInstanceManager::FindInstance(instance)->sound);
		}
	}
	ASSERT_EQ(gaps.size(), 8u);
	for (float gap : gaps)
	{
		EXPECT_GT(gap, 2.0f - 0.001f);
		EXPECT_LE(gap, 5.0f + 0.08f);
	}
	EXPECT_GT(volumes.size(), 4u) << "a new volume each time";
	EXPECT_EQ(sounds.size(), 2u) << "both sounds come up";
	for (float volume : volumes)
	{
		EXPECT_GE(volume, 0.5f);
		EXPECT_LE(volume, 0.9f);
	}

	// Stopped, it is freed once its instance has ended (or at once while it waits).
	L_SoundEmitterManager::StopEmitter(emitter, 0.0f);
	Frame();
	Frame();
	EXPECT_FALSE(L_SoundEmitterManager::IsEmitterPlaying(emitter));
}

TEST_F(SoundInstances, ANegativeRepeatDelayRepeatsAtOnce)
{
	L_SoundEventParameters event;
	event.sounds[0] = SHORT_A;
	event.repeat = 1;
	event.repeatDelayMinimum = -1.0f;
	event.repeatDelayMaximum = -0.5f;
	Events()[4] = event;
	const uint32_t emitter = L_SoundEmitterManager::PlayEmitter(4, -1.0f, 0.0f);
	ASSERT_NE(emitter, 0u);
	const uint32_t first = L_SoundEmitterManager::FindEmitter(emitter)->instanceId;
	// The 0.1 s sound ends after its third frame; the next two frames see the end and restart.
	for (int frame = 0; frame < 6; ++frame)
		Frame();
	const L_SoundEmitter* state = L_SoundEmitterManager::FindEmitter(emitter);
	ASSERT_NE(state, nullptr);
	EXPECT_NE(state->instanceId, 0u);
	EXPECT_NE(state->instanceId, first);
	L_SoundEmitterManager::StopEmitter(emitter, 0.0f);
}

TEST_F(SoundInstances, EmitterVolumeOverrideAndPlacement)
{
	L_SoundEventParameters event;
	event.sounds[5] = LOOP;
	event.looping = 1;
	event.volumeMinimum = 0.1f;
	event.volumeMaximum = 0.2f;
	event.priority = 70;
	Events()[1] = event;
	const L_Vector position{3.0f, 4.0f, 0.0f, 1.0f};
	const uint32_t id = L_SoundEmitterManager::PlayEmitterAt(1, 0.5f, 0.0f, position, 2.0f, 30.0f);
	ASSERT_NE(id, 0u);
	const L_SoundInstance* instance = L_SoundInstanceManager::FindInstance(L_SoundEmitterManager::FindEmitter(id)->instanceId);
	ASSERT_NE(instance, nullptr);
	EXPECT_FLOAT_EQ(instance->baseVolume, 0.5f);
	EXPECT_EQ(instance->attenuate, 1);
	EXPECT_FLOAT_EQ(instance->request.position.x, 3.0f);
	EXPECT_FLOAT_EQ(instance->request.maximumDistance, 30.0f);
	EXPECT_EQ(instance->request.priority, 70u);
	EXPECT_EQ(Buffer(0)->GetVolume(), -1200);
	L_SoundEmitterManager::SetEmitterVolume(id, 0.25f, 0.0f);
	EXPECT_EQ(Buffer(0)->GetVolume(), -2400);
	L_SoundEmitterManager::StopEmitter(id, 0.0f);
	Frame();
	Frame();
	EXPECT_FALSE(L_SoundEmitterManager::IsEmitterPlaying(id));
}

TEST_F(SoundInstances, PathEmitterKeepsItsOwnPointsAfterTheCallerFreesThem)
{
	L_SoundEventParameters event;
	event.sounds[0] = LOOP;
	event.looping = 1;
	Events()[1] = event;
	auto points = std::make_unique<L_Vector[]>(3);
	points[0] = L_Vector(0, 0, 0);
	points[1] = L_Vector(10, 0, 0);
	points[2] = L_Vector(10, 10, 0);
	const uint32_t id = L_SoundEmitterManager::PlayEmitterAtPosition(1, 0.5f, 0.0f, 3, points.get(), 20.0f, 40.0f);
	ASSERT_NE(id, 0u);
	const uint32_t instanceId = L_SoundEmitterManager::FindEmitter(id)->instanceId;
	L_SoundEmitterManager::StopEmitter(id, 1.0f);
	// The item that started it frees its array while the instance still fades out.
	points.reset();
	EXPECT_EQ(L_SoundEmitterManager::FindEmitter(id)->request.points[1], L_Vector(10, 0, 0));
	Frame();
	const L_SoundInstance* instance = L_SoundInstanceManager::FindInstance(instanceId);
	ASSERT_NE(instance, nullptr) << "still fading";
	ASSERT_EQ(instance->request.pointCount, 3u);
	EXPECT_EQ(instance->request.points[2], L_Vector(10, 10, 0));
}
