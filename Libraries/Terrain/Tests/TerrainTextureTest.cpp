/*
 * Feeds small binary records to the terrain's texture readers and checks the values they give,
 * then paints layer cells and checks what the tiles and texture use counts do. Most records are
 * written as hex, turned into bytes, added to an in-memory archive and opened from it as a file,
 * with a grid extent supplied by hand. Texture sets take another path: the terrain is given an
 * entry number and finds the record through L_TerrainManager, so the archive must be registered
 * there first. Both paths share one entry counter, which keeps names unique and numbers in step
 * with the archive. Damaged records must be refused, in two tests also without a large allocation.
 */
#include "TerrainTestSupport.h"

#include "L_File.h"
#include "L_Memory.h"
#include "L_TerrainManager.h"
#include "L_TerrainReadError.h"
#include "MemoryArchive.h"
#include "MemoryFileSupport.h"
#include "TextureWriters.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
	std::vector<uint8_t> out;
	for (const std::vector<uint8_t>& part : parts)
		out.insert(out.end(), part.begin(), part.end());
	return out;
}

// The count is in units of the hex text, not in bytes: Repeat("0000803F", 50) gives 50 floats, or
// 200 bytes. The text is decoded once and then copied.
std::vector<uint8_t> Repeat(const char* hex, size_t times)
{
	std::vector<uint8_t> out;
	const std::vector<uint8_t> one = FromHex(hex);
	for (size_t i = 0; i < times; ++i)
		out.insert(out.end(), one.begin(), one.end());
	return out;
}

// A version-1 set: two textures ("Grass" A, "Dirt" B) and one kind.
const char* const SetVersion1 =
	"01000000" // version 1
	"02000000" // two textures
	"01 06000000 4772617373 00  41" // "Grass", letter A
	"01 05000000 44697274 00    42" // "Dirt", letter B
	"01000000" // one kind
	"01 08000000 5072696D617279 00"; // "Primary"

// A version-4 set: number 7, title "Set", then two textures with their second names and
// values (an empty second name is stored with a count of 1 once and of 0 once).
const char* const SetVersion4 =
	"04000000" // version 4
	"07000000" // number
	"01 04000000 536574 00" // title "Set"
	"02000000" // two textures
	"01 02000000 58 00  43  01 01000000 00  0B000000 16000000" // "X", C, "", 11, 22
	"01 02000000 59 00  44  01 00000000     0C000000 17000000" // "Y", D, (empty), 12, 23
	"00000000"; // no kinds

// The extent of the record fixtures: W = 10, H = 6, spacing 1.
L_TerrainExtent SmallExtent()
{
	// The fields are filled by hand and must agree with each other: the inverse spacing is 1 /
	// spacing, and columns and rows count cells, so the grid has 11 x 7 vertices.
	L_TerrainExtent extent;
	extent.spacing = extent.inverseSpacing = 1.0f;
	extent.width = 10.0f;
	extent.height = 6.0f;
	extent.columns = 10;
	extent.rows = 6;
	return extent;
}

// The largest single allocation while a reader runs.
size_t g_largestRequest = 0;
// An allocation hook that observes and returns false, asking for no failure. It keeps its result
// in a global because a plain function has nowhere else to put it; the maximum just grows, so a
// test sets it to 0 before installing the hook.
bool RecordRequest(size_t size)
{
	g_largestRequest = std::max(g_largestRequest, size);
	return false;
}
}

class TerrainRecordTest : public TerrainTest
{
protected:
	void SetUp() override
	{
		TerrainTest::SetUp();
		// The error text outlives a test, so it is emptied before each one.
		ClearTerrainReadError();
		L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
		// The memory archive takes the last place and the others stay null, so the numbers given
		// to SetTextureSetName can only lead to entries added here.
		archives[L_TerrainManager::ArchiveCount - 1] = &m_archive;
		L_TerrainManager::Init(archives);
	}

	void TearDown() override
	{
		// The manager is shut down while m_archive, whose address it was given, still exists.
		L_TerrainManager::Kill();
		TerrainTest::TearDown();
	}

	// Adds the bytes as the next archive entry and opens it.
	bool Open(L_File& file, const std::vector<uint8_t>& bytes)
	{
		// The counter gives each record a new name, so opening the same bytes again in a loop
		// cannot find an earlier entry. It moves on even if the opening fails, as the entry has
		// been added by then.
		const std::string name = "Record" + std::to_string(m_entries++);
		m_archive.Add(name.c_str(), bytes);
		return file.OpenFromArchive(L_String(name.c_str()), &m_archive);
	}

