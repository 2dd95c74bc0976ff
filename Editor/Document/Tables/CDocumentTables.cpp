/*
 * Reads the database tables that the document keeps in memory and answers lookups and row counts
 * on them. Most readers pass a list of column names and a callback to ReadIdIndexedTable, and the
 * callback picks values by their position in that list. Two group functions run the readers in
 * sequence, one before and one after the catalogue, and stop at the first that fails. The lookups
 * by row name and the counts open a reader of their own, so they must not run while another row
 * read is open.
 */
#include "CDocumentTables.h"

#include "CDecalTypeTable.h"
#include "CTableReader.h"
#include "L_Path.h"
#include "L_ResourceDatabase.h"

CDocumentTables::CDocumentTables(L_ResourceDatabase& database) : m_database(database) {}

// Serves the tables of which only one text column is kept. The record's text is that column,
// whatever its name in the table; the row's own name is a separate field, which FindTexture
// searches.
bool CDocumentTables::ReadNameTable(CIdIndexedTable<DatabaseNameRecord>& records, const char* table, const char* column)
{
	return ReadIdIndexedTable(m_database, records, table, {column},
		[](DatabaseNameRecord& record, const CTableReader& row)
		{ record.text = row.GetText(0); });
}

bool CDocumentTables::ReadModelFileTable()
{
	return ReadNameTable(m_modelFiles, "Models", "Filename");
}

bool CDocumentTables::ReadUVAnimationTable()
{
	return ReadNameTable(m_uvAnimations, "UVAs", "Filename");
}

bool CDocumentTables::ReadTextureAnimationTable()
{
	return ReadNameTable(m_textureAnimations, "TextureAnimations", "Filename");
}

bool CDocumentTables::ReadTextureTable()
{
	return ReadNameTable(m_textures, "Textures", "Filename");
}

bool CDocumentTables::ReadGameResourceTable()
{
	return ReadNameTable(m_gameResources, "GameResources", "Name");
}

bool CDocumentTables::ReadGameModeTable()
{
	return ReadNameTable(m_gameModes, "MultiplayerGameModes", "Name");
}

bool CDocumentTables::ReadClanTable()
{
	return ReadNameTable(m_clans, "Clans", "Name");
}

bool CDocumentTables::ReadGrassUVTable()
{
	return ReadIdIndexedTable(m_database, m_grassUVAs, "GrassUVAs", {"UVA", "Name"},
		[](GrassUVARecord& record, const CTableReader& row)
		{
			record.uva = row.GetUnsigned(0);
			record.name = row.GetText(1);
		});
}

bool CDocumentTables::ReadJointFlagTable()
{
	return ReadIdIndexedTable(m_database, m_jointFlags, "JointFlags", {"Name", "Flag", "ConnectorGroup"},
		[](JointFlagRecord& record, const CTableReader& row)
		{
			record.name = row.GetText(0);
			record.flag = row.GetText(1);
			record.connectorGroup = row.GetUnsigned(2);
		});
}

bool CDocumentTables::ReadTeamColorTable()
{
	return ReadIdIndexedTable(m_database, m_teamColors, "TeamColors", {"Red", "Green", "Blue"},
		[](TeamColorRecord& record, const CTableReader& row)
		{
			record.red = row.GetInt(0);
			record.green = row.GetInt(1);
			record.blue = row.GetInt(2);
		});
}

bool CDocumentTables::ReadModelEventTable()
{
	// Columns 0 to 9 are the resources, 10 to 19 their weights.
	return ReadIdIndexedTable(m_database, m_modelEvents, "ModelEvents",
		{"AssociatedModelResource1", "AssociatedModelResource2", "AssociatedModelResource3", "AssociatedModelResource4",
			"AssociatedModelResource5", "AssociatedModelResource6", "AssociatedModelResource7", "AssociatedModelResource8",
			"AssociatedModelResource9", "AssociatedModelResource10", "AssociatedModelResource1Weight",
			"AssociatedModelResource2Weight", "AssociatedModelResource3Weight", "AssociatedModelResource4Weight",
			"AssociatedModelResource5Weight", "AssociatedModelResource6Weight", "AssociatedModelResource7Weight",
			"AssociatedModelResource8Weight", "AssociatedModelResource9Weight", "AssociatedModelResource10Weight"},
		[](ModelEventRecord& record, const CTableReader& row)
		{
			// Counted again for each row, since the total is raised slot by slot below.
			record.resourceCount = 0;
			for (uint32_t i = 0; i < ModelEventRecord::ResourceCount; ++i)
			{
				record.resources[i] = row.GetInt(i);
				// The weights follow the resources in the column list, so resource 0 has its
				// weight in column 10 and resource 9 in column 19.
				record.weights[i] = row.GetInt(ModelEventRecord::ResourceCount + i);
				// Empty slots are not closed up. With resources in slots 0 and 2 only, the count
				// is 2 although the last one used is slot 2, so the count is no bound for walking
				// the slots.
				if (record.resources[i] != ModelEventRecord::NoResource)
					++record.resourceCount;
			}
		});
}

