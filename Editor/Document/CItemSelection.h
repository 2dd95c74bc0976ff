// What a list's rubber band adds items to and takes them from: the catalogue's selection,
// which spans every kind. A list given none keeps the selection in its own selected list.
#pragma once

#include "CPlaceableList.h"
#include "L_Frustum.h"
#include "L_Rasterizer.h"

#include <vector>

class CWorldItem;

// An item of a rubber band's tick with its id, read while the item was at hand: sorting and
// merging by id then need not go back to items that lie all over memory.
struct CBandItem
{
	uint32_t id;
	CWorldItem* item;
};

class CItemSelection
{
public:
	virtual ~CItemSelection() = default;
	// Marks the item selected and files it by id, unless an item of its id is there already.
	virtual void SelectItem(CWorldItem* item) = 0;
	// Marks the item unselected and takes it out, when an item of its id is there.
	virtual void DeselectItem(CWorldItem* item) = 0;
	// A rubber band's tick at once: DeselectItem on each item of deselected and SelectItem on
	// each of selected (ids are unique, so the order between them does not matter). A selection
	// of many items does it in one pass rather than one search per item. The lists are the
	// caller's scratch.
	virtual void ApplyBand(std::vector<CBandItem>& selected, std::vector<CBandItem>& deselected);
};

// How much of an item the rubber band's test reads, in 64-byte lines from its start, and how
// many items ahead of the tested one it is asked for.
constexpr size_t PrefetchedLines = 6;
constexpr size_t PrefetchDistance = 4;

// The rubber band of the catalogue's lists: every visible, unlocked item of the list that
// meets the rectangle's clip volume (meets(item, volume)) is marked selected and filed in the
// selection (the list's own when null); without add every other one is marked unselected and
// taken out.

template <typename Meets>
void SelectListInVolume(CPlaceableList& list, CItemSelection* selection, const L_ScreenRect& rectangle, bool add, Meets meets)
{
	L_Frustum volume;
	L_Rasterizer::GetSelectionVolume(volume, rectangle);
	std::vector<CBandItem> selected, deselected;
	// The items lie far apart in memory and each test reads a few lines of one: an item some
	// places ahead is asked for while this one is tested.
	L_PointerList::Node* ahead = list.GetVisibleItems().GetHead();
	for (size_t n = 0; n < PrefetchDistance && ahead != nullptr; ++n)
		ahead = ahead->next;
	for (L_PointerList::Node* node = list.GetVisibleItems().GetHead(); node != nullptr; node = node->next)
	{
		CWorldItem* item = ItemOfNode(node);
		if (ahead != nullptr)
		{
			const char* lines = static_cast<const char*>(ahead->value);
			for (size_t line = 0; line < PrefetchedLines; ++line)
				__builtin_prefetch(lines + 64 * line);
			ahead = ahead->next;
		}
		if (item->IsLocked())
			continue;
		const bool inside = meets(*item, volume);
		if (!inside && add)
			continue;
		item->SetSelected(inside ? 1 : 0);
		if (selection == nullptr)
			inside ? list.SelectItem(item) : list.DeselectItem(item);
		else
			(inside ? selected : deselected).push_back({item->GetId(), item});
	}
	if (selection != nullptr)
		selection->ApplyBand(selected, deselected);
}
