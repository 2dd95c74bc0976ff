#include "CTableReader.h"

#include "L_ResourceDatabase.h"

CTableReader::CTableReader(L_ResourceDatabase& database) : m_database(database) {}

CTableReader::~CTableReader()
{
	Close();
}

bool CTableReader::Open(const L_String& table, std::initializer_list<const char*> columns, bool readRows)
{
	Close();
	m_columns.clear();
	m_values.clear();
	m_idLimit = 0;
	m_rowCount = 0;
	if (!m_database.IsLoaded())
		return false;
	m_type = m_database.FindType(table);
	for (const char* column : columns)
		m_columns.push_back(m_database.FindColumn(m_type, L_String(column)));
	m_values.resize(m_columns.size());
	// A table without rows answers false and 4294967295: that is no size for an array.
	uint32_t limit = 0;
	if (m_type < 0 || !m_database.GetIdLimit(m_type, limit))
		limit = 0;
	m_idLimit = limit;
	const int32_t rows = m_idLimit != 0 ? m_database.GetRowCount(m_type) : 0;
	m_rowCount = rows > 0 ? uint32_t(rows) : 0;
	if (!readRows || m_idLimit == 0 || !m_database.BeginRows(m_type))
		return true;
	m_reading = true;
	m_database.BindName(&m_rowName);
	for (size_t i = 0; i < m_columns.size(); ++i)
		if (m_columns[i] >= 0)
			m_database.BindColumn(m_columns[i], &m_values[i]);
	m_database.SeekRows();
	return true;
}

bool CTableReader::NextRow(uint32_t& id)
{
	while (m_reading && m_database.ReadRow())
	{
		// The id comes from the row's name: a name the table repeats gives the first row's id,
		// and whatever the look-up answers is checked before it indexes anything.
		int32_t found = -1;
		const bool known = m_database.FindRow(m_type, m_rowName, found);
		if (!IsUsableRowId(known, found, m_idLimit))
			continue;
		id = uint32_t(found);
		return true;
	}
	Close();
	return false;
}

void CTableReader::Close()
{
	if (!m_reading)
		return;
	m_database.EndRows();
	m_reading = false;
}
