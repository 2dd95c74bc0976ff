// The builder's images against bytes written out by hand, and its JSON descriptions.
#include "RdbJson.h"
#include "RdbWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace rdbgen;

namespace
{

// Reads two digits at a time, and blanks may stand only between pairs. "3C00" therefore gives the
// bytes 3C and 00 in the order written, so multi-byte numbers must be spelled low byte first.
std::vector<uint8_t> Hex(const char* text)
{
	std::vector<uint8_t> bytes;
	for (const char* p = text; *p;)
	{
		if (*p == ' ' || *p == '\n')
		{
			++p;
			continue;
		}
		bytes.push_back(uint8_t(std::stoul(std::string(p, 2), nullptr, 16)));
		p += 2;
	}
	return bytes;
}

// Type "T" labelled "L", one integer column "C", row "a" (id 2, value 7) and an absent row 5.
RdbTable SmallTable(uint32_t version)
{
	RdbTable table;
	table.typeName = u"T";
	table.label = u"L";
	table.version = version;
	// One flag is set so that the first field of the type record differs from the zeros around it.
	table.typeFlag = true;
	table.columns = {{u"C", KindInteger}};
	RdbRow row;
	row.id = 2;
	row.name = u"a";
	row.values = {{7, u"", false}};
	RdbRow absent;
	absent.id = 5;
	absent.present = false;
	// CheckTable wants one value per column even for an absent row, and the check tests start from
	// this table.
	absent.values.resize(1);
	table.rows = {row, absent};
	return table;
}

} // namespace

TEST(RdbWriter, Version103TableStoresEveryRowWithItsFlag)
{
	// The column section is at 0x3C = 60, after 40 bytes of header, 8 of pool counts and 12 of
	// characters. The row block is at 0x4C = 76, after the 16 bytes of offset, column count and
	// kind. The absent row has its id and flag but no name in the pool.
	const std::vector<uint8_t> expected = Hex(
		"67000000 00000000 3C00000000000000 00000000000000000000000000000000 2800000000000000" // header
		"03000000 0C000000 4C000000 43000000 61000000" // pool: "L" "C" "a"
		"4C00000000000000" // row block: the two row counts below
		"01000000 00000000" // one column, integer
		"01000000 02000000" // 1 present row of 2 stored
		"02000000 01 07000000" // id 2, present, 7
		"05000000 00" // id 5, absent
		"0100000000 00000000 00000000 00000000" // flags, unused, label 0, unused
		"01000000 01000000 02000000 01000000"); // rn 1, cn 1, row name 2, column name 1
	EXPECT_EQ(BuildTableImage(SmallTable(103)), expected);
}

TEST(RdbWriter, Version100TableHasASeparateRowBlock)
{
	// The section starts at 60 as before. Adding 16 bytes up to the kinds, 12 for the row list, 28
	// for the type record and 16 for the name counts and ids gives 132, or 0x84. Row 5 appears
	// nowhere, since this version has no flag to mark it absent.
	const std::vector<uint8_t> expected = Hex(
		"64000000 00000000 3C00000000000000 00000000000000000000000000000000 2800000000000000"
		"03000000 0C000000 4C000000 43000000 61000000"
		"8400000000000000" // row block at 132
		"01000000 00000000"
		"01000000 02000000 07000000" // present rows only, without a flag
		"01000000 00000000 00000000 00000000 00000000 00000000 00000000 01000000 01000000"
		"02000000 01000000"
		"01000000 01000000 02000000 01 07000000"); // row block: 8 bytes, then id, flag, value
	EXPECT_EQ(BuildTableImage(SmallTable(100)), expected);
}

TEST(RdbWriter, TypeRecordAndRowVersionsFollowTheVersion)
{
	struct Case
	{
		uint32_t version;
		const char* tail; // type record and row-version table
	};
	// Version 101 has one zero word between flags and label id and none after it; 102 adds the one
	// after. For 106 the last line is a zero byte, one record and its four string ids.
	const Case cases[] = {
		{101, "0100000000 00000000 00000000 01000000 01000000 02000000 01000000"},
		{102, "0100000000 00000000 00000000 00000000 01000000 01000000 02000000 01000000"},
		{106, "0100000000 00000000 00000000 00000000 01000000 01000000 02000000 01000000"
			  "00 01000000 00000000 03000000 02000000 03000000"},
	};
	for (const Case& c : cases)
	{
		RdbTable table = SmallTable(c.version);
		// Set for every version, though only 106 stores it. The pool already holds "L", "C" and
		// "a" as 0 to 2, so "v" becomes 3 and the record reads 0, 3, 2, 3, with the repeated "v"
		// sharing one id.
		table.rowVersions = {{u"L", u"v", u"a", u"v"}};
		const std::vector<uint8_t> image = BuildTableImage(table);
		const std::vector<uint8_t> tail = Hex(c.tail);
		// Stops the test before the subtraction below could wrap around on an image that is too
		// short.
		ASSERT_GE(image.size(), tail.size());
		// From 103 on the tail ends the image. Before that the separate row block follows it: 8
		// bytes of counts, a 4-byte id, a 1-byte flag and a 4-byte value make 17.
		const size_t typeRecord = c.version >= 103 ? image.size() - tail.size() : image.size() - 17 - tail.size();
		EXPECT_EQ(std::vector<uint8_t>(image.begin() + typeRecord, image.begin() + typeRecord + tail.size()), tail)
			<< "version " << c.version;
	}
}

