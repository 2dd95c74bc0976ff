/*
 * Holds the types on offer and the tree of placed markers as plain copies of what the document
 * has. InitialUpdate fills both; after that OnUpdate takes hint codes and either rebuilds the tree
 * or refreshes its selected flags. User actions go the other way, into the document's marker list
 * or the marker actions, and hints tell the views. Nodes keep ids, not pointers, so a marker is
 * looked up again when it is needed.
 */
#include "MarkerPanelModel.h"

#include "CMarkerTool.h"
#include "CMarkerTypeList.h"
#include "CWedDoc.h"
#include "L_Camera.h"
#include "L_Terrain.h"
#include "MarkerActions.h"
#include "UpdateHints.h"
#include "ViewCamera.h"

#include <algorithm>
#include <string>

// The document is not owned but is still used here, so it has to outlive the model.
MarkerPanelModel::~MarkerPanelModel()
{
	if (m_document != nullptr)
		m_document->GetMarkers().ClearSelection();
}

L_String MarkerPanelModel::NodeText(const L_String& name, uint32_t count)
{
	L_String text(name);
	text.AppendNarrow((" (" + std::to_string(count) + ")").c_str());
	return text;
}

void MarkerPanelModel::InitialUpdate()
{
	m_types.clear();
	m_tree.clear();
	if (m_document == nullptr)
		return;
	CMarkerTypeList& markers = m_document->GetMarkers();
	bool first = true;
	for (uint32_t typeIndex = 0; typeIndex < markers.GetTypeLimit(); ++typeIndex)
	{
		const MarkerType* type = markers.GetType(int32_t(typeIndex));
		if (type == nullptr || type->hiddenInFinalRelease != 0)
			continue;
		// Skipped types make list positions and type indexes differ, so the entry ties them
		// together: with no type 0 to show, type 1 sits at position 0.
		m_types.push_back({type->name, int32_t(typeIndex)});
		if (first)
			markers.SetCurrentType(int32_t(typeIndex));
		first = false;
	}
	BuildTree();
}

int32_t MarkerPanelModel::GetChosenPosition() const
{
	if (m_document == nullptr)
		return -1;
	const int32_t current = m_document->GetMarkers().GetCurrentType();
	for (size_t i = 0; i < m_types.size(); ++i)
		if (m_types[i].typeIndex == current)
			return int32_t(i);
	return -1;
}

void MarkerPanelModel::ChooseType(int32_t position)
{
	// A position outside the list is ignored, so the -1 of an empty choice keeps the current type.
	if (m_document != nullptr && position >= 0 && size_t(position) < m_types.size())
		m_document->GetMarkers().SetCurrentType(m_types[size_t(position)].typeIndex);
}

void MarkerPanelModel::BuildTree()
{
	m_tree.clear();
	if (m_document == nullptr)
		return;
	CMarkerTypeList& markers = m_document->GetMarkers();
	// The type holding this marker is opened, as well as the one the marker list asks to expand.
	const CMarkerItem* first = markers.GetFirstSelected();
	// Every type has its node, the waypoints' and objective points' too.
	for (uint32_t typeIndex = 0; typeIndex < markers.GetTypeLimit(); ++typeIndex)
	{
		const MarkerType* type = markers.GetType(int32_t(typeIndex));
		if (type == nullptr)
			continue;
		TypeNode node{int32_t(typeIndex), L_String(), markers.GetTypeToExpand() == int32_t(typeIndex), {}};
		for (const CMarkerItem* marker : markers.CollectMarkers(int32_t(typeIndex)))
		{
			L_String name;
			marker->GetName(name);
			node.markers.push_back({name, marker->GetId(), marker->IsSelected()});
			if (marker == first)
				node.expanded = true;
		}
		// The count comes from the nodes just gathered, so this has to follow the loop.
		node.text = NodeText(type->name, uint32_t(node.markers.size()));
		// Names compare by UTF-16 code units, not by number: "Script Waypoint 10" comes before
		// "Script Waypoint 2". Equal names stay in the order they were collected.
		std::stable_sort(node.markers.begin(), node.markers.end(), [](const MarkerNode& a, const MarkerNode& b)
			{ return std::u16string(a.text.GetText()) < std::u16string(b.text.GetText()); });
		m_tree.push_back(std::move(node));
	}
}

