// What trail pieces give the draw queue: segment sizes by ribbon sides, cross-sections shared bit
// for bit by neighbouring segments and square to the trail, and segments the buffers cannot take
// or that have nothing to draw.
#include "EffectPoolSizes.h"
#include "EffectPools.h"
#include "EffectRandom.h"
#include "EffectRunSupport.h"
#include "L_EffectDrawQueue.h"
#include "L_EffectSystem.h"
#include "L_ProjectileParticle.h"
#include "L_TrailParticle.h"
#include "RasterizerFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A free-flying projectile thrown up and falling, laying pieces every 20 ms; more projectile
// records and emitters can follow the first.
std::string ThrownTrailEffect(uint32_t sides, uint32_t secondSides = 0)
{
	// Builds one projectile record. Gravity bends its path, so the trail changes direction from
	// piece to piece.
	const auto projectile = [](uint32_t n)
	{
		return R"({ "version": 1.0, "life": 5000, "flightMode": 1, "trailMode": 0, "ribbonSides": )" + std::to_string(n) +
			R"(, "motion": { "keys": [ { "time": 0, "gravityFactor": 1 } ] },
			  "keys": [ { "time": 0, "trails": [0], "trailInterval": 20, "uv": { "version": 1.0 } } ] })";
	};
	const auto emitter = [](uint32_t record)
	{
		// The interval of 1,000,000 ms outlasts the emitter's life of 5000, and one child is the
		// maximum, so each emitter throws a single projectile.
		return R"({ "childKind": 4, "emissionMode": 1, "life": 5000, "maximumChildren": 1,
		    "keys": [ { "children": [)" +
			std::to_string(record) + R"(], "interval": 1000000, "speed": 8, "coneSpread1": 1.5 } ] })";
	};
	std::string projectiles = projectile(sides), emitters = emitter(0);
	// 0 means no second projectile, so a ribbon of 0 sides can be asked for only as the first.
	if (secondSides != 0)
	{
		projectiles += ", " + projectile(secondSides);
		emitters += ", " + emitter(1);
	}
	// Both projectiles lay trail 0. Its life of 1000 ms is longer than the 600 ms the tests run,
	// so no piece reaches its end before it is examined.
	return R"({ "format": "EFTD", "duration": 100000,
	  "trails": [ { "life": 1000, "keys": [ { "time": 0, "width": 0.5 } ] } ],
	  "projectiles": [ )" +
		projectiles + R"( ], "emitters": [ )" + emitters + " ] }";
}

// Runs a thrown effect through a real effect system and reads the result in two ways: as queued
// trail pieces, or as the draw calls logged by the device.
class TrailDrawTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		L_Rasterizer::SetViewMatrix(L_Vector(3.0f, -20.0f, 6.0f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
		// A fixed seed makes the draws from this generator the same on every run.
		EffectRandom().Seed(12345);
		InitEffectPools();
	}
	void TearDown() override
	{
		// The instance goes before the pools are freed, since its particles come from them.
		if (m_handle != nullptr)
			m_system.DestroyInstance(m_handle);
		FreeEffectPools();
		RasterizerTest::TearDown();
	}

	// Runs the effect to `until` in 16 ms frames, drawing nothing; the draw list then holds the
	// last frame's pieces.
	L_EffectInstance& Run(const std::string& description, uint32_t until, void (*adjust)(L_EffectDefinition&) = nullptr)
	{
		// A test may run several effects. The old instance must go before the definition it was
		// created from is read anew.
		if (m_handle != nullptr)
			m_system.DestroyInstance(m_handle);
		EXPECT_TRUE(ReadEffect(description, m_definition));
		// Changes to the definition are made before the instance is created, so it never runs on
		// the unadjusted values.
		if (adjust != nullptr)
			adjust(m_definition);
		m_node.value = &m_definition;
		m_handle = m_system.CreateInstance(&m_node, false);
		L_EffectInstance& instance = *static_cast<L_EffectInstance*>(m_handle->value);
		instance.Start(1000);
		// With until = 1600 this makes 37 updates, the last at 1592.
		for (uint32_t now = 1016; now <= until; now += 16)
		{
			// Emptied before each update; otherwise the list would gather the pieces of every
			// frame and each would be counted many times.
			m_system.GetDrawList().ReleaseAll();
			instance.Update(now);
		}
		return instance;
	}

	std::vector<L_TrailParticle*> Queued()
	{
		std::vector<L_TrailParticle*> pieces;
		// The list can hold other kinds of particle, so the kind is checked before the cast to a
		// trail piece.
		for (L_PointerListNode* node = m_system.GetDrawList().GetHead(); node != nullptr; node = node->next)
			if (static_cast<L_EffectParticle*>(node->value)->GetKind() == L_EffectParticle::KindTrail)
				pieces.push_back(static_cast<L_TrailParticle*>(node->value));
		return pieces;
	}

	uint32_t DrawnPrimitives()
	{
		// Drops the calls logged earlier, so that only this draw is counted. Drawing empties the
		// queue, so Queued() has to be called first.
		Log().Clear();
		m_system.Draw(0);
		uint32_t total = 0;
		// The primitive count is the call's last argument: the text after the last comma is
		// parsed, and stoul stops at the closing bracket.
		for (const std::string& call : Log().CallsStartingWith("DrawIndexedPrimitive("))
			total += uint32_t(std::stoul(call.substr(call.rfind(',') + 1)));
		return total;
	}

	L_EffectSystem m_system;
	L_EffectDefinition m_definition;
	L_PointerListNode m_node{nullptr, nullptr, nullptr};
	L_PointerListNode* m_handle = nullptr;
};

struct Segment
{
	std::vector<EffectVertex> vertices;
	std::vector<uint16_t> indices;
};

Segment WriteSegment(L_TrailParticle& piece)
{
	Segment segment;
	segment.vertices.resize(piece.GetVertexCount());
	segment.indices.resize(piece.GetIndexCount());
	// With a first vertex of 0 the indices are relative to the segment and can be compared with
	// its own vertex count.
	piece.WriteVertices(segment.vertices.data(), segment.indices.data(), 0);
	return segment;
}
} // namespace

