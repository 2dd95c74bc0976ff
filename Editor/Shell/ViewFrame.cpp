/*
 * Draws one picture of the world into a swap chain. Render first brings the world up to date
 * (status texts, visibility, sky, clouds, decals, effects), then makes the swap chain current,
 * draws the scene in a fixed order and presents it. Some steps are functions registered in
 * g_parts, one slot per step, and run through RunPart; an empty slot draws nothing. Renderer
 * states carry over from step to step, so a step and the states set before it have to be moved
 * together. m_animationTime keeps the effects' time between frames.
 */
#include "ViewFrame.h"

#include "CLakeManager.h"
#include "CWedDoc.h"
#include "CameraItemDrawing.h"
#include "Environment.h"
#include "L_Light.h"
#include "L_Matrix.h"
#include "L_Rasterizer.h"
#include "L_String.h"
#include "L_SwapChainManager.h"
#include "L_Terrain.h"
#include "PassabilityLayer.h"
#include "PlatformTime.h"
#include "Regions.h"
#include "ShellCommands.h"
#include "ViewInput.h"
#include "ViewTool.h"
#include "ViewWindow.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr L_Color ClearColor{0xFF000000u};
// The world's wind speed is a percentage; the grass takes a strength of 0 to 1.
constexpr float WindSpeedToStrength = 0.01f;

// Shared by all ViewFrame objects; a slot is null until a part is registered for its step.
ViewFramePart g_parts[size_t(ViewFrameStep::Count)] = {};

const L_Terrain* TerrainOf(CWedDoc& document)
{
	const L_Terrain* terrain = document.GetWorld().GetTerrain();
	return terrain != nullptr && terrain->IsCreated() ? terrain : nullptr;
}

// The cell borders round a region, its bounds held within the grid.
void OutlineRegion(const L_Terrain& terrain, const Region& region, float lift)
{
	// The highest column and row belong to the region, so its far border lies one further: columns
	// 3 to 5 are outlined from 3 to 6. A region that starts past the grid is skipped, and one that
	// ends past it is cut at the last border.
	const uint32_t lastColumn = terrain.GetCellColumns(), lastRow = terrain.GetCellRows();
	if (region.LowestColumn >= lastColumn || region.LowestRow >= lastRow)
		return;
	const uint32_t c0 = region.LowestColumn, r0 = region.LowestRow;
	const uint32_t c1 = std::min(region.HighestColumn + 1, lastColumn), r1 = std::min(region.HighestRow + 1, lastRow);
	// Bounds the wrong way round draw nothing: lowest 8 with highest 3 gives c1 = 4, below c0.
	if (c1 < c0 || r1 < r0)
		return;
	DrawGroundChain(terrain, c0, r0, c1, r0, lift, L_Color::Yellow);
	DrawGroundChain(terrain, c0, r1, c1, r1, lift, L_Color::Yellow);
	DrawGroundChain(terrain, c0, r0, c0, r1, lift, L_Color::Yellow);
	DrawGroundChain(terrain, c1, r0, c1, r1, lift, L_Color::Yellow);
}
}

// A later registration replaces the earlier one, null empties the slot, and a step of Count or
// above is ignored.
void RegisterViewFramePart(ViewFrameStep step, ViewFramePart part)
{
	if (step < ViewFrameStep::Count)
		g_parts[size_t(step)] = part;
}

ViewFramePart GetViewFramePart(ViewFrameStep step)
{
	return step < ViewFrameStep::Count ? g_parts[size_t(step)] : nullptr;
}

// Starting from the clock gives the effects a current time even if the world is not animated when
// the first frame is drawn.
ViewFrame::ViewFrame() : m_animationTime(GetTickCount())
{
}

// Sets four states together and leaves the others, such as culling, alpha test and fog, as the
// step before left them.
void ViewFrame::SetStates(bool lighting, bool depthTest, bool depthWrites, bool blending)
{
	L_Rasterizer::EnableLighting(lighting);
	L_Rasterizer::EnableZBuffer(depthTest);
	L_Rasterizer::EnableZWrites(depthWrites);
	L_Rasterizer::EnableAlphaBlend(blending);
}

