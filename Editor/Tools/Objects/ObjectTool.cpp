/*
 * Turns mouse and key input into placing, picking, dragging, turning and deleting map items. The
 * tool class at the end looks at the document's edit sub-mode: in placing, a move updates the
 * preview item and a press places a copy; in selecting, a press picks, moves drag, and the release
 * records the result. ObjectToolState carries the walkable hit, the rubber band and the drag
 * anchor from one call to the next, while the catalogue holds the selection and the drag flags. A
 * drag changes the items directly and only its end files undoable actions; placing and deleting go
 * through an action at once.
 */
#include "ObjectTool.h"

#include "CMapObject.h"
#include "CPlaceableCatalog.h"
#include "CWedDoc.h"
#include "DocumentStrings.h"
#include "L_Plane.h"
#include "L_Ray.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "ObjectActions.h"
#include "ObjectPanelModel.h"
#include "UpdateHints.h"
#include "ViewCamera.h"
#include "WalkableSurface.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr uint32_t ItemFamily = 5;
constexpr int32_t HintSelectionChanged = 11;
constexpr uint32_t DeleteFamily = 9;
constexpr int32_t HintObjectsDeleted = 10;
constexpr uint32_t ViewFamily = 1;
constexpr int32_t HintVariantChanged = 15;
// Walkable hits farther than this from the camera are dropped.
constexpr float WalkableReach = 10000.0f;
constexpr float RotationSpan = 200.0f; // degrees over the client area
constexpr float LiftSpan = 60.0f; // world units over the client height
constexpr int32_t MaxVariants = 10;

// Needs the map object kinds to stay contiguous in the enum. The answer also guards casts to
// CMapObject below, so a kind of another class inside this range would be cast wrongly.
bool IsMapObjectKind(int32_t kind)
{
	return kind >= int32_t(PlaceableUnit) && kind <= int32_t(PlaceableObject);
}

// Null unless a world is loaded and its terrain created. Callers return on null, so the code after
// that check can use the terrain freely.
const L_Terrain* TerrainOf(CWedDoc& document)
{
	const L_Terrain* terrain = document.GetWorld().GetTerrain();
	return document.IsWorldLoaded() && terrain != nullptr && terrain->IsCreated() ? terrain : nullptr;
}

void Refuse(const char16_t* text)
{
	PresentMessage(text, EditorMessageCaption, MB_OK);
}

template <typename Action>
bool Record(CWedDoc& document, std::unique_ptr<Action> action, bool merge)
{
	// A failed action is not filed: the history holds only what happened.
	if (!action->Do())
		return false;
	// release() hands the action over to the history. On the failed path above the unique_ptr
	// still owns it and deletes it.
	document.GetHistory().AddHistoryEntry(action.release(), merge);
	return true;
}

CWorldItem* ItemOf(const L_PointerList::Node* node)
{
	return static_cast<CWorldItem*>(node->value);
}

// Null for effects and decals, which therefore get no rotation limits and no grid snapping.
const CPlaceableType* TypeOf(const CWorldItem& item)
{
	return IsMapObjectKind(item.GetKind()) ? static_cast<const CMapObject&>(item).GetType() : nullptr;
}

// The chosen type exists: a type record for map objects, a preview for effects and decals.
bool TypeChosen(CPlaceableCatalog& catalog)
{
	return catalog.currentTypeIndex != -1 && catalog.GetCurrentItem() != nullptr;
}

// Solves for the point on the line at the given height. From z 100 through z 0 with height 20, the
// direction is -100 and the distance 80, so t is 0.8 and the point lies at z 20. The line runs on
// past both points, so t may be negative or above 1. A line nearly parallel to the plane gives
// false and leaves the point untouched.
bool LineMeetsHorizontalPlane(const L_Vector& from, const L_Vector& through, float height, L_Vector& point)
{
	L_Plane plane;
	L_Plane::FromNormalPoint(L_Vector(0.0f, 0.0f, 1.0f, 0.0f), L_Vector(0.0f, 0.0f, height), plane);
	const L_Vector direction = through - from;
	const float along = plane.normal.Dot(direction);
	if (std::fabs(along) < 1e-6f)
		return false;
	const float t = -L_Plane::Distance(plane, from) / along;
	point = L_Vector(from.x + direction.x * t, from.y + direction.y * t, from.z + direction.z * t);
	return true;
}

