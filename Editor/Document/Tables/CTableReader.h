// Reads one table of the resource database row by row for an id-indexed table: finds the
// table and its columns, answers the id limit, and hands over each row
// with its id and its values as text, ready for conversion. Every table reader of the document
// and of the type lists goes through it, so the rules live in one place: a table without rows
// has an id limit of 0, and a row whose id is not below the limit is never handed over.
#pragma once

#include "CIdIndexedTable.h"
#include "L_String.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class L_ResourceDatabase;

class CTableReader
{
public:
	explicit CTableReader(L_ResourceDatabase& database);
	~CTableReader(); // ends a reading still open
	CTableReader(const CTableReader&) = delete;
	CTableReader& operator=(const CTableReader&) = delete;

	// Finds the table and the columns (in the order given: they are the column numbers below)
	// and starts reading its rows. False when the database is not loaded; a missing table or a
	// table without rows opens with an id limit of 0 and delivers no row. Without readRows
	// only the id limit and the columns are looked up.
	bool Open(const L_String& table, std::initializer_list<const char*> columns, bool readRows = true);
	uint32_t GetIdLimit() const { return m_idLimit; }
	uint32_t GetRowCount() const { return m_rowCount; } // the table's rows, 0 without rows
	bool HasColumn(uint32_t column) const { return column < m_columns.size() && m_columns[column] >= 0; }

	// Whether a row-id look-up (its result and the id) may index an array of limit records.
	static bool IsUsableRowId(bool found, int32_t id, uint32_t limit) { return found && id >= 0 && uint32_t(id) < limit; }

	// The next row whose id lies below the id limit; false after the last row.
	bool NextRow(uint32_t& id);
	void Close();

	// The current row. A column the table lacks reads as empty text, so as 0.
	const L_String& GetRowName() const { return m_rowName; }
	const L_String& GetText(uint32_t column) const { return m_values[column]; }
	int32_t GetInt(uint32_t column) const { return m_values[column].ToInt(); }
	uint32_t GetUnsigned(uint32_t column) const { return m_values[column].ToUnsigned(); }
	float GetFloat(uint32_t column) const { return m_values[column].ToFloat(); }
	uint8_t GetFlag(uint32_t column) const { return m_values[column].ToUnsigned() != 0 ? 1 : 0; }

private:
	L_ResourceDatabase& m_database;
	int32_t m_type = -1;
	uint32_t m_idLimit = 0;
	uint32_t m_rowCount = 0;
	bool m_reading = false;
	std::vector<int32_t> m_columns; // the database's column index, -1 when absent
	std::vector<L_String> m_values; // bound, so never resized while reading
	L_String m_rowName;
};

// The one reader pattern of the id-indexed tables: frees the previous table, reads the table's
// rows into it (ids without a row answer with blank, present 0) and lets fill convert each
// row's columns. Nothing is allocated for ids without a row. False only when the database is
// not loaded (and, with requireLoaded false, not even then: the table is simply empty).
template <typename Record, typename Fill>
bool ReadIdIndexedTable(L_ResourceDatabase& database, CIdIndexedTable<Record>& records, const char* table,
	std::initializer_list<const char*> columns, Fill fill, const Record& blank = Record(), bool requireLoaded = true)
{
	records.Free();
	CTableReader reader(database);
	if (!reader.Open(table, columns))
		return !requireLoaded;
	if (reader.GetIdLimit() == 0)
		return true;
	records.BeginRows(reader.GetIdLimit(), blank, reader.GetRowCount());
	uint32_t id = 0;
	while (reader.NextRow(id))
	{
		Record& record = records.AddRow(id);
		record.present = 1;
		record.rowName = reader.GetRowName();
		fill(record, reader);
	}
	records.EndRows();
	return true;
}
