// Projectiles on the real pools: the flight time of target mode, the cap on trail pieces, the
// release of free-flying projectiles and the aging out of their trails, and the soundness of
// the chain of pieces while pieces die in random order.
#include "EffectPoolSizes.h"
#include "EffectRunSupport.h"
#include "L_ProjectileParticle.h"
#include "L_TrailParticle.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// One emitter of projectiles that lay pieces of one trail record. Fields are added to the
// projectile record, its one key, the trail record and the emitter.
std::string ProjectileEffect(const std::string& projectile, const std::string& key, const std::string& trail = R"("life": 200)",
	const std::string& emitter = R"("emissionMode": 1, "life": 500, "maximumChildren": 1)", const std::string& speed = "5")
{
	return R"({ "format": "EFTD", "duration": 100000,
	  "trails": [ { )" +
		trail + R"(, "keys": [ { "time": 0, "width": 0.5 } ] } ],
	  "projectiles": [ { "version": 1.0, "life": 5000, )" +
		projectile + R"(, "keys": [ { "time": 0, "trails": [0], "trailInterval": 10, )" + key + R"( } ] } ],
	  "emitters": [ { "childKind": 4, )" +
		emitter + R"(, "keys": [ { "children": [0], "interval": 1000000, "speed": )" + speed + " } ] } ] }";
}

// The chain from its newest end to the tail: links agree both ways, the newest end has no newer
// piece and the tail no older one, and every piece the projectile holds is on it once.
void ExpectSoundChain(L_ProjectileParticle& projectile)
{
	std::set<const L_TrailParticle*> held;
	for (L_PointerListNode* node = projectile.GetPieces().GetHead(); node != nullptr; node = node->next)
		EXPECT_TRUE(held.insert(static_cast<const L_TrailParticle*>(node->value)).second) << "a piece listed twice";
	if (projectile.head != nullptr)
		held.insert(projectile.head);
	if (projectile.tail != nullptr)
		held.insert(projectile.tail);
	if (held.empty())
		return;
	const L_TrailParticle* piece = projectile.head;
	if (piece == nullptr)
		piece = projectile.GetPieces().IsEmpty() ? projectile.tail : static_cast<const L_TrailParticle*>(projectile.GetPieces().GetTail()->value);
	EXPECT_EQ(piece->newer, nullptr);
	std::set<const L_TrailParticle*> walked;
	for (; piece != nullptr; piece = piece->older)
	{
		ASSERT_TRUE(walked.insert(piece).second) << "the chain runs in a circle";
		ASSERT_LE(walked.size(), held.size());
		if (piece->older != nullptr)
		{
			EXPECT_EQ(piece->older->newer, piece);
		}
		else if (projectile.tail != nullptr)
		{
			EXPECT_EQ(piece, projectile.tail);
		}
	}
	EXPECT_EQ(walked, held);
}

class ProjectileTest : public EffectRunTest
{
protected:
	L_ProjectileParticle& Projectile()
	{
		const std::vector<L_ProjectileParticle*> children = Children<L_ProjectileParticle>();
		EXPECT_EQ(children.size(), 1u);
		return *children.front();
	}
	// The trail pieces out of their pool: every listed piece, the head and the tail.
	static uint32_t PiecesOut() { return EffectPoolSizes::trails - GetFreeTrailCount(); }
};
} // namespace

TEST_F(ProjectileTest, TargetModeFliesForTheDistanceOverTheFirstKeysSpeed)
{
	struct Case
	{
		float speed, distance;
		uint32_t life;
	};
	// A speed of 0 keeps the record's life; a flight shorter than a millisecond takes one.
	const Case cases[] = {{10.0f, 25.0f, 2500}, {4.0f, 1.0f, 250}, {1000.0f, 0.0001f, 1}, {0.0f, 25.0f, 5000}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.speed);
		Run(ProjectileEffect(R"("flightMode": 2, "keepEmitting": 1)", R"("trailSpeed": )" + std::to_string(c.speed)), 1000);
		m_instance->targetPosition = L_Vector(0.0f, c.distance, 0.0f);
		m_instance->Update(1010);
		L_ProjectileParticle& projectile = Projectile();
		EXPECT_EQ(projectile.life, c.life);
		if (c.speed > 0.0f)
		{
			EXPECT_EQ(projectile.startTime, 1000 - c.life + 1);
		}
	}
}

TEST_F(ProjectileTest, TargetModeLaysTheWholeWayAtOnceAndPiecesDieAtTheTarget)
{
	// The projectile stands still; its pieces leave it along the Y axis of the way to the target.
	Run(ProjectileEffect(R"("flightMode": 2, "keepEmitting": 1, "trailMode": 0)", R"("trailSpeed": 10, "trailInterval": 100)",
			R"("life": 200)", R"("emissionMode": 1, "life": 500, "maximumChildren": 1)", "0"),
		1000);
	m_instance->targetPosition = L_Vector(0.0f, 25.0f, 0.0f);
	m_instance->Update(1010);
	m_instance->Update(1020);
	L_ProjectileParticle& projectile = Projectile();
	// Its first update (at 1020) lays a piece every 100 ms of the last 2,500 after the first:
	// each has gone its age x 10 units of the 25.
	EXPECT_EQ(projectile.GetPieceCount(), 24u);
	for (L_PointerListNode* node = projectile.GetPieces().GetHead(); node != nullptr; node = node->next)
	{
		const L_TrailParticle& piece = *static_cast<const L_TrailParticle*>(node->value);
		EXPECT_NEAR(piece.motion.worldPosition.y, float(1020 - piece.startTime) * 0.01f, 1e-3f);
		EXPECT_LT(piece.motion.worldPosition.y, 25.0f);
	}
	for (uint32_t now = 1030; now < 5000; now += 10)
		m_instance->Update(now);
	// A steady beam: as many pieces die at the target as leave the projectile.
	EXPECT_GE(projectile.GetPieceCount(), 24u);
	EXPECT_LE(projectile.GetPieceCount(), 25u);
	ExpectSoundChain(projectile);
}

TEST_F(ProjectileTest, NoMoreThan254PiecesUntilOneDies)
{
	Run(ProjectileEffect(R"("flightMode": 1, "keepEmitting": 1, "life": 100000)", R"("trailInterval": 1)",
			R"("life": 100000)", R"("emissionMode": 1, "life": 100000, "maximumChildren": 1)"),
		1000);
	uint32_t most = 0;
	for (uint32_t now = 1010; now <= 1400; now += 16)
	{
		m_instance->Update(now);
		L_ProjectileParticle& projectile = Projectile();
		EXPECT_LE(projectile.GetPieceCount(), L_ProjectileParticle::MaximumPieces);
		most = std::max(most, projectile.GetPieceCount());
		EXPECT_EQ(PiecesOut(), projectile.GetPieceCount() + 2);
	}
	EXPECT_EQ(most, L_ProjectileParticle::MaximumPieces);
}

TEST_F(ProjectileTest, AReleasedProjectileLetsItsTrailAgeOutAndEverythingReturns)
{
	// Flight mode 0 is released when its emitter stops (its life of 500 ends); mode 1 flies on.
	struct Case
	{
		const char* flight;
		bool releasedAtStop;
	};
	const Case cases[] = {{R"("flightMode": 0)", true}, {R"("flightMode": 1)", false}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.flight);
		Run(ProjectileEffect(c.flight, R"("trailSpeed": 0)"), 1000);
		uint32_t now = 1000;
		for (now = 1016; now < 1500; now += 16)
			m_instance->Update(now);
		L_ProjectileParticle& projectile = Projectile();
		EXPECT_TRUE(projectile.flying);
		EXPECT_GT(projectile.GetPieceCount(), 10u);
		m_instance->Update(1520); // the emitter's life ends
		EXPECT_FALSE(Element().IsActive());
		EXPECT_EQ(projectile.flying != 0, !c.releasedAtStop);
		if (c.releasedAtStop)
		{
			EXPECT_EQ(projectile.head, nullptr); // it flies on as the newest piece
			EXPECT_NE(projectile.tail, nullptr);
			// The pieces die of age within their life of 200 ms; then the projectile.
			for (now = 1536; now < 1800; now += 16)
			{
				m_instance->Update(now);
				if (m_instance->GetElementCount() != 0)
					ExpectSoundChain(Projectile());
			}
			// The finished emitter has left the instance.
			EXPECT_EQ(m_instance->GetElementCount(), 0u);
			EXPECT_EQ(GetFreeTrailCount(), EffectPoolSizes::trails);
			EXPECT_EQ(GetFreeProjectileCount(), EffectPoolSizes::projectiles);
		}
		else
		{
			m_instance->Update(1800);
			EXPECT_EQ(Element().GetChildCount(), 1u);
			EXPECT_TRUE(Projectile().flying);
		}
	}
}

