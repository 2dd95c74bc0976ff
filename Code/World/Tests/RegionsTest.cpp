// The byte form of the region graph: a hand-written graph of two regions and one meta-region,
// round trips, the run-length grid, and every kind of bad input failing cleanly.
#include "MemoryFileSupport.h"
#include "Regions.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <random>
#include <span>
#include <string>

namespace
{
// A 3 x 1 map: region 0 is column 0, region 1 columns 1 and 2 (a roadblock of group 3), both in
// meta-region 0; they touch along x = 1.
struct Fragment
{
	// Matched whole by GraphHex, so "reachability" does not also replace "open reachability". Each
	// name occurs once in the table.
	const char* name;
	// Bytes in file order, lowest byte first: 65000000 is 101 and 0000C03F is the float 1.5. A
	// replacement need not have the length of the text it replaces.
	const char* hex;
};
// The order of the entries is the file's order, since GraphHex only joins them. Together they make
// 269 bytes: 20 of header, 94 for each region, 16 for the meta-region, 1 for the flag, 24 for the
// matrices and 20 for the grid. Region 1 keeps its neighbour's cell count and cells in one entry
// with the neighbour, where region 0 splits them so that each can be broken alone.
const Fragment GraphFragments[] = {{"version", "65000000"}, {"width", "03000000"}, {"height", "01000000"},
	{"region count", "02000000"}, {"meta-region count", "01000000"},
	// Region 0: version, id, meta-region, one neighbour; centre (0.5, 0.5, 0, 1); colour
	// 0x800000FF; one cell; columns 0..0, rows 0..0; group -1.
	{"region 0 version", "64000000"}, {"region 0 id", "00000000"}, {"region 0 meta-region", "00000000"},
	{"region 0 neighbour count", "01000000"},
	{"region 0 body", "0000003F 0000003F 00000000 0000803F FF000080 01000000 00000000 00000000 00000000 00000000"
					  "FFFFFFFF"},
	{"region 0 neighbour", "01000000 0000C03F"}, {"region 0 cell count", "01000000"}, {"region 0 cells", "0100"},
	{"region 0 portal", "01000000 0000803F 0000803F 0000803F 00000000"},
	// Region 1: centre (2, 0.5, 0, 1); colour 0x8000FF00; two cells; columns 1..2; group 3.
	{"region 1 head", "64000000 01000000 00000000 01000000"},
	{"region 1 body", "00000040 0000003F 00000000 0000803F 00FF0080 02000000 01000000 02000000 00000000 00000000"
					  "03000000"},
	{"region 1 neighbour", "00000000 0000C03F 01000000 0000"},
	{"region 1 portal", "00000000 0000803F 0000803F 0000803F 00000000"},
	// Meta-region 0: version, id, no neighbour, group -1.
	{"meta-region version", "64000000"}, {"meta-region id", "00000000"}, {"meta-region neighbour count", "00000000"},
	{"meta-region group", "FFFFFFFF"},
	// Both matrices 1 x 1 with the bit set: open reachability first.
	{"matrix flag", "01"}, {"open reachability", "01000000 01000000 01000000"},
	{"reachability", "01000000 01000000 01000000"},
	// Grid: width 3, one row of 8 bytes: (0, 0) (1, 1).
	{"grid width", "03000000"}, {"grid rows", "01000000"}, {"grid row length", "08000000"},
	{"grid row", "0000 0000 0100 0100"}};

// The graph's hex with the named fragments replaced.
std::string GraphHex(std::initializer_list<Fragment> replacements = {})
{
	std::string hex;
	// Counts the replacements that met a fragment. Names in the table are unique, so each
	// replacement adds at most one.
	size_t found = 0;
	for (const Fragment& fragment : GraphFragments)
	{
		const char* text = fragment.hex;
		for (const Fragment& replacement : replacements)
			if (std::string(fragment.name) == replacement.name)
			{
				text = replacement.hex;
				++found;
			}
		hex += text;
		hex += ' ';
	}
	// A misspelt fragment name would otherwise leave the graph intact, and the test would be
	// checking something other than it says.
	EXPECT_EQ(found, replacements.size());
	return hex;
}

// Loads from memory and gives back what Regions::Load returned. The position the load stopped at
// goes to consumed, on failure too, so a caller can tell whether the whole input was read.
bool Load(Regions& regions, const Bytes& bytes, uint64_t* consumed = nullptr)
{
	L_File file;
	OpenBytes(file, bytes);
	const bool ok = regions.Load(file);
	if (consumed != nullptr)
		file.Tell(*consumed);
	return ok;
}

// std::span has no operator==, so the tests copy spans to vectors to compare them with expected
// lists. T is deduced from the argument, which must therefore already be a std::span of const
// elements.
template <typename T>
std::vector<T> ToVector(std::span<const T> values)
{
	return std::vector<T>(values.begin(), values.end());
}

// Each row stays a flat list of alternating id and run length less one: the cells 0, 1, 1 come out
// as {0, 0, 1, 1}.
std::vector<std::vector<uint16_t>> GridRows(const RegionGrid& grid)
{
	std::vector<std::vector<uint16_t>> rows;
	for (uint32_t y = 0; y < grid.GetRowCount(); ++y)
		rows.push_back(ToVector(grid.GetRow(y)));
	return rows;
}

// The bytes come back even when the caller passes no ok; such callers rely on comparing or loading
// the bytes.
Bytes Save(const Regions& regions, bool* ok = nullptr)
{
	return WriteToBytes([&](L_File& file)
		{ return regions.Save(file); },
		ok);
}

// A graph of random records whose every id is in range, about 600 KB: a disk file's buffer ends
// inside many of its records, and one neighbour's cells are longer than the buffer.
void FillRandomGraph(Regions& regions, uint32_t seed)
{
	// The same seed repeats the same draws, and the order of the draws is part of the result:
	// adding, dropping or moving one changes all the values after it, and with them the numbers
	// pinned in the last test.
	std::mt19937 random(seed);
	const auto below = [&](uint32_t limit)
	{ return uint32_t(random() % limit); };
	// Gives -200.00 to 799.99 in steps of about 0.01.
	const auto anyFloat = [&]
	{ return float(below(100000)) * 0.01f - 200.0f; };
	// 97 x 61 is 5917 cells, enough for the 2500 regions, which in turn outnumber the 40
	// meta-regions. The load refuses more regions than cells, or more meta-regions than regions.
	regions.Width = 97;
	regions.Height = 61;
	const uint32_t count = 2500, metaCount = 40;
	regions.RegionList.resize(count);
	for (uint32_t id = 0; id < count; ++id)
	{
		Region& region = regions.RegionList[id];
		region.Id = id;
		region.MetaRegionId = below(metaCount);
		region.Centre = L_Vector(anyFloat(), anyFloat(), anyFloat(), 1.0f);
		region.Colour.value = uint32_t(random());
		region.CellCount = below(60);
		region.LowestColumn = below(97);
		// This can reach 98 on a map whose last column is 96, and the rows can overrun likewise.
		// The load takes these bounds as they are; only ids have to be in range.
		region.HighestColumn = region.LowestColumn + below(3);
		region.LowestRow = below(61);
		region.HighestRow = region.LowestRow + below(3);
		region.Group = int32_t(below(5)) - 1;
		// Taken before this region's neighbours are appended, so that they occupy FirstNeighbour
		// up to FirstNeighbour + NeighbourCount in the list shared by all regions.
		region.FirstNeighbour = uint32_t(regions.NeighbourList.size());
		region.NeighbourCount = below(7);
		for (uint32_t k = 0; k < region.NeighbourCount; ++k)
		{
			RegionNeighbour neighbour;
			neighbour.Id = below(count);
			neighbour.Distance = anyFloat();
			neighbour.FirstCell = uint32_t(regions.NeighbourCells.size());
			// The first neighbour of region 1234, if it drew one, gets 40000 cells, which is
			// 80,000 bytes. Of the others about one in four gets 0 to 299 cells and the rest 0 to
			// 4, so empty lists are common.
			neighbour.CellCount = id == 1234 && k == 0 ? 40000 : below(4) == 0 ? below(300)
																			   : below(5);
			for (uint32_t c = 0; c < neighbour.CellCount; ++c)
				regions.NeighbourCells.push_back(uint16_t(random()));
			regions.NeighbourList.push_back(neighbour);
			// One portal goes in for each neighbour, at the same index. The file stores no portal
			// count, so a region's neighbour range has to serve for its portals as well.
			regions.PortalList.push_back({neighbour.Id, anyFloat(), anyFloat(), anyFloat(), anyFloat()});
		}
	}
	regions.MetaRegions.resize(metaCount);
	for (uint32_t id = 0; id < metaCount; ++id)
	{
		MetaRegion& meta = regions.MetaRegions[id];
		meta.Id = id;
		meta.Group = int32_t(below(2)) - 1;
		// The same scheme as for regions: the start is noted first, then the neighbours are
		// appended to the one shared list.
		meta.FirstNeighbour = uint32_t(regions.MetaNeighbourList.size());
		meta.NeighbourCount = below(6);
		for (uint32_t k = 0; k < meta.NeighbourCount; ++k)
			regions.MetaNeighbourList.push_back(below(metaCount));
	}
	// Both matrices need a bit for each pair of meta-regions, 40 x 40 = 1600, or the load rejects
	// their size. About a third of the bits are set.
	for (std::unique_ptr<L_BitArray>* matrix : {&regions.Reachability, &regions.OpenReachability})
	{
		*matrix = std::make_unique<L_BitArray>();
		(*matrix)->Resize(metaCount * metaCount);
		for (uint32_t bit = 0; bit < metaCount * metaCount; ++bit)
			if (below(3) == 0)
				(*matrix)->Set(bit);
	}
	std::vector<uint16_t> ids(size_t(97) * 61);
	// Two cells in three repeat the one before, which gives the grid runs longer than one cell. Of
	// the rest, one in eight has no region. The test for cell > 0 must come first, as cell 0 has
	// nothing before it to copy.
	for (size_t cell = 0; cell < ids.size(); ++cell)
		ids[cell] = cell > 0 && below(3) != 0 ? ids[cell - 1] : below(8) == 0 ? uint16_t(NoRegionId)
																			  : uint16_t(below(count));
	regions.Grid.Build(97, 61, ids.data());
}

Bytes RandomGraphBytes(uint32_t seed)
{
	Regions regions;
	FillRandomGraph(regions, seed);
	return Save(regions);
}

// FNV-1a, to fold many loads' outcomes into one number.
void Fold(uint64_t& hash, const void* data, size_t size)
{
	// Each byte is mixed in and then multiplied through, so the result depends on the order of the
	// bytes as well as on their values. Passing the same hash again continues the chain.
	for (size_t i = 0; i < size; ++i)
		hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 0x100000001B3ull;
}

// Folds the elements as raw memory, so T must have no padding, whose bytes could differ between
// equal values. An empty list leaves the hash unchanged.
template <typename T>
void FoldAll(uint64_t& hash, const std::vector<T>& values)
{
	Fold(hash, values.data(), values.size() * sizeof(T));
}

// Everything a load fills, folded field by field (no padding).
uint64_t GraphHash(const Regions& regions)
{
	uint64_t hash = 0xCBF29CE484222325ull;
	for (const Region& r : regions.RegionList)
	{
		// Copying the members into an array of one type leaves out any padding in Region. A field
		// added to Region has to be added here too, or the comparisons of loaded graphs will not
		// notice it.
		const uint32_t fields[] = {r.Id, r.MetaRegionId, r.Colour.value, r.CellCount, r.LowestColumn, r.HighestColumn,
			r.LowestRow, r.HighestRow, uint32_t(r.Group), uint32_t(r.Open), r.FirstNeighbour, r.NeighbourCount};
		const float centre[] = {r.Centre.x, r.Centre.y, r.Centre.z, r.Centre.w};
		Fold(hash, fields, sizeof fields);
		Fold(hash, centre, sizeof centre);
	}
	for (const MetaRegion& m : regions.MetaRegions)
	{
		const uint32_t fields[] = {m.Id, uint32_t(m.Group), uint32_t(m.Open), m.FirstNeighbour, m.NeighbourCount};
		Fold(hash, fields, sizeof fields);
	}
	for (const RegionNeighbour& n : regions.NeighbourList)
	{
		const uint32_t fields[] = {n.Id, n.FirstCell, n.CellCount};
		Fold(hash, fields, sizeof fields);
		Fold(hash, &n.Distance, 4);
	}
	FoldAll(hash, regions.PortalList);
	FoldAll(hash, regions.NeighbourCells);
	FoldAll(hash, regions.MetaNeighbourList);
	// Adding 0 or 1 to the literal's address picks the character '0' or '1', and one byte is
	// folded for each bit. A missing matrix folds nothing.
	for (const L_BitArray* matrix : {regions.Reachability.get(), regions.OpenReachability.get()})
		for (uint32_t bit = 0; matrix != nullptr && bit < matrix->GetBitCount(); ++bit)
			Fold(hash, "01" + (matrix->Test(bit) ? 1 : 0), 1);
	// The grid has its own width beside the graph's, so both are folded.
	const uint32_t sizes[] = {regions.Width, regions.Height, regions.Grid.Width};
	Fold(hash, sizes, sizeof sizes);
	FoldAll(hash, regions.Grid.Runs);
	FoldAll(hash, regions.Grid.RowEnds);
	return hash;
}
}

