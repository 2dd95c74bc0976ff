/*
 * Keeps a placed decal's values in the item and mirrors them into the engine decal that shows it.
 * The item holds a pool handle, which GetDecal turns into a pointer at each use. Setters store
 * first and forward only if there is a decal, so an item without one still keeps its values.
 * SetDecal itself forwards nothing: whoever attaches a decal also has to set it up.
 */
#include "CDecalItem.h"

#include "L_Decal.h"
#include "L_OrientedBox.h"
#include "L_Rasterizer.h"
#include "L_ScalarMath.h"

CDecalItem::CDecalItem()
{
	// Inside a constructor this runs the Reset of this class, even when a derived object is being
	// built.
	Reset();
}

L_Decal* CDecalItem::GetDecal() const
{
	return m_decal != nullptr ? L_DecalPool::GetDecal(m_decal) : nullptr;
}

void CDecalItem::Reset()
{
	// The handle m_decal is left alone, so the decal can still go back to its pool after a reset.
	CWorldItem::Reset();
	m_opacity = 0.0f;
	m_color = L_Color::White;
	m_priority = DefaultPriority;
	m_decalFlag = 0;
}

void CDecalItem::UpdateVisibility()
{
	L_Decal* decal = GetDecal();
	if (decal == nullptr)
		return;
	L_Vector position;
	GetPosition(position);
	const L_Vector& half = decal->bounds.min; // the window's half extents
	bool inside = false;
	// The radius is twice the distance from centre to corner: half extents of 3, 4 and 0 give 10,
	// not 5.
	const bool visible = L_Rasterizer::TestSphereInFrustum(position, inside, (half * 2.0f).Length());
	SetVisible(visible ? 1 : 0);
	if (visible)
		decal->marked = 1;
}

void CDecalItem::GetBox(L_OrientedBox& box) const
{
	// Comes before the early return, so that a caller's reused box does not keep old contents when
	// there is no decal.
	box.Reset();
	L_Decal* decal = GetDecal();
	if (decal == nullptr)
		return;
	L_Vector scale;
	GetScale(scale);
	const L_Vector& half = decal->bounds.min;
	box.extent = L_Vector(half.x * scale.x, half.y * scale.y, half.z * scale.z);
	GetPosition(box.centre);
}

bool CDecalItem::HitTest(const L_Vector& origin, const L_Vector& direction)
{
	if (GetDecal() == nullptr)
		return false;
	L_OrientedBox box;
	GetBox(box);
	return box.IntersectRay(origin, direction, false);
}

CItemHit CDecalItem::GetHit(const L_Vector& origin, const L_Vector& direction, const L_Vector& eye) const
{
	L_OrientedBox box;
	GetBox(box);
	return BoxHit(box, origin, direction, eye);
}

void CDecalItem::SetPosition(const L_Vector& position)
{
	// Stored as given: a decal follows the ground, so the height offset does not lift it.
	StorePosition(position);
	if (L_Decal* decal = GetDecal())
		decal->SetPosition(position);
}

void CDecalItem::Translate(const L_Vector& offset)
{
	CWorldItem::Translate(offset);
	if (L_Decal* decal = GetDecal())
	{
		L_Vector position;
		// Read back after the base has moved it, because the engine decal takes a position and not
		// an offset.
		GetPosition(position);
		decal->SetPosition(position);
	}
}

void CDecalItem::SetScale(const L_Vector& scale)
{
	CWorldItem::SetScale(scale);
	// Only x and y reach the engine decal; the z scale still counts in GetBox.
	if (L_Decal* decal = GetDecal())
		decal->SetScale(scale.x, scale.y);
}

void CDecalItem::SetAngles(float x, float y, float z)
{
	CWorldItem::SetAngles(x, y, z);
	// The item keeps degrees and the engine decal radians: 90 becomes about 1.571.
	if (L_Decal* decal = GetDecal())
		decal->angle = z * L_DegreesToRadians;
}

void CDecalItem::CopyFrom(const CDecalItem& other)
{
	CopyItemData(other, *this);
	// Copies the handle, not the decal, so both items now refer to one engine decal. It may go
	// back to the pool only once.
	m_decal = other.m_decal;
	m_opacity = other.m_opacity;
	m_color = other.m_color;
	m_priority = other.m_priority;
}

void CDecalItem::SetColor(L_Color color)
{
	m_color = color;
	if (L_Decal* decal = GetDecal())
		decal->diffuseColor = color;
}

void CDecalItem::SetPriority(uint8_t priority)
{
	m_priority = priority;
	if (L_Decal* decal = GetDecal())
		decal->priority = priority;
}

void CDecalItem::SetOpacity(float opacity)
{
	m_opacity = opacity;
	if (L_Decal* decal = GetDecal())
		decal->SetAlpha(opacity, 0.0f);
}

void CDecalItem::SetDecalFlag(uint8_t flag)
{
	m_decalFlag = flag;
	// The engine decal keeps the byte without giving it a meaning of its own.
	if (L_Decal* decal = GetDecal())
		decal->spare = flag;
}
