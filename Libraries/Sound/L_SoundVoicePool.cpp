/*
 * Shares a fixed set of voices among sounds, under one lock and one streaming timer. Init gives
 * every voice a channel and puts it on the free list; Play probes the data, picks a voice with the
 * same format key and moves it to the busy list. The timer's Tick updates the busy voices and
 * returns the idle ones to the free list. Voices are known outside by id, and calls with an id no
 * longer in use do nothing or return zero.
 */
#include "L_SoundVoicePool.h"

#include "L_CriticalSection.h"
#include "StreamTimer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
struct PoolState
{
	bool running = false;
	// Owns the voices. Both lists point into it, so it must not be resized while they are in use.
	std::vector<L_SoundVoice> voices;
	std::vector<L_SoundVoice*> busy;
	std::vector<L_SoundVoice*> free;
	std::unique_ptr<StreamTimer> timer;
	uint32_t period = 0;
	// Not reset by Init, so an id kept from before a Kill does not match a new voice.
	uint32_t lastId = 0;
	float masterVolume = 1.0f;
	float savedVolume = 1.0f;
	bool muted = false;
};

PoolState& Pool()
{
	static PoolState state;
	return state;
}

// The pool lock: the voice lists and every voice. End callbacks run with it held.
L_CriticalSection& PoolLock()
{
	// Must be re-entrant: StopAll holds it while calling SetMasterVolume, which takes it again.
	static L_CriticalSection lock;
	return lock;
}

void TimerTick(void*)
{
	L_SoundVoicePool::Tick();
}

// Gives the device its channels back and forgets the voices.
void FreeVoices(PoolState& pool)
{
	for (L_SoundVoice& voice : pool.voices)
		L_SoundDevice::ReturnChannel(voice.channel);
	pool.busy.clear();
	pool.free.clear();
	pool.voices.clear();
}

void MoveToFreeFront(PoolState& pool, L_SoundVoice* voice)
{
	// The voice must be on the busy list, as the result of find is erased unchecked.
	pool.busy.erase(std::find(pool.busy.begin(), pool.busy.end(), voice));
	pool.free.insert(pool.free.begin(), voice);
}
}

bool L_SoundVoicePool::Init(const L_SoundSettings& settings)
{
	L_CriticalSectionLock lock(PoolLock());
	PoolState& pool = Pool();
	if (pool.running || settings.period == 0 || settings.resolution == 0 || settings.groupCount == 0 || settings.groupKeys == nullptr || settings.groupSizes == nullptr)
		return false;
	uint32_t total = 0;
	for (uint32_t g = 0; g < settings.groupCount; ++g)
		total += settings.groupSizes[g];
	if (total == 0)
		return false;

	// Sized once, before the lists take pointers to its elements.
	pool.voices = std::vector<L_SoundVoice>(total);
	pool.busy.clear();
	pool.free.clear();
	// Room for every voice on both lists, so that moving voices never allocates in a tick.
	pool.busy.reserve(total);
	pool.free.reserve(total);
	uint32_t next = 0;
	for (uint32_t g = 0; g < settings.groupCount; ++g)
		for (uint32_t v = 0; v < settings.groupSizes[g]; ++v)
		{
			L_SoundVoice& voice = pool.voices[next++];
			voice.formatKey = settings.groupKeys[g];
			voice.channel = L_SoundDevice::AcquireChannel(settings.groupKeys[g]);
			if (voice.channel == nullptr)
			{
				FreeVoices(pool);
				return false;
			}
			pool.free.push_back(&voice);
		}
	pool.masterVolume = 1.0f;
	pool.savedVolume = 1.0f;
	pool.muted = false;
	pool.period = StreamTimer::ClampPeriod(settings.period);
	pool.timer = std::make_unique<StreamTimer>(settings.clock != nullptr ? *settings.clock : SteadyTimerClock::Instance());
	// The lock is still held, so a tick that fires at once waits and then sees the final value of
	// running.
	pool.running = pool.timer->Start(pool.period, &TimerTick, nullptr);
	if (!pool.running)
	{
		pool.timer.reset();
		FreeVoices(pool);
	}
	return pool.running;
}

