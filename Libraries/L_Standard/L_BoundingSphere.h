// Bounding spheres, kept by their owners as a centre and a radius: the radius over a set of
// points, and the growth of one sphere to enclose another.
#pragma once

#include "L_Vector.h"

// The largest distance from centre to the points (0 for none).
float MaxPointDistance(const L_Vector* points, const L_Vector& centre, int count);
// The same with each point counted lowered and raised by h along z.
float MaxPointDistanceOffset(const L_Vector* points, const L_Vector& centre, int count, float h);
// Grows (centre, radius) in place to the smallest sphere enclosing both.
void GrowBoundingSphere(L_Vector& centre, float& radius, const L_Vector& otherCentre, float otherRadius);
