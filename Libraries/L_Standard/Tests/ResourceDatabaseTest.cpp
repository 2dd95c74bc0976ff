// L_ResourceDatabase over databases built by rdbgen and over bytes written by hand: every
// index and table version, row reading as text, the look-ups, and bad files that must fail
// without harm.
#include "L_ResourceDatabase.h"

#include "RdbWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace rdbgen;

namespace
{

RdbValue Int(uint32_t value)
{
	return {value, u"", false};
}
RdbValue Real(float value)
{
	return {std::bit_cast<uint32_t>(value), u"", false};
}
RdbValue Text(const std::u16string& text, bool narrow = false)
{
	return {0, text, narrow};
}
RdbRow Row(uint32_t id, const std::u16string& name, std::vector<RdbValue> values, bool present = true)
{
	return {id, name, present, std::move(values)};
}

// "Units" labelled "Unit": a name, a health and a speed per row; ids 3, 7 and 5; with flagged
// versions an absent row 4 between them.
RdbTable Units(uint32_t version)
{
	RdbTable table;
	table.typeName = u"Units";
	table.label = u"Unit";
	table.version = version;
	table.typeFlag = true;
	table.columns = {{u"Name", KindString}, {u"MaxHealth", KindInteger}, {u"Speed", KindReal}};
	table.rows = {Row(3, u"Peasant", {Text(u"Peasant"), Int(100), Real(1.5f)}),
		Row(4, u"Gone", {Int(0), Int(0), Int(0)}, false),
		Row(7, u"Knight", {Text(u"Sir"), Int(250), Real(3.0f)}),
		Row(5, u"Archer", {Text(u""), Int(0xFFFFFFFF), Real(0.125f)})};
	table.rowVersions = {{u"a", u"b", u"c", u"d"}};
	return table;
}

RdbTable Decals(uint32_t version)
{
	RdbTable table;
	table.typeName = u"Decals";
	table.label = u"Decal";
	table.version = version;
	table.columns = {{u"Name", KindText}, {u"Material", KindReference}};
	table.rows = {Row(0, u"Scorch", {Text(u"Scorch"), Int(12)})};
	return table;
}

class ResourceDatabaseTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
		std::string name = std::string(info->test_suite_name()) + "_" + info->name();
		for (char& c : name)
			if (c == '/')
				c = '_';
		m_folder = std::filesystem::temp_directory_path() /
			("TovaraResourceDatabaseTest." + std::to_string(getpid())) / name;
		std::filesystem::remove_all(m_folder);
		std::filesystem::create_directories(m_folder);
	}
	void TearDown() override
	{
		m_database.Clear();
		std::error_code ignored;
		std::filesystem::remove_all(m_folder.parent_path(), ignored);
	}

	std::string IndexPath() const { return (m_folder / "Tovara.rdx").string(); }
	std::string TablePath(const char* type) const { return (m_folder / (std::string(type) + ".rtb")).string(); }

	void Write(const RdbDatabase& database)
	{
		std::string error;
		ASSERT_TRUE(WriteDatabase(database, IndexPath(), error)) << error;
	}
	void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
	{
		// A new file rather than a truncated one: the file system flushes a truncated file to
		// disk when it is closed, which made the sweeps below take seconds.
		std::filesystem::remove(path);
		std::ofstream file(path, std::ios::binary | std::ios::trunc);
		file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	}
	bool Load() { return m_database.Load(L_String(IndexPath().c_str())); }

	// Loads a database of one type whose table is the given bytes, written by hand.
	bool LoadHandWrittenTable(const char* type, const std::vector<uint8_t>& table)
	{
		RdbDatabase database;
		RdbTable placeholder;
		placeholder.typeName = std::u16string(type, type + std::strlen(type));
		database.tables = {placeholder};
		Write(database);
		WriteBytes(TablePath(type), table);
		return Load();
	}

	// Reads every row of a type with every column bound: the row name, then the values.
	std::vector<std::vector<std::string>> ReadAll(int32_t type)
	{
		std::vector<std::vector<std::string>> rows;
		if (!m_database.BeginRows(type))
			return rows;
		L_String name;
		std::vector<L_String> values(m_database.GetColumnCount(type));
		m_database.BindName(&name);
		for (size_t c = 0; c < values.size(); ++c)
			m_database.BindColumn(int32_t(c), &values[c]);
		m_database.SeekRows();
		while (m_database.ReadRow())
		{
			rows.push_back({name.GetNarrow()});
			for (const L_String& value : values)
				rows.back().push_back(value.GetNarrow());
		}
		m_database.EndRows();
		return rows;
	}

	std::filesystem::path m_folder;
	L_ResourceDatabase m_database;
};

