// The effect types of the "Effects" table (kind 3). Every column is read for every row, so a
// column the table lacks gives 0, false or empty text.
#pragma once

#include "CTypeTable.h"
#include "PlaceableTypes.h"

class L_ResourceDatabase;

class CEffectTypeTable : public CTypeTable<CEffectType>
{
public:
	explicit CEffectTypeTable(L_ResourceDatabase& database);

	// Frees what it read before; false only when the database is not loaded.
	bool ReadTypeTable();

private:
	L_ResourceDatabase& m_database;
};
