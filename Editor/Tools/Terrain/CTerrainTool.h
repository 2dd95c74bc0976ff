// The terrain tool of the 3D view: on every tick whose cursor hits the ground it runs the step
// of the document's terrain sub-tool. While the left button is held the height sub-tools
// record one action a tick, merged into the stroke's history entry; the release refreshes what
// depends on the terrain's shape, wherever the cursor is when the button comes up (a release
// over the sky reaches the tool only as the end of the drag). SelectVertices adds the footprint to the vertex selection
// (Ctrl takes it out). The texture and colour sub-tools paint; the dropper picks the paint
// colour from the vertex nearest the cursor.
#pragma once

#include "CBrushFootprint.h"
#include "L_Vector.h"
#include "ViewTool.h"

#include <cstdint>
#include <span>

class L_Terrain;

class CTerrainTool final : public ViewTool
{
public:
	// The dropper's update: the terrain panel shows the picked colour.
	static constexpr uint32_t DropperHintFamily = 5;
	static constexpr int32_t DropperHintCode = 62;

	explicit CTerrainTool(ViewToolContext& context) : m_context(context) {}

	bool DecidesEveryTick() const override { return true; }
	void Step(const ToolInput& input) override;
	// The colour sub-tool picks colours while Shift is held, and shows no footprint then.
	bool ShowsBrushFootprint() const override;
	void EndDrag() override;

	float GetFlattenTarget() const { return m_flattenTarget; }
	// How many height strokes ended here, each refreshing what follows the terrain's shape.
	uint32_t GetStrokeEndCount() const { return m_strokeEnds; }

private:
	void PushPull(const ToolInput& input);
	void PaintTextures(const ToolInput& input);
	void PickColour(const ToolInput& input);
	void EndStroke();
	float FlattenTarget(const ToolInput& input, bool merge);

	// What the stroke being painted changes, and so what its end refreshes.
	enum class StrokeKind
	{
		None, // nothing recorded since the last end
		Shape, // heights: lakes, passability and the minimap
		Surface, // textures and colours: the minimap
	};
	static StrokeKind KindOf(int32_t subTool);

	ViewToolContext& m_context;
	StrokeKind m_stroke = StrokeKind::None;
	float m_flattenTarget = 0.0f; // the stroke's, chosen on its first tick
	uint32_t m_strokeEnds = 0;
	bool m_shiftHeld = false; // Shift on the last tick
	L_Vector m_lastPainted{-1.0f, -1.0f, -1.0f}; // where the texture brush last painted
};

// Registers the terrain tool with the view: its steps for the terrain mode, the brush
// footprint that follows the cursor, and the footprint and the selected vertices in the frame.
void RegisterTerrainTool();

// The frame's parts: the footprint's markers (terrain, lake and passability modes, not while
// pushing, pulling or picking colours; the tool in use hides them while Shift picks colours) and
// the selected vertices' markers.
void DrawBrushFootprint(CWedDoc& document);
void DrawSelectedVertices(CWedDoc& document);
// The markers of the selected vertices: each the selection's wire sphere at its vertex, in the
// world's coordinates. Only the markers whose spheres reach into the rasterizer's frustum are
// drawn, all of them in a few draws of the rasterizer's batch of spheres.
void DrawSelectionMarkers(const L_Terrain& terrain, std::span<const FootprintVertex> selected);
