/*
 * Builds, combines, interpolates and stores rotations. In a product the right operand acts on a
 * vector first, so MultiplyInto turns about the object's own axes and PreMultiplyInto about the
 * world's. The axis and angle constructors, degree forms included, end in QuaternionFromAxisAngle,
 * and the turning methods multiply its result into an existing rotation. Clamping w only guards
 * later arc cosines; it does not restore unit length.
 */
#include "L_Quaternion.h"

#include "L_CPU.h"
#include "L_File.h"
#include "L_Matrix.h"
#include "L_SineTable.h"

#include <cmath>

namespace
{
// The nearest float below 1 is about 6e-8 away, so linear weights serve only once the dot
// product's magnitude has rounded to 1 or more, where the arc cosine is 0 or undefined.
constexpr float SlerpLinearLimit = 1.0e-8f;

L_Quaternion Weighted(float w0, const L_Quaternion& q0, float w1, const L_Quaternion& q1)
{
	return {w0 * q0.w + w1 * q1.w, w0 * q0.x + w1 * q1.x, w0 * q0.y + w1 * q1.y, w0 * q0.z + w1 * q1.z};
}
}

L_Quaternion L_Quaternion::Product(const L_Quaternion& p, const L_Quaternion& q)
{
	return {p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z, p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
		p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x, p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w};
}

void L_Quaternion::MultiplyInto(const L_Quaternion& q, L_Quaternion& r)
{
	// Product returns a new value, so q and r may be the same object.
	r = Product(r, q);
	r.ClampW();
}

void L_Quaternion::PreMultiplyInto(const L_Quaternion& q, L_Quaternion& r)
{
	r = Product(q, r);
	r.ClampW();
}

void L_Quaternion::Multiply(const L_Quaternion& q, L_Quaternion& r, L_Quaternion& out)
{
	MultiplyInto(q, r);
	out = r;
}

void L_Quaternion::Normalize()
{
	const float n = Dot(*this);
	if (n == 0.0f)
	{
		Set(1.0f, 0.0f, 0.0f, 0.0f);
		return;
	}
	const float r = InvSqrtApprox(n, 2);
	w *= r;
	x *= r;
	y *= r;
	z *= r;
	ClampW();
}

void QuaternionFromAxisAngle(float ax, float ay, float az, float radians, L_Quaternion& out)
{
	const float lengthSquared = ax * ax + ay * ay + az * az;
	// An axis shorter than 1e-4 has no usable direction and gives no turn.
	if (lengthSquared < 1.0e-8f)
	{
		out.Set(1.0f, 0.0f, 0.0f, 0.0f);
		return;
	}
	InvSqrtApprox3(ax, ay, az, lengthSquared);
	// The sandwich q v q* applies q twice, hence the half angle: 90 degrees about z gives about
	// (0.707, 0, 0, 0.707).
	const float half = radians * 0.5f;
	const float s = FastSin(half);
	out.Set(FastCos(half), s * ax, s * ay, s * az);
	out.ClampW();
}

void L_Quaternion::FromAxisAngle(const L_Vector& axis, L_Quaternion& out, float radians)
{
	QuaternionFromAxisAngle(axis.x, axis.y, axis.z, radians, out);
}

void L_Quaternion::FromAxisAngleDegrees(const L_Vector& axis, L_Quaternion& out, float degrees)
{
	FromAxisAngle(axis, out, degrees * L_DegreesToRadians);
}

void L_Quaternion::ToAxisAngle(L_Vector& axis, const L_Quaternion& q, float& radians)
{
	if (q.x * q.x + q.y * q.y + q.z * q.z > 1.0e-8f)
	{
		L_Vector v(q.x, q.y, q.z);
		v.Normalize();
		axis.x = v.x;
		axis.y = v.y;
		axis.z = v.z;
		// The angle runs from 0 to 2 pi; w = 0 gives pi.
		radians = 2.0f * std::acos(q.w);
	}
	else
	{
		axis.x = 0.0f;
		axis.y = 0.0f;
		axis.z = 1.0f;
		radians = 0.0f;
	}
}

