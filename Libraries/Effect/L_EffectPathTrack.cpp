#include "L_EffectPathTrack.h"

#include <algorithm>

namespace
{
float ClampFraction(float fraction)
{
	return std::clamp(fraction, 0.0f, 1.0f);
}
}

bool L_EffectPathTrack::GetPosition(float time, L_Vector& position)
{
	const void* current = nullptr;
	const void* next = nullptr;
	const float fraction = keys.track.FindKeyPair(time, &current, &next);
	if (current == nullptr)
		return false;
	const PathKey& from = *static_cast<const PathKey*>(current);
	if (from.blend != 0 && next != nullptr)
		LerpVector(from.position, static_cast<const PathKey*>(next)->position, position, ClampFraction(fraction));
	else
		position = from.position;
	return true;
}

bool L_EffectPathTrack::GetRotation(float time, L_Quaternion& rotation)
{
	const void* current = nullptr;
	const void* next = nullptr;
	const float fraction = keys.track.FindKeyPair(time, &current, &next);
	if (current == nullptr)
		return false;
	const PathKey& from = *static_cast<const PathKey*>(current);
	if (from.blend != 0 && next != nullptr)
		L_Quaternion::Slerp(rotation, static_cast<const PathKey*>(next)->rotation, from.rotation, ClampFraction(fraction));
	else
		rotation = from.rotation;
	return true;
}
