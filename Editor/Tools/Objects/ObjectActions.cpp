/*
 * Carries out and takes back the placing, deleting, moving and changing of decals, effects and map
 * objects. Capture must run before Do: it stores ids, values or detached copies rather than
 * pointers to live items, and Do and Undo look the item up by id, because other entries may have
 * deleted and rebuilt it in between. Do runs the sub-actions after its own work and Undo runs them
 * before it, so they find the item in place both times. The actions share one hint sink for
 * telling the panels, and object placements also use a maker for lake repairs; both start out
 * unset.
 */
#include "ObjectActions.h"

#include "CEffectTypeList.h"
#include "CMapObjectTypeList.h"
#include "CPlayerSettings.h"
#include "CPlaceableCatalog.h"
#include "CTerrainEditContext.h"
#include "CWedDoc.h"
#include "L_EffectInstance.h"
#include "L_ModelInstance.h"
#include "L_Quaternion.h"
#include "L_Terrain.h"
#include "PlatformTime.h"
#include "UpdateHints.h"
#include "World.h"

#include <cmath>

namespace
{
// Returns a reference so that the setter can assign through it. The static inside the function is
// set up on first use, so the order in which source files are initialised does not matter.
UpdateHints*& HintSink()
{
	static UpdateHints* hints = nullptr;
	return hints;
}

PlacementLakeRepairMaker& LakeRepairMaker()
{
	static PlacementLakeRepairMaker maker = nullptr;
	return maker;
}

// The update hint families and codes the actions send.
constexpr uint32_t ItemFamily = 5;
// Delete actions send their hints in this family, while undoing a placement sends its removal code
// in ItemFamily; a receiver that follows removals has to listen to both.
constexpr uint32_t DeleteFamily = 9;
constexpr int32_t HintObjectPlaced = 9;
constexpr int32_t HintObjectRemoved = 10;
constexpr int32_t HintObjectRenamed = 14;
constexpr int32_t HintItemPlaced = 26;
constexpr int32_t HintItemRemoved = 28;
constexpr int32_t HintItemRenamed = 29;

// Without a sink the hint is dropped, so the actions also work when no views are attached.
void SendHint(uint32_t family, int32_t code)
{
	if (UpdateHints* hints = HintSink())
		hints->UpdateAllViews(nullptr, family, code);
}

// The range test relies on the unit, building and object kinds being neighbours in the
// enumeration. A kind of another class put between them would be cast wrongly.
CMapObject* AsMapObject(CWorldItem* item)
{
	return item != nullptr && item->GetKind() >= int32_t(PlaceableUnit) && item->GetKind() <= int32_t(PlaceableObject) ? static_cast<CMapObject*>(item)
																													   : nullptr;
}

L_String NameOf(const CWorldItem& item)
{
	L_String name;
	item.GetName(name);
	return name;
}

void GetTransform(const CWorldItem& item, CItemTransform& state)
{
	item.GetPosition(state.position);
	item.GetAngles(state.angles[0], state.angles[1], state.angles[2]);
	// An effect has a single scale value. It is spread over x, y and z to fit the common state,
	// and applying the state reads x back.
	if (item.GetKind() == int32_t(PlaceableEffect))
	{
		const float scale = static_cast<const CEffectItem&>(item).GetEffectScale();
		state.scale = L_Vector(scale, scale, scale, 1.0f);
	}
	else
		item.GetScale(state.scale);
}

// The shadow decal, the walkable surface and the clouds after a map object moved or changed.
void RefreshMapObject(CWedDoc& document, CMapObject& object)
{
	const CPlaceableType* type = object.GetType();
	if (type == nullptr)
		return;
	if (type->walkable != 0)
		object.SetWalkableSurface(object.BuildWalkableSurface());
	// Cloud mapping needs the terrain, so it is left out while no terrain has been created.
	if (const L_Terrain* terrain = document.GetWorld().GetTerrain(); type->showsClouds != 0 && terrain != nullptr && terrain->IsCreated())
		object.ApplyCloudMapping(*terrain, document.GetEditContext().GetCloudTexture());
}

void ShowSelection(CWedDoc& document)
{
	document.GetCatalog().RefreshPropertiesBar();
}

// A moved model lets go of what an animation key froze in place on it and the instances under it
// (they follow it again), and starts again from a translation to where it stood; the next
// frame sets its whole matrix.
void ReleaseAttachments(CMapObject& object, const L_Vector& from)
{
	L_ModelInstance* instance = object.GetModelInstance();
	if (instance == nullptr)
		return;
	instance->ReleaseAllAttachments();
	instance->SetWorldMatrix(GetTickCount(), L_Matrix::FromTranslation(from), false);
}
} // namespace

void SetObjectHintSink(UpdateHints* hints)
{
	HintSink() = hints;
}

