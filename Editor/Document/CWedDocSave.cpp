// The document's side of a save: the editor's items and settings gathered into the world's
// records, which the world writer then stores.
#include "CWedDoc.h"

#include "CameraHeightGrid.h"
#include "L_Terrain.h"
#include "L_WideString.h"

#include <algorithm>

void CWedDoc::BuildCameraHeightGrid()
{
	const L_Terrain* terrain = m_world.GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return;
	std::vector<float> heights(terrain->GetVertexCount());
	for (uint32_t n = 0; n < heights.size(); ++n)
		heights[n] = terrain->GetVertexHeight(n);
	const CameraGridTerrain grid{terrain->GetWidth(), terrain->GetHeightInVertices(), heights.data()};

	std::vector<L_OrientedBox> raisers;
	// The visibility boxes of the placed objects whose type alters the camera path join here
	// with the catalogue.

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
