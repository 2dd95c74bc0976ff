/*
 * Plays sound events as emitters, each driving one sound instance at a time and starting a new one
 * when its event repeats. Play takes a slot from the free list, lets the resolver fill in the
 * event's parameters and starts an instance; the slot joins the busy list only if that succeeds.
 * Update polls the instances and either frees a finished emitter or times its next repeat. The
 * emitter keeps its id across repeats while the instance id changes. Nothing here takes a lock, so
 * all calls, Update included, must not overlap.
 */
#include "L_SoundEmitterManager.h"

#include "L_SoundDevice.h"
#include "L_SoundInstanceManager.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
struct Manager
{
	bool running = false;
	// Sized once in Init, so references into it hold until Kill. Between calls each slot number is
	// in exactly one of busy and free.
	std::vector<L_SoundEmitter> slots;
	std::vector<uint32_t> busy;
	std::vector<uint32_t> free;
	uint32_t lastId = 0;
	L_SoundArchive* archive = nullptr;
	L_SoundEventResolver resolver = nullptr;
};

Manager& TheManager()
{
	static Manager manager;
	return manager;
}

constexpr uint32_t NoSlot = 0xFFFFFFFF;

// Ids are not reused when a slot is, so an id kept after its emitter ended finds nothing. Id 0 is
// refused because it is what free slots carry.
uint32_t FindBusySlot(const Manager& manager, uint32_t id)
{
	if (id == 0 || !manager.running)
		return NoSlot;
	for (uint32_t slot : manager.busy)
		if (manager.slots[slot].id == id)
			return slot;
	return NoSlot;
}

void MoveToFreeFront(Manager& manager, uint32_t slot)
{
	manager.busy.erase(std::find(manager.busy.begin(), manager.busy.end(), slot));
	manager.free.insert(manager.free.begin(), slot);
}

// Seconds of the event table as milliseconds. The table is content: a negative (or undefined)
// delay means none, and one beyond what a tick difference can hold is the longest there is.
uint32_t DelayMilliseconds(float seconds)
{
	// For example, 1.5 seconds gives 1500. The bound below is the largest float under 2^32;
	// converting a larger one to uint32_t would be undefined.
	const float milliseconds = seconds * 1000.0f;
	if (!(milliseconds > 0.0f))
		return 0;
	return milliseconds >= 4294967040.0f ? UINT32_MAX : uint32_t(milliseconds);
}

// -1 when the event plays no sound this time.
int32_t ChooseSound(const L_SoundEventParameters& parameters)
{
	// A probability of 1 or more plays without a draw, and one of 0 or less is refused without
	// one.
	if (parameters.probability < 1.0f && (parameters.probability <= 0.0f || L_SoundDevice::RandomFloat(0.0f, 1.0f) > parameters.probability))
		return -1;
	int32_t candidates[L_SoundEventParameters::SoundCount];
	uint32_t count = 0;
	// The empty places are dropped before the draw, so gaps do not weigh on the choice: {7, -1, 9,
	// -1, ...} draws between 7 and 9.
	for (int32_t sound : parameters.sounds)
		if (sound != -1)
			candidates[count++] = sound;
	if (count == 0)
		return -1;
	return candidates[L_SoundDevice::RandomInt(count)];
}

// Serves both the first start and each repeat, so sound and volume are drawn anew every time.
// Returns 0 when the draw gives no sound or no instance starts.
uint32_t StartEmitter(Manager& manager, L_SoundEmitter& emitter)
{
	const int32_t sound = ChooseSound(emitter.parameters);
	if (sound < 0)
		return 0;
	// Only a first start takes a new id; a repeat keeps the one the caller holds.
	if (emitter.id == 0)
		emitter.id = ++manager.lastId;
	const L_SoundEventParameters& parameters = emitter.parameters;
	emitter.request.priority = parameters.priority;
	emitter.request.looping = parameters.looping;
	const float volume = parameters.volumeMinimum == parameters.volumeMaximum ? parameters.volumeMinimum : L_SoundDevice::RandomFloat(parameters.volumeMinimum, parameters.volumeMaximum);
	emitter.request.volume = volume;
	emitter.request.baseVolume = volume;
	// A limit of -1 becomes 0xFFFFFFFF here, which no play count can exceed, so it means no limit.
	emitter.instanceId = L_SoundInstanceManager::PlayInstance(emitter.request, uint32_t(sound), emitter.archive, uint32_t(parameters.limit), emitter.event, emitter.fadeInTime, emitter.attenuate != 0);
	return emitter.instanceId != 0 ? emitter.id : 0;
}

