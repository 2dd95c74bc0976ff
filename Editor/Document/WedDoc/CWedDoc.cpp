#include "CWedDoc.h"

#include "CPropertiesBarHook.h"
#include "CSoundDatabase.h"
#include "DocumentObserver.h"
#include "EffectCaches.h"
#include "Environment.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_CodePage.h"
#include "L_Fatal.h"
#include "L_MaterialLibrary.h"
#include "L_ModelEventHandlers.h"
#include "L_Path.h"
#include "L_Rasterizer.h"
#include "L_ResourceDatabase.h"
#include "L_Terrain.h"
#include "L_TextureManager.h"
#include "MemorySettingsStore.h"
#include "PlatformTime.h"

namespace
{
// The program folder: the running program's path without its file name.
L_String ProgramFolderOf(const L_String& programPath)
{
	L_String folder;
	programPath.GetDirectory(folder, false);
	return folder;
}

L_Archive* ArchiveOf(L_ArchiveRegistryNode* node)
{
	return L_ArchiveRegistry::Instance().GetArchive(node);
}

// The engine's indexed tables keep a slot per row id, and a row id is also the entry number in
// the matching archive: an id past the archive's entries can never load, so the slots stop
// there, and a database whose ids run far past its content costs nothing.
uint32_t SlotsFor(uint32_t rowIdLimit, const L_Archive* archive)
{
	const uint32_t entries = archive != nullptr ? archive->GetEntryCount() : 0;
	return rowIdLimit < entries ? rowIdLimit : entries;
}
}

CWedDoc::CWedDoc(const CWedDocSetup& setup)
	: m_settings(setup.buttonFace), m_modelList(GetResourceDatabase()), m_tables(GetResourceDatabase())
{
	m_random.Seed(uint32_t(MonotonicMilliseconds()));
	m_levelSizeChoice = -1;
	m_firstNew = true;
	m_viewReady = m_viewSecondState = false;
	m_shownLayer = 0;
	m_displayCopiesDirty = false;

	// Everything the document reads is found relative to the program's folder, which becomes
	// the current folder and the start directory.
	m_programFolder = setup.programFolder.IsEmpty() ? ProgramFolderOf(L_String(GetProgramPath())) : setup.programFolder;
	RemoveTrailingBackslash(m_programFolder);
	SetCurrentDirectoryWide(m_programFolder);
	SaveStartDirectory();

	m_vertexSelection.Free();
	ClearWorkBuffers();

	// A database that does not load makes the table readers fail, and so the next step.
	L_String databasePath(GetStartDirectory());
	databasePath.AppendNarrow("\\Database\\Tovara.rdx");
	GetResourceDatabase().Load(databasePath);

	m_tables.FillTerrainSetList(nullptr);
	std::string failure;
	if (!OpenArchivesAndTables(failure))
	{
		// One message ends the program, and it names the file that failed and why: a database
		// the loader refused explains the archives and tables that fail after it, so it speaks
		// first.
		const std::string& databaseFailure = GetResourceDatabase().GetLoadFailure();
		if (!databaseFailure.empty())
			failure = "The database could not be read: " + databaseFailure;
		const std::string message = "OpenArchives() failed. " + failure;
		FatalError(Utf8ToWide(message.c_str(), message.size()).c_str(), "CWedDoc::CWedDoc");
	}

	m_waterPatternName.SetNarrow("waterpattern.tga");
	m_fogOfWarColor = m_world.FogOfWarColor;
	// A store without keys gives a fresh install's preferences, the display switches included.
	if (setup.settings != nullptr)
		m_settings.LoadSettings(*setup.settings);
	else
		m_settings.LoadSettings(MemorySettingsStore());

	m_history.SetHost(this);
	m_history.ResetHistory(false);
	m_boundarySets.CreateDefaultSet(m_scriptNames, m_itemCounter);
	m_lakes.SetActive(&m_world);
	m_pointLights.Init(this);

	m_skyBox.SetEnabled(false);
	m_skyDomeInUse = 0;
}

CWedDoc::~CWedDoc()
{
	// The grass field was given this document's terrain and holds uses of the animation
	// caches that the next document's construction starts again.
	Environment::Kill();
	// A restored device must not call back into a document that is gone.
	if (L_Rasterizer::deviceRestoredUserData == this)
	{
		L_Rasterizer::deviceRestoredCallback = nullptr;
		L_Rasterizer::deviceRestoredUserData = nullptr;
	}
	m_vertexSelection.Free();
	m_translucencyWork.Free();
	ReleaseTileSet();
	for (L_BitArray& copy : m_displayCopies)
		copy.Free();
	CSoundDatabase::Free(m_sounds);
	m_markers.Unload();
	m_tables.FreeAll();
	ReleaseArchives();
	GetResourceDatabase().Clear();
	// The camera height grid, the sound tables and the camera planes are freed here once they
	// exist.
	m_objectDecals.Reset();
	m_decals.Reset();
	ClearWorkBuffers();
	m_history.SetHost(nullptr);
}

