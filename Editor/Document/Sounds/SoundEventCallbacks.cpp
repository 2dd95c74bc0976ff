/*
 * Turns a sound event's row into the parameters an emitter plays by, and works out a playing
 * instance's volume, pan and fade from where the listener stands. The callback first reduces the
 * sound to one point through SoundNearestPoint, so point and path sounds share the same range and
 * pan arithmetic. No state is kept between calls; the event rows are looked up in CSoundDatabase.
 */
#include "SoundEventCallbacks.h"

#include "CSoundDatabase.h"

#include <cmath>

bool ResolveSoundEvent(int32_t event, L_SoundEventParameters* parameters)
{
	const SoundEventRecord* record = CSoundDatabase::FindEvent(event);
	// Both checks come before the first write, so a refused event leaves the caller's parameters
	// as they were.
	if (record == nullptr || parameters == nullptr)
		return false;
	for (uint32_t slot = 0; slot < SoundEventRecord::EffectSlots; ++slot)
		parameters->sounds[slot] = record->SoundEffects[slot];
	parameters->probability = record->ChanceToPlay;
	parameters->volumeMinimum = record->MinVolume;
	parameters->volumeMaximum = record->MaxVolume;
	parameters->looping = record->Looping;
	parameters->repeat = record->Persistent;
	parameters->priority = uint32_t(record->Priority);
	parameters->repeatDelayMinimum = record->MinDelay;
	parameters->repeatDelayMaximum = record->MaxDelay;
	parameters->limit = record->MaxSimultaneous;
	return true;
}

L_Vector SoundNearestPoint(const L_Sound3DParams& request, const L_Vector& listener)
{
	if (request.points == nullptr || request.pointCount == 0)
		return request.position;
	if (request.pointCount == 1)
		return request.points[0];
	L_Vector nearest = request.points[0];
	// The largest finite float, so that the first segment normally replaces the starting point.
	float nearestDistance = 3.4028235e38f;
	for (uint32_t i = 0; i + 1 < request.pointCount; ++i)
	{
		L_Vector point;
		L_Vector::ProjectOnSegment(request.points[i], request.points[i + 1], listener, point);
		const float distance = (point - listener).Length();
		// Strictly nearer, so the earlier segment keeps a tie, as at a corner that two segments
		// share.
		if (distance < nearestDistance)
		{
			nearestDistance = distance;
			nearest = point;
		}
	}
	return nearest;
}

void ComputeSoundInstanceParameters(const L_SoundInstance& instance, const L_Vector& listenerPosition,
	const L_Vector& listenerFront, const L_Vector&, float volumeIn, float* volumeOut, float, float* panOut,
	float* fadeTimeOut)
{
	const L_Sound3DParams& request = instance.request;
	const L_Vector nearest = SoundNearestPoint(request, listenerPosition);
	const float distance = (nearest - listenerPosition).Length();
	const float minimum = request.minimumDistance;
	const float maximum = request.maximumDistance;

	// The minimum is tested first, so a minimum at or above the maximum never divides.
	float volume = volumeIn;
	// For example, 0.8 coming in at distance 30 with ranges 20 and 40 gives 0.8 * (1 - 10 / 20) =
	// 0.4.
	if (distance <= minimum)
		volume = volumeIn;
	else if (distance > maximum)
		volume = 0.0f;
	else
		volume = volumeIn * (1.0f - (distance - minimum) / (maximum - minimum));

	// Pan by how far the sound lies to the side of the listener's horizontal front.
	float pan = 0.0f;
	const float frontLength = std::sqrt(listenerFront.x * listenerFront.x + listenerFront.y * listenerFront.y);
	// A listener looking straight up or down has no horizontal front; the pan then stays centred.
	if (frontLength > 0.0f)
	{
		const L_Vector front(listenerFront.x / frontLength, listenerFront.y / frontLength, 0.0f);
		const L_Vector toSound(nearest.x - listenerPosition.x, nearest.y - listenerPosition.y, 0.0f);
		const float along = front.x * toSound.x + front.y * toSound.y;
		const L_Vector lateral(front.x * along - toSound.x, front.y * along - toSound.y, 0.0f);
		const float offset = lateral.Length();
		// A sound straight ahead or behind is centred, whatever the minimum range.
		if (offset > 0.0f)
			pan = offset < minimum ? offset / minimum : 1.0f;
		// The front turned a quarter to the left. With front (0, 1) it is (-1, 0), so a sound at x
		// = -5 projects to 5 against the listener's 0 and its pan becomes negative.
		const L_Vector left(-front.y, front.x, 0.0f);
		const float listenerSide = left.x * listenerPosition.x + left.y * listenerPosition.y;
		const float soundSide = left.x * nearest.x + left.y * nearest.y;
		if (listenerSide < soundSide)
			pan = -pan;
	}

	float fade = 0.0f;
	if ((instance.state == L_SoundInstance::STATE_SILENT && volume > 0.0f) ||
		(instance.state == L_SoundInstance::STATE_PLAYING && volume <= 0.0f))
		fade = SoundEarshotFadeTime;

	if (volumeOut != nullptr)
		*volumeOut = volume;
	if (panOut != nullptr)
		*panOut = pan;
	if (fadeTimeOut != nullptr)
		*fadeTimeOut = fade;
}
