#include "L_TerrainSetFile.h"

#include "L_TerrainReadError.h"

namespace
{
// The smallest serial string: the narrow flag and a count of 0.
constexpr uint64_t EmptyStringBytes = 5;

// The fewest bytes a texture record of the version takes, so that a count is checked against
// what remains before anything is allocated for it.
uint64_t SmallestTextureRecord(uint32_t version)
{
	uint64_t bytes = EmptyStringBytes + 1;
	if (version >= 2)
		bytes += EmptyStringBytes + 4;
	if (version >= 3)
		bytes += 4;
	return bytes;
}
} // namespace

void L_TerrainSetFile::Clear()
{
	version = 0;
	number = -1;
	title.Clear();
	textures.clear();
	kinds.clear();
}

bool L_TerrainSetFile::ReadTextures(L_File& file)
{
	Clear();
	uint32_t count = 0;
	if (!file.ReadU32(version) || version < FirstVersion || version > LastVersion)
	{
		Clear();
		return false;
	}
	if (version >= NumberVersion)
	{
		uint32_t value = 0;
		if (!file.ReadU32(value) || !title.Read(file))
		{
			Clear();
			return false;
		}
		number = int32_t(value);
	}
	if (!file.ReadU32(count) || !TerrainFileHolds(file, count, SmallestTextureRecord(version)))
	{
		Clear();
		return false;
	}
	textures.resize(count);
	for (L_TerrainSetTexture& texture : textures)
	{
		bool read = texture.name.Read(file) && ReadTerrainByte(file, texture.letter);
		if (read && version >= 2)
			read = texture.secondName.Read(file) && file.ReadU32(texture.firstValue);
		if (read && version >= 3)
			read = file.ReadU32(texture.secondValue);
		if (!read)
		{
			Clear();
			return false;
		}
	}
	return true;
}

bool L_TerrainSetFile::ReadKinds(L_File& file)
{
	kinds.clear();
	uint32_t count = 0;
	if (!file.ReadU32(count) || !TerrainFileHolds(file, count, EmptyStringBytes))
		return false;
	kinds.resize(count);
	for (L_String& kind : kinds)
		if (!kind.Read(file))
		{
			kinds.clear();
			return false;
		}
	return true;
}
