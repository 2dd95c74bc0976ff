// What the two vertex colour actions share: the stored colours written back, and the rebuild
// of the patches a colour edit dirtied (colours bend no normals, so only the buffers refill).
#pragma once

#include "CBrushFootprint.h"
#include "CTerrainEditContext.h"
#include "CWedDoc.h"
#include "EditableTerrain.h"
#include "L_Color.h"
#include "L_Terrain.h"

#include <cstdint>
#include <vector>

inline void RebuildColoredPatches(CTerrainEditContext& context)
{
	context.RebuildDirtyPatches();
	context.RefillDirtyPatchBuffers();
}

// False when the lists disagree in length; nothing is written then.
inline bool RestoreVertexColors(L_Terrain& terrain, const std::vector<uint32_t>& indices, const std::vector<uint32_t>& colors)
{
	if (indices.size() != colors.size())
		return false;
	for (size_t n = 0; n < indices.size(); ++n)
		if (indices[n] < terrain.GetVertexCount())
			terrain.SetDiffuseColor(indices[n], L_Color(colors[n]));
	return true;
}

// The Undo both colour actions share: the footprint, the stored colours and the dirty sets put
// back and the patches rebuilt. False, with nothing changed, without an editable terrain or when
// the lists disagree.
inline bool UndoVertexColorEdit(CWedDoc& document, const CBrushFootprint& footprint, const std::vector<uint32_t>& indices,
	const std::vector<uint32_t>& colors, const CTerrainDirtySnapshot& snapshot)
{
	L_Terrain* terrain = EditableTerrain(&document);
	if (terrain == nullptr)
		return false;
	document.GetFootprint() = footprint;
	if (!RestoreVertexColors(*terrain, indices, colors))
		return false;
	CTerrainEditContext& context = document.GetEditContext();
	context.RestoreDirtySets(snapshot);
	RebuildColoredPatches(context);
	return true;
}
