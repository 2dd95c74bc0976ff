// Particle motion on the plane z = 0: a fall against the trapezoid rule, bouncing, resting
// velocities, friction, orbit and wave offsets, arrival, and the ground modes that notify.
#include "EffectMath.h"
#include "EffectRandom.h"
#include "EffectRunSupport.h"
#include "L_EffectInstance.h"
#include "L_ParticleMotion.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// A test calls Started, then Place, then Step. All three work on the one m_motion, and m_now is
// the clock they share, which runs on when a test calls Started again.
class ParticleMotionTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		// The setting is global: off here so that results repeat, and set to 1 again in TearDown.
		EffectRandomness = 0;
	}
	void TearDown() override { EffectRandomness = 1; }

	// A sprite record with this motion block; its keys are one key of the given fields.
	L_ParticleMotion& Started(const std::string& block, const std::string& key, uint32_t life = 100000)
	{
		// Commas are added only next to a fragment that isn't empty, so both block and key may be
		// "", which leaves one key holding just its blend.
		const std::string description = R"({ "format": "EFTD", "sprites": [ { "motion": { )" + block +
			(block.empty() ? "" : ", ") + R"("keys": [ { "blend": 0 )" + (key.empty() ? "" : ", ") + key + " } ] } } ] }";
		EXPECT_TRUE(ReadEffect(description, m_definition));
		m_motion.Start(&m_definition.sprites[0].motion, life, m_now, false, true);
		return m_motion;
	}

	void Place(float z, const L_Vector& velocity)
	{
		m_motion.position = L_Vector(0.0f, 0.0f, z);
		m_motion.velocity = velocity;
		// Position was written directly, so the world transform is brought into line with it
		// before the first step.
		m_motion.UpdateWorldTransform();
	}

	void Step(uint32_t ms, float radius = 0.0f)
	{
		// The clock moves first, so after a step m_now is the end of that step; expected hit times
		// are therefore written as m_now minus something. A step of 0 repeats the current time.
		m_now += ms;
		m_motion.Update(m_now, radius, m_normal, &m_owner);
	}

	L_EffectDefinition m_definition;
	L_ParticleMotion m_motion;
	RecordingParticle m_owner;
	L_Vector m_normal{0.0f, 1.0f, 0.0f};
	uint32_t m_now = 1000;
};
}

TEST_F(ParticleMotionTest, AFallInTenMillisecondStepsFollowsTheTrapezoidRule)
{
	Started("", R"("gravityFactor": 1.0)");
	Place(10.0f, L_Vector(0.0f, 0.0f, 0.0f));
	for (int i = 0; i < 100; ++i)
		Step(10);
	// Velocity is linear in time, so the trapezoid rule is exact: z = z0 - g t^2 / 2.
	const double fallen = 10.0 - m_motion.worldPosition.z;
	// The 100 steps make one second, so the fall is 9.8 / 2 = 4.9. Moving by each step's end
	// velocity instead would give 4.949, about 1% off and far outside the tolerance.
	EXPECT_NEAR(fallen / 4.9, 1.0, 1e-5);
	EXPECT_NEAR(m_motion.velocity.z / -9.8, 1.0, 1e-5);
}

TEST_F(ParticleMotionTest, StepsUnderAMillisecondOrSoNeverLeaveRest)
{
	// One millisecond of gravity gives 0.0098, inside the resting band, so it snaps back to 0.
	Started("", R"("gravityFactor": 1.0)");
	Place(10.0f, L_Vector(0.0f, 0.0f, 0.0f));
	// Each step starts from 0 again, so the 50 ms never add up. A single 10 ms step would give
	// 0.098 and leave the band.
	for (int i = 0; i < 50; ++i)
		Step(1);
	EXPECT_TRUE(m_motion.velocity.IsZero());
	EXPECT_EQ(m_motion.worldPosition.z, 10.0f);
}

