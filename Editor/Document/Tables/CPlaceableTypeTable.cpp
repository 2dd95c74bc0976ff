/*
 * Reads the type table and the hierarchy table of one kind of placeable, unit, building or object,
 * chosen by the kind given at construction. The kind selects both table names, the default record
 * and whether the object columns are copied. Reading the types passes one list of column names and
 * a callback that copies each row into its record through the helpers below, which find their
 * values by column number. Most helpers first ask whether the table has the column, so that the
 * record's default survives when it does not. Types and hierarchy nodes are held apart, and
 * reading one leaves the other as it was.
 */
#include "CPlaceableTypeTable.h"

#include "CTableReader.h"

namespace
{

// The columns in the order of the reader's column numbers.
enum Column : uint32_t
{
	// Each value is the position of a name in the list ReadTypeTable passes, and nothing checks
	// that the two agree. A column added to one must go into the other at the same place.
	ColName,
	ColHierarchyPosition,
	ColModelEvent,
	ColModel,
	ColEditorPlaceable,
	ColAnimating,
	ColDisableZWrites,
	ColCreatesRoadblock,
	ColCreatesImpassable,
	ColAllowObjectColor,
	ColRandomRotationDefault,
	ColRandomRotationX,
	// Only the X column of an X, Y, Z triple is named, so the next entry skips three:
	// ColRandomRotationX is 11, Y and Z are 12 and 13, and ColRotationMaxX is 14.
	ColRotationMaxX = ColRandomRotationX + 3,
	ColRandomScaleDefault = ColRotationMaxX + 3,
	ColRandomScaleUpX,
	ColRandomScaleDownX = ColRandomScaleUpX + 3,
	ColScaleMaxX = ColRandomScaleDownX + 3,
	ColScaleMinX = ColScaleMaxX + 3,
	ColKeepRatio = ColScaleMinX + 3,
	ColMaxHealth,
	ColBibDecal,
	ColSpotShadowDecal,
	ColDecal,
	ColSpotShadowHeight,
	ColSpotShadowWidth,
	// Objects only.
	ColEditorPlaceableFinal,
	ColAltersCameraPath,
	ColWalkable,
	ColShowsClouds,
	ColStencilShadows,
	ColTerrainLinked,
	ColSnapToGrid,
	ColJoinable,
	ColHasHealth,
	ColPlayerSignificant,
	ColResourceGenerated,
	ColInitialResources,
	ColShownInMinimap,
	ColPlaceOfPower1
};

// The reader answers 0 for a column the table lacks, so an unguarded read would wipe the default.
// A unit table without "IsEditorPlaceable", for example, keeps the 1 set by GetDefaultType.
void ReadFlag(const CTableReader& row, uint32_t column, uint8_t& field)
{
	if (row.HasColumn(column))
		field = row.GetFlag(column);
}

void ReadUnsigned(const CTableReader& row, uint32_t column, uint32_t& field)
{
	if (row.HasColumn(column))
		field = row.GetUnsigned(column);
}

// Takes three consecutive columns as X, Y and Z. Each axis is tested alone, so a table with only
// the Y column changes field[1] and leaves the other two.
void ReadFloats(const CTableReader& row, uint32_t firstColumn, float (&field)[3])
{
	for (uint32_t axis = 0; axis < 3; ++axis)
		if (row.HasColumn(firstColumn + axis))
			field[axis] = row.GetFloat(firstColumn + axis);
}

// A maximum v allows -v to v about its axis; above a half turn the whole turn is allowed.
void ReadRotationLimits(const CTableReader& row, CPlaceableType& type)
{
	for (uint32_t axis = 0; axis < 3; ++axis)
	{
		// Skipping the axis keeps both of its default bounds; reading a missing column as 0 would
		// pin the rotation to the range 0 to 0.
		if (!row.HasColumn(ColRotationMaxX + axis))
			continue;
		float limit = row.GetFloat(ColRotationMaxX + axis);
		// Clamping comes before the mirroring below, so both bounds stay within NoRotationLimit. A
		// limit of 0.5 gives -0.5 to 0.5.
		if (limit > CPlaceableType::NoRotationLimit)
			limit = CPlaceableType::NoRotationLimit;
		type.rotationMaximum[axis] = limit;
		type.rotationMinimum[axis] = -limit;
	}
}

// The shadow decal's column depends on the columns the table has, not on a row's values.
int32_t ShadowDecalColumn(const CTableReader& row)
{
	// The order is the priority: a table with both "SpotShadowDecal" and "Decal" gives column 33,
	// and "Decal" is then ignored even for rows whose "SpotShadowDecal" is 0.
	for (uint32_t column : {ColBibDecal, ColSpotShadowDecal, ColDecal})
		if (row.HasColumn(column))
			return int32_t(column);
	return -1;
}

void ReadSharedColumns(const CTableReader& row, CPlaceableType& type)
{
	if (row.HasColumn(ColName))
		type.name = row.GetText(ColName);
	if (row.HasColumn(ColHierarchyPosition))
		type.hierarchyPosition = row.GetInt(ColHierarchyPosition);
	ReadUnsigned(row, ColModelEvent, type.modelEvent);
	if (row.HasColumn(ColModel))
		type.model = row.GetInt(ColModel);
	ReadFlag(row, ColEditorPlaceable, type.editorPlaceable);
	ReadFlag(row, ColAnimating, type.animating);
	ReadFlag(row, ColDisableZWrites, type.disableZWrites);
	ReadFlag(row, ColCreatesRoadblock, type.createsRoadblock);
	ReadFlag(row, ColCreatesImpassable, type.createsImpassable);
	ReadFlag(row, ColAllowObjectColor, type.allowObjectColor);
	ReadFlag(row, ColRandomRotationDefault, type.randomRotationByDefault);
	ReadFloats(row, ColRandomRotationX, type.randomRotation);
	ReadRotationLimits(row, type);
	ReadFlag(row, ColRandomScaleDefault, type.randomScaleByDefault);
	ReadFloats(row, ColRandomScaleUpX, type.randomScaleUp);
	ReadFloats(row, ColRandomScaleDownX, type.randomScaleDown);
	ReadFloats(row, ColScaleMaxX, type.scaleMaximum);
	ReadFloats(row, ColScaleMinX, type.scaleMinimum);
	ReadFlag(row, ColKeepRatio, type.keepRatio);
	ReadUnsigned(row, ColMaxHealth, type.maxHealth);
	const int32_t decalColumn = ShadowDecalColumn(row);
	// With none of the three decal columns in the table, the column is -1 and shadowDecal keeps
	// its default.
	if (decalColumn >= 0)
		type.shadowDecal = row.GetUnsigned(uint32_t(decalColumn));
	if (row.HasColumn(ColSpotShadowHeight))
		type.spotShadowHeight = row.GetFloat(ColSpotShadowHeight);
	if (row.HasColumn(ColSpotShadowWidth))
		type.spotShadowWidth = row.GetFloat(ColSpotShadowWidth);
}

void ReadObjectColumns(const CTableReader& row, CPlaceableType& type)
{
	ReadFlag(row, ColEditorPlaceableFinal, type.editorPlaceableFinal);
	ReadFlag(row, ColAltersCameraPath, type.altersCameraPath);
	ReadFlag(row, ColWalkable, type.walkable);
	ReadFlag(row, ColShowsClouds, type.showsClouds);
	ReadFlag(row, ColStencilShadows, type.stencilShadows);
	ReadFlag(row, ColTerrainLinked, type.terrainLinked);
	ReadFlag(row, ColSnapToGrid, type.snapToGrid);
	ReadFlag(row, ColJoinable, type.joinable);
	ReadFlag(row, ColHasHealth, type.hasHealth);
	ReadFlag(row, ColPlayerSignificant, type.playerSignificant);
	ReadUnsigned(row, ColResourceGenerated, type.resourceGenerated);
	ReadUnsigned(row, ColInitialResources, type.initialResources);
	// Unlike the other flags this one is read without asking for the column, so a table that lacks
	// it gives 0 whatever the record held.
	type.shownInMinimap = row.GetFlag(ColShownInMinimap);
	// A table without these columns keeps "none": reading them as 0 would make every object a
	// place of power, and a Control map could never lose its game type on save.
	for (uint32_t i = 0; i < 3; ++i)
		ReadUnsigned(row, ColPlaceOfPower1 + i, type.defaultPlacesOfPower[i]);
}

} // namespace

