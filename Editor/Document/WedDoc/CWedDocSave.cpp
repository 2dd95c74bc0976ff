// The document's side of a save: the editor's items and settings gathered into the world's
// records, which the world writer then stores.
#include "CWedDoc.h"

#include "CLakeManager.h"
#include "CDecalItem.h"
#include "CEffectItem.h"
#include "CMapObject.h"
#include "CNameList.h"
#include "DocumentStrings.h"
#include "CPlaceableCatalog.h"
#include "CameraHeightGrid.h"
#include "ItemListById.h"
#include "L_CodePage.h"
#include "L_Path.h"
#include "L_Terrain.h"
#include "L_WideString.h"
#include "MessagePresenter.h"
#include "ProgressSink.h"
#include "WorldRecordGather.h"

#include <algorithm>

namespace
{
// The catalogue's list of a kind, null without such a list.
const L_PointerList* ItemsOfKind(CPlaceableCatalog* catalog, PlaceableKind kind)
{
	return catalog != nullptr ? catalog->GetItemList(int32_t(kind)) : nullptr;
}

// Game types the map must carry the pieces for: the catapult game wants a catapult building, the
// Control game a Place of Power.
constexpr uint16_t CatapultGameType = 0x10;
constexpr uint16_t ControlGameType = 0x08;
constexpr int32_t CatapultBuildingType = 40;

constexpr char16_t MapNotNamedText[] =
	u"The map is not named. \nPlease name the map in the level properties and try again.";
constexpr char16_t NoCatapultText[] = u"The map does not contain a catapult, catapult game type has been removed.";
constexpr char16_t NoPlaceOfPowerText[] =
	u"The map does not contain a Place of Power, Control game type has been removed.";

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

// Whether any map object of the list passes the test.
template <typename Test>
bool AnyMapObject(const L_PointerList* items, Test test)
{
	if (items != nullptr)
		for (const L_PointerList::Node* node = items->GetHead(); node != nullptr; node = node->next)
			if (test(static_cast<const CMapObject&>(*ItemOfNode(node))))
				return true;
	return false;
}
}

bool CWedDoc::OnSaveDocument(const L_String& path)
{
	const L_Terrain* terrain = m_world.GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return false;

	ProgressScope progress(u"Saving the world", 4);
	progress.Stage(u"Checking the map");
	// The checks warn and drop the game types the map cannot hold; none of them stops the save.
	if (m_world.MapName.IsEmpty() && m_world.MapNameTextId == 0)
	{
		PresentMessage(MapNotNamedText, EditorMessageCaption, MB_OK | MB_ICONWARNING);
		m_world.GameTypes = 0;
	}
	m_world.MapWidth = uint16_t(terrain->GetCellColumns());
	m_world.MapDepth = uint16_t(terrain->GetCellRows());
	if ((m_world.GameTypes & CatapultGameType) != 0 &&
		!AnyMapObject(ItemsOfKind(&m_catalog, PlaceableBuilding),
			[](const CMapObject& building)
			{ return building.GetTypeIndex() == CatapultBuildingType; }))
	{
		m_world.GameTypes &= uint16_t(~CatapultGameType);
		PresentMessage(NoCatapultText, EditorMessageCaption, MB_OK);
	}
	if ((m_world.GameTypes & ControlGameType) != 0 &&
		!AnyMapObject(ItemsOfKind(&m_catalog, PlaceableObject),
			[](const CMapObject& object)
			{ return object.IsPlaceOfPower(); }))
	{
		m_world.GameTypes &= uint16_t(~ControlGameType);
		PresentMessage(NoPlaceOfPowerText, EditorMessageCaption, MB_OK);
	}

	CheckStartPoints();

	// The layers are brought up to date; the one on show stays on show.
	progress.Stage(u"Building the passability layers and regions");
	ComputeShownPassability();
	m_world.BuildRegions(&CLakeManager::GetWaterDepthAt);

	// The lake bodies are written at full detail.
	const int32_t detailLevel = m_lakes.GetDetailLevel();
	m_lakes.SetDetailLevel(0);
	progress.Stage(u"Gathering the placed items");
	GatherWorldRecords();
	GatherLakes();
	GatherPlayerSettings();
	StoreStartPointCount();
	GatherCameraPlanes();
	StoreFogOfWarColor();
	// A cloud layer that could not be made keeps the flag the world came with.
	if (m_editContext.GetCloudLayer().IsActive())
		m_world.CloudLayerVisible = m_editContext.GetCloudLayer().IsVisible() ? 1 : 0;
	progress.Stage(u"Writing the world file");
	const bool saved = m_world.Save(path);
	// The lakes still own their bodies: the records only borrowed them.
	m_world.ClearLakeBodyHandles();
	m_world.FreeSectionArrays();
	m_lakes.SetDetailLevel(detailLevel);

	// A failed write says so and leaves the document modified, so the work is not lost to a
	// quit that no longer asks; the world writer has left the old file as it was.
	if (!saved)
	{
		L_String message(u"The world could not be saved to ");
		message.AppendWide(Utf8ToWide(ShownPath(path, PathCase::Exact).c_str()).c_str());
		message.AppendNarrow(".\n");
		message.AppendWide(Utf8ToWide(m_world.GetFileError().c_str()).c_str());
		PresentMessage(message.GetText(), EditorMessageCaption, MB_OK | MB_ICONERROR);
		return false;
	}
	m_modified = false;
	return true;
}

