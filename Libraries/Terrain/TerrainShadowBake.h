// The terrain's baked shadows, without a document: a ray from every vertex towards the sun
// finds the vertices the terrain hides from it, and counting the hidden vertices around each
// one softens the edge. The levels go into the terrain's vertices (0 lit .. 63 darkest). The
// editor's "Calculate shadows..." and the sample-content builder both bake through here, so a
// shipped level shows the shadows the editor would give it.
// The rays run on worker threads over the terrain, which they only read; the levels do not
// depend on how many threads there are.
#pragma once

#include "L_Color.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class L_Terrain;

struct ShadowMask
{
	uint32_t columns = 0, rows = 0; // vertices
	std::vector<uint8_t> shadowed; // row by row: row * columns + column

	bool IsShadowed(int64_t column, int64_t row) const
	{
		return column >= 0 && row >= 0 && column < int64_t(columns) && row < int64_t(rows) &&
			shadowed[size_t(row) * columns + size_t(column)] != 0;
	}
};

inline constexpr uint32_t MaximumShadowSmoothing = 4;

// Where the sun stands over a map of the given width at time t (0..1 of a day): from x = W at
// sunrise to 0 at sunset, and the moon back from 0 to W during the night.
float SunDayFraction(float t, float sunrise, float sunset);
float SunNightFraction(float t, float sunrise, float sunset); // 0 when the night has no length
float SunPointX(float t, float sunrise, float sunset, float width);
// The direction from the map's centre towards the sun the bake uses: the sun's point at sunX on
// the map's near edge, lowered by the shadow length (1: 0.4 of the map's depth above it, 0: 0.1).
L_Vector ShadowBakeDirection(float sunX, float shadowLength, float width, float height);
// The vertices whose ray towards the sun meets the terrain; threads 0: one a processor this
// process may run on.
ShadowMask ComputeShadowMask(const L_Terrain& terrain, const L_Vector& towardsSun, uint32_t threads = 0);
// A shadowed vertex's level: 64 at smoothing 0, else 64 times the share of shadowed vertices in
// the square of side 2s + 1 around it, those beyond the map counting as lit. 0 when lit.
float ShadowLevelAt(const ShadowMask& mask, uint32_t column, uint32_t row, uint32_t smoothing);
// Writes the mask's levels at the smoothing (at most 4) with the shadow colour over levels
// already cleared, and refreshes the terrain's colours.
void ApplyShadowMask(L_Terrain& terrain, const ShadowMask& mask, uint32_t smoothing, L_Color color);
// Clears the levels, computes and writes them; false without a created terrain.
bool BakeShadowLevels(
	L_Terrain& terrain, const L_Vector& towardsSun, uint32_t smoothing, L_Color color, uint32_t threads = 0);
