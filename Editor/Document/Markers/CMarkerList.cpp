/*
 * Reads a marker type's property definitions from its table in the resource database, replacing
 * those of the type loaded before. A type that names no table ends up with no definitions.
 */
#include "CMarkerList.h"

#include "CTableReader.h"

namespace
{
// The values index the column names passed to ReadIdIndexedTable, so both must keep the same
// order.
enum PropertyColumn : uint32_t
{
	ColumnName,
	ColumnDataType,
	ColumnDataMin,
	ColumnDataMax,
	ColumnDataDefault
};
}

void CMarkerList::DeleteItem(CWorldItem* item)
{
	delete item;
}

void CMarkerList::LoadProperties(L_ResourceDatabase& database, const MarkerType& type, bool& trimmed)
{
	trimmed = false;
	m_definitions.clear();
	if (type.propertiesTable.IsEmpty())
		return;
	CIdIndexedTable<MarkerPropertyDef> table;
	ReadIdIndexedTable(database, table, type.propertiesTable.GetNarrow(),
		{"Name", "DataType", "DataMin", "DataMax", "DataDefault"},
		[](MarkerPropertyDef& definition, const CTableReader& row)
		{
			definition.name = row.GetText(ColumnName);
			definition.dataType = row.GetText(ColumnDataType);
			definition.minimum = row.GetFloat(ColumnDataMin);
			definition.maximum = row.GetFloat(ColumnDataMax);
			definition.defaultValue = row.GetFloat(ColumnDataDefault);
		});
	for (uint32_t position = 0; position < table.GetRowCount(); ++position)
	{
		MarkerPropertyDef definition = table.GetRow(position);
		definition.rowId = int32_t(table.GetRowId(position));
		// Checked before adding, so a table of exactly MaxStoredProperties rows is not reported as
		// trimmed; one more row sets the flag and is dropped.
		if (m_definitions.size() == MaxStoredProperties)
		{
			trimmed = true;
			break;
		}
		m_definitions.push_back(definition);
	}
}
