/*
 * Keeps the state shared by everything placed in the world and gives neutral answers for what only
 * some kinds have, such as models, variants and walkable surfaces. Changes to x and y pass through
 * MoveTo, which advances one counter shared by all items, while height corrections write z
 * directly and leave it alone. The stored z already includes the height offset, so the movers
 * differ in whether they add it again. Angles and orientation are separate fields: setting one
 * does not update the other, and handles follow the angles. Picking returns distances from the
 * eye, so hits on different items can be compared.
 */
#include "CWorldItem.h"

#include "L_Matrix.h"
#include "L_OrientedBox.h"
#include "L_Rasterizer.h"
#include "L_Ray.h"
#include "L_ScalarMath.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shared by all items and never reset here. It wraps like any unsigned counter, so compare a
// remembered value for equality, not for order.
uint32_t g_placementGeneration = 0;
}

uint32_t CWorldItem::GetPlacementGeneration()
{
	return g_placementGeneration;
}

void CWorldItem::MoveTo(const L_Vector& position)
{
	// Setting the same x and y again does not count as a move, so a change of z alone leaves
	// position-based indexes valid.
	if (position.x != m_position.x || position.y != m_position.y)
		++g_placementGeneration;
	m_position = position;
}

bool CWorldItem::CreateModel(int32_t, CModelList*)
{
	return false;
}

// Writes the fields directly instead of through the virtual setters, so a derived class's
// overrides do not run and its own state stays as it was. The start position is also left alone.
void CWorldItem::Reset()
{
	m_id = NoId;
	m_name.Clear();
	m_typeIndex = -1;
	m_kind = -1;
	// MoveTo rather than SetPosition: the old height offset is still stored at this point and
	// could be added to the zero height.
	MoveTo(L_Vector(0.0f, 0.0f, 0.0f, m_position.w));
	m_angles[0] = m_angles[1] = m_angles[2] = 0.0f;
	m_scale.x = m_scale.y = m_scale.z = 1.0f;
	m_visible = 0;
	m_selected = 0;
	m_highlighted = 0;
	m_placementValid = 1;
	m_absoluteHeight = 1;
	m_heightOffset = 0.0f;
	m_locked = 0;
}

void CWorldItem::DrawHandle(ItemHost*, bool)
{
}

// Scale is left out, so a handle drawn under this matrix keeps the radius that picking tests.
void CWorldItem::GetHandleMatrix(L_Matrix& matrix) const
{
	L_Quaternion orientation;
	GetOrientationFromAngles(orientation);
	matrix = L_Matrix::FromTranslationRotation(m_position, orientation);
}

void CWorldItem::DrawHandleSphere(L_Color color)
{
	constexpr uint32_t Bands = 8, Meridians = 6, Segments = 12;
	L_Rasterizer::DrawWireSphere(Bands, HitRadius, color, Meridians, Segments);
}

void CWorldItem::UpdateVisibility()
{
}

bool CWorldItem::HitTest(const L_Vector& origin, const L_Vector& direction)
{
	L_Vector hit;
	return RayIntersectSphere(origin, direction, m_position, HitRadius, hit);
}

CItemHit CWorldItem::GetHit(const L_Vector& origin, const L_Vector& direction, const L_Vector& eye) const
{
	return HandleHit(m_position, HitRadius, origin, direction, eye);
}

// A miss returns the default hit, whose entry of FLT_MAX ranks behind any real one. The ray starts
// at origin, but the distance is measured from eye, which may be another point.
CItemHit CWorldItem::HandleHit(const L_Vector& centre, float radius, const L_Vector& origin, const L_Vector& direction, const L_Vector& eye)
{
	CItemHit hit;
	L_Vector entry;
	if (RayIntersectSphere(origin, direction, centre, radius, entry))
	{
		// From inside the sphere, it is entered at the eye.
		const bool behind = (entry - origin).Dot(direction) < 0.0f;
		hit.entry = eye.Distance(behind ? origin : entry);
	}
	return hit;
}

CItemHit CWorldItem::BoxHit(const L_OrientedBox& box, const L_Vector& origin, const L_Vector& direction, const L_Vector& eye)
{
	CItemHit hit;
	hit.volume = CItemHit::Volume::Box;
	float entry = 0.0f, exit = 0.0f;
	// The span is in multiples of direction and starts negative when the ray begins inside the
	// box: with a unit direction, eye at the origin and a span of -2 to 3, entry becomes 0 and
	// exit 3.
	if (box.IntersectRaySpan(origin, direction, entry, exit, false))
	{
		// From inside the box, it is entered at the eye.
		hit.entry = eye.Distance(origin + direction * std::max(entry, 0.0f));
		hit.exit = eye.Distance(origin + direction * exit);
	}
	return hit;
}

