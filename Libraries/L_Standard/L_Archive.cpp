/*
 * Opens a V3X archive, keeps its entry and name tables in memory and hands out streams on its
 * entries. Names go first to an optional loose folder, whose files override entries, then through
 * the name tables to an index and on to the entries grouped under that file name. Raw entries are
 * read on demand through the one shared m_file, while packed entries are unpacked whole when
 * opened. Handles are raw pointers listed in m_streams, and they live until CloseStream or Close
 * deletes them.
 */
#include "L_Archive.h"

#include "L_CompressedBlock.h"
#include "L_DataHeader.h"
#include "L_LooseFolderIndex.h"
#include "L_Path.h"

#include <algorithm>
#include <cstring>

// A stream on one entry or on a loose file that overrides it.
struct L_ArchiveStream
{
	// The kind decides which of the fields below are in use and where StreamRead and StreamSize
	// look.
	enum Kind : uint32_t
	{
		LOOSE_FILE = 0, // a file of the loose folder
		RAW_IN_PLACE = 2, // a raw entry read from the archive file
		MEMORY = 3, // a packed entry, unpacked whole
	};

	Kind kind = RAW_IN_PLACE;
	// The stream's own read offset. 32 bits are enough because entry sizes are 32-bit and
	// OpenLooseStream refuses files of 4 GiB or more.
	uint32_t position = 0;
	// Loose file.
	std::unique_ptr<L_File> file;
	// Raw entry.
	uint32_t entry = 0;
	// Memory.
	std::unique_ptr<uint8_t[]> block;
	// The unpacked size, and so the end of the stream.
	uint32_t blockSize = 0;
};

L_Archive::L_Archive() = default;

L_Archive::~L_Archive()
{
	Close();
}

// Returns the object to its unopened state, and can be called when nothing is open. m_failure is
// left alone, so the reason for a failed Open outlives the Close that Open itself makes.
void L_Archive::Close()
{
	// Streams go first, as raw ones refer to m_entries and m_file, which are emptied below.
	CloseAllStreams();
	m_file.Close();
	m_fileSize = 0;
	m_path.Clear();
	m_open = false;
	m_formatVersion = 0;
	m_entries.clear();
	m_folderNames.Free();
	m_fileNames.Free();
	m_indexMap.clear();
	m_entriesByFile.clear();
	m_fileGroupStart.clear();
	m_loose.reset();
	m_nameOnlyLookup = false;
}

bool L_Archive::ReadAt(uint64_t position, void* destination, uint32_t size)
{
	// The first test keeps the subtraction from wrapping, and subtracting instead of adding means
	// that a huge position cannot overflow past the check.
	if (position > m_fileSize || size > m_fileSize - position)
		return false;
	return m_file.Seek(int64_t(position)) && m_file.Read(destination, size, 1);
}

// Any earlier archive is closed first, along with its streams and loose folder, even if the new
// one then fails to open. m_open is set only once all tables have been read, so the methods that
// test it refuse a half-read archive.
bool L_Archive::Open(const L_String& path, bool nameOnlyLookup)
{
	Close();
	m_failure.clear();
	m_path.Copy(path);
	MakeAbsolutePath(m_path);
	const bool opened = m_file.Open(m_path) && m_file.GetSize64(m_fileSize);
	// Fail returns false, so a file that does not open and tables that do not read both end in the
	// same clean-up.
	if (!(opened ? ReadTables() : Fail("cannot be opened")))
	{
		Close();
		return false;
	}
	m_nameOnlyLookup = nameOnlyLookup;
	m_open = true;
	return true;
}

bool L_Archive::Fail(const std::string& reason)
{
	// The first reason is kept, as it is the closest to the cause. The constant false lets callers
	// write return Fail(...).
	if (m_failure.empty())
		m_failure = reason;
	return false;
}