bool CDocumentTables::ReadModelClassTable()
{
	const bool read = ReadIdIndexedTable(m_database, m_modelClasses, "ModelClasses",
		{"Name", "DefaultAnimState", "AnimationStateTable"},
		[](ModelClassRecord& record, const CTableReader& row)
		{
			record.name = row.GetText(0);
			record.defaultAnimState = row.GetText(1);
			record.animationStateTable = row.GetText(2);
		});
	// The state tables are read only after this table's reading has ended: the database has
	// one row read open at a time.
	for (ModelClassRecord& record : m_modelClasses)
		if (record.present)
			record.defaultAnimationState = FindRowInTable(record.animationStateTable, record.defaultAnimState);
	return read;
}

bool CDocumentTables::ReadPathingCategoryTable()
{
	// The world's record spells its fields its own way; the rows are read in the reader's form
	// and handed over field by field.
	struct PathingRow
	{
		L_String rowName;
		L_String name;
		float maxWaterDepth = 0.0f;
		float maxSlope = 0.0f;
		bool hasRegions = false;
		int32_t maxRegionSize = 0;
		uint8_t present = 0;
	};
	// Swapping with an empty vector also releases the storage. It happens before the id check, so
	// a refused table leaves no categories from an earlier read.
	std::vector<PathingCategoryRecord>().swap(m_pathingCategories);
	m_error.Clear();
	constexpr const char* Table = "PathingCategories";
	// CountRows has finished with its reader before the real reading starts, which keeps to one
	// open row read at a time.
	const uint32_t idLimit = CountRows(Table);
	// The count is the highest id plus one, so a table whose last id is just below the limit still
	// passes. Beyond it, nothing is read and m_error holds the message.
	if (idLimit > PathingCategoryIdLimit)
	{
		m_error.Format("The database table \"%s\" has row ids up to %u; the editor takes ids below %u there, as "
					   "each one is a passability layer of every world.",
			Table, idLimit - 1, PathingCategoryIdLimit);
		return false;
	}
	CIdIndexedTable<PathingRow> rows;
	const bool read = ReadIdIndexedTable(
		m_database, rows, Table, {"Name", "MaxWaterDepth", "MaxSlope", "HasRegions", "MaxRegionSize"},
		[](PathingRow& record, const CTableReader& row)
		{
			record.name = row.GetText(0);
			record.maxWaterDepth = row.GetFloat(1);
			record.maxSlope = row.GetFloat(2);
			record.hasRegions = row.GetInt(3) != 0;
			record.maxRegionSize = row.GetInt(4);
		},
		PathingRow(), false);
	// Ids without a row stay absent: the world leaves their layers disabled.
	m_pathingCategories.resize(rows.GetIdLimit());
	// Rows are walked by position but stored by id. Ids 0 and 3 alone give four records, of which
	// only 0 and 3 are marked present.
	for (uint32_t position = 0; position < rows.GetRowCount(); ++position)
	{
		const uint32_t id = rows.GetRowId(position);
		const PathingRow& row = rows.GetRow(position);
		PathingCategoryRecord& record = m_pathingCategories[id];
		record.Name = row.name;
		record.RowName = row.rowName;
		record.RowId = int32_t(id);
		record.MaxWaterDepth = row.maxWaterDepth;
		record.MaxSlope = row.maxSlope;
		record.HasRegions = row.hasRegions;
		record.MaxRegionSize = row.maxRegionSize;
		record.Present = true;
	}
	return read;
}

bool CDocumentTables::ReadDecalTypeTable()
{
	return CDecalTypeTable::ReadDecalRecords(m_database, m_decalTypes);
}

bool CDocumentTables::ReadSkyBoxTable()
{
	return ReadIdIndexedTable(m_database, m_skyBoxes, "SkyBoxes",
		{"Name", "FrontTexture", "RightTexture", "BackTexture", "LeftTexture", "TopTexture", "BottomTexture"},
		[](SkyBoxRecord& record, const CTableReader& row)
		{
			record.name = row.GetText(0);
			// The name takes column 0, so the faces start at column 1, and their order in the
			// record is that of the column list: front, right, back, left, top, bottom.
			for (uint32_t face = 0; face < SkyBoxRecord::FaceCount; ++face)
				record.textures[face] = row.GetUnsigned(1 + face);
		});
}

