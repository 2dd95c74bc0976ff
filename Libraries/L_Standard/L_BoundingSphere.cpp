#include "L_BoundingSphere.h"

#include <cmath>
#include <initializer_list>

float MaxPointDistance(const L_Vector* points, const L_Vector& centre, int count)
{
	// A comparison rather than fmax, which is a call here: both keep the largest when a
	// distance is NaN, and no squared distance is -0.
	float largest = 0.0f;
	for (int i = 0; i < count; ++i)
	{
		const float d = points[i].DistanceSquared(centre);
		largest = d > largest ? d : largest;
	}
	return std::sqrt(largest);
}

float MaxPointDistanceOffset(const L_Vector* points, const L_Vector& centre, int count, float h)
{
	float largest = 0.0f;
	for (int i = 0; i < count; ++i)
		for (float offset : {-h, h})
		{
			L_Vector p = points[i];
			p.z += offset;
			largest = std::fmax(largest, p.DistanceSquared(centre));
		}
	return std::sqrt(largest);
}

void GrowBoundingSphere(L_Vector& centre, float& radius, const L_Vector& otherCentre, float otherRadius)
{
	const float distanceSquared = otherCentre.DistanceSquared(centre);
	const float e = otherRadius - radius;
	if (e * e >= distanceSquared)
	{
		if (e >= 0.0f)
		{
			centre = otherCentre;
			radius = otherRadius;
		}
		return;
	}
	const float d = std::sqrt(distanceSquared);
	const float grown = (d + radius + otherRadius) * 0.5f;
	if (d != 0.0f)
		centre += (otherCentre - centre) * ((grown - radius) / d);
	radius = grown;
}
