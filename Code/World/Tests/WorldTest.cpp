// The World object: defaults, what Reset restores and keeps (ResetToDefaults keeps nothing), the
// free operations, the string table, the environment and boundary setters, the cloud step and the
// texture histogram.
#include "WorldTestSupport.h"

#include "CountingArchive.h"
#include "EffectCaches.h"
#include "EffectPools.h"
#include "FxGen.h"
#include "L_LakeDesc.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_SharedConstants.h"
#include "L_TextureAnimationInstance.h"
#include "LakeDescriptions.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Gives the float's bit pattern, copied with memcpy because reading a float through an integer
// pointer is undefined. Equal patterns are a stricter test than EXPECT_FLOAT_EQ, which lets the
// values differ by a few units in the last place.
uint32_t Bits(float value)
{
	uint32_t bits;
	std::memcpy(&bits, &value, 4);
	return bits;
}

// Creates a lake body from the default rectangle with the editor's layers. The body belongs to
// L_LakeManager and counts as used until it is deleted, so a test either leaves it in a lake
// record for FreeLakes or calls DeleteLake itself.
HLLAKE MakeLake()
{
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, LakeRectangle());
	DescribeEditorLayers(desc);
	return L_LakeManager::CreateLake(desc);
}

}

TEST_F(WorldTest, ConstructionGivesTheDefaults)
{
	const World& world = TheWorld();
	// The top byte 0x4C is 76, which 0.3 x 255 = 76.5 gives when cut; rounding would give 77 and
	// fail here.
	EXPECT_EQ(world.FogOfWarColor.value, 0x4C3F7F7Fu); // truncating conversions
	EXPECT_EQ(world.AmbientColor.value, 0xFFFFFFD5u);
	EXPECT_FLOAT_EQ(world.Intensity, 0.3f);
	EXPECT_FLOAT_EQ(world.FogOfWarAlpha, 0.3f);
	EXPECT_EQ(world.HeaderFlag, 1);
	EXPECT_EQ(world.EdgeFlags, 15);
	EXPECT_EQ(world.CloudLayerVisible, 1);
	EXPECT_EQ(world.UseSkyBox, 1);
	EXPECT_EQ(world.SkyColor.value, 0xFFFFFFFFu);
	EXPECT_EQ(world.SkyIndex, -1);
	EXPECT_EQ(world.GrassUvAnimation, 889u);
	EXPECT_EQ(world.GrassDensity, 4u);
	EXPECT_EQ(world.GrassTint.value, 0xFF00FF00u);
	EXPECT_EQ(world.LakeSectionValue, -1);
	EXPECT_EQ(world.CloudStepInterval, 30u);
	EXPECT_EQ(world.CloudTextureStage, 1u);
	// 0.70710677 is 1 / sqrt(2), so the default wind is a unit vector along the ground's diagonal.
	// The next check wants x and y identical to the last bit, not just close.
	EXPECT_FLOAT_EQ(world.WindDirection.x, 0.70710677f);
	EXPECT_EQ(Bits(world.WindDirection.x), Bits(world.WindDirection.y));
	EXPECT_EQ(world.WindDirection.z, 0.0f);
	EXPECT_TRUE(world.CurrentWindDirection.IsEqual(world.WindDirection));
	EXPECT_TRUE(world.LegacyWindDirection.IsEqual(world.WindDirection));
	EXPECT_EQ(world.GetTerrain(), nullptr);
	EXPECT_EQ(world.GetRoadblockMask(), nullptr);
	EXPECT_FALSE(world.Markers.IsPresent());
	EXPECT_EQ(world.GetStringBlock(), nullptr);
}

