/*
 * Ties a drifting cloud shadow to the terrain being edited. Attach starts from the detached state,
 * makes the cloud layer, then spreads its texture over the terrain and sets up material 0 to draw
 * it. UpdateClouds afterwards feeds time and coverage to that layer, and Detach drops the terrain
 * pointer and the cloud texture together.
 */
#include "CTerrainEditContext.h"

#include "CWedDoc.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Terrain.h"
#include "World.h"

namespace
{
// The share of the world's humidity that becomes the clouds' coverage.
constexpr float HumidityToCoverage = 0.01f;
}

CTerrainEditContext::CTerrainEditContext()
{
	Detach();
}

CTerrainEditContext::~CTerrainEditContext()
{
	Detach();
}

void CTerrainEditContext::Attach(L_Terrain* terrain)
{
	Detach();
	m_terrain = terrain;
	if (m_terrain == nullptr || !m_terrain->IsCreated())
		return;
	// If creation fails, the texture stays null from Detach and the steps below carry on with
	// null.
	if (m_clouds.Create(CloudFalloff))
		m_cloudTexture = m_clouds.GetTexture();
	m_cloudTimer.Start();
	// Both constants are indices from 0, so a terrain needs at least two layers and two coordinate
	// sets to pass.
	if (m_terrain->GetLayerCount() <= CloudLayerIndex || m_terrain->GetCoordinateSetCount() <= CloudCoordinateSet)
		return;
	SpreadCloudTexture();
	ConfigureTerrainMaterial();
}

void CTerrainEditContext::SpreadCloudTexture()
{
	const uint32_t across = m_terrain->GetTextureLayerWidth(CloudLayerIndex);
	const uint32_t down = m_terrain->GetTextureLayerHeight(CloudLayerIndex);
	// A zero step would keep the loops below from ending.
	if (across == 0 || down == 0)
		return;
	// Steps from tile to tile of the layer: a width of 16 over 64 columns visits columns 0, 16, 32
	// and 48.
	for (uint32_t row = 0; row < m_terrain->GetCellRows(); row += down)
		for (uint32_t column = 0; column < m_terrain->GetCellColumns(); column += across)
			m_terrain->SetLayerTextureObject(CloudLayerIndex, column, row, m_cloudTexture);
}

void CTerrainEditContext::ConfigureTerrainMaterial()
{
	m_terrain->SetMaterialStageCount(0, 2);
	m_terrain->SetMaterialStageLayer(0, 0, 0);
	m_terrain->SetMaterialStageCoordinateSet(0, 0, 0);
	m_terrain->SetMaterialStageLayer(0, 1, int32_t(CloudLayerIndex));
	m_terrain->SetMaterialStageCoordinateSet(0, 1, int32_t(CloudCoordinateSet));
	m_terrain->ReleaseRenderData();

	L_Material* material = L_MaterialManager::GetMaterial(m_terrain->GetMaterial(0));
	if (material == nullptr)
		return;
	// The ground tile's texture times the vertex colour, then the cloud map over it; the tiles
	// give both stages their textures as they are drawn. The map covers one tile of its layer
	// from edge to edge, so it is clamped there.
	material->SetSingleTexture(nullptr);
	L_MaterialStage& clouds = material->stages[1];
	clouds.colorOp = D3DTOP_MODULATE;
	clouds.colorArg1 = D3DTA_TEXTURE;
	clouds.colorArg2 = D3DTA_CURRENT;
	// Passes the first stage's alpha through, so the cloud map darkens colour only.
	clouds.alphaOp = D3DTOP_SELECTARG2;
	clouds.alphaArg2 = D3DTA_CURRENT;
	material->samplers[1].texture = nullptr;
	material->samplers[1].addressU = material->samplers[1].addressV = D3DTADDRESS_CLAMP;
}

void CTerrainEditContext::Detach()
{
	m_terrain = nullptr;
	m_clouds.Kill();
	m_cloudTexture = nullptr;
	m_overlay.Release();
}

void CTerrainEditContext::UpdateClouds(CWedDoc& document, bool force)
{
	UpdateClouds(document.GetWorld(), document.GetSettings().showClouds != 0, uint32_t(m_cloudTimer.GetTime()), force);
}

void CTerrainEditContext::UpdateClouds(World& world, bool showClouds, uint32_t time, bool force)
{
	if (!showClouds)
	{
		m_clouds.Update(time, 0.0f, force);
		return;
	}
	// A humidity of 50 gives a coverage of 0.5.
	m_clouds.Update(time, world.InitialHumidity * HumidityToCoverage, force);
	world.UpdateClouds(time);
}

bool CTerrainEditContext::HideClouds()
{
	return m_clouds.SetVisible(false);
}