TEST_F(ParticleMotionTest, VelocitiesWithinTheRestingBandBecomeZero)
{
	// The band applies to each component and includes 0.01 itself: the last case is about 0.0173
	// long, yet it rests.
	const struct
	{
		L_Vector velocity;
		bool rests;
	} cases[] = {{{0.005f, -0.009f, 0.0f}, true}, {{0.011f, 0.0f, 0.0f}, false}, {{0.0f, 0.0f, -0.0105f}, false},
		{{0.01f, 0.01f, -0.01f}, true}};
	for (const auto& c : cases)
	{
		Started("", "");
		Place(10.0f, c.velocity);
		Step(10);
		EXPECT_EQ(m_motion.velocity.IsZero(), c.rests) << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z;
	}
}

TEST_F(ParticleMotionTest, ABounceKeepsAQuarterThenNothing)
{
	PlaneGround ground;
	Started(R"("groundMode": 2, "restitution": 0.5, "maximumBounces": 2)", "");
	Place(0.05f, L_Vector(0.0f, 0.0f, -10.0f));
	Step(10);
	// 1 - (0.5 + 0.5 x 1/2) of the speed, reflected upward.
	EXPECT_NEAR(m_motion.velocity.z, 2.5f, 1e-4f);
	EXPECT_EQ(m_motion.bounceCount, 1u);
	// Only position and speed are set again. Started isn't called, so the bounce count carries
	// over and this is the second bounce of two.
	Place(0.05f, L_Vector(0.0f, 0.0f, -10.0f));
	Step(10);
	// The loss is now 0.5 + 0.5 x 2/2 = 1, so no speed is left.
	EXPECT_TRUE(m_motion.velocity.IsZero());
	EXPECT_EQ(m_motion.bounceCount, 2u);
	// Every bounce tells the owner.
	EXPECT_EQ(m_owner.calls.size(), 2u);
}

TEST_F(ParticleMotionTest, GroundFrictionStopsASlideWithoutTurningIt)
{
	for (const float friction : {20.0f, 250.0f})
	{
		PlaneGround ground;
		Started(R"("groundMode": 4, "groundFriction": )" + std::to_string(friction), "");
		Place(0.01f, L_Vector(5.0f, 0.0f, -2.0f));
		Step(10);
		// Without a slide under way the loop below would prove nothing.
		ASSERT_TRUE(m_motion.sliding);
		float last = m_motion.velocity.x;
		// The limit of 200 steps makes a slide that never ends fail at the check below instead of
		// hanging.
		for (int i = 0; i < 200 && !m_motion.velocity.IsZero(); ++i)
		{
			Step(10);
			// Friction may take the speed to 0 but not through it, which would send the particle
			// back the way it came.
			EXPECT_GE(m_motion.velocity.x, 0.0f);
			EXPECT_LE(m_motion.velocity.x, last);
			last = m_motion.velocity.x;
		}
		EXPECT_TRUE(m_motion.velocity.IsZero()) << friction;
		EXPECT_NEAR(m_motion.worldPosition.z, 0.0f, 1e-6f);
	}
}

TEST_F(ParticleMotionTest, AnOrbitKeepsItsRadiusAndAWaveReachesItsAmplitude)
{
	// Orbit: radius 0.75 at one turn a second about the Y axis.
	Started(R"("offsetMode": 1)", R"("axisFollowsVelocity": 0, "orbitRadius": 0.75, "spinRate2": 1.0)");
	Place(0.0f, L_Vector(0.0f, 0.0f, 0.0f));
	Step(10);
	float farthestApart = 0.0f;
	// Taken after one step, so it is a point on the circle and not the centre where Place put the
	// particle.
	const L_Vector first = m_motion.worldPosition;
	for (int i = 0; i < 100; ++i)
	{
		Step(10);
		EXPECT_NEAR(m_motion.worldPosition.Length(), 0.75f, 1e-3f);
		farthestApart = std::max(farthestApart, m_motion.worldPosition.Distance(first));
	}
	// The 100 steps make one full turn, which passes the point opposite the first: twice the
	// radius, 1.5.
	EXPECT_NEAR(farthestApart, 1.5f, 1e-2f);

	// Wave: amplitude 2 over a period of 1 s.
	Started(R"("offsetMode": 2)", R"("wavePeriod": 1.0, "waveAmplitude": 2.0, "waveRoll": 0.0)");
	Place(0.0f, L_Vector(0.0f, 0.0f, 0.0f));
	float largest = 0.0f;
	// One whole period, so the crest of the wave falls within the steps looked at.
	for (int i = 0; i < 100; ++i)
	{
		Step(10);
		largest = std::max(largest, m_motion.offset.Length());
	}
	EXPECT_NEAR(largest, 2.0f, 1e-3f);
}

