// The type-table part of an item list: the records of one placeable kind by type index (row
// id), with the reference of each type, {kind, type index}, that the object panel's tree items
// carry.
#pragma once

#include "CIdIndexedTable.h"
#include "PlaceableTypes.h"

#include <cstdint>

template <typename Record>
class CTypeTable
{
public:
	explicit CTypeTable(PlaceableKind kind) : m_kind(kind) {}

	PlaceableKind GetKind() const { return m_kind; }
	// Type indices run below the count; an index without a row gives the kind's defaults.
	uint32_t GetCount() const { return m_records.GetIdLimit(); }
	const Record* GetRecord(uint32_t typeIndex) const { return typeIndex < GetCount() ? &m_records[typeIndex] : nullptr; }
	const CIdIndexedTable<Record>& GetRecords() const { return m_records; }
	// The reference of a type is made on demand: a map with an entry for every index would
	// cost as much as the ids the table skips.
	CTypeRef GetTypeRef(uint32_t typeIndex) const { return {uint32_t(m_kind), typeIndex}; }
	void Free() { m_records.Free(); }

protected:
	PlaceableKind m_kind;
	CIdIndexedTable<Record> m_records;
};
