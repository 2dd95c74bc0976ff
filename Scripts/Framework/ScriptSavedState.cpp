/*
 * Moves a plug-in's field list to or from a saved game one field at a time. WriteScriptState and
 * ReadScriptState build the writer or reader, transfer the version word and then run the field
 * list. Once a transfer has failed, the success flag stays down and later transfers do not touch
 * the file, so a field list may ignore single results and Ok tells the outcome at the end.
 */
#include "ScriptSavedState.h"

#include <cstring>

namespace
{

// Reads land here first, so that a short read never leaves half a field behind. Saved fields
// and arrays are far smaller; a larger one is read in place.
constexpr size_t ScratchBytes = 1024;

bool ReadWhole(L_File& file, void* address, size_t size)
{
	if (size > ScratchBytes)
		return file.Read(address, size, 1);
	uint8_t scratch[ScratchBytes];
	if (!file.Read(scratch, size, 1))
		return false;
	std::memcpy(address, scratch, size);
	return true;
}

// With capacity 3 and 4-byte elements, a saved count of 5 stores 12 bytes and skips 8, while a
// count of 2 stores 8 bytes. The array is already replaced when the skip fails.
bool ReadCounted(L_File& file, void* array, size_t elementSize, uint32_t capacity, uint32_t savedCount)
{
	const uint32_t count = savedCount < capacity ? savedCount : capacity;
	if (!ReadWhole(file, array, size_t(count) * elementSize))
		return false;
	if (savedCount <= capacity)
		return true;
	// Widened before multiplying, so even the largest 32-bit count cannot overflow the distance.
	return file.Skip(int64_t(savedCount - capacity) * int64_t(elementSize));
}

} // namespace

bool WriteScriptValue(L_File& file, const void* address, size_t size)
{
	return file.Write(address, size, 1, false);
}

bool ReadScriptArray(L_File& file, uint32_t* array, uint32_t capacity, uint32_t savedCount)
{
	return ReadCounted(file, array, sizeof *array, capacity, savedCount);
}

bool ReadScriptByteArray(L_File& file, uint8_t* array, uint32_t capacity, uint32_t savedCount)
{
	return ReadCounted(file, array, sizeof *array, capacity, savedCount);
}

bool ScriptStateWriter::Version()
{
	const uint32_t version = ScriptStateVersion;
	return Write(&version, sizeof version);
}

bool ScriptStateWriter::Write(const void* address, size_t size)
{
	m_ok = m_ok && WriteScriptValue(m_file, address, size);
	return m_ok;
}

bool ScriptStateReader::Version()
{
	uint32_t version = 0;
	m_ok = m_ok && Read(&version, sizeof version) && version == ScriptStateVersion;
	return m_ok;
}

bool ScriptStateReader::Read(void* address, size_t size)
{
	m_ok = m_ok && ReadWhole(m_file, address, size);
	return m_ok;
}

bool WriteScriptState(L_File& file, void (*fields)(ScriptStateWriter&))
{
	ScriptStateWriter writer(file);
	writer.Version();
	fields(writer);
	return writer.Ok();
}

bool ReadScriptState(L_File& file, void (*fields)(ScriptStateReader&))
{
	ScriptStateReader reader(file);
	if (!reader.Version())
		return false;
	fields(reader);
	return reader.Ok();
}
