// The multi-selection tree's rules over an in-memory tree: clicks with and without Ctrl and
// Shift, a click on empty space, the rubber band (with Ctrl, and past the bottom), the arrow
// keys, collapsing, a drag, and the owner's veto.
#include "L_Startup.h"
#include "MemoryTree.h"
#include "MultiSelectModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;
using Modifiers = MultiSelectModel::Modifiers;

constexpr Modifiers Plain{false, false};
constexpr Modifiers Ctrl{true, false};
constexpr Modifiers Shift{false, true};
constexpr Modifiers CtrlShift{true, true};

class MultiSelectTreeTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		// Rows: Root, A, A1, A2, B, B1, B2, C.
		TreeItem root = m_tree.Add(nullptr, "Root");
		TreeItem a = m_tree.Add(root, "A");
		m_tree.Add(a, "A1");
		m_tree.Add(a, "A2");
		TreeItem b = m_tree.Add(root, "B");
		m_tree.Add(b, "B1");
		m_tree.Add(b, "B2");
		m_tree.Add(root, "C");
		MultiSelectModel::Callbacks callbacks;
		callbacks.selectionChanging = [this](TreeItem item, bool selecting)
		{
			EXPECT_TRUE(m_model.IsNotifying());
			m_heard.push_back((selecting ? "+" : "-") + m_tree.TextOf(item));
			return m_veto;
		};
		callbacks.clicked = [this](MultiSelectModel::Button button)
		{ m_clicks.push_back(button); };
		callbacks.dragBegun = [this](TreeItem item, MultiSelectModel::Button, TreePoint)
		{ m_dragged = m_tree.TextOf(item); };
		m_model.SetCallbacks(callbacks);
	}

	TreeItem Item(const std::string& text) { return m_tree.Find(text); }
	TreePoint RowPoint(const std::string& text, int32_t x = 150)
	{
		const TreeRect row = m_tree.GetItemRect(Item(text), false);
		return {x, (row.top + row.bottom) / 2};
	}
	void Click(const std::string& text, Modifiers modifiers = Plain, MultiSelectModel::Button button = MultiSelectModel::ButtonLeft)
	{
		const TreePoint point = m_tree.LabelPoint(Item(text));
		ASSERT_EQ(m_model.Press(button, point, MultiSelectModel::HitItem, Item(text), modifiers), MultiSelectModel::PressTracking);
		m_model.Release(point);
	}
	void PressElsewhere(TreePoint point, Modifiers modifiers = Plain)
	{
		ASSERT_EQ(m_model.Press(MultiSelectModel::ButtonLeft, point, MultiSelectModel::HitElsewhere, nullptr, modifiers), MultiSelectModel::PressTracking);
	}
	std::string CaretText() const { return m_tree.GetCaret() != nullptr ? m_tree.TextOf(m_tree.GetCaret()) : "none"; }

	MemoryTree m_tree;
	MultiSelectModel m_model{m_tree};
	bool m_veto = false;
	Texts m_heard;
	std::vector<MultiSelectModel::Button> m_clicks;
	std::string m_dragged;
};
}

TEST_F(MultiSelectTreeTest, CtrlClickTogglesAnItemAndKeepsTheOthers)
{
	Click("A1");
	Click("B1", Ctrl);
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1", "B1"}));
	EXPECT_EQ(CaretText(), "B1");
	Click("A1", Ctrl);
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"B1"}));
	EXPECT_EQ(CaretText(), "A1");
	// A plain click selects the item alone again.
	Click("C");
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"C"}));
	EXPECT_EQ(m_clicks.size(), 4u);
}

