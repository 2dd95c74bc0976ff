// The terrain an undo action edits: the document's world's, once it is made. Every action asks
// this before it touches the ground, so that one replayed after its world went does nothing.
#pragma once

#include "CWedDoc.h"
#include "L_Terrain.h"

inline L_Terrain* EditableTerrain(CWedDoc* document)
{
	if (document == nullptr || !document->IsWorldLoaded())
		return nullptr;
	L_Terrain* terrain = document->GetWorld().GetTerrain();
	return terrain != nullptr && terrain->IsCreated() ? terrain : nullptr;
}