TEST(RegionsFileTest, HandWrittenGraphReadsInBothVersionsAndWritesBackAs101)
{
	const Bytes current = FromHex(GraphHex().c_str());
	// 0x65 is 101 and 0x64 is 100. Only the file's version changes between the two passes; the
	// regions and the meta-region carry 100 in both.
	for (const char* version : {"65000000", "64000000"})
	{
		SCOPED_TRACE(version);
		Regions regions;
		const Bytes bytes = FromHex(GraphHex({{"version", version}}).c_str());
		uint64_t consumed = 0;
		ASSERT_TRUE(Load(regions, bytes, &consumed)) << regions.GetLoadError();
		// The load must stop exactly at the end, neither leaving bytes unread nor expecting more.
		EXPECT_EQ(consumed, bytes.size());
		EXPECT_STREQ(regions.GetLoadError(), "");
		EXPECT_EQ(regions.Width, 3u);
		EXPECT_EQ(regions.Height, 1u);
		ASSERT_EQ(regions.GetRegionCount(), 2u);
		const Region& first = regions.GetRegion(0);
		const Region& second = regions.GetRegion(1);
		EXPECT_EQ(first.Id, 0u);
		EXPECT_EQ(first.MetaRegionId, 0u);
		EXPECT_EQ(first.Centre.x, 0.5f);
		EXPECT_EQ(first.Centre.w, 1.0f);
		EXPECT_EQ(first.Colour.value, 0x800000FFu);
		EXPECT_EQ(first.Group, -1);
		// Open has no place in the file; the load sets it to 1.
		EXPECT_EQ(first.Open, 1);
		ASSERT_EQ(regions.GetNeighbours(first).size(), 1u);
		const RegionNeighbour& neighbour = regions.GetNeighbours(first)[0];
		EXPECT_EQ(neighbour.Id, 1u);
		EXPECT_EQ(neighbour.Distance, 1.5f);
		EXPECT_EQ(ToVector(regions.GetCells(neighbour)), std::vector<uint16_t>{1});
		ASSERT_EQ(regions.GetPortals(first).size(), 1u);
		EXPECT_EQ(regions.GetPortals(first)[0].Id, 1u);
		EXPECT_EQ(regions.GetPortals(first)[0].X0, 1.0f);
		EXPECT_EQ(regions.GetPortals(first)[0].Y1, 0.0f);
		EXPECT_EQ(ToVector(regions.GetCells(regions.GetNeighbours(second)[0])), std::vector<uint16_t>{0});
		EXPECT_EQ(second.CellCount, 2u);
		EXPECT_EQ(second.LowestColumn, 1u);
		EXPECT_EQ(second.HighestColumn, 2u);
		EXPECT_EQ(second.Group, 3);
		ASSERT_EQ(regions.MetaRegions.size(), 1u);
		EXPECT_EQ(regions.MetaRegions[0].Group, -1);
		EXPECT_TRUE(regions.GetNeighbours(regions.MetaRegions[0]).empty());
		ASSERT_NE(regions.Reachability, nullptr);
		ASSERT_NE(regions.OpenReachability, nullptr);
		EXPECT_TRUE(regions.Reachability->Test(0));
		EXPECT_EQ(regions.Grid.Width, 3u);
		// Column 0 is a run of one cell of region 0, stored as (0, 0); columns 1 and 2 are a run
		// of two cells of region 1, stored as (1, 1).
		EXPECT_EQ(GridRows(regions.Grid), (std::vector<std::vector<uint16_t>>{{0, 0, 1, 1}}));
		// Compared with the 101 bytes in both passes, so a graph read as version 100 is written
		// back as 101.
		EXPECT_EQ(Save(regions), current);
	}
}

