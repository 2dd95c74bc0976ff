// The type-table part of an item list: the records of one placeable kind indexed by type index
// (row id) and the reference map of the same length whose entry i is {kind, i}.
#pragma once

#include "PlaceableTypes.h"

#include <cstdint>
#include <vector>

template <typename Record>
class CTypeTable
{
public:
	explicit CTypeTable(PlaceableKind kind) : m_kind(kind) {}

	PlaceableKind GetKind() const { return m_kind; }
	uint32_t GetCount() const { return uint32_t(m_records.size()); }
	const Record* GetRecord(uint32_t typeIndex) const { return typeIndex < m_records.size() ? &m_records[typeIndex] : nullptr; }
	const std::vector<Record>& GetRecords() const { return m_records; }
	const std::vector<CTypeRef>& GetTypeRefs() const { return m_refs; }
	void Free()
	{
		std::vector<Record>().swap(m_records);
		std::vector<CTypeRef>().swap(m_refs);
	}

protected:
	// After the records are read: one reference per record.
	void FillTypeRefs()
	{
		std::vector<CTypeRef>().swap(m_refs);
		m_refs.reserve(m_records.size());
		for (uint32_t i = 0; i < m_records.size(); ++i)
			m_refs.push_back({m_kind, i});
	}

	PlaceableKind m_kind;
	std::vector<Record> m_records;
	std::vector<CTypeRef> m_refs;
};
