#include "L_ResourceDatabase.h"

#include "L_Path.h"

#include <bit>
#include <climits>
#include <cstring>

namespace
{

// The smallest serial string: its narrow flag and its count.
constexpr uint64_t SerialStringSize = 5;

// True when count records of at least unit bytes each can still follow in the file.
bool Fits(L_File& file, uint64_t count, uint64_t unit)
{
	uint64_t remaining = 0;
	return file.GetRemaining(remaining) && count <= remaining / unit;
}

bool ReadU64(L_File& file, uint64_t& value)
{
	return file.Read(&value, 8, 1);
}

bool SkipBytes(L_File& file, uint64_t count)
{
	return Fits(file, count, 1) && file.Skip(int64_t(count));
}

bool SeekTo(L_File& file, uint64_t position)
{
	return position <= uint64_t(INT64_MAX) && file.Seek(int64_t(position));
}

// The name of rows beyond the type record's row names.
const L_String& NoRowName()
{
	static const L_String empty;
	return empty;
}

} // namespace

// Reads one value of a row into out (null: pass over it). A kind without a value is an error
// here; loading passes over such columns (ReadRows).
bool L_ResourceDatabase::ReadValue(L_FileCursor& rows, uint32_t kind, L_String* out)
{
	uint32_t word = 0;
	switch (kind)
	{
	case KindInteger:
	case KindReference:
		if (!rows.ReadU32(word))
			return false;
		if (out)
			out->SetInt(int32_t(word));
		return true;
	case KindReal:
		if (!rows.ReadU32(word))
			return false;
		if (out)
			out->SetFloat(std::bit_cast<float>(word), 5);
		return true;
	case KindString:
	case KindText:
		if (!out)
			return L_String::Skip(rows); // checked as reading it would, but not copied
		// A growable binding takes the text straight from the file; a bound string of fixed
		// capacity takes it through a growable one, so that a long text is cut rather than
		// failing the row.
		if (out->IsGrowable())
			return out->Read(rows);
		if (!m_scratch.Read(rows))
			return false;
		out->Copy(m_scratch);
		return true;
	default:
		return false;
	}
}

L_ResourceDatabase::L_ResourceDatabase() = default;

L_ResourceDatabase::~L_ResourceDatabase()
{
	Clear();
}

L_ResourceDatabase& GetResourceDatabase()
{
	static L_ResourceDatabase database;
	return database;
}

// Loading.

bool L_ResourceDatabase::Load(const L_String& indexPath)
{
	Clear();
	m_failure.clear();
	m_badValue = false;
	if (!OpenIndex(indexPath))
	{
		Clear();
		return false;
	}
	for (Type& type : m_types)
	{
		if (!OpenTable(type))
		{
			Clear();
			return false;
		}
	}
	m_loaded = true;
	return true;
}

bool L_ResourceDatabase::BadValue()
{
	m_badValue = true;
	return false;
}

// The message of a failed index or table: the file as the system names it, then why. A read or
// a count that finds the file ending first is a file cut short; the checks of values say so
// through BadValue.
bool L_ResourceDatabase::Failed(const L_File& file, const L_String& path)
{
	if (m_failure.empty())
	{
		m_failure = ShownPath(path) + ": ";
		if (!file.IsOpen())
			m_failure += "cannot be opened";
		else
			m_failure += std::string(m_badValue ? "a bad value in its " : "cut short in its ") + m_part;
	}
	m_badValue = false;
	return false;
}

void L_ResourceDatabase::Clear()
{
	EndRows();
	m_indexPath.Clear();
	m_loaded = false;
	m_title.Clear();
	std::vector<uint32_t>().swap(m_idList);
	std::vector<VersionRecord>().swap(m_versionList);
	std::vector<Type>().swap(m_types);
	m_typeIndex.Clear();
}

bool L_ResourceDatabase::OpenIndex(const L_String& path)
{
	m_indexPath.Copy(path);
	L_File file;
	if (m_indexPath.GetLength() != path.GetLength())
	{
		m_failure = ShownPath(path) + ": the path is too long"; // cut at the capacity it names another file
		return false;
	}
	if (!file.Open(m_indexPath) || !ReadIndex(file))
		return Failed(file, m_indexPath);
	return true;
}