UpdateHints* GetObjectHintSink()
{
	return HintSink();
}

void SetPlacementLakeRepairMaker(PlacementLakeRepairMaker maker)
{
	LakeRepairMaker() = maker;
}

// Null when no maker is set or the maker returns none; the placement then pulls the terrain
// without touching lakes, and its users test for this.
std::unique_ptr<CPlacementLakeRepair> MakePlacementLakeRepair(CWedDoc& document)
{
	return LakeRepairMaker() != nullptr ? LakeRepairMaker()(document) : nullptr;
}

// Rounds a vertex number, zero or above, to the nearest multiple of the width. With width 4, 5 has
// rest 1 and goes to 4, while 6 has rest 2 and goes to 8. A width of zero or less returns the
// value as it is, which also avoids dividing by zero.
int32_t SnapToTileWidth(int32_t value, int32_t width)
{
	if (width <= 0)
		return value;
	const int32_t rest = value % width;
	// Twice the rest against the width: a rest of exactly half a tile goes up.
	return 2 * rest < width ? value - rest : value + (width - rest);
}

// Vertex numbers serve directly as world x and y, one unit apart. Terrain-linked types are then
// rounded on to the tile width of layer 0: x = 9.6 gives vertex 10, and with width 4 that becomes
// 12.
void SnapToGrid(const L_Terrain& terrain, bool terrainLinked, float& x, float& y)
{
	uint32_t column = 0, row = 0;
	terrain.WorldToNearestVertex(x, y, column, row);
	int32_t c = int32_t(column), r = int32_t(row);
	if (terrainLinked)
	{
		const int32_t width = int32_t(terrain.GetTextureLayerWidth(0));
		c = SnapToTileWidth(c, width);
		r = SnapToTileWidth(r, width);
	}
	x = float(c);
	y = float(r);
}

// Rounds to the nearest quarter turn between -180 and 180: 100 gives 90 and -136 gives -180. The
// halfway angles go towards zero, so 45 and -45 give 0, and 135 gives 90. Angles outside the range
// come back unchanged.
float SnapQuarterTurn(float degrees)
{
	if (degrees < -180.0f || degrees > 180.0f)
		return degrees;
	if (degrees < -135.0f)
		return -180.0f;
	if (degrees < -45.0f)
		return -90.0f;
	if (degrees <= 45.0f)
		return 0.0f;
	if (degrees <= 135.0f)
		return 90.0f;
	return 180.0f;
}

// Makes a detached copy for the history. Its decal, effect instance or shadow handle is cleared,
// so the copy does not refer to engine resources that belong to the live item. Any other kind
// gives null, which makes the delete and change actions refuse to run.
std::unique_ptr<CWorldItem> CopyWorldItem(CWedDoc& document, const CWorldItem& item)
{
	switch (item.GetKind())
	{
	case PlaceableDecal:
	{
		auto copy = std::make_unique<CDecalItem>();
		copy->CopyFrom(static_cast<const CDecalItem&>(item));
		copy->SetDecalFlag(static_cast<const CDecalItem&>(item).GetDecalFlag());
		copy->SetDecal(nullptr);
		return copy;
	}
	case PlaceableEffect:
	{
		auto copy = std::make_unique<CEffectItem>();
		copy->CopyFrom(static_cast<const CEffectItem&>(item));
		copy->SetInstance(nullptr);
		return copy;
	}
	case PlaceableUnit:
	case PlaceableBuilding:
	case PlaceableObject:
	{
		auto copy = std::make_unique<CMapObject>();
		copy->CopyFrom(static_cast<const CMapObject&>(item), &document.GetModelList());
		copy->SetShadowDecal(nullptr);
		copy->SetLocked(item.IsLocked() ? 1 : 0);
		return copy;
	}
	default:
		return nullptr;
	}
}

// ---- Place Decal, Place Effect ----

CPlaceDecalAction::CPlaceDecalAction() : CPlaceDecalAction("Place Decal", 11, PlaceableDecal)
{
}

CPlaceDecalAction::CPlaceDecalAction(const char* name, int32_t category, int32_t kind) : m_kind(kind)
{
	SetName(L_String(name));
	SetCategory(category);
}

CPlaceEffectAction::CPlaceEffectAction() : CPlaceDecalAction("Place Effect", 10, PlaceableEffect)
{
}

void CPlaceDecalAction::Capture(CWedDoc* document, const L_Vector& position)
{
	SetDocument(document);
	m_position = position;
	// The id is taken once, here, and not in Do. A Redo therefore brings the item back under the
	// same id, and later entries that name it still find it.
	m_id = document->NewItemId();
	m_typeIndex = document->GetCatalog().currentTypeIndex;
}

