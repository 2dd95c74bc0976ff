// The types of units, buildings or objects ("Units", "Buildings", "Objects") with the
// hierarchy table that groups them into the object panel's tree. Units and buildings read the
// columns they share with objects; a column the table lacks leaves the field at its default.
#pragma once

#include "CTypeTable.h"
#include "PlaceableTypes.h"

class L_ResourceDatabase;

class CPlaceableTypeTable : public CTypeTable<CPlaceableType>
{
public:
	// kind: PlaceableUnit, PlaceableBuilding or PlaceableObject.
	CPlaceableTypeTable(L_ResourceDatabase& database, PlaceableKind kind);

	// Each frees what it read before; false only when the database is not loaded.
	bool ReadTypeTable();
	bool ReadHierarchy();
	void Free();

	const CIdIndexedTable<CTypeHierarchyNode>& GetHierarchy() const { return m_nodes; }
	const char* GetTableName() const;
	const char* GetHierarchyTableName() const;
	// The record of a type whose row is absent.
	CPlaceableType GetDefaultType() const;

private:
	L_ResourceDatabase& m_database;
	CIdIndexedTable<CTypeHierarchyNode> m_nodes;
};
