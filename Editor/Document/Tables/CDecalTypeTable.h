// The decal types of the "Decals" table (kind 4). The document's own decal table, which the
// shadow decals of placed objects use, has the same records and is read by the same routine.
#pragma once

#include "CTypeTable.h"
#include "PlaceableTypes.h"

class L_ResourceDatabase;

class CDecalTypeTable : public CTypeTable<CDecalType>
{
public:
	explicit CDecalTypeTable(L_ResourceDatabase& database);

	// Frees what it read before; false only when the database is not loaded.
	bool ReadTypeTable();

	// Reads "Decals" into records: every column for every row, a missing one as 0 or empty.
	static bool ReadDecalRecords(L_ResourceDatabase& database, CIdIndexedTable<DecalTypeRecord>& records);

private:
	L_ResourceDatabase& m_database;
};
