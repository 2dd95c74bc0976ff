/*
 * Builds view and projection matrices for row vectors, so the translation sits in elements 12 to
 * 14. The view matrix moves the eye to the origin, looking down negative z; the projections then
 * map z from -zNear to -zFar onto depth 0 to 1. They clear the matrix first and set only the
 * nonzero elements.
 */
#include "D3DXMath.h"

#include <cmath>

namespace
{
// A zero vector stays zero rather than turning into NaNs.
L_Vector Normalized(const L_Vector& v)
{
	const float length = v.Length();
	return length > 0.0f ? v * (1.0f / length) : v;
}

void SetZero(L_Matrix* out)
{
	for (float& element : out->m)
		element = 0.0f;
}
}

L_Matrix* D3DXMatrixLookAtRH(L_Matrix* out, const L_Vector& eye, const L_Vector& at, const L_Vector& up)
{
	// Points from the target back to the eye, because a right-handed view looks down negative z.
	const L_Vector zAxis = Normalized(eye - at);
	// If up is parallel to the view direction, the cross product is zero, and the x and y axes
	// both stay zero instead of becoming NaN.
	const L_Vector xAxis = Normalized(CrossProduct(up, zAxis));
	const L_Vector yAxis = CrossProduct(zAxis, xAxis);
	float* m = out->m;
	m[0] = xAxis.x, m[1] = yAxis.x, m[2] = zAxis.x, m[3] = 0.0f;
	m[4] = xAxis.y, m[5] = yAxis.y, m[6] = zAxis.y, m[7] = 0.0f;
	m[8] = xAxis.z, m[9] = yAxis.z, m[10] = zAxis.z, m[11] = 0.0f;
	m[12] = -xAxis.Dot(eye), m[13] = -yAxis.Dot(eye), m[14] = -zAxis.Dot(eye), m[15] = 1.0f;
	return out;
}

L_Matrix* D3DXMatrixPerspectiveFovRH(L_Matrix* out, float fovY, float aspect, float zNear, float zFar)
{
	const float yScale = 1.0f / std::tan(fovY * 0.5f);
	SetZero(out);
	out->m[0] = yScale / aspect;
	out->m[5] = yScale;
	out->m[10] = zFar / (zNear - zFar);
	// Makes w equal to -z, the distance in front of the eye. With zNear 1 and zFar 101, elements
	// 10 and 14 are both -1.01: z = -1 gives 0 / 1 = 0, and z = -101 gives 101 / 101 = 1.
	out->m[11] = -1.0f;
	out->m[14] = zNear * zFar / (zNear - zFar);
	return out;
}

L_Matrix* D3DXMatrixOrthoRH(L_Matrix* out, float width, float height, float zNear, float zFar)
{
	SetZero(out);
	out->m[0] = 2.0f / width;
	out->m[5] = 2.0f / height;
	out->m[10] = 1.0f / (zNear - zFar);
	out->m[14] = zNear / (zNear - zFar);
	out->m[15] = 1.0f;
	return out;
}

L_Matrix* D3DXMatrixOrthoOffCenterRH(L_Matrix* out, float left, float right, float bottom, float top, float zNear, float zFar)
{
	SetZero(out);
	out->m[0] = 2.0f / (right - left);
	out->m[5] = 2.0f / (top - bottom);
	out->m[10] = 1.0f / (zNear - zFar);
	// Moves the centre of the range to 0. For left 0 and right 800 the scale is 0.0025 and this is
	// -1, so x = 0 lands on -1 and x = 800 on 1.
	out->m[12] = (left + right) / (left - right);
	out->m[13] = (top + bottom) / (bottom - top);
	out->m[14] = zNear / (zNear - zFar);
	out->m[15] = 1.0f;
	return out;
}
