/*
 * Turns the markers of one type into plain ripple records by walking the type's linked list, and
 * gives an empty result when the type has no list.
 */
#include "LakeRippleMarkers.h"

#include "CMarkerItem.h"
#include "CMarkerList.h"
#include "CMarkerTypeList.h"
#include "ItemListById.h"

std::vector<LakeRippleMaker> CollectRippleMarkers(const CMarkerTypeList& markers)
{
	std::vector<LakeRippleMaker> makers;
	const CMarkerList* list = markers.GetList(RippleMarkerType);
	if (list == nullptr)
		return makers;
	for (const L_PointerList::Node* node = list->GetAllItems().GetHead(); node != nullptr; node = node->next)
	{
		const CMarkerItem* marker = static_cast<const CMarkerItem*>(ItemOfNode(node));
		const std::vector<MarkerPropertyValue>& values = marker->GetValues();
		// Both values are read below, so a marker with fewer than two is skipped.
		if (values.size() < 2)
			continue;
		L_Vector position;
		marker->GetPosition(position);
		makers.push_back({position.x, position.y, values[0].floatValue, values[1].floatValue});
	}
	return makers;
}
