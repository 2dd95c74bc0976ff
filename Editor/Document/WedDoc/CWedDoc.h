// The editor's single document: owner of the world and of every piece of editor state that
// outlives a tool (the history, the settings record with the display switches, the database
// tables, the model list, the script names, the players, the effect system, the decal pools
// and the sky). It is made once when the editor starts and reused by New and Open; building it
// opens the content archives and reads the tables, and a content tree that cannot be read ends
// the program.
#pragma once

#include "CCameraBoundaryManager.h"
#include "CCameraPathList.h"
#include "CCameraPointList.h"
#include "CLakeManager.h"
#include "CLightList.h"
#include "CMarkerTypeList.h"
#include "CBrushFootprint.h"
#include "CDocumentTables.h"
#include "CCameraPlane.h"
#include "CEditBrush.h"
#include "CEditorSettings.h"
#include "CModelList.h"
#include "CNewLevelAnswers.h"
#include "CPlaceableCatalog.h"
#include "CPlayerSettings.h"
#include "CScriptNameRegistry.h"
#include "CSoundList.h"
#include "CTerrainEditContext.h"
#include "CTerrainTileSet.h"
#include "CUndoHistory.h"
#include "CVertexSelection.h"
#include "GrassSettings.h"
#include "HistoryHost.h"
#include "ItemHost.h"
#include "L_BitArray.h"
#include "L_Color.h"
#include "L_ContentArchives.h"
#include "L_DecalPool.h"
#include "L_EffectSystem.h"
#include "L_Random.h"
#include "L_String.h"
#include "L_ValueList.h"
#include "SkyBox.h"
#include "SkyDome.h"
#include "WalkableSurfacePool.h"
#include "World.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPlaceableCatalog;
class CPropertiesBarHook;
class DocumentObserver;
class DocumentPrompts;
class L_Material;
class L_Terrain;
class SettingsStore;
struct CTileType;
struct L_ArchiveRegistryNode;

// What the program hands the document when it makes it.
struct CWedDocSetup
{
	L_String programFolder; // the content tree; empty: the running program's folder
	const SettingsStore* settings = nullptr; // the stored preferences; null: none stored
	L_Color buttonFace; // the system's button-face colour, the preview backgrounds' default
};

class CWedDoc : public HistoryHost, public ItemHost
{
public:
	static constexpr uint32_t ModelEventHandlerSlots = 48;
	static constexpr uint32_t WorkPathCapacity = 260;

	// Life cycle. The constructor ends the program through the fatal path when the archives
	// or the tables cannot be read, with one message naming the file that failed.
	explicit CWedDoc(const CWedDocSetup& setup);
	~CWedDoc() override;
	CWedDoc(const CWedDoc&) = delete;
	CWedDoc& operator=(const CWedDoc&) = delete;

	// Framework operations. The world file's New, Open and Save are virtual so that the
	// controller drives whichever document it is given.
	virtual bool OnNewDocument();
	virtual bool OnOpenDocument(const L_String& path);
	virtual bool OnSaveDocument(const L_String& path);
	virtual void OnCloseDocument();
	// The file the last successful Open read (or, before the view has started, will read), as
	// the disk spells its name: a name that found it ignoring case is not the file's own, and
	// File Save must write over the file opened, not make a second beside it.
	const L_String& GetOpenedPath() const { return m_openedPath; }
	bool IsModified() const { return m_modified; }
	void SetModifiedFlag(bool modified) { m_modified = modified; }

	// Construction steps that New, Open and Close share. OpenArchivesAndTables says in failure
	// which archive or table failed and why.
	bool OpenArchivesAndTables(std::string& failure);
	void ReleaseArchives();
	void ResetPlayerSettings();
	void ClearWorkBuffers();
	// The rasterizer's device-restored callback (document as user data).
	static void OnDeviceRestored(void* document);

	// Every placed item, marker, light, sound node, camera item and boundary set takes its id
	// from one counter: it starts at 1 and an id is the counter after raising it.
	uint32_t NewItemId() { return ++m_itemCounter; }
	uint32_t GetItemCounter() const { return m_itemCounter; }
	void SetItemCounter(uint32_t counter) { m_itemCounter = counter; }

