// Reads arbitrary bytes as a terrain set file, as the document's tileset, the New Level
// dialog and the tileset dialogs do: the set's textures, its kinds and the tile types they
// give, with a texture source that finds no files. A hostile file may fail to load, never crash
// or allocate for counts it cannot hold.
#include "CTerrainTileSet.h"
#include "MemoryArchive.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
class NoTextures final : public CTileTextureSource
{
public:
	int32_t FindTexture(const L_String&, const L_String&) override { return -1; }
	HLTEXTURE LoadTexture(const L_String&, const L_String&, int32_t) override { return nullptr; }
	void ListFiles(const L_String&, const L_String&, std::vector<L_String>&) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	MemoryArchive sets;
	sets.Add("Fuzz.ter", std::vector<uint8_t>(data, data + size));
	std::vector<CTileSetTexture> textures;
	CTerrainTileSet::ReadFromFile(L_String("Fuzz"), textures, &sets);
	NoTextures none;
	CTerrainTileSet set;
	if (set.LoadTextures(L_String("Fuzz"), &sets, none))
		for (const CTileType& type : set.GetTileTypes())
			set.FindTileType(type.key);
	return 0;
}