// Copies the placement item's angles, scale, variant and model to the new object. The selection is
// emptied first, so it is gone even when a limit then refuses the placement.
void PlaceChosenObject(CWedDoc& document, const L_Vector& at)
{
	CPlaceableCatalog& catalog = document.GetCatalog();
	CWorldItem* current = catalog.GetCurrentItem();
	L_Vector scale;
	current->GetScale(scale);
	catalog.ClearSelection();
	PlaceObjectWithLimits(document, at, current->GetAngleX(), current->GetAngleY(), current->GetAngleZ(), scale, current->GetVariant(),
		current->GetModelId());
}

// Called for kinds that are not map objects; whatever is not an effect is placed as a decal.
void PlaceChosenItem(CWedDoc& document, const L_Vector& at)
{
	if (document.GetCatalog().currentKind == int32_t(PlaceableEffect))
		PlaceEffectWithLimit(document, at);
	else
		PlaceDecalWithLimit(document, at);
}
} // namespace

// Null means the item may be placed. The counts are taken before placing, so reaching a limit
// already refuses. The map's total is tested before player 0's share, so its message wins when
// both are full; ofPlayerZero matters for units and buildings alone.
const char16_t* PlacementRefusal(int32_t kind, uint32_t onMap, uint32_t ofPlayerZero)
{
	switch (kind)
	{
	case PlaceableUnit:
		if (onMap >= UnitLimit)
			return u"You have reached the maximum number of units allowed on a map.";
		return ofPlayerZero >= PlayerZeroUnitLimit ? u"You have reached the maximum number of units allowed for player 0." : nullptr;
	case PlaceableBuilding:
		if (onMap >= BuildingLimit)
			return u"You have reached the maximum number of buildings allowed on a map.";
		return ofPlayerZero >= PlayerZeroBuildingLimit ? u"You have reached the maximum number of buildings allowed for player 0." : nullptr;
	case PlaceableObject:
		return onMap >= ObjectLimit ? u"You have reached the maximum number of objects allowed on a map." : nullptr;
	case PlaceableEffect:
		return onMap >= EffectLimit ? u"You have reached the maximum number of pre-placed effects allowed on a map." : nullptr;
	case PlaceableDecal:
		return onMap >= DecalLimit ? u"You have reached the maximum number of pre-placed decals allowed on a map." : nullptr;
	default:
		return nullptr;
	}
}

namespace
{
// A kind without an item list is refused silently; a full one shows its message.
bool WithinLimit(CWedDoc& document, int32_t kind)
{
	CPlaceableCatalog& catalog = document.GetCatalog();
	const L_PointerList* list = catalog.GetItemList(kind);
	if (list == nullptr)
		return false;
	const uint32_t ofPlayerZero = kind == int32_t(PlaceableUnit) || kind == int32_t(PlaceableBuilding) ? catalog.CountPlayerItems(kind, 0) : 0;
	if (const char16_t* refusal = PlacementRefusal(kind, list->GetCount(), ofPlayerZero))
	{
		Refuse(refusal);
		return false;
	}
	return true;
}
} // namespace

// The kind is not a parameter: it comes from the catalogue's current choice, so that must be set
// before the call.
bool PlaceObjectWithLimits(CWedDoc& document, const L_Vector& position, float angleX, float angleY, float angleZ, const L_Vector& scale, int32_t variant,
	int32_t modelId)
{
	if (!document.IsWorldLoaded() || !WithinLimit(document, document.GetCatalog().currentKind))
		return false;
	auto action = std::make_unique<CPlaceObjectAction>();
	action->Capture(&document, position, angleX, angleY, angleZ, scale, variant, modelId);
	return Record(document, std::move(action), false);
}