// Default-constructs each record and checks values that zero-filled memory would not give, such as
// an effect id of -1 or a light radius of 8.
TEST_F(WorldTest, RecordsStartWithTheirDefaults)
{
	const PlayerRecord player;
	EXPECT_EQ(player.Control, 1u);
	EXPECT_EQ(player.Stance[9], 2u);
	EXPECT_EQ(player.InUse, 1);
	const PlacedEffectRecord effect;
	EXPECT_EQ(effect.EffectId0, -1);
	EXPECT_EQ(effect.Color.value, 0xFFFFFFFFu);
	EXPECT_EQ(effect.Opacity, 1.0f);
	const LightKeyframeRecord key;
	EXPECT_EQ(key.Radius, 8.0f);
	EXPECT_EQ(key.LinearAttenuation, 1.0f);
	EXPECT_EQ(key.Enabled, 1);
	// Init has to work on a node already in use, so two fields are dirtied first; on a fresh node
	// the checks could pass even if Init did nothing.
	CameraPathNodeRecord node;
	node.Tension = 3.0f;
	node.Position = L_Vector(1, 2, 3);
	node.Init();
	EXPECT_TRUE(node.Position.IsEqual(L_Vector(0, 0, 0, 1)));
	EXPECT_EQ(node.Orientation.w, 1.0f);
	EXPECT_EQ(node.Tension, 0.0f);
	const CameraPathRecord path;
	EXPECT_EQ(path.TotalTime, 1000u);
	const PlacedDecalRecord decal;
	EXPECT_EQ(decal.Priority, 50);
}

