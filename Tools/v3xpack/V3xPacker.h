// Writes .V3X archives: from a list of members (a name, its bytes, packed or raw) or from a
// folder tree. The output depends only on the members: entries and name tables are sorted
// without regard to case, and every field the reader does not use is zero.
#pragma once

#include "L_ContentArchives.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct V3xMember
{
	V3xMember() = default;
	V3xMember(std::string memberName, std::vector<uint8_t> memberBytes, bool memberPacked = true, std::optional<uint32_t> memberNumber = std::nullopt)
		: name(std::move(memberName)), bytes(std::move(memberBytes)), packed(memberPacked), number(memberNumber)
	{
	}

	std::string name; // "folder\file" (UTF-8, '\' separators) or just "file"
	std::vector<uint8_t> bytes;
	bool packed = true; // store as a compressed block when that makes it smaller
	// The entry's number. Without numbers entries are numbered by sorted name; with them every
	// member takes its own number and the numbers no member takes are absent entries.
	std::optional<uint32_t> number;
};

// Where the parts of a built archive start, so that tests can damage them on purpose.
struct V3xLayout
{
	uint64_t archiveHeader = 0;
	uint64_t entryTable = 0;
	uint64_t folderNames = 0;
	uint64_t fileNames = 0;
	uint64_t indexMap = 0;
	uint64_t data = 0;
};

// False with a message for a name that is empty, absolute, too long or ends in '\', for two
// members whose names differ only in case, for two members on one number and for numbered and
// unnumbered members together.
bool BuildV3xArchive(std::vector<V3xMember> members, std::vector<uint8_t>& archive, std::string& error, V3xLayout* layout = nullptr);

// Every regular file under folder (hidden names skipped), named by its path relative to folder,
// in the order EnumerateFolder reports them; a link to a folder the walk is in is not entered.
bool CollectV3xMembers(const std::string& folder, bool packed, std::vector<V3xMember>& members, std::string& error);

// Writes a temporary file beside path and renames it over path, so a failure leaves the old file.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
