// The terrain section: a save loads into the same terrain and saves to the same bytes, and a
// damaged, truncated or hostile section fails cleanly and leaves the terrain empty.
#include "L_CompressedBlock.h"
#include "L_File.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_TerrainBlockIo.h"
#include "L_TerrainPatch.h"
#include "L_TerrainReadError.h"
#include "OlderTerrainSections.h"
#include "TerrainTestSupport.h"
#include "TerrainTileTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Copies the value's bytes into the buffer with memcpy, so the offset may be unaligned, as the
// block header at byte 45 is in the damage test. T decides how many bytes change, which is why
// callers spell it out: Poke<uint32_t>(b, 0, 105) rewrites four. The range is not checked: offset
// + sizeof(T) must lie inside bytes.
template <typename T>
void Poke(std::vector<uint8_t>& bytes, size_t offset, T value)
{
	std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Reads through memcpy under the same unchecked range as Poke, in the machine's own byte order.
template <typename T>
T Peek(const std::vector<uint8_t>& bytes, size_t offset)
{
	T value;
	std::memcpy(&value, bytes.data() + offset, sizeof value);
	return value;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
	out.insert(out.end(), bytes.begin(), bytes.end());
}

// Appends the value's memory image, padding included, so T must be trivially copyable. The block
// test uses it to put an L_BlockHeader in front of its packed bytes.
template <typename T>
void AppendValue(std::vector<uint8_t>& out, T value)
{
	const uint8_t* at = reinterpret_cast<const uint8_t*>(&value);
	out.insert(out.end(), at, at + sizeof value);
}

// Measures a material record by writing a default one to a memory file, so the damage test can
// count back from the section's end without a fixed number. Gives 0 when a step fails; the &&
// chain keeps GetMemoryBlock from running before the write has succeeded.
size_t MaterialFileSize()
{
	L_Material material;
	L_File file;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	return file.CreateMemory() && material.WriteToFile(file) && file.GetMemoryBlock(data, size) ? size_t(size) : 0;
}
}

class TerrainSectionTest : public TerrainTest
{
protected:
	// The rich terrain (the new world's layout), paletted or direct layers.
	void BuildRich(bool paletted, uint32_t cells = 32) { ASSERT_TRUE(TerrainWriters::BuildRichTerrain(Terrain(), paletted, cells)); }
};