TEST(RdbWriter, ValuesFollowTheirColumnKinds)
{
	RdbTable table;
	table.typeName = u"K";
	table.version = 104;
	table.columns = {{u"i", KindInteger}, {u"r", KindReal}, {u"s", KindString}, {u"f", KindReference},
		{u"t", KindText}, {u"x", 9}};
	RdbRow row;
	// The values stand in column order, one for each kind and one for kind 9. That last one is
	// needed too, because the writer reads a cell for each column before it looks at the kind.
	row.values = {{0xFFFFFFFF, u"", false}, {0x3FC00000, u"", false}, {0, u"hi", false}, {3, u"", false},
		{0, u"é", true}, {0, u"ignored", false}};
	table.rows = {row};
	const std::vector<uint8_t> values = Hex(
		"FFFFFFFF 0000C03F" // -1, 1.5
		"00 03000000 6800 6900 0000" // "hi" as UTF-16 with its terminator
		"03000000"
		"01 02000000 E9 00"); // narrow "é" in Windows-1252; kind 9 has no value
	const std::vector<uint8_t> image = BuildTableImage(table);
	// Looks for the cells as one unbroken run, so their order and lack of padding are tested
	// without working out where the row starts.
	const auto at = std::search(image.begin(), image.end(), values.begin(), values.end());
	EXPECT_NE(at, image.end());
}

TEST(RdbWriter, IndexFollowsItsVersion)
{
	RdbDatabase database;
	database.title = u"X";
	database.ids = {9};
	// The version record comes out as a zero word, the value 4 and three empty strings of five
	// bytes each.
	database.versions = {{4, {u"", u"", u""}}};
	// Of the table only its type name reaches the index, next to its number 0; its own version has
	// no effect here.
	database.tables = {SmallTable(106)};
	struct Case
	{
		uint32_t version;
		const char* bytes;
	};
	const Case cases[] = {
		{100, "64000000 0000000000000000 00 02000000 5800 0000 00 00000000 00 00000000"
			  "00000000 00000000" // two words
			  "01000000 09000000 01000000 00000000 04000000 00 00000000 00 00000000 00 00000000"
			  "01000000 00000000 00 02000000 5400 0000"},
		{101, "65000000 0000000000000000 00 02000000 5800 0000 00 00000000 00 00000000"
			  "00 00" // two flags
			  "01000000 09000000 01000000 00000000 04000000 00 00000000 00 00000000 00 00000000"
			  "01000000 00000000 00 02000000 5400 0000"},
		{102, "66000000 0000000000000000 00 02000000 5800 0000 00 00000000 00 00000000"
			  "00 00000000" // the third string
			  "00 00"
			  "01000000 09000000 01000000 00000000 04000000 00 00000000 00 00000000 00 00000000"
			  "01000000 00000000 00 02000000 5400 0000"},
	};
	// Only indexVersion changes between rounds, so a difference between the images can come from
	// nothing else.
	for (const Case& c : cases)
	{
		database.indexVersion = c.version;
		EXPECT_EQ(BuildIndexImage(database), Hex(c.bytes)) << "version " << c.version;
	}
}