TEST_F(MultiSelectTreeTest, ShiftClickSelectsFromTheCaretAndCtrlKeepsTheRest)
{
	struct Case
	{
		Modifiers modifiers;
		Texts selected;
		Texts thenFromA2;
	};
	const Case cases[] = {
		{Shift, {"B1", "B2", "C"}, {"A2", "B", "B1", "B2", "C"}},
		{CtrlShift, {"A1", "B1", "B2", "C"}, {"A1", "A2", "B", "B1", "B2", "C"}},
	};
	for (const Case& c : cases)
	{
		m_model.SelectAll(false);
		Click("A1");
		Click("C", Ctrl); // the caret is C, and no anchor is set
		ASSERT_EQ(m_model.GetAnchor(), nullptr);
		Click("B1", c.modifiers);
		EXPECT_EQ(m_tree.SelectedTexts(), c.selected);
		EXPECT_EQ(CaretText(), "B1");
		EXPECT_EQ(m_model.GetAnchor(), Item("C"));
		// The anchor stays: a second Shift-click measures from C again.
		Click("A2", c.modifiers);
		EXPECT_EQ(m_tree.SelectedTexts(), c.thenFromA2);
	}
}

TEST_F(MultiSelectTreeTest, AClickOnEmptySpaceDeselectsAllAndStillNotifies)
{
	Click("A1");
	Click("B2", Ctrl);
	m_clicks.clear();
	const TreePoint below{50, 300};
	PressElsewhere(below);
	m_model.Release(below);
	EXPECT_TRUE(m_tree.SelectedTexts().empty());
	EXPECT_EQ(m_clicks, (std::vector<MultiSelectModel::Button>{MultiSelectModel::ButtonLeft}));
	EXPECT_FALSE(m_model.IsTracking());

	// With Ctrl the click there keeps the selection.
	Click("A1");
	PressElsewhere(below, Ctrl);
	m_model.Release(below);
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1"}));
}

TEST_F(MultiSelectTreeTest, ACtrlBandTogglesWhatItCoversAndRestoresWhatItLeaves)
{
	Click("A1");
	Click("A2", Ctrl);
	PressElsewhere({100, 300}, Ctrl);

	// Up to A1: the kept A1 and A2 toggle off, B to C come in.
	m_model.Move(RowPoint("A1", 100));
	ASSERT_TRUE(m_model.IsBandShown());
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"B", "B1", "B2", "C"}));
	// Back down to B: A1 and A2 are left and come back.
	m_model.Move(RowPoint("B", 100));
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1", "A2", "B", "B1", "B2", "C"}));
	// Below every row: only the kept items stay.
	m_model.Move({100, 290});
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1", "A2"}));
	m_model.Release({100, 290});
	EXPECT_FALSE(m_model.IsTracking());
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1", "A2"}));
}

TEST_F(MultiSelectTreeTest, ABandWithoutModifiersStartsFromNothingAndEscapeClearsIt)
{
	Click("C");
	PressElsewhere({150, RowPoint("A").y});
	// Within the drag distance nothing starts yet.
	m_model.Move({152, RowPoint("A").y + 2});
	EXPECT_FALSE(m_model.IsBandShown());
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"C"}));
	m_model.Move(RowPoint("A2"));
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A", "A1", "A2"}));
	EXPECT_TRUE(m_model.Escape());
	EXPECT_TRUE(m_tree.SelectedTexts().empty());
	EXPECT_FALSE(m_model.IsTracking());
}

TEST_F(MultiSelectTreeTest, ABandPastTheBottomScrollsOneRowATick)
{
	m_tree.SetClientSize(200, 4 * MemoryTree::RowHeight);
	PressElsewhere({150, 8}); // beside Root
	const TreePoint below{150, 4 * MemoryTree::RowHeight + 6};
	m_model.Move(below);
	EXPECT_EQ(m_tree.GetScrollOffset().y, MemoryTree::RowHeight);
	// The corner stays on Root's row while the rows move up under it.
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"Root", "A", "A1", "A2", "B", "B1"}));
	m_model.TimerTick(below);
	EXPECT_EQ(m_tree.GetScrollOffset().y, 2 * MemoryTree::RowHeight);
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"Root", "A", "A1", "A2", "B", "B1", "B2"}));
	// A tick with the cursor inside changes nothing.
	m_model.TimerTick({150, 20});
	EXPECT_EQ(m_tree.GetScrollOffset().y, 2 * MemoryTree::RowHeight);
}

