// An archive of named files held in memory, for tests of the indexed texture and material
// tables.
#pragma once

#include "L_File.h"
#include "L_String.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Each open allocates a Stream with its own position, so one entry can be read through several
// handles at once. The caller owns the handle and must give it back through CloseStream.
class MemoryArchive final : public L_ArchiveStreamSource
{
public:
	struct Stream
	{
		// An index, not a pointer: Add may move the entries in memory while streams are open.
		uint32_t entry;
		uint64_t position;
	};

	void Add(const char* name, std::vector<uint8_t> bytes) { m_entries.push_back({name, std::move(bytes)}); }

	L_ArchiveStreamHandle OpenEntryByName(const L_String& path) override
	{
		// The name must match exactly, case included; among duplicates the first one added wins.
		for (uint32_t i = 0; i < m_entries.size(); ++i)
			if (m_entries[i].first == path.GetNarrow())
				return OpenEntryByIndex(i);
		return nullptr;
	}
	L_ArchiveStreamHandle OpenEntryByIndex(uint32_t entry) override
	{
		if (entry >= m_entries.size())
			return nullptr;
		// Counts successful opens only, those by name included, since they pass through here.
		++opened;
		return new Stream{entry, 0};
	}
	bool GetEntryName(uint32_t entry, L_String& path) override
	{
		if (entry >= m_entries.size())
			return false;
		path.SetNarrow(m_entries[entry].first.c_str());
		return true;
	}
	bool StreamRead(L_ArchiveStreamHandle handle, void* destination, size_t bytes) override
	{
		Stream* stream = static_cast<Stream*>(handle);
		const std::vector<uint8_t>& data = m_entries[stream->entry].second;
		// All or nothing: 4 bytes at position 6 of 8 fail, and the position stays at 6.
		if (stream->position + bytes > data.size())
			return false;
		std::memcpy(destination, data.data() + stream->position, bytes);
		stream->position += bytes;
		return true;
	}
	bool StreamSeek(L_ArchiveStreamHandle handle, uint64_t position) override
	{
		Stream* stream = static_cast<Stream*>(handle);
		// Seeking to the very end is allowed.
		if (position > m_entries[stream->entry].second.size())
			return false;
		stream->position = position;
		return true;
	}
	bool StreamTell(L_ArchiveStreamHandle handle, uint64_t& position) override
	{
		position = static_cast<Stream*>(handle)->position;
		return true;
	}
	bool StreamSize(L_ArchiveStreamHandle handle, uint64_t& size) override
	{
		size = m_entries[static_cast<Stream*>(handle)->entry].second.size();
		return true;
	}
	void CloseStream(L_ArchiveStreamHandle handle) override { delete static_cast<Stream*>(handle); }

	int opened = 0;

private:
	std::vector<std::pair<std::string, std::vector<uint8_t>>> m_entries;
};