TEST_F(TrailDrawTest, SegmentSizesFollowTheRibbonSides)
{
	struct Case
	{
		uint32_t sides; // as stored: a u32 whose low 16 bits count
		uint32_t vertices, indices, primitives;
	};
	// A segment joins two sections of sides + 1 vertices: 4 sides give 2 * 5 = 10. From 3 sides
	// on, each side is a quad of two triangles, so 4 sides give 8 primitives and 24 indices; 1 and
	// 2 sides both give 2 primitives. 0x10004 counts as 4 and 0x10000 as 0.
	const Case cases[] = {{0, 0, 0, 0}, {1, 4, 6, 2}, {2, 6, 6, 2}, {3, 8, 18, 6}, {4, 10, 24, 8}, {600, 1202, 3600, 1200},
		{0x10004, 10, 24, 8}, {0x10000, 0, 0, 0}};
	L_ProjectileRecord record;
	L_ProjectileParticle projectile;
	projectile.record = &record;
	L_TrailParticle piece, older;
	// A piece finds its number of sides through its projectile's record, so changing the record
	// below changes both pieces.
	piece.projectile = older.projectile = &projectile;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.sides);
		record.ribbonSides = c.sides;
		piece.older = &older;
		EXPECT_EQ(piece.GetVertexCount(), c.vertices);
		EXPECT_EQ(piece.GetIndexCount(), c.indices);
		EXPECT_EQ(piece.GetPrimitiveCount(), c.primitives);
		// Without an older neighbour there is no segment.
		piece.older = nullptr;
		EXPECT_EQ(piece.GetVertexCount() + piece.GetIndexCount() + piece.GetPrimitiveCount(), 0u);
	}
}

