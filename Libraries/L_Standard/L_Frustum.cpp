/*
 * Builds a view volume from a view matrix and an eye point and tests spheres against its planes.
 * Build takes the full view and BuildClipVolume a rectangle of it; they differ in the factors that
 * place five rays on the near rectangle. BuildFromFactors turns these into rays, planes and
 * corners, after which each caller stores the half extents and basis itself.
 */
#include "L_Frustum.h"

#include "L_TriangleTests.h"

#include <cmath>
#include <utility>

namespace
{
L_Vector Normalized(L_Vector v)
{
	v.Normalize();
	return v;
}

void ViewAxes(const L_Matrix& view, L_Vector& right, L_Vector& up, L_Vector& forward)
{
	const float* m = view.m;
	right = L_Vector(m[0], m[4], m[8]);
	up = L_Vector(m[1], m[5], m[9]);
	forward = L_Vector(-m[2], -m[6], -m[10]);
}
}

// w and h scale the factors to offsets on the near rectangle. Build needs nearValue above 0,
// because its centre factors are 0 and forwardAxis * nearValue is then the whole centre ray.
void L_Frustum::BuildFromFactors(const float factors[5][2], const L_Vector& rightAxis, const L_Vector& upAxis,
	const L_Vector& forwardAxis, const L_Vector& eyePoint, float nearValue, float farValue, float w, float h)
{
	for (int i = 0; i < 5; ++i)
		rays[i] = Normalized(forwardAxis * nearValue + rightAxis * (w * factors[i][0]) + upAxis * (h * factors[i][1]));

	// The operand order turns each normal outwards. With right x, up y and forward -z, left rays
	// along (-1, 1, -1) and (-1, -1, -1) give (-2, 0, 2), which points left. Swapped operands
	// would make the sphere tests reject what is in view.
	L_Plane::Set(Normalized(CrossProduct(rays[1], rays[0])), eyePoint, planes[Left]);
	L_Plane::Set(Normalized(CrossProduct(rays[3], rays[2])), eyePoint, planes[Right]);
	L_Plane::Set(rays[4].Negated(), eyePoint + rays[4] * nearValue, planes[Near]);
	L_Plane::Set(rays[4], eyePoint + rays[4] * farValue, planes[Far]);
	L_Plane::Set(Normalized(CrossProduct(rays[2], rays[1])), eyePoint, planes[Top]);
	L_Plane::Set(Normalized(CrossProduct(rays[0], rays[3])), eyePoint, planes[Bottom]);

	L_Plane nearPlane, farPlane;
	L_Plane::Set(rays[4], eyePoint + forwardAxis * nearValue, nearPlane);
	L_Plane::Set(rays[4], eyePoint + forwardAxis * farValue, farPlane);
	L_Vector sum(0.0f, 0.0f, 0.0f);
	for (int i = 0; i < 4; ++i)
	{
		IntersectPlaneLine(rays[i], nearPlane, eyePoint, corners[2 * i]);
		IntersectPlaneLine(rays[i], farPlane, eyePoint, corners[2 * i + 1]);
		sum += corners[2 * i];
		sum += corners[2 * i + 1];
	}
	centre.x = sum.x / 8.0f;
	centre.y = sum.y / 8.0f;
	centre.z = sum.z / 8.0f;
	nearDistance = nearValue;
	farDistance = farValue;
	eye = eyePoint;
}

void L_Frustum::Build(const L_Matrix& view, const L_Vector& eyePoint, float nearValue, float farValue,
	float halfWidthValue, float halfHeightValue)
{
	if (farValue < nearValue)
		std::swap(nearValue, farValue);
	L_Vector rightAxis, upAxis, forwardAxis;
	ViewAxes(view, rightAxis, upAxis, forwardAxis);
	static constexpr float factors[5][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {0, 0}};
	BuildFromFactors(factors, rightAxis, upAxis, forwardAxis, eyePoint, nearValue, farValue, halfWidthValue,
		halfHeightValue);
	halfWidth = halfWidthValue;
	halfHeight = halfHeightValue;
	// The box test works in the frustum's own frame, so the basis is kept with the planes.
	right = rightAxis;
	up = upAxis;
	forward = forwardAxis;
}

