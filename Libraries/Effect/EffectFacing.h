// The rotation that turns the Y axis toward a direction, by the engine's heading (about Z) and
// pitch (about X). Both angles come unsigned from the vector, so the pitch is folded to
// 2 pi - pitch when exactly one of these holds: it is above pi / 2, the direction points down.
// Mesh sprites, trail cross-sections and the flight of projectiles share it.
#pragma once

#include "L_Quaternion.h"
#include "L_Vector.h"

inline L_Quaternion DirectionRotation(const L_Vector& direction)
{
	float heading = 0.0f, pitch = 0.0f;
	direction.GetHeadingPitch(heading, pitch, false);
	if ((pitch > 0.5f * L_Pi) != (direction.z < 0.0f))
		pitch = L_TwoPi - pitch;
	L_Quaternion rotation;
	L_Quaternion::FromYawPitch(rotation, heading, pitch);
	return rotation;
}