void L_Quaternion::RotateAboutAxis(const L_Vector& axis, L_Quaternion& q, float radians)
{
	L_Quaternion turn;
	FromAxisAngle(axis, turn, radians);
	MultiplyInto(turn, q);
}

void L_Quaternion::RotateAboutAxisDegrees(const L_Vector& axis, L_Quaternion& q, float degrees)
{
	RotateAboutAxis(axis, q, degrees * L_DegreesToRadians);
}

void L_Quaternion::RotateAboutWorldAxis(const L_Vector& axis, L_Quaternion& q, float radians)
{
	L_Vector current;
	float angle;
	ToAxisAngle(current, q, angle);
	L_Quaternion inverse;
	// Turning 2 pi - angle about the same axis gives the negated conjugate, which rotates as q's
	// inverse. It brings the world axis into q's own frame, as the right-hand product in
	// RotateAboutAxis needs.
	FromAxisAngle(current, inverse, L_TwoPi - angle);
	L_Vector local = axis;
	Rotate(inverse, local);
	RotateAboutAxis(local, q, radians);
}

void L_Quaternion::ApplyMatrixRotation(const L_Matrix& matrix, L_Quaternion& r)
{
	L_Quaternion q;
	L_Matrix::GetQuaternion(matrix, q);
	PreMultiplyInto(q, r);
}

// The largest-diagonal method of matrix to quaternion, on the three axis rows.
void L_Quaternion::FromAxes(const L_Vector& xAxis, const L_Vector& yAxis, const L_Vector& zAxis)
{
	const float m[3][3] = {{xAxis.x, xAxis.y, xAxis.z}, {yAxis.x, yAxis.y, yAxis.z}, {zAxis.x, zAxis.y, zAxis.z}};
	const float trace = m[0][0] + m[1][1] + m[2][2];
	if (trace > 0.0f)
	{
		// For orthonormal, right-handed axes s is 2w. Axes turned 90 degrees about z have trace 1,
		// so s = 1.414, w = 0.707 and z = 2 * 0.354 = 0.707.
		const float s = std::sqrt(trace + 1.0f);
		const float f = 0.5f / s;
		Set(s * 0.5f, (m[1][2] - m[2][1]) * f, (m[2][0] - m[0][2]) * f, (m[0][1] - m[1][0]) * f);
	}
	else
	{
		constexpr int next[3] = {1, 2, 0};
		int i = 0;
		if (m[1][1] > m[0][0])
			i = 1;
		if (m[2][2] > m[i][i])
			i = 2;
		const int j = next[i], k = next[j];
		// A small w would be a poor divisor, so the largest of x, y and z takes its place; for a
		// true rotation s is at least 1 here.
		float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
		float q[3];
		q[i] = s * 0.5f;
		if (s != 0.0f)
			s = 0.5f / s;
		const float wValue = s * (m[k][j] - m[j][k]);
		q[j] = s * (m[i][j] + m[j][i]);
		q[k] = s * (m[i][k] + m[k][i]);
		// wValue comes out with its sign reversed, so the vector part is negated to match: -q is
		// the same rotation. A half turn about x gives (0, -1, 0, 0).
		Set(wValue, -q[0], -q[1], -q[2]);
	}
	ClampW();
}

void L_Quaternion::FromYawPitch(L_Quaternion& out, float yaw, float pitch)
{
	FromAxisAngle(EngineAxisZ, out, yaw);
	L_Quaternion tilt;
	FromAxisAngle(EngineAxisX, tilt, pitch);
	// The tilt is the right operand, so pitch acts about x first and yaw then swings the tilted
	// result about z.
	MultiplyInto(tilt, out);
}

void L_Quaternion::FromYawPitchDegrees(L_Quaternion& out, float yaw, float pitch)
{
	FromYawPitch(out, yaw * L_DegreesToRadians, pitch * L_DegreesToRadians);
}

