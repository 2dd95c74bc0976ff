/*
 * Bakes the sun's shadow into the terrain, clears it again, and holds the choices of the shadow
 * dialog. A bake clears the old shadows, casts rays towards the sun into a mask and then applies
 * the softened mask in the chosen colour. Baking and clearing both mark the document modified and
 * redraw the minimap; without a created terrain they return false and change nothing.
 */
#include "TerrainShadows.h"

#include "CGlobalIllumination.h"
#include "CLightList.h"
#include "CWedDoc.h"
#include "L_Terrain.h"
#include "LightActions.h"
#include "ProgressSink.h"

#include <algorithm>

L_Vector ShadowBakeDirection(const CGlobalIllumination& global, float width, float height)
{
	return ShadowBakeDirection(global.GetSunOffset().x, global.GetShadowLength(), width, height);
}

bool BakeTerrainShadows(CWedDoc& document, uint32_t smoothing, L_Color color, uint32_t threads)
{
	L_Terrain* terrain = document.GetWorld().GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return false;
	// Capped here too, so a caller other than the dialog cannot go past the maximum.
	smoothing = std::min(smoothing, MaximumShadowSmoothing);
	// The 3 has to match the number of Stage calls below.
	ProgressScope progress(u"Terrain shadow calculation", 3);
	progress.Stage(u"Clearing the shadows");
	terrain->ClearShadows();
	progress.Stage(u"Casting the rays towards the sun");
	const L_Vector towardsSun = ShadowBakeDirection(
		document.GetPointLights().GetGlobalIllumination(), terrain->GetWorldWidth(), terrain->GetWorldHeight());
	const ShadowMask mask = ComputeShadowMask(*terrain, towardsSun, threads);
	progress.Stage(u"Softening the shadows");
	ApplyShadowMask(*terrain, mask, smoothing, color);
	document.SetModifiedFlag(true);
	RefreshLitMinimap(document);
	return true;
}

bool ClearTerrainShadows(CWedDoc& document)
{
	L_Terrain* terrain = document.GetWorld().GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return false;
	terrain->ClearShadows();
	// Clearing has no mask step after it, so the patch colours are refreshed explicitly.
	terrain->RefreshPatchColors();
	document.SetModifiedFlag(true);
	RefreshLitMinimap(document);
	return true;
}

ShadowDialogModel::ShadowDialogModel(CWedDoc* document) : m_document(document)
{
	const L_Terrain* terrain = document != nullptr ? document->GetWorld().GetTerrain() : nullptr;
	// Without a terrain the colour keeps its default.
	if (terrain != nullptr)
		m_color = terrain->GetShadowColor();
}

bool ShadowDialogModel::StepSmoothing(int32_t delta)
{
	// A positive delta lowers the level: from 2, a delta of 1 gives 1. The signed 64-bit sum lets
	// 0 minus 1 become -1 and clamp to 0 instead of wrapping round.
	const int64_t wanted = int64_t(m_smoothing) - delta;
	const int64_t level = std::clamp<int64_t>(wanted, 0, MaximumShadowSmoothing);
	// False tells the caller that the level was already at its limit or the delta was zero.
	if (level == int64_t(m_smoothing))
		return false;
	m_smoothing = uint32_t(level);
	return true;
}

bool ShadowDialogModel::Start(bool confirmed, uint32_t threads)
{
	// The order matters: an unconfirmed start or a null document stops before the bake is called.
	return confirmed && m_document != nullptr && BakeTerrainShadows(*m_document, m_smoothing, m_color, threads);
}