int32_t FindTypeByName(const L_ResourceDatabase& database, const char* name)
{
	return database.FindType(L_String(name));
}

} // namespace

TEST_F(ResourceDatabaseTest, LoadsEveryIndexVersion)
{
	for (uint32_t version = OldestIndexVersion; version <= NewestIndexVersion; ++version)
	{
		RdbDatabase database;
		database.indexVersion = version;
		database.title = u"Tovara Data";
		database.ids = {4, 5};
		database.versions = {{1, {u"x", u"y", u"z"}}};
		database.tables = {Units(106), Decals(106)};
		Write(database);
		ASSERT_TRUE(Load()) << "index version " << version;
		EXPECT_TRUE(m_database.IsLoaded());
		EXPECT_STREQ(m_database.GetTitle().GetNarrow(), "Tovara Data");
		EXPECT_EQ(m_database.GetTypeCount(), 2);
		EXPECT_EQ(FindTypeByName(m_database, "Units"), 0);
		EXPECT_EQ(FindTypeByName(m_database, "Decals"), 1);
		EXPECT_EQ(FindTypeByName(m_database, "units"), -1);
		EXPECT_STREQ(m_database.GetTablePath(1)->GetNarrow(), TablePath("Decals").c_str());
	}
}

TEST_F(ResourceDatabaseTest, LoadsAndReadsEveryTableVersion)
{
	for (uint32_t version = OldestTableVersion; version <= NewestTableVersion; ++version)
	{
		SCOPED_TRACE("table version " + std::to_string(version));
		RdbDatabase database;
		database.tables = {Decals(version), Units(version)};
		Write(database);
		ASSERT_TRUE(Load());
		const int32_t units = FindTypeByName(m_database, "Units");
		ASSERT_EQ(units, 1);
		EXPECT_TRUE(m_database.GetTypeFlag(units));
		EXPECT_FALSE(m_database.GetTypeFlag(0));
		EXPECT_STREQ(m_database.GetTypeLabel(units)->GetNarrow(), "Unit");
		ASSERT_EQ(m_database.GetColumnCount(units), 3);
		EXPECT_EQ(m_database.FindColumn(units, L_String("Speed")), 2);
		EXPECT_EQ(m_database.GetColumnKind(units, 2), int32_t(KindReal));
		EXPECT_EQ(m_database.FindColumn(units, L_String("speed")), -1);
		EXPECT_EQ(m_database.GetRowCount(units), 3) << "the absent row does not count";
		uint32_t limit = 0;
		EXPECT_TRUE(m_database.GetIdLimit(units, limit));
		EXPECT_EQ(limit, 8u) << "ids 3, 7 and 5";

		const std::vector<std::vector<std::string>> expected = {
			{"Peasant", "Peasant", "100", "1.5"},
			{"Knight", "Sir", "250", "3.0"},
			{"Archer", "", "-1", "0.125"}};
		EXPECT_EQ(ReadAll(units), expected);
		EXPECT_EQ(ReadAll(0), (std::vector<std::vector<std::string>>{{"Scorch", "Scorch", "12"}}));
	}
}