bool CWedDoc::OpenArchivesAndTables(std::string& failure)
{
	L_ArchiveRegistry& registry = L_ArchiveRegistry::Instance();
	failure.clear();
	for (uint32_t i = 0; i < ContentArchiveCount; ++i)
	{
		registry.Release(m_archives[i]);
		std::string why;
		m_archives[i] = registry.Open(L_String(V3X_CONTENT_ARCHIVES[i].archive), false, &why);
		if (m_archives[i] == nullptr && failure.empty())
			failure = "The archive could not be read: " + why;
	}
	if (!failure.empty())
		return false;
	// A loose file overrides the archive's entry of the same name; a folder that does not
	// exist simply gives no overrides.
	for (uint32_t i = 0; i < ContentArchiveCount; ++i)
		ArchiveOf(m_archives[i])->SetLooseFolder(L_String(V3X_CONTENT_ARCHIVES[i].looseFolder));

	L_Archive* materials = ArchiveOf(m_archives[ContentMaterials]);
	L_Archive* textures = ArchiveOf(m_archives[ContentTextures]);
	L_Archive* effects = ArchiveOf(m_archives[ContentEffects]);
	L_Archive* uvAnimations = ArchiveOf(m_archives[ContentUVAs]);
	L_Archive* textureAnimations = ArchiveOf(m_archives[ContentTextureAnimations]);
	L_MaterialLibrary::InitMaterialTable(SlotsFor(m_tables.CountMaterialRows(), materials), materials, false);
	L_TextureManager::InitTextureTable(SlotsFor(m_tables.CountTextureRows(), textures), textures);
	SetEffectDefinitionTable(SlotsFor(m_tables.CountEffectRows(), effects), effects);
	InitUVAnimationPool();
	SetUVAnimationTable(SlotsFor(m_tables.CountUVAnimationRows(), uvAnimations), uvAnimations);
	InitTextureAnimationPool();
	SetTextureAnimationTable(SlotsFor(m_tables.CountTextureAnimationRows(), textureAnimations), textureAnimations);
	if (!CreateModelEventHandlerTable(ModelEventHandlerSlots))
	{
		failure = "The table of model event handlers could not be made.";
		return false;
	}

	// A table the document refuses says why; one that is missing or lacks a column says nothing.
	const auto tablesFailure = [this]
	{
		return m_tables.GetError().IsEmpty() ? std::string("The database lacks a table the editor reads, or a column of one.")
											 : WideToUtf8(m_tables.GetError().GetText());
	};
	if (!m_tables.ReadTablesBeforeCatalogue())
	{
		failure = tablesFailure();
		return false;
	}
	HandPathingCategoriesToWorld();
	// A type table that reads nothing leaves its kind empty; the catalogue loads all the same.
	m_catalog.Load(this);
	m_walkableSurfaces.Init();
	// The marker types and the sound database load here, in that order, each ending the sequence
	// when it fails.
	if (!m_tables.ReadTablesAfterCatalogue())
		failure = tablesFailure();
	else if (!m_markers.Load(this, GetResourceDatabase()))
		failure = "The database's tables \"WorldEditorMarkerTypes\" and \"AmbientLife\" could not be read.";
	else if (!CSoundDatabase::Load(m_sounds, this))
		failure = "The database's tables \"SoundEvents\" and \"SoundEffects\" could not be read.";
	return failure.empty();
}

void CWedDoc::HandPathingCategoriesToWorld()
{
	const std::vector<PathingCategoryRecord>& categories = m_tables.GetPathingCategories();
	m_world.CreatePassabilityLayers(categories.data(), uint32_t(categories.size()));
	m_shownLayer = 0;
	for (uint8_t& value : m_passabilityBytes)
		value = 0;
}

void CWedDoc::ReleaseArchives()
{
	// UVAs, TextureAnimations and Cloths stay referenced until the program ends: lakes, grass
	// and cloth keep reading them while anything runs.
	constexpr ContentArchiveSlot Released[] = {ContentMaterials, ContentModels, ContentMeshes, ContentSkeletons,
		ContentWeights, ContentEffects, ContentTextures, ContentTerrainSets, ContentSoundEffects};
	for (ContentArchiveSlot archive : Released)
	{
		L_ArchiveRegistry::Instance().Release(m_archives[archive]);
		m_archives[archive] = nullptr;
	}
	m_catalog.Unload();
	// The indexed tables over the released archives go too, so that nothing reads through an
	// archive that has been closed.
	FreeEffectDefinitionTable();
	L_MaterialLibrary::FreeMaterialTable();
	L_TextureManager::FreeTextureTable();
}

