// The editor's bake of the terrain's shadows: the sun of the document's time of day, the
// progress stages, the document marked modified and the minimap redrawn around the shared bake.
// The bake is not undoable.
#pragma once

#include "L_Color.h"
#include "L_Vector.h"
#include "TerrainShadowBake.h"

#include <cstdint>

class CGlobalIllumination;
class CWedDoc;

// The direction from the map towards the sun the bake uses: the sun's point of the time of day,
// lowered by the shadow length (1: 0.4 of the map's depth above it, 0: 0.1).
L_Vector ShadowBakeDirection(const CGlobalIllumination& global, float width, float height);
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
