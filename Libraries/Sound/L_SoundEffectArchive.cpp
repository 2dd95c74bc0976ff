#include "L_SoundEffectArchive.h"

#include "L_String.h"

bool L_SoundEffectArchive::MemberInfo(uint32_t number, L_String& name, uint32_t& size)
{
	if (m_archive == nullptr || !m_archive->GetEntryName(number, name))
		return false;
	// Sized through the same look-up by name that ReadMember uses: by number, a loose file is
	// found by its file name anywhere in the loose folder, by name only below the name's own
	// folder, and a size from one with the data of the other would never read.
	L_ArchiveStreamHandle stream = m_archive->OpenEntryByName(name);
	if (stream == nullptr)
		return false;
	uint64_t streamSize = 0;
	const bool sized = m_archive->StreamSize(stream, streamSize) && streamSize <= UINT32_MAX;
	m_archive->CloseStream(stream);
	size = uint32_t(streamSize);
	return sized;
}

bool L_SoundEffectArchive::ReadMember(const L_String& name, void* buffer, uint32_t size)
{
	if (m_archive == nullptr)
		return false;
	L_ArchiveStreamHandle stream = m_archive->OpenEntryByName(name);
	if (stream == nullptr)
		return false;
	uint64_t actual = 0;
	// A member that changed size since it was registered is not read into a block of the old size.
	const bool read = m_archive->StreamSize(stream, actual) && actual == size && m_archive->StreamRead(stream, buffer, size);
	m_archive->CloseStream(stream);
	return read;
}
