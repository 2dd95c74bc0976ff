/*
 * Holds the state and commands behind the passability panel: layer choice, overlays, paint mode,
 * mask clearing, region building and the roadblock group tree. Display choices are kept in the
 * document, while m_tree is a copy derived from the region graph of layer 0. Commands that change
 * groups write to the graph first, then mark the document modified and rebuild the tree from it.
 * Views are told of changes through SendHint or the document's observer.
 */
#include "PassabilityPanelModel.h"

#include "CLakeManager.h"
#include "CWedDoc.h"
#include "DocumentObserver.h"
#include "L_Terrain.h"
#include "PassabilityStrokes.h"
#include "ProgressSink.h"
#include "UpdateHints.h"
#include "ViewCamera.h"

#include <algorithm>
#include <string>

namespace
{
constexpr char16_t GenerateCaption[] = u"Generating regions";

// Each layer's build names the layer as the list shows it (the category's name, not the row's).
struct LayerReport
{
	ProgressScope& progress;
	const std::vector<L_String>& names;
};

void ReportLayer(void* user, uint32_t layer, const L_String& rowName)
{
	// The user pointer is the LayerReport that GenerateRegions hands to BuildRegions. A layer
	// index past the end of the category names falls back to the row's own name.
	const LayerReport& report = *static_cast<const LayerReport*>(user);
	const L_String& name = layer < report.names.size() ? report.names[layer] : rowName;
	const std::u16string text = u"Building the regions of " + std::u16string(name.GetText());
	report.progress.Stage(text.c_str());
}
} // namespace

void PassabilityPanelModel::Open()
{
	if (m_document == nullptr)
		return;
	CWedDoc& document = *m_document;
	const int32_t mode = document.GetPassabilityPaintMode();
	if (mode == CWedDoc::PaintImpassability || mode == CWedDoc::PaintPassability || mode == CWedDoc::PaintRoadblocks)
		document.ChoosePassabilityPaintMode(mode);
	// Passability is computed before the shown layer is refreshed and the hint sent, so the
	// display is drawn from the new result.
	document.GetWorld().ComputePassability(&CLakeManager::GetWaterDepthAt, 0);
	document.RefreshPassabilityLayer(document.GetShownPassabilityLayer());
	if (GetLayer() >= 0 && document.GetWorld().GetPassabilityLayer(uint32_t(GetLayer())) != nullptr)
		SendHint();
	RebuildRoadblockTree();
}

std::vector<L_String> PassabilityPanelModel::GetLayerNames() const
{
	std::vector<L_String> names;
	if (m_document != nullptr)
		for (const PathingCategoryRecord& category : m_document->GetTables().GetPathingCategories())
			names.push_back(category.Name);
	return names;
}

int32_t PassabilityPanelModel::GetLayer() const
{
	return m_document != nullptr ? m_document->GetShownPassabilityLayer() : -1;
}

void PassabilityPanelModel::ChooseLayer(int32_t layer)
{
	if (m_document == nullptr)
		return;
	m_document->SetShownPassabilityLayer(layer);
	// A negative index means that no layer is shown. The user passability overlay needs a layer,
	// so it is switched off too.
	if (layer < 0)
	{
		m_document->GetPassabilityShown().userPassability = 0;
		return;
	}
	m_document->RefreshPassabilityLayer(layer);
	SendHint();
}

bool PassabilityPanelModel::IsUserPassabilityShown() const
{
	return m_document != nullptr && m_document->GetPassabilityShown().userPassability != 0;
}

// Returns the state that was actually stored, not the one asked for: checking the box while the
// layer is -1 stores 0 and returns false, so the caller can set its box to match.
bool PassabilityPanelModel::ShowUserPassability(bool checked)
{
	if (m_document == nullptr)
		return false;
	const bool withLayer = GetLayer() >= 0;
	m_document->GetPassabilityShown().userPassability = checked && withLayer ? 1 : 0;
	if (withLayer)
		SendHint();
	return IsUserPassabilityShown();
}

bool PassabilityPanelModel::AreRoadblocksShown() const
{
	return m_document != nullptr && m_document->GetPassabilityShown().roadblocks != 0;
}