void L_Frustum::BuildClipVolume(const L_ScreenRect& rectangle, int width, int height, const L_Matrix& view,
	const L_Vector& eyePoint, float nearValue, float farValue, float halfWidthValue, float halfHeightValue)
{
	if (farValue < nearValue)
		std::swap(nearValue, farValue);
	L_Vector rightAxis, upAxis, forwardAxis;
	ViewAxes(view, rightAxis, upAxis, forwardAxis);

	// Pixels become 0 to 2 here and -1 to 1 in the factors: in a width of 800, left 200 and right
	// 600 give 0.5 and 1.5, then -0.5 and 0.5.
	float x0 = 2.0f * float(rectangle.left) / float(width), x1 = 2.0f * float(rectangle.right) / float(width);
	float y0 = 2.0f * float(rectangle.top) / float(height), y1 = 2.0f * float(rectangle.bottom) / float(height);
	// Without any width the left and right rays would coincide and the top and bottom normals
	// would have no length.
	if (std::fabs(x1 - x0) < 0.01f)
		x1 = x0 + 0.01f;
	if (std::fabs(y1 - y0) < 0.01f)
		y1 = y0 + 0.01f;
	if (x1 < x0)
		std::swap(x0, x1);
	if (y1 < y0)
		std::swap(y0, y1);
	// Screen y grows downwards, so the larger y1 goes to the bottom rays.
	const float factors[5][2] = {{x0 - 1.0f, 1.0f - y1}, {x0 - 1.0f, 1.0f - y0}, {x1 - 1.0f, 1.0f - y0},
		{x1 - 1.0f, 1.0f - y1}, {(x0 + x1) * 0.5f - 1.0f, 1.0f - (y0 + y1) * 0.5f}};
	BuildFromFactors(factors, rightAxis, upAxis, forwardAxis, eyePoint, nearValue, farValue, halfWidthValue,
		halfHeightValue);

	halfWidth = halfWidthValue * float(rectangle.right - rectangle.left) / float(width);
	halfHeight = halfHeightValue * float(rectangle.bottom - rectangle.top) / float(height);
	forward = rays[4];
	// The centre ray may lean away from the view axis, so right and up are rebuilt at right angles
	// to it.
	right = Normalized(CrossProduct(forward, upAxis));
	up = Normalized(CrossProduct(right, forward));
}

// A sphere touching a plane counts as visible. Near an edge one lying outside can pass too, as no
// single plane rejects it.
bool L_Frustum::IsSphereVisible(const L_Vector& sphereCentre, const L_Plane* planeList, float radius)
{
	if (radius < 0.0f)
		return false;
	for (int i = 0; i < PlaneCount; ++i)
		if (L_Plane::Distance(planeList[i], sphereCentre) > radius)
			return false;
	return true;
}

bool L_Frustum::ClassifySphere(const L_Vector& sphereCentre, const L_Frustum& frustum, bool& inside, float radius)
{
	static const int all[PlaneCount] = {Left, Right, Near, Far, Top, Bottom};
	return ClassifySphere(sphereCentre, frustum, all, PlaneCount, inside, radius);
}

// With radius 2, a distance of 3 rejects the sphere, -1 means it crosses the plane and -2 leaves
// it inside. Early returns report inside as false.
bool L_Frustum::ClassifySphere(const L_Vector& sphereCentre, const L_Frustum& frustum, const int* planeNumbers, int count,
	bool& inside, float radius)
{
	inside = false;
	if (radius < 0.0f)
		return false;
	bool allInside = true;
	for (int i = 0; i < count; ++i)
	{
		const float distance = L_Plane::Distance(frustum.planes[planeNumbers[i]], sphereCentre);
		if (distance > radius)
			return false;
		if (distance > -radius)
			allInside = false;
	}
	inside = allInside;
	return true;
}
