// The engine's 4 by 4 transform: sixteen floats, row-major, points as row vectors (v M).
// Rows 0 to 2 are the images of the x, y and z axes, row 3 the translation; a times b applies
// a first. Setters write only the elements they name, so callers compose rotation and
// translation separately.
#pragma once

#include "L_Vector.h"

class L_Quaternion;

class alignas(16) L_Matrix
{
public:
	L_Matrix() { SetIdentity(); }

	// Whole constructions.
	void SetIdentity();
	static L_Matrix FromTranslation(const L_Vector& t);
	static L_Matrix FromQuaternion(const L_Quaternion& q);
	static L_Matrix FromTranslationRotation(const L_Vector& t, const L_Quaternion& q);

	// Partial setters: each writes only the elements it names.
	void SetRotation(const L_Quaternion& q); // the 3 by 3 part
	void SetRotationTranslation(const L_Quaternion& q, const L_Vector& t);
	void SetTranslation(const L_Vector& t);
	void ScaleTranslation(const L_Vector& v);
	void ResetRotation();
	void SetAxes(const L_Vector& xAxis, const L_Vector& yAxis, const L_Vector& zAxis);
	void SetAxisRotation(const L_Vector& axis, float radians);
	void SetAxisRotationFloats(float x, float y, float z, float radians);
	void SetAxisRotationDegrees(const L_Vector& axis, float degrees);
	void SetAxisRotationDegrees(float x, float y, float z, float degrees);
	void SetRotationX(float radians);
	void SetRotationY(float radians);
	void SetRotationZ(float radians);
	void SetRotationZDegrees(float degrees);
	void Transpose();

	// Products M := R M, so that R acts first, in the object's own frame.
	void RotateByQuaternion(const L_Quaternion& q);
	void RotateAboutAxis(const L_Vector& axis, float radians);
	void RotateAboutAxisDegrees(const L_Vector& axis, float degrees);
	void ScaleByVector(const L_Vector& v);
	void ScaleBy(float sx, float sy, float sz);

	// out = a b; out may be a or b. The SIMD form needs 16-byte aligned matrices.
	static void Multiply(L_Matrix& out, const L_Matrix& a, const L_Matrix& b);
	static void MultiplySIMD(L_Matrix& out, const L_Matrix& a, const L_Matrix& b);

	// General inverse in place; false and unchanged when |det| < 1e-8.
	bool Invert();
	bool InvertSSE();

	// The rotation part as a normalised quaternion.
	void ToQuaternion(L_Quaternion& out) const;
	static void GetQuaternion(const L_Matrix& matrix, L_Quaternion& out);
	// Rotation by slerp, translation by lerp; t = 0 gives b, t = 1 gives a. Writes the 3 by 3
	// part and row 3 of out only.
	static void Interpolate(const L_Matrix& a, const L_Matrix& b, L_Matrix& out, float t);

	float m[16];
};

// Writes all sixteen elements: the rotation, a zero translation and the last column 0, 0, 0, 1.
void QuaternionToMatrix(L_Matrix& matrix, const L_Quaternion& q);
