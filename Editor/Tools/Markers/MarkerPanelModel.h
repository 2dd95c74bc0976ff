// What the marker panel shows and does, without a window: the marker types to place and the
// chosen one, and the tree of placed markers under one node per type ("Name (count)"), its
// selection in step with the markers'. The panel's widgets only mirror it.
#pragma once

#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class CWedDoc;
class UpdateHints;
class ViewCamera;

class MarkerPanelModel
{
public:
	struct TypeEntry
	{
		L_String name;
		int32_t typeIndex;
	};
	struct MarkerNode
	{
		L_String text; // the marker's script name
		uint32_t id;
		bool selected;
	};
	struct TypeNode
	{
		int32_t typeIndex;
		L_String text; // "Name (count)"
		bool expanded;
		std::vector<MarkerNode> markers; // sorted by text
	};

	MarkerPanelModel(CWedDoc* document, UpdateHints* hints) : m_document(document), m_hints(hints) {}
	~MarkerPanelModel(); // the marker selection goes with the panel

	// The first showing: the type list, the first shown type chosen, and the tree.
	void InitialUpdate();
	void OnUpdate(int32_t code); // the marker hints, 17 to 20

	// The type list: every present type not hidden in the final release.
	const std::vector<TypeEntry>& GetTypes() const { return m_types; }
	int32_t GetChosenPosition() const; // of the list's current type, -1 none
	void ChooseType(int32_t position);

	// The tree.
	const std::vector<TypeNode>& GetTree() const { return m_tree; }
	// The tree's selection changed to these markers.
	void SelectMarkers(const std::vector<uint32_t>& ids);
	// The camera looks at the marker's x and y on the ground, its eye keeping its offset;
	// false when there is no such marker.
	bool LookAtMarker(uint32_t id, ViewCamera& camera) const;
	void DeleteSelected(); // the Delete key in the tree

private:
	void BuildTree();
	void SyncSelection();
	void Hint(int32_t code) const;
	static L_String NodeText(const L_String& name, uint32_t count);

	CWedDoc* m_document;
	UpdateHints* m_hints;
	std::vector<TypeEntry> m_types;
	std::vector<TypeNode> m_tree;
};
