/*
 * Builds a terrain whose tables hold recognisable values, and rewrites its current section in an
 * older layout. The leading part of the old section is copied from the given bytes; for versions
 * 100 to 102 the rest is written anew from the live terrain. The terrain must therefore still be
 * in the state in which the section was saved.
 */
#include "OlderTerrainSections.h"

#include "L_BitArray.h"
#include "L_File.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Terrain.h"
#include "TerrainWriters.h"

#include <cstring>

namespace TerrainWriters
{
namespace
{
// A sub-record as its writer writes it.
template <typename Write>
std::vector<uint8_t> Record(Write write)
{
	L_File file;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	if (!file.CreateMemory() || !write(file) || !file.GetMemoryBlock(data, size))
		return {};
	// The bytes are copied while the memory file that holds them still exists.
	return std::vector<uint8_t>(data, data + size);
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
	out.insert(out.end(), bytes.begin(), bytes.end());
}

template <typename T>
void AppendValue(std::vector<uint8_t>& out, T value)
{
	// The type decides how many bytes are written, so callers name it where a literal would leave
	// it unclear.
	const uint8_t* at = reinterpret_cast<const uint8_t*>(&value);
	out.insert(out.end(), at, at + sizeof value);
}
}

bool BuildRichTerrain(L_Terrain& t, bool paletted, uint32_t cells)
{
	TerrainBuild build;
	build.columns = build.rows = cells;
	build.shape = TerrainShape::Noise;
	build.spacing = 2.0f;
	build.amplitude = 12.0f;
	build.seed = 7;
	build.holeOneIn = 9;
	build.shadows = true;
	build.lakeId = 3;
	build.waterLevel = 4.0f;
	TerrainField field;
	if (!BuildTerrainField(build, field))
		return false;
	L_TerrainDesc desc = TerrainDescFor(field);
	desc.paletted = paletted;
	desc.origin = L_Vector(100.0f, -50.0f, 2.5f, 1.0f);
	desc.coordinateSets[1].offsets = 1;
	if (!ApplyTerrainField(field, desc, t))
		return false;
	// The single values are set only after the field has been applied, since they change entries
	// of the built terrain.
	t.SetShadowColor(L_Color(0xFF204060u));
	if (paletted)
		t.GetPalette().SetIndex(3, 17);
	t.SetLayerTexture(0, 4, 8, 17);
	// On a paletted terrain this layer uses texture 17, which palette entry 3 has just received.
	t.SetLayerTexture(1, 0, 0, paletted ? 17 : 5);
	t.SetTileType(8, 4, 'C');
	t.GetValueGrid().SetValue(1, 1, 12345);
	t.GetCoordinateSet(1).SetOffsets(0, 0.25f, -0.5f);
	t.GetVertex(7)->specular = L_Color(0x80FF0000u);
	t.SetMaterialStageCount(0, 2);
	t.SetMaterialStageLayer(0, 0, 0);
	t.SetMaterialStageCoordinateSet(0, 0, 0);
	t.SetMaterialStageLayer(0, 1, 1);
	t.SetMaterialStageCoordinateSet(0, 1, 1);
	L_MaterialManager::GetMaterial(t.GetMaterial(0))->diffuse.r = 0.5f;
	return t.ReleaseRenderData();
}

std::vector<uint8_t> OlderTerrainSection(L_Terrain& t, const std::vector<uint8_t>& section, uint32_t version)
{
	// The header is 45 bytes, and the size of the packed data is read right behind it. With 1000
	// packed bytes the paletted byte lies at 45 + 12 + 1000 = 1057. The section must be a whole
	// version-104 save, as the offsets rely on it.
	const size_t header = 4 + 12 + 16 + 5 + 4 + 4;
	uint32_t packed;
	std::memcpy(&packed, section.data() + header, 4);
	const size_t paletteByte = header + 12 + packed;
	std::vector<uint8_t> out(section.begin(), section.begin() + long(paletteByte));
	std::memcpy(out.data(), &version, 4);
	if (version == 103)
	{
		// Version 103 differs only in its number and the missing paletted byte, so all that
		// follows is copied unchanged.
		out.insert(out.end(), section.begin() + long(paletteByte) + 1, section.end());
		return out;
	}
	// The shadow colour is the last four header bytes, 41 to 44. Nothing before them has moved, so
	// the offset still holds.
	if (version <= 101)
		out.erase(out.begin() + long(header) - 4, out.begin() + long(header));
	if (version == 101)
	{
		AppendValue<uint32_t>(out, 1);
		AppendValue<uint32_t>(out, 7);
		AppendValue<uint32_t>(out, 8);
		out.push_back(9);
		L_BitArray bits;
		bits.Resize(19);
		bits.Set(3, true);
		Append(out, Record([&](L_File& file)
						{ return bits.WriteToFile(file); }));
		for (uint32_t word : {1u, 2u, 3u})
			AppendValue<uint32_t>(out, word);
	}
	// Records 0, 1 and 3 are layers 0, 1 and 2; record 2 is dropped.
	const uint32_t layerOf[4] = {0, 1, 0, 2}, cells[4] = {4, 64, 4, 4};
	AppendValue<uint32_t>(out, 4);
	AppendValue<uint32_t>(out, 0);
	for (uint32_t r = 0; r < 4; ++r)
	{
		// Versions 101 and 102 both hold records of version 101; only version 100 has the older
		// record, which lacks the second byte.
		const uint32_t recordVersion = version == 100 ? 100 : 101, components = 2, c = cells[r];
		AppendValue(out, recordVersion);
		AppendValue(out, components);
		AppendValue(out, c);
		AppendValue(out, c);
		out.push_back(0);
		if (recordVersion > 100)
			out.push_back(1);
		// Rounded up so that a partly covered tile counts: 32 cells make 8 tiles of 4 cells, or 1
		// tile of 64. Each tile takes the texture found at its first cell, while the dropped
		// record holds 99 throughout.
		const uint32_t across = (t.GetCellColumns() + c - 1) / c, down = (t.GetCellRows() + c - 1) / c;
		for (uint32_t row = 0; row < down; ++row)
			for (uint32_t column = 0; column < across; ++column)
				AppendValue<int32_t>(out, r == 2 ? 99 : t.GetLayerTexture(layerOf[r], column * c, row * c));
		// One pair of components for each corner of a tile's cells: 5 x 5 x 2 = 50 floats for
		// tiles of 4.
		for (uint32_t n = 0; n < (c + 1) * (c + 1) * components; ++n)
			AppendValue<float>(out, 0.5f);
	}
	Append(out, Record([&](L_File& file)
					{ return t.GetTileTable().WriteToFile(file); }));
	Append(out, Record([&](L_File& file)
					{ return t.GetValueGrid().WriteToFile(file); }));
	for (uint32_t word : {t.GetPatchWidth(), t.GetPatchHeight(), t.GetTileSize(), t.GetTileSize(), 0u, 0u, 0u})
		AppendValue(out, word);
	Append(out, Record([&](L_File& file)
					{ return L_MaterialManager::GetMaterial(t.GetMaterial(0))->WriteToFile(file); }));
	return out;
}
}
