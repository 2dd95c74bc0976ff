// A .V3X archive: many entries in one file, each stored raw or as a compressed block, named by a
// folder and a file name from two sorted name tables. Hands out streams on its entries; a loose
// folder attached to it overrides entries with files of the same name, so content can be tried
// without rebuilding the archive. The engine only reads archives; Tools/v3xpack writes them.
#pragma once

#include "L_File.h"
#include "L_SortedStringTable.h"
#include "L_String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Format numbers, next to the reader.
constexpr char V3X_TAG[] = "LV3X";
constexpr uint8_t V3X_TEXT_END = 0x1A; // the free text ends with this byte
constexpr uint32_t V3X_FORMAT_VERSION = 6;
constexpr uint32_t V3X_ARCHIVE_HEADER_SIZE = 24;
constexpr uint32_t V3X_ENTRY_SIZE = 40;

// One entry record as stored (40 bytes, little-endian).
struct L_ArchiveEntry
{
	uint32_t packed = 0; // not 0: the data is a compressed block
	int32_t folderIndex = -1; // into the folder-name table, -1 for none
	int32_t fileIndex = -1; // into the file-name table, -1 for none
	uint32_t unused0 = 0;
	uint32_t unpackedSize = 0;
	uint32_t storedSize = 0; // packed bytes after the block header, or the raw byte count
	uint64_t offset = 0; // of the data from the start of the file
	uint64_t unused1 = 0;
};
static_assert(sizeof(L_ArchiveEntry) == V3X_ENTRY_SIZE);

struct L_ArchiveStream;
class L_LooseFolderIndex;

using L_ArchiveEnumerateCallback = void (*)(const L_String& path, void* user);

// Files opened on entries (L_File::OpenFromArchive, L_File::OpenArchiveEntry) reach the
// archive through L_ArchiveStreamSource; stream handles are L_ArchiveStream pointers.
class L_Archive : public L_ArchiveStreamSource
{
public:
	L_Archive();
	virtual ~L_Archive();
	L_Archive(const L_Archive&) = delete;
	L_Archive& operator=(const L_Archive&) = delete;

	// Life cycle. Any fault in the file (tag, version, short read, bad name block, an index
	// outside the name tables, a count the file cannot hold) fails the open and leaves it closed;
	// GetOpenFailure says which ("cut short in its entry table of 12 entries"). Entry data is
	// not examined until an entry is read.
	bool Open(const L_String& path, bool nameOnlyLookup);
	void Close();
	bool IsOpen() const { return m_open; }
	bool GetPath(L_String& out) const;
	const std::string& GetOpenFailure() const { return m_failure; }

	// Loose folder: false (and no overrides) when the folder is not an existing directory.
	// Look-ups see files added or removed there once the folder's watch has signalled it, which
	// its own thread does soon after; PollLooseFolder reads the signal now, so that a change
	// made just before is seen by the next look-up.
	bool SetLooseFolder(const L_String& folder);
	void PollLooseFolder();

	// Look-ups. Names are "folder\file"; with name-only look-up the folder part is ignored
	// inside the archive, and a loose file is searched in the whole loose folder tree.
	bool FindEntry(const L_String& name, int32_t& number) const;
	bool FindEntryFlat(const L_String& name, int32_t& number) const;
	bool Contains(const L_String& name);
	bool EntryExists(uint32_t number);
	bool GetEntryName(uint32_t number, L_String& out) override;
	uint32_t GetEntryCount() const { return uint32_t(m_entries.size()); }
	const L_ArchiveEntry* GetEntry(uint32_t number) const { return number < m_entries.size() ? &m_entries[number] : nullptr; }
	// The entry's stored bytes (and the block header of a packed one) lie inside the file.
	bool EntryInsideFile(uint32_t number) const;
	uint64_t GetFileSize() const { return m_fileSize; }
	// Reports every entry whose file name matches the wildcard pattern, case-insensitively.
	void Enumerate(const L_String& pattern, L_ArchiveEnumerateCallback callback, void* user) const;

	// Entry data. Packed entries are unpacked whole when opened; raw entries are read in place.
	L_ArchiveStreamHandle OpenEntryByName(const L_String& name) override;
	L_ArchiveStreamHandle OpenEntryByIndex(uint32_t number) override;
	L_ArchiveStreamHandle OpenEntryStream(uint32_t number);
	bool ReadEntryData(uint32_t number, void* buffer, uint32_t capacity);

	// Streams. A handle that is not an open stream of this archive is refused.
	bool StreamRead(L_ArchiveStreamHandle stream, void* destination, size_t bytes) override; // all or nothing
	bool StreamTell(L_ArchiveStreamHandle stream, uint64_t& position) override;
	bool StreamSeek(L_ArchiveStreamHandle stream, uint64_t position) override; // the end is allowed
	bool StreamSize(L_ArchiveStreamHandle stream, uint64_t& size) override;
	void CloseStream(L_ArchiveStreamHandle stream) override;
	void CloseAllStreams();
	uint32_t GetOpenStreamCount() const { return uint32_t(m_streams.size()); }

private:
	bool Fail(const std::string& reason); // keeps the first reason; false
	bool ReadTables();
	bool ReadNameTable(uint64_t& position, L_SortedStringTable& table);
	bool ReadAt(uint64_t position, void* destination, uint32_t size);
	bool EntryNamesFile(uint32_t number) const;
	bool EntryPath(uint32_t number, L_String& out) const;
	bool EntryDataFits(const L_ArchiveEntry& entry) const;
	bool LooseOverride(const L_String& name, L_String& path);
	L_ArchiveStreamHandle OpenLooseStream(const L_String& path);
	L_ArchiveStreamHandle OpenLooseStreamOrForget(const L_String& path);
	L_ArchiveStream* OurStream(L_ArchiveStreamHandle stream) const;
	void BuildFileGroups();

	// The archive file.
	L_File m_file;
	uint64_t m_fileSize = 0;
	L_String m_path;
	bool m_open = false;
	std::string m_failure; // why the last Open failed

	// Tables as read.
	uint32_t m_formatVersion = 0;
	std::vector<L_ArchiveEntry> m_entries;
	L_SortedStringTable m_folderNames;
	L_SortedStringTable m_fileNames;
	std::vector<uint32_t> m_indexMap; // kept, not used

	// Entries grouped by file index, each group in entry order: entries of file f are
	// m_entriesByFile[m_fileGroupStart[f] .. m_fileGroupStart[f + 1]).
	std::vector<uint32_t> m_entriesByFile;
	std::vector<uint32_t> m_fileGroupStart;

	// Overrides.
	std::unique_ptr<L_LooseFolderIndex> m_loose;
	bool m_nameOnlyLookup = false;

	// Open streams; this archive owns them.
	std::vector<L_ArchiveStream*> m_streams;
};