TEST_F(ResourceDatabaseTest, AbsentRowsAreSkippedInOrder)
{
	RdbTable table = Decals(103);
	table.rows = {Row(0, u"a", {Text(u"A"), Int(1)}, false), Row(1, u"b", {Text(u"B"), Int(2)}),
		Row(2, u"c", {Text(u"C"), Int(3)}, false), Row(3, u"d", {Text(u"D"), Int(4)}, false),
		Row(5, u"e", {Text(u"E"), Int(5)}), Row(6, u"f", {Text(u"F"), Int(6)}, false)};
	RdbDatabase database;
	database.tables = {table};
	Write(database);
	ASSERT_TRUE(Load());
	EXPECT_EQ(m_database.GetRowCount(0), 2);
	EXPECT_EQ(ReadAll(0), (std::vector<std::vector<std::string>>{{"b", "B", "2"}, {"e", "E", "5"}}));
	int32_t id = 0;
	EXPECT_TRUE(m_database.FindRow(0, L_String("e"), id));
	EXPECT_EQ(id, 5);
	EXPECT_FALSE(m_database.FindRow(0, L_String("a"), id)) << "absent rows have no record";
	EXPECT_EQ(id, -1);
}

TEST_F(ResourceDatabaseTest, ValuesArriveAsText)
{
	struct Case
	{
		uint32_t kind;
		RdbValue value;
		const char* text;
	};
	const Case cases[] = {
		{KindReal, Real(1.5f), "1.5"},
		{KindReal, Real(3.0f), "3.0"},
		{KindReal, Real(0.125f), "0.125"},
		{KindReal, Real(-2.25f), "-2.25"},
		{KindReal, Real(0.0f), "0.0"},
		{KindReal, Real(1.0f / 3.0f), "0.33333"},
		{KindInteger, Int(42), "42"},
		{KindInteger, Int(0xFFFFFFFF), "-1"},
		{KindInteger, Int(0x80000000), "-2147483648"},
		{KindReference, Int(4294967294u), "-2"},
		{KindString, Text(u"Stone wall"), "Stone wall"},
		{KindString, Text(u""), ""},
		{KindText, Text(u"caf\u00e9", true), "caf\xe9"},
		{KindText, Text(u"100%"), "100%"}};
	RdbTable table;
	table.typeName = u"Values";
	for (size_t i = 0; i < std::size(cases); ++i)
		table.columns.push_back({u"c" + std::u16string(1, char16_t(u'a' + i)), cases[i].kind});
	RdbRow row;
	row.name = u"only";
	for (const Case& c : cases)
		row.values.push_back(c.value);
	table.rows = {row};
	RdbDatabase database;
	database.tables = {table};
	Write(database);
	ASSERT_TRUE(Load());
	const auto rows = ReadAll(0);
	ASSERT_EQ(rows.size(), 1u);
	for (size_t i = 0; i < std::size(cases); ++i)
		EXPECT_EQ(rows[0][i + 1], cases[i].text) << "case " << i;
}

// Rows are taken from the table file a window at a time: a table several windows long, of
// values of every length (wide and narrow texts up to a few thousand characters, absent rows
// between), reads whole in order, with an unbound column passed over and a second pass after
// SeekRows giving the same.
TEST_F(ResourceDatabaseTest, ATableLongerThanTheReadWindowReadsWholeAndAgain)
{
	RdbTable table;
	table.typeName = u"Long";
	table.columns = {{u"Wide", KindString}, {u"Count", KindInteger}, {u"Skipped", KindText}, {u"Narrow", KindText}};
	std::vector<std::vector<std::string>> expected;
	uint32_t state = 7;
	for (uint32_t id = 0; id < 400; ++id)
	{
		state = state * 1664525u + 1013904223u;
		const size_t length = (state >> 8) % (id % 50 == 0 ? 4000 : 300);
		std::string wide(length, char('a' + id % 26));
		const std::string narrow(length / 2, char('A' + id % 26));
		const bool present = id % 7 != 3;
		table.rows.push_back(Row(id, u"r" + std::u16string(1, char16_t(u'0' + id % 10)),
			{Text(std::u16string(wide.begin(), wide.end())), Int(state), Text(u"passed over", id % 2 == 0),
				Text(std::u16string(narrow.begin(), narrow.end()), true)},
			present));
		if (present)
			expected.push_back({wide, std::to_string(int32_t(state)), narrow});
	}
	RdbDatabase database;
	database.tables = {table};
	Write(database);
	ASSERT_TRUE(Load());
	ASSERT_GT(std::filesystem::file_size(TablePath("Long")), 2 * L_File::BufferSize);

	L_String wide, count, narrow;
	ASSERT_TRUE(m_database.BeginRows(0));
	m_database.BindColumn(0, &wide);
	m_database.BindColumn(1, &count);
	m_database.BindColumn(3, &narrow);
	for (int pass = 0; pass < 2; ++pass)
	{
		SCOPED_TRACE(pass);
		ASSERT_TRUE(m_database.SeekRows());
		std::vector<std::vector<std::string>> read;
		while (m_database.ReadRow())
			read.push_back({wide.GetNarrow(), count.GetNarrow(), narrow.GetNarrow()});
		EXPECT_EQ(read, expected);
	}
	m_database.EndRows();
}

