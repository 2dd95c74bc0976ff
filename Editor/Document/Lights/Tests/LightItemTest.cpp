// The point light's keys over the day: where a key is found or added, which key is nearest, and
// how the values between two keys blend, the day wrapping round at midnight.
#include "CLightItem.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Key
{
	float time;
	float range = 8.0f;
	uint8_t priority = 0;
	L_Color color = L_Color::White;
	uint8_t enabled = 0;
};

// A light holding exactly these keys.
void Fill(CLightItem& light, const std::vector<Key>& keys)
{
	light.DeleteKeyframes();
	for (const Key& k : keys)
	{
		CLightKeyframe* key = light.SetKeyframe(k.color, L_Color::Black, k.time);
		key->range = k.range;
		key->priority = k.priority;
		key->enabled = k.enabled;
	}
}

std::vector<float> Times(const CLightItem& light)
{
	std::vector<float> times;
	for (const auto& key : light.GetKeyframes())
		times.push_back(key->time);
	return times;
}
}

TEST(LightItemTest, ANewLightHasOneWhiteKeyAtMidnightThatIsNotSwitchedOn)
{
	CLightItem light;
	ASSERT_EQ(light.GetKeyframeCount(), 1u);
	const CLightKeyframe& key = *light.GetKeyframes()[0];
	EXPECT_EQ(key.time, 0.0f);
	EXPECT_EQ(key.diffuseColor, L_Color::White);
	EXPECT_EQ(key.enabled, 0);
	EXPECT_EQ(key.range, 8.0f);
	// With one key every time gives that key's values.
	for (float t : {0.0f, 0.3f, 1.0f})
	{
		EXPECT_EQ(light.GetRangeAt(t), 8.0f) << t;
		EXPECT_EQ(light.GetColorAt(t), L_Color::White) << t;
		EXPECT_EQ(light.GetLinearAttenuationAt(t), 1.0f) << t;
	}
}

TEST(LightItemTest, SetKeyframeReplacesANearKeyAndInsertsOthersInTimeOrder)
{
	CLightItem light;
	light.SetKeyframe(L_Color::Red, L_Color::Black, 0.5f);
	light.SetKeyframe(L_Color::Blue, L_Color::Black, 0.25f);
	light.SetKeyframe(L_Color::Green, L_Color::Black, 0.9f);
	EXPECT_EQ(Times(light), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.9f}));

	struct Case
	{
		float time;
		float replaced;
		const char* what;
	};
	const Case cases[] = {
		{0.9995f, 0.0f, "just before midnight: the key at 0"},
		{0.5004f, 0.5f, "within the tolerance"},
		{0.2495f, 0.25f, "within the tolerance below"},
	};
	for (const Case& c : cases)
	{
		light.GetKeyframes()[0]->changed = 1;
		CLightKeyframe* key = light.SetKeyframe(L_Color::Yellow, L_Color::Grey, c.time);
		EXPECT_EQ(key->time, c.replaced) << c.what;
		EXPECT_EQ(key->diffuseColor, L_Color::Yellow) << c.what;
		EXPECT_EQ(key->secondColor, L_Color::Grey) << c.what;
		EXPECT_EQ(key->changed, 0) << c.what;
		EXPECT_EQ(light.GetKeyframeCount(), 4u) << c.what;
	}
	EXPECT_EQ(light.FindKeyframe(0.7f), nullptr);
}

TEST(LightItemTest, GetKeyframeAtGivesTheNearestKeyAndTheLaterOfTwoEquallyNear)
{
	CLightItem light;
	Fill(light, {{0.0f}, {0.5f}});
	struct Case
	{
		float t, expected;
	};
	for (const Case& c : {Case{0.25f, 0.5f}, Case{0.2f, 0.0f}, Case{0.3f, 0.5f}, Case{0.9f, 0.5f}, Case{-1.0f, 0.0f}})
		EXPECT_EQ(light.GetKeyframeAt(c.t)->time, c.expected) << c.t;
	light.DeleteKeyframes();
	EXPECT_EQ(light.GetKeyframeAt(0.5f), nullptr);
}