TEST(RdbWriter, CheckRefusesWhatCannotBeWritten)
{
	RdbDatabase database;
	database.tables = {SmallTable(106)};
	std::string error;
	// The unspoilt database has to pass first; otherwise the refusals below would prove nothing
	// about the single change each case makes.
	EXPECT_TRUE(CheckDatabase(database, error)) << error;

	struct Case
	{
		const char* what;
		// A plain function pointer is enough, because the lambdas capture nothing.
		void (*spoil)(RdbDatabase&);
	};
	// Each case breaks one rule. The narrow case leaves its column an integer, since that check
	// does not depend on the kind. Texts with a NUL are built with an explicit length, because the
	// usual constructor would stop at the NUL and give a valid text.
	const Case cases[] = {
		{"index version 103", [](RdbDatabase& d)
			{ d.indexVersion = 103; }},
		{"index version 99", [](RdbDatabase& d)
			{ d.indexVersion = 99; }},
		{"table version 107", [](RdbDatabase& d)
			{ d.tables[0].version = 107; }},
		{"table version 99", [](RdbDatabase& d)
			{ d.tables[0].version = 99; }},
		{"value count", [](RdbDatabase& d)
			{ d.tables[0].rows[0].values.push_back({}); }},
		{"path in a type name", [](RdbDatabase& d)
			{ d.tables[0].typeName = u"a\\b"; }},
		{"empty type name", [](RdbDatabase& d)
			{ d.tables[0].typeName.clear(); }},
		{"names differing by case", [](RdbDatabase& d)
			{ d.tables.push_back(d.tables[0]); d.tables[1].typeName = u"t"; }},
		{"narrow text beyond the code page", [](RdbDatabase& d)
			{ d.tables[0].rows[0].values[0] = {0, u"\u20AC", true}; }},
		// What the reader would refuse, or read with shifted string ids.
		{"row id at the reader's limit", [](RdbDatabase& d)
			{ d.tables[0].rows[0].id = RowIdLimit; }},
		{"value longer than a string holds",
			[](RdbDatabase& d)
			{
				// The kind has to change as well: the length of a cell's text is checked only in
				// string and text columns.
				d.tables[0].columns[0].kind = KindString;
				d.tables[0].rows[0].values[0].text.assign(4097, u'v');
			}},
		{"row name longer than a string holds", [](RdbDatabase& d)
			{ d.tables[0].rows[0].name.assign(4097, u'n'); }},
		{"NUL inside a row name", [](RdbDatabase& d)
			{ d.tables[0].rows[0].name = std::u16string(u"a\0b", 3); }},
		{"NUL inside a column name", [](RdbDatabase& d)
			{ d.tables[0].columns[0].name = std::u16string(u"\0", 1); }},
		{"title longer than a string holds", [](RdbDatabase& d)
			{ d.title.assign(4097, u't'); }}};
	for (const Case& c : cases)
	{
		// Works on a copy, so one case's damage does not carry over to the next.
		RdbDatabase spoilt = database;
		c.spoil(spoilt);
		// Cleared so that the message tested below must come from this case.
		error.clear();
		EXPECT_FALSE(CheckDatabase(spoilt, error)) << c.what;
		EXPECT_FALSE(error.empty()) << c.what;
	}
}

TEST(RdbWriter, WriteDatabasePutsTablesBesideTheIndex)
{
	const std::filesystem::path folder = std::filesystem::path(TOVARA_BINARY_DIR) / "RdbWriterTest" / "Database";
	// Removes what an earlier run left, so the files read below can only come from this call. The
	// target folder does not exist either when the writing starts.
	std::filesystem::remove_all(folder.parent_path());
	RdbDatabase database;
	database.tables = {SmallTable(106)};
	std::string error;
	ASSERT_TRUE(WriteDatabase(database, (folder / "Test.rdx").string(), error)) << error;

	// Binary mode matters: text mode may translate line ends on some platforms and change the
	// bytes being compared.
	auto read = [](const std::filesystem::path& path)
	{
		std::ifstream file(path, std::ios::binary);
		return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
	};
	EXPECT_EQ(read(folder / "Test.rdx"), BuildIndexImage(database));
	EXPECT_EQ(read(folder / "T.rtb"), BuildTableImage(database.tables[0]));
	// No temporary file may remain beside the table once the set is complete.
	EXPECT_FALSE(std::filesystem::exists(folder / "T.rtb.tmp"));
}

TEST(RdbJson, ReadsTablesWithValuesByNameOrInOrder)
{
	// The first row gives values by name, out of column order and with two columns missing. The
	// second gives a full list, in which null is accepted for the column of kind 7 because that
	// kind takes no value. The last two rows have no id.
	const char* text = R"({
		"type": "Units", "label": "Unit", "version": 104, "typeFlag": true,
		"columns": [ { "name": "Name", "kind": "string" }, { "name": "Health", "kind": "integer" },
		             { "name": "Speed", "kind": "real" }, { "name": "Odd", "kind": 7 } ],
		"rows": [ { "id": 3, "name": "Peasant", "values": { "Health": -1, "Name": "Peasant" } },
		          { "name": "Knight", "values": [ { "narrow": "Knight" }, 4294967295, 1.5, null ] },
		          { "name": "Gone", "present": false } ]
	})";
	RdbTable table;
	std::string error;
	// The 106 passed here is only a fallback; the description's own 104 has to win.
	ASSERT_TRUE(ParseTableJson(text, 106, table, error)) << error;
	EXPECT_EQ(table.typeName, u"Units");
	EXPECT_EQ(table.label, u"Unit");
	EXPECT_EQ(table.version, 104u);
	EXPECT_TRUE(table.typeFlag);
	ASSERT_EQ(table.columns.size(), 4u);
	EXPECT_EQ(table.columns[3].kind, 7u);
	ASSERT_EQ(table.rows.size(), 3u);
	EXPECT_EQ(table.rows[0].id, 3u);
	EXPECT_EQ(table.rows[0].values[0].text, u"Peasant");
	// -1 by name here and 4294967295 in the next row must end as the same word.
	EXPECT_EQ(table.rows[0].values[1].bits, 0xFFFFFFFFu);
	EXPECT_EQ(table.rows[0].values[2].bits, 0u); // not given
	EXPECT_EQ(table.rows[1].id, 4u); // previous + 1
	EXPECT_TRUE(table.rows[1].values[0].narrow);
	EXPECT_EQ(table.rows[1].values[1].bits, 0xFFFFFFFFu);
	EXPECT_EQ(table.rows[1].values[2].bits, 0x3FC00000u);
	EXPECT_EQ(table.rows[2].id, 5u);
	EXPECT_FALSE(table.rows[2].present);

	// Uses the same table object again, so the label "A" also shows that the earlier "Unit" was
	// dropped and the type name took its place. The version now comes from the argument.
	ASSERT_TRUE(ParseTableJson(R"({ "type": "A" })", 101, table, error)) << error;
	EXPECT_EQ(table.version, 101u);
	EXPECT_EQ(table.label, u"A");
}

