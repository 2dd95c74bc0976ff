#include "L_Archive.h"

#include "L_CodePage.h"
#include "L_CompressedBlock.h"
#include "L_DataHeader.h"
#include "L_LooseFolderIndex.h"
#include "L_OsPath.h"
#include "L_WideString.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

// A stream on one entry or on a loose file that overrides it.
struct L_ArchiveStream
{
	enum Kind : uint32_t
	{
		LOOSE_FILE = 0,   // a file of the loose folder
		RAW_IN_PLACE = 2, // a raw entry read from the archive file
		MEMORY = 3,       // a packed entry, unpacked whole
	};

	Kind kind = RAW_IN_PLACE;
	uint32_t position = 0;
	// Loose file.
	int file = -1;
	uint32_t fileSize = 0;
	// Raw entry.
	uint32_t entry = 0;
	// Memory.
	std::unique_ptr<uint8_t[]> block;
	uint32_t blockSize = 0;
};

namespace
{
bool ReadExactly(int file, uint64_t position, void* destination, size_t size)
{
	uint8_t* out = static_cast<uint8_t*>(destination);
	while (size > 0)
	{
		const ssize_t count = pread(file, out, size, off_t(position));
		if (count <= 0)
			return false;
		out += count;
		size -= size_t(count);
		position += uint64_t(count);
	}
	return true;
}

// A relative engine name as a key of the loose index: lower case, '\' separators.
std::string LooseKey(const L_String& name)
{
	std::string key = LowerAscii(WideToUtf8(name.GetText(), name.GetLength()));
	std::replace(key.begin(), key.end(), '/', '\\');
	return key;
}
}

L_Archive::L_Archive() = default;

L_Archive::~L_Archive()
{
	Close();
}

