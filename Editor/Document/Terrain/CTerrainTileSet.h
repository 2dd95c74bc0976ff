// The terrain tileset the world is painted with: the set file's texture records and one tile
// type for every pattern of every kind the file lists (the primary tiles, and the two- and
// three-letter transitions), each with its texture and its "_01", "_02"... variants. The
// document owns the current set; the terrain panel, texture painting, the edit context's tile
// functions and the tileset dialogs use it.
#pragma once

#include "CTileSetTexture.h"
#include "CTileType.h"
#include "L_String.h"

#include <cstdint>
#include <memory>
#include <vector>

class L_Archive;
class L_ArchiveStreamSource;
class L_File;

// Where a set's tile textures come from: the Textures archive's entries or the loose files of
// the "Terrain" folder. The set only decides; a source finds, loads and lists.
class CTileTextureSource
{
public:
	virtual ~CTileTextureSource() = default;
	// The texture's number in the engine's texture table, -1 when there is none.
	virtual int32_t FindTexture(const L_String& kind, const L_String& fileName) = 0;
	virtual HLTEXTURE LoadTexture(const L_String& kind, const L_String& fileName, int32_t number) = 0;
	// The file names matching the wildcard pattern, in the order found.
	virtual void ListFiles(const L_String& kind, const L_String& pattern, std::vector<L_String>& names) = 0;
};

class CTerrainTileSet
{
public:
	static constexpr uint32_t PatternLetters = 4;

	CTerrainTileSet();
	~CTerrainTileSet(); // releases the textures
	CTerrainTileSet(const CTerrainTileSet&) = delete;
	CTerrainTileSet& operator=(const CTerrainTileSet&) = delete;

	// Reads the set's file and builds its tile types with their textures. Without a set archive
	// the file is "Terrain\<name>.ter" in the start folder; without a texture archive the
	// textures are the loose files of "Terrain\<set>\<kind>" there. False when the file cannot
	// be opened or read; the set is then empty. A missing texture fails nothing.
	bool LoadTextures(const L_String& name, L_ArchiveStreamSource* setArchive, L_Archive* textureArchive);
	bool LoadTextures(const L_String& name, L_ArchiveStreamSource* setArchive, CTileTextureSource& source);
	// Reads the file only: its texture records into textures (the dialogs list the textures of
	// sets they do not load). False, with textures empty, on any failure.
	static bool ReadFromFile(const L_String& name, std::vector<CTileSetTexture>& textures, L_ArchiveStreamSource* setArchive);
	// Gives back every tile type's and variant's texture; the types stay.
	void ReleaseTextures();

	// Queries.
	const L_String& GetName() const { return m_name; }
	const L_String& GetTitle() const { return m_title; }
	int32_t GetNumber() const { return m_number; } // -1 before version 4
	const std::vector<CTileSetTexture>& GetTextures() const { return m_textures; } // by letter
	const std::vector<L_String>& GetKinds() const { return m_kinds; }
	const std::vector<CTileType>& GetTileTypes() const { return m_tileTypes; } // by key
	const CTileType* FindTileType(uint32_t key) const;

	// The patterns a kind names ("Primary", "Binary_AB", "Ternary_ABC"), as four letters each,
	// in the order the tile types are built; none for a kind of another name.
	static void KindPatterns(const L_String& kind, const std::vector<CTileSetTexture>& textures, std::vector<L_String>& patterns);
	// The key of a tile file name: the upper-cased four letters between its last two
	// underscores; 0 when it has none.
	static uint32_t KeyOfFileName(const L_String& fileName);

private:
	static bool OpenSetFile(const L_String& name, L_ArchiveStreamSource* setArchive, L_File& file, L_String& setName);
	void Clear();
	void LoadTileType(const L_String& kind, const L_String& fileName, CTileTextureSource& source, CTileType& type) const;

	L_String m_name;
	L_String m_title;
	int32_t m_number = -1;
	std::vector<CTileSetTexture> m_textures;
	std::vector<L_String> m_kinds;
	std::vector<CTileType> m_tileTypes;
};