TEST(RegionsFileTest, SaveLoadSaveIsByteIdenticalAndOpenFlagsLoadAsOne)
{
	Regions regions;
	ASSERT_TRUE(Load(regions, FromHex(GraphHex().c_str())));
	// These zeros are not saved, so the second load has to give 1 again.
	regions.RegionList[1].Open = 0;
	regions.MetaRegions[0].Open = 0;
	// Any values survive, and a list of three cells lands between the others.
	regions.NeighbourCells = {1, 0xFFFF, 7, 0};
	// Neighbours find their cells by position in the shared list. The first now covers positions 0
	// to 2, so the second must move to position 3, where the 0 is; changing one without the other
	// would make the ranges overlap.
	regions.NeighbourList[0].CellCount = 3;
	regions.NeighbourList[1].FirstCell = 3;
	const Bytes first = Save(regions);
	Regions again;
	ASSERT_TRUE(Load(again, first));
	EXPECT_EQ(again.RegionList[1].Open, 1);
	EXPECT_EQ(again.MetaRegions[0].Open, 1);
	EXPECT_EQ(ToVector(again.GetCells(again.GetNeighbours(again.GetRegion(0))[0])), (std::vector<uint16_t>{1, 0xFFFF, 7}));
	EXPECT_EQ(ToVector(again.GetCells(again.GetNeighbours(again.GetRegion(1))[0])), std::vector<uint16_t>{0});
	EXPECT_EQ(Save(again), first);

	// Without matrices the flag is 0 and nothing follows it but the grid.
	again.Reachability.reset();
	const Bytes withoutMatrices = Save(again);
	// Each matrix of one bit takes 12 bytes. The flag itself stays, as a 0 in place of the 1.
	EXPECT_EQ(withoutMatrices.size(), first.size() - 24);
	Regions third;
	ASSERT_TRUE(Load(third, withoutMatrices));
	EXPECT_EQ(third.Reachability, nullptr);
	EXPECT_EQ(third.OpenReachability, nullptr);
}