	// Every cut of the record short of its end fails its reader, with no read outside it.
	template <typename Read>
	void ExpectEveryCutFails(const std::vector<uint8_t>& bytes, Read read)
	{
		// Starts with an empty file and ends one byte short of the whole. The read passed in
		// should build its own object on each call, so that nothing from one cut helps the next.
		// EXPECT lets the loop go on and report every cut that was accepted.
		for (size_t cut = 0; cut < bytes.size(); ++cut)
		{
			L_File file;
			ASSERT_TRUE(Open(file, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut))));
			EXPECT_FALSE(read(file)) << "cut at " << cut;
		}
	}

	// Returns the entry's number, which is what SetTextureSetName expects. It is right only while
	// every record is added through here or through Open, since both advance the same counter.
	int32_t LoadSet(const std::vector<uint8_t>& bytes)
	{
		m_archive.Add(("Set" + std::to_string(m_entries)).c_str(), bytes);
		return int32_t(m_entries++);
	}

	MemoryArchive m_archive;
	uint32_t m_entries = 0;
};

// Sets are loaded one over another into the same terrain, which shows both what each version
// stores and that nothing of the former set remains.
TEST_F(TerrainRecordTest, TextureSetOfVersionOneAndFourFromTheArchive)
{
	const int32_t first = LoadSet(FromHex(SetVersion1));
	const int32_t fourth = LoadSet(FromHex(SetVersion4));
	Terrain().SetTextureSetName(L_String("Meadow"), first);
	ASSERT_EQ(Terrain().GetTileSetEntryCount(), 2u);
	ASSERT_NE(Terrain().GetTileSetEntry('B'), nullptr);
	EXPECT_EQ(Terrain().GetTileSetEntry('B')->firstValue, 0u); // version 1 has no values
	EXPECT_EQ(Terrain().GetTileSetEntry('B')->secondValue, 0u);

	// A new set clears the whole table, not only the entries it defines.
	Terrain().SetTextureSetName(L_String("Highland"), fourth);
	EXPECT_EQ(Terrain().GetTileSetEntry('A'), nullptr);
	EXPECT_EQ(Terrain().GetTileSetEntry('B'), nullptr);
	ASSERT_NE(Terrain().GetTileSetEntry('C'), nullptr);
	EXPECT_EQ(Terrain().GetTileSetEntry('C')->firstValue, 11u);
	EXPECT_EQ(Terrain().GetTileSetEntry('C')->secondValue, 22u);
	// Entry C stores its empty second name with a terminator and D without one. The right values
	// in D show that both forms were stepped over exactly; a byte too many or too few would shift
	// them.
	EXPECT_EQ(Terrain().GetTileSetEntry('D')->firstValue, 12u);
	EXPECT_EQ(Terrain().GetTileSetEntry('D')->secondValue, 23u);

	// The writer's versions 2 and 3: the values a version has, zero for the rest.
	const TerrainWriters::TerrainSet set = TerrainWriters::SampleTerrainSet();
	// Version 2 brings the first value and version 3 the second, so the same sample set reads as 0
	// and 0, then 2 and 0, then 2 and 20.
	const struct
	{
		uint32_t version, first, second;
	} versions[] = {{1, 0, 0}, {2, 2, 0}, {3, 2, 20}, {4, 2, 20}};
	for (const auto& c : versions)
	{
		Terrain().SetTextureSetName(L_String("Sample"), LoadSet(TerrainWriters::WriteTerrainSet(set, c.version)));
		ASSERT_NE(Terrain().GetTileSetEntry('B'), nullptr) << c.version;
		EXPECT_EQ(Terrain().GetTileSetEntry('B')->firstValue, c.first) << c.version;
		EXPECT_EQ(Terrain().GetTileSetEntry('B')->secondValue, c.second) << c.version;
		EXPECT_EQ(Terrain().GetTileSetEntryCount(), 3u);
	}
	// No set: nothing read, nothing kept.
	Terrain().SetTextureSetName(L_String(""), -1);
	EXPECT_EQ(Terrain().GetTileSetEntryCount(), 0u);
}

