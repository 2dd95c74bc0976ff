// The File menu's recent worlds: at most eight whole paths, the latest first, each once (the
// same path in another letter case is the same file), kept in the settings store's section
// "Recent File List" as "File1" to "File8".
#pragma once

#include "L_String.h"

#include <cstdint>
#include <vector>

class SettingsStore;

class RecentFileList
{
public:
	static constexpr uint32_t Capacity = 8;

	void Load(const SettingsStore& store);
	void Save(SettingsStore& store) const; // every slot written, the empty ones empty

	// The path goes to the top; the oldest falls off past the capacity.
	void Add(const L_String& path);
	uint32_t GetCount() const { return uint32_t(m_paths.size()); }
	const L_String& Get(uint32_t index) const { return m_paths[index]; }

private:
	std::vector<L_String> m_paths;
};