TEST(RegionsFileTest, AnEmptyGraphStoresOneRunOfNoRegionPerRow)
{
	// A layer with no passable cell: no region, no meta-region, two empty matrices.
	Regions regions;
	regions.Width = 4;
	regions.Height = 2;
	// Present but empty matrices still give a flag of 1. Each is written as two zero words, 8
	// bytes, where one bit took 12.
	regions.Reachability = std::make_unique<L_BitArray>();
	regions.OpenReachability = std::make_unique<L_BitArray>();
	const uint16_t ids[8] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
	// Four cells of 0xFFFF make the single pair (0xFFFF, 3), 4 bytes for each of the two rows.
	regions.Grid.Build(4, 2, ids);
	EXPECT_EQ(Save(regions),
		FromHex("65000000 04000000 02000000 00000000 00000000 01 00000000 00000000 00000000 00000000"
				"04000000 02000000 04000000 04000000 FFFF 0300 FFFF 0300"));
}

TEST(RegionsFileTest, GridRowsAreRunsOfIdAndLengthLessOne)
{
	// In "runs" the cells 0, 0, 1, 0xFFFF, 0xFFFF give the pairs (0, 1), (1, 0) and (0xFFFF, 1). A
	// run never crosses into the next row, and with no two equal neighbours a row takes two values
	// per cell.
	struct Case
	{
		const char* name;
		uint32_t width, height;
		std::vector<uint16_t> ids;
		std::vector<std::vector<uint16_t>> rows;
	} cases[] = {{"one column", 1, 2, {5, 0xFFFF}, {{5, 0}, {0xFFFF, 0}}},
		{"runs", 5, 1, {0, 0, 1, 0xFFFF, 0xFFFF}, {{0, 1, 1, 0, 0xFFFF, 1}}},
		{"every cell differs", 3, 1, {2, 1, 0}, {{2, 0, 1, 0, 0, 0}}}, {"no rows", 3, 0, {}, {}}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		RegionGrid grid;
		grid.Build(c.width, c.height, c.ids.data());
		EXPECT_EQ(grid.Width, c.width);
		EXPECT_EQ(GridRows(grid), c.rows);
	}
}

