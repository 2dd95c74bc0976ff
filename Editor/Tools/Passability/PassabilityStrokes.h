// The passability tool's recording operations and stroke steps. A dab is recorded only with a
// world, a brush footprint and, for the two layer masks, a current layer; it goes to the
// history as a sub-action of the current entry when the left button is down now and was down
// on the previous tick, else as a new entry. A dab that changes no cell is still recorded.
#pragma once

#include <cstdint>

class CWedDoc;

bool RecordPaintImpassability(CWedDoc& document, uint8_t value, bool merge);
bool RecordPaintPassability(CWedDoc& document, uint8_t value, bool merge);
bool RecordPaintRoadblocks(CWedDoc& document, uint8_t value, bool merge);
// "Clear User Impassability" and "Clear User Passability": a new entry for the current layer;
// nothing without one.
bool RecordClearImpassability(CWedDoc& document);
bool RecordClearPassability(CWedDoc& document);

// The stroke's steps in the place sub-mode: a press and every move with the left button held
// paint one dab of the document's paint mode (Ctrl erases); the release computes both layers
// and the shown one again from the painted masks.
void PassabilityStrokeStart(CWedDoc& document, bool ctrl);
void PassabilityStrokeContinue(CWedDoc& document, bool ctrl);
void PassabilityStrokeEnd(CWedDoc& document);