TEST_F(MultiSelectTreeTest, ArrowKeysMoveTheCaretAndShiftGrowsARangeFromTheAnchor)
{
	Click("A1");
	m_model.KeyDown(MultiSelectModel::ArrowDown, Shift);
	m_model.KeyDown(MultiSelectModel::ArrowDown, Shift);
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1", "A2", "B"}));
	EXPECT_EQ(CaretText(), "B");
	m_model.KeyDown(MultiSelectModel::ArrowUp, Shift);
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1", "A2"}));
	// Ctrl moves only the caret.
	m_model.KeyDown(MultiSelectModel::ArrowDown, Ctrl);
	EXPECT_EQ(CaretText(), "B");
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1", "A2"}));
	// A plain arrow selects the next item alone and forgets the anchor.
	m_model.KeyDown(MultiSelectModel::ArrowDown, Plain);
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"B1"}));
	EXPECT_EQ(m_model.GetAnchor(), nullptr);
}

TEST_F(MultiSelectTreeTest, CollapseDropsTheCaretAndTheChildrensSelection)
{
	struct Case
	{
		bool branchSelected;
		std::string caret;
	};
	const Case cases[] = {{false, "none"}, {true, "A"}};
	for (const Case& c : cases)
	{
		m_model.SelectAll(false);
		Click("A1");
		Click("C", Ctrl);
		if (c.branchSelected)
			Click("A", Ctrl);
		Click("A2", Ctrl); // the caret is inside the branch
		m_model.Collapsing(Item("A"));
		m_tree.Collapse(Item("A"));
		EXPECT_EQ(m_tree.SelectedTexts(), c.branchSelected ? (Texts{"A", "C"}) : (Texts{"C"}));
		EXPECT_EQ(CaretText(), c.caret);
		m_tree.Expand(Item("A"));
		EXPECT_FALSE(m_tree.IsSelected(Item("A1")));
		EXPECT_FALSE(m_tree.IsSelected(Item("A2")));
	}
}

TEST_F(MultiSelectTreeTest, APressThatMovesDragsTheItem)
{
	Click("A1");
	const TreePoint press = m_tree.LabelPoint(Item("B1"));
	m_model.Press(MultiSelectModel::ButtonLeft, press, MultiSelectModel::HitItem, Item("B1"), Ctrl);
	m_model.Move({press.x + 20, press.y});
	EXPECT_EQ(m_dragged, "B1");
	EXPECT_FALSE(m_model.IsTracking());
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1", "B1"}));
	EXPECT_TRUE(m_clicks.size() == 1u); // the drag is no click
}

TEST_F(MultiSelectTreeTest, AVetoKeepsTheSelection)
{
	Click("A1");
	m_veto = true;
	m_heard.clear();
	Click("B1");
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1"}));
	EXPECT_FALSE(m_heard.empty());
	Click("A1", Ctrl);
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1"}));
	EXPECT_FALSE(m_model.SelectItem(Item("C"), MultiSelectModel::StateSelected, MultiSelectModel::StateSelected));
	EXPECT_FALSE(m_tree.IsSelected(Item("C")));
	m_model.SelectAll(true);
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"A1"}));
}

TEST_F(MultiSelectTreeTest, SelectedItemsAreWalkedInShownOrder)
{
	m_model.SelectRange(Item("B1"), Item("A2"), true);
	m_model.SelectItem(Item("Root"), MultiSelectModel::StateSelected, MultiSelectModel::StateSelected);
	m_tree.Collapse(Item("B")); // B1 stays selected but is no longer shown
	Texts walked;
	for (TreeItem item = m_model.GetFirstSelectedItem(); item != nullptr; item = m_model.GetNextSelectedItem(item))
		walked.push_back(m_tree.TextOf(item));
	EXPECT_EQ(walked, (Texts{"Root", "A2", "B"}));
	m_model.SelectAllExcept(true, Item("C"));
	EXPECT_EQ(m_tree.SelectedTexts(), (Texts{"Root", "A", "A1", "A2", "B"}));
}