TEST_F(TerrainRecordTest, TextureSetOfOtherVersionsOrCutShortIsRefused)
{
	std::vector<uint8_t> fifth = FromHex(SetVersion4);
	// The version is little-endian, so its low byte comes first. 5 and 0 lie just outside the
	// accepted 1 to 4.
	fifth[0] = 5;
	std::vector<uint8_t> zeroth = FromHex(SetVersion1);
	zeroth[0] = 0;
	const std::vector<uint8_t> good = FromHex(SetVersion1);
	for (const std::vector<uint8_t>& bytes : {fifth, zeroth})
	{
		// A good set goes in first; otherwise the empty table below would not show that a refused
		// set clears the old entries.
		Terrain().SetTextureSetName(L_String("Good"), LoadSet(good));
		Terrain().SetTextureSetName(L_String("Bad"), LoadSet(bytes));
		// SetTextureSetName has already tried the set; calling the load again gives the result to
		// check.
		EXPECT_FALSE(Terrain().LoadTextureSet());
		EXPECT_EQ(Terrain().GetTileSetEntryCount(), 0u);
		EXPECT_EQ(Terrain().GetTileSetEntry('A'), nullptr);
	}
	const std::vector<uint8_t> full = FromHex(SetVersion4);
	const size_t entriesEnd = full.size() - 4; // the kind count is not read
	// The record has 68 bytes, so the cuts run from 0 to 63. A cut at 64 or later holds both
	// entries whole and is left out.
	for (size_t cut = 0; cut < entriesEnd; ++cut)
	{
		Terrain().SetTextureSetName(L_String("Cut"), LoadSet(std::vector<uint8_t>(full.begin(), full.begin() + long(cut))));
		EXPECT_FALSE(Terrain().LoadTextureSet()) << cut;
	}
	// A count no file of this size can hold is refused before anything is made.
	std::vector<uint8_t> huge = FromHex(SetVersion1);
	// Bytes 4 to 7 hold the texture count, which becomes 4294967295.
	std::memset(&huge[4], 0xFF, 4);
	g_largestRequest = 0;
	// The hook is in place just for this one load. The fixture's own small allocations for the
	// entry are counted too, and the limit of 65536 leaves room for them.
	const AllocationFailureHook previous = SetAllocationFailureHook(RecordRequest);
	Terrain().SetTextureSetName(L_String("Huge"), LoadSet(huge));
	SetAllocationFailureHook(previous);
	EXPECT_EQ(Terrain().GetTileSetEntryCount(), 0u);
	EXPECT_LT(g_largestRequest, size_t(65536));
	// A number with no archive entry.
	Terrain().SetTextureSetName(L_String("Missing"), 999);
	EXPECT_EQ(Terrain().GetTileSetEntryCount(), 0u);
}

// The same six indices are stored in three record versions. Each must give the same grid, and the
// coordinate data that the older two carry at their end must be passed over exactly.
TEST_F(TerrainRecordTest, DirectLayersOfEachVersion)
{
	// Cells of 4 x 4 over W = 10, H = 6: 3 columns (the last one 2 cells wide) and 2 rows.
	const std::vector<uint8_t> indices = FromHex("FFFFFFFF 01000000 02000000  03000000 04000000 05000000");
	// Version 102 (0x66): cell width, cell height, kind 0, flag 1, then the indices row by row.
	const std::vector<uint8_t> v102 = Join({FromHex("66000000 04000000 04000000 00 01"), indices});
	// Version 101 has a component count of 2 before the cell size and a coordinate block at the
	// end: (4 + 1) x (4 + 1) points of 2 floats, or 200 bytes.
	const std::vector<uint8_t> v101 = Join({FromHex("65000000 02000000 04000000 04000000 00 00"), indices, Repeat("0000803F", 5 * 5 * 2)});
	// Version 100 has a kind byte but no flag, and the flag then reads as 1. With one component
	// its block is 25 floats.
	const std::vector<uint8_t> v100 = Join({FromHex("64000000 01000000 04000000 04000000 02"), indices, Repeat("00000000", 5 * 5)});
	const struct
	{
		const char* name;
		const std::vector<uint8_t>& bytes;
		uint8_t kind, flag;
	} cases[] = {{"102", v102, 0, 1}, {"101", v101, 0, 0}, {"100", v100, 2, 1}};
	for (const auto& c : cases)
	{
		L_TerrainTextureLayer layer;
		L_File file;
		ASSERT_TRUE(Open(file, c.bytes));
		ASSERT_TRUE(layer.ReadDirect(file, SmallExtent())) << c.name;
		uint64_t left = 1;
		ASSERT_TRUE(file.GetRemaining(left));
		EXPECT_EQ(left, 0u) << c.name << ": the old coordinate block is skipped whole";
		EXPECT_EQ(layer.GetColumns(), 3u);
		EXPECT_EQ(layer.GetRows(), 2u);
		EXPECT_EQ(layer.GetKind(), c.kind);
		EXPECT_EQ(layer.GetFlag(), c.flag);
		EXPECT_EQ(layer.GetDirectIndex(0, 0), -1);
		// Vertices are divided by the cell size: 10 / 4 = 2 gives the third column, and (5, 6) is
		// column 1 of row 1, index 1 x 3 + 1 = 4. Places beyond the grid, such as (900, 900), take
		// the last cell.
		EXPECT_EQ(layer.GetDirectIndex(10, 0), 2) << "vertex x = 10 lands in column 2";
		EXPECT_EQ(layer.GetDirectIndex(5, 6), 4);
		EXPECT_EQ(layer.GetDirectIndex(900, 900), 5);
		// These cuts also fall inside the old coordinate block, so a reader that skips it must
		// still notice that its end is missing.
		ExpectEveryCutFails(c.bytes, [](L_File& f)
			{ L_TerrainTextureLayer l; return l.ReadDirect(f, SmallExtent()); });
	}
}

