/*
 * Creates and deletes decal items so that each engine decal taken from the document's pool returns
 * to it along with any material made for it. TakeDecal and ReleaseDecal are the two halves of
 * this, for placed items and the preview alike, and m_madeMaterials links them by handle. Both
 * reach the pool through the list's owner, so decals have to be released while the owner is set.
 * The base list knows nothing of decals, so the deleting methods here release them first.
 */
#include "CDecalTypeList.h"

#include "CItemSelection.h"
#include "ItemHost.h"
#include "L_Frustum.h"
#include "L_MaterialManager.h"
#include "L_OrientedBox.h"
#include "L_Rasterizer.h"
#include "L_ResourceDatabase.h"
#include "World.h"

CDecalTypeList::CDecalTypeList() : CDecalTypeList(GetResourceDatabase())
{
}

CDecalTypeList::CDecalTypeList(L_ResourceDatabase& database) : m_types(database)
{
}

CDecalTypeList::~CDecalTypeList()
{
	// The base destructor would delete the items without giving their decals back.
	if (!Shutdown())
	{
		// Shutdown does nothing for a list that is not initialised, so whatever it still holds is
		// deleted here.
		DeleteAllItems();
		DeletePreview();
	}
}

bool CDecalTypeList::Load(ItemHost* document)
{
	if (IsInitialised())
		return true;
	// Sets the owner first, since DeletePreview needs it to give a leftover preview's decal back.
	Init(document);
	DeletePreview();
	return m_types.ReadTypeTable();
}

bool CDecalTypeList::Shutdown()
{
	if (!IsInitialised())
		return false;
	// The types may go before the items, because ReleaseDecal works from the handle and the
	// material map, not from the type.
	m_types.Free();
	DeletePreview();
	DeleteAllItems();
	CPlaceableList::Shutdown();
	return true;
}

void CDecalTypeList::DeleteAllItems()
{
	// This walk only releases decals and removes no node, so node->next stays valid; the base call
	// then deletes the items.
	for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		ReleaseDecal(*static_cast<CDecalItem*>(ItemOfNode(node)));
	CPlaceableList::DeleteAllItems();
}

void CDecalTypeList::TakeDecal(CDecalItem& item, const CDecalType& type, DecalUse use)
{
	ItemHost* document = GetOwner();
	if (document == nullptr)
		return;
	const L_DecalPool::Handle handle = document->GetDecalPool().Allocate(0);
	L_Decal* decal = L_DecalPool::GetDecal(handle);
	// With the pool used up the item's handle stays null, and nothing has to be undone.
	if (decal == nullptr)
		return;
	item.SetDecal(handle);
	DecalSetupContext context;
	context.terrain = document->GetWorld().GetTerrain();
	context.cloudTexture = m_cloudTexture;
	// A null result means that no material was made, so the map holds only decals with one to
	// release.
	if (const HLMATERIAL made = SetUpDecal(*decal, type, use, context, &item, nullptr))
		m_madeMaterials[handle] = made;
}

void CDecalTypeList::ReleaseDecal(CDecalItem& item)
{
	const L_DecalPool::Handle handle = item.GetDecalHandle();
	ItemHost* document = GetOwner();
	if (handle == nullptr || document == nullptr)
		return;
	ReleaseSetUpDecal(document->GetDecalPool(), handle, m_madeMaterials);
	// With the handle cleared, a second release of the same item returns early.
	item.SetDecal(nullptr);
}

CDecalItem* CDecalTypeList::CreateItem(int32_t typeIndex, uint32_t id, bool named)
{
	ItemHost* document = GetOwner();
	// A negative index wraps to a huge one, -1 to 4294967295, and so lies past the records and
	// gives null.
	const CDecalType* type = GetType(uint32_t(typeIndex));
	if (document == nullptr || type == nullptr)
		return nullptr;
	CDecalItem* item = new CDecalItem;
	item->SetId(id);
	item->SetTypeIndex(typeIndex);
	item->SetKind(PlaceableDecal);
	// A full pool leaves the item without a decal; it is placed all the same and keeps its
	// values.
	TakeDecal(*item, *type, DecalUse::Placed);
	if (named)
		FileNewItem(item, type->name);
	else
		FileItem(item);
	return item;
}

void CDecalTypeList::DeleteItem(CWorldItem* item)
{
	// When the list does not give the item up, it is neither released nor deleted.
	if (TakeBackItem(item) == nullptr)
		return;
	ReleaseDecal(*static_cast<CDecalItem*>(item));
	delete item;
}

void CDecalTypeList::DeletePreview()
{
	if (m_preview == nullptr)
		return;
	ReleaseDecal(*m_preview);
	delete m_preview;
	m_preview = nullptr;
}

bool CDecalTypeList::SetPreview(int32_t typeIndex)
{
	// The old preview goes even when the new index turns out to be invalid, which is how -1 clears
	// it. Its decal is also back in the pool before the next one is taken.
	DeletePreview();
	const CDecalType* type = GetType(uint32_t(typeIndex));
	if (typeIndex == -1 || type == nullptr)
		return false;
	// The preview is never filed in the list, so DeleteAllItems does not reach it and
	// DeletePreview has to.
	m_preview = new CDecalItem;
	m_preview->SetTypeIndex(typeIndex);
	m_preview->SetKind(PlaceableDecal);
	TakeDecal(*m_preview, *type, DecalUse::Preview);
	// True means that a preview exists; with a full pool it may have no decal.
	return true;
}

bool CDecalTypeList::CheckPlacement(const CWorldItem& item) const
{
	// Has to come before the cast below, which is valid only for decal items.
	if (item.GetKind() != PlaceableDecal)
		return true;
	L_OrientedBox box;
	static_cast<const CDecalItem&>(item).GetBox(box);
	for (L_PointerList::Node* node = GetVisibleItems().GetHead(); node != nullptr; node = node->next)
	{
		const CDecalItem* other = static_cast<const CDecalItem*>(ItemOfNode(node));
		// An item already in the list would otherwise meet its own box and block its own move.
		if (other->GetId() == item.GetId())
			continue;
		L_OrientedBox otherBox;
		other->GetBox(otherBox);
		// Boxes with half-sizes of 2 whose centres lie 3 apart on x, and level on the other axes,
		// overlap, so the placement is refused.
		if (box.Intersects(otherBox, false))
			return false;
	}
	return true;
}

void CDecalTypeList::SelectInVolume(const L_ScreenRect& rectangle, bool add)
{
	SelectListInVolume(*this, m_selection, rectangle, add,
		[](const CWorldItem& item, const L_Frustum& volume)
		{
			L_OrientedBox box;
			static_cast<const CDecalItem&>(item).GetBox(box);
			return box.IntersectsFrustum(volume);
		});
}
