// The game's map: everything a world file stores, held in the form the file writes and reads.
// Header, environment, sky, grass, global light, boundaries and the passability layers are
// edited in place; the record arrays live only between a load and the document's build of its
// items, and between the gather of those items and a save. The world owns its terrain, every
// record array and what the records own, the layer table and the string table.
#pragma once

#include "L_Color.h"
#include "L_SortedStringTable.h"
#include "L_String.h"
#include "L_TerrainManager.h"
#include "L_ValueList.h"
#include "L_Vector.h"
#include "PassabilityLayer.h"
#include "PathingCategoryRecord.h"
#include "WorldArray.h"
#include "WorldRecords.h"

#include <cstdint>
#include <string>

class L_File;
class L_Terrain;
class RegionBuilder;

class World
{
public:
	// Life cycle.
	World();
	~World();
	World(const World&) = delete;
	World& operator=(const World&) = delete;
	// Deletes the terrain, frees the record arrays and the passability data and restores the
	// header and environment defaults; sky, fog of war, grass, global light, EdgeFlags,
	// CloudLayerVisible, the minimap and the header sizes keep their values.
	void Reset();
	// Reset, and what Reset keeps back to a new world's values too: a file read into the world
	// afterwards leaves, where its version stores nothing, a new world's values rather than the
	// last world's.
	void ResetToDefaults();

	// World file. Save writes version 125 beside the target and replaces the target only when
	// the whole file was written, so a failed save leaves the old file as it was. Load frees the
	// record arrays, finds the file (a relative name under "Levels", then under
	// "Levels\Multiplayer"), sets FileTitle and reads it; what was read before a failure stays.
	// SaveToFile and LoadFromFile do the same on an open file (memory files in tests). On false,
	// GetFileError says why.
	bool Save(const L_String& name);
	bool Load(const L_String& name);
	// Opens the file that Load reads for the name; false when there is none.
	static bool OpenWorldFile(const L_String& name, L_File& file, L_String& path);
	bool SaveToFile(L_File& file);
	bool LoadFromFile(L_File& file);
	const std::string& GetFileError() const { return m_fileError; }

	// Terrain: the world takes over a handle of the terrain manager.
	void SetTerrainHandle(HLTERRAIN handle) { m_terrain = handle; }
	HLTERRAIN GetTerrainHandle() const { return m_terrain; }
	L_Terrain* GetTerrain() const { return L_TerrainManager::GetTerrain(m_terrain); }

	// Record arrays. Each free is a no-op for an absent array and leaves it absent.
	void FreeSectionArrays();
	void FreeMarkers() { Markers.Free(); }
	void FreePlayerRecords() { PlayerRecords.Free(); }
	void FreePlacedObjects();
	void FreePlacedEffects() { PlacedEffects.Free(); }
	void FreePlacedDecals() { PlacedDecals.Free(); }
	void FreeSounds();
	void FreeLakes();
	void FreeCameraWaypoints() { CameraWaypoints.Free(); }
	void FreeCameraPaths() { CameraPaths.Free(); }
	void FreePointLights() { PointLights.Free(); }
	void FreeCameraPlanes() { CameraPlanes.Free(); }
	void FreeCameraBoundaries() { CameraBoundaries.Free(); }
	void FreeTextureUsage() { TextureUsage.Free(); }
	void FreeStringBlock();
	void FreeCameraHeightGrid() { CameraHeightGrid.Free(); }
	void ClearLakeBodyHandles(); // after a save, before the arrays are freed

	// String table.
	const L_String* GetString(int32_t index) const; // null for -1 and past the end
	void SetStringTable(const L_SortedStringTable& table); // its serial form into the string block
	const uint8_t* GetStringBlock() const { return m_stringBlock; }
	uint32_t GetStringBlockSize() const { return m_stringBlockSize; }

	// Environment setters; each keeps its minimum below its maximum.
	void SetMinHumidity(float value);
	void SetMaxHumidity(float value);
	void SetInitialHumidity(float value);
	void SetPrecipitationType(uint32_t value) { PrecipitationType = value; }
	void SetMinWindSpeed(float value);
	void SetMaxWindSpeed(float value);
	void SetInitialWindSpeed(float value);
	void SetWindDirection(const L_Vector& value);
	void SetWindVariance(float value);
	void SetWindType(uint32_t value) { WindType = value; }
	void SetFogOfWarAlpha(float value); // held to 0..1, a value that is no number to 0

