// The terrain's baked shadows: a ray from every vertex towards the sun finds the vertices the
// terrain hides from it, and counting the hidden vertices around each one softens the edge.
// The levels go into the terrain's vertices (0 lit .. 63 darkest); the bake is not undoable.
// The rays run on worker threads over the terrain, which they only read; the levels do not
// depend on how many threads there are.
#pragma once

#include "L_Color.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class CGlobalIllumination;
class CWedDoc;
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

// The direction from the map towards the sun the bake uses: the sun's point of the time of day,
// lowered by the shadow length (1: 0.4 of the map's depth above it, 0: 0.1).
L_Vector ShadowBakeDirection(const CGlobalIllumination& global, float width, float height);
// The vertices whose ray towards the sun meets the terrain; threads 0 takes the machine's.
ShadowMask ComputeShadowMask(const L_Terrain& terrain, const L_Vector& towardsSun, uint32_t threads = 0);
// A shadowed vertex's level: 64 at smoothing 0, else 64 times the share of shadowed vertices in
// the square of side 2s + 1 around it, those beyond the map counting as lit. 0 when lit.
float ShadowLevelAt(const ShadowMask& mask, uint32_t column, uint32_t row, uint32_t smoothing);
// Clears the levels, computes and writes them with the shadow colour, and refreshes the
// terrain's colours; false without a terrain. The document is marked modified.
bool BakeTerrainShadows(CWedDoc& document, uint32_t smoothing, L_Color color, uint32_t threads = 0);
// Every level back to 0; false without a terrain.
bool ClearTerrainShadows(CWedDoc& document);

// What the "Terrain shadow calculation" dialog shows and does, without a window: the shadow
// colour and the smoothing level its up-down arrows step (2 at first, 0 to 4).
class ShadowDialogModel
{
public:
	static constexpr char16_t Warning[] = u"The process can take up to a few minutes. Are you sure to proceed ?";

	explicit ShadowDialogModel(CWedDoc* document);

	uint32_t GetSmoothing() const { return m_smoothing; }
	// An arrow's delta (the position less it is the new level); false, nothing changed, when it
	// would leave 0..4 from an end.
	bool StepSmoothing(int32_t delta);
	L_Color GetColor() const { return m_color; }
	void SetColor(L_Color color) { m_color = color; }
	// "Start calculation" after the warning: only a confirmed start bakes. True when it baked.
	bool Start(bool confirmed, uint32_t threads = 0);

private:
	CWedDoc* m_document;
	uint32_t m_smoothing = 2;
	L_Color m_color = L_Color::Black;
};