TEST(RegionsFileTest, BadGraphsFailWithAMessageAndLeaveItEmpty)
{
	const char* const shortRead = "Short read in Regions::Load()";
	const char* const regionRange = "Region id out of range in Region::Load()";
	const char* const metaRange = "Meta-region id out of range in MetaRegion::Load()";
	const char* const countRange = "Region count out of range in Regions::Load()";
	// Some cases fail on bytes meant for something else. With three regions, the third is read
	// from the meta-region: version 100, id 0 and meta-region 0 pass, and its group of -1 becomes
	// a neighbour count far beyond the bytes left. With one meta-region neighbour, its id is read
	// from the matrix flag and the three bytes after it, 01 01 00 00, which is 257. A grid row of
	// 6 bytes is no whole number of 4-byte pairs, while one of 12 is, but only 8 bytes remain.
	struct Case
	{
		const char* fragment;
		const char* replacement;
		const char* message;
	} cases[] = {{"version", "66000000", "Invalid version in Regions::Load()"},
		{"version", "00000000", "Invalid version in Regions::Load()"},
		{"region 0 version", "65000000", "Invalid version in Region::Load()"},
		{"meta-region version", "63000000", "Invalid version in MetaRegion::Load()"},
		{"width", "00000000", "Zero width or height in Regions::Load()"},
		{"height", "00000000", "Zero width or height in Regions::Load()"},
		{"region count", "04000000", countRange}, // more than the 3 cells
		{"meta-region count", "03000000", countRange}, // more than the 2 regions
		{"region count", "03000000", shortRead}, // a third region the bytes do not hold
		{"region 0 id", "02000000", regionRange}, {"region 0 meta-region", "01000000", regionRange},
		{"region 0 neighbour", "02000000 0000C03F", regionRange},
		{"region 0 portal", "FFFF0000 0000803F 0000803F 0000803F 00000000", regionRange},
		{"region 0 neighbour count", "FFFFFFFF", shortRead}, {"region 0 cell count", "FFFFFFFF", shortRead},
		{"meta-region id", "01000000", metaRange}, {"meta-region neighbour count", "01000000", metaRange},
		{"meta-region neighbour count", "00000040", shortRead},
		{"open reachability", "01000000 02000000 01000000",
			"Reachability size differs from the meta-regions in Regions::Load()"},
		{"reachability", "02000000 01000000 01000000", shortRead}, // more set bits than bits
		{"grid width", "02000000", "Grid size differs from the regions in Regions::Load()"},
		{"grid rows", "02000000", "Grid size differs from the regions in Regions::Load()"},
		{"grid row length", "06000000", "Grid row of broken pairs in Regions::Load()"},
		{"grid row length", "0C000000", shortRead},
		{"grid row", "0000 0000 0200 0100", "Region id out of range in Regions::Load()"}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.fragment) + " " + c.replacement);
		Regions regions;
		EXPECT_FALSE(Load(regions, FromHex(GraphHex({{c.fragment, c.replacement}}).c_str())));
		EXPECT_STREQ(regions.GetLoadError(), c.message);
		// Even a fault in the last grid row, found after all the regions were read, must leave
		// none of them behind.
		EXPECT_EQ(regions.GetRegionCount(), 0u);
		EXPECT_TRUE(regions.MetaRegions.empty());
		EXPECT_EQ(regions.Reachability, nullptr);
		EXPECT_EQ(regions.Grid.GetRowCount(), 0u);
	}
	// The same neighbour count with a neighbour in range loads.
	Regions regions;
	// A meta-region's neighbour ids follow its group in the file, so the id 0 is added to the
	// group's fragment and not to the count's.
	ASSERT_TRUE(Load(regions,
		FromHex(GraphHex({{"meta-region neighbour count", "01000000"}, {"meta-region group", "FFFFFFFF 00000000"}})
					.c_str())))
		<< regions.GetLoadError();
	EXPECT_EQ(ToVector(regions.GetNeighbours(regions.MetaRegions[0])), std::vector<uint32_t>{0});
}

