/*
 * Reads the decal types from the database into records looked up by id. The member function fills
 * this table's own records through the static routine, which touches no member and so can fill
 * another owner's records in the same way.
 */
#include "CDecalTypeTable.h"

#include "CTableReader.h"

// The database is held by reference, so it must outlive this table.
CDecalTypeTable::CDecalTypeTable(L_ResourceDatabase& database) : CTypeTable<CDecalType>(PlaceableDecal), m_database(database)
{
}

bool CDecalTypeTable::ReadTypeTable()
{
	return ReadDecalRecords(m_database, m_records);
}

bool CDecalTypeTable::ReadDecalRecords(L_ResourceDatabase& database, CIdIndexedTable<DecalTypeRecord>& records)
{
	return ReadIdIndexedTable(database, records, "Decals",
		{"Name", "IsEditorPlaceable", "Material", "Layer", "FirstStageTexture", "Alpha", "AlphaVariation", "Priority",
			"IsRotatedRandomly", "BlendsWithTerrainDiffuse", "BlendsWithClouds", "CanPlacementBeOnWater",
			"IsDrawnOnWaterSurface", "IsMature", "StartWidth", "StartHeight", "EndWidth", "EndHeight"},
		[](DecalTypeRecord& record, const CTableReader& row)
		{
			// Each number is a position in the list of column names above. Inserting or moving a
			// name there shifts the numbers after it, so both must change together.
			record.name = row.GetText(0);
			record.editorPlaceable = row.GetFlag(1) != 0;
			record.material = row.GetUnsigned(2);
			record.layer = row.GetUnsigned(3);
			record.firstStageTexture = row.GetUnsigned(4);
			record.alpha = row.GetFloat(5);
			record.alphaVariation = row.GetFloat(6);
			record.priority = row.GetUnsigned(7);
			record.rotatedRandomly = row.GetFlag(8);
			record.blendsWithTerrainDiffuse = row.GetFlag(9);
			record.blendsWithClouds = row.GetFlag(10);
			record.canBePlacedOnWater = row.GetFlag(11);
			record.drawnOnWaterSurface = row.GetFlag(12);
			record.mature = row.GetFlag(13);
			record.startWidth = row.GetFloat(14);
			record.startHeight = row.GetFloat(15);
			record.endWidth = row.GetFloat(16);
			record.endHeight = row.GetFloat(17);
		});
}