	// Boundary margins: with a terrain, Left and Right are kept within 0 and half the X
	// extent, Top and Bottom within 0 and half the Y extent; without one they are stored as
	// given.
	void SetCameraBoundaryLeft(float value);
	void SetCameraBoundaryTop(float value);
	void SetCameraBoundaryRight(float value);
	void SetCameraBoundaryBottom(float value);
	void SetPassabilityBoundaryLeft(float value);
	void SetPassabilityBoundaryTop(float value);
	void SetPassabilityBoundaryRight(float value);
	void SetPassabilityBoundaryBottom(float value);

	// One step of the cloud animation at time t (milliseconds), at most every step interval.
	void UpdateClouds(uint32_t time);

	// The histogram of texture layer 0 into TextureUsage, largest count first.
	void ComputeTextureUsage();

	// Passability layers: one per row of the category table. Only layers 0 and 1 are
	// addressed: the accessors give null for other indices, a missing layer or no table.
	void CreatePassabilityLayers(const PathingCategoryRecord* rows, uint32_t rowCount);
	PassabilityLayer* GetPassabilityLayer(uint32_t index) const;
	PassabilityGrid* GetPassabilityGrid(uint32_t index) const;
	L_BitArray* GetLayerAllowMask(uint32_t index) const;
	L_BitArray* GetLayerForceOpenMask(uint32_t index) const;
	L_BitArray* GetRoadblockMask() const { return m_roadblockMask.get(); } // null before the table
	uint32_t GetPassabilityLayerCount() const { return m_layerCount; }
	PassabilityLayer* GetPassabilityLayerAt(uint32_t index) const { return index < m_layerCount ? &m_layers[index] : nullptr; } // any index, for the file
	// Recompute every enabled layer, or one layer enabled or not, then drop stray roadblocks.
	// The masks are disregarded when ignoreMasks is not 0. False without terrain or table.
	bool ComputePassability(WaterDepthFunction depth, uint8_t ignoreMasks);
	bool ComputePassabilityLayer(uint32_t index, WaterDepthFunction depth, uint8_t ignoreMasks);
	int32_t FindPassabilityLayer(const L_String& name) const; // first enabled layer of that name, else -1
	void RestoreRoadblocks(); // clears the cells of layer 0's roadblock regions
	bool DropStrayRoadblocks(); // false without terrain or roadblock mask
	// A stored layer record of the given file version: read into the enabled layer of its name,
	// or into scratch objects and dropped when no layer has it. False on a short or bad read.
	bool ReadPassabilityLayerRecord(L_File& file, uint32_t version);
	// After the stored layers: the roadblock mask sized to the terrain, all set, then the
	// roadblock regions of layer 0 cleared from it.
	void RebuildRoadblockMask();

	// Regions. BuildRegions recomputes the passability, rebuilds the regions of layers 0 and 1
	// (each enabled with HasRegions), gives the new roadblock regions the group numbers of layer
	// 0's previous ones and recomputes RegionHeights. False without terrain or table, when such
	// a layer lacks its regions or grid, or when a layer needs more than 65535 regions (that
	// layer keeps its previous regions); layers rebuilt before a failure keep their new regions
	// and still take their groups.
	// report, when not null, is called with user before each layer's build.
	using RegionBuildReport = void (*)(void* user, uint32_t layer, const L_String& layerName);
	bool BuildRegions(WaterDepthFunction depth, RegionBuildReport report = nullptr, void* user = nullptr);
	// Every cell of the terrain: the group of the roadblock region over it, else -1.
	void CaptureRoadblockGroups(const Regions& regions, WorldArray<int32_t>& grid) const;
	// Each roadblock region takes the one group number found under it (0 for none). True when
	// a region covered different numbers; it gets 0.
	bool ApplyRoadblockGroups(Regions& regions, const WorldArray<int32_t>& grid) const;
	// One height per region of the regions, less their mean; nothing without a region.
	void ComputeRegionHeights(const Regions* regions);

	// The name of the file last opened, without folder and extension.
	L_String FileTitle;

	// Header.
	L_String MapName;
	L_String MapDescription;
	uint32_t MapNameTextId = 0; // 0: the plain name is used
	uint32_t MapDescriptionTextId = 0;
	uint16_t MapWidth = 0; // set at save
	uint16_t MapDepth = 0;
	uint32_t StartPointCount = 0;
	uint8_t HeaderFlag = 1;
	uint16_t GameTypes = 0; // bit n: multiplayer game mode n
	uint16_t Minimap[MinimapPixelCount] = {}; // RGB 565, row by row

	// Sky.
	uint8_t UseSkyBox = 1; // 0 sky dome
	L_Color SkyColor = L_Color::White;
	float SkyWrapU = 16.0f;
	float SkyWrapV = 16.0f;
	int32_t SkyIndex = -1; // row of "SkyBoxes" or "SkyDomes"; -1 none chosen

