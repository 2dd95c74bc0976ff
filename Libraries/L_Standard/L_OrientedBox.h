// A box turned in space: half-extent, centre and rotation; the points centre + R(p) with
// |p.x|, |p.y|, |p.z| within the half-extent. Placed objects, decals and effects keep one for
// selection, placement checks and culling. The simd argument of the queries chooses the SSE
// point transform and inverse (when the processor switches allow them) over the scalar ones.
#pragma once

#include "L_Box.h"
#include "L_Quaternion.h"

class L_File;
class L_Frustum;
class L_Plane;

class L_OrientedBox
{
public:
	L_OrientedBox() = default;
	// Half-extent from the pair's first vector, centre from its second.
	explicit L_OrientedBox(const L_Box& pair) : extent(pair.min), centre(pair.max) {}

	void Reset() { *this = L_OrientedBox(); }
	void ScaleExtent(const L_Vector& v);
	void Scale(const L_Vector& v); // extent and centre
	void Transform(const L_Matrix& matrix);
	void TransformSIMD(const L_Matrix& matrix);

	// File form: 48 bytes, extent, centre, rotation; reading stops at the first failure.
	bool Write(L_File& file) const;
	bool Read(L_File& file);

	// The ground-plane footprint grown by margin times sqrt 2 on every side, in world space.
	void GetFootprintCorners(L_Vector corners[4], float margin) const;

	// Queries; a miss leaves the out values unwritten.
	// The ray parameters t of origin + t direction where the ray enters and leaves the box; an
	// origin inside gives a negative entry. False when the line misses the box or the box lies
	// wholly behind the origin.
	bool IntersectRaySpan(const L_Vector& origin, const L_Vector& direction, float& entry, float& exit, bool simd) const;
	// The entry point; from inside, the exit point.
	bool IntersectRay(const L_Vector& origin, const L_Vector& direction, L_Vector& point, bool simd) const;
	bool IntersectRay(const L_Vector& origin, const L_Vector& direction, bool simd) const;
	bool IntersectsSphere(const L_Vector& sphereCentre, float radius, bool simd) const;
	// The point on the nearest face when the point lies inside.
	bool ContainsPoint(const L_Vector& point, L_Vector& facePoint, bool simd) const;
	// Footprint overlap by separating axes in the ground plane; z takes no part.
	bool Intersects(const L_OrientedBox& other, bool simd) const;
	bool IntersectsFrustum(const L_Frustum& frustum) const;
	static bool IsBoundingSphereVisible(const L_OrientedBox& box, const L_Plane* planes);

	L_Vector extent{0.0f, 0.0f, 0.0f, 1.0f};
	L_Vector centre{0.0f, 0.0f, 0.0f, 1.0f};
	L_Quaternion rotation;
};
