// The item lists: order by id, the id search, selection, picking, highlighting, rubber-band
// selection through the rasterizer's selection volume, and the list's life cycle.
#include "CPlaceableList.h"
#include "ItemListById.h"
#include "L_Frustum.h"
#include "RasterizerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Counts the items alive, so that tests see which ones a list deleted.
class CountedItem : public CWorldItem
{
public:
	CountedItem() { ++s_alive; }
	~CountedItem() override { --s_alive; }
	static int s_alive;
};
int CountedItem::s_alive = 0;

class TestList : public CPlaceableList
{
public:
	CWorldItem* CreateItem() override { return new CountedItem; }
	void DeleteItem(CWorldItem* item) override { delete item; }

	CWorldItem* Add(uint32_t id, const L_Vector& position = {}, bool visible = true)
	{
		CWorldItem* item = CreateItem();
		item->SetId(id);
		item->SetPosition(position);
		item->SetVisible(visible ? 1 : 0);
		InsertItemById(item, GetAllItems(), true);
		return item;
	}
};

std::vector<uint32_t> IdsOf(const L_PointerList& list)
{
	std::vector<uint32_t> ids;
	for (const L_PointerList::Node* node = list.GetHead(); node != nullptr; node = node->next)
		ids.push_back(ItemOfNode(node)->GetId());
	return ids;
}

std::vector<uint32_t> SelectedFlags(const L_PointerList& list)
{
	std::vector<uint32_t> ids;
	for (const L_PointerList::Node* node = list.GetHead(); node != nullptr; node = node->next)
		if (ItemOfNode(node)->IsSelected())
			ids.push_back(ItemOfNode(node)->GetId());
	return ids;
}

using Ids = std::vector<uint32_t>;
const L_Vector AlongY{0.0f, 1.0f, 0.0f};

TEST(ItemListById, InsertKeepsIdOrderAndEqualIdsInInsertionOrder)
{
	for (const bool ascending : {true, false})
	{
		std::vector<std::unique_ptr<CWorldItem>> items;
		L_PointerList list;
		for (uint32_t id : {5u, 3u, 9u, 3u})
		{
			items.push_back(std::make_unique<CWorldItem>());
			items.back()->SetId(id);
			InsertItemById(items.back().get(), list, ascending);
		}
		EXPECT_EQ(IdsOf(list), ascending ? Ids({3, 3, 5, 9}) : Ids({9, 5, 3, 3}));
		// The second 3 (inserted last) follows the first.
		EXPECT_EQ(list.GetTail()->value, ascending ? static_cast<void*>(items[2].get()) : items[3].get());
		const L_PointerList::Node* firstThree = ascending ? list.GetHead() : list.GetHead()->next->next;
		EXPECT_EQ(firstThree->value, items[1].get());
		EXPECT_EQ(firstThree->next->value, items[3].get());
	}
}

TEST(ItemListById, BinarySearchAnswersAsALinearScan)
{
	// Odd ids, with the all-ones id last, so every even id falls in a gap or past an end.
	for (const uint32_t count : {0u, 1u, 2u, 3u, 1000u})
	{
		for (const bool ascending : {true, false})
		{
			std::vector<std::unique_ptr<CWorldItem>> items;
			L_PointerList list;
			for (uint32_t i = 0; i < count; ++i)
			{
				items.push_back(std::make_unique<CWorldItem>());
				items.back()->SetId(i + 1 == count && count > 2 ? CWorldItem::NoId : 2 * i + 1);
				InsertItemById(items.back().get(), list, ascending);
			}
			std::vector<uint32_t> probes;
			for (uint32_t id = 0; id <= 2 * count + 1; ++id)
				probes.push_back(id);
			probes.push_back(CWorldItem::NoId);
			probes.push_back(CWorldItem::NoId - 1);
			for (const uint32_t id : probes)
			{
				const L_PointerList::Node* expected = nullptr;
				for (const L_PointerList::Node* node = list.GetHead(); node != nullptr; node = node->next)
					if (ItemOfNode(node)->GetId() == id)
						expected = node;
				CWorldItem probe;
				probe.SetId(id);
				L_PointerList::Node* found = reinterpret_cast<L_PointerList::Node*>(1);
				const bool result = FindItemNodeById(list, probe, found, ascending);
				ASSERT_EQ(found, expected) << count << " items, id " << id << (ascending ? " up" : " down");
				ASSERT_EQ(result, expected != nullptr);
			}
		}
	}

	// The list's own search.
	TestList list;
	for (uint32_t i = 0; i < 1000; ++i)
		list.Add(2 * i + 1);
	for (uint32_t id = 0; id < 2002; ++id)
	{
		const CWorldItem* item = list.FindItem(id);
		ASSERT_EQ(item != nullptr, id % 2 == 1 && id < 2000) << id;
		if (item != nullptr)
		{
			ASSERT_EQ(item->GetId(), id);
		}
	}
}

