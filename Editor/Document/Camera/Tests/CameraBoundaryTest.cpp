// The camera boundary sets: the default set a document starts with, the id order the sets keep
// (the default set last), the look-up by id, deleting the current or active set, the pictures a
// save writes, and a save and reopen that keep the sets.
#include "CCameraBoundaryManager.h"
#include "CScriptNameRegistry.h"
#include "L_SortedStringTable.h"
#include "SmallLevelDocument.h"
#include "World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Side = CCameraBoundarySet::Side;

std::vector<std::string> NamesInOrder(const CCameraBoundaryManager& manager)
{
	std::vector<std::string> names;
	for (uint32_t i = 0; i < manager.GetSetCount(); ++i)
		names.push_back(manager.GetSet(i)->GetName().GetNarrow());
	return names;
}

class CameraBoundaryTest : public ::testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(m_manager.CreateDefaultSet(m_names, m_counter)); }

	// A set whose id is exactly id.
	CCameraBoundarySet* AddWithId(const char* name, uint32_t id)
	{
		m_counter = id - 1;
		return m_manager.AddSet(L_String(name));
	}

	CScriptNameRegistry m_names;
	uint32_t m_counter = 1;
	CCameraBoundaryManager m_manager;
};
}

TEST_F(CameraBoundaryTest, AFreshManagerHoldsOnlyTheDefaultSetCurrentAndActive)
{
	ASSERT_EQ(m_manager.GetSetCount(), 1u);
	CCameraBoundarySet* set = m_manager.GetSet(0);
	EXPECT_EQ(set->GetName().GetNarrow(), std::string("DEFAULT_CAMERA_BOUNDARY"));
	EXPECT_EQ(set->GetId(), 0xFFFFFFFFu);
	EXPECT_EQ(m_manager.GetCurrentSet(), set);
	EXPECT_EQ(m_manager.GetActiveSet(), set);
	EXPECT_TRUE(m_names.IsInUse(L_String("DEFAULT_CAMERA_BOUNDARY")));
	// A second call changes nothing.
	EXPECT_TRUE(m_manager.CreateDefaultSet(m_names, m_counter));
	EXPECT_EQ(m_manager.GetSetCount(), 1u);
}

TEST_F(CameraBoundaryTest, SetsKeepTheirIdOrderWithTheDefaultSetLast)
{
	CCameraBoundarySet* b = AddWithId("B", 12);
	CCameraBoundarySet* a = AddWithId("A", 15);
	EXPECT_EQ(b->GetId(), 12u);
	EXPECT_EQ(a->GetId(), 15u);
	EXPECT_EQ(NamesInOrder(m_manager), (std::vector<std::string>{"B", "A", "DEFAULT_CAMERA_BOUNDARY"}));
	// A set with a lower id than those present still goes before them.
	AddWithId("C", 3);
	EXPECT_EQ(NamesInOrder(m_manager), (std::vector<std::string>{"C", "B", "A", "DEFAULT_CAMERA_BOUNDARY"}));
	// The last set added is current; the active set stays the default one.
	EXPECT_EQ(m_manager.GetCurrentSet()->GetName().GetNarrow(), std::string("C"));
	EXPECT_TRUE(m_manager.GetActiveSet()->IsDefault());
	EXPECT_TRUE(m_names.IsInUse(L_String("A")));
}

TEST_F(CameraBoundaryTest, FindSetFindsEveryIdOfOneToNineSetsAndNoAbsentOne)
{
	for (uint32_t count = 1; count <= 9; ++count)
	{
		SCOPED_TRACE(count);
		CScriptNameRegistry names;
		uint32_t counter = 1;
		CCameraBoundaryManager manager;
		manager.CreateDefaultSet(names, counter);
		std::vector<uint32_t> ids{CCameraBoundarySet::DefaultId};
		for (uint32_t i = 1; i < count; ++i)
		{
			counter += 2; // ids 4, 7, 10, ...: gaps to look for absent ones in
			ids.push_back(manager.AddSet(L_String(("Set" + std::to_string(i)).c_str()))->GetId());
		}
		for (uint32_t id : ids)
		{
			ASSERT_NE(manager.FindSet(id), nullptr) << id;
			EXPECT_EQ(manager.FindSet(id)->GetId(), id);
		}
		for (uint32_t absent : {0u, 1u, 5u, 8u, 12u, 1000u, 0xFFFFFFFEu})
			EXPECT_EQ(manager.FindSet(absent), nullptr) << absent;
	}
}

TEST_F(CameraBoundaryTest, DeletingTheActiveAndCurrentSetFallsBackToTheDefaultSet)
{
	CCameraBoundarySet* north = AddWithId("North", 20);
	AddWithId("South", 30);
	m_manager.SetActiveSet(north);
	m_manager.SetCurrentSet(north);

	m_manager.DeleteSet(20);
	EXPECT_EQ(NamesInOrder(m_manager), (std::vector<std::string>{"South", "DEFAULT_CAMERA_BOUNDARY"}));
	EXPECT_TRUE(m_manager.GetActiveSet()->IsDefault());
	EXPECT_TRUE(m_manager.GetCurrentSet()->IsDefault());
	EXPECT_FALSE(m_names.IsInUse(L_String("North")));

	// An absent id and the default set's change nothing.
	m_manager.DeleteSet(20);
	m_manager.DeleteSet(CCameraBoundarySet::DefaultId);
	EXPECT_EQ(m_manager.GetSetCount(), 2u);
}