TEST_F(ParticleMotionTest, ArrivingAtTheTargetStopsTheOwnerJustBeforeNow)
{
	L_EffectInstance instance;
	instance.targetPosition = L_Vector(0.0f, 1.0f, 0.0f);
	instance.targetArrival = 0.2f;
	Started(R"("attractionMode": 4)", R"("attractionStrength": 200.0)");
	m_motion.instance = &instance;
	Place(0.0f, L_Vector(0.0f, 0.0f, 0.0f));
	// Ends at the first call, so m_now below is still the time of the step that arrived.
	for (int i = 0; i < 50 && m_owner.calls.empty(); ++i)
		Step(10);
	ASSERT_EQ(m_owner.calls.size(), 1u);
	EXPECT_EQ(m_owner.calls[0], (RecordingParticle::Call{true, m_now, m_now - 1, -1, true}));
}

TEST_F(ParticleMotionTest, GroundModesThatNotifyGiveTheHitTime)
{
	const struct
	{
		uint32_t mode;
		bool stop;
	} cases[] = {{1, true}, {5, false}, {7, false}};
	for (const auto& c : cases)
	{
		PlaneGround ground(9);
		// The owner is shared by the cases, and each expects exactly one call.
		m_owner.calls.clear();
		Started(R"("groundMode": )" + std::to_string(c.mode), "");
		Place(0.055f, L_Vector(0.0f, 0.0f, -10.0f));
		Step(10);
		// 5.5 ms into the 10 ms step, truncated.
		ASSERT_EQ(m_owner.calls.size(), 1u) << c.mode;
		// The hit is 5 whole ms after the step's start at m_now - 10, hence m_now - 5; 9 is the
		// surface value given to the plane.
		EXPECT_EQ(m_owner.calls[0], (RecordingParticle::Call{c.stop, m_now, m_now - 5, 9, c.stop})) << c.mode;
		// The motion's own time stays at the hit and doesn't run on to the end of the step.
		EXPECT_EQ(m_motion.lastUpdate, m_now - 5);
		EXPECT_EQ(m_motion.stopped, c.mode == 5);
		EXPECT_EQ(m_motion.stuck, c.mode == 7);
		EXPECT_EQ(m_motion.IsGrounded(), c.mode == 7);
	}
}

TEST_F(ParticleMotionTest, WithoutCallbacksNothingTouchesTheGround)
{
	// No PlaneGround exists here, so the step runs straight on from 0.05 to -0.05, through where
	// the plane would be.
	Started(R"("groundMode": 1)", "");
	Place(0.05f, L_Vector(0.0f, 0.0f, -10.0f));
	Step(10);
	EXPECT_TRUE(m_owner.calls.empty());
	EXPECT_LT(m_motion.worldPosition.z, 0.0f);
}

TEST_F(ParticleMotionTest, ZeroLifePeriodAndIntervalStayFinite)
{
	// Turned on for this test so that the random spin and the wander take part, with life, period
	// and interval all 0.
	EffectRandomness = 1;
	Started(R"("offsetMode": 2, "randomSpin": 1)", R"("wavePeriod": 0.0, "wanderRadius": 1.0, "wanderInterval": 0)", 0);
	Place(1.0f, L_Vector(1.0f, 0.0f, 0.0f));
	for (int i = 0; i < 10; ++i)
		Step(10);
	EXPECT_TRUE(std::isfinite(m_motion.worldPosition.x) && std::isfinite(m_motion.worldPosition.y) &&
		std::isfinite(m_motion.worldPosition.z));
	EXPECT_TRUE(std::isfinite(m_motion.wavePhase));
}