bool PlaceEffectWithLimit(CWedDoc& document, const L_Vector& position)
{
	if (!document.IsWorldLoaded() || !WithinLimit(document, PlaceableEffect))
		return false;
	auto action = std::make_unique<CPlaceEffectAction>();
	action->Capture(&document, position);
	return Record(document, std::move(action), false);
}

bool PlaceDecalWithLimit(CWedDoc& document, const L_Vector& position)
{
	if (!document.IsWorldLoaded() || !WithinLimit(document, PlaceableDecal))
		return false;
	auto action = std::make_unique<CPlaceDecalAction>();
	action->Capture(&document, position);
	return Record(document, std::move(action), false);
}

// EndObjectDrag calls this after the drag has already changed the item. Passing merge as true
// joins the action to the entry filed before it.
bool RecordTransform(CWedDoc& document, CWorldItem& item, bool merge)
{
	if (!document.IsWorldLoaded())
		return false;
	std::unique_ptr<CTransformItemAction> action;
	if (item.GetKind() == int32_t(PlaceableEffect))
		action = std::make_unique<CTransformEffectAction>();
	else if (item.GetKind() == int32_t(PlaceableDecal))
		action = std::make_unique<CTransformDecalAction>();
	else
		action = std::make_unique<CTransformObjectAction>();
	action->Capture(&document, item);
	return Record(document, std::move(action), merge);
}

// The point has a meaning only when this returns true: a crossing beyond the reach has already
// written to it. An offset of 6000 by 8000 is exactly 10000 away and still counts.
bool FindWalkableHit(CWedDoc& document, const CWorldItem* except, const L_Vector& camera, const L_Vector& direction, L_Vector& point)
{
	const CMapObject* object = document.GetCatalog().FindObjectAt(except);
	if (object == nullptr || object == except || object->GetWalkableSurface() == nullptr)
		return false;
	const L_Ray ray(camera, direction);
	// The crossing nearest the camera's height: the surface the designer looks down at.
	const WalkableTriangle* triangle = object->GetWalkableSurface()->GetHeightAt(ray, point, camera.z);
	if (triangle == nullptr)
		return false;
	const L_Vector offset = point - camera;
	if (std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) > WalkableReach)
		return false;
	// The height is read again from the triangle itself at the x and y of the crossing.
	point.z = triangle->GetHeight(point.x, point.y);
	point.w = 1.0f;
	return true;
}

// Runs on each mouse move while placing. It leaves the walkable hit in the state and the validity
// on the placement item, and PlaceObjectAtCursor reads both at the press. With the left button
// held it also places items along the way.
void MovePlacementPreview(CWedDoc& document, ObjectToolState& state, ToolInput& input, const L_Vector& camera)
{
	CPlaceableCatalog& catalog = document.GetCatalog();
	const L_Terrain* terrain = TerrainOf(document);
	if (!TypeChosen(catalog) || terrain == nullptr)
		return;
	CWorldItem* current = catalog.GetCurrentItem();
	const int32_t kind = catalog.currentKind;
	const CPlaceableType* type = catalog.GetTypeRecord(kind, catalog.currentTypeIndex);
	state.walkableHit = false;
	// A type that is walkable itself is not put on another object's surface.
	if (type == nullptr || type->walkable == 0)
		state.walkableHit = FindWalkableHit(document, nullptr, camera, input.pickDirection, state.walkablePoint);
	// Snaps the hit point in place, so the preview and any placement below use the same grid
	// position. The walkable point is not snapped.
	if (kind == int32_t(PlaceableObject) && type != nullptr && type->snapToGrid != 0)
		SnapToGrid(*terrain, type->terrainLinked != 0, input.hitPoint.x, input.hitPoint.y);
	if (kind != int32_t(PlaceableEffect))
		current->SetPosition(state.walkableHit ? state.walkablePoint : input.hitPoint);
	const bool valid = catalog.CheckPlacement(current);
	current->SetPlacementValid(valid ? 1 : 0);
	if (!input.left)
		return;
	const bool ignore = document.IsIgnoringBoundingBoxes();
	if (IsMapObjectKind(kind))
	{
		// With bounding boxes ignored, an invalid spot no longer stops placing, and a held button
		// would drop an object on every move. The new one must therefore be farther from the last
		// than the diagonal of its box extent: with 3 by 4 that is more than 5 units. Without a
		// last map object there is nothing to keep away from.
		bool farEnough = true;
		const CWorldItem* last = catalog.GetLastCreatedItem();
		if (ignore && last != nullptr && IsMapObjectKind(last->GetKind()))
		{
			L_OrientedBox box;
			static_cast<const CMapObject*>(last)->GetBoundingBox(box);
			L_Vector here, there;
			current->GetPosition(here);
			last->GetPosition(there);
			const float apart = std::hypot(here.x - there.x, here.y - there.y);
			farEnough = apart > std::hypot(box.extent.x, box.extent.y);
		}
		if (valid || (ignore && farEnough))
			PlaceChosenObject(document, input.hitPoint);
		else if (state.walkableHit)
			PlaceChosenObject(document, state.walkablePoint);
		return;
	}
	if (valid || ignore)
		PlaceChosenItem(document, input.hitPoint);
	else if (state.walkableHit)
		PlaceChosenItem(document, state.walkablePoint);
}

