#include "CMapObjectTypeList.h"

#include "CItemSelection.h"
#include "CObjectTypeList.h"
#include "CPlaceableCatalog.h"
#include "CWedDoc.h"
#include "DecalSetup.h"
#include "DocumentStrings.h"
#include "L_Frustum.h"
#include "L_Matrix.h"
#include "L_ModelInstance.h"
#include "L_Rasterizer.h"
#include "L_Ray.h"
#include "L_ResourceDatabase.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "PlatformTime.h"
#include "WalkableSurface.h"

#include <algorithm>

namespace
{
// The margin the far test keeps over the two reaches, against rounding in the full test.
constexpr float ReachRelativeMargin = 1.001f;
constexpr float ReachAbsoluteMargin = 0.001f;
} // namespace

CMapObjectTypeList::CMapObjectTypeList(PlaceableKind kind, CPlaceableCatalog& catalog)
	: m_catalog(catalog), m_types(GetResourceDatabase(), kind)
{
}

CMapObjectTypeList::~CMapObjectTypeList()
{
	m_types.Free();
	Shutdown();
}

bool CMapObjectTypeList::Load(CWedDoc* document)
{
	Init(document);
	m_types.ReadTypeTable();
	const bool hierarchy = m_types.ReadHierarchy();
	// Only the building list answers its hierarchy's result; nobody acts on it.
	return GetKind() == PlaceableBuilding ? hierarchy : true;
}

const CPlaceableType* CMapObjectTypeList::GetType(int32_t typeIndex) const
{
	return typeIndex < 0 ? nullptr : m_types.GetRecord(uint32_t(typeIndex));
}

uint32_t CMapObjectTypeList::GetUseCount(int32_t typeIndex) const
{
	return typeIndex >= 0 && size_t(typeIndex) < m_useCounts.size() ? m_useCounts[size_t(typeIndex)] : 0;
}

void CMapObjectTypeList::CountUse(int32_t typeIndex, bool added)
{
	if (typeIndex < 0)
		return;
	if (size_t(typeIndex) >= m_useCounts.size())
		m_useCounts.resize(size_t(typeIndex) + 1, 0);
	uint32_t& count = m_useCounts[size_t(typeIndex)];
	if (added)
		++count;
	else if (count > 0)
		--count;
}

void CMapObjectTypeList::AddMapObject(CMapObject* item)
{
	if (item == nullptr)
		return;
	InsertItemById(item, GetAllItems(), true);
	CountUse(item->GetTypeIndex(), true);
}

CMapObject* CMapObjectTypeList::CreateMapObject(int32_t typeIndex, uint32_t id, int32_t variant, int32_t modelId)
{
	const CPlaceableType* type = GetType(typeIndex);
	CWedDoc* document = GetOwner();
	if (type == nullptr || document == nullptr)
		return nullptr;
	const PlaceableKind kind = GetKind();
	const bool object = kind == PlaceableObject;

	auto* item = new CMapObject();
	item->SetKind(int32_t(kind));
	item->SetTypeIndex(typeIndex);
	item->SetId(id);
	item->SetLookup(&m_catalog);
	if (object)
		item->SetGroupId(int32_t(id)); // a new object leads its own group
	item->SetVariantCount(uint32_t(document->GetTables().GetModelEvents()[type->modelEvent].resourceCount));
	item->SetModelId(modelId);
	item->SetVariant(variant);
	item->SetModelClasses(&document->GetTables().GetModelClasses());
	// CreateModel also starts the model class's default animation from the current tick.
	if (!item->CreateModel(modelId, &document->GetModelList()))
	{
		delete item;
		PresentMessage(GetDocumentString(StringModelDidNotLoad), EditorMessageCaption, MB_OK);
		return nullptr;
	}
	L_ModelInstance* instance = item->GetModelInstance();
	if (object)
		instance->SetAlpha(0.0f, true);
	if (document->GetSettings().animateWorld == 0)
		instance->ApplyAnimationState(false);
	if (object)
	{
		if (type->stencilShadows != 0 && m_catalog.GetShadowLight() != nullptr)
			instance->SetShadowSet(0, m_catalog.GetShadowLight(), true);
		item->InstallTerrainJointCallback(document->GetWorld().GetTerrain());
	}
	item->UpdateBounds();
	item->SetType(type);
	item->hitPoints = type->maxHealth;
	if (object)
	{
		item->resourceQuantity = type->initialResources;
		item->hasHealth = type->hasHealth;
	}
	item->SetName(document->GetScriptNames().AddNumberedName(type->name));
	if (!object)
		item->ApplyTeamColor(&document->GetPlayer(0), CPlayerSettings::PlayerSlotCount, document->GetTables().GetTeamColors());
	InsertItemById(item, GetAllItems(), true);
	CountUse(typeIndex, true);
	m_catalog.SetLastCreatedItem(item);
	return item;
}