TEST_F(ProjectileTest, TheChainStaysSoundWhilePiecesDieInRandomOrder)
{
	for (uint32_t seed : {1u, 2u, 3u, 4u, 5u})
	{
		SCOPED_TRACE(seed);
		EffectRandom().Seed(seed);
		// Lives from 50 to 450 ms, so pieces die out of their order along the trail; the
		// projectile is released at 1,600 and its trail ages out.
		Run(ProjectileEffect(R"("flightMode": 0, "life": 100000)", R"("trailInterval": 7, "trailSpeed": 1)",
				R"("life": 50, "lifeRange": 400)", R"("emissionMode": 1, "life": 600, "maximumChildren": 1)"),
			1000);
		L_Random steps;
		steps.Seed(seed);
		uint32_t now = 1000;
		uint32_t deaths = 0;
		while (now < 2400)
		{
			now += 1 + steps.RangeInt(0, 40);
			const uint32_t before = GetFreeTrailCount();
			m_instance->Update(now);
			if (m_instance->GetElementCount() == 0)
				break;
			L_ProjectileParticle& projectile = Projectile();
			ExpectSoundChain(projectile);
			EXPECT_EQ(PiecesOut(), projectile.GetPieceCount() + (projectile.head != nullptr) + (projectile.tail != nullptr));
			deaths += GetFreeTrailCount() > before ? 1 : 0;
		}
		EXPECT_GT(deaths, 5u);
		EXPECT_EQ(GetFreeTrailCount(), EffectPoolSizes::trails);
	}
}