// Relies on the last MovePlacementPreview for validity and the walkable hit. A map object prefers
// the walkable point here, while the held-button path above tries the ground first.
void PlaceObjectAtCursor(CWedDoc& document, ObjectToolState& state, ToolInput& input)
{
	CPlaceableCatalog& catalog = document.GetCatalog();
	const L_Terrain* terrain = TerrainOf(document);
	if (!TypeChosen(catalog) || terrain == nullptr)
		return;
	const bool valid = catalog.GetCurrentItem()->IsPlacementValid();
	// Takes the height from the terrain, since the hit point's own z may differ from the ground at
	// that x and y.
	input.hitPoint.z = terrain->GetHeightAt(input.hitPoint.x, input.hitPoint.y);
	const bool ignore = document.IsIgnoringBoundingBoxes();
	if (IsMapObjectKind(catalog.currentKind))
	{
		if (state.walkableHit)
			PlaceChosenObject(document, state.walkablePoint);
		else if (valid || ignore)
			PlaceChosenObject(document, input.hitPoint);
	}
	else if (valid || ignore)
		PlaceChosenItem(document, input.hitPoint);
	else if (state.walkableHit)
		PlaceChosenItem(document, state.walkablePoint);
	if (document.GetSettings().showObjectModels != 0)
		catalog.UpdateVisibleItems();
}

// Starts one of two drags: a picked item starts moving or turning the selection, a miss starts the
// rubber band. EndObjectDrag finishes either.
bool PickObject(CWedDoc& document, ObjectToolState& state, const ToolInput& input, const L_Vector& camera)
{
	CPlaceableCatalog& catalog = document.GetCatalog();
	const bool picked = catalog.PickItem(input.shift, input.ctrl);
	// A point of the ray through the cursor: the ground under it, or over the sky any point.
	const L_Vector onRay = input.hit ? input.hitPoint : camera + input.pickDirection;
	if (picked && !catalog.dragInProgress)
	{
		catalog.RefreshPropertiesBar();
		// Ctrl at the press decides for the whole drag: 1 turns the items, 0 moves them.
		catalog.dragTransform = input.ctrl ? 1 : 0;
		for (const L_PointerList::Node* node = catalog.GetSelection().GetHead(); node != nullptr; node = node->next)
		{
			CWorldItem* item = ItemOf(node);
			// Set inside the loop, so a pick that leaves the selection empty starts no drag.
			catalog.dragInProgress = true;
			L_Vector position;
			item->GetPosition(position);
			item->SetStartPosition(position);
			catalog.SetStartAnglesAndScale(*item);
			// Mode 1 slides items in a horizontal plane. The anchor is where the cursor's ray
			// meets the plane at the item's height; anchoring at the ground hit instead would make
			// a raised item jump on the first move.
			if (catalog.dragTransform == 0 && catalog.translationMode == 1)
				LineMeetsHorizontalPlane(camera, onRay, position.z, state.dragPlanePoint);
		}
	}
	if (!picked)
	{
		state.bandActive = true;
		state.bandStartX = input.cursorX;
		state.bandStartY = input.cursorY;
		// Starts as an empty rectangle at the cursor; DragObjects stretches it.
		state.band = L_ScreenRect{input.cursorX, input.cursorY, input.cursorX, input.cursorY};
	}
	if (UpdateHints* hints = GetObjectHintSink())
		hints->UpdateAllViews(nullptr, ItemFamily, HintSelectionChanged);
	return picked;
}