// Reads the file in its order: data header, free text, archive header, entries, the two name
// tables, the index map. Every count and size is checked against what remains of the file
// before anything is allocated for it.
bool L_Archive::ReadTables()
{
	L_DataHeader header;
	uint64_t position = 0;
	if (!ReadAt(position, &header, sizeof(header)) || !CheckDataHeader(header, V3X_TAG))
		return Fail("not an archive (no LV3X data header)");
	position += sizeof(header);

	// The length of the free text is not stored, so it is searched in pieces of up to 256 bytes
	// for the end mark. With the mark at index 5 of a piece, position moves on by 6, to the byte
	// after it. Reaching the end of the file without a mark is a failure.
	for (;;)
	{
		uint8_t text[256];
		const uint32_t count = uint32_t(std::min<uint64_t>(sizeof(text), m_fileSize - position));
		if (count == 0 || !ReadAt(position, text, count))
			return Fail("cut short in its free text");
		const uint8_t* end = static_cast<const uint8_t*>(std::memchr(text, V3X_TEXT_END, count));
		if (end != nullptr)
		{
			position += uint64_t(end - text) + 1;
			break;
		}
		position += count;
	}

	// Read as 32-bit words, of which the first is the format version and the second the entry
	// count.
	uint32_t archiveHeader[V3X_ARCHIVE_HEADER_SIZE / 4];
	if (!ReadAt(position, archiveHeader, sizeof(archiveHeader)))
		return Fail("cut short in its archive header");
	position += sizeof(archiveHeader);
	m_formatVersion = archiveHeader[0];
	const uint32_t entryCount = archiveHeader[1];
	if (m_formatVersion != V3X_FORMAT_VERSION)
		return Fail("format version " + std::to_string(m_formatVersion) + " is not " + std::to_string(V3X_FORMAT_VERSION));
	// The product is taken in 64 bits, as a large count could wrap in 32 bits and slip past the
	// check.
	if (uint64_t(entryCount) * V3X_ENTRY_SIZE > m_fileSize - position)
		return Fail("cut short in its entry table of " + std::to_string(entryCount) + " entries");

	m_entries.resize(entryCount);
	if (entryCount != 0 && !ReadAt(position, m_entries.data(), entryCount * V3X_ENTRY_SIZE))
		return Fail("cut short in its entry table");
	position += uint64_t(entryCount) * V3X_ENTRY_SIZE;

	// ReadNameTable moves position past the table it read, so the folder table must be read before
	// the file table.
	if (!ReadNameTable(position, m_folderNames))
		return Fail("its folder-name table is cut short or damaged");
	if (!ReadNameTable(position, m_fileNames))
		return Fail("its file-name table is cut short or damaged");

	uint32_t mapCount;
	if (!ReadAt(position, &mapCount, 4))
		return Fail("cut short in its index map");
	position += 4;
	if (uint64_t(mapCount) * 4 > m_fileSize - position)
		return Fail("cut short in its index map");
	m_indexMap.resize(mapCount);
	if (mapCount != 0 && !ReadAt(position, m_indexMap.data(), mapCount * 4))
		return Fail("cut short in its index map");

	// Names are looked up through these indices later: an index outside its table is a
	// damaged archive, refused here rather than trusted at every look-up.
	for (uint32_t number = 0; number < m_entries.size(); ++number)
	{
		const L_ArchiveEntry& entry = m_entries[number];
		// An index of -1 means that the entry has no folder, or below no file name; anything lower
		// is damage.
		if (entry.folderIndex < -1 || (entry.folderIndex >= 0 && uint32_t(entry.folderIndex) >= m_folderNames.GetCount()))
			return Fail("entry " + std::to_string(number) + " names a folder outside the folder-name table");
		if (entry.fileIndex < -1 || (entry.fileIndex >= 0 && uint32_t(entry.fileIndex) >= m_fileNames.GetCount()))
			return Fail("entry " + std::to_string(number) + " names a file outside the file-name table");
	}
	// This has to wait for the checks above, because it uses each file index as an array position.
	BuildFileGroups();
	return true;
}

// Reads a block header and its packed bytes, unpacks them and passes the result to the table. On
// success position stands just after the block; on failure it may have moved part of the way,
// which does no harm since the caller gives up.
bool L_Archive::ReadNameTable(uint64_t& position, L_SortedStringTable& table)
{
	L_BlockHeader header;
	if (!ReadAt(position, &header, sizeof(header)))
		return false;
	position += sizeof(header);
	// Both sizes come from the file and are bounded before they are allocated. When they are
	// equal, the expansion limit is not needed, because the packed size has already been held to
	// what remains of the file.
	if (header.packedSize == 0 || header.packedSize > m_fileSize - position || header.unpackedSize < L_SortedStringTable::BLOCK_HEAD_SIZE ||
		(header.packedSize != header.unpackedSize && header.unpackedSize > MaxUnpackedSize(header.packedSize)))
		return false;
	std::unique_ptr<uint8_t[]> packed(new uint8_t[header.packedSize]);
	if (!ReadAt(position, packed.get(), header.packedSize))
		return false;
	position += header.packedSize;
	std::unique_ptr<uint8_t[]> unpacked(new uint8_t[header.unpackedSize]);
	if (DecompressBlock(packed.get(), header.packedSize, unpacked.get(), header.unpackedSize, header) != header.unpackedSize)
		return false;
	return table.ReadBlock(unpacked.get(), header.unpackedSize);
}