void PassabilityPanelModel::ShowRoadblocks(bool checked)
{
	if (m_document == nullptr)
		return;
	m_document->GetPassabilityShown().roadblocks = checked ? 1 : 0;
	SendHint();
}

int32_t PassabilityPanelModel::GetPaintMode() const
{
	return m_document != nullptr ? m_document->GetPassabilityPaintMode() : 0;
}

void PassabilityPanelModel::ChoosePaintMode(int32_t mode)
{
	if (m_document == nullptr)
		return;
	m_document->ChoosePassabilityPaintMode(mode);
	SendHint();
}

// The hint goes out only if the clear was recorded; a clear that fails leaves the views alone.
void PassabilityPanelModel::ClearImpassability()
{
	if (m_document != nullptr && RecordClearImpassability(*m_document))
		SendHint();
}

void PassabilityPanelModel::ClearPassability()
{
	if (m_document != nullptr && RecordClearPassability(*m_document))
		SendHint();
}

bool PassabilityPanelModel::GenerateRegions()
{
	if (m_document == nullptr)
		return false;
	CWedDoc& document = *m_document;
	document.RefreshPassabilityLayers();
	document.RefreshPassabilityLayer(document.GetShownPassabilityLayer());
	// The inner block ends the progress display before the overlay and tree are refreshed. The
	// report holds references to progress and names, so both must outlive the BuildRegions call.
	bool built = false;
	{
		ProgressScope progress(GenerateCaption, 2);
		const std::vector<L_String> names = GetLayerNames();
		LayerReport report{progress, names};
		built = document.GetWorld().BuildRegions(&CLakeManager::GetWaterDepthAt, &ReportLayer, &report);
	}
	// The build drops roadblock cells that ended up blocked; the overlay shows what is left.
	document.RefreshRoadblockDisplay();
	// The tree stores region ids, which are indexes into the region list, so it has to be made
	// again after a build.
	RebuildRoadblockTree();
	SendHint();
	return built;
}

bool PassabilityPanelModel::ClearAllRoadblocks(bool confirmed)
{
	if (m_document == nullptr)
		return false;
	// Confirmation decides only whether the roadblocks are wiped; the regions are generated either
	// way. A set bit means no roadblock, hence SetAll.
	if (confirmed)
		if (L_BitArray* mask = m_document->GetWorld().GetRoadblockMask())
		{
			mask->SetAll();
			m_document->RefreshRoadblockDisplay();
			m_document->SetModifiedFlag(true); // no undo entry, but the saved groups change
		}
	return GenerateRegions();
}

// Gives null when the document, layer 0 or its region graph is absent. The layer keeps ownership,
// so callers fetch the pointer anew for each operation instead of storing it.
Regions* PassabilityPanelModel::LayerZeroRegions() const
{
	if (m_document == nullptr)
		return nullptr;
	const PassabilityLayer* layer = m_document->GetWorld().GetPassabilityLayer(0);
	return layer != nullptr ? layer->RegionGraph.get() : nullptr;
}

void PassabilityPanelModel::RebuildRoadblockTree()
{
	m_tree.clear();
	// The selection is dropped with the old tree, because its region or group may no longer exist
	// in the new one.
	SelectNothing();
	const Regions* regions = LayerZeroRegions();
	if (regions == nullptr)
		return;
	for (uint32_t id = 0; id < regions->GetRegionCount(); ++id)
	{
		const int32_t group = regions->GetRegion(id).Group;
		if (group == -1)
			continue;
		// The binary search keeps the nodes sorted by group without duplicates. Regions 0 to 3
		// with groups 5, -1, 2, 5 give group 2 with region 2, then group 5 with regions 0 and 3;
		// region 1 is left out as it has no group.
		auto place = std::lower_bound(m_tree.begin(), m_tree.end(), group,
			[](const RoadblockGroupNode& node, int32_t number)
			{ return node.group < number; });
		if (place == m_tree.end() || place->group != group)
			place = m_tree.insert(place, RoadblockGroupNode{group, {}});
		place->regions.push_back(id);
	}
}

void PassabilityPanelModel::SelectNothing()
{
	if (m_document == nullptr)
		return;
	m_document->GetPassabilityShown().selectedRegion = -1;
	m_document->GetPassabilityShown().selectedRoadblockGroup = -1;
	if (DocumentObserver* observer = m_document->GetObserver())
		observer->InvalidateView();
}