	// The tools' state that the frame, the view and the panels share (the modes' values are
	// ItemHost's).
	int32_t GetToolMode() const override { return m_toolMode; }
	void SetToolMode(int32_t mode) { m_toolMode = mode; }
	int32_t GetEditSubMode() const override { return m_selectionToggle; }
	void SetEditSubMode(int32_t subMode) { m_selectionToggle = subMode; }
	int32_t GetFillMode() const { return m_fillMode; }
	void SetFillMode(int32_t fillMode) { m_fillMode = fillMode; }
	// The terrain sub-tool (one of the terrain panel's eleven bits; 128 paints textures) and the
	// texture it paints: the letter and the tileset's entry that a texture swatch chose.
	int32_t GetTerrainSubTool() const { return m_subToolBits; }
	void SetTerrainSubTool(int32_t bits) { m_subToolBits = bits; }
	// The lake tool: 0 paints water, 1 to 3 paint, smooth and roughen the surface's alpha.
	int32_t GetLakeTool() const { return m_lakeToolValue; }
	void SetLakeTool(int32_t tool) { m_lakeToolValue = tool; }
	// The lake panel's other settings: "Use Fixed Value" and its value, the deepest water
	// painted, the roughen range (the lake's own, apart from the terrain's roughen amount), and
	// the lake chosen in its list (-1 none), whose shore the view outlines.
	bool IsLakeFixedValueUsed() const { return m_lakeUseFixed; }
	void SetLakeFixedValueUsed(bool used) { m_lakeUseFixed = used; }
	void SetFixedTranslucency(float value) { m_fixedTranslucency = value; }
	void SetMaximumDepth(float depth) { m_maximumDepth = depth; }
	float GetLakeRoughenRange() const { return m_lakeRoughenRange; }
	void SetLakeRoughenRange(float range) { m_lakeRoughenRange = range; }
	int32_t GetSelectedLake() const { return m_selectedLake; }
	void SetSelectedLake(int32_t id) { m_selectedLake = id; }
	uint8_t GetPaintTexture() const { return m_paintTexture; }
	const CTileType* GetPaintTextureEntry() const { return m_paintTextureEntry; }
	void SetPaintTexture(uint8_t letter, const CTileType* entry)
	{
		m_paintTexture = letter;
		m_paintTextureEntry = entry;
	}
	// The current terrain tileset: New loads the dialog's, Open the terrain's, and making or
	// opening another world releases it. Null without one, or when it could not be loaded.
	CTerrainTileSet* GetTileSet() const { return m_tileSet.get(); }
	// Loads the named set from the document's terrain-set and texture archives (or the loose
	// folders without them) and makes it the current one; false, with none current, when it
	// cannot be read.
	bool LoadTileSet(const L_String& name);
	bool ReadTileSet(const L_String& name, CTerrainTileSet& tileSet) const; // into the caller's
	void SetTileSet(std::unique_ptr<CTerrainTileSet> tileSet);
	// Releases the set's textures and forgets it, with the paint texture that pointed into it.
	void ReleaseTileSet();
	// Changes whenever the current set is replaced or released: what holds its tile types
	// (the swatches) compares it and lets go of the old ones.
	uint32_t GetTileSetSerial() const { return m_tileSetSerial; }
	// The view's state: the editor is the active application and its view not minimised; the
	// view may reset the device; the frame is in a size or move loop.
	bool IsApplicationActive() const { return m_applicationActive; }
	void SetApplicationActive(bool active) { m_applicationActive = active; }
	bool IsDeviceResetAllowed() const { return m_deviceResetAllowed; }
	void SetDeviceResetAllowed(bool allowed) { m_deviceResetAllowed = allowed; }
	bool IsSizing() const { return m_sizing; }
	void SetSizing(bool sizing) { m_sizing = sizing; }
	void* GetRenderWindow() const { return m_renderWindow; } // the view's window, null before it
	void SetRenderWindow(void* window) { m_renderWindow = window; }

	// The shell.
	void SetObserver(DocumentObserver* observer) { m_observer = observer; }
	DocumentObserver* GetObserver() const { return m_observer; }
	void SetPrompts(DocumentPrompts* prompts) { m_prompts = prompts; } // New asks the New Level answers
	// The view started the device: a world whose open waited for it opens now. False when none
	// waited or its open failed.
	bool OnViewDeviceReady();
	const L_String& GetPendingPath() const { return m_pendingPath; }
	// The model list over the document's archives, as the view loads it when it starts.
	bool LoadModelList();

