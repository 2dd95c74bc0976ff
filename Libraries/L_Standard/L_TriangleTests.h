// Line, segment and sphere tests against triangles, used by terrain and lake picking. Each
// writes its out point only where its rule says; a degenerate triangle or a parallel line
// misses.
#pragma once

#include "L_Plane.h"
#include "L_Ray.h"

// The crossing strictly in front of the origin.
bool IntersectPlaneLine(const L_Vector& direction, const L_Plane& plane, const L_Vector& origin, L_Vector& point);
// Inside or on the triangle with the normal's winding, within an absolute tolerance on the
// edge products.
bool PointInTriangle(const L_Vector& normal, const L_Vector& a, const L_Vector& b, const L_Vector& c,
	const L_Vector& point, float tolerance);
// The line's crossing of the triangle's plane (written even on a miss of the triangle).
bool IntersectLineTrianglePlane(const L_Ray& ray, const L_Vector& a, const L_Vector& b, const L_Vector& c,
	const L_Plane& plane, L_Vector& point);
bool IntersectSegmentTriangle(const L_Vector& p0, const L_Vector& p1, const L_Vector& a, const L_Vector& b,
	const L_Vector& c, const L_Plane& plane, L_Vector& point);
// The triangle's point closest to the centre, when nearer than the radius.
bool IntersectSphereTriangle(const L_Vector& p0, const L_Vector& p1, const L_Vector& p2, const L_Vector& centre,
	float radius, L_Vector& point);

// Tolerance the picking code passes to PointInTriangle.
constexpr float TriangleEdgeTolerance = 0.002f;