void CMapObjectTypeList::DeleteItem(CWorldItem* item)
{
	DeleteMapObject(static_cast<CMapObject*>(item));
}

void CMapObjectTypeList::DeleteMapObject(CMapObject* item)
{
	if (item == nullptr)
		return;
	CWedDoc* document = GetOwner();
	if (document != nullptr)
	{
		L_String name;
		item->GetName(name);
		document->GetScriptNames().Remove(name);
		World& world = document->GetWorld();
		item->UpdateFootprint(world, false, 0);
		// Opening the item's cells also opened those that overlapping impassable objects still
		// cover: they block them again.
		const bool blocked = item->GetType() != nullptr && item->GetType()->createsImpassable != 0;
		L_OrientedBox box;
		item->GetBoundingBox(box);
		for (int32_t kind = PlaceableUnit; blocked && kind <= int32_t(PlaceableObject); ++kind)
			for (const L_PointerList::Node* node = m_catalog.GetMapObjectList(kind)->GetAllItems().GetHead(); node != nullptr;
				 node = node->next)
			{
				CMapObject* other = MapObjectOfNode(node);
				L_OrientedBox otherBox;
				other->GetBoundingBox(otherBox);
				if (other != item && otherBox.Intersects(box, false))
					other->UpdateFootprint(world, true, 0);
			}
		ReleaseShadowDecal(*item);
	}
	if (RemoveItem(item->GetId()) != nullptr)
		CountUse(item->GetTypeIndex(), false);
	delete item;
}

void CMapObjectTypeList::DeleteAllItems()
{
	for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		ReleaseShadowDecal(*MapObjectOfNode(node));
	CPlaceableList::DeleteAllItems();
	m_useCounts.clear();
}

void CMapObjectTypeList::AttachShadowDecal(CMapObject& item)
{
	CWedDoc* document = GetOwner();
	const CPlaceableType* type = item.GetType();
	if (document == nullptr || type == nullptr || type->shadowDecal == CPlaceableType::None)
		return;
	const CDecalType* decalType = m_catalog.GetDecalType(int32_t(type->shadowDecal));
	if (decalType == nullptr)
		return;
	const L_DecalPool::Handle handle = document->GetObjectDecalPool().Allocate(0);
	if (L_DecalPool::GetDecal(handle) == nullptr)
		return;
	DecalSetupContext context;
	context.terrain = document->GetWorld().GetTerrain();
	context.cloudTexture = document->GetEditContext().GetCloudTexture();
	if (const HLMATERIAL made = item.AttachShadowDecal(handle, *decalType, context))
		m_shadowMaterials[handle] = made;
}

void CMapObjectTypeList::ReleaseShadowDecal(CMapObject& item)
{
	CWedDoc* document = GetOwner();
	if (document == nullptr || item.GetShadowDecal() == nullptr)
		return;
	ReleaseSetUpDecal(document->GetObjectDecalPool(), item.GetShadowDecal(), m_shadowMaterials);
	item.SetShadowDecal(nullptr);
}

