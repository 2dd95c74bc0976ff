// Reads the readable description of a database from JSON.
//
// A table (one file per table, or one entry of "tables"):
//   { "type": "Units", "label": "Unit", "version": 106,
//     "typeFlag": true, "secondFlag": false, "thirdFlag": false,
//     "columns": [ { "name": "Name", "kind": "string" }, { "name": "MaxHealth", "kind": "integer" } ],
//     "rows": [ { "id": 0, "name": "Peasant", "values": { "Name": "Peasant", "MaxHealth": 100 } },
//               { "id": 4, "name": "Old", "present": false },
//               { "name": "Knight", "values": [ "Knight", 250 ] } ],
//     "rowVersions": [ [ "a", "b", "c", "d" ] ] }
// Kinds are "integer", "real", "string", "reference", "text" or a number. A row's id defaults
// to the previous id + 1 (0 for the first); values are given by column name (missing cells are
// 0 or empty) or as a list in column order; a string cell may be { "narrow": "text" }.
//
// A whole database: { "indexVersion": 102, "title": "...", "ids": [ ... ],
//   "versions": [ { "value": 3, "texts": [ "a", "b", "c" ] } ], "tables": [ table, ... ] }
#pragma once

#include "RdbDescription.h"

#include <string>

namespace rdbgen
{

// defaultVersion is the table version used when the description names none.
bool ParseTableJson(const std::string& text, uint32_t defaultVersion, RdbTable& table, std::string& error);
bool ParseDatabaseJson(const std::string& text, uint32_t defaultTableVersion, RdbDatabase& database, std::string& error);

// True when the text is a whole-database description (it has "tables").
bool IsDatabaseJson(const std::string& text);

} // namespace rdbgen