bool CPlaceDecalAction::Do()
{
	CWedDoc* document = GetDocument();
	if (document == nullptr)
		return false;
	// The item is built anew on each Do from the kind, type and id, since Undo deletes it.
	CWorldItem* item = document->GetCatalog().CreateItem(m_kind, m_typeIndex, m_id, 0, 0);
	if (item == nullptr)
		return false;
	item->SetPosition(m_position);
	// The instance is started at the current tick, so after a Redo the effect plays from its
	// beginning. An effect without an instance is still placed.
	if (m_kind == int32_t(PlaceableEffect))
		if (L_EffectInstance* instance = static_cast<CEffectItem*>(item)->GetInstance())
			instance->Start(GetTickCount());
	document->SetModifiedFlag(true);
	// The object panel selects the new item; the Properties bar then shows it, as for objects.
	SendHint(ItemFamily, HintItemPlaced);
	ShowSelection(*document);
	DoChildren();
	return true;
}

bool CPlaceDecalAction::Undo()
{
	CWedDoc* document = GetDocument();
	// Sub-actions go first, because they may look up the item that is about to be deleted.
	UndoChildren();
	CPlaceableCatalog& catalog = document->GetCatalog();
	// Looks for both id and kind, so an item of another kind is never deleted by this entry.
	CWorldItem* item = catalog.FindItemOfKind(m_id, m_kind);
	if (item == nullptr)
		return false;
	catalog.DeleteItem(item);
	document->SetModifiedFlag(true);
	ShowSelection(*document);
	SendHint(ItemFamily, HintItemRemoved);
	return true;
}

uint32_t CPlaceDecalAction::GetSize() const
{
	// A fixed base plus 4 for each sub-action: two sub-actions give 60.
	return 4 * GetSubActionCount() + 52;
}

// ---- Place Object ----

CPlaceObjectAction::CPlaceObjectAction()
{
	SetName(L_String("Place Object"));
	SetCategory(11);
}

void CPlaceObjectAction::Capture(CWedDoc* document, const L_Vector& position, float angleX, float angleY, float angleZ, const L_Vector& scale, int32_t variant,
	int32_t modelId)
{
	SetDocument(document);
	const CPlaceableCatalog& catalog = document->GetCatalog();
	m_position = position;
	// Kind and type come from the catalogue's current choice, which the caller must have set
	// before this; JoinObjectModel::Apply does so for each member.
	m_kind = catalog.currentKind;
	m_typeIndex = catalog.currentTypeIndex;
	m_angles[0] = angleX;
	m_angles[1] = angleY;
	m_angles[2] = angleZ;
	m_scale = scale;
	m_variant = variant;
	m_modelId = modelId;
	m_touchedLakes = document->GetTouchedLakes();
	m_lakeRepair = MakePlacementLakeRepair(*document);
	// Exactly one id is taken per placement. JoinObjectModel::Apply counts on this when it works
	// out the new member's id from the item counter.
	m_id = document->NewItemId();
}

// Raises or lowers the terrain vertices under the model's terrain joints to the height of those
// joints. The old vertices are kept in m_vertices, in step with their numbers in m_indices, for
// RestoreTerrain.
void CPlaceObjectAction::PullTerrain(CMapObject& item)
{
	CWedDoc& document = *GetDocument();
	L_Terrain* terrain = document.GetWorld().GetTerrain();
	L_ModelInstance* instance = item.GetModelInstance();
	if (terrain == nullptr || !terrain->IsCreated() || instance == nullptr)
		return;
	CTerrainEditContext& context = document.GetEditContext();
	// Marks left from earlier edits are cleared, so the rebuild at the end covers what is marked
	// from here on.
	context.ClearDirtyPatches();
	context.ClearDirtyVertices();
	m_indices.clear();
	m_vertices.clear();
	// The linked joints turn with the placement's angles, x first, then y, then z.
	L_Quaternion orientation;
	// Do sets the item's angles only after this method, but the orientation is worked out from the
	// item, so they have to be set here as well.
	item.SetAngles(m_angles[0], m_angles[1], m_angles[2]);
	item.GetOrientationFromAngles(orientation);
	for (uint32_t bone = 0; bone < instance->GetBoneCount(); ++bone)
	{
		if ((instance->GetBoneFlags(bone) & CMapObject::TerrainJointFlag) == 0)
			continue;
		L_Vector point;
		// The joint's position is relative to the model: it is turned with the placement and then
		// moved by m_position, because the item itself has not been positioned yet.
		instance->GetBonePosition(point, bone, false);
		L_Quaternion::Rotate(orientation, point);
		point.x += m_position.x;
		point.y += m_position.y;
		point.z += m_position.z;
		uint32_t column = 0, row = 0;
		terrain->WorldToNearestVertex(point.x, point.y, column, row);
		// Only joints that lie almost on a vertex pull it. A joint at x = 12.05 is within 0.1 of
		// column 12 and counts; one at 12.3 is passed over.
		if (std::fabs(point.x - float(column)) > 0.1f || std::fabs(point.y - float(row)) > 0.1f)
			continue;
		// Vertices are numbered row by row: with a width of 129, column 3 of row 2 is vertex 261.
		const uint32_t index = column + row * terrain->GetWidth();
		// Each vertex is recorded once, before its first change.
		bool seen = false;
		for (uint32_t saved : m_indices)
			seen = seen || saved == index;
		// Two joints can meet at one vertex. Saving it a second time would store the height
		// already pulled, and Undo would bring back that one. The height itself is set for each
		// joint, so the last one counts.
		if (!seen)
		{
			m_indices.push_back(index);
			m_vertices.push_back(*terrain->GetVertex(index));
		}
		terrain->SetHeightByIndex(index, point.z);
		context.MarkVertexDirty(column, row);
		context.MarkPatchesDirty(column, row);
	}
	if (m_indices.empty())
		return;
	// The repair gets the list of pulled vertices, so it runs after the loop; it comes before the
	// rebuild so that one pass follows both changes.
	if (m_lakeRepair != nullptr)
		m_lakeRepair->Apply(document, m_indices);
	context.RebuildDirtyPatches();
	context.RecomputeNormals();
	// The buffers are filled last, when heights and normals are final.
	context.RefillDirtyPatchBuffers();
}

