// Terrain sections of any patch shape, written field by field from the format rather than by
// the terrain's own writer, so that a reader and a writer sharing a fault cannot agree. Flat
// direct layers, one coordinate set, one material slot; versions 103 and 104 carry the layers
// given, versions 100 to 102 the three fixed layers of the legacy block (4-cell tiles). The
// vertex block is packed by the block compressor, as a saved section's is, so a version-104
// section saves back to exactly its bytes.
#pragma once

#include "L_CompressedBlock.h"
#include "L_File.h"
#include "L_Material.h"

#include <cstdint>
#include <cstring>
#include <vector>

struct SectionLayer
{
	uint32_t cells; // square layer cells
	uint8_t kind; // 0: a base layer
};

struct SectionShape
{
	uint32_t version = 104;
	uint32_t columns = 16, rows = 8; // cells across and down, spacing 1
	uint32_t patchWidth = 8, patchHeight = 4;
	std::vector<SectionLayer> layers = {{2, 0}}; // versions 103 and 104 only
	uint32_t storedTile = 2; // stored and not read: the layers give the tile size
};

// The height of vertex (c, r) in every shaped section: no two vertices alike.
inline float ShapedHeight(uint32_t c, uint32_t r)
{
	return float(c) * 0.25f + float(r) * 0.5f;
}

class SectionBytes
{
public:
	void U8(uint8_t value) { m_bytes.push_back(value); }
	void U32(uint32_t value)
	{
		for (int i = 0; i < 4; ++i)
			m_bytes.push_back(uint8_t(value >> (8 * i)));
	}
	void I32(int32_t value) { U32(uint32_t(value)); }
	void F32(float value)
	{
		uint32_t word;
		std::memcpy(&word, &value, 4);
		U32(word);
	}
	void Bytes(const std::vector<uint8_t>& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
	const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
	std::vector<uint8_t> m_bytes;
};

inline uint32_t CellsOver(uint32_t count, uint32_t cell)
{
	return (count + cell - 1) / cell;
}

inline std::vector<uint8_t> MaterialFileBytes(const L_Material& material)
{
	L_File file;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	if (!file.CreateMemory() || !material.WriteToFile(file) || !file.GetMemoryBlock(data, size))
		return {};
	return std::vector<uint8_t>(data, data + size);
}

inline std::vector<uint8_t> ShapedSection(const SectionShape& shape)
{
	const uint32_t W = shape.columns, H = shape.rows, version = shape.version;
	SectionBytes out;
	out.U32(version);
	out.F32(1.0f); // spacing
	out.F32(float(W)); // width
	out.F32(float(H)); // height
	for (float value : {0.0f, 0.0f, 0.0f, 1.0f}) // origin
		out.F32(value);
	out.U8(0); // tile-set name: narrow form
	out.U32(0); // no characters
	out.I32(-1); // no tile set
	if (version >= 102)
		out.U32(0xFF204060u); // shadow colour

	// The vertex records, row by row: height, diffuse, specular, shade word, water word.
	SectionBytes records;
	for (uint32_t r = 0; r <= H; ++r)
		for (uint32_t c = 0; c <= W; ++c)
		{
			records.F32(ShapedHeight(c, r));
			records.U32(0xFFFFFFFFu);
			records.U32(0xFF000000u);
			records.U32(0);
			records.U32(c == 1 && r == 1 ? 0x00030002u : 0u);
		}
	const std::vector<uint8_t>& raw = records.Get();
	std::vector<uint8_t> packed(raw.size());
	L_BlockHeader header;
	packed.resize(CompressBlock(uint32_t(raw.size()), packed.data(), uint32_t(raw.size()), raw.data(), &header));
	out.U32(header.packedSize);
	out.U32(header.unpackedSize);
	out.U32(header.crc);
	out.Bytes(packed);

	if (version >= 103)
	{
		if (version == 104)
			out.U8(0); // not paletted
		out.U32(uint32_t(shape.layers.size()));
		uint32_t base = 0;
		for (const SectionLayer& layer : shape.layers)
			base += layer.kind == 0 ? 1 : 0;
		out.U32(base);
		for (const SectionLayer& layer : shape.layers)
		{
			out.U32(102); // direct layer record
			out.U32(layer.cells);
			out.U32(layer.cells);
			out.U8(layer.kind);
			out.U8(1); // flag
			for (uint32_t cell = 0; cell < CellsOver(W, layer.cells) * CellsOver(H, layer.cells); ++cell)
				out.I32(-1); // no texture
		}
		out.U32(1); // one coordinate set
		out.U32(101); // its record version
		out.U32(2); // repeat width
		out.U32(2); // repeat height
		out.U32(2); // components
		out.U32(0); // vertex slot
		for (uint32_t j = 0; j <= 2; ++j)
			for (uint32_t k = 0; k <= 2; ++k)
			{
				out.F32(float(k) / 2.0f);
				out.F32(1.0f - float(j) / 2.0f);
			}
		out.U8(0); // no offsets
	}
	else
	{
		if (version == 101)
			out.U32(0); // no records in the block nothing reads
		// The legacy layer records: 0, 1 and 3 fill the fixed layers of 4, 64 and 4 cells.
		const uint32_t cells[4] = {4, 64, 4, 4};
		out.U32(4);
		out.U32(0); // dropped
		for (uint32_t record = 0; record < 4; ++record)
		{
			const uint32_t c = cells[record];
			out.U32(version == 100 ? 100 : 101);
			out.U32(1); // components of the dropped block
			out.U32(c);
			out.U32(c);
			out.U8(0);
			if (version > 100)
				out.U8(1);
			for (uint32_t cell = 0; cell < CellsOver(W, c) * CellsOver(H, c); ++cell)
				out.I32(-1);
			for (uint32_t value = 0; value < (c + 1) * (c + 1); ++value)
				out.F32(0.0f);
		}
	}

	out.U32(101); // tile table record
	out.U32(2);
	out.U32(2);
	for (uint32_t cell = 0; cell < CellsOver(W + 1, 2) * CellsOver(H + 1, 2); ++cell)
		out.U8(uint8_t('A' + cell % 3));
	out.U32(100); // value grid record
	out.U32(2);
	out.U32(2);
	for (uint32_t cell = 0; cell < CellsOver(W, 2) * CellsOver(H, 2); ++cell)
		out.I32(int32_t(cell));
	out.U32(shape.patchWidth);
	out.U32(shape.patchHeight);
	out.U32(shape.storedTile);
	out.U32(shape.storedTile);

	L_Material look;
	look.diffuse.r = 0.5f;
	if (version >= 103)
	{
		out.U32(1); // one material slot
		out.U32(1); // one stage
		out.I32(0); // layer 0
		out.I32(0); // set 0
	}
	else
		for (int i = 0; i < 3; ++i)
			out.U32(0); // dropped
	out.Bytes(MaterialFileBytes(look));
	return out.Get();
}