TEST_F(TerrainRecordTest, PaletteAndPalettedLayers)
{
	// A version and 256 indices of 4 bytes. Slot 3 names texture 9, slot 255 names 42 (0x2A), and
	// the rest hold -1.
	std::vector<uint8_t> palette = FromHex("64000000");
	for (int slot = 0; slot < 256; ++slot)
	{
		const std::vector<uint8_t> index = slot == 3 ? FromHex("09000000") : slot == 255 ? FromHex("2A000000")
																						 : FromHex("FFFFFFFF");
		palette.insert(palette.end(), index.begin(), index.end());
	}
	// Cells 8 wide and 4 high, kind 1, flag 1, then a slot byte for each of the 2 x 2 cells: 3 and
	// 255 in the first row, 255 and 3 in the second.
	const std::vector<uint8_t> layer = FromHex("64000000 08000000 04000000 01 01  03 FF  FF 03");
	L_TerrainTexturePalette table;
	L_File file;
	ASSERT_TRUE(Open(file, palette));
	ASSERT_TRUE(table.ReadFromFile(file, nullptr));
	EXPECT_EQ(table.GetIndex(3), 9);
	EXPECT_EQ(table.FindIndex(9), 3);
	EXPECT_EQ(table.FindIndex(42), L_TerrainTexturePalette::NoSlot) << "slot 255 is never found";
	// Most slots hold -1, yet asking for it finds none of them: an empty slot is no match.
	EXPECT_EQ(table.FindIndex(-1), L_TerrainTexturePalette::NoSlot);
	EXPECT_EQ(table.FindTexture(nullptr), L_TerrainTexturePalette::NoSlot);

	L_TerrainTextureLayer paletted;
	ASSERT_TRUE(Open(file, layer));
	ASSERT_TRUE(paletted.ReadPaletted(file, SmallExtent(), &table));
	EXPECT_EQ(paletted.GetColumns(), 2u); // 8-cell columns over W = 10
	EXPECT_EQ(paletted.GetRows(), 2u);
	EXPECT_EQ(paletted.GetKind(), 1);
	EXPECT_EQ(paletted.GetPalettedIndex(0, 0), 9);
	EXPECT_EQ(paletted.GetPalettedIndex(9, 0), 42) << "slot 255 reads the palette's last index";
	ExpectEveryCutFails(palette, [](L_File& f)
		{ L_TerrainTexturePalette p; return p.ReadFromFile(f, nullptr); });
	// The layer is cut while the palette stays whole, so each failure comes from the layer's own
	// bytes.
	ExpectEveryCutFails(layer, [&](L_File& f)
		{ L_TerrainTextureLayer l; return l.ReadPaletted(f, SmallExtent(), &table); });
}

