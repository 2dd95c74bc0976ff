// What the passability panel shows and does, without its window: the layer list, "Display User
// Passability", the three paint modes, the two clear buttons and the roadblock controls with
// their tree of groups. The document keeps every choice, so a new panel shows them again.
#pragma once

#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class CWedDoc;
class Regions;
class UpdateHints;
class ViewCamera;

// A roadblock group of the tree and its regions of layer 0, in the order met.
struct RoadblockGroupNode
{
	int32_t group = 0;
	std::vector<uint32_t> regions;
};

class PassabilityPanelModel
{
public:
	// The hint the panel sends after every change of what the overlays show.
	static constexpr uint32_t HintFamily = 8;
	static constexpr int32_t HintOverlays = 3;
	// The view's notice that the camera moved: the panel repaints.
	static constexpr int32_t HintCameraMoved = 57;
	// Tree images: the root and the groups carry the image the drag tree refuses to drag (both
	// images 1), regions another, so only regions are dragged.
	static constexpr int32_t GroupImage = 1;
	static constexpr int32_t RegionImage = 2;

	PassabilityPanelModel(CWedDoc* document, UpdateHints* hints) : m_document(document), m_hints(hints) {}

	// The panel's first look: the paint mode's display switches set, the layers computed, the
	// selections cleared and the roadblock tree built.
	void Open();

	// The layers as the list shows them (the pathing categories' names) and the chosen one.
	std::vector<L_String> GetLayerNames() const;
	int32_t GetLayer() const;
	void ChooseLayer(int32_t layer); // -1: none, and nothing displayed
	bool IsUserPassabilityShown() const;
	// The box's new state: without a layer it stays unchecked.
	bool ShowUserPassability(bool checked);
	bool AreRoadblocksShown() const;
	void ShowRoadblocks(bool checked);

	// Paint modes: 1 impassability, 2 passability, 4 roadblocks.
	int32_t GetPaintMode() const;
	void ChoosePaintMode(int32_t mode);

	// "Clear User Impassability", "Clear User Passability": an undo entry for the layer.
	void ClearImpassability();
	void ClearPassability();

	// "Generate Regions": the layers computed again, every layer with regions rebuilt (progress
	// names each layer), then the tree rebuilt. "Clear All Roadblocks": with confirmed, every
	// roadblock cell goes (no undo); the regions are generated whatever the answer.
	bool GenerateRegions();
	bool ClearAllRoadblocks(bool confirmed);

	// The roadblock tree: layer 0's regions of a group, groups in ascending order.
	const std::vector<RoadblockGroupNode>& GetRoadblockTree() const { return m_tree; }
	void RebuildRoadblockTree();
	// The tree's selection: a group, a region (of layer 0), or neither.
	void SelectNothing();
	void SelectGroup(int32_t group);
	void SelectRegion(uint32_t region);
	// Dialog 310 and drag and drop: every region of a group, or one region, takes a new group;
	// the tree is rebuilt. False when nothing changed.
	bool RenumberGroup(int32_t group, int32_t newGroup);
	bool SetRegionGroup(uint32_t region, int32_t newGroup);
	int32_t GetRegionGroup(uint32_t region) const; // -1 for no such region
	// After a drag: every region takes the number of the group it now lies under (the groups as
	// the tree holds them) and the tree is rebuilt. False when no region changed.
	bool TakeGroupsAsListed(const std::vector<RoadblockGroupNode>& listed);
	// A double click on a region: the camera looks at the region's centre on the ground from the
	// same offset. False without the region.
	bool LookAtRegion(uint32_t region, ViewCamera& camera) const;

private:
	void SendHint() const;
	Regions* LayerZeroRegions() const;

	CWedDoc* m_document;
	UpdateHints* m_hints;
	std::vector<RoadblockGroupNode> m_tree;
};