// Takes back PullTerrain in reverse order. With no saved vertices there is nothing to take back,
// which is the case for types that are not linked to the terrain.
void CPlaceObjectAction::RestoreTerrain()
{
	CWedDoc& document = *GetDocument();
	L_Terrain* terrain = document.GetWorld().GetTerrain();
	if (terrain == nullptr || m_indices.empty())
		return;
	CTerrainEditContext& context = document.GetEditContext();
	context.ClearDirtyPatches();
	context.ClearDirtyVertices();
	// The lakes' changes go first: they were made after the placement's own.
	if (m_lakeRepair != nullptr)
		m_lakeRepair->Revert(document);
	const uint32_t perRow = terrain->GetWidth();
	for (size_t i = 0; i < m_indices.size(); ++i)
	{
		*terrain->GetVertex(m_indices[i]) = m_vertices[i];
		// Splits the vertex number again: 261 with a width of 129 is column 3, row 2.
		context.MarkVertexDirty(m_indices[i] % perRow, m_indices[i] / perRow);
		context.MarkPatchesDirty(m_indices[i] % perRow, m_indices[i] / perRow);
	}
	// Emptied so that the next Do records the terrain as it finds it then.
	m_indices.clear();
	m_vertices.clear();
	// The lakes themselves come back only after the vertices have their old values, but still
	// before the patches are rebuilt.
	if (m_lakeRepair != nullptr)
		m_lakeRepair->RestoreLakes(document);
	context.RebuildDirtyPatches();
	context.RecomputeNormals();
	context.RefillDirtyPatchBuffers();
}

bool CPlaceObjectAction::Do()
{
	CWedDoc* document = GetDocument();
	// -1 means that no kind or type was chosen when the placement was captured.
	if (document == nullptr || m_kind == -1 || m_typeIndex == -1)
		return false;
	CPlaceableCatalog& catalog = document->GetCatalog();
	CMapObject* item = AsMapObject(catalog.CreateItem(m_kind, m_typeIndex, m_id, m_variant, m_modelId));
	if (item == nullptr)
		return false;
	const CPlaceableType* type = item->GetType();
	// The terrain is pulled before the item gets its place and footprint, so the later steps work
	// on the final ground.
	if (type != nullptr && type->terrainLinked != 0)
		PullTerrain(*item);
	item->SetPosition(m_position);
	item->SetCommittedPosition(m_position);
	item->SetAngles(m_angles[0], m_angles[1], m_angles[2]);
	item->SetScale(m_scale);
	catalog.GetMapObjectList(m_kind)->AttachShadowDecal(*item);
	RefreshMapObject(*document, *item);
	// The footprint is entered only now because it has to match the final position, angles and
	// scale.
	item->UpdateFootprint(document->GetWorld(), true, 0);
	document->SetModifiedFlag(true);
	SendHint(ItemFamily, HintObjectPlaced);
	ShowSelection(*document);
	DoChildren();
	return true;
}

bool CPlaceObjectAction::Undo()
{
	CWedDoc* document = GetDocument();
	UndoChildren();
	CPlaceableCatalog& catalog = document->GetCatalog();
	CWorldItem* item = catalog.FindItem(m_id);
	// Checked before the terrain is restored, so a missing item leaves the ground alone.
	if (item == nullptr)
		return false;
	RestoreTerrain();
	catalog.DeleteItem(item);
	document->SetModifiedFlag(true);
	SendHint(ItemFamily, HintObjectRemoved);
	ShowSelection(*document);
	return true;
}

