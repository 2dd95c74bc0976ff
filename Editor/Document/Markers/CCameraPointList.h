// The document's camera points, owned here, and the list of the ones the last frame saw. It
// carries them to and from the world's camera waypoint records; a point without a name is
// kept with an empty one.
#pragma once

#include "CCameraWaypointItem.h"
#include "CCarriedKind.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPropertiesBarHook;

class CCameraPointList final : public CCarriedKind
{
public:
	// The points in list order (the order they were built or added).
	const std::vector<std::unique_ptr<CCameraWaypointItem>>& GetPoints() const { return m_points; }
	uint32_t GetCount() const { return uint32_t(m_points.size()); }
	CCameraWaypointItem* FindPoint(uint32_t id) const;
	void AddPoint(std::unique_ptr<CCameraWaypointItem> point); // at the end
	// Takes the point out of the list (and the visible list); the caller owns it. Null when no
	// point has the id.
	std::unique_ptr<CCameraWaypointItem> RemovePoint(uint32_t id);
	// Puts a point back at its place in the list: before the first point of a greater id.
	void RestorePoint(std::unique_ptr<CCameraWaypointItem> point);

	// The document's upkeep: delete them all; the visible list of this frame; draw the visible.
	void DeleteCameraPoints();
	void UpdateVisibleCameraPoints();
	void DrawCameraPoints() const;
	const std::vector<CCameraWaypointItem*>& GetVisible() const { return m_visible; }
	void DeselectAll();
	// The first selected point in list order, which a rename from the Properties bar goes to;
	// null: none.
	CCameraWaypointItem* GetFirstSelected() const;

	// The Properties bar (null: none): an open edit ends before the selection changes; the camera
	// page shows the first selected point, or nothing.
	void SetPropertiesBarHook(CPropertiesBarHook* hook) { m_propertiesBar = hook; }
	void EndPropertyEdit();
	void ShowSelectionInPropertiesBar();

	// CCarriedKind.
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList& names) const override;
	// Without camera points the world's array is left as it is.
	void Gather(World& world, const L_SortedStringTable& table) const override;
	void DeleteAll() override { DeleteCameraPoints(); }

private:
	std::vector<std::unique_ptr<CCameraWaypointItem>> m_points;
	std::vector<CCameraWaypointItem*> m_visible;
	CPropertiesBarHook* m_propertiesBar = nullptr;
};