TEST_F(ResourceDatabaseTest, SmallBoundStringsGetTheirTextCut)
{
	RdbDatabase database;
	database.tables = {Units(106)};
	Write(database);
	ASSERT_TRUE(Load());
	L_FixedString<3> name;
	ASSERT_TRUE(m_database.BeginRows(0));
	m_database.BindColumn(0, &name);
	EXPECT_TRUE(m_database.ReadRow());
	EXPECT_STREQ(name.GetNarrow(), "Pea");
	m_database.EndRows();
}

TEST_F(ResourceDatabaseTest, LookUpsFollowTheRows)
{
	RdbTable table = Units(105);
	table.rows.push_back(Row(9, u"Peasant", {Text(u"again"), Int(1), Real(1)}));
	RdbDatabase database;
	database.tables = {table};
	Write(database);
	ASSERT_TRUE(Load());

	int32_t id = 0;
	EXPECT_TRUE(m_database.FindRow(0, L_String("Peasant"), id));
	EXPECT_EQ(id, 3) << "a name two rows share finds the first";
	EXPECT_TRUE(m_database.FindRow(0, L_String("Archer"), id));
	EXPECT_EQ(id, 5);
	EXPECT_FALSE(m_database.FindRow(0, L_String("peasant"), id));
	EXPECT_EQ(id, -1);

	uint32_t limit = 0;
	EXPECT_TRUE(m_database.GetIdLimit(0, limit));
	EXPECT_EQ(limit, 10u);

	L_String invalid;
	EXPECT_TRUE(m_database.GetInvalidName(invalid, 0));
	EXPECT_STREQ(invalid.GetNarrow(), "UNITINVALID");
}

TEST_F(ResourceDatabaseTest, QueriesFailOutsideTheLoadedDatabase)
{
	RdbDatabase database;
	RdbTable empty;
	empty.typeName = u"Empty";
	database.tables = {Units(106), empty};
	Write(database);

	auto expectFailures = [this](int32_t type)
	{
		uint32_t limit = 0;
		int32_t id = 0;
		L_String out;
		EXPECT_EQ(m_database.FindColumn(type, L_String("Name")), -1);
		EXPECT_FALSE(m_database.FindRow(type, L_String("Peasant"), id));
		EXPECT_EQ(id, -1);
		EXPECT_FALSE(m_database.GetIdLimit(type, limit));
		EXPECT_EQ(limit, 4294967295u);
		EXPECT_EQ(m_database.GetRowCount(type), -1);
		EXPECT_FALSE(m_database.GetTypeFlag(type));
		EXPECT_FALSE(m_database.GetInvalidName(out, type));
		EXPECT_FALSE(m_database.BeginRows(type));
	};
	expectFailures(0); // not loaded yet
	EXPECT_EQ(FindTypeByName(m_database, "Units"), -1);
	ASSERT_TRUE(Load());
	expectFailures(-1);
	expectFailures(2);

	uint32_t limit = 0;
	EXPECT_FALSE(m_database.GetIdLimit(1, limit)) << "a type without rows";
	EXPECT_EQ(m_database.FindColumn(1, L_String("")), -1) << "a type without columns";
	EXPECT_EQ(m_database.GetRowCount(1), 0);

	L_String text;
	EXPECT_FALSE(m_database.BindName(&text)) << "no reading open";
	EXPECT_FALSE(m_database.BindColumn(0, &text));
	EXPECT_FALSE(m_database.SeekRows());
	EXPECT_FALSE(m_database.ReadRow());
	ASSERT_TRUE(m_database.BeginRows(0));
	EXPECT_FALSE(m_database.BindColumn(-1, &text));
	EXPECT_FALSE(m_database.BindColumn(3, &text));
	EXPECT_TRUE(m_database.BindColumn(2, &text));
	m_database.EndRows();
	EXPECT_FALSE(m_database.ReadRow());
}