// Works in three stages: give the fields values other than their defaults, call Reset and check
// both groups, then call ResetToDefaults and check that the second group has gone back as well. A
// new field belongs in one of the two groups, set before the reset and checked after it.
TEST_F(WorldTest, ResetRestoresWhatItNamesAndKeepsTheRest)
{
	World& world = TheWorld();
	GiveTerrain(FlatField(8, 8));
	const PathingCategoryRecord rows[] = {Category("Ground", 45.0f, 1.0f), Category("Water", 10.0f, 5.0f)};
	world.CreatePassabilityLayers(rows, 2);
	// These arrays are allocated by hand so that the IsPresent checks after the reset have
	// something to lose.
	world.RegionHeights.Allocate(3);
	world.OldGroupGrid.Allocate(64);
	world.Markers.Allocate(2);
	world.CameraHeightGrid.Allocate(25);

	world.MapName = "Fenmoor";
	world.MapDescription = "Two rivers";
	world.MapNameTextId = 7;
	world.MapDescriptionTextId = 8;
	world.GameTypes = 5;
	world.HeaderFlag = 0;
	world.LakeSectionValue = 3;
	// The order matters: the initial value is clamped to the current minimum and maximum, so the
	// range 20 to 40 is set first and 30 is then stored unchanged. The wind speed lines below
	// follow the same order.
	world.SetMinHumidity(20.0f);
	world.SetMaxHumidity(40.0f);
	world.SetInitialHumidity(30.0f);
	world.SetMinWindSpeed(10.0f);
	world.SetMaxWindSpeed(20.0f);
	world.SetInitialWindSpeed(15.0f);
	world.SetPrecipitationType(2);
	world.SetWindType(3);
	// This setter also writes CurrentWindDirection, which is how the run-time copy gets the (0, 1,
	// 0) that is expected to outlive the reset.
	world.SetWindDirection(L_Vector(0.0f, 1.0f, 0.0f));
	world.SetWindVariance(4.0f);
	world.LegacyWindDirection = L_Vector(0.0f, -1.0f, 0.0f);
	world.LegacyCloudValue = 3.0f;
	world.CloudSpeed = 2.0f;
	world.CloudOffsetU = 0.5f;
	world.CloudOffsetV = 0.25f;
	world.CloudLastStepTime = 1000;
	world.CloudStepInterval = 99;
	world.CloudTextureStage = 2;
	// With a terrain present the boundary setters clamp to half the axis, here 8 / 2 = 4, so 1 and
	// 2 are stored as given. A value clamped to 0 would equal the default and prove nothing.
	world.SetCameraBoundaryLeft(1.0f);
	world.SetPassabilityBoundaryBottom(2.0f);
	// Kept through a reset.
	world.UseSkyBox = 0;
	world.SkyIndex = 4;
	world.FogOfWarAlpha = 0.9f;
	world.GrassDensity = 7;
	world.Intensity = 0.8f;
	world.EdgeFlags = 3;
	world.CloudLayerVisible = 0;
	world.Minimap[100] = 0x1234;
	world.MapWidth = 8;
	world.MapDepth = 8;
	world.StartPointCount = 2;
	world.GlobalLightKeyframes.PushBack(LightKeyframeRecord());

	world.Reset();

	EXPECT_EQ(world.GetTerrainHandle(), nullptr);
	EXPECT_NE(L_TerrainManager::AllocateTerrain(), nullptr); // the terrain went back to the manager
	EXPECT_EQ(world.GetPassabilityLayerCount(), 0u);
	EXPECT_EQ(world.GetPassabilityLayer(0), nullptr);
	EXPECT_EQ(world.GetRoadblockMask(), nullptr);
	EXPECT_FALSE(world.RegionHeights.IsPresent());
	EXPECT_FALSE(world.OldGroupGrid.IsPresent());
	EXPECT_FALSE(world.Markers.IsPresent());
	EXPECT_FALSE(world.CameraHeightGrid.IsPresent());

	// An untouched World serves as the reference, so values compared with it follow the
	// constructor if a default changes.
	const World fresh;
	EXPECT_TRUE(world.MapName.IsEmpty());
	EXPECT_TRUE(world.MapDescription.IsEmpty());
	EXPECT_EQ(world.MapNameTextId, 0u);
	EXPECT_EQ(world.MapDescriptionTextId, 0u);
	EXPECT_EQ(world.GameTypes, 0);
	EXPECT_EQ(world.HeaderFlag, 1);
	EXPECT_EQ(world.LakeSectionValue, -1);
	EXPECT_EQ(world.MinHumidity, 0.0f);
	EXPECT_EQ(world.MaxHumidity, 100.0f);
	EXPECT_EQ(world.InitialHumidity, 50.0f);
	EXPECT_EQ(world.MinWindSpeed, 0.0f);
	EXPECT_EQ(world.MaxWindSpeed, 100.0f);
	EXPECT_EQ(world.InitialWindSpeed, 50.0f);
	EXPECT_EQ(world.PrecipitationType, 0u);
	EXPECT_EQ(world.WindType, 0u);
	EXPECT_EQ(world.WindVariance, 0.0f);
	EXPECT_TRUE(world.WindDirection.IsEqual(fresh.WindDirection));
	// Compared with the fresh WindDirection on purpose: the legacy direction and the main one
	// start out equal.
	EXPECT_TRUE(world.LegacyWindDirection.IsEqual(fresh.WindDirection));
	EXPECT_EQ(world.LegacyCloudValue, 100.0f);
	EXPECT_EQ(world.CloudSpeed, 0.0f);
	EXPECT_EQ(world.CloudOffsetU, 0.0f);
	EXPECT_EQ(world.CloudOffsetV, 0.0f);
	EXPECT_EQ(world.CloudLastStepTime, 0u);
	EXPECT_EQ(world.CloudStepInterval, 30u);
	for (uint32_t side = 0; side < 4; ++side)
	{
		EXPECT_EQ(world.CameraBoundary[side], 0.0f);
		EXPECT_EQ(world.PassabilityBoundary[side], 0.0f);
	}

	// Not named by the reset: the run-time wind copy and the cloud stage stay too.
	EXPECT_TRUE(world.CurrentWindDirection.IsEqual(L_Vector(0.0f, 1.0f, 0.0f)));
	EXPECT_EQ(world.CloudTextureStage, 2u);
	EXPECT_EQ(world.UseSkyBox, 0);
	EXPECT_EQ(world.SkyIndex, 4);
	EXPECT_EQ(world.FogOfWarAlpha, 0.9f);
	EXPECT_EQ(world.GrassDensity, 7u);
	EXPECT_EQ(world.Intensity, 0.8f);
	EXPECT_EQ(world.EdgeFlags, 3);
	EXPECT_EQ(world.CloudLayerVisible, 0);
	EXPECT_EQ(world.Minimap[100], 0x1234);
	EXPECT_EQ(world.MapWidth, 8);
	EXPECT_EQ(world.MapDepth, 8);
	EXPECT_EQ(world.StartPointCount, 2u);
	EXPECT_EQ(world.GlobalLightKeyframes.GetCount(), 1u);

	// A reset to the defaults gives those a new world's values too.
	world.ResetToDefaults();
	// Reset left this at (0, 1, 0), so only ResetToDefaults can have brought the default back. The
	// same holds for the other kept fields checked here.
	EXPECT_TRUE(world.CurrentWindDirection.IsEqual(fresh.CurrentWindDirection));
	EXPECT_EQ(world.CloudTextureStage, fresh.CloudTextureStage);
	EXPECT_EQ(world.UseSkyBox, fresh.UseSkyBox);
	EXPECT_EQ(world.SkyIndex, fresh.SkyIndex);
	EXPECT_EQ(world.FogOfWarAlpha, fresh.FogOfWarAlpha);
	EXPECT_EQ(world.GrassDensity, fresh.GrassDensity);
	EXPECT_EQ(world.Intensity, fresh.Intensity);
	EXPECT_EQ(world.EdgeFlags, fresh.EdgeFlags);
	EXPECT_EQ(world.CloudLayerVisible, fresh.CloudLayerVisible);
	EXPECT_EQ(world.Minimap[100], 0);
	EXPECT_EQ(world.MapWidth, fresh.MapWidth);
	EXPECT_EQ(world.MapDepth, fresh.MapDepth);
	EXPECT_EQ(world.StartPointCount, fresh.StartPointCount);
	EXPECT_EQ(world.GlobalLightKeyframes.GetCount(), 0u);
}

