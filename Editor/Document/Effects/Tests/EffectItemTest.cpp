// Placed effects: the setters and position operations store their values whether or not the
// item has an instance and pass them on when it has one; moving restarts the effect, shifting
// does not; the copy for undo.
#include "CEffectItem.h"
#include "L_EffectDefinition.h"
#include "L_EffectInstance.h"
#include "L_Startup.h"
#include "PlatformTime.h"

#include <gtest/gtest.h>

namespace
{
// The tests set this clock by hand. An instance's startTime then equals the value at its last
// start, which tells a restart from a plain move. It keeps its value from one test to the next.
uint32_t g_now = 0;

uint32_t TestTick(void*)
{
	return g_now;
}

// Links node, instance, definition node and definition by hand, so an item can be given an
// instance without an effect system. The fixture owns all four, and the items only point at them.
class EffectItemTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		// The fixture's address is the key under which TearDown removes the source again; TestTick
		// itself ignores it.
		InstallTickCountSource(TestTick, this);
		m_definitionNode.value = &m_definition;
		// Far longer than the ticks the tests step through, so the run cannot reach its end
		// between two checks.
		m_definition.duration = 60000;
		m_instance.definitionNode = &m_definitionNode;
		m_node.value = &m_instance;
	}
	void TearDown() override
	{
		m_instance.Stop();
		RemoveTickCountSource(this);
	}

	L_EffectDefinition m_definition; // no emitters: the run has a clock and nothing else
	L_PointerListNode m_definitionNode{};
	L_EffectInstance m_instance;
	L_PointerListNode m_node{}; // what the effect system hands out
};

L_Vector PositionOf(const CWorldItem& item)
{
	L_Vector position;
	item.GetPosition(position);
	return position;
}

TEST_F(EffectItemTest, NewItemHasTheDefaults)
{
	CEffectItem item;
	EXPECT_EQ(item.GetEffectTypeIndex(), -1);
	EXPECT_EQ(item.GetSecondTypeIndex(), -1);
	EXPECT_EQ(item.GetColor().value, 0xFFFFFFFFu);
	EXPECT_EQ(item.GetOpacity(), 1.0f);
	EXPECT_EQ(item.GetEffectScale(), 1.0f);
	EXPECT_EQ(item.GetInstance(), nullptr);
}

TEST_F(EffectItemTest, SetPositionRestartsTheEffectAndTranslateDoesNot)
{
	CEffectItem item;
	item.SetInstance(&m_node);
	// Set before the position, because SetPosition adds the offset to the height it is given: 5 +
	// 2 = 7.
	item.SetHeightOffset(2.0f);
	g_now = 1000;
	item.SetPosition(L_Vector(10.0f, 20.0f, 5.0f));
	EXPECT_EQ(PositionOf(item), L_Vector(10.0f, 20.0f, 7.0f));
	EXPECT_EQ(m_instance.position, L_Vector(10.0f, 20.0f, 7.0f));
	EXPECT_TRUE(m_instance.running);
	EXPECT_EQ(m_instance.startTime, 1000u);

	g_now = 2000;
	item.SetPosition(L_Vector(11.0f, 20.0f, 5.0f));
	EXPECT_EQ(m_instance.startTime, 2000u) << "a running effect starts over";

	g_now = 3000;
	// The height goes 7 - 2 + 2 = 7, so the drop is cancelled by the offset.
	item.Translate(L_Vector(1.0f, 0.0f, -2.0f)); // the offset is added again, as for placed objects
	EXPECT_EQ(PositionOf(item), L_Vector(12.0f, 20.0f, 7.0f));
	EXPECT_EQ(m_instance.position, L_Vector(12.0f, 20.0f, 7.0f));
	EXPECT_EQ(m_instance.startTime, 2000u);

	// The new offset replaces the old one in the current height: 7 - 2 + 5 = 10.
	item.SetHeightOffset(5.0f);
	EXPECT_EQ(m_instance.position, L_Vector(12.0f, 20.0f, 10.0f));
	EXPECT_EQ(m_instance.startTime, 2000u);
}

TEST_F(EffectItemTest, SettersStoreWithOrWithoutAnInstance)
{
	for (bool withInstance : {true, false})
	{
		SCOPED_TRACE(withInstance ? "with an instance" : "without an instance");
		CEffectItem item;
		if (withInstance)
			item.SetInstance(&m_node);
		item.SetScale(2.0f);
		item.SetScale(-1.0f); // the instance ignores it, the item keeps it
		// The item keeps 1.5 as given, while the instance's blend ends at 1.
		item.SetOpacity(1.5f);
		item.SetColor(L_Color(0xFF336699u));
		item.SetHeightOffset(1.0f);
		item.SetPosition(L_Vector(1.0f, 2.0f, 3.0f));
		item.Translate(L_Vector(1.0f, 1.0f, 0.0f));
		EXPECT_EQ(item.GetEffectScale(), -1.0f);
		EXPECT_EQ(item.GetOpacity(), 1.5f);
		EXPECT_EQ(item.GetColor().value, 0xFF336699u);
		// The height offset of 1 counts twice: 3 + 1 on placing, then 0 + 1 on the shift, giving
		// 5.
		EXPECT_EQ(PositionOf(item), L_Vector(2.0f, 3.0f, 5.0f));
		if (withInstance)
		{
			// One SetScale call drives both the time and the size scale, and both still hold the
			// earlier 2.
			EXPECT_EQ(m_instance.timeScale, 2.0f);
			EXPECT_EQ(m_instance.sizeScale, 2.0f);
			EXPECT_EQ(m_instance.blend, 1.0f);
			EXPECT_EQ(m_instance.tint.value, 0xFF336699u);
			EXPECT_EQ(m_instance.position, L_Vector(2.0f, 3.0f, 5.0f));
		}
	}
}

TEST_F(EffectItemTest, CopyFromTakesTheEffectFields)
{
	CEffectItem source;
	source.SetId(5);
	source.SetEffectTypeIndex(3);
	source.SetSecondTypeIndex(3);
	source.SetInstance(&m_node);
	source.SetScale(1.5f);
	source.SetOpacity(0.5f);
	source.SetColor(L_Color(0xFF010203u));
	source.SetLocked(1);
	CEffectItem target;
	target.CopyFrom(source);
	EXPECT_EQ(target.GetId(), 5u);
	EXPECT_EQ(target.GetEffectTypeIndex(), 3);
	EXPECT_EQ(target.GetSecondTypeIndex(), 3);
	// The copy shares the source's instance and takes no second one.
	EXPECT_EQ(target.GetInstance(), &m_instance);
	EXPECT_EQ(target.GetEffectScale(), 1.5f);
	EXPECT_EQ(target.GetOpacity(), 0.5f);
	EXPECT_EQ(target.GetColor().value, 0xFF010203u);
	// The source was locked above, so this shows that the lock is not copied.
	EXPECT_FALSE(target.IsLocked());
}

} // namespace
