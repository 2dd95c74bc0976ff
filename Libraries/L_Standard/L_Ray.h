// A ray: origin and direction. The sphere test expects a unit direction.
#pragma once

#include "L_Vector.h"

class L_Ray
{
public:
	L_Ray() = default;
	L_Ray(const L_Vector& from, const L_Vector& towards) : origin(from), direction(towards) {}

	// The first crossing of the sphere's surface; it may lie behind the origin.
	static bool IntersectSphere(const L_Ray& ray, const L_Vector& centre, float radius, L_Vector& point);

	L_Vector origin;
	L_Vector direction;
};

bool RayIntersectSphere(const L_Vector& origin, const L_Vector& direction, const L_Vector& centre, float radius,
	L_Vector& point);
