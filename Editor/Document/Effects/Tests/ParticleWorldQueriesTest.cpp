// The particles' ground queries on small built terrains and lakes: which contact a step finds
// (ground or water, the nearer one, water on a tie), where it leaves the particle, the fraction
// of the step and the surface value; the height above ground and the normal, clamped into the
// terrain; and the ground type of a point.
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_ParticleCollisionQuery.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "LakeDescriptions.h"
#include "MemoryArchive.h"
#include "ParticleWorldQueries.h"
#include "RasterizerFixture.h"
#include "TerrainWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Tile letters: 'C' carries ground type 11 in the set; 'Z' has no entry in it.
constexpr uint8_t Grass = 'C';
constexpr uint32_t GrassGround = 11;
constexpr uint8_t Unknown = 'Z';

// The water depth the document supplies: 1.5 west of x = 8, none east of it; it records where
// it was asked.
L_Vector g_askedAt;
float DepthWestOfEight(float x, float y)
{
	g_askedAt = L_Vector(x, y, 0.0f);
	return x < 8.0f ? 1.5f : 0.0f;
}

enum class Ground
{
	Flat, // at height 0
	Raised, // flat at height 2
	Ramp // rising along x: height = x
};

void ExpectNear(const L_Vector& actual, const L_Vector& expected, float tolerance = 1e-4f)
{
	EXPECT_NEAR(actual.x, expected.x, tolerance);
	EXPECT_NEAR(actual.y, expected.y, tolerance);
	EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A 16 x 16 terrain of unit cells whose tile set gives 'C' ground type 11; its tiles are 'C'
// below x = 8, 0 from 8 to 12 and 'Z' beyond.
class ParticleWorldQueriesTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		TerrainWriters::TerrainSet set;
		set.textures = {{"Grass", Grass, "", GrassGround, 0}, {"Rock", 'D', "", 12, 0}};
		m_sets.Add("Set", TerrainWriters::WriteTerrainSet(set, 4));
		L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
		archives[L_TerrainManager::ArchiveCount - 1] = &m_sets;
		ASSERT_TRUE(L_TerrainManager::Init(archives));
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
	}

	void TearDown() override
	{
		m_terrain.reset();
		L_LakeManager::Kill();
		L_TerrainManager::Kill();
		RasterizerTest::TearDown();
	}

	ParticleWorld Build(Ground ground, ParticleWaterDepth depth = nullptr)
	{
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = 16;
		TerrainWriters::TerrainField field;
		EXPECT_TRUE(TerrainWriters::BuildTerrainField(build, field));
		for (uint32_t r = 0; r <= 16; ++r)
			for (uint32_t c = 0; c <= 16; ++c)
				field.heights[c + r * 17] = ground == Ground::Ramp ? float(c) : ground == Ground::Raised ? 2.0f
																										 : 0.0f;
		m_terrain = std::make_unique<L_Terrain>();
		EXPECT_TRUE(TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *m_terrain));
		m_terrain->SetTextureSetName(L_String("Set"), 0);
		for (uint32_t r = 0; r <= 16; ++r)
			for (uint32_t c = 0; c <= 16; ++c)
				m_terrain->SetTileType(c, r, c < 8 ? Grass : c < 12 ? 0
																	: Unknown);
		ParticleWorld world;
		world.terrain = m_terrain.get();
		world.waterDepth = depth;
		return world;
	}

	static void AddLake(float waterHeight)
	{
		L_LakeDesc desc;
		LakeRectangle rectangle;
		rectangle.waterHeight = waterHeight;
		DescribeLakeRectangle(desc, rectangle);
		ASSERT_NE(L_LakeManager::CreateLake(desc), nullptr);
	}

	MemoryArchive m_sets;
	std::unique_ptr<L_Terrain> m_terrain;
};

