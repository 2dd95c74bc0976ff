/*
 * Turns each tick of mouse input on the lakes mode into water edits and registers the water's part
 * of the view frame. LakeToolStep picks the branch: a held button builds one undoable action for
 * the panel's chosen sub tool, the tick after a release refreshes what depends on the water, and a
 * plain move ripples the lakes under the brush. The actions take footprint, brush and settings
 * from the document, so these must be current before a step runs. RegisterLakeTool has to run
 * before the mode has a tool or its drawing.
 */
#include "CLakeTool.h"

#include "CLakeManager.h"
#include "CWedDoc.h"
#include "DocumentStrings.h"
#include "L_Lake.h"
#include "L_LakeManager.h"
#include "L_Terrain.h"
#include "LakeActions.h"
#include "MessagePresenter.h"
#include "ShellCommands.h"
#include "TerrainStrokes.h"
#include "ViewFrame.h"

#include <ctime>
#include <memory>

namespace
{
// Both sides must reach this, so a 4 by 4 brush passes and a 3 by 10 one is refused.
constexpr uint32_t MinimumLakeBrush = 4;

template <typename Action, typename... Parameters>
void Record(CWedDoc& document, bool merge, Parameters... parameters)
{
	auto action = std::make_unique<Action>();
	// Capture comes before Do because it copies the state that Undo returns to. The history
	// receives the released pointer, so the action must not be used here afterwards.
	action->Capture(document, parameters...);
	action->Do();
	document.GetHistory().AddHistoryEntry(action.release(), merge);
}

std::unique_ptr<ViewTool> MakeLakeTool(ViewToolContext& context)
{
	return std::make_unique<CLakeTool>(context);
}

constexpr float BrushRippleRadius = 2.0f, BrushRippleStrength = 0.5f;

void DrawWater(CWedDoc& document)
{
	document.GetLakes().UpdateReflections();
}

// Before the scene: the sky drawn into the water surface's cube map, which the lakes reflect.
void UpdateWaterEnvironment(CWedDoc& document)
{
	document.GetLakes().UpdateEnvironmentMap();
}

// The shore of the lake chosen in the panel, in magenta.
void DrawLakeOutline(CWedDoc& document)
{
	if (document.GetSelectedLake() < 0 || !document.IsWorldLoaded())
		return;
	document.GetLakes().DrawLakeHighlight(document.GetWorld().GetTerrain(), uint32_t(document.GetSelectedLake()), L_Color(0xFFFF00FFu));
}

uint32_t TimeSeed()
{
	// Milliseconds of the wall clock cut to 32 bits, which wrap after about 49.7 days; the seed
	// only has to differ from one tick to the next.
	timespec now{};
	clock_gettime(CLOCK_REALTIME, &now);
	return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}
} // namespace

void MakeLakeFromBrush(CWedDoc& document, bool merge)
{
	const L_Terrain* terrain = document.IsWorldLoaded() ? document.GetWorld().GetTerrain() : nullptr;
	// An empty footprint counts as missing terrain, since there would be no vertices to flood.
	// When the brush is also too small, the brush message wins.
	const bool hasTerrain = terrain != nullptr && terrain->IsCreated() && !document.GetFootprint().IsEmpty();
	const CEditBrush& brush = document.GetBrush();
	const bool small = brush.width < MinimumLakeBrush || brush.height < MinimumLakeBrush;
	if (!hasTerrain || small)
	{
		// Held on, the press would tell it on every tick: only its first tick does.
		if (!merge)
			PresentMessage(small ? LakeBrushTooSmallMessage : LakeNeedsTerrainMessage, EditorMessageCaption, MB_OK);
		return;
	}
	Record<CPaintLakesAction>(document, merge);
}

void LakeToolStep(CWedDoc& document, const ToolInput& input)
{
	// False on the first tick of a press and true while it is held, so a whole stroke ends up as
	// one history entry.
	const bool merge = input.left && input.leftBefore;
	if (input.left)
	{
		switch (document.GetLakeSubTool())
		{
		case 0:
			MakeLakeFromBrush(document, merge);
			break;
		case 1:
			Record<CPaintWaterTranslucencyAction>(document, merge, input.ctrl, document.IsLakeFixedValueUsed(), document.GetFixedTranslucency());
			break;
		case 2:
			Record<CSmoothWaterTranslucencyAction>(document, merge, int32_t(float(document.GetBrush().smoothingRate)));
			break;
		case 3:
			Record<CRoughenWaterTranslucencyAction>(document, merge, document.GetLakeRoughenRange(), TimeSeed());
			break;
		default:
			break;
		}
		return;
	}
	// The stroke ended: the lakes' surfaces, passability and the minimap follow the water.
	if (input.leftBefore)
	{
		RefreshAfterHeightStroke(document);
		return;
	}
	if (input.dx != 0 || input.dy != 0)
		RippleUnderBrush(document);
}

void RippleUnderBrush(CWedDoc& document)
{
	const L_Terrain* terrain = document.IsWorldLoaded() ? document.GetWorld().GetTerrain() : nullptr;
	if (terrain == nullptr || !terrain->IsCreated())
		return;
	const CBrushFootprint& footprint = document.GetFootprint();
	const float spacing = terrain->GetSpacing();
	const L_Vector& origin = terrain->GetOrigin();
	for (uint32_t n = 0; n < footprint.GetCount(); ++n)
	{
		const FootprintVertex& record = footprint[n];
		const uint32_t word = terrain->GetVertex(uint32_t(record.vertex))->water;
		// Dry vertices are skipped, and so is a vertex whose id has no lake or whose lake has no
		// surface body to disturb.
		if ((word & LakeWord::Member) == 0)
			continue;
		const CLake* lake = document.GetLakes().GetLake(LakeWord::Id(word));
		L_Lake* body = lake != nullptr ? L_LakeManager::GetLake(lake->GetSurface()) : nullptr;
		if (body == nullptr)
			continue;
		const float x = origin.x + float(record.column) * spacing, y = origin.y + float(record.row) * spacing;
		// Only water at rest or rising is pushed, so a held brush does not pump the ripple.
		if (body->GetRippleHeightAt(x, y) >= 0.0f && body->GetRippleVelocityAt(x, y) <= 0.0f)
			body->DisturbWater(x, y, BrushRippleRadius, BrushRippleStrength);
	}
}

void CLakeTool::Step(const ToolInput& input)
{
	LakeToolStep(m_context.document, input);
}

void RegisterLakeTool()
{
	RegisterViewTool(ModeLakes, AnySubMode, &MakeLakeTool);
	RegisterViewFramePart(ViewFrameStep::WaterEnvironment, &UpdateWaterEnvironment);
	RegisterViewFramePart(ViewFrameStep::Water, &DrawWater);
	RegisterViewFramePart(ViewFrameStep::LakeOutline, &DrawLakeOutline);
	// These hand factories to the height actions and the placements, which can then make a lake
	// repair without naming its class.
	InstallLakeRepair();
	InstallPlacementLakeRepair();
}