bool L_ResourceDatabase::ReadIndex(L_File& file)
{
	m_part = "header";
	uint32_t version = 0;
	if (!file.ReadU32(version))
		return false;
	if (version < OldestIndexVersion || version > NewestIndexVersion)
	{
		m_failure = ShownPath(m_indexPath) + ": index version " + std::to_string(version) + " is not " +
			std::to_string(OldestIndexVersion) + " to " + std::to_string(NewestIndexVersion);
		return false;
	}
	L_String unused;
	if (!SkipBytes(file, 8) || !m_title.Read(file) || !unused.Read(file) || !unused.Read(file))
		return false;
	if (version == 102 && !unused.Read(file))
		return false;
	if (!SkipBytes(file, version == 100 ? 8 : 2))
		return false;

	m_part = "id list";
	uint32_t count = 0;
	if (!file.ReadU32(count) || !Fits(file, count, 4))
		return false;
	m_idList.resize(count);
	if (!file.Read(m_idList.data(), 4, count))
		return false;

	m_part = "version list";
	if (!file.ReadU32(count) || !Fits(file, count, 8 + 3 * SerialStringSize))
		return false;
	m_versionList.resize(count);
	for (VersionRecord& record : m_versionList)
	{
		if (!SkipBytes(file, 4) || !file.ReadU32(record.value))
			return false;
		for (L_String& text : record.texts)
			if (!text.Read(file))
				return false;
	}

	m_part = "type list";
	if (!file.ReadU32(count) || !Fits(file, count, 4 + SerialStringSize))
		return false;
	m_types.resize(count);
	m_typeIndex.Reserve(count);
	if (!SkipBytes(file, uint64_t(count) * 4))
		return false;

	// Tables lie in the index's folder. Paths use '\' inside the program; a system path given
	// by a test or a command line may use '/'.
	uint32_t folderLength = 0;
	for (uint32_t i = 0; i < m_indexPath.GetLength(); ++i)
		if (m_indexPath[i] == u'\\' || m_indexPath[i] == u'/')
			folderLength = i + 1;
	const L_String extension(u".rtb");
	for (uint32_t i = 0; i < count; ++i)
	{
		Type& type = m_types[i];
		if (!type.name.Read(file))
			return false;
		type.tablePath.SetWide(m_indexPath.GetText(), folderLength);
		type.tablePath.Append(type.name);
		type.tablePath.Append(extension);
		if (type.tablePath.GetLength() != folderLength + type.name.GetLength() + extension.GetLength())
			return BadValue(); // too long for a path
		m_typeIndex.Insert(i, [this](uint32_t k) -> const L_String&
			{ return m_types[k].name; });
	}
	return true;
}

bool L_ResourceDatabase::OpenTable(Type& type)
{
	L_File file;
	if (!file.Open(type.tablePath) || !ReadTable(file, type))
		return Failed(file, type.tablePath);
	return true;
}

bool L_ResourceDatabase::ReadTable(L_File& file, Type& type)
{
	m_part = "header";
	uint64_t columnOffset = 0, poolOffset = 0;
	if (!file.ReadU32(type.version) || !SkipBytes(file, 4) || !ReadU64(file, columnOffset) || !SkipBytes(file, 16) ||
		!ReadU64(file, poolOffset))
		return false;
	if (type.version < OldestTableVersion || type.version > NewestTableVersion)
	{
		m_failure = ShownPath(type.tablePath) + ": table version " + std::to_string(type.version) + " is not " +
			std::to_string(OldestTableVersion) + " to " + std::to_string(NewestTableVersion);
		return false;
	}

	m_part = "string pool";
	if (!SeekTo(file, poolOffset) || !ReadPool(file, type))
		return false;
	m_part = "rows";
	if (!SeekTo(file, columnOffset) || !ReadRows(file, type))
		return false;
	m_part = "type record";
	if (!ReadTypeRecord(file, type))
		return false;
	m_part = "row versions";
	if (type.version == 106 && !ReadRowVersions(file, type))
		return false;

	type.rowIndex.Reserve(uint32_t(type.rows.size()));
	type.idLimit = 0;
	for (uint32_t i = 0; i < type.rows.size(); ++i)
	{
		type.rowIndex.Insert(i, [&type](uint32_t k) -> const L_String&
			{ return RowName(type, k); });
		if (type.rows[i].id + 1 > type.idLimit)
			type.idLimit = type.rows[i].id + 1;
	}
	return true;
}

