// The base of the document's item lists: owns the items of one kind, keeps every item, the
// visible ones and the selected ones in three lists sorted by ascending id, and does the
// picking, highlighting and rubber-band selection the tools need. A kind's list supplies only
// the creation and deletion of its items.
#pragma once

#include "CWorldItem.h"
#include "ItemListById.h"
#include "L_PointerList.h"
#include "L_Vector.h"

#include <cstdint>

class ItemHost;
struct L_ScreenRect;

class CPlaceableList
{
public:
	// Life cycle. The destructor runs Shutdown and deletes whatever items remain.
	CPlaceableList() = default;
	virtual ~CPlaceableList();
	CPlaceableList(const CPlaceableList&) = delete;
	CPlaceableList& operator=(const CPlaceableList&) = delete;

	virtual CWorldItem* CreateItem() = 0; // a new item of the list's kind
	virtual void DeleteItem(CWorldItem* item) = 0; // deletes an item of the list's kind

	bool Init(ItemHost* owner); // true; does nothing when initialised already
	bool Shutdown(); // false when not initialised; else deletes every item
	void DeleteAllItems(); // deletes the items; empties the other lists and the highlight

	// Visibility, handles and the ground.
	void UpdateVisibleItems();
	void DrawItemHandles(); // every visible item's handle, in id order, not forced
	// Puts every item on the ground (anything with GetHeightAt(x, y) -> float), at its height
	// offset unless its height is absolute.
	template <typename Ground>
	void DropItemsToTerrain(Ground&& ground);
	// One item of it.
	template <typename Ground>
	static void SeatOnGround(CWorldItem& item, Ground&& ground);

	// Picking. The camera position decides which of several hit items is nearest.
	CWorldItem* UpdateHighlight(const L_Vector& origin, const L_Vector& direction, const L_Vector& cameraPosition);
	bool PickItem(const L_Vector& origin, const L_Vector& direction, bool add, bool toggle);
	// Selects the visible items whose pick sphere meets the rectangle's clip volume. Items of
	// the selection outside it keep their place with the flag cleared: a rubber band that
	// replaces the selection clears it first.
	void SelectInVolume(const L_ScreenRect& rectangle);

	// Items and selection, all searched by id.
	CWorldItem* RemoveItem(uint32_t id); // the caller owns the item; null when no item has the id
	void SelectItem(CWorldItem* item);
	void DeselectItem(CWorldItem* item);
	void ClearSelection();
	CWorldItem* FindItem(uint32_t id) const;

	// The lists. Items enter the all-items list through InsertItemById (ascending).
	L_PointerList& GetAllItems() { return m_allItems; }
	const L_PointerList& GetAllItems() const { return m_allItems; }
	const L_PointerList& GetVisibleItems() const { return m_visibleItems; }
	const L_PointerList& GetSelectedItems() const { return m_selectedItems; }
	CWorldItem* GetHighlightedItem() const { return m_highlightedItem; }
	ItemHost* GetOwner() const { return m_owner; }
	bool IsInitialised() const { return m_initialised != 0; }

protected:
	// For the kinds' lists. A new item named "<type> n" in the owner's script names and filed
	// by id; and the list's item taken out of the lists with its name given back (null, and
	// nothing changed, when the item is not this list's), for the caller to delete.
	void FileNewItem(CWorldItem* item, const L_String& typeName);
	void FileItem(CWorldItem* item); // filed by id, its name as it is
	CWorldItem* TakeBackItem(CWorldItem* item);
	void SetHighlightedItem(CWorldItem* item) { m_highlightedItem = item; }

private:
	uint8_t m_initialised = 0;
	L_PointerList m_allItems; // owns the items
	L_PointerList m_visibleItems; // the items that passed their last visibility update
	L_PointerList m_selectedItems;
	CWorldItem* m_highlightedItem = nullptr;
	ItemHost* m_owner = nullptr;
};

template <typename Ground>
void CPlaceableList::SeatOnGround(CWorldItem& item, Ground&& ground)
{
	L_Vector position;
	item.GetPosition(position);
	position.z = ground.GetHeightAt(position.x, position.y);
	item.SetPosition(position);
}

template <typename Ground>
void CPlaceableList::DropItemsToTerrain(Ground&& ground)
{
	for (L_PointerList::Node* node = m_allItems.GetHead(); node != nullptr; node = node->next)
		SeatOnGround(*ItemOfNode(node), ground);
}
