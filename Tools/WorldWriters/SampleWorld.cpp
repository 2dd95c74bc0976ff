// The sample description: a 16 x 16 bowl with one or two records in every section, values
// that differ from every default, so a load that drops a field shows.
#include "WorldWriters.h"

namespace WorldWriters
{
// Starts from a default description and sets fields group by group, so whatever is not named here
// keeps the defaults of WorldWriters.h. WriteWorldFile later decides by version which of the
// values reach a file. The terrain size has to be set before the camera height grid, which is
// counted from it.
WorldDescription SampleWorldDescription()
{
	WorldDescription d;
	d.mapName = "Sample";
	d.mapDescription = "Every section";
	d.mapNameTextId = 11;
	d.mapDescriptionTextId = 12;
	d.mapWidth = 16;
	d.mapDepth = 16;
	d.gameTypes = 0x18;
	d.startPointCount = 2;
	d.headerFlag = 1;
	d.minimap.assign(MinimapPixelCount, 0);
	// Pixel 0 gets 0, pixel 61 gets 183 and pixel 122 gets 366; the cast keeps the low 16 bits.
	// The pixels between stay 0.
	for (uint32_t i = 0; i < MinimapPixelCount; i += 61)
		d.minimap[i] = uint16_t(i * 3);

	d.terrain.columns = d.terrain.rows = 16;
	d.terrain.shape = TerrainWriters::TerrainShape::Bowl;
	d.terrain.amplitude = 4.0f;
	d.textureUsage = {{1, 200}, {0, 56}};
	d.precipitationType = 2;
	d.windType = 1;
	d.minHumidity = 10.0f;
	d.maxHumidity = 90.0f;
	d.initialHumidity = 40.0f;
	d.minWindSpeed = 5.0f;
	d.maxWindSpeed = 60.0f;
	d.initialWindSpeed = 20.0f;
	d.windDirection = L_Vector(0.0f, 1.0f, 0.0f, 0.0f);
	d.windVariance = 3.0f;
	// Reaches a file only up to version 103, the versions that leave out the wind type, speeds and
	// variance set above.
	d.legacyCloudValue = 70.0f;
	// Gives 1, 2, 3, 4 and 2, 3, 4, 5, so exchanged sides or exchanged arrays change the result.
	for (uint32_t side = 0; side < 4; ++side)
	{
		d.cameraBoundary[side] = 1.0f + float(side);
		d.passabilityBoundary[side] = 2.0f + float(side);
	}
	d.edgeFlags = 5;
	d.fogOfWarColor = 0x40102030u;
	d.fogOfWarAlpha = 0.75f;
	d.cloudLayerVisible = 0;

	d.strings = {"Alpha", "Beta", "Gamma"};

	d.markers.resize(2);
	d.markers[0].MarkerType = 1;
	d.markers[0].Position = L_Vector(3.0f, 4.0f, 0.5f, 1.0f);
	d.markers[1].MarkerType = 4;
	d.markers[1].NameIndex = 2;
	d.markers[1].ParameterCount = 2;
	d.markers[1].Parameters[1] = {1, 7, 8};

	d.players.resize(2);
	d.players[1].PlayerIndex = 1;
	d.players[1].Stance[0] = 1;
	d.players[1].StartPosition = L_Vector(8.0f, 8.0f, 0.0f, 1.0f);

	d.objects.resize(2);
	d.objects[0].block.Position = L_Vector(2.0f, 2.5f, 0.5f, 1.0f);
	d.objects[0].block.Hitpoints = 40;
	// A reference into d.objects, valid only while the vector is not resized again.
	ObjectDescription& joined = d.objects[1];
	joined.block.NameIndex = 1;
	joined.block.Kind = 1;
	joined.block.TypeIndex = 3;
	joined.block.IsMaster = 1;
	joined.block.Joinable = 0;
	joined.block.GroupId = 4;
	joined.block.Locked = 1;
	joined.block.HeightOffset = 0.5f;
	joined.block.ResourceQuantity = 300;
	// The writer pairs these by position: 10 with 0, 11 with -1, 12 with 2. The first object has
	// no members, so its count is 0.
	joined.memberValues = {10, 11, 12};
	joined.memberNameIndices = {0, -1, 2};

	d.effects.resize(1);
	d.effects[0].NameIndex = 2;
	d.effects[0].EffectId0 = 9;
	d.effects[0].Position = L_Vector(5.0f, 6.0f, 0.0f, 1.0f);
	d.effects[0].Locked = 1;

	d.sounds.resize(2);
	d.sounds[0].NodeCount = 1;
	d.sounds[0].Volume = 0.5f;
	d.sounds[1].NodeCount = 2;
	d.sounds[1].SoundIndex = 3;
	d.sounds[1].MaxRange = 12.0f;
	// As many nodes as the NodeCount values add up to, 1 + 2 = 3: sound 0 owns node 0, sound 1
	// owns nodes 1 and 2. Changing a count means changing this size too.
	d.soundNodes.resize(3);
	for (uint32_t i = 0; i < 3; ++i)
		d.soundNodes[i].Position = L_Vector(float(10 + i), 1.0f, 0.0f, 1.0f);

	d.layers.resize(2);
	d.layers[0].name = "Ground";
	d.layers[0].maxSlope = 30.0f;
	d.layers[0].maxWaterDepth = 0.5f;
	// The second layer keeps 0 bits, so one layer is written with masks and the other with their
	// presence bytes at 0.
	d.layers[0].allowBits = 256;
	d.layers[1].name = "Hover";
	d.layers[1].categoryIndex = 1;
	d.layers[1].maxSlope = 50.0f;

	d.lakes.resize(2);
	d.lakes[0].values.LakeId = 3;
	d.lakes[0].values.Name = "Pond";
	d.lakes[0].values.WaterLevel = 1.0f;
	d.lakes[0].values.SurfaceTextureAnimation = 2;
	d.lakes[0].values.BumpMapAnimation = 1;
	d.lakes[0].values.Reflectivity = 0.25f;
	d.lakes[0].values.LakeSettings[2] = 5;
	d.lakes[0].values.LakeValue112 = 7;
	d.lakes[0].values.LakeValue116 = 8;
	d.lakes[0].values.LakeValue120 = 9;
	// Body 0 counts as a body; the second lake keeps -1 and is written without one.
	d.lakes[0].sampleBody = 0;
	d.lakes[1].values.LakeId = 4;
	d.lakes[1].values.RipplesEnabled = 0;
	d.lakeSectionValue = 6;

	d.waypoints.resize(1);
	d.waypoints[0].NameIndex = 1;
	d.waypoints[0].Eye = L_Vector(1.0f, 2.0f, 30.0f, 1.0f);

	d.cameraPaths.resize(1);
	d.cameraPaths[0].nameIndex = 1;
	d.cameraPaths[0].totalTime = 4000;
	d.cameraPaths[0].nodes.resize(2);
	d.cameraPaths[0].nodes[1].Tension = 0.5f;

	// The same count as in WriteHeightGrid, in whole-number division: 16 gives 17 / 2 + 1 = 9 each
	// way, 81 values from 0 to 40. Were the two formulas to differ, the writer would pad with 0 or
	// drop the rest.
	const uint32_t grid = ((d.terrain.rows + 1) / 2 + 1) * ((d.terrain.columns + 1) / 2 + 1);
	for (uint32_t i = 0; i < grid; ++i)
		d.cameraHeightGrid.push_back(float(i) * 0.5f);

	d.globalLightFlag = 1;
	d.ambientColor = 0xFF203040u;
	d.intensity = 0.8f;
	d.dayLength = 600.0f;
	d.globalKeyframes.resize(2);
	d.globalKeyframes[0].Time = 0.25f;
	d.globalKeyframes[1].Time = 0.75f;
	d.globalKeyframes[1].Radius = 3.0f;

	d.pointLights.resize(1);
	d.pointLights[0].nameIndex = 2;
	d.pointLights[0].position = L_Vector(4.0f, 4.0f, 2.0f, 1.0f);
	d.pointLights[0].heightOffset = 1.5f;
	d.pointLights[0].keyframes.resize(1);
	d.pointLights[0].keyframes[0].Time = 0.5f;
	d.pointLights[0].keyframes[0].Radius = 6.0f;
	d.pointLights[0].keyframes[0].KeyFlag = 1;

	d.grassUvAnimation = 12;
	d.grassDensity = 6;
	d.grassSpringiness = 2.0f;
	d.grassMotionResistance = 0.5f;
	d.grassWindResponse = 0.25f;
	d.grassObjectResponse = 0.75f;
	d.grassHeight = 1.5f;
	d.grassTint = 0xFF808080u;
	d.useGrass = 0;

	d.cameraPlanes.resize(1);
	d.cameraPlanes[0].PlaneNumber = 2;
	d.cameraPlanes[0].ColumnEnd = 8.0f;

	d.decals.resize(1);
	d.decals[0].NameIndex = 1;
	d.decals[0].TypeIndex = 5;
	d.decals[0].DecalFlag = 1;
	d.decals[0].Locked = 1;

	d.cameraBoundaries.resize(1);
	d.cameraBoundaries[0].Right = 12.0f;
	d.cameraBoundaries[0].Minimap[5] = 0xF800;

	d.useSkyBox = 1;
	d.skyColor = 0xFF6080A0u;
	d.skyWrapU = 2;
	d.skyWrapV = 3;
	d.skyIndex = 2;
	return d;
}

// Sounds and their nodes go together, since nodes belong to sounds only through the running
// NodeCount. Strings stay, as do players, lakes, lights and waypoints.
void ClearPlacedItems(WorldDescription& description)
{
	description.effects.clear();
	description.markers.clear();
	description.objects.clear();
	description.decals.clear();
	description.sounds.clear();
	description.soundNodes.clear();
}
}
