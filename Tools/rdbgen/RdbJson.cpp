/*
 * Turns the JSON text of one table or of a whole database into the structures that the image
 * builder takes. The text is parsed without exceptions, then a Reader walks the tree from table to
 * columns, rows and cells, converting texts to UTF-16 as it goes. The steps share one error string
 * and report success as a bool, so the first failure stops the walk and its message reaches the
 * caller. That string has to be empty when a walk starts, because some checks read it to learn
 * whether a deeper step has already reported. Limits of the file format, such as version ranges
 * and text lengths, are not checked here but by CheckDatabase.
 */
#include "RdbJson.h"

#include "RdbWriter.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <limits>

namespace rdbgen
{

namespace
{

using Json = nlohmann::json;

// Every accessor checks the type first: nlohmann's throwing conversions are never reached.
class Reader
{
public:
	// Holds the caller's string by reference, so a Reader must not outlive it.
	explicit Reader(std::string& error) : error(error) {}

	// Returns false in each case, which lets a caller report and leave in one statement.
	bool Fail(const std::string& where, const std::string& what)
	{
		error = where + ": " + what;
		return false;
	}

	bool Text(const Json& value, const std::string& where, std::u16string& out)
	{
		if (!value.is_string())
			return Fail(where, "a text is expected");
		if (!Utf8ToUtf16(value.get_ref<const std::string&>(), out))
			return Fail(where, "the text is not UTF-8");
		return true;
	}

	bool Unsigned(const Json& value, const std::string& where, uint32_t& out)
	{
		if (value.is_number_unsigned() && value.get<uint64_t>() <= 0xFFFFFFFFu)
		{
			out = uint32_t(value.get<uint64_t>());
			return true;
		}
		return Fail(where, "an integer from 0 to 4294967295 is expected");
	}

	// Integer cells take -2147483648 to 4294967295: -1 and 4294967295 are the same word.
	bool Word(const Json& value, const std::string& where, uint32_t& out)
	{
		if (value.is_number_unsigned() && value.get<uint64_t>() <= 0xFFFFFFFFu)
		{
			out = uint32_t(value.get<uint64_t>());
			return true;
		}
		// Reached by negative numbers, since the parser stores a plain non-negative integer as
		// unsigned. 4294967296 fails both tests and falls through to the message.
		if (value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
			value.get<int64_t>() <= 0xFFFFFFFFll)
		{
			// The cast keeps the value modulo 2^32: -1 becomes 0xFFFFFFFF and -2147483648 becomes
			// 0x80000000.
			out = uint32_t(value.get<int64_t>());
			return true;
		}
		return Fail(where, "an integer from -2147483648 to 4294967295 is expected");
	}

	// A missing key counts as success and leaves out as it was, so the default set by the
	// structure stands.
	bool Flag(const Json& object, const char* key, const std::string& where, bool& out)
	{
		const auto it = object.find(key);
		if (it == object.end())
			return true;
		if (it->is_boolean())
		{
			out = it->get<bool>();
			return true;
		}
		if (it->is_number_integer())
		{
			out = it->get<int64_t>() != 0;
			return true;
		}
		return Fail(where + "." + key, "true or false is expected");
	}

	// Takes a name from the list or a raw number. Numbers are not compared with the known kinds: 7
	// is accepted, and Cell and the writer then treat such a column as one without values.
	bool Kind(const Json& value, const std::string& where, uint32_t& out)
	{
		if (value.is_string())
		{
			static const std::pair<const char*, uint32_t> names[] = {
				{"integer", KindInteger}, {"real", KindReal}, {"string", KindString},
				{"reference", KindReference}, {"text", KindText}};
			for (const auto& [name, kind] : names)
				if (value.get_ref<const std::string&>() == name)
				{
					out = kind;
					return true;
				}
			return Fail(where, "unknown kind \"" + value.get<std::string>() + "\"");
		}
		return Unsigned(value, where, out);
	}

	// The column's kind decides how the JSON value is read; the value's own type never changes the
	// kind. Thus the text "1" in an integer column is refused, not converted.
	bool Cell(const Json& value, uint32_t kind, const std::string& where, RdbValue& out)
	{
		switch (kind)
		{
		case KindInteger:
		case KindReference:
			return Word(value, where, out.bits);
		case KindReal:
		{
			if (!value.is_number())
				return Fail(where, "a number is expected");
			const double number = value.get<double>();
			// Checked while still a double, because converting a value beyond float's range is
			// undefined. 1e300 stops here.
			if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
				return Fail(where, "the number does not fit a 32-bit real");
			// Stores the bit pattern, not the rounded number: 1.5 becomes 0x3FC00000. The writer
			// can then emit reals and integers alike as one word.
			out.bits = std::bit_cast<uint32_t>(float(number));
			return true;
		}
		case KindString:
		case KindText:
			if (value.is_object())
			{
				const auto narrow = value.find("narrow");
				// The object must hold this single key, so a misspelt or additional key is
				// reported instead of ignored.
				if (narrow == value.end() || value.size() != 1)
					return Fail(where, "a text or { \"narrow\": text } is expected");
				out.narrow = true;
				return Text(*narrow, where, out.text);
			}
			return Text(value, where, out.text);
		default:
			return true; // the kind carries no value
		}
	}

