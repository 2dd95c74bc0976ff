// Small vector helpers the effect runtime shares: a vector turned by a rotation, a unit vector
// that leaves the zero vector alone, a cross product by value, and the rotation that turns the
// Y axis toward a direction, by the engine's heading (about Z) and pitch (about X). Both angles
// come unsigned from the vector, so the pitch is folded to 2 pi - pitch when exactly one of
// these holds: it is above pi / 2, the direction points down. Mesh sprites, trail
// cross-sections and the flight of projectiles share it.
#pragma once

#include "L_Quaternion.h"
#include "L_ScalarMath.h"
#include "L_Vector.h"

inline L_Vector Turned(const L_Quaternion& q, L_Vector v)
{
	L_Quaternion::Rotate(q, v);
	return v;
}

inline L_Vector Unit(L_Vector v)
{
	if (!v.IsZero())
		v.Normalize();
	return v;
}

inline L_Vector CrossOf(const L_Vector& a, const L_Vector& b)
{
	L_Vector out;
	out.Cross(a, b);
	return out;
}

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
