/*
 * Checks that joining objects to a master stays consistent through Apply, deletion, undo and redo.
 * The fixture places one wall as master and selects it, and each test then builds a join model
 * from the document alone. Rows added or removed at the chosen joint stay pending in the model
 * until Apply turns them into history entries. The link check runs after each recorded change,
 * since a link is stored on both objects and one side could be left behind.
 */
#include "CUndoHistory.h"
#include "JoinObjectModel.h"
#include "ObjectDocument.h"
#include "ObjectTool.h"

class JoinObjectTest : public ObjectDocumentTest
{
protected:
	void SetUp() override
	{
		ObjectDocumentTest::SetUp();
		NewWorld(64);
		// The catalogue hands out const records, so the cast writes the flag into the shared
		// record itself, before anything is placed.
		for (int32_t type : {Wall, Deck})
			const_cast<CPlaceableType*>(Catalog().GetTypeRecord(PlaceableObject, type))->joinable = 1;
		Choose(PlaceableObject, Wall);
		// The quarter turn differs from the default angle 0, so a member that failed to take the
		// master's turn would show.
		m_master = PlaceAt(20.0f, 20.0f, 90.0f);
		ASSERT_NE(m_master, nullptr);
		Catalog().SelectItem(m_master);
	}

	// A type that is not listed gives the size of the list, one past the last row, not -1.
	int32_t RowOfType(const JoinObjectModel& join, int32_t type)
	{
		const auto& types = join.GetTypes();
		return int32_t(std::find(types.begin(), types.end(), type) - types.begin());
	}

	// Every link has its partner: a member's (-1, master) for each master's (joint, member).
	void ExpectLinksConsistent()
	{
		for (const L_PointerList::Node* node = Catalog().GetObjects().GetAllItems().GetHead(); node != nullptr; node = node->next)
		{
			const auto* object = static_cast<const CMapObject*>(node->value);
			// The flag and the list are kept apart, so they are compared for objects without links
			// too.
			EXPECT_EQ(object->HasMembers(), !object->GetGroupMembers().empty());
			for (const CGroupMember& link : object->GetGroupMembers())
			{
				const CMapObject* other = Catalog().FindObjectById(link.memberId);
				// A failed ASSERT leaves only this helper; the calling test runs on.
				ASSERT_NE(other, nullptr) << "a link to a deleted id " << link.memberId;
				const auto& back = other->GetGroupMembers();
				// The partner is matched by id alone; the joint number is not compared.
				EXPECT_TRUE(std::any_of(back.begin(), back.end(), [&](const CGroupMember& m)
					{ return m.memberId == object->GetId(); }));
			}
		}
	}

	CMapObject* m_master = nullptr;
};

TEST_F(JoinObjectTest, TwoTypesAtAJointArePlacedAndListedThereOnly)
{
	JoinObjectModel join(Document());
	ASSERT_TRUE(join.HasMaster());
	ASSERT_FALSE(join.GetJoints().empty());
	EXPECT_TRUE(join.GetJoints().back().name == L_String(u"Origin"));
	EXPECT_FALSE(join.AreListsEnabled());
	// Origin is the last joint, so with three joints its row is 2.
	const int32_t origin = int32_t(join.GetJoints().size()) - 1;
	join.ChooseJoint(origin);
	EXPECT_TRUE(join.AreListsEnabled());
	join.Add({RowOfType(join, Wall), RowOfType(join, Deck)});
	ASSERT_EQ(join.GetAttached().size(), 2u);
	// A pending row shows its type name between asterisks; after Apply the text is the placed
	// item's own name.
	EXPECT_TRUE(join.GetAttached()[0].text == L_String(u"*Wall*"));
	const size_t entries = HistoryLength();
	join.Apply();
	EXPECT_EQ(HistoryLength(), entries + 2); // two "Place Object" entries
	ASSERT_EQ(join.GetAttached().size(), 2u);
	for (const auto& entry : join.GetAttached())
	{
		const CMapObject* member = Catalog().FindObjectById(uint32_t(entry.id));
		ASSERT_NE(member, nullptr);
		EXPECT_TRUE(NameOf(*member) == entry.text);
		// "Origin" takes the master's place and turn.
		EXPECT_FLOAT_EQ(PositionOf(*member).x, 20.0f);
		EXPECT_FLOAT_EQ(PositionOf(*member).y, 20.0f);
		EXPECT_NEAR(member->GetAngleZ(), 90.0f, 0.01f);
		EXPECT_EQ(member->GetGroupId(), m_master->GetGroupId());
		// The member is not joinable although its type carries the flag.
		EXPECT_FALSE(member->IsJoinable());
	}
	EXPECT_EQ(m_master->GetGroupMembers().size(), 2u);
	// The bound leaves out the last row, Origin. Adding to row instead of subtracting from the
	// unsigned size avoids a wrap at zero.
	for (size_t row = 0; row + 1 < join.GetJoints().size(); ++row)
	{
		join.ChooseJoint(int32_t(row));
		EXPECT_TRUE(join.GetAttached().empty()) << row;
	}
	ExpectLinksConsistent();
}