TEST_F(ParticleMotionTest, TheFirstStepAtTheStartTimeRunsAndRepeatsDoNot)
{
	Started("", R"("gravityFactor": 1.0)");
	Place(10.0f, L_Vector(0.0f, 0.0f, -1.0f));
	Step(0); // at the start time: runs, with nothing to integrate
	EXPECT_EQ(m_motion.lastUpdate, m_now);
	Step(10);
	const float z = m_motion.worldPosition.z;
	// Gravity and the downward speed would change z if a repeated time were run.
	Step(0);
	EXPECT_EQ(m_motion.worldPosition.z, z);
	m_now -= 5; // an earlier time does nothing either
	Step(0);
	EXPECT_EQ(m_motion.worldPosition.z, z);
}

TEST(EffectTicks, FloatsBecomeTicksClampedAndTimesCompareAcrossTheWrap)
{
	// NaN and negative values give 0, values too large give the highest tick, and fractions are
	// cut off: 3.7 becomes 3.
	const struct
	{
		double value;
		uint32_t ticks;
	} conversions[] = {{3.7, 3}, {0.0, 0}, {-1.0, 0}, {std::nan(""), 0}, {-INFINITY, 0}, {INFINITY, 0xFFFFFFFFu},
		{1e20, 0xFFFFFFFFu}, {4294967295.0, 0xFFFFFFFFu}};
	for (const auto& c : conversions)
		EXPECT_EQ(TruncateToTicks(c.value), c.ticks) << c.value;
	// Counted across the wrap, 0x10 comes 32 ticks after 0xFFFFFFF0, although it is the smaller
	// number.
	EXPECT_TRUE(TickBefore(0xFFFFFFF0u, 0x10u));
	EXPECT_FALSE(TickBefore(0x10u, 0xFFFFFFF0u));
	EXPECT_EQ(LaterTick(0xFFFFFFF0u, 0x10u), 0x10u);
	// A life of 0 gives the fraction 0 rather than a division by zero.
	EXPECT_EQ(LifeFraction(500, 0), 0.0f);
}

namespace
{
// AlwaysHit is a plain function and can't capture anything, so the test hands it the fraction
// through this static.
float& HostFraction()
{
	static float fraction = 0.0f;
	return fraction;
}

// A host that reports a hit on every step at whatever fraction the test chose.
bool AlwaysHit(L_ParticleCollisionQuery& query)
{
	// The contact is the end of the step whatever the fraction says, so the fraction bears only on
	// the hit time.
	query.contact = query.end;
	query.normal = L_Vector(0.0f, 0.0f, 1.0f);
	query.fraction = HostFraction();
	query.surface = 2;
	return true;
}

float NoHeight(const L_Vector&, float)
{
	// A constant clearance above the ground, so contact comes from AlwaysHit alone.
	return 1.0f;
}
}

TEST_F(ParticleMotionTest, AHostsFractionOutsideTheStepStillGivesAHitTimeWithinIt)
{
	// The second value is the hit's distance in ms from the start of the 10 ms step: 7.0 is held
	// at the full step, 0.25 gives 2.5 cut to 2, and infinity counts as 0 like NaN, not as the
	// end.
	const struct
	{
		float fraction;
		uint32_t into;
	} cases[] = {{std::nan(""), 0}, {-3.0f, 0}, {7.0f, 10}, {INFINITY, 0}, {0.25f, 2}};
	for (const auto& c : cases)
	{
		HostFraction() = c.fraction;
		SetParticleGroundCallbacks(AlwaysHit, NoHeight, nullptr);
		m_owner.calls.clear();
		Started(R"("groundMode": 1)", "");
		Place(1.0f, L_Vector(0.0f, 0.0f, -1.0f));
		Step(10);
		// Removed before the assertion, which returns at once on failure and would leave the
		// callbacks installed for later tests.
		SetParticleGroundCallbacks(nullptr, nullptr, nullptr);
		ASSERT_EQ(m_owner.calls.size(), 1u) << c.fraction;
		EXPECT_EQ(m_owner.calls[0].time, m_now - 10 + c.into) << c.fraction;
	}
}
