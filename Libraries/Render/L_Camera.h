// A view's camera as a plain record: where the eye is, what it looks at, which way is up, the
// projection and the viewport, with orbit, pitch, zoom and move operations. The owner hands
// its parts to the rasterizer's transform setters.
#pragma once

#include "L_Quaternion.h"
#include "L_Rasterizer.h"

class L_Camera
{
public:
	static constexpr float NoPitchLimit = 3.4028235e38f;

	L_Camera();
	void Reset(); // looks along +y from the origin, z up; viewport of the rasterizer's buffer

	// Placement.
	void Set(const L_Vector& newPosition, const L_Vector& newTarget, const L_Vector& newUp);
	void Get(L_Vector& outPosition, L_Vector& outTarget, L_Vector& outUp) const;
	void SetDirection(const L_Vector& direction, const L_Vector& newPosition, const L_Vector& newUp); // zero: +y
	void Move(const L_Vector& offset);
	void GetDirection(L_Vector& out) const; // unit; +y when position and target coincide
	void GetRight(L_Vector& out) const;

	// Orbits about the target. Angles in degrees; Pitch keeps within the pitch limits.
	void Rotate(const L_Quaternion& rotation);
	void Yaw(float degrees);
	void Pitch(float degrees);
	void Zoom(float distance); // nearer for negative distances, never closer than 0.01

	L_Vector position;
	L_Vector target;
	L_Vector up;
	L_Projection projection;
	L_Viewport viewport;
	float lowestPitch = NoPitchLimit; // degrees
	float highestPitch = NoPitchLimit;
};
