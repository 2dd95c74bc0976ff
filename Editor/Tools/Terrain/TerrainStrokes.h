// The recording operations of the terrain height tools: each makes its action, lets it capture
// the document, runs its Do once and hands it to the history, as a sub-action of the current
// entry when the left button is down now and was down on the previous tick (the stroke goes
// on), else as a new entry. A Do that fails still goes to the history.
#pragma once

#include <cstdint>

class CWedDoc;

void RecordPaintHeight(CWedDoc& document, bool raise, bool merge);
void RecordSmoothTerrain(CWedDoc& document, int32_t centreWeight, bool merge);
void RecordRoughenTerrain(CWedDoc& document, float amount, bool merge);
void RecordFlattenTerrain(CWedDoc& document, float target, bool merge);
void RecordMoveSelectedVerts(CWedDoc& document, float delta, bool fine, bool merge);
void RecordPaintTextures(CWedDoc& document, bool merge);
void RecordPaintVertexColor(CWedDoc& document, bool white, bool merge);
void RecordSmoothVertexColor(CWedDoc& document, int32_t centreWeight, bool merge);

// The dropper: the colour of the vertex nearest to (x, y) becomes the paint colour (red low);
// false off the terrain.
bool PickPaintColor(CWedDoc& document, float x, float y);

// What depends on the terrain's shape, after a height stroke: the lakes' water, passability
// layers 0 and 1 and the shown layer, and the minimap when it is shown.
void RefreshAfterHeightStroke(CWedDoc& document);
