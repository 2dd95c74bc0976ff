// The document's side of a save: the editor's items and settings gathered into the world's
// records, which the world writer then stores.
#include "CWedDoc.h"

#include "CDecalItem.h"
#include "CEffectItem.h"
#include "CMapObject.h"
#include "CNameList.h"
#include "CPlaceableCatalog.h"
#include "CameraHeightGrid.h"
#include "ItemListById.h"
#include "L_Terrain.h"
#include "L_WideString.h"
#include "WorldRecordGather.h"

#include <algorithm>

namespace
{
// The catalogue's list of a kind, null without such a list.
const L_PointerList* ItemsOfKind(CPlaceableCatalog* catalog, PlaceableKind kind)
{
	return catalog != nullptr ? catalog->GetItemList(int32_t(kind)) : nullptr;
}

uint32_t CountOf(const L_PointerList* items)
{
	return items != nullptr ? items->GetCount() : 0;
}

// One record per item of the lists, in list order, filled by fill(item, record).
template <typename Record, typename Item, size_t N, typename Fill>
void GatherRecords(const L_PointerList* const (&lists)[N], WorldArray<Record>& records, Fill fill)
{
	uint32_t count = 0;
	for (const L_PointerList* items : lists)
		count += CountOf(items);
	records.Allocate(count);
	uint32_t next = 0;
	for (const L_PointerList* items : lists)
		if (items != nullptr)
			for (const L_PointerList::Node* node = items->GetHead(); node != nullptr; node = node->next)
				fill(static_cast<const Item&>(*ItemOfNode(node)), records[next++]);
}
}

void CWedDoc::BuildStringTable(L_SortedStringTable& table)
{
	CNameList names(4, 4);
	for (PlaceableKind kind : {PlaceableUnit, PlaceableBuilding, PlaceableObject})
		if (const L_PointerList* items = ItemsOfKind(&m_catalog, kind))
			AddItemNames(*items, names);
	// The markers of every marker type, each camera path followed by its nodes, the sounds, the
	// point lights and the camera points, in that order.
	const CCarriedKind* const carried[] = {&m_markers, &m_cameraPaths, &m_sounds, &m_pointLights, &m_cameraPoints};
	for (const CCarriedKind* kind : carried)
		kind->AddNames(names);
	for (PlaceableKind kind : {PlaceableEffect, PlaceableDecal})
		if (const L_PointerList* items = ItemsOfKind(&m_catalog, kind))
			AddItemNames(*items, names);
	m_boundarySets.AddNames(names);
	table.Build(names.GetCount() != 0 ? &names[0] : nullptr, names.GetCount());
	m_world.SetStringTable(table);
}

void CWedDoc::GatherPlacedObjects(const L_SortedStringTable& table)
{
	m_world.FreePlacedObjects();
	const L_PointerList* const lists[] = {ItemsOfKind(&m_catalog, PlaceableUnit),
		ItemsOfKind(&m_catalog, PlaceableBuilding), ItemsOfKind(&m_catalog, PlaceableObject)};
	const CPlaceableCatalog* catalog = &m_catalog;
	GatherRecords<PlacedObjectRecord, CMapObject>(lists, m_world.PlacedObjects,
		[&table, catalog](const CMapObject& object, PlacedObjectRecord& record)
		{ FillPlacedObjectRecord(object, table, *catalog, record); });
}

void CWedDoc::GatherPlacedEffects(const L_SortedStringTable& table)
{
	const L_PointerList* const lists[] = {ItemsOfKind(&m_catalog, PlaceableEffect)};
	GatherRecords<PlacedEffectRecord, CEffectItem>(lists, m_world.PlacedEffects,
		[&table](const CEffectItem& effect, PlacedEffectRecord& record)
		{ FillPlacedEffectRecord(effect, table, record); });
}

