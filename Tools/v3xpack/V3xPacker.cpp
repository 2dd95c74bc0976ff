/*
 * Builds a .V3X archive in memory, gathers members from a folder tree and saves the result. The
 * builder checks and sorts the names, settles which member fills each entry, makes the folder and
 * file name tables, and then lays out the entry data in a buffer of its own. Offsets start out
 * relative to that buffer and are shifted once the size of everything before it is known. The
 * steps work through pointers into the member and name vectors, so those must not grow or be
 * reordered once pointed into. Failures return false with a message in error.
 */
#include "V3xPacker.h"

#include "L_Archive.h"
#include "L_CodePage.h"
#include "L_CompressedBlock.h"
#include "L_DataHeader.h"
#include "L_File.h"
#include "L_Path.h"
#include "L_SafeSave.h"
#include "L_SortedStringTable.h"
#include "L_UserFiles.h"
#include "L_WideString.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace
{
constexpr char FREE_TEXT[] = "Tovara content archive\r\n";
constexpr float DATA_VERSION = 1.0f;
// Compared with the UTF-8 byte count, so a name with non-ASCII characters reaches it in fewer
// characters. 259 bytes pass, 260 do not.
constexpr size_t NAME_LIMIT = 259;
constexpr uint64_t MEMBER_LIMIT = 0xFFFFFFFF; // entry sizes are 32 bits
// Entry numbers are row ids of the database tables that name the entries, which stay below 2^24.
constexpr uint32_t NUMBER_LIMIT = 1u << 24;

// A member with its name converted and split for sorting and for the two name tables. The member
// pointer does not own its target, which must outlive this record.
struct NamedMember
{
	L_String folder; // empty for none
	L_String file;
	L_String full;
	const V3xMember* member;
};

void Append(std::vector<uint8_t>& out, const void* data, size_t size)
{
	const uint8_t* bytes = static_cast<const uint8_t*>(data);
	out.insert(out.end(), bytes, bytes + size);
}

// Copies the value in the machine's byte order: on a little-endian machine 1 becomes 01 00 00 00.
void AppendU32(std::vector<uint8_t>& out, uint32_t value)
{
	Append(out, &value, 4);
}

L_String WideName(const std::string& utf8)
{
	const std::u16string wide = Utf8ToWide(utf8.c_str());
	L_String name;
	name.SetWide(wide.c_str());
	return name;
}

// The name table block of the distinct names (first spelling kept), packed as a block.
void AppendNameTable(std::vector<uint8_t>& out, const std::vector<L_String>& names, L_SortedStringTable& table)
{
	// The caller keeps the built table, since IndexIn later looks up each entry's row in it.
	table.Build(names.data(), uint32_t(names.size()));
	std::vector<uint8_t> block(table.GetBlockSize());
	table.WriteBlock(block.data(), uint32_t(block.size()));
	std::vector<uint8_t> packed(block.size());
	L_BlockHeader header;
	const uint32_t size = CompressBlock(uint32_t(block.size()), packed.data(), uint32_t(block.size()), block.data(), &header);
	Append(out, &header, sizeof(header));
	// Only the size bytes that CompressBlock reports are kept; the unused tail of the buffer is
	// dropped.
	Append(out, packed.data(), size);
}

// Names that differ only in case share one table row, spelled as the first of them.
std::vector<L_String> Distinct(std::vector<L_String> names)
{
	const auto before = [](const L_String& a, const L_String& b)
	{ return WideCompareNoCase(a.GetText(), b.GetText()) < 0; };
	const auto same = [](const L_String& a, const L_String& b)
	{ return WideCompareNoCase(a.GetText(), b.GetText()) == 0; };
	// Members outside any folder give empty names. These get no row, and IndexIn answers -1 for
	// them.
	names.erase(std::remove_if(names.begin(), names.end(), [](const L_String& name)
					{ return name.IsEmpty(); }),
		names.end());
	// The sort must be stable so that unique keeps the spelling that came first, and it must come
	// before unique, which only drops neighbours. "Sub", "", "sub", "A" becomes "A", "Sub".
	std::stable_sort(names.begin(), names.end(), before);
	names.erase(std::unique(names.begin(), names.end(), same), names.end());
	return names;
}

// Gives the row of a name, or -1 when the name is empty or not found. The index is read only after
// Find has succeeded.
int32_t IndexIn(const L_SortedStringTable& table, const L_String& name)
{
	uint32_t index;
	return !name.IsEmpty() && table.Find(name, index) ? int32_t(index) : -1;
}

// Fills order so that order[i] is the member stored as entry i, or null for an absent entry.
// Numbers must be on all members or on none. The pointers lead into named, which must stay
// unchanged while order is in use.
bool OrderEntries(const std::vector<NamedMember>& named, std::vector<const NamedMember*>& order, std::string& error)
{
	size_t numbered = 0;
	uint32_t count = 0;
	for (const NamedMember& entry : named)
	{
		if (!entry.member->number)
			continue;
		++numbered;
		// Checked before the + 1 below, which therefore cannot overflow, and it bounds the size of
		// order.
		if (*entry.member->number >= NUMBER_LIMIT)
		{
			error = "The entry number of \"" + entry.member->name + "\" is too large.";
			return false;
		}
		// The entry count is the highest number plus one: 5, 2 and 0 give 6 entries, with slots 1,
		// 3 and 4 left null.
		count = std::max(count, *entry.member->number + 1);
	}
	// The caller has already sorted named, so entry numbers follow the names. An empty list also
	// ends here, with no entries.
	if (numbered == 0)
	{
		for (const NamedMember& entry : named)
			order.push_back(&entry);
		return true;
	}
	if (numbered != named.size())
	{
		error = "Some members have entry numbers and some do not.";
		return false;
	}
	order.assign(count, nullptr);
	for (const NamedMember& entry : named)
	{
		// A reference to the slot, so the assignment below writes into order itself.
		const NamedMember*& slot = order[*entry.member->number];
		if (slot != nullptr)
		{
			error = "\"" + slot->member->name + "\" and \"" + entry.member->name + "\" share the entry number " + std::to_string(*entry.member->number) + ".";
			return false;
		}
		slot = &entry;
	}
	return true;
}
}

