// Effect systems and instances over the real pools: the run of a started instance, loops,
// culling by the view frustum, destroying and re-creating, the scales, and a model's whole use
// of an instance leaving every pool full.
#include "CountingArchive.h"
#include "EffectCaches.h"
#include "EffectPoolSizes.h"
#include "EffectPools.h"
#include "EffectRandom.h"
#include "FxGen.h"
#include "L_EffectDefinition.h"
#include "L_EffectInstance.h"
#include "L_EffectSystem.h"
#include "L_Random.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Entry 0 plays once, entry 1 loops; both last 1000 ms with no random range.
constexpr uint32_t Once = 0, Looping = 1;

class EffectSystemTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		EffectRandom().Seed(12345);
		InitEffectPools();
		for (const char* looping : {"0", "1"})
		{
			std::vector<uint8_t> bytes;
			std::string error;
			ASSERT_TRUE(fxgen::CompileJson(std::string(R"({ "format": "EFTD", "duration": 1000, "looping": )") + looping + " }", bytes, error)) << error;
			m_archive.Add(bytes);
		}
		SetEffectDefinitionTable(2, &m_archive);
	}

	void TearDown() override
	{
		FreeEffectPools();
		FreeEffectDefinitionTable();
	}

	// A started instance of the definition, as placed effects make them.
	L_EffectInstance& Started(uint32_t entry, uint32_t now, bool frustumTest = false)
	{
		L_PointerListNode* definition = AcquireEffectDefinition(entry);
		EXPECT_NE(definition, nullptr);
		L_PointerListNode* handle = m_system.CreateInstance(definition, frustumTest);
		EXPECT_NE(handle, nullptr);
		L_EffectInstance& instance = *static_cast<L_EffectInstance*>(handle->value);
		instance.Start(now);
		m_handles.push_back(handle);
		return instance;
	}

	CountingArchive m_archive;
	L_EffectSystem m_system;
	std::vector<L_PointerListNode*> m_handles;
};
}

TEST_F(EffectSystemTest, AOnceInstanceStopsAtItsLifeAndLeavesTheRunningList)
{
	L_EffectInstance& instance = Started(Once, 5000);
	EXPECT_EQ(instance.life, 1000u);
	EXPECT_EQ(m_system.GetRunningCount(), 1u);
	m_system.Update(5999);
	EXPECT_TRUE(instance.running);
	EXPECT_FALSE(instance.finished);
	// No elements are left to die out, so the stop also finishes it.
	m_system.Update(6000);
	EXPECT_FALSE(instance.running);
	EXPECT_TRUE(instance.finished);
	EXPECT_EQ(m_system.GetRunningCount(), 0u);
	EXPECT_EQ(instance.runningNode, nullptr);
}

TEST_F(EffectSystemTest, ALoopRestartsOnlyAfterItsLifeHasPassed)
{
	L_EffectInstance& instance = Started(Looping, 5000);
	struct Step
	{
		uint32_t now, startAfter;
	};
	// A long gap moves the period start by whole durations to the last one begun before now.
	const Step steps[] = {{6000, 5000}, {6001, 6000}, {7000, 6000}, {7001, 7000}, {20500, 20000}};
	for (const Step& step : steps)
	{
		m_system.Update(step.now);
		EXPECT_EQ(instance.startTime, step.startAfter) << step.now;
		EXPECT_TRUE(instance.running);
	}
	EXPECT_EQ(m_system.GetRunningCount(), 1u);
}

TEST_F(EffectSystemTest, TheFrustumTestKeepsASphereOfFiveUnits)
{
	// Looking down +y from the origin, the far plane at 100: an instance beyond it by less than
	// five units is updated, by more it is not.
	L_Projection projection;
	projection.Set(0.7853982f, 1.25f, 1.0f, 100.0f);
	L_Rasterizer::SetProjectionMatrix(projection);
	L_Rasterizer::SetViewMatrix(L_Vector(0, 0, 0), L_Vector(0, 10, 0), L_Vector(0, 0, 1));
	struct Case
	{
		float beyond;
		bool updated;
	};
	for (const Case c : {Case{4.9f, true}, Case{5.1f, false}})
	{
		L_EffectInstance& instance = Started(Looping, 5000, true);
		instance.position = L_Vector(0, 100.0f + c.beyond, 0);
		m_system.Update(6001);
		EXPECT_EQ(instance.updated != 0, c.updated) << c.beyond;
		// A frozen instance keeps its clock until it is seen again.
		EXPECT_EQ(instance.startTime, c.updated ? 6000u : 5000u) << c.beyond;
	}
	EXPECT_EQ(m_system.GetEye().y, 0.0f);

	// Out of view and stopped: finished without an update.
	L_EffectInstance& stopped = Started(Looping, 5000, true);
	stopped.position = L_Vector(0, 200, 0);
	stopped.Stop();
	m_system.Update(6001);
	EXPECT_TRUE(stopped.finished);
	EXPECT_EQ(stopped.updated, 0);
	EXPECT_EQ(stopped.runningNode, nullptr);
}

