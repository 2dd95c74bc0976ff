/*
 * Translates names between the two forms the carried kinds need: a loaded world's string index to
 * text, and text to the save table's index.
 */
#include "CCarriedKind.h"

#include "L_SortedStringTable.h"
#include "World.h"

bool CItemBuildContext::ResolveName(const World& world, int32_t nameIndex, L_String& name)
{
	const L_String* text = world.GetString(nameIndex);
	if (text == nullptr)
	{
		name.Clear();
		return false;
	}
	name = *text;
	return true;
}

int32_t NameIndexIn(const L_SortedStringTable& table, const L_String& name)
{
	uint32_t index = 0;
	return table.Find(name, index) ? int32_t(index) : -1;
}
