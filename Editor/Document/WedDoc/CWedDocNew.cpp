// File New: the New Level answers turned into a flat world, and the steps New shares with Open.
#include "CWedDoc.h"

#include "DocumentObserver.h"
#include "DocumentPrompts.h"
#include "EffectPools.h"
#include "Environment.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_Light.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Rasterizer.h"
#include "L_SharedConstants.h"
#include "L_Terrain.h"
#include "L_TerrainDesc.h"
#include "L_TerrainManager.h"
#include "ProgressSink.h"

#include <string>

namespace
{
// Both decal pools: shadows and bibs of placed objects, and placed decals.
constexpr uint32_t DecalPoolSize = 3000;
constexpr uint32_t DecalVertexFormat = 722; // position, normal, diffuse, specular, two sets
constexpr uint32_t DecalVertexCapacity = 10000;
// The terrain's colours come from material 13, a loose file for a new world.
constexpr uint32_t TerrainColorMaterial = 13;
constexpr float NewGlobalLightIntensity = 0.3f;
constexpr float NewTimeOfDay = 0.5f;
constexpr float NewSkyWrap = 16.0f;
constexpr L_Color NewFogOfWarColor{0x4B232830u};
constexpr float FogOfWarAlpha = 0.3f;
// Both pathing layers the editor shows; a table of fewer rows gives fewer.
constexpr uint32_t NewWorldLayerCount = 2;
}

bool CWedDoc::OnNewDocument()
{
	if (m_firstNew)
	{
		// The editor starts without a world: the first New only marks the document clean.
		L_Rasterizer::deviceRestoredCallback = &CWedDoc::OnDeviceRestored;
		L_Rasterizer::deviceRestoredUserData = this;
		m_firstNew = false;
		m_modified = false;
		return true;
	}
	// Any answer but OK keeps the world, its history and its modified flag.
	if (m_prompts == nullptr || !m_prompts->AskNewLevel(m_newLevel))
		return false;

	ProgressScope progress(u"Making a new world", 2);
	progress.Stage(u"Making the terrain");
	DiscardWorld();
	m_vertexSelection.Free();
	ResetEffectPools();
	m_history.ResetHistory(false);
	m_levelSizeChoice = m_newLevel.sizeChoice;
	GetLevelSize(m_newLevel, m_levelWidth, m_levelHeight);

	// The world's copy carries the alpha it is saved with; the document's keeps the colour.
	m_world.FogOfWarColor = NewFogOfWarColor;
	m_world.FogOfWarColor.SetAlpha(FogOfWarAlpha);
	m_fogOfWarColor = NewFogOfWarColor;

	L_TerrainDesc desc;
	desc.SetDefaultLayout(2.0f * float(m_levelWidth), 2.0f * float(m_levelHeight));
	desc.tileSetName = m_newLevel.textureSetName;
	desc.tileSetNumber = m_newLevel.textureSetRow;
	// A terrain that cannot be made leaves the world without one; the steps below then have
	// nothing to work on.
	m_world.SetTerrainHandle(L_TerrainManager::CreateTerrain(desc));
	AttachEditContext();
	m_editContext.ResetWaterTranslucency();
	m_worldLoaded = true;

	L_Material colors;
	colors.LoadFromFile(L_String(std::to_string(TerrainColorMaterial).c_str()), nullptr);
	CopyTerrainColors(colors);

	CGlobalIllumination& globalLight = m_pointLights.GetGlobalIllumination();
	globalLight.SetIntensity(NewGlobalLightIntensity);
	globalLight.SetColor(DefaultGlobalLightColor);
	globalLight.SetTimeOfDay(NewTimeOfDay, false);
	LinkGlobalLight();

	SizeWorkArrays();
	ResetPlayerSettings();

	progress.Stage(u"Computing passability");
	const std::vector<PathingCategoryRecord>& categories = m_tables.GetPathingCategories();
	m_world.CreatePassabilityLayers(
		categories.data(), categories.size() < NewWorldLayerCount ? uint32_t(categories.size()) : NewWorldLayerCount);
	m_world.ComputePassability(&CLakeManager::GetWaterDepthAt, 1);
	m_displayCopiesDirty = true;

	// A set that cannot be loaded leaves the tiles as made; the terrain panel says so.
	if (LoadTileSet(m_newLevel.textureSetName))
		m_editContext.RandomizeTileVariants(*m_tileSet, uint8_t(m_newLevel.defaultTile));
	if (L_Terrain* terrain = m_world.GetTerrain())
		ApplyWorldGrass(*terrain);
	CreateDecalPools();
	m_modified = true;

	if (m_observer != nullptr)
	{
		m_observer->CentreViewOnMap();
		m_observer->RefreshMinimap();
	}
	L_LightManager::SortLights(true);
	SetUpSky(true);
	if (m_observer != nullptr)
		m_observer->UpdateViews(DocumentObserver::HintWorldBuilt, DocumentObserver::DocumentHintFamily);
	return true;
}