// The pool: u32 count, u32 byte size, then count NUL-terminated UTF-16 strings. A string's id
// is its place among the distinct strings, so an equal string later in the pool is the same id.
bool L_ResourceDatabase::ReadPool(L_File& file, Type& type)
{
	uint32_t count = 0, byteSize = 0;
	if (!file.ReadU32(count) || !file.ReadU32(byteSize) || !Fits(file, byteSize, 1))
		return false;
	if (count > byteSize / 2)
		return BadValue();
	std::vector<char16_t> units(byteSize / 2);
	if (!file.Read(units.data(), 2, units.size()) || !SkipBytes(file, byteSize % 2))
		return false;
	// Each string is tried at the end of the text block, and stays there when it is new. The
	// room is reserved up front: moving the strings would copy every one of them.
	type.text.assign(units.size(), 0);
	std::vector<PoolText>& strings = type.strings;
	strings.clear();
	strings.reserve(count);
	L_NameIndex distinct;
	distinct.Reserve(count);
	size_t at = 0, kept = 0;
	for (uint32_t i = 0; i < count; ++i)
	{
		size_t length = 0;
		while (at + length < units.size() && units[at + length] != 0)
			++length;
		if (at + length == units.size() || length > L_String::MaxCapacity)
			return BadValue(); // no terminator, or longer than any string holds
		strings.emplace_back(uint32_t(length), type.text.data() + kept);
		strings.back().SetWide(units.data() + at, uint32_t(length));
		if (distinct.Insert(uint32_t(strings.size() - 1), [&strings](uint32_t k) -> const L_String&
				{ return strings[k]; }))
			kept += length + 1;
		else
			strings.pop_back();
		at += length + 1;
	}
	return true;
}

bool L_ResourceDatabase::PoolString(const Type& type, uint32_t id, L_String& out)
{
	if (id >= type.strings.size())
		return false;
	out.Copy(type.strings[id]);
	return true;
}

const L_String& L_ResourceDatabase::RowName(const Type& type, uint32_t row)
{
	const uint32_t name = type.rows[row].name;
	return name == NoName ? NoRowName() : type.strings[name];
}

// The column section up to the type record: the row-block offset, the column kinds and the
// rows. Versions 100 to 102 store every row with its values; later versions store a present
// flag per row, and only present rows have values and count as rows.
bool L_ResourceDatabase::ReadRows(L_File& file, Type& type)
{
	uint32_t columnCount = 0;
	if (!ReadU64(file, type.rowBlockOffset) || !file.ReadU32(columnCount) || !Fits(file, columnCount, 4))
		return false;
	type.columns.resize(columnCount);
	// Loading only passes over the values: a run of 4-byte values is one read, a string one
	// step (0 below). Only kinds that store a value cost anything, and every step takes bytes of
	// the file, so rows x steps stays bounded by the file's size; counting the valueless kinds
	// too would let a table of a few hundred kilobytes cost billions of steps.
	constexpr uint32_t LongestRun = 64;
	std::vector<uint32_t> steps;
	for (Column& column : type.columns)
	{
		if (!file.ReadU32(column.kind))
			return false;
		if (column.kind == KindString || column.kind == KindText)
			steps.push_back(0);
		else if (column.kind <= KindText && !steps.empty() && steps.back() != 0 && steps.back() < LongestRun)
			++steps.back();
		else if (column.kind <= KindText)
			steps.push_back(1);
	}

	uint32_t rowCount = 0, storedCount = 0;
	if (!file.ReadU32(rowCount))
		return false;
	const bool flagged = type.version >= FirstFlaggedTableVersion;
	if (flagged)
	{
		if (!file.ReadU32(storedCount))
			return false;
		if (rowCount > storedCount)
			return BadValue();
		if (!Fits(file, storedCount, 5))
			return false;
	}
	else
	{
		if (!Fits(file, rowCount, 4))
			return false;
		storedCount = rowCount;
	}
	type.rows.resize(rowCount);

	uint32_t present = 0;
	uint32_t words[LongestRun];
	for (uint32_t i = 0; i < storedCount; ++i)
	{
		uint8_t idAndFlag[5] = {0, 0, 0, 0, 1};
		if (!file.Read(idAndFlag, 1, flagged ? 5 : 4))
			return false;
		if (idAndFlag[4] == 0)
			continue;
		uint32_t id;
		std::memcpy(&id, idAndFlag, 4);
		if (present == rowCount || id >= RowIdLimit)
			return BadValue();
		type.rows[present++].id = id;
		for (const uint32_t step : steps)
			if (step == 0 ? !L_String::Skip(file) : !file.Read(words, 4, step))
				return false;
	}
	return present == rowCount || BadValue();
}