// Fills the section arrays, some with records that own further memory, then frees them all in one
// call and calls the frees again on the empty world.
TEST_F(WorldTest, FreeSectionArraysFreesEveryRecordArrayAndWhatTheRecordsOwn)
{
	World& world = TheWorld();
	world.Markers.Allocate(1);
	world.PlayerRecords.Allocate(2);
	world.PlacedObjects.Allocate(2);
	// The second record is the one given arrays, so a free that handled just the first record
	// would miss them. MemberCount matches the length of both arrays, and the test never deletes
	// them: they pass to the world.
	world.PlacedObjects[1].MemberCount = 3;
	world.PlacedObjects[1].MemberValues = new uint32_t[3]();
	world.PlacedObjects[1].MemberNameIndices = new int32_t[3]();
	world.PlacedEffects.Allocate(1);
	world.PlacedDecals.Allocate(1);
	world.Sounds.Allocate(1);
	world.SoundNodes.Allocate(4);
	world.Lakes.Allocate(1);
	world.Lakes[0].Name = "Mere";
	world.CameraWaypoints.Allocate(1);
	world.CameraPaths.Allocate(1);
	world.CameraPaths[0].Nodes.PushBack(CameraPathNodeRecord());
	world.PointLights.Allocate(1);
	world.PointLights[0].Keyframes.PushBack(LightKeyframeRecord());
	world.CameraPlanes.Allocate(1);
	world.CameraBoundaries.Allocate(1);
	world.TextureUsage.Allocate(1);
	world.CameraHeightGrid.Allocate(9);
	const L_String names[] = {"b", "a"};
	L_SortedStringTable table;
	table.Build(names, 2);
	// The world holds strings in two separate places: the serial block made here and the
	// StringTable built on the next line. Both have to be empty after the free.
	world.SetStringTable(table);
	world.StringTable.Build(names, 2);
	// The name and the humidity are plain settings, not section arrays, and so must come through
	// the free unchanged.
	world.MapName = "Kept";
	world.SetMinHumidity(5.0f);

	world.FreeSectionArrays();
	EXPECT_FALSE(world.Markers.IsPresent() || world.PlayerRecords.IsPresent() || world.PlacedObjects.IsPresent() ||
		world.PlacedEffects.IsPresent() || world.PlacedDecals.IsPresent() || world.Sounds.IsPresent() ||
		world.SoundNodes.IsPresent() || world.Lakes.IsPresent() || world.CameraWaypoints.IsPresent() ||
		world.CameraPaths.IsPresent() || world.PointLights.IsPresent() || world.CameraPlanes.IsPresent() ||
		world.CameraBoundaries.IsPresent() || world.TextureUsage.IsPresent() || world.CameraHeightGrid.IsPresent());
	EXPECT_EQ(world.Markers.GetCount(), 0u);
	EXPECT_EQ(world.GetStringBlock(), nullptr);
	EXPECT_EQ(world.GetStringBlockSize(), 0u);
	EXPECT_EQ(world.StringTable.GetCount(), 0u);
	EXPECT_EQ(world.MapName, L_String("Kept"));
	EXPECT_EQ(world.MinHumidity, 5.0f);
	// Each free again is a no-op.
	world.FreeSectionArrays();
	world.FreeLakes();
	world.FreePlacedObjects();
}

