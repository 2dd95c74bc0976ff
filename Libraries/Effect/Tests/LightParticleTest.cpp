// Light particles over the renderer's light manager: their life with and without the loop byte,
// the on byte, the values that reach the light, running without a free light, and every light
// back with the manager afterwards.
#include "EffectPoolSizes.h"
#include "EffectPools.h"
#include "EffectRandom.h"
#include "EffectRunSupport.h"
#include "L_Light.h"
#include "L_LightParticle.h"
#include "RasterizerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One light record (fields added) with its keys, emitted by one emitter of the given fields.
std::string LightEffect(const std::string& light, const std::string& keys,
	const std::string& emitter = R"("emissionMode": 1, "life": 100000, "maximumChildren": 1)")
{
	// The fragments go in as they are, and the code supplies the comma after each of light and
	// emitter, so neither may be empty or end in a comma. The one child, index 0, is the only
	// light record.
	return R"({ "format": "EFTD", "duration": 100000,
	  "lights": [ { )" +
		light + R"(, "keys": [ )" + keys + R"( ] } ],
	  "emitters": [ { "childKind": 5, )" +
		emitter + R"(, "keys": [ { "children": [0], "interval": 100 } ] } ] })";
}

// Tests drive either a bare particle through StartLight or a whole instance with its emitter
// through Run. Light counts are taken relative to m_usedBefore, so lights that were in use
// beforehand don't matter.
class LightParticleTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		EffectRandom().Seed(12345);
		InitEffectPools();
		// Taken before a test starts a light, as TearDown expects exactly this count again.
		m_usedBefore = L_LightManager::GetUsedCount();
	}
	void TearDown() override
	{
		// The particle and the instance let go of their lights before the pools are freed, and the
		// count is compared while the renderer is still up.
		m_light.Clear();
		if (m_instance != nullptr)
			ReleaseEffectInstance(m_instance);
		FreeEffectPools();
		EXPECT_EQ(L_LightManager::GetUsedCount(), m_usedBefore);
		RasterizerTest::TearDown();
	}

	// The light of the description's first record, started at 1000 on a plain instance.
	L_LightParticle& StartLight(const std::string& description)
	{
		EXPECT_TRUE(ReadEffect(description, m_definition));
		// Gives back whatever an earlier call in the same test left running, since m_light is
		// reused.
		m_light.Clear();
		m_light.Start(m_definition.GetLightRecord(0), 1000, &m_plain, nullptr, true);
		return m_light;
	}
	// Looks the handle up afresh on each call. The tests dereference the result unchecked, so call
	// it only while the particle holds a light.
	L_Light* Light() { return L_LightManager::GetLight(m_light.light); }

	L_EffectInstance& Run(const std::string& description)
	{
		EXPECT_TRUE(ReadEffect(description, m_definition));
		// The node and the definition are members, so they stay valid after Run returns and the
		// instance goes on updating.
		m_node.value = &m_definition;
		m_instance = AcquireEffectInstance(&m_node, false);
		m_instance->Start(1000);
		return *m_instance;
	}

	uint32_t m_usedBefore = 0;
	L_EffectInstance m_plain;
	L_LightParticle m_light;
	L_EffectDefinition m_definition;
	L_PointerListNode m_node{nullptr, nullptr, nullptr};
	// A test that releases the instance itself must set this back to null, or TearDown would
	// release it a second time.
	L_EffectInstance* m_instance = nullptr;
};
} // namespace

TEST_F(LightParticleTest, OnlyALightWithoutTheLoopByteDiesOfAge)
{
	for (const bool loop : {false, true})
	{
		SCOPED_TRACE(loop);
		L_LightParticle& light = StartLight(LightEffect(std::string(R"("life": 400, "loop": )") + (loop ? "1" : "0"), R"({ "time": 0 })"));
		ASSERT_NE(light.light, nullptr);
		EXPECT_EQ(L_LightManager::GetUsedCount(), m_usedBefore + 1);
		// 399 ms into a life of 400: the last millisecond in which both kinds must still be alive.
		light.Update(1399);
		EXPECT_FALSE(light.dead);
		light.Update(1400); // start + life
		EXPECT_EQ(light.dead != 0, !loop);
		EXPECT_EQ(light.light == nullptr, !loop);
		// The light without the loop byte is updated after its death too, and must stay dead.
		for (uint32_t now = 1500; now < 4000; now += 100)
			light.Update(now);
		EXPECT_EQ(light.dead != 0, !loop);
		if (loop)
		{
			// Starts move from 1000 in steps of 400, so 3800 is the seventh; the last update, at
			// 3900, comes before the next one at 4200.
			EXPECT_EQ(light.startTime, 3800u); // a new life every 400 ms
			// Age never ends a looping light, so the stop has to give its light back before the
			// count below is compared.
			light.Stop(4000, 4000, -1, false);
			EXPECT_EQ(light.light, nullptr);
		}
		EXPECT_EQ(L_LightManager::GetUsedCount(), m_usedBefore);
	}
}

