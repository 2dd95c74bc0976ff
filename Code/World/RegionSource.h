// What a layer's regions were last built from: the layer's grid, the roadblock mask, the
// layer's size limit and the terrain's cell grid. The same cells build the same regions, so a
// build over cells that did not change keeps the regions and only brings their heights up to
// date, which a surface that did not change spares as well. Empty (matching nothing) until a
// build takes it, and again once the regions come from anywhere else (a file).
#pragma once

#include "L_BitArray.h"
#include "L_Terrain.h"

#include <cstdint>

class PassabilityGrid;

class RegionSource
{
public:
	// True when a build from these would cut exactly the regions the last one cut.
	bool Matches(const PassabilityGrid& grid, const L_BitArray& roadblocks, int32_t sizeLimit, const L_Terrain& terrain) const;
	// Remembers what a build just cut its regions from, over the terrain's present surface.
	void Take(const PassabilityGrid& grid, const L_BitArray& roadblocks, int32_t sizeLimit, const L_Terrain& terrain);
	void Forget();
	// Whether the regions' heights were taken on the terrain's present surface; TakeSurface
	// says they now are.
	bool IsOnSurface(const L_Terrain& terrain) const { return m_valid && m_shape == terrain.GetShapeStamp(); }
	void TakeSurface(const L_Terrain& terrain) { m_shape = terrain.GetShapeStamp(); }

private:
	static bool SameBits(const L_BitArray& a, const L_BitArray& b);

	bool m_valid = false;
	L_BitArray m_grid;
	L_BitArray m_roadblocks;
	int32_t m_sizeLimit = 0;
	uint32_t m_columns = 0, m_rows = 0;
	float m_spacing = 0.0f;
	uint64_t m_shape = 0;
};