TEST_F(ResourceDatabaseTest, ReadingStopsAtTheLastRowAndSeekRowsRestarts)
{
	RdbDatabase database;
	database.tables = {Units(102)};
	Write(database);
	ASSERT_TRUE(Load());
	L_String name("untouched");
	ASSERT_TRUE(m_database.BeginRows(0));
	EXPECT_TRUE(m_database.BindName(&name));
	for (int row = 0; row < 3; ++row)
		ASSERT_TRUE(m_database.ReadRow());
	EXPECT_STREQ(name.GetNarrow(), "Archer");
	name.SetNarrow("after");
	EXPECT_FALSE(m_database.ReadRow());
	EXPECT_STREQ(name.GetNarrow(), "after") << "nothing is written past the last row";
	ASSERT_TRUE(m_database.SeekRows());
	ASSERT_TRUE(m_database.ReadRow());
	EXPECT_STREQ(name.GetNarrow(), "Peasant");

	// Beginning another reading ends this one.
	ASSERT_TRUE(m_database.BeginRows(0));
	EXPECT_TRUE(m_database.ReadRow());
	EXPECT_STREQ(name.GetNarrow(), "Peasant") << "the new reading has no bindings yet";
	m_database.EndRows();
}

TEST_F(ResourceDatabaseTest, UnknownKindsLoadButCannotBeRead)
{
	RdbTable table = Decals(104);
	table.columns.push_back({u"Odd", 5});
	table.rows[0].values.push_back({});
	RdbDatabase database;
	database.tables = {table};
	Write(database);
	ASSERT_TRUE(Load());
	EXPECT_EQ(m_database.GetColumnKind(0, 2), 5);
	ASSERT_TRUE(m_database.BeginRows(0));
	EXPECT_FALSE(m_database.ReadRow());
	m_database.EndRows();
}

TEST_F(ResourceDatabaseTest, UnknownVersionsFailAndClear)
{
	struct Case
	{
		const char* what;
		uint32_t indexVersion;
		uint32_t tableVersion;
	};
	const Case cases[] = {
		{"index 103", 103, 106}, {"index 99", 99, 106}, {"table 107", 102, 107}, {"table 99", 102, 99}};
	for (const Case& c : cases)
	{
		RdbDatabase good;
		good.tables = {Units(106)};
		Write(good);
		ASSERT_TRUE(Load());

		RdbDatabase bad;
		bad.tables = {Units(106)};
		std::vector<uint8_t> index = BuildIndexImage(bad);
		std::vector<uint8_t> units = BuildTableImage(bad.tables[0]);
		std::memcpy(index.data(), &c.indexVersion, 4);
		std::memcpy(units.data(), &c.tableVersion, 4);
		WriteBytes(IndexPath(), index);
		WriteBytes(TablePath("Units"), units);
		EXPECT_FALSE(Load()) << c.what;
		EXPECT_FALSE(m_database.IsLoaded()) << c.what;
		EXPECT_EQ(m_database.GetTypeCount(), -1) << c.what;
		EXPECT_EQ(FindTypeByName(m_database, "Units"), -1) << c.what;
	}
}

