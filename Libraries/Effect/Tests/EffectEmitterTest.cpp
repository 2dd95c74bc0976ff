// Emitter elements on the real pools: how many children each emission mode makes and when,
// long pauses, zero intervals, the order child records are picked in, the 64-element cap, the
// shapes children start from, the tick wrap, the spin composition, restarts, determinism, and a
// hostile definition run at every cap.
#include "EffectPoolSizes.h"
#include "EffectRunSupport.h"
#include "L_EffectSubEmitter.h"
#include "L_SpriteParticle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{
// An effect of one emitter of sprites; emitter fields and its one key's fields are given.
std::string SpriteEmitter(const std::string& emitter, const std::string& key, const std::string& sprites = R"({ "life": 5000 })")
{
	return R"({ "format": "EFTD", "duration": 100000, "sprites": [ )" + sprites +
		R"( ], "emitters": [ { "childKind": 2, "life": 100000, )" + emitter + R"(, "keys": [ { "speed": 0, )" + key +
		" } ] } ] }";
}

bool Near(float a, float b)
{
	return std::fabs(a - b) <= 1e-4f;
}
}

TEST_F(EffectRunTest, ABurstEmitsItsMaximumInTheFirstUpdateAndStops)
{
	Run(SpriteEmitter(R"("emissionMode": 2, "maximumChildren": 20)", R"("children": [0])"), 1000);
	m_instance->Update(1000);
	EXPECT_EQ(Element().GetChildCount(), 0u); // nothing until after the start
	m_instance->Update(1010);
	EXPECT_EQ(Element().GetChildCount(), 20u);
	EXPECT_FALSE(Element().IsActive());
	m_instance->Update(1020);
	EXPECT_EQ(Element().GetChildCount(), 20u);
	EXPECT_EQ(GetFreeSpriteCount(), EffectPoolSizes::sprites - 20);
}

TEST_F(EffectRunTest, KeepFullRefillsEveryMissingChildInOneUpdate)
{
	Run(SpriteEmitter(R"("emissionMode": 3, "maximumChildren": 5)", R"("children": [0], "interval": 1000)", R"({ "life": 100 })"), 1000);
	m_instance->Update(1010);
	EXPECT_EQ(Element().GetChildCount(), 5u);
	// All five die of age in this update, and five new ones take their places.
	m_instance->Update(1200);
	EXPECT_EQ(Element().GetChildCount(), 5u);
	for (const L_SpriteParticle* sprite : Children<L_SpriteParticle>())
		EXPECT_EQ(sprite->startTime, 1199u);
}

TEST_F(EffectRunTest, APauseLongerThanALifeEmitsOnlyTheLastLifesWorth)
{
	// A continuous emitter of life 1000 emitting every 10 ms, not updated for 50 s.
	Run(R"({ "format": "EFTD", "duration": 100000, "sprites": [ { "life": 5000 } ],
	         "emitters": [ { "childKind": 2, "emissionMode": 0, "life": 1000, "maximumChildren": 1000,
	                         "keys": [ { "children": [0], "interval": 10, "speed": 0 } ] } ] })",
		1000);
	m_instance->Update(51000);
	EXPECT_EQ(Element().GetChildCount(), 99u);
	for (const L_SpriteParticle* sprite : Children<L_SpriteParticle>())
		EXPECT_GT(sprite->startTime, 50000u);
}

TEST_F(EffectRunTest, AnIntervalOfZeroStillAdvancesOneMillisecond)
{
	Run(SpriteEmitter(R"("emissionMode": 0, "maximumChildren": 1000)", R"("children": [0], "interval": 0)"), 1000);
	m_instance->Update(1050);
	EXPECT_EQ(Element().GetChildCount(), 50u);
}

TEST_F(EffectRunTest, ChildRecordsArePickedInTurnWithoutRandomPick)
{
	Run(SpriteEmitter(R"("emissionMode": 2, "maximumChildren": 6)", R"("children": [0, 1, 2], "randomChild": 0)",
			R"({ "life": 5001 }, { "life": 5002 }, { "life": 5003 })"),
		1000);
	m_instance->Update(1010);
	std::vector<uint32_t> lives;
	for (const L_SpriteParticle* sprite : Children<L_SpriteParticle>())
		lives.push_back(sprite->life);
	EXPECT_EQ(lives, (std::vector<uint32_t>{5001, 5002, 5003, 5001, 5002, 5003}));
}

