// Reads the fields of the effect formats ("EFTD", "UVAD", "TANM") from an L_File. Every record
// of those formats describes its fields once, in file order, through a Transfer(io) walk; this
// reader is the walk's file-reading direction (the effect writer walks the same fields the other
// way), so the reader and the writer cannot drift apart. Field names serve descriptions that
// are not byte files and are ignored here. Every transfer stops at the first short read.
#pragma once

#include "L_File.h"
#include "L_FixedString.h"

#include <cstddef>
#include <cstdint>

class L_Vector;
class L_Quaternion;

class L_EffectFileReader
{
public:
	static constexpr bool Reading = true;
	// Records read from a file bind the textures they name; a description read elsewhere does not.
	static constexpr bool BindsResources = true;

	explicit L_EffectFileReader(L_File& file) : m_file(file) {}

	template <typename Value>
	bool Field(const char* name, Value& value);
	bool Pad(uint32_t bytes); // skipped
	bool Name(const char* name, L_FixedString<31>& text); // 32 UTF-16 units, cut at the first NUL
	bool Vector3(const char* name, L_Vector& vector); // x, y, z; w is not stored
	bool Quaternion(const char* name, L_Quaternion& rotation); // w, x, y, z
	bool Integers(const char* name, int32_t* values, uint32_t count);
	// A u32 count, then capacity i32 values; a count above the capacity is taken as the capacity.
	bool IndexList(const char* name, uint32_t& count, int32_t* values, uint32_t capacity);
	// The data-file header with the expected tag, then its version (the caller judges it).
	bool Header(const char* tag, float& version);
	// A u32 count of items that each take at least minimumBytes of what follows; refused when
	// the rest of the file cannot hold them, so no hostile count is ever allocated.
	bool Count(const char* name, uint32_t& count, uint32_t minimumBytes);
	// Walks items 0 .. count - 1 (each(i) -> bool) and a nested block (each() -> bool).
	template <typename Each>
	bool Items(const char* name, uint32_t count, Each each);
	template <typename Each>
	bool Child(const char* name, Each each)
	{
		return each();
	}
	bool Refuse(const char* what) { return false; } // a version the reader does not accept

private:
	bool Read(void* destination, size_t bytes);

	L_File& m_file;
};

template <typename Value>
bool L_EffectFileReader::Field(const char*, Value& value)
{
	return Read(&value, sizeof value);
}

template <typename Each>
bool L_EffectFileReader::Items(const char*, uint32_t count, Each each)
{
	for (uint32_t i = 0; i < count; ++i)
		if (!each(i))
			return false;
	return true;
}

// Opens entry index of archive and reads it with record.Read; on success the record's archive
// index becomes the entry. False at once without an archive.
template <typename Record>
bool LoadEffectArchiveEntry(Record& record, uint32_t index, L_ArchiveStreamSource* archive)
{
	if (archive == nullptr)
		return false;
	L_File file;
	if (!file.OpenArchiveEntry(archive, index))
		return false;
	const bool read = record.Read(file);
	file.Close();
	if (read)
		record.archiveIndex = int32_t(index);
	return read;
}