TEST_F(WorldTest, FreeLakesDeletesTheBodyAndReleasesOnlyAHeldAnimation)
{
	// One texture animation in the cache, held by the first record; the second names one as a
	// loaded record does, holding none.
	std::vector<uint8_t> bytes;
	std::string error;
	ASSERT_TRUE(fxgen::CompileJson(R"({ "format": "TANM", "frameTime": 10 })", bytes, error)) << error;
	// The animation is compiled in memory and served from a one-entry archive, so the cache can
	// load index 0 without a file on disk.
	CountingArchive archive;
	archive.Add(bytes);
	InitEffectPools();
	SetTextureAnimationTable(1, &archive);
	L_PointerListNode* node = AcquireTextureAnimation(0);
	ASSERT_NE(node, nullptr);
	// Acquiring the same index again returns the same node and adds a reference. One of the two
	// goes to the lake record and the test keeps the other, so the count can still be read after
	// FreeLakes.
	ASSERT_EQ(AcquireTextureAnimation(0), node);
	ASSERT_EQ(GetTextureAnimationCounts(0).references, 2u);

	World& world = TheWorld();
	world.Lakes.Allocate(2);
	world.Lakes[0].Body = MakeLake();
	ASSERT_NE(world.Lakes[0].Body, nullptr);
	world.Lakes[0].SurfaceTextureAnimation = 0;
	world.Lakes[0].SurfaceAnimationNode = node;
	// The record takes over this instance along with the node; the test does not delete it.
	world.Lakes[0].SurfaceAnimation = new L_TextureAnimationInstance;
	// Only the index is set and the node is left alone. Index 0 is a valid animation, so the index
	// cannot tell whether a reference is held; the node has to. Releasing by index would take the
	// count from 2 to 0 instead of 1.
	world.Lakes[1].SurfaceTextureAnimation = 0;
	ASSERT_EQ(L_LakeManager::GetUsedCount(), 1u);

	world.FreeLakes();
	EXPECT_EQ(L_LakeManager::GetUsedCount(), 0u);
	EXPECT_EQ(GetTextureAnimationCounts(0).references, 1u); // one release, not two
	EXPECT_FALSE(world.Lakes.IsPresent());

	// The test gives back its own reference while the pools and the table still exist, and only
	// then tears them down.
	ReleaseTextureAnimation(node);
	FreeEffectPools();
	FreeTextureAnimationTable();
}

// Clearing the handles leaves the records in place but cuts them off from their bodies, so the
// FreeLakes that follows has no body to delete.
TEST_F(WorldTest, ClearLakeBodyHandlesForgetsTheBodiesWithoutDeletingThem)
{
	World& world = TheWorld();
	world.Lakes.Allocate(1);
	HLLAKE body = MakeLake();
	// The local copy is needed: once the record's handle is cleared, it is the test's only way to
	// reach the body and delete it.
	world.Lakes[0].Body = body;
	world.ClearLakeBodyHandles();
	world.FreeLakes();
	EXPECT_EQ(L_LakeManager::GetUsedCount(), 1u);
	L_LakeManager::DeleteLake(body);
}

TEST_F(WorldTest, StringTableLookupsAndItsSerialBlock)
{
	World& world = TheWorld();
	const L_String names[] = {"Gate", "bridge", "Anvil"};
	world.StringTable.Build(names, 3);
	// The index is signed and checked at both ends: -1, the count itself and the lowest int32_t
	// all give null rather than an out-of-range read.
	EXPECT_EQ(world.GetString(-1), nullptr);
	EXPECT_EQ(world.GetString(3), nullptr);
	EXPECT_EQ(world.GetString(std::numeric_limits<int32_t>::min()), nullptr);
	ASSERT_NE(world.GetString(0), nullptr);
	EXPECT_EQ(*world.GetString(0), L_String("Anvil"));
	// Sorting ignores case: the order is Anvil, bridge, Gate. Ordering by character code would put
	// the lower-case "bridge" last, at index 2.
	EXPECT_EQ(*world.GetString(2), L_String("Gate"));

	L_SortedStringTable table;
	const L_String one[] = {"ab"};
	table.Build(one, 1);
	world.SetStringTable(table);
	// u32 count, u32 byte size, "ab" NUL-terminated in UTF-16.
	const uint8_t expected[] = {1, 0, 0, 0, 14, 0, 0, 0, 'a', 0, 'b', 0, 0, 0};
	// The stored byte size includes its own header: 4 + 4 for the two counts and 3 x 2 for "ab"
	// with its terminator make 14.
	ASSERT_EQ(world.GetStringBlockSize(), sizeof expected);
	EXPECT_EQ(std::memcmp(world.GetStringBlock(), expected, sizeof expected), 0);
	world.SetStringTable(table); // the old block goes first
	// Still 14 bytes, so a second call replaces the block and does not append to it.
	EXPECT_EQ(world.GetStringBlockSize(), sizeof expected);
}

