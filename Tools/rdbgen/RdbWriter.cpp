/*
 * Checks a database description, lays out the index and table files as byte vectors and saves them
 * as one set. WriteDatabase runs CheckDatabase first, because the builders index values by column
 * and cast counts without testing them. A table image is written front to back, with offsets left
 * as zero and patched once the place they point to is known. Strings in a table are pooled, and
 * the rest of the image refers to them by id, so the pool must be complete before its bytes are
 * written. The UTF-8 and UTF-16 conversions at the end serve the JSON reader as well as messages
 * and name checks here.
 */
#include "RdbWriter.h"

#include "L_Path.h"
#include "L_SafeSave.h"
#include "L_UserFiles.h"

#include <cctype>
#include <cstring>
#include <set>
#include <unordered_map>

namespace rdbgen
{

namespace
{

// Little-endian image of one file. The serial string form is the engine's: a narrow flag byte,
// a u32 count of characters including the terminator (0 for the empty string), the characters.
class ImageWriter
{
public:
	void U8(uint8_t value) { bytes.push_back(value); }
	void U32(uint32_t value)
	{
		// Shifting puts the low byte first whatever the host's byte order: 103 is written as 67 00
		// 00 00.
		for (int i = 0; i < 4; ++i)
			bytes.push_back(uint8_t(value >> (8 * i)));
	}
	void U64(uint64_t value)
	{
		for (int i = 0; i < 8; ++i)
			bytes.push_back(uint8_t(value >> (8 * i)));
	}
	void Zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
	void Chars(const std::u16string& text)
	{
		for (char16_t c : text)
		{
			bytes.push_back(uint8_t(c));
			bytes.push_back(uint8_t(c >> 8));
		}
	}
	// "hi" becomes 00, 03000000, 6800 6900 0000: the count is 3 because the terminator is
	// included. An empty text is the flag and a zero count, with no terminator after it.
	void String(const std::u16string& text, bool narrow = false)
	{
		U8(narrow ? 1 : 0);
		if (text.empty())
		{
			U32(0);
			return;
		}
		U32(uint32_t(text.size() + 1));
		if (narrow)
		{
			// Narrow text is Windows-1252; the builder only stores the characters that keep
			// their value there (the range below 0x80 and 0xA0 to 0xFF).
			for (char16_t c : text)
				bytes.push_back(uint8_t(c));
			bytes.push_back(0);
		}
		else
		{
			Chars(text);
			U8(0);
			U8(0);
		}
	}
	// Overwrites eight bytes that were written earlier; at + 8 must not exceed Size(), and nothing
	// here checks it.
	void PatchU64(size_t at, uint64_t value)
	{
		for (int i = 0; i < 8; ++i)
			bytes[at + i] = uint8_t(value >> (8 * i));
	}
	size_t Size() const { return bytes.size(); }