// The larger of the two movements turns the item, and a tie goes to the horizontal one. Moving 100
// of 800 pixels across gives 25 degrees and 30 of 600 down gives 10, so the result is 25. A zero
// client size counts as no movement.
float DragRotation(int32_t dx, int32_t dy, uint32_t clientWidth, uint32_t clientHeight)
{
	const float across = clientWidth != 0 ? float(dx) / float(clientWidth) * RotationSpan : 0.0f;
	const float down = clientHeight != 0 ? float(dy) / float(clientHeight) * RotationSpan : 0.0f;
	return std::fabs(down) > std::fabs(across) ? down : across;
}

namespace
{
// Adds this move's change to the current angles. The axis is held to 0..2 because it indexes the
// array. All three angles are then held to the type's limits: at 40 degrees with a maximum of 60,
// a change of 25 stops at 60.
void RotateItem(CPlaceableCatalog& catalog, CWorldItem& item, float change)
{
	float angles[3];
	item.GetAngles(angles[0], angles[1], angles[2]);
	const int32_t axis = std::clamp(catalog.rotationAxis, 0, 2);
	angles[axis] += change;
	if (const CPlaceableType* type = TypeOf(item))
		for (int32_t a = 0; a < 3; ++a)
			angles[a] = std::clamp(angles[a], type->rotationMinimum[a], type->rotationMaximum[a]);
	item.SetAngles(angles[0], angles[1], angles[2]);
}

// Applies one mouse step from where the item stands now. Mode 1 keeps the height and slides
// sideways, mode 2 only lifts, and other modes follow the ground or a walkable surface. The target
// is gathered first, then limited, and applied once at the end.
void MoveItem(CWedDoc& document, ObjectToolState& state, CWorldItem& item, const ToolInput& input, const L_Vector& camera, const L_Terrain& terrain)
{
	CPlaceableCatalog& catalog = document.GetCatalog();
	L_Vector position;
	item.GetPosition(position);
	L_Vector target = position;
	const int32_t kind = item.GetKind();
	switch (catalog.translationMode)
	{
	case 1:
	{
		L_Vector meets;
		if (LineMeetsHorizontalPlane(camera, input.hitPoint, position.z, meets))
		{
			target.x += meets.x - state.dragPlanePoint.x;
			target.y += meets.y - state.dragPlanePoint.y;
			state.dragPlanePoint = meets;
		}
		const float ground = terrain.GetHeightAt(position.x, position.y);
		item.SetHeightOffset(position.z - ground);
		target.z = position.z;
		break;
	}
	case 2:
	{
		// Screen y grows downwards, hence the minus: moving up 50 pixels in a 500 pixel high view
		// lifts the item by 6 units.
		const float lift = input.clientHeight != 0 ? -float(input.dy) / float(input.clientHeight) * LiftSpan : 0.0f;
		const float ground = terrain.GetHeightAt(position.x, position.y);
		item.SetHeightOffset(position.z - ground + lift);
		target.z = position.z + lift;
		break;
	}
	default:
		// A surface under the cursor takes the item straight to the hit point instead of by the
		// mouse step.
		if (state.walkableHit)
		{
			target = state.walkablePoint;
			break;
		}
		target.x += input.hitChange.x;
		target.y += input.hitChange.y;
		target.z += input.hitChange.z;
		// For objects the stepped height survives only on a master; members and single objects get
		// a terrain height instead.
		if (kind == int32_t(PlaceableObject))
		{
			const auto& object = static_cast<const CMapObject&>(item);
			if (object.HasMembers() && object.GetGroupId() != int32_t(object.GetId()))
			{
				// A member follows the ground under its master's moved place.
				const CMapObject* master = catalog.FindObjectById(uint32_t(object.GetGroupId()));
				L_Vector at = target;
				if (master != nullptr)
					master->GetPosition(at);
				target.z = terrain.GetHeightAt(at.x + input.hitChange.x, at.y + input.hitChange.y);
			}
			else if (!object.IsMaster())
				target.z = terrain.GetHeightAt(target.x, target.y);
		}
		else
			target.z -= item.GetHeightOffset();
		break;
	}
	// Keeps the item within the terrain's edges before the grid is applied.
	target.x = std::clamp(target.x, 0.0f, terrain.GetWorldWidth());
	target.y = std::clamp(target.y, 0.0f, terrain.GetWorldHeight());
	if (const CPlaceableType* type = TypeOf(item); type != nullptr && type->snapToGrid != 0)
		SnapToGrid(terrain, type->terrainLinked != 0, target.x, target.y);
	// Translate takes a difference, not a place, so the target is turned into an offset from the
	// current position.
	item.GetPosition(position);
	item.Translate(L_Vector(target.x - position.x, target.y - position.y, target.z - position.z, 0.0f));
}
} // namespace