	// Fills table from one description. Columns have to be read before rows, because Row uses
	// their count, names and kinds. On failure the table keeps whatever was read up to that point.
	bool Table(const Json& object, uint32_t defaultVersion, const std::string& where, RdbTable& table)
	{
		// Drops anything left from an earlier use, so a missing key gives the default and not an
		// old value.
		table = RdbTable();
		if (!object.is_object())
			return Fail(where, "an object is expected");
		// The contains test must come first: reading a missing key of a const object is not
		// allowed. If Text failed it has already set the message, and only a missing key leaves
		// error empty.
		if (!object.contains("type") || !Text(object["type"], where + ".type", table.typeName))
			return error.empty() ? Fail(where, "\"type\" is missing") : false;
		// From here on messages carry the type name too, as in "tables[1] B.columns[0].kind".
		const std::string name = where + " " + Utf16ToUtf8(table.typeName);
		table.label = table.typeName;
		if (object.contains("label") && !Text(object["label"], name + ".label", table.label))
			return false;
		table.version = defaultVersion;
		if (object.contains("version") && !Unsigned(object["version"], name + ".version", table.version))
			return false;
		if (!Flag(object, "typeFlag", name, table.typeFlag) || !Flag(object, "secondFlag", name, table.secondFlag) ||
			!Flag(object, "thirdFlag", name, table.thirdFlag))
			return false;

		if (object.contains("columns"))
		{
			const Json& columns = object["columns"];
			if (!columns.is_array())
				return Fail(name + ".columns", "a list is expected");
			for (size_t i = 0; i < columns.size(); ++i)
			{
				const std::string at = name + ".columns[" + std::to_string(i) + "]";
				const Json& column = columns[i];
				RdbColumn out;
				if (!column.is_object() || !column.contains("name") || !column.contains("kind"))
					return Fail(at, "{ \"name\", \"kind\" } is expected");
				if (!Text(column["name"], at + ".name", out.name) || !Kind(column["kind"], at + ".kind", out.kind))
					return false;
				table.columns.push_back(out);
			}
		}

		if (object.contains("rows"))
		{
			const Json& rows = object["rows"];
			if (!rows.is_array())
				return Fail(name + ".rows", "a list is expected");
			// An id left out follows the previous row: ids 3, none, none give 3, 4, 5. Rows marked
			// as not present advance the count as well.
			uint32_t nextId = 0;
			for (size_t i = 0; i < rows.size(); ++i)
			{
				RdbRow row;
				if (!Row(rows[i], table, nextId, name + ".rows[" + std::to_string(i) + "]", row))
					return false;
				nextId = row.id + 1;
				table.rows.push_back(std::move(row));
			}
		}

		if (object.contains("rowVersions"))
		{
			const Json& records = object["rowVersions"];
			if (!records.is_array())
				return Fail(name + ".rowVersions", "a list is expected");
			// The four texts of a record are kept in list order; the writer turns them into string
			// ids later.
			for (size_t i = 0; i < records.size(); ++i)
			{
				const std::string at = name + ".rowVersions[" + std::to_string(i) + "]";
				if (!records[i].is_array() || records[i].size() != 4)
					return Fail(at, "a list of four texts is expected");
				std::array<std::u16string, 4> record;
				for (size_t k = 0; k < 4; ++k)
					if (!Text(records[i][k], at, record[k]))
						return false;
				table.rowVersions.push_back(record);
			}
		}
		return true;
	}