void L_Quaternion::GetYawPitch(const L_Quaternion& q, float& yaw, float& pitch, bool fast)
{
	// Only the turned +y axis is measured, so a roll about it is not reported.
	L_Vector v = EngineAxisY;
	Rotate(q, v);
	L_Vector horizontal = v;
	horizontal.z = 0.0f;
	yaw = L_Vector::AngleBetween(EngineAxisY, horizontal, fast);
	pitch = L_Vector::AngleBetween(v, horizontal, fast);
}

void L_Quaternion::GetYawPitchDegrees(const L_Quaternion& q, float& yaw, float& pitch, bool fast)
{
	GetYawPitch(q, yaw, pitch, fast);
	yaw *= L_RadiansToDegrees;
	pitch *= L_RadiansToDegrees;
}

void L_Quaternion::Rotate(const L_Quaternion& q, L_Vector& v)
{
	const float w = q.w, x = q.x, y = q.y, z = q.z;
	// The components are copied because v is overwritten while they are still needed. A q of
	// length 2 would scale v by 4.
	const float vx = v.x, vy = v.y, vz = v.z;
	v.x = (w * w + x * x - y * y - z * z) * vx + 2.0f * (x * y - w * z) * vy + 2.0f * (x * z + w * y) * vz;
	v.y = 2.0f * (x * y + w * z) * vx + (w * w - x * x + y * y - z * z) * vy + 2.0f * (y * z - w * x) * vz;
	v.z = 2.0f * (x * z - w * y) * vx + 2.0f * (y * z + w * x) * vy + (w * w - x * x - y * y + z * z) * vz;
}

void L_Quaternion::Slerp(L_Quaternion& out, const L_Quaternion& q1, const L_Quaternion& q0, float t)
{
	t = ClampUnit(t);
	const float d = q1.Dot(q0);
	float w0 = 1.0f - t, w1 = t;
	if (1.0f - std::fabs(d) > SlerpLinearLimit)
	{
		const float theta = std::acos(std::fabs(d));
		const float s = FastSin(theta);
		w0 = FastSin((1.0f - t) * theta) / s;
		w1 = FastSin(t * theta) / s;
		// Negating one weight stands for negating q1, which takes the shorter arc.
		if (d < 0.0f)
			w1 = -w1;
	}
	out = Weighted(w0, q0, w1, q1);
	out.Normalize();
}

// The SSE form (the arc cosine's estimate and four sines in one register) measured slower than
// the precise form on every processor tried, so the precise form serves both.
void L_Quaternion::SlerpFast(L_Quaternion& out, const L_Quaternion& q1, const L_Quaternion& q0, float t)
{
	Slerp(out, q1, q0, t);
}

void L_Quaternion::SlerpShortest(const L_Quaternion& a, const L_Quaternion& b, L_Quaternion& out, float t)
{
	L_Quaternion near = a;
	float d = a.Dot(b);
	if (d < 0.0f)
	{
		near.Negate();
		d = -d;
	}
	float wb = 1.0f - t, wa = t;
	if (1.0f - d > SlerpLinearLimit)
	{
		const float theta = std::acos(d);
		const float s = FastSin(theta);
		// Past the ends a weight turns negative: with theta 60 degrees and t = 1.5, wb is -0.577
		// and wa 1.155.
		wb = FastSin((1.0f - t) * theta) / s;
		wa = FastSin(t * theta) / s;
	}
	out = Weighted(wb, b, wa, near);
}

bool WriteQuaternion(L_File& file, const L_Quaternion& q)
{
	const float values[4] = {q.w, q.x, q.y, q.z};
	return file.Write(values, sizeof values, 1);
}

bool ReadQuaternion(L_File& file, L_Quaternion& q)
{
	float values[4];
	// A failed read leaves q unchanged; values read are neither clamped nor normalised.
	if (!file.Read(values, sizeof values, 1))
		return false;
	q.Set(values[0], values[1], values[2], values[3]);
	return true;
}
