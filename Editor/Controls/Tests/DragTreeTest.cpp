// The drag tree's rules over an in-memory tree: the 80 ms between press and drag, the owner's
// say, the drop target of each hovered item, and the move of the dropped item alone.
#include "DragTreeModel.h"
#include "L_Startup.h"
#include "MemoryTree.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class DragTreeTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		// Root / Branch1 (Leaf1, Leaf2) / Branch2 (Group (Member)) / Branch3.
		TreeItem root = m_tree.Add(nullptr, "Root");
		TreeItem branch1 = m_tree.Add(root, "Branch1");
		m_tree.Add(branch1, "Leaf1", 0, 0, 11);
		m_tree.Add(branch1, "Leaf2", 0, 0, 12);
		TreeItem branch2 = m_tree.Add(root, "Branch2");
		TreeItem group = m_tree.Add(branch2, "Group", 2, 2, 20);
		m_tree.Add(group, "Member");
		m_tree.Add(root, "Branch3");
		DragTreeModel::Callbacks callbacks;
		callbacks.moved = [this]
		{ ++m_moves; };
		m_model.SetCallbacks(callbacks);
	}

	TreeItem Item(const std::string& text) { return m_tree.Find(text); }
	std::string TargetText(const std::string& hovered)
	{
		const TreeItem target = m_model.DropTargetFor(Item(hovered));
		return target != nullptr ? m_tree.TextOf(target) : "none";
	}
	bool StartDrag(const std::string& text)
	{
		m_model.Pressed(1000);
		return m_model.BeginDrag(Item(text), 1000 + DragTreeModel::ClickMs);
	}

	MemoryTree m_tree;
	DragTreeModel m_model{m_tree};
	int m_moves = 0;
};
}

TEST_F(DragTreeTest, ADragWithin79MsOfThePressDoesNotStart)
{
	struct Case
	{
		uint32_t press;
		uint32_t begin;
		bool starts;
	};
	const Case cases[] = {
		{1000, 1079, false},
		{1000, 1080, true},
		{0xFFFFFFF0u, 0x3Fu, false}, // 79 ms across the tick count's wrap
		{0xFFFFFFF0u, 0x40u, true},
	};
	for (const Case& c : cases)
	{
		m_model.AbandonDrag();
		m_model.Pressed(c.press);
		EXPECT_EQ(m_model.BeginDrag(Item("Leaf1"), c.begin), c.starts) << c.press << " " << c.begin;
		EXPECT_EQ(m_model.IsDragging(), c.starts);
	}
	EXPECT_TRUE(m_tree.IsSelected(Item("Leaf1")));
}

TEST_F(DragTreeTest, TheOwnerAndTheImagesDecideWhatMayBeDragged)
{
	// Without a callback, an item whose two images are both 1 stays put.
	TreeItem fixed = m_tree.Add(Item("Branch3"), "Fixed", 1, 1);
	m_model.Pressed(0);
	EXPECT_FALSE(m_model.BeginDrag(fixed, 100));
	EXPECT_TRUE(m_model.BeginDrag(Item("Group"), 100));

	DragTreeModel::Callbacks callbacks;
	callbacks.mayDrag = [this](TreeItem item, int32_t image, int32_t selectedImage)
	{ return m_tree.TextOf(item) == "Fixed" && image == 1 && selectedImage == 1; };
	callbacks.mayDrop = [this](TreeItem item)
	{ return m_tree.TextOf(item) != "Branch3"; };
	m_model.SetCallbacks(callbacks);
	m_model.AbandonDrag();
	EXPECT_FALSE(m_model.BeginDrag(Item("Leaf1"), 100));
	ASSERT_TRUE(m_model.BeginDrag(fixed, 100));
	EXPECT_EQ(TargetText("Branch3"), "none");
	EXPECT_EQ(TargetText("Leaf2"), "Branch1");
}

TEST_F(DragTreeTest, SiblingsGiveNoTargetAndDroppingThereChangesNothing)
{
	ASSERT_TRUE(StartDrag("Leaf1"));
	EXPECT_EQ(TargetText("Leaf2"), "none");
	EXPECT_EQ(TargetText("Leaf1"), "none");
	EXPECT_EQ(TargetText("Root"), "none");
	// The item's own branch is a target while hovered, but takes nothing.
	EXPECT_TRUE(m_model.Hover(Item("Branch1")));
	EXPECT_FALSE(m_model.Drop());
	EXPECT_EQ(m_tree.GetChildCount(Item("Branch1")), 2u);
	EXPECT_EQ(m_moves, 0);

	ASSERT_TRUE(StartDrag("Branch1"));
	EXPECT_EQ(TargetText("Branch2"), "none");
	m_model.Hover(Item("Branch2"));
	EXPECT_FALSE(m_model.Drop());
}

TEST_F(DragTreeTest, ALeafOfAnotherBranchTakesTheItemIntoItsBranchAsFirstChild)
{
	ASSERT_TRUE(StartDrag("Leaf2"));
	EXPECT_EQ(TargetText("Member"), "Group");
	EXPECT_EQ(TargetText("Group"), "Branch2");
	EXPECT_TRUE(m_model.Hover(Item("Group")));
	EXPECT_FALSE(m_model.Hover(Item("Group")));
	m_tree.Collapse(Item("Branch2"));
	ASSERT_TRUE(m_model.Drop());
	EXPECT_FALSE(m_model.IsDragging());
	EXPECT_EQ(m_moves, 1);
	// A new item, first in Branch2, with the old one's data; the branch opened to show it.
	TreeItem moved = m_tree.GetFirstChild(Item("Branch2"));
	EXPECT_EQ(m_tree.TextOf(moved), "Leaf2");
	EXPECT_EQ(m_tree.DataOf(moved), 12);
	EXPECT_TRUE(m_tree.IsSelected(moved));
	EXPECT_TRUE(m_tree.IsExpanded(Item("Branch2")));
	EXPECT_EQ(m_tree.GetChildCount(Item("Branch1")), 1u);
}

TEST_F(DragTreeTest, AnItemWithChildrenMovesAlone)
{
	ASSERT_TRUE(StartDrag("Group"));
	m_model.Hover(Item("Leaf1"));
	EXPECT_EQ(m_model.GetDropTarget(), Item("Branch1"));
	ASSERT_TRUE(m_model.Drop());
	TreeItem moved = m_tree.GetFirstChild(Item("Branch1"));
	EXPECT_EQ(m_tree.TextOf(moved), "Group");
	EXPECT_EQ(m_tree.DataOf(moved), 20);
	EXPECT_EQ(m_tree.GetChildCount(moved), 0u);
	EXPECT_EQ(m_tree.Find("Member"), nullptr);
	EXPECT_EQ(m_tree.GetChildCount(Item("Branch2")), 0u);
}

TEST_F(DragTreeTest, AnItemNeverGoesIntoItsOwnBranch)
{
	// Deep enough that a hovered item's parent lies inside the dragged item.
	TreeItem inner = m_tree.Add(Item("Member"), "Inner");
	m_tree.Add(inner, "Innermost");
	ASSERT_TRUE(StartDrag("Group"));
	ASSERT_EQ(TargetText("Innermost"), "Inner");
	m_model.Hover(Item("Innermost"));
	EXPECT_FALSE(m_model.Drop());
	EXPECT_EQ(m_tree.GetFirstChild(Item("Branch2")), Item("Group"));
	EXPECT_NE(m_tree.Find("Innermost"), nullptr);
	EXPECT_EQ(m_moves, 0);
}