void ViewFrame::Trace(ViewFrameStep step)
{
	if (m_trace != nullptr)
		m_trace->push_back(step);
}

// The step is traced whether or not a part is registered, so the trace tells what the frame
// reached, not what was drawn. The step indexes the table directly and must be below Count.
void ViewFrame::RunPart(CWedDoc& document, ViewFrameStep step)
{
	Trace(step);
	if (const ViewFramePart part = g_parts[size_t(step)])
		part(document);
}

bool ViewFrame::Render(CWedDoc& document, HLSWAPCHAIN swapChain, const ViewFrameInput& input, ViewFlags& flags)
{
	// Tested before anything is updated, so a call that fails here leaves the document, the flags
	// and the animation time untouched.
	if (L_SwapChainManager::GetObject(swapChain) == nullptr || !L_Rasterizer::IsReady())
		return false;
	// One reading of the clock serves the whole frame. In a world that is not animated
	// m_animationTime keeps its last value, which holds the effects still, while the sky dome, the
	// decals and the grass still get the current time.
	const uint32_t now = GetTickCount();
	if (document.GetSettings().animateWorld != 0)
		m_animationTime = now;
	// Comes before the swap chain is set, so these updates stand, and a cloud refresh is used up,
	// even when the next call fails and nothing is drawn.
	Refresh(document, input, flags, now);
	if (!L_Rasterizer::SetSwapChain(swapChain))
		return false;
	DrawScene(document, input, now);
	// Looked up again after the scene instead of keeping the pointer from the first test, as the
	// registered parts have run in between.
	if (L_SwapChain* target = L_SwapChainManager::GetObject(swapChain))
		target->PresentScene();
	return true;
}

void ViewFrame::Refresh(CWedDoc& document, const ViewFrameInput& input, ViewFlags& flags, uint32_t now)
{
	const CEditorSettings& settings = document.GetSettings();
	// Without a status window the texts are left out, but the updates below still run.
	if (input.status != nullptr)
	{
		L_String text;
		text.Format("Depth: %.2f", double(CLakeManager::GetWaterDepthAt(input.cursorWorld.x, input.cursorWorld.y)));
		input.status->SetStatusText(DepthPane, text.GetNarrow());
		text.Format("(%.2f, %.2f, %.2f)", double(input.cursorWorld.x), double(input.cursorWorld.y), double(input.cursorWorld.z));
		input.status->SetStatusText(PositionPane, text.GetNarrow());
	}
	const L_Terrain* terrain = TerrainOf(document);
	if (terrain != nullptr)
	{
		RunPart(document, ViewFrameStep::CameraPointVisibility);
		RunPart(document, ViewFrameStep::LightVisibility);
		if (settings.showObjectModels != 0)
		{
			Trace(ViewFrameStep::ItemVisibility);
			document.GetCatalog().UpdateVisibleItems();
		}
		if (settings.showMarkers != 0)
			RunPart(document, ViewFrameStep::MarkerVisibility);
		if (settings.showSoundPoints != 0)
			RunPart(document, ViewFrameStep::SoundVisibility);
		if (settings.showCameraPaths != 0)
			RunPart(document, ViewFrameStep::CameraPathNodes);
		// Follows the LightVisibility part, so that what the part does to the lights counts in
		// this same frame.
		L_LightManager::ActivateEnabledLights();
	}
	if (settings.showSky != 0)
	{
		SkyDome& dome = document.GetSkyDome();
		if (dome.created)
		{
			Trace(ViewFrameStep::SkyDomeUpdate);
			L_Vector eye, target, up;
			L_Rasterizer::GetViewMatrixParameters(eye, target, up);
			// The dome gets the eye before its update, so that it is updated for the present view
			// and not the last one.
			dome.eyePosition = eye;
			dome.Update(now);
		}
		// Depends on the sky setting as well: with the sky hidden, the water's environment is not
		// updated.
		if (terrain != nullptr)
			RunPart(document, ViewFrameStep::WaterEnvironment);
	}
	// A requested refresh updates the clouds even in a world that stands still. The request is
	// dropped below in either case, so it lasts one frame, also when no world is loaded.
	if ((settings.animateWorld != 0 || flags.cloudRefresh) && document.IsWorldLoaded())
	{
		Trace(ViewFrameStep::Clouds);
		document.GetEditContext().UpdateClouds(document, flags.cloudRefresh);
	}
	flags.cloudRefresh = false;
	if (terrain != nullptr)
		for (L_DecalPool* pool : {&document.GetObjectDecalPool(), &document.GetDecalPool()})
			if (pool->IsCreated())
			{
				Trace(ViewFrameStep::DecalUpdate);
				pool->Update(now);
			}
	// Effects stand still while the world is not animated: their time does not move.
	document.GetEffectSystem().Update(m_animationTime);
	if (input.status != nullptr)
		input.status->SetStatusText(RegionsPane, document.GetPassabilityShown().regions != 0 ? "Regions" : " ");
}

