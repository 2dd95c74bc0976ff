// Sound emitters: sound events turned into instances. An event names up to 10 alternative
// sound files, a play probability, a random volume range, a priority, a limit, looping and an
// optional repeat after a random delay; the editor's placed sounds are emitters. Updated every
// tick of the editor's frame timers, after the instances.
#pragma once

#include "L_Sound3DParams.h"
#include "L_SoundArchive.h"

#include <cstdint>
#include <vector>

// What an event resolver fills in for one sound event.
struct L_SoundEventParameters
{
	static constexpr uint32_t SoundCount = 10;

	int32_t sounds[SoundCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}; // archive member numbers, -1 for none
	float probability = 1.0f;
	float volumeMinimum = 1.0f;
	float volumeMaximum = 1.0f;
	uint8_t looping = 0;
	uint8_t repeat = 0;
	uint32_t priority = 0;
	float repeatDelayMinimum = 0.0f; // seconds
	float repeatDelayMaximum = 0.0f;
	int32_t limit = -1;
};

// Fills the parameters of an event; false for an event it does not know.
using L_SoundEventResolver = bool (*)(int32_t event, L_SoundEventParameters* parameters);

struct L_SoundEmitter
{
	uint32_t id = 0;
	uint32_t instanceId = 0;
	int32_t event = -1; // -1 when free
	L_SoundArchive* archive = nullptr;
	uint8_t attenuate = 0;
	uint32_t lastEndTick = 0;
	uint32_t repeatDelay = 0; // milliseconds
	float fadeInTime = 0.0f;
	L_SoundEventParameters parameters;
	L_Sound3DParams request;
	std::vector<L_Vector> pathPoints; // the emitter's own copy of request.points
};

class L_SoundEmitterManager
{
public:
	// Life cycle.
	static void Init(uint32_t emitterCount, L_SoundArchive* archive, L_SoundEventResolver resolver);
	static void Kill();

	// Emitters; a volume override of 0 or more replaces the event's volume range.
	static uint32_t PlayEmitter(int32_t event, float volumeOverride, float fadeInTime);
	static uint32_t PlayEmitterAt(int32_t event, float volumeOverride, float fadeInTime, const L_Vector& position, float minimumDistance, float maximumDistance);
	static uint32_t PlayEmitterAtPosition(int32_t event, float volumeOverride, float fadeInTime, uint32_t pointCount, const L_Vector* points, float minimumDistance, float maximumDistance);
	static void StopEmitter(uint32_t id, float fadeTime);

	// Controls and queries.
	static void SetEmitterPosition(uint32_t id, const L_Vector& position);
	static void SetEmitterVolume(uint32_t id, float volume, float fadeTime);
	static bool IsEmitterPlaying(uint32_t id);
	static const L_SoundEmitter* FindEmitter(uint32_t id);

	// Every tick, after the instances.
	static void Update();
};
