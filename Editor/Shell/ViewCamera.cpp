#include "ViewCamera.h"

#include "CCarriedLakes.h"
#include "CWedDoc.h"
#include "L_SoundInstanceManager.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "UpdateHints.h"

#include <cmath>

namespace
{
constexpr uint32_t HintFamilyCamera = 1;

// The ground under the centre of the terrain.
L_Vector MapCentre(const L_Terrain& terrain)
{
	const float x = terrain.GetWorldWidth() * 0.5f;
	const float y = terrain.GetWorldHeight() * 0.5f;
	return L_Vector(x, y, terrain.GetHeightAt(x, y));
}
}

float ViewCamera::AspectFor(const CWedDoc& document, uint32_t width, uint32_t height) const
{
	const CEditorSettings& settings = const_cast<CWedDoc&>(document).GetSettings();
	if (settings.force4To3 != 0 || settings.letterboxMode != 0)
		return 4.0f / 3.0f;
	return height > 0 ? float(width) / float(height) : 0.0f;
}

void ViewCamera::Reset(CWedDoc& document, bool keepCamera, uint32_t clientWidth, uint32_t clientHeight)
{
	const CEditorSettings& settings = document.GetSettings();
	L_Terrain* terrain = document.GetWorld().GetTerrain();
	L_Projection projection = L_Rasterizer::GetProjection();
	if (terrain != nullptr && terrain->IsCreated())
	{
		L_Vector eye, target, up;
		L_Rasterizer::GetViewMatrixParameters(eye, target, up);
		if (!keepCamera)
		{
			target = MapCentre(*terrain);
			up = L_Vector(0.0f, 0.0f, 1.0f);
		}
		m_camera.Set(eye, target, up);
	}
	else
	{
		projection = L_Projection();
		projection.fieldOfView = FieldOfView;
	}
	projection.zNear = 1.0f;
	projection.zFar = settings.backClipPlane;
	projection.aspect = AspectFor(document, clientWidth, clientHeight);
	if (projection.aspect == 0.0f)
		projection.aspect = 1.0f;
	m_camera.projection = projection;
	L_Rasterizer::SetViewMatrix(m_camera.position, m_camera.target, m_camera.up);
	L_Rasterizer::SetProjectionMatrix(projection);
	NotifyCameraMoved();
	if (!keepCamera && terrain != nullptr && terrain->IsCreated())
	{
		uint32_t width = 0, height = 0;
		L_Rasterizer::GetBufferSize(width, height);
		PlaceGameCamera(document, width, height);
	}
}

void ViewCamera::PlaceGameCamera(CWedDoc& document, uint32_t bufferWidth, uint32_t bufferHeight)
{
	L_Projection projection = L_Rasterizer::GetProjection();
	projection.fieldOfView = FieldOfView;
	projection.aspect = AspectFor(document, bufferWidth, bufferHeight);
	if (projection.aspect == 0.0f)
		projection.aspect = 1.0f;
	projection.zNear = 1.0f;
	projection.zFar = document.GetSettings().backClipPlane;
	L_Rasterizer::SetProjectionMatrix(projection);
	m_camera.projection = projection;

	const float along = GameCameraDistance * std::sin(GameCameraPolar);
	const L_Vector offset(along * std::cos(GameCameraAzimuth), along * std::sin(GameCameraAzimuth),
		GameCameraDistance * std::cos(GameCameraPolar));
	const L_Vector target = m_camera.target;
	m_camera.Set(L_Vector(target.x + offset.x, target.y + offset.y, target.z + offset.z), target, L_Vector(0.0f, 0.0f, 1.0f));
	L_Rasterizer::SetViewMatrix(m_camera.position, m_camera.target, m_camera.up);
	NotifyCameraMoved();
}

void ViewCamera::GoToMapCenter(CWedDoc& document)
{
	L_Terrain* terrain = document.GetWorld().GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return;
	const L_Vector offset(m_camera.position.x - m_camera.target.x, m_camera.position.y - m_camera.target.y,
		m_camera.position.z - m_camera.target.z);
	L_Vector target = MapCentre(*terrain);
	target.z += CCarriedLakes::GetWaterDepthAt(target.x, target.y);
	m_camera.Set(L_Vector(target.x + offset.x, target.y + offset.y, target.z + offset.z), target, m_camera.up);
	L_Rasterizer::SetViewMatrix(m_camera.position, m_camera.target, m_camera.up);
	NotifyCameraMoved();
}

void ViewCamera::NotifyCameraMoved()
{
	L_TerrainManager::ResetAllDrawLists();
	L_Vector eye, target, up;
	L_Rasterizer::GetViewMatrixParameters(eye, target, up);
	if (L_SoundInstanceManager::IsRunning())
	{
		L_Vector front(target.x - eye.x, target.y - eye.y, target.z - eye.z);
		front.Normalize();
		L_SoundInstanceManager::SetListenerPosition(target);
		L_SoundInstanceManager::SetListenerOrientation(front, up);
	}
	m_hints.UpdateAllViews(nullptr, HintFamilyCamera, HintCameraMoved);
}
