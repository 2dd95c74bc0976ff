// The path an emitter follows over the effect's duration: path keys in a key track, read as a
// position and a rotation blended between the keys around a moment.
#pragma once

#include "L_EffectKeyArray.h"
#include "PathKey.h"

class L_EffectPathTrack
{
public:
	// Nothing is written before the first key. A blending key with a following key blends
	// toward it (straight for positions, along the shortest arc for rotations, the fraction
	// clamped to 0..1); otherwise the key's own value.
	bool GetPosition(float time, L_Vector& position);
	bool GetRotation(float time, L_Quaternion& rotation);

	// The path block (version and key count), then the keys.
	template <typename Io>
	bool Transfer(Io& io);

	float version = 1.0f;
	L_EffectKeyArray<PathKey> keys;

private:
	// The key pair around time, blended by the clamped fraction or the current key's value.
	template <typename Value, typename Blend>
	bool Get(float time, Value PathKey::*member, Value& out, Blend blend);
};

template <typename Io>
bool L_EffectPathTrack::Transfer(Io& io)
{
	if (!io.Field("pathVersion", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("path block version");
	return keys.TransferCount(io, "path") && keys.TransferKeys(io, "path");
}
