/*
 * Fills the effect type records from the "Effects" table: the numbers the row callback passes to
 * the reader are positions in the column list, so inserting or moving a column name means
 * renumbering the calls after it.
 */
#include "CEffectTypeTable.h"

#include "CTableReader.h"

CEffectTypeTable::CEffectTypeTable(L_ResourceDatabase& database)
	: CTypeTable<CEffectType>(PlaceableEffect), m_database(database)
{
}

bool CEffectTypeTable::ReadTypeTable()
{
	return ReadIdIndexedTable(m_database, m_records, "Effects",
		{"Name", "Filename", "EditorPlaceable", "IsMature", "IsFadedByFogOfWar", "Editor_ScaleMin", "Editor_ScaleMax"},
		[](CEffectType& type, const CTableReader& row)
		{
			type.name = row.GetText(0);
			type.fileName = row.GetText(1);
			type.editorPlaceable = row.GetFlag(2);
			type.mature = row.GetFlag(3);
			type.fadedByFogOfWar = row.GetFlag(4);
			type.scaleMinimum = row.GetFloat(5);
			type.scaleMaximum = row.GetFloat(6);
		});
}
