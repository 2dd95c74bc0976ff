/*
 * Runs the playing sounds: each instance ties a cached sound file to a voice of the pool and can
 * live on without the voice. PlayInstance fills a slot and StartVoice applies the event's limit,
 * asks the listener callback for volume and pan, acquires the data and starts the voice. Voices
 * that end report to OnVoiceFinished, which only queues the instance id; Update drains that queue,
 * advances time, silences or revives sounds by earshot and retries waiting loops. An instance that
 * ends is first marked free, and a later pass of Update returns its slot to the free list.
 */
#include "L_SoundInstanceManager.h"

#include "L_CriticalSection.h"
#include "L_SoundDevice.h"
#include "L_SoundVoicePool.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A slot number stays in busy after its instance is reset, until Update moves it to free. That
// lets an instance be reset in the middle of a walk over busy.
struct Manager
{
	bool running = false;
	std::vector<L_SoundInstance> slots;
	std::vector<uint32_t> busy; // slot indices, in start order
	std::vector<uint32_t> free;
	std::vector<uint32_t> finished; // ids of instances whose voice ended; one place per slot
	bool finishedOverflow = false; // an end found the queue full and was not kept
	// Counts voices, not instances: silent and waiting instances are not included. Events outside
	// the table are neither counted nor limited.
	std::vector<uint8_t> playCounts; // one per event
	uint32_t lastId = 0;
	float globalVolume = 1.0f;
	L_Vector listenerPosition, listenerFront, listenerUp;
	L_SoundListenerCallback listener = nullptr;
	uint32_t lastUpdateTick = 0;
};

Manager& TheManager()
{
	static Manager manager;
	return manager;
}

// Lock order: instance lock, then the pool's lock, then the queue lock.
L_CriticalSection& InstanceLock()
{
	static L_CriticalSection lock;
	return lock;
}

L_CriticalSection& QueueLock()
{
	static L_CriticalSection lock;
	return lock;
}

constexpr uint32_t NoSlot = 0xFFFFFFFF;

// A reused slot gets a new id, so an id kept after its instance ended finds nothing.
uint32_t FindBusySlot(Manager& manager, uint32_t id)
{
	if (id == 0)
		return NoSlot;
	for (uint32_t slot : manager.busy)
		if (manager.slots[slot].id == id && manager.slots[slot].state != L_SoundInstance::STATE_FREE)
			return slot;
	return NoSlot;
}

void LowerCount(Manager& manager, const L_SoundInstance& instance)
{
	if (instance.event >= 0 && uint32_t(instance.event) < manager.playCounts.size() && manager.playCounts[instance.event] > 0)
		--manager.playCounts[instance.event];
}

// The flag makes this harmless to repeat: each hold on the cache is given back once, however many
// paths lead here.
void ReleaseData(L_SoundInstance& instance)
{
	if (instance.holdsData)
		L_SoundEffectLibrary::Release(instance.sound);
	instance.holdsData = 0;
}

// Frees the instance's data and marks it free; the slot itself is freed by the next update.
void ResetInstance(L_SoundInstance& instance)
{
	// The release must come first, since the assignment wipes the handle and the flag it needs.
	ReleaseData(instance);
	instance = L_SoundInstance();
}

float SecondsSince(uint32_t tick)
{
	// The unsigned difference survives a wrap of the tick counter: from 0xFFFFFF38 to 300 is 500
	// ms, so 0.5 seconds.
	return float(uint32_t(L_SoundDevice::Ticks() - tick)) / 1000.0f;
}

bool LimitReached(Manager& manager, const L_SoundInstance& instance)
{
	if (instance.event < 0 || uint32_t(instance.event) >= manager.playCounts.size())
		return false;
	const uint32_t count = manager.playCounts[instance.event];
	if (count == 0)
		return false;
	// Refused only when the count is above the limit: with a limit of 2, counts up to 2 pass and 3
	// does not.
	if (instance.limit < count)
		return true;
	// No two copies of one event start together.
	for (uint32_t slot : manager.busy)
	{
		const L_SoundInstance& other = manager.slots[slot];
		// Times are places within the sound. A new instance is at 0, so it is refused while
		// another copy is less than 0.1 seconds in, even if the limit would allow it.
		if (&other != &instance && other.state != L_SoundInstance::STATE_FREE && other.event == instance.event && std::abs(other.time - instance.time) < 0.1f)
			return true;
	}
	return false;
}

