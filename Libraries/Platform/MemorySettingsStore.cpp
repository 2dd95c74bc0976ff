/*
 * Keeps settings in a map keyed by section and key, each value marked as a number or a text. Reads
 * and queries go through Find, and a read gives the default unless the kind matches. Writes create
 * or overwrite the entry directly.
 */
#include "MemorySettingsStore.h"

const MemorySettingsStore::Value* MemorySettingsStore::Find(std::string_view section, std::string_view key) const
{
	// The result points into the map, so it holds only until that entry is removed.
	const auto found = m_values.find(Key(section, key));
	return found != m_values.end() ? &found->second : nullptr;
}

int32_t MemorySettingsStore::GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const
{
	const Value* value = Find(section, key);
	return value != nullptr && value->isInt ? value->number : defaultValue;
}

std::string MemorySettingsStore::GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
	const Value* value = Find(section, key);
	return value != nullptr && !value->isInt ? value->text : std::string(defaultValue);
}

bool MemorySettingsStore::WriteInt(std::string_view section, std::string_view key, int32_t value)
{
	// Indexing creates the entry if it is missing, so new and existing keys take the same path.
	Value& stored = m_values[Key(section, key)];
	stored.isInt = true;
	stored.number = value;
	stored.text.clear();
	return true;
}

bool MemorySettingsStore::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
	Value& stored = m_values[Key(section, key)];
	stored.isInt = false;
	// Clears the other kind's field, so no old number stays behind the text.
	stored.number = 0;
	stored.text = value;
	return true;
}

bool MemorySettingsStore::Has(std::string_view section, std::string_view key) const
{
	return Find(section, key) != nullptr;
}

bool MemorySettingsStore::HoldsInt(std::string_view section, std::string_view key) const
{
	const Value* value = Find(section, key);
	return value != nullptr && value->isInt;
}