void CWedDoc::GatherWorldRecords()
{
	L_SortedStringTable table;
	BuildStringTable(table);
	GatherPlacedObjects(table);
	m_markers.Gather(m_world, table);
	GatherPlacedDecals(table);
	m_cameraPaths.Gather(m_world, table);
	m_cameraPoints.Gather(m_world, table);
	m_sounds.Gather(m_world, table);
	m_pointLights.Gather(m_world, table);
	GatherPlacedEffects(table);
	BuildCameraHeightGrid();
	// The sets' minimaps are drawn here, by the renderer the shell installed.
	m_boundarySets.Gather(m_world, table);
}

void CWedDoc::GatherLakes()
{
	m_lakes.Gather(m_world, L_SortedStringTable());
}

void CWedDoc::StoreStartPointCount()
{
	m_world.StartPointCount = m_markers.GetPlacedCount(StartPointMarkerType);
}

void CWedDoc::CheckStartPoints()
{
	// A map needs two start points; one under water cannot be played, so the map offers no
	// game types. Neither stops the save.
	bool underwater = false;
	for (uint32_t typeIndex = 0; typeIndex < m_markers.GetTypeLimit(); ++typeIndex)
	{
		const MarkerType* type = m_markers.GetType(int32_t(typeIndex));
		if (type == nullptr || !(type->name == L_String(u"Start Point")))
			continue;
		if (m_markers.GetPlacedCount(int32_t(typeIndex)) < 2)
			PresentMessage(GetDocumentString(StringNotEnoughStartPoints), EditorMessageCaption, MB_OK);
		for (const CMarkerItem* marker : m_markers.CollectMarkers(int32_t(typeIndex)))
		{
			L_Vector position;
			marker->GetPosition(position);
			underwater = underwater || CLakeManager::GetWaterDepthAt(position.x, position.y) > 0.0f;
		}
	}
	if (underwater)
	{
		PresentMessage(GetDocumentString(StringStartPointsUnderwater), EditorMessageCaption, MB_OK);
		m_world.GameTypes = 0;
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
	// The heights are read in place from the vertex records.
	static_assert(sizeof(L_TerrainVertex) % sizeof(float) == 0);
	const CameraGridTerrain grid{terrain->GetWidth(), terrain->GetHeightInVertices(), &terrain->GetVertex(0)->height,
		sizeof(L_TerrainVertex) / sizeof(float)};

	// The placed objects whose type alters the camera path raise it over their visibility box.
	std::vector<L_OrientedBox> raisers;
	if (const L_PointerList* objects = ItemsOfKind(&m_catalog, PlaceableObject))
		for (const L_PointerList::Node* node = objects->GetHead(); node != nullptr; node = node->next)
		{
			const CMapObject& object = static_cast<const CMapObject&>(*ItemOfNode(node));
			if (object.GetType() != nullptr && object.GetType()->altersCameraPath != 0)
				object.GetVisibilityBox(raisers.emplace_back());
		}

	// A terrain too small to halve keeps the world's previous grid (the planes are clamped all
	// the same). A grid of the same size is written over in place.
	const size_t size = CameraHeightGridSize(grid.columns, grid.rows);
	if (size == 0)
	{
		ComputeCameraHeightGrid(grid, m_cameraPlanes, raisers, std::span<float>());
		return;
	}
	if (m_world.CameraHeightGrid.GetCount() != size)
		m_world.CameraHeightGrid.Allocate(uint32_t(size));
	ComputeCameraHeightGrid(grid, m_cameraPlanes, raisers, std::span<float>(m_world.CameraHeightGrid.GetItems(), size));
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
