// Sprite particles: looping cycles, the reaction table by surface, becoming another sprite or
// starting a sub-emitter on contact and at death, square sizes, the UV animation of a new key,
// and looping sprites ending with their element.
#include "EffectPoolSizes.h"
#include "EffectRunSupport.h"
#include "L_EffectSubEmitter.h"
#include "L_EffectSystem.h"
#include "L_SpriteParticle.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class SpriteParticleTest : public EffectRunTest
{
protected:
	// A sprite of record 0 started at start outside any element.
	L_SpriteParticle& Sprite(const std::string& description, uint32_t start)
	{
		Run(description, start);
		L_SpriteParticle* sprite = AcquireSpriteParticle();
		sprite->Clear();
		sprite->Start(m_definition.GetSpriteRecord(0), start, m_instance, nullptr, true);
		m_sprites.push_back(sprite);
		return *sprite;
	}
	void TearDown() override
	{
		for (L_SpriteParticle* sprite : m_sprites)
			ReleaseParticle(sprite);
		EffectRunTest::TearDown();
	}

	std::vector<L_SpriteParticle*> m_sprites;
};
}

TEST_F(SpriteParticleTest, ALoopStartsItsNextCycleAfterTheLastOrFromJustBeforeNow)
{
	const struct
	{
		uint32_t age, newStart;
	} cases[] = {{1500, 2000}, {2000, 2000}, {2500, 3499}};
	for (const auto& c : cases)
	{
		L_SpriteParticle& sprite = Sprite(R"({ "format": "EFTD", "sprites": [ { "life": 1000, "loop": 1 } ] })", 1000);
		sprite.Update(1000 + c.age);
		EXPECT_FALSE(sprite.dead) << c.age;
		EXPECT_EQ(sprite.startTime, c.newStart) << c.age;
	}
	// Without the loop byte the same age ends the sprite.
	L_SpriteParticle& once = Sprite(R"({ "format": "EFTD", "sprites": [ { "life": 1000 } ] })", 1000);
	once.Update(2500);
	EXPECT_TRUE(once.dead);
}

TEST_F(SpriteParticleTest, SurfacesOutsideTheTableTakeTheDefaultTarget)
{
	L_SpriteRecord record;
	record.reactionTargets[0] = 7; // the default
	record.reactionTargets[1 + 3] = 2;
	record.reactionTargets[1 + 14] = 5;
	const struct
	{
		int32_t surface, target;
	} cases[] = {{-1, 7}, {15, 7}, {3, 2}, {4, 7}, {14, 5}, {0, 7}};
	for (const auto& c : cases)
		EXPECT_EQ(L_SpriteParticle::ReactionTarget(record, c.surface), c.target) << c.surface;
}

TEST_F(SpriteParticleTest, EachReactionBecomesASpriteOrStartsASubEmitter)
{
	// Record 0 bounces on the plane and lives 100 ms; surface 3 and the default both name
	// record 1 of the reaction's kind (sprite 1 lives 7777 ms, sub-emitter 1 4444 ms).
	const struct
	{
		uint32_t action;
		bool contact; // else at death
		bool becomes, spawns, dies;
	} cases[] = {{1, true, true, false, false}, {2, false, true, false, false}, {3, true, false, true, false},
		{4, false, false, true, true}, {1, false, false, false, true}, {4, true, false, false, false}};
	for (const auto& c : cases)
	{
		const std::string description = R"({ "format": "EFTD",
		    "sprites": [ { "life": 100, "reactionAction": )" +
			std::to_string(c.action) +
			R"(, "reactionTargets": [1, -1, -1, -1, 1],
		                   "motion": { "groundMode": 2, "restitution": 0.5, "keys": [ {} ] } },
		                 { "life": 7777 } ],
		    "subEmitters": [ { "life": 1 }, { "life": 4444, "childKind": 2, "keys": [ { "children": [] } ], "motion": { "keys": [ {} ] } } ] })";
		PlaneGround ground(3);
		L_SpriteParticle& sprite = Sprite(description, 1000);
		const uint32_t elementsBefore = m_instance->GetElementCount();
		if (c.contact)
		{
			sprite.motion.position = L_Vector(0.0f, 0.0f, 0.055f);
			sprite.motion.velocity = L_Vector(0.0f, 0.0f, -10.0f);
			sprite.motion.UpdateWorldTransform();
			sprite.Update(1010);
		}
		else
		{
			sprite.motion.position = L_Vector(0.0f, 0.0f, 5.0f);
			sprite.motion.UpdateWorldTransform();
			sprite.Update(1150);
		}
		const std::string name = "action " + std::to_string(c.action) + (c.contact ? " on contact" : " at death");
		EXPECT_EQ(sprite.life == 7777, c.becomes) << name;
		EXPECT_EQ(sprite.dead != 0, c.dies) << name;
		EXPECT_EQ(m_instance->GetElementCount() - elementsBefore, c.spawns ? 1u : 0u) << name;
		if (c.becomes && !c.contact)
		{
			EXPECT_EQ(sprite.startTime, 1100u) << name; // at the end of the first life
		}
		if (c.spawns)
		{
			L_EffectSubEmitter& spawned = static_cast<L_EffectSubEmitter&>(Element(m_instance->GetElementCount() - 1));
			EXPECT_EQ(spawned.GetLife(), 4444u) << name;
			EXPECT_TRUE(spawned.motion.worldPosition.IsNear(sprite.motion.worldPosition, 0.2f)) << name;
		}
	}
}