void PassabilityPanelModel::SelectGroup(int32_t group)
{
	// Clearing both selections first means a group and a region are not selected together.
	SelectNothing();
	if (m_document != nullptr)
		m_document->GetPassabilityShown().selectedRoadblockGroup = group;
}

void PassabilityPanelModel::SelectRegion(uint32_t region)
{
	SelectNothing();
	if (m_document != nullptr)
		m_document->GetPassabilityShown().selectedRegion = int32_t(region);
}

int32_t PassabilityPanelModel::GetRegionGroup(uint32_t region) const
{
	const Regions* regions = LayerZeroRegions();
	return regions != nullptr && region < regions->GetRegionCount() ? regions->GetRegion(region).Group : -1;
}

// Moves every region of one group to another number. If the new number is already in use the
// groups merge: renumbering 2 to 5 leaves a single node 5 with the regions of both. Negative
// groups are refused, so ordinary regions, which carry -1, can't be swept into a group.
bool PassabilityPanelModel::RenumberGroup(int32_t group, int32_t newGroup)
{
	Regions* regions = LayerZeroRegions();
	if (regions == nullptr || group == newGroup || group < 0)
		return false;
	bool changed = false;
	for (uint32_t id = 0; id < regions->GetRegionCount(); ++id)
		if (regions->GetRegion(id).Group == group)
		{
			regions->RegionList[id].Group = newGroup;
			changed = true;
		}
	if (changed)
	{
		m_document->SetModifiedFlag(true);
		RebuildRoadblockTree();
	}
	return changed;
}

bool PassabilityPanelModel::SetRegionGroup(uint32_t region, int32_t newGroup)
{
	Regions* regions = LayerZeroRegions();
	// Only roadblock regions stand in the tree; an ordinary region never joins a group.
	if (regions == nullptr || region >= regions->GetRegionCount() || regions->GetRegion(region).Group < 0 ||
		regions->GetRegion(region).Group == newGroup)
		return false;
	regions->RegionList[region].Group = newGroup;
	m_document->SetModifiedFlag(true);
	// Rebuilding moves the region to its new node and drops the old node if that was its last
	// region; it also clears the selection.
	RebuildRoadblockTree();
	return true;
}

// Writes the group numbers of an edited list back to the graph. Ids beyond the region list and
// regions without a group are skipped, and regions missing from the list keep their group. The
// result is true only if some number really differed, and only then is the document marked
// modified.
bool PassabilityPanelModel::TakeGroupsAsListed(const std::vector<RoadblockGroupNode>& listed)
{
	Regions* regions = LayerZeroRegions();
	if (regions == nullptr)
		return false;
	bool changed = false;
	for (const RoadblockGroupNode& node : listed)
		for (uint32_t id : node.regions)
			if (id < regions->GetRegionCount() && regions->RegionList[id].Group >= 0 && regions->RegionList[id].Group != node.group)
			{
				regions->RegionList[id].Group = node.group;
				changed = true;
			}
	if (changed)
	{
		m_document->SetModifiedFlag(true);
		RebuildRoadblockTree();
	}
	return changed;
}

bool PassabilityPanelModel::LookAtRegion(uint32_t region, ViewCamera& camera) const
{
	const Regions* regions = LayerZeroRegions();
	const L_Terrain* terrain = m_document != nullptr ? m_document->GetWorld().GetTerrain() : nullptr;
	if (regions == nullptr || terrain == nullptr || region >= regions->GetRegionCount())
		return false;
	const L_Vector& centre = regions->GetRegion(region).Centre;
	// The height comes from the terrain at the centre's x and y, not from the centre's own z, so
	// the camera target lies on the ground.
	camera.MoveTargetTo(L_Vector(centre.x, centre.y, terrain->GetHeightAt(centre.x, centre.y)));
	return true;
}

void PassabilityPanelModel::SendHint() const
{
	// The hint target is optional; without one the model still changes the document but notifies
	// no views here.
	if (m_hints != nullptr)
		m_hints->UpdateAllViews(nullptr, HintFamily, HintOverlays);
}