	// Building the editor's objects from a loaded world's records, in Open's order.
	void BuildPlayerSettings();
	void BuildEditorObjects();
	// Units, buildings and objects into the catalogue. An object whose type is unknown is left
	// out; one whose model does not load is kept without it, with its values. One warning each
	// says how many.
	void BuildPlacedObjects();
	// Effects and decals into the catalogue. An effect whose definition does not load is kept
	// without its instance; a decal of a type the table lacks is left out, with a warning.
	void BuildPlacedEffects();
	void BuildPlacedDecals();
	// The sun crosses the terrain's extent and casts the placed objects' stencil shadows; its
	// time of day is applied again with every light's values.
	void LinkGlobalLight();
	void BuildLakes();
	void BuildCameraPlanes();

	// Passability display: recomputes a layer (0 or 1; others do nothing) for the overlay and
	// copies its grid and masks into the display copies.
	void RefreshPassabilityLayer(int32_t layer);
	void RefreshPassabilityLayers();
	// The state RefreshPassabilityLayers then RefreshPassabilityLayer(shown) leave, with each
	// layer's grid computed once: what an open and a save start from.
	void ComputeShownPassability();
	enum DisplayCopy : uint32_t
	{
		DisplayRawGrid,
		DisplayAllowMask,
		DisplayForceOpenMask,
		DisplayRoadblockMask,
		DisplayCopyCount
	};
	const L_BitArray& GetDisplayCopy(DisplayCopy copy) const { return m_displayCopies[copy]; }
	bool AreDisplayCopiesDirty() const { return m_displayCopiesDirty; }
	void SetDisplayCopiesDirty(bool dirty) { m_displayCopiesDirty = dirty; }
	// What the passability panel shows over the terrain; the passability tool sets them.
	struct PassabilityShown
	{
		uint8_t userPassability = 0; // the shown layer's cells
		uint8_t roadblocks = 0; // the roadblock cells and the region outlines
		uint8_t regions = 0; // the status bar says "Regions"
		int32_t selectedRegion = -1; // a region of layer 0, outlined
		int32_t selectedRoadblockGroup = -1; // its regions outlined when no region is selected
	};
	PassabilityShown& GetPassabilityShown() { return m_passabilityShown; }
	// The passability tool's choices: the layer painted and shown (-1 none), the paint mode
	// (PaintImpassability, PaintPassability or PaintRoadblocks) and which layer mask a stroke
	// paints. Choosing a mode sets the display switch it needs and the two painting bytes.
	static constexpr int32_t PaintImpassability = 1;
	static constexpr int32_t PaintPassability = 2;
	static constexpr int32_t PaintRoadblocks = 4;
	void SetShownPassabilityLayer(int32_t layer) { m_shownLayer = layer; }
	int32_t GetPassabilityPaintMode() const { return m_passabilityToolValue; }
	void ChoosePassabilityPaintMode(int32_t mode);
	bool IsPaintingImpassability() const { return m_passabilityBytes[0] != 0; }
	bool IsPaintingPassability() const { return m_passabilityBytes[1] != 0; }
	// The copy of the world's roadblock mask that the overlay draws, taken again.
	void RefreshRoadblockDisplay();
	// Brings every layer's painted masks to the terrain's cell count, stored bits kept and new
	// cells at a new world's values (allowed, not forced open); painting past a short mask's end
	// would change nothing. True when a stored mask had another length; a layer the file did not
	// store is made whole without a word.
	bool FitPassabilityMasks();

	// The placed kinds outside the catalogue, in the build order.
	CMarkerTypeList& GetMarkers() { return m_markers; }
	CCameraPathList& GetCameraPaths() { return m_cameraPaths; }
	CCameraPointList& GetCameraPoints() { return m_cameraPoints; }
	CCameraBoundaryManager& GetBoundarySets() { return m_boundarySets; }
	CSoundList& GetSounds() { return m_sounds; }
	CLightList& GetPointLights() { return m_pointLights; }
	// The shell's Properties bar, handed to every list that selects (null: none). The bar shows
	// the selection of the tool mode in force, or no page in a mode without one; New, Open, a
	// walk of the history and a change of mode show it again.
	void SetPropertiesBarHook(CPropertiesBarHook* hook);
	void ShowSelectionInPropertiesBar();
	// The row being typed in the bar, if any, applied to the items it was typed for: before
	// anything that may change a selection, the page or the world it was typed in.
	void EndPropertyEdit();
	// Named copies of the global light, kept while the document lives.
	void AddLightPreset(const CGlobalIllumination& light);
	void RemoveLightPreset(const L_String& name); // the first of that name
	CGlobalIllumination* FindLightPreset(const L_String& name) const; // the first; null: none
	std::vector<L_String> GetLightPresetNames() const; // in the order added
	CLakeManager& GetLakes() { return m_lakes; }

