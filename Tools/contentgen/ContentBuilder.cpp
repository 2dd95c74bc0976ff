/*
 * Turns a parsed description into files under one folder. Archives go first, each generated and
 * packed in memory before it is written, then the database, the terrain colour material and the
 * levels. The first failure ends the run with its message, and nothing here removes what was
 * already written.
 */
#include "ContentBuilder.h"

#include "ContentGenerators.h"
#include "ContentLevels.h"
#include "RdbWriter.h"
#include "V3xPacker.h"

#include <algorithm>
#include <filesystem>

namespace
{
// A program path of the tree ("Archives\Textures.V3X") under a system folder.
std::string SystemPathUnder(const std::string& folder, std::string path)
{
	// A backslash separates folders only on Windows; elsewhere it would become part of the file
	// name.
	std::replace(path.begin(), path.end(), '\\', '/');
	return (std::filesystem::path(folder) / path).string();
}

bool BuildArchive(const ContentArchive& archive, const std::string& folder, std::string& error)
{
	// Stays empty for an archive without entries, which is packed and written all the same.
	std::vector<V3xMember> members;
	for (const ContentEntry& entry : archive.entries)
	{
		ContentBytes bytes;
		if (!GenerateContentEntry(entry, bytes, error))
			return false;
		members.emplace_back(entry.name, std::move(bytes), true, entry.number);
	}
	std::vector<uint8_t> image;
	std::string problem;
	if (!BuildV3xArchive(std::move(members), image, problem))
	{
		error = archive.archivePath + ": " + problem;
		return false;
	}
	std::error_code code;
	// The error_code overload reports a failure through code instead of throwing, so it can become
	// a message like the others.
	std::filesystem::create_directories(SystemPathUnder(folder, archive.looseFolder), code);
	if (code)
	{
		error = "Cannot make the folder \"" + SystemPathUnder(folder, archive.looseFolder) + "\".";
		return false;
	}
	return WriteTreeFile(folder, archive.archivePath, image, error);
}
}

bool WriteTreeFile(const std::string& folder, const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
	return WriteFileReplacing(SystemPathUnder(folder, path), bytes, error);
}

bool BuildContent(const ContentDescription& description, const std::string& folder, std::string& error)
{
	for (const ContentArchive& archive : description.archives)
		if (!BuildArchive(archive, folder, error))
			return false;
	if (!rdbgen::WriteDatabase(description.database, SystemPathUnder(folder, ContentDatabasePath), error))
		return false;
	return WriteTreeFile(folder, std::to_string(TerrainColorMaterialNumber), TerrainColorMaterialFile(), error) &&
		WriteContentLevels(description, folder, error);
}