// Loads the file if need be, just to measure it. The hold is given back at once, yet a copy in the
// cache buffer stays and can serve a later start. Returns 0 when the file cannot be loaded.
float SoundDuration(L_SoundInstance& instance)
{
	const uint8_t* data = nullptr;
	uint32_t size = 0;
	if (!L_SoundEffectLibrary::Acquire(instance.sound, data, size))
		return 0.0f;
	const float length = L_SoundVoicePool::GetSoundLength(data, size);
	L_SoundEffectLibrary::Release(instance.sound);
	return length;
}

// Keeps an instance without a voice; false (and reset) when its length cannot be known.
bool KeepWithoutVoice(L_SoundInstance& instance, int32_t state)
{
	instance.state = state;
	instance.voiceId = 0;
	// The length is needed because no voice will report an end: Update wraps a loop's time by it
	// and ends a silent one-shot by it. It is measured once and then kept.
	if (instance.length == 0.0f)
		instance.length = SoundDuration(instance);
	if (instance.length == 0.0f)
	{
		ResetInstance(instance);
		return false;
	}
	return true;
}

// Returns the id while the instance lives on, with or without a voice, and 0 once it has been
// reset. PlayInstance passes a local instance and Update one in its slot, so after a 0 nothing in
// the instance may be relied on.
uint32_t StartVoice(Manager& manager, L_SoundInstance& instance)
{
	// The id must exist before the voice starts, because the voice reports its end by it. Restarts
	// keep the id they have.
	if (instance.id == 0)
		instance.id = ++manager.lastId;
	const uint32_t id = instance.id;
	if (LimitReached(manager, instance))
	{
		// A loop over the limit waits for Update to try again; a one-shot is dropped.
		if (instance.request.looping && KeepWithoutVoice(instance, L_SoundInstance::STATE_WAITING))
			return id;
		ResetInstance(instance);
		return 0;
	}
	float fadeTime = 0.0f;
	if (instance.attenuate && manager.listener != nullptr)
	{
		float volume = 0.0f, pan = instance.request.pan;
		manager.listener(instance, manager.listenerPosition, manager.listenerFront, manager.listenerUp, instance.baseVolume, &volume, instance.request.pan, &pan, &fadeTime);
		// The listener works from the unscaled base volume, so the global volume enters only once,
		// here.
		instance.request.volume = manager.globalVolume * volume;
		instance.request.pan = pan;
		// A sound out of earshot takes no voice and keeps no hold on its data. Update starts it
		// when the listener gives it a volume again.
		if (volume == 0.0f)
			return KeepWithoutVoice(instance, L_SoundInstance::STATE_SILENT) ? id : 0;
	}
	const uint8_t* data = nullptr;
	uint32_t size = 0;
	if (!L_SoundEffectLibrary::Acquire(instance.sound, data, size))
	{
		ResetInstance(instance);
		return 0;
	}
	instance.holdsData = 1;
	// Only what is left of the instance's own fade is added, so a late start does not fade in full
	// again: with a fade-in of 3 seconds begun 1 second ago and 0.5 from the listener, the voice
	// fades over 2.5.
	const float fadeIn = fadeTime + std::max(0.0f, instance.fadeInTime - SecondsSince(instance.startTick));
	// Starting at the instance's time lets a sound that was silent or waiting resume where it
	// would have been by now.
	const uint32_t voice = L_SoundVoicePool::Play(instance.request, data, size, &L_SoundInstanceManager::OnVoiceFinished, id, fadeIn, instance.time);
	if (voice == 0)
	{
		// A loop that waits must not pin its file in the cache; the next attempt acquires it
		// again.
		ReleaseData(instance);
		if (instance.request.looping && KeepWithoutVoice(instance, L_SoundInstance::STATE_WAITING))
			return id;
		ResetInstance(instance);
		return 0;
	}
	instance.state = L_SoundInstance::STATE_PLAYING;
	instance.voiceId = voice;
	if (instance.length == 0.0f)
		instance.length = L_SoundVoicePool::GetVoiceDuration(voice);
	if (instance.length == 0.0f)
	{
		// A sound of unknown length could never wrap its time; it is not kept, and neither is
		// its hold on the cache (a caller that gets 0 has no instance to release it through).
		L_SoundVoicePool::StopVoice(voice, 0.0f);
		ResetInstance(instance);
		return 0;
	}
	// Counted after every failing return, so a start that fails leaves nothing to take back. The
	// count stops at 255 instead of wrapping to 0, which would lift the limit.
	if (instance.event >= 0 && uint32_t(instance.event) < manager.playCounts.size() && manager.playCounts[instance.event] < 255)
		++manager.playCounts[instance.event];
	return id;
}