// Groups entry numbers by file name with a counting sort, so that a look-up visits only the
// entries of one name. Entries with file indices 1, 0, 1 and two names give m_fileGroupStart {0,
// 1, 3} and m_entriesByFile {1, 0, 2}: name 1 owns slots 1 and 2, which hold entries 0 and 2.
// Entries without a file name are left out.
void L_Archive::BuildFileGroups()
{
	const uint32_t fileCount = m_fileNames.GetCount();
	// The extra element closes the last group, so the group of f always runs from start[f] to
	// start[f + 1].
	m_fileGroupStart.assign(fileCount + 1, 0);
	for (const L_ArchiveEntry& entry : m_entries)
		if (entry.fileIndex >= 0)
			++m_fileGroupStart[uint32_t(entry.fileIndex) + 1];
	// Counts were stored one place up, so this running sum turns them into start positions.
	for (uint32_t f = 0; f < fileCount; ++f)
		m_fileGroupStart[f + 1] += m_fileGroupStart[f];
	m_entriesByFile.assign(m_fileGroupStart[fileCount], 0);
	// A separate write cursor for each group leaves the starts themselves intact. Filling in entry
	// order keeps the numbers within a group ascending.
	std::vector<uint32_t> next(m_fileGroupStart.begin(), m_fileGroupStart.end() - 1);
	for (uint32_t number = 0; number < m_entries.size(); ++number)
		if (m_entries[number].fileIndex >= 0)
			m_entriesByFile[next[uint32_t(m_entries[number].fileIndex)]++] = number;
}

bool L_Archive::GetPath(L_String& out) const
{
	if (!m_open)
		return false;
	out.Copy(m_path);
	return true;
}

bool L_Archive::SetLooseFolder(const L_String& folder)
{
	// The old folder is dropped before the new one is checked, so a call that fails leaves no
	// override at all. Open and Close drop it too, so it has to be set after Open.
	m_loose.reset();
	if (folder.IsEmpty() || !IsDirectory(folder))
		return false;
	L_String absolute(folder);
	MakeAbsolutePath(absolute);
	m_loose = std::make_unique<L_LooseFolderIndex>(absolute);
	return true;
}

// ---------------------------------------------------------------------------------------------
// Look-ups

bool L_Archive::FindEntry(const L_String& name, int32_t& number) const
{
	// A failed look-up leaves -1 in number.
	number = -1;
	if (m_entries.empty())
		return false;
	if (m_nameOnlyLookup)
		return FindEntryFlat(name, number);

	L_String folder;
	L_String file;
	name.GetDirectory(folder, false);
	name.GetFileName(file, true);
	// A name without a folder keeps -1 and so matches only entries that have no folder either.
	int32_t folderIndex = -1;
	if (!folder.IsEmpty())
	{
		uint32_t found;
		if (!m_folderNames.Find(folder, found))
			return false;
		folderIndex = int32_t(found);
	}
	uint32_t fileIndex;
	if (!m_fileNames.Find(file, fileIndex))
		return false;
	// If two entries share both folder and file name, the one with the lower number is found.
	for (uint32_t i = m_fileGroupStart[fileIndex]; i < m_fileGroupStart[fileIndex + 1]; ++i)
	{
		if (m_entries[m_entriesByFile[i]].folderIndex == folderIndex)
		{
			number = int32_t(m_entriesByFile[i]);
			return true;
		}
	}
	return false;
}

// Ignores any folder in the name and takes the lowest-numbered entry with that file name. The two
// group bounds are compared because a name may stand in the table without any entry using it.
bool L_Archive::FindEntryFlat(const L_String& name, int32_t& number) const
{
	number = -1;
	L_String file;
	name.GetFileName(file, true);
	uint32_t fileIndex;
	if (m_entries.empty() || !m_fileNames.Find(file, fileIndex) || m_fileGroupStart[fileIndex] == m_fileGroupStart[fileIndex + 1])
		return false;
	number = int32_t(m_entriesByFile[m_fileGroupStart[fileIndex]]);
	return true;
}