bool CMapObjectTypeList::CheckPlacement(CWorldItem* item)
{
	const auto* checked = dynamic_cast<const CMapObject*>(item);
	if (checked == nullptr || item->GetKind() == PlaceableEffect || item->GetKind() == PlaceableDecal)
		return true;
	L_OrientedBox box;
	checked->GetBoundingBox(box);
	L_Vector position;
	checked->GetPosition(position);
	const float reach = checked->GetFootprintReach();
	bool free = true;
	for (const L_PointerList::Node* node = GetVisibleItems().GetHead(); node != nullptr; node = node->next)
	{
		CMapObject* other = MapObjectOfNode(node);
		// Two untilted footprints farther apart than their reaches cannot meet: the full test
		// (a box each, turned and scaled) runs only for the near ones.
		const float otherReach = other->GetFootprintReach();
		if (reach >= 0.0f && otherReach >= 0.0f)
		{
			L_Vector otherPosition;
			other->GetPosition(otherPosition);
			const float dx = otherPosition.x - position.x, dy = otherPosition.y - position.y;
			const float apart = (reach + otherReach) * ReachRelativeMargin + ReachAbsoluteMargin;
			if (dx * dx + dy * dy > apart * apart)
			{
				other->overlap = 0;
				continue;
			}
		}
		L_OrientedBox otherBox;
		other->GetBoundingBox(otherBox);
		if (otherBox.Intersects(box, false))
		{
			// The item's own box always meets itself: only another id blocks it.
			if (other->IdDiffers(*item))
			{
				other->overlap = 1;
				free = false;
			}
		}
		else
			other->overlap = 0;
	}
	return free;
}

void CMapObjectTypeList::ReseatItem(CMapObject& item, L_Vector position, float ground, CWalkableDecks& decks) const
{
	const bool object = GetKind() == PlaceableObject;
	float height = ground;
	const WalkableSurface* surface = nullptr;
	const WalkableTriangle* triangle =
		decks.IsEmpty() ? nullptr : decks.FirstTriangleUnder(position.x, position.y, ground + RayStart, surface);
	if (triangle != nullptr && !(object && surface->GetOwner() == &item))
		height = triangle->GetHeight(position.x, position.y);
	if (object)
		item.Translate(L_Vector(0.0f, 0.0f, height - position.z, 0.0f));
	else
	{
		position.z = height;
		item.SetPosition(position);
	}
	// Surfaces built for objects belong to the object, not to the document's pool, which
	// therefore has nothing to take back.
	if (item.GetWalkableSurface() != nullptr)
	{
		item.SetWalkableSurface(item.BuildWalkableSurface());
		decks.Refresh(item);
	}
}