// The instance's voice ended. An instance whose end was already taken (its voice id cleared)
// is left alone, so an end seen twice does not lower its event's count twice.
void VoiceEnded(Manager& manager, L_SoundInstance& instance)
{
	if (instance.voiceId == 0)
		return;
	LowerCount(manager, instance);
	// A voice stopped for being out of earshot ends here without ending its instance: the instance
	// turns silent, gives up its data and may start again. Any other end frees the instance.
	if (instance.state == L_SoundInstance::STATE_LEAVING)
	{
		ReleaseData(instance);
		instance.state = L_SoundInstance::STATE_SILENT;
		instance.voiceId = 0;
	}
	else
		ResetInstance(instance);
}

// The free list's head, or else the busy instance whose voice has the lowest priority below
// the given one (taken marks that it must be evicted first).
uint32_t FindFreeInstance(Manager& manager, uint32_t priority, bool& taken)
{
	taken = false;
	if (!manager.free.empty())
		return manager.free.front();
	uint32_t best = NoSlot;
	uint32_t bestPriority = 0;
	for (uint32_t slot : manager.busy)
	{
		const L_SoundInstance& instance = manager.slots[slot];
		// Instances without a voice have no voice priority to compare and are passed over.
		if (instance.voiceId == 0)
			continue;
		const uint32_t voicePriority = L_SoundVoicePool::GetVoicePriority(instance.voiceId);
		// Both comparisons are strict, and busy is in start order, so the oldest of equals goes:
		// for a request of 4 among priorities 5, 3 and 3, the first 3 is chosen. A request of 3
		// would find none.
		if (voicePriority < priority && (best == NoSlot || voicePriority < bestPriority))
		{
			best = slot;
			bestPriority = voicePriority;
		}
	}
	taken = best != NoSlot;
	return best;
}

void MoveToFreeFront(Manager& manager, uint32_t slot)
{
	auto it = std::find(manager.busy.begin(), manager.busy.end(), slot);
	if (it != manager.busy.end())
		manager.busy.erase(it);
	manager.free.insert(manager.free.begin(), slot);
}

// The victim holds a voice, so StopInstance only marks it as stopping and its event is still there
// for LowerCount. The count must be lowered here: after the reset the old id matches no slot, and
// the voice's queued end will be ignored.
void EvictInstance(Manager& manager, uint32_t slot)
{
	L_SoundInstance& instance = manager.slots[slot];
	L_SoundInstanceManager::StopInstance(instance.id, 0.0f);
	LowerCount(manager, instance);
	ResetInstance(instance);
	MoveToFreeFront(manager, slot);
}
}

void L_SoundInstanceManager::Init(uint32_t instanceCount, uint32_t eventCount, uint32_t cacheSize, L_SoundListenerCallback listener)
{
	L_CriticalSectionLock lock(InstanceLock());
	Manager& manager = TheManager();
	// A second Init without a Kill between keeps the first set-up.
	if (manager.running)
		return;
	manager.slots.assign(instanceCount, L_SoundInstance());
	manager.busy.clear();
	manager.busy.reserve(instanceCount);
	manager.free.clear();
	for (uint32_t slot = 0; slot < instanceCount; ++slot)
		manager.free.push_back(slot);
	{
		L_CriticalSectionLock queueLock(QueueLock());
		manager.finished.clear();
		// Room for an evicted instance's end and its successor's in one update, so a
		// voice's end never needs an allocation on the streaming thread.
		manager.finished.reserve(2 * size_t(instanceCount) + 8);
	}
	manager.playCounts.assign(eventCount, 0);
	L_SoundEffectLibrary::Init(cacheSize);
	manager.globalVolume = 1.0f;
	manager.listener = listener;
	// Without this the first update would add all the time before Init to every instance.
	manager.lastUpdateTick = L_SoundDevice::Ticks();
	manager.running = true;
}

