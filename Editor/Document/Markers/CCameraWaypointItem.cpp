/*
 * Tests and draws a camera point as two spheres of equal radius, one at the eye and one at the
 * target. The point counts as visible when either is in view, and then both are drawn with the
 * line between them.
 */
#include "CCameraWaypointItem.h"

#include "L_Matrix.h"
#include "L_Rasterizer.h"

CCameraWaypointItem::CCameraWaypointItem()
{
	SetKind(CameraPointKind);
	SetColor(L_Color(1.0f, 0.0f, 1.0f, 1.0f));
	SetRadius(PointRadius);
}

void CCameraWaypointItem::UpdateVisibility()
{
	L_Vector position;
	GetPosition(position);
	bool inside = false;
	const bool visible = L_Rasterizer::TestSphereInFrustum(position, inside, GetRadius()) ||
		L_Rasterizer::TestSphereInFrustum(m_target, inside, GetRadius());
	SetVisible(visible ? 1 : 0);
}

void CCameraWaypointItem::DrawMarker()
{
	// The height offset does not lift a camera point: its eye is where the camera stands.
	L_Vector position;
	GetPosition(position);
	const L_Color color = GetDrawColor();
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(position));
	L_Rasterizer::DrawSolidSphere(1, GetRadius(), color, nullptr);
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(m_target));
	L_Rasterizer::DrawSolidSphere(1, GetRadius(), color, nullptr);
	// The line's ends are world positions, so the target's translation must be cleared first or it
	// would shift them.
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	L_Rasterizer::DrawLine3D(m_target, position, L_Color::White);
}

void CCameraWaypointItem::CopyCameraPoint(const CCameraWaypointItem& other)
{
	CopyWaypoint(other);
	m_target = other.m_target;
}
