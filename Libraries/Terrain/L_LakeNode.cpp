/*
 * Sizes the culling trees, merges the bounding spheres of four siblings and tests a sphere against
 * the view. The tree walks in the header call the last two at their nodes, with radius 0 meaning
 * an empty sphere throughout.
 */
#include "L_LakeNode.h"

#include <initializer_list>

void CountLakeTreeNodes(uint32_t side, uint32_t& total, uint32_t& leaves, uint32_t& leafSide)
{
	// Computed in 64 bits so that squaring a large side does not wrap. Side 5 needs 25 leaves:
	// levels of 4, 16 and 64 give total 84, leaves 64 and leafSide 8.
	const uint64_t needed = uint64_t(side) * side;
	uint64_t level = 4;
	uint64_t sum = 4;
	leafSide = 2;
	while (level < needed)
	{
		level *= 4;
		sum += level;
		leafSide *= 2;
	}
	total = uint32_t(sum);
	leaves = uint32_t(level);
}

namespace
{
// Grows (centre, radius) by another sphere; an empty side takes the other whole.
void MergeInto(L_Vector& centre, float& radius, const L_Vector& otherCentre, float otherRadius)
{
	if (otherRadius == 0.0f)
		return;
	if (radius == 0.0f)
	{
		centre = otherCentre;
		radius = otherRadius;
		return;
	}
	GrowBoundingSphere(centre, radius, otherCentre, otherRadius);
}
}

bool MergeLakeSpheres(const L_Vector* centres, const float* radii, L_Vector& centre, float& radius)
{
	L_Vector left = centres[0], right = centres[1];
	float leftRadius = radii[0], rightRadius = radii[1];
	MergeInto(left, leftRadius, centres[2], radii[2]);
	MergeInto(right, rightRadius, centres[3], radii[3]);
	MergeInto(left, leftRadius, right, rightRadius);
	// The left sphere has gathered everything by now, so its radius is 0 only if all four were
	// empty.
	centre = leftRadius != 0.0f ? left : L_Vector(0.0f, 0.0f, 0.0f);
	radius = leftRadius;
	return radius != 0.0f;
}

bool ClassifyLakeSphere(const L_Vector& centre, float radius, bool& inside)
{
	static const int sides[4] = {L_Frustum::Left, L_Frustum::Right, L_Frustum::Top, L_Frustum::Bottom};
	return L_Frustum::ClassifySphere(centre, L_Rasterizer::GetFrustum(), sides, 4, inside, radius);
}