TEST(RegionsFileTest, EveryTruncationFailsCleanly)
{
	const Bytes bytes = FromHex(GraphHex().c_str());
	// Covers cuts from 0 to 268 bytes, inside fields as well as between them. What is left of the
	// graph is still valid, so running out of bytes is the one thing the load can report.
	for (size_t size = 0; size < bytes.size(); ++size)
	{
		Regions regions;
		EXPECT_FALSE(Load(regions, Bytes(bytes.begin(), bytes.begin() + long(size)))) << size;
		EXPECT_STREQ(regions.GetLoadError(), "Short read in Regions::Load()") << size;
		EXPECT_EQ(regions.GetRegionCount(), 0u);
	}
}

TEST(RegionsFileTest, SaveFailsOnAFileThatCannotBeWritten)
{
	Regions regions;
	const Bytes bytes = FromHex(GraphHex().c_str());
	ASSERT_TRUE(Load(regions, bytes));
	L_File file;
	// The file is opened over existing bytes for reading, so the save's writes fail and it has to
	// return false.
	OpenBytes(file, bytes);
	EXPECT_FALSE(regions.Save(file));
}

namespace
{
// The graph's file form written field by field from its lists, the plain way.
Bytes FieldByField(const Regions& regions)
{
	// A second writer of the format, kept apart from Regions::Save so that the two can be
	// compared. A change to the format has to be made in both, and in the fragments above.
	Bytes bytes;
	const auto u32 = [&bytes](uint32_t value)
	{ AppendU32(bytes, value); };
	const auto f32 = [&u32](float value)
	{
		uint32_t bits = 0;
		// Copies the float's bits without converting the value: 1.5 is appended as 0x3FC00000.
		std::memcpy(&bits, &value, 4);
		u32(bits);
	};
	const auto u16 = [&bytes](uint16_t value)
	{
		// Low byte first, as in the rest of the file: 0x0102 becomes 02 01.
		bytes.push_back(uint8_t(value));
		bytes.push_back(uint8_t(value >> 8));
	};
	for (uint32_t value : {Regions::FileVersion, regions.Width, regions.Height, regions.GetRegionCount(), uint32_t(regions.MetaRegions.size())})
		u32(value);
	for (const Region& region : regions.RegionList)
	{
		// The neighbour count comes ahead of the region's other fields, though the neighbours
		// themselves follow after the group.
		for (uint32_t value : {Regions::PartVersion, region.Id, region.MetaRegionId, region.NeighbourCount})
			u32(value);
		for (float value : {region.Centre.x, region.Centre.y, region.Centre.z, region.Centre.w})
			f32(value);
		for (uint32_t value : {region.Colour.value, region.CellCount, region.LowestColumn, region.HighestColumn,
				 region.LowestRow, region.HighestRow, uint32_t(region.Group)})
			u32(value);
		// All of a region's neighbours, each with its cells right behind it, come before the first
		// of its portals.
		for (const RegionNeighbour& neighbour : regions.GetNeighbours(region))
		{
			u32(neighbour.Id);
			f32(neighbour.Distance);
			u32(neighbour.CellCount);
			for (uint16_t cell : regions.GetCells(neighbour))
				u16(cell);
		}
		for (const RegionPortal& portal : regions.GetPortals(region))
		{
			u32(portal.Id);
			for (float value : {portal.X0, portal.Y0, portal.X1, portal.Y1})
				f32(value);
		}
	}
	for (const MetaRegion& meta : regions.MetaRegions)
	{
		// The group stands between the count and the neighbour ids, unlike in a region, where
		// other fields part them too.
		for (uint32_t value : {Regions::PartVersion, meta.Id, meta.NeighbourCount, uint32_t(meta.Group)})
			u32(value);
		for (uint32_t neighbour : regions.GetNeighbours(meta))
			u32(neighbour);
	}
	// The flag is written as 1 without a check and both matrices are dereferenced below, so this
	// works only for a graph that has both.
	bytes.push_back(1);
	// The two matrices have the same size, so a file with them swapped would still load. Their
	// order shows only when the bytes or the bits are compared.
	for (const L_BitArray* matrix : {regions.OpenReachability.get(), regions.Reachability.get()})
	{
		const Bytes part = WriteToBytes([matrix](L_File& file)
			{ return matrix->WriteToFile(file); });
		bytes.insert(bytes.end(), part.begin(), part.end());
	}
	u32(regions.Grid.Width);
	u32(regions.Grid.GetRowCount());
	// The byte lengths of all the rows come first, two bytes per value, and then the runs of all
	// the rows without a break.
	for (uint32_t y = 0; y < regions.Grid.GetRowCount(); ++y)
		u32(uint32_t(regions.Grid.GetRow(y).size() * 2));
	for (uint16_t value : regions.Grid.Runs)
		u16(value);
	return bytes;
}
}