bool L_Archive::EntryNamesFile(uint32_t number) const
{
	// An entry with neither folder nor file name counts as absent, even though its number is in
	// range.
	return number < m_entries.size() && (m_entries[number].folderIndex != -1 || m_entries[number].fileIndex != -1);
}

bool L_Archive::GetEntryName(uint32_t number, L_String& out)
{
	return EntryPath(number, out);
}

// Joins folder and file name with a backslash. An entry with only a folder gives the folder with
// the backslash at its end. When the entry names nothing, out is left as it was.
bool L_Archive::EntryPath(uint32_t number, L_String& out) const
{
	if (!EntryNamesFile(number))
		return false;
	const L_ArchiveEntry& entry = m_entries[number];
	out.Clear();
	if (entry.folderIndex >= 0)
	{
		out.Copy(*m_folderNames.GetAt(uint32_t(entry.folderIndex)));
		out.AppendChar(u'\\');
	}
	if (entry.fileIndex >= 0)
		out.Append(*m_fileNames.GetAt(uint32_t(entry.fileIndex)));
	return true;
}

void L_Archive::PollLooseFolder()
{
	if (m_loose)
		m_loose->PollChanges();
}

// The loose file that overrides name, when a loose folder is set and one exists.
bool L_Archive::LooseOverride(const L_String& name, L_String& path)
{
	// Only relative names can be overridden. The search then follows the same rule as the
	// archive's own look-up: anywhere in the folder for name-only archives, else at the exact
	// path.
	if (!m_loose || name.IsEmpty() || name.IsAbsolutePath())
		return false;
	return m_nameOnlyLookup ? m_loose->FindAnywhere(name, path) : m_loose->FindExact(name, path);
}

bool L_Archive::Contains(const L_String& name)
{
	L_String loosePath;
	int32_t number;
	return LooseOverride(name, loosePath) || FindEntry(name, number);
}

bool L_Archive::EntryExists(uint32_t number)
{
	L_String loosePath;
	// The file index is tested first because -1 would not be a valid position in the name table.
	if (number < m_entries.size() && m_entries[number].fileIndex >= 0 && LooseOverride(*m_fileNames.GetAt(uint32_t(m_entries[number].fileIndex)), loosePath))
		return true;
	return EntryNamesFile(number);
}

// Both sides are lowered, so case does not matter, and the pattern is held against the file name
// without its folder. Each name is tested once and then all its entries are reported. Loose files
// and entries without a file name are not.
void L_Archive::Enumerate(const L_String& pattern, L_ArchiveEnumerateCallback callback, void* user) const
{
	if (!m_open || callback == nullptr)
		return;
	L_String lowerPattern(pattern);
	lowerPattern.ToLower();
	L_String path;
	for (uint32_t fileIndex = 0; fileIndex < m_fileNames.GetCount(); ++fileIndex)
	{
		L_String lowerName(*m_fileNames.GetAt(fileIndex));
		lowerName.ToLower();
		if (!L_String::MatchWildcard(lowerPattern, lowerName))
			continue;
		for (uint32_t i = m_fileGroupStart[fileIndex]; i < m_fileGroupStart[fileIndex + 1]; ++i)
		{
			EntryPath(m_entriesByFile[i], path);
			// The same string is refilled for each entry, so a callback that wants to keep a path
			// must copy it.
			callback(path, user);
		}
	}
}

// ---------------------------------------------------------------------------------------------
// Entry data

L_ArchiveStreamHandle L_Archive::OpenLooseStream(const L_String& path)
{
	auto file = std::make_unique<L_File>();
	uint64_t size;
	// The upper limit keeps every offset within the 32-bit stream position.
	if (!file->Open(path) || !file->GetSize64(size) || size >= (uint64_t(1) << 32))
		return nullptr;
	auto stream = std::make_unique<L_ArchiveStream>();
	stream->kind = L_ArchiveStream::LOOSE_FILE;
	stream->file = std::move(file);
	// The stream is listed before release, so it is still owned here if the list fails to grow.
	// Afterwards CloseStream is what deletes it.
	m_streams.push_back(stream.get());
	return stream.release();
}

