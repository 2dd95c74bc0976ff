// Terrain set files written byte by byte for the tileset's tests and the painting tests, and a
// texture source that knows a list of file names (the number of each is its place in the list).
#pragma once

#include "CTerrainTileSet.h"

#include <string>
#include <vector>

class SetBytes
{
public:
	SetBytes& U32(uint32_t value)
	{
		for (int i = 0; i < 4; ++i)
			bytes.push_back(uint8_t(value >> (8 * i)));
		return *this;
	}
	SetBytes& Byte(uint8_t value)
	{
		bytes.push_back(value);
		return *this;
	}
	// The serial form: narrow flag 1, the count with the terminator, the characters, NUL.
	SetBytes& Text(const std::string& text)
	{
		Byte(1).U32(uint32_t(text.size() + 1));
		bytes.insert(bytes.end(), text.begin(), text.end());
		return Byte(0);
	}

	std::vector<uint8_t> bytes;
};

struct TextureRecord
{
	std::string name;
	char letter;
};

// A set file of the version with the textures and kinds.
inline std::vector<uint8_t> SetFile(uint32_t version, const std::vector<TextureRecord>& textures, const std::vector<std::string>& kinds)
{
	SetBytes file;
	file.U32(version);
	if (version >= 4)
		file.U32(7).Text("Seven");
	file.U32(uint32_t(textures.size()));
	uint32_t n = 0;
	for (const TextureRecord& texture : textures)
	{
		file.Text(texture.name).Byte(uint8_t(texture.letter));
		if (version >= 2)
			file.Text(texture.name + "_Detail").U32(100 + n);
		if (version >= 3)
			file.U32(200 + n);
		++n;
	}
	file.U32(uint32_t(kinds.size()));
	for (const std::string& kind : kinds)
		file.Text(kind);
	return file.bytes;
}

// Textures by file name: listed ones have the number of their place, the rest none.
class ListedTextures : public CTileTextureSource
{
public:
	explicit ListedTextures(std::vector<std::string> names) : m_names(std::move(names)) {}

	int32_t FindTexture(const L_String&, const L_String& fileName) override
	{
		for (size_t n = 0; n < m_names.size(); ++n)
			if (L_String(m_names[n].c_str()).Compare(fileName, false) == 0)
				return int32_t(n);
		return -1;
	}
	HLTEXTURE LoadTexture(const L_String&, const L_String&, int32_t) override { return nullptr; }
	void ListFiles(const L_String&, const L_String& pattern, std::vector<L_String>& names) override
	{
		L_String upperPattern(pattern);
		upperPattern.ToUpper();
		for (const std::string& name : m_names)
		{
			L_String upper(name.c_str());
			upper.ToUpper();
			if (L_String::MatchWildcard(upperPattern, upper))
				names.push_back(L_String(name.c_str()));
		}
	}

private:
	std::vector<std::string> m_names;
};