void L_Archive::Close()
{
	CloseAllStreams();
	if (m_file >= 0)
		close(m_file);
	m_file = -1;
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

bool L_Archive::ReadAt(uint64_t position, void* destination, uint32_t size) const
{
	if (position > m_fileSize || size > m_fileSize - position)
		return false;
	return ReadExactly(m_file, position, destination, size);
}

bool L_Archive::Open(const L_String& path, bool nameOnlyLookup)
{
	Close();
	MakeAbsoluteInternal(path, m_path);
	m_file = open(ToOsPath(m_path).c_str(), O_RDONLY | O_CLOEXEC);
	struct stat info;
	if (m_file < 0 || fstat(m_file, &info) != 0 || !S_ISREG(info.st_mode) || !ReadTables())
	{
		Close();
		return false;
	}
	m_nameOnlyLookup = nameOnlyLookup;
	m_open = true;
	return true;
}

// Reads the file in its order: data header, free text, archive header, entries, the two name
// tables, the index map. Every count and size is checked against what remains of the file
// before anything is allocated for it.
bool L_Archive::ReadTables()
{
	struct stat info;
	if (fstat(m_file, &info) != 0)
		return false;
	m_fileSize = uint64_t(info.st_size);

	L_DataHeader header;
	uint64_t position = 0;
	if (!ReadAt(position, &header, sizeof(header)) || !CheckDataHeader(header, V3X_TAG))
		return false;
	position += sizeof(header);

	for (;;)
	{
		uint8_t text[256];
		const uint32_t count = uint32_t(std::min<uint64_t>(sizeof(text), m_fileSize - position));
		if (count == 0 || !ReadAt(position, text, count))
			return false;
		const uint8_t* end = static_cast<const uint8_t*>(std::memchr(text, V3X_TEXT_END, count));
		if (end != nullptr)
		{
			position += uint64_t(end - text) + 1;
			break;
		}
		position += count;
	}

	uint32_t archiveHeader[V3X_ARCHIVE_HEADER_SIZE / 4];
	if (!ReadAt(position, archiveHeader, sizeof(archiveHeader)))
		return false;
	position += sizeof(archiveHeader);
	m_formatVersion = archiveHeader[0];
	const uint32_t entryCount = archiveHeader[1];
	if (m_formatVersion != V3X_FORMAT_VERSION || uint64_t(entryCount) * V3X_ENTRY_SIZE > m_fileSize - position)
		return false;

	m_entries.resize(entryCount);
	if (entryCount != 0 && !ReadAt(position, m_entries.data(), entryCount * V3X_ENTRY_SIZE))
		return false;
	position += uint64_t(entryCount) * V3X_ENTRY_SIZE;

	if (!ReadNameTable(position, m_folderNames) || !ReadNameTable(position, m_fileNames))
		return false;

	uint32_t mapCount;
	if (!ReadAt(position, &mapCount, 4))
		return false;
	position += 4;
	if (uint64_t(mapCount) * 4 > m_fileSize - position)
		return false;
	m_indexMap.resize(mapCount);
	if (mapCount != 0 && !ReadAt(position, m_indexMap.data(), mapCount * 4))
		return false;

	// Names are looked up through these indices later: an index outside its table is a
	// damaged archive, refused here rather than trusted at every look-up.
	for (const L_ArchiveEntry& entry : m_entries)
	{
		if (entry.folderIndex < -1 || (entry.folderIndex >= 0 && uint32_t(entry.folderIndex) >= m_folderNames.GetCount()))
			return false;
		if (entry.fileIndex < -1 || (entry.fileIndex >= 0 && uint32_t(entry.fileIndex) >= m_fileNames.GetCount()))
			return false;
	}
	BuildFileGroups();
	return true;
}

bool L_Archive::ReadNameTable(uint64_t& position, L_SortedStringTable& table)
{
	L_BlockHeader header;
	if (!ReadAt(position, &header, sizeof(header)))
		return false;
	position += sizeof(header);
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

void L_Archive::BuildFileGroups()
{
	const uint32_t fileCount = m_fileNames.GetCount();
	m_fileGroupStart.assign(fileCount + 1, 0);
	for (const L_ArchiveEntry& entry : m_entries)
		if (entry.fileIndex >= 0)
			++m_fileGroupStart[uint32_t(entry.fileIndex) + 1];
	for (uint32_t f = 0; f < fileCount; ++f)
		m_fileGroupStart[f + 1] += m_fileGroupStart[f];
	m_entriesByFile.assign(m_fileGroupStart[fileCount], 0);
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
	m_loose.reset();
	const std::string osPath = ToOsPath(folder);
	struct stat info;
	if (folder.IsEmpty() || stat(osPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
		return false;
	m_loose = std::make_unique<L_LooseFolderIndex>(osPath);
	return true;
}

// ---------------------------------------------------------------------------------------------
// Look-ups

bool L_Archive::FindEntry(const L_String& name, int32_t& number) const
{
	number = -1;
	if (m_entries.empty())
		return false;
	if (m_nameOnlyLookup)
		return FindEntryFlat(name, number);

	L_String folder;
	L_String file;
	SplitFolderAndFile(name, folder, file);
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

bool L_Archive::FindEntryFlat(const L_String& name, int32_t& number) const
{
	number = -1;
	L_String file;
	L_String folder;
	SplitFolderAndFile(name, folder, file);
	uint32_t fileIndex;
	if (m_entries.empty() || !m_fileNames.Find(file, fileIndex) || m_fileGroupStart[fileIndex] == m_fileGroupStart[fileIndex + 1])
		return false;
	number = int32_t(m_entriesByFile[m_fileGroupStart[fileIndex]]);
	return true;
}

bool L_Archive::EntryNamesFile(uint32_t number) const
{
	return number < m_entries.size() && (m_entries[number].folderIndex != -1 || m_entries[number].fileIndex != -1);
}

bool L_Archive::GetEntryName(uint32_t number, L_String& out) const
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

// The loose file that overrides name, when a loose folder is set and one exists.
bool L_Archive::LooseOverride(const L_String& name, std::string& osPath)
{
	if (!m_loose || name.IsEmpty() || IsAbsoluteInternal(name))
		return false;
	const std::string key = LooseKey(name);
	osPath = m_nameOnlyLookup ? m_loose->FindAnywhere(key) : m_loose->FindExact(key);
	return !osPath.empty();
}

bool L_Archive::Contains(const L_String& name)
{
	std::string osPath;
	int32_t number;
	return LooseOverride(name, osPath) || FindEntry(name, number);
}

bool L_Archive::EntryExists(uint32_t number)
{
	std::string osPath;
	if (number < m_entries.size() && m_entries[number].fileIndex >= 0 && LooseOverride(*m_fileNames.GetAt(uint32_t(m_entries[number].fileIndex)), osPath))
		return true;
	return EntryNamesFile(number);
}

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
			GetEntryName(m_entriesByFile[i], path);
			callback(path, user);
		}
	}
}

// ---------------------------------------------------------------------------------------------
// Entry data

L_ArchiveStream* L_Archive::OpenLooseStream(const std::string& osPath)
{
	const int file = open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
	struct stat info;
	if (file < 0 || fstat(file, &info) != 0 || uint64_t(info.st_size) >= (uint64_t(1) << 32))
	{
		if (file >= 0)
			close(file);
		return nullptr;
	}
	auto* stream = new L_ArchiveStream;
	stream->kind = L_ArchiveStream::LOOSE_FILE;
	stream->file = file;
	stream->fileSize = uint32_t(info.st_size);
	m_streams.push_back(stream);
	return stream;
}

L_ArchiveStream* L_Archive::OpenEntryByName(const L_String& name)
{
	if (!m_open)
		return nullptr;
	std::string osPath;
	if (LooseOverride(name, osPath))
		return OpenLooseStream(osPath);
	int32_t number;
	return FindEntry(name, number) ? OpenEntryStream(uint32_t(number)) : nullptr;
}

L_ArchiveStream* L_Archive::OpenEntryByIndex(uint32_t number)
{
	if (!m_open)
		return nullptr;
	std::string osPath;
	if (number < m_entries.size() && m_entries[number].fileIndex >= 0 && LooseOverride(*m_fileNames.GetAt(uint32_t(m_entries[number].fileIndex)), osPath))
		return OpenLooseStream(osPath);
	return EntryNamesFile(number) ? OpenEntryStream(number) : nullptr;
}

L_ArchiveStream* L_Archive::OpenEntryStream(uint32_t number)
{
	if (!m_open || number >= m_entries.size())
		return nullptr;
	const L_ArchiveEntry& entry = m_entries[number];
	auto* stream = new L_ArchiveStream;
	if (entry.packed != 0)
	{
		// The unpacked size comes from the file: it must be one the packed bytes can give
		// before a block of that size is allocated.
		if (entry.unpackedSize == 0 || entry.unpackedSize > MaxUnpackedSize(entry.storedSize))
		{
			delete stream;
			return nullptr;
		}
		stream->kind = L_ArchiveStream::MEMORY;
		stream->block.reset(new uint8_t[entry.unpackedSize]);
		stream->blockSize = entry.unpackedSize;
		if (!ReadEntryData(number, stream->block.get(), entry.unpackedSize))
		{
			delete stream;
			return nullptr;
		}
	}
	else
	{
		if (entry.offset > m_fileSize || entry.storedSize > m_fileSize - entry.offset)
		{
			delete stream;
			return nullptr;
		}
		stream->kind = L_ArchiveStream::RAW_IN_PLACE;
		stream->entry = number;
	}
	m_streams.push_back(stream);
	return stream;
}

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
	if (entry.storedSize == 0 || !ReadAt(entry.offset, &header, sizeof(header)) || entry.offset + sizeof(header) > m_fileSize ||
		entry.storedSize > m_fileSize - entry.offset - sizeof(header))
		return false;
	std::unique_ptr<uint8_t[]> packed(new uint8_t[entry.storedSize]);
	if (!ReadAt(entry.offset + sizeof(header), packed.get(), entry.storedSize))
		return false;
	return DecompressBlock(packed.get(), entry.storedSize, buffer, capacity, header) == entry.unpackedSize;
}

// ---------------------------------------------------------------------------------------------
// Streams

bool L_Archive::IsOurStream(const L_ArchiveStream* stream) const
{
	return stream != nullptr && std::find(m_streams.begin(), m_streams.end(), stream) != m_streams.end();
}

bool L_Archive::StreamRead(L_ArchiveStream* stream, void* destination, uint32_t size, uint32_t count)
{
	if (!IsOurStream(stream))
		return false;
	const uint64_t bytes = uint64_t(size) * count;
	if (bytes == 0)
		return true;
	if (destination == nullptr)
		return false;
	switch (stream->kind)
	{
	case L_ArchiveStream::LOOSE_FILE:
		if (stream->position + bytes > stream->fileSize || !ReadExactly(stream->file, stream->position, destination, size_t(bytes)))
			return false;
		break;
	case L_ArchiveStream::RAW_IN_PLACE:
	{
		const L_ArchiveEntry& entry = m_entries[stream->entry];
		if (stream->position + bytes > entry.storedSize || !ReadAt(entry.offset + stream->position, destination, uint32_t(bytes)))
			return false;
		break;
	}
	case L_ArchiveStream::MEMORY:
		if (stream->position + bytes > stream->blockSize)
			return false;
		std::memcpy(destination, stream->block.get() + stream->position, size_t(bytes));
		break;
	}
	stream->position += uint32_t(bytes);
	return true;
}

bool L_Archive::StreamSize(L_ArchiveStream* stream, uint32_t& size) const
{
	size = 0;
	if (!IsOurStream(stream))
		return false;
	switch (stream->kind)
	{
	case L_ArchiveStream::LOOSE_FILE: size = stream->fileSize; break;
	case L_ArchiveStream::RAW_IN_PLACE: size = m_entries[stream->entry].storedSize; break;
	case L_ArchiveStream::MEMORY: size = stream->blockSize; break;
	}
	return true;
}

bool L_Archive::StreamTell(L_ArchiveStream* stream, uint32_t& position) const
{
	position = 0;
	if (!IsOurStream(stream))
		return false;
	position = stream->position;
	return true;
}

bool L_Archive::StreamSeek(L_ArchiveStream* stream, uint32_t position)
{
	uint32_t size;
	if (!StreamSize(stream, size) || position > size)
		return false;
	stream->position = position;
	return true;
}

void L_Archive::CloseStream(L_ArchiveStream* stream)
{
	const auto found = std::find(m_streams.begin(), m_streams.end(), stream);
	if (found == m_streams.end())
		return;
	m_streams.erase(found);
	if (stream->file >= 0)
		close(stream->file);
	delete stream;
}

void L_Archive::CloseAllStreams()
{
	while (!m_streams.empty())
		CloseStream(m_streams.front());
}