TEST_F(TerrainRecordTest, CoordinateSetsOfEachVersion)
{
	// 1 x 1 repeats of one component: 4 entries; W = 10 and H = 6 give 60 repeats.
	const std::vector<uint8_t> v100 = FromHex("64000000 01000000 01000000 01000000 02000000  0000803F 00000040 00004040 00008040");
	// After the four entries comes a byte of 1 announcing offsets, then all 60 U values and all 60
	// V values.
	const std::vector<uint8_t> v101 = Join({FromHex("65000000 01000000 01000000 01000000 03000000  0000803F 00000040 00004040 00008040 01"),
		Repeat("0000003F", 60), Repeat("000080BF", 60)});
	L_TerrainTextureCoordinateSet set;
	L_File file;
	ASSERT_TRUE(Open(file, v100));
	ASSERT_TRUE(set.ReadFromFile(file, SmallExtent()));
	EXPECT_EQ(set.GetVertexSlot(), 2u);
	// A repeat of 1 x 1 has (1 + 1) x (1 + 1) = 4 corner entries, holding 1 to 4; entry 3 is the
	// last.
	EXPECT_EQ(set.GetCoordinate(3, 0), 4.0f);
	EXPECT_FALSE(set.HasOffsets());
	// The same object is read again, so the second record has to replace what the first left.
	ASSERT_TRUE(Open(file, v101));
	ASSERT_TRUE(set.ReadFromFile(file, SmallExtent()));
	EXPECT_EQ(set.GetRepeatCount(), 60u);
	EXPECT_TRUE(set.HasOffsets());
	// The last U and the first V are neighbours in the file, so a wrong split between the two
	// arrays would show here.
	EXPECT_EQ(set.GetOffsetU(59), 0.5f);
	EXPECT_EQ(set.GetOffsetV(0), -1.0f);
	for (const std::vector<uint8_t>* bytes : {&v100, &v101})
		ExpectEveryCutFails(*bytes, [](L_File& f)
			{ L_TerrainTextureCoordinateSet s; return s.ReadFromFile(f, SmallExtent()); });
}

TEST_F(TerrainRecordTest, TileTablesAndValueGrids)
{
	// Cells of 4 vertices over 11 x 7 vertices: 3 columns, 2 rows; version 100 lacks the last
	// row and column.
	const std::vector<uint8_t> v101 = FromHex("65000000 04000000 04000000  41 42 43  44 45 46");
	// Without the last row and column, 10 / 4 = 2 columns and 6 / 4 = 1 row remain, hence two
	// letters. The cells it lacks must read as 0.
	const std::vector<uint8_t> v100 = FromHex("64000000 04000000 04000000  41 42");
	const std::vector<uint8_t> grid = FromHex("64000000 08000000 04000000  01000000 02000000  03000000 04000000");
	L_TerrainTileTable table;
	L_File file;
	ASSERT_TRUE(Open(file, v101));
	ASSERT_TRUE(table.ReadFromFile(file, SmallExtent()));
	EXPECT_EQ(table.GetTileType(10, 6), 'F');
	// The key of the tile at the last column reads columns 1 and 2.
	EXPECT_EQ(table.GetCornerKey(10, 0), uint32_t('E') << 24 | uint32_t('F') << 16 | uint32_t('B') << 8 | 'C');
	// A point slightly left of the grid is taken as column 0, and 5 / 4 gives row 1, which starts
	// with D.
	EXPECT_EQ(table.GetTileTypeAt(-0.5f, 5.0f), 'D');
	ASSERT_TRUE(Open(file, v100));
	ASSERT_TRUE(table.ReadFromFile(file, SmallExtent()));
	EXPECT_EQ(table.GetTileType(4, 0), 'B');
	EXPECT_EQ(table.GetTileType(8, 0), 0);
	EXPECT_EQ(table.GetTileType(0, 4), 0);
	L_TerrainValueGrid values;
	ASSERT_TRUE(Open(file, grid));
	ASSERT_TRUE(values.ReadFromFile(file, SmallExtent()));
	EXPECT_EQ(values.GetColumns(), 2u);
	// GetValue takes cells, not vertices: as vertices, (1, 1) would fall in the first cell and
	// give 1.
	EXPECT_EQ(values.GetValue(1, 1), 4);
	for (const std::vector<uint8_t>* bytes : {&v100, &v101})
		ExpectEveryCutFails(*bytes, [](L_File& f)
			{ L_TerrainTileTable t; return t.ReadFromFile(f, SmallExtent()); });
	ExpectEveryCutFails(grid, [](L_File& f)
		{ L_TerrainValueGrid g; return g.ReadFromFile(f, SmallExtent()); });
}

