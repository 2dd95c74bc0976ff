// The keyframe timeline: the linked path's ticks and guides, and the clicks that add, drag and
// remove keys while the first and last keys stay put.
#include "KeyframeTimelineModel.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A 200 x 100 timeline whose curve has keys at times 0, 0.5 (pixel 100) and 1.
class TimelineTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		m_timeline.SetSize(200, 100);
		ThreeKeys();
	}

	void ThreeKeys()
	{
		L_HermiteSpline& curve = m_timeline.GetCurve();
		curve.Reset();
		curve.AddKey(L_Vector(0.0f, 0.2f, 0.0f));
		curve.AddKey(L_Vector(0.5f, 0.5f, 0.0f));
		curve.AddKey(L_Vector(1.0f, 0.8f, 0.0f));
		curve.ComputeTangents(false);
	}

	std::vector<float> Times() const
	{
		std::vector<float> times;
		const L_HermiteSpline& curve = m_timeline.GetCurve();
		for (uint32_t i = 0; i < curve.GetKeyCount(); ++i)
			times.push_back(curve.FindKey(int(i))->position.x);
		return times;
	}

	KeyframeTimelineModel m_timeline;
};

// A straight path along x through the given points, measuring its length, lasting duration ms.
L_HermiteSpline StraightPath(std::vector<float> xs, uint32_t duration)
{
	L_HermiteSpline path;
	path.SetArcLength(true);
	path.SetDuration(duration);
	for (float x : xs)
		path.AddKey(L_Vector(x, 0.0f, 0.0f));
	path.ComputeTangents(true);
	return path;
}
}

TEST_F(TimelineTest, A120UnitPathTicksEvery10UnitsAndA30SecondOneEverySecond)
{
	const L_HermiteSpline path = StraightPath({0.0f, 60.0f, 120.0f}, 30000);
	const float length = path.GetTotalLength();
	ASSERT_NEAR(length, 120.0f, 0.05f); // measured by samples, a little short
	m_timeline.SetLinkedPath(&path);

	std::vector<float> ticks;
	m_timeline.GetLengthTicks(ticks);
	ASSERT_EQ(ticks.size(), 12u);
	EXPECT_FLOAT_EQ(ticks[0], 0.0f);
	EXPECT_FLOAT_EQ(ticks[1], 10.0f / length);
	EXPECT_FLOAT_EQ(ticks[11], 110.0f / length);

	m_timeline.GetTimeTicks(ticks);
	ASSERT_EQ(ticks.size(), 30u);
	EXPECT_FLOAT_EQ(ticks[1], 1.0f / 30.0f);
	EXPECT_FLOAT_EQ(ticks[29], 29.0f / 30.0f);

	// The guides stand at each key's share of the length.
	std::vector<float> guides;
	m_timeline.GetGuides(guides);
	ASSERT_EQ(guides.size(), 3u);
	EXPECT_NEAR(guides[1], 0.5f, 0.001f);
	EXPECT_FLOAT_EQ(guides[2], 1.0f);
}

TEST_F(TimelineTest, TicksThinOutWithTheCount)
{
	struct Case
	{
		int32_t count;
		size_t ticks;
		float second;
	};
	const Case cases[] = {
		{0, 0, 0.0f},
		{50, 50, 1.0f},
		{51, 11, 5.0f},
		{100, 20, 5.0f},
		{101, 11, 10.0f},
	};
	for (const Case& c : cases)
	{
		std::vector<float> ticks;
		KeyframeTimelineModel::Ticks(c.count, ticks, 1.0f);
		ASSERT_EQ(ticks.size(), c.ticks) << c.count;
		if (c.ticks > 1)
		{
			EXPECT_EQ(ticks[1], c.second) << c.count;
		}
	}
}

