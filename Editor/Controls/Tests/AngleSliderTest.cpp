// The angle dial: the value from a point for each zero direction, the cone and signed modes and
// what they display, the keys (which never call the owner back), and the colour swatch, the
// other engine control of its kind: a cancelled chooser keeps the colour.
#include "AngleSliderModel.h"
#include "ColourChooser.h"
#include "ColourSwatchModel.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

namespace
{
// A 100 x 100 dial: centre (50, 50).
class AngleSliderTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		m_dial.ApplyDefaults();
		m_dial.Layout(100, 100);
		m_dial.SetChangeCallback([this]
			{ ++m_changes; });
	}

	AngleSliderModel m_dial;
	int m_changes = 0;
};

// Answers the next Choose with a colour, or cancels.
class ScriptedChooser final : public ColourChooser
{
public:
	bool Choose(void*, uint32_t& colour) override
	{
		++opened;
		shown = colour;
		if (cancel)
			return false;
		colour = answer;
		return true;
	}

	bool cancel = false;
	uint32_t answer = 0;
	uint32_t shown = 0;
	int opened = 0;
};
}

TEST_F(AngleSliderTest, TheLayoutFollowsTheSmallerSide)
{
	EXPECT_EQ(m_dial.GetCentreX(), 50);
	EXPECT_EQ(m_dial.GetCentreY(), 50);
	EXPECT_EQ(m_dial.GetRimRadius(), 42);
	m_dial.Layout(120, 30); // 15 - 7 is below 11
	EXPECT_EQ(m_dial.GetCentreX(), 15);
	EXPECT_EQ(m_dial.GetRimRadius(), AngleSliderModel::DefaultRimRadius);
	EXPECT_EQ(m_dial.GetMaximum(), 359);
}

TEST_F(AngleSliderTest, APointGivesTheAngleClockwiseFromTheZeroDirection)
{
	struct Case
	{
		AngleSliderModel::ZeroDirection zero;
		int32_t x, y;
		int32_t value;
	};
	const Case cases[] = {
		{AngleSliderModel::ZeroTop, 50, 50, 0}, // the centre
		{AngleSliderModel::ZeroTop, 90, 50, 90}, // right
		{AngleSliderModel::ZeroTop, 50, 90, 180}, // below
		{AngleSliderModel::ZeroTop, 10, 50, 270},
		{AngleSliderModel::ZeroTop, 50, 10, 0},
		{AngleSliderModel::ZeroTop, 36, 88, 200},
		{AngleSliderModel::ZeroRight, 90, 50, 0},
		{AngleSliderModel::ZeroRight, 50, 90, 90},
		{AngleSliderModel::ZeroBottom, 10, 50, 90},
		{AngleSliderModel::ZeroLeft, 50, 10, 90},
	};
	for (const Case& c : cases)
	{
		m_dial.SetZeroDirection(c.zero);
		m_dial.Press(c.x, c.y);
		m_dial.Release(c.x, c.y);
		EXPECT_EQ(m_dial.GetValue(), c.value) << c.zero << " " << c.x << "," << c.y;
	}
}

TEST_F(AngleSliderTest, ConeAndSignedModesBendTheValueAndWhatIsShown)
{
	struct Case
	{
		bool cone, isSigned;
		int32_t x, y;
		int32_t value, shown;
	};
	const Case cases[] = {
		{true, false, 36, 88, 160, 320}, // 200 as a cone's half angle
		{false, true, 85, 71, 90, 90}, // 120
		{false, true, 36, 88, 270, -90}, // 200
		{false, true, 10, 50, 270, -90},
		{false, true, 90, 50, 90, 90},
		{false, false, 36, 88, 200, 200},
	};
	for (const Case& c : cases)
	{
		m_dial.SetCone(c.cone);
		m_dial.SetSigned(c.isSigned);
		m_dial.Press(c.x, c.y);
		EXPECT_EQ(m_dial.GetValue(), c.value) << c.x << "," << c.y;
		EXPECT_EQ(m_dial.GetDisplayedValue(), c.shown) << c.x << "," << c.y;
		m_dial.Release(c.x, c.y);
	}
}

TEST_F(AngleSliderTest, KeysStepAndWrapAndNeverCallBack)
{
	struct Case
	{
		bool cone;
		int32_t from;
		AngleSliderModel::Key key;
		int32_t to;
	};
	const Case cases[] = {
		{false, 5, AngleSliderModel::KeyPageUp, 355},
		{false, 355, AngleSliderModel::KeyPageDown, 5},
		{false, 359, AngleSliderModel::KeyRight, 0},
		{false, 0, AngleSliderModel::KeyUp, 359},
		{false, 0, AngleSliderModel::KeyLeft, 359},
		{false, 17, AngleSliderModel::KeyDown, 18},
		{false, 200, AngleSliderModel::KeyEnd, 0},
		{false, 200, AngleSliderModel::KeyHome, 0},
		{true, 5, AngleSliderModel::KeyPageUp, 5}, // 355, folded back
	};
	for (const Case& c : cases)
	{
		m_dial.SetCone(c.cone);
		m_dial.SetValue(c.from);
		m_dial.PressKey(c.key);
		EXPECT_EQ(m_dial.GetValue(), c.to) << c.from << " key " << c.key;
	}
	EXPECT_EQ(m_changes, 0);
	// The mouse calls back on the press, every move and the release; a click on the centre too.
	m_dial.Press(50, 50);
	m_dial.Drag(90, 50);
	m_dial.Release(90, 50);
	EXPECT_EQ(m_changes, 3);
	m_dial.Drag(50, 90); // no longer dragging
	EXPECT_EQ(m_dial.GetValue(), 90);
}

TEST_F(AngleSliderTest, ACancelledChooserKeepsTheColour)
{
	ColourSwatchModel swatch;
	swatch.SetColor(0x00123456);
	EXPECT_FALSE(swatch.Pick(nullptr)); // no chooser installed: nothing opens
	ScriptedChooser chooser;
	ColourChooser* previous = SetColourChooser(&chooser);
	chooser.cancel = true;
	EXPECT_FALSE(swatch.Pick(nullptr));
	EXPECT_EQ(swatch.GetColor(), 0x00123456u);
	EXPECT_EQ(chooser.shown, 0x00123456u);
	chooser.cancel = false;
	chooser.answer = 0x7F0000FFu;
	EXPECT_TRUE(swatch.Pick(nullptr));
	EXPECT_EQ(swatch.GetColor(), 0x000000FFu); // the top byte is always 0
	EXPECT_EQ(chooser.opened, 2);
	SetColourChooser(previous);
}