// The setters keep the limits within 0 to 100 and at least 1 apart: the value being set is clamped
// first, then the opposite limit is pushed away if it is too close. The initial value is clamped
// between the two.
TEST_F(WorldTest, EnvironmentSettersKeepTheMinimumBelowTheMaximum)
{
	World& world = TheWorld();
	// Humidity and wind speed follow the same rules: one table over both pairs.
	struct Pair
	{
		const char* name;
		void (World::*setMin)(float);
		void (World::*setMax)(float);
		void (World::*setInitial)(float);
		float World::*min;
		float World::*max;
		float World::*initial;
	} pairs[] = {
		{"humidity", &World::SetMinHumidity, &World::SetMaxHumidity, &World::SetInitialHumidity, &World::MinHumidity,
			&World::MaxHumidity, &World::InitialHumidity},
		{"wind speed", &World::SetMinWindSpeed, &World::SetMaxWindSpeed, &World::SetInitialWindSpeed,
			&World::MinWindSpeed, &World::MaxWindSpeed, &World::InitialWindSpeed}};
	for (const Pair& p : pairs)
	{
		SCOPED_TRACE(p.name);
		world.Reset();
		(world.*p.setMin)(99.5f); // held at 99; the maximum of 100 stays above it
		EXPECT_EQ(world.*p.min, 99.0f);
		EXPECT_EQ(world.*p.max, 100.0f);
		// Written straight to the field, because the setter would have moved the minimum of 99 out
		// of the way. This sets up a maximum equal to the minimum.
		world.*p.max = 99.0f;
		(world.*p.setMin)(99.5f); // a maximum of 99 or less is raised to 100
		EXPECT_EQ(world.*p.max, 100.0f);

		world.Reset();
		world.*p.max = 50.0f;
		(world.*p.setMin)(60.0f);
		EXPECT_EQ(world.*p.min, 60.0f);
		// A minimum of 60 passes the maximum of 50, so the maximum moves to 60 + 1 = 61.
		EXPECT_EQ(world.*p.max, 61.0f);

		world.Reset();
		world.*p.min = 1.0f;
		(world.*p.setMax)(0.0f); // held at 1; the minimum goes to 0
		EXPECT_EQ(world.*p.max, 1.0f);
		EXPECT_EQ(world.*p.min, 0.0f);
		(world.*p.setMax)(250.0f);
		EXPECT_EQ(world.*p.max, 100.0f);
		EXPECT_EQ(world.*p.min, 0.0f);

		// With the range at 20 to 40, an initial value of 10 becomes 20, 45 becomes 40, and 33
		// lies inside and is kept.
		world.*p.min = 20.0f;
		world.*p.max = 40.0f;
		(world.*p.setInitial)(10.0f);
		EXPECT_EQ(world.*p.initial, 20.0f);
		(world.*p.setInitial)(45.0f);
		EXPECT_EQ(world.*p.initial, 40.0f);
		(world.*p.setInitial)(33.0f);
		EXPECT_EQ(world.*p.initial, 33.0f);
	}

	world.SetWindDirection(L_Vector(0.0f, 1.0f, 0.0f));
	EXPECT_TRUE(world.CurrentWindDirection.IsEqual(L_Vector(0.0f, 1.0f, 0.0f)));
	// The run-time direction is moved away from the stored one to show that SetWindVariance also
	// copies WindDirection back over it.
	world.CurrentWindDirection = L_Vector(1.0f, 0.0f, 0.0f);
	world.SetWindVariance(12.0f);
	EXPECT_EQ(world.WindVariance, 12.0f);
	EXPECT_TRUE(world.CurrentWindDirection.IsEqual(world.WindDirection));
}