// Takes the free list's head, resolves the event and starts it; the placement of the request
// is the caller's.
uint32_t Play(int32_t event, float volumeOverride, float fadeInTime, bool attenuate, const L_Sound3DParams& placement)
{
	Manager& manager = TheManager();
	if (!manager.running || manager.free.empty() || manager.resolver == nullptr)
		return 0;
	// The slot stays on the free list until the start has succeeded, so the failing returns below
	// only have to reset it.
	const uint32_t slot = manager.free.front();
	L_SoundEmitter& emitter = manager.slots[slot];
	emitter = L_SoundEmitter();
	if (!manager.resolver(event, &emitter.parameters))
	{
		emitter = L_SoundEmitter();
		return 0;
	}
	if (volumeOverride >= 0.0f)
		emitter.parameters.volumeMinimum = emitter.parameters.volumeMaximum = volumeOverride;
	emitter.event = event;
	emitter.archive = manager.archive;
	emitter.fadeInTime = fadeInTime;
	emitter.attenuate = attenuate ? 1 : 0;
	emitter.request = placement;
	// A repeat restarts the instance long after the caller's array may be gone.
	KeepOwnPoints(emitter.pathPoints, emitter.request);
	const uint32_t id = StartEmitter(manager, emitter);
	if (id == 0)
	{
		emitter = L_SoundEmitter();
		return 0;
	}
	manager.free.erase(manager.free.begin());
	manager.busy.push_back(slot);
	return id;
}
}

void L_SoundEmitterManager::Init(uint32_t emitterCount, L_SoundArchive* archive, L_SoundEventResolver resolver)
{
	Manager& manager = TheManager();
	// A second Init without a Kill between changes nothing, not even the archive or the resolver.
	if (manager.running)
		return;
	manager.slots.assign(emitterCount, L_SoundEmitter());
	manager.busy.clear();
	manager.busy.reserve(emitterCount);
	manager.free.clear();
	for (uint32_t slot = 0; slot < emitterCount; ++slot)
		manager.free.push_back(slot);
	manager.archive = archive;
	manager.resolver = resolver;
	manager.running = true;
}

// Forgets the emitters without stopping their instances, which play on under the instance manager.
void L_SoundEmitterManager::Kill()
{
	Manager& manager = TheManager();
	manager.slots.clear();
	manager.busy.clear();
	manager.free.clear();
	manager.archive = nullptr;
	manager.resolver = nullptr;
	manager.running = false;
}

uint32_t L_SoundEmitterManager::PlayEmitter(int32_t event, float volumeOverride, float fadeInTime)
{
	// Without attenuation the instance manager does not ask the listener about this sound, so it
	// plays the same wherever the listener is.
	return Play(event, volumeOverride, fadeInTime, false, L_Sound3DParams());
}

uint32_t L_SoundEmitterManager::PlayEmitterAt(int32_t event, float volumeOverride, float fadeInTime, const L_Vector& position, float minimumDistance, float maximumDistance)
{
	L_Sound3DParams placement;
	placement.position = position;
	placement.minimumDistance = minimumDistance;
	placement.maximumDistance = maximumDistance;
	return Play(event, volumeOverride, fadeInTime, true, placement);
}

uint32_t L_SoundEmitterManager::PlayEmitterAtPosition(int32_t event, float volumeOverride, float fadeInTime, uint32_t pointCount, const L_Vector* points, float minimumDistance, float maximumDistance)
{
	L_Sound3DParams placement;
	placement.pointCount = pointCount;
	placement.points = points;
	placement.minimumDistance = minimumDistance;
	placement.maximumDistance = maximumDistance;
	return Play(event, volumeOverride, fadeInTime, true, placement);
}

