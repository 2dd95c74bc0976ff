// The records a save stores for the placed items of the catalogue: one record filled from one
// item, the item's name stored as its index in the save's string table. The document walks its
// lists and hands each item here; tests fill records from items made by hand.
#pragma once

#include "L_SortedStringTable.h"
#include "WorldRecords.h"

#include <cstdint>

class CDecalItem;
class CEffectItem;
class CMapObject;
class CMapObjectLookup;
class CNameList;
class CWorldItem;
class L_PointerList;

// The index of the item's name in the table; -1 when the table does not hold it.
int32_t NameIndexOf(const L_SortedStringTable& names, const CWorldItem& item);
// Adds the name of every item of the list (of CWorldItem), in list order; a name already in the
// list is kept once.
void AddItemNames(const L_PointerList& items, CNameList& names);

// Group members name the placed object (kind 2) of their id; a member whose object is gone
// stores -1. The record owns the two member arrays it is given.
void FillPlacedObjectRecord(const CMapObject& object, const L_SortedStringTable& names, const CMapObjectLookup& objects,
	PlacedObjectRecord& record);
// The effect's one scale goes into x, y and z; an effect has no angles.
void FillPlacedEffectRecord(const CEffectItem& effect, const L_SortedStringTable& names, PlacedEffectRecord& record);
void FillPlacedDecalRecord(const CDecalItem& decal, const L_SortedStringTable& names, PlacedDecalRecord& record);
