// The editor's objects built from a loaded world's records, in the order Open runs them. Each
// kind's records are freed once built.
#include "CWedDoc.h"

#include "L_Terrain.h"

namespace
{
// A camera plane floats a little above the ground it was drawn on.
constexpr float CameraPlaneLift = 0.1f;
}

void CWedDoc::BuildPlayerSettings()
{
	for (const PlayerRecord& record : m_world.PlayerRecords)
	{
		if (record.PlayerIndex >= CPlayerSettings::PlayerSlotCount)
			continue;
		CPlayerSettings& player = m_players[record.PlayerIndex];
		player.startPosition = record.StartPosition;
		player.inUse = record.InUse;
		player.clan = record.Clan;
		player.control = int32_t(record.Control);
		player.playerIndex = int32_t(record.PlayerIndex);
		player.teamColor = int32_t(record.TeamColor);
		for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
			player.stances[i] = int32_t(record.Stance[i]);
	}
	m_world.FreePlayerRecords();
}

void CWedDoc::BuildEditorObjects()
{
	// The placed items of the catalogue are deleted here once they exist.
	m_cameraPaths.DeleteAll();
	m_markers.DeleteAll();
	m_sounds.DeleteAll();
	m_pointLights.DeleteAll();

	// Placed objects, effects and decals are built here, before the carried kinds, once the
	// catalogue exists. The global light stays in the world until the light list takes it.
	CItemBuildContext context(m_scriptNames, m_itemCounter);
	CCarriedKind* kinds[] = {&m_markers, &m_cameraPaths, &m_cameraPoints, &m_boundarySets, &m_sounds, &m_pointLights};
	for (CCarriedKind* kind : kinds)
		kind->BuildFromWorld(m_world, context);
}

void CWedDoc::BuildLakes()
{
	CItemBuildContext context(m_scriptNames, m_itemCounter);
	m_lakes.BuildFromWorld(m_world, context);
}

void CWedDoc::BuildCameraPlanes()
{
	const L_Terrain* terrain = m_world.GetTerrain();
	const bool hasGround = terrain != nullptr && terrain->IsCreated();
	for (const CameraPlaneRecord& record : m_world.CameraPlanes)
	{
		CCameraPlane plane;
		plane.name.Format("%s %d", CCameraPlane::NamePrefix, int32_t(record.PlaneNumber));
		const float near = hasGround ? terrain->GetNearestVertexHeight(record.ColumnStart, record.RowEnd) + CameraPlaneLift : CameraPlaneLift;
		const float far = hasGround ? terrain->GetNearestVertexHeight(record.ColumnEnd, record.RowStart) + CameraPlaneLift : CameraPlaneLift;
		plane.corners[0] = L_Vector(record.ColumnStart, record.RowEnd, near, 1.0f);
		plane.corners[1] = L_Vector(record.ColumnEnd, record.RowEnd, far, 1.0f);
		plane.corners[2] = L_Vector(record.ColumnEnd, record.RowStart, far, 1.0f);
		plane.corners[3] = L_Vector(record.ColumnStart, record.RowStart, near, 1.0f);
		m_cameraPlanes.PushBack(plane);
	}
	m_world.FreeCameraPlanes();
}
