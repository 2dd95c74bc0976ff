// Writes a resource database from its description: the ".rdx" index of the chosen version and
// one ".rtb" table per type, in the index's folder. The images are built in memory first, so
// tests can take them apart byte by byte.
#pragma once

#include "RdbDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rdbgen
{

// Offsets inside the 40-byte table header.
constexpr uint32_t TableHeaderSize = 40;
constexpr uint32_t TableColumnOffsetField = 8;
constexpr uint32_t TablePoolOffsetField = 32;

// False with a message when the description cannot be written (unknown version, a row whose
// value count differs from the column count, a type name that is no file name, two types
// whose names differ only by case) or could not be read back (a text longer than
// MaxTextLength or holding a NUL, a row id at or above RowIdLimit).
bool CheckDatabase(const RdbDatabase& database, std::string& error);
bool CheckTable(const RdbTable& table, std::string& error);

std::vector<uint8_t> BuildIndexImage(const RdbDatabase& database);
std::vector<uint8_t> BuildTableImage(const RdbTable& table);

// Writes the index at indexPath (a system path) and every table beside it, as one set: every
// file is written aside first and only a complete set replaces the old one, so a failed run
// leaves the previous files whole and together.
bool WriteDatabase(const RdbDatabase& database, const std::string& indexPath, std::string& error);

// UTF-8 <-> UTF-16 for the command line and the descriptions; false on malformed input.
bool Utf8ToUtf16(const std::string& in, std::u16string& out);
std::string Utf16ToUtf8(const std::u16string& in);

} // namespace rdbgen