bool CDocumentTables::ReadSkyDomeTable()
{
	return ReadIdIndexedTable(m_database, m_skyDomes, "SkyDomes", {"Name", "BaseTexture", "CloudTexture"},
		[](SkyDomeRecord& record, const CTableReader& row)
		{
			record.name = row.GetText(0);
			record.baseTexture = row.GetUnsigned(1);
			record.cloudTexture = row.GetUnsigned(2);
		});
}

bool CDocumentTables::ReadTablesBeforeCatalogue()
{
	// The chain stops at the first table that fails, leaving the later ones unread by this call.
	// The pathing categories come first, so their refusal of too high an id ends the sequence
	// before anything else is read.
	return ReadPathingCategoryTable() && ReadModelFileTable() && ReadModelEventTable() && ReadModelClassTable() &&
		ReadClanTable() && ReadTeamColorTable() && ReadJointFlagTable() && ReadDecalTypeTable() &&
		ReadGameResourceTable() && ReadGameModeTable() && ReadSkyBoxTable() && ReadSkyDomeTable();
}

bool CDocumentTables::ReadTablesAfterCatalogue()
{
	// The textures are read here, last of all, so FindTexture finds nothing on a first load until
	// this has run.
	return ReadUVAnimationTable() && ReadTextureAnimationTable() && ReadGrassUVTable() && ReadTextureTable();
}

// Brings the object back to holding no rows, terrain set names or error text. The plain vectors
// are swapped with empty ones because clearing them would keep their storage.
void CDocumentTables::FreeAll()
{
	for (CIdIndexedTable<DatabaseNameRecord>* names :
		{&m_modelFiles, &m_uvAnimations, &m_textureAnimations, &m_textures, &m_gameResources, &m_gameModes, &m_clans})
		names->Free();
	m_grassUVAs.Free();
	m_jointFlags.Free();
	m_teamColors.Free();
	m_modelEvents.Free();
	m_modelClasses.Free();
	std::vector<PathingCategoryRecord>().swap(m_pathingCategories);
	m_decalTypes.Free();
	m_skyBoxes.Free();
	m_skyDomes.Free();
	std::vector<L_String>().swap(m_terrainSetNames);
	m_error.Clear();
}

// Compares the row's name, not the file name held in the text field, and returns the id instead of
// the position. The search is linear and the first match wins; -1 means none.
int32_t CDocumentTables::FindTexture(const L_String& name) const
{
	for (uint32_t position = 0; position < m_textures.GetRowCount(); ++position)
		if (m_textures.GetRow(position).rowName == name)
			return int32_t(m_textures.GetRowId(position));
	return -1;
}

int32_t CDocumentTables::FindRowInTable(const L_String& table, const L_String& rowName) const
{
	CTableReader reader(m_database);
	// No columns are asked for, since the row name and id come with the row itself.
	if (!reader.Open(table, {}))
		return -1;
	uint32_t id = 0;
	while (reader.NextRow(id))
		if (reader.GetRowName() == rowName)
			return int32_t(id);
	return -1;
}

void CDocumentTables::FillTerrainSetList(const TerrainSetAdder& add)
{
	// The list is rebuilt from nothing on each call, so it ends up empty when the table does not
	// open, and add is then never called.
	m_terrainSetNames.clear();
	CTableReader reader(m_database);
	if (!reader.Open("TerrainSets", {"Filename"}))
		return;
	uint32_t id = 0;
	while (reader.NextRow(id))
	{
		// The stored name keeps its extension and sits at the row's place in reading order, which
		// differs from its id as soon as ids have gaps. The caller's function gets the shortened
		// name together with the id.
		m_terrainSetNames.push_back(reader.GetText(0));
		if (add)
		{
			L_String name = reader.GetText(0);
			RemoveExtension(name);
			add(name, id);
		}
	}
}

// Despite its name this gives the id limit, the highest id plus one: a table with only rows 0 and
// 2 gives 3. A table that does not open gives 0.
uint32_t CDocumentTables::CountRows(const char* table) const
{
	CTableReader reader(m_database);
	return reader.Open(table, {}, false) ? reader.GetIdLimit() : 0;
}

// This and the counts below ask the database each time, not the records held here, so they do not
// depend on which tables have been read.
uint32_t CDocumentTables::CountMaterialRows() const
{
	return CountRows("Materials");
}

uint32_t CDocumentTables::CountTextureRows() const
{
	return CountRows("Textures");
}

uint32_t CDocumentTables::CountEffectRows() const
{
	return CountRows("Effects");
}

uint32_t CDocumentTables::CountUVAnimationRows() const
{
	return CountRows("UVAs");
}

uint32_t CDocumentTables::CountTextureAnimationRows() const
{
	return CountRows("TextureAnimations");
}

// No sound event rows are kept in this class; only their id limit is looked up.
uint32_t CDocumentTables::CountSoundEventRows() const
{
	return CountRows("SoundEvents");
}
