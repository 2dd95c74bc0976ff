/*
 * Falls back to one virtual call per item, deselections before selections.
 */
#include "CItemSelection.h"

void CItemSelection::ApplyBand(std::vector<CBandItem>& selected, std::vector<CBandItem>& deselected)
{
	for (const CBandItem& band : deselected)
		DeselectItem(band.item);
	for (const CBandItem& band : selected)
		SelectItem(band.item);
}