void CWorldItem::SetName(const L_String& name)
{
	m_name.Copy(name);
}

void CWorldItem::SetId(uint32_t id)
{
	m_id = id;
}

void CWorldItem::SetTypeIndex(int32_t typeIndex)
{
	m_typeIndex = typeIndex;
}

void CWorldItem::SetKind(int32_t kind)
{
	m_kind = kind;
}

void CWorldItem::GetName(L_String& name) const
{
	name.Copy(m_name);
}

uint32_t CWorldItem::GetId() const
{
	return m_id;
}

int32_t CWorldItem::GetTypeIndex() const
{
	return m_typeIndex;
}

int32_t CWorldItem::GetKind() const
{
	return m_kind;
}

// Expects a ground height, not a stored position: with offset 2, ground 10 gives z 12, but passing
// that 12 back in would give 14.
void CWorldItem::SetPosition(const L_Vector& position)
{
	MoveTo(position);
	if (m_absoluteHeight == 0)
		m_position.z += m_heightOffset;
}

void CWorldItem::SetOrientation(const L_Quaternion& orientation)
{
	m_orientation = orientation;
}

// Moves the stored position as it is; the height offset is already in z and is not added again.
void CWorldItem::Translate(const L_Vector& offset)
{
	L_Vector moved = m_position;
	moved += offset;
	MoveTo(moved);
}

void CWorldItem::SetHeightOffset(float offset)
{
	// An unchanged offset returns before the flag is touched, so an item at absolute height stays
	// so even if that offset is non-zero.
	if (offset == m_heightOffset)
		return;
	// Takes the old offset out before adding the new one: z 12 with offset 2 stands on 10, so
	// offset 5 gives 15. This must precede the store of the new offset.
	m_position.z = offset + (m_position.z - m_heightOffset);
	m_heightOffset = offset;
	if (offset != 0.0f)
		m_absoluteHeight = 0;
}

void CWorldItem::SetScale(const L_Vector& scale)
{
	m_scale = scale;
}

void CWorldItem::SetAngles(float x, float y, float z)
{
	m_angles[0] = x;
	m_angles[1] = y;
	m_angles[2] = z;
}

void CWorldItem::Rotate(float, float, float)
{
}

