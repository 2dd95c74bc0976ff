// World files of versions 100 to 125: one description written by the world writer in every
// version loads into what that version keeps of it, the rest keeping the world's prior values;
// hand-written bytes of the older block forms against the writer; truncations of one file per
// form family.
#include "MemoryFileSupport.h"
#include "WorldSections.h"
#include "WorldTestSupport.h"
#include "WorldWriters.h"

#include <algorithm>
#include <string>

namespace
{
using WorldWriters::WorldDescription;

// What a load may leave as it was: the members the document's reset does not restore, and a few
// it does, seen before the load.
struct Prior
{
	uint16_t gameTypes, mapWidth;
	float minWindSpeed, maxWindSpeed, cameraBoundary0, passabilityBoundary0, fogOfWarAlpha;
	uint8_t edgeFlags, cloudLayerVisible, useGrass;
	uint32_t grassDensity, grassTint, skyIndex, ambientColor;
	float grassHeight;

	explicit Prior(const World& w)
		: gameTypes(w.GameTypes), mapWidth(w.MapWidth), minWindSpeed(w.MinWindSpeed), maxWindSpeed(w.MaxWindSpeed),
		  cameraBoundary0(w.CameraBoundary[0]), passabilityBoundary0(w.PassabilityBoundary[0]), fogOfWarAlpha(w.FogOfWarAlpha),
		  edgeFlags(w.EdgeFlags), cloudLayerVisible(w.CloudLayerVisible), useGrass(w.UseGrass), grassDensity(w.GrassDensity),
		  grassTint(w.GrassTint.value), skyIndex(w.SkyIndex), ambientColor(w.AmbientColor.value), grassHeight(w.GrassHeight)
	{
	}
};

class WorldFileVersionsTest : public WorldTest
{
protected:
	static void MakeLayers(World& world)
	{
		PathingCategoryRecord rows[2] = {Category("Ground", 30.0f, 0.5f), Category("Hover", 50.0f, 1.5f)};
		world.CreatePassabilityLayers(rows, 2);
	}

	static Bytes Write(const WorldDescription& d, uint32_t version)
	{
		Bytes bytes;
		EXPECT_TRUE(WorldWriters::WriteWorldFile(d, version, bytes)) << version;
		return bytes;
	}

	static bool Load(World& world, const Bytes& bytes)
	{
		L_File file;
		OpenBytes(file, bytes);
		return world.LoadFromFile(file);
	}

