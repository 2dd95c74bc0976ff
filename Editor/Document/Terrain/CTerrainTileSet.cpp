/*
 * Loads a terrain tile set and answers lookups of its tiles by key. Loading reads the set file,
 * expands each kind into letter patterns, turns each pattern into a tile file name, and fetches
 * that tile's texture and variants through a CTileTextureSource, which stands for either an
 * archive or a folder of loose files. A tile's key is packed from the pattern letters in its file
 * name. The finished tiles are sorted by key, which the lookup relies on. The set holds the
 * texture handles until it is cleared, reloaded or destroyed.
 */
#include "CTerrainTileSet.h"

#include "L_Archive.h"
#include "L_File.h"
#include "L_Path.h"
#include "L_TerrainSetFile.h"
#include "L_TextureManager.h"

#include <algorithm>

namespace
{
constexpr const char* TerrainFolder = "Terrain";
constexpr const char* OwnVariant = "_00.dds";

// The 36 three-letter patterns that use all of a, b and c, in the order their tile types are
// built.
constexpr const char* TernaryPatterns[] = {
	"aabc",
	"aacb",
	"abac",
	"abbc",
	"abca",
	"abcb",
	"abcc",
	"acab",
	"acba",
	"acbb",
	"acbc",
	"accb",
	"baac",
	"babc",
	"baca",
	"bacb",
	"bacc",
	"bbac",
	"bbca",
	"bcaa",
	"bcab",
	"bcac",
	"bcba",
	"bcca",
	"caab",
	"caba",
	"cabb",
	"cabc",
	"cacb",
	"cbaa",
	"cbab",
	"cbac",
	"cbba",
	"cbca",
	"ccab",
	"ccba",
};
// The four-bit numbers 1 to 14; 0 and 15 are left out because they would give four equal letters.
constexpr uint32_t BinaryPatternCount = 14;

L_String StartFolderPath(const L_String& relative)
{
	L_String path(GetStartDirectory());
	path.AddTrailingBackslash();
	path.Append(relative);
	return path;
}

// The Textures archive: entry numbers are the engine's texture numbers.
class ArchiveTextureSource final : public CTileTextureSource
{
public:
	explicit ArchiveTextureSource(L_Archive& archive) : m_archive(archive) {}

	// The kind is ignored: entries are looked up by file name alone.
	int32_t FindTexture(const L_String&, const L_String& fileName) override
	{
		int32_t number = -1;
		return m_archive.FindEntry(fileName, number) ? number : -1;
	}
	HLTEXTURE LoadTexture(const L_String&, const L_String&, int32_t number) override
	{
		// The check comes before the cast, since -1 would turn into a huge unsigned number.
		return number >= 0 ? L_TextureManager::GetTexture(uint32_t(number)) : nullptr;
	}
	void ListFiles(const L_String&, const L_String& pattern, std::vector<L_String>& names) override
	{
		m_archive.Enumerate(pattern, &ArchiveTextureSource::Found, &names);
	}

private:
	static void Found(const L_String& path, void* user)
	{
		L_String name;
		path.GetFileName(name, true);
		static_cast<std::vector<L_String>*>(user)->push_back(name);
	}

	L_Archive& m_archive;
};

// The loose files of "Terrain\<set>\<kind>" in the start folder, taken by absolute path so that
// loading never moves the current folder.
class FolderTextureSource final : public CTileTextureSource
{
public:
	explicit FolderTextureSource(const L_String& setName)
	{
		L_String relative(TerrainFolder);
		relative.AppendChar(u'\\');
		relative.Append(setName);
		m_folder = StartFolderPath(relative);
	}

	// Loose files have no number, so tiles loaded from a folder keep a textureIndex of -1 and are
	// loaded by path instead.
	int32_t FindTexture(const L_String&, const L_String&) override { return -1; }
	HLTEXTURE LoadTexture(const L_String& kind, const L_String& fileName, int32_t) override
	{
		return L_TextureManager::LoadTexture(PathOf(kind, fileName));
	}
	void ListFiles(const L_String& kind, const L_String& pattern, std::vector<L_String>& names) override
	{
		EnumerateFolder(PathOf(kind, pattern), &FolderTextureSource::Found, &names, ENUMERATE_FILES);
	}

private:
	L_String PathOf(const L_String& kind, const L_String& fileName) const
	{
		L_String path(m_folder);
		path.AppendChar(u'\\');
		path.Append(kind);
		path.AppendChar(u'\\');
		path.Append(fileName);
		return path;
	}
	static void Found(const L_String& path, void* user, bool isFolder)
	{
		if (isFolder)
			return;
		L_String name;
		path.GetFileName(name, true);
		static_cast<std::vector<L_String>*>(user)->push_back(name);
	}

	L_String m_folder;
};
} // namespace

CTerrainTileSet::CTerrainTileSet() = default;