// Expects a unit quaternion. Only the angles are set; the stored orientation is not touched.
void CWorldItem::SetAnglesFromOrientation(const L_Quaternion& q)
{
	// The z-y-x angles of the rotation matrix R of q: its bottom row gives the turns about x and
	// y, its first column the turn about z. At y = +-90 degrees only the sum or the difference
	// of the x and z turns is defined, and the bottom row is rounding noise: x is taken as 0 and
	// z read from the middle column.
	const float r20 = 2.0f * (q.x * q.z - q.w * q.y);
	const float r21 = 2.0f * (q.y * q.z + q.w * q.x);
	const float r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
	// Never negative, so y stays within -90 to 90 degrees. Using atan2 with it also avoids the
	// domain error asin could give when rounding pushes the sine past 1.
	const float cosY = std::sqrt(r21 * r21 + r22 * r22);
	const float y = std::atan2(-r20, cosY);
	float x, z;
	if (cosY < 1.0e-3f)
	{
		x = 0.0f;
		// With x at 0 the middle column is (-sin z, cos z, 0), hence the minus sign on the first
		// argument.
		z = std::atan2(-2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
	}
	else
	{
		x = std::atan2(r21, r22);
		// A quarter turn about z has q.z = q.w = 0.7071, which gives atan2(1, 0), or 90 degrees.
		z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
	}
	SetAngles(x * L_RadiansToDegrees, y * L_RadiansToDegrees, z * L_RadiansToDegrees);
}

void CWorldItem::GetPosition(L_Vector& position) const
{
	position = m_position;
}

void CWorldItem::GetOrientation(L_Quaternion& orientation) const
{
	orientation = m_orientation;
}

float CWorldItem::GetHeightOffset() const
{
	return m_heightOffset;
}

void CWorldItem::GetScale(L_Vector& scale) const
{
	scale = m_scale;
}

float CWorldItem::GetAngleX() const
{
	return m_angles[0];
}

float CWorldItem::GetAngleY() const
{
	return m_angles[1];
}

float CWorldItem::GetAngleZ() const
{
	return m_angles[2];
}

void CWorldItem::GetAngles(float& x, float& y, float& z) const
{
	x = m_angles[0];
	y = m_angles[1];
	z = m_angles[2];
}

void CWorldItem::GetOrientationFromAngles(L_Quaternion& orientation) const
{
	L_Quaternion aboutY, aboutZ;
	L_Quaternion::FromAxisAngleDegrees(EngineAxisX, orientation, m_angles[0]);
	L_Quaternion::FromAxisAngleDegrees(EngineAxisY, aboutY, m_angles[1]);
	L_Quaternion::FromAxisAngleDegrees(EngineAxisZ, aboutZ, m_angles[2]);
	// The order matters: orientation starts as the x turn, and each later turn is multiplied in
	// front. Swapping these two lines would break the round trip with SetAnglesFromOrientation.
	L_Quaternion::PreMultiplyInto(aboutY, orientation);
	L_Quaternion::PreMultiplyInto(aboutZ, orientation);
}

void CWorldItem::SetModelInstance(L_ModelInstance*)
{
}

void CWorldItem::SetModelId(int32_t)
{
}

void CWorldItem::SetVariant(int32_t)
{
}

L_ModelInstance* CWorldItem::GetModelInstance() const
{
	return nullptr;
}

int32_t CWorldItem::GetModelId() const
{
	return -1;
}

int32_t CWorldItem::GetVariant() const
{
	return 1;
}

int32_t CWorldItem::GetVariantCount() const
{
	return 1;
}

void CWorldItem::SetVisible(uint8_t visible)
{
	m_visible = visible;
}

void CWorldItem::SetSelected(uint8_t selected)
{
	m_selected = selected;
}

void CWorldItem::SetPlacementValid(uint8_t valid)
{
	m_placementValid = valid;
}

void CWorldItem::SetHighlighted(uint8_t highlighted)
{
	m_highlighted = highlighted;
}

void CWorldItem::SetAbsoluteHeight(uint8_t absolute)
{
	// Only the flag changes; z keeps its value until the next move that consults it.
	m_absoluteHeight = absolute;
}

void CWorldItem::SetLocked(uint8_t locked)
{
	m_locked = locked;
}

void CWorldItem::ClearLocked()
{
	m_locked = 0;
}

bool CWorldItem::IsVisible() const
{
	return m_visible != 0;
}

bool CWorldItem::IsSelected() const
{
	return m_selected != 0;
}

bool CWorldItem::IsPlacementValid() const
{
	return m_placementValid != 0;
}

bool CWorldItem::IsHighlighted() const
{
	return m_highlighted != 0;
}

bool CWorldItem::IsAbsoluteHeight() const
{
	return m_absoluteHeight != 0;
}

bool CWorldItem::IsLocked() const
{
	return m_locked != 0;
}

bool CWorldItem::IdEquals(const CWorldItem& other) const
{
	// Compares ids, not objects: two items that both still have NoId count as equal.
	return m_id == other.m_id;
}

bool CWorldItem::IdDiffers(const CWorldItem& other) const
{
	return m_id != other.m_id;
}

bool CWorldItem::IdNotAbove(const CWorldItem& other) const
{
	return m_id <= other.m_id;
}

bool CWorldItem::IdNotBelow(const CWorldItem& other) const
{
	return m_id >= other.m_id;
}

bool CWorldItem::IdLess(const CWorldItem& other) const
{
	return m_id < other.m_id;
}

bool CWorldItem::IdGreater(const CWorldItem& other) const
{
	return m_id > other.m_id;
}

const WalkableSurface* CWorldItem::GetWalkableSurface() const
{
	return nullptr;
}

void CWorldItem::SetWalkableSurface(WalkableSurface*)
{
}

void CWorldItem::CopyItemData(const CWorldItem& source, CWorldItem& target)
{
	target.m_id = source.m_id;
	target.m_name.Copy(source.m_name);
	target.m_kind = source.m_kind;
	target.m_typeIndex = source.m_typeIndex;
	// The source's z already contains its height offset, so it is stored as it is; SetPosition
	// could add the offset twice. The target's move still counts for the placement generation.
	target.MoveTo(source.m_position);
	target.m_angles[0] = source.m_angles[0];
	target.m_angles[1] = source.m_angles[1];
	target.m_angles[2] = source.m_angles[2];
	target.m_scale = source.m_scale;
	target.m_visible = source.m_visible;
	target.m_selected = source.m_selected;
	target.m_highlighted = source.m_highlighted;
	target.m_placementValid = source.m_placementValid;
	target.m_absoluteHeight = source.m_absoluteHeight;
	target.m_heightOffset = source.m_heightOffset;
}

// The offset must lead from the stored position to the new ground point. An item at z 12 with
// height offset 2, moving to ground 15, is passed 3 and ends at 17.
void CWorldItem::TranslateAboveGround(const L_Vector& offset)
{
	L_Vector moved = m_position;
	moved += offset;
	MoveTo(moved);
	if (m_absoluteHeight == 0)
		m_position.z += m_heightOffset;
}
