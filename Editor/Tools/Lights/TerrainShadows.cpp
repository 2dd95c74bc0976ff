#include "TerrainShadows.h"

#include "CGlobalIllumination.h"
#include "CLightList.h"
#include "CWedDoc.h"
#include "L_Terrain.h"
#include "LightActions.h"
#include "ProgressSink.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
constexpr float RayLift = 0.01f;
constexpr float FullShadow = 64.0f;
}

L_Vector ShadowBakeDirection(const CGlobalIllumination& global, float width, float height)
{
	L_Vector sun = global.GetSunOffset();
	sun.z = height * 0.4f - (1.0f - global.GetShadowLength()) * height * 0.3f;
	const L_Vector centre(width * 0.5f, height * 0.5f, 0.0f);
	L_Vector direction = sun - centre;
	direction.Normalize();
	direction.w = 1.0f;
	return direction;
}

ShadowMask ComputeShadowMask(const L_Terrain& terrain, const L_Vector& towardsSun, uint32_t threads)
{
	ShadowMask mask;
	mask.columns = terrain.GetWidth();
	mask.rows = terrain.GetHeightInVertices();
	mask.shadowed.assign(size_t(mask.columns) * mask.rows, 0);
	if (threads == 0)
		threads = std::max(1u, std::thread::hardware_concurrency());
	threads = std::min(threads, std::max(1u, mask.rows));
	const float spacing = terrain.GetSpacing();
	// Each row is one worker's at a time; every vertex writes only its own byte.
	std::atomic<uint32_t> nextRow{0};
	const auto work = [&]
	{
		for (uint32_t r = nextRow++; r < mask.rows; r = nextRow++)
			for (uint32_t c = 0; c < mask.columns; ++c)
			{
				const float x = float(c) * spacing, y = float(r) * spacing;
				const L_Vector start(x, y, terrain.GetHeightAt(x, y) + RayLift);
				L_Vector hit;
				if (terrain.IntersectRay(start, towardsSun, hit, nullptr))
					mask.shadowed[size_t(r) * mask.columns + c] = 1;
			}
	};
	std::vector<std::thread> workers;
	for (uint32_t i = 1; i < threads; ++i)
		workers.emplace_back(work);
	work();
	for (std::thread& worker : workers)
		worker.join();
	return mask;
}

float ShadowLevelAt(const ShadowMask& mask, uint32_t column, uint32_t row, uint32_t smoothing)
{
	if (!mask.IsShadowed(column, row))
		return 0.0f;
	if (smoothing == 0)
		return FullShadow;
	const int64_t s = smoothing;
	uint32_t count = 0;
	for (int64_t r = int64_t(row) - s; r <= int64_t(row) + s; ++r)
		for (int64_t c = int64_t(column) - s; c <= int64_t(column) + s; ++c)
			count += mask.IsShadowed(c, r) ? 1 : 0;
	const float side = float(2 * s + 1);
	return FullShadow * float(count) / (side * side);
}

bool BakeTerrainShadows(CWedDoc& document, uint32_t smoothing, L_Color color, uint32_t threads)
{
	L_Terrain* terrain = document.GetWorld().GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return false;
	smoothing = std::min(smoothing, MaximumShadowSmoothing);
	ProgressScope progress(u"Terrain shadow calculation", 3);
	progress.Stage(u"Clearing the shadows");
	terrain->ClearShadows();
	progress.Stage(u"Casting the rays towards the sun");
	const L_Vector towardsSun = ShadowBakeDirection(
		document.GetPointLights().GetGlobalIllumination(), terrain->GetWorldWidth(), terrain->GetWorldHeight());
	const ShadowMask mask = ComputeShadowMask(*terrain, towardsSun, threads);
	progress.Stage(u"Softening the shadows");
	terrain->SetShadowColor(L_Color(int(color.GetRed()), int(color.GetGreen()), int(color.GetBlue()), 255));
	const float spacing = terrain->GetSpacing();
	for (uint32_t r = 0; r < mask.rows; ++r)
		for (uint32_t c = 0; c < mask.columns; ++c)
			if (mask.IsShadowed(c, r))
				terrain->SetShadowAt(float(c) * spacing, float(r) * spacing, ShadowLevelAt(mask, c, r, smoothing));
	terrain->RefreshPatchColors();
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
	terrain->RefreshPatchColors();
	document.SetModifiedFlag(true);
	RefreshLitMinimap(document);
	return true;
}

ShadowDialogModel::ShadowDialogModel(CWedDoc* document) : m_document(document)
{
	const L_Terrain* terrain = document != nullptr ? document->GetWorld().GetTerrain() : nullptr;
	if (terrain != nullptr)
		m_color = terrain->GetShadowColor();
}

bool ShadowDialogModel::StepSmoothing(int32_t delta)
{
	const int64_t wanted = int64_t(m_smoothing) - delta;
	const int64_t level = std::clamp<int64_t>(wanted, 0, MaximumShadowSmoothing);
	if (level == int64_t(m_smoothing))
		return false;
	m_smoothing = uint32_t(level);
	return true;
}

bool ShadowDialogModel::Start(bool confirmed, uint32_t threads)
{
	return confirmed && m_document != nullptr && BakeTerrainShadows(*m_document, m_smoothing, m_color, threads);
}
