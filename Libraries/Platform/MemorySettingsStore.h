// A settings store held in memory: what tests hand to the code that loads and saves
// preferences. Section and key names are compared exactly.
#pragma once

#include "SettingsStore.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

class MemorySettingsStore : public SettingsStore
{
public:
	// Reads; a missing key or a value of the other kind gives the default.
	int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const override;
	std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const override;

	// Writes replace whatever the key held, of either kind; they always succeed.
	bool WriteInt(std::string_view section, std::string_view key, int32_t value) override;
	bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;

	// Inspection.
	bool Has(std::string_view section, std::string_view key) const;
	bool HoldsInt(std::string_view section, std::string_view key) const;
	size_t GetCount() const { return m_values.size(); }
	void Clear() { m_values.clear(); }

private:
	struct Value
	{
		bool isInt = false;
		int32_t number = 0;
		std::string text;
	};
	using Key = std::pair<std::string, std::string>; // section, key

	const Value* Find(std::string_view section, std::string_view key) const;

	std::map<Key, Value> m_values;
};