// The type record: flags, the label, and the string ids that name the rows and the columns.
bool L_ResourceDatabase::ReadTypeRecord(L_File& file, Type& type)
{
	uint32_t labelId = 0, rowNames = 0, columnNames = 0;
	if (type.version == 100)
	{
		uint32_t words[9];
		if (!file.Read(words, 4, 9))
			return false;
		type.typeFlag = words[0] != 0;
		type.secondFlag = words[2] != 0;
		type.thirdFlag = words[3] != 0;
		labelId = words[6];
		rowNames = words[7];
		columnNames = words[8];
	}
	else
	{
		uint8_t flags[5];
		if (!file.Read(flags, 1, 5) || !SkipBytes(file, 4) || !file.ReadU32(labelId) ||
			(type.version >= 102 && !SkipBytes(file, 4)) || !file.ReadU32(rowNames) || !file.ReadU32(columnNames))
			return false;
		type.typeFlag = flags[0] != 0;
		type.secondFlag = flags[2] != 0;
		type.thirdFlag = flags[3] != 0;
	}
	if (rowNames > type.rows.size() || columnNames > type.columns.size() || !PoolString(type, labelId, type.label))
		return BadValue();
	for (uint32_t i = 0; i < rowNames; ++i)
	{
		uint32_t id = 0;
		if (!file.ReadU32(id))
			return false;
		if (id >= type.strings.size())
			return BadValue();
		type.rows[i].name = id;
	}
	for (uint32_t i = 0; i < columnNames; ++i)
	{
		uint32_t id = 0;
		if (!file.ReadU32(id))
			return false;
		if (!PoolString(type, id, type.columns[i].name))
			return BadValue();
	}
	return true;
}

bool L_ResourceDatabase::ReadRowVersions(L_File& file, Type& type)
{
	uint32_t count = 0;
	if (!SkipBytes(file, 1) || !file.ReadU32(count) || !Fits(file, count, 16))
		return false;
	type.rowVersions.resize(count);
	for (RowVersion& record : type.rowVersions)
		for (uint32_t& id : record.ids)
		{
			if (!file.ReadU32(id))
				return false;
			if (id >= type.strings.size())
				return BadValue();
		}
	return true;
}

// Queries.

const L_ResourceDatabase::Type* L_ResourceDatabase::GetType(int32_t type) const
{
	if (!m_loaded || type < 0 || uint32_t(type) >= m_types.size())
		return nullptr;
	return &m_types[type];
}

int32_t L_ResourceDatabase::FindType(const L_String& name) const
{
	if (!m_loaded)
		return -1;
	return m_typeIndex.Find(name, [this](uint32_t k) -> const L_String&
		{ return m_types[k].name; });
}

int32_t L_ResourceDatabase::FindColumn(int32_t type, const L_String& name) const
{
	const Type* t = GetType(type);
	if (!t)
		return -1;
	for (uint32_t i = 0; i < t->columns.size(); ++i)
		if (t->columns[i].name == name)
			return int32_t(i);
	return -1;
}

bool L_ResourceDatabase::FindRow(int32_t type, const L_String& name, int32_t& id) const
{
	id = -1;
	const Type* t = GetType(type);
	if (!t)
		return false;
	const int32_t row = t->rowIndex.Find(name, [t](uint32_t k) -> const L_String&
		{ return RowName(*t, k); });
	if (row < 0)
		return false;
	id = int32_t(t->rows[row].id);
	return true;
}

bool L_ResourceDatabase::GetIdLimit(int32_t type, uint32_t& limit) const
{
	limit = 0xFFFFFFFFu;
	const Type* t = GetType(type);
	if (!t || t->rows.empty())
		return false;
	limit = t->idLimit;
	return true;
}

int32_t L_ResourceDatabase::GetRowCount(int32_t type) const
{
	const Type* t = GetType(type);
	return t ? int32_t(t->rows.size()) : -1;
}

bool L_ResourceDatabase::GetTypeFlag(int32_t type) const
{
	const Type* t = GetType(type);
	return t && t->typeFlag;
}

