/*
 * Opens a content folder and reports on what it holds. Open registers the archives of
 * V3X_CONTENT_ARCHIVES one after another and loads the database last. The registry nodes it
 * collects are what lookup, both reports and Close walk. The database is shared by the whole
 * process, so closing one tree clears it for every other.
 */
#include "ContentTree.h"

#include "ContentBuilder.h"
#include "L_Archive.h"
#include "L_CompressedBlock.h"
#include "L_Path.h"
#include "L_ResourceDatabase.h"
#include "L_UserFiles.h"
#include "V3xPacker.h"

namespace
{
L_String UnderRoot(const L_String& root, const char* path)
{
	L_String full(root);
	full.AppendNarrow(path);
	return full;
}
}

bool ContentTree::Open(const std::string& folder, std::string& error)
{
	// Lets the same object be opened again without keeping nodes from an earlier or half-failed
	// Open.
	Close();
	L_String root;
	if (!UserProgramPath(folder.c_str(), root, error))
		return false;
	root.AddTrailingBackslash();
	for (const V3xContentArchive& known : V3X_CONTENT_ARCHIVES)
	{
		OpenArchive archive;
		archive.path = known.archive;
		// With no backslash rfind gives npos, and adding 1 wraps to 0, the start of the path. For
		// "A\Textures.V3X" start is 2 and the dot is at 10, so 8 characters remain: "Textures".
		const size_t start = archive.path.rfind('\\') + 1;
		archive.name = archive.path.substr(start, archive.path.rfind('.') - start);
		const L_String path = UnderRoot(root, known.archive);
		archive.node = L_ArchiveRegistry::Instance().Open(path, false, &error);
		if (archive.node == nullptr)
			return false;
		// Recorded before the loose folder is checked, so that Close still releases this node if
		// the check fails.
		m_archives.push_back(archive);
		if (!L_ArchiveRegistry::Instance().GetArchive(archive.node)->SetLooseFolder(UnderRoot(root, known.looseFolder)))
		{
			error = std::string("The loose folder ") + known.looseFolder + " is missing.";
			return false;
		}
	}
	if (!GetResourceDatabase().Load(UnderRoot(root, ContentDatabasePath)))
	{
		error = GetResourceDatabase().GetLoadFailure();
		return false;
	}
	return true;
}

void ContentTree::Close()
{
	for (const OpenArchive& archive : m_archives)
		L_ArchiveRegistry::Instance().Release(archive.node);
	m_archives.clear();
	GetResourceDatabase().Clear();
}

L_Archive* ContentTree::GetArchive(const std::string& name) const
{
	// The comparison is exact, including case.
	for (const OpenArchive& archive : m_archives)
		if (archive.name == name)
			return L_ArchiveRegistry::Instance().GetArchive(archive.node);
	return nullptr;
}

std::vector<std::string> ContentTree::Describe() const
{
	std::vector<std::string> lines;
	for (const OpenArchive& open : m_archives)
	{
		L_Archive* archive = L_ArchiveRegistry::Instance().GetArchive(open.node);
		uint32_t present = 0;
		// The entry count is the limit of the numbers, gaps included, so the entries present are
		// counted one by one.
		for (uint32_t number = 0; number < archive->GetEntryCount(); ++number)
			present += archive->EntryExists(number) ? 1 : 0;
		lines.push_back("archive " + open.path + ": " + std::to_string(present) + " entries, numbers below " + std::to_string(archive->GetEntryCount()));
	}
	const L_ResourceDatabase& database = GetResourceDatabase();
	for (int32_t type = 0; type < database.GetTypeCount(); ++type)
	{
		// A table without rows has no id limit; its readers size nothing for it.
		uint32_t limit = 0;
		if (!database.GetIdLimit(type, limit))
			limit = 0;
		lines.push_back("table " + std::string(database.GetTypeName(type)->GetNarrow()) + ": " + std::to_string(database.GetRowCount(type)) + " rows, ids below " + std::to_string(limit));
	}
	return lines;
}

std::vector<std::string> ContentTree::EntriesPastTheEnd() const
{
	std::vector<std::string> lines;
	for (const OpenArchive& open : m_archives)
	{
		L_Archive* archive = L_ArchiveRegistry::Instance().GetArchive(open.node);
		for (uint32_t number = 0; number < archive->GetEntryCount(); ++number)
		{
			const L_ArchiveEntry& entry = *archive->GetEntry(number);
			// An entry with both indices at -1 is an empty slot with no data to check.
			if ((entry.folderIndex == -1 && entry.fileIndex == -1) || archive->EntryInsideFile(number))
				continue;
			L_String name;
			archive->GetEntryName(number, name);
			L_String path;
			archive->GetPath(path);
			// A packed entry has a block header in the file that storedSize leaves out, so it is
			// added to report the full extent.
			const uint64_t stored = entry.storedSize + (entry.packed != 0 ? sizeof(L_BlockHeader) : 0);
			lines.push_back(SystemPath(path) + ": entry " + std::to_string(number) + " (" + name.GetNarrow() +
				") runs past the end of the file: " + std::to_string(stored) + " bytes at " + std::to_string(entry.offset) +
				", the file holds " + std::to_string(archive->GetFileSize()));
			// One line per archive is enough, so the remaining entries are skipped.
			break;
		}
	}
	return lines;
}
