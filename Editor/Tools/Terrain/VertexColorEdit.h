// What the two vertex colour actions share: the stored colours written back, and the rebuild
// of the patches a colour edit dirtied (colours bend no normals, so only the buffers refill).
#pragma once

#include "CTerrainEditContext.h"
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