	// HistoryHost: nothing for the view's part while no view exists.
	void BeginHistoryWalk() override;
	void EndHistoryWalk() override;
	void AfterHistoryWalk() override;
	void RefillHistoryWindow() override;
	void RepaintHistoryWindow() override;

	// Queries.
	bool IsWorldLoaded() const { return m_worldLoaded; }
	bool IsFirstNew() const { return m_firstNew; }
	// Goes up each time the world is let go (New, Open, Close), so that a window that keeps
	// pointers into the last world knows they are stale.
	uint32_t GetWorldSerial() const { return m_worldSerial; }
	const L_String& GetProgramFolder() const { return m_programFolder; }
	L_ArchiveRegistryNode* GetArchiveNode(ContentArchiveSlot archive) const
	{
		return archive < ContentArchiveCount ? m_archives[archive] : nullptr;
	}
	CUndoHistory& GetHistory() { return m_history; }
	L_Random& GetRandom() override { return m_random; }
	CEditorSettings& GetSettings() { return m_settings; } // the display switches live here
	const CEditorSettings& GetSettings() const override { return m_settings; }
	CEditBrush& GetBrush() { return m_brush; }
	L_ValueList<CCameraPlane>& GetCameraPlanes() { return m_cameraPlanes; }
	// The rectangle the camera-planes tool is dragging out, corners in world units.
	struct CameraPlaneDrag
	{
		uint8_t active = 0;
		float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
	};
	CameraPlaneDrag& GetCameraPlaneDrag() { return m_cameraPlaneDrag; }
	CPlayerSettings& GetPlayer(uint32_t index) override { return m_players[index < CPlayerSettings::PlayerSlotCount ? index : 0]; }
	World& GetWorld() override { return m_world; }
	const WalkableSurface* FindWalkableSurfaceAt(const L_Ray& ray) const override;
	CTerrainEditContext& GetEditContext() { return m_editContext; }
	CModelList& GetModelList() override { return m_modelList; }
	CScriptNameRegistry& GetScriptNames() override { return m_scriptNames; }
	CPlaceableCatalog& GetCatalog() { return m_catalog; }
	WalkableSurfacePool& GetWalkableSurfaces() { return m_walkableSurfaces; }
	CDocumentTables& GetTables() override { return m_tables; }
	L_EffectSystem& GetEffectSystem() override { return m_effectSystem; }
	L_DecalPool& GetObjectDecalPool() override { return m_objectDecals; }
	L_DecalPool& GetDecalPool() override { return m_decals; }
	HLTEXTURE GetCloudTexture() const override { return m_editContext.GetCloudTexture(); }
	SkyBox& GetSkyBox() { return m_skyBox; }
	SkyDome& GetSkyDome() { return m_skyDome; }
	bool IsSkyDomeInUse() const { return m_skyDomeInUse != 0; }
	void SetSkyDomeInUse(bool inUse) { m_skyDomeInUse = inUse ? 1 : 0; }
	L_Color GetFogOfWarColor() const { return m_fogOfWarColor; }
	// The save writes the document's copy back into the world, so both change together.
	void SetFogOfWarColor(L_Color color)
	{
		m_fogOfWarColor = color;
		m_world.FogOfWarColor = color;
	}
	// The world's grass block as the grass field takes it.
	GrassSettings GetWorldGrassSettings() const;
	int32_t GetShownPassabilityLayer() const { return m_shownLayer; }
	const L_String& GetWorkPath() const { return m_workPath; }
	CNewLevelAnswers& GetNewLevelAnswers() { return m_newLevel; }
	int32_t GetLevelSizeChoice() const { return m_levelSizeChoice; }
	int32_t GetLevelWidth() const { return m_levelWidth; }
	int32_t GetLevelHeight() const { return m_levelHeight; }
	CVertexSelection& GetVertexSelection() { return m_vertexSelection; }
	const CVertexSelection& GetVertexSelection() const { return m_vertexSelection; }