CTerrainTileSet::~CTerrainTileSet()
{
	ReleaseTextures();
}

void CTerrainTileSet::Clear()
{
	// Must come before m_tileTypes is emptied, because the handles to give back are stored there.
	ReleaseTextures();
	m_name.Clear();
	m_title.Clear();
	m_number = -1;
	m_textures.clear();
	m_kinds.clear();
	m_tileTypes.clear();
}

void CTerrainTileSet::ReleaseTextures()
{
	for (CTileType& type : m_tileTypes)
	{
		L_TextureManager::ReleaseTexture(type.texture);
		// Nulled so that a repeated call does not give the same handle back twice.
		type.texture = nullptr;
		for (CTileType& variant : type.variants)
		{
			L_TextureManager::ReleaseTexture(variant.texture);
			variant.texture = nullptr;
		}
	}
}

// Any folder in the name is dropped, and the set file's extension is added only when the name has
// none. setName is written before the file is opened, so it is filled even when opening fails.
bool CTerrainTileSet::OpenSetFile(const L_String& name, L_ArchiveStreamSource* setArchive, L_File& file, L_String& setName)
{
	name.GetFileName(setName, false);
	L_String fileName;
	name.GetFileName(fileName, true);
	L_String extension;
	fileName.GetExtension(extension);
	if (extension.IsEmpty())
		fileName.SetExtension(L_String(L_TerrainSetFile::Extension));
	if (setArchive != nullptr)
		return file.OpenFromArchive(fileName, setArchive);
	L_String relative(TerrainFolder);
	relative.AppendChar(u'\\');
	relative.Append(fileName);
	return file.Open(StartFolderPath(relative));
}

// Lists the set's textures without loading any tiles, in file order rather than sorted by letter.
// After a failure the list is empty.
bool CTerrainTileSet::ReadFromFile(const L_String& name, std::vector<CTileSetTexture>& textures, L_ArchiveStreamSource* setArchive)
{
	textures.clear();
	L_File file;
	L_String setName;
	L_TerrainSetFile set;
	if (!OpenSetFile(name, setArchive, file, setName) || !set.ReadTextures(file))
		return false;
	for (const L_TerrainSetTexture& record : set.textures)
		textures.push_back({record.name, record.letter, record.secondName, record.firstValue, record.secondValue});
	return true;
}

// The two archives are independent: setArchive supplies the set file and textureArchive the tile
// textures, and either may be null, in which case the Terrain folder is used for that part.
bool CTerrainTileSet::LoadTextures(const L_String& name, L_ArchiveStreamSource* setArchive, L_Archive* textureArchive)
{
	if (textureArchive != nullptr)
	{
		ArchiveTextureSource source(*textureArchive);
		return LoadTextures(name, setArchive, source);
	}
	L_String setName;
	name.GetFileName(setName, false);
	FolderTextureSource source(setName);
	return LoadTextures(name, setArchive, source);
}

bool CTerrainTileSet::LoadTextures(const L_String& name, L_ArchiveStreamSource* setArchive, CTileTextureSource& source)
{
	Clear();
	L_File file;
	L_TerrainSetFile set;
	if (!OpenSetFile(name, setArchive, file, m_name) || !set.Read(file))
	{
		// Opening may already have written m_name, so a failed load clears again and leaves an
		// empty set.
		Clear();
		return false;
	}
	m_title = set.title;
	m_number = set.number;
	for (const L_TerrainSetTexture& record : set.textures)
		m_textures.push_back({record.name, record.letter, record.secondName, record.firstValue, record.secondValue});
	std::stable_sort(m_textures.begin(), m_textures.end(),
		[](const CTileSetTexture& a, const CTileSetTexture& b)
		{ return a.letter < b.letter; });
	m_kinds = set.kinds;

	std::vector<L_String> patterns;
	for (const L_String& kind : m_kinds)
	{
		KindPatterns(kind, m_textures, patterns);
		for (const L_String& pattern : patterns)
		{
			// For a set "Grass" and the pattern "ABBB" this builds "Grass_ABBB_00.dds".
			L_String fileName(m_name);
			fileName.AppendChar(u'_');
			fileName.Append(pattern);
			fileName.AppendNarrow(OwnVariant);
			CTileType type;
			LoadTileType(kind, fileName, source, type);
			// The tile type is added even when its texture was not found.
			m_tileTypes.push_back(std::move(type));
		}
	}
	// FindTileType searches by halving and needs this order. Tiles with equal keys stay in loading
	// order, so the first one loaded is the one found.
	std::stable_sort(m_tileTypes.begin(), m_tileTypes.end(), [](const CTileType& a, const CTileType& b)
		{ return a.key < b.key; });
	return true;
}

