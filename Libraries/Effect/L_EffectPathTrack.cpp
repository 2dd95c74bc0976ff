/*
 * Reads an emitter's path at a moment: both getters hand one shared look-up the key member they
 * want and a way to blend it.
 */
#include "L_EffectPathTrack.h"

#include <algorithm>

template <typename Value, typename Blend>
bool L_EffectPathTrack::Get(float time, Value PathKey::*member, Value& out, Blend blend)
{
	const void* current = nullptr;
	const void* next = nullptr;
	const float fraction = keys.track.FindKeyPair(time, &current, &next);
	if (current == nullptr)
		return false;
	const PathKey& from = *static_cast<const PathKey*>(current);
	// Keys at 0.2 and 0.6 read at 0.3 give (0.3 - 0.2) / 0.4 = 0.25; the last key of a track that
	// does not loop has no next and holds its value.
	if (from.blend != 0 && next != nullptr)
		blend(from.*member, static_cast<const PathKey*>(next)->*member, out, std::clamp(fraction, 0.0f, 1.0f));
	else
		out = from.*member;
	return true;
}

bool L_EffectPathTrack::GetPosition(float time, L_Vector& position)
{
	return Get(time, &PathKey::position, position, LerpVector);
}

bool L_EffectPathTrack::GetRotation(float time, L_Quaternion& rotation)
{
	return Get(time, &PathKey::rotation, rotation,
		[](const L_Quaternion& from, const L_Quaternion& to, L_Quaternion& out, float t)
		{
			// Slerp is given the later key first, the reverse of the order this lambda receives
			// them.
			L_Quaternion::Slerp(out, to, from, t);
		});
}
