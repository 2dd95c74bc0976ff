// The passability overlay: a layer recomputed for the view, with the copies the view draws.
#include "CWedDoc.h"

#include "L_Terrain.h"

#include <algorithm>
#include <memory>

void CWedDoc::RefreshPassabilityLayer(int32_t layer)
{
	if (layer != 0 && layer != 1)
		return;
	const uint32_t index = uint32_t(layer);
	const L_Terrain* terrain = m_world.GetTerrain();
	PassabilityGrid* grid = m_world.GetPassabilityGrid(index);
	if (terrain == nullptr || !terrain->IsCreated() || grid == nullptr)
		return;

	for (DisplayCopy copy : {DisplayRawGrid, DisplayAllowMask, DisplayRoadblockMask})
		m_displayCopies[copy].SetAll();

	// The raw copy shows what slope and water alone allow, before the painted masks.
	m_world.ComputePassabilityLayer(index, &CLakeManager::GetWaterDepthAt, 1);
	const L_BitArray* sources[DisplayCopyCount] = {&grid->GetBits(), m_world.GetLayerAllowMask(index),
		m_world.GetLayerForceOpenMask(index), m_world.GetRoadblockMask()};
	for (uint32_t copy = 0; copy < DisplayCopyCount && sources[copy] != nullptr; ++copy)
		m_displayCopies[copy] = *sources[copy];

	// The overlay then shows the painted masks alone: a cell is open where the allow or the
	// force-open mask is set, whatever the slope. This grid lasts until the next compute; the
	// region build and the save compute with the masks before they read it.
	m_world.ComputePassabilityLayer(index, &CLakeManager::GetWaterDepthAt, 0);
	const L_BitArray* allow = m_world.GetLayerAllowMask(index);
	if (allow != nullptr && terrain->GetCellColumns() > 0)
		grid->TakeMasks(*allow, m_world.GetLayerForceOpenMask(index));
	m_displayCopiesDirty = true;
}

void CWedDoc::RefreshPassabilityLayers()
{
	RefreshPassabilityLayer(0);
	RefreshPassabilityLayer(1);
}

void CWedDoc::ChoosePassabilityPaintMode(int32_t mode)
{
	m_passabilityToolValue = mode;
	m_passabilityBytes[0] = mode == PaintImpassability ? 1 : 0;
	m_passabilityBytes[1] = mode == PaintPassability ? 1 : 0;
	if (mode == PaintRoadblocks)
		m_passabilityShown.roadblocks = 1;
	else if (mode == PaintImpassability || mode == PaintPassability)
		m_passabilityShown.userPassability = 1;
}

void CWedDoc::RefreshRoadblockDisplay()
{
	if (const L_BitArray* mask = m_world.GetRoadblockMask())
		m_displayCopies[DisplayRoadblockMask] = *mask;
	m_displayCopiesDirty = true;
}

namespace
{
// The mask at cells bits, its first bits kept and the rest at fill. True when a stored mask
// (one with bits) had another length; a layer the file did not store is only made whole.
bool FitMask(std::unique_ptr<L_BitArray>& mask, uint32_t cells, bool fill)
{
	if (mask != nullptr && mask->GetBitCount() == cells)
		return false;
	const bool stored = mask != nullptr && mask->GetBitCount() > 0;
	auto fitted = std::make_unique<L_BitArray>();
	fitted->Resize(cells);
	if (fill)
		fitted->SetAll();
	const uint32_t kept = mask != nullptr ? std::min(mask->GetBitCount(), cells) : 0;
	for (uint32_t cell = 0; cell < kept; ++cell)
		fitted->Set(cell, mask->Test(cell));
	mask = std::move(fitted);
	return stored;
}
} // namespace

bool CWedDoc::FitPassabilityMasks()
{
	const L_Terrain* terrain = m_world.GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return false;
	const uint32_t cells = terrain->GetCellColumns() * terrain->GetCellRows();
	bool changed = false;
	for (uint32_t index = 0; index < m_world.GetPassabilityLayerCount(); ++index)
	{
		PassabilityLayer* layer = m_world.GetPassabilityLayerAt(index);
		if (layer == nullptr || layer->Enabled == 0)
			continue;
		changed = FitMask(layer->AllowMask, cells, true) || changed;
		changed = FitMask(layer->ForceOpenMask, cells, false) || changed;
	}
	return changed;
}