void ViewFrame::DrawScene(CWedDoc& document, const ViewFrameInput& input, uint32_t now)
{
	const CEditorSettings& settings = document.GetSettings();
	const L_Terrain* terrain = TerrainOf(document);
	// The light list gives the world its sun and lights; without its part the steps that draw
	// lit draw unlit, so the ground shows its own colours.
	m_lit = g_parts[size_t(ViewFrameStep::LightVisibility)] != nullptr;
	L_Rasterizer::EnableStencilBuffer(true);
	L_Rasterizer::SetClearColor(ClearColor);
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
	L_Rasterizer::BeginScene();
	L_Rasterizer::EnableLighting(false);
	L_Rasterizer::EnableAlphaBlend(false);
	L_Rasterizer::EnableAlphaTest(false);
	// Off while the sky is drawn, so that the sky leaves no depth behind that could hide the world
	// drawn after it.
	L_Rasterizer::EnableZWrites(false);
	L_Rasterizer::EnableFog(false);
	L_Rasterizer::SetCullMode(D3DCULL_CW);

	if (settings.showSky != 0)
		DrawSky(document);

	SetStates(false, true, true, true);
	L_Rasterizer::SetDefaultMaterial();
	L_Vector eye, target, up;
	L_Rasterizer::GetViewMatrixParameters(eye, target, up);
	// Moves the axis cross to the camera's target, the point the view turns about.
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(target));
	if (terrain != nullptr)
	{
		Trace(ViewFrameStep::AxisCross);
		L_Rasterizer::DrawScreenLine(AxisCrossLength);
	}

	SetStates(Lit(), true, true, false);
	// Without culling the blades show from both sides; the terrain below gets its culling back.
	L_Rasterizer::SetCullMode(D3DCULL_NONE);
	if (settings.showGrass != 0)
	{
		Trace(ViewFrameStep::Grass);
		L_Rasterizer::EnableAlphaTest(true);
		L_Rasterizer::SetAlphaTestCompareValue(AlphaReference);
		const World& world = document.GetWorld();
		// Normalised, so that only the speed sets the strength: direction (3, 4) at speed 50
		// becomes (0.6, 0.8) * 0.5 = (0.3, 0.4).
		L_Vector wind(world.WindDirection.x, world.WindDirection.y, 0.0f);
		wind.Normalize();
		Environment::SetWind(wind * (world.InitialWindSpeed * WindSpeedToStrength));
		// The blades turn their lit side by the sun, whose light (the global illumination's,
		// in its colour of the time of day) lights them.
		Environment::SetSunDirection(document.GetPointLights().GetGlobalIllumination().GetSunDirection());
		Environment::RenderGrass(now);
		L_Rasterizer::EnableAlphaTest(false);
	}

	L_Rasterizer::SetCullMode(D3DCULL_CW);
	if (L_Terrain* ground = document.GetWorld().GetTerrain(); ground != nullptr && ground->IsCreated())
	{
		Trace(ViewFrameStep::Terrain);
		ground->Render();
	}
	L_Rasterizer::EnableAlphaBlend(true);
	if (terrain != nullptr)
		DrawPassability(document);

	SetStates(Lit(), true, true, true);
	L_Rasterizer::EnableAlphaTest(false);
	// The axis cross and the passability overlay each set a world matrix of their own and leave it
	// set, so the identity has to come back before the decals and models.
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	L_Rasterizer::SetDefaultMaterial();
	L_Rasterizer::SetCullMode(D3DCULL_CW);
	if (terrain != nullptr)
	{
		// Object decals go with their models: hiding the models hides them too, even with their
		// own setting on.
		if (settings.showObjectDecals != 0 && settings.showObjectModels != 0 && document.GetObjectDecalPool().IsCreated())
		{
			Trace(ViewFrameStep::ObjectDecals);
			document.GetObjectDecalPool().Draw();
		}
		if (document.GetDecalPool().IsCreated())
		{
			Trace(ViewFrameStep::Decals);
			document.GetDecalPool().Draw();
		}
	}

	SetStates(Lit(), true, true, true);
	L_Rasterizer::EnableAlphaTest(true);
	L_Rasterizer::SetAlphaTestCompareValue(ModelAlphaReference);
	L_Rasterizer::SetCullMode(D3DCULL_CW);
	L_Rasterizer::SetDefaultMaterial();
	Trace(ViewFrameStep::CurrentItem);
	// Drawn whether or not the object models are shown.
	document.GetCatalog().DrawCurrentItem();
	if (settings.showObjectModels != 0)
	{
		Trace(ViewFrameStep::Models);
		document.GetModelList().FlushDrawList();
	}
	// The common reference value comes back before the test goes off, so that a later step that
	// turns the test on does not get the value meant for models.
	L_Rasterizer::SetAlphaTestCompareValue(AlphaReference);
	L_Rasterizer::EnableAlphaTest(false);

	DrawHandles(document, input);
	if (input.rubberBand != nullptr && input.rubberBand->IsShown())
		DrawRubberBand(*input.rubberBand);
	L_Rasterizer::EnableFog(false);
	L_Rasterizer::EnableZWrites(false);
	// Water and effects are blended over the picture, so they follow the ground, the models and
	// the handles.
	DrawShadowsWaterAndEffects(document);
	// Comes last, since the bars have to cover everything drawn before them.
	if (settings.letterboxMode != 0 && terrain != nullptr)
		DrawLetterbox(input);
	L_Rasterizer::EndScene();
}