// Stretches the band when one is open, otherwise moves or turns the selection by one mouse step.
void DragObjects(CWedDoc& document, ObjectToolState& state, const ToolInput& input, const L_Vector& camera)
{
	CPlaceableCatalog& catalog = document.GetCatalog();
	const L_Terrain* terrain = TerrainOf(document);
	if (terrain == nullptr)
		return;
	// Searched afresh on each move, since MoveItem uses it now and EndObjectDrag uses it at the
	// drop. The first selected item is left out so that it cannot land on its own surface.
	state.walkableHit = false;
	const L_PointerList& selection = catalog.GetSelection();
	const CWorldItem* first = selection.GetHead() != nullptr ? ItemOf(selection.GetHead()) : nullptr;
	if (first != nullptr)
		state.walkableHit = FindWalkableHit(document, first, camera, input.pickDirection, state.walkablePoint);
	if (state.bandActive)
	{
		if (input.left)
		{
			// Sorts the corners so the band works in every direction: from (200, 50) to (120, 90)
			// it becomes 120, 50, 200, 90.
			state.band = L_ScreenRect{std::min(state.bandStartX, input.cursorX), std::min(state.bandStartY, input.cursorY),
				std::max(state.bandStartX, input.cursorX), std::max(state.bandStartY, input.cursorY)};
			catalog.SelectInVolume(state.band, input.shift, input.ctrl);
		}
		else
		{
			// A move with the button up means the band is over, so it closes here too.
			state.band = L_ScreenRect{0, 0, 0, 0};
			state.bandActive = false;
		}
		return;
	}
	// Only a drag that a pick started moves the selection, and only over the ground it moves
	// along: over the sky the items wait where they are.
	if (!input.left || selection.IsEmpty() || !catalog.dragInProgress || !input.hit)
		return;
	const float rotation = DragRotation(input.dx, input.dy, input.clientWidth, input.clientHeight);
	for (const L_PointerList::Node* node = selection.GetHead(); node != nullptr; node = node->next)
	{
		CWorldItem* item = ItemOf(node);
		// This sees the item before the step below moves it; EndObjectDrag checks a moved item
		// again at the drop.
		item->SetPlacementValid(catalog.CheckPlacement(item) ? 1 : 0);
		if (catalog.dragTransform == 1)
			RotateItem(catalog, *item, rotation);
		else
			MoveItem(document, state, *item, input, camera, *terrain);
	}
	catalog.RefreshPropertiesBar();
}