	// The world after loading the sample in the version holds what the version stores, and the
	// prior values for the rest.
	static void ExpectWhatTheVersionKeeps(const World& w, uint32_t v, const Prior& prior)
	{
		SCOPED_TRACE(v);
		EXPECT_STREQ(w.MapName.GetNarrow(), "Sample");
		EXPECT_EQ(w.GameTypes, v >= 121 ? 0x18 : prior.gameTypes);
		EXPECT_EQ(w.MapWidth, v >= 122 ? 16 : prior.mapWidth);
		EXPECT_EQ(w.Minimap[61], 183);

		// Terrain and environment.
		EXPECT_EQ(w.WindDirection.y, 1.0f);
		EXPECT_EQ(w.MinWindSpeed, v <= 103 ? 0.0f : 5.0f);
		EXPECT_EQ(w.MaxWindSpeed, v <= 103 ? 100.0f : 60.0f);
		EXPECT_EQ(w.LegacyCloudValue, v <= 103 ? 70.0f : 100.0f);
		EXPECT_EQ(w.CameraBoundary[0], v >= 105 ? 1.0f : prior.cameraBoundary0);
		EXPECT_EQ(w.PassabilityBoundary[0], v >= 117 ? 2.0f : v >= 110 ? 1.0f
																	   : prior.passabilityBoundary0);
		EXPECT_EQ(w.EdgeFlags, v >= 117 ? 5 : prior.edgeFlags);
		EXPECT_EQ(w.FogOfWarAlpha, v >= 106 ? 0.75f : prior.fogOfWarAlpha);
		EXPECT_EQ(w.CloudLayerVisible, v >= 120 ? 0 : prior.cloudLayerVisible);
		EXPECT_EQ(w.TextureUsage.GetCount(), v >= 110 ? 2u : 0u);

		ASSERT_EQ(w.Markers.GetCount(), 2u);
		EXPECT_EQ(w.Markers[1].Parameters[1].Value1, 8u);
		ASSERT_EQ(w.PlayerRecords.GetCount(), 2u);
		EXPECT_EQ(w.PlayerRecords[1].Stance[0], 1u);

		ASSERT_EQ(w.PlacedObjects.GetCount(), 2u);
		const PlacedObjectRecord& joined = w.PlacedObjects[1];
		EXPECT_EQ(joined.TypeIndex, 3u);
		EXPECT_EQ(joined.MemberCount, v >= 115 ? 3u : 0u);
		if (joined.MemberCount == 3)
		{
			EXPECT_EQ(joined.MemberNameIndices[2], 2);
		}
		EXPECT_EQ(joined.HeightOffset, v >= 119 ? 0.5f : 0.0f);
		EXPECT_EQ(joined.ResourceQuantity, v >= 119 ? 300 : 0);
		EXPECT_EQ(joined.GroupId, v >= 122 ? 4 : -1);
		EXPECT_EQ(joined.Joinable, v >= 122 ? 0 : 1);
		EXPECT_EQ(joined.IsMaster, v >= 122 ? 1 : 0);
		EXPECT_EQ(joined.Locked, v >= 124 ? 1 : 0);

		ASSERT_EQ(w.PlacedEffects.GetCount(), 1u);
		EXPECT_EQ(w.PlacedEffects[0].EffectId0, 9);
		EXPECT_EQ(w.PlacedEffects[0].Position.y, 6.0f);
		EXPECT_EQ(w.PlacedEffects[0].Locked, v <= 102 || v >= 124 ? 1 : 0);

		// Version 100 stores no nodes; 101 to 113 one per sound, its first; later all.
		ASSERT_EQ(w.Sounds.GetCount(), 2u);
		EXPECT_EQ(w.Sounds[1].SoundIndex, 3);
		EXPECT_EQ(w.Sounds[1].MaxRange, 12.0f);
		const uint32_t perSound = v == 100 ? 0 : 1;
		EXPECT_EQ(w.Sounds[0].NodeCount, v >= 114 ? 1u : perSound);
		EXPECT_EQ(w.Sounds[1].NodeCount, v >= 114 ? 2u : perSound);
		EXPECT_EQ(w.SoundNodes.GetCount(), v >= 114 ? 3u : 2u * perSound);
		if (v > 100)
		{
			EXPECT_EQ(w.SoundNodes[1].Position.x, 11.0f) << "the second sound's first node";
		}
		if (v > 100 && v < 114)
		{
			EXPECT_EQ(w.SoundNodes[0].Position.x, 10.0f);
		}

		// The force-open masks: stored set from 116 on, made clear before.
		const PassabilityLayer& ground = *w.GetPassabilityLayerAt(0);
		ASSERT_NE(ground.ForceOpenMask, nullptr);
		EXPECT_EQ(ground.ForceOpenMask->GetBitCount(), 256u);
		EXPECT_EQ(ground.ForceOpenMask->GetSetCount(), v >= 116 ? 256u : 0u);

		ASSERT_EQ(w.Lakes.GetCount(), 2u);
		const LakeRecord& pond = w.Lakes[0];
		EXPECT_EQ(pond.SurfaceTextureAnimation, v >= 118 ? 2 : -1);
		EXPECT_EQ(pond.LakeValue116, v >= 118 ? 8u : 1u);
		EXPECT_EQ(pond.LakeValue120, v >= 118 ? 9u : 1u);
		EXPECT_EQ(pond.BumpMapAnimation, v >= 108 ? 1 : -1);
		EXPECT_EQ(pond.Reflectivity, v >= 108 ? 0.25f : 0.5f);
		EXPECT_EQ(w.Lakes[1].RipplesEnabled, v >= 108 ? 0 : 1);
		EXPECT_EQ(pond.LakeSettings[2], 5u);
		EXPECT_NE(pond.Body, nullptr);
		EXPECT_EQ(w.Lakes[1].Body, nullptr);
		EXPECT_EQ(w.LakeSectionValue, v >= 109 ? 6 : -1);

		EXPECT_EQ(w.CameraWaypoints.GetCount(), v >= 102 ? 1u : 0u);
		EXPECT_EQ(w.CameraPaths.GetCount(), v >= 102 ? 1u : 0u);
		EXPECT_EQ(w.CameraHeightGrid.GetCount(), v >= 112 ? 81u : 0u);

		EXPECT_EQ(w.AmbientColor.value, v >= 107 ? 0xFF203040u : prior.ambientColor);
		if (v >= 107)
		{
			ASSERT_EQ(w.GlobalLightKeyframes.GetCount(), 2u);
			EXPECT_EQ(w.GlobalLightKeyframes.GetTail()->element.Radius, v >= 111 ? 3.0f : 8.0f);
		}
		EXPECT_EQ(w.PointLights.GetCount(), v >= 110 ? 1u : 0u);
		if (v >= 110)
		{
			ASSERT_EQ(w.PointLights[0].Keyframes.GetCount(), 1u);
			const LightKeyframeRecord& key = w.PointLights[0].Keyframes.GetHead()->element;
			EXPECT_EQ(w.PointLights[0].NameIndex, 2);
			EXPECT_EQ(w.PointLights[0].HeightOffset, 1.5f);
			EXPECT_EQ(key.Time, 0.5f);
			EXPECT_EQ(key.Radius, v >= 111 ? 6.0f : 8.0f);
			EXPECT_EQ(key.KeyFlag, v >= 119 ? 1 : 0);
		}

		// Grass: R0 sets height, an opaque white tint and use.
		EXPECT_EQ(w.GrassDensity, v >= 113 ? 6u : prior.grassDensity);
		EXPECT_EQ(w.GrassTint.value, v >= 115 ? 0xFF808080u : v >= 113 ? 0xFFFFFFFFu
																	   : prior.grassTint);
		EXPECT_EQ(w.GrassHeight, v >= 115 ? 1.5f : v >= 113 ? 1.0f
															: prior.grassHeight);
		EXPECT_EQ(w.UseGrass, v >= 115 ? 0 : v >= 113 ? 1
													  : prior.useGrass);

		EXPECT_EQ(w.CameraPlanes.GetCount(), v >= 116 ? 1u : 0u);
		EXPECT_EQ(w.PlacedDecals.GetCount(), v >= 119 ? 1u : 0u);
		if (v >= 119)
		{
			EXPECT_EQ(w.PlacedDecals[0].Locked, v >= 124 ? 1 : 0);
		}
		EXPECT_EQ(w.CameraBoundaries.GetCount(), v >= 123 ? 1u : 0u);
		EXPECT_EQ(w.SkyIndex, v >= 125 ? 2u : prior.skyIndex);
	}
};

TEST_F(WorldFileVersionsTest, EveryVersionLoadsWhatItStoresAndKeepsTheRest)
{
	const WorldDescription sample = WorldWriters::SampleWorldDescription();
	// Another world first, with values of its own where older versions store nothing.
	WorldDescription other = sample;
	other.gameTypes = 3;
	other.mapWidth = 40;
	other.fogOfWarAlpha = 0.125f;
	other.edgeFlags = 2;
	other.cloudLayerVisible = 1;
	other.grassDensity = 9;
	other.grassTint = 0xFF112233u;
	other.grassHeight = 2.5f;
	other.useGrass = 1;
	other.ambientColor = 0xFF000001u;
	other.skyIndex = 7;
	const Bytes otherBytes = Write(other, WorldFileVersion);

	for (uint32_t v = OldestWorldFileVersion; v <= WorldFileVersion; ++v)
	{
		const Bytes bytes = Write(sample, v);
		{
			World fresh;
			MakeLayers(fresh);
			const Prior prior(fresh);
			ASSERT_TRUE(Load(fresh, bytes)) << v << ": " << fresh.GetFileError();
			ExpectWhatTheVersionKeeps(fresh, v, prior);
		}
		{
			// As the document opens a file: the previous world, reset, then loaded into.
			World reused;
			MakeLayers(reused);
			ASSERT_TRUE(Load(reused, otherBytes)) << reused.GetFileError();
			reused.Reset();
			MakeLayers(reused);
			const Prior prior(reused);
			EXPECT_EQ(prior.grassDensity, 9u) << "the grass outlives the reset";
			ASSERT_TRUE(Load(reused, bytes)) << v << ": " << reused.GetFileError();
			ExpectWhatTheVersionKeeps(reused, v, prior);
		}
	}
}

TEST_F(WorldFileVersionsTest, MarkersFollowTheSoundsUntilVersion120AndGoSecondWhenSavedAgain)
{
	const auto indexOf = [](uint32_t version, WorldSection section)
	{
		const WorldFileLayout layout = GetWorldFileLayout(version);
		for (uint32_t i = 0; i < layout.count; ++i)
			if (layout.entries[i].section == section)
				return int32_t(i);
		return -1;
	};
	EXPECT_EQ(indexOf(119, WorldSection::Markers), indexOf(119, WorldSection::Sounds) + 1);
	EXPECT_EQ(indexOf(120, WorldSection::Markers), 1);
	EXPECT_EQ(GetWorldFileLayout(99).count, 0u);
	EXPECT_EQ(GetWorldFileLayout(126).count, 0u);

	World w;
	MakeLayers(w);
	ASSERT_TRUE(Load(w, Write(WorldWriters::SampleWorldDescription(), 119))) << w.GetFileError();
	L_File out;
	out.CreateMemory();
	ASSERT_TRUE(w.SaveToFile(out)) << w.GetFileError();
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	out.GetMemoryBlock(data, size);
	// Version, header (sub-version, two names, two ids, three u16, start points, flag,
	// minimap), then the markers' present flag and count.
	const size_t header = 4 + 4 + (5 + 7 * 2) + (5 + 14 * 2) + 8 + 6 + 4 + 1 + 2 * MinimapPixelCount;
	ASSERT_GT(size, header + 5);
	EXPECT_EQ(data[header], 1);
	EXPECT_EQ(data[header + 1], 2);
}

// One record of each older block form, written by hand, found in the writer's file, and read
// back through the loader.
TEST_F(WorldFileVersionsTest, OldBlockFormsMatchHandWrittenBytes)
{
	WorldDescription d = WorldWriters::SampleWorldDescription();
	// A placed object: name 1, kind 2, type 5, variant 1, at (1, 2, 3, 1), scale (2, 2, 2, 0),
	// angles 90, 0, -90, player 3, cover 0.5, 100 hitpoints, colour 0xFF102030.
	PlacedObjectRecord& o = d.objects[0].block;
	o = PlacedObjectRecord();
	o.NameIndex = 1;
	o.Kind = 2;
	o.TypeIndex = 5;
	o.Variant = 1;
	o.Position = L_Vector(1.0f, 2.0f, 3.0f, 1.0f);
	o.Scale = L_Vector(2.0f, 2.0f, 2.0f, 0.0f);
	o.AngleX = 90.0f;
	o.AngleZ = -90.0f;
	o.PlayerId = 3;
	o.FireCover = 0.5f;
	o.Hitpoints = 100;
	o.Color = 0xFF102030u;
	d.objects.resize(1);
	const std::string objectBlock = "01000000 02000000 05000000 01000000 0000803F 00000040 00004040 0000803F"
									"00000040 00000040 00000040 00000000 0000B442 00000000 0000B4C2 03000000 0000003F 64000000 302010FF";

	// An effect: reserved 7, name 2, at (1, 2, 3, 1), scale (1, 1, 1, 0), effects 4 and -1,
	// colour white, opacity 0.5, height 0.25, locked.
	PlacedEffectRecord& e = d.effects[0];
	e = PlacedEffectRecord();
	e.Reserved = 7;
	e.NameIndex = 2;
	e.Position = L_Vector(1.0f, 2.0f, 3.0f, 1.0f);
	e.Scale = L_Vector(1.0f, 1.0f, 1.0f, 0.0f);
	e.EffectId0 = 4;
	e.Opacity = 0.5f;
	e.HeightOffset = 0.25f;
	e.Locked = 1;
	const std::string effect80 = "07000000 02000000 0000000000000000 0000803F 00000040 00004040 0000803F"
								 "0000803F 0000803F 0000803F 00000000 00000000 00000000 00000000 04000000 FFFFFFFF"
								 "FFFFFFFF 0000003F 0000803E";

	// One sound of one node at (1, 2, 3, 1): name 1, event 3, reserved 9, volume 0.5, ranges
	// 2 and 8, height 0.25.
	d.sounds.assign(1, SoundRecord());
	d.sounds[0] = {1, 1, 3, 9, 0.5f, 2.0f, 8.0f, 0.25f};
	d.soundNodes.assign(1, SoundNodeRecord{L_Vector(1.0f, 2.0f, 3.0f, 1.0f)});
	const std::string sound64 = "01000000 000000000000000000000000 0000803F 00000040 00004040 0000803F"
								"03000000 09000000 0000003F 00000040 00000041 0000803E 0000000000000000";

	// A point light at (1, 2, 3, 1), name 2, height 0.5, one keyframe at time 0.5, colour red.
	d.pointLights.resize(1);
	d.pointLights[0].position = L_Vector(1.0f, 2.0f, 3.0f, 1.0f);
	d.pointLights[0].nameIndex = 2;
	d.pointLights[0].heightOffset = 0.5f;
	d.pointLights[0].keyframes.assign(1, LightKeyframeRecord());
	d.pointLights[0].keyframes[0].Time = 0.5f;
	d.pointLights[0].keyframes[0].DiffuseColor = 0xFFFF0000u;
	const std::string lightQ0 = "0000803F 00000040 00004040 0000803F 0000 02000000 000000 0000003F 01000000 0000003F 0000FFFF";

	// Grass of R0: animation 12, density 6, springiness 2, resistance 0.5, wind 0.25, objects 0.75.
	const std::string grassR0 = "0C000000 06000000 00000040 0000003F 0000803E 0000403F";

	// A decal: name 1, type 5, at (1, 2, 3, 1), scale (1, 1, 1, 0), no angles, white, opacity
	// 0.5, priority 50, flag 1.
	PlacedDecalRecord& decal = d.decals[0];
	decal = PlacedDecalRecord();
	decal.NameIndex = 1;
	decal.TypeIndex = 5;
	decal.Position = L_Vector(1.0f, 2.0f, 3.0f, 1.0f);
	decal.Scale = L_Vector(1.0f, 1.0f, 1.0f, 0.0f);
	decal.Opacity = 0.5f;
	decal.DecalFlag = 1;
	decal.Locked = 1;
	const std::string decalD0 = "01000000 05000000 0000803F 00000040 00004040 0000803F 0000803F 0000803F 0000803F 00000000"
								"00000000 00000000 00000000 FFFFFFFF 0000003F 32 01";

	struct Case
	{
		const char* form;
		uint32_t version;
		std::string hex; // the section from its present flag, or the fixed section
		size_t bytes; // one record's size
	} cases[] = {{"P0", 100, "01 01000000" + objectBlock + "00000000", 80},
		{"E0", 100, "01 01000000" + effect80 + "01 000000000000000000000000000000", 96},
		{"E1", 103, "01 01000000" + effect80, 80}, {"S1", 101, "01 01000000" + sound64, 64},
		{"Q0", 110, "01 01000000" + lightQ0, 41}, {"R0", 113, grassR0, 24}, {"D0", 119, "01 01000000" + decalD0, 62}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.form);
		const Bytes expected = FromHex(c.hex.c_str());
		EXPECT_EQ(expected.size(), (c.bytes == 24 ? 0 : 5) + c.bytes) << "the hand-written record's size";
		const Bytes file = Write(d, c.version);
		EXPECT_NE(std::search(file.begin(), file.end(), expected.begin(), expected.end()), file.end());

		World w;
		MakeLayers(w);
		ASSERT_TRUE(Load(w, file)) << w.GetFileError();
		const PlacedObjectRecord& object = w.PlacedObjects[0];
		EXPECT_EQ(object.Color.value, 0xFF102030u);
		EXPECT_EQ(object.AngleZ, -90.0f);
		EXPECT_EQ(object.Hitpoints, 100);
		EXPECT_EQ(w.PlacedEffects[0].Reserved, c.version <= 123 ? 7u : 0u);
		EXPECT_EQ(w.PlacedEffects[0].HeightOffset, 0.25f);
		EXPECT_EQ(w.PlacedEffects[0].Locked, c.version <= 102 ? 1 : 0);
		EXPECT_EQ(w.Sounds[0].Reserved, 9u);
		EXPECT_EQ(w.Sounds[0].HeightOffset, 0.25f);
		if (c.version >= 110)
		{
			EXPECT_EQ(w.PointLights[0].HeightOffset, 0.5f);
			EXPECT_EQ(w.PointLights[0].Keyframes.GetHead()->element.DiffuseColor.value, 0xFFFF0000u);
		}
		if (c.version >= 119)
		{
			EXPECT_EQ(w.PlacedDecals[0].DecalFlag, 1);
			EXPECT_EQ(w.PlacedDecals[0].Locked, 0);
		}
	}
}