TEST_F(EffectSystemTest, ADestroyedRunningInstanceLeavesTheRunningList)
{
	L_PointerListNode* definition = AcquireEffectDefinition(Looping);
	L_PointerListNode* handle = m_system.CreateInstance(definition, false);
	static_cast<L_EffectInstance*>(handle->value)->Start(1000);
	m_system.DestroyInstance(handle);
	EXPECT_EQ(m_system.GetRunningCount(), 0u);
	// Re-created and started before the next update: listed once, and the reference taken
	// for the first instance is still the caller's.
	EXPECT_EQ(GetEffectDefinitionCounts(Looping).references, 1u);
	L_PointerListNode* again = m_system.CreateInstance(definition, false);
	L_EffectInstance* instance = static_cast<L_EffectInstance*>(again->value);
	instance->Start(1500);
	EXPECT_EQ(m_system.GetRunningCount(), 1u);
	m_system.Update(1600);
	EXPECT_EQ(m_system.GetRunningCount(), 1u);
	EXPECT_EQ(m_system.GetRunningList().GetHead()->value, instance);
	m_system.DestroyInstance(again);
	m_system.DestroyInstance(nullptr);
	ReleaseEffectDefinitionNode(definition);
	EXPECT_EQ(GetFreeEffectInstanceCount(), EffectPoolSizes::instances);
}

TEST_F(EffectSystemTest, AModelsUseOfAnInstanceLeavesEveryPoolFull)
{
	// Create, start, move, stop, destroy, release, as a model does with its effect attachments.
	for (int round = 0; round < 2; ++round)
	{
		L_PointerListNode* definition = AcquireEffectDefinition(Once);
		L_PointerListNode* blank = AcquireBlankEffectDefinition();
		L_PointerListNode* handle = m_system.CreateInstance(definition, true);
		L_PointerListNode* other = m_system.CreateInstance(blank, true);
		ASSERT_NE(handle, nullptr);
		ASSERT_NE(other, nullptr);
		L_EffectInstance& instance = *static_cast<L_EffectInstance*>(handle->value);
		instance.Start(100);
		instance.position = L_Vector(1, 2, 3);
		instance.Stop();
		m_system.Update(150);
		m_system.DestroyInstance(handle);
		m_system.DestroyInstance(other);
		ReleaseEffectDefinitionNode(definition);
		ReleaseEffectDefinitionNode(blank);
	}
	EXPECT_EQ(GetFreeEffectInstanceCount(), EffectPoolSizes::instances);
	EXPECT_EQ(GetEffectDefinitionCounts(Once).free, EffectPoolSizes::definitions);
	EXPECT_EQ(GetEffectDefinitionCounts(Once).used, 0u);
	EXPECT_EQ(m_system.GetInstanceCount(), 0u);
	EXPECT_EQ(m_system.GetRunningCount(), 0u);
}

TEST_F(EffectSystemTest, CreationNeedsADefinitionAndAFreeInstance)
{
	EXPECT_EQ(m_system.CreateInstance(nullptr, false), nullptr);
	EXPECT_EQ(GetFreeEffectInstanceCount(), EffectPoolSizes::instances);
	L_PointerListNode* definition = AcquireEffectDefinition(Once);
	std::vector<L_PointerListNode*> handles;
	for (uint32_t i = 0; i < EffectPoolSizes::instances; ++i)
		handles.push_back(m_system.CreateInstance(definition, false));
	EXPECT_EQ(m_system.CreateInstance(definition, false), nullptr);
	// A second release of an instance does not put it in the pool twice.
	L_EffectInstance* instance = static_cast<L_EffectInstance*>(handles[0]->value);
	m_system.DestroyInstance(handles[0]);
	ReleaseEffectInstance(instance);
	EXPECT_EQ(GetFreeEffectInstanceCount(), 1u);
	for (uint32_t i = 1; i < handles.size(); ++i)
		m_system.DestroyInstance(handles[i]);
	EXPECT_EQ(GetFreeEffectInstanceCount(), EffectPoolSizes::instances);
	ReleaseEffectDefinitionNode(definition);
}

TEST_F(EffectSystemTest, StartsScalesAndBlend)
{
	L_EffectInstance& instance = Started(Once, 5000);
	instance.Start(5500); // running: nothing changes
	EXPECT_EQ(instance.startTime, 5000u);
	EXPECT_EQ(m_system.GetRunningCount(), 1u);
	struct Case
	{
		float blend, expectedBlend;
		float scale, expectedScale;
	};
	const Case cases[] = {{-0.5f, 0.0f, 0.0f, 1.0f}, {2.0f, 1.0f, -1.0f, 1.0f}, {0.25f, 0.25f, 3.0f, 3.0f}};
	for (const Case& c : cases)
	{
		instance.SetBlend(c.blend);
		instance.SetTimeScale(c.scale);
		instance.SetSizeScale(c.scale);
		EXPECT_EQ(instance.blend, c.expectedBlend) << c.blend;
		EXPECT_EQ(instance.timeScale, c.expectedScale) << c.scale;
		EXPECT_EQ(instance.sizeScale, c.expectedScale) << c.scale;
	}
	// Stopped, then started again: a new run from the new time, listed once.
	instance.Stop();
	instance.Start(7000);
	EXPECT_EQ(instance.startTime, 7000u);
	EXPECT_EQ(m_system.GetRunningCount(), 1u);
	// The life draws the duration range from the effect generator.
	L_EffectDefinition& definition = *instance.GetDefinition();
	definition.durationRange = 500;
	instance.Stop();
	EffectRandom().Seed(7);
	instance.Start(8000);
	EffectRandom().Seed(7);
	EXPECT_EQ(instance.life, 1000u + RandomEffectInt(500));
}