// Closes the band, or settles a drag and files one transform per selected item. Items that were
// only moved on screen enter the history here.
void EndObjectDrag(CWedDoc& document, ObjectToolState& state)
{
	CPlaceableCatalog& catalog = document.GetCatalog();
	if (!catalog.dragInProgress)
	{
		if (state.bandActive)
		{
			state.bandActive = false;
			state.band = L_ScreenRect{0, 0, 0, 0};
			if (UpdateHints* hints = GetObjectHintSink())
				hints->UpdateAllViews(nullptr, ItemFamily, HintSelectionChanged);
			catalog.RefreshPropertiesBar();
		}
		return;
	}
	bool merge = false;
	const bool ignore = document.IsIgnoringBoundingBoxes();
	for (const L_PointerList::Node* node = catalog.GetSelection().GetHead(); node != nullptr; node = node->next)
	{
		CWorldItem* item = ItemOf(node);
		if (catalog.dragTransform == 0)
		{
			// Only map objects are sent back. Effects and decals stay where they were dropped, as
			// does anything dropped over a walkable surface or with bounding boxes ignored.
			if (!catalog.CheckPlacement(item) && !state.walkableHit && !ignore && IsMapObjectKind(item->GetKind()))
			{
				// An invalid drop goes back to where the last action left the item.
				auto* object = static_cast<CMapObject*>(item);
				L_Vector position;
				object->GetPosition(position);
				const L_Vector& committed = object->GetCommittedPosition();
				object->Translate(L_Vector(committed.x - position.x, committed.y - position.y, committed.z - position.z, 0.0f));
				object->SetPlacementValid(1);
				catalog.CheckPlacement(object);
				// FindWalkableHit tests the surface with a ray in world space, so it must be
				// rebuilt where the object now stands.
				if (object->GetWalkableSurface() != nullptr)
					object->SetWalkableSurface(object->BuildWalkableSurface());
			}
			// Clears the invalid mark that DragObjects may have left.
			item->SetPlacementValid(1);
		}
		// RecordTransform must stand on the left of the ||, or the items after the first success
		// would never be recorded. The first filed action starts an entry and later ones merge
		// into it.
		merge = RecordTransform(document, *item, merge) || merge;
	}
	catalog.dragInProgress = false;
}

void DeleteSelectedObjects(CWedDoc& document)
{
	CPlaceableCatalog& catalog = document.GetCatalog();
	bool merge = false;
	// Each Delete takes its item off the selection, so the head is always the next one.
	while (const L_PointerList::Node* node = catalog.GetSelection().GetHead())
	{
		CWorldItem* item = ItemOf(node);
		std::unique_ptr<CDeleteItemAction> action;
		if (IsMapObjectKind(item->GetKind()))
			action = std::make_unique<CDeleteObjectsAction>();
		else if (item->GetKind() == int32_t(PlaceableEffect))
			action = std::make_unique<CDeleteEffectAction>();
		else if (item->GetKind() == int32_t(PlaceableDecal))
			action = std::make_unique<CDeleteDecalAction>();
		if (action == nullptr)
		{
			// Each pass must take the head off the selection or the loop would not end, so an item
			// without an action, or whose action fails, is deselected instead.
			catalog.DeselectItem(item);
			continue;
		}
		action->Capture(&document, *item);
		if (Record(document, std::move(action), merge))
			merge = true;
		else
			catalog.DeselectItem(item);
	}
	if (UpdateHints* hints = GetObjectHintSink())
		hints->UpdateAllViews(nullptr, DeleteFamily, HintObjectsDeleted);
}

