// The update of all views: the 3D view and the panel now shown get a hint in that order, the
// sender does not, and a panel that is not shown gets nothing.
#include "UpdateHints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Writes each hint as "name family/code" into a log that several receivers share, so a single
// comparison checks who was told, what, and in which order.
class NamedReceiver : public HintReceiver
{
public:
	NamedReceiver(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
	void OnUpdate(HintReceiver*, uint32_t family, int32_t code) override
	{
		m_log.push_back(m_name + " " + std::to_string(family) + "/" + std::to_string(code));
	}

private:
	// A reference, so the log has to outlive every receiver writing to it; the tests declare it
	// first.
	std::vector<std::string>& m_log;
	std::string m_name;
};
}

TEST(UpdateHints, ViewThenPanelGetTheHintButNeverTheSender)
{
	std::vector<std::string> log;
	NamedReceiver view(log, "view"), panel(log, "panel");
	UpdateHints hints;
	hints.SetView(&view);
	hints.SetPanel(&panel);

	hints.UpdateAllViews(nullptr, 9, 52);
	// The sender is left out by its address: the view's own hint logs only "panel 5/11", the
	// panel's only "view 1/57".
	hints.UpdateAllViews(&view, 5, 11);
	hints.UpdateAllViews(&panel, 1, 57);
	EXPECT_EQ(log, (std::vector<std::string>{"view 9/52", "panel 9/52", "panel 5/11", "view 1/57"}));
}

TEST(UpdateHints, APanelThatIsNotShownGetsNothing)
{
	std::vector<std::string> log;
	NamedReceiver view(log, "view"), objects(log, "objects"), lights(log, "lights");
	UpdateHints hints;
	hints.SetView(&view);
	hints.SetPanel(&objects);
	hints.UpdateAllViews(nullptr, 5, 35);
	// The lighting mode's panel replaces the objects panel.
	hints.SetPanel(&lights);
	hints.UpdateAllViews(nullptr, 5, 35);
	// With a null panel the view is still told, so this round adds one entry where the two before
	// added two each.
	hints.SetPanel(nullptr);
	hints.UpdateAllViews(nullptr, 5, 35);
	EXPECT_EQ(log, (std::vector<std::string>{"view 5/35", "objects 5/35", "view 5/35", "lights 5/35", "view 5/35"}));
}

TEST(UpdateHints, APanelReplacedByAHintIsReadAfterTheViewHasRun)
{
	std::vector<std::string> log;
	NamedReceiver first(log, "first"), second(log, "second");
	UpdateHints hints;
	// Takes the view's place and swaps the panel while UpdateAllViews is still running; it logs
	// nothing itself.
	class Switcher : public HintReceiver
	{
	public:
		Switcher(UpdateHints& hints, HintReceiver& next) : m_hints(hints), m_next(next) {}
		void OnUpdate(HintReceiver*, uint32_t, int32_t) override { m_hints.SetPanel(&m_next); }

	private:
		UpdateHints& m_hints;
		HintReceiver& m_next;
	} view(hints, second);
	hints.SetView(&view);
	hints.SetPanel(&first);
	hints.UpdateAllViews(nullptr, 9, 52);
	// Reading the panel before calling the view would give "first 9/52" here.
	EXPECT_EQ(log, std::vector<std::string>{"second 9/52"});
}
