#include "CPlaceableList.h"

#include "CHitRanking.h"
#include "CScriptNameRegistry.h"
#include "ItemHost.h"
#include "L_Frustum.h"
#include "L_Rasterizer.h"

namespace
{
// Takes the item's node out of a list that may hold it. The id search finds the item in the
// document's lists, whose ids are unique; a list holding an equal id twice is walked instead.
void UnlinkItem(L_PointerList& list, CWorldItem* item)
{
	L_PointerList::Node* node = nullptr;
	if (!FindItemNodeById(list, *item, node, true) || node->value != item)
		node = list.Find(item);
	if (node != nullptr)
		list.RemoveNode(node);
}
}

CPlaceableList::~CPlaceableList()
{
	Shutdown();
	// A list that was never initialised still owns what was inserted into it.
	DeleteAllItems();
}

bool CPlaceableList::Init(ItemHost* owner)
{
	if (m_initialised != 0)
		return true;
	m_owner = owner;
	m_initialised = 1;
	m_visibleItems.ReleaseAll();
	m_selectedItems.ReleaseAll();
	m_highlightedItem = nullptr;
	return true;
}

bool CPlaceableList::Shutdown()
{
	if (m_initialised == 0)
		return false;
	m_initialised = 0;
	DeleteAllItems();
	return true;
}

void CPlaceableList::DeleteAllItems()
{
	while (!m_allItems.IsEmpty())
		delete static_cast<CWorldItem*>(m_allItems.PopFront());
	m_visibleItems.ReleaseAll();
	m_selectedItems.ReleaseAll();
	m_highlightedItem = nullptr;
}

void CPlaceableList::UpdateVisibleItems()
{
	m_visibleItems.ReleaseAll();
	for (L_PointerList::Node* node = m_allItems.GetHead(); node != nullptr; node = node->next)
	{
		CWorldItem* item = ItemOfNode(node);
		item->UpdateVisibility();
		if (item->IsVisible())
			InsertItemById(item, m_visibleItems, true);
	}
}

void CPlaceableList::DrawItemHandles()
{
	for (L_PointerList::Node* node = m_visibleItems.GetHead(); node != nullptr; node = node->next)
		ItemOfNode(node)->DrawHandle(m_owner, false);
}

CWorldItem* CPlaceableList::UpdateHighlight(const L_Vector& origin, const L_Vector& direction,
	const L_Vector& cameraPosition)
{
	CHitRanking ranking;
	for (L_PointerList::Node* node = m_visibleItems.GetHead(); node != nullptr; node = node->next)
	{
		CWorldItem* item = ItemOfNode(node);
		item->SetHighlighted(0);
		if (item->HitTest(origin, direction) && !item->IsLocked())
			ranking.Offer(item, item->GetHit(origin, direction, cameraPosition));
	}
	m_highlightedItem = ranking.GetWinner();
	if (m_highlightedItem != nullptr)
		m_highlightedItem->SetHighlighted(1);
	return m_highlightedItem;
}

bool CPlaceableList::PickItem(const L_Vector& origin, const L_Vector& direction, bool add, bool toggle)
{
	// A plain click on a selected item keeps a multiple selection, so it can be dragged.
	if (!add && !toggle && (m_highlightedItem == nullptr || !m_highlightedItem->IsSelected()))
		ClearSelection();
	// Every item counts here, hidden and locked ones too; the first hit in id order wins.
	for (L_PointerList::Node* node = m_allItems.GetHead(); node != nullptr; node = node->next)
	{
		CWorldItem* item = ItemOfNode(node);
		if (!item->HitTest(origin, direction))
			continue;
		if (toggle && item->IsSelected())
			DeselectItem(item);
		else
			SelectItem(item);
		return true;
	}
	return false;
}

void CPlaceableList::SelectInVolume(const L_ScreenRect& rectangle)
{
	L_Frustum volume;
	L_Rasterizer::GetSelectionVolume(volume, rectangle);
	for (L_PointerList::Node* node = m_visibleItems.GetHead(); node != nullptr; node = node->next)
	{
		CWorldItem* item = ItemOfNode(node);
		item->SetSelected(0);
		L_Vector position;
		item->GetPosition(position);
		if (L_Frustum::IsSphereVisible(position, volume.planes, CWorldItem::HitRadius))
		{
			item->SetSelected(1);
			SelectItem(item);
		}
	}
}

CWorldItem* CPlaceableList::RemoveItem(uint32_t id)
{
	L_PointerList::Node* node = nullptr;
	if (!FindItemNodeById(m_allItems, id, node, true))
		return nullptr;
	CWorldItem* item = ItemOfNode(node);
	m_allItems.RemoveNode(node);
	UnlinkItem(m_visibleItems, item);
	UnlinkItem(m_selectedItems, item);
	// The caller may delete the item; the next plain click must not ask it whether it is
	// selected.
	if (m_highlightedItem == item)
		m_highlightedItem = nullptr;
	return item;
}

void CPlaceableList::SelectItem(CWorldItem* item)
{
	L_PointerList::Node* node = nullptr;
	if (FindItemNodeById(m_selectedItems, *item, node, true))
		return;
	item->SetSelected(1);
	InsertItemById(item, m_selectedItems, true);
}

void CPlaceableList::DeselectItem(CWorldItem* item)
{
	L_PointerList::Node* node = nullptr;
	if (!FindItemNodeById(m_selectedItems, *item, node, true))
		return;
	item->SetSelected(0);
	m_selectedItems.RemoveNode(node);
}

void CPlaceableList::ClearSelection()
{
	for (L_PointerList::Node* node = m_selectedItems.GetHead(); node != nullptr; node = node->next)
		ItemOfNode(node)->SetSelected(0);
	m_selectedItems.ReleaseAll();
}

CWorldItem* CPlaceableList::FindItem(uint32_t id) const
{
	L_PointerList::Node* node = nullptr;
	FindItemNodeById(m_allItems, id, node, true);
	return ItemOfNode(node);
}

void CPlaceableList::FileNewItem(CWorldItem* item, const L_String& typeName)
{
	if (m_owner != nullptr)
		item->SetName(m_owner->GetScriptNames().AddNumberedName(typeName));
	FileItem(item);
}

void CPlaceableList::FileItem(CWorldItem* item)
{
	InsertItemById(item, m_allItems, true);
}

CWorldItem* CPlaceableList::TakeBackItem(CWorldItem* item)
{
	if (item == nullptr || FindItem(item->GetId()) != item)
		return nullptr;
	if (m_owner != nullptr)
	{
		L_String name;
		item->GetName(name);
		m_owner->GetScriptNames().Remove(name);
	}
	return RemoveItem(item->GetId());
}