TEST(PlaceableList, SelectAndDeselectTwice)
{
	TestList list;
	CWorldItem* nine = list.Add(9);
	CWorldItem* three = list.Add(3);
	CWorldItem* five = list.Add(5);
	for (int round = 0; round < 2; ++round)
	{
		list.SelectItem(nine);
		list.SelectItem(three);
		list.SelectItem(five);
	}
	EXPECT_EQ(IdsOf(list.GetSelectedItems()), Ids({3, 5, 9}));
	EXPECT_EQ(SelectedFlags(list.GetAllItems()), Ids({3, 5, 9}));

	for (int round = 0; round < 2; ++round)
		list.DeselectItem(five);
	EXPECT_EQ(IdsOf(list.GetSelectedItems()), Ids({3, 9}));
	EXPECT_FALSE(five->IsSelected());

	// An item not in the selection keeps whatever flag it has.
	five->SetSelected(1);
	list.DeselectItem(five);
	EXPECT_TRUE(five->IsSelected());

	list.ClearSelection();
	EXPECT_TRUE(list.GetSelectedItems().IsEmpty());
	EXPECT_FALSE(nine->IsSelected() || three->IsSelected());
}

// Ray along +y at x = 0: item 1 (hidden and locked) and item 2 lie on it, item 3 beside it.
class PickTest : public testing::Test
{
protected:
	void SetUp() override
	{
		m_list.Init(nullptr);
		m_list.Add(1, {0.0f, 0.0f, 0.0f}, false)->SetLocked(1);
		m_list.Add(2, {0.0f, 5.0f, 0.0f});
		m_list.Add(3, {10.0f, 0.0f, 0.0f});
		m_list.UpdateVisibleItems();
	}

	void Select(const Ids& ids)
	{
		for (uint32_t id : ids)
			m_list.SelectItem(m_list.FindItem(id));
	}

	TestList m_list;
};