void L_SoundInstanceManager::Kill()
{
	Manager& manager = TheManager();
	if (!IsRunning())
		return;
	// Done before the lock is taken for good, as the passes below rely on queued ends being
	// handled by Update.
	StopAllInstances(0.0f);
	// Stopped voices report their end at once; a few passes free every slot. A voice that can
	// no longer report (the pool already stopped) is let go after them.
	for (int pass = 0; pass < 8 && AnyInstanceBusy(); ++pass)
		Update();
	L_CriticalSectionLock lock(InstanceLock());
	// This also gives back the last holds on the cache; the library's Kill refuses while any use
	// remains.
	for (L_SoundInstance& instance : manager.slots)
		ResetInstance(instance);
	L_SoundEffectLibrary::Kill();
	manager.slots.clear();
	manager.busy.clear();
	manager.free.clear();
	manager.playCounts.clear();
	manager.listener = nullptr;
	manager.running = false;
	L_CriticalSectionLock queueLock(QueueLock());
	manager.finished.clear();
}

bool L_SoundInstanceManager::IsRunning()
{
	L_CriticalSectionLock lock(InstanceLock());
	return TheManager().running;
}

uint32_t L_SoundInstanceManager::PlayInstance(const L_Sound3DParams& request, uint32_t memberNumber, L_SoundArchive* archive, uint32_t limit, int32_t event, float fadeInTime, bool attenuate)
{
	L_CriticalSectionLock lock(InstanceLock());
	Manager& manager = TheManager();
	if (!manager.running || archive == nullptr)
		return 0;
	bool taken = false;
	// The slot is only chosen here. Neither list changes until the new instance has started, so a
	// failed start needs no undoing.
	const uint32_t slot = FindFreeInstance(manager, request.priority, taken);
	if (slot == NoSlot)
		return 0;
	L_SoundInstance instance;
	instance.attenuate = attenuate ? 1 : 0;
	// The unscaled volume is kept for the listener, while the copies in the request are scaled by
	// the global volume.
	instance.baseVolume = request.baseVolume;
	instance.limit = limit;
	instance.event = event;
	instance.fadeInTime = fadeInTime;
	instance.startTick = L_SoundDevice::Ticks();
	instance.request = request;
	instance.request.volume *= manager.globalVolume;
	instance.request.baseVolume *= manager.globalVolume;
	instance.sound = L_SoundEffectLibrary::Register(archive, memberNumber);
	if (instance.sound == nullptr)
		return 0;
	const uint32_t id = StartVoice(manager, instance);
	if (id == 0)
		return 0;
	// Evicting puts the slot at the front of the free list, so the removal from that list below
	// finds it in both cases.
	if (taken)
		EvictInstance(manager, slot);
	manager.slots[slot] = instance;
	// Done on the slot and not on the local instance, so the request's points refer to storage
	// that stays after this call.
	KeepOwnPoints(manager.slots[slot].pathPoints, manager.slots[slot].request);
	manager.free.erase(std::find(manager.free.begin(), manager.free.end(), slot));
	manager.busy.push_back(slot);
	return id;
}

void L_SoundInstanceManager::StopInstance(uint32_t id, float fadeTime)
{
	// PlayInstance, through EvictInstance, and StopAllInstances call this with the lock already
	// held, so the lock must allow the same thread in twice.
	L_CriticalSectionLock lock(InstanceLock());
	Manager& manager = TheManager();
	if (!manager.running)
		return;
	const uint32_t slot = FindBusySlot(manager, id);
	if (slot == NoSlot)
		return;
	L_SoundInstance& instance = manager.slots[slot];
	// Without a voice no end will be reported, so the instance is reset on the spot.
	if (instance.state == L_SoundInstance::STATE_SILENT || instance.state == L_SoundInstance::STATE_WAITING)
		ResetInstance(instance);
	else if (instance.voiceId != 0)
	{
		// The end comes back through the queue, and the instance keeps its data until Update has
		// taken it, since the voice may still be fading.
		L_SoundVoicePool::StopVoice(instance.voiceId, fadeTime);
		instance.state = L_SoundInstance::STATE_STOPPING;
	}
}

void L_SoundInstanceManager::StopAllInstances(float fadeTime)
{
	L_CriticalSectionLock lock(InstanceLock());
	Manager& manager = TheManager();
	const std::vector<uint32_t> busy = manager.busy;
	for (uint32_t slot : busy)
		StopInstance(manager.slots[slot].id, fadeTime);
}

// True for silent, waiting and stopping instances too, so an emitter does not take a sound out of
// earshot for a finished one.
bool L_SoundInstanceManager::IsInstancePlaying(uint32_t id)
{
	L_CriticalSectionLock lock(InstanceLock());
	return TheManager().running && FindBusySlot(TheManager(), id) != NoSlot;
}

bool L_SoundInstanceManager::AnyInstanceBusy()
{
	L_CriticalSectionLock lock(InstanceLock());
	return !TheManager().busy.empty();
}