	// The terrain tools' state: the brush footprint under the cursor, the lakes that own one of
	// its vertices (each id once), the flatten tool's "Constrain to height" and its height, the
	// vertex paint colour (red-low order, 0xAABBGGRR) and the roughen amount ("Roughen Height"
	// reads it; no control changes it).
	CBrushFootprint& GetFootprint() { return m_footprint; }
	std::vector<uint32_t>& GetTouchedLakes() { return m_touchedLakes; }
	bool IsConstrainedToHeight() const { return m_constrainToHeight; }
	void SetConstrainedToHeight(bool constrained) { m_constrainToHeight = constrained; }
	float GetConstrainHeight() const { return m_constrainHeight; }
	void SetConstrainHeight(float height) { m_constrainHeight = height; }
	uint32_t GetPaintColor() const { return m_paintColor; }
	void SetPaintColor(uint32_t color) { m_paintColor = color; }
	static constexpr float RoughenAmount = 0.5f;
	float GetRoughenAmount() const { return RoughenAmount; }
	// The object panel's "Ignore bounding boxes": items are placed and dropped where the
	// placement check fails.
	bool IsIgnoringBoundingBoxes() const { return m_ignoreBoundingBoxes; }
	void SetIgnoringBoundingBoxes(bool ignore) { m_ignoreBoundingBoxes = ignore; }
	float GetMaximumDepth() const { return m_maximumDepth; } // how deep the lake tool carves
	float GetFixedTranslucency() const { return m_fixedTranslucency; }
	int32_t GetLakeSubTool() const { return m_lakeToolValue; } // the lake panel's tool, 0 to 3

	// What the document draws into the 3D view's frame (CWedDocDraw.cpp), unlit, under the
	// identity world matrix. The camera planes: the one being dragged, then every plane, red
	// when selected; the active camera boundary set's margins as yellow lines along the ground
	// (the default set until the boundary dialog chooses another), nothing for a margin of 0.
	void DrawCameraPlanes();
	void DrawCameraBoundaries();

	// Save's gather of the editor's state into the world's records (CWedDocSave.cpp), in the
	// save's order: GatherWorldRecords, GatherLakes, GatherPlayerSettings, StoreStartPointCount,
	// GatherCameraPlanes, StoreFogOfWarColor.
	// The string table, every named kind and the camera height grid; the default boundary set
	// also becomes the world's camera boundary.
	void GatherWorldRecords();
	void GatherLakes(); // the lakes lend their water bodies to the records
	static constexpr int32_t StartPointMarkerType = 1;
	void StoreStartPointCount(); // the markers of type 1
	// Warns when a "Start Point" type has fewer than 2 markers, and when one of them stands
	// under water, which also takes away the world's game types.
	void CheckStartPoints();
	// The placed items come from the document's catalogue. Names are stored as indices in the
	// table BuildStringTable makes and hands to the world.
	void BuildStringTable(L_SortedStringTable& table);
	void GatherPlacedObjects(const L_SortedStringTable& table); // units, then buildings, then objects
	void GatherPlacedEffects(const L_SortedStringTable& table);
	void GatherPlacedDecals(const L_SortedStringTable& table);
	// The camera height grid from the terrain, the camera planes (clamped into the terrain and
	// kept so) and the camera-altering objects; a terrain of 2 vertices or fewer along an axis
	// leaves the world's grid as it was.
	void BuildCameraHeightGrid();
	void GatherPlayerSettings(); // one record per player slot in use
	void GatherCameraPlanes(); // the plane number is the one in the plane's name
	void StoreFogOfWarColor();

protected:
	// New and Open set it when a world exists; Close and a failed Open clear it.
	void SetWorldLoaded(bool loaded) { m_worldLoaded = loaded; }
	void SetOpenedPath(const L_String& path) { m_openedPath = path; }

private:
	void HandPathingCategoriesToWorld();
	// New and Open.
	void DiscardWorld();
	void AttachEditContext();
	void DeleteCarriedItems();
	void CreateDecalPools();
	void SizeWorkArrays();
	void CopyTerrainColors(const L_Material& source);
	void SetUpSky(bool fromNew);
	void ApplyWorldGrass(L_Terrain& terrain);