TEST_F(SpriteParticleTest, ASquareSpriteDrawsOneRandomPartForWidthAndHeight)
{
	const std::string description = R"({ "format": "EFTD", "sprites": [ { "life": 1000, "square": 1,
	    "keys": [ { "size": [1, 2, 3], "sizeRange": [0.5, 0.5, 0.5], "uv": {} } ] } ] })";
	L_SpriteParticle& sprite = Sprite(description, 1000);
	sprite.Update(1010);
	EXPECT_NE(sprite.currentParts[0], 0.0f);
	EXPECT_EQ(sprite.currentParts[1], sprite.currentParts[0]);
	EXPECT_NEAR(sprite.size.y - 2.0f, sprite.size.x - 1.0f, 1e-6f);

	EffectRandomness = 0;
	L_SpriteParticle& keyed = Sprite(description, 1000);
	keyed.Update(1010);
	EXPECT_EQ(keyed.size.x, 1.0f);
	EXPECT_EQ(keyed.size.y, 2.0f);
}

TEST_F(SpriteParticleTest, ANewKeyRebindsOnlyADifferentUVAnimation)
{
	for (const int frames : {4, 1})
	{
		// The second key's animation equals the first's when it has one frame too.
		const std::string description = R"({ "format": "EFTD", "sprites": [ { "life": 1000, "keys": [
		    { "time": 0, "blend": 0, "uv": { "frameCount": 1 } },
		    { "time": 0.5, "blend": 0, "uv": { "frameCount": )" +
			std::to_string(frames) + " } } ] } ] }";
		L_SpriteParticle& sprite = Sprite(description, 1000);
		sprite.Update(1400);
		const L_UVAnimation* first = &m_definition.sprites[0].keys.keys[0].uv;
		const L_UVAnimation* second = &m_definition.sprites[0].keys.keys[1].uv;
		EXPECT_EQ(sprite.uv.GetDefinition(), first);
		sprite.Update(1600);
		EXPECT_EQ(sprite.uv.GetDefinition(), frames == 4 ? second : first) << frames;
	}
}

TEST_F(SpriteParticleTest, LoopingSpritesEndWithTheirElement)
{
	Run(R"({ "format": "EFTD", "duration": 100000, "sprites": [ { "life": 300, "loop": 1 } ],
	         "emitters": [ { "childKind": 2, "emissionMode": 0, "life": 100000, "maximumChildren": 3,
	                         "keys": [ { "children": [0], "interval": 10 } ] } ] })",
		1000);
	m_instance->Update(1100);
	m_instance->Update(1200);
	EXPECT_EQ(Element().GetChildCount(), 3u);
	m_instance->Stop();
	// The stop ends them at once; the element, left without children, is finished and goes.
	m_instance->Update(1210);
	EXPECT_EQ(m_instance->GetElementCount(), 0u);
	EXPECT_TRUE(m_instance->finished);
	EXPECT_EQ(GetFreeSpriteCount(), EffectPoolSizes::sprites);
	EXPECT_EQ(GetFreeEmitterCount(), EffectPoolSizes::emitters);
}

TEST_F(SpriteParticleTest, LiveSpritesEnterTheSystemsDrawListWhileTheInstanceShows)
{
	ASSERT_TRUE(ReadEffect(R"({ "format": "EFTD", "duration": 100000, "sprites": [ { "life": 5000 } ],
	    "emitters": [ { "childKind": 2, "emissionMode": 2, "life": 100000, "maximumChildren": 12,
	                    "keys": [ { "children": [0] } ] } ] })",
		m_definition));
	m_node.value = &m_definition;
	L_EffectSystem system;
	L_PointerListNode* handle = system.CreateInstance(&m_node, false);
	ASSERT_NE(handle, nullptr);
	L_EffectInstance& instance = *static_cast<L_EffectInstance*>(handle->value);
	instance.Start(1000);
	// The burst's children are updated and queued in the update that emits them, and again in
	// every update after (drawing empties the queue).
	for (const uint32_t now : {1010u, 1020u})
	{
		system.Update(now);
		EXPECT_EQ(system.GetQueuedCount(), 12u);
		system.GetDrawList().ReleaseAll();
	}
	// A blend of 0 keeps them out of the queue.
	instance.SetBlend(0.0f);
	system.Update(1030);
	EXPECT_EQ(system.GetQueuedCount(), 0u);
	system.DestroyInstance(handle);
	EXPECT_EQ(GetFreeSpriteCount(), EffectPoolSizes::sprites);
}