void L_SoundEmitterManager::StopEmitter(uint32_t id, float fadeTime)
{
	Manager& manager = TheManager();
	const uint32_t slot = FindBusySlot(manager, id);
	if (slot == NoSlot)
		return;
	L_SoundEmitter& emitter = manager.slots[slot];
	L_SoundInstanceManager::StopInstance(emitter.instanceId, fadeTime);
	// With repeat cleared, Update frees the slot once the instance has ended. An emitter waiting
	// to repeat has instance id 0, for which StopInstance does nothing, and is freed by the next
	// Update.
	emitter.parameters.repeat = 0;
}

void L_SoundEmitterManager::SetEmitterPosition(uint32_t id, const L_Vector& position)
{
	Manager& manager = TheManager();
	const uint32_t slot = FindBusySlot(manager, id);
	if (slot == NoSlot)
		return;
	// Kept in the request as well, so that later repeats start at the new place.
	manager.slots[slot].request.position = position;
	L_SoundInstanceManager::SetInstancePosition(manager.slots[slot].instanceId, position);
}

void L_SoundEmitterManager::SetEmitterVolume(uint32_t id, float volume, float fadeTime)
{
	Manager& manager = TheManager();
	const uint32_t slot = FindBusySlot(manager, id);
	if (slot == NoSlot)
		return;
	L_SoundEmitter& emitter = manager.slots[slot];
	// Both ends of the range are set, so repeats use this volume instead of drawing one.
	emitter.parameters.volumeMinimum = emitter.parameters.volumeMaximum = volume;
	L_SoundInstanceManager::SetInstanceVolume(emitter.instanceId, volume, fadeTime, true);
}

bool L_SoundEmitterManager::IsEmitterPlaying(uint32_t id)
{
	return FindBusySlot(TheManager(), id) != NoSlot;
}

// The pointer is into the slot itself, which is reset when the emitter ends and may then serve
// another; look it up again rather than keep it.
const L_SoundEmitter* L_SoundEmitterManager::FindEmitter(uint32_t id)
{
	const uint32_t slot = FindBusySlot(TheManager(), id);
	return slot != NoSlot ? &TheManager().slots[slot] : nullptr;
}

void L_SoundEmitterManager::Update()
{
	Manager& manager = TheManager();
	if (!manager.running)
		return;
	const uint32_t now = L_SoundDevice::Ticks();
	for (size_t i = 0; i < manager.busy.size();)
	{
		// When a slot is freed below, the next one slides into place i, so those branches continue
		// without raising i.
		const uint32_t slot = manager.busy[i];
		L_SoundEmitter& emitter = manager.slots[slot];
		if (emitter.instanceId != 0)
		{
			if (!L_SoundInstanceManager::IsInstancePlaying(emitter.instanceId))
			{
				if (!emitter.parameters.repeat)
				{
					emitter = L_SoundEmitter();
					MoveToFreeFront(manager, slot);
					continue;
				}
				emitter.instanceId = 0;
				// The wait counts from the update that noticed the end, and a new delay is drawn
				// for each repeat.
				emitter.lastEndTick = now;
				emitter.repeatDelay = DelayMilliseconds(L_SoundDevice::RandomFloat(emitter.parameters.repeatDelayMinimum, emitter.parameters.repeatDelayMaximum));
			}
		}
		else if (emitter.parameters.repeat)
		{
			// The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
			// 0x00000100 is 512 ms. If the start fails, instanceId stays 0 and the next update
			// tries again.
			if (uint32_t(now - emitter.lastEndTick) > emitter.repeatDelay)
				StartEmitter(manager, emitter);
		}
		else
		{
			// Stopped while it waited to repeat: nothing is left to wait for.
			emitter = L_SoundEmitter();
			MoveToFreeFront(manager, slot);
			continue;
		}
		++i;
	}
}