// The map is 512 by 100 so that the two half axes differ, 256 and 50; a setter that clamped to the
// wrong axis would fail. Slots run left, top, right, bottom in both arrays.
TEST_F(WorldTest, BoundarySettersClampEachSideToHalfItsOwnAxis)
{
	using Setter = void (World::*)(float);
	struct Side
	{
		const char* name;
		Setter camera, passability;
		uint32_t slot;
		float half; // of its axis on a 512 x 100 map
	} sides[] = {
		{"left", &World::SetCameraBoundaryLeft, &World::SetPassabilityBoundaryLeft, 0, 256.0f},
		{"top", &World::SetCameraBoundaryTop, &World::SetPassabilityBoundaryTop, 1, 50.0f},
		{"right", &World::SetCameraBoundaryRight, &World::SetPassabilityBoundaryRight, 2, 256.0f},
		{"bottom", &World::SetCameraBoundaryBottom, &World::SetPassabilityBoundaryBottom, 3, 50.0f}};
	World& world = TheWorld();
	// Without a terrain values are stored as given.
	for (const Side& side : sides)
	{
		(world.*side.camera)(-3.0f);
		(world.*side.passability)(900.0f);
		EXPECT_EQ(world.CameraBoundary[side.slot], -3.0f) << side.name;
		EXPECT_EQ(world.PassabilityBoundary[side.slot], 900.0f) << side.name;
	}
	GiveTerrain(FlatField(512, 100));
	for (const Side& side : sides)
	{
		SCOPED_TRACE(side.name);
		for (Setter setter : {side.camera, side.passability})
		{
			// Comparing member pointers tells which of the side's two setters is running, and so
			// which array to read.
			float* stored = setter == side.camera ? world.CameraBoundary : world.PassabilityBoundary;
			(world.*setter)(-3.0f);
			EXPECT_EQ(stored[side.slot], 0.0f);
			(world.*setter)(70.0f);
			// 70 lies between the two halves: left and right keep it, while top and bottom come
			// down to 50.
			EXPECT_EQ(stored[side.slot], side.half < 70.0f ? side.half : 70.0f);
			(world.*setter)(600.0f);
			EXPECT_EQ(stored[side.slot], side.half);
		}
	}
}

// A step is taken only when more than CloudStepInterval ms have passed since the last one. It
// derives the speed, moves both offsets along the ground wind, wraps them and writes them to the
// terrain material. The calls share one world, so each time passed in builds on the step before.
TEST_F(WorldTest, UpdateCloudsStepsAtMostEveryIntervalAndPansTheTerrainStage)
{
	World& world = TheWorld();
	GiveTerrain(FlatField(8, 8));
	world.SetWindDirection(L_Vector(-3.0f, 4.0f, 7.0f)); // z takes no part: (-0.6, 0.8)
	world.UpdateClouds(30); // not more than 30 ms after 0
	EXPECT_EQ(world.CloudOffsetU, 0.0f);
	EXPECT_EQ(world.CloudLastStepTime, 0u);
	world.UpdateClouds(31);
	// Speed 50 x 0.01 x 100 = 50, k = 0.001.
	EXPECT_EQ(world.CloudSpeed, 50.0f);
	// The direction is normalised by the engine's fast square root: near, not exact.
	EXPECT_NEAR(world.CloudOffsetU, 0.0006f, 1e-8f);
	// U runs against the wind's x and V runs with its y: with k = 0.001, x = -0.6 gives U +0.0006
	// and y = 0.8 gives V +0.0008.
	EXPECT_NEAR(world.CloudOffsetV, 0.0008f, 1e-8f);
	EXPECT_EQ(world.CloudLastStepTime, 31u);
	// 61 - 31 = 30 is again not more than the interval, which is counted from the last step taken
	// and not from the last call.
	world.UpdateClouds(61);
	EXPECT_EQ(world.CloudLastStepTime, 31u);

	// The value from GetTextureCoordinateSet(0) is used as a material handle. Stage 1 read below
	// is the default CloudTextureStage, and its pan must equal the offsets exactly, since they are
	// passed on rather than computed again.
	L_Material* material = L_MaterialManager::GetMaterial(world.GetTerrain()->GetTextureCoordinateSet(0));
	ASSERT_NE(material, nullptr);
	float u = 0.0f, v = 0.0f;
	material->GetStageTexturePan(1, u, v);
	EXPECT_EQ(u, world.CloudOffsetU);
	EXPECT_EQ(v, world.CloudOffsetV);

	// One wrap per step: U passes 1 and loses 1; V drops below 0 and gains 1.
	world.SetWindDirection(L_Vector(-3.0f, -4.0f, 0.0f));
	world.CloudOffsetU = 0.9998f;
	world.CloudOffsetV = 0.0003f;
	// 69 ms have passed, yet the offsets move as far as after 31 ms: a step has a fixed length
	// whatever the delay. U goes 0.9998 + 0.0006 = 1.0004, wrapped to 0.0004; V goes 0.0003 -
	// 0.0008 = -0.0005, wrapped to 0.9995.
	world.UpdateClouds(100);
	EXPECT_NEAR(world.CloudOffsetU, 0.0004f, 1e-6f);
	EXPECT_NEAR(world.CloudOffsetV, 0.9995f, 1e-6f);

	// The stored values are held to their ranges before the speed is taken.
	world.InitialWindSpeed = 500.0f;
	// Both values are written to the fields directly, since the setters would have clamped them.
	// UpdateClouds stores the clamped values back, and the speed becomes 100 x 0.01 x 100 = 100.
	world.InitialHumidity = -4.0f;
	world.UpdateClouds(200);
	EXPECT_EQ(world.InitialWindSpeed, 100.0f);
	EXPECT_EQ(world.InitialHumidity, 0.0f);
	EXPECT_EQ(world.CloudSpeed, 100.0f);

	// No wind across the ground: nothing moves, the step still counts.
	world.SetWindDirection(L_Vector(0.0f, 0.0f, 1.0f));
	// A wind straight up has no length on the ground, so there is no direction to normalise. The
	// offset must stay exactly the same, hence EXPECT_EQ and not a tolerance.
	const float before = world.CloudOffsetU;
	world.UpdateClouds(300);
	EXPECT_EQ(world.CloudOffsetU, before);
	EXPECT_EQ(world.CloudLastStepTime, 300u);

	// The tick count wraps: 20 ms after the wrap is within the interval.
	world.CloudLastStepTime = 0xFFFFFFF0u;
	// In unsigned 32-bit arithmetic 4 - 0xFFFFFFF0 is 20: 16 ticks up to the wrap and 4 after it.
	// That is below 30, so no step is taken and the old time stays.
	world.UpdateClouds(4);
	EXPECT_EQ(world.CloudLastStepTime, 0xFFFFFFF0u);
}

