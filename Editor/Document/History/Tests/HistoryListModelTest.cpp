// The History window's model: its lines and images, the selected line, the caption whatever
// the process locale, clicks and Clear History, and lines that never outlive their entries.
#include "CHistoryListModel.h"
#include "FakeHistory.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
class HistoryListModelTest : public testing::Test, protected StartedHistory
{
protected:
	void Add(const char* name, uint32_t size = 8, int32_t category = 2)
	{
		history.AddHistoryEntry(new FakeAction(log, name, size, category), false);
	}
	std::string Line(uint32_t line) const { return model().GetLine(line).name.GetNarrow(); }
	const CHistoryListModel& model() const { return host.model; }
};

TEST_F(HistoryListModelTest, ClearHistoryLeavesTheStartLineWithoutImage)
{
	Add("A1");
	host.model.ClearHistory(nullptr); // no active document: nothing happens
	EXPECT_EQ(model().GetLineCount(), 2u);

	host.model.ClearHistory(&history);
	ASSERT_EQ(model().GetLineCount(), 1u);
	EXPECT_EQ(Line(0), "Start History");
	EXPECT_EQ(model().GetLine(0).imageIndex, CHistoryListModel::NoImage);
	EXPECT_EQ(model().GetLine(0).height, 0u);
	EXPECT_EQ(model().GetLine(0).node, history.GetCurrentNode());
	EXPECT_EQ(model().GetSelectedLine(), 0);
	EXPECT_EQ(std::string(model().GetCaption().GetNarrow()), "History (8)");
}

TEST_F(HistoryListModelTest, OnlyCategoriesZeroToElevenHaveAnImage)
{
	struct Case
	{
		int32_t category;
		int32_t image;
	};
	const Case cases[] = {{-1, -1}, {-2, -1}, {0, 0}, {1, 1}, {11, 11}, {12, -1}, {19, -1}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.category);
		history.ResetHistory(false);
		Add("Action", 8, c.category);
		const CHistoryLine& line = model().GetLine(1);
		EXPECT_EQ(line.imageIndex, c.image);
		EXPECT_EQ(line.height, c.image >= 0 ? 30u : 0u);
	}
}

TEST_F(HistoryListModelTest, LinesFollowEveryAddAndNeverNameATrimmedEntry)
{
	for (int i = 1; i <= 11; ++i)
	{
		const std::string name = "A" + std::to_string(i);
		const int refills = host.refills;
		Add(name.c_str());
		EXPECT_GT(host.refills, refills);
		// The lines are the history's nodes, in order, the new one selected.
		ASSERT_EQ(model().GetLineCount(), history.GetEntries().GetCount());
		const CUndoHistory::Node* node = history.GetEntries().GetHead();
		for (uint32_t line = 0; line < model().GetLineCount(); ++line, node = node->next)
			EXPECT_EQ(model().GetLine(line).node, node);
		EXPECT_EQ(Line(model().GetLineCount() - 1), name);
		EXPECT_EQ(model().GetSelectedLine(), int32_t(model().GetLineCount() - 1));
	}
	// The eleventh action trimmed the first: its line went with it.
	EXPECT_EQ(Line(0), "Start History");
	EXPECT_EQ(Line(1), "A2");
	// A merge changes the caption's total, so the lines are refilled then too.
	history.AddHistoryEntry(new FakeAction(log, "Step", 1100), true);
	EXPECT_EQ(model().GetLineCount(), 11u);
	EXPECT_EQ(std::string(model().GetCaption().GetNarrow()), "History (1.16 Kb)"); // 11 x 8 + 1100 bytes
}

TEST_F(HistoryListModelTest, AClickGoesToTheLinesEntryAndGreysTheLinesAfterIt)
{
	Add("A1");
	Add("A2");
	Add("A3");
	log.clear();
	EXPECT_FALSE(host.model.ClickLine(nullptr, 0));
	EXPECT_FALSE(host.model.ClickLine(&history, 4));
	EXPECT_TRUE(log.empty());

	EXPECT_TRUE(host.model.ClickLine(&history, 0));
	EXPECT_EQ(log, Log({"undo A3", "undo A2", "undo A1"}));
	EXPECT_EQ(model().GetSelectedLine(), 0);
	EXPECT_TRUE(model().IsLineApplied(0));
	for (uint32_t line = 1; line < 4; ++line)
		EXPECT_FALSE(model().IsLineApplied(line)) << line;
	EXPECT_EQ(host.walks, 1);

	EXPECT_TRUE(host.model.ClickLine(&history, 2));
	EXPECT_TRUE(model().IsLineApplied(2));
	EXPECT_FALSE(model().IsLineApplied(3));
	EXPECT_FALSE(model().IsLineApplied(9)); // no such line
}

// The editor's toolkit sets the user's locale; a German one writes ',' as its decimal point,
// and the caption must not notice.
TEST(HistoryCaption, IsInBytesKilobytesOrMegabytesWhateverTheLocale)
{
#ifdef TOVARA_TEST_LOCALE_DIR
	setenv("LOCPATH", TOVARA_TEST_LOCALE_DIR, 1);
#endif
	const std::string previous = std::setlocale(LC_ALL, nullptr);
	const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
	if (german)
	{
		char probe[16];
		std::snprintf(probe, sizeof probe, "%.2f", 2.0);
		EXPECT_STREQ(probe, "2,00") << "the locale is active";
	}
	struct Case
	{
		uint64_t bytes;
		const char* caption;
	};
	const Case cases[] = {
		{8, "History (8)"},
		{1023, "History (1023)"},
		{1024, "History (1.00 Kb)"},
		{2048, "History (2.00 Kb)"},
		{1048575, "History (1024.00 Kb)"},
		{1048576, "History (1.00 Mb)"},
		{5u * 1048576 / 2, "History (2.50 Mb)"},
	};
	for (const Case& c : cases)
	{
		L_String caption;
		CHistoryListModel::FormatCaption(c.bytes, caption);
		EXPECT_EQ(std::string(caption.GetNarrow()), c.caption) << c.bytes;
	}
	std::setlocale(LC_ALL, previous.c_str());
	if (!german)
		GTEST_SKIP() << "no de_DE.UTF-8 locale could be made on this machine";
}
} // namespace