bool L_ResourceDatabase::GetInvalidName(L_String& out, int32_t type) const
{
	const Type* t = GetType(type);
	if (!t)
		return false;
	out.Copy(t->label);
	out.Append(L_String(u"INVALID"));
	out.ToUpper();
	return true;
}

int32_t L_ResourceDatabase::GetTypeCount() const
{
	return m_loaded ? int32_t(m_types.size()) : -1;
}

const L_String* L_ResourceDatabase::GetTypeName(int32_t type) const
{
	const Type* t = GetType(type);
	return t ? &t->name : nullptr;
}

const L_String* L_ResourceDatabase::GetTypeLabel(int32_t type) const
{
	const Type* t = GetType(type);
	return t ? &t->label : nullptr;
}

const L_String* L_ResourceDatabase::GetTablePath(int32_t type) const
{
	const Type* t = GetType(type);
	return t ? &t->tablePath : nullptr;
}

int32_t L_ResourceDatabase::GetColumnCount(int32_t type) const
{
	const Type* t = GetType(type);
	return t ? int32_t(t->columns.size()) : -1;
}

const L_String* L_ResourceDatabase::GetColumnName(int32_t type, int32_t column) const
{
	const Type* t = GetType(type);
	if (!t || column < 0 || uint32_t(column) >= t->columns.size())
		return nullptr;
	return &t->columns[column].name;
}

int32_t L_ResourceDatabase::GetColumnKind(int32_t type, int32_t column) const
{
	const Type* t = GetType(type);
	if (!t || column < 0 || uint32_t(column) >= t->columns.size())
		return -1;
	return int32_t(t->columns[column].kind);
}

bool L_ResourceDatabase::GetRowId(int32_t type, int32_t row, uint32_t& id) const
{
	const Type* t = GetType(type);
	if (!t || row < 0 || uint32_t(row) >= t->rows.size())
		return false;
	id = t->rows[row].id;
	return true;
}

const L_String* L_ResourceDatabase::GetRowName(int32_t type, int32_t row) const
{
	const Type* t = GetType(type);
	if (!t || row < 0 || uint32_t(row) >= t->rows.size())
		return nullptr;
	return &RowName(*t, uint32_t(row));
}

// Row reading.

bool L_ResourceDatabase::BeginRows(int32_t type)
{
	EndRows();
	const Type* t = GetType(type);
	if (!t)
		return false;
	m_bindings.assign(t->columns.size(), nullptr);
	m_currentType = type;
	if (!m_table.Open(t->tablePath) || !SeekRows())
	{
		EndRows();
		return false;
	}
	return true;
}

bool L_ResourceDatabase::BindName(L_String* name)
{
	if (m_currentType < 0)
		return false;
	m_nameBinding = name;
	return true;
}

bool L_ResourceDatabase::BindColumn(int32_t column, L_String* value)
{
	if (m_currentType < 0 || column < 0 || uint32_t(column) >= m_bindings.size())
		return false;
	m_bindings[column] = value;
	return true;
}

bool L_ResourceDatabase::SeekRows()
{
	const Type* t = GetType(m_currentType);
	m_rows.reset();
	if (!t || !m_table.IsOpen() || !SeekTo(m_table, t->rowBlockOffset) || !SkipBytes(m_table, RowBlockSkip))
		return false;
	m_rows.emplace(m_table);
	m_currentRow = 0;
	return true;
}

bool L_ResourceDatabase::ReadRow()
{
	const Type* t = GetType(m_currentType);
	if (!t || !m_rows || m_currentRow >= t->rows.size())
		return false;
	uint8_t idAndFlag[5]; // the id, which the structure already has, and the present flag
	do
	{
		if (!m_rows->Read(idAndFlag, 1, sizeof idAndFlag))
			return false;
	} while (idAndFlag[4] == 0);
	if (m_nameBinding)
		m_nameBinding->Copy(RowName(*t, m_currentRow));
	for (uint32_t i = 0; i < t->columns.size(); ++i)
		if (!ReadValue(*m_rows, t->columns[i].kind, m_bindings[i]))
			return false;
	++m_currentRow;
	return true;
}

void L_ResourceDatabase::EndRows()
{
	m_bindings.clear();
	m_nameBinding = nullptr;
	m_rows.reset();
	if (m_table.IsOpen())
		m_table.Close();
	m_currentType = -1;
	m_currentRow = 0;
}
