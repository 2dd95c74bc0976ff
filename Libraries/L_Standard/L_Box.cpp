/*
 * Component-wise arithmetic on pairs of vectors, their file form, and clipping of a segment to a
 * range on x or y. Both clip functions hand an axis number to ClipSegment, which moves the ends
 * through references, so results land in the caller's own min and max and each end stays in its
 * slot whichever way the segment runs.
 */
#include "L_Box.h"

#include "L_File.h"

#include <cmath>

void L_Box::Reset()
{
	min = L_Vector();
	max = L_Vector();
}

void L_Box::ResetXYZ()
{
	min.x = min.y = min.z = 0.0f;
	max.x = max.y = max.z = 0.0f;
}

void L_Box::GetCentreExtent(const L_Box& box, L_Vector& sum, L_Vector& size)
{
	size.x = box.max.x - box.min.x;
	size.y = box.max.y - box.min.y;
	size.z = box.max.z - box.min.z;
	sum.x = box.min.x + box.max.x;
	sum.y = box.min.y + box.max.y;
	sum.z = box.min.z + box.max.z;
}

bool L_Box::Write(L_File& file) const
{
	return WriteVector(file, min) && WriteVector(file, max);
}

bool L_Box::Read(L_File& file)
{
	return ReadVector(file, min) && ReadVector(file, max);
}

void BoxExtentFromMinMax(const L_Vector& a, const L_Vector& b, L_Vector& out)
{
	out.x = std::fabs((a.x - b.x) * 0.5f);
	out.y = std::fabs((a.y - b.y) * 0.5f);
	out.z = std::fabs((a.z - b.z) * 0.5f);
}

void BoxExtentFromFloats(float x0, float x1, float y0, float y1, float z0, float z1, L_Vector& out)
{
	BoxExtentFromMinMax(L_Vector(x0, y0, z0), L_Vector(x1, y1, z1), out);
}

namespace
{
float Component(const L_Vector& v, int axis)
{
	return axis == 0 ? v.x : v.y;
}

// Moves p along the segment p-q to where the clipped component equals limit.
void MoveTo(L_Vector& p, const L_Vector& q, int axis, float limit)
{
	// The fraction is taken before p changes, since the updates below overwrite the component it
	// is computed from. With p.x = -2, q.x = 6 and limit 0, s = 2 / 8 = 0.25, so a y going from 0
	// to 4 becomes 1.
	const float s = (limit - Component(p, axis)) / (Component(q, axis) - Component(p, axis));
	p.x += s * (q.x - p.x);
	p.y += s * (q.y - p.y);
	p.z += s * (q.z - p.z);
}

bool ClipSegment(L_Box& segment, int axis, float a, float b)
{
	// The lower end along the axis is "low", the other "high"; the rule is symmetric.
	const bool forward = Component(segment.min, axis) < Component(segment.max, axis);
	L_Vector& low = forward ? segment.min : segment.max;
	L_Vector& high = forward ? segment.max : segment.min;
	if (Component(low, axis) >= a && Component(high, axis) <= b)
		return true;
	if (Component(high, axis) < a || Component(low, axis) > b)
		return false;
	// Past the refusal above, low < a <= high holds here, so MoveTo divides by a nonzero
	// difference. For a <= b the same is true of the cut at b, which starts from the low end
	// already moved.
	if (Component(low, axis) < a)
		MoveTo(low, high, axis, a);
	if (b < Component(high, axis))
		MoveTo(high, low, axis, b);
	return true;
}
}

bool ClipSegmentX(L_Box& segment, float a, float b)
{
	return ClipSegment(segment, 0, a, b);
}

bool ClipSegmentY(L_Box& segment, float a, float b)
{
	return ClipSegment(segment, 1, a, b);
}