// A graph of thousands of regions, with lists of every length from none to more than the save
// gathers at once (one of 40,000 cells), writes the bytes its fields give one by one.
TEST(RegionsFileTest, ALargeRandomGraphWritesItsFieldsInOrder)
{
	Regions regions;
	FillRandomGraph(regions, 86);
	bool ok = false;
	const Bytes saved = Save(regions, &ok);
	EXPECT_TRUE(ok);
	// This checks the save by itself; the round trip below would also pass if save and load shared
	// the same mistake in the order of fields.
	EXPECT_TRUE(saved == FieldByField(regions)) << saved.size() << " bytes";
	Regions again;
	ASSERT_TRUE(Load(again, saved)) << again.GetLoadError();
	EXPECT_TRUE(Save(again) == saved);
}

// A graph keeps its lists' storage from one load to the next: what it held before, loaded whole
// or cut short, leaves nothing behind in what the next load gives.
TEST(RegionsFileTest, ALoadIntoAGraphThatHeldAnotherGivesWhatAFreshLoadGives)
{
	const Bytes first = RandomGraphBytes(86), second = RandomGraphBytes(87);
	Regions fresh;
	ASSERT_TRUE(Load(fresh, second)) << fresh.GetLoadError();
	const uint64_t expected = GraphHash(fresh);
	Regions reused;
	ASSERT_TRUE(Load(reused, first)) << reused.GetLoadError();
	// The second graph overwrites the first while its lists are still filled, so a list that was
	// appended to without being cleared would change the hash.
	ASSERT_TRUE(Load(reused, second)) << reused.GetLoadError();
	EXPECT_EQ(GraphHash(reused), expected);
	// Half the file is enough to fill many records before the bytes run out, so the failing load
	// has something to clear.
	EXPECT_FALSE(Load(reused, Bytes(first.begin(), first.begin() + long(first.size() / 2))));
	// A failed load must equal a graph never loaded at all, with width, height and grid back to
	// their initial values.
	EXPECT_EQ(GraphHash(reused), GraphHash(Regions()));
	ASSERT_TRUE(Load(reused, second)) << reused.GetLoadError();
	EXPECT_EQ(GraphHash(reused), expected);
	EXPECT_TRUE(Save(reused) == second);
}