TEST_F(ResourceDatabaseTest, MissingTableFailsTheLoad)
{
	RdbDatabase database;
	database.tables = {Units(106), Decals(106)};
	Write(database);
	std::filesystem::remove(TablePath("Decals"));
	EXPECT_FALSE(Load());
	EXPECT_FALSE(m_database.IsLoaded());
	EXPECT_FALSE(m_database.Load(L_String((m_folder / "Nothing.rdx").string().c_str())));
}

// A version-104 table written out by hand, so that the reader cannot share a mistake with the
// builder. Its pool repeats "Unit" and "A": ids go by distinct strings in order of first
// appearance, so "B" is id 2 although it is the fourth string.
TEST_F(ResourceDatabaseTest, ReadsAHandWrittenTable)
{
	const std::vector<uint8_t> table = {
		0x68, 0, 0, 0, 0, 0, 0, 0, // version 104
		0x4C, 0, 0, 0, 0, 0, 0, 0, // column section at 76
		0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		0x28, 0, 0, 0, 0, 0, 0, 0, // pool at 40
		4, 0, 0, 0, 28, 0, 0, 0, // 4 strings, 28 bytes
		'U', 0, 'n', 0, 'i', 0, 't', 0, 0, 0, // id 0
		'A', 0, 0, 0, // id 1
		'U', 0, 'n', 0, 'i', 0, 't', 0, 0, 0, // the same as id 0
		'B', 0, 0, 0, // id 2
		// column section at 76
		0x5C, 0, 0, 0, 0, 0, 0, 0, // rows at 92
		1, 0, 0, 0, 1, 0, 0, 0, // one real column
		2, 0, 0, 0, 3, 0, 0, 0, // 2 present rows of 3 stored
		9, 0, 0, 0, 1, 0x00, 0x00, 0x20, 0x40, // id 9: 2.5
		8, 0, 0, 0, 0, // id 8: absent
		6, 0, 0, 0, 1, 0x00, 0x00, 0x80, 0xBF, // id 6: -1.0
		1, 0, 0, 0, 0, // type flag, flags
		0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // unused, label id 0, unused
		2, 0, 0, 0, 1, 0, 0, 0, // 2 row names, 1 column name
		2, 0, 0, 0, 1, 0, 0, 0, // rows "B", "A"
		1, 0, 0, 0, // column "A"
	};
	ASSERT_TRUE(LoadHandWrittenTable("Hand", table));
	EXPECT_STREQ(m_database.GetTypeLabel(0)->GetNarrow(), "Unit");
	EXPECT_STREQ(m_database.GetColumnName(0, 0)->GetNarrow(), "A");
	EXPECT_EQ(ReadAll(0), (std::vector<std::vector<std::string>>{{"B", "2.5"}, {"A", "-1.0"}}));
	uint32_t id = 0;
	EXPECT_TRUE(m_database.GetRowId(0, 1, id));
	EXPECT_EQ(id, 6u);
}

