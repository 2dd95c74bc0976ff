// The undo history, driven with fake actions that record their calls and report a chosen
// size, and a fake host that counts what the history asks of the document.
#include "CStartHistoryEntry.h"
#include "CUndoHistory.h"
#include "FakeHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class UndoHistoryTest : public testing::Test, protected StartedHistory
{
protected:
	// The history owns the returned action, so the pointer holds only until a trim, a redo drop or
	// a reset deletes it. Do is not run here, so an add logs nothing but the deletions it causes.
	FakeAction* Add(const char* name, uint32_t size = 8, bool merge = false)
	{
		auto* action = new FakeAction(log, name, size);
		history.AddHistoryEntry(action, merge);
		return action;
	}
	std::vector<std::string> EntryNames() const
	{
		std::vector<std::string> names;
		for (const CUndoHistory::Node* node = history.GetEntries().GetHead(); node != nullptr; node = node->next)
			names.push_back(CUndoHistory::EntryOf(node)->GetName().GetNarrow());
		return names;
	}
	// Needs a current node: after a clear-only reset EntryOf would give null here.
	std::string Current() const { return CUndoHistory::EntryOf(history.GetCurrentNode())->GetName().GetNarrow(); }
	// Index 0 is the start entry after a normal reset, and null when the list is empty. An index
	// equal to the entry count gives null too; a larger one would step through null.
	CUndoHistory::Node* NodeAt(uint32_t index) const
	{
		CUndoHistory::Node* node = history.GetEntries().GetHead();
		while (index-- > 0)
			node = node->next;
		return node;
	}
};

using Names = std::vector<std::string>;

TEST_F(UndoHistoryTest, AResetLeavesOnlyTheStartEntryWithUndoAndRedoDisabled)
{
	Add("A1");
	Add("A2");
	// Leaves A2 as a redo entry, so the reset is seen to delete the entries on both sides of the
	// current node.
	history.OnEditUndo();
	log.clear();
	history.ResetHistory(false);
	EXPECT_EQ(log, Log({"delete A1", "delete A2"}));
	EXPECT_EQ(EntryNames(), Names({"Start History"}));
	EXPECT_EQ(Current(), "Start History");
	EXPECT_EQ(CUndoHistory::EntryOf(history.GetCurrentNode())->GetCategory(), -1);
	EXPECT_FALSE(history.CanUndo());
	EXPECT_FALSE(history.CanRedo());
	EXPECT_EQ(history.GetTotalSize(), 8u); // the base's 8 bytes, no sub-actions

	// Undo and Redo there do nothing, and tell nobody.
	const int walks = host.walks;
	history.OnEditUndo();
	history.OnEditRedo();
	EXPECT_EQ(host.walks, walks);
	EXPECT_EQ(Current(), "Start History");

	// The clear-only reset of the view's destruction leaves nothing.
	history.ResetHistory(true);
	EXPECT_TRUE(history.GetEntries().IsEmpty());
	EXPECT_EQ(history.GetCurrentNode(), nullptr);
	EXPECT_FALSE(history.CanUndo());
	// With the list empty NodeAt(0) is null, and the search ends at once because it starts from a
	// null current node.
	EXPECT_FALSE(history.IsHistoryEntryBefore(NodeAt(0)));
}

TEST_F(UndoHistoryTest, AtElevenEntriesAnAddDeletesTheOldestActionNeverTheStart)
{
	// The tenth add still finds ten entries, which is not more than TrimCount, and their few bytes
	// are far below SizeLimit, so nothing is trimmed and eleven remain.
	for (int i = 1; i <= 10; ++i)
		Add(("A" + std::to_string(i)).c_str());
	ASSERT_EQ(history.GetEntries().GetCount(), 11u);
	EXPECT_TRUE(std::find(log.begin(), log.end(), "delete A1") == log.end());

	Add("A11");
	// The trim runs before the new entry is pushed, so this add finds eleven entries, deletes A1
	// and ends with eleven again.
	EXPECT_EQ(log.back(), "delete A1");
	EXPECT_EQ(EntryNames(), Names({"Start History", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "A11"}));
	Add("A12");
	EXPECT_EQ(history.GetEntries().GetCount(), 11u);
	EXPECT_EQ(EntryNames()[0], "Start History");
	EXPECT_EQ(EntryNames()[1], "A3");
	EXPECT_EQ(Current(), "A12");
}

