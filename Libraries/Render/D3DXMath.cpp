#include "D3DXMath.h"

#include <cmath>
#include <cstring>

namespace
{
D3DVECTOR Subtract(const D3DVECTOR& a, const D3DVECTOR& b)
{
	return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
	return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const D3DVECTOR& a, const D3DVECTOR& b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector stays zero rather than turning into NaNs.
D3DVECTOR Normalize(const D3DVECTOR& v)
{
	const float length = std::sqrt(Dot(v, v));
	if (length == 0.0f)
		return v;
	const float scale = 1.0f / length;
	return {v.x * scale, v.y * scale, v.z * scale};
}
}

D3DMATRIX* D3DXMatrixLookAtRH(D3DMATRIX* out, const D3DVECTOR& eye, const D3DVECTOR& at, const D3DVECTOR& up)
{
	const D3DVECTOR zAxis = Normalize(Subtract(eye, at));
	const D3DVECTOR xAxis = Normalize(Cross(up, zAxis));
	const D3DVECTOR yAxis = Cross(zAxis, xAxis);
	D3DMATRIX& m = *out;
	m.m[0][0] = xAxis.x, m.m[0][1] = yAxis.x, m.m[0][2] = zAxis.x, m.m[0][3] = 0.0f;
	m.m[1][0] = xAxis.y, m.m[1][1] = yAxis.y, m.m[1][2] = zAxis.y, m.m[1][3] = 0.0f;
	m.m[2][0] = xAxis.z, m.m[2][1] = yAxis.z, m.m[2][2] = zAxis.z, m.m[2][3] = 0.0f;
	m.m[3][0] = -Dot(xAxis, eye), m.m[3][1] = -Dot(yAxis, eye), m.m[3][2] = -Dot(zAxis, eye), m.m[3][3] = 1.0f;
	return out;
}

D3DMATRIX* D3DXMatrixPerspectiveFovRH(D3DMATRIX* out, float fovY, float aspect, float zNear, float zFar)
{
	const float yScale = 1.0f / std::tan(fovY * 0.5f);
	const float xScale = yScale / aspect;
	std::memset(out, 0, sizeof(*out));
	out->m[0][0] = xScale;
	out->m[1][1] = yScale;
	out->m[2][2] = zFar / (zNear - zFar);
	out->m[2][3] = -1.0f;
	out->m[3][2] = zNear * zFar / (zNear - zFar);
	return out;
}

D3DMATRIX* D3DXMatrixOrthoRH(D3DMATRIX* out, float width, float height, float zNear, float zFar)
{
	std::memset(out, 0, sizeof(*out));
	out->m[0][0] = 2.0f / width;
	out->m[1][1] = 2.0f / height;
	out->m[2][2] = 1.0f / (zNear - zFar);
	out->m[3][2] = zNear / (zNear - zFar);
	out->m[3][3] = 1.0f;
	return out;
}

D3DMATRIX* D3DXMatrixOrthoOffCenterRH(D3DMATRIX* out, float left, float right, float bottom, float top, float zNear, float zFar)
{
	std::memset(out, 0, sizeof(*out));
	out->m[0][0] = 2.0f / (right - left);
	out->m[1][1] = 2.0f / (top - bottom);
	out->m[2][2] = 1.0f / (zNear - zFar);
	out->m[3][0] = (left + right) / (left - right);
	out->m[3][1] = (top + bottom) / (bottom - top);
	out->m[3][2] = zNear / (zNear - zFar);
	out->m[3][3] = 1.0f;
	return out;
}