void ViewFrame::DrawSky(CWedDoc& document)
{
	// A sky box that is enabled and created takes the place of the dome; otherwise the dome is
	// drawn, if there is one.
	SkyBox& box = document.GetSkyBox();
	if (box.IsEnabled() && box.IsCreated())
	{
		Trace(ViewFrameStep::SkyBox);
		box.Render();
		return;
	}
	SkyDome& dome = document.GetSkyDome();
	if (!dome.created)
		return;
	Trace(ViewFrameStep::SkyDome);
	// The dome is seen from inside, so culling is reversed for it and then set back for the steps
	// that follow.
	L_Rasterizer::SetCullMode(D3DCULL_CCW);
	dome.Render();
	L_Rasterizer::SetCullMode(D3DCULL_CW);
}

// Needs a created terrain, which DrawScene tests before the call.
void ViewFrame::DrawPassability(CWedDoc& document)
{
	World& world = document.GetWorld();
	const CWedDoc::PassabilityShown& shown = document.GetPassabilityShown();
	const int32_t layer = document.GetShownPassabilityLayer();
	// A negative layer means none is shown. It is tested before the cast, which would turn -1 into
	// 4294967295.
	const bool layerShown = layer >= 0 && shown.userPassability != 0 && world.GetPassabilityLayer(uint32_t(layer)) != nullptr;
	const bool roadblocksShown = shown.roadblocks != 0;
	if (!layerShown && !roadblocksShown)
		return;
	// The quads are kept until the display copies change: a large map has too many cells to
	// write every frame.
	const L_Terrain& terrain = *world.GetTerrain();
	CPassabilityOverlay& overlay = document.GetEditContext().GetOverlay();
	// The flag is cleared only once the quads are built from the new copies. While neither overlay
	// is shown, the return above leaves it set, so the change is picked up when one is shown
	// again.
	if (document.AreDisplayCopiesDirty() || !overlay.IsBuilt())
	{
		overlay.Build(terrain, document.GetDisplayCopy(CWedDoc::DisplayRawGrid), document.GetDisplayCopy(CWedDoc::DisplayAllowMask),
			document.GetDisplayCopy(CWedDoc::DisplayForceOpenMask), document.GetDisplayCopy(CWedDoc::DisplayRoadblockMask));
		document.SetDisplayCopiesDirty(false);
	}
	// The quads carry their colour in their vertices: unlit, whatever the terrain left lit.
	const bool lit = L_Rasterizer::EnableLighting(false);
	L_Rasterizer::SetDefaultMaterial();
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(terrain.GetOrigin()));
	if (layerShown)
	{
		Trace(ViewFrameStep::LayerOverlay);
		overlay.DrawLayer();
	}
	if (roadblocksShown)
	{
		Trace(ViewFrameStep::RoadblockOverlay);
		overlay.DrawRoadblocks();
		DrawRegionOutlines(document);
	}
	L_Rasterizer::EnableLighting(lit);
}