// Sizes are of the entries present before the add, the start entry's 8 bytes included.
TEST_F(UndoHistoryTest, TheSizeTrimNeedsFourEntriesAndTwentyMegabytes)
{
	struct Case
	{
		const char* what;
		std::vector<uint32_t> actionSizes;
		bool trims;
	};
	// The start entry and two small actions take 8 + 8 + 8 = 24 bytes, hence the 24 subtracted to
	// land exactly on the limit or one below it. In the last case a 32-bit sum would wrap to 5 and
	// trim nothing.
	const Case cases[] = {
		{"four entries, 20971520 in all", {8, 8, 20971520 - 24}, true},
		{"four entries, 20971519 in all", {8, 8, 20971519 - 24}, false},
		{"three entries never", {8, 0xFFFFFF00u}, false},
		{"sums beyond 32 bits still trim", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		history.ResetHistory(false);
		// None of these adds trims: even the third action finds only three entries, and at that
		// count the sizes are not looked at.
		for (size_t i = 0; i < c.actionSizes.size(); ++i)
			Add(("A" + std::to_string(i + 1)).c_str(), c.actionSizes[i]);
		log.clear();
		Add("New");
		// The actions plus the start entry. A trimming add removes one and adds one, so the count
		// stays the same.
		const uint32_t before = uint32_t(c.actionSizes.size()) + 1;
		EXPECT_EQ(history.GetEntries().GetCount(), c.trims ? before : before + 1);
		EXPECT_EQ(log, c.trims ? Log({"delete A1"}) : Log());
		EXPECT_EQ(EntryNames().front(), "Start History");
	}
}

TEST_F(UndoHistoryTest, OneTrimPerAddWhateverTheTotal)
{
	// A4 is the first add to find four entries; it trims A1, and A5 then trims A2, leaving the
	// start entry, A3, A4 and A5.
	for (int i = 1; i <= 5; ++i)
		Add(("A" + std::to_string(i)).c_str(), 50000000);
	// Every add beyond the fourth entry trims, and only one action each.
	EXPECT_EQ(history.GetEntries().GetCount(), 4u);
	log.clear();
	Add("Big", 50000000);
	// A4 and A5 alone still hold 100000000 bytes, well over the limit, yet they stay: the trim
	// does not loop.
	EXPECT_EQ(log, Log({"delete A3"}));
	EXPECT_EQ(EntryNames(), Names({"Start History", "A4", "A5", "Big"}));
}

TEST_F(UndoHistoryTest, UndoTwiceThenAddDropsBothUndoneEntries)
{
	Add("A1");
	Add("A2");
	Add("A3");
	history.OnEditUndo();
	history.OnEditUndo();
	EXPECT_EQ(Current(), "A1");
	EXPECT_TRUE(history.CanRedo());
	log.clear();
	Add("A4");
	// The redo entries are deleted from the one next to the current node onwards, so A2 goes
	// before A3.
	EXPECT_EQ(log, Log({"delete A2", "delete A3"}));
	EXPECT_EQ(EntryNames(), Names({"Start History", "A1", "A4"}));
	EXPECT_FALSE(history.CanRedo());
	EXPECT_TRUE(history.CanUndo());

	// DropRedoEntries alone does the same, and refills the window.
	history.OnEditUndo();
	const int refills = host.refills;
	history.DropRedoEntries();
	EXPECT_EQ(EntryNames(), Names({"Start History", "A1"}));
	EXPECT_EQ(host.refills, refills + 1);
}

TEST_F(UndoHistoryTest, AMergedActionAddsNoLineAndIsUndoneBeforeItsEntry)
{
	// Stays the current entry while the steps are added, so both merge into it and the pointer
	// remains valid.
	FakeAction* stroke = Add("Stroke");
	Add("Step 1", 100, true);
	Add("Step 2", 200, true);
	EXPECT_EQ(EntryNames(), Names({"Start History", "Stroke"}));
	EXPECT_EQ(host.model.GetLineCount(), 2u);
	EXPECT_EQ(stroke->GetSubActionCount(), 2u);
	EXPECT_EQ(stroke->GetTotalSize(), 8u + 100 + 200);

	log.clear();
	history.OnEditUndo();
	// The order within the entry comes from FakeAction::Undo, which runs UndoChildren before
	// logging itself; Do logs first and then runs DoChildren.
	EXPECT_EQ(log, Log({"undo Step 2", "undo Step 1", "undo Stroke"}));
	log.clear();
	history.OnEditRedo();
	EXPECT_EQ(log, Log({"do Stroke", "do Step 1", "do Step 2"}));

	// A merge never trims: ten actions and the start entry stay eleven.
	for (int i = 1; i <= 9; ++i)
		Add(("A" + std::to_string(i)).c_str());
	log.clear();
	// A plain add would trim here on both count and order of age; a merge takes the branch that
	// never reaches TrimOldestAction, and its size counts only at the next plain add.
	Add("Step", 30000000, true);
	EXPECT_EQ(history.GetEntries().GetCount(), 11u);
	EXPECT_TRUE(log.empty());
}

TEST_F(UndoHistoryTest, AMergeWithNoCurrentEntryIsAPlainAdd)
{
	history.ResetHistory(true);
	Add("Step", 8, true);
	EXPECT_EQ(EntryNames(), Names({"Step"}));
	EXPECT_EQ(Current(), "Step");
	// The first step became the current entry, so this one has something to merge into.
	Add("Next", 8, true);
	EXPECT_EQ(EntryNames(), Names({"Step"}));
	EXPECT_EQ(CUndoHistory::EntryOf(history.GetCurrentNode())->GetSubActionCount(), 1u);
}

TEST_F(UndoHistoryTest, WalksUndoLatestFirstAndRedoOldestFirst)
{
	Add("A1");
	Add("A2");
	Add("A3");
	log.clear();
	history.GoToHistoryEntry(NodeAt(0));
	EXPECT_EQ(log, Log({"undo A3", "undo A2", "undo A1"}));
	EXPECT_EQ(Current(), "Start History");
	// The host hears once per walk, not once per undone entry.
	EXPECT_EQ(host.walks, 1);

	log.clear();
	history.GoToHistoryEntry(NodeAt(3));
	EXPECT_EQ(log, Log({"do A1", "do A2", "do A3"}));
	EXPECT_EQ(Current(), "A3");
	EXPECT_EQ(host.walks, 2);

	// Going back to a node leaves its own entry applied.
	log.clear();
	history.GoToHistoryEntry(NodeAt(1));
	EXPECT_EQ(log, Log({"undo A3", "undo A2"}));
	EXPECT_TRUE(history.IsHistoryEntryBefore(NodeAt(1)));
	EXPECT_FALSE(history.IsHistoryEntryBefore(NodeAt(2)));
	// Null matches no node, because the backward search stops when it runs off the front of the
	// list.
	EXPECT_FALSE(history.IsHistoryEntryBefore(nullptr));
}

TEST_F(UndoHistoryTest, TargetsThatAreNotAWayChangeAndRefreshNothing)
{
	Add("A1");
	Add("A2");
	// Has no host, and its start node is in neither direction from this history's current node, so
	// the search has to reject it before any action runs.
	CUndoHistory other;
	other.ResetHistory(false);
	struct Case
	{
		const char* what;
		CUndoHistory::Node* node;
	};
	const Case cases[] = {
		{"null", nullptr},
		{"the current node", history.GetCurrentNode()},
		{"a node of another history", other.GetCurrentNode()},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		log.clear();
		const int walks = host.walks;
		history.GoToHistoryEntry(c.node);
		EXPECT_TRUE(log.empty());
		EXPECT_EQ(host.walks, walks);
		EXPECT_EQ(Current(), "A2");
	}
}

TEST_F(UndoHistoryTest, FailingDoOrUndoNeverStopsAWalk)
{
	Add("A1");
	// A2 logs its calls as usual but answers false to both Do and Undo.
	Add("A2")->Fail();
	Add("A3");
	log.clear();
	history.GoToHistoryEntry(NodeAt(0));
	EXPECT_EQ(log, Log({"undo A3", "undo A2", "undo A1"}));
	EXPECT_EQ(Current(), "Start History");
	log.clear();
	history.GoToHistoryEntry(NodeAt(3));
	EXPECT_EQ(log, Log({"do A1", "do A2", "do A3"}));
	EXPECT_EQ(Current(), "A3");
	// A walk with a failing action still reaches its end, so the host is told after each of the
	// two.
	EXPECT_EQ(host.walks, 2);
}

TEST(HistoryEntry, SubActionsRunInOrderStopAtAFailureAndCountOneLevel)
{
	Log log;
	// Lives on the stack but owns its sub-actions, which have to be allocated with new because its
	// destructor deletes them.
	FakeAction entry(log, "Entry", 50);
	auto* first = new FakeAction(log, "S1", 10);
	auto* second = new FakeAction(log, "S2", 20);
	auto* third = new FakeAction(log, "S3", 30);
	second->AddSubAction(new FakeAction(log, "Deep", 1000)); // not counted by Entry
	entry.AddSubAction(first);
	entry.AddSubAction(second);
	entry.AddSubAction(third);
	EXPECT_EQ(entry.GetTotalSize(), 50u + 10 + 20 + 30);

	EXPECT_TRUE(entry.DoChildren());
	// Entry itself logs nothing, since DoChildren is called directly; Deep appears because S2's
	// own Do runs its children.
	EXPECT_EQ(log, Log({"do S1", "do S2", "do Deep", "do S3"}));
	log.clear();
	EXPECT_TRUE(entry.UndoChildren());
	EXPECT_EQ(log, Log({"undo S3", "undo Deep", "undo S2", "undo S1"}));

	second->Fail();
	log.clear();
	EXPECT_FALSE(entry.DoChildren());
	// S2 logs and runs Deep before it returns false, so only S3 is skipped.
	EXPECT_EQ(log, Log({"do S1", "do S2", "do Deep"}));
	log.clear();
	EXPECT_FALSE(entry.UndoChildren());
	// Backwards the stop falls on the other side: S3 is undone, S2 fails, and S1 is not reached.
	EXPECT_EQ(log, Log({"undo S3", "undo Deep", "undo S2"}));

	// The base's size: 8 and 4 per sub-action; the start entry has none.
	CStartHistoryEntry start;
	EXPECT_EQ(start.GetSize(), 8u);
	EXPECT_TRUE(start.Do());
	EXPECT_TRUE(start.Undo());
	start.AddSubAction(new FakeAction(log, "M1", 100));
	start.AddSubAction(new FakeAction(log, "M2", 100));
	// 8 + 4 x 2 = 16 for the entry itself; the total adds the two actions' 100 bytes each.
	EXPECT_EQ(start.GetSize(), 16u);
	EXPECT_EQ(start.GetTotalSize(), 216u);

	log.clear();
	{
		FakeAction owner(log, "Owner");
		owner.AddSubAction(new FakeAction(log, "X"));
		owner.AddSubAction(new FakeAction(log, "Y"));
	}
	// The derived destructor's body runs before the base's, so the owner logs its deletion before
	// its sub-actions are deleted, first to last.
	EXPECT_EQ(log, Log({"delete Owner", "delete X", "delete Y"}));
}
} // namespace
