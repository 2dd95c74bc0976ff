// Writes the sample content tree from its description: "Database\Tovara.rdx" with its tables,
// the twelve archives with their entries at their numbers (empty archives too), the archives'
// loose folders, and the terrain colour material "13" at the root. The bytes depend only on the
// description, never on the folder, the time or the machine.
#pragma once

#include "ContentDescription.h"

#include <string>

constexpr char ContentDatabasePath[] = "Database\\Tovara.rdx";

// folder is a system path; it is made when missing. False with a message at the first failure.
bool BuildContent(const ContentDescription& description, const std::string& folder, std::string& error);