void L_SoundVoicePool::Kill()
{
	PoolState& pool = Pool();
	{
		L_CriticalSectionLock lock(PoolLock());
		if (!pool.running)
			return;
		// From here on, ticks and other calls return early, and a second Kill does nothing.
		pool.running = false;
	}
	// The timer is stopped before the voices are touched, and outside the lock, since a tick
	// in progress needs the lock to finish.
	pool.timer->Stop();
	L_CriticalSectionLock lock(PoolLock());
	pool.timer.reset();
	// Stopping runs the end callbacks, so it must come before the channels go back. Idle voices
	// have already run theirs.
	for (L_SoundVoice* voice : pool.busy)
		if (voice->GetState() != L_SoundVoice::STATE_IDLE)
			voice->Stop(0.0f);
	FreeVoices(pool);
}

bool L_SoundVoicePool::IsRunning()
{
	L_CriticalSectionLock lock(PoolLock());
	return Pool().running;
}

uint32_t L_SoundVoicePool::Period()
{
	L_CriticalSectionLock lock(PoolLock());
	return Pool().period;
}

uint32_t L_SoundVoicePool::Play(L_Sound3DParams& request, const uint8_t* data, uint32_t size, L_SoundVoice::EndCallback callback, uint32_t user, float fadeInTime, float startTime)
{
	L_CriticalSectionLock lock(PoolLock());
	PoolState& pool = Pool();
	// Probe writes the format key and the source kind into the caller's request; the voice search
	// and Open below depend on both.
	if (!pool.running || !L_SoundSource::Probe(request.formatKey, request.sourceKind, data, size))
		return 0;
	L_SoundVoice* voice = AcquireVoice(request.formatKey, request.priority);
	if (voice == nullptr)
		return 0;
	voice->masterVolume = pool.masterVolume;
	if (!voice->Open(data, size, request))
		return 0;
	// Counted up before use, so the first id is 1 and 0 can mean failure.
	voice->id = ++pool.lastId;
	if (startTime > 0.0f)
		voice->SetStartTime(startTime);
	if (!voice->Play(fadeInTime, callback, user))
		return 0;
	// Moved only once it plays: a voice that failed above is still on the free list.
	pool.free.erase(std::find(pool.free.begin(), pool.free.end(), voice));
	pool.busy.push_back(voice);
	return voice->id;
}

// Prefers a free voice, then takes the busy one of lowest priority. Only a strictly lower priority
// gives way: a request of 50 against voices of 50, 30 and 20 takes the 20, but against voices all
// at 50 it gets null. On a tie the earlier entry goes, which is the one that started first.
L_SoundVoice* L_SoundVoicePool::AcquireVoice(uint32_t key, uint32_t priority)
{
	PoolState& pool = Pool();
	for (L_SoundVoice* voice : pool.free)
		if (voice->formatKey == key)
			return voice;
	L_SoundVoice* lowest = nullptr;
	for (L_SoundVoice* voice : pool.busy)
		if (voice->formatKey == key && voice->GetPriority() < priority && (lowest == nullptr || voice->GetPriority() < lowest->GetPriority()))
			lowest = voice;
	if (lowest == nullptr)
		return nullptr;
	// Runs the loser's end callback now, inside the new sound's Play call.
	lowest->Stop(0.0f);
	MoveToFreeFront(pool, lowest);
	return lowest;
}

L_SoundVoice* L_SoundVoicePool::FindVoice(uint32_t id)
{
	if (id == 0)
		return nullptr;
	for (L_SoundVoice* voice : Pool().busy)
		if (voice->id == id)
			return voice;
	return nullptr;
}

void L_SoundVoicePool::StopVoice(uint32_t id, float fadeTime)
{
	L_CriticalSectionLock lock(PoolLock());
	if (!Pool().running)
		return;
	L_SoundVoice* voice = FindVoice(id);
	// A voice already fading to its stop is left alone, so a second call neither restarts nor
	// shortens the fade.
	if (voice != nullptr && (voice->GetState() == L_SoundVoice::STATE_PLAYING || voice->GetState() == L_SoundVoice::STATE_PAUSED))
		voice->Stop(fadeTime);
}

void L_SoundVoicePool::SetVoiceVolume(uint32_t id, float volume, float fadeTime)
{
	L_CriticalSectionLock lock(PoolLock());
	if (!Pool().running)
		return;
	if (L_SoundVoice* voice = FindVoice(id))
		voice->SetVolume(volume, fadeTime);
}

void L_SoundVoicePool::SetVoicePan(uint32_t id, float pan)
{
	L_CriticalSectionLock lock(PoolLock());
	if (!Pool().running)
		return;
	L_SoundVoice* voice = FindVoice(id);
	if (voice != nullptr && !(voice->formatKey & 0x1000))
		voice->SetPan(pan);
}