void ViewFrame::DrawRegionOutlines(CWedDoc& document)
{
	const CWedDoc::PassabilityShown& shown = document.GetPassabilityShown();
	// The regions come from layer 0, whichever layer is on show. A negative selection means none.
	const PassabilityLayer* layer = document.GetWorld().GetPassabilityLayer(0);
	const Regions* regions = layer != nullptr ? layer->RegionGraph.get() : nullptr;
	if (regions == nullptr || (shown.selectedRegion < 0 && shown.selectedRoadblockGroup < 0))
		return;
	Trace(ViewFrameStep::RegionOutlines);
	const L_Terrain& terrain = *document.GetWorld().GetTerrain();
	// A selected region wins over a selected group. An index at or past the region count draws
	// nothing and does not fall back to the group.
	if (shown.selectedRegion >= 0)
	{
		if (uint32_t(shown.selectedRegion) < regions->GetRegionCount())
			OutlineRegion(terrain, regions->GetRegion(uint32_t(shown.selectedRegion)), RegionOutlineLift);
		return;
	}
	for (uint32_t id = 0; id < regions->GetRegionCount(); ++id)
		if (regions->GetRegion(id).Group == shown.selectedRoadblockGroup)
			OutlineRegion(terrain, regions->GetRegion(id), RegionOutlineLift);
}

void ViewFrame::DrawHandles(CWedDoc& document, const ViewFrameInput& input)
{
	const CEditorSettings& settings = document.GetSettings();
	const bool terrain = TerrainOf(document) != nullptr;
	RunPart(document, ViewFrameStep::CameraPoints);
	// Turned off only after the camera points, which run with the lighting the scene left set.
	L_Rasterizer::EnableLighting(false);
	if (settings.showCameraPlanes != 0)
	{
		Trace(ViewFrameStep::CameraPlanes);
		document.DrawCameraPlanes();
	}
	RunPart(document, ViewFrameStep::SelectedVertices);
	// Traced in both cases, so the recorded order does not depend on whether the footprint is
	// shown.
	if (input.brushFootprintShown)
		RunPart(document, ViewFrameStep::BrushFootprint);
	else
		Trace(ViewFrameStep::BrushFootprint);
	if (settings.showCameraPaths != 0)
		RunPart(document, ViewFrameStep::CameraPaths);
	// The parts above may have set a world matrix of their own; the markers, sounds and lights
	// start from the identity.
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	if (settings.showMarkers != 0)
		RunPart(document, ViewFrameStep::MarkerPreview);
	if (settings.showSoundPoints != 0)
		RunPart(document, ViewFrameStep::SoundHandles);
	RunPart(document, ViewFrameStep::LightHandles);
	// The handles queue their models (markers, sounds, lights) and the model list draws each one
	// as the next is queued: the last is drawn here, lit as the handles draw theirs. Left queued
	// for the next frame, it would be taken by a picture drawn in between (the minimap redrawn
	// after a stroke, an Undo or a Redo drops it, the preview draws it), and that frame would
	// show the item missing.
	const bool lit = L_Rasterizer::EnableLighting(true);
	L_Rasterizer::SetDefaultMaterial();
	document.GetModelList().FlushDrawList();
	L_Rasterizer::EnableLighting(lit);
	if (settings.showCameraBoundaries != 0 && terrain)
	{
		Trace(ViewFrameStep::CameraBoundaries);
		document.DrawCameraBoundaries();
	}
	if (document.GetToolMode() == int32_t(ModeLakes))
		RunPart(document, ViewFrameStep::LakeOutline);
}

