// A plane: normal and d, the signed distance of p being n.p + d (positive on the side the
// normal points to). The default plane has a zero normal.
#pragma once

#include "L_Vector.h"

class L_Plane
{
public:
	L_Plane() = default;

	static void Set(const L_Vector& normal, const L_Vector& point, L_Plane& out); // normal copied whole
	static void FromNormalPoint(const L_Vector& normal, const L_Vector& point, L_Plane& out);
	// The zero plane when two corners coincide.
	void FromTriangle(const L_Vector& a, const L_Vector& b, const L_Vector& c);

	static float Distance(const L_Plane& plane, const L_Vector& point) { return plane.normal.Dot(point) + plane.d; }
	float HeightAt(float x, float y) const; // 0 for a vertical plane
	static void ReflectPoint(const L_Plane& plane, L_Vector& point);

	L_Vector normal{0.0f, 0.0f, 0.0f, 1.0f};
	float d = 0.0f;
};
