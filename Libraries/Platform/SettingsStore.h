// The per-user store of the editor's preferences: signed 32-bit integers and strings, each
// under a section and a key. A key that is missing, or holds the other kind of value, reads
// as the caller's default, so a first run and a damaged store both start from the defaults.
// The editor backs the store with its toolkit's configuration file, tests with a
// MemorySettingsStore. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class SettingsStore
{
public:
	virtual ~SettingsStore() = default;

	// Reads.
	virtual int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const = 0;
	virtual std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const = 0;

	// Writes; false when the store could not keep the value (callers that do not care ignore it).
	virtual bool WriteInt(std::string_view section, std::string_view key, int32_t value) = 0;
	virtual bool WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
};
