/*
 * Builds planes through a point, from a given normal or from three corners, and answers height and
 * reflection queries from the plane equation.
 */
#include "L_Plane.h"

void L_Plane::Set(const L_Vector& normal, const L_Vector& point, L_Plane& out)
{
	out.normal = normal;
	// Makes the signed distance of point itself zero.
	out.d = -normal.Dot(point);
}

void L_Plane::FromNormalPoint(const L_Vector& normal, const L_Vector& point, L_Plane& out)
{
	out.normal = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	Set(normal, point, out);
}

void L_Plane::FromTriangle(const L_Vector& a, const L_Vector& b, const L_Vector& c)
{
	if (a == b || b == c || a == c)
	{
		normal.x = normal.y = normal.z = 0.0f;
		d = 0.0f;
		return;
	}
	L_Vector n = CrossProduct(b - a, c - a);
	n.Normalize();
	n.w = 1.0f;
	Set(n, a, *this);
}

float L_Plane::HeightAt(float x, float y) const
{
	if (normal.z == 0.0f)
		return 0.0f;
	return -(normal.x * x + normal.y * y + d) / normal.z;
}

void L_Plane::ReflectPoint(const L_Plane& plane, L_Vector& point)
{
	const float distance = Distance(plane, point);
	// With a unit normal, a point 3 in front moves by 6 and lands 3 behind.
	point -= plane.normal * (2.0f * distance);
}
