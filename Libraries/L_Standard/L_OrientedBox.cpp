/*
 * Moves, stores and tests a box given by a centre, half extents along its own axes and a rotation.
 * The ray, sphere and point tests carry their input into the box's frame, where each axis can be
 * handled alone; the box and frustum tests look for an axis on which the two shapes' projections
 * do not meet. The simd argument picks the point transform and, together with SIMDGeometryPath,
 * the inverse. The rotation is taken to be of unit length throughout.
 */
#include "L_OrientedBox.h"

#include "L_CPU.h"
#include "L_File.h"
#include "L_Frustum.h"
#include "L_Matrix.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace
{
void TransformPoint(L_Vector& v, const L_Matrix& matrix, bool simd)
{
	if (simd)
		v.TransformPointFast(matrix);
	else
		v.TransformPoint(matrix);
}

bool InvertMatrix(L_Matrix& matrix, bool simd)
{
	return simd && SIMDGeometryPath ? matrix.InvertSSE() : matrix.Invert();
}

float Component(const L_Vector& v, int axis)
{
	return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The writable form lets ContainsPoint replace one coordinate chosen at run time.
float& Component(L_Vector& v, int axis)
{
	return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
}

void L_OrientedBox::ScaleExtent(const L_Vector& v)
{
	extent.x *= v.x;
	extent.y *= v.y;
	extent.z *= v.z;
}

void L_OrientedBox::Scale(const L_Vector& v)
{
	ScaleExtent(v);
	centre.x *= v.x;
	centre.y *= v.y;
	centre.z *= v.z;
}

// The extents are left alone, so scale in the matrix shifts the centre but does not resize the
// box.
void L_OrientedBox::Transform(const L_Matrix& matrix)
{
	centre.TransformPoint(matrix);
	L_Quaternion::ApplyMatrixRotation(matrix, rotation);
}

void L_OrientedBox::TransformSIMD(const L_Matrix& matrix)
{
	centre.TransformPointFast(matrix);
	L_Quaternion::ApplyMatrixRotation(matrix, rotation);
}

bool L_OrientedBox::Write(L_File& file) const
{
	// Read must keep this order of extent, centre and rotation. The chain stops at the first
	// failure, so a failed Read can leave the earlier fields already replaced.
	return WriteVector(file, extent) && WriteVector(file, centre) && WriteQuaternion(file, rotation);
}

bool L_OrientedBox::Read(L_File& file)
{
	return ReadVector(file, extent) && ReadVector(file, centre) && ReadQuaternion(file, rotation);
}

void L_OrientedBox::GetFootprintCorners(L_Vector corners[4], float margin) const
{
	const L_Matrix m = L_Matrix::FromTranslationRotation(centre, rotation);
	// The margin grows by the square root of 2 on each side: a margin of 2 turns an extent of 10
	// into about 12.83.
	const float k = margin * 1.4142135f;
	const float ex = extent.x + k, ey = extent.y + k;
	// The corners lie in the plane through the centre, at z = 0 in the box's frame. They run in
	// rows, not around the outline, so 0, 1, 3, 2 walks the edge.
	corners[0] = L_Vector(-ex, -ey, 0.0f);
	corners[1] = L_Vector(ex, -ey, 0.0f);
	corners[2] = L_Vector(-ex, ey, 0.0f);
	corners[3] = L_Vector(ex, ey, 0.0f);
	for (int i = 0; i < 4; ++i)
		corners[i].TransformPoint(m);
}

bool L_OrientedBox::IntersectRaySpan(const L_Vector& origin, const L_Vector& direction, float& entry, float& exit, bool simd) const
{
	// Into box space with the conjugate rotation; the slabs stay around the centre.
	L_Matrix inverse;
	// Negating x, y and z inverts a unit quaternion. The matrix keeps a zero translation, so the
	// direction can go through the same point transform as the origin.
	inverse.SetRotation(L_Quaternion(rotation.w, -rotation.x, -rotation.y, -rotation.z));
	L_Vector o = origin - centre;
	TransformPoint(o, inverse, simd);
	o += centre;
	L_Vector d = direction;
	TransformPoint(d, inverse, simd);

	float tmin = -FLT_MAX, tmax = FLT_MAX;
	for (int axis = 0; axis < 3; ++axis)
	{
		const float low = Component(centre, axis) - Component(extent, axis);
		const float high = Component(centre, axis) + Component(extent, axis);
		const float oa = Component(o, axis), da = Component(d, axis);
		// A ray parallel to the slab has no crossing to divide for: it misses when it starts
		// outside, and otherwise this axis sets no bound.
		if (da == 0.0f)
		{
			if (oa < low || oa > high)
				return false;
		}
		else
		{
			const float reciprocal = 1.0f / da;
			// Distances count in lengths of direction. With a slab from -1 to 1, oa = -3 and da =
			// 1 they are 2 and 4; with da = 2 they are 1 and 2.
			float t1 = (low - oa) * reciprocal, t2 = (high - oa) * reciprocal;
			if (t1 > t2)
				std::swap(t1, t2);
			if (t1 > tmin)
				tmin = t1;
			if (t2 < tmax)
				tmax = t2;
		}
		// After the first axis the span cannot be empty yet, as t1 and t2 were just put in order.
		if (axis > 0 && tmin > tmax)
			return false;
	}
	// The whole span lies behind the origin. A negative entry with a positive exit means the ray
	// starts inside.
	if (tmax < 0.0f)
		return false;
	entry = tmin;
	exit = tmax;
	return true;
}

bool L_OrientedBox::IntersectRay(const L_Vector& origin, const L_Vector& direction, L_Vector& point, bool simd) const
{
	float entry = 0.0f, exit = 0.0f;
	if (!IntersectRaySpan(origin, direction, entry, exit, simd))
		return false;
	// From inside (or on a face), the point where the ray leaves.
	point = origin + direction * (entry <= 0.0f ? exit : entry);
	return true;
}

bool L_OrientedBox::IntersectRay(const L_Vector& origin, const L_Vector& direction, bool simd) const
{
	L_Vector point;
	return IntersectRay(origin, direction, point, simd);
}

bool L_OrientedBox::IntersectsSphere(const L_Vector& sphereCentre, float radius, bool simd) const
{
	L_Matrix inverse = L_Matrix::FromTranslationRotation(centre, rotation);
	InvertMatrix(inverse, simd);
	L_Vector p = sphereCentre;
	TransformPoint(p, inverse, simd);
	// Sums the squared distance from the sphere's centre to the box, axis by axis; axes within the
	// extent add nothing. With extent 1, a centre at (3, 0, 0) gives 4, so a radius of 2 just
	// touches and counts as a hit.
	float sum = 0.0f;
	for (int axis = 0; axis < 3; ++axis)
	{
		const float value = Component(p, axis), limit = Component(extent, axis);
		if (value < -limit)
			sum += (value + limit) * (value + limit);
		else if (value > limit)
			sum += (value - limit) * (value - limit);
	}
	return sum <= radius * radius;
}

bool L_OrientedBox::ContainsPoint(const L_Vector& point, L_Vector& facePoint, bool simd) const
{
	const L_Matrix toWorld = L_Matrix::FromTranslationRotation(centre, rotation);
	L_Matrix toBox = toWorld;
	InvertMatrix(toBox, simd);
	L_Vector p = point;
	TransformPoint(p, toBox, simd);
	// A NaN coordinate compares false with the extent and would pass as inside, hence the separate
	// check. facePoint stays unwritten on a miss.
	for (int axis = 0; axis < 3; ++axis)
		if (std::fabs(Component(p, axis)) > Component(extent, axis) || std::isnan(Component(p, axis)))
			return false;

	int nearest = 0;
	float nearestDistance = 0.0f;
	for (int axis = 0; axis < 3; ++axis)
	{
		// The smallest gap to a face wins, and a tie keeps the earlier axis. For extent (4, 2, 1)
		// and p (3, 0, 0.5) the gaps are 1, 2 and 0.5, so the point moves to (3, 0, 1).
		const float distance = Component(extent, axis) - std::fabs(Component(p, axis));
		if (axis == 0 || distance < nearestDistance)
		{
			nearest = axis;
			nearestDistance = distance;
		}
	}
	Component(p, nearest) = Component(p, nearest) > 0.0f ? Component(extent, nearest) : -Component(extent, nearest);
	TransformPoint(p, toWorld, simd);
	facePoint = p;
	return true;
}

// Tests the x and y axes of both boxes; the z extents take no part. For boxes turned about z alone
// this compares footprints, whatever their heights.
bool L_OrientedBox::Intersects(const L_OrientedBox& other, bool simd) const
{
	L_Matrix ma, mb;
	QuaternionToMatrix(ma, rotation);
	QuaternionToMatrix(mb, other.rotation);
	L_Vector a0 = EngineAxisX, a1 = EngineAxisY, b0 = EngineAxisX, b1 = EngineAxisY;
	TransformPoint(a0, ma, simd);
	TransformPoint(a1, ma, simd);
	TransformPoint(b0, mb, simd);
	TransformPoint(b1, mb, simd);
	const L_Vector d = other.centre - centre;
	const float a0b0 = std::fabs(a0.Dot(b0)), a0b1 = std::fabs(a0.Dot(b1));
	const float a1b0 = std::fabs(a1.Dot(b0)), a1b1 = std::fabs(a1.Dot(b1));
	const L_Vector& ea = extent;
	const L_Vector& eb = other.extent;
	// Touching counts as meeting: unrotated boxes with x extents 1 and 2 and centres 3 apart give
	// 3 > 3, which does not separate them.
	if (std::fabs(d.Dot(a0)) > ea.x + eb.x * a0b0 + eb.y * a0b1)
		return false;
	if (std::fabs(d.Dot(a1)) > ea.y + eb.x * a1b0 + eb.y * a1b1)
		return false;
	if (std::fabs(d.Dot(b0)) > eb.x + ea.x * a0b0 + ea.y * a1b0)
		return false;
	if (std::fabs(d.Dot(b1)) > eb.y + ea.x * a0b1 + ea.y * a1b1)
		return false;
	return true;
}

// Separating axes of the box against the frustum, in the frustum's frame: the eye at the
// origin, right +x, forward +y, up +z.
bool L_OrientedBox::IntersectsFrustum(const L_Frustum& frustum) const
{
	L_Vector axes[3] = {EngineAxisX, EngineAxisY, EngineAxisZ};
	for (L_Vector& axis : axes)
		L_Quaternion::Rotate(rotation, axis);

	L_Matrix toFrustum;
	toFrustum.SetAxes(frustum.right, frustum.forward, frustum.up);
	// Without a basis the frustum has no frame to test in; a culling test then keeps the box.
	if (!toFrustum.Invert())
		return true;
	// The eye is subtracted first because toFrustum carries no translation.
	L_Vector c = centre - frustum.eye;
	c.TransformPoint(toFrustum);
	for (L_Vector& axis : axes)
	{
		axis.TransformPoint(toFrustum);
		axis.Normalize();
	}

	const float n = frustum.nearDistance, f = frustum.farDistance;
	const float l = frustum.halfWidth, u = frustum.halfHeight;
	const float ratio = n != 0.0f ? f / n : 0.0f;
	const float e[3] = {extent.x, extent.y, extent.z};

	auto boxRadius = [&](const L_Vector& axis)
	{
		return e[0] * std::fabs(axis.Dot(axes[0])) + e[1] * std::fabs(axis.Dot(axes[1])) +
			e[2] * std::fabs(axis.Dot(axes[2]));
	};
	auto separates = [&](const L_Vector& axis)
	{
		// The near rectangle projects to n * y plus or minus reach, and the far one to the same
		// values times f / n, so a bound is scaled only where that widens the interval. With n =
		// 1, f = 10, l = 1 and axis (1, 0, 0), the bounds -1 and 1 become -10 and 10.
		const float reach = l * std::fabs(axis.x) + u * std::fabs(axis.z);
		float p0 = n * axis.y - reach, p1 = n * axis.y + reach;
		if (p0 < 0.0f)
			p0 *= ratio;
		if (p1 > 0.0f)
			p1 *= ratio;
		const float middle = axis.Dot(c), radius = boxRadius(axis);
		return middle + radius < p0 || middle - radius > p1;
	};

	// Along the view direction the frustum spans [near, far].
	const L_Vector viewAxis(0.0f, 1.0f, 0.0f);
	const float depthRadius = boxRadius(viewAxis);
	if (c.y + depthRadius < n || c.y - depthRadius > f)
		return false;

	const L_Vector sideNormals[4] = {{n, -l, 0.0f}, {n, l, 0.0f}, {0.0f, -u, n}, {0.0f, u, n}};
	for (const L_Vector& normal : sideNormals)
		if (separates(normal))
			return false;
	for (const L_Vector& axis : axes)
		if (separates(axis))
			return false;

	// Edge directions of the frustum: up, right and the four corner rays. An edge parallel to a
	// box axis gives a zero cross product, for which both sides are 0 and nothing is separated.
	const L_Vector edges[6] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {-l, n, -u}, {-l, n, u}, {l, n, u}, {l, n, -u}};
	for (const L_Vector& axis : axes)
		for (const L_Vector& edge : edges)
			if (separates(CrossProduct(axis, edge)))
				return false;
	return true;
}

bool L_OrientedBox::IsBoundingSphereVisible(const L_OrientedBox& box, const L_Plane* planes)
{
	// The half diagonal as radius encloses the box in every rotation, so a box outside the planes
	// can still be reported visible.
	return L_Frustum::IsSphereVisible(box.centre, planes, box.extent.Length());
}
