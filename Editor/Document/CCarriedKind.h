// The one interface the document calls for every kind of placed thing outside the catalogue
// (markers, camera points, camera paths, camera boundary sets, sounds, point lights, lakes):
// build the kind's items from a loaded world's records, add their names to a save's list, hand
// them back as records, delete them all. New, Open and Save walk the kinds through it and never
// ask which tool owns them.
#pragma once

#include "CScriptNameRegistry.h"
#include "L_String.h"

#include <cstdint>

class CNameList;
class L_SortedStringTable;
class L_Terrain;
class World;

// What a kind's build takes from the document: ids from its one item counter and its registry
// of script names.
class CItemBuildContext
{
public:
	CItemBuildContext(CScriptNameRegistry& names, uint32_t& itemCounter) : m_names(names), m_itemCounter(itemCounter) {}

	uint32_t NewItemId() { return ++m_itemCounter; }
	// The string of a record's name index; false (name empty) when the index has no string.
	static bool ResolveName(const World& world, int32_t nameIndex, L_String& name);
	// A loaded name, doubled while it is in use, then registered.
	void RegisterLoadedName(L_String& name) { m_names.AddLoadedName(name); }
	CScriptNameRegistry& GetNames() { return m_names; }

private:
	CScriptNameRegistry& m_names;
	uint32_t& m_itemCounter;
};

// The index of name in the save's sorted string table, -1 when it is not there.
int32_t NameIndexIn(const L_SortedStringTable& table, const L_String& name);

class CCarriedKind
{
public:
	virtual ~CCarriedKind() = default;

	// Takes the kind's records out of the world after a load: every kept item gets its ids from
	// the counter and its name by the load-time rule, in the order the records come; the world's
	// record array of the kind is freed.
	virtual void BuildFromWorld(World& world, CItemBuildContext& context) = 0;
	// Adds every item's names to the save's list of names, items in list order.
	virtual void AddNames(CNameList& names) const = 0;
	// Hands the items back to the world as records, names as indices of the save's table.
	virtual void Gather(World& world, const L_SortedStringTable& table) const = 0;
	virtual void DeleteAll() = 0;
	// After the terrain's heights changed: things that stand on the ground follow it. Kinds
	// placed at a height of their own keep it.
	virtual void DropToTerrain(const L_Terrain&) {}
};
