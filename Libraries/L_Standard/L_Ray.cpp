/*
 * Finds where the line along a ray first meets a sphere.
 */
#include "L_Ray.h"

#include <cmath>

bool L_Ray::IntersectSphere(const L_Ray& ray, const L_Vector& centre, float radius, L_Vector& point)
{
	const L_Vector l = centre - ray.origin;
	const float tc = l.Dot(ray.direction);
	// h is the squared half chord: a centre 5 ahead with radius 3 gives h = 9 and a crossing at 5
	// - 3 = 2.
	const float h = radius * radius - (l.LengthSquared() - tc * tc);
	if (h < 0.0f)
		return false;
	point = ray.origin + ray.direction * (tc - std::sqrt(h));
	return true;
}

bool RayIntersectSphere(const L_Vector& origin, const L_Vector& direction, const L_Vector& centre, float radius,
	L_Vector& point)
{
	return L_Ray::IntersectSphere(L_Ray(origin, direction), centre, radius, point);
}
