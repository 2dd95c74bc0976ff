/*
 * Turns mouse input in the 3D view into light edits and adds three light parts to the frame. The
 * mode given at construction decides the path: placing is finished within the press, while
 * selecting runs from press through moves to release. A selecting press sets either the dragging
 * or the banding state, which later moves read to choose between shifting lights, resizing the
 * band and plain highlighting. Lights shift live during a drag, and history actions are recorded
 * only when it ends.
 */
#include "CLightTool.h"

#include "CLightList.h"
#include "CWedDoc.h"
#include "DocumentStrings.h"
#include "L_Rasterizer.h"
#include "L_ShadowLight.h"
#include "L_Terrain.h"
#include "LightActions.h"
#include "MessagePresenter.h"
#include "ShellCommands.h"
#include "UpdateHints.h"
#include "ViewCamera.h"
#include "ViewFrame.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace
{
constexpr char16_t LightLimitMessage[] = u"You have reached the maximum number of lights allowed on a map.";

void UpdateLightVisibility(CWedDoc& document)
{
	document.GetPointLights().UpdateVisibleLights();
}

void DrawLightHandles(CWedDoc& document)
{
	document.GetPointLights().DrawItemHandles();
}

// The sun's shadow volumes count into the stencil buffer; the overlay then darkens every pixel
// whose count is not zero, over the whole view at once.
void DrawSunShadows(CWedDoc& document)
{
	CGlobalIllumination& global = document.GetPointLights().GetGlobalIllumination();
	L_ShadowLight* sun = global.GetShadowCaster();
	// Leaving before any rasterizer state is touched means there is nothing to restore.
	if (sun == nullptr || sun->light == nullptr)
		return;
	const bool stencil = L_Rasterizer::EnableStencilBuffer(true);
	sun->Update();
	sun->Draw();
	// Set only after the volumes are drawn, so that this test governs the overlay. The old
	// comparison is kept, like the other states, and put back at the end so later parts of the
	// frame don't inherit it.
	const uint32_t compare = L_Rasterizer::SetStencilCompare(D3DCMP_NOTEQUAL);
	const bool blending = L_Rasterizer::EnableAlphaBlend(true);
	uint32_t source = 0, destination = 0;
	L_Rasterizer::SetBlendModes(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, source, destination);
	global.DrawShadowOverlay();
	L_Rasterizer::SetBlendModes(source, destination);
	L_Rasterizer::EnableAlphaBlend(blending);
	L_Rasterizer::EnableStencilBuffer(stencil);
	L_Rasterizer::SetStencilCompare(compare);
}
}

CLightItem* PlaceLight(CWedDoc& document, UpdateHints* hints, const L_Vector& position)
{
	CLightList& lights = document.GetPointLights();
	if (lights.GetLightCount() >= CLightList::MaximumLights)
	{
		PresentMessage(LightLimitMessage, u"", MB_OK);
		return nullptr;
	}
	auto action = std::make_unique<CPlaceLightAction>(&document, hints, position);
	// The id is read before the action is moved away, since the pointer is empty afterwards.
	const uint32_t id = action->GetLightId();
	if (!RecordAction(document, std::move(action), false))
		return nullptr;
	return lights.FindLight(id);
}

uint32_t DeleteLights(CWedDoc& document, UpdateHints* hints, const std::vector<uint32_t>& ids)
{
	uint32_t deleted = 0;
	for (uint32_t id : ids)
	{
		CLightItem* light = document.GetPointLights().FindLight(id);
		// The last argument joins an action to the entry before it. For ids 7, 99 and 8 with no
		// light 99, light 7 opens the entry, 99 is skipped, 8 joins and the result is 2. If the
		// first record fails, the count stays 0 and the next light opens the entry instead.
		if (light != nullptr && RecordAction(document, std::make_unique<CDeleteLightAction>(&document, hints, *light), deleted > 0))
			++deleted;
	}
	return deleted;
}

void CLightTool::Press(const ToolInput& input)
{
	if (m_placeMode)
		PlaceLightAtCursor(input);
	else
		PickLight(input);
}

void CLightTool::Release(const ToolInput&)
{
	if (!m_placeMode)
		EndLightDrag();
}

void CLightTool::Move(const ToolInput& input)
{
	if (!m_placeMode)
		DragLights(input);
}

void CLightTool::EndDrag()
{
	if (!m_placeMode)
		EndLightDrag();
}

void CLightTool::DeleteSelection()
{
	m_context.hints.UpdateAllViews(nullptr, LightHintFamily, HintLightDeleteSelected);
}

void CLightTool::PlaceLightAtCursor(const ToolInput& input)
{
	// A refused placement leaves nothing selected, and the bar shows so.
	m_context.document.GetPointLights().SelectNone();
	if (input.hit)
		PlaceLight(m_context.document, &m_context.hints, input.hitPoint);
}

