/*
 * Owns the camera points and keeps a second list of plain pointers to those in view.
 * UpdateVisibleCameraPoints rebuilds that list from the owned points and DrawCameraPoints walks
 * it, so drawing shows the state of the last update. Whatever takes a point out of the owned list
 * must also take it out of the visible one, or drawing would follow a dangling pointer. Loading
 * turns the world's records into points and frees the records; Gather writes the points back into
 * newly allocated ones.
 */
#include "CCameraPointList.h"

#include "CNameList.h"
#include "CPropertiesBarHook.h"
#include "World.h"

#include <algorithm>

CCameraWaypointItem* CCameraPointList::FindPoint(uint32_t id) const
{
	for (const std::unique_ptr<CCameraWaypointItem>& point : m_points)
		if (point->GetId() == id)
			return point.get();
	return nullptr;
}

void CCameraPointList::AddPoint(std::unique_ptr<CCameraWaypointItem> point)
{
	if (point != nullptr)
		m_points.push_back(std::move(point));
}

std::unique_ptr<CCameraWaypointItem> CCameraPointList::RemovePoint(uint32_t id)
{
	const auto at = std::find_if(m_points.begin(), m_points.end(),
		[id](const std::unique_ptr<CCameraWaypointItem>& point)
		{ return point->GetId() == id; });
	if (at == m_points.end())
		return nullptr;
	std::unique_ptr<CCameraWaypointItem> point = std::move(*at);
	m_points.erase(at);
	// The caller may delete the point at once, so its plain pointer must leave the visible list
	// here.
	m_visible.erase(std::remove(m_visible.begin(), m_visible.end(), point.get()), m_visible.end());
	return point;
}

void CCameraPointList::RestorePoint(std::unique_ptr<CCameraWaypointItem> point)
{
	if (point == nullptr)
		return;
	const uint32_t id = point->GetId();
	// With ids 1, 4 and 7, a restored 5 goes before 7; when no id is greater the search gives the
	// end and the point is appended. This returns a point to its old place only while the list
	// ascends by id.
	const auto at = std::find_if(m_points.begin(), m_points.end(),
		[id](const std::unique_ptr<CCameraWaypointItem>& other)
		{ return other->GetId() > id; });
	m_points.insert(at, std::move(point));
}

void CCameraPointList::DeleteCameraPoints()
{
	m_visible.clear();
	m_points.clear();
}

void CCameraPointList::UpdateVisibleCameraPoints()
{
	m_visible.clear();
	for (const std::unique_ptr<CCameraWaypointItem>& point : m_points)
	{
		point->UpdateVisibility();
		if (point->IsVisible())
			m_visible.push_back(point.get());
	}
}

void CCameraPointList::DrawCameraPoints() const
{
	for (CCameraWaypointItem* point : m_visible)
		point->DrawMarker();
}

CCameraWaypointItem* CCameraPointList::GetFirstSelected() const
{
	for (const auto& point : m_points)
		if (point->IsSelected())
			return point.get();
	return nullptr;
}

void CCameraPointList::EndPropertyEdit()
{
	if (m_propertiesBar != nullptr)
		m_propertiesBar->EndInPlaceEdit();
}

void CCameraPointList::ShowSelectionInPropertiesBar()
{
	if (m_propertiesBar == nullptr)
		return;
	// The list holds one point at most, however many are selected. It is passed on even when
	// empty, so that the bar stops showing an earlier point.
	L_PointerList shown;
	if (CCameraWaypointItem* point = GetFirstSelected())
		shown.PushBack(point);
	m_propertiesBar->ShowSelection(shown, SelectionOwner::CameraPoints);
}

void CCameraPointList::DeselectAll()
{
	for (const std::unique_ptr<CCameraWaypointItem>& point : m_points)
		point->SetSelected(0);
}

void CCameraPointList::BuildFromWorld(World& world, CItemBuildContext& context)
{
	if (world.CameraWaypoints.GetCount() == 0)
		return;
	for (const CameraWaypointRecord& record : world.CameraWaypoints)
	{
		auto point = std::make_unique<CCameraWaypointItem>();
		point->SetId(context.NewItemId());
		L_String name;
		CItemBuildContext::ResolveName(world, record.NameIndex, name);
		context.RegisterLoadedName(name);
		point->SetName(name);
		point->SetPosition(record.Eye);
		point->SetTarget(record.Target);
		m_points.push_back(std::move(point));
	}
	// Each record has been copied into a point by now, so the array can go.
	world.FreeCameraWaypoints();
}

void CCameraPointList::AddNames(CNameList& names) const
{
	for (const std::unique_ptr<CCameraWaypointItem>& point : m_points)
	{
		L_String name;
		point->GetName(name);
		names.Add(name);
	}
}

void CCameraPointList::Gather(World& world, const L_SortedStringTable& table) const
{
	if (m_points.empty())
		return;
	world.CameraWaypoints.Allocate(uint32_t(m_points.size()));
	for (uint32_t i = 0; i < m_points.size(); ++i)
	{
		CameraWaypointRecord& record = world.CameraWaypoints[i];
		// Starts from the record's defaults, so fields not set below hold no leftovers from the
		// allocation.
		record = CameraWaypointRecord();
		L_String name;
		m_points[i]->GetName(name);
		// The index is looked up in the finished table, so AddNames must offer the same names that
		// are read here.
		record.NameIndex = NameIndexIn(table, name);
		m_points[i]->GetPosition(record.Eye);
		record.Target = m_points[i]->GetTarget();
	}
}