TEST_F(TrailDrawTest, NeighbouringSegmentsShareTheirSectionsBitForBit)
{
	struct Case
	{
		uint32_t sides;
		uint8_t cameraFacing;
	};
	const Case cases[] = {{1, 0}, {2, 0}, {4, 0}, {7, 0}, {4, 1}, {2, 1}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.sides << " sides, camera facing " << int(c.cameraFacing));
		// The adjust parameter is a plain function pointer, so the lambda cannot capture; a static
		// variable can be used without a capture.
		static uint8_t facing;
		facing = c.cameraFacing;
		Run(ThrownTrailEffect(c.sides), 1600, [](L_EffectDefinition& definition)
			{ definition.projectiles.Get(0)->cameraFacing = facing; });
		const std::vector<L_TrailParticle*> pieces = Queued();
		ASSERT_GT(pieces.size(), 20u);
		uint32_t shared = 0;
		for (L_TrailParticle* piece : pieces)
		{
			// The pieces at the two ends of the trail lack a neighbour and have nothing to
			// compare.
			if (piece->newer == nullptr || piece->older == nullptr)
				continue;
			const Segment own = WriteSegment(*piece);
			const Segment newer = WriteSegment(*piece->newer);
			const uint32_t section = L_TrailParticle::SectionVertexCount(c.sides);
			ASSERT_EQ(own.vertices.size(), 2u * section);
			for (uint32_t k = 0; k < section; ++k)
			{
				// A segment writes its own section first and its older neighbour's second, so this
				// piece's section is the second half of the newer segment. The bytes must match,
				// as even a rounding difference could open a crack between the two.
				EXPECT_EQ(std::memcmp(&own.vertices[k].x, &newer.vertices[section + k].x, 3 * sizeof(float)), 0) << k;
				EXPECT_EQ(own.vertices[k].u, newer.vertices[section + k].u);
			}
			// Every index stays within the segment.
			for (uint16_t index : own.indices)
				EXPECT_LT(index, own.vertices.size());
			++shared;
		}
		// Keeps the test from passing because every piece was skipped.
		EXPECT_GT(shared, 20u);
	}
}

TEST_F(TrailDrawTest, ATubesSectionsStandSquareToTheTrailAtTheirWidth)
{
	Run(ThrownTrailEffect(4), 1600);
	uint32_t checked = 0;
	for (L_TrailParticle* piece : Queued())
	{
		// Four sides need five corners, as the last repeats the first to close the tube.
		L_Vector corners[5];
		piece->GetSection(corners);
		EXPECT_EQ(std::memcmp(&corners[0], &corners[4], 3 * sizeof(float)), 0); // the closing corner
		for (const L_Vector& corner : corners)
		{
			const L_Vector spoke = corner - piece->motion.worldPosition;
			// The trail's width of 0.5 is the distance from the centre to a corner, not the
			// distance across the tube.
			EXPECT_NEAR(spoke.Length(), 0.5f, 1e-4f);
			EXPECT_NEAR(spoke.Dot(piece->direction), 0.0f, 1e-4f);
		}
		++checked;
	}
	EXPECT_GT(checked, 20u);
}

TEST_F(TrailDrawTest, SegmentsOfNoSidesOrTooLargeForTheBuffersAreLeftOut)
{
	// A ribbon of 0 sides beside a tube of 4: only the tube draws.
	Run(ThrownTrailEffect(0, 4), 1600);
	// The expected count is taken from the queue before the draw empties it.
	uint32_t expected = 0, empty = 0;
	for (L_TrailParticle* piece : Queued())
	{
		expected += piece->GetSides() == 4 ? piece->GetPrimitiveCount() : 0;
		empty += piece->GetSides() == 0 ? 1 : 0;
	}
	// Proves that pieces of 0 sides were queued, so the equal count below means they added
	// nothing.
	EXPECT_GT(empty, 20u);
	EXPECT_GT(expected, 0u);
	EXPECT_EQ(DrawnPrimitives(), expected);

	// A 600-sided tube needs 1,202 vertices a segment, more than the 1,024 of the empty buffer:
	// every one of its segments is skipped, and the buffers are never overrun.
	Run(ThrownTrailEffect(600, 4), 1600);
	uint32_t large = 0;
	expected = 0;
	for (L_TrailParticle* piece : Queued())
	{
		expected += piece->GetSides() == 4 ? piece->GetPrimitiveCount() : 0;
		large += piece->GetSides() == 600 ? 1 : 0;
	}
	EXPECT_GT(large, 20u);
	// Equality also shows that skipping the large segments does not cost the 4-sided tube any of
	// its own.
	EXPECT_EQ(DrawnPrimitives(), expected);
	EXPECT_EQ(m_system.GetQueuedCount(), 0u);
}
