// File Open: a world file read into the world and turned into the editor's objects.
#include "CWedDoc.h"

#include "DocumentObserver.h"
#include "DocumentStrings.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_CodePage.h"
#include "L_File.h"
#include "L_Light.h"
#include "L_Material.h"
#include "L_Path.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "L_UserFiles.h"
#include "MessagePresenter.h"
#include "ProgressSink.h"

namespace
{
// An opened world's terrain takes its colours from entry 13 of the Materials archive.
constexpr uint32_t TerrainColorMaterial = 13;
constexpr float OpenedMaximumDepth = 32.0f;
constexpr int32_t OpenedLakeDetail = 2;

// "The world <path> could not be opened." and the reason (UTF-8) on a line of its own.
void ReportOpenFailure(const L_String& path, const char* reason)
{
	L_String message(u"The world ");
	message.AppendWide(Utf8ToWide(ShownPath(path).c_str()).c_str());
	message.AppendNarrow(" could not be opened.\n");
	message.AppendWide(Utf8ToWide(reason).c_str());
	PresentMessage(message.GetText(), EditorMessageCaption, MB_OK | MB_ICONERROR);
}
}

bool CWedDoc::OnOpenDocument(const L_String& path)
{
	// A file that cannot be opened is refused before anything changes. The one found is the
	// document's file from here on, named as the disk names it: a name that found it ignoring
	// case would otherwise make File Save write a second file beside it.
	L_String opened;
	{
		L_File file;
		L_String found;
		if (!World::OpenWorldFile(path, file, found))
		{
			ReportOpenFailure(path, DescribeUnreadableFile(found).c_str());
			return false;
		}
		ResolvedProgramPath(found, opened);
	}
	// While the program starts with a file to open, the view has not started the device yet:
	// the path waits for it (OnViewDeviceReady).
	if (!L_Rasterizer::IsReady())
	{
		m_pendingPath = path;
		m_openedPath = opened;
		return true;
	}
	m_pendingPath.Clear();
	ProgressScope progress(u"Opening the world", 3);
	progress.Stage(u"Reading the world file");
	// Modified from here on, so that a failed open does not pass for the old document.
	m_modified = true;
	DiscardWorld();
	// What the file's version does not store starts as in a new world, not as the last world
	// left it (the sky, the grass, the global light and the rest that Reset keeps).
	m_world.ResetToDefaults();
	ResetPlayerSettings();
	m_history.ResetHistory(false);

	// The file's passability section finds its layers by name.
	const std::vector<PathingCategoryRecord>& categories = m_tables.GetPathingCategories();
	m_world.CreatePassabilityLayers(categories.data(), uint32_t(categories.size()));
	if (!m_world.Load(opened))
	{
		ReportOpenFailure(path, m_world.GetFileError().c_str());
		// What was read before the failure goes, so that the next New finds the terrain free;
		// the controller's recovery New then builds nothing.
		m_world.Reset();
		m_firstNew = true;
		if (m_observer != nullptr)
			m_observer->UpdateViews(DocumentObserver::HintWorldReplaced, DocumentObserver::DocumentHintFamily);
		return false;
	}
	m_openedPath = opened;

	AttachEditContext();
	m_editContext.GetCloudLayer().SetVisible(m_world.CloudLayerVisible != 0);
	L_Material colors;
	colors.LoadFromArchive(TerrainColorMaterial, L_ArchiveRegistry::Instance().GetArchive(m_archives[ContentMaterials]));
	CopyTerrainColors(colors);
	CreateDecalPools();

	progress.Stage(u"Building the placed items");
	BuildPlayerSettings();
	BuildEditorObjects();
	BuildLakes();
	BuildCameraPlanes();
	LinkGlobalLight();

	m_fogOfWarColor = m_world.FogOfWarColor;
	m_maximumDepth = OpenedMaximumDepth;

	L_Terrain* terrain = m_world.GetTerrain();
	if (terrain != nullptr && terrain->IsCreated())
	{
		// A set that cannot be loaded opens the world all the same; the terrain panel says so.
		LoadTileSet(terrain->GetTextureSetName());
		m_worldLoaded = true;
		SizeWorkArrays();
		progress.Stage(u"Computing passability");
		if (FitPassabilityMasks())
			PresentMessage(PassabilityMasksFitted, EditorMessageCaption, MB_OK | MB_ICONWARNING);
		ComputeShownPassability();
		m_displayCopiesDirty = false;
		m_lakes.SetDetailLevel(OpenedLakeDetail);
		SetUpSky(false);
		ApplyWorldGrass(*terrain);
		// A terrain whose tiles leave cells out opens all the same: one message says which.
		L_String undrawn;
		if (terrain->DescribeUndrawnCells(undrawn))
			PresentMessage(undrawn.GetText(), EditorMessageCaption, MB_OK | MB_ICONWARNING);
	}
	else
		m_worldLoaded = false;

	if (m_observer != nullptr)
	{
		if (m_worldLoaded)
			m_observer->RefreshMinimap();
		m_observer->UpdateViews(DocumentObserver::HintWorldBuilt, DocumentObserver::DocumentHintFamily);
	}
	L_LightManager::SortLights(true);
	return true;
}

bool CWedDoc::OnViewDeviceReady()
{
	if (m_pendingPath.IsEmpty() || !L_Rasterizer::IsReady())
		return false;
	const L_String path = m_pendingPath;
	m_pendingPath.Clear();
	return OnOpenDocument(path);
}
