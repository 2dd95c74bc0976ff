// The tools the 3D view runs on its input ticks, one small class per tool mode (and edit
// sub-mode) with its own state, registered by the tool that brings it. On a tick whose cursor
// hits the ground the view calls the current mode's tool: press when the left button went
// down, release when it came up, move when the cursor moved, in that order (press and release
// never on the same tick); a tool that decides for itself (terrain, lakes) gets Step on every
// such tick instead. A tool that needs no ground (picking and rubber-band selection) is called
// over the sky too, with no hit. The view owns the tools it makes.
#pragma once

#include "L_Frustum.h"
#include "L_Vector.h"

#include <cstdint>
#include <memory>

class CWedDoc;
class UpdateHints;
class ViewCamera;

// What the view hands every tool step: the tool-input record of the tick and the modifier
// keys held on it.
struct ToolInput
{
	L_Vector pickDirection; // world direction of the ray through the cursor
	L_Vector hitPoint; // where the ray met the ground (or a lake's surface)
	L_Vector hitChange; // the hit point less the cursor's previous world position
	bool hit = false;
	bool left = false, middle = false, right = false; // down now
	bool leftBefore = false; // the left button at the previous tick
	int32_t dx = 0, dy = 0; // cursor movement in client pixels since the previous tick
	int32_t cursorX = 0, cursorY = 0; // the cursor in client pixels
	bool ctrl = false, shift = false, alt = false;
	uint32_t clientWidth = 0, clientHeight = 0;
};

// The rubber band a tool draws while it drags a selection rectangle: the view draws it while
// any of the five drag flags is set and clears them all when the left button comes up.
struct ViewRubberBand
{
	static constexpr uint32_t FlagCount = 5;
	L_ScreenRect rectangle{0, 0, 0, 0}; // client pixels, corners in drag order
	bool dragging[FlagCount] = {};

	bool IsShown() const;
	void Clear();
};

// What a tool may reach of the view.
struct ViewToolContext
{
	CWedDoc& document;
	UpdateHints& hints;
	ViewCamera& camera;
	ViewRubberBand& rubberBand;
};

class ViewTool
{
public:
	virtual ~ViewTool() = default;

	// True for a tool that takes Step on every tick with a hit and decides itself.
	virtual bool DecidesEveryTick() const { return false; }
	// True while the tool's steps need no ground under the cursor: it is called on ticks whose
	// ray meets nothing as well (hit false, no hit change), so that a rubber band may start and
	// run over the sky.
	virtual bool StepsWithoutGround() const { return false; }
	virtual void Step(const ToolInput&) {}
	virtual void Press(const ToolInput&) {}
	virtual void Release(const ToolInput&) {}
	virtual void Move(const ToolInput&) {}
	// The left button came up: whatever the tool was dragging ends, hit or not.
	virtual void EndDrag() {}
	// Delete was down on a keyboard tick in this tool's mode.
	virtual void DeleteSelection() {}
	// A key pressed while the view has the focus, before the view's own keys; true when the
	// tool took it. keyCode is the key's character, letters upper case.
	virtual bool KeyDown(int32_t /*keyCode*/, bool /*ctrl*/, bool /*alt*/) { return false; }
	// Whether the frame draws the brush footprint's markers while this tool is in use.
	virtual bool ShowsBrushFootprint() const { return true; }
};

// Makes a mode's tool for a view; each tool registers its maker once, before views start.
using ViewToolMaker = std::unique_ptr<ViewTool> (*)(ViewToolContext& context);
inline constexpr int32_t AnySubMode = 0;
// The tool of a mode bit and edit sub-mode (1 place, 2 select, AnySubMode for both); a later
// registration of the same pair replaces the earlier.
void RegisterViewTool(uint32_t modeBit, int32_t subMode, ViewToolMaker maker);
// The maker of a tool whose one class serves both sub-modes, told by its constructor whether
// it places (sub-mode 1) or selects (sub-mode 2).
template <typename Tool, bool Places>
std::unique_ptr<ViewTool> MakeViewTool(ViewToolContext& context)
{
	return std::make_unique<Tool>(context, Places);
}
// Forgets every registration (tests).
void ClearViewTools();
ViewToolMaker FindViewToolMaker(uint32_t modeBit, int32_t subMode);

// The brush footprint follows the cursor in every tool mode and is recomputed when the brush
// changes size from the keyboard; the terrain tools register how. Null: no footprint.
using ViewFootprintUpdate = void (*)(CWedDoc& document, const L_Vector& at);
void RegisterFootprintUpdate(ViewFootprintUpdate update);
ViewFootprintUpdate GetFootprintUpdate();