TEST_F(TerrainRecordTest, UnknownVersionsFailWithTheirMessage)
{
	L_TerrainTexturePalette palette;
	// The readers share one signature so that they fit in a table; the palette is passed to all of
	// them, though some ignore it. The versions lie just past what each reader accepts: 101 for a
	// palette, 99 and 103 for a direct layer.
	const struct
	{
		const char* version;
		bool (*read)(L_File&, L_TerrainTexturePalette&);
		const char* message;
	} cases[] = {
		{"65000000", [](L_File& f, L_TerrainTexturePalette& p)
			{ return p.ReadFromFile(f, nullptr); },
			TerrainLoadVersionError},
		{"67000000", [](L_File& f, L_TerrainTexturePalette&)
			{ L_TerrainTextureLayer l; return l.ReadDirect(f, SmallExtent()); },
			TerrainLoadVersionError},
		{"63000000", [](L_File& f, L_TerrainTexturePalette&)
			{ L_TerrainTextureLayer l; return l.ReadDirect(f, SmallExtent()); },
			TerrainLoadVersionError},
		{"65000000", [](L_File& f, L_TerrainTexturePalette& p)
			{ L_TerrainTextureLayer l; return l.ReadPaletted(f, SmallExtent(), &p); },
			TerrainLoadVersionError},
		{"66000000", [](L_File& f, L_TerrainTexturePalette&)
			{ L_TerrainTextureCoordinateSet s; return s.ReadFromFile(f, SmallExtent()); },
			TerrainCoordinateSetVersionError},
		{"66000000", [](L_File& f, L_TerrainTexturePalette&)
			{ L_TerrainTileTable t; return t.ReadFromFile(f, SmallExtent()); },
			TerrainLoadVersionError},
		{"65000000", [](L_File& f, L_TerrainTexturePalette&)
			{ L_TerrainValueGrid g; return g.ReadFromFile(f, SmallExtent()); },
			TerrainValueGridVersionError},
	};
	for (const auto& c : cases)
	{
		ClearTerrainReadError();
		L_File file;
		// 160 bytes follow the version, so the refusal cannot be put down to a file that is too
		// short.
		ASSERT_TRUE(Open(file, Join({FromHex(c.version), Repeat("04000000", 40)})));
		EXPECT_FALSE(c.read(file, palette)) << c.message;
		EXPECT_STREQ(GetTerrainReadError(), c.message);
	}
	// The loop compares the error with these same constants and would not notice a changed
	// wording, so the texts themselves are pinned here.
	EXPECT_STREQ(TerrainLoadVersionError, "Invalid file version in L_Terrain::Load()");
	EXPECT_STREQ(TerrainCoordinateSetVersionError, "Invalid version in L_TerrainTextureCoordinateSet::ReadFromFile");
	EXPECT_STREQ(TerrainValueGridVersionError, "Invalid file version in Terrain Load");
}

TEST_F(TerrainRecordTest, CountsTheFileCannotHoldAreRefusedBeforeAllocating)
{
	// One-cell layers, tables and grids over a 4096-cell grid, and a repeat of 2^31: the
	// files hold a few bytes.
	L_TerrainExtent large;
	// At one cell per entry this grid needs 4096 x 4096 = 16777216 entries, which is 64 MiB for a
	// direct layer's 4-byte indices.
	large.spacing = large.inverseSpacing = 1.0f;
	large.width = large.height = 4096.0f;
	large.columns = large.rows = 4096;
	using Reader = bool (*)(L_File&, const L_TerrainExtent&);
	const struct
	{
		const char* record;
		Reader read;
	} cases[] = {
		{"66000000 01000000 01000000 00 01 00000000", [](L_File& f, const L_TerrainExtent& e)
			{ L_TerrainTextureLayer l; return l.ReadDirect(f, e); }},
		{"64000000 01000000 01000000 01 01 00", [](L_File& f, const L_TerrainExtent& e)
			{
				L_TerrainTexturePalette p;
				L_TerrainTextureLayer l;
				return l.ReadPaletted(f, e, &p);
			}},
		{"65000000 00000080 00000080 04000000 00000000", [](L_File& f, const L_TerrainExtent& e)
			{ L_TerrainTextureCoordinateSet s; return s.ReadFromFile(f, e); }},
		// Repeats whose entry count wraps around 64 bits, and an old layer whose skipped block does.
		{"64000000 FFFFFFFF FFFFFFFF 01000000 00000000 0000803F", [](L_File& f, const L_TerrainExtent& e)
			{ L_TerrainTextureCoordinateSet s; return s.ReadFromFile(f, e); }},
		{"65000000 FFFFFFFF FFFFFFFF FFFFFFFF 00 00 00000000", [](L_File& f, const L_TerrainExtent& e)
			{
				// With a single cell the layer's one index is present, which leaves the skipped
				// block as the reason to refuse. Its size is (4294967295 + 1) squared times the
				// component count; that square is 2^64, which wraps to 0 in 64 bits and would look
				// like an empty block.
				L_TerrainExtent one = e;
				one.columns = one.rows = 1;
				L_TerrainTextureLayer l;
				return l.ReadDirect(f, one);
			}},
		{"65000000 01000000 01000000 00", [](L_File& f, const L_TerrainExtent& e)
			{ L_TerrainTileTable t; return t.ReadFromFile(f, e); }},
		{"64000000 01000000 01000000 00000000", [](L_File& f, const L_TerrainExtent& e)
			{ L_TerrainValueGrid g; return g.ReadFromFile(f, e); }},
	};
	g_largestRequest = 0;
	const AllocationFailureHook previous = SetAllocationFailureHook(RecordRequest);
	for (const auto& c : cases)
	{
		L_File file;
		ASSERT_TRUE(Open(file, FromHex(c.record)));
		EXPECT_FALSE(c.read(file, large)) << c.record;
	}
	SetAllocationFailureHook(previous);
	// The smallest grid here would take 16 MiB, so a limit of 1 MiB shows that the refusal came
	// before the allocation.
	EXPECT_LT(g_largestRequest, size_t(1) << 20);
}