	std::vector<uint8_t> bytes;
};

// Distinct strings in order of first use; the id of a string is its position.
class StringPool
{
public:
	// try_emplace leaves an existing entry alone, so a repeated text returns the id of its first
	// use and adds nothing to strings. The id is taken from the size before the text is appended,
	// which keeps ids and positions equal.
	uint32_t Add(const std::u16string& text)
	{
		const auto [at, added] = ids.try_emplace(text, uint32_t(strings.size()));
		if (added)
			strings.push_back(text);
		return at->second;
	}
	std::vector<std::u16string> strings;
	std::unordered_map<std::u16string, uint32_t> ids;
};

// For the characters let through, the low byte is the Windows-1252 code: U+00E9 is stored as E9.
// U+20AC is refused, since cutting it to one byte would give another character.
bool IsNarrowSafe(const std::u16string& text)
{
	for (char16_t c : text)
		if (c >= 0x100 || (c >= 0x80 && c < 0xA0))
			return false;
	return true;
}

// Writes no tag for the kind, so a row can be read only with the column kinds listed earlier in
// the image.
void WriteValue(ImageWriter& out, uint32_t kind, const RdbValue& value)
{
	switch (kind)
	{
	case KindInteger:
	case KindReal:
	case KindReference:
		out.U32(value.bits);
		break;
	case KindString:
	case KindText:
		out.String(value.text, value.narrow);
		break;
	default:
		break; // other kinds carry no value
	}
}

// Needs at least as many values as columns; CheckTable guarantees it, and a direct caller of
// BuildTableImage has to see to it.
void WriteRowValues(ImageWriter& out, const RdbTable& table, const RdbRow& row)
{
	for (size_t c = 0; c < table.columns.size(); ++c)
		WriteValue(out, table.columns[c].kind, row.values[c]);
}

} // namespace

// A NUL would end a pool string early and shift the ids of every later one.
bool CheckText(const std::u16string& text, const std::string& where, std::string& error)
{
	// The length is in UTF-16 units, so a character above U+FFFF counts twice. A text of exactly
	// MaxTextLength passes.
	if (text.size() > MaxTextLength)
	{
		error = where + ": a text of " + std::to_string(text.size()) + " characters (at most " +
			std::to_string(MaxTextLength) + ")";
		return false;
	}
	if (text.find(u'\0') != std::u16string::npos)
	{
		error = where + ": a text holds a NUL character";
		return false;
	}
	return true;
}

// Stops at the first problem and describes it in error. On success error is left untouched.
bool CheckTable(const RdbTable& table, std::string& error)
{
	const std::string name = Utf16ToUtf8(table.typeName);
	if (!CheckText(table.typeName, "table " + name, error) || !CheckText(table.label, "table " + name + ", label", error))
		return false;
	for (const RdbColumn& column : table.columns)
		if (!CheckText(column.name, "table " + name + ", column " + Utf16ToUtf8(column.name), error))
			return false;
	for (const auto& record : table.rowVersions)
		for (const std::u16string& text : record)
			if (!CheckText(text, "table " + name + ", row versions", error))
				return false;
	if (table.version < OldestTableVersion || table.version > NewestTableVersion)
	{
		error = "table " + name + ": version " + std::to_string(table.version) + " cannot be written (100 to 106)";
		return false;
	}
	// The type name becomes the table's file name, so an empty name, a dot name or a separator
	// could lead to a path outside the folder or to no file name at all.
	if (table.typeName.empty() || name == "." || name == ".." ||
		table.typeName.find_first_of(u"\\/:") != std::u16string::npos)
	{
		error = "table \"" + name + "\": the type name must be a plain file name";
		return false;
	}
	for (const RdbRow& row : table.rows)
	{
		const std::string where = "table " + name + ", row " + Utf16ToUtf8(row.name);
		if (!CheckText(row.name, where, error))
			return false;
		if (row.present && row.id >= RowIdLimit)
		{ // the reader never looks at an absent row's id
			error = where + ": id " + std::to_string(row.id) + " (ids stay below " + std::to_string(RowIdLimit) + ")";
			return false;
		}
		// This holds for rows that are not present too, although their values are never written.
		if (row.values.size() != table.columns.size())
		{
			error = "table " + name + ", row " + Utf16ToUtf8(row.name) + ": " + std::to_string(row.values.size()) +
				" values for " + std::to_string(table.columns.size()) + " columns";
			return false;
		}
		for (size_t c = 0; c < row.values.size(); ++c)
		{
			const RdbValue& value = row.values[c];
			// Text left in a cell of another kind is not length-checked, because WriteValue
			// ignores it there. The narrow check below looks only at the cell's own flag, whatever
			// the kind.
			const bool isText = table.columns[c].kind == KindString || table.columns[c].kind == KindText;
			if (isText && !CheckText(value.text, where, error))
				return false;
			if (value.narrow && !IsNarrowSafe(value.text))
			{
				error = "table " + name + ", row " + Utf16ToUtf8(row.name) + ": narrow text outside Windows-1252";
				return false;
			}
		}
	}
	return true;
}

bool CheckDatabase(const RdbDatabase& database, std::string& error)
{
	if (database.indexVersion < OldestIndexVersion || database.indexVersion > NewestIndexVersion)
	{
		error = "index version " + std::to_string(database.indexVersion) + " cannot be written (100 to 102)";
		return false;
	}
	if (!CheckText(database.title, "title", error))
		return false;
	for (const RdbVersionRecord& record : database.versions)
		for (const std::u16string& text : record.texts)
			if (!CheckText(text, "versions", error))
				return false;
	// Table files are found case-insensitively, so two names that differ by case are one file.
	std::set<std::string> seen;
	for (const RdbTable& table : database.tables)
	{
		if (!CheckTable(table, error))
			return false;
		std::string folded = Utf16ToUtf8(table.typeName);
		for (char& c : folded)
			c = char(std::tolower(static_cast<unsigned char>(c)));
		// insert reports false for a name already in the set: "T" followed by "t" ends here.
		if (!seen.insert(folded).second)
		{
			error = "two tables are named " + Utf16ToUtf8(table.typeName);
			return false;
		}
	}
	return true;
}

// The version changes only the middle of the image: 102 has one more empty string, and 100 stores
// two words where later versions store two bytes. The description must already have passed
// CheckDatabase.
std::vector<uint8_t> BuildIndexImage(const RdbDatabase& database)
{
	const uint32_t version = database.indexVersion;
	ImageWriter out;
	out.U32(version);
	out.Zeros(8);
	out.String(database.title);
	out.String(u"");
	out.String(u"");
	if (version == 102)
		out.String(u"");
	if (version == 100)
	{
		out.U32(0);
		out.U32(0);
	}
	else
	{
		out.U8(0);
		out.U8(0);
	}
	out.U32(uint32_t(database.ids.size()));
	for (uint32_t id : database.ids)
		out.U32(id);
	out.U32(uint32_t(database.versions.size()));
	for (const RdbVersionRecord& record : database.versions)
	{
		out.U32(0);
		out.U32(record.value);
		for (const std::u16string& text : record.texts)
			out.String(text);
	}
	out.U32(uint32_t(database.tables.size()));
	// All table numbers come first and all names after them, so the two loops cannot be merged.
	for (size_t i = 0; i < database.tables.size(); ++i)
		out.U32(uint32_t(i));
	for (const RdbTable& table : database.tables)
		out.String(table.typeName);
	return out.bytes;
}

// Layout: header; string pool; column section (row-block offset, kinds, rows, type record,
// row-version table). Tables of versions 103 to 106 store every row once, with its present
// flag, and their row block is that very list: its 8 skipped bytes are the two row counts.
// Tables of versions 100 to 102 store their rows without a flag in the column section, so they
// get a separate row block at the end of the file, in the form row reading expects.
std::vector<uint8_t> BuildTableImage(const RdbTable& table)
{
	const uint32_t version = table.version;
	const bool storesFlags = version >= 103;

	// These pointers refer into table.rows, which stays unchanged while the image is built.
	std::vector<const RdbRow*> rows; // the rows that count: the present ones
	for (const RdbRow& row : table.rows)
		if (row.present)
			rows.push_back(&row);

	StringPool pool;
	// The order of the Add calls fixes the ids: the label is always 0, then come column names,
	// then names of present rows. Names of absent rows never enter the pool.
	const uint32_t labelId = pool.Add(table.label);
	std::vector<uint32_t> columnNameIds, rowNameIds;
	for (const RdbColumn& column : table.columns)
		columnNameIds.push_back(pool.Add(column.name));
	for (const RdbRow* row : rows)
		rowNameIds.push_back(pool.Add(row->name));
	std::vector<std::array<uint32_t, 4>> rowVersionIds;
	// Only version 106 has the row-version table, so other versions must not pool its texts
	// either; they would add strings to the image that nothing refers to. The braces evaluate the
	// four calls from left to right, which keeps the ids predictable.
	if (version == 106)
		for (const auto& record : table.rowVersions)
			rowVersionIds.push_back({pool.Add(record[0]), pool.Add(record[1]), pool.Add(record[2]), pool.Add(record[3])});

	ImageWriter out;
	out.U32(version);
	out.U32(0);
	out.U64(0); // column section, patched below
	out.Zeros(16);
	// The pool directly follows the header. This field sits at offset 4 + 4 + 8 + 16 = 32 and ends
	// the 40 bytes.
	out.U64(TableHeaderSize);

	// Built aside because the byte size goes in front of the characters. For "L", "C" and "a" it
	// is 3 * 4 = 12.
	ImageWriter strings;
	for (const std::u16string& text : pool.strings)
	{
		strings.Chars(text);
		strings.U8(0);
		strings.U8(0);
	}
	out.U32(uint32_t(pool.strings.size()));
	out.U32(uint32_t(strings.Size()));
	out.bytes.insert(out.bytes.end(), strings.bytes.begin(), strings.bytes.end());

	// With that pool the section starts at 40 + 8 + 12 = 60.
	const size_t columnSection = out.Size();
	out.PatchU64(TableColumnOffsetField, columnSection);
	out.U64(0); // row block, patched below
	out.U32(uint32_t(table.columns.size()));
	for (const RdbColumn& column : table.columns)
		out.U32(column.kind);

	if (storesFlags)
	{
		// The offset points at the two counts, not at the first row. With one column and the
		// section at 60 it is 60 + 8 + 4 + 4 = 76.
		out.PatchU64(columnSection, out.Size());
		out.U32(uint32_t(rows.size()));
		out.U32(uint32_t(table.rows.size()));
		for (const RdbRow& row : table.rows)
		{
			out.U32(row.id);
			out.U8(row.present ? 1 : 0);
			// An absent row ends after its flag, five bytes in all; a reader has to test the flag
			// before expecting values.
			if (row.present)
				WriteRowValues(out, table, row);
		}
	}
	else
	{
		out.U32(uint32_t(rows.size()));
		for (const RdbRow* row : rows)
		{
			out.U32(row->id);
			WriteRowValues(out, table, *row);
		}
	}

	// Version 100 stores the type record as six words and the label id. Later versions use five
	// bytes, a zero word and the label id, and from 102 on one more zero word.
	if (version == 100)
	{
		for (uint32_t word : {uint32_t(table.typeFlag), 0u, uint32_t(table.secondFlag), uint32_t(table.thirdFlag), 0u, 0u})
			out.U32(word);
		out.U32(labelId);
	}
	else
	{
		for (bool flag : {table.typeFlag, false, table.secondFlag, table.thirdFlag, false})
			out.U8(flag ? 1 : 0);
		out.U32(0);
		out.U32(labelId);
		if (version >= 102)
			out.U32(0);
	}
	// Both counts precede both lists. Row name ids follow the order of the present rows, which is
	// how a name finds its row.
	out.U32(uint32_t(rowNameIds.size()));
	out.U32(uint32_t(columnNameIds.size()));
	for (uint32_t id : rowNameIds)
		out.U32(id);
	for (uint32_t id : columnNameIds)
		out.U32(id);

	if (version == 106)
	{
		out.U8(0);
		out.U32(uint32_t(rowVersionIds.size()));
		for (const auto& record : rowVersionIds)
			for (uint32_t id : record)
				out.U32(id);
	}

	// The rows are repeated with a flag of 1, since absent rows were dropped earlier. The block
	// comes last, so its offset is known only now.
	if (!storesFlags)
	{
		out.PatchU64(columnSection, out.Size());
		out.U32(uint32_t(rows.size()));
		out.U32(uint32_t(rows.size()));
		for (const RdbRow* row : rows)
		{
			out.U32(row->id);
			out.U8(1);
			WriteRowValues(out, table, *row);
		}
	}
	return out.bytes;
}

bool WriteDatabase(const RdbDatabase& database, const std::string& indexPath, std::string& error)
{
	if (!CheckDatabase(database, error))
		return false;
	L_String index;
	if (!UserProgramPath(indexPath.c_str(), index, error))
		return false;
	L_String folder;
	index.GetDirectory(folder, true);
	// The whole set is written aside before anything is renamed, and the index last: a failure
	// leaves the old index with its own tables.
	L_SafeSave save;
	for (const RdbTable& table : database.tables)
	{
		// Starts again from the folder for each table, because Append changes the path it is
		// called on.
		L_String tablePath(folder);
		L_String name;
		name.SetWide(table.typeName.c_str(), uint32_t(table.typeName.size()));
		tablePath.Append(name);
		tablePath.AppendNarrow(".rtb");
		const std::vector<uint8_t> image = BuildTableImage(table);
		if (!save.WriteBytes(tablePath, image.data(), image.size()))
			break;
	}
	const std::vector<uint8_t> image = BuildIndexImage(database);
	if (!save.WriteBytes(index, image.data(), image.size()) || !save.Commit())
	{
		error = save.GetFailure();
		return false;
	}
	return true;
}

// Decodes strictly: stray continuation bytes, cut sequences, overlong forms, surrogates and values
// above 0x10FFFF give false. out is cleared first and may hold the part decoded before the
// failure.
bool Utf8ToUtf16(const std::string& in, std::u16string& out)
{
	out.clear();
	for (size_t i = 0; i < in.size();)
	{
		const unsigned char lead = static_cast<unsigned char>(in[i]);
		uint32_t code;
		size_t extra;
		if (lead < 0x80)
		{
			code = lead;
			extra = 0;
		}
		else if ((lead & 0xE0) == 0xC0)
		{
			code = lead & 0x1F;
			extra = 1;
		}
		else if ((lead & 0xF0) == 0xE0)
		{
			code = lead & 0x0F;
			extra = 2;
		}
		else if ((lead & 0xF8) == 0xF0)
		{
			code = lead & 0x07;
			extra = 3;
		}
		else
		{
			return false;
		}
		// The last byte of the sequence would be at i + extra, so this catches a text that ends in
		// the middle of a character.
		if (i + extra >= in.size())
			return false;
		for (size_t k = 1; k <= extra; ++k)
		{
			const unsigned char next = static_cast<unsigned char>(in[i + k]);
			if ((next & 0xC0) != 0x80)
				return false;
			code = (code << 6) | (next & 0x3F);
		}
		// Indexed by the number of continuation bytes. C0 80 decodes to 0, which is below the 0x80
		// a two-byte form must reach, and is refused as overlong.
		static constexpr uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
		if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
			return false;
		if (code >= 0x10000)
		{
			// U+1F600 leaves 0xF600; its upper ten bits give D83D and its lower ten give DE00.
			code -= 0x10000;
			out.push_back(char16_t(0xD800 + (code >> 10)));
			out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
		}
		else
		{
			out.push_back(char16_t(code));
		}
		i += extra + 1;
	}
	return true;
}

// Has no failure result. A surrogate without its partner goes through the three-byte branch, so
// D800 becomes ED A0 80, which Utf8ToUtf16 would refuse.
std::string Utf16ToUtf8(const std::u16string& in)
{
	std::string out;
	for (size_t i = 0; i < in.size(); ++i)
	{
		uint32_t code = in[i];
		if (code >= 0xD800 && code < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000)
		{
			// The reverse of the split above: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
			// The second unit is then skipped.
			code = 0x10000 + ((code - 0xD800) << 10) + (in[i + 1] - 0xDC00);
			++i;
		}
		if (code < 0x80)
		{
			out.push_back(char(code));
		}
		else if (code < 0x800)
		{
			// U+00E9 becomes C3 A9: the upper bits 3 go into the lead byte and the lower six,
			// 0x29, into the next.
			out.push_back(char(0xC0 | (code >> 6)));
			out.push_back(char(0x80 | (code & 0x3F)));
		}
		else if (code < 0x10000)
		{
			out.push_back(char(0xE0 | (code >> 12)));
			out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
			out.push_back(char(0x80 | (code & 0x3F)));
		}
		else
		{
			out.push_back(char(0xF0 | (code >> 18)));
			out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
			out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
			out.push_back(char(0x80 | (code & 0x3F)));
		}
	}
	return out;
}

} // namespace rdbgen
