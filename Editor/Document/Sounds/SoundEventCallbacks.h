// What the editor hands the sound system for its placed sounds: the resolver that turns a
// "SoundEvents" row into emitter parameters, and the per-instance 3-D callback that sets a
// playing sound's volume by the listener's distance to its point or path and its pan by the
// side it lies on.
#pragma once

#include "L_SoundEmitterManager.h"
#include "L_SoundInstanceManager.h"

// The fade a sound crossing the edge of earshot takes, in seconds.
constexpr float SoundEarshotFadeTime = 0.75f;

// False for -1, an id past the table and a row that was not read.
bool ResolveSoundEvent(int32_t event, L_SoundEventParameters* parameters);

// Shaped as an L_SoundListenerCallback; the listener's up vector and the pan coming in are not
// used. Full volume within the minimum range, silence beyond the maximum (also when the minimum
// is not below it), linear between.
void ComputeSoundInstanceParameters(const L_SoundInstance& instance, const L_Vector& listenerPosition,
	const L_Vector& listenerFront, const L_Vector& listenerUp, float volumeIn, float* volumeOut, float panIn,
	float* panOut, float* fadeTimeOut);

// The point of the sound nearest the listener: its position, or for a path of two or more
// points the nearest point of its segments (the first of equal distances).
L_Vector SoundNearestPoint(const L_Sound3DParams& request, const L_Vector& listener);