CPlaceableTypeTable::CPlaceableTypeTable(L_ResourceDatabase& database, PlaceableKind kind)
	: CTypeTable<CPlaceableType>(kind), m_database(database)
{
}

const char* CPlaceableTypeTable::GetTableName() const
{
	// Any kind other than unit or building falls through to the object table, here and in
	// GetHierarchyTableName.
	return m_kind == PlaceableUnit ? "Units" : m_kind == PlaceableBuilding ? "Buildings"
																		   : "Objects";
}

const char* CPlaceableTypeTable::GetHierarchyTableName() const
{
	return m_kind == PlaceableUnit    ? "Editor_UnitHierarchies"
		: m_kind == PlaceableBuilding ? "Editor_BuildingHierarchies"
									  : "Editor_ObjectHierarchies";
}

CPlaceableType CPlaceableTypeTable::GetDefaultType() const
{
	CPlaceableType type;
	// Units and buildings can be placed unless their table says otherwise, while objects must be
	// enabled by their "IsEditorPlaceable" column.
	type.editorPlaceable = m_kind == PlaceableObject ? 0 : 1;
	return type;
}

bool CPlaceableTypeTable::ReadTypeTable()
{
	const bool isObject = m_kind == PlaceableObject;
	// Units and buildings ask for the object columns too, which keeps one numbering for all three
	// kinds; the callback just doesn't copy them.
	return ReadIdIndexedTable(
		m_database, m_records, GetTableName(),
		{"Name", "Editor_ObjectHierarchyPosition", "ModelEvent", "Model", "IsEditorPlaceable", "IsAnimating",
			"DisableZWrites", "Editor_CreatesRoadblock", "Editor_CreatesImpassable", "Editor_AllowObjectColor",
			"Editor_RotationRandomDefault", "Editor_RotationRandomX", "Editor_RotationRandomY", "Editor_RotationRandomZ",
			"Editor_RotationMaxX", "Editor_RotationMaxY", "Editor_RotationMaxZ", "Editor_ScaleRandomDefault",
			"Editor_ScaleRandomUpX", "Editor_ScaleRandomUpY", "Editor_ScaleRandomUpZ", "Editor_ScaleRandomDownX",
			"Editor_ScaleRandomDownY", "Editor_ScaleRandomDownZ", "Editor_ScaleMaxX", "Editor_ScaleMaxY",
			"Editor_ScaleMaxZ", "Editor_ScaleMinX", "Editor_ScaleMinY", "Editor_ScaleMinZ", "Editor_KeepRatio",
			"MaxHealth", "BibDecal", "SpotShadowDecal", "Decal", "SpotShadowHeight", "SpotShadowWidth",
			"IsEditorPlaceableFinal", "Editor_AltersCameraPath", "IsWalkable", "ShowsClouds", "UseStencilShadows",
			"Editor_TerrainLinked", "Editor_SnapToGrid", "Editor_Joinable", "HasHealth", "IsPlayerSignificant",
			"ResourceGenerated", "InitialResources", "Editor_IsShownInMinimap", "DefaultPlaceOfPower1",
			"DefaultPlaceOfPower2", "DefaultPlaceOfPower3"},
		[isObject](CPlaceableType& type, const CTableReader& row)
		{
			ReadSharedColumns(row, type);
			if (isObject)
				ReadObjectColumns(row, type);
		},
		GetDefaultType());
}

bool CPlaceableTypeTable::ReadHierarchy()
{
	// Both columns are read unguarded, so a table without "Parent" gives every node parent 0.
	return ReadIdIndexedTable(m_database, m_nodes, GetHierarchyTableName(), {"Name", "Parent"},
		[](CTypeHierarchyNode& node, const CTableReader& row)
		{
			node.name = row.GetText(0);
			node.parent = row.GetInt(1);
		});
}

void CPlaceableTypeTable::Free()
{
	// The base frees only the type records, so the hierarchy nodes have to be freed here as well.
	CTypeTable<CPlaceableType>::Free();
	m_nodes.Free();
}
