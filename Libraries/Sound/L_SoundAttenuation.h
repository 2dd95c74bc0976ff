// The listener attenuation the editor hands the sound instances: volume falls linearly from the
// request's minimum to its maximum distance and is 0 beyond; pan follows the sound's direction
// against the listener's front (full left or right at a right angle); a sound that crosses the
// edge of earshot fades over 0.75 s. A sound along a line of points is as near as its nearest
// segment.
#pragma once

#include "L_SoundInstanceManager.h"

// The fade a sound crossing the edge of earshot takes, in seconds.
constexpr float SoundEarshotFadeTime = 0.75f;

// Shaped as an L_SoundListenerCallback.
void SoundListenerAttenuation(const L_SoundInstance& instance, const L_Vector& listenerPosition, const L_Vector& listenerFront,
	const L_Vector& listenerUp, float volumeIn, float* volumeOut, float panIn, float* panOut, float* fadeTimeOut);

// The nearest point of the request's sound to the listener: its position, or the nearest point
// of the segments between its points when it lies along a line.
L_Vector SoundNearestPoint(const L_Sound3DParams& request, const L_Vector& listener);
