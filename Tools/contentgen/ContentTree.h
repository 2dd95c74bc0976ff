// The sample content tree opened as the editor opens it: the twelve archives through the
// process-wide archive registry, each with its loose folder, and the database through the
// process-wide resource database.
#pragma once

#include "L_ArchiveRegistry.h"

#include <string>
#include <vector>

class L_Archive;

class ContentTree
{
public:
	// folder is a system path. False with a message when an archive, a loose folder or the
	// database cannot be opened, naming the file and why; what was opened stays open until
	// Close.
	bool Open(const std::string& folder, std::string& error);
	// Releases the archives and clears the database.
	void Close();

	// By the archive's name without ".V3X" ("Textures"); null when not open.
	L_Archive* GetArchive(const std::string& name) const;
	// One line per archive (entries, absent entries, loose folder) and per table (rows, id limit).
	std::vector<std::string> Describe() const;
	// The archives open without reading their entries' data: this finds each archive's first
	// entry whose data lies (partly) past the end of its file, one line each; empty when none.
	std::vector<std::string> EntriesPastTheEnd() const;

private:
	struct OpenArchive
	{
		std::string name;
		std::string path;
		L_ArchiveRegistryNode* node = nullptr;
	};
	std::vector<OpenArchive> m_archives;
};