void CWedDoc::DiscardWorld()
{
	++m_worldSerial;
	// The footprint's vertices are the old terrain's.
	m_footprint.Clear();
	m_touchedLakes.clear();
	if (m_worldLoaded)
	{
		m_world.Reset();
		m_worldLoaded = false;
	}
	m_editContext.Detach();
	m_catalog.GetDecals().SetCloudTexture(nullptr);
	ReleaseTileSet();
	m_translucencyWork.Free();
	m_scriptNames.Clear();
	m_catalog.DeleteAllItems();
	DeleteCarriedItems();
	m_cameraPlanes.Clear();
	// Nothing is selected any more: the bar lets go of the old world's items.
	ShowSelectionInPropertiesBar();
}

void CWedDoc::AttachEditContext()
{
	m_editContext.Attach(m_world.GetTerrain());
	// Decals that blend with the clouds show the cloud map on their second stage.
	m_catalog.GetDecals().SetCloudTexture(m_editContext.GetCloudTexture());
}

void CWedDoc::DeleteCarriedItems()
{
	CCarriedKind* kinds[] = {&m_markers, &m_cameraPaths, &m_cameraPoints, &m_boundarySets, &m_sounds, &m_pointLights, &m_lakes};
	for (CCarriedKind* kind : kinds)
		kind->DeleteAll();
}

void CWedDoc::CopyTerrainColors(const L_Material& source)
{
	const L_Terrain* terrain = m_world.GetTerrain();
	L_Material* target = terrain != nullptr ? L_MaterialManager::GetMaterial(terrain->GetMaterial(0)) : nullptr;
	if (target == nullptr)
		return;
	target->diffuse = source.diffuse;
	target->specular = source.specular;
	target->ambient = source.ambient;
	target->emissive = source.emissive;
}

void CWedDoc::SizeWorkArrays()
{
	const L_Terrain* terrain = m_world.GetTerrain();
	const uint32_t vertices = terrain != nullptr ? terrain->GetVertexCount() : 0;
	const uint32_t cells = terrain != nullptr && terrain->IsCreated() ? terrain->GetCellColumns() * terrain->GetCellRows() : 0;
	m_vertexSelection.Resize(vertices);
	m_translucencyWork.Resize(vertices);
	for (uint32_t copy = 0; copy < DisplayCopyCount; ++copy)
	{
		m_displayCopies[copy].Resize(cells);
		if (copy != DisplayForceOpenMask)
			m_displayCopies[copy].SetAll();
	}
}

GrassSettings CWedDoc::GetWorldGrassSettings() const
{
	GrassSettings grass;
	grass.uvAnimation = int32_t(m_world.GrassUvAnimation);
	grass.density = m_world.GrassDensity;
	grass.springiness = m_world.GrassSpringiness;
	grass.motionResistance = m_world.GrassMotionResistance;
	grass.windResponse = m_world.GrassWindResponse;
	grass.objectResponse = m_world.GrassObjectResponse;
	grass.height = m_world.GrassHeight;
	grass.tint = m_world.GrassTint;
	grass.useGrass = m_world.UseGrass;
	return grass;
}