TEST(RdbJson, RefusesMalformedDescriptions)
{
	// The cases move from syntax through shape to single values. 4294967296 is one more than a
	// word holds, and 1e300 is beyond a 32-bit real. An id of -1 is refused although a cell would
	// take it, because ids are read by Unsigned and cells by Word. In the last case C3 announces a
	// second byte that never comes.
	const char* cases[] = {
		"{",
		"[]",
		R"({ "label": "no type" })",
		R"({ "type": 5 })",
		R"({ "type": "A", "columns": [ { "name": "c", "kind": "colour" } ] })",
		R"({ "type": "A", "columns": [ { "name": "c" } ] })",
		R"({ "type": "A", "columns": [ { "name": "c", "kind": "integer" } ], "rows": [ { "values": [ 1, 2 ] } ] })",
		R"({ "type": "A", "columns": [ { "name": "c", "kind": "integer" } ], "rows": [ { "values": { "d": 1 } } ] })",
		R"({ "type": "A", "columns": [ { "name": "c", "kind": "integer" } ], "rows": [ { "values": [ "1" ] } ] })",
		R"({ "type": "A", "columns": [ { "name": "c", "kind": "integer" } ], "rows": [ { "values": [ 4294967296 ] } ] })",
		R"({ "type": "A", "columns": [ { "name": "c", "kind": "real" } ], "rows": [ { "values": [ 1e300 ] } ] })",
		R"({ "type": "A", "columns": [ { "name": "c", "kind": "string" } ], "rows": [ { "values": [ 3 ] } ] })",
		R"({ "type": "A", "rows": [ { "id": -1 } ] })",
		R"({ "type": "A", "rowVersions": [ [ "a", "b", "c" ] ] })",
		"{ \"type\": \"\xC3\" }",
	};
	for (const char* text : cases)
	{
		// Table and message are new for each case, so the check for a message cannot be satisfied
		// by an earlier one.
		RdbTable table;
		std::string error;
		EXPECT_FALSE(ParseTableJson(text, 106, table, error)) << text;
		EXPECT_FALSE(error.empty()) << text;
	}
}

TEST(RdbJson, ReadsWholeDatabases)
{
	// Table "A" names no version and "B" does, so the two show the default and the override side
	// by side.
	const char* text = R"({ "indexVersion": 101, "title": "Tovara", "ids": [ 1, 2 ],
		"versions": [ { "value": 7, "texts": [ "a", "b", "c" ] } ],
		"tables": [ { "type": "A" }, { "type": "B", "version": 100 } ] })";
	// Both texts are valid JSON objects; only the "tables" key tells them apart.
	EXPECT_TRUE(IsDatabaseJson(text));
	EXPECT_FALSE(IsDatabaseJson(R"({ "type": "A" })"));
	RdbDatabase database;
	std::string error;
	ASSERT_TRUE(ParseDatabaseJson(text, 105, database, error)) << error;
	EXPECT_EQ(database.indexVersion, 101u);
	EXPECT_EQ(database.title, u"Tovara");
	EXPECT_EQ(database.ids, (std::vector<uint32_t>{1, 2}));
	ASSERT_EQ(database.versions.size(), 1u);
	EXPECT_EQ(database.versions[0].texts[2], u"c");
	ASSERT_EQ(database.tables.size(), 2u);
	// Taken from the argument 105, not from the index version 101: the two version numbers are
	// independent.
	EXPECT_EQ(database.tables[0].version, 105u);
	EXPECT_EQ(database.tables[1].version, 100u);
}