// Loading passes over string values without keeping them, yet must refuse every value that
// reading it would refuse. One version-104 table, one string column, one row of the given value.
TEST_F(ResourceDatabaseTest, StringValuesPassedOverWhileLoadingAreCheckedAsRead)
{
	auto table = [](const std::vector<uint8_t>& value)
	{
		std::vector<uint8_t> bytes = {
			0x68, 0, 0, 0, 0, 0, 0, 0, // version 104
			0x38, 0, 0, 0, 0, 0, 0, 0, // column section at 56
			0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
			0x28, 0, 0, 0, 0, 0, 0, 0, // pool at 40
			2, 0, 0, 0, 8, 0, 0, 0, 'U', 0, 0, 0, 'A', 0, 0, 0, // "U", "A"
			0x48, 0, 0, 0, 0, 0, 0, 0, // rows at 72
			1, 0, 0, 0, 2, 0, 0, 0, // one string column
			1, 0, 0, 0, 1, 0, 0, 0, // 1 present row of 1 stored
			7, 0, 0, 0, 1, // id 7, present
		};
		bytes.insert(bytes.end(), value.begin(), value.end());
		const std::vector<uint8_t> record = {
			0, 0, 0, 0, 0, // flags
			0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // unused, label "U", unused
			1, 0, 0, 0, 1, 0, 0, 0, // 1 row name, 1 column name
			1, 0, 0, 0, 1, 0, 0, 0, // row "A", column "A"
		};
		bytes.insert(bytes.end(), record.begin(), record.end());
		return bytes;
	};
	struct Case
	{
		const char* what;
		std::vector<uint8_t> value;
		const char* text; // null: the load fails
	};
	const Case cases[] = {
		{"wide", {0, 3, 0, 0, 0, 'h', 0, 'i', 0, 0, 0}, "hi"},
		{"narrow", {1, 3, 0, 0, 0, 'h', 'i', 0}, "hi"},
		{"empty", {0, 0, 0, 0, 0}, ""},
		{"narrow flag 2", {2, 1, 0, 0, 0, 0}, nullptr},
		{"4097 characters", {0, 0x02, 0x10, 0, 0}, nullptr},
		{"count -1", {0, 0xFF, 0xFF, 0xFF, 0xFF}, nullptr},
		{"characters cut short", {0, 200, 0, 0, 0, 'h', 0}, nullptr},
	};
	for (const Case& c : cases)
	{
		const bool loaded = LoadHandWrittenTable("Hand", table(c.value));
		EXPECT_EQ(loaded, c.text != nullptr) << c.what;
		if (loaded && c.text)
		{
			EXPECT_EQ(ReadAll(0), (std::vector<std::vector<std::string>>{{"A", c.text}})) << c.what;
		}
	}
}

// Structural faults, each written into a good version-106 table; every one must fail the load.
TEST_F(ResourceDatabaseTest, RefusesInconsistentTables)
{
	RdbTable units = Units(106);
	const std::vector<uint8_t> good = BuildTableImage(units);
	auto u32At = [&good](size_t at)
	{
		uint32_t value;
		std::memcpy(&value, good.data() + at, 4);
		return value;
	};
	const size_t pool = 40;
	const size_t columns = size_t(u32At(8));
	const size_t rows = columns + 8 + 4 + 3 * 4; // row counts
	const size_t tail = good.size();
	// Type record from the end: 5 flag bytes, 5 words, 3 row-name ids, 3 column-name ids, then
	// the row-version table of 1 + 4 + 16 bytes.
	const size_t rowVersions = tail - 21;
	const size_t columnNames = rowVersions - 12;
	const size_t rowNames = columnNames - 12;
	const size_t counts = rowNames - 8;
	const size_t label = counts - 8;

	struct Case
	{
		const char* what;
		size_t at;
		uint32_t value;
	};
	const Case cases[] = {
		{"pool count beyond its bytes", pool, 1000},
		{"pool bytes beyond the file", pool + 4, 0x7FFFFFF0},
		{"pool offset beyond the file", 32, 0xFFFFFF},
		{"column offset beyond the file", 8, 0xFFFFFF},
		{"column count beyond the file", columns + 8, 0x40000000},
		{"stored rows beyond the file", rows + 4, 0x40000000},
		{"more present rows than stored", rows, 5},
		{"fewer present rows than flagged", rows, 2},
		{"row id at the limit", rows + 8, L_ResourceDatabase::RowIdLimit},
		{"row id -1", rows + 8, 0xFFFFFFFF},
		{"label id outside the pool", label, 500},
		{"more row names than rows", counts, 4},
		{"more column names than columns", counts + 4, 4},
		{"row name id outside the pool", rowNames, 500},
		{"column name id outside the pool", columnNames + 8, 500},
		{"row-version count beyond the file", rowVersions + 1, 2},
		{"row-version id outside the pool", rowVersions + 5, 500}};
	for (const Case& c : cases)
	{
		RdbDatabase database;
		database.tables = {units};
		Write(database);
		ASSERT_TRUE(Load()) << c.what;
		std::vector<uint8_t> bad = good;
		std::memcpy(bad.data() + c.at, &c.value, 4);
		WriteBytes(TablePath("Units"), bad);
		EXPECT_FALSE(Load()) << c.what;
		EXPECT_FALSE(m_database.IsLoaded()) << c.what;
	}
}

