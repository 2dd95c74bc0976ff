// The engine's rotation quaternion, stored w first; the identity is (1, 0, 0, 0) and a vector
// turns as q v q*. Products, constructions, interpolations and Normalize clamp w to [-1, 1]
// at their end so that a later arc cosine of w is defined; Set, Negate and SlerpShortest do not.
#pragma once

#include "L_Vector.h"

class L_File;
class L_Matrix;

class L_Quaternion
{
public:
	constexpr L_Quaternion() = default;
	constexpr L_Quaternion(float wValue, float xValue, float yValue, float zValue)
		: w(wValue), x(xValue), y(yValue), z(zValue)
	{
	}

	void Clear() { w = x = y = z = 0.0f; }
	void Set(float wValue, float xValue, float yValue, float zValue);
	void Negate();
	float Dot(const L_Quaternion& other) const { return w * other.w + x * other.x + y * other.y + z * other.z; }
	void ClampW() { w = w < -1.0f ? -1.0f : (w > 1.0f ? 1.0f : w); }
	void Normalize(); // the zero quaternion becomes the identity

	// Products: r := r q, r := q r, and r := r q followed by out := r.
	static void MultiplyInto(const L_Quaternion& q, L_Quaternion& r);
	static void PreMultiplyInto(const L_Quaternion& q, L_Quaternion& r);
	static void Multiply(const L_Quaternion& q, L_Quaternion& r, L_Quaternion& out);
	static L_Quaternion Product(const L_Quaternion& p, const L_Quaternion& q); // Hamilton p q

	// Axis and angle.
	static void FromAxisAngle(const L_Vector& axis, L_Quaternion& out, float radians);
	static void FromAxisAngleDegrees(const L_Vector& axis, L_Quaternion& out, float degrees);
	static void ToAxisAngle(L_Vector& axis, const L_Quaternion& q, float& radians);
	static void RotateAboutAxis(const L_Vector& axis, L_Quaternion& q, float radians);
	static void RotateAboutAxisDegrees(const L_Vector& axis, L_Quaternion& q, float degrees);
	// The rotation about a world axis applied after q.
	static void RotateAboutWorldAxis(const L_Vector& axis, L_Quaternion& q, float radians);
	static void ApplyMatrixRotation(const L_Matrix& matrix, L_Quaternion& r);
	void FromAxes(const L_Vector& xAxis, const L_Vector& yAxis, const L_Vector& zAxis);

	// Heading about +z from +y, and pitch.
	static void FromYawPitch(L_Quaternion& out, float yaw, float pitch);
	static void FromYawPitchDegrees(L_Quaternion& out, float yaw, float pitch);
	static void GetYawPitch(const L_Quaternion& q, float& yaw, float& pitch, bool fast);
	static void GetYawPitchDegrees(const L_Quaternion& q, float& yaw, float& pitch, bool fast);

	// v := q v q*; v.w untouched.
	static void Rotate(const L_Quaternion& q, L_Vector& v);

	// Interpolation. Slerp and SlerpFast: t = 0 gives q0, t = 1 gives q1 (or -q1), t clamped,
	// result normalised. SlerpShortest: t = 0 gives b, t = 1 gives a, t not clamped (callers
	// extrapolate), result not normalised.
	static void Slerp(L_Quaternion& out, const L_Quaternion& q1, const L_Quaternion& q0, float t);
	static void SlerpFast(L_Quaternion& out, const L_Quaternion& q1, const L_Quaternion& q0, float t);
	static void SlerpShortest(const L_Quaternion& a, const L_Quaternion& b, L_Quaternion& out, float t);

	float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;
};

// A quaternion's file form: w, x, y, z, 16 bytes.
bool WriteQuaternion(L_File& file, const L_Quaternion& q);
bool ReadQuaternion(L_File& file, L_Quaternion& q);

void QuaternionFromAxisAngle(float ax, float ay, float az, float radians, L_Quaternion& out);

inline void L_Quaternion::Set(float wValue, float xValue, float yValue, float zValue)
{
	w = wValue;
	x = xValue;
	y = yValue;
	z = zValue;
}

inline void L_Quaternion::Negate()
{
	w = -w;
	x = -x;
	y = -y;
	z = -z;
}
