// A world with every kind of record, for the world file's tests and fuzz seeds: a 16 x 16
// bowl with water words, two layers with regions, a lake with a body and one without, a camera
// path with splines, and at least one record of every kind (three members on a placed object,
// nodes on the sounds, keyframes on the lights).
#pragma once

#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "LakeDescriptions.h"
#include "TerrainWriters.h"
#include "World.h"

#include <cstdint>

// Stands in for the water query that BuildRegions takes. It answers 0 at every point, so the
// regions do not depend on the lake, which FillKitchenSink creates only after the regions are
// built.
inline float NoWater(float, float)
{
	return 0.0f;
}

// Turns a small seed into a recognisable position: seed 2 gives (2, 2.5, 0.5, 1). For seeds above
// 0, x, y and z differ, so swapped components or mixed-up records show when worlds are compared.
inline L_Vector KitchenVector(uint32_t seed)
{
	return L_Vector(float(seed), float(seed) + 0.5f, float(seed) * 0.25f, 1.0f);
}

// Builds everything but the terrain, which the caller gives first (the program has one).
// False when a part cannot be built.
inline bool FillKitchenSink(World& w)
{
	// Names, slopes and depths (30 and 0.5, then 50 and 1.5) equal those of MakeLayers in the
	// world file tests, which a loading world calls before it reads this one back.
	PathingCategoryRecord rows[2];
	const char* names[2] = {"Ground", "Hover"};
	for (uint32_t i = 0; i < 2; ++i)
	{
		rows[i].RowName = names[i];
		rows[i].Name = names[i];
		rows[i].RowId = int32_t(i);
		rows[i].MaxSlope = 30.0f + 20.0f * float(i);
		rows[i].MaxWaterDepth = 0.5f + float(i);
		rows[i].HasRegions = true;
		// The two layers build their regions under different limits, so both a negative and a
		// positive MaxRegionSize go through the file.
		rows[i].MaxRegionSize = i == 0 ? -1 : 4;
		rows[i].Present = true;
	}
	w.CreatePassabilityLayers(rows, 2);
	// The layers must exist by now and the terrain must already be in place, or there is nothing
	// to build regions from.
	if (!w.BuildRegions(NoWater))
		return false;

	w.MapName = "Kitchen";
	w.MapDescription = "Every record";
	w.MapNameTextId = 7;
	w.MapDescriptionTextId = 8;
	w.MapWidth = 16;
	w.MapDepth = 16;
	w.GameTypes = 0x18;
	w.StartPointCount = 2;
	// A sparse pattern over the whole image. The product is cut to 16 bits: pixel 97 holds 679,
	// while pixel 9409 holds 65863 - 65536 = 327.
	for (uint32_t i = 0; i < MinimapPixelCount; i += 97)
		w.Minimap[i] = uint16_t(i * 7);
	w.PrecipitationType = 2;
	w.WindType = 1;
	w.MinHumidity = 10.0f;
	w.InitialHumidity = 40.0f;
	w.WindDirection = L_Vector(0.0f, 1.0f, 0.0f, 0.0f);
	w.WindVariance = 3.0f;
	for (uint32_t side = 0; side < 4; ++side)
	{
		// The camera sides become 1, 2, 3, 4 and the passability sides 0, 1, 0, 1, so a swap of
		// the two arrays cannot go unseen.
		w.CameraBoundary[side] = 1.0f + float(side);
		w.PassabilityBoundary[side] = float(side % 2);
	}
	w.EdgeFlags = 5;
	w.FogOfWarColor = 0x40102030u;
	w.CloudLayerVisible = 0;

	// The strings go in twice: through SetStringTable, as the string section tests do it, and
	// straight into StringTable, the member ExpectSameWorld compares.
	const L_String strings[3] = {L_String("Alpha"), L_String("Beta"), L_String("Gamma")};
	L_SortedStringTable table;
	table.Build(strings, 3);
	w.SetStringTable(table);
	w.StringTable.Build(strings, 3);

	w.Markers.Allocate(2);
	w.Markers[0].MarkerType = 1;
	w.Markers[0].Position = KitchenVector(1);
	w.Markers[1].MarkerType = 4;
	w.Markers[1].NameIndex = 2;
	w.Markers[1].ParameterCount = 2;
	w.Markers[1].Parameters[1] = {1, 7, 8};

	w.PlayerRecords.Allocate(2);
	w.PlayerRecords[1].PlayerIndex = 1;
	w.PlayerRecords[1].Stance[0] = 1;

	w.PlacedObjects.Allocate(2);
	w.PlacedObjects[0].Position = KitchenVector(2);
	// This object has members and object 0 has none, so both record lengths occur. MemberCount
	// must equal the length of both arrays, because readers of the record index them by it.
	PlacedObjectRecord& joined = w.PlacedObjects[1];
	joined.NameIndex = 1;
	joined.Kind = 1;
	joined.IsMaster = 1;
	joined.GroupId = 4;
	joined.Locked = 1;
	joined.HeightOffset = 0.5f;
	joined.MemberCount = 3;
	joined.MemberValues = new uint32_t[3]{10, 11, 12};
	joined.MemberNameIndices = new int32_t[3]{0, -1, 2};

	w.PlacedEffects.Allocate(1);
	w.PlacedEffects[0].EffectId0 = 9;
	w.PlacedEffects[0].Locked = 1;

	w.Sounds.Allocate(2);
	// The node counts, 1 and 2, must add up to the 3 entries of SoundNodes. A save refuses more
	// nodes than are held, and a load refuses a total that differs.
	w.Sounds[0].NodeCount = 1;
	w.Sounds[1].NodeCount = 2;
	w.Sounds[1].SoundIndex = 3;
	w.SoundNodes.Allocate(3);
	for (uint32_t i = 0; i < 3; ++i)
		w.SoundNodes[i].Position = KitchenVector(10 + i);

	w.Lakes.Allocate(2);
	// The description has to be complete before CreateLake turns it into a body. Lake 1 gets no
	// body, so both forms of the record are written.
	L_LakeDesc desc;
	LakeRectangle rectangle;
	rectangle.cellsX = rectangle.cellsY = 8;
	rectangle.originX = rectangle.originY = 4.0f;
	DescribeLakeRectangle(desc, rectangle, 4, 8);
	DescribeEditorLayers(desc, 4);
	w.Lakes[0].LakeId = 3;
	w.Lakes[0].Name = "Pond";
	w.Lakes[0].Body = L_LakeManager::CreateLake(desc);
	w.Lakes[0].LakeSettings[2] = 5;
	w.Lakes[1].LakeId = 4;
	w.Lakes[1].RipplesEnabled = 1;
	w.LakeSectionValue = 6;
	if (w.Lakes[0].Body == nullptr)
		return false;

	w.CameraWaypoints.Allocate(1);
	w.CameraWaypoints[0].Eye = KitchenVector(3);

	w.CameraPaths.Allocate(1);
	CameraPathRecord& path = w.CameraPaths[0];
	path.NameIndex = 1;
	path.SplineType = L_HermiteSpline::KochanekBartels;
	path.ArcLengthFlag = 1;
	for (uint32_t i = 0; i < 3; ++i)
	{
		path.PositionSpline.AddKey(KitchenVector(20 + i));
		path.TargetSpline.AddKey(KitchenVector(30 + i));
		path.VelocityPath.AddKey(L_Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
		CameraPathNodeRecord node;
		// Gives -1, 0 and 1, so an index of -1 is stored as well.
		node.NameIndex = int32_t(i) - 1;
		node.Position = KitchenVector(20 + i);
		node.Tension = 0.5f;
		path.Nodes.PushBack(node);
	}
	// Arc length is switched on for the position spline alone, so splines with and without it are
	// both saved.
	path.PositionSpline.SetArcLength(true);
	path.PositionSpline.ComputeTangents(true);
	path.TargetSpline.ComputeTangents(false);
	path.VelocityPath.ComputeTangents();

	const L_Terrain* terrain = w.GetTerrain();
	// One sample for every two cells, rounded up, plus one per side: 16 x 16 cells give ((16 + 1)
	// / 2 + 1) squared = 81. Save refuses a grid of another size.
	const uint32_t grid = ((terrain->GetCellRows() + 1) / 2 + 1) * ((terrain->GetCellColumns() + 1) / 2 + 1);
	w.CameraHeightGrid.Allocate(grid);
	for (uint32_t i = 0; i < grid; ++i)
		w.CameraHeightGrid[i] = float(i) * 0.5f;

	LightKeyframeRecord key;
	key.Time = 0.25f;
	w.GlobalLightKeyframes.PushBack(key);
	key.Time = 0.75f;
	key.KeyFlag = 0; // the global light's keys carry no flag
	key.Radius = 3.0f;
	w.GlobalLightKeyframes.PushBack(key);
	w.GlobalLightFlag = 1;

	w.PointLights.Allocate(2);
	// Light 0 must stay without keyframes: the hostile count test finds its key count at a fixed
	// offset and expects 0 there.
	w.PointLights[0].Position = KitchenVector(4);
	w.PointLights[1].NameIndex = 2;
	key.KeyFlag = 1;
	// The key still carries Time 0.75 and Radius 3 from the global light; only its flag has
	// changed.
	w.PointLights[1].Keyframes.PushBack(key);

	w.GrassDensity = 6;
	w.UseGrass = 0;

	w.CameraPlanes.Allocate(2);
	w.CameraPlanes[1].PlaneNumber = 2;
	w.CameraPlanes[1].ColumnEnd = 8.0f;

	w.PlacedDecals.Allocate(2);
	w.PlacedDecals[1].NameIndex = 1;
	w.PlacedDecals[1].TypeIndex = 5;
	w.PlacedDecals[1].DecalFlag = 1;

	w.CameraBoundaries.Allocate(1);
	w.CameraBoundaries[0].Right = 12.0f;
	w.CameraBoundaries[0].Minimap[5] = 0xF800;

	w.SkyIndex = 2;
	w.UseSkyBox = 0;
	return true;
}

// The kitchen sink's terrain: a 16 x 16 bowl whose low vertices carry lake 3's water word.
inline TerrainWriters::TerrainField KitchenTerrainField()
{
	TerrainWriters::TerrainBuild build;
	build.columns = build.rows = 16;
	build.shape = TerrainWriters::TerrainShape::Bowl;
	build.amplitude = 4.0f;
	// Must match the LakeId of Lakes[0] in FillKitchenSink, so that the water words name a lake
	// the world has.
	build.lakeId = 3;
	build.waterLevel = 1.0f;
	TerrainWriters::TerrainField field;
	TerrainWriters::BuildTerrainField(build, field);
	return field;
}

// Gives the world the kitchen sink's terrain through the terrain manager.
inline bool GiveKitchenTerrain(World& w)
{
	const TerrainWriters::TerrainField field = KitchenTerrainField();
	HLTERRAIN handle = L_TerrainManager::AllocateTerrain();
	if (handle == nullptr)
		return false;
	// The world takes the handle before the field is applied, so if that fails Reset can still
	// free the program's one terrain.
	w.SetTerrainHandle(handle);
	return TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *L_TerrainManager::GetTerrain(handle));
}
