/*
 * Holds the eye, the target and the up vector as separate points and works out direction and right
 * from them on demand. Rotate and Zoom keep the target fixed and move the eye around it; Yaw and
 * Pitch just build a quaternion and pass it to Rotate. Where a vector has no length, +y stands in
 * for it.
 */
#include "L_Camera.h"

#include "L_Matrix.h"

namespace
{
constexpr float DegreesPerRadian = 57.29578f;
constexpr float NearestZoom = 0.01f;
}

L_Camera::L_Camera()
	: position(0.0f, 0.0f, 0.0f, 1.0f), target(0.0f, 0.0f, 0.0f, 1.0f), up(0.0f, 0.0f, 0.0f, 1.0f)
{
	Reset();
	// Reset leaves the pitch limits alone, so limits set by a caller survive a later Reset.
	lowestPitch = highestPitch = NoPitchLimit;
}

void L_Camera::Reset()
{
	position = {0.0f, 0.0f, 0.0f, 1.0f};
	target = {0.0f, 1.0f, 0.0f, 1.0f};
	up = {0.0f, 0.0f, 1.0f, 1.0f};
	projection.fieldOfView = 0.7853982f;
	projection.aspect = 1.33f;
	projection.zNear = 1.0f;
	projection.zFar = 1000.0f;
	viewport.X = viewport.Y = 0;
	L_Rasterizer::GetBufferSize(viewport.Width, viewport.Height);
	viewport.MinZ = 0.0f;
	viewport.MaxZ = 1.0f;
}

void L_Camera::Set(const L_Vector& newPosition, const L_Vector& newTarget, const L_Vector& newUp)
{
	position = newPosition;
	target = newTarget;
	up = newUp;
}

void L_Camera::Get(L_Vector& outPosition, L_Vector& outTarget, L_Vector& outUp) const
{
	outPosition = position;
	outTarget = target;
	outUp = up;
}

void L_Camera::SetDirection(const L_Vector& direction, const L_Vector& newPosition, const L_Vector& newUp)
{
	position = newPosition;
	up = newUp;
	// The direction isn't normalized, so its length becomes the distance that Rotate and Zoom
	// later work with.
	target = newPosition + (direction.IsZero() ? EngineAxisY : direction);
	target.w = newPosition.w;
}

void L_Camera::Move(const L_Vector& offset)
{
	position += offset;
	target += offset;
}

void L_Camera::GetDirection(L_Vector& out) const
{
	out = target - position;
	if (out.IsZero())
		out = EngineAxisY;
	else
		out.Normalize();
}

void L_Camera::GetRight(L_Vector& out) const
{
	L_Vector direction;
	GetDirection(direction);
	out.Cross(direction, up);
	out.Normalize();
}

void L_Camera::Rotate(const L_Quaternion& rotation)
{
	L_Vector offset = position - target;
	if (offset.IsZero())
		offset = EngineAxisY;
	// The offset is turned as a point and so needs a w of 1, whatever the subtraction left there;
	// the eye's own w is put back afterwards.
	offset.w = 1.0f;
	offset.TransformPoint(L_Matrix::FromQuaternion(rotation));
	const float w = position.w;
	position = target + offset;
	position.w = w;
}

void L_Camera::Yaw(float degrees)
{
	L_Quaternion rotation;
	L_Quaternion::FromAxisAngleDegrees(EngineAxisZ, rotation, degrees);
	Rotate(rotation);
}

void L_Camera::Pitch(float degrees)
{
	if (lowestPitch != NoPitchLimit || highestPitch != NoPitchLimit)
	{
		L_Vector direction;
		GetDirection(direction);
		L_Vector level = direction;
		level.z = 0.0f;
		level.Normalize();
		// The angle between the direction and its level projection has no sign, so the sign comes
		// from z. With highestPitch 85, a pitch of 80 and a step of 10, the step is cut to 5.
		float pitch = AngleBetweenVectors(direction, level, false) * DegreesPerRadian;
		if (direction.z < 0.0f)
			pitch = -pitch;
		if (degrees > 0.0f && highestPitch != NoPitchLimit && pitch + degrees > highestPitch)
			degrees = highestPitch - pitch;
		else if (degrees <= 0.0f && lowestPitch != NoPitchLimit && pitch + degrees < lowestPitch)
			degrees = lowestPitch - pitch;
	}
	L_Vector right;
	GetRight(right);
	L_Quaternion rotation;
	L_Quaternion::FromAxisAngleDegrees(right, rotation, degrees);
	Rotate(rotation);
}

void L_Camera::Zoom(float distance)
{
	L_Vector sight = target - position;
	float length = sight.Length() + distance;
	// Written as a negation so that a NaN also ends at the nearest distance. From 5 units away, a
	// distance of -10 gives -5 and thus 0.01.
	if (!(length >= NearestZoom))
		length = NearestZoom;
	else if (length > NoPitchLimit)
		length = NoPitchLimit;
	if (sight.IsZero())
		sight = EngineAxisY;
	sight.SetLength(length);
	const float w = position.w;
	position = target - sight;
	position.w = w;
}