TEST_F(ResourceDatabaseTest, RefusesHostileIndexCounts)
{
	RdbDatabase database;
	database.tables = {Decals(106)};
	Write(database);
	const std::vector<uint8_t> good = BuildIndexImage(database);
	// Version 102: version, 8 bytes, four empty strings, two flag bytes, then the id count.
	const size_t ids = 4 + 8 + 4 * 5 + 2;
	const size_t versions = ids + 4;
	const size_t types = versions + 4;
	for (size_t at : {ids, versions, types})
	{
		std::vector<uint8_t> bad = good;
		const uint32_t huge = 0x3FFFFFFF;
		std::memcpy(bad.data() + at, &huge, 4);
		WriteBytes(IndexPath(), bad);
		EXPECT_FALSE(Load()) << "count at " << at;
	}
	WriteBytes(IndexPath(), good);
	EXPECT_TRUE(Load());
}

// Every prefix of a table and every single corrupted byte: the load and the reading of every
// row must end with a clear result, never a fault (the sanitizer build runs this too).
TEST_F(ResourceDatabaseTest, TruncatedAndCorruptedTablesFailCleanly)
{
	for (uint32_t version : {102u, 106u})
	{
		RdbDatabase database;
		database.tables = {Units(version)};
		Write(database);
		const std::vector<uint8_t> good = BuildTableImage(database.tables[0]);

		auto tryLoad = [this]
		{
			if (!Load())
				return false;
			ReadAll(0);
			return true;
		};
		for (size_t length = 0; length < good.size(); ++length)
		{
			WriteBytes(TablePath("Units"), std::vector<uint8_t>(good.begin(), good.begin() + length));
			if (version >= 103)
				EXPECT_FALSE(tryLoad()) << "version " << version << ", " << length << " bytes";
			else
				tryLoad(); // the row block of old versions lies at the end and is read later
		}
		for (size_t at = 0; at < good.size(); ++at)
		{
			for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(good[at] ^ 0x01)})
			{
				std::vector<uint8_t> bad = good;
				bad[at] = value;
				WriteBytes(TablePath("Units"), bad);
				tryLoad();
			}
		}
	}
}

// Columns of a kind that stores no value cost no bytes per row, so a small file can describe
// many rows times many such columns. Loading must not walk that product, which for this table
// of under a megabyte is ten billion steps (a load that never ends).
TEST_F(ResourceDatabaseTest, ValuelessColumnsDoNotMultiplyTheLoadByTheRows)
{
	constexpr uint32_t Count = 100000; // columns, and rows
	std::vector<uint8_t> table;
	auto u32 = [&table](uint32_t value)
	{
		for (int i = 0; i < 4; ++i)
			table.push_back(uint8_t(value >> (8 * i)));
	};
	const uint32_t columnSection = 40 + 8 + 2; // after the header and a pool of one empty string
	u32(103);
	u32(0);
	u32(columnSection); // the column section's offset, a u64
	u32(0);
	table.resize(32, 0);
	u32(40); // the pool's offset, a u64
	u32(0);
	u32(1); // one string of two bytes: "", the label
	u32(2);
	table.push_back(0);
	table.push_back(0);
	ASSERT_EQ(table.size(), columnSection);
	u32(0); // the row-block offset, a u64
	u32(0);
	u32(Count);
	for (uint32_t i = 0; i < Count; ++i)
		u32(9); // no value
	u32(Count);
	u32(Count);
	for (uint32_t i = 0; i < Count; ++i)
	{
		u32(i);
		table.push_back(1);
	}
	for (int i = 0; i < 5; ++i)
		table.push_back(0);
	for (int i = 0; i < 5; ++i)
		u32(0); // unused, label "", unused, no row names, no column names

	ASSERT_TRUE(LoadHandWrittenTable("Wide", table));
	EXPECT_EQ(m_database.GetRowCount(0), int32_t(Count));
	EXPECT_EQ(m_database.GetColumnCount(0), int32_t(Count));
}