// Runs once per layer layout on the same fixture terrain, which BuildRich fills again. Equal bytes
// from the second save say nothing about what a load derives, so the vertices, patch bounds and
// tile textures are compared one by one as well.
TEST_F(TerrainSectionTest, SaveLoadSaveGivesTheSameBytesAndTheSameTerrain)
{
	for (bool paletted : {false, true})
	{
		SCOPED_TRACE(paletted ? "paletted" : "direct");
		BuildRich(paletted);
		const std::vector<uint8_t> first = Saved(Terrain());
		ASSERT_FALSE(first.empty());
		EXPECT_EQ(Peek<uint32_t>(first, 0), 104u);

		L_Terrain loaded;
		ASSERT_TRUE(LoadBytes(loaded, first));
		// Comparing inside EXPECT_TRUE keeps a mismatch from printing both sections byte by byte.
		EXPECT_TRUE(Saved(loaded) == first);
		L_Terrain& t = Terrain();
		ASSERT_EQ(loaded.GetVertexCount(), t.GetVertexCount());
		for (uint32_t n = 0; n < t.GetVertexCount(); ++n)
		{
			const L_TerrainVertex &a = *t.GetVertex(n), &b = *loaded.GetVertex(n);
			ASSERT_EQ(a.height, b.height) << n;
			ASSERT_EQ(a.diffuse.value, b.diffuse.value) << n;
			ASSERT_EQ(a.specular.value, b.specular.value) << n;
			ASSERT_EQ(a.shade, b.shade) << n;
			ASSERT_EQ(a.water, b.water) << n;
			// memcmp asks for the same bits; unlike ==, it tells 0.0 from -0.0.
			ASSERT_EQ(std::memcmp(&a.normal, &b.normal, sizeof a.normal), 0) << n;
			ASSERT_EQ(std::memcmp(&a.upperPlane, &b.upperPlane, sizeof a.upperPlane), 0) << n;
			ASSERT_EQ(std::memcmp(&a.lowerPlane, &b.lowerPlane, sizeof a.lowerPlane), 0) << n;
		}
		EXPECT_EQ(loaded.IsPaletted(), paletted);
		EXPECT_EQ(loaded.GetLayerTexture(0, 4, 8), 17);
		EXPECT_EQ(loaded.GetTileTable().GetTileType(8, 4), 'C');
		EXPECT_EQ(loaded.GetShadowColor().value, 0xFF204060u);
		EXPECT_EQ(loaded.GetOrigin().x, 100.0f);
		EXPECT_EQ(loaded.GetMaterialCount(), 1u);
		EXPECT_EQ(loaded.GetMaterialSlot(0).stageSet[1], 1);
		EXPECT_EQ(loaded.GetTileSize(), 4u);
		ASSERT_EQ(loaded.GetQuadtree().GetPatchCount(), t.GetQuadtree().GetPatchCount());
		// The patches' bounds, which a load takes from a compact copy of the heights it drops
		// afterwards: those the vertices give, to the bit (the original's, and the loaded
		// terrain's own when its bounds are made again from its vertices).
		EXPECT_EQ(loaded.GetLoadHeights(), nullptr);
		for (uint32_t p = 0; p < t.GetQuadtree().GetPatchCount(); ++p)
		{
			L_TerrainPatch& b = *loaded.GetQuadtree().GetPatchByIndex(p);
			// The centre has to be a copy: GetCentre returns a reference, and after UpdateBounds a
			// reference would compare the new centre with itself.
			const L_Vector centre = b.GetCentre();
			const float radius = b.GetRadius(), lowest = b.GetLowestHeight(), highest = b.GetHighestHeight();
			EXPECT_EQ(std::memcmp(&t.GetQuadtree().GetPatchByIndex(p)->GetCentre(), &centre, sizeof centre), 0) << "patch " << p;
			EXPECT_EQ(t.GetQuadtree().GetPatchByIndex(p)->GetRadius(), radius) << "patch " << p;
			b.UpdateBounds();
			EXPECT_EQ(std::memcmp(&b.GetCentre(), &centre, sizeof centre), 0) << "patch " << p;
			EXPECT_EQ(b.GetRadius(), radius) << "patch " << p;
			EXPECT_EQ(b.GetLowestHeight(), lowest) << "patch " << p;
			EXPECT_EQ(b.GetHighestHeight(), highest) << "patch " << p;
		}
		// Each tile reads its textures as Load makes it, from the slots and layers read before:
		// what a full refill gives, the painted cells' textures among them.
		const std::vector<uintptr_t> filled = TerrainTileTextures(loaded);
		EXPECT_EQ(filled, TerrainTileTextures(t));
		// Guards the comparisons around it: if no tile had a texture, two lists of zeros would
		// match and prove nothing.
		EXPECT_NE(std::count(filled.begin(), filled.end(), uintptr_t(0)), std::ptrdiff_t(filled.size()));
		// Marks the patches stale so that the next reading of the tiles has to fill them again
		// from the layers.
		loaded.InvalidateAllPatches();
		EXPECT_EQ(filled, TerrainTileTextures(loaded));
		EXPECT_EQ(L_MaterialManager::GetMaterial(loaded.GetMaterial(0))->diffuse.r, 0.5f);
		// One slot is in use, so slot 9 is expected to hold a material with the default diffuse
		// colour, unlike slot 0 with its 0.5.
		EXPECT_EQ(L_MaterialManager::GetMaterial(loaded.GetMaterialSlot(9).material)->diffuse.r, L_Material().diffuse.r);
	}
}

// A live texture handle has no meaning in a file. Saving must leave it in the material it came
// from, and the loaded material must come up with an empty sampler.
TEST_F(TerrainSectionTest, SavingKeepsTheLiveMaterialsTextures)
{
	BuildRich(false, 16);
	L_Material* look = L_MaterialManager::GetMaterial(Terrain().GetMaterial(0));
	HLTEXTURE texture = L_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false);
	look->SetStageTexture(0, texture);
	const std::vector<uint8_t> bytes = Saved(Terrain());
	EXPECT_EQ(look->samplers[0].texture, texture);
	L_Terrain loaded;
	ASSERT_TRUE(LoadBytes(loaded, bytes));
	EXPECT_EQ(L_MaterialManager::GetMaterial(loaded.GetMaterial(0))->samplers[0].texture, nullptr);
	// The sampler is emptied before the release, so the live material does not keep a handle this
	// test has given back.
	look->SetStageTexture(0, nullptr);
	L_TextureManager::ReleaseTexture(texture);
}

