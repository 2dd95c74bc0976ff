// The lake tool of the 3D view: on every tick whose cursor hits the ground it runs the lake
// panel's tool (0 water, 1 paint, 2 smooth, 3 roughen surface alpha) while the left button is
// held, one action a tick merged into the stroke's entry; the release refreshes the lakes and
// what depends on the water, over the ground or not.
#pragma once

#include "ViewTool.h"

#include <cstdint>

class CWedDoc;

inline constexpr char16_t LakeBrushTooSmallMessage[] = u"Your brush needs to be at least 4x4 to make a lake";
inline constexpr char16_t LakeNeedsTerrainMessage[] = u"Terrain must be present to make a lake";

class CLakeTool final : public ViewTool
{
public:
	explicit CLakeTool(ViewToolContext& context) : m_context(context) {}

	bool DecidesEveryTick() const override { return true; }
	void Step(const ToolInput& input) override;
	void EndDrag() override;

private:
	ViewToolContext& m_context;
	bool m_stroking = false; // the button was down on the last tick that reached the tool
};

// One tick of the lake tool on a document (the view's step without a view).
void LakeToolStep(CWedDoc& document, const ToolInput& input);
// "Paint Lakes" from the brush, or the message when the brush or the terrain does not allow
// it (once per press: only on the press's first tick).
void MakeLakeFromBrush(CWedDoc& document, bool merge);
// A brush moved without a press over water with a body leaves ripples under its members.
void RippleUnderBrush(CWedDoc& document);
// Registers the tool for the lakes mode, the drawing of the water and the lake repair of the
// height actions.
void RegisterLakeTool();