void CWedDoc::ApplyWorldGrass(L_Terrain& terrain)
{
	Environment::ApplyGrassSettings(&terrain, GetWorldGrassSettings(), 0);
	Environment::Update();
}

void CWedDoc::CreateDecalPools()
{
	for (L_DecalPool* pool : {&m_objectDecals, &m_decals})
	{
		pool->Create(DecalPoolSize, DecalVertexFormat, DecalVertexCapacity, &CLakeManager::IsOverLake,
			&CLakeManager::GetWaterDepthAt, false, true);
		// Owners mark the decals they want drawn every frame.
		pool->clearMarks = 1;
	}
}

void CWedDoc::SetUpSky(bool fromNew)
{
	m_skyBox.Create();
	m_skyDome.Create();
	const CIdIndexedTable<SkyBoxRecord>& boxes = m_tables.GetSkyBoxes();
	const int32_t firstBox = boxes.GetRowCount() != 0 ? int32_t(boxes.GetRowId(0)) : -1;

	if (fromNew)
	{
		m_world.UseSkyBox = 1;
		m_world.SkyIndex = firstBox;
		m_world.SkyColor = L_Color::White;
		m_world.SkyWrapU = m_world.SkyWrapV = NewSkyWrap;
	}
	else if (m_world.UseSkyBox != 0 && m_world.SkyIndex == -1)
		m_world.SkyIndex = firstBox;

	if (fromNew || m_world.UseSkyBox != 0)
	{
		m_skyBox.SetEnabled(true);
		m_skyDomeInUse = 0;
		const int32_t row = m_world.SkyIndex;
		if (row >= 0 && uint32_t(row) < boxes.GetIdLimit())
		{
			int32_t faces[SkyBox::Faces];
			for (uint32_t face = 0; face < SkyBox::Faces; ++face)
				faces[face] = int32_t(boxes[uint32_t(row)].textures[face]);
			m_skyBox.SetFaceTextures(faces);
		}
		m_skyBox.SetColor(m_world.SkyColor);
		if (fromNew)
		{
			m_skyDome.SetColor(m_world.SkyColor);
			m_skyDome.SetWrap(m_world.SkyWrapU, m_world.SkyWrapV);
		}
		return;
	}

	m_skyBox.SetEnabled(false);
	m_skyDomeInUse = 1;
	const SkyDomeRecord* dome = m_world.SkyIndex >= 0 ? m_tables.GetSkyDomes().Find(uint32_t(m_world.SkyIndex)) : nullptr;
	if (dome != nullptr)
	{
		m_skyDome.SetTexture(int32_t(dome->baseTexture));
		m_skyDome.SetSecondTexture(int32_t(dome->cloudTexture));
	}
	m_skyDome.SetColor(m_world.SkyColor);
	m_skyDome.SetWrap(m_world.SkyWrapU, m_world.SkyWrapV);
}

bool CWedDoc::ReadTileSet(const L_String& name, CTerrainTileSet& tileSet) const
{
	L_ArchiveRegistry& registry = L_ArchiveRegistry::Instance();
	return tileSet.LoadTextures(name, registry.GetArchive(m_archives[ContentTerrainSets]), registry.GetArchive(m_archives[ContentTextures]));
}

bool CWedDoc::LoadTileSet(const L_String& name)
{
	ReleaseTileSet();
	auto tileSet = std::make_unique<CTerrainTileSet>();
	if (!ReadTileSet(name, *tileSet))
		return false;
	m_tileSet = std::move(tileSet);
	++m_tileSetSerial;
	return true;
}

void CWedDoc::SetTileSet(std::unique_ptr<CTerrainTileSet> tileSet)
{
	ReleaseTileSet();
	m_tileSet = std::move(tileSet);
	++m_tileSetSerial;
}

void CWedDoc::ReleaseTileSet()
{
	// The paint texture points into the set's types.
	m_paintTextureEntry = nullptr;
	if (m_tileSet != nullptr)
		m_tileSet->ReleaseTextures();
	m_tileSet.reset();
	++m_tileSetSerial;
}