// The big random graph loads the same from a disk file (its buffer ends inside records) as from
// memory, and bytes broken at random places or cut short give, on both, the outcomes pinned
// here: the same messages, and the same graphs where they load.
TEST(RegionsFileTest, BrokenBigGraphsLoadAsPinnedFromDiskAndMemory)
{
	const Bytes bytes = RandomGraphBytes(86);
	// With more than eight buffers' worth of bytes, the disk load has to refill its buffer many
	// times.
	ASSERT_GT(bytes.size(), 8 * L_File::BufferSize);
	TempFolder temp;
	// The damage has its own generator, apart from the graph's. Its draws are pinned as well, so
	// the branches below must keep drawing in the same order.
	std::mt19937 random(7);
	uint64_t hash = 0xCBF29CE484222325ull;
	std::map<std::string, int> messages;
	for (uint32_t trial = 0; trial < 240; ++trial)
	{
		// Trial 0 stays intact. After it the kinds of damage take turns by trial % 4: 0 cuts the
		// end off, 1 removes a byte, 2 inserts one, and 3 overwrites one to three bytes, for
		// example two in trial 7, since 1 + 7 % 3 = 2.
		Bytes broken = bytes;
		if (trial % 4 == 0 && trial > 0)
			broken.resize(random() % bytes.size());
		else if (trial % 4 == 1)
			broken.erase(broken.begin() + long(random() % broken.size()));
		else if (trial % 4 == 2)
			broken.insert(broken.begin() + long(random() % broken.size()), uint8_t(random()));
		else if (trial > 0)
		{
			for (uint32_t k = 0; k < 1 + trial % 3; ++k)
			{
				const size_t at = random() % broken.size();
				// The random byte is drawn even when one of the fixed values is then picked. The
				// chosen value may equal the byte already there, which leaves it unchanged.
				const uint8_t values[] = {0x00, 0xFF, 0x7F, uint8_t(random())};
				broken[at] = values[random() % 4];
			}
		}
		temp.MakeFile("graph.bin", broken);
		L_File disk;
		ASSERT_TRUE(disk.Open(temp.Program("graph.bin")));
		Regions fromDisk, fromMemory;
		const bool diskLoaded = fromDisk.Load(disk);
		const bool memoryLoaded = Load(fromMemory, broken);
		SCOPED_TRACE(trial);
		ASSERT_EQ(diskLoaded, memoryLoaded);
		ASSERT_STREQ(fromDisk.GetLoadError(), fromMemory.GetLoadError());
		// A load that succeeds has an empty message, so successes are counted under "".
		++messages[fromDisk.GetLoadError()];
		// The terminating zero is folded too, marking where the message ends and the graph's hash
		// begins.
		Fold(hash, fromDisk.GetLoadError(), std::strlen(fromDisk.GetLoadError()) + 1);
		const uint64_t graph = GraphHash(fromDisk);
		ASSERT_EQ(GraphHash(fromMemory), graph);
		Fold(hash, &graph, sizeof graph);
		// The undamaged graph must load and save back to the same bytes. The disk copy is enough
		// here, as the one from memory has just been found equal to it.
		if (trial == 0)
		{
			ASSERT_TRUE(diskLoaded) << fromDisk.GetLoadError();
			ASSERT_EQ(Save(fromDisk), bytes);
		}
	}
	// The loads that fail fail for each reason as often as before, and every outcome (message and
	// graph) is as before.
	const std::map<std::string, int> pinned = {{"", 52}, {"Grid size differs from the regions in Regions::Load()", 1},
		{"Invalid version in Region::Load()", 11}, {"Region id out of range in Region::Load()", 105},
		{"Region id out of range in Regions::Load()", 2}, {"Short read in Regions::Load()", 69}};
	// The pinned counts add up to the 240 trials, 52 of them loads that succeed. They show which
	// kind of outcome has shifted when the hash alone would only say that something did.
	EXPECT_EQ(messages, pinned);
	// Depends on every draw of both generators, on the texts of the messages and on what GraphHash
	// folds, so a deliberate change to one of these needs a new number here.
	EXPECT_EQ(hash, 18080763950568535424ull);
}
