/*
 * Works out the volume, pan and fade time of one sound instance from where the listener stands and
 * faces. The sound is first reduced to a single point, and both distance and direction are taken
 * from it. Nothing is kept between calls; the instance's state tells whether it was heard before.
 */
#include "L_SoundAttenuation.h"

#include <algorithm>

L_Vector SoundNearestPoint(const L_Sound3DParams& request, const L_Vector& listener)
{
	// A single point is not a line, so the request's position is used.
	if (request.pointCount == 1 || request.points == nullptr || request.pointCount == 0)
		return request.position;
	L_Vector nearest = request.points[0];
	float best = nearest.DistanceSquared(listener);
	// Three points make two segments; on a tie the earlier one stays.
	for (uint32_t i = 0; i + 1 < request.pointCount; ++i)
	{
		L_Vector point;
		L_Vector::ProjectOnSegment(request.points[i], request.points[i + 1], listener, point);
		const float distance = point.DistanceSquared(listener);
		if (distance < best)
		{
			best = distance;
			nearest = point;
		}
	}
	return nearest;
}

void SoundListenerAttenuation(const L_SoundInstance& instance, const L_Vector& listenerPosition, const L_Vector& listenerFront,
	const L_Vector& listenerUp, float volumeIn, float* volumeOut, float panIn, float* panOut, float* fadeTimeOut)
{
	const L_Sound3DParams& request = instance.request;
	const L_Vector sound = SoundNearestPoint(request, listenerPosition);
	const float distance = sound.Distance(listenerPosition);

	// With distances 10 and 50, a sound at 20 keeps 1 - 10 / 40 = 0.75 of its volume. The test
	// that maximum exceeds minimum also avoids a division by zero.
	float volume = volumeIn;
	if (distance > request.maximumDistance)
		volume = 0.0f;
	else if (distance > request.minimumDistance && request.maximumDistance > request.minimumDistance)
		volume *= 1.0f - (distance - request.minimumDistance) / (request.maximumDistance - request.minimumDistance);

	// The side the sound is on: the sine of its angle from the front, positive to the right.
	float pan = panIn;
	L_Vector right;
	right.Cross(listenerFront, listenerUp);
	const L_Vector direction = sound - listenerPosition;
	// Zero when the sound is at the listener or front and up are parallel; there is no side then,
	// and the incoming pan stays.
	const float lengths = right.Length() * direction.Length();
	if (lengths > 0.0f)
		pan = std::clamp(direction.Dot(right) / lengths, -1.0f, 1.0f);

	// An instance in neither state gets no fade, whatever its new volume.
	const bool wasAudible = instance.state == L_SoundInstance::STATE_PLAYING;
	const bool wasSilent = instance.state == L_SoundInstance::STATE_SILENT;
	*fadeTimeOut = (wasAudible && volume <= 0.0f) || (wasSilent && volume > 0.0f) ? SoundEarshotFadeTime : 0.0f;
	*volumeOut = volume;
	*panOut = pan;
}