void MarkerPanelModel::SyncSelection()
{
	if (m_document == nullptr)
		return;
	for (TypeNode& type : m_tree)
		for (MarkerNode& node : type.markers)
		{
			// A node whose marker is gone just becomes unselected; removing it takes a rebuild.
			const CMarkerItem* marker = m_document->GetMarkers().FindMarker(node.id);
			node.selected = marker != nullptr && marker->IsSelected();
		}
}

void MarkerPanelModel::OnUpdate(int32_t code)
{
	switch (code)
	{
	case HintMarkerPlaced:
	{
		// The new marker's node, selected under its expanded type; a rebuild keeps every count
		// right whether the marker was placed or brought back.
		BuildTree();
		// Just the tree's flags are set below, not the marker's own selection, so a later
		// SyncSelection replaces this highlight.
		const CMarkerItem* added = m_document != nullptr ? m_document->GetMarkers().GetLastAdded() : nullptr;
		for (TypeNode& type : m_tree)
			for (MarkerNode& node : type.markers)
			{
				node.selected = added != nullptr && node.id == added->GetId();
				if (node.selected)
					type.expanded = true;
			}
		break;
	}
	case HintMarkerSelection:
		SyncSelection();
		break;
	case HintMarkerDeleted:
	case HintMarkerChanged:
		BuildTree();
		break;
	default:
		break;
	}
}

void MarkerPanelModel::SelectMarkers(const std::vector<uint32_t>& ids)
{
	if (m_document == nullptr)
		return;
	CMarkerTypeList& markers = m_document->GetMarkers();
	// The walk goes over the tree, not the ids, so an id without a node has no effect.
	for (const TypeNode& type : m_tree)
		for (const MarkerNode& node : type.markers)
		{
			CMarkerItem* marker = markers.FindMarker(node.id);
			if (marker == nullptr)
				continue;
			if (std::find(ids.begin(), ids.end(), node.id) != ids.end())
				markers.SelectMarker(marker);
			else
				markers.DeselectMarker(marker);
		}
	markers.ShowSelection();
	SyncSelection();
	// Sent after the loop, since a receiver may call OnUpdate on this model, which writes to the
	// tree.
	Hint(HintMarkerSelection);
}

bool MarkerPanelModel::LookAtMarker(uint32_t id, ViewCamera& camera) const
{
	const CMarkerItem* marker = m_document != nullptr ? m_document->GetMarkers().FindMarker(id) : nullptr;
	const L_Terrain* terrain = m_document != nullptr ? m_document->GetWorld().GetTerrain() : nullptr;
	if (marker == nullptr || terrain == nullptr)
		return false;
	L_Vector position;
	marker->GetPosition(position);
	const L_Vector target(position.x, position.y, terrain->GetHeightAt(position.x, position.y));
	L_Camera& record = camera.Get();
	// Taken before position and target are overwritten. An eye at (10, 0, 30) looking at (10, 20,
	// 0) gives (0, -20, 30); for a marker at (40, 30) on ground of height 0 the eye goes to (40,
	// 10, 30).
	const L_Vector offset(record.position.x - record.target.x, record.position.y - record.target.y,
		record.position.z - record.target.z);
	record.position = L_Vector(target.x + offset.x, target.y + offset.y, target.z + offset.z);
	record.target = target;
	camera.Apply(false);
	camera.NotifyCameraMoved();
	return true;
}

void MarkerPanelModel::DeleteSelected()
{
	if (m_document != nullptr)
		DeleteSelectedMarkers(*m_document, m_hints);
}

void MarkerPanelModel::Hint(int32_t code) const
{
	if (m_hints != nullptr)
		m_hints->UpdateAllViews(nullptr, MarkerHintFamily, code);
}