TEST_F(PickTest, PickItemFollowsAddAndToggle)
{
	struct Case
	{
		const char* what;
		Ids before;
		bool highlightTwo; // the cursor rests on item 2 first
		bool add, toggle;
		float rayX;
		bool result;
		Ids after;
	};
	const Case cases[] = {
		{"a plain click replaces the selection", {3}, false, false, false, 0.0f, true, {1}},
		{"a plain click on a selected item keeps a multiple selection", {2, 3}, true, false, false, 0.0f, true,
			{1, 2, 3}},
		{"a plain click on an unselected item clears", {3}, true, false, false, 0.0f, true, {1}},
		{"add keeps the selection", {3}, false, true, false, 0.0f, true, {1, 3}},
		{"toggle deselects a selected item", {1, 3}, false, false, true, 0.0f, true, {3}},
		{"toggle selects an unselected item", {3}, false, false, true, 0.0f, true, {1, 3}},
		{"a plain click on nothing clears", {3}, false, false, false, 50.0f, false, {}},
		{"add on nothing keeps", {3}, false, true, false, 50.0f, false, {3}},
		{"item 3 alone on the ray", {}, false, false, false, 10.0f, true, {3}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		m_list.ClearSelection();
		Select(c.before);
		const L_Vector origin(c.highlightTwo ? 0.0f : 100.0f, -10.0f, 0.0f);
		m_list.UpdateHighlight(origin, AlongY, origin);
		EXPECT_EQ(m_list.GetHighlightedItem(), c.highlightTwo ? m_list.FindItem(2) : nullptr);

		EXPECT_EQ(m_list.PickItem({c.rayX, -10.0f, 0.0f}, AlongY, c.add, c.toggle), c.result);
		EXPECT_EQ(IdsOf(m_list.GetSelectedItems()), c.after);
		EXPECT_EQ(SelectedFlags(m_list.GetAllItems()), c.after);
	}
}

TEST_F(PickTest, HighlightSkipsLockedItemsAndKeepsTheLowerIdAtEqualDistance)
{
	TestList list;
	list.Add(1, {0.0f, 5.0f, 0.0f})->SetLocked(1); // nearest, but locked
	list.Add(4, {0.0f, 10.0f, 0.0f});
	list.Add(8, {0.0f, 20.0f, 0.0f});
	list.UpdateVisibleItems();
	const L_Vector camera(0.0f, -10.0f, 0.0f);
	list.FindItem(1)->SetHighlighted(1);
	EXPECT_EQ(list.UpdateHighlight(camera, AlongY, camera), list.FindItem(4));
	EXPECT_EQ(list.GetHighlightedItem(), list.FindItem(4));
	EXPECT_FALSE(list.FindItem(1)->IsHighlighted());
	EXPECT_TRUE(list.FindItem(4)->IsHighlighted());
	EXPECT_FALSE(list.FindItem(8)->IsHighlighted());

	// Two items at the same distance on either side of the ray; the higher id inserted first.
	TestList pair;
	pair.Add(7, {-0.5f, 10.0f, 0.0f});
	pair.Add(6, {0.5f, 10.0f, 0.0f});
	pair.UpdateVisibleItems();
	EXPECT_EQ(pair.UpdateHighlight(camera, AlongY, camera), pair.FindItem(6));
	EXPECT_FALSE(pair.FindItem(7)->IsHighlighted());

	// A ray that hits nothing clears the flags and the highlight.
	const L_Vector away(40.0f, -10.0f, 0.0f);
	EXPECT_EQ(list.UpdateHighlight(away, AlongY, away), nullptr);
	EXPECT_EQ(list.GetHighlightedItem(), nullptr);
	EXPECT_FALSE(list.FindItem(4)->IsHighlighted());
}

TEST(PlaceableList, RemoveItemUnlinksItFromEveryListAndForgetsTheHighlight)
{
	TestList list;
	list.Init(nullptr);
	for (uint32_t id : {1u, 2u, 3u})
		list.Add(id, {float(id) * 10.0f, 0.0f, 0.0f});
	list.UpdateVisibleItems();
	list.SelectItem(list.FindItem(2));
	const L_Vector camera(20.0f, -10.0f, 0.0f);
	ASSERT_EQ(list.UpdateHighlight(camera, AlongY, camera), list.FindItem(2));

	std::unique_ptr<CWorldItem> removed(list.RemoveItem(2));
	ASSERT_NE(removed, nullptr);
	EXPECT_EQ(IdsOf(list.GetAllItems()), Ids({1, 3}));
	EXPECT_EQ(IdsOf(list.GetVisibleItems()), Ids({1, 3}));
	EXPECT_TRUE(list.GetSelectedItems().IsEmpty());
	// The flags stay; the list no longer points at the item its caller now owns.
	EXPECT_TRUE(removed->IsSelected() && removed->IsHighlighted() && removed->IsVisible());
	EXPECT_EQ(list.GetHighlightedItem(), nullptr);
	removed.reset();
	// A plain click asks the highlighted item whether it is selected: none is left to ask.
	EXPECT_TRUE(list.PickItem({10.0f, -10.0f, 0.0f}, AlongY, false, false));

	EXPECT_EQ(list.RemoveItem(2), nullptr);
	EXPECT_EQ(list.RemoveItem(CWorldItem::NoId), nullptr);
}

TEST(PlaceableList, VisibleItemsAndTheGround)
{
	// Visibility: whatever the items' own update answers, in id order.
	class HalfVisible : public CountedItem
	{
	public:
		void UpdateVisibility() override { SetVisible(GetId() % 2); }
	};
	TestList list;
	for (uint32_t id : {6u, 3u, 5u, 2u})
	{
		CWorldItem* item = new HalfVisible;
		item->SetId(id);
		InsertItemById(item, list.GetAllItems(), true);
	}
	list.UpdateVisibleItems();
	EXPECT_EQ(IdsOf(list.GetVisibleItems()), Ids({3, 5}));

	// The ground: items of absolute height land on it, the others at their offset above it.
	struct Slope
	{
		float GetHeightAt(float x, float y) const { return x + 2.0f * y; }
	};
	list.FindItem(3)->SetPosition({1.0f, 1.0f, 50.0f});
	list.FindItem(5)->SetPosition({2.0f, 1.0f, 50.0f});
	list.FindItem(5)->SetHeightOffset(1.5f);
	list.DropItemsToTerrain(Slope());
	L_Vector position;
	list.FindItem(3)->GetPosition(position);
	EXPECT_EQ(position.z, 3.0f);
	list.FindItem(5)->GetPosition(position);
	EXPECT_EQ(position.z, 5.5f);
}

TEST(PlaceableList, LifeCycle)
{
	CountedItem::s_alive = 0;
	{
		TestList list;
		list.Add(1);
		list.Add(2);
		// Never initialised: Shutdown refuses and deletes nothing.
		EXPECT_FALSE(list.Shutdown());
		EXPECT_EQ(CountedItem::s_alive, 2);
		EXPECT_EQ(list.GetAllItems().GetCount(), 2u);
	}
	// The destructor still deletes what the list owned.
	EXPECT_EQ(CountedItem::s_alive, 0);

	TestList list;
	int ownerObject = 0, otherObject = 0;
	ItemHost* owner = reinterpret_cast<ItemHost*>(&ownerObject);
	EXPECT_TRUE(list.Init(owner));
	EXPECT_TRUE(list.Init(reinterpret_cast<ItemHost*>(&otherObject))); // already initialised: nothing
	EXPECT_EQ(list.GetOwner(), owner);
	list.Add(1);
	list.Add(2);
	list.UpdateVisibleItems();
	list.SelectItem(list.FindItem(1));
	EXPECT_TRUE(list.Shutdown());
	EXPECT_FALSE(list.IsInitialised());
	EXPECT_EQ(CountedItem::s_alive, 0);
	EXPECT_TRUE(list.GetVisibleItems().IsEmpty());
	EXPECT_TRUE(list.GetSelectedItems().IsEmpty());
	EXPECT_FALSE(list.Shutdown());
}

// Rubber-band selection through the rasterizer started on the recording device, whose default
// camera at (0, -5, 0) looks along +y with z up: the left half of the screen sees negative x.
class SelectInVolumeTest : public RasterizerTest
{
};

TEST_F(SelectInVolumeTest, SelectsTheVisibleItemsInsideTheRectangle)
{
	ASSERT_TRUE(Start());
	TestList list;
	list.Init(nullptr);
	list.Add(1, {-3.0f, 20.0f, 0.0f}); // inside the left half
	list.Add(2, {3.0f, 20.0f, 0.0f}); // right half
	list.Add(3, {-3.0f, 20.0f, 0.0f}, false); // inside, but hidden
	list.Add(4, {-3.0f, -20.0f, 0.0f}); // behind the camera
	list.Add(5, {0.5f, 20.0f, 0.0f}); // right of the middle, its sphere reaching over
	list.Add(6, {-30.0f, 20.0f, 0.0f}); // far to the left, outside the view
	list.UpdateVisibleItems();
	list.SelectItem(list.FindItem(2));

	const L_ScreenRect leftHalf{0, 0, int(HeadlessDisplayWidth / 2), int(HeadlessDisplayHeight)};
	list.SelectInVolume(leftHalf);
	EXPECT_EQ(SelectedFlags(list.GetAllItems()), Ids({1, 5}));
	// Item 2 lies outside: it keeps its place in the selection with its flag cleared.
	EXPECT_EQ(IdsOf(list.GetSelectedItems()), Ids({1, 2, 5}));

	// A rubber band that replaces the selection clears it first.
	list.ClearSelection();
	const L_ScreenRect rightHalf{int(HeadlessDisplayWidth / 2), 0, int(HeadlessDisplayWidth),
		int(HeadlessDisplayHeight)};
	list.SelectInVolume(rightHalf);
	EXPECT_EQ(IdsOf(list.GetSelectedItems()), Ids({2, 5}));
	EXPECT_EQ(SelectedFlags(list.GetAllItems()), Ids({2, 5}));
}
}