void CLightTool::PickLight(const ToolInput& input)
{
	CLightList& lights = m_context.document.GetPointLights();
	const L_Vector eye = m_context.camera.Get().position;
	if (lights.PickLight(eye, input.pickDirection, input.shift, input.ctrl))
	{
		// A further press during a running drag keeps the start positions already taken.
		if (!m_dragging)
		{
			m_dragging = true;
			for (CLightItem* light : lights.CollectSelectedLights())
			{
				L_Vector position;
				light->GetPosition(position);
				light->SetStartPosition(position);
			}
		}
	}
	else
	{
		m_banding = true;
		m_bandX = input.cursorX;
		m_bandY = input.cursorY;
		m_context.rubberBand.rectangle = L_ScreenRect{input.cursorX, input.cursorY, input.cursorX, input.cursorY};
		m_context.rubberBand.dragging[LightRubberBandFlag] = true;
	}
	m_context.hints.UpdateAllViews(nullptr, LightHintFamily, HintLightSelection);
}

void CLightTool::DragLights(const ToolInput& input)
{
	CLightList& lights = m_context.document.GetPointLights();
	if (m_banding)
	{
		if (input.left && m_context.rubberBand.dragging[LightRubberBandFlag])
		{
			// Selection needs ordered corners, whichever way the band is pulled. Pressed at (200,
			// 150) with the cursor at (120, 180), it tests (120, 150) to (200, 180), while the
			// band shown keeps the press point as its first corner.
			const L_ScreenRect rectangle{std::min(m_bandX, input.cursorX), std::min(m_bandY, input.cursorY),
				std::max(m_bandX, input.cursorX), std::max(m_bandY, input.cursorY)};
			m_context.rubberBand.rectangle = L_ScreenRect{m_bandX, m_bandY, input.cursorX, input.cursorY};
			lights.SelectInRect(rectangle);
			m_context.hints.UpdateAllViews(nullptr, LightHintFamily, HintLightSelection);
		}
		else
		{
			m_context.rubberBand.rectangle = L_ScreenRect{0, 0, 0, 0};
			m_banding = false;
		}
		return;
	}
	// With nothing selected, even a running drag falls through to the highlighting below.
	if (input.left && m_dragging && !lights.GetSelectedItems().IsEmpty())
	{
		const L_Terrain* terrain = m_context.document.GetWorld().GetTerrain();
		const float width = terrain != nullptr ? terrain->GetWorldWidth() : 0.0f;
		const float height = terrain != nullptr ? terrain->GetWorldHeight() : 0.0f;
		for (CLightItem* light : lights.CollectSelectedLights())
		{
			L_Vector position;
			light->GetPosition(position);
			position = position + input.hitChange;
			// A light with a relative height has its offset taken off before the position is set:
			// at z 12 with an offset of 2 and no vertical change, 10 is passed on.
			if (!light->IsAbsoluteHeight())
				position.z -= light->GetHeightOffset();
			// Each light is held within the terrain on its own, so a group pushed against an edge
			// closes up: lights at x 1 and 5 moved by -3 end at 0 and 2. Height is not limited,
			// and without a terrain nothing is.
			if (terrain != nullptr)
			{
				position.x = std::clamp(position.x, 0.0f, width);
				position.y = std::clamp(position.y, 0.0f, height);
			}
			light->SetPosition(position);
		}
		lights.RefreshPropertiesBar();
		return;
	}
	const L_Vector eye = m_context.camera.Get().position;
	lights.UpdateHighlight(eye, input.pickDirection, eye);
}

void CLightTool::EndLightDrag()
{
	m_banding = false;
	if (!m_dragging)
		return;
	// Both a release and an ended drag come here. Clearing the flag makes the second call return
	// early, so one drag is recorded once.
	m_dragging = false;
	CWedDoc& document = m_context.document;
	bool merge = false;
	// Stays true once any move has been recorded, so a later failure does not split the entry. If
	// the first of three fails, the second opens the entry and the third joins it.
	for (CLightItem* light : document.GetPointLights().CollectSelectedLights())
		merge = RecordAction(document, std::make_unique<CMoveLightAction>(&document, &m_context.hints, *light), merge) || merge;
}

void RegisterLightTool()
{
	// The template flag picks the mode: true builds the placing tool, false the selecting one.
	RegisterViewTool(ModeLighting, CWedDoc::SubModePlace, &MakeViewTool<CLightTool, true>);
	RegisterViewTool(ModeLighting, CWedDoc::SubModeSelect, &MakeViewTool<CLightTool, false>);
	RegisterViewFramePart(ViewFrameStep::LightVisibility, &UpdateLightVisibility);
	RegisterViewFramePart(ViewFrameStep::LightHandles, &DrawLightHandles);
	RegisterViewFramePart(ViewFrameStep::StencilShadows, &DrawSunShadows);
}