TEST_F(ProjectileTest, HostileFlightValuesKeepEachUpdateBounded)
{
	struct Case
	{
		const char* name;
		std::string projectile, key, trail;
	};
	// Lives and intervals at the ends of their range, and an update 2^30 ms after the last: every
	// update must end after a bounded number of emissions, with the cap on pieces kept.
	const Case cases[] = {
		{"pieces that die as they are laid, every millisecond", R"("flightMode": 1, "life": 2147483647)", R"("trailInterval": 0)",
			R"("life": 0)"},
		{"pieces that live, every millisecond", R"("flightMode": 1, "keepEmitting": 1, "life": 2147483647)", R"("trailInterval": 0)",
			R"("life": 2147483647)"},
		{"a target that takes ages to reach", R"("flightMode": 2, "keepEmitting": 1, "life": 4294967295)",
			R"("trailInterval": 0, "trailSpeed": 1e-30)", R"("life": 4294967295)"},
		{"an interval of 2^32", R"("flightMode": 1, "keepEmitting": 1)", R"("trailInterval": 4294967295)", R"("life": 4294967295)"},
		{"a tube of 65,535 sides", R"("flightMode": 0, "ribbonSides": 65535)", R"("trailInterval": 1)", R"("life": 100)"}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Run(ProjectileEffect(c.projectile, c.key, c.trail), 1000);
		m_instance->targetPosition = L_Vector(0.0f, 25.0f, 0.0f);
		for (const uint32_t now : {1016u, 1032u, 1048u, 1048u + 0x3FFFFFFFu, 1064u + 0x3FFFFFFFu})
		{
			m_instance->Update(now);
			if (m_instance->GetElementCount() != 0 && Element().GetChildCount() != 0)
			{
				EXPECT_LE(Projectile().GetPieceCount(), L_ProjectileParticle::MaximumPieces);
				ExpectSoundChain(Projectile());
			}
		}
	}
}