TEST_F(CameraBoundaryTest, RemovingUserSetsKeepsTheDefaultSetAndRemoveAllTakesIt)
{
	m_manager.SetActiveSet(AddWithId("North", 20));
	m_manager.RemoveUserSets();
	EXPECT_EQ(NamesInOrder(m_manager), (std::vector<std::string>{"DEFAULT_CAMERA_BOUNDARY"}));
	EXPECT_TRUE(m_manager.GetActiveSet()->IsDefault());
	EXPECT_TRUE(m_manager.GetCurrentSet()->IsDefault());

	EXPECT_TRUE(m_manager.RemoveAll());
	EXPECT_EQ(m_manager.GetSetCount(), 0u);
	EXPECT_EQ(m_manager.GetActiveSet(), nullptr);
	EXPECT_FALSE(m_manager.RemoveAll());
}

TEST_F(CameraBoundaryTest, PixelsConvertToFiveSixFive)
{
	const struct
	{
		uint32_t xrgb;
		uint16_t packed;
	} cases[] = {
		{0x00000000u, 0x0000},
		{0xFFFFFFFFu, 0xFFFF},
		{0x00FF0000u, 0xF800}, // red: top 5 bits
		{0x0000FF00u, 0x07E0}, // green: top 6 bits
		{0x000000FFu, 0x001F}, // blue: top 5 bits
		{0xAA070307u, 0x0000}, // bits below the kept ones, and the unused byte, vanish
		{0x00806040u, 0x8308},
	};
	for (const auto& c : cases)
		EXPECT_EQ(MinimapPixel565(c.xrgb), c.packed) << std::hex << c.xrgb;
}

TEST_F(CameraBoundaryTest, GatherWritesEverySetInOrderWithItsPictureAndTheDefaultIntoTheHeader)
{
	CCameraBoundarySet* north = AddWithId("North", 20);
	north->SetMargin(Side::Left, 10.0f);
	m_manager.GetDefaultSet()->SetMargin(Side::Bottom, 3.0f);
	// The renderer paints each set's left margin into its picture; it cannot draw the default set.
	std::vector<uint32_t> drawn;
	m_manager.SetMinimapRenderer([&](const CCameraBoundarySet& set, uint16_t* pixels)
		{
			drawn.push_back(set.GetId());
			pixels[0] = uint16_t(set.GetMargin(Side::Left)) + 1;
			return !set.IsDefault(); });
	World world;
	std::fill(world.Minimap, world.Minimap + MinimapPixelCount, uint16_t(0x1234));
	m_manager.Gather(world, L_SortedStringTable());

	EXPECT_EQ(drawn, (std::vector<uint32_t>{20u, CCameraBoundarySet::DefaultId}));
	ASSERT_EQ(world.CameraBoundaries.GetCount(), 2u);
	EXPECT_EQ(world.CameraBoundaries[0].Left, 10.0f);
	EXPECT_EQ(world.CameraBoundaries[0].Minimap[0], 11);
	EXPECT_EQ(world.CameraBoundaries[1].Bottom, 3.0f);
	// A picture that could not be drawn is black, in the header too.
	EXPECT_EQ(world.CameraBoundaries[1].Minimap[0], 0);
	EXPECT_EQ(world.Minimap[0], 0);
	EXPECT_EQ(world.CameraBoundary[3], 3.0f);
}

namespace
{
using CameraBoundaryDocumentTest = SmallLevelDocumentTest;
}

TEST_F(CameraBoundaryDocumentTest, SaveAndReopenKeepTheSetsTheirMarginsAndNames)
{
	ASSERT_TRUE(m_controller->NewDocument());
	CCameraBoundaryManager& sets = Document().GetBoundarySets();
	CCameraBoundarySet* north = sets.AddSet(L_String("North"));
	north->SetMargin(Side::Left, 10.0f);
	north->SetMargin(Side::Top, 2.0f);
	CCameraBoundarySet* south = sets.AddSet(L_String("South"));
	south->SetMargin(Side::Bottom, 7.5f);
	sets.GetDefaultSet()->SetMargin(Side::Right, 4.0f);

	ASSERT_TRUE(Document().OnSaveDocument(m_files.Program("Bounded.wor")));
	ASSERT_TRUE(Document().OnOpenDocument(m_files.Program("Bounded.wor")));

	EXPECT_EQ(NamesInOrder(sets), (std::vector<std::string>{"North", "South", "DEFAULT_CAMERA_BOUNDARY"}));
	EXPECT_EQ(sets.GetSet(0)->GetMargin(Side::Left), 10.0f);
	EXPECT_EQ(sets.GetSet(0)->GetMargin(Side::Top), 2.0f);
	EXPECT_EQ(sets.GetSet(1)->GetMargin(Side::Bottom), 7.5f);
	EXPECT_EQ(sets.GetDefaultSet()->GetMargin(Side::Right), 4.0f);
	EXPECT_EQ(Document().GetWorld().CameraBoundary[2], 4.0f);
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("South")));
}

TEST_F(CameraBoundaryDocumentTest, NewAndOpenRegisterTheDefaultSetsName)
{
	const L_String defaultName("DEFAULT_CAMERA_BOUNDARY");
	ASSERT_TRUE(m_controller->NewDocument());
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(defaultName));
	ASSERT_TRUE(m_controller->OpenDocument(L_String("Sample.wor")));
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(defaultName));
	EXPECT_TRUE(Document().GetBoundarySets().GetDefaultSet()->IsDefault());
}