TEST_F(EffectRunTest, SubEmittersStopAtTheInstancesSixtyFourElements)
{
	Run(R"({ "format": "EFTD", "duration": 100000,
	         "subEmitters": [ { "childKind": 2, "life": 100000, "keys": [ { "children": [] } ], "motion": { "keys": [ {} ] } } ],
	         "emitters": [ { "childKind": 1, "emissionMode": 2, "life": 100000, "maximumChildren": 100,
	                         "keys": [ { "children": [0] } ] } ] })",
		1000);
	m_instance->Update(1010);
	EXPECT_EQ(m_instance->GetElementCount(), L_EffectInstance::MaximumElements);
	EXPECT_EQ(m_instance->GetSubEmitterCount(), L_EffectInstance::MaximumElements - 1);
	EXPECT_EQ(GetFreeSubEmitterCount(), EffectPoolSizes::subEmitters - 63);
}

TEST_F(EffectRunTest, EveryShapePlacesChildrenInOrOnIt)
{
	// Sizes: line 2, radius 0.5, height 2, box 1 x 2 x 3, ring 1.5.
	const std::string sizes = R"("lineLength": 2.0, "radius": 0.5, "height": 2.0, "box": [1, 2, 3], "ringRadius": 1.5)";
	const auto planar = [](const L_Vector& p)
	{ return std::sqrt(p.x * p.x + p.z * p.z); };
	const struct
	{
		const char* shape;
		std::function<bool(const L_Vector&)> inside;
	} cases[] = {
		{R"("shape": 0, "edgeOnly": 0)", [](const L_Vector& p)
			{ return p.IsZero(); }},
		{R"("shape": 1, "edgeOnly": 0)", [](const L_Vector& p)
			{ return std::fabs(p.x) <= 1.0f && p.y == 0.0f && p.z == 0.0f; }},
		{R"("shape": 2, "edgeOnly": 0)", [&](const L_Vector& p)
			{ return planar(p) <= 0.5001f && Near(p.y, 0.0f); }},
		{R"("shape": 2, "edgeOnly": 1)", [&](const L_Vector& p)
			{ return Near(planar(p), 0.5f) && Near(p.y, 0.0f); }},
		{R"("shape": 3, "edgeOnly": 0)", [](const L_Vector& p)
			{ return std::fabs(p.x) <= 0.5f && p.y == 0.0f && std::fabs(p.z) <= 1.0f; }},
		{R"("shape": 3, "edgeOnly": 1)", [](const L_Vector& p)
			{ return (Near(std::fabs(p.x), 0.5f) && std::fabs(p.z) <= 1.0f) || (Near(std::fabs(p.z), 1.0f) && std::fabs(p.x) <= 0.5f); }},
		{R"("shape": 4, "edgeOnly": 0)", [](const L_Vector& p)
			{ return p.Length() <= 0.5001f; }},
		{R"("shape": 4, "edgeOnly": 1)", [](const L_Vector& p)
			{ return Near(p.Length(), 0.5f); }},
		{R"("shape": 5, "edgeOnly": 0)", [](const L_Vector& p)
			{ return std::fabs(p.x) <= 0.5f && std::fabs(p.y) <= 1.0f && std::fabs(p.z) <= 1.5f; }},
		{R"("shape": 5, "edgeOnly": 1)", [](const L_Vector& p)
			{
				const bool in = std::fabs(p.x) <= 0.5f && std::fabs(p.y) <= 1.0f && std::fabs(p.z) <= 1.5f;
				return in && (Near(std::fabs(p.x), 0.5f) || Near(std::fabs(p.y), 1.0f) || Near(std::fabs(p.z), 1.5f));
			}},
		{R"("shape": 6, "edgeOnly": 0)", [&](const L_Vector& p)
			{ return planar(p) <= 0.5001f && std::fabs(p.y) <= 1.0f; }},
		{R"("shape": 6, "edgeOnly": 1)", [&](const L_Vector& p)
			{ return Near(planar(p), 0.5f) && std::fabs(p.y) <= 1.0f; }},
		{R"("shape": 0, "directionMode": 1, "edgeOnly": 0)", [&](const L_Vector& p)
			{ return planar(p) <= 1.5001f && Near(p.y, 0.0f); }},
		{R"("shape": 0, "directionMode": 1, "edgeOnly": 1, "evenlySpaced": 1)", [&](const L_Vector& p)
			{ return Near(planar(p), 1.5f) && Near(p.y, 0.0f); }}};
	for (const auto& c : cases)
	{
		Run(SpriteEmitter(R"("emissionMode": 2, "maximumChildren": 64)", std::string(R"("children": [0], )") + c.shape + ", " + sizes), 1000);
		m_instance->Update(1010);
		ASSERT_EQ(Element().GetChildCount(), 64u) << c.shape;
		for (const L_SpriteParticle* sprite : Children<L_SpriteParticle>())
		{
			const L_Vector& p = sprite->motion.position;
			EXPECT_TRUE(c.inside(p)) << c.shape << " (" << p.x << ", " << p.y << ", " << p.z << ")";
		}
	}
}

