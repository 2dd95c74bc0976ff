// What the sound-effect cache needs of an archive: a member's name and size by its number, and
// a member's whole content by its name (so that a loose file of that name wins over the entry).
// The editor's sound-effects archive answers through this; tests give a table in memory.
#pragma once

#include <cstdint>

class L_String;

class L_SoundArchive
{
public:
	virtual ~L_SoundArchive() = default;

	virtual bool MemberInfo(uint32_t number, L_String& name, uint32_t& size) = 0;
	virtual bool ReadMember(const L_String& name, void* buffer, uint32_t size) = 0;
};
