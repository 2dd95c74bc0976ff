/*
 * Ties a placed item to what stands for it on the map: a model instance, a shadow decal, a
 * walkable surface, blocked terrain cells and the members of its group. The base item holds
 * position, angles and scale; the setters here store a change there and then hand it to the model
 * or the decal. CreateModel has to succeed before UpdateBounds or BuildWalkableSurface can read
 * anything from the model. Group calls find members by id through the lookup, and a guard flag
 * stops them from going round in circles.
 */
#include "CMapObject.h"

#include "CEditorSettings.h"
#include "CMapObjectLookup.h"
#include "CModelList.h"
#include "CPlayerSettings.h"
#include "DocumentTableRecords.h"
#include "FootprintCells.h"
#include "ItemHost.h"
#include "L_ColorFloat.h"
#include "L_Decal.h"
#include "L_Matrix.h"
#include "L_MeshAttachment.h"
#include "L_MeshData.h"
#include "L_ModelDefinition.h"
#include "L_ModelDefinitionRecords.h"
#include "L_ModelInstance.h"
#include "L_Rasterizer.h"
#include "L_ScalarMath.h"
#include "L_SkeletonDefinition.h"
#include "L_SkeletonInstance.h"
#include "L_Terrain.h"
#include "L_ValueList.h"
#include "PlatformTime.h"
#include "WalkableSurface.h"
#include "World.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The box around the vertices of the instance's meshes, in model space: what a model draws
// when its definition names no box. Empty when it has no vertices.
L_OrientedBox DrawnBox(const L_ModelInstance& instance)
{
	// Starting inside out lets the first vertex set both corners. With no vertices low.x stays
	// above high.x and the default box is returned. An x range of -1 to 3 gives centre 1 and
	// extent 2, which is half the width.
	L_Vector low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
	instance.GrowMeshBounds(low, high);
	L_OrientedBox box;
	if (low.x <= high.x)
	{
		box.centre = L_Vector((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
		box.extent = L_Vector((high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f);
	}
	return box;
}

// The box of an attachment point of the instance's definition, or of point 0 when the
// definition lacks it. A definition with neither still draws its meshes, and a box of nothing
// would leave the model to the rubber band alone: no ray meets it and no placement overlaps it.
L_OrientedBox AttachmentBox(const L_ModelInstance& instance, uint32_t point)
{
	L_AttachmentPoint binding;
	// The second call runs when the first fails and fills the same binding, so the box returned
	// belongs to whichever point was found.
	if (instance.UpdateAttachmentPoint(point, 0, binding, false, false) || instance.UpdateAttachmentPoint(0, 0, binding, false, false))
		return binding.box;
	return DrawnBox(instance);
}

// The walkable meshes of an instance and of its children, in part order.
void CollectWalkableMeshes(const L_ModelInstance& instance, std::vector<const L_MeshData*>& meshes)
{
	for (uint32_t part = 0; part < instance.GetPartCount(); ++part)
	{
		const L_MeshAttachment* attachment = instance.GetMeshAttachment(part);
		const L_MeshData* mesh = attachment != nullptr ? attachment->GetMesh() : nullptr;
		if (mesh != nullptr && (mesh->GetFlags() & CMapObject::WalkableMeshFlag) != 0)
			meshes.push_back(mesh);
	}
	for (uint32_t i = 0; i < instance.GetChildCount(); ++i)
		if (const L_ModelInstance* child = instance.GetChild(i))
			CollectWalkableMeshes(*child, meshes);
}

// Writes the cloud coordinates of every mesh part of the instance and its children into the
// parts' own copies of the cloud coordinate set. Each distinct position is placed once and its
// coordinates go to every vertex that shares it.
void WriteCloudCoordinates(const L_ModelInstance& instance, const L_Terrain& terrain, const L_Quaternion& orientation, const L_Vector& position)
{
	constexpr uint32_t set = CMapObject::CloudCoordinateSet;
	for (uint32_t part = 0; part < instance.GetPartCount(); ++part)
	{
		L_MeshAttachment* attachment = instance.GetMeshAttachment(part);
		const L_MeshData* mesh = attachment != nullptr ? attachment->GetMesh() : nullptr;
		float* out = mesh != nullptr ? attachment->EnableTextureOverride(set) : nullptr;
		if (out == nullptr || mesh->GetVertexCount() == 0)
			continue;
		const uint32_t vertexCount = mesh->GetVertexCount();
		// Floats per vertex: an override of 200 floats for 100 vertices gives 2. The vertex count
		// was tested for zero above, and fewer than two floats would leave no place for v.
		const uint32_t dimension = attachment->GetTextureOverrideSize(set) / vertexCount;
		if (dimension < 2)
			continue;
		const std::vector<L_Vector>& positions = mesh->GetPositions();
		const std::vector<uint32_t>& groupSizes = mesh->GetGroupSizes(L_MeshData::AttributePosition);
		const std::vector<uint32_t>& grouped = mesh->GetGroupedVertices(L_MeshData::AttributePosition);
		// This index runs on through all groups, because the grouped vertices lie end to end. With
		// group sizes 2 and 1 and grouped vertices 0, 4, 2, the first position serves vertices 0
		// and 4 and the second serves vertex 2.
		size_t next = 0;
		for (size_t value = 0; value < positions.size() && value < groupSizes.size(); ++value)
		{
			L_Vector world = positions[value];
			L_Quaternion::Rotate(orientation, world);
			world += position;
			float u = 0.0f, v = 0.0f;
			CMapObject::CloudCoordinates(terrain, world, u, v);
			for (uint32_t i = 0; i < groupSizes[value] && next < grouped.size(); ++i, ++next)
				if (grouped[next] < vertexCount)
				{
					out[size_t(grouped[next]) * dimension] = u;
					out[size_t(grouped[next]) * dimension + 1] = v;
				}
		}
	}
	for (uint32_t i = 0; i < instance.GetChildCount(); ++i)
		if (const L_ModelInstance* child = instance.GetChild(i))
			WriteCloudCoordinates(*child, terrain, orientation, position);
}
} // namespace

CMapObject::CMapObject() = default;

CMapObject::~CMapObject()
{
	Reset();
}

bool CMapObject::CreateModel(int32_t modelId, CModelList* source)
{
	// The old instance goes even if the new one cannot be set up. A failure leaves an instance
	// that is not null but not set up, which is why other methods ask IsSetUp as well.
	m_instance = std::make_unique<L_ModelInstance>();
	if (source == nullptr || modelId < 0)
		return false;
	if (!m_instance->Setup(uint32_t(modelId), source, 0, nullptr, nullptr))
		return false;
	StartDefaultAnimation(GetTickCount());
	// A new instance knows nothing of the bone callback, so it is attached again here from the
	// terrain joint record that outlives the model.
	InstallTerrainJoint();
	return true;
}

void CMapObject::StartDefaultAnimation(uint32_t tick)
{
	if (m_instance == nullptr || m_modelClasses == nullptr)
		return;
	const L_ModelDefinition* definition = m_instance->GetDefinition();
	if (definition == nullptr)
		return;
	// The definition's animation set identifier is its model class.
	const int32_t modelClass = definition->animationSetIdentifier;
	// The sign is tested before the cast, as a negative class would turn into a huge unsigned id.
	if (modelClass < 0 || uint32_t(modelClass) >= m_modelClasses->GetIdLimit())
		return;
	const ModelClassRecord& record = (*m_modelClasses)[uint32_t(modelClass)];
	if (record.defaultAnimationState >= 0)
		m_instance->SetAnimationGroup(record.defaultAnimationState, tick, false, false, false);
}

// Also run by the destructor. The walkable surface goes through ReplaceWalkableSurface so that the
// generation counters notice its loss. For the shadow decal just the handle is dropped; the decal
// in the pool is left as it is.
void CMapObject::Reset()
{
	CWorldItem::Reset();
	if (m_instance != nullptr)
		m_instance->Release();
	m_instance.reset();
	overlap = 0;
	m_type = nullptr;
	m_terrainJoint = TerrainJointRecord();
	m_guard = 0;
	m_members.clear();
	m_hasMembers = 0; // the flag says the list is not empty
	ReplaceWalkableSurface(nullptr);
	m_shadowDecal = nullptr;
	resourceQuantity = 0;
}

void CMapObject::UpdateVisibility()
{
	L_Vector position;
	GetPosition(position);
	bool inside = false;
	// Doubling the half extents gives the box's full diagonal: (1, 2, 2) becomes (2, 4, 4), a
	// radius of 6, where the box's centre is 3 from its corners. The slack allows for a box that
	// is not centred on the item's position, round which the sphere is tested.
	const float radius = (m_visibilityBox.extent * 2.0f).Length();
	const bool visible = L_Rasterizer::TestSphereInFrustum(position, inside, radius);
	SetVisible(visible ? 1 : 0);
	if (!visible)
		return;
	// The stencil shadow: slot 0 of every part, children included.
	if (m_instance != nullptr && m_instance->IsSetUp())
		m_instance->EnableShadow(0, -1, true, true);
	if (L_Decal* decal = L_DecalPool::GetDecal(m_shadowDecal))
		decal->marked = 1;
}

// The order of the cases is their priority, so an invalid placement shows red even while
// highlighted. A locked object skips the first three and can at most be white. When false is
// returned, the colour has not been written.
bool CMapObject::GetFootprintColor(L_Color& color) const
{
	const bool unlocked = !IsLocked();
	if (!IsPlacementValid() && unlocked)
		color = L_Color::Red;
	else if (IsHighlighted() && unlocked)
		color = L_Color::Green;
	else if (overlap != 0 && unlocked)
		color = L_Color::Yellow;
	else if (IsSelected())
		color = L_Color::White;
	else
		return false;
	return true;
}

void CMapObject::DrawHandle(ItemHost* owner, bool forced)
{
	// Forcing overrides the visibility flag but not a missing owner, whose settings and world are
	// read below.
	if ((!IsVisible() && !forced) || owner == nullptr)
		return;
	const CEditorSettings& settings = owner->GetSettings();
	L_Matrix world;
	GetHandleMatrix(world);
	L_Rasterizer::SetWorldMatrix(world);
	if (m_instance != nullptr)
	{
		if (m_type != nullptr && m_type->showsClouds != 0)
			m_instance->SetStagePan(CloudStage, owner->GetWorld().CloudOffsetU, owner->GetWorld().CloudOffsetV);
		m_instance->SetWorldMatrix(GetTickCount(), world, false);
		const bool marked = settings.showLockedItems != 0 && IsLocked();
		// The colour is set on each draw, so the marking of a locked item vanishes by itself once
		// the setting or the lock is off.
		m_instance->SetColour(0, marked ? L_ColorFloat(0.0f, 0.75f, 0.0f, 0.5f) : L_ColorFloat(m_color), true);
		m_instance->Render(nullptr);
	}

	const bool lit = L_Rasterizer::EnableLighting(false);
	L_Rasterizer::SetDefaultMaterial();
	// The box and the walkable surface are already in world space, so the model's matrix has to be
	// replaced by the identity before they are drawn.
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	L_OrientedBox box;
	GetBoundingBox(box);
	if (m_walkable != nullptr && settings.showWalkableMeshes != 0)
		m_walkable->Draw();
	L_Color color;
	if (owner->GetToolMode() == ItemHost::ToolModeObjects && owner->GetEditSubMode() == ItemHost::SubModeSelect && GetFootprintColor(color))
		L_Rasterizer::DrawBox(box, color);
	L_Rasterizer::EnableLighting(lit);
}

bool CMapObject::HitTest(const L_Vector& origin, const L_Vector& direction)
{
	if (m_instance == nullptr || !m_instance->IsSetUp())
		return false;
	L_OrientedBox box;
	GetBoundingBox(box);
	return box.IntersectRay(origin, direction, false);
}

CItemHit CMapObject::GetHit(const L_Vector& origin, const L_Vector& direction, const L_Vector& eye) const
{
	L_OrientedBox box;
	GetBoundingBox(box);
	return BoxHit(box, origin, direction, eye);
}

void CMapObject::MoveShadowDecal()
{
	if (L_Decal* decal = L_DecalPool::GetDecal(m_shadowDecal))
	{
		L_Vector position;
		GetPosition(position);
		decal->SetPosition(position);
	}
}

void CMapObject::SetPosition(const L_Vector& position)
{
	CWorldItem::SetPosition(position);
	MoveShadowDecal();
}

// Returns whether the caller may go on. An object without members needs no guard, since nothing
// can lead back from it. Where A and B list each other, a call on A sets A's guard and goes to B;
// B's call back to A is refused, so B and then A are handled once.
bool CMapObject::EnterPropagation()
{
	if (m_hasMembers == 0)
		return true;
	if (m_guard != 0)
		return false;
	m_guard = 1;
	return true;
}

// Ids are looked up at the time of the call, so a member that no longer exists is passed over.
// Without a lookup no member is reached.
template <typename Call>
void CMapObject::ForEachMember(Call call) const
{
	if (m_hasMembers == 0 || m_lookup == nullptr)
		return;
	// By index: a member's call may reach this object again, which then returns at its guard.
	for (size_t i = 0; i < m_members.size(); ++i)
		if (CMapObject* member = m_lookup->FindObjectById(m_members[i].memberId))
			call(*member);
}

void CMapObject::Translate(const L_Vector& offset)
{
	if (!EnterPropagation())
		return;
	ForEachMember([&](CMapObject& member)
		{ member.Translate(offset); });
	TranslateAboveGround(offset);
	MoveShadowDecal();
	// Cleared last, after the members have been moved, so that a call coming back through them is
	// still refused. The next move can then enter again.
	m_guard = 0;
}

void CMapObject::SetScale(const L_Vector& scale)
{
	CWorldItem::SetScale(scale);
	if (m_instance != nullptr)
		m_instance->SetScale(scale, false);
	if (L_Decal* decal = L_DecalPool::GetDecal(m_shadowDecal))
		decal->SetScale(scale.x, scale.y);
}

void CMapObject::SetAngles(float x, float y, float z)
{
	// A decal keeps radians: a z angle of 90 degrees becomes minus half pi.
	CWorldItem::SetAngles(x, y, z);
	// The shadow decal's angle runs the other way round from the item's.
	if (L_Decal* decal = L_DecalPool::GetDecal(m_shadowDecal))
		decal->angle = -(z * L_DegreesToRadians);
}

void CMapObject::Rotate(float x, float y, float z)
{
	// Members are not turned; the guard stays set until the catalogue clears it.
	if (!EnterPropagation())
		return;
	L_Quaternion turn;
	L_Quaternion::FromYawPitchDegrees(turn, z, x);
	L_Quaternion current;
	GetOrientationFromAngles(current);
	// The turn is combined with the present orientation as quaternions and read back as yaw and
	// pitch. SetAngles then stores the result and turns the shadow decal with it.
	const L_Quaternion product = L_Quaternion::Product(turn, current);
	float yaw = 0.0f, pitch = 0.0f;
	L_Quaternion::GetYawPitchDegrees(product, yaw, pitch, false);
	SetAngles(pitch, y, yaw);
}

// Takes ownership and deletes the previous instance. Unlike CreateModel it starts no animation and
// attaches no bone callback, and the boxes stay as they were until UpdateBounds.
void CMapObject::SetModelInstance(L_ModelInstance* instance)
{
	m_instance.reset(instance);
}

namespace
{
// Both counters are shared by all objects. Code that remembers a number can tell from a different
// one that some surface has changed, without looking at the objects.
uint32_t g_walkablePresenceGeneration = 0;
uint32_t g_walkableSurfaceGeneration = 0;
}

uint32_t CMapObject::GetWalkablePresenceGeneration()
{
	return g_walkablePresenceGeneration;
}

uint32_t CMapObject::GetWalkableSurfaceGeneration()
{
	return g_walkableSurfaceGeneration;
}

// Going from none to a surface, or back to none, raises both counters; swapping one surface for
// another raises the second alone; none to none raises neither. Takes ownership, so the surface
// passed must not be the one already held, which is deleted here.
void CMapObject::ReplaceWalkableSurface(WalkableSurface* surface)
{
	if ((surface == nullptr) != (m_walkable == nullptr))
		++g_walkablePresenceGeneration;
	if (surface != nullptr || m_walkable != nullptr)
		++g_walkableSurfaceGeneration;
	m_walkable.reset(surface);
}

void CMapObject::SetWalkableSurface(WalkableSurface* surface)
{
	ReplaceWalkableSurface(surface);
}

// The copy builds a model of its own from the model id. The model classes and the terrain joint
// record are filled in before CreateModel, which uses them for the default animation and the bone
// callback. The shadow decal handle is shared, not duplicated.
void CMapObject::CopyFrom(const CMapObject& other, CModelList* models)
{
	CopyItemData(other, *this);
	player = other.player;
	fireDamage = other.fireDamage;
	hitPoints = other.hitPoints;
	hasHealth = other.hasHealth;
	m_type = other.m_type;
	m_visibilityBox = other.m_visibilityBox;
	m_footprintBox = other.m_footprintBox;
	m_modelId = other.m_modelId;
	m_variant = other.m_variant;
	m_shadowDecal = other.m_shadowDecal;
	overlap = other.overlap;
	m_hasMembers = other.m_hasMembers;
	m_guard = other.m_guard;
	m_isMaster = other.m_isMaster;
	m_joinable = other.m_joinable;
	m_groupId = other.m_groupId;
	m_committedPosition = other.m_committedPosition;
	m_members = other.m_members;
	m_variantCount = other.m_variantCount;
	m_color = other.m_color;
	resourceQuantity = other.resourceQuantity;
	m_modelClasses = other.m_modelClasses;
	// The restored model keeps following the terrain where the source's did.
	m_terrainJoint.terrain = other.m_terrainJoint.terrain;
	// The record must name this object, or the copy's joints would be lifted by the source's
	// position and angles.
	m_terrainJoint.object = this;
	CreateModel(m_modelId, models);
	if (other.m_walkable != nullptr)
		ReplaceWalkableSurface(BuildWalkableSurface());
}

void CMapObject::UpdateBounds()
{
	// Clearing both boxes first means that a failed model does not keep the bounds of an earlier
	// one. The boxes are in model space; the getters below apply the item's placement.
	m_visibilityBox = L_OrientedBox();
	m_footprintBox = L_OrientedBox();
	if (m_instance == nullptr || !m_instance->IsSetUp())
		return;
	m_visibilityBox = AttachmentBox(*m_instance, L_ModelDefinition::VisibilityPoint);
	m_footprintBox = AttachmentBox(*m_instance, L_ModelDefinition::FootprintPoint);
}

void CMapObject::GetVisibilityBox(L_OrientedBox& box) const
{
	L_Vector scale, position;
	GetScale(scale);
	GetPosition(position);
	// The stored box is scaled and moved but not turned, so it does not follow the item's angles.
	box = m_visibilityBox;
	box.Scale(scale);
	box.centre += position;
}

void CMapObject::GetBoundingBox(L_OrientedBox& box) const
{
	L_Quaternion orientation;
	GetOrientationFromAngles(orientation);
	L_Vector scale, position;
	GetScale(scale);
	GetPosition(position);
	box = m_footprintBox;
	// The centre is turned about the model's origin while it is still relative to it. Doing so
	// after the position is added would swing the box round the world's origin.
	L_Quaternion::Rotate(orientation, box.centre);
	box.rotation = orientation;
	box.Scale(scale);
	box.centre += position;
}

// An upper bound on how far the footprint reaches from the position in x and y, or -1 when the
// object is tilted and this sum does not hold. With scale (2, -3), a centre at (3, 4) and extents
// (0.6, 0.8), it is 3 * (5 + 1) = 18.
float CMapObject::GetFootprintReach() const
{
	if (GetAngleX() != 0.0f || GetAngleY() != 0.0f)
		return -1.0f;
	// A turn about z keeps horizontal lengths; the scale then stretches each by at most its
	// largest horizontal factor.
	L_Vector scale;
	GetScale(scale);
	const float stretch = std::max(std::fabs(scale.x), std::fabs(scale.y));
	const L_Vector& centre = m_footprintBox.centre;
	const L_Vector& extent = m_footprintBox.extent;
	return stretch * (std::sqrt(centre.x * centre.x + centre.y * centre.y) + std::sqrt(extent.x * extent.x + extent.y * extent.y));
}

void CMapObject::SetColor(L_Color color)
{
	m_color = color;
	if (m_instance != nullptr)
		m_instance->SetColour(0, L_ColorFloat(color), true);
}

void CMapObject::ApplyTeamColor(const CPlayerSettings* players, uint32_t playerCount, const CIdIndexedTable<TeamColorRecord>& teamColors)
{
	if (teamColors.IsEmpty() || players == nullptr || player < 0 || uint32_t(player) >= playerCount)
		return;
	const int32_t last = int32_t(teamColors.GetIdLimit()) - 1;
	// A team colour beyond the table takes the nearest end: with an id limit of 8, 12 uses row 7
	// and -1 uses row 0. The test for an empty table above keeps the clamp's upper end from
	// falling below its lower one.
	const TeamColorRecord& row = teamColors[uint32_t(std::clamp(players[player].teamColor, 0, last))];
	m_teamColor = L_Color(((uint32_t(row.red) & 0xFFu) << 16) | ((uint32_t(row.green) & 0xFFu) << 8) | (uint32_t(row.blue) & 0xFFu));
	// The parts blend the team colour in through their texture factor.
	if (m_instance != nullptr)
		m_instance->SetTextureFactor(m_teamColor, true);
}

void CMapObject::UpdateFootprint(World& world, bool set, uint32_t layer)
{
	if (m_type == nullptr || m_type->createsImpassable == 0 || m_instance == nullptr || !m_instance->IsSetUp())
		return;
	const L_Terrain* terrain = world.GetTerrain();
	L_BitArray* allow = world.GetLayerAllowMask(layer);
	if (terrain == nullptr || allow == nullptr)
		return;
	L_OrientedBox box;
	// The cells follow from where the object stands now, so a footprint has to be cleared before
	// the object is moved or turned, while the same cells can still be worked out.
	GetBoundingBox(box);
	L_ValueList<FootprintCell> cells;
	GetFootprintCells(cells, box, *terrain);
	// Cells are numbered row by row: with 100 columns, cell (3, 2) is bit 203.
	const uint32_t width = terrain->GetCellColumns();
	// A cleared allow bit blocks the cell.
	for (auto* node = cells.GetHead(); node != nullptr; node = node->next)
		allow->Set(uint32_t(node->element.x) + width * uint32_t(node->element.y), !set);
}

HLMATERIAL CMapObject::AttachShadowDecal(L_DecalPool::Handle handle, const CDecalType& decalType, const DecalSetupContext& context)
{
	// The handle is kept even if it leads to no decal at present; the other methods look it up
	// afresh and skip a null result.
	m_shadowDecal = handle;
	L_Decal* decal = L_DecalPool::GetDecal(handle);
	if (decal == nullptr)
		return nullptr;
	const HLMATERIAL made = SetUpDecal(*decal, decalType, DecalUse::Shadow, context, nullptr, m_type);
	// The decal lies on the ground under the object, not at its height above it.
	L_Vector position, scale;
	GetPosition(position);
	if (!IsAbsoluteHeight())
		position.z -= GetHeightOffset();
	decal->SetPosition(position);
	decal->angle = -(GetAngleZ() * L_DegreesToRadians);
	GetScale(scale);
	decal->SetScale(scale.x, scale.y);
	return made;
}

void CMapObject::AddGroupMember(const CMapObject& member, CMapObject& master, int32_t joint)
{
	AddGroupMemberByNameIndex(member.GetId(), master, joint);
}

// The entry goes into the master's list and holds an id, not a pointer. Nothing checks for
// duplicates, so a member added twice is called twice by ForEachMember.
void CMapObject::AddGroupMemberByNameIndex(uint32_t nameIndex, CMapObject& master, int32_t joint)
{
	master.m_members.push_back(CGroupMember{joint, nameIndex});
	master.m_hasMembers = 1;
}

// Takes out all entries with this id. The flag falls with the last member, so it keeps agreeing
// with the list.
void CMapObject::RemoveGroupMember(CMapObject& object, uint32_t id)
{
	std::vector<CGroupMember>& members = object.m_members;
	const auto end = std::remove_if(members.begin(), members.end(), [id](const CGroupMember& m)
		{ return m.memberId == id; });
	if (end == members.end())
		return;
	members.erase(end, members.end());
	if (members.empty())
		object.m_hasMembers = 0;
}

void CMapObject::SetMasterFlag(bool master)
{
	// As in Rotate, the guard is not cleared at the end, here or in SetGroupId, so an object with
	// members refuses further group calls until it is.
	if (!EnterPropagation())
		return;
	ForEachMember([&](CMapObject& member)
		{ member.SetMasterFlag(master); });
	m_isMaster = master ? 1 : 0;
}

void CMapObject::SetGroupId(int32_t id)
{
	if (!EnterPropagation())
		return;
	ForEachMember([&](CMapObject& member)
		{ member.SetGroupId(id); });
	// An id of -1 dissolves the group: the object gets its own id as group id and is not joinable.
	// Otherwise just the object whose own id is the group's is joinable: with group 12, object 12
	// gets 1 and object 15 gets 0.
	if (id == -1)
	{
		m_groupId = int32_t(GetId());
		m_joinable = 0;
	}
	else
	{
		m_groupId = id;
		m_joinable = uint32_t(id) == GetId() ? 1 : 0;
	}
}

bool CMapObject::IsPlaceOfPower() const
{
	if (m_type != nullptr && m_type->IsPlaceOfPower())
		return true;
	// Catches an object by kind and type index even when it has no type record.
	return GetKind() == PlaceableObject && GetTypeIndex() == PlaceOfPowerTypeIndex;
}

// How far the joint must rise to meet the ground: placed at z 5 over a vertex at height 7 it gives
// 2, and above the ground the result is negative. The height is that of the nearest vertex, with
// no blending between vertices.
float CMapObject::TerrainJointLift(const L_Vector& jointTranslation, const L_Terrain& terrain) const
{
	L_Quaternion orientation;
	GetOrientationFromAngles(orientation);
	L_Vector point = jointTranslation;
	L_Quaternion::Rotate(orientation, point);
	L_Vector position;
	GetPosition(position);
	point += position;
	uint32_t column = 0, row = 0;
	terrain.WorldToNearestVertex(point.x, point.y, column, row);
	return terrain.GetVertexHeightXY(column, row) - point.z;
}

void CMapObject::FollowTerrainJoint(L_Matrix& joint, uint32_t jointFlags, const L_Terrain& terrain) const
{
	if ((jointFlags & TerrainJointFlag) == 0)
		return;
	// Elements 12 to 14 of the matrix are its translation. Just the height changes, so the joint
	// keeps its place in x and y.
	joint.m[14] += TerrainJointLift(L_Vector(joint.m[12], joint.m[13], joint.m[14]), terrain);
}

void CMapObject::ApplyCloudMapping(const L_Terrain& terrain, HLTEXTURE cloudTexture)
{
	if (m_type == nullptr || m_type->showsClouds == 0 || m_instance == nullptr || !m_instance->IsSetUp())
		return;
	m_instance->SetStageCoordIndex(0, 0);
	m_instance->SetStageCoordIndex(CloudStage, CloudCoordinateSet);
	m_instance->SetStageTextureHandle(cloudTexture, CloudStage);
	m_instance->EnableTextureOverride(-1, CloudCoordinateSet, true);
	m_instance->SetTextureOverrideActive(-1, CloudCoordinateSet, true, true);
	L_Quaternion orientation;
	GetOrientationFromAngles(orientation);
	L_Vector position;
	GetPosition(position);
	// The coordinates are worked out from the present position and angles, so after a move they
	// stay as they were until this runs again.
	WriteCloudCoordinates(*m_instance, terrain, orientation, position);
}

void CMapObject::InstallTerrainJointCallback(const L_Terrain* terrain)
{
	if (m_type == nullptr || m_type->snapToGrid == 0 || m_type->terrainLinked == 0)
		return;
	// The terrain is stored as well as used, so that CreateModel can attach the callback to a
	// later instance. A null terrain removes the callback.
	m_terrainJoint.terrain = terrain;
	m_terrainJoint.object = this;
	InstallTerrainJoint();
}

void CMapObject::InstallTerrainJoint()
{
	if (m_instance == nullptr)
		return;
	// The instance is given the address of a member of this object, so the object must stay where
	// it is in memory for as long as the instance may call back.
	if (m_terrainJoint.terrain != nullptr)
		m_instance->SetBoneCallback(&CMapObject::TerrainJointCallback, &m_terrainJoint);
	else
		m_instance->SetBoneCallback(nullptr, nullptr);
}

// A plain function pointer carries no object, so the record passed as user data leads back to it
// and to the terrain.
void CMapObject::TerrainJointCallback(L_SkeletonInstance& skeleton, uint32_t joint, void* user)
{
	const auto* record = static_cast<const TerrainJointRecord*>(user);
	const L_SkeletonDefinition* definition = skeleton.GetSkeleton();
	if (record == nullptr || record->terrain == nullptr || definition == nullptr || joint >= skeleton.GetBoneCount())
		return;
	record->object->FollowTerrainJoint(skeleton.GetBoneMatrix(joint), definition->GetBone(joint).flags, *record->terrain);
}

void CMapObject::CloudCoordinates(const L_Terrain& terrain, const L_Vector& world, float& u, float& v)
{
	constexpr uint32_t CloudLayer = 1;
	u = v = 0.0f;
	// Layer 1 needs at least two layers and two coordinate sets; with fewer, both coordinates stay
	// 0.
	if (terrain.GetLayerCount() <= CloudLayer || terrain.GetCoordinateSetCount() <= CloudLayer)
		return;
	uint32_t column = 0, row = 0;
	terrain.WorldToNearestVertex(world.x, world.y, column, row);
	// The layer's coordinates repeat every (size + 1) vertices; whole repeats carry on as whole
	// units, so the clouds run on across the map without a jump.
	const uint32_t across = terrain.GetTextureLayerWidth(CloudLayer) + 1;
	const uint32_t down = terrain.GetTextureLayerHeight(CloudLayer) + 1;
	// With a layer 64 wide, across is 65: column 70 reads column 5 and adds 1, and column 130
	// reads column 0 and adds 2. Repeats are subtracted for v, which runs against the rows.
	u = terrain.GetGridValueRaw(column % across, row % down, CloudLayer) + float(column / across);
	v = terrain.GetGridValue(column % across, row % down, CloudLayer) - float(row / down);
}

// Returns a new surface that the caller owns and normally passes to SetWalkableSurface, or null
// without a model or flagged meshes. It is built for the position and angles of the moment.
WalkableSurface* CMapObject::BuildWalkableSurface()
{
	if (m_instance == nullptr || !m_instance->IsSetUp())
		return nullptr;
	std::vector<const L_MeshData*> meshes;
	CollectWalkableMeshes(*m_instance, meshes);
	if (meshes.empty())
		return nullptr;
	L_Vector position;
	GetPosition(position);
	L_Quaternion orientation;
	GetOrientationFromAngles(orientation);
	auto* surface = new WalkableSurface();
	surface->Build(meshes, this, position, orientation);
	return surface;
}
