// A sound archive in memory for tests: members by number, each with a name and its bytes; it
// counts the reads so tests can tell a cache hit from a load.
#pragma once

#include "L_SoundArchive.h"
#include "L_String.h"

#include <cstring>
#include <string>
#include <vector>

class MemorySoundArchive : public L_SoundArchive
{
public:
	struct Member
	{
		std::string name;
		std::vector<uint8_t> bytes;
	};

	uint32_t Add(const std::string& name, std::vector<uint8_t> bytes)
	{
		members.push_back({name, std::move(bytes)});
		return uint32_t(members.size() - 1);
	}

	bool MemberInfo(uint32_t number, L_String& name, uint32_t& size) override
	{
		if (number >= members.size())
			return false;
		name.SetNarrow(members[number].name.c_str());
		size = uint32_t(members[number].bytes.size());
		return true;
	}

	bool ReadMember(const L_String& name, void* buffer, uint32_t size) override
	{
		++reads;
		if (failReads)
			return false;
		for (const Member& member : members)
			if (name == L_String(member.name.c_str()) && member.bytes.size() == size)
			{
				std::memcpy(buffer, member.bytes.data(), size);
				return true;
			}
		return false;
	}

	std::vector<Member> members;
	uint32_t reads = 0;
	bool failReads = false;
};