void ViewFrame::DrawRubberBand(const ViewRubberBand& band)
{
	Trace(ViewFrameStep::RubberBand);
	DrawRubberBandRectangle(band.rectangle);
}

void ViewFrame::DrawRubberBandRectangle(const L_ScreenRect& rectangle)
{
	L_Rasterizer::EnableZBuffer(true);
	L_Rasterizer::EnableZWrites(false);
	// A drag may run up or to the left, so the corners are put in order: from (300, 200) to (100,
	// 250) gives left 100, top 200, width 200 and height 50.
	const int left = std::min(rectangle.left, rectangle.right), top = std::min(rectangle.top, rectangle.bottom);
	L_Rasterizer::DrawScreenRectangle(RubberBandColor, float(left), float(top), float(std::abs(rectangle.right - rectangle.left)),
		float(std::abs(rectangle.bottom - rectangle.top)), nullptr);
	// Leaves depth writes on whatever they were before; DrawScene turns them off itself after the
	// rubber band.
	L_Rasterizer::EnableZWrites(true);
}

void ViewFrame::DrawShadowsWaterAndEffects(CWedDoc& document)
{
	const CEditorSettings& settings = document.GetSettings();
	if (settings.showStencilShadows != 0 && TerrainOf(document) != nullptr)
		RunPart(document, ViewFrameStep::StencilShadows);
	if (settings.showWater != 0)
	{
		// Tested against depth but not written to it: solid things in front hide the water, while
		// effects drawn after it are not cut off by its surface.
		SetStates(Lit(), true, false, true);
		L_Rasterizer::EnableAlphaTest(false);
		L_Rasterizer::SetCullMode(D3DCULL_CW);
		L_Rasterizer::SetDefaultMaterial();
		RunPart(document, ViewFrameStep::Water);
	}
	if (settings.showEffects != 0)
	{
		Trace(ViewFrameStep::Effects);
		SetStates(false, true, false, true);
		L_Rasterizer::SetCullMode(D3DCULL_CW);
		L_Rasterizer::SetDefaultMaterial();
		L_EffectSystem& effects = document.GetEffectSystem();
		// Blended effects depend on the order they are drawn in, so the list is sorted first. The
		// draw uses the same time Refresh gave to the update, so both agree on where the effects
		// stand.
		effects.SortDrawList();
		effects.Draw(m_animationTime);
	}
}

void ViewFrame::DrawLetterbox(const ViewFrameInput& input)
{
	Trace(ViewFrameStep::Letterbox);
	DrawLetterboxBars(input.clientWidth, input.clientHeight);
}

void ViewFrame::DrawLetterboxBars(uint32_t clientWidth, uint32_t clientHeight)
{
	// Unlit, opaque and without a depth test, the bars cover whatever lies beneath. These states
	// are not put back, so a caller that draws more has to set its own.
	L_Rasterizer::EnableLighting(false);
	L_Rasterizer::EnableAlphaBlend(false);
	L_Rasterizer::EnableZBuffer(false);
	// Each bar takes the same share of the height: if the share were 0.1, a height of 600 would
	// give bars of 60, the lower one starting at 540.
	const float width = float(clientWidth), bar = float(clientHeight) * LetterboxShare;
	L_Rasterizer::DrawScreenRectangle(L_Color::Black, 0.0f, 0.0f, width, bar, nullptr);
	L_Rasterizer::DrawScreenRectangle(L_Color::Black, 0.0f, float(clientHeight) - bar, width, bar, nullptr);
}