namespace
{
// One tile file: its key, path, texture number and texture.
void LoadTileFile(const L_String& kind, const L_String& fileName, CTileTextureSource& source, CTileType& type)
{
	type.key = CTerrainTileSet::KeyOfFileName(fileName);
	type.path.Copy(kind);
	type.path.AppendChar(u'\\');
	type.path.Append(fileName);
	type.textureIndex = source.FindTexture(kind, fileName);
	type.texture = source.LoadTexture(kind, fileName, type.textureIndex);
}
} // namespace

void CTerrainTileSet::LoadTileType(const L_String& kind, const L_String& fileName, CTileTextureSource& source, CTileType& type) const
{
	LoadTileFile(kind, fileName, source, type);
	// The variants: the same set and pattern with any other two-character suffix.
	L_String pattern(fileName);
	// "Grass_ABBB_00.dds" has 17 characters and the suffix 7, so the last index to keep is 9, the
	// end of "Grass_ABBB".
	pattern.Crop(int(fileName.GetLength() - L_String(OwnVariant).GetLength()) - 1, 0);
	pattern.AppendNarrow("_??.dds");
	std::vector<L_String> names;
	source.ListFiles(kind, pattern, names);
	// The wildcard matches the tile's own "_00" file too, which must not count as its variant.
	names.erase(std::remove_if(names.begin(), names.end(), [&](const L_String& n)
					{ return n.Compare(fileName, false) == 0; }),
		names.end());
	if (names.empty())
		return;
	// The weights add up to 100, with the rounding remainder going to the tile itself: two
	// variants get 33 each and the tile 34.
	const uint32_t share = 100 / uint32_t(names.size() + 1);
	type.weight = 100 - uint32_t(names.size()) * share;
	for (const L_String& name : names)
	{
		CTileType variant;
		LoadTileFile(kind, name, source, variant);
		variant.weight = share;
		type.variants.push_back(std::move(variant));
	}
}

// The pointer leads into m_tileTypes and is valid until the set is cleared or loaded again. Null
// when no tile has the key.
const CTileType* CTerrainTileSet::FindTileType(uint32_t key) const
{
	auto found = std::lower_bound(m_tileTypes.begin(), m_tileTypes.end(), key, [](const CTileType& t, uint32_t k)
		{ return t.key < k; });
	return found != m_tileTypes.end() && found->key == key ? &*found : nullptr;
}

// The kind's first letter selects the scheme, and for B and T its last two or three characters are
// the letters to combine. A kind that is too short or starts otherwise yields no patterns, hence
// no tiles.
void CTerrainTileSet::KindPatterns(const L_String& kind, const std::vector<CTileSetTexture>& textures, std::vector<L_String>& patterns)
{
	patterns.clear();
	const uint32_t length = kind.GetLength();
	if (length == 0)
		return;
	const char16_t first = kind[0];
	L_String pattern;
	if (first == u'P')
	{
		for (const CTileSetTexture& texture : textures)
		{
			pattern.Clear();
			for (uint32_t i = 0; i < PatternLetters; ++i)
				pattern.AppendChar(char16_t(texture.letter));
			patterns.push_back(pattern);
		}
	}
	else if (first == u'B' && length >= 2)
	{
		const char16_t a = kind[length - 2], b = kind[length - 1];
		for (uint32_t i = 1; i <= BinaryPatternCount; ++i)
		{
			pattern.Clear();
			// The highest bit decides the first letter: 1 gives "aaab" and 6 gives "abba".
			for (uint32_t k = 0; k < PatternLetters; ++k)
				pattern.AppendChar((i & (8u >> k)) != 0 ? b : a);
			patterns.push_back(pattern);
		}
	}
	else if (first == u'T' && length >= 3)
	{
		const char16_t letters[3] = {kind[length - 3], kind[length - 2], kind[length - 1]};
		for (const char* ternary : TernaryPatterns)
		{
			pattern.Clear();
			// With a kind ending in "XYZ", the pattern "abca" becomes "XYZX".
			for (uint32_t k = 0; k < PatternLetters; ++k)
				pattern.AppendChar(letters[ternary[k] - 'a']);
			patterns.push_back(pattern);
		}
	}
}

// Packs the four letters before the last underscore, the first in the highest byte:
// "Grass_ABBB_00.dds" gives 0x41424242. Upper-casing makes the key independent of the file name's
// case. Variants differ only after that underscore, so they share their tile's key.
uint32_t CTerrainTileSet::KeyOfFileName(const L_String& fileName)
{
	L_String upper(fileName);
	upper.ToUpper();
	const int last = upper.ReverseFind(-1, u'_');
	// Also covers a name without an underscore, and keeps the index from going below zero. A name
	// of another form gets key 0.
	if (last < int(PatternLetters) + 1 || upper[uint32_t(last - int(PatternLetters) - 1)] != u'_')
		return 0;
	uint32_t key = 0;
	for (uint32_t k = 0; k < PatternLetters; ++k)
		key = key << 8 | uint8_t(upper[uint32_t(last) - PatternLetters + k]);
	return key;
}