void CWedDoc::ResetPlayerSettings()
{
	const CIdIndexedTable<TeamColorRecord>& teamColors = m_tables.GetTeamColors();
	for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
	{
		CPlayerSettings& player = m_players[i];
		player.Reset();
		uint32_t row = 0;
		if (teamColors.FindFrom(i, row) != nullptr)
			player.teamColor = int32_t(row);
	}
	// Player 9 is the computer's and player 0 the designer's; the rest wait to be switched on.
	const struct
	{
		uint32_t slot;
		int32_t control;
	} active[] = {{9, CPlayerSettings::ControlAI}, {0, CPlayerSettings::ControlHuman}};
	for (const auto& entry : active)
	{
		CPlayerSettings& player = m_players[entry.slot];
		player.startPosition.x = player.startPosition.y = player.startPosition.z = 0.0f;
		player.playerIndex = int32_t(entry.slot);
		player.clan = 0;
		player.control = entry.control;
		player.inUse = 1;
	}
}

void CWedDoc::ClearWorkBuffers()
{
	m_workPath.Clear();
	std::vector<uint8_t>().swap(m_workBuffer);
}

void CWedDoc::OnCloseDocument()
{
	m_vertexSelection.Free();
	DiscardWorld();
	ResetPlayerSettings();
	for (L_BitArray& copy : m_displayCopies)
		copy.Free();
	m_modelList.Clear();
	ClearWorkBuffers();
	m_modified = false;
}

void CWedDoc::OnDeviceRestored(void* document)
{
	if (document == nullptr)
		return;
	L_ModelSystem::OnDeviceRestored(&static_cast<CWedDoc*>(document)->m_modelList);
	if (L_Rasterizer::IsReady())
		L_Rasterizer::ResetStateCache();
}

const WalkableSurface* CWedDoc::FindWalkableSurfaceAt(const L_Ray& ray) const
{
	return m_catalog.GetObjects().FindWalkableSurfaceAt(ray);
}

void CWedDoc::BeginHistoryWalk()
{
	// Each terrain action sorts the visible tiles again; nothing is drawn until the walk ends.
	m_walkedTerrain = IsWorldLoaded() ? m_world.GetTerrain() : nullptr;
	if (m_walkedTerrain != nullptr)
		m_walkedTerrain->HoldDrawLists();
}

void CWedDoc::EndHistoryWalk()
{
	if (m_walkedTerrain != nullptr)
		m_walkedTerrain->ReleaseDrawLists();
	m_walkedTerrain = nullptr;
}

void CWedDoc::AfterHistoryWalk()
{
	// The lakes that came back from the history have no body yet. The layers follow the
	// terrain and the masks the walk put back, as at the end of a stroke: an action refreshes
	// only the layer on show when it runs, which need not be the one it painted.
	if (L_Terrain* terrain = IsWorldLoaded() ? m_world.GetTerrain() : nullptr; terrain != nullptr && terrain->IsCreated())
		m_lakes.RefreshAllLakes(*terrain);
	RefreshPassabilityLayers();
	RefreshPassabilityLayer(m_shownLayer);
	// A move, rename or change taken back or done again keeps the selection but not its values:
	// the Properties bar shows them as they now stand.
	ShowSelectionInPropertiesBar();
	if (m_observer != nullptr)
		m_observer->InvalidateView();
}

void CWedDoc::SetPropertiesBarHook(CPropertiesBarHook* hook)
{
	m_propertiesBar = hook;
	m_catalog.SetPropertiesBarHook(hook);
	m_markers.SetPropertiesBarHook(hook);
	m_sounds.SetPropertiesBarHook(hook);
	m_pointLights.SetPropertiesBarHook(hook);
	m_cameraPoints.SetPropertiesBarHook(hook);
}

void CWedDoc::EndPropertyEdit()
{
	if (m_propertiesBar != nullptr)
		m_propertiesBar->EndInPlaceEdit();
}

void CWedDoc::ShowSelectionInPropertiesBar()
{
	switch (m_toolMode)
	{
	case ToolModeObjects:
		m_catalog.ShowSelectionInPropertiesBar();
		break;
	case ToolModeMarkers:
		m_markers.ShowSelection();
		break;
	case ToolModeSounds:
		m_sounds.RefreshPropertiesBar();
		break;
	case ToolModeLighting:
		m_pointLights.RefreshPropertiesBar();
		break;
	case ToolModeCameraPlanes:
		m_cameraPoints.ShowSelectionInPropertiesBar();
		break;
	default:
		if (m_propertiesBar != nullptr)
			m_propertiesBar->ClearPage();
		break;
	}
}

void CWedDoc::RefillHistoryWindow()
{
	if (m_observer != nullptr)
		m_observer->RefillHistory();
}

void CWedDoc::RepaintHistoryWindow()
{
	if (m_observer != nullptr)
		m_observer->RepaintHistory();
}
