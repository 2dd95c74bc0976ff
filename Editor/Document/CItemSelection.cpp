#include "CItemSelection.h"

void CItemSelection::ApplyBand(std::vector<CWorldItem*>& selected, std::vector<CWorldItem*>& deselected)
{
	for (CWorldItem* item : deselected)
		DeselectItem(item);
	for (CWorldItem* item : selected)
		SelectItem(item);
}