// The lock is released on return, so the pointer holds only until a later call or update resets
// the slot.
const L_SoundInstance* L_SoundInstanceManager::FindInstance(uint32_t id)
{
	L_CriticalSectionLock lock(InstanceLock());
	const uint32_t slot = FindBusySlot(TheManager(), id);
	return slot != NoSlot ? &TheManager().slots[slot] : nullptr;
}

uint32_t L_SoundInstanceManager::PlayCount(int32_t event)
{
	L_CriticalSectionLock lock(InstanceLock());
	const Manager& manager = TheManager();
	return event >= 0 && uint32_t(event) < manager.playCounts.size() ? manager.playCounts[event] : 0;
}

void L_SoundInstanceManager::SetInstanceVolume(uint32_t id, float volume, float fadeTime, bool alsoBase)
{
	L_CriticalSectionLock lock(InstanceLock());
	Manager& manager = TheManager();
	const uint32_t slot = manager.running ? FindBusySlot(manager, id) : NoSlot;
	if (slot == NoSlot)
		return;
	L_SoundInstance& instance = manager.slots[slot];
	// A volume of 1.5 is stored as 1. For an attenuated instance Update works the volume out again
	// from the base, so a change without alsoBase lasts only until then.
	volume = std::clamp(volume, 0.0f, 1.0f);
	if (alsoBase)
		instance.baseVolume = volume;
	instance.request.volume = volume * manager.globalVolume;
	instance.request.baseVolume = volume * manager.globalVolume;
	L_SoundVoicePool::SetVoiceVolume(instance.voiceId, instance.request.volume, fadeTime);
}

void L_SoundInstanceManager::SetInstancePan(uint32_t id, float pan)
{
	L_CriticalSectionLock lock(InstanceLock());
	Manager& manager = TheManager();
	const uint32_t slot = manager.running ? FindBusySlot(manager, id) : NoSlot;
	if (slot == NoSlot)
		return;
	// For an attenuated instance this is what the listener is given at the next update, and its
	// answer then replaces it.
	manager.slots[slot].request.pan = pan;
	L_SoundVoicePool::SetVoicePan(manager.slots[slot].voiceId, pan);
}

void L_SoundInstanceManager::SetInstancePosition(uint32_t id, const L_Vector& position)
{
	L_CriticalSectionLock lock(InstanceLock());
	Manager& manager = TheManager();
	const uint32_t slot = manager.running ? FindBusySlot(manager, id) : NoSlot;
	if (slot == NoSlot)
		return;
	L_SoundInstance& instance = manager.slots[slot];
	instance.request.position = position;
	// The bit is SOUNDKEY_3D: only a 3-D voice is moved. For other sounds the stored position
	// still reaches the listener callback with the instance.
	if (instance.request.formatKey & 0x1000)
		L_SoundVoicePool::SetVoicePosition(instance.voiceId, position);
}

// Only stores the position; playing sounds follow at the next update, when the listener is asked
// again.
void L_SoundInstanceManager::SetListenerPosition(const L_Vector& position)
{
	L_CriticalSectionLock lock(InstanceLock());
	TheManager().listenerPosition = position;
}

void L_SoundInstanceManager::SetListenerOrientation(const L_Vector& front, const L_Vector& up)
{
	L_CriticalSectionLock lock(InstanceLock());
	TheManager().listenerFront = front;
	TheManager().listenerUp = up;
}

// Can be called from inside StopVoice while the instance lock is held, or on the streaming thread.
// So it takes the queue lock alone and leaves the instance to Update.
void L_SoundInstanceManager::OnVoiceFinished(uint32_t, uint32_t instanceId)
{
	L_CriticalSectionLock lock(QueueLock());
	Manager& manager = TheManager();
	// Compared with the capacity, so push_back never reallocates; the overflow flag makes Update
	// ask the pool instead.
	if (manager.finished.size() < manager.finished.capacity())
		manager.finished.push_back(instanceId);
	else
		manager.finishedOverflow = true;
}