uint32_t CPlaceObjectAction::GetSize() const
{
	// One sub-action and two touched lakes without a repair give 4 + 92 + 8 = 104.
	return 4 * GetSubActionCount() + 92 + 4 * uint32_t(m_touchedLakes.size()) +
		(m_lakeRepair != nullptr ? m_lakeRepair->GetSize() : 0);
}

// ---- Delete Decal, Delete Effect, Delete Objects ----

CDeleteItemAction::CDeleteItemAction(const char* name, int32_t category, uint32_t size) : m_size(size)
{
	SetName(L_String(name));
	SetCategory(category);
}

CDeleteItemAction::~CDeleteItemAction() = default;

CDeleteDecalAction::CDeleteDecalAction() : CDeleteItemAction("Delete Decal", 11, 152)
{
}

CDeleteEffectAction::CDeleteEffectAction() : CDeleteItemAction("Delete Effect", 10, 168)
{
}

CDeleteObjectsAction::CDeleteObjectsAction() : CDeleteItemAction("Delete Objects", 11, 424)
{
}

void CDeleteItemAction::Capture(CWedDoc* document, const CWorldItem& item)
{
	SetDocument(document);
	// The copy must be taken while the item still exists; it supplies the id and kind for finding
	// the item and, after the deletion, everything needed to rebuild it.
	m_copy = CopyWorldItem(*document, item);
	m_linksBack.clear();
}

bool CDeleteItemAction::Do()
{
	CWedDoc* document = GetDocument();
	if (document == nullptr || m_copy == nullptr)
		return false;
	CPlaceableCatalog& catalog = document->GetCatalog();
	CWorldItem* item = catalog.FindItemOfKind(m_copy->GetId(), m_copy->GetKind());
	if (item == nullptr)
		return false;
	// Read now because the item is gone after DeleteItem, while the hint further down still needs
	// its kind.
	const int32_t kind = item->GetKind();
	catalog.lastDeletedKind = kind;
	if (CMapObject* object = AsMapObject(item))
	{
		// The links the other members hold to this object go, and are kept for Undo.
		m_linksBack.clear();
		for (const CGroupMember& link : object->GetGroupMembers())
			if (CMapObject* other = catalog.FindObjectById(link.memberId))
			{
				// Here the stored id names the member that held the link, not the target: if
				// object 8 held a link to the deleted object 5 at joint 2, the record is joint 2,
				// id 8. It is noted before RemoveGroupMember drops the link.
				for (const CGroupMember& back : other->GetGroupMembers())
					if (back.memberId == object->GetId())
						m_linksBack.push_back(CGroupMember{back.joint, other->GetId()});
				CMapObject::RemoveGroupMember(*other, object->GetId());
			}
	}
	// The list takes the name out of the registry, gives back the engine decal, the effect
	// instance or the shadow decal, and opens the object's passability cells.
	catalog.DeleteItem(item);
	document->SetModifiedFlag(true);
	ShowSelection(*document);
	SendHint(DeleteFamily, kind == int32_t(PlaceableEffect) ? HintItemRemoved : HintObjectRemoved);
	DoChildren();
	return true;
}