TEST(LightItemTest, ValuesBlendBetweenKeysAndWrapRoundTheDay)
{
	CLightItem light;
	Fill(light, {{0.0f, 8.0f, 1, L_Color(0, 0, 0, 255)}, {0.5f, 16.0f, 0, L_Color(255, 255, 255, 255)}});
	EXPECT_FLOAT_EQ(light.GetRangeAt(0.25f), 12.0f);
	// After the last key the day's first key comes again, at 1.
	EXPECT_FLOAT_EQ(light.GetRangeAt(0.75f), 12.0f);
	// Priorities truncate: 1 -> 0 is 0 as soon as the blend starts.
	for (float t : {0.01f, 0.25f, 0.49f})
		EXPECT_EQ(light.GetPriorityAt(t), 0) << t;
	EXPECT_EQ(light.GetPriorityAt(0.0f), 1);
	// Channels 0 and 255 half way give 127: the packing truncates.
	const L_Color half = light.GetColorAt(0.25f);
	EXPECT_EQ(half.GetRed(), 127u);
	EXPECT_EQ(half.GetBlue(), 127u);
	EXPECT_EQ(half.GetAlpha(), 255u);
	// Enabled is the lower key's, not blended.
	Fill(light, {{0.0f, 8.0f, 0, L_Color::White, 1}, {0.5f, 8.0f, 0, L_Color::White, 0}});
	EXPECT_EQ(light.GetEnabledAt(0.49f), 1);
	EXPECT_EQ(light.GetEnabledAt(0.5f), 0);
}

TEST(LightItemTest, KeysAllAfterTheTimeBlendFromThePreviousDaysLastKey)
{
	// Keys read from a file need not start at midnight.
	CLightItem light;
	Fill(light, {{0.6f, 10.0f}, {0.8f, 2.0f}});
	CLightKeyframe lower, upper;
	float fraction = 0.0f;
	ASSERT_TRUE(light.GetBracketingKeyframes(0.3f, lower, upper, fraction));
	EXPECT_EQ(lower.time, 0.8f);
	EXPECT_EQ(upper.time, 0.6f);
	EXPECT_FLOAT_EQ(fraction, 0.625f); // from -0.2 to 0.6
	EXPECT_FLOAT_EQ(light.GetRangeAt(0.3f), 2.0f + (10.0f - 2.0f) * 0.625f);
	// After the last key: towards the next day's first key at 1.6.
	EXPECT_FLOAT_EQ(light.GetRangeAt(0.9f), 2.0f + (10.0f - 2.0f) * 0.125f);
	// The blend meets itself at midnight.
	EXPECT_FLOAT_EQ(light.GetRangeAt(0.0f), light.GetRangeAt(1.0f));

	CLightItem single;
	EXPECT_FALSE(single.GetBracketingKeyframes(0.3f, lower, upper, fraction));
}

TEST(LightItemTest, CopyFromTakesTheItemAndEveryKeySortedButNotTheEngineParts)
{
	CLightItem source;
	source.SetId(7);
	source.SetName(L_String("Lamp"));
	source.SetPosition(L_Vector(3.0f, 4.0f, 5.0f));
	Fill(source, {{0.0f, 4.0f}, {0.3f, 5.0f}, {0.7f, 6.0f}});
	source.SetPriority(9);

	CLightItem copy;
	copy.SetModelId(99);
	copy.CopyFrom(source);
	EXPECT_EQ(copy.GetId(), 7u);
	EXPECT_EQ(copy.GetPriority(), 9);
	L_String name;
	copy.GetName(name);
	EXPECT_TRUE(name == L_String("Lamp"));
	L_Vector position;
	copy.GetPosition(position);
	EXPECT_EQ(position.y, 4.0f);
	EXPECT_EQ(Times(copy), (std::vector<float>{0.0f, 0.3f, 0.7f}));
	EXPECT_EQ(copy.GetKeyframes()[2]->range, 6.0f);
	EXPECT_EQ(copy.GetModelId(), 99);
	EXPECT_EQ(copy.GetEngineLight(), nullptr);
	// The copy's keys are its own.
	source.GetKeyframes()[1]->range = 50.0f;
	EXPECT_EQ(copy.GetKeyframes()[1]->range, 5.0f);
}