// The variant runs from 1 to the model's count, at most 10. With 14 variants, stepping up from 10
// stays at 10 and returns without setting the type again.
void StepModelVariant(CWedDoc& document, int32_t step)
{
	CPlaceableCatalog& catalog = document.GetCatalog();
	CWorldItem* current = catalog.GetCurrentItem();
	if (current == nullptr || !IsMapObjectKind(catalog.currentKind))
		return;
	const int32_t count = std::min(current->GetVariantCount(), MaxVariants);
	if (count < 1)
		return;
	const int32_t variant = std::clamp(catalog.modelVariant + step, 1, count);
	if (variant == catalog.modelVariant)
		return;
	catalog.modelVariant = variant;
	catalog.SetCurrentType(catalog.currentKind, catalog.currentTypeIndex, variant);
}

// ---- The view's tool ----

void CObjectTool::Press(const ToolInput& input)
{
	CWedDoc& document = m_context.document;
	// Works on a copy because placing and previewing rewrite the hit point.
	ToolInput tick = input;
	if (document.GetEditSubMode() == CWedDoc::SubModePlace)
		PlaceObjectAtCursor(document, m_state, tick);
	else
		PickObject(document, m_state, tick, m_context.camera.Get().position);
	m_context.rubberBand.rectangle = m_state.band;
	m_context.rubberBand.dragging[0] = m_state.bandActive;
}

void CObjectTool::Release(const ToolInput&)
{
	// Placing is finished at the press, so a release matters only while selecting.
	if (m_context.document.GetEditSubMode() == CWedDoc::SubModeSelect)
		EndObjectDrag(m_context.document, m_state);
}

void CObjectTool::Move(const ToolInput& input)
{
	CWedDoc& document = m_context.document;
	ToolInput tick = input;
	if (document.GetEditSubMode() == CWedDoc::SubModePlace)
		MovePlacementPreview(document, m_state, tick, m_context.camera.Get().position);
	else
	{
		DragObjects(document, m_state, tick, m_context.camera.Get().position);
		m_context.rubberBand.rectangle = m_state.band;
		m_context.rubberBand.dragging[0] = m_state.bandActive;
	}
}

void CObjectTool::EndDrag()
{
	// A release over the sky: the band ends all the same.
	if (m_state.bandActive || m_context.document.GetCatalog().dragInProgress)
		if (m_context.document.GetEditSubMode() == CWedDoc::SubModeSelect)
			EndObjectDrag(m_context.document, m_state);
}

// Selecting must get moves over the sky so the band can follow the cursor; DragObjects itself
// holds dragged items still there. Placing needs a ground point.
bool CObjectTool::StepsWithoutGround() const
{
	return m_context.document.GetEditSubMode() == CWedDoc::SubModeSelect;
}

void CObjectTool::DeleteSelection()
{
	DeleteSelectedObjects(m_context.document);
}

// Alt+X clicks the lock box for the selection; the square brackets step the variant. True means
// the key was used, even if the variant was already at its end.
bool CObjectTool::KeyDown(int32_t keyCode, bool ctrl, bool alt)
{
	CWedDoc& document = m_context.document;
	if (alt && !ctrl && keyCode == 'X')
	{
		ObjectPanelModel panel(document, &m_context.hints);
		panel.ClickLock(panel.GetLockState());
		return true;
	}
	if (alt || ctrl || (keyCode != '[' && keyCode != ']'))
		return false;
	// StepModelVariant reports nothing back, so the numbers are compared and the views are told
	// only of a real change.
	const int32_t before = document.GetCatalog().modelVariant;
	StepModelVariant(document, keyCode == ']' ? 1 : -1);
	if (document.GetCatalog().modelVariant != before)
		m_context.hints.UpdateAllViews(nullptr, ViewFamily, HintVariantChanged);
	return true;
}

namespace
{
std::unique_ptr<ViewTool> MakeObjectTool(ViewToolContext& context)
{
	// The free functions above reach the views through this sink, so it is set before the tool
	// exists. The context's hints must outlive its use.
	SetObjectHintSink(&context.hints);
	return std::make_unique<CObjectTool>(context);
}
} // namespace

void RegisterObjectTool()
{
	// One tool serves every sub-mode, because its handlers choose between placing and selecting
	// themselves.
	RegisterViewTool(uint32_t(CWedDoc::ToolModeObjects), AnySubMode, MakeObjectTool);
}
