// A 2 by 2 rotation kept as its four entries (cos a, sin a, -sin a, cos a), for turning many
// ground-plane offsets by one angle.
#pragma once

#include "L_ScalarMath.h"
#include "L_SineTable.h"

class L_Rotation2D
{
public:
	void FromAngle(float radians);
	void FromAngleDegrees(float degrees) { FromAngle(degrees * L_DegreesToRadians); }
	void Apply(float& x, float& y) const;

	float cosine = 1.0f, sine = 0.0f, negativeSine = 0.0f, cosine2 = 1.0f;
};

inline void L_Rotation2D::FromAngle(float radians)
{
	cosine = cosine2 = FastCos(radians);
	sine = FastSin(radians);
	negativeSine = -sine;
}

inline void L_Rotation2D::Apply(float& x, float& y) const
{
	const float ox = x;
	x = ox * cosine + y * negativeSine;
	y = ox * sine + y * cosine2;
}
