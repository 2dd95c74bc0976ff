// The database tables the document keeps: one id-indexed array per table (element i is the row
// with id i; a present flag tells which ids have a row), read once when the document opens the
// database, plus the terrain set names and the row counters that size the engine's indexed
// caches. Every reader frees its previous array first and fails only when the database is not
// loaded; a missing table or column gives an empty array or zero values.
#pragma once

#include "DocumentTableRecords.h"
#include "L_String.h"

#include <cstdint>
#include <functional>
#include <vector>

class L_ResourceDatabase;

class CDocumentTables
{
public:
	explicit CDocumentTables(L_ResourceDatabase& database);

	// Readers, one per table.
	bool ReadModelFileTable(); // "Models", "Filename"
	bool ReadUVAnimationTable(); // "UVAs", "Filename"
	bool ReadTextureAnimationTable(); // "TextureAnimations", "Filename"
	bool ReadTextureTable(); // "Textures", "Filename"
	bool ReadGameResourceTable(); // "GameResources", "Name"
	bool ReadGameModeTable(); // "MultiplayerGameModes", "Name"
	bool ReadClanTable(); // "Clans", "Name"
	bool ReadGrassUVTable();
	bool ReadJointFlagTable();
	bool ReadTeamColorTable();
	bool ReadModelEventTable();
	bool ReadModelClassTable();
	bool ReadPathingCategoryTable(); // an empty table, never false, without a database
	bool ReadDecalTypeTable();
	bool ReadSkyBoxTable();
	bool ReadSkyDomeTable();
	// Every reader in the order the document runs them.
	bool ReadAll();
	void FreeAll();

	// The tables.
	const std::vector<DatabaseNameRecord>& GetModelFiles() const { return m_modelFiles; }
	const std::vector<DatabaseNameRecord>& GetUVAnimations() const { return m_uvAnimations; }
	const std::vector<DatabaseNameRecord>& GetTextureAnimations() const { return m_textureAnimations; }
	const std::vector<DatabaseNameRecord>& GetTextures() const { return m_textures; }
	const std::vector<DatabaseNameRecord>& GetGameResources() const { return m_gameResources; }
	const std::vector<DatabaseNameRecord>& GetGameModes() const { return m_gameModes; }
	const std::vector<DatabaseNameRecord>& GetClans() const { return m_clans; }
	const std::vector<GrassUVARecord>& GetGrassUVAs() const { return m_grassUVAs; }
	const std::vector<JointFlagRecord>& GetJointFlags() const { return m_jointFlags; }
	const std::vector<TeamColorRecord>& GetTeamColors() const { return m_teamColors; }
	const std::vector<ModelEventRecord>& GetModelEvents() const { return m_modelEvents; }
	const std::vector<ModelClassRecord>& GetModelClasses() const { return m_modelClasses; }
	const std::vector<PathingCategoryTableRecord>& GetPathingCategories() const { return m_pathingCategories; }
	const std::vector<DecalTypeRecord>& GetDecalTypes() const { return m_decalTypes; }
	const std::vector<SkyBoxRecord>& GetSkyBoxes() const { return m_skyBoxes; }
	const std::vector<SkyDomeRecord>& GetSkyDomes() const { return m_skyDomes; }

	// Look-ups.
	// The index of the first present Textures record whose row name equals name
	// (case-sensitive), -1 when none does or the array is empty. Absent records have empty
	// names and are no texture, so an empty name finds nothing.
	int32_t FindTexture(const L_String& name) const;
	// The id of the first row of table whose name equals rowName; -1 when the database is not
	// loaded, the table has no rows or no row matches.
	int32_t FindRowInTable(const L_String& table, const L_String& rowName) const;

	// Terrain sets: empties the name list and refills it with the "Filename" texts of
	// "TerrainSets" in row order; each row also goes to add (when given) as its file name
	// without extension and its row id, where the dialogs fill their lists.
	using TerrainSetAdder = std::function<void(const L_String& name, uint32_t rowId)>;
	void FillTerrainSetList(const TerrainSetAdder& add);
	const std::vector<L_String>& GetTerrainSetNames() const { return m_terrainSetNames; }

	// Row counters: the id limit of the table, 0 when it does not exist or has no rows.
	uint32_t CountMaterialRows() const;
	uint32_t CountTextureRows() const;
	uint32_t CountEffectRows() const;
	uint32_t CountUVAnimationRows() const;
	uint32_t CountTextureAnimationRows() const;
	uint32_t CountSoundEventRows() const;

private:
	bool ReadNameTable(std::vector<DatabaseNameRecord>& records, const char* table, const char* column);
	uint32_t CountRows(const char* table) const;

	L_ResourceDatabase& m_database;
	std::vector<DatabaseNameRecord> m_modelFiles;
	std::vector<DatabaseNameRecord> m_uvAnimations;
	std::vector<DatabaseNameRecord> m_textureAnimations;
	std::vector<DatabaseNameRecord> m_textures;
	std::vector<DatabaseNameRecord> m_gameResources;
	std::vector<DatabaseNameRecord> m_gameModes;
	std::vector<DatabaseNameRecord> m_clans;
	std::vector<GrassUVARecord> m_grassUVAs;
	std::vector<JointFlagRecord> m_jointFlags;
	std::vector<TeamColorRecord> m_teamColors;
	std::vector<ModelEventRecord> m_modelEvents;
	std::vector<ModelClassRecord> m_modelClasses;
	std::vector<PathingCategoryTableRecord> m_pathingCategories;
	std::vector<DecalTypeRecord> m_decalTypes;
	std::vector<SkyBoxRecord> m_skyBoxes;
	std::vector<SkyDomeRecord> m_skyDomes;
	std::vector<L_String> m_terrainSetNames;
};
