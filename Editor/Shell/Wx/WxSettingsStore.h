// The editor's settings store on the toolkit's configuration file: one file per user under
// $XDG_CONFIG_HOME (or ~/.config), "Quelmar Entertainment/Ostrabel.conf", a section per group
// of the editor's preferences. Values are written to the file at Flush and when the store goes.
#pragma once

#include "SettingsStore.h"

#include <memory>
#include <string>

class wxFileConfig;

class WxSettingsStore final : public SettingsStore
{
public:
	// The file at path; empty: the user's configuration file.
	explicit WxSettingsStore(const std::string& path = std::string());
	~WxSettingsStore() override;

	int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const override;
	std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const override;
	bool WriteInt(std::string_view section, std::string_view key, int32_t value) override;
	bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;

	bool Flush();
	const std::string& GetPath() const { return m_path; }

	// The user's configuration file.
	static std::string DefaultPath();

private:
	std::string m_path;
	std::unique_ptr<wxFileConfig> m_config;
};