// Rebuilds the item from the copy, under its saved id and name. The copy itself stays with the
// action, so Undo and Redo can be repeated. A decal is created through the catalogue, while
// effects and map objects are built here and then handed to it with AddItem.
CWorldItem* CDeleteItemAction::Restore()
{
	CWedDoc& document = *GetDocument();
	CPlaceableCatalog& catalog = document.GetCatalog();
	const L_String name = NameOf(*m_copy);
	switch (m_copy->GetKind())
	{
	case PlaceableDecal:
	{
		const auto& saved = static_cast<const CDecalItem&>(*m_copy);
		auto* decal = static_cast<CDecalItem*>(catalog.CreateItem(PlaceableDecal, saved.GetTypeIndex(), saved.GetId(), 0, 0));
		if (decal == nullptr)
			return nullptr;
		// The catalogue named it anew and gave it a decal of the pool: the name goes, the decal
		// stays and takes the saved values.
		document.GetScriptNames().Remove(NameOf(*decal));
		// The handle is put aside because CopyFrom may replace it with the copy's empty one. The
		// setters below run after it is back, on an item that has its engine decal.
		const L_DecalPool::Handle handle = decal->GetDecalHandle();
		decal->CopyFrom(saved);
		decal->SetDecal(handle);
		L_Vector position, scale;
		saved.GetPosition(position);
		saved.GetScale(scale);
		decal->SetPosition(position);
		decal->SetScale(scale);
		decal->SetAngles(saved.GetAngleX(), saved.GetAngleY(), saved.GetAngleZ());
		decal->SetColor(saved.GetColor());
		decal->SetOpacity(saved.GetOpacity());
		decal->SetPriority(saved.GetPriority());
		decal->SetDecalFlag(saved.GetDecalFlag());
		decal->SetLocked(saved.IsLocked() ? 1 : 0);
		document.GetScriptNames().Add(name);
		decal->SetName(name);
		return decal;
	}
	case PlaceableEffect:
	{
		const auto& saved = static_cast<const CEffectItem&>(*m_copy);
		auto* effect = new CEffectItem;
		effect->CopyFrom(saved);
		effect->SetLocked(saved.IsLocked() ? 1 : 0);
		// The copy holds no instance, so a new one is created from the effect type, moved to the
		// saved position and started.
		effect->SetInstance(CEffectTypeList::CreateInstance(document.GetEffectSystem(), saved.GetEffectTypeIndex()));
		if (L_EffectInstance* instance = effect->GetInstance())
		{
			L_Vector position;
			saved.GetPosition(position);
			instance->position = position;
			instance->Start(GetTickCount());
		}
		effect->SetScale(saved.GetEffectScale());
		effect->SetOpacity(saved.GetOpacity());
		effect->SetColor(saved.GetColor());
		catalog.AddItem(effect);
		// An effect may have no name; an empty one is not entered in the registry.
		if (!name.IsEmpty())
			document.GetScriptNames().Add(name);
		return effect;
	}
	// Units, buildings and objects land here, the only other kinds CopyWorldItem makes a copy of.
	default:
	{
		const auto& saved = static_cast<const CMapObject&>(*m_copy);
		auto* object = new CMapObject;
		object->CopyFrom(saved, &document.GetModelList());
		object->SetLookup(&catalog);
		object->SetLocked(saved.IsLocked() ? 1 : 0);
		object->SetShadowDecal(nullptr);
		object->UpdateFootprint(document.GetWorld(), true, 0);
		catalog.GetMapObjectList(saved.GetKind())->AttachShadowDecal(*object);
		// Team colours are applied to units and buildings only.
		if (saved.GetKind() != int32_t(PlaceableObject))
			object->ApplyTeamColor(&document.GetPlayer(0), CPlayerSettings::PlayerSlotCount, document.GetTables().GetTeamColors());
		RefreshMapObject(document, *object);
		catalog.AddItem(object);
		document.GetScriptNames().Add(name);
		// The other members get their links to it back.
		for (const CGroupMember& back : m_linksBack)
			if (CMapObject* other = catalog.FindObjectById(back.memberId))
				CMapObject::AddGroupMember(*object, *other, back.joint);
		return object;
	}
	}
}

bool CDeleteItemAction::Undo()
{
	CWedDoc* document = GetDocument();
	UndoChildren();
	// An item that already has this id blocks the Undo, or the catalogue would hold two items
	// under one id.
	if (document == nullptr || m_copy == nullptr || document->GetCatalog().FindItem(m_copy->GetId()) != nullptr)
		return false;
	CWorldItem* item = Restore();
	if (item == nullptr)
		return false;
	// The restored item is selected before the Properties bar is refreshed, so the bar reads the
	// new selection.
	document->GetCatalog().SelectItem(item);
	document->SetModifiedFlag(true);
	ShowSelection(*document);
	const int32_t kind = item->GetKind();
	SendHint(DeleteFamily, kind == int32_t(PlaceableEffect) || kind == int32_t(PlaceableDecal) ? HintItemRemoved : HintObjectRemoved);
	return true;
}

uint32_t CDeleteItemAction::GetSize() const
{
	// With a base of 424, one sub-action and two saved links give 4 + 424 + 8 = 436.
	return 4 * GetSubActionCount() + m_size + 4 * uint32_t(m_linksBack.size());
}

// ---- Transform Decal, Transform Effect, Transform Object ----

CTransformItemAction::CTransformItemAction(const char* name, int32_t category, int32_t kind, uint32_t size) : m_kind(kind), m_size(size)
{
	SetName(L_String(name));
	SetCategory(category);
}

CTransformDecalAction::CTransformDecalAction() : CTransformItemAction("Transform Decal", 11, PlaceableDecal, 96)
{
}

CTransformEffectAction::CTransformEffectAction() : CTransformItemAction("Transform Effect", 10, PlaceableEffect, 76)
{
}

// Kind -1: any of units, buildings and objects.
CTransformObjectAction::CTransformObjectAction() : CTransformItemAction("Transform Object", 11, -1, 100)
{
}