TEST_F(JoinObjectTest, PendingEntriesThatAreRemovedOrNotAppliedChangeNothing)
{
	const size_t entries = HistoryLength();
	{
		JoinObjectModel join(Document());
		join.ChooseJoint(int32_t(join.GetJoints().size()) - 1);
		join.Add({RowOfType(join, Wall)});
		// Taking out the pending row leaves Apply nothing to record.
		join.Remove({0});
		EXPECT_TRUE(join.GetAttached().empty());
		join.Apply();
	}
	{
		JoinObjectModel join(Document());
		join.ChooseJoint(int32_t(join.GetJoints().size()) - 1);
		join.Add({RowOfType(join, Wall), RowOfType(join, Deck)});
		// Ok does not apply what is still pending: both rows are dropped without an entry.
		join.Ok();
	}
	EXPECT_EQ(HistoryLength(), entries);
	EXPECT_EQ(Catalog().GetObjects().GetAllItems().GetCount(), 1u);
	EXPECT_TRUE(m_master->GetGroupMembers().empty());
	EXPECT_EQ(Catalog().GetSelection().GetCount(), 1u);
	EXPECT_TRUE(m_master->IsSelected());
}

TEST_F(JoinObjectTest, UndoOfApplyAndOfALaterDeleteKeepEveryLinkListConsistent)
{
	JoinObjectModel join(Document());
	const int32_t origin = int32_t(join.GetJoints().size()) - 1;
	join.ChooseJoint(origin);
	join.Add({RowOfType(join, Wall), RowOfType(join, Deck)});
	join.Apply();
	// The id is noted now because the Remove below takes this row out of the list.
	const uint32_t firstMember = uint32_t(join.GetAttached()[0].id);
	// Let go of the first member: one entry.
	const size_t entries = HistoryLength();
	join.Remove({0});
	join.Apply();
	EXPECT_EQ(HistoryLength(), entries + 1);
	EXPECT_EQ(m_master->GetGroupMembers().size(), 1u);
	ExpectLinksConsistent();
	// Delete the master: its remaining member loses its link back.
	Catalog().ClearSelection();
	Catalog().SelectItem(m_master);
	const uint32_t masterId = m_master->GetId();
	DeleteSelectedObjects(Document());
	ExpectLinksConsistent();

	CUndoHistory& history = Document().GetHistory();
	// Four entries are taken back: two placements by the first Apply, one release and one
	// deletion. The master's own placement from SetUp stays.
	for (int step = 0; step < 4; ++step)
	{
		history.OnEditUndo();
		ExpectLinksConsistent();
	}
	// Back before Apply: only the master, alone.
	CMapObject* master = Catalog().FindObjectById(masterId);
	// The master is looked up by id because the deletion took the item behind m_master out of the
	// catalogue.
	ASSERT_NE(master, nullptr);
	EXPECT_TRUE(master->GetGroupMembers().empty());
	EXPECT_EQ(Catalog().FindObjectById(firstMember), nullptr);
	// The same four entries run forward again and end with the deletion of the master.
	for (int step = 0; step < 4; ++step)
	{
		history.OnEditRedo();
		ExpectLinksConsistent();
	}
	EXPECT_EQ(Catalog().FindObjectById(masterId), nullptr);
}
