/*
 * Shows a point on the map as a solid sphere of radius 1 with a grey wire sphere of the point's
 * own radius around it, with culling and drawing both working from the same raised position.
 */
#include "CWaypointItem.h"

#include "L_Matrix.h"
#include "L_Rasterizer.h"

L_Vector CWaypointItem::GetRaisedPosition() const
{
	L_Vector position;
	GetPosition(position);
	// A point at z 10 with a relative offset of 2 gives 12.
	if (!IsAbsoluteHeight())
		position.z += GetHeightOffset();
	return position;
}

void CWaypointItem::UpdateVisibility()
{
	bool inside = false;
	SetVisible(L_Rasterizer::TestSphereInFrustum(GetRaisedPosition(), inside, 1.0f) ? 1 : 0);
}

L_Color CWaypointItem::GetDrawColor() const
{
	if (IsHighlighted())
		return L_Color::White;
	if (IsSelected())
		return L_Color::Magenta;
	return m_color;
}

void CWaypointItem::DrawMarker()
{
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(GetRaisedPosition()));
	L_Rasterizer::DrawSolidSphere(1, 1.0f, GetDrawColor(), nullptr);
	L_Rasterizer::DrawWireSphere(8, m_radius, L_Color(0.5f, 0.5f, 0.5f), 6, 12);
}

void CWaypointItem::CopyWaypoint(const CWaypointItem& other)
{
	CopyItemData(other, *this);
	SetKind(other.GetKind());
	m_color = other.m_color;
	m_radius = other.m_radius;
}