// Takes members by value because NamedMember points into them until the end. Every refusal comes
// before the first append, so archive is empty after a failure, and layout is written only on
// success.
bool BuildV3xArchive(std::vector<V3xMember> members, std::vector<uint8_t>& archive, std::string& error, V3xLayout* layout)
{
	archive.clear();
	std::vector<NamedMember> named;
	for (const V3xMember& member : members)
	{
		std::string name = member.name;
		// Done before the checks, so "Sub/inner.dat" and "Sub\inner.dat" count as the same name.
		std::replace(name.begin(), name.end(), '/', '\\');
		if (name.empty() || name.size() > NAME_LIMIT || name.front() == '\\' || name.back() == '\\' || (name.size() > 1 && name[1] == ':'))
		{
			error = "Bad member name \"" + member.name + "\".";
			return false;
		}
		NamedMember entry;
		entry.full = WideName(name);
		entry.full.GetDirectory(entry.folder, false);
		entry.full.GetFileName(entry.file, true);
		entry.member = &member;
		named.push_back(entry);
	}
	// Makes the result independent of the order given and puts names that differ only in case side
	// by side, which the next loop relies on.
	std::stable_sort(named.begin(), named.end(),
		[](const NamedMember& a, const NamedMember& b)
		{ return WideCompareNoCase(a.full.GetText(), b.full.GetText()) < 0; });
	for (size_t i = 1; i < named.size(); ++i)
	{
		if (WideCompareNoCase(named[i - 1].full.GetText(), named[i].full.GetText()) == 0)
		{
			error = "Two members are named \"" + std::string(named[i].full.GetNarrow()) + "\".";
			return false;
		}
	}

	// The entry order: by name, or by number with absent entries (null) in the gaps.
	std::vector<const NamedMember*> order;
	if (!OrderEntries(named, order, error))
		return false;

	std::vector<L_String> folders;
	std::vector<L_String> files;
	// Walks named rather than order, which may hold nulls. The spelling kept for a shared folder
	// is then that of the first member by name, even when members are numbered.
	for (const NamedMember& entry : named)
	{
		folders.push_back(entry.folder);
		files.push_back(entry.file);
	}
	L_SortedStringTable folderTable;
	L_SortedStringTable fileTable;
	std::vector<uint8_t> folderBlock;
	std::vector<uint8_t> fileBlock;
	AppendNameTable(folderBlock, Distinct(folders), folderTable);
	AppendNameTable(fileBlock, Distinct(files), fileTable);

	// Entry data, in entry order. An absent entry names nothing and holds nothing.
	std::vector<L_ArchiveEntry> entries(order.size());
	std::vector<uint8_t> data;
	for (size_t i = 0; i < order.size(); ++i)
	{
		if (order[i] == nullptr)
			continue;
		const V3xMember& member = *order[i]->member;
		L_ArchiveEntry& entry = entries[i];
		entry.folderIndex = IndexIn(folderTable, order[i]->folder);
		entry.fileIndex = IndexIn(fileTable, order[i]->file);
		// Relies on the size fitting 32 bits; CollectV3xMembers refuses files above that limit.
		entry.unpackedSize = uint32_t(member.bytes.size());
		entry.offset = data.size(); // from the data area; moved below
		std::vector<uint8_t> packed(member.bytes.size());
		L_BlockHeader header;
		// Raw and empty members skip the compressor and get size 0, which leads to the raw branch
		// without reading the unset header.
		const uint32_t size = member.packed && !member.bytes.empty()
			? CompressBlock(uint32_t(member.bytes.size()), packed.data(), uint32_t(member.bytes.size()), member.bytes.data(), &header)
			: 0;
		if (size != 0 && header.packedSize != header.unpackedSize)
		{
			entry.packed = 1;
			// Counts the packed bytes without their block header, while the offset points at the
			// header. The member takes sizeof(header) more bytes in the data area than this says.
			entry.storedSize = size;
			Append(data, &header, sizeof(header));
			Append(data, packed.data(), size);
		}
		else
		{
			// Bytes that do not shrink are stored raw.
			entry.storedSize = entry.unpackedSize;
			Append(data, member.bytes.data(), member.bytes.size());
		}
	}

	V3xLayout parts;
	const L_DataHeader header = MakeDataHeader(V3X_TAG, DATA_VERSION);
	Append(archive, &header, sizeof(header));
	Append(archive, FREE_TEXT, std::strlen(FREE_TEXT));
	archive.push_back(V3X_TEXT_END);
	parts.archiveHeader = archive.size();
	AppendU32(archive, V3X_FORMAT_VERSION);
	// Absent entries are counted too: numbers 0, 2 and 5 give 6.
	AppendU32(archive, uint32_t(entries.size()));
	// With the version and the count this makes a 24-byte header.
	archive.resize(archive.size() + 16, 0);
	parts.entryTable = archive.size();
	// The entries are copied into this space as they lie in memory, so V3X_ENTRY_SIZE has to match
	// the size of L_ArchiveEntry.
	const size_t entryTableBytes = entries.size() * V3X_ENTRY_SIZE;
	archive.resize(archive.size() + entryTableBytes, 0); // filled once the data offset is known
	parts.folderNames = archive.size();
	Append(archive, folderBlock.data(), folderBlock.size());
	parts.fileNames = archive.size();
	Append(archive, fileBlock.data(), fileBlock.size());
	parts.indexMap = archive.size();
	AppendU32(archive, 0); // no index map
	parts.data = archive.size();
	// Turns offsets within the data area into offsets from the start of the archive: with the data
	// at 500, offset 40 becomes 540. Entries without any name keep the offset they have.
	for (L_ArchiveEntry& entry : entries)
		if (entry.fileIndex != -1 || entry.folderIndex != -1)
			entry.offset += parts.data;
	// Has to follow the shift above. The test keeps memcpy from getting the null pointer an empty
	// vector may return.
	if (!entries.empty())
		std::memcpy(archive.data() + parts.entryTable, entries.data(), entryTableBytes);
	Append(archive, data.data(), data.size());
	if (layout != nullptr)
		*layout = parts;
	return true;
}

