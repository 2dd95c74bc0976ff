// Writes the sample content tree from its description: "Database\Tovara.rdx" with its tables,
// the twelve archives with their entries at their numbers (empty archives too), the archives'
// loose folders, the terrain colour material "13" at the root, and the levels. The bytes depend only on the
// description, never on the folder, the time or the machine.
#pragma once

#include "ContentDescription.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr char ContentDatabasePath[] = "Database\\Tovara.rdx";

// folder is a system path; it is made when missing. False with a message at the first failure.
// No rasterizer may be running (the levels are written on one of their own).
bool BuildContent(const ContentDescription& description, const std::string& folder, std::string& error);

// One file of the tree: path is a program path below folder ("Levels\\Sample.wor"); missing
// folders are made and the file is replaced safely.
bool WriteTreeFile(const std::string& folder, const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
