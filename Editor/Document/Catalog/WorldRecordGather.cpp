/*
 * Copies the state of placed items through their getters into flat records and replaces each name
 * by its position in a sorted string table. That table has to be built first, from names such as
 * AddItemNames collects; a name it lacks turns into -1 and raises no error. The fill functions
 * share NameIndexOf, leave the item unchanged and write into a record the caller provides. Only
 * the placed object's record receives heap memory, for its group members.
 */
#include "WorldRecordGather.h"

#include "CDecalItem.h"
#include "CEffectItem.h"
#include "CMapObject.h"
#include "CMapObjectLookup.h"
#include "CNameList.h"
#include "ItemListById.h"

int32_t NameIndexOf(const L_SortedStringTable& names, const CWorldItem& item)
{
	L_String name;
	item.GetName(name);
	uint32_t index = 0;
	// The index counts only when Find succeeds; its starting 0 would otherwise pass for the first
	// name in the table.
	return names.Find(name, index) ? int32_t(index) : -1;
}

void AddItemNames(const L_PointerList& items, CNameList& names)
{
	L_String name;
	for (const L_PointerList::Node* node = items.GetHead(); node != nullptr; node = node->next)
	{
		ItemOfNode(node)->GetName(name);
		// An item without a name adds the empty text as a name like the others, so it gets an
		// entry too.
		names.Add(name);
	}
}

void FillPlacedObjectRecord(const CMapObject& object, const L_SortedStringTable& names, const CMapObjectLookup& objects,
	PlacedObjectRecord& record)
{
	record.NameIndex = NameIndexOf(names, object);
	record.Kind = uint32_t(object.GetKind());
	record.TypeIndex = uint32_t(object.GetTypeIndex());
	record.Variant = uint32_t(object.GetVariant());
	object.GetPosition(record.Position);
	object.GetScale(record.Scale);
	object.GetAngles(record.AngleX, record.AngleY, record.AngleZ);
	record.PlayerId = object.player;
	record.FireCover = object.fireDamage;
	record.Hitpoints = int32_t(object.hitPoints);
	record.Color = object.GetColor();
	record.Joinable = object.IsJoinable() ? 1 : 0;
	record.GroupId = object.GetGroupId();

	const std::vector<CGroupMember>& members = object.GetGroupMembers();
	record.MemberCount = uint32_t(members.size());
	// Without members the two pointers are not touched, so the record has to come in with null
	// pointers. One that already holds arrays would lose them here when there are members.
	if (!members.empty())
	{
		record.MemberValues = new uint32_t[members.size()];
		record.MemberNameIndices = new int32_t[members.size()];
		for (size_t i = 0; i < members.size(); ++i)
		{
			// Slot i of both arrays describes the same member, so the value is stored even when
			// the member's object is gone.
			record.MemberValues[i] = uint32_t(members[i].joint);
			const CMapObject* member = objects.FindObjectById(members[i].memberId);
			// -1 has two causes here: no object has the id, or the object's name is not in the
			// table.
			record.MemberNameIndices[i] = member != nullptr ? NameIndexOf(names, *member) : -1;
		}
	}
	// Position.z already includes this offset. A record with z 3.5 and offset 0.5 stands for a
	// base height of 3.0, so adding the offset again would lift the object twice.
	record.HeightOffset = object.GetHeightOffset();
	record.ResourceQuantity = int32_t(object.resourceQuantity);
	record.IsMaster = object.IsMaster() ? 1 : 0;
	record.Locked = object.IsLocked() ? 1 : 0;
}

void FillPlacedEffectRecord(const CEffectItem& effect, const L_SortedStringTable& names, PlacedEffectRecord& record)
{
	record.NameIndex = NameIndexOf(names, effect);
	effect.GetPosition(record.Position);
	const float scale = effect.GetEffectScale();
	record.Scale = L_Vector(scale, scale, scale, 1.0f);
	record.AngleX = record.AngleY = record.AngleZ = 0.0f;
	record.EffectId0 = effect.GetEffectTypeIndex();
	record.EffectId1 = effect.GetSecondTypeIndex();
	record.Color = effect.GetColor();
	record.Opacity = effect.GetOpacity();
	record.HeightOffset = effect.GetHeightOffset();
	record.Locked = effect.IsLocked() ? 1 : 0;
}

void FillPlacedDecalRecord(const CDecalItem& decal, const L_SortedStringTable& names, PlacedDecalRecord& record)
{
	record.TypeIndex = uint32_t(decal.GetTypeIndex());
	record.NameIndex = NameIndexOf(names, decal);
	decal.GetPosition(record.Position);
	decal.GetScale(record.Scale);
	decal.GetAngles(record.AngleX, record.AngleY, record.AngleZ);
	record.Color = decal.GetColor();
	// The item's own value, not the engine decal's: SetOpacity stores what it is given, so this
	// can lie outside 0..1.
	record.Opacity = decal.GetOpacity();
	record.Priority = decal.GetPriority();
	record.DecalFlag = decal.GetDecalFlag();
	record.Locked = decal.IsLocked() ? 1 : 0;
}