namespace
{
// Callback for EnumerateFolder; userData is the path vector handed over in CollectV3xMembers.
void CollectPath(const L_String& path, void* userData, bool)
{
	static_cast<std::vector<L_String>*>(userData)->push_back(path);
}
}

// Appends to members without clearing it, so after a failure it still holds the files read before
// the bad one.
bool CollectV3xMembers(const std::string& folder, bool packed, std::vector<V3xMember>& members, std::string& error)
{
	L_String root;
	if (!UserProgramPath(folder.c_str(), root, error))
		return false;
	if (!IsDirectory(root))
	{
		error = "Cannot read the folder \"" + folder + "\".";
		return false;
	}
	// The backslash counts in root's length, so cutting that many characters leaves a relative
	// name: "X\content\" has 10, and "X\content\Sub\inner.dat" becomes "Sub\inner.dat".
	root.AddTrailingBackslash();
	// A copy, because root's own length is needed for that cut.
	L_String pattern(root);
	pattern.AppendNarrow("*");
	std::vector<L_String> paths;
	EnumerateFolder(pattern, CollectPath, &paths, ENUMERATE_RECURSE | ENUMERATE_FILES);
	for (const L_String& path : paths)
	{
		// Only regular files: opening a pipe or a device would wait or read for ever.
		const std::string system = SystemPath(path);
		struct stat info;
		// stat follows links, so a link to a regular file is packed like the file, while a
		// dangling link is skipped without an error.
		if (stat(system.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
			continue;
		V3xMember member{WideToUtf8(path.GetText() + root.GetLength(), path.GetLength() - root.GetLength()), {}, packed};
		if (uint64_t(info.st_size) > MEMBER_LIMIT)
		{
			error = "\"" + system + "\" is too large for an archive entry.";
			return false;
		}
		L_File file;
		uint64_t size = 0;
		// The size is asked again from the open file, which may have grown since stat. It is
		// compared only once the open and the query have succeeded.
		bool read = file.Open(path) && file.GetSize64(size) && size <= MEMBER_LIMIT;
		if (read)
		{
			member.bytes.resize(size_t(size));
			read = file.Read(member.bytes.data(), 1, member.bytes.size());
		}
		if (!read)
		{
			error = "Cannot read \"" + system + "\".";
			return false;
		}
		members.push_back(std::move(member));
	}
	return true;
}

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
	// The result and the message of SaveUserFile go to the caller unchanged.
	return SaveUserFile(path.c_str(), bytes.data(), bytes.size(), error);
}