void L_SoundVoicePool::SetVoicePosition(uint32_t id, const L_Vector& position)
{
	L_CriticalSectionLock lock(PoolLock());
	if (!Pool().running)
		return;
	if (L_SoundVoice* voice = FindVoice(id))
		voice->SetPosition(position);
}

float L_SoundVoicePool::GetVoiceDuration(uint32_t id)
{
	L_CriticalSectionLock lock(PoolLock());
	if (!Pool().running)
		return 0.0f;
	L_SoundVoice* voice = FindVoice(id);
	return voice != nullptr ? voice->GetLength() : 0.0f;
}

uint32_t L_SoundVoicePool::GetVoicePriority(uint32_t id)
{
	L_CriticalSectionLock lock(PoolLock());
	if (!Pool().running)
		return 0;
	L_SoundVoice* voice = FindVoice(id);
	return voice != nullptr ? voice->GetPriority() : 0;
}

float L_SoundVoicePool::GetSoundLength(const uint8_t* data, uint32_t size)
{
	L_CriticalSectionLock lock(PoolLock());
	if (!Pool().running)
		return 0.0f;
	uint32_t key = 0;
	int32_t kind = -1;
	if (!L_SoundSource::Probe(key, kind, data, size))
		return 0.0f;
	// A separate source, so measuring a sound takes no voice.
	L_SoundSource source;
	if (!source.Open(data, size, kind))
		return 0.0f;
	const float length = source.Length();
	source.Close();
	return length;
}

uint32_t L_SoundVoicePool::BusyVoiceCount()
{
	L_CriticalSectionLock lock(PoolLock());
	// A voice stopped between ticks still counts until the next tick moves it, though IsVoiceBusy
	// already says false because its id is cleared.
	return uint32_t(Pool().busy.size());
}

bool L_SoundVoicePool::IsVoiceBusy(uint32_t id)
{
	L_CriticalSectionLock lock(PoolLock());
	return Pool().running && FindVoice(id) != nullptr;
}

float L_SoundVoicePool::GetMasterVolume()
{
	L_CriticalSectionLock lock(PoolLock());
	return Pool().masterVolume;
}

void L_SoundVoicePool::SetMasterVolume(float volume, float fadeTime)
{
	L_CriticalSectionLock lock(PoolLock());
	PoolState& pool = Pool();
	if (!pool.running)
		return;
	volume = std::clamp(volume, 0.0f, 1.0f);
	// While muted, only the volume to return to changes: mute at 0.8, set 0.5, and unmuting gives
	// 0.5.
	if (pool.muted)
	{
		pool.savedVolume = volume;
		return;
	}
	pool.masterVolume = volume;
	for (L_SoundVoice& voice : pool.voices)
	{
		voice.masterVolume = volume;
		voice.SetVolume(voice.GetVolume(), fadeTime);
	}
}

// Mutes or restores the master volume; the voices keep streaming and stay busy. Repeating the same
// value changes nothing.
void L_SoundVoicePool::StopAll(bool mute)
{
	L_CriticalSectionLock lock(PoolLock());
	PoolState& pool = Pool();
	if (!pool.running)
		return;
	if (mute && !pool.muted)
	{
		pool.savedVolume = pool.masterVolume;
		// The flag is set after this call and, below, cleared before it, since SetMasterVolume
		// only saves the value while muted is true.
		SetMasterVolume(0.0f, 0.0f);
		pool.muted = true;
	}
	else if (!mute && pool.muted)
	{
		pool.muted = false;
		SetMasterVolume(pool.savedVolume, 0.0f);
	}
}

void L_SoundVoicePool::Tick()
{
	L_CriticalSectionLock lock(PoolLock());
	PoolState& pool = Pool();
	if (!pool.running)
		return;
	// Stopping leaves a voice on the list as idle, so the list does not change during this loop.
	// The next loop also picks up voices whose fade ended inside Update, which still returns true.
	for (L_SoundVoice* voice : pool.busy)
	{
		const int32_t state = voice->GetState();
		if ((state == L_SoundVoice::STATE_PLAYING || state == L_SoundVoice::STATE_STOPPING) && !voice->Update())
			voice->Stop(0.0f);
	}
	for (size_t i = 0; i < pool.busy.size();)
	{
		L_SoundVoice* voice = pool.busy[i];
		if (voice->GetState() == L_SoundVoice::STATE_IDLE)
		{
			pool.busy.erase(pool.busy.begin() + long(i));
			// Put at the front, where the search in AcquireVoice begins, so the voice freed last
			// is reused first among those with its key.
			pool.free.insert(pool.free.begin(), voice);
		}
		else
			++i;
	}
}