TEST_F(TimelineTest, APathThatDoesNotMeasureLengthGetsEvenGuidesAndNoTicks)
{
	L_HermiteSpline path = StraightPath({0.0f, 10.0f, 20.0f, 30.0f}, 30000);
	path.SetArcLength(false);
	m_timeline.SetLinkedPath(&path);
	std::vector<float> values;
	m_timeline.GetGuides(values);
	EXPECT_EQ(values, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
	m_timeline.GetLengthTicks(values);
	EXPECT_TRUE(values.empty());
	m_timeline.GetTimeTicks(values);
	EXPECT_TRUE(values.empty());
}

TEST_F(TimelineTest, FirstAndLastKeysAreNeverDraggedOrRemoved)
{
	// A click on either end adds a key beside it instead.
	EXPECT_TRUE(m_timeline.Press(0, 50, false));
	EXPECT_FALSE(m_timeline.IsDragging());
	EXPECT_EQ(Times(), (std::vector<float>{0.0f, 0.0f, 0.5f, 1.0f}));
	m_timeline.Release();
	EXPECT_TRUE(m_timeline.Press(199, 50, false));
	EXPECT_FALSE(m_timeline.IsDragging());
	EXPECT_EQ(Times(), (std::vector<float>{0.0f, 0.0f, 0.5f, 0.995f, 1.0f}));

	// Shift near the ends removes the nearest inner key only when it is close enough.
	ThreeKeys();
	EXPECT_FALSE(m_timeline.Press(0, 50, true));
	EXPECT_FALSE(m_timeline.Press(200, 50, true));
	EXPECT_EQ(m_timeline.GetCurve().GetKeyCount(), 3u);
}

TEST_F(TimelineTest, AShiftClickMoreThan6PixelsFromEveryInnerKeyChangesNothing)
{
	EXPECT_FALSE(m_timeline.Press(107, 30, true));
	EXPECT_FALSE(m_timeline.Press(93, 30, true));
	EXPECT_EQ(m_timeline.GetCurve().GetKeyCount(), 3u);
	EXPECT_TRUE(m_timeline.Press(106, 30, true));
	EXPECT_EQ(Times(), (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(TimelineTest, AClickNearAnInnerKeyDragsItsValue)
{
	EXPECT_TRUE(m_timeline.Press(104, 40, false));
	ASSERT_TRUE(m_timeline.IsDragging());
	EXPECT_EQ(m_timeline.GetDraggedKey(), 1);
	EXPECT_FLOAT_EQ(m_timeline.GetCurve().FindKey(1)->position.y, 0.6f);
	EXPECT_TRUE(m_timeline.Drag(150, 25));
	EXPECT_FLOAT_EQ(m_timeline.GetCurve().FindKey(1)->position.y, 0.75f);
	EXPECT_FLOAT_EQ(m_timeline.GetCurve().FindKey(1)->position.x, 0.5f); // the time stays
	m_timeline.Release();
	EXPECT_FALSE(m_timeline.Drag(150, 10));
	EXPECT_FLOAT_EQ(m_timeline.GetCurve().FindKey(1)->position.y, 0.75f);
}

TEST_F(TimelineTest, AClickAwayFromTheKeysInsertsOneInTimeOrder)
{
	EXPECT_TRUE(m_timeline.Press(150, 10, false));
	EXPECT_EQ(Times(), (std::vector<float>{0.0f, 0.5f, 0.75f, 1.0f}));
	EXPECT_FLOAT_EQ(m_timeline.GetCurve().FindKey(2)->position.y, 0.9f);
	EXPECT_TRUE(m_timeline.Press(40, 100, false));
	EXPECT_EQ(Times(), (std::vector<float>{0.0f, 0.2f, 0.5f, 0.75f, 1.0f}));
	EXPECT_FLOAT_EQ(m_timeline.GetCurve().FindKey(1)->position.y, 0.0f);
	// With fewer than two keys nothing happens.
	KeyframeTimelineModel empty;
	EXPECT_FALSE(empty.Press(10, 10, false));
}
