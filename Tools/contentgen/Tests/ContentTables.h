// What the content tests and the sample scene read from the built content's database.
#pragma once

#include "L_ResourceDatabase.h"

#include <cstdint>
#include <vector>

// The id limit the editor sizes a table's users by (0 for an empty table).
inline uint32_t ContentIdLimit(const char* table)
{
	uint32_t limit = 0;
	return GetResourceDatabase().GetIdLimit(GetResourceDatabase().FindType(L_String(table)), limit) ? limit : 0;
}

// The row ids of a table, in row order.
inline std::vector<int32_t> ContentRowIds(const char* table)
{
	L_ResourceDatabase& database = GetResourceDatabase();
	const int32_t type = database.FindType(L_String(table));
	std::vector<int32_t> ids;
	L_String name;
	database.BeginRows(type);
	database.BindName(&name);
	database.SeekRows();
	while (database.ReadRow())
	{
		int32_t id = -1;
		database.FindRow(type, name, id);
		ids.push_back(id);
	}
	database.EndRows();
	return ids;
}
