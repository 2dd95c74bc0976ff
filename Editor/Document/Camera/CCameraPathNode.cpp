/*
 * Keeps a path node's two points, its orientation and its curve parameters, and draws it. SetPlace
 * derives the orientation from the points, so writing position or target directly leaves the old
 * orientation in place. Draw and UpdateVisibility both treat the node as two spheres of the same
 * radius.
 */
#include "CCameraPathNode.h"

#include "L_Matrix.h"
#include "L_Rasterizer.h"

#include <algorithm>

namespace
{
float Clamped(float value)
{
	return std::clamp(value, -1.0f, 1.0f);
}
}

void CCameraPathNode::Reset()
{
	// The radius, id and curve parameters keep their values.
	name = L_String();
	position = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	target = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	orientation = L_Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
	color = L_Color::Yellow;
	inView = 0;
	selected = 0;
}

void CCameraPathNode::SetPlace(const L_Vector& newPosition, const L_Vector& newTarget)
{
	position = newPosition;
	target = newTarget;
	orientation = OrientationOf(position, target);
}

void CCameraPathNode::SetTension(float value)
{
	tension = Clamped(value);
}

void CCameraPathNode::SetContinuity(float value)
{
	continuity = Clamped(value);
}

void CCameraPathNode::SetBias(float value)
{
	bias = Clamped(value);
}

L_Quaternion CCameraPathNode::OrientationOf(const L_Vector& position, const L_Vector& target)
{
	L_Vector forward = target - position;
	forward.w = 0.0f;
	forward.Normalize();
	L_Vector right;
	// Looking along +y, forward (0, 1, 0) crossed with +z gives right (1, 0, 0).
	right.Cross(forward, L_Vector(0.0f, 0.0f, 1.0f, 0.0f));
	right.Normalize();
	L_Vector up;
	// Up is worked out again because +z is not perpendicular to a forward that tilts.
	up.Cross(right, forward);
	up.Normalize();
	L_Quaternion orientation;
	orientation.FromAxes(right, forward, up);
	return orientation;
}

void CCameraPathNode::Draw() const
{
	const L_Color shown = selected != 0 ? L_Color::White : color;
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(target));
	L_Rasterizer::DrawSolidSphere(1, radius, shown, nullptr);
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(position));
	L_Rasterizer::DrawSolidSphere(1, radius, shown, nullptr);
	// The line's end points are already world coordinates, so the sphere's translation must be
	// undone first.
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	L_Rasterizer::DrawLine3D(position, target, L_Color::White);
}

void CCameraPathNode::UpdateVisibility()
{
	inView = L_Rasterizer::IsSphereInFrustum(position, radius) || L_Rasterizer::IsSphereInFrustum(target, radius) ? 1 : 0;
}
