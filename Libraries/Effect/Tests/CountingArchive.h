// An in-memory archive that counts how often each entry is opened, so that cache tests see when
// a cache reads an entry.
#pragma once

#include "MemoryArchive.h"

#include <string>
#include <vector>

// Stream handles come straight from m_entries, so every later call on them is forwarded there
// unchanged.
class CountingArchive final : public L_ArchiveStreamSource
{
public:
	void Add(std::vector<uint8_t> bytes)
	{
		// Names the entry by its slot in reads, taken before the push_back grows it: the first is
		// "0", the third "2".
		m_entries.Add(std::to_string(reads.size()).c_str(), std::move(bytes));
		reads.push_back(0);
	}

	// Opening by name is not counted; only opens by index show up in reads.
	L_ArchiveStreamHandle OpenEntryByName(const L_String& path) override { return m_entries.OpenEntryByName(path); }
	L_ArchiveStreamHandle OpenEntryByIndex(uint32_t entry) override
	{
		// Counts the attempt before opening, whatever the result; an index past the end is not
		// counted but is still passed on.
		if (entry < reads.size())
			++reads[entry];
		return m_entries.OpenEntryByIndex(entry);
	}
	bool GetEntryName(uint32_t entry, L_String& path) override { return m_entries.GetEntryName(entry, path); }
	bool StreamRead(L_ArchiveStreamHandle handle, void* destination, size_t bytes) override { return m_entries.StreamRead(handle, destination, bytes); }
	bool StreamSeek(L_ArchiveStreamHandle handle, uint64_t position) override { return m_entries.StreamSeek(handle, position); }
	bool StreamTell(L_ArchiveStreamHandle handle, uint64_t& position) override { return m_entries.StreamTell(handle, position); }
	bool StreamSize(L_ArchiveStreamHandle handle, uint64_t& size) override { return m_entries.StreamSize(handle, size); }
	void CloseStream(L_ArchiveStreamHandle handle) override { m_entries.CloseStream(handle); }

	std::vector<int> reads; // opens per entry

private:
	MemoryArchive m_entries;
};