TEST_F(EffectRunTest, EmissionKeepsItsPaceAcrossTheTickWrap)
{
	const std::string description = SpriteEmitter(R"("emissionMode": 0, "maximumChildren": 1000)", R"("children": [0], "interval": 10)");
	std::vector<std::vector<uint32_t>> runs;
	for (const uint32_t start : {1000u, 0xFFFFFF00u})
	{
		Run(description, start);
		for (uint32_t t = 0; t <= 500; t += 25)
			m_instance->Update(start + t);
		std::vector<uint32_t> ages;
		for (const L_SpriteParticle* sprite : Children<L_SpriteParticle>())
			ages.push_back(sprite->startTime - start);
		runs.push_back(ages);
	}
	EXPECT_EQ(runs[0].size(), 50u);
	EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(EffectRunTest, TheSpinCompositionFlagChoosesTheFrameOfTheSpin)
{
	// The path turns the emitter a quarter about Z; the spin about X reaches a quarter turn at
	// the second emission (one revolution a second, 250 ms apart).
	const float h = std::sqrt(0.5f);
	L_Quaternion element(h, 0.0f, 0.0f, h), spin;
	L_Quaternion::FromAxisAngle(EngineAxisX, spin, L_HalfPi);
	for (const int composition : {0, 1})
	{
		Run(R"({ "format": "EFTD", "duration": 100000, "sprites": [ { "life": 5000 } ],
		         "emitters": [ { "childKind": 2, "emissionMode": 0, "life": 100000, "maximumChildren": 2, "spinComposition": )" +
				std::to_string(composition) + R"(, "path": [ { "time": 0, "blend": 0, "rotation": [0.70710678, 0, 0, 0.70710678] } ],
		         "keys": [ { "children": [0], "interval": 250, "speed": 0, "spinRate": 1.0, "spinAxis": [1, 0, 0] } ] } ] })",
			1000);
		m_instance->Update(1300);
		const std::vector<L_SpriteParticle*> sprites = Children<L_SpriteParticle>();
		ASSERT_EQ(sprites.size(), 2u);
		// Element frame: element x spin; instance frame: spin x element.
		const L_Quaternion expected = composition == 0 ? L_Quaternion::Product(element, spin) : L_Quaternion::Product(spin, element);
		const L_Quaternion& got = sprites[1]->motion.rotation;
		EXPECT_NEAR(std::fabs(got.Dot(expected)), 1.0f, 1e-3f) << composition;
	}
	EXPECT_LT(std::fabs(L_Quaternion::Product(element, spin).Dot(L_Quaternion::Product(spin, element))), 0.9f);
}

TEST_F(EffectRunTest, StartingAgainReturnsTheElementsOfAFinishedRun)
{
	Run(SpriteEmitter(R"("emissionMode": 2, "maximumChildren": 10)", R"("children": [0])"), 1000);
	m_instance->Update(1010);
	ASSERT_EQ(GetFreeSpriteCount(), EffectPoolSizes::sprites - 10);
	// As a culled instance that stopped: finished, its element still holding children.
	m_instance->running = 0;
	m_instance->finished = 1;
	m_instance->Start(2000);
	EXPECT_EQ(m_instance->GetElementCount(), 1u);
	EXPECT_EQ(GetFreeSpriteCount(), EffectPoolSizes::sprites);
	EXPECT_EQ(GetFreeEmitterCount(), EffectPoolSizes::emitters - 1);
}

TEST_F(EffectRunTest, ALoopingRunDoesNotDoubleARunningContinuousEmitter)
{
	Run(R"({ "format": "EFTD", "duration": 1000, "looping": 1, "sprites": [ { "life": 300 } ],
	         "emitters": [ { "childKind": 2, "emissionMode": 0, "life": 1000, "keys": [ { "children": [0] } ] },
	                       { "childKind": 2, "emissionMode": 1, "life": 1000, "keys": [ { "children": [0] } ] } ] })",
		1000);
	EXPECT_EQ(m_instance->GetElementCount(), 2u);
	for (uint32_t t = 1100; t <= 2100; t += 100)
		m_instance->Update(t);
	// The next cycle adds a new over-life emitter; the continuous one still runs.
	uint32_t continuous = 0;
	for (L_PointerListNode* node = m_instance->GetElements().GetHead(); node != nullptr; node = node->next)
		continuous += static_cast<L_EffectElement*>(node->value)->GetDefinition()->emissionMode == 0 ? 1 : 0;
	EXPECT_EQ(continuous, 1u);
	EXPECT_EQ(m_instance->startTime, 2000u);
}

