// Helpers of the effect runtime tests: a definition compiled from an fxgen description, a
// particle that records the notifications its motion sends, and runs of a definition on the
// real pools.
#pragma once

#include "EffectPools.h"
#include "EffectRandom.h"
#include "FxGen.h"
#include "L_EffectDefinition.h"
#include "L_EffectElement.h"
#include "L_EffectInstance.h"
#include "L_EffectParticle.h"
#include "L_Random.h"
#include "L_Startup.h"
#include "MemoryFileSupport.h"
#include "PlaneGround.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline bool ReadEffect(const std::string& description, L_EffectDefinition& definition)
{
	Bytes bytes;
	std::string error;
	if (!fxgen::CompileJson(description, bytes, error))
	{
		ADD_FAILURE() << error;
		return false;
	}
	L_File file;
	OpenBytes(file, bytes);
	return definition.Read(file);
}

// Records what the motion tells its owner.
class RecordingParticle final : public L_EffectParticle
{
public:
	struct Call
	{
		bool stop;
		uint32_t now, time;
		int32_t surface;
		bool notify;
		bool operator==(const Call&) const = default;
	};

	uint32_t GetKind() const override { return KindSprite; }
	void Update(uint32_t) override {}
	void Stop(uint32_t now, uint32_t time, int32_t surface, bool notify) override
	{
		L_EffectParticle::Stop(now, time, surface, notify);
		calls.push_back({true, now, time, surface, notify});
	}
	void OnGroundHit(uint32_t now, uint32_t time, int32_t surface) override
	{
		calls.push_back({false, now, time, surface, false});
	}

	std::vector<Call> calls;
};

// Runs of one definition on the real pools: an instance bound to the definition through a node
// of its own (no cache), started and updated by hand.
class EffectRunTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		EffectRandom().Seed(12345);
		InitEffectPools();
	}
	void TearDown() override
	{
		if (m_instance != nullptr)
			ReleaseEffectInstance(m_instance);
		FreeEffectPools();
		EffectRandomness = 1;
	}

	L_EffectInstance& Run(const std::string& description, uint32_t start)
	{
		if (m_instance != nullptr)
			ReleaseEffectInstance(m_instance);
		EXPECT_TRUE(ReadEffect(description, m_definition));
		m_node.value = &m_definition;
		m_instance = AcquireEffectInstance(&m_node, false);
		m_instance->Start(start);
		return *m_instance;
	}

	L_EffectElement& Element(uint32_t index = 0)
	{
		L_PointerListNode* node = m_instance->GetElements().GetHead();
		for (uint32_t i = 0; i < index && node != nullptr; ++i)
			node = node->next;
		EXPECT_NE(node, nullptr);
		return *static_cast<L_EffectElement*>(node->value);
	}

	template <typename Child>
	std::vector<Child*> Children(uint32_t element = 0)
	{
		std::vector<Child*> children;
		for (L_PointerListNode* node = Element(element).GetChildren().GetHead(); node != nullptr; node = node->next)
			children.push_back(static_cast<Child*>(node->value));
		return children;
	}

	L_EffectDefinition m_definition;
	L_PointerListNode m_node{nullptr, nullptr, nullptr};
	L_EffectInstance* m_instance = nullptr;
};