void L_SoundInstanceManager::Update()
{
	Manager& manager = TheManager();
	if (!IsRunning())
		return;

	// 1. Instances whose voice ended.
	bool overflowed = false;
	{
		L_CriticalSectionLock queueLock(QueueLock());
		for (uint32_t id : manager.finished)
		{
			// The id of an evicted or already reset instance finds no slot, and its end is
			// dropped.
			const uint32_t slot = FindBusySlot(manager, id);
			if (slot != NoSlot)
				VoiceEnded(manager, manager.slots[slot]);
		}
		manager.finished.clear();
		overflowed = manager.finishedOverflow;
		manager.finishedOverflow = false;
	}

	// 2. Time, the listener, and instances that wait for a voice.
	L_CriticalSectionLock lock(InstanceLock());
	// Ends that found the queue full (a burst of starts that stole many voices before one
	// update) are learnt from the pool instead, so no instance keeps a voice that is gone.
	if (overflowed)
		for (uint32_t slot : manager.busy)
		{
			L_SoundInstance& instance = manager.slots[slot];
			if (instance.state != L_SoundInstance::STATE_FREE && instance.voiceId != 0 && !L_SoundVoicePool::IsVoiceBusy(instance.voiceId))
				VoiceEnded(manager, instance);
		}
	const uint32_t now = L_SoundDevice::Ticks();
	const float dt = float(uint32_t(now - manager.lastUpdateTick)) / 1000.0f;
	manager.lastUpdateTick = now;
	for (size_t i = 0; i < manager.busy.size();)
	{
		const uint32_t slot = manager.busy[i];
		L_SoundInstance& instance = manager.slots[slot];
		if (instance.state == L_SoundInstance::STATE_FREE)
		{
			// The next slot slides into place i, so i is not raised.
			MoveToFreeFront(manager, slot);
			continue;
		}
		// Raised before the work, because a slot reset from here on stays in busy until the next
		// update.
		++i;
		// Time runs on without a voice. A loop of 2 seconds that reaches 7.5 wraps to 1.5, and
		// StartVoice resumes it there.
		instance.time += dt;
		if (instance.length > 0.0f && instance.time > instance.length)
		{
			// One remainder rather than a subtraction per length: after a long pause a short
			// loop's length can be below the float step of the time, and the loop would never end.
			if (instance.request.looping)
				instance.time = std::fmod(instance.time, instance.length);
			else if (instance.state == L_SoundInstance::STATE_SILENT)
			{
				ResetInstance(instance);
				continue;
			}
		}
		if (instance.attenuate && manager.listener != nullptr)
		{
			// The outputs start at values that stand if the callback leaves them alone: no volume,
			// the present pan and no fade.
			float volume = 0.0f, pan = instance.request.pan, fadeTime = 0.0f;
			manager.listener(instance, manager.listenerPosition, manager.listenerFront, manager.listenerUp, instance.baseVolume, &volume, instance.request.pan, &pan, &fadeTime);
			if (volume <= 0.0f)
			{
				if (instance.state == L_SoundInstance::STATE_PLAYING)
				{
					// The voice is not cut but faded out, and is stopped only after the fade: a
					// fade time of 0.5 seconds gives a delay of 500 ms.
					instance.state = L_SoundInstance::STATE_LEAVING;
					instance.earshotTick = now;
					instance.earshotDelay = uint32_t(fadeTime * 1000.0f);
					L_SoundVoicePool::SetVoiceVolume(instance.voiceId, 0.0f, fadeTime);
				}
				else if (instance.state == L_SoundInstance::STATE_WAITING)
					instance.state = L_SoundInstance::STATE_SILENT;
			}
			else
			{
				instance.request.pan = pan;
				if (instance.state == L_SoundInstance::STATE_PLAYING || instance.state == L_SoundInstance::STATE_LEAVING)
				{
					// A sound that comes back into earshot during its fade-out keeps its voice and
					// is only faded up again.
					instance.state = L_SoundInstance::STATE_PLAYING;
					instance.request.volume = manager.globalVolume * volume;
					L_SoundVoicePool::SetVoiceVolume(instance.voiceId, instance.request.volume, fadeTime);
					L_SoundVoicePool::SetVoicePan(instance.voiceId, pan);
				}
				else if (instance.state == L_SoundInstance::STATE_SILENT)
					StartVoice(manager, instance);
			}
			if (instance.state == L_SoundInstance::STATE_LEAVING && uint32_t(now - instance.earshotTick) > instance.earshotDelay)
			{
				// The state stays as it is, so that VoiceEnded turns the instance silent instead
				// of freeing it when the end is taken from the queue.
				L_SoundVoicePool::StopVoice(instance.voiceId, 0.0f);
				instance.earshotTick = 0;
				instance.earshotDelay = 0;
			}
		}
		// Tried again at each update until the limit and the pool let the loop have a voice.
		if (instance.state == L_SoundInstance::STATE_WAITING)
			StartVoice(manager, instance);
	}
}
