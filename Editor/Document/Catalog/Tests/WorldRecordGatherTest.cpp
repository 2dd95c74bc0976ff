// The records a save fills from placed items: every field from its item, names as indices in
// the sorted string table (-1 when missing), group members by the name of their object, the
// effect's one scale, and the names collected once each in list order.
#include "CDecalItem.h"
#include "CEffectItem.h"
#include "CMapObject.h"
#include "CMapObjectLookup.h"
#include "CNameList.h"
#include "L_PointerList.h"
#include "L_Startup.h"
#include "WorldRecordGather.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Answers lookups from a plain map, so a test decides which ids exist. It borrows its pointers:
// the objects live on the test's stack and have to outlast the fill. An id that was never entered
// gives null, which is how a deleted group member looks to the code under test.
class ObjectTable final : public CMapObjectLookup
{
public:
	CMapObject* FindObjectById(uint32_t id) const override
	{
		const auto found = objects.find(id);
		return found != objects.end() ? found->second : nullptr;
	}
	std::map<uint32_t, CMapObject*> objects;
};

class WorldRecordGatherTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		// Sorted without regard to case: Gate 0, Tower 1, zeta 2.
		const L_String names[] = {L_String("zeta"), L_String("Tower"), L_String("Gate")};
		// The names go in unsorted, so the indices 0, 1 and 2 expected by the tests hold only
		// because Build sorts them.
		m_names.Build(names, 3);
	}

	static void Name(CWorldItem& item, const char* name) { item.SetName(L_String(name)); }

	L_SortedStringTable m_names;
};

TEST_F(WorldRecordGatherTest, PlacedObjectCarriesEveryFieldAndNamesItsMembers)
{
	CMapObject tower;
	Name(tower, "tower"); // another spelling finds the same entry
	tower.SetId(20);
	ObjectTable objects;
	objects.objects[20] = &tower;

	CMapObject gate;
	Name(gate, "Gate");
	gate.SetId(7);
	gate.SetKind(1);
	gate.SetTypeIndex(40);
	gate.SetVariant(3);
	gate.SetHeightOffset(0.5f);
	// The record is expected to give z as 3.5: the 3.0 set here plus the height offset of 0.5 set
	// above.
	gate.SetPosition(L_Vector(1.0f, 2.0f, 3.0f));
	gate.SetScale(L_Vector(1.5f, 2.0f, 2.5f));
	gate.SetAngles(10.0f, 20.0f, 30.0f);
	gate.player = 4;
	gate.fireDamage = 0.25f;
	gate.hitPoints = 77;
	gate.SetColor(L_Color(0xFF102030u));
	gate.SetGroupId(7);
	gate.SetMasterFlag(true);
	// The member comes first, then the object that receives it: tower joins gate's members with
	// the joint value 5.
	CMapObject::AddGroupMember(tower, gate, 5);
	// Id 999 has no entry in the lookup, so its name index becomes -1. The member still takes a
	// slot and keeps its value 6.
	CMapObject::AddGroupMemberByNameIndex(999, gate, 6); // its object was deleted
	gate.resourceQuantity = 12;
	gate.SetLocked(1);

	PlacedObjectRecord record;
	FillPlacedObjectRecord(gate, m_names, objects, record);
	EXPECT_EQ(record.NameIndex, 0);
	EXPECT_EQ(record.Kind, 1u);
	EXPECT_EQ(record.TypeIndex, 40u);
	EXPECT_EQ(record.Variant, 3u);
	EXPECT_EQ(record.Position.z, 3.5f); // with the height offset
	EXPECT_EQ(record.Scale.y, 2.0f);
	EXPECT_EQ(record.AngleX, 10.0f);
	EXPECT_EQ(record.AngleZ, 30.0f);
	EXPECT_EQ(record.PlayerId, 4);
	EXPECT_EQ(record.FireCover, 0.25f);
	EXPECT_EQ(record.Hitpoints, 77);
	EXPECT_EQ(record.Color.value, 0xFF102030u);
	// Nothing above sets this directly; the 1 is what IsJoinable answers for the object in this
	// state.
	EXPECT_EQ(record.Joinable, 1);
	EXPECT_EQ(record.GroupId, 7);
	EXPECT_EQ(record.HeightOffset, 0.5f);
	EXPECT_EQ(record.ResourceQuantity, 12);
	EXPECT_EQ(record.IsMaster, 1);
	EXPECT_EQ(record.Locked, 1);
	// Has to stop the test on failure, because the lines below index both arrays up to slot 1.
	ASSERT_EQ(record.MemberCount, 2u);
	EXPECT_EQ(record.MemberValues[0], 5u);
	EXPECT_EQ(record.MemberNameIndices[0], 1);
	EXPECT_EQ(record.MemberValues[1], 6u);
	EXPECT_EQ(record.MemberNameIndices[1], -1);
	// Both arrays came from new[] in FillPlacedObjectRecord, so whoever had the record filled
	// frees them with delete[].
	delete[] record.MemberValues;
	delete[] record.MemberNameIndices;

	// A name missing from the table, and no members: no arrays.
	CMapObject stray;
	Name(stray, "Stray");
	PlacedObjectRecord strayRecord;
	FillPlacedObjectRecord(stray, m_names, objects, strayRecord);
	EXPECT_EQ(strayRecord.NameIndex, -1);
	EXPECT_EQ(strayRecord.MemberCount, 0u);
	// The fill does not write the two pointers when there are no members; these nulls are the
	// values a new record starts with.
	EXPECT_EQ(strayRecord.MemberValues, nullptr);
	EXPECT_EQ(strayRecord.MemberNameIndices, nullptr);
}

