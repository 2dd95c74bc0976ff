// The engine's three-dimensional vector: x, y, z and a fourth float w that keeps the vector a
// 16-byte SSE value. Every vector the engine creates has w = 1.0; operations that return a new
// vector set it, in-place operations leave it. Comparisons, lengths and products read x, y, z.
#pragma once

#include "L_ScalarMath.h"

#include <cmath>

class L_File;
class L_Matrix;

class alignas(16) L_Vector
{
public:
	constexpr L_Vector() = default;
	constexpr L_Vector(float xValue, float yValue, float zValue, float wValue = 1.0f)
		: x(xValue), y(yValue), z(zValue), w(wValue)
	{
	}

	// Arithmetic: new vectors carry w = 1.0, in-place forms keep w.
	L_Vector operator+(const L_Vector& other) const { return {x + other.x, y + other.y, z + other.z}; }
	L_Vector operator-(const L_Vector& other) const { return {x - other.x, y - other.y, z - other.z}; }
	L_Vector operator*(float s) const { return {x * s, y * s, z * s}; }
	L_Vector& operator+=(const L_Vector& other);
	L_Vector& operator-=(const L_Vector& other);
	L_Vector& operator*=(float s)
	{
		Scale(s);
		return *this;
	}
	L_Vector& operator/=(float s)
	{
		Scale(1.0f / s);
		return *this;
	}
	void Scale(float s);
	L_Vector Negated() const { return {-x, -y, -z}; }

	// Comparisons: exact, over x, y, z (IsEqual also w).
	bool operator==(const L_Vector& other) const { return x == other.x && y == other.y && z == other.z; }
	bool operator!=(const L_Vector& other) const { return !(*this == other); }
	bool IsEqual(const L_Vector& other) const { return *this == other && w == other.w; }
	bool IsNotEqual(const L_Vector& other) const { return !IsEqual(other); }
	bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
	bool IsNear(const L_Vector& other, float tolerance) const;

	// Measures.
	float Dot(const L_Vector& other) const { return x * other.x + y * other.y + z * other.z; }
	float LengthSquared() const { return Dot(*this); }
	float Length() const { return std::sqrt(LengthSquared()); }
	float DistanceSquared(const L_Vector& other) const { return (*this - other).LengthSquared(); }
	float Distance(const L_Vector& other) const { return std::sqrt(DistanceSquared(other)); }

	// This := a x b; w unchanged.
	void Cross(const L_Vector& a, const L_Vector& b);
	void SetLength(float length);

	// Normalisation: two Newton steps on the bit estimate, one step, the raw 12-bit hardware
	// estimate (sets w = 1.0), and the SSE form when SIMDVectorPath is on.
	void Normalize();
	void NormalizeApprox();
	void NormalizeSSE();
	void NormalizeSIMD();

	// Row vector times matrix. The scalar form keeps w; the SSE form computes all four lanes.
	void TransformPoint(const L_Matrix& matrix);
	void TransformPointSSE(const L_Matrix& matrix);
	void TransformPointFast(const L_Matrix& matrix);

	// The closest point of the segment a-b to p.
	static void ProjectOnSegment(const L_Vector& a, const L_Vector& b, const L_Vector& p, L_Vector& out);
	// Angle from a to b in [0, 2 pi), the turn's direction taken from the cross product.
	static float AngleBetween(const L_Vector& a, const L_Vector& b, bool fast);
	// Heading from +y about +z and pitch against the ground plane; nothing written for zero.
	void GetHeadingPitch(float& heading, float& pitch, bool fast) const;

	float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// The engine's axes: x to the side, y forward, z up.
inline constexpr L_Vector EngineAxisX{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr L_Vector EngineAxisY{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr L_Vector EngineAxisZ{0.0f, 0.0f, 1.0f, 1.0f};

// out.xyz = a + t (b - a) with t clamped to [0, 1]; out.w is not written.
void LerpVector(const L_Vector& a, const L_Vector& b, L_Vector& out, float t);
// Unsigned angle between two directions in [0, pi].
float AngleBetweenVectors(const L_Vector& a, const L_Vector& b, bool fast);

inline L_Vector& L_Vector::operator+=(const L_Vector& other)
{
	x += other.x;
	y += other.y;
	z += other.z;
	return *this;
}

inline L_Vector& L_Vector::operator-=(const L_Vector& other)
{
	x -= other.x;
	y -= other.y;
	z -= other.z;
	return *this;
}

inline void L_Vector::Scale(float s)
{
	x *= s;
	y *= s;
	z *= s;
}

inline bool L_Vector::IsNear(const L_Vector& other, float tolerance) const
{
	const float t = std::fabs(tolerance);
	return std::fabs(x - other.x) <= t && std::fabs(y - other.y) <= t && std::fabs(z - other.z) <= t;
}

inline void L_Vector::Cross(const L_Vector& a, const L_Vector& b)
{
	const float cx = a.y * b.z - a.z * b.y;
	const float cy = a.z * b.x - a.x * b.z;
	const float cz = a.x * b.y - a.y * b.x;
	x = cx;
	y = cy;
	z = cz;
}

inline void L_Vector::SetLength(float length)
{
	const float current = Length();
	if (current != 0.0f)
		Scale(length / current);
}

inline void L_Vector::Normalize()
{
	const float s = LengthSquared();
	if (s != 0.0f)
		Scale(InvSqrtApprox(s, 2));
}

inline void L_Vector::NormalizeApprox()
{
	const float s = LengthSquared();
	if (s != 0.0f)
		Scale(InvSqrtApprox(s, 1));
}

// A vector's file form: its four floats, 16 bytes.
bool WriteVector(L_File& file, const L_Vector& v);
bool ReadVector(L_File& file, L_Vector& v);

// The cross product as a new vector, for expressions.
inline L_Vector CrossProduct(const L_Vector& a, const L_Vector& b)
{
	L_Vector result;
	result.Cross(a, b);
	return result;
}
