// The game's resource database: an index (".rdx") naming the resource types and one table
// (".rtb") per type beside it. Load reads the structure of every table at once (columns, row
// ids and names); the values of one type's rows are then streamed on demand and handed over as
// text into L_Strings that the caller binds. One process-wide instance, user-interface thread.
#pragma once

#include "CNameList.h"
#include "L_File.h"
#include "L_FileCursor.h"
#include "L_FixedString.h"
#include "L_NameIndex.h"
#include "L_String.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class L_ResourceDatabase
{
public:
	// Format numbers.
	static constexpr uint32_t OldestIndexVersion = 100;
	static constexpr uint32_t NewestIndexVersion = 102;
	static constexpr uint32_t OldestTableVersion = 100;
	static constexpr uint32_t NewestTableVersion = 106;
	static constexpr uint32_t FirstFlaggedTableVersion = 103; // rows carry a present flag
	static constexpr uint32_t TableHeaderSize = 40;
	static constexpr uint32_t RowBlockSkip = 8;
	enum ColumnKind : uint32_t
	{
		KindInteger = 0,
		KindReal = 1,
		KindString = 2,
		KindReference = 3,
		KindText = 4
	};
	// Row ids size the editor's id-indexed arrays, so a table whose ids reach this limit is
	// refused rather than making the editor allocate billions of records.
	static constexpr uint32_t RowIdLimit = 1u << 24;

	L_ResourceDatabase();
	~L_ResourceDatabase();
	L_ResourceDatabase(const L_ResourceDatabase&) = delete;
	L_ResourceDatabase& operator=(const L_ResourceDatabase&) = delete;

	// Loading. Load clears first; on failure everything is cleared again, and GetLoadFailure
	// names the file (as a system path) and why: it cannot be opened, its version is not read,
	// it is cut short inside a part, or a part holds a bad value ("Units.rtb: cut short in its
	// rows").
	bool Load(const L_String& indexPath);
	void Clear();
	bool IsLoaded() const { return m_loaded; }
	const std::string& GetLoadFailure() const { return m_failure; }

	// Queries; each gives its failure value (-1, false) when not loaded or for a bad type.
	// Names compare case-sensitively.
	int32_t FindType(const L_String& name) const;
	int32_t FindColumn(int32_t type, const L_String& name) const;
	bool FindRow(int32_t type, const L_String& name, int32_t& id) const; // first row of that name
	bool GetIdLimit(int32_t type, uint32_t& limit) const; // largest id + 1; 4294967295 on failure
	int32_t GetRowCount(int32_t type) const;
	bool GetTypeFlag(int32_t type) const;
	bool GetInvalidName(L_String& out, int32_t type) const; // label + "INVALID", upper case

	// Structure, for tools and tests.
	int32_t GetTypeCount() const;
	const L_String* GetTypeName(int32_t type) const;
	const L_String* GetTypeLabel(int32_t type) const;
	const L_String* GetTablePath(int32_t type) const;
	int32_t GetColumnCount(int32_t type) const;
	const L_String* GetColumnName(int32_t type, int32_t column) const;
	int32_t GetColumnKind(int32_t type, int32_t column) const; // -1 for a bad column
	bool GetRowId(int32_t type, int32_t row, uint32_t& id) const;
	const L_String* GetRowName(int32_t type, int32_t row) const;
	const L_String& GetTitle() const { return m_title; }

	// Row reading: BeginRows, the bindings, SeekRows, ReadRow until false, EndRows. Bound
	// strings must outlive the reading; they receive values only for rows actually read.
	bool BeginRows(int32_t type);
	bool BindName(L_String* name);
	bool BindColumn(int32_t column, L_String* value);
	bool SeekRows();
	bool ReadRow();
	void EndRows();

private:
	struct Column
	{
		L_String name;
		uint32_t kind = 0;
	};
	// A pool string left where its table's text block holds it.
	struct PoolText : L_String
	{
		PoolText(uint32_t length, char16_t* buffer) : L_String(length, buffer, false) {}
	};
	static constexpr uint32_t NoName = 0xFFFFFFFFu;
	struct Row
	{
		uint32_t id = 0;
		uint32_t name = NoName; // an index into the type's strings
	};
	struct RowVersion
	{
		uint32_t ids[4] = {};
	};
	struct Type
	{
		L_String name;
		L_PathString tablePath;
		L_String label;
		uint32_t version = 0;
		uint64_t rowBlockOffset = 0;
		bool typeFlag = false;
		bool secondFlag = false;
		bool thirdFlag = false;
		uint32_t idLimit = 0;
		std::vector<Column> columns;
		std::vector<Row> rows;
		std::vector<RowVersion> rowVersions;
		// The table's distinct pool strings, which the row names index, so that thousands of
		// rows sharing a few hundred names cost no string each; their text lies in one block.
		std::vector<char16_t> text;
		std::vector<PoolText> strings;
		L_NameIndex rowIndex; // first row of each name, for FindRow
	};
	bool OpenIndex(const L_String& path);
	bool ReadIndex(L_File& file);
	bool OpenTable(Type& type);
	bool ReadTable(L_File& file, Type& type);
	// Failure reports: a value the checks refused (anything else that fails is a file cut short
	// inside m_part), and the message naming the file.
	bool BadValue();
	bool Failed(const L_File& file, const L_String& path);
	bool ReadPool(L_File& file, Type& type);
	bool ReadRows(L_File& file, Type& type);
	bool ReadTypeRecord(L_File& file, Type& type);
	bool ReadRowVersions(L_File& file, Type& type);
	bool ReadValue(L_FileCursor& rows, uint32_t kind, L_String* out);
	static bool PoolString(const Type& type, uint32_t id, L_String& out);
	static const L_String& RowName(const Type& type, uint32_t row);
	const Type* GetType(int32_t type) const;

	// The loaded structure.
	L_PathString m_indexPath;
	bool m_loaded = false;
	L_String m_title;
	std::vector<uint32_t> m_idList;
	struct VersionRecord
	{
		uint32_t value = 0;
		L_String texts[3];
	};
	std::vector<VersionRecord> m_versionList;
	std::vector<Type> m_types;
	L_NameIndex m_typeIndex;
	L_String m_scratch; // a string value on its way to its binding

	// Why the last load failed.
	const char* m_part = "";
	bool m_badValue = false;
	std::string m_failure;

	// The row reader: rows are taken through a cursor over the table's file, held from
	// SeekRows to EndRows, so that a value costs a copy rather than a call.
	L_File m_table;
	std::optional<L_FileCursor> m_rows;
	int32_t m_currentType = -1;
	uint32_t m_currentRow = 0;
	std::vector<L_String*> m_bindings;
	L_String* m_nameBinding = nullptr;
};

// The one instance the editor reads.
L_ResourceDatabase& GetResourceDatabase();