TEST_F(ParticleWorldQueriesTest, AStepMeetsTheNearerOfGroundAndWater)
{
	const float rampUp = std::sqrt(0.5f);
	struct Case
	{
		const char* name;
		Ground ground;
		float lake; // water height; NAN for no lake
		L_Vector start, end;
		bool hit;
		L_Vector contact, normal; // the contact as left for the particle, 0.25 off the surface
		float fraction;
		uint32_t surface;
	};
	const Case cases[] = {
		// The particle's start on the ground: a step that goes nowhere meets nothing.
		{"no step", Ground::Flat, NAN, {4.5f, 4.5f, 0.0f}, {4.5f, 4.5f, 0.0f}, false, {}, {}, 0.0f, 0},
		{"clear of everything", Ground::Flat, NAN, {4.5f, 4.5f, 5.0f}, {4.5f, 4.5f, 3.0f}, false, {}, {}, 0.0f, 0},
		// The water lies on the step's line but beyond its end.
		{"falling toward a lake", Ground::Flat, 2.0f, {4.5f, 4.5f, 9.0f}, {4.5f, 4.5f, 8.0f}, false, {}, {}, 0.0f, 0},
		{"through a lake above the ground", Ground::Flat, 2.0f, {4.5f, 4.5f, 5.0f}, {4.5f, 4.5f, -1.0f}, true,
			{4.5f, 4.5f, 2.25f}, {0.0f, 0.0f, 1.0f}, 0.5f, ParticleWaterSurface},
		{"into a slope before the water", Ground::Ramp, 1.0f, {2.5f, 4.5f, 8.0f}, {11.5f, 4.5f, -1.0f}, true,
			{5.25f - 0.25f * rampUp, 4.5f, 5.25f + 0.25f * rampUp}, {-rampUp, 0.0f, rampUp}, (5.25f - 8.0f) / -9.0f, GrassGround},
		{"ground and water at one height", Ground::Raised, 2.0f, {4.5f, 4.5f, 5.0f}, {4.5f, 4.5f, -1.0f}, true,
			{4.5f, 4.5f, 2.25f}, {0.0f, 0.0f, 1.0f}, 0.5f, ParticleWaterSurface},
		// Level steps take the fraction along x.
		{"level into the slope", Ground::Ramp, NAN, {2.0f, 4.5f, 3.5f}, {6.0f, 4.5f, 3.5f}, true,
			{3.5f - 0.25f * rampUp, 4.5f, 3.5f + 0.25f * rampUp}, {-rampUp, 0.0f, rampUp}, 0.375f, GrassGround},
		// Already touching where the step ends: the whole step, on a tile of no ground type.
		{"touching at the end", Ground::Flat, NAN, {10.5f, 4.5f, 1.0f}, {10.5f, 4.5f, 0.1f}, true,
			{10.5f, 4.5f, 0.25f}, {0.0f, 0.0f, 1.0f}, 1.0f, 0}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_LakeManager::Kill();
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
		const ParticleWorld world = Build(c.ground);
		if (!std::isnan(c.lake))
			AddLake(c.lake);
		L_ParticleCollisionQuery query;
		query.start = c.start;
		query.end = c.end;
		query.radius = 0.25f;
		ASSERT_EQ(ParticleCollisionIn(world, query), c.hit);
		if (!c.hit)
			continue;
		// The clearance goes along the normal as the engine's quick normalisation gives it.
		ExpectNear(query.contact, c.contact, 1e-3f);
		ExpectNear(query.normal, c.normal);
		EXPECT_NEAR(query.fraction, c.fraction, 1e-4f);
		EXPECT_EQ(query.surface, c.surface);
	}
}

TEST_F(ParticleWorldQueriesTest, HeightAndNormalAreAskedInsideTheTerrain)
{
	struct Case
	{
		const char* name;
		Ground ground;
		L_Vector point;
		float offset;
		float height;
		L_Vector normal;
		L_Vector asked; // where the depth was asked
	};
	const float up = std::sqrt(0.5f);
	const Case cases[] = {{"above dry ground", Ground::Flat, {10.0f, 5.0f, 3.0f}, 0.5f, 2.49f, {0.0f, 0.0f, 1.0f}, {10.0f, 5.0f, 0.0f}},
		{"above water 1.5 deep", Ground::Flat, {5.0f, 5.0f, 3.0f}, 0.5f, 0.99f, {0.0f, 0.0f, 1.0f}, {5.0f, 5.0f, 0.0f}},
		{"on a dry slope", Ground::Ramp, {10.0f, 5.0f, 12.0f}, 0.0f, 1.99f, {-up, 0.0f, up}, {10.0f, 5.0f, 0.0f}},
		{"water over a slope", Ground::Ramp, {5.0f, 5.0f, 7.0f}, 0.0f, 0.49f, {0.0f, 0.0f, 1.0f}, {5.0f, 5.0f, 0.0f}},
		{"off the map, before it", Ground::Ramp, {-5.0f, -5.0f, 3.0f}, 0.0f, 1.49f, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
		{"off the map, past it", Ground::Ramp, {100.0f, 100.0f, 20.0f}, 0.0f, 4.0f, {-up, 0.0f, up}, {15.99f, 15.99f, 0.0f}}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const ParticleWorld world = Build(c.ground, DepthWestOfEight);
		EXPECT_NEAR(ParticleHeightAboveGroundIn(world, c.point, c.offset), c.height, 1e-5f);
		ExpectNear(g_askedAt, c.asked);
		L_Vector normal;
		ParticleGroundNormalIn(world, c.point, normal);
		ExpectNear(normal, c.normal);
	}
	// Each step is rounded to float: 3.0 above dry ground with clearance 0.5 is 2.49 exactly so.
	const ParticleWorld dry = Build(Ground::Flat);
	EXPECT_EQ(ParticleHeightAboveGroundIn(dry, L_Vector(10.0f, 5.0f, 3.0f), 0.5f), (3.0f - 0.5f) - 0.0f - 0.01f);
}

TEST_F(ParticleWorldQueriesTest, GroundTypeComesFromTheTileSetEntry)
{
	Build(Ground::Flat);
	EXPECT_EQ(TerrainGroundTypeAt(*m_terrain, 2.5f, 3.5f), GrassGround);
	EXPECT_EQ(TerrainGroundTypeAt(*m_terrain, 9.5f, 3.5f), 0u); // tile type 0
	EXPECT_EQ(TerrainGroundTypeAt(*m_terrain, 13.5f, 3.5f), 0u); // a letter the set lacks
}
}