TEST_F(LightParticleTest, TheOnByteSwitchesTheLightWithoutReleasingIt)
{
	L_LightParticle& light = StartLight(LightEffect(R"("life": 1000)",
		R"({ "time": 0, "blend": 0 }, { "time": 0.5, "on": 0, "blend": 0 }, { "time": 0.75, "blend": 0 })"));
	// Kept so that a light released and created anew can be told from one that was only switched
	// off.
	const HLLIGHT handle = light.light;
	ASSERT_NE(handle, nullptr);
	struct Step
	{
		uint32_t now;
		uint8_t enabled;
	};
	// With a life of 1000 from 1000 these are the fractions 0.25, 0.6 and 0.8, one after each key;
	// only the key at 0.5 turns the light off.
	for (const Step& step : {Step{1250, 1}, Step{1600, 0}, Step{1800, 1}})
	{
		SCOPED_TRACE(step.now);
		light.Update(step.now);
		EXPECT_EQ(light.light, handle);
		EXPECT_EQ(Light()->enabled, step.enabled);
		EXPECT_EQ(L_LightManager::GetUsedCount(), m_usedBefore + 1);
	}
}

TEST_F(LightParticleTest, ClampedKeyValuesReachTheLightAndTheDevice)
{
	// A spot light at half blend and double size: intensity 2.5 x 0.5 clamps to 1, the range
	// doubles, negative attenuations become 0 and an inner angle past pi is held at pi.
	L_LightParticle& light = StartLight(LightEffect(R"("life": 1000, "lightType": 2)",
		R"({ "time": 0, "blend": 0, "intensity": 2.5, "color1": [0.5, 0.25, 0.125], "color2": [0.75, 0.5, 0.25],
		     "color3": [0.125, 0.0625, 1.0], "range": 7, "constantAttenuation": -1, "linearAttenuation": 0.5,
		     "quadraticAttenuation": -0.25, "spotInner": 4.0, "spotOuter": 3.5, "spotFalloff": 2.0 })"));
	// Set on the instance after the particle has started, so the update has to read them from
	// there.
	m_plain.SetBlend(0.5f);
	m_plain.SetSizeScale(2.0f);
	light.Update(1100);
	const L_Light& l = *Light();
	EXPECT_EQ(l.enabled, 1);
	EXPECT_EQ(l.type, uint32_t(D3DLIGHT_SPOT));
	EXPECT_EQ(l.intensity, 1.0f);
	EXPECT_EQ(l.range, 14.0f);
	EXPECT_EQ(l.attenuation[0], 0.0f);
	EXPECT_EQ(l.attenuation[1], 0.5f);
	EXPECT_EQ(l.attenuation[2], 0.0f);
	EXPECT_EQ(l.innerAngle, 3.1415927f);
	// The outer angle of 3.5 is past pi as well and is held there too.
	EXPECT_EQ(l.outerAngle, 3.1415927f);
	EXPECT_EQ(l.falloff, 2.0f);
	// The half blend scales the intensity but leaves the colours as the key gives them.
	EXPECT_EQ(l.diffuse.r, 0.5f);
	EXPECT_EQ(l.specular.g, 0.5f);
	EXPECT_EQ(l.ambient.b, 1.0f);

	// Other channels are checked here than above, and the three values within each colour differ,
	// so a swapped channel would show.
	D3DLIGHT9 sent{};
	l.ToD3DLight(sent);
	EXPECT_EQ(sent.Type, D3DLIGHT_SPOT);
	EXPECT_EQ(sent.Diffuse.g, 0.25f);
	EXPECT_EQ(sent.Specular.r, 0.75f);
	EXPECT_EQ(sent.Ambient.g, 0.0625f);
	EXPECT_EQ(sent.Range, 14.0f);
	EXPECT_EQ(sent.Attenuation1, 0.5f);
	EXPECT_EQ(sent.Theta, 3.1415927f);
	// The light points along the particle's Y axis.
	EXPECT_NEAR(sent.Direction.y, 1.0f, 1e-5f);
}