// Called when the item already stands in its new place: the current values become the state after,
// and the start values kept by the item and the catalogue become the state before. It must
// therefore run before those start values are renewed.
void CTransformItemAction::Capture(CWedDoc* document, const CWorldItem& item)
{
	SetDocument(document);
	m_id = item.GetId();
	GetTransform(item, m_after);
	item.GetStartPosition(m_before.position);
	document->GetCatalog().GetStartAnglesAndScale(item, m_before.angles, m_before.scale);
	if (m_kind == int32_t(PlaceableEffect))
	{
		// An effect's state before keeps its one scale value.
		m_before.scale = L_Vector(m_before.scale.x, m_before.scale.x, m_before.scale.x, 1.0f);
	}
}

// Serves both directions. The state is not const because a forward run writes the snapped position
// and angle back into it; an Undo does not snap, so an item that stood off the grid returns to
// exactly that place.
bool CTransformItemAction::Apply(CItemTransform& state, bool forward)
{
	CWedDoc* document = GetDocument();
	if (document == nullptr)
		return false;
	CPlaceableCatalog& catalog = document->GetCatalog();
	// Kind -1 accepts any map object under the id; decals and effects must match their own kind.
	CWorldItem* item = m_kind == -1 ? AsMapObject(catalog.FindItem(m_id)) : catalog.FindItemOfKind(m_id, m_kind);
	if (item == nullptr)
		return false;
	if (m_kind == int32_t(PlaceableDecal))
	{
		item->SetPosition(state.position);
		item->SetAngles(state.angles[0], state.angles[1], state.angles[2]);
		item->SetScale(state.scale);
	}
	else if (m_kind == int32_t(PlaceableEffect))
	{
		auto* effect = static_cast<CEffectItem*>(item);
		L_Vector position = state.position;
		// The height offset is taken off before the position is set: a saved z of 12 with an
		// offset of 2 passes 10. Map objects below do the same, decals do not.
		position.z -= effect->GetHeightOffset();
		effect->SetPosition(position);
		effect->SetAngles(state.angles[0], state.angles[1], state.angles[2]);
		effect->SetScale(state.scale.x);
	}
	else
	{
		auto* object = static_cast<CMapObject*>(item);
		const CPlaceableType* type = object->GetType();
		World& world = document->GetWorld();
		// The footprint is taken out while the object still has its old place and entered again
		// after the move. Without this first call the cells at the old place would stay taken.
		object->UpdateFootprint(world, false, 0);
		const bool snaps = forward && type != nullptr && type->snapToGrid != 0;
		if (const L_Terrain* terrain = world.GetTerrain(); snaps && terrain != nullptr && terrain->IsCreated())
			SnapToGrid(*terrain, type->terrainLinked != 0, state.position.x, state.position.y);
		L_Vector position = state.position;
		position.z -= object->GetHeightOffset();
		object->SetPosition(position);
		object->SetCommittedPosition(position);
		// Only the z angle is snapped, so an object turned to 100 degrees ends at 90 and keeps its
		// x and y angles.
		if (snaps)
			state.angles[2] = SnapQuarterTurn(state.angles[2]);
		object->SetAngles(state.angles[0], state.angles[1], state.angles[2]);
		object->SetScale(state.scale);
		object->UpdateFootprint(world, true, 0);
		RefreshMapObject(*document, *object);
		// Uses the position before the move, so the model's matrix starts from where it stood. An
		// Undo leaves attachments as they are.
		if (forward)
			ReleaseAttachments(*object, m_before.position);
	}
	document->SetModifiedFlag(true);
	return true;
}

bool CTransformItemAction::Do()
{
	if (!Apply(m_after, true))
		return false;
	DoChildren();
	return true;
}

bool CTransformItemAction::Undo()
{
	// Sub-actions are undone even if the item is then not found and the result is false.
	UndoChildren();
	return Apply(m_before, false);
}

// ---- Change Decal, Change Effects, Change Objects ----

CChangeItemAction::CChangeItemAction(const char* name, int32_t category, uint32_t size) : m_size(size)
{
	SetName(L_String(name));
	SetCategory(category);
}

CChangeItemAction::~CChangeItemAction() = default;

CChangeDecalAction::CChangeDecalAction() : CChangeItemAction("Change Decal", 10, 296)
{
}

CChangeEffectsAction::CChangeEffectsAction() : CChangeItemAction("Change Effects", 10, 328)
{
}

CChangeObjectsAction::CChangeObjectsAction() : CChangeItemAction("Change Objects", 11, 848)
{
}

void CChangeObjectsAction::Capture(CWedDoc* document, const CMapObject& before, const CMapObject& after, L_Color, L_Color colorAgain)
{
	CaptureCopies(document, before, after);
	// Kept for Undo, which sets this colour on the object after the old values are back.
	m_color = colorAgain;
}