TEST_F(EffectRunTest, ReseededRunsRepeatTheirTraces)
{
	const std::string description = R"({ "format": "EFTD", "duration": 100000,
	    "sprites": [ { "life": 800, "lifeRange": 400, "motion": { "randomSpin": 1, "offsetMode": 2,
	                   "keys": [ { "gravityFactor": 1.0, "spinRate1Range": 2.0, "waveAmplitudeRange": 1.0 } ] } } ],
	    "subEmitters": [ { "childKind": 2, "life": 2000, "keys": [ { "children": [0], "interval": 30, "speedRange": 3.0 } ],
	                       "motion": { "keys": [ { "gravityFactor": 0.5 } ] } } ],
	    "emitters": [ { "childKind": 1, "emissionMode": 1, "life": 3000, "maximumChildren": 4,
	                    "keys": [ { "children": [0], "interval": 200, "speed": 4, "speedRange": 2.0, "coneSpread1": 1.0, "coneSpread2": 1.0, "shape": 4 } ] } ] })";
	std::vector<std::vector<float>> traces;
	for (int run = 0; run < 2; ++run)
	{
		EffectRandom().Seed(77);
		Run(description, 1000);
		std::vector<float> trace;
		for (uint32_t t = 1016; t < 4000; t += 16)
		{
			m_instance->Update(t);
			for (L_PointerListNode* node = m_instance->GetElements().GetHead(); node != nullptr; node = node->next)
				for (L_PointerListNode* child = static_cast<L_EffectElement*>(node->value)->GetChildren().GetHead(); child != nullptr; child = child->next)
				{
					const L_Vector& p = static_cast<L_EffectParticle*>(child->value)->motion.worldPosition;
					trace.insert(trace.end(), {p.x, p.y, p.z});
				}
		}
		traces.push_back(trace);
	}
	EXPECT_GT(traces[0].size(), 300u);
	EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(EffectRunTest, AHostileDefinitionRunsClean)
{
	// Lives, periods and intervals of 0, maximums of 0, evenly spaced lines and circles, child
	// indices out of range beside ones in range, and live sprites that become at death a sprite
	// of life 0, which becomes itself. The period of 0 starts every emitter but the continuous
	// one again in every update, so the instance runs at its cap of elements. Sub-emitter record
	// 2 is named only by the emitter of maximum 0; the burst emitter's maximum is 3.
	Run(R"({ "format": "EFTD", "duration": 0, "looping": 1,
	    "sprites": [ { "life": 0, "loop": 1, "reactionAction": 2, "reactionTargets": [0],
	                   "motion": { "groundMode": 2, "maximumBounces": 0, "offsetMode": 2,
	                               "keys": [ { "wavePeriod": 0, "wanderRadius": 1, "wanderInterval": 0, "gravityFactor": 1 } ] } },
	                 { "life": 150, "reactionAction": 2, "reactionTargets": [0],
	                   "motion": { "groundMode": 2, "maximumBounces": 0, "offsetMode": 2,
	                               "keys": [ { "wavePeriod": 0, "wanderRadius": 1, "wanderInterval": 0, "gravityFactor": 1 } ] } } ],
	    "subEmitters": [ { "childKind": 2, "life": 0, "emissionMode": 3, "maximumChildren": 0,
	                       "keys": [ { "interval": 0, "directionMode": 1, "edgeOnly": 1, "evenlySpaced": 1, "children": [0, 9, 9, 9, 9, 9, 9, 9] } ],
	                       "motion": { "keys": [ { "wavePeriod": 0 } ] } },
	                     { "childKind": 2, "life": 300, "emissionMode": 0, "maximumChildren": 8,
	                       "keys": [ { "interval": 0, "directionMode": 1, "edgeOnly": 1, "evenlySpaced": 1, "ringRadius": 1, "children": [1, 9, 0] } ],
	                       "motion": { "keys": [ { "wavePeriod": 0, "gravityFactor": 1 } ] } },
	                     { "childKind": 2, "life": 1000, "keys": [ { "children": [1] } ], "motion": { "keys": [ {} ] } } ],
	    "emitters": [ { "childKind": 1, "emissionMode": 0, "life": 0, "maximumChildren": 0,
	                    "keys": [ { "interval": 0, "children": [7, 8, 9, 10, 11, 12, 13, 2] } ] },
	                  { "childKind": 2, "emissionMode": 3, "life": 0, "maximumChildren": 8,
	                    "keys": [ { "interval": 0, "shape": 1, "evenlySpaced": 1, "children": [0, 1, 2, 3, 4, 5, 6, 7] } ] },
	                  { "childKind": 2, "emissionMode": 3, "life": 600, "maximumChildren": 4,
	                    "keys": [ { "interval": 0, "shape": 1, "lineLength": 2, "evenlySpaced": 1, "children": [1, 9] } ] },
	                  { "childKind": 1, "emissionMode": 2, "life": 600, "maximumChildren": 3,
	                    "keys": [ { "interval": 0, "directionMode": 1, "edgeOnly": 1, "evenlySpaced": 1, "ringRadius": 1, "children": [0, 1, 9] } ] } ] })",
		1000);
	const L_EmitterRecordBase* fromMaximumZero = m_definition.GetSubEmitterRecord(2);
	ASSERT_NE(fromMaximumZero, nullptr);
	PlaneGround ground(15);
	// Every update keeps the caps: no more elements than an instance holds, no more sub-emitters
	// than the burst's maximum and none from a maximum of 0, no element with more children than
	// its maximum, every child where a number can say, and every pooled object either out in the
	// instance or back in its pool. The most seen after an update shows that each cap was met:
	// the instance's, less the elements that finished in the update.
	uint32_t mostElements = 0, mostSubEmitters = 0, mostEmitterSprites = 0, mostSubEmitterSprites = 0;
	for (uint32_t t = 1000; t < 3000; t += 7)
	{
		m_instance->Update(t);
		const uint32_t elements = m_instance->GetElementCount();
		const uint32_t subEmitters = m_instance->GetSubEmitterCount();
		ASSERT_LE(elements, L_EffectInstance::MaximumElements) << t;
		ASSERT_LE(subEmitters, 3u) << t;
		uint32_t emitterSprites = 0, subEmitterSprites = 0;
		for (L_PointerListNode* node = m_instance->GetElements().GetHead(); node != nullptr; node = node->next)
		{
			L_EffectElement& element = *static_cast<L_EffectElement*>(node->value);
			ASSERT_NE(element.GetDefinition(), fromMaximumZero) << t;
			ASSERT_LE(element.GetChildCount(), element.GetDefinition()->maximumChildren) << t;
			(element.IsTopLevel() ? emitterSprites : subEmitterSprites) += element.GetChildCount();
			for (const L_PointerListNode* child = element.GetChildren().GetHead(); child != nullptr; child = child->next)
			{
				const L_Vector& p = static_cast<const L_EffectParticle*>(child->value)->motion.worldPosition;
				ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << t;
			}
		}
		ASSERT_EQ(GetFreeSpriteCount() + emitterSprites + subEmitterSprites, EffectPoolSizes::sprites) << t;
		ASSERT_EQ(GetFreeEmitterCount() + elements - subEmitters, EffectPoolSizes::emitters) << t;
		ASSERT_EQ(GetFreeSubEmitterCount() + subEmitters, EffectPoolSizes::subEmitters) << t;
		mostElements = std::max(mostElements, elements);
		mostSubEmitters = std::max(mostSubEmitters, subEmitters);
		mostEmitterSprites = std::max(mostEmitterSprites, emitterSprites);
		mostSubEmitterSprites = std::max(mostSubEmitterSprites, subEmitterSprites);
	}
	EXPECT_GE(mostElements, L_EffectInstance::MaximumElements - 2);
	EXPECT_EQ(mostSubEmitters, 3u);
	EXPECT_GT(mostEmitterSprites, 0u);
	EXPECT_GT(mostSubEmitterSprites, 0u);
	// The instance gives back all it took.
	ReleaseEffectInstance(m_instance);
	m_instance = nullptr;
	EXPECT_EQ(GetFreeSpriteCount(), EffectPoolSizes::sprites);
	EXPECT_EQ(GetFreeSubEmitterCount(), EffectPoolSizes::subEmitters);
	EXPECT_EQ(GetFreeEmitterCount(), EffectPoolSizes::emitters);
}