TEST_F(LightParticleTest, KeysBlendTheirColoursAndNumbers)
{
	L_LightParticle& light = StartLight(LightEffect(R"("life": 1000)",
		R"({ "time": 0, "intensity": 0.25, "range": 10, "color1": [1, 0, 0] }, { "time": 1.0, "intensity": 0.75, "range": 20, "color1": [0, 1, 0] })"));
	// Halfway through the life, so each value is the mean of its two keys: 0.25 and 0.75 give 0.5,
	// 10 and 20 give 15, and red and green meet at 0.5.
	light.Update(1500);
	EXPECT_FLOAT_EQ(Light()->intensity, 0.5f);
	EXPECT_FLOAT_EQ(Light()->range, 15.0f);
	EXPECT_FLOAT_EQ(Light()->diffuse.r, 0.5f);
	EXPECT_FLOAT_EQ(Light()->diffuse.g, 0.5f);
}

TEST_F(LightParticleTest, WithoutAFreeLightTheParticleRunsWithoutOne)
{
	std::vector<HLLIGHT> taken;
	// Runs until the manager hands out no more, so the particle started next can't get a light.
	while (HLLIGHT handle = L_LightManager::CreateLight(D3DLIGHT_POINT))
		taken.push_back(handle);
	L_LightParticle& light = StartLight(LightEffect(R"("life": 400, "loop": 0)", R"({ "time": 0 })"));
	EXPECT_EQ(light.light, nullptr);
	light.Update(1200);
	EXPECT_FALSE(light.dead);
	light.Update(1400);
	EXPECT_TRUE(light.dead);
	// These were created after m_usedBefore was taken, so they must go back before TearDown
	// compares the count.
	for (HLLIGHT handle : taken)
		L_LightManager::ReleaseLight(handle);
}

TEST_F(LightParticleTest, EmittedLightsGiveTheirLightsBackOnEveryWayOut)
{
	struct Case
	{
		const char* name;
		std::string description;
		uint32_t until; // updates every 50 ms up to here
		bool release; // the instance goes back to its pool while its lights still shine
	};
	// Both emitters with a life of 500 end at 1500, so a light that lives 300 ms is dead by about
	// 1800, well before the updates end at 2000.
	const Case cases[] = {
		// Looping lights end with their emitter (life 500).
		{"looping lights stop with their emitter",
			LightEffect(R"("life": 300, "loop": 1)", R"({ "time": 0 })", R"("emissionMode": 1, "life": 500, "maximumChildren": 3)"), 2000, false},
		{"lights die of age", LightEffect(R"("life": 300, "loop": 0)", R"({ "time": 0 })", R"("emissionMode": 1, "life": 500, "maximumChildren": 3)"),
			2000, false},
		{"lights are cleared with their instance", LightEffect(R"("life": 5000, "loop": 1)", R"({ "time": 0 })"), 1400, true}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_EffectInstance& instance = Run(c.description);
		// Shows that lights were really lit; without it the final count would also match if
		// nothing had been emitted.
		uint32_t most = 0;
		for (uint32_t now = 1050; now <= c.until; now += 50)
		{
			instance.Update(now);
			most = std::max(most, L_LightManager::GetUsedCount() - m_usedBefore);
		}
		EXPECT_GT(most, 0u);
		if (c.release)
		{
			EXPECT_GT(L_LightManager::GetUsedCount(), m_usedBefore);
			ReleaseEffectInstance(m_instance);
			m_instance = nullptr;
		}
		EXPECT_EQ(L_LightManager::GetUsedCount(), m_usedBefore);
		// The particles have a pool of their own, so a particle that gave its light back but never
		// returned itself would show only here.
		EXPECT_EQ(GetFreeLightCount(), EffectPoolSizes::lights);
	}
}