void CChangeItemAction::CaptureCopies(CWedDoc* document, const CWorldItem& before, const CWorldItem& after)
{
	SetDocument(document);
	// Both states are whole detached copies, so later edits to the live item or the arguments do
	// not reach them.
	m_before = CopyWorldItem(*document, before);
	m_after = CopyWorldItem(*document, after);
}

// Writes one copy's values over the live item, which is found by the id and kind of the other
// copy. Do passes the state after as applied, Undo the state before. Engine resources of the live
// item are put aside before CopyFrom and given back afterwards, because the copies hold none.
bool CChangeItemAction::Apply(const CWorldItem& applied, const CWorldItem& replaced, bool undo)
{
	CWedDoc* document = GetDocument();
	if (document == nullptr)
		return false;
	CPlaceableCatalog& catalog = document->GetCatalog();
	CWorldItem* item = catalog.FindItemOfKind(replaced.GetId(), replaced.GetKind());
	if (item == nullptr)
		return false;
	const L_String oldName = NameOf(replaced), newName = NameOf(applied);
	const bool renamed = !(oldName == newName);
	switch (item->GetKind())
	{
	case PlaceableDecal:
	{
		auto* decal = static_cast<CDecalItem*>(item);
		const auto& copy = static_cast<const CDecalItem&>(applied);
		// The live item keeps its own engine decal.
		const L_DecalPool::Handle handle = decal->GetDecalHandle();
		decal->CopyFrom(copy);
		decal->SetDecal(handle);
		decal->SetOpacity(copy.GetOpacity());
		decal->SetPriority(copy.GetPriority());
		decal->SetColor(copy.GetColor());
		break;
	}
	case PlaceableEffect:
	{
		auto* effect = static_cast<CEffectItem*>(item);
		const auto& copy = static_cast<const CEffectItem&>(applied);
		// The running instance is kept, so a change of values does not start the effect again.
		L_PointerListNode* instance = effect->GetInstanceHandle();
		effect->CopyFrom(copy);
		effect->SetInstance(instance);
		effect->SetOpacity(copy.GetOpacity());
		effect->SetColor(copy.GetColor());
		effect->SetScale(copy.GetEffectScale());
		break;
	}
	default:
	{
		auto* object = static_cast<CMapObject*>(item);
		const auto& copy = static_cast<const CMapObject&>(applied);
		World& world = document->GetWorld();
		// Taken out with the old values and entered again below with the new ones, since the
		// change may alter the cells the object covers.
		object->UpdateFootprint(world, false, 0);
		// The live object keeps its model, shadow decal and join links; the values change.
		const L_DecalPool::Handle shadow = object->GetShadowDecal();
		// This has to be a copy and not a reference, because CopyFrom may overwrite the list. The
		// object keeps the links it has now, not those from the time of the capture.
		const std::vector<CGroupMember> members = object->GetGroupMembers();
		object->CopyFrom(copy, &document->GetModelList());
		object->SetShadowDecal(shadow);
		object->GetGroupMembers() = members;
		object->SetLookup(&catalog);
		object->SetLocked(copy.IsLocked() ? 1 : 0);
		if (object->GetKind() != int32_t(PlaceableObject))
			object->ApplyTeamColor(&document->GetPlayer(0), CPlayerSettings::PlayerSlotCount, document->GetTables().GetTeamColors());
		L_Vector scale;
		object->GetScale(scale);
		object->SetScale(scale);
		object->UpdateFootprint(world, true, 0);
		RefreshMapObject(*document, *object);
		if (undo)
			object->SetColor(m_color);
		break;
	}
	}
	if (renamed)
	{
		// The old name leaves the registry before the new one enters. This is skipped when both
		// copies carry the same name, so the entry of an unchanged name is not disturbed.
		document->GetScriptNames().Remove(oldName);
		document->GetScriptNames().Add(newName);
		item->SetName(newName);
	}
	document->SetModifiedFlag(true);
	// Only a rename is announced from here; other changed values send no hint.
	if (renamed)
		SendHint(ItemFamily, AsMapObject(item) != nullptr ? HintObjectRenamed : HintItemRenamed);
	return true;
}

bool CChangeItemAction::Do()
{
	// A missing copy, from an item kind that cannot be copied, or a missing live item stops the
	// action before its sub-actions run.
	if (m_before == nullptr || m_after == nullptr || !Apply(*m_after, *m_before, false))
		return false;
	DoChildren();
	return true;
}

bool CChangeItemAction::Undo()
{
	UndoChildren();
	// The same step with the two copies swapped; the last argument also brings the kept colour
	// back.
	return m_before != nullptr && m_after != nullptr && Apply(*m_before, *m_after, true);
}
