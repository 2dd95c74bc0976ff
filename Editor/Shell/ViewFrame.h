// One frame of the 3D view into its swap chain, in a fixed order: the sky, the axis cross at
// the camera's target, the grass, the terrain, the passability overlays, the decals, the models
// with the handles of the placed items, the camera planes and boundaries, the rubber band, the
// stencil shadows, the water, the effects and the letterbox bars. Before drawing it refreshes
// what the frame shows (visibility, clouds, decals, effects) and the status panes. Steps whose
// items belong to a tool (camera points and paths, markers, sounds, lights, the brush
// footprint, lakes, shadows) call what that tool registers, and draw nothing where it
// registered nothing.
#pragma once

#include "L_Color.h"
#include "L_Frustum.h"
#include "L_ResourcePool.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class CWedDoc;
class ViewWindow;
struct ViewFlags;
struct ViewRubberBand;

// The frame's steps in the order it takes them. A frame drawn with a trace lists the steps
// whose switches let them run.
enum class ViewFrameStep : uint8_t
{
	// Before the scene: what the frame shows is brought up to date.
	CameraPointVisibility,
	LightVisibility,
	ItemVisibility,
	MarkerVisibility,
	SoundVisibility,
	CameraPathNodes,
	SkyDomeUpdate,
	WaterEnvironment,
	Clouds,
	DecalUpdate,
	// The scene.
	SkyBox,
	SkyDome,
	AxisCross,
	Grass,
	Terrain,
	LayerOverlay,
	RoadblockOverlay,
	RegionOutlines,
	ObjectDecals,
	Decals,
	CurrentItem,
	Models,
	CameraPoints,
	CameraPlanes,
	SelectedVertices,
	BrushFootprint,
	CameraPaths,
	MarkerPreview,
	SoundHandles,
	LightHandles,
	CameraBoundaries,
	LakeOutline,
	RubberBand,
	StencilShadows,
	Water,
	Effects,
	Letterbox,
	Count
};

// What a tool draws or refreshes at its step; it decides itself whether it has anything.
using ViewFramePart = void (*)(CWedDoc& document);
// The part of one of the steps that belong to a tool: the visibility refreshes of camera
// points, lights, markers, sounds and path nodes, the water's sky, and the drawing of camera
// points, selected vertices, the brush footprint, camera paths, the marker preview, sound and
// light handles, the selected lake's outline, stencil shadows and water. Null forgets it.
void RegisterViewFramePart(ViewFrameStep step, ViewFramePart part);
// What a step's tool registered (null: nothing), for the pictures drawn outside the frame.
ViewFramePart GetViewFramePart(ViewFrameStep step);

// What the frame reads of the view around it.
struct ViewFrameInput
{
	uint32_t clientWidth = 0, clientHeight = 0;
	const ViewRubberBand* rubberBand = nullptr;
	L_Vector cursorWorld; // the last ground point under the cursor
	bool brushFootprintShown = true; // false while the tool in use hides the footprint
	ViewWindow* status = nullptr; // the status panes; null: none
};

class ViewFrame
{
public:
	static constexpr float AxisCrossLength = 0.5f;
	static constexpr float AlphaReference = 0.01f;
	static constexpr float ModelAlphaReference = 0.9f;
	static constexpr L_Color RubberBandColor{0x40FFFFFFu};
	static constexpr float LetterboxShare = 0.125f; // of the client height, top and bottom
	static constexpr float RegionOutlineLift = 0.2f;

	ViewFrame();

	// The frame into the swap chain, presented; false when nothing could be drawn (no swap
	// chain, no device). The cloud-refresh flag is spent.
	bool Render(CWedDoc& document, HLSWAPCHAIN swapChain, const ViewFrameInput& input, ViewFlags& flags);

	// The frame's own screen drawing, with the states it sets: the letterbox's black bars, an
	// eighth of the height each, at the top and the bottom; the rubber band's filled rectangle
	// (corners in either order).
	static void DrawLetterboxBars(uint32_t clientWidth, uint32_t clientHeight);
	static void DrawRubberBandRectangle(const L_ScreenRect& rectangle);

	// The steps of the frames drawn while it is set are appended to it; null stops that.
	void SetTrace(std::vector<ViewFrameStep>* trace) { m_trace = trace; }
	// The time effects and clouds run at: the last frame's tick while Animate World was on.
	uint32_t GetAnimationTime() const { return m_animationTime; }

private:
	void Refresh(CWedDoc& document, const ViewFrameInput& input, ViewFlags& flags, uint32_t now);
	void DrawScene(CWedDoc& document, const ViewFrameInput& input, uint32_t now);
	void DrawSky(CWedDoc& document);
	void DrawPassability(CWedDoc& document);
	void DrawRegionOutlines(CWedDoc& document);
	void DrawHandles(CWedDoc& document, const ViewFrameInput& input);
	void DrawRubberBand(const ViewRubberBand& band);
	void DrawShadowsWaterAndEffects(CWedDoc& document);
	void DrawLetterbox(const ViewFrameInput& input);
	// The states a step sets before it draws: lighting, depth test, depth writes, blending.
	static void SetStates(bool lighting, bool depthTest, bool depthWrites, bool blending);
	bool Lit() const { return m_lit; }
	void Trace(ViewFrameStep step);
	void RunPart(CWedDoc& document, ViewFrameStep step);

	uint32_t m_animationTime;
	bool m_lit = false; // the steps that draw lit may light
	std::vector<ViewFrameStep>* m_trace = nullptr;
};
