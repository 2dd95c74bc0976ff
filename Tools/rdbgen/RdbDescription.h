// The readable form of a resource database that the builder writes: an index naming the types
// and one table per type with its columns, rows and flags. Plain data; texts are UTF-16 as the
// files store them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rdbgen
{

// The column kinds of a table, with the numbers the table files store.
enum ColumnKind : uint32_t
{
	KindInteger = 0, // u32, read back as signed decimal text
	KindReal = 1, // f32
	KindString = 2, // serial string
	KindReference = 3, // u32 row id of another table
	KindText = 4, // serial string
};

constexpr uint32_t OldestIndexVersion = 100;
constexpr uint32_t NewestIndexVersion = 102;
constexpr uint32_t OldestTableVersion = 100;
constexpr uint32_t NewestTableVersion = 106;

// What the engine's reader accepts: texts of at most 4096 characters (its strings hold no
// more) and row ids below 2^24 (the editor sizes arrays by the largest id). A database beyond
// either would be written whole and then refused as a whole when loaded.
constexpr size_t MaxTextLength = 4096;
constexpr uint32_t RowIdLimit = 1u << 24;

struct RdbColumn
{
	std::u16string name;
	uint32_t kind = KindInteger; // any number may be written; kinds above 4 carry no value
};

// One cell: integer and reference kinds use bits as u32, reals as the f32 bit pattern, strings
// use text (stored as narrow code-page bytes when narrow is set, for readers of old files).
struct RdbValue
{
	uint32_t bits = 0;
	std::u16string text;
	bool narrow = false;
};

struct RdbRow
{
	uint32_t id = 0;
	std::u16string name;
	bool present = true; // absent rows are stored (from table version 103) without values
	std::vector<RdbValue> values; // one per column
};

struct RdbTable
{
	std::u16string typeName; // also the table's file name, with ".rtb"
	std::u16string label;
	uint32_t version = NewestTableVersion;
	bool typeFlag = false;
	bool secondFlag = false;
	bool thirdFlag = false;
	std::vector<RdbColumn> columns;
	std::vector<RdbRow> rows;
	std::vector<std::array<std::u16string, 4>> rowVersions; // written by version 106 only
};

struct RdbVersionRecord
{
	uint32_t value = 0;
	std::array<std::u16string, 3> texts;
};

struct RdbDatabase
{
	uint32_t indexVersion = NewestIndexVersion;
	std::u16string title;
	std::vector<uint32_t> ids;
	std::vector<RdbVersionRecord> versions;
	std::vector<RdbTable> tables; // in type order
};

} // namespace rdbgen
