// The database tables the document keeps: one id-indexed table per table (the record of id i is
// the row with id i; ids without a row give a blank record whose present flag is clear), read
// once when the document opens the database, plus the terrain set names and the row counters
// that size the engine's indexed caches. Every reader frees its previous table first and fails
// only when the database is not loaded; a missing table or column gives an empty table or zero
// values. The pathing categories alone are an array with an element per id, as the world keeps
// a passability layer per category id; a table whose ids would make that array too large is
// refused, with the reason in GetError.
#pragma once

#include "CIdIndexedTable.h"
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
	// An empty table without a database; false (and the reason in GetError) when its ids reach
	// PathingCategoryIdLimit.
	bool ReadPathingCategoryTable();
	bool ReadDecalTypeTable();
	bool ReadSkyBoxTable();
	bool ReadSkyDomeTable();
	// Every reader in the order the document runs them: the catalogue and the other loaders
	// read between the two halves.
	bool ReadTablesBeforeCatalogue();
	bool ReadTablesAfterCatalogue();
	bool ReadAll() { return ReadTablesBeforeCatalogue() && ReadTablesAfterCatalogue(); }
	void FreeAll();
	// Why the last reader that failed with a database loaded refused its table; empty when none did.
	const L_String& GetError() const { return m_error; }

	// Each pathing category id is a passability layer of every world, written to every saved
	// file: the game addresses two, and ids past this many are refused rather than turned into
	// millions of empty layers.
	static constexpr uint32_t PathingCategoryIdLimit = 256;

	// The tables.
	const CIdIndexedTable<DatabaseNameRecord>& GetModelFiles() const { return m_modelFiles; }
	const CIdIndexedTable<DatabaseNameRecord>& GetUVAnimations() const { return m_uvAnimations; }
	const CIdIndexedTable<DatabaseNameRecord>& GetTextureAnimations() const { return m_textureAnimations; }
	const CIdIndexedTable<DatabaseNameRecord>& GetTextures() const { return m_textures; }
	const CIdIndexedTable<DatabaseNameRecord>& GetGameResources() const { return m_gameResources; }
	const CIdIndexedTable<DatabaseNameRecord>& GetGameModes() const { return m_gameModes; }
	const CIdIndexedTable<DatabaseNameRecord>& GetClans() const { return m_clans; }
	const CIdIndexedTable<GrassUVARecord>& GetGrassUVAs() const { return m_grassUVAs; }
	const CIdIndexedTable<JointFlagRecord>& GetJointFlags() const { return m_jointFlags; }
	const CIdIndexedTable<TeamColorRecord>& GetTeamColors() const { return m_teamColors; }
	const CIdIndexedTable<ModelEventRecord>& GetModelEvents() const { return m_modelEvents; }
	const CIdIndexedTable<ModelClassRecord>& GetModelClasses() const { return m_modelClasses; }
	const std::vector<PathingCategoryRecord>& GetPathingCategories() const { return m_pathingCategories; }
	const CIdIndexedTable<DecalTypeRecord>& GetDecalTypes() const { return m_decalTypes; }
	const CIdIndexedTable<SkyBoxRecord>& GetSkyBoxes() const { return m_skyBoxes; }
	const CIdIndexedTable<SkyDomeRecord>& GetSkyDomes() const { return m_skyDomes; }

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
	bool ReadNameTable(CIdIndexedTable<DatabaseNameRecord>& records, const char* table, const char* column);
	uint32_t CountRows(const char* table) const;

	L_ResourceDatabase& m_database;
	CIdIndexedTable<DatabaseNameRecord> m_modelFiles;
	CIdIndexedTable<DatabaseNameRecord> m_uvAnimations;
	CIdIndexedTable<DatabaseNameRecord> m_textureAnimations;
	CIdIndexedTable<DatabaseNameRecord> m_textures;
	CIdIndexedTable<DatabaseNameRecord> m_gameResources;
	CIdIndexedTable<DatabaseNameRecord> m_gameModes;
	CIdIndexedTable<DatabaseNameRecord> m_clans;
	CIdIndexedTable<GrassUVARecord> m_grassUVAs;
	CIdIndexedTable<JointFlagRecord> m_jointFlags;
	CIdIndexedTable<TeamColorRecord> m_teamColors;
	CIdIndexedTable<ModelEventRecord> m_modelEvents;
	CIdIndexedTable<ModelClassRecord> m_modelClasses;
	std::vector<PathingCategoryRecord> m_pathingCategories;
	CIdIndexedTable<DecalTypeRecord> m_decalTypes;
	CIdIndexedTable<SkyBoxRecord> m_skyBoxes;
	CIdIndexedTable<SkyDomeRecord> m_skyDomes;
	std::vector<L_String> m_terrainSetNames;
	L_String m_error;
};