TEST_F(WorldRecordGatherTest, PlacedEffectSpreadsItsScaleAndHasNoAngles)
{
	CEffectItem effect;
	Name(effect, "zeta");
	effect.SetHeightOffset(1.25f);
	effect.SetPosition(L_Vector(4.0f, 5.0f, 6.0f));
	// Angles other than zero, so that the zeros expected below show that the fill ignores what the
	// item holds.
	effect.SetAngles(15.0f, 25.0f, 35.0f);
	effect.SetScale(2.5f);
	effect.SetEffectTypeIndex(12);
	effect.SetSecondTypeIndex(-1);
	effect.SetColor(L_Color(0x80FF0000u));
	effect.SetOpacity(0.75f);
	effect.SetLocked(1);

	PlacedEffectRecord record;
	FillPlacedEffectRecord(effect, m_names, record);
	EXPECT_EQ(record.NameIndex, 2);
	// 6.0 plus the height offset of 1.25.
	EXPECT_EQ(record.Position.z, 7.25f);
	EXPECT_EQ(record.Scale.x, 2.5f);
	EXPECT_EQ(record.Scale.y, 2.5f);
	EXPECT_EQ(record.Scale.z, 2.5f);
	EXPECT_EQ(record.Scale.w, 1.0f);
	EXPECT_EQ(record.AngleX, 0.0f);
	EXPECT_EQ(record.AngleY, 0.0f);
	EXPECT_EQ(record.AngleZ, 0.0f);
	EXPECT_EQ(record.EffectId0, 12);
	// The second type index stays signed on its way into the record, so -1 arrives as -1.
	EXPECT_EQ(record.EffectId1, -1);
	EXPECT_EQ(record.Color.value, 0x80FF0000u);
	EXPECT_EQ(record.Opacity, 0.75f);
	EXPECT_EQ(record.HeightOffset, 1.25f);
	EXPECT_EQ(record.Locked, 1);
	// The fill never writes this field; the zero is the record's own starting value.
	EXPECT_EQ(record.Reserved, 0u);
}

TEST_F(WorldRecordGatherTest, PlacedDecalCarriesEveryField)
{
	// This item has no engine decal, so its setters only store their values. The fill reads those
	// stored values and needs no decal pool.
	CDecalItem decal;
	Name(decal, "Tower");
	decal.SetTypeIndex(9);
	decal.SetPosition(L_Vector(8.0f, 9.0f, 1.0f));
	decal.SetScale(L_Vector(3.0f, 4.0f, 1.0f));
	decal.SetAngles(0.0f, 0.0f, 45.0f);
	decal.SetColor(L_Color(0xFF00FF00u));
	decal.SetOpacity(0.5f);
	decal.SetPriority(70);
	decal.SetDecalFlag(2);

	PlacedDecalRecord record;
	FillPlacedDecalRecord(decal, m_names, record);
	EXPECT_EQ(record.TypeIndex, 9u);
	EXPECT_EQ(record.NameIndex, 1);
	EXPECT_EQ(record.Position.x, 8.0f);
	EXPECT_EQ(record.Position.z, 1.0f);
	EXPECT_EQ(record.Scale.y, 4.0f);
	EXPECT_EQ(record.AngleZ, 45.0f);
	EXPECT_EQ(record.Color.value, 0xFF00FF00u);
	EXPECT_EQ(record.Opacity, 0.5f);
	EXPECT_EQ(record.Priority, 70);
	EXPECT_EQ(record.DecalFlag, 2);
	EXPECT_EQ(record.Locked, 0);
}

TEST_F(WorldRecordGatherTest, NamesAreCollectedOnceEachInListOrder)
{
	// Holds an exact repeat of "Gate", a repeated empty name and a spelling that differs only in
	// case, one for each rule checked below.
	const char* spellings[] = {"Gate", "", "Tower", "Gate", "", "gate"};
	// The vector owns the items while the list only points at them. Holding them by unique_ptr
	// keeps their addresses fixed when the vector grows.
	std::vector<std::unique_ptr<CEffectItem>> items;
	L_PointerList list;
	for (const char* spelling : spellings)
	{
		items.push_back(std::make_unique<CEffectItem>());
		Name(*items.back(), spelling);
		list.PushBack(items.back().get());
	}
	CNameList names(4, 4);
	// A name that is there beforehand shows that AddItemNames appends to the list and does not
	// clear it.
	names.Add(L_String("Earlier"));
	// Of the six items, the second "Gate" and the second empty name add nothing. Four names join
	// "Earlier", which makes five.
	AddItemNames(list, names);
	// Exact spellings are kept apart here; the table merges case later.
	const std::vector<std::string> expected = {"Earlier", "Gate", "", "Tower", "gate"};
	// Stops the test on a different count, since the loop runs to the list's count and would
	// otherwise read past the end of expected.
	ASSERT_EQ(names.GetCount(), expected.size());
	for (uint32_t i = 0; i < names.GetCount(); ++i)
		EXPECT_EQ(names[i].GetNarrow(), expected[i]);
}
}