// The index hears of a removed file from its watch thread a moment later: until then a loose
// file that cannot be opened leaves the entry it overrode to be read, and the index is asked to
// catch up.
L_ArchiveStreamHandle L_Archive::OpenLooseStreamOrForget(const L_String& path)
{
	L_ArchiveStreamHandle stream = OpenLooseStream(path);
	if (stream == nullptr)
		PollLooseFolder();
	return stream;
}

L_ArchiveStreamHandle L_Archive::OpenEntryByName(const L_String& name)
{
	if (!m_open)
		return nullptr;
	L_String loosePath;
	// A loose file that does not open is no failure: control falls through to the entry in the
	// archive.
	if (LooseOverride(name, loosePath))
		if (L_ArchiveStreamHandle stream = OpenLooseStreamOrForget(loosePath))
			return stream;
	int32_t number;
	return FindEntry(name, number) ? OpenEntryStream(uint32_t(number)) : nullptr;
}

L_ArchiveStreamHandle L_Archive::OpenEntryByIndex(uint32_t number)
{
	if (!m_open)
		return nullptr;
	L_String loosePath;
	if (number < m_entries.size() && m_entries[number].fileIndex >= 0 && LooseOverride(*m_fileNames.GetAt(uint32_t(m_entries[number].fileIndex)), loosePath))
		if (L_ArchiveStreamHandle stream = OpenLooseStreamOrForget(loosePath))
			return stream;
	// Without a loose file, an entry that names nothing is refused here although its data might be
	// readable.
	return EntryNamesFile(number) ? OpenEntryStream(number) : nullptr;
}

// A packed entry is read and unpacked now, so damage shows as a null handle. A raw entry is only
// checked against the file size, and its bytes are read later by StreamRead. Loose files are not
// considered at this level.
L_ArchiveStreamHandle L_Archive::OpenEntryStream(uint32_t number)
{
	if (!m_open || number >= m_entries.size())
		return nullptr;
	const L_ArchiveEntry& entry = m_entries[number];
	auto stream = std::make_unique<L_ArchiveStream>();
	if (entry.packed != 0)
	{
		// The unpacked size comes from the file: the packed bytes must lie in the file and be
		// able to give that size before a block of it is allocated.
		if (!EntryDataFits(entry) || entry.unpackedSize == 0 || entry.unpackedSize > MaxUnpackedSize(entry.storedSize))
			return nullptr;
		stream->kind = L_ArchiveStream::MEMORY;
		stream->block.reset(new uint8_t[entry.unpackedSize]);
		stream->blockSize = entry.unpackedSize;
		// On failure the unique_ptr frees the stream and its block, which have not been listed
		// yet.
		if (!ReadEntryData(number, stream->block.get(), entry.unpackedSize))
			return nullptr;
	}
	else
	{
		if (!EntryDataFits(entry))
			return nullptr;
		stream->kind = L_ArchiveStream::RAW_IN_PLACE;
		stream->entry = number;
	}
	m_streams.push_back(stream.get());
	return stream.release();
}

bool L_Archive::EntryInsideFile(uint32_t number) const
{
	return number < m_entries.size() && EntryDataFits(m_entries[number]);
}

// The entry's stored bytes (after the block header of a packed entry) lie inside the file.
bool L_Archive::EntryDataFits(const L_ArchiveEntry& entry) const
{
	// storedSize does not count the block header, so it is added for packed entries. A raw entry
	// of 50 bytes at offset 100 fits a file of 150 bytes but not one of 149, where only 49 remain.
	const uint64_t head = entry.packed != 0 ? sizeof(L_BlockHeader) : 0;
	return entry.offset <= m_fileSize && head + entry.storedSize <= m_fileSize - entry.offset;
}

// Copies a whole entry into the caller's buffer, which must hold at least the unpacked size.
// OpenEntryStream uses it to fill the block of a packed entry.
bool L_Archive::ReadEntryData(uint32_t number, void* buffer, uint32_t capacity)
{
	if (!m_open || number >= m_entries.size() || buffer == nullptr)
		return false;
	const L_ArchiveEntry& entry = m_entries[number];
	if (capacity < entry.unpackedSize)
		return false;
	if (entry.packed == 0)
		return ReadAt(entry.offset, buffer, entry.unpackedSize);

	L_BlockHeader header;
	if (entry.storedSize == 0 || !EntryDataFits(entry) || !ReadAt(entry.offset, &header, sizeof(header)))
		return false;
	std::unique_ptr<uint8_t[]> packed(new uint8_t[entry.storedSize]);
	if (!ReadAt(entry.offset + sizeof(header), packed.get(), entry.storedSize))
		return false;
	// The unpacked length must also agree with the entry table, so a block of another size is
	// refused.
	return DecompressBlock(packed.get(), entry.storedSize, buffer, capacity, header) == entry.unpackedSize;
}

