/*
 * Keeps the settings in a wxFileConfig in memory, filled from the file by the constructor. Reads
 * and writes touch only that memory; Flush, which the destructor also calls, puts the whole of it
 * on disk.
 */
#include "WxSettingsStore.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>

#include <cstdlib>

namespace
{
// The leading slash makes the path absolute, whatever group the configuration is in: "View" and
// "Speed" give "/View/Speed". Lengths are passed because a string_view need not end in a null.
wxString EntryPath(std::string_view section, std::string_view key)
{
	return "/" + wxString::FromUTF8(section.data(), section.size()) + "/" + wxString::FromUTF8(key.data(), key.size());
}
}

std::string WxSettingsStore::DefaultPath()
{
	std::string folder;
	// A relative XDG_CONFIG_HOME is ignored, so that the file does not depend on the working
	// directory; HOME is tried next.
	if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
		folder = config;
	else if (const char* home = std::getenv("HOME"); home != nullptr)
		folder = std::string(home) + "/.config";
	else
		folder = ".";
	return folder + "/Quelmar Entertainment/Ostrabel.conf";
}

WxSettingsStore::WxSettingsStore(const std::string& path) : m_path(path.empty() ? DefaultPath() : path)
{
	// The file is read and written as a stream, so that nothing is looked for in the
	// toolkit's standard places.
	const wxString file = wxString::FromUTF8(m_path);
	if (wxFileName::FileExists(file))
	{
		wxFileInputStream in(file);
		m_config = std::make_unique<wxFileConfig>(in);
	}
	else
	{
		// An empty stream gives an empty configuration, so every read returns its default until
		// something is written.
		wxStringInputStream empty(wxEmptyString);
		m_config = std::make_unique<wxFileConfig>(empty);
	}
	// Values are stored as written: no environment variables expanded.
	m_config->SetExpandEnvVars(false);
}

WxSettingsStore::~WxSettingsStore()
{
	// The result is dropped: a caller who must know whether the save worked calls Flush itself
	// first.
	Flush();
}

int32_t WxSettingsStore::GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const
{
	long value = 0;
	// long has 64 bits on 64-bit Linux, so the range is checked before narrowing: a stored
	// 3000000000 gives the default, not a negative number.
	if (!m_config->Read(EntryPath(section, key), &value) || value < INT32_MIN || value > INT32_MAX)
		return defaultValue;
	return int32_t(value);
}

std::string WxSettingsStore::GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
	wxString value;
	if (!m_config->Read(EntryPath(section, key), &value))
		return std::string(defaultValue);
	return std::string(value.utf8_str());
}

bool WxSettingsStore::WriteInt(std::string_view section, std::string_view key, int32_t value)
{
	return m_config->Write(EntryPath(section, key), long(value));
}

bool WxSettingsStore::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
	return m_config->Write(EntryPath(section, key), wxString::FromUTF8(value.data(), value.size()));
}

bool WxSettingsStore::Flush()
{
	// Written beside the file and renamed over it, so that a failed write keeps the old one.
	const wxString file = wxString::FromUTF8(m_path);
	// The result is not checked here: if the folder cannot be made, the temporary file does not
	// open and IsOk reports it.
	wxFileName::Mkdir(wxFileName(file).GetPath(), 0700, wxPATH_MKDIR_FULL);
	wxTempFileOutputStream out(file);
	// Commit does the renaming and is reached only after a good Save; without it the stream
	// discards its temporary file when it goes.
	return out.IsOk() && m_config->Save(out) && out.Commit();
}