	// Reads one row against the columns already in table. nextId is used when the description
	// gives no id.
	bool Row(const Json& object, const RdbTable& table, uint32_t nextId, const std::string& where, RdbRow& row)
	{
		if (!object.is_object())
			return Fail(where, "an object is expected");
		row.id = nextId;
		if (object.contains("id") && !Unsigned(object["id"], where + ".id", row.id))
			return false;
		if (object.contains("name") && !Text(object["name"], where + ".name", row.name))
			return false;
		if (!Flag(object, "present", where, row.present))
			return false;
		// Sized before any value is read, so cells left out stay at their default and the row
		// still has one value per column, as CheckTable demands.
		row.values.resize(table.columns.size());
		if (!object.contains("values"))
			return true;
		const Json& values = object["values"];
		if (values.is_array())
		{
			// A list has no names to match by, so it must cover every column; the object form may
			// leave some out.
			if (values.size() != table.columns.size())
				return Fail(where + ".values", std::to_string(values.size()) + " values for " + std::to_string(table.columns.size()) + " columns");
			for (size_t c = 0; c < values.size(); ++c)
				if (!Cell(values[c], table.columns[c].kind, where + ".values[" + std::to_string(c) + "]", row.values[c]))
					return false;
			return true;
		}
		if (!values.is_object())
			return Fail(where + ".values", "a list or an object is expected");
		for (const auto& [key, value] : values.items())
		{
			// Column names are held as UTF-16, so the key is converted once before the comparison.
			std::u16string column;
			if (!Utf8ToUtf16(key, column))
				return Fail(where + ".values", "a column name is not UTF-8");
			size_t c = 0;
			// The first match wins: if two columns share a name, the second can be filled only
			// through the list form.
			while (c < table.columns.size() && table.columns[c].name != column)
				++c;
			if (c == table.columns.size())
				return Fail(where + ".values", "no column \"" + key + "\"");
			if (!Cell(value, table.columns[c].kind, where + ".values." + key, row.values[c]))
				return false;
		}
		return true;
	}

	std::string& error;
};

} // namespace

// With exceptions turned off, a syntax error yields a discarded value. Valid JSON that is not an
// object, such as "[]", passes this test and is refused by Table.
bool ParseTableJson(const std::string& text, uint32_t defaultVersion, RdbTable& table, std::string& error)
{
	error.clear();
	const Json object = Json::parse(text, nullptr, false);
	if (object.is_discarded())
	{
		error = "not valid JSON";
		return false;
	}
	return Reader(error).Table(object, defaultVersion, "table", table);
}

// Only "tables" is required, and its list may be empty; the other keys keep their defaults when
// missing. After a failure database may be partly filled.
bool ParseDatabaseJson(const std::string& text, uint32_t defaultTableVersion, RdbDatabase& database, std::string& error)
{
	error.clear();
	database = RdbDatabase();
	const Json object = Json::parse(text, nullptr, false);
	if (object.is_discarded() || !object.is_object())
	{
		error = "not a JSON object";
		return false;
	}
	Reader reader(error);
	if (object.contains("indexVersion") && !reader.Unsigned(object["indexVersion"], "indexVersion", database.indexVersion))
		return false;
	if (object.contains("title") && !reader.Text(object["title"], "title", database.title))
		return false;
	if (object.contains("ids"))
	{
		const Json& ids = object["ids"];
		if (!ids.is_array())
			return reader.Fail("ids", "a list is expected");
		for (const Json& id : ids)
		{
			uint32_t value;
			if (!reader.Unsigned(id, "ids", value))
				return false;
			database.ids.push_back(value);
		}
	}
	if (object.contains("versions"))
	{
		const Json& versions = object["versions"];
		if (!versions.is_array())
			return reader.Fail("versions", "a list is expected");
		for (const Json& record : versions)
		{
			RdbVersionRecord out;
			// As in Table, an empty error means the record's shape was wrong, while a bad number
			// has already been reported by Unsigned.
			if (!record.is_object() || !record.contains("value") || !reader.Unsigned(record["value"], "versions", out.value))
				return error.empty() ? reader.Fail("versions", "{ \"value\", \"texts\" } is expected") : false;
			// Without "texts" the record keeps its three default texts.
			if (record.contains("texts"))
			{
				const Json& texts = record["texts"];
				if (!texts.is_array() || texts.size() != 3)
					return reader.Fail("versions", "three texts are expected");
				for (size_t k = 0; k < 3; ++k)
					if (!reader.Text(texts[k], "versions", out.texts[k]))
						return false;
			}
			database.versions.push_back(out);
		}
	}
	if (!object.contains("tables") || !object["tables"].is_array())
		return reader.Fail("tables", "a list is expected");
	const Json& tables = object["tables"];
	// Order matters: the position in this list becomes the table's number in the index image.
	for (size_t i = 0; i < tables.size(); ++i)
	{
		RdbTable table;
		if (!reader.Table(tables[i], defaultTableVersion, "tables[" + std::to_string(i) + "]", table))
			return false;
		database.tables.push_back(std::move(table));
	}
	return true;
}

// Parses the whole text just to look for the key and does not check what "tables" holds. Malformed
// text also gives false, so a caller learns of the syntax error only from the parser it calls
// next.
bool IsDatabaseJson(const std::string& text)
{
	const Json object = Json::parse(text, nullptr, false);
	return !object.is_discarded() && object.is_object() && object.contains("tables");
}

} // namespace rdbgen