void CMapObjectTypeList::DropItemsToTerrain(const L_Terrain& terrain)
{
	std::vector<const CMapObject*> walkable;
	m_catalog.GetObjects().GatherWalkableObjects(walkable);
	CWalkableDecks decks;
	decks.Assign(walkable);
	for (const L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
	{
		CMapObject& item = *MapObjectOfNode(node);
		if (!Reseats(item))
			continue;
		L_Vector position;
		item.GetPosition(position);
		ReseatItem(item, position, terrain.GetHeightAt(position.x, position.y), decks);
	}
}

namespace
{
// The box of the points a ray can find on the item's walkable surface; false when it has none.
bool WalkableBox(const WalkableSurface* surface, ReseatChanges::Box& box)
{
	L_Vector lower, upper;
	if (surface == nullptr || !surface->GetBounds(lower, upper))
		return false;
	box = ReseatChanges::Box{lower.x, lower.y, upper.x, upper.y};
	return true;
}
}

void CMapObjectTypeList::DropItemsToTerrain(const L_Terrain& terrain, CReseatIndex& index, uint32_t list, ReseatChanges& changes)
{
	std::vector<uint32_t>& ranks = changes.ranks;
	index.FindOnSelectedVertices(list, ranks);
	// Only the objects' surfaces carry items.
	const bool carries = GetKind() == PlaceableObject;
	// The objects go in list order, as a deck that moves carries the items after it; other
	// items stand on no deck of their own list, so their order changes nothing.
	if (!changes.surfaces.empty())
	{
		for (const ReseatChanges::Box& box : changes.surfaces)
			index.FindInBox(list, box.minX, box.minY, box.maxX, box.maxY, 0, ranks);
		std::sort(ranks.begin(), ranks.end());
		ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
	}
	else if (carries)
		std::sort(ranks.begin(), ranks.end());
	if (ranks.empty())
		return;
	// As the whole pass does: the walkable objects as they are when the list's turn comes. A
	// pass only builds surfaces again, never gives one to an object without one, and a deck
	// whose surface is gone has no box: the decks gathered for the first list serve them all.
	if (!changes.decksGathered)
	{
		const std::vector<const CMapObject*>& walkable = index.GetWalkableObjects();
		if (!changes.decks.IsCurrent(walkable))
			changes.decks.Assign(walkable);
		changes.decksGathered = true;
	}
	CWalkableDecks& decks = changes.decks;
	const std::vector<CReseatIndex::Entry>& entries = index.GetEntries(list);
	// The ground under each item from the index's copy of its place, which the pass does not
	// move across: one run of independent look-ups before the items are touched.
	std::vector<float>& grounds = changes.grounds;
	auto findGrounds = [&](size_t from)
	{
		grounds.resize(ranks.size());
		for (size_t k = from; k < ranks.size(); ++k)
			grounds[k] = terrain.GetHeightAt(entries[ranks[k]].x, entries[ranks[k]].y);
	};
	findGrounds(0);
	for (size_t k = 0; k < ranks.size(); ++k)
	{
		const uint32_t rank = ranks[k];
		CMapObject& item = *static_cast<CMapObject*>(entries[rank].item);
		if (!Reseats(item))
			continue;
		L_Vector was;
		item.GetPosition(was);
		const WalkableSurface* had = carries ? item.GetWalkableSurface() : nullptr;
		ReseatChanges::Box before, after;
		const bool hadSurface = WalkableBox(had, before);
		ReseatItem(item, was, grounds[k], decks);
		if (!carries)
			continue;
		const bool hasSurface = WalkableBox(item.GetWalkableSurface(), after);
		L_Vector is;
		item.GetPosition(is);
		// A surface built again where it was is the same surface.
		if ((!hadSurface && !hasSurface) || (hadSurface == hasSurface && was == is))
			continue;
		// The items still to come that stand under the surface as it was or as it is now.
		const size_t known = ranks.size();
		for (const ReseatChanges::Box* box : {hadSurface ? &before : nullptr, hasSurface ? &after : nullptr})
			if (box != nullptr)
			{
				changes.surfaces.push_back(*box);
				index.FindInBox(list, box->minX, box->minY, box->maxX, box->maxY, rank + 1, ranks);
			}
		if (ranks.size() != known)
		{
			std::sort(ranks.begin() + ptrdiff_t(k) + 1, ranks.end());
			ranks.erase(std::unique(ranks.begin() + ptrdiff_t(k) + 1, ranks.end()), ranks.end());
			findGrounds(k + 1);
		}
	}
}

void CMapObjectTypeList::ResetGroupGuards()
{
	for (const L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		MapObjectOfNode(node)->ClearPropagationGuard();
}

void CMapObjectTypeList::PauseAnimations()
{
	for (const L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		if (L_ModelInstance* instance = MapObjectOfNode(node)->GetModelInstance())
			instance->PauseAnimation(false);
}

void CMapObjectTypeList::ResumeAnimations(uint32_t tick)
{
	for (const L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		if (L_ModelInstance* instance = MapObjectOfNode(node)->GetModelInstance())
			instance->RestartAnimation(tick, false);
}

void CMapObjectTypeList::ShowModels(bool show)
{
	const uint32_t tick = GetTickCount();
	for (const L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		if (L_ModelInstance* instance = MapObjectOfNode(node)->GetModelInstance())
		{
			instance->SetAllPartFlags(true, show);
			instance->SetWorldMatrix(tick, L_Matrix(), false);
		}
}

void CMapObjectTypeList::ApplyTeamColors()
{
	CWedDoc* document = GetOwner();
	if (document == nullptr)
		return;
	for (const L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		MapObjectOfNode(node)->ApplyTeamColor(&document->GetPlayer(0), CPlayerSettings::PlayerSlotCount,
			document->GetTables().GetTeamColors());
}

uint32_t CMapObjectTypeList::CountPlayerItems(int32_t player) const
{
	uint32_t count = 0;
	for (const L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		count += MapObjectOfNode(node)->player == player ? 1u : 0u;
	return count;
}

void CMapObjectTypeList::SelectInVolume(const L_ScreenRect& rectangle, bool add)
{
	SelectListInVolume(*this, &m_catalog, rectangle, add,
		[](const CWorldItem& item, const L_Frustum& volume)
		{
			L_OrientedBox box;
			static_cast<const CMapObject&>(item).GetBoundingBox(box);
			return box.IntersectsFrustum(volume);
		});
}
