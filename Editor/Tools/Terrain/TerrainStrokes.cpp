#include "TerrainStrokes.h"

#include "CWedDoc.h"
#include "DocumentObserver.h"
#include "L_Terrain.h"
#include "TerrainHeightActions.h"

#include <memory>

namespace
{
template <typename Action, typename... Parameters>
void Record(CWedDoc& document, bool merge, Parameters... parameters)
{
	auto action = std::make_unique<Action>();
	action->Capture(document, parameters...);
	action->Do();
	document.GetHistory().AddHistoryEntry(action.release(), merge);
}
} // namespace

void RecordPaintHeight(CWedDoc& document, bool raise, bool merge)
{
	Record<CPaintHeightAction>(document, merge, raise);
}

void RecordSmoothTerrain(CWedDoc& document, int32_t centreWeight, bool merge)
{
	Record<CSmoothTerrainAction>(document, merge, centreWeight);
}

void RecordRoughenTerrain(CWedDoc& document, float amount, bool merge)
{
	Record<CRoughenTerrainAction>(document, merge, amount);
}

void RecordFlattenTerrain(CWedDoc& document, float target, bool merge)
{
	Record<CFlattenTerrainAction>(document, merge, target);
}

void RecordMoveSelectedVerts(CWedDoc& document, float delta, bool fine, bool merge)
{
	Record<CMoveSelectedVertsAction>(document, merge, delta, fine);
}

void RefreshAfterHeightStroke(CWedDoc& document)
{
	if (L_Terrain* terrain = document.IsWorldLoaded() ? document.GetWorld().GetTerrain() : nullptr; terrain != nullptr && terrain->IsCreated())
		document.GetLakes().RefreshAllLakes(*terrain);
	document.RefreshPassabilityLayers();
	document.RefreshPassabilityLayer(document.GetShownPassabilityLayer());
	if (DocumentObserver* observer = document.GetObserver())
		observer->RefreshMinimap();
}