// Each case damages one field in a fresh copy of a good section, so a refusal can be traced to
// that field. The offsets are worked out from the layout and checked against known values before
// they are used.
TEST_F(TerrainSectionTest, DamagedSectionsFailAndLeaveTheTerrainEmpty)
{
	BuildRich(false, 8);
	const std::vector<uint8_t> good = Saved(Terrain());
	ASSERT_FALSE(good.empty());
	// Where the vertex block's header lies: after the version, extents, origin, the empty set
	// name (flag and count), the set number and the shadow colour.
	const size_t header = 4 + 12 + 16 + 5 + 4 + 4;
	// The block header holds the packed size at +0, the unpacked size at +4 and the CRC at +8.
	// With 8 cells a side there are 9 x 9 vertices of 20 bytes, so finding 1620 at +4 confirms
	// that the header starts at 45.
	ASSERT_EQ(Peek<uint32_t>(good, header + 4), 9u * 9u * 20u);
	// The material count: before slot 0's stage count, its two stages and its material.
	const size_t materials = good.size() - (4 + 4 + 2 * 8 + MaterialFileSize());
	// From here the stage count is at +4, stage 0's layer at +8 and its set at +12; the patch
	// width lies 16 bytes before. Finding the count of 1 confirms the arithmetic, including the
	// size MaterialFileSize measured.
	ASSERT_EQ(Peek<uint32_t>(good, materials), 1u);

	struct Case
	{
		const char* name;
		// A plain function pointer: the lambdas in the table capture nothing, so the two offsets
		// are handed to them as arguments.
		void (*damage)(std::vector<uint8_t>& bytes, size_t header, size_t materials);
		// True when the failure must leave the version message, false when the error text must be
		// empty.
		bool versionMessage;
	};
	// The values are picked to break one rule each. The short block claims 1600 bytes, one record
	// fewer than the grid needs; layer 3 is the first past the terrain's layers 0 to 2; the CRC
	// case flips a bit of the stored sum and leaves the data intact.
	const Case cases[] = {
		{"unknown version", [](std::vector<uint8_t>& b, size_t, size_t)
			{ Poke<uint32_t>(b, 0, 105); },
			true},
		{"version 99", [](std::vector<uint8_t>& b, size_t, size_t)
			{ Poke<uint32_t>(b, 0, 99); },
			true},
		{"NaN spacing", [](std::vector<uint8_t>& b, size_t, size_t)
			{ Poke<float>(b, 4, std::numeric_limits<float>::quiet_NaN()); },
			false},
		{"zero spacing", [](std::vector<uint8_t>& b, size_t, size_t)
			{ Poke<float>(b, 4, 0.0f); },
			false},
		{"infinite width", [](std::vector<uint8_t>& b, size_t, size_t)
			{ Poke<float>(b, 8, std::numeric_limits<float>::infinity()); },
			false},
		{"a grid past the limit", [](std::vector<uint8_t>& b, size_t, size_t)
			{ Poke<float>(b, 4, 1e-4f); },
			false},
		{"bad CRC", [](std::vector<uint8_t>& b, size_t h, size_t)
			{ Poke<uint32_t>(b, h + 8, Peek<uint32_t>(b, h + 8) ^ 1u); },
			false},
		{"short block", [](std::vector<uint8_t>& b, size_t h, size_t)
			{ Poke<uint32_t>(b, h + 4, Peek<uint32_t>(b, h + 4) - 20); },
			false},
		{"packed past the file", [](std::vector<uint8_t>& b, size_t h, size_t)
			{ Poke<uint32_t>(b, h, 0x7FFFFFFF); },
			false},
		{"11 materials", [](std::vector<uint8_t>& b, size_t, size_t m)
			{ Poke<uint32_t>(b, m, 11); },
			false},
		{"no material", [](std::vector<uint8_t>& b, size_t, size_t m)
			{ Poke<uint32_t>(b, m, 0); },
			false},
		{"17 stages", [](std::vector<uint8_t>& b, size_t, size_t m)
			{ Poke<uint32_t>(b, m + 4, 17); },
			false},
		{"a stage layer past the layers", [](std::vector<uint8_t>& b, size_t, size_t m)
			{ Poke<int32_t>(b, m + 8, 3); },
			false},
		{"a stage set below -1", [](std::vector<uint8_t>& b, size_t, size_t m)
			{ Poke<int32_t>(b, m + 12, -2); },
			false},
		{"a patch wider than any grid", [](std::vector<uint8_t>& b, size_t, size_t m)
			{ Poke<uint32_t>(b, m - 16, 4097); },
			false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> bytes = good;
		c.damage(bytes, header, materials);
		L_Terrain loaded;
		EXPECT_FALSE(LoadBytes(loaded, bytes));
		EXPECT_FALSE(loaded.IsCreated());
		EXPECT_EQ(loaded.GetMaterialCount(), 0u);
		// No case clears the error text itself. The spacing cases come after two version failures,
		// so their empty text also shows that a load drops the message of the one before.
		EXPECT_EQ(std::string(GetTerrainReadError()), c.versionMessage ? "Invalid version in L_Terrain::Load()" : "");
	}

	// Every truncation fails; the whole section still loads after them.
	for (size_t size = 0; size < good.size(); ++size)
	{
		L_Terrain loaded;
		ASSERT_FALSE(LoadBytes(loaded, std::vector<uint8_t>(good.begin(), good.begin() + long(size)))) << size;
		ASSERT_FALSE(loaded.IsCreated()) << size;
	}
	L_Terrain loaded;
	EXPECT_TRUE(LoadBytes(loaded, good));
}

// One current section is rewritten in each older version and loaded. What a version can store must
// come back unchanged; what it lacks must take its default.
TEST_F(TerrainSectionTest, OlderVersionsLoadIntoTheirLayout)
{
	BuildRich(false);
	L_Terrain& t = Terrain();
	// Painted before the save, so that layer 2 has a cell of its own to carry through the section
	// and the older ones made from it.
	t.SetLayerTexture(2, 12, 20, 23);
	const std::vector<uint8_t> section = Saved(t);
	ASSERT_FALSE(section.empty());
	for (uint32_t version : {100u, 101u, 102u, 103u})
	{
		SCOPED_TRACE(version);
		L_Terrain loaded;
		ASSERT_TRUE(LoadBytes(loaded, TerrainWriters::OlderTerrainSection(t, section, version)));
		for (uint32_t n = 0; n < t.GetVertexCount(); ++n)
			ASSERT_EQ(loaded.GetVertex(n)->height, t.GetVertex(n)->height);
		ASSERT_EQ(loaded.GetLayerCount(), 3u);
		// Steps of 4, the tile size, visit each cell once: 8 x 8 cells in 3 layers.
		for (uint32_t layer = 0; layer < 3; ++layer)
			for (uint32_t y = 0; y < 32; y += 4)
				for (uint32_t x = 0; x < 32; x += 4)
					ASSERT_EQ(loaded.GetLayerTexture(layer, x, y), t.GetLayerTexture(layer, x, y)) << layer << " " << x << " " << y;
		EXPECT_EQ(loaded.GetTileTable().GetTileType(8, 4), 'C');
		EXPECT_EQ(loaded.GetCoordinateSetCount(), 2u);
		EXPECT_EQ(loaded.GetCoordinateSet(1).GetRepeatWidth(), 64u);
		EXPECT_EQ(loaded.GetMaterialCount(), 1u);
		EXPECT_EQ(loaded.GetMaterialSlot(0).stageCount, 2u);
		EXPECT_EQ(loaded.GetMaterialSlot(0).stageLayer[1], 1);
		EXPECT_EQ(loaded.GetMaterialSlot(0).stageSet[1], 1);
		EXPECT_EQ(L_MaterialManager::GetMaterial(loaded.GetMaterial(0))->diffuse.r, 0.5f);
		// The shadow colour is stored from version 102 on; 100 and 101 fall back to dark grey.
		EXPECT_EQ(loaded.GetShadowColor().value, version >= 102 ? 0xFF204060u : L_Color(L_Color::DarkGrey).value);
		// Version 103 keeps its own sets (offsets included) and slots: it saves as the original.
		EXPECT_EQ(loaded.GetCoordinateSet(1).HasOffsets(), version == 103);
		if (version == 103)
		{
			EXPECT_TRUE(Saved(loaded) == section);
		}
	}
}

TEST_F(TerrainSectionTest, TheSampleSectionsLoad)
{
	for (uint32_t sample = 0; sample < TerrainWriters::SampleTerrainCount; ++sample)
	{
		SCOPED_TRACE(sample);
		L_File file;
		const uint8_t* data = nullptr;
		uint64_t size = 0;
		// The order matters: the memory file must exist before the section is written, and the
		// block is asked for once the writing is done. The pointer belongs to file, so the bytes
		// are copied for LoadBytes.
		ASSERT_TRUE(file.CreateMemory() && TerrainWriters::WriteSampleTerrainSection(file, sample) && file.GetMemoryBlock(data, size));
		L_Terrain loaded;
		ASSERT_TRUE(LoadBytes(loaded, std::vector<uint8_t>(data, data + size)));
		EXPECT_EQ(loaded.GetMaterialSlot(0).stageCount, 2u);
		EXPECT_EQ(loaded.GetTileTable().GetTileType(8, 0), 'B');
	}
}

// Every block goes through both readers, which must agree on accepting it, on the bytes and on
// where they stop. It needs no rasterizer, hence the plain TEST.
TEST(TerrainSectionBlockTest, PiecesGiveTheWholeBlocksBytesAndRefuseWhatItRefuses)
{
	// Vertex-like records (slowly changing heights, constant colours) with random stretches,
	// so matches and literals both cross the pieces' edges.
	const auto contents = [](uint32_t size, uint32_t seed)
	{
		std::vector<uint8_t> bytes(size);
		for (uint32_t n = 0; n < size; ++n)
		{
			// A linear congruential step that wraps at 32 bits. The bytes are taken from the top
			// of the seed, as the low bits of such a generator repeat quickly.
			seed = seed * 1664525u + 1013904223u;
			const uint32_t inRecord = n % 20;
			// Every third stretch of 5000 bytes is random, such as n = 12000 (12000 / 5000 = 2).
			// Elsewhere the place in the record decides: n = 4003 is byte 3 and gives 4003 / 2000
			// = 2, while n = 27 is byte 7 and gives 49.
			bytes[n] = (n / 5000) % 3 == 2 ? uint8_t(seed >> 24) : inRecord < 2 ? uint8_t(seed >> 29)
				: inRecord < 4                                                  ? uint8_t(n / 2000)
																				: uint8_t(inRecord * 7);
		}
		return bytes;
	};
	struct Block
	{
		std::vector<uint8_t> raw;
		L_BlockHeader header;
		std::vector<uint8_t> packed;
	};
	const auto pack = [](std::vector<uint8_t> raw)
	{
		Block block{std::move(raw), {}, {}};
		block.packed.resize(block.raw.size());
		// The output buffer has the raw size, which is also the capacity passed in. CompressBlock
		// fills it first, then the outer resize trims it to the length returned.
		block.packed.resize(CompressBlock(uint32_t(block.raw.size()), block.packed.data(), uint32_t(block.raw.size()), block.raw.data(), &block.header));
		return block;
	};
	// Lays header, packed bytes and one foreign byte into a buffer and reads it both ways. A null
	// expected means that both readers must refuse.
	const auto check = [](const char* name, uint32_t size, const L_BlockHeader& header, const std::vector<uint8_t>& packed, const uint8_t* expected)
	{
		std::vector<uint8_t> file;
		AppendValue(file, header);
		Append(file, packed);
		file.push_back(0x5A); // the next record's first byte
		L_File whole, pieces;
		ASSERT_TRUE(whole.OpenMemory(file.data(), file.size(), false) && pieces.OpenMemory(file.data(), file.size(), false));
		const std::unique_ptr<uint8_t[]> wholeBytes = ReadSectionBlock(whole, size);
		std::vector<uint8_t> given;
		uint32_t calls = 0;
		auto take = [&](const uint8_t* data, uint32_t count)
		{
			// Copied within the call, so the test does not rely on the piece staying valid
			// afterwards.
			given.insert(given.end(), data, data + count);
			++calls;
		};
		const bool accepted = ReadSectionBlockInPieces(pieces, size, take);
		ASSERT_EQ(accepted, wholeBytes != nullptr) << name;
		if (expected == nullptr)
		{
			EXPECT_FALSE(accepted) << name;
			return;
		}
		ASSERT_TRUE(accepted) << name;
		ASSERT_EQ(given.size(), size_t(size)) << name;
		EXPECT_EQ(std::memcmp(given.data(), expected, size), 0) << name;
		EXPECT_EQ(std::memcmp(wholeBytes.get(), expected, size), 0) << name;
		uint64_t at = 0, wholeAt = 0;
		// Both readers must stop just before the foreign byte; one that read ahead without
		// stepping back would spoil the next record.
		EXPECT_TRUE(pieces.Tell(at) && whole.Tell(wholeAt) && at == wholeAt && at == file.size() - 1) << name;
		// Without this, a reader that handed over the whole block in one call would pass.
		if (size > 200000 && header.packedSize < header.unpackedSize)
		{
			EXPECT_GT(calls, 2u) << name; // the large blocks do come in pieces
		}
	};

	// The sizes lie on and beside 65536, then 20 bytes past twice that and 3 past four times it.
	for (const uint32_t size : {1u, 20u, 4096u, 65535u, 65536u, 65537u, 131092u, 262147u})
	{
		SCOPED_TRACE(size);
		const Block block = pack(contents(size, size));
		check("whole", size, block.header, block.packed, block.raw.data());
		L_BlockHeader header = block.header;
		header.crc ^= 0x100;
		check("a wrong CRC", size, header, block.packed, nullptr);
		// A stored block has no compressed stream to alter, so the cases below do not apply to it.
		if (block.header.packedSize == block.header.unpackedSize)
			continue;
		// A stream that unpacks to more, or fewer, bytes than its header says.
		header = block.header;
		// The size asked for is lowered together with the header, so the two agree and the refusal
		// has to come from the stream: a 4096-byte block is read as one of 4095.
		--header.unpackedSize;
		check("a stream longer than its size", size - 1, header, block.packed, nullptr);
		// The header still holds size - 1, so adding 2 makes it size + 1.
		header.unpackedSize += 2;
		check("a stream shorter than its size", size + 1, header, block.packed, nullptr);
		// The stream cut short, or followed by a byte it does not end with.
		header = block.header;
		--header.packedSize;
		check("a cut stream", size, header, std::vector<uint8_t>(block.packed.begin(), block.packed.end() - 1), nullptr);
		std::vector<uint8_t> longer = block.packed;
		longer.push_back(0);
		// Raised twice because the cut above left it one short: a packed size of 500 became 499
		// and must now be 501 to cover the added byte.
		++header.packedSize;
		++header.packedSize;
		check("junk after the stream", size, header, longer, nullptr);
	}
	// Random bytes are stored as they are.
	std::vector<uint8_t> noise(3000);
	uint32_t seed = 99;
	for (uint8_t& byte : noise)
	{
		seed = seed * 1664525u + 1013904223u;
		byte = uint8_t(seed >> 24);
	}
	const Block raw = pack(noise);
	// Makes sure the checks below take the stored path and not the compressed one.
	ASSERT_EQ(raw.header.packedSize, raw.header.unpackedSize);
	check("stored", 3000, raw.header, raw.packed, raw.raw.data());
	L_BlockHeader header = raw.header;
	header.crc = ~header.crc;
	check("stored with a wrong CRC", 3000, header, raw.packed, nullptr);
	// The block is intact; the refusal comes from asking for 3001 bytes where the header says
	// 3000.
	check("the wrong size", 3001, raw.header, raw.packed, nullptr);
}

TEST_F(TerrainSectionTest, AGridWhoseRecordsTheUnpackingCutsLoadsWhole)
{
	// 97 x 97 records of 20 bytes: the unpacking hands them over in pieces that end inside
	// records, and each row's geometry is made as the row after it comes in.
	BuildRich(false, 96);
	const std::vector<uint8_t> bytes = Saved(Terrain());
	L_Terrain loaded;
	ASSERT_TRUE(LoadBytes(loaded, bytes));
	// The saved bytes cannot vouch for geometry made during the load, hence the comparison of
	// normals and planes below. The records come to 9409 x 20 = 188180 bytes.
	EXPECT_TRUE(Saved(loaded) == bytes);
	L_Terrain& t = Terrain();
	ASSERT_EQ(loaded.GetVertexCount(), 97u * 97u);
	for (uint32_t n = 0; n < t.GetVertexCount(); ++n)
	{
		const L_TerrainVertex &a = *t.GetVertex(n), &b = *loaded.GetVertex(n);
		ASSERT_EQ(std::memcmp(&a.normal, &b.normal, sizeof a.normal), 0) << n;
		ASSERT_EQ(std::memcmp(&a.upperPlane.normal, &b.upperPlane.normal, sizeof a.upperPlane.normal), 0) << n;
		ASSERT_EQ(std::memcmp(&a.lowerPlane.normal, &b.lowerPlane.normal, sizeof a.lowerPlane.normal), 0) << n;
		ASSERT_EQ(a.upperPlane.d, b.upperPlane.d) << n;
		ASSERT_EQ(a.lowerPlane.d, b.lowerPlane.d) << n;
	}
}