	CUndoHistory m_history;
	DocumentObserver* m_observer = nullptr; // the shell; null headless
	DocumentPrompts* m_prompts = nullptr; // the shell's questions; null: New cannot ask
	CNewLevelAnswers m_newLevel; // the dialog's last answers
	L_Random m_random;
	L_String m_pendingPath;
	L_String m_openedPath;
	CVertexSelection m_vertexSelection; // a list and one bit per terrain vertex
	CBrushFootprint m_footprint;
	std::vector<uint32_t> m_touchedLakes;
	bool m_constrainToHeight = false;
	float m_constrainHeight = 0.0f;
	uint32_t m_paintColor = 0xFFFFFFFFu;
	bool m_worldLoaded = false;
	bool m_firstNew = true;
	bool m_viewReady = false;
	bool m_viewSecondState = false;
	bool m_modified = false;
	uint32_t m_toolColors[3] = {0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu};
	int32_t m_terrainPanelValue = -1;
	L_String m_programFolder;
	CEditorSettings m_settings; // paths, clip plane, scroll speed, windows, display switches
	CEditBrush m_brush;
	int32_t m_toolMode = ToolModeObjects;
	CPropertiesBarHook* m_propertiesBar = nullptr;
	int32_t m_subToolBits = 1; // SelectVertices
	uint8_t m_paintTexture = 0;
	const CTileType* m_paintTextureEntry = nullptr; // the current tileset's
	std::unique_ptr<CTerrainTileSet> m_tileSet;
	uint32_t m_tileSetSerial = 0;
	int32_t m_passabilityToolValue = 1;
	int32_t m_selectionToggle = SubModePlace; // the edit sub-mode
	int32_t m_fillMode = 3; // 3 solid, 2 wire frame
	bool m_applicationActive = false;
	bool m_deviceResetAllowed = false;
	bool m_sizing = false;
	void* m_renderWindow = nullptr;
	float m_cameraPlacement = 1.0f;
	int32_t m_objectToolValue = -1;
	int32_t m_lakeToolValue = 0;
	bool m_lakeUseFixed = false;
	int32_t m_selectedLake = -1;
	uint8_t m_waterToolFlag = 0;
	float m_fixedTranslucency = 0.4f;
	float m_lakeRoughenRange = 0.2f;
	CPlayerSettings m_players[CPlayerSettings::PlayerSlotCount];
	World m_world;
	CTerrainEditContext m_editContext; // bound to the world's terrain while a world exists
	int32_t m_levelSizeChoice = -1;
	int32_t m_levelWidth = 0; // units of two metres
	int32_t m_levelHeight = 0;
	L_BitArray m_translucencyWork; // one bit per terrain vertex
	float m_maximumDepth = 32.0f;
	uint8_t m_terrainToolFlagA = 0;
	uint8_t m_terrainToolFlagB = 1;
	int32_t m_terrainToolValue = 0;
	L_String m_waterPatternName;
	CCameraPointList m_cameraPoints;
	CCameraPathList m_cameraPaths;
	L_ValueList<CCameraPlane> m_cameraPlanes;
	CameraPlaneDrag m_cameraPlaneDrag;
	L_Color m_fogOfWarColor{0x4B232830u};
	uint8_t m_passabilityBytes[3] = {};
	bool m_displayCopiesDirty = false;
	PassabilityShown m_passabilityShown;
	L_Terrain* m_walkedTerrain = nullptr; // its draw lists held while the history walks
	L_BitArray m_displayCopies[4]; // raw grid, allow mask, force-open mask, roadblock mask
	int32_t m_shownLayer = 0;
	CModelList m_modelList;
	CScriptNameRegistry m_scriptNames;
	bool m_ignoreBoundingBoxes = false;
	CPlaceableCatalog m_catalog; // every placed unit, building, object, effect and decal
	WalkableSurfacePool m_walkableSurfaces;
	int32_t m_objectToolKind = 1;
	uint32_t m_worldSerial = 0;
	CCameraBoundaryManager m_boundarySets;
	CLightList m_pointLights; // the point lights and the global light
	std::vector<std::unique_ptr<CGlobalIllumination>> m_lightPresets;
	CMarkerTypeList m_markers;
	CSoundList m_sounds;
	CDocumentTables m_tables;
	L_EffectSystem m_effectSystem;
	CLakeManager m_lakes;
	int32_t m_lakeToolDetail = 80;
	int32_t m_passabilityToolPair[2] = {-1, -1};
	L_DecalPool m_objectDecals; // spot shadows and bibs of placed objects
	L_DecalPool m_decals; // placed decals
	SkyBox m_skyBox;
	SkyDome m_skyDome;
	uint8_t m_skyDomeInUse = 0;
	uint32_t m_itemCounter = 1;
	L_ArchiveRegistryNode* m_archives[ContentArchiveCount] = {};
	L_String m_workPath;
	std::vector<uint8_t> m_workBuffer;
};