// Adds a table of four textures, numbered 0 to 3, to the terrain fixture, so that painted cells
// lead to real textures with use counts.
class TerrainLayerTest : public TerrainTest
{
protected:
	void SetUp() override
	{
		TerrainTest::SetUp();
		for (uint32_t i = 0; i < 4; ++i)
			m_textures.Add(("Textures\\t" + std::to_string(i) + ".tga").c_str(),
				TextureWriters::WriteTga(TextureWriters::TestPattern(4, 4), 32, false));
		// Runs after the entries are added and after the base SetUp has started the rasterizer.
		// The count of 4 matches the files the loop made.
		L_TextureManager::InitTextureTable(4, &m_textures);
	}

	void TearDown() override
	{
		// The terrain gives its texture uses back while the table still exists; the base TearDown
		// would destroy it too late for that.
		m_terrain->Kill();
		L_TextureManager::FreeTextureTable();
		TerrainTest::TearDown();
	}

	MemoryArchive m_textures;
};

TEST_F(TerrainLayerTest, PaintingTheTextureACellHoldsChangesNothing)
{
	Build(Shape(32, 32, TerrainWriters::TerrainShape::Flat));
	// Ties stage 0 to layer 0. The tile's texture at stage 0 then follows what is painted below.
	Terrain().SetMaterialStageLayer(0, 0, 0);
	Terrain().SetLayerTexture(0, 8, 8, 2);
	// (9, 10) lies in the same cell as (8, 8), so it reads the same texture.
	EXPECT_EQ(Terrain().GetLayerTexture(0, 9, 10), 2);
	EXPECT_EQ(L_TextureManager::GetUseCount(2), 1u);
	L_TerrainPatch* patch = Terrain().GetQuadtree().GetPatch(0, 0);
	L_TerrainTile& tile = patch->GetTile(uint32_t(patch->FindTile(8, 8)));
	const HLTEXTURE painted = tile.GetTexture(0, 0);
	ASSERT_NE(painted, nullptr);
	tile.SetTexture(0, 0, nullptr); // a mark: a refresh would read the layer again
	Terrain().SetLayerTexture(0, 8, 8, 2);
	EXPECT_EQ(tile.GetTexture(0, 0), nullptr) << "no refresh";
	EXPECT_EQ(L_TextureManager::GetUseCount(2), 1u) << "no new use";
	Terrain().SetLayerTexture(0, 8, 8, 3);
	EXPECT_NE(tile.GetTexture(0, 0), nullptr) << "refreshed";
	EXPECT_EQ(L_TextureManager::GetUseCount(3), 1u);
	EXPECT_EQ(L_TextureManager::GetUseCount(2), 0u) << "the old texture is given back";
	// Painting -1 empties the cell: the tile loses its texture and the last use of texture 3 is
	// given back.
	Terrain().SetLayerTexture(0, 8, 8, -1);
	EXPECT_EQ(tile.GetTexture(0, 0), nullptr);
	EXPECT_EQ(L_TextureManager::GetUseCount(3), 0u);
}

