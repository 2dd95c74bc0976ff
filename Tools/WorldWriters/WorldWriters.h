// A world file writer for tests, fuzz seeds and the sample content: writes a plain world
// description in any version from 100 to 125, in that version's section order and forms, with
// field writers of its own (never the world's), so a reader and this writer cannot share a
// mistake. Terrain and lake bodies come from the terrain writers, splines, masks and the string
// table block from their own serial forms. Needs a started rasterizer and lake manager when the
// description has a terrain or lake bodies.
#pragma once

#include "TerrainWriters.h"
#include "WorldRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace WorldWriters
{
struct ObjectDescription
{
	PlacedObjectRecord block; // NameIndex through Color, and the later fields; no member arrays
	std::vector<uint32_t> memberValues;
	std::vector<int32_t> memberNameIndices; // as many as memberValues
};

// A passability layer without grid or regions; an allow mask of allowBits clear bits when
// allowBits is above 0, and then a force-open mask of as many set bits in the versions with one.
// Masks given bit by bit (a value per cell, not 0 for a set bit) are written instead when not
// empty, the force-open one only by the versions with one. Regions, when given, are the stored
// bytes after the layer's region flag (the size limit and the graph's own form).
struct LayerDescription
{
	uint8_t enabled = 1;
	uint32_t categoryIndex = 0;
	std::string name;
	float maxWaterDepth = 0.0f;
	float maxSlope = 0.0f;
	uint32_t allowBits = 0;
	std::vector<uint8_t> allowMask, forceOpenMask;
	std::vector<uint8_t> regions;
};

struct LakeDescription
{
	LakeRecord values; // the stored values; its body and animation members are not used
	int32_t sampleBody = -1; // a sample lake body (WriteSampleLakeBody), -1 none
};

struct CameraPathDescription
{
	int32_t nameIndex = 0;
	uint8_t arcLengthFlag = 0;
	uint8_t pathFlag1 = 0;
	uint32_t splineType = 0;
	uint32_t totalTime = 1000;
	std::vector<CameraPathNodeRecord> nodes; // the splines are written empty
};

struct PointLightDescription
{
	int32_t nameIndex = 0;
	L_Vector position;
	float heightOffset = 0.0f;
	std::vector<LightKeyframeRecord> keyframes; // in file order
};

struct WorldDescription
{
	// Header.
	std::string mapName, mapDescription;
	uint32_t mapNameTextId = 0, mapDescriptionTextId = 0;
	uint16_t mapWidth = 0, mapDepth = 0, gameTypes = 0;
	uint32_t startPointCount = 0;
	uint8_t headerFlag = 0;
	std::vector<uint16_t> minimap; // MinimapPixelCount pixels; shorter is padded with 0

	// Terrain and environment.
	bool hasTerrain = true;
	TerrainWriters::TerrainBuild terrain;
	std::vector<TextureUsageEntry> textureUsage;
	uint32_t precipitationType = 0, windType = 0;
	float minHumidity = 0.0f, maxHumidity = 0.0f, initialHumidity = 0.0f;
	float minWindSpeed = 0.0f, maxWindSpeed = 0.0f, initialWindSpeed = 0.0f;
	L_Vector windDirection;
	float windVariance = 0.0f;
	float legacyCloudValue = 100.0f; // the oldest form's cloud value
	float cameraBoundary[4] = {};
	float passabilityBoundary[4] = {};
	uint8_t edgeFlags = 0;
	uint32_t fogOfWarColor = 0;
	float fogOfWarAlpha = 0.0f;
	uint8_t cloudLayerVisible = 1;

	std::vector<std::string> strings; // sorted into the table

	std::vector<MarkerRecord> markers;
	std::vector<PlayerRecord> players;
	std::vector<ObjectDescription> objects;
	std::vector<PlacedEffectRecord> effects;
	// Each sound owns NodeCount nodes of soundNodes in order. Versions 101 to 113 store one node
	// per sound (the sound's first, or the origin); version 100 none.
	std::vector<SoundRecord> sounds;
	std::vector<SoundNodeRecord> soundNodes;
	std::vector<LayerDescription> layers;
	std::vector<LakeDescription> lakes;
	int32_t lakeSectionValue = -1;
	std::vector<CameraWaypointRecord> waypoints;
	std::vector<CameraPathDescription> cameraPaths;
	std::vector<float> cameraHeightGrid; // as many values as the terrain needs; shorter is padded

	// Global light.
	uint8_t globalLightFlag = 0;
	uint32_t ambientColor = 0;
	float intensity = 0.0f, sunriseTime = 0.0f, dayLength = 0.0f, sunsetTime = 0.0f, initialTime = 0.0f;
	float shadowLength = 0.0f;
	std::vector<LightKeyframeRecord> globalKeyframes;

	std::vector<PointLightDescription> pointLights;

	// Grass.
	uint32_t grassUvAnimation = 0, grassDensity = 0;
	float grassSpringiness = 0.0f, grassMotionResistance = 0.0f, grassWindResponse = 0.0f, grassObjectResponse = 0.0f;
	float grassHeight = 0.0f;
	uint32_t grassTint = 0;
	uint8_t useGrass = 0;

	std::vector<CameraPlaneRecord> cameraPlanes;
	std::vector<PlacedDecalRecord> decals;
	std::vector<CameraBoundaryRecord> cameraBoundaries;

	// Sky.
	uint8_t useSkyBox = 0;
	uint32_t skyColor = 0, skyWrapU = 0, skyWrapV = 0, skyIndex = 0;
};

// The file of the description in the given version (100 to 125). False for another version or
// when a body cannot be written; bytes then holds what was written.
bool WriteWorldFile(const WorldDescription& description, uint32_t version, std::vector<uint8_t>& bytes);

// A small description with a record in every section, for tests, seeds and the sample levels.
WorldDescription SampleWorldDescription();
// Leaves out the placed items (effects, markers, objects, decals, sounds and their nodes), for
// worlds that place their own or none.
void ClearPlacedItems(WorldDescription& description);
}
