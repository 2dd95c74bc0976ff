// The checked-in description of the sample content: one rdbgen table description per database
// table (Tables/*.json) and, per archive, its entries with their numbers and the generator that
// writes each (Archives/<Archive>.json). New rows and entries need no code, only a generator
// that already exists.
//
// An archive description:
//   { "archive": "Textures",
//     "reserved": [ 119 ],
//     "entries": [ { "number": 197, "name": "CloudSource.tga", "generator": "cloud-source",
//                    "args": { "seed": 7 } } ] }
// "archive" is the archive's file name without ".V3X"; "reserved" lists numbers that rows may
// name before their entries exist (they stay absent). "args" holds numbers and texts for the
// generator; a text "source" names a file under Sources/ whose contents become the text
// "source-text".
#pragma once

#include "RdbDescription.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ContentEntry
{
	uint32_t number = 0;
	std::string name;
	std::string generator;
	std::map<std::string, int64_t> values;
	std::map<std::string, std::string> texts;

	int64_t Value(const std::string& key, int64_t fallback) const;
	std::string Text(const std::string& key, const std::string& fallback) const;
};

struct ContentArchive
{
	std::string name; // "Textures"
	std::string archivePath; // "Archives\Textures.V3X"
	std::string looseFolder; // "Archives\Textures"
	std::vector<ContentEntry> entries;
	std::vector<uint32_t> reserved;

	const ContentEntry* FindEntry(uint32_t number) const;
};

struct ContentDescription
{
	std::vector<ContentArchive> archives; // the twelve, in the editor's order
	rdbgen::RdbDatabase database;

	const ContentArchive* FindArchive(const std::string& name) const;
};

// The folder of the checked-in description.
std::string DefaultContentDescriptionFolder();

// False with a message naming the file for unreadable or malformed descriptions, an unknown
// archive, an archive described twice, or two entries on one number.
bool ReadContentDescription(const std::string& folder, ContentDescription& description, std::string& error);