TEST_F(TerrainLayerTest, PalettedLayersNameTexturesThroughThePalette)
{
	L_TerrainDesc desc = FlatDesc(16.0f, 16.0f, 1.0f, 4, 8);
	desc.paletted = true;
	ASSERT_TRUE(Terrain().Create(desc));
	ASSERT_TRUE(Terrain().IsPaletted());
	// Slot 5 stands for texture 1. Slot 255 is the fallback and stands for texture 3, so a read of
	// 3 below means that a cell holds the fallback.
	Terrain().GetPalette().SetIndex(5, 1);
	Terrain().GetPalette().SetIndex(255, 3);
	EXPECT_EQ(Terrain().GetLayerTexture(0, 0, 0), 3) << "a new cell holds slot 255";
	Terrain().SetLayerTexture(0, 4, 4, 1);
	EXPECT_EQ(Terrain().GetLayerTexture(0, 5, 5), 1);
	const HLTEXTURE texture = Terrain().SampleTextureMap(0, 4, 4);
	// A null handle is found in no slot, so the lookups below need a real one.
	ASSERT_NE(texture, nullptr);
	EXPECT_EQ(Terrain().GetPalette().FindTexture(texture), 5);
	Terrain().SetLayerTexture(0, 4, 4, 2); // in no slot: slot 255
	EXPECT_EQ(Terrain().GetLayerTexture(0, 4, 4), 3);
	// Painting by handle goes through the palette as well: the handle is found in slot 5, and the
	// cell reads 1 again.
	Terrain().SetLayerTextureObject(0, 4, 4, texture);
	EXPECT_EQ(Terrain().GetLayerTexture(0, 4, 4), 1);
}

TEST_F(TerrainTest, CornerKeysAndDefaultCoordinates)
{
	ASSERT_TRUE(Terrain().Create(FlatDesc(16.0f, 16.0f, 1.0f, 4, 8)));
	L_TerrainTileTable& table = Terrain().GetTileTable(); // 5 x 5 cells of 4 vertices
	// With 4 vertices to a cell, 12 falls in column or row 3 and 16 in 4, so the four letters fill
	// the table's last corner.
	Terrain().SetTileType(12, 12, 'A');
	Terrain().SetTileType(16, 12, 'B');
	Terrain().SetTileType(12, 16, 'C');
	Terrain().SetTileType(16, 16, 'D');
	// The last column and row use columns 3 and 4.
	EXPECT_EQ(table.GetCornerKey(16, 16), uint32_t('C') << 24 | uint32_t('D') << 16 | uint32_t('A') << 8 | 'B');
	EXPECT_EQ(table.GetCornerKey(12, 12), table.GetCornerKey(16, 16));

	// A table of one cell each way: the corners repeat it, nothing below the table is read.
	L_TerrainTileTable single;
	// A cell of 64 covers all 17 vertices each way, which makes a table of one cell. The key at
	// (40, 40), beyond the grid, is still 'Q' (0x51) four times.
	ASSERT_TRUE(single.Create(Terrain().GetExtent(), 64, 64));
	single.SetTileType(0, 0, 'Q');
	EXPECT_EQ(single.GetCornerKey(40, 40), 0x51515151u);

	// Two components, repeat 4 x 4: u across from 0, v down from 1.
	L_TerrainTextureCoordinateSet& set = Terrain().GetCoordinateSet(0);
	// The raw value is u = x / 4 and the other is v = 1 - y / 4, so the point (1, 3) has u = 0.25.
	EXPECT_EQ(Terrain().GetGridValueRaw(0, 0, 0), 0.0f);
	EXPECT_EQ(Terrain().GetGridValue(0, 0, 0), 1.0f);
	EXPECT_EQ(Terrain().GetGridValueRaw(4, 4, 0), 1.0f);
	EXPECT_EQ(Terrain().GetGridValue(4, 4, 0), 0.0f);
	EXPECT_EQ(Terrain().GetGridValueRaw(1, 3, 0), 0.25f);
	EXPECT_EQ(set.GetRepeatCount(), 16u);
	L_TerrainTextureCoordinateSet wide;
	ASSERT_TRUE(wide.Create(Terrain().GetExtent(), 2, 2, 3, false));
	wide.SetDefaults();
	// Three components start at zero. Entry 8 is the far corner of the 3 x 3 entries, where a
	// two-component set would have u = 1.
	EXPECT_EQ(wide.GetCoordinate(8, 0), 0.0f);
	// A repeat of zero in either direction is refused.
	EXPECT_FALSE(wide.Create(Terrain().GetExtent(), 2, 0, 2, false));
	EXPECT_FALSE(wide.Create(Terrain().GetExtent(), 0, 2, 2, false));
}