void CWedDoc::GatherPlacedDecals(const L_SortedStringTable& table)
{
	const L_PointerList* const lists[] = {ItemsOfKind(&m_catalog, PlaceableDecal)};
	GatherRecords<PlacedDecalRecord, CDecalItem>(lists, m_world.PlacedDecals,
		[&table](const CDecalItem& decal, PlacedDecalRecord& record)
		{ FillPlacedDecalRecord(decal, table, record); });
}

void CWedDoc::BuildCameraHeightGrid()
{
	const L_Terrain* terrain = m_world.GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return;
	std::vector<float> heights(terrain->GetVertexCount());
	for (uint32_t n = 0; n < heights.size(); ++n)
		heights[n] = terrain->GetVertexHeight(n);
	const CameraGridTerrain grid{terrain->GetWidth(), terrain->GetHeightInVertices(), heights.data()};

	// The placed objects whose type alters the camera path raise it over their visibility box.
	std::vector<L_OrientedBox> raisers;
	if (const L_PointerList* objects = ItemsOfKind(&m_catalog, PlaceableObject))
		for (const L_PointerList::Node* node = objects->GetHead(); node != nullptr; node = node->next)
		{
			const CMapObject& object = static_cast<const CMapObject&>(*ItemOfNode(node));
			if (object.GetType() != nullptr && object.GetType()->altersCameraPath != 0)
				object.GetVisibilityBox(raisers.emplace_back());
		}

	// A terrain too small to halve keeps the world's previous grid; nothing of this save's
	// computation is kept for later.
	std::vector<float> cameraGrid;
	if (!ComputeCameraHeightGrid(grid, m_cameraPlanes, raisers, cameraGrid))
		return;
	m_world.CameraHeightGrid.Allocate(uint32_t(cameraGrid.size()));
	std::copy(cameraGrid.begin(), cameraGrid.end(), m_world.CameraHeightGrid.begin());
}

void CWedDoc::GatherPlayerSettings()
{
	uint32_t inUse = 0;
	for (const CPlayerSettings& player : m_players)
		inUse += player.inUse != 0;
	WorldArray<PlayerRecord>& records = m_world.PlayerRecords;
	records.Allocate(inUse);
	uint32_t next = 0;
	for (uint32_t slot = 0; slot < CPlayerSettings::PlayerSlotCount; ++slot)
	{
		const CPlayerSettings& player = m_players[slot];
		if (player.inUse == 0)
			continue;
		PlayerRecord& record = records[next++];
		record.StartPosition = player.startPosition;
		record.PlayerIndex = slot;
		record.Clan = player.clan;
		record.TeamColor = uint32_t(player.teamColor);
		record.Control = uint32_t(player.control);
		for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
			record.Stance[i] = uint32_t(player.stances[i]);
		record.InUse = player.inUse;
	}
}

void CWedDoc::GatherCameraPlanes()
{
	WorldArray<CameraPlaneRecord>& records = m_world.CameraPlanes;
	records.Allocate(m_cameraPlanes.GetCount());
	// "Camera Plane" and the blank after it: the plane's number follows.
	constexpr uint32_t NumberStart = 13;
	uint32_t next = 0;
	for (L_ValueList<CCameraPlane>::Node* node = m_cameraPlanes.GetHead(); node != nullptr; node = node->next)
	{
		const CCameraPlane& plane = node->element;
		CameraPlaneRecord& record = records[next++];
		// A name too short to hold a number (a file from elsewhere) numbers the plane 0.
		record.PlaneNumber = plane.name.GetLength() > NumberStart ? WideToUnsignedLong(plane.name.GetText() + NumberStart) : 0;
		record.RowEnd = plane.corners[0].y;
		record.RowStart = plane.corners[3].y;
		record.ColumnStart = plane.corners[3].x;
		record.ColumnEnd = plane.corners[2].x;
	}
}

void CWedDoc::StoreFogOfWarColor()
{
	m_world.FogOfWarColor = m_fogOfWarColor;
	m_world.FogOfWarColor.SetAlpha(0.3f);
}
