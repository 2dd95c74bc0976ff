// The 3D view's input: on every tick of timer 6 the keyboard moves the camera
// (ProcessKeyboardAndCamera), then the mouse moves it and feeds the current mode's tool
// (ProcessToolInput): the buttons and modifiers are read, the ground under the cursor picked,
// the tool-input record filled and the tool's press, release or move run. The wheel, double
// clicks, the scroll messages and the panel keys arrive as the window's messages instead.
// Keys and buttons are read from the state the event filter keeps, never polled; a press and
// a release that came between two ticks reach the ticks one after the other (ViewInputState).
#pragma once

#include "ViewInputState.h"
#include "ViewTool.h"

#include <cstdint>
#include <map>
#include <memory>

class CWedDoc;
class HintReceiver;
class UpdateHints;
class ViewCamera;
class ViewWindow;

// The view's flags that its parts share.
struct ViewFlags
{
	bool dirty = true; // the next paint draws a frame
	bool rendering = false; // a frame is being drawn
	bool active = false; // the frame's active view
	bool cloudRefresh = false; // the next frame rewrites the cloud map
	bool previewRunning = false; // a camera-path preview flies the camera
};

enum class ViewScroll
{
	LineLeft,
	LineRight, // a thumb dragged to a position other than 0 counts as this
	LineUp,
	LineDown
};

class ViewInput
{
public:
	// How far the camera goes per pixel of the cursor (the view's width is 360 degrees of yaw,
	// its height 180 of pitch) or per tick of a key, before the scaled distance.
	static constexpr float PanAcross = 0.4f;
	static constexpr float PanAhead = 0.75f;
	static constexpr float FlyAcross = 10.0f;
	static constexpr float FlyAhead = 20.0f;
	static constexpr float KeyTurn = 2.0f;
	static constexpr float KeyZoom = 4.0f;
	static constexpr float ScaleStep = 0.01f; // Ctrl with plus or minus, times the scroll speed
	static constexpr int32_t HintSelectionScaled = 11;
	static constexpr uint32_t HintFamilyView = 5;

	ViewInput(ViewCamera& camera, ViewInputState& state, ViewWindow& window, UpdateHints& hints, ViewFlags& flags,
		HintReceiver* view);
	~ViewInput();
	ViewInput(const ViewInput&) = delete;
	ViewInput& operator=(const ViewInput&) = delete;

	void SetDocument(CWedDoc* document);

	// The ticks of timer 6, in this order.
	void ProcessKeyboardAndCamera();
	void ProcessToolInput();
	// A press elsewhere (a panel, a bar, a menu) comes after the clicks the view holds for its
	// next ticks: they act first, each as its tick would have taken it, so that the press acts on
	// what they made (a click in the view, then one on a panel's list, within one tick).
	void ActOnWaitingClicks();

	// The window's messages.
	void OnMouseWheel(int32_t delta, bool shift, bool ctrl);
	void OnScroll(ViewScroll scroll);
	void OnDoubleClick(int32_t x, int32_t y);
	// A key pressed while the view has the focus: the panel keys switch the tool mode, Space
	// flips the edit sub-mode; the current tool sees each key first. keyCode is the key's
	// character, letters upper case.
	void OnKeyDown(int32_t keyCode, bool ctrl, bool alt = false);
	// The terrain sub-tool a panel key chooses: V paints colours, "," lowers, "/" smooths, "."
	// raises.
	static int32_t TerrainSubToolOfKey(int32_t keyCode);

	// The next tick's buttons are swallowed: a click that activates the view or closes a menu
	// never starts a stroke.
	void Suspend() { m_suspended = true; }
	bool IsSuspended() const { return m_suspended; }

	const ToolInput& GetRecord() const { return m_record; }
	const L_Vector& GetCursorWorldPosition() const { return m_cursorWorld; }
	ViewRubberBand& GetRubberBand() { return m_rubberBand; }
	const ViewRubberBand& GetRubberBand() const { return m_rubberBand; }
	bool HasDoubleClicked() const { return m_doubleClicked; }
	// The tool of a mode and sub-mode, made on first use from its registration; null without one.
	ViewTool* ToolFor(uint32_t modeBit, int32_t subMode);
	// Whether the tool of the document's mode shows the brush footprint; true before it is made.
	bool ToolShowsBrushFootprint() const;

private:
	void ProcessPointer(const ViewTickPointer& pointer);
	void ActOnPointer(const ViewTickPointer& pointer);
	void MarkDirty();
	void MoveCameraWithMouse(int32_t dx, int32_t dy, bool middle, bool right, bool shift);
	void MoveCameraWithArrows(bool ctrl, bool shift);
	void RunToolStep();
	void EndLeftDrag();
	// "[" and "]" in the terrain, lake and passability modes: the brush one step smaller or
	// larger, the Brushes window shown again and the footprint recomputed at the cursor.
	void ResizeBrush(bool grow);
	bool Pick(int32_t x, int32_t y, L_Vector& direction, L_Vector& hit) const;
	// The tool's pick along the direction from the eye: a lake's surface first for the lake
	// tools that work on it, otherwise the terrain. Needs a terrain.
	bool PickGroundOrWater(const L_Vector& direction, L_Vector& hit) const;
	void ShowCursorPlace(float depth, const L_Vector& at);
	void ViewSize(float& across, float& down) const; // degrees per pixel

	ViewCamera& m_camera;
	ViewInputState& m_state;
	ViewWindow& m_window;
	UpdateHints& m_hints;
	ViewFlags& m_flags;
	HintReceiver* m_view;
	CWedDoc* m_document = nullptr;

	ToolInput m_record;
	bool m_left = false; // the left button at the last tick
	int32_t m_cursorX = 0, m_cursorY = 0;
	bool m_suspended = false;
	bool m_processing = false; // a pointer read is being acted on
	L_Vector m_cursorWorld;
	bool m_doubleClicked = false;
	int32_t m_doubleClickX = 0, m_doubleClickY = 0;
	ViewRubberBand m_rubberBand;
	std::unique_ptr<ViewToolContext> m_toolContext;
	std::map<ViewToolMaker, std::unique_ptr<ViewTool>> m_tools;
};