// ---------------------------------------------------------------------------------------------
// Streams

L_ArchiveStream* L_Archive::OurStream(L_ArchiveStreamHandle stream) const
{
	// The handle is only compared with the listed pointers and not followed, so null and unlisted
	// handles are turned away before any access.
	const auto found = std::find(m_streams.begin(), m_streams.end(), static_cast<L_ArchiveStream*>(stream));
	return stream != nullptr && found != m_streams.end() ? *found : nullptr;
}

// Reads all the bytes asked for or fails; there are no short reads. The position moves only after
// success, so a failed read can be tried again from the same place.
bool L_Archive::StreamRead(L_ArchiveStreamHandle handle, void* destination, size_t bytes)
{
	L_ArchiveStream* stream = OurStream(handle);
	if (stream == nullptr)
		return false;
	// An empty read succeeds on any open stream, even with a null destination.
	if (bytes == 0)
		return true;
	uint64_t size;
	// With size 10 and position 8, a request for 3 bytes is refused because only 2 are left.
	if (destination == nullptr || !StreamSize(stream, size) || bytes > size - stream->position)
		return false;
	switch (stream->kind)
	{
	case L_ArchiveStream::LOOSE_FILE:
		// Raw entries share m_file and loose files have their own, but both seek before each read,
		// so streams can be read in turn without disturbing each other.
		if (!stream->file->Seek(stream->position) || !stream->file->Read(destination, bytes, 1))
			return false;
		break;
	case L_ArchiveStream::RAW_IN_PLACE:
		if (!ReadAt(m_entries[stream->entry].offset + stream->position, destination, uint32_t(bytes)))
			return false;
		break;
	case L_ArchiveStream::MEMORY:
		std::memcpy(destination, stream->block.get() + stream->position, bytes);
		break;
	}
	stream->position += uint32_t(bytes);
	return true;
}

bool L_Archive::StreamSize(L_ArchiveStreamHandle handle, uint64_t& size)
{
	size = 0;
	L_ArchiveStream* stream = OurStream(handle);
	if (stream == nullptr)
		return false;
	switch (stream->kind)
	{
	// The size of a loose file is asked anew each time, whereas the other kinds have a fixed one.
	case L_ArchiveStream::LOOSE_FILE: return stream->file->GetSize64(size);
	case L_ArchiveStream::RAW_IN_PLACE: size = m_entries[stream->entry].storedSize; break;
	case L_ArchiveStream::MEMORY: size = stream->blockSize; break;
	}
	return true;
}

bool L_Archive::StreamTell(L_ArchiveStreamHandle handle, uint64_t& position)
{
	position = 0;
	L_ArchiveStream* stream = OurStream(handle);
	if (stream == nullptr)
		return false;
	position = stream->position;
	return true;
}

bool L_Archive::StreamSeek(L_ArchiveStreamHandle handle, uint64_t position)
{
	uint64_t size;
	// The end itself is a valid position, from which only empty reads succeed. StreamSize has also
	// checked the handle, which makes the cast below valid.
	if (!StreamSize(handle, size) || position > size)
		return false;
	// Only the number is stored; the file is not touched until the next read.
	static_cast<L_ArchiveStream*>(handle)->position = uint32_t(position);
	return true;
}

void L_Archive::CloseStream(L_ArchiveStreamHandle handle)
{
	L_ArchiveStream* stream = OurStream(handle);
	if (stream == nullptr)
		return;
	// The pointer leaves the list before it is deleted, so closing the same handle again finds
	// nothing and returns.
	m_streams.erase(std::find(m_streams.begin(), m_streams.end(), stream));
	delete stream; // a loose file closes with its L_File
}

void L_Archive::CloseAllStreams()
{
	// CloseStream erases the front element each time, which is what ends the loop.
	while (!m_streams.empty())
		CloseStream(m_streams.front());
}
