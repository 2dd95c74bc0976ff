/*
 * Finds where lines, segments and spheres meet planes and triangles. The ray and segment tests
 * solve for a point on the given plane, then let PointInTriangle check it against the three edges,
 * so the plane's normal must agree with the winding of a, b, c. The sphere test needs no plane: it
 * compares the radius with the distance to the triangle's closest point.
 */
#include "L_TriangleTests.h"

#include <cmath>

bool IntersectPlaneLine(const L_Vector& direction, const L_Plane& plane, const L_Vector& origin, L_Vector& point)
{
	const float denominator = plane.normal.Dot(direction);
	if (denominator == 0.0f)
		return false;
	const float t = -(plane.normal.Dot(origin) + plane.d) / denominator;
	// An origin on the plane gives t = 0 and is refused here, while IntersectLineTrianglePlane
	// accepts it.
	if (t <= 0.0f)
		return false;
	point = L_Vector(origin.x + t * direction.x, origin.y + t * direction.y, origin.z + t * direction.z, direction.w);
	return true;
}

bool PointInTriangle(const L_Vector& normal, const L_Vector& a, const L_Vector& b, const L_Vector& c,
	const L_Vector& point, float tolerance)
{
	// Coinciding corners make an edge of zero length, whose cross product is zero and would pass
	// the test below for every point.
	if (normal.IsZero() || a == b || b == c || a == c)
		return false;
	return normal.Dot(CrossProduct(b - a, point - a)) >= -tolerance &&
		normal.Dot(CrossProduct(c - b, point - b)) >= -tolerance &&
		normal.Dot(CrossProduct(a - c, point - c)) >= -tolerance;
}

bool IntersectLineTrianglePlane(const L_Ray& ray, const L_Vector& a, const L_Vector& b, const L_Vector& c,
	const L_Plane& plane, L_Vector& point)
{
	const float denominator = plane.normal.Dot(ray.direction);
	if (denominator == 0.0f)
		return false;
	const float t = -(plane.normal.Dot(ray.origin) + plane.d) / denominator;
	if (t < 0.0f)
		return false;
	point = ray.origin + ray.direction * t;
	return PointInTriangle(plane.normal, a, b, c, point, TriangleEdgeTolerance);
}

bool IntersectSegmentTriangle(const L_Vector& p0, const L_Vector& p1, const L_Vector& a, const L_Vector& b,
	const L_Vector& c, const L_Plane& plane, L_Vector& point)
{
	const float d0 = L_Plane::Distance(plane, p0);
	const float d1 = L_Plane::Distance(plane, p1);
	if ((d0 > 0.0f && d1 > 0.0f) || (d0 < 0.0f && d1 < 0.0f))
		return false;
	// The distances have opposite signs, so d0 = 3 and d1 = -1 give 3 / 4 of the way to p1. Taking
	// p0 when d0 is 0 also avoids 0 / 0 when both ends lie in the plane.
	point = d0 == 0.0f ? L_Vector(p0.x, p0.y, p0.z) : p0 + (p1 - p0) * (d0 / (d0 - d1));
	return PointInTriangle(plane.normal, a, b, c, point, TriangleEdgeTolerance);
}

namespace
{
// Clamps x / y to [0, 1] the way the region method does at an edge.
float EdgeParameter(float numerator, float denominator)
{
	// These two tests also keep a zero denominator out of the division.
	if (numerator <= 0.0f)
		return 0.0f;
	return numerator >= denominator ? 1.0f : numerator / denominator;
}
}

// The closest point by the regions of (s, t) in the plane of the triangle's parameters: region
// 0 is the triangle itself, 1 to 6 the areas beyond its edges and corners.
bool IntersectSphereTriangle(const L_Vector& p0, const L_Vector& p1, const L_Vector& p2, const L_Vector& centre,
	float radius, L_Vector& point)
{
	const L_Vector e0 = p1 - p0, e1 = p2 - p0, D = p0 - centre;
	const float a = e0.Dot(e0), b = e0.Dot(e1), c = e1.Dot(e1), d = e0.Dot(D), e = e1.Dot(D);
	const float det = std::fabs(a * c - b * b);
	// Both are still scaled by det, so s + t <= det means a sum of at most 1 without dividing;
	// only region 0 needs the division.
	float s = b * e - c * d, t = b * d - a * e;
	if (s + t <= det)
	{
		if (s < 0.0f)
		{
			if (t < 0.0f && d < 0.0f) // region 4, nearest the edge e0
			{
				t = 0.0f;
				s = EdgeParameter(-d, a);
			}
			else // region 3 (or 4 nearest the edge e1)
			{
				s = 0.0f;
				t = EdgeParameter(-e, c);
			}
		}
		else if (t < 0.0f) // region 5
		{
			t = 0.0f;
			s = EdgeParameter(-d, a);
		}
		else // region 0
		{
			const float inverse = det > 0.0f ? 1.0f / det : 0.0f;
			s *= inverse;
			t *= inverse;
		}
	}
	else if (s < 0.0f) // region 2
	{
		const float tmp0 = b + d, tmp1 = c + e;
		if (tmp1 > tmp0)
		{
			s = EdgeParameter(tmp1 - tmp0, a - 2.0f * b + c);
			t = 1.0f - s;
		}
		else
		{
			s = 0.0f;
			t = tmp1 <= 0.0f ? 1.0f : EdgeParameter(-e, c);
		}
	}
	else if (t < 0.0f) // region 6
	{
		const float tmp0 = b + e, tmp1 = a + d;
		if (tmp1 > tmp0)
		{
			t = EdgeParameter(tmp1 - tmp0, a - 2.0f * b + c);
			s = 1.0f - t;
		}
		else
		{
			t = 0.0f;
			s = tmp1 <= 0.0f ? 1.0f : EdgeParameter(-d, a);
		}
	}
	else // region 1
	{
		// The denominator is the squared length of p2 - p1. With a = c = 16, b = 0 and d = e = -16
		// this is 16 / 32, the middle of that edge.
		s = EdgeParameter(c + e - b - d, a - 2.0f * b + c);
		t = 1.0f - s;
	}
	const L_Vector closest = p0 + e0 * s + e1 * t;
	// A sphere that just touches is no hit, and point is then left unchanged.
	if (closest.DistanceSquared(centre) < radius * radius)
	{
		point = closest;
		return true;
	}
	return false;
}
