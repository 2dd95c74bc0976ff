// A database table indexed by row id that holds only the rows that exist. Every id below the
// table's id limit (largest row id + 1) answers: a row's record, or for an id without a row the
// table's blank record (present 0). Row ids reach 2^24 and a hostile table may hold one row at
// the top, so memory follows the rows and never the ids: the rows are kept sorted by id and
// found by binary search, or by direct index when every id below the limit has its row.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

template <typename Record>
class CIdIndexedTable
{
public:
	// Queries.
	uint32_t GetIdLimit() const { return m_idLimit; } // 0 for a table without rows
	bool IsEmpty() const { return m_idLimit == 0; }
	uint32_t GetRowCount() const { return uint32_t(m_records.size()); }
	// The record of a row id; the blank record for an id without a row or past the limit.
	const Record& operator[](uint32_t id) const
	{
		const Record* row = Find(id);
		return row != nullptr ? *row : m_blank;
	}
	// The record of a row id, or null when the table has no row of that id.
	const Record* Find(uint32_t id) const
	{
		const size_t position = PositionOf(id);
		return position < m_records.size() ? &m_records[position] : nullptr;
	}
	// The first row whose id is id or above, with that id; null when there is none.
	const Record* FindFrom(uint32_t id, uint32_t& rowId) const
	{
		const auto at = std::lower_bound(m_ids.begin(), m_ids.end(), id);
		if (at == m_ids.end())
			return nullptr;
		rowId = *at;
		return &m_records[size_t(at - m_ids.begin())];
	}

	// The rows in ascending id order; GetRowId gives the id of the row at a position.
	uint32_t GetRowId(uint32_t position) const { return m_ids[position]; }
	const Record& GetRow(uint32_t position) const { return m_records[position]; }
	typename std::vector<Record>::const_iterator begin() const { return m_records.begin(); }
	typename std::vector<Record>::const_iterator end() const { return m_records.end(); }
	typename std::vector<Record>::iterator begin() { return m_records.begin(); }
	typename std::vector<Record>::iterator end() { return m_records.end(); }

	// Bytes the table holds in its own arrays (what the records own besides is not counted).
	size_t GetMemoryBytes() const
	{
		return sizeof(*this) + m_ids.capacity() * sizeof(uint32_t) + m_records.capacity() * sizeof(Record);
	}

	void Free()
	{
		m_idLimit = 0;
		m_blank = Record();
		std::vector<uint32_t>().swap(m_ids);
		std::vector<Record>().swap(m_records);
		std::unordered_map<uint32_t, uint32_t>().swap(m_building);
	}

	// Building: BeginRows with the id limit, the blank record and the number of rows to expect,
	// then AddRow for each row in any order (an id met again gives the record it gave before),
	// then EndRows. Ids at or above the limit are the caller's to keep out.
	void BeginRows(uint32_t idLimit, const Record& blank, uint32_t expectedRows)
	{
		Free();
		m_idLimit = idLimit;
		m_blank = blank;
		const uint32_t reserve = std::min(idLimit, expectedRows);
		m_ids.reserve(reserve);
		m_records.reserve(reserve);
	}
	Record& AddRow(uint32_t id)
	{
		// Rows mostly come in ascending order; the map is needed only once one does not.
		if (m_building.empty() && (m_ids.empty() || id > m_ids.back()))
		{
			m_ids.push_back(id);
			m_records.push_back(m_blank);
			return m_records.back();
		}
		if (m_building.empty())
			for (uint32_t position = 0; position < m_ids.size(); ++position)
				m_building.emplace(m_ids[position], position);
		const auto [at, added] = m_building.emplace(id, uint32_t(m_ids.size()));
		if (added)
		{
			m_ids.push_back(id);
			m_records.push_back(m_blank);
		}
		return m_records[at->second];
	}
	void EndRows()
	{
		if (!m_building.empty())
		{
			std::unordered_map<uint32_t, uint32_t>().swap(m_building);
			std::vector<uint32_t> order(m_ids.size());
			for (uint32_t position = 0; position < order.size(); ++position)
				order[position] = position;
			std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b)
				{ return m_ids[a] < m_ids[b]; });
			std::vector<uint32_t> ids;
			std::vector<Record> records;
			ids.reserve(order.size());
			records.reserve(order.size());
			for (uint32_t position : order)
			{
				ids.push_back(m_ids[position]);
				records.push_back(std::move(m_records[position]));
			}
			m_ids.swap(ids);
			m_records.swap(records);
		}
		m_ids.shrink_to_fit();
		m_records.shrink_to_fit();
	}

private:
	// The position of the row of an id, or the row count when there is none.
	size_t PositionOf(uint32_t id) const
	{
		if (id >= m_idLimit)
			return m_records.size();
		// Every id below the limit has its row: the id is the position.
		if (m_records.size() == m_idLimit)
			return id;
		const auto at = std::lower_bound(m_ids.begin(), m_ids.end(), id);
		return at != m_ids.end() && *at == id ? size_t(at - m_ids.begin()) : m_records.size();
	}

	uint32_t m_idLimit = 0;
	Record m_blank{};
	std::vector<uint32_t> m_ids; // ascending, one per row
	std::vector<Record> m_records; // the rows, in the order of m_ids
	std::unordered_map<uint32_t, uint32_t> m_building; // id to position, while rows come out of order
};
