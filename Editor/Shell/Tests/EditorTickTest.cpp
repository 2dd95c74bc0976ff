// One tick of each frame timer: nothing before the 3D view exists; the sounds first on both
// timers, with hint 25 in sounds mode; the picture's work in its order on timer 5 and the
// view's input on timer 6; the view made active, its input suspended, when the cursor comes
// over it.
#include "EditorTick.h"
#include "ShellCommands.h"
#include "ShellTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Runs EditorTick against a host that writes each action it is asked for as a word into one list,
// so a test can compare a whole tick, order included, with an expected list. The hint receiver
// appends to that same list, which shows where a hint falls between the host's calls. Questions
// such as HasView answer from fields the test sets and leave no entry.
class RecordingTickHost : public TickHost
{
public:
	bool HasView() const override { return hasView; }
	void UpdateSounds() override { calls.push_back("sounds"); }
	void RefreshToolBar() override { calls.push_back("toolbar"); }
	void StepCloth(uint32_t milliseconds) override { calls.push_back("cloth " + std::to_string(milliseconds)); }
	void StepCameraPathPreview() override { calls.push_back("preview"); }
	void AnimateWater(uint32_t tick) override { calls.push_back("water " + std::to_string(tick)); }
	void InvalidateView() override { calls.push_back("invalidate"); }
	void ProcessViewInput() override { calls.push_back("input"); }
	bool IsViewActive() const override { return viewActive; }
	bool IsCursorOverView() const override { return cursorOver; }
	void ActivateView() override
	{
		// The flag must change here, as the tick after the activation asks IsViewActive again and
		// would otherwise activate the view a second time.
		viewActive = true;
		calls.push_back("activate");
	}
	void SuspendViewInput() override { calls.push_back("suspend"); }
	// A fixed count, so the water entry is "water 1234" in each run.
	uint32_t GetTickCount() const override { return 1234; }

	bool hasView = true;
	bool viewActive = true;
	bool cursorOver = false;
	std::vector<std::string> calls;
};

class HintLog : public HintReceiver
{
public:
	explicit HintLog(std::vector<std::string>& calls) : m_calls(calls) {}
	void OnUpdate(HintReceiver*, uint32_t family, int32_t code) override
	{
		m_calls.push_back("hint " + std::to_string(family) + "/" + std::to_string(code));
	}

private:
	std::vector<std::string>& m_calls;
};

class EditorTickTest : public ShellDocumentTest
{
protected:
	void SetUp() override
	{
		ShellDocumentTest::SetUp();
		m_hints.SetPanel(&m_panel);
		m_tick.SetDocument(m_document.get());
	}

	std::vector<std::string> Tick(EditorTimer timer)
	{
		// Cleared first, so the list returned holds this tick alone.
		m_host.calls.clear();
		m_tick.OnTimer(timer);
		return m_host.calls;
	}

	// Members are constructed in this order: the panel takes a reference to the host's list and
	// the tick takes the host and the hints, so both come after what they use.
	RecordingTickHost m_host;
	UpdateHints m_hints;
	HintLog m_panel{m_host.calls};
	EditorTick m_tick{m_host, m_hints};
};
}

TEST_F(EditorTickTest, EachTimerDoesItsWorkInOrder)
{
	using List = std::vector<std::string>;
	EXPECT_EQ(Tick(TimerPicture), (List{"sounds", "toolbar", "cloth 40", "preview", "water 1234", "invalidate"}));
	EXPECT_EQ(Tick(TimerInput), (List{"sounds", "input"}));
}

TEST_F(EditorTickTest, SoundsModeSendsHint25OnBothTimers)
{
	Document().SetToolMode(ModeSounds);
	const std::vector<std::string> picture = Tick(TimerPicture);
	// Stops the test here if the list is too short for the two indexed reads below.
	ASSERT_GE(picture.size(), 2u);
	EXPECT_EQ(picture[0], "sounds");
	EXPECT_EQ(picture[1], "hint 9/25");
	EXPECT_EQ(Tick(TimerInput), (std::vector<std::string>{"sounds", "hint 9/25", "input"}));
	Document().SetToolMode(ModeObjects);
	EXPECT_EQ(Tick(TimerInput), (std::vector<std::string>{"sounds", "input"}));
}

TEST_F(EditorTickTest, WaterMovesOnlyWhenShownAndAnimated)
{
	CEditorSettings& settings = Document().GetSettings();
	// The four combinations of the two switches; the water may move for the first alone.
	const std::pair<uint8_t, uint8_t> cases[] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
	for (const auto& [water, animate] : cases)
	{
		settings.showWater = water;
		settings.animateWorld = animate;
		const std::vector<std::string> calls = Tick(TimerPicture);
		const bool moved = std::find(calls.begin(), calls.end(), "water 1234") != calls.end();
		EXPECT_EQ(moved, water != 0 && animate != 0) << int(water) << int(animate);
		// The cloth steps whatever the switches say.
		EXPECT_NE(std::find(calls.begin(), calls.end(), "cloth 40"), calls.end());
	}
}

TEST_F(EditorTickTest, NothingHappensBeforeTheView)
{
	// Sounds mode and a cursor over an inactive view would each add entries of their own, so the
	// empty lists show that the missing view overrides both.
	m_host.hasView = false;
	Document().SetToolMode(ModeSounds);
	m_host.cursorOver = true;
	m_host.viewActive = false;
	EXPECT_TRUE(Tick(TimerPicture).empty());
	EXPECT_TRUE(Tick(TimerInput).empty());
}

TEST_F(EditorTickTest, TheCursorOverAnInactiveViewActivatesItAndSuspendsItsInput)
{
	m_host.viewActive = false;
	m_host.cursorOver = false;
	EXPECT_EQ(Tick(TimerInput), (std::vector<std::string>{"sounds", "input"}));
	m_host.cursorOver = true;
	EXPECT_EQ(Tick(TimerInput), (std::vector<std::string>{"sounds", "input", "activate", "suspend"}));
	// Active now: the next tick leaves it be.
	EXPECT_EQ(Tick(TimerInput), (std::vector<std::string>{"sounds", "input"}));
}