	// String table of every name the records reference.
	L_SortedStringTable StringTable;

	// Fog of war.
	L_Color FogOfWarColor;
	float FogOfWarAlpha = 0.3f;

	// Environment.
	float MinHumidity = 0.0f;
	float MaxHumidity = 100.0f;
	float InitialHumidity = 50.0f;
	uint32_t PrecipitationType = 0;
	uint32_t WindType = 0;
	float MinWindSpeed = 0.0f;
	float MaxWindSpeed = 100.0f;
	float InitialWindSpeed = 50.0f;
	L_Vector WindDirection;
	L_Vector CurrentWindDirection;
	float WindVariance = 0.0f;
	L_Vector LegacyWindDirection; // only older files store it
	float LegacyCloudValue = 100.0f; // only older files store it
	uint8_t CloudLayerVisible = 1;
	uint8_t EdgeFlags = 15; // carried through unchanged
	float CameraBoundary[4] = {}; // left, top, right, bottom
	float PassabilityBoundary[4] = {}; // left (low x), top (high y), right (high x), bottom (low y), in cells
	WorldArray<TextureUsageEntry> TextureUsage;

	// Cloud animation (run time).
	float CloudSpeed = 0.0f;
	float CloudOffsetU = 0.0f; // kept in [0, 1)
	float CloudOffsetV = 0.0f;
	uint32_t CloudLastStepTime = 0;
	uint32_t CloudStepInterval = 30; // milliseconds
	uint32_t CloudTextureStage = 1;

	// Global light.
	float SunriseTime = 0.25f; // fraction of the day
	float SunsetTime = 0.75f;
	float DayLength = 3600.0f; // seconds
	float InitialTime = 0.5f;
	uint8_t GlobalLightFlag = 0;
	float ShadowLength = 1.0f;
	L_Color AmbientColor;
	float Intensity = 0.3f;
	L_ValueList<LightKeyframeRecord> GlobalLightKeyframes;

	// Grass.
	uint32_t GrassUvAnimation = 889; // row of "GrassUVAs"
	uint32_t GrassDensity = 4;
	float GrassSpringiness = 1.0f;
	float GrassMotionResistance = 1.0f;
	float GrassWindResponse = 1.0f;
	float GrassObjectResponse = 1.0f;
	float GrassHeight = 1.0f;
	L_Color GrassTint = 0xFF00FF00u;
	uint8_t UseGrass = 1;

	// Camera height grid: (V / 2 + 1) x (U / 2 + 1) values, U and V the vertex counts.
	WorldArray<float> CameraHeightGrid;

	int32_t LakeSectionValue = -1; // carried through unchanged

	// Record arrays.
	WorldArray<MarkerRecord> Markers;
	WorldArray<PlayerRecord> PlayerRecords;
	WorldArray<PlacedObjectRecord> PlacedObjects;
	WorldArray<PlacedEffectRecord> PlacedEffects;
	WorldArray<PlacedDecalRecord> PlacedDecals;
	WorldArray<SoundRecord> Sounds;
	WorldArray<SoundNodeRecord> SoundNodes; // every sound's nodes, in sound order
	WorldArray<LakeRecord> Lakes;
	WorldArray<CameraWaypointRecord> CameraWaypoints;
	WorldArray<CameraPathRecord> CameraPaths;
	WorldArray<PointLightRecord> PointLights;
	WorldArray<CameraPlaneRecord> CameraPlanes;
	WorldArray<CameraBoundaryRecord> CameraBoundaries;

	// Region data: one height per region of layer 0, and the old groups during a build.
	WorldArray<float> RegionHeights;
	WorldArray<int32_t> OldGroupGrid;

private:
	void FreePassability();
	void ResetEnvironment();
	float ClampMargin(float value, bool alongX) const;
	void BlockBorder(PassabilityGrid& grid) const;
	void ComputeLayer(PassabilityLayer& layer, const L_Terrain& terrain, WaterDepthFunction depth, uint8_t ignoreMasks);

	HLTERRAIN m_terrain = nullptr;
	uint8_t* m_stringBlock = nullptr; // the string table's serial form between set and write
	uint32_t m_stringBlockSize = 0;
	PassabilityLayer* m_layers = nullptr;
	uint32_t m_layerCount = 0;
	std::unique_ptr<L_BitArray> m_roadblockMask; // clear = a roadblock stands on the cell
	// Kept between region builds, with its storage: a save builds both layers' regions.
	std::unique_ptr<RegionBuilder> m_regionBuilder;
	std::string m_fileError; // why the last Save or Load failed, in UTF-8 (paths as shown)
};
