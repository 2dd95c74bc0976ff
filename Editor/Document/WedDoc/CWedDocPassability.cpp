// The passability overlay: a layer recomputed for the view, with the copies the view draws.
#include "CWedDoc.h"

#include "L_Terrain.h"

#include <algorithm>
#include <memory>

namespace
{
// The overlay's copies of a layer: its grid as last computed (from slope and water alone), its
// masks and the roadblocks. A missing source ends the copies.
void CopyLayerForDisplay(const World& world, uint32_t index, const PassabilityGrid& grid, L_BitArray (&copies)[CWedDoc::DisplayCopyCount])
{
	for (CWedDoc::DisplayCopy copy : {CWedDoc::DisplayRawGrid, CWedDoc::DisplayAllowMask, CWedDoc::DisplayRoadblockMask})
		copies[copy].SetAll();
	const L_BitArray* sources[CWedDoc::DisplayCopyCount] = {&grid.GetBits(), world.GetLayerAllowMask(index),
		world.GetLayerForceOpenMask(index), world.GetRoadblockMask()};
	for (uint32_t copy = 0; copy < CWedDoc::DisplayCopyCount && sources[copy] != nullptr; ++copy)
		copies[copy] = *sources[copy];
}

// The overlay's grid of a layer: the painted masks alone, a cell open where the allow or the
// force-open mask is set, whatever the slope. Masks of the grid's length replace every cell, so
// the grid under them need not be the masked one; a mask of another length (or none) leaves
// cells the masked compute decides. This grid lasts until the next compute; the region build
// and the save compute with the masks before they read it.
void ShowPaintedMasks(World& world, uint32_t index, const L_Terrain& terrain)
{
	PassabilityGrid* grid = world.GetPassabilityGrid(index);
	if (grid == nullptr)
		return;
	const L_BitArray* allow = world.GetLayerAllowMask(index);
	if (allow == nullptr || allow->GetBitCount() != grid->GetBits().GetBitCount())
		world.ComputePassabilityLayer(index, &CLakeManager::GetWaterDepthAt, 0);
	if (allow != nullptr && terrain.GetCellColumns() > 0)
		grid->TakeMasks(*allow, world.GetLayerForceOpenMask(index));
}
} // namespace

void CWedDoc::RefreshPassabilityLayer(int32_t layer)
{
	if (layer != 0 && layer != 1)
		return;
	const uint32_t index = uint32_t(layer);
	const L_Terrain* terrain = m_world.GetTerrain();
	PassabilityGrid* grid = m_world.GetPassabilityGrid(index);
	if (terrain == nullptr || !terrain->IsCreated() || grid == nullptr)
		return;

	// The raw copy shows what slope and water alone allow, before the painted masks.
	m_world.ComputePassabilityLayer(index, &CLakeManager::GetWaterDepthAt, 1);
	CopyLayerForDisplay(m_world, index, *grid, m_displayCopies);
	// The masked compute would drop no roadblock the raw one left, so only the masks' own
	// grid follows.
	ShowPaintedMasks(m_world, index, *terrain);
	m_displayCopiesDirty = true;
}

void CWedDoc::RefreshPassabilityLayers()
{
	RefreshPassabilityLayer(0);
	RefreshPassabilityLayer(1);
}

void CWedDoc::ComputeShownPassability()
{
	const L_Terrain* terrain = m_world.GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return;
	// Every layer from slope and water alone, once. The stray roadblocks drop against layer 0's
	// raw grid and its allow mask here; the masked computes a refresh adds would drop no cell
	// these two leave, so the roadblocks come out as after the refreshes.
	m_world.ComputePassability(&CLakeManager::GetWaterDepthAt, 1);
	for (uint32_t index : {0u, 1u})
	{
		const PassabilityLayer* layer = m_world.GetPassabilityLayerAt(index);
		if (layer != nullptr && layer->Enabled == 0 && layer->Grid != nullptr)
			m_world.ComputePassabilityLayer(index, &CLakeManager::GetWaterDepthAt, 1);
	}
	if (m_shownLayer == 0 || m_shownLayer == 1)
		if (const PassabilityGrid* shown = m_world.GetPassabilityGrid(uint32_t(m_shownLayer)))
			CopyLayerForDisplay(m_world, uint32_t(m_shownLayer), *shown, m_displayCopies);

	for (uint32_t index : {0u, 1u})
		ShowPaintedMasks(m_world, index, *terrain);
	m_displayCopiesDirty = true;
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