TEST_F(WorldTest, TextureUsageCountsLayerZeroLargestFirstTiesInFirstMetOrder)
{
	World& world = TheWorld();
	GiveTerrain(FlatField(8, 8));
	L_Terrain& terrain = *world.GetTerrain();
	// The layer width is the number of cells one sample covers, so multiplying a sample's column
	// or row by it gives the cell coordinates SetLayerTexture takes.
	const uint32_t step = terrain.GetTextureLayerWidth(0);
	ASSERT_EQ(step, 4u); // 2 x 2 samples on 8 x 8
	// Samples (0,0) (4,0) (0,4) (4,4) hold 7, 3, 3, 7: 7 met first, then 3.
	const int32_t painted[4] = {7, 3, 3, 7};
	// i % 2 is the column and i / 2 the row, so samples are painted along x first, the order in
	// which the histogram is expected to meet them.
	for (uint32_t i = 0; i < 4; ++i)
		terrain.SetLayerTexture(0, (i % 2) * step, (i / 2) * step, painted[i]);
	world.ComputeTextureUsage();
	// Both textures are counted twice, so the tie decides: 7 leads because it was met first,
	// although its index is higher.
	ASSERT_EQ(world.TextureUsage.GetCount(), 2u);
	EXPECT_EQ(world.TextureUsage[0].TextureIndex, 7u);
	EXPECT_EQ(world.TextureUsage[0].Count, 2u);
	EXPECT_EQ(world.TextureUsage[1].TextureIndex, 3u);

	// 3 met first now; then 5 wins outright.
	const int32_t second[4] = {3, 7, 5, 5};
	for (uint32_t i = 0; i < 4; ++i)
		terrain.SetLayerTexture(0, (i % 2) * step, (i / 2) * step, second[i]);
	world.ComputeTextureUsage();
	// Three entries, not five: the histogram is rebuilt on each call. Texture 5 leads with a count
	// of 2 although it is met last. 3 and 7 tie at 1 and now come in the opposite order to the
	// first case, so ties follow neither rising nor falling index.
	ASSERT_EQ(world.TextureUsage.GetCount(), 3u);
	EXPECT_EQ(world.TextureUsage[0].TextureIndex, 5u);
	EXPECT_EQ(world.TextureUsage[0].Count, 2u);
	EXPECT_EQ(world.TextureUsage[1].TextureIndex, 3u);
	EXPECT_EQ(world.TextureUsage[2].TextureIndex, 7u);
}