// The S2 byte after an empty sounds section, and an S0 sound whose stored node count is not 0.
TEST_F(WorldFileVersionsTest, SoundFormsOwnNoNodesTheyDoNotStore)
{
	WorldDescription d = WorldWriters::SampleWorldDescription();
	d.sounds.clear();
	d.soundNodes.clear();
	World w;
	MakeLayers(w);
	EXPECT_TRUE(Load(w, Write(d, 113))) << w.GetFileError();
	EXPECT_EQ(w.Sounds.GetCount(), 0u);
	EXPECT_EQ(w.Markers.GetCount(), 2u) << "the markers after the dropped byte";

	d = WorldWriters::SampleWorldDescription();
	d.sounds.resize(1);
	d.sounds[0].NodeCount = 0x7FFFFFFF;
	ASSERT_TRUE(Load(w, Write(d, 100))) << w.GetFileError();
	ASSERT_EQ(w.Sounds.GetCount(), 1u);
	EXPECT_EQ(w.Sounds[0].NodeCount, 0u);
	EXPECT_EQ(w.SoundNodes.GetCount(), 0u);
}

// Every cut of one file per family of forms fails with a reason. Inside the header's minimap
// and the terrain body the cuts are sampled: the same read fails there at every byte.
TEST_F(WorldFileVersionsTest, EveryTruncationOfAnOldFileFailsCleanly)
{
	WorldDescription d = WorldWriters::SampleWorldDescription();
	d.terrain.columns = d.terrain.rows = 2;
	d.cameraHeightGrid.resize(4);
	d.layers[0].allowBits = 4;
	for (const uint32_t version : {100u, 101u, 108u, 110u, 113u, 119u, 121u, 122u})
	{
		SCOPED_TRACE(version);
		const Bytes bytes = Write(d, version);
		const size_t minimapEnd = 2 * MinimapPixelCount + 64;
		for (size_t cut = 0; cut<bytes.size(); cut += cut> 64 && cut < minimapEnd ? 509 : 1)
		{
			World w;
			MakeLayers(w);
			const Bytes part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
			ASSERT_FALSE(Load(w, part)) << cut;
			ASSERT_FALSE(w.GetFileError().empty()) << cut;
		}
		World w;
		MakeLayers(w);
		EXPECT_TRUE(Load(w, bytes)) << w.GetFileError();
	}
}
}
