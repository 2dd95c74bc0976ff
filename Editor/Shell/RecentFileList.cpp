/*
 * Keeps recent paths newest first and stores them as UTF-8 settings, the first under File1.
 */
#include "RecentFileList.h"

#include "L_CodePage.h"
#include "SettingsStore.h"

#include <string>

namespace
{
constexpr char Section[] = "Recent File List";

std::string KeyOf(uint32_t index)
{
	return "File" + std::to_string(index + 1);
}
}

void RecentFileList::Load(const SettingsStore& store)
{
	m_paths.clear();
	for (uint32_t i = 0; i < Capacity; ++i)
	{
		const std::string value = store.GetString(Section, KeyOf(i), "");
		// Gaps close up: with only File1 and File3 stored, the list holds two paths.
		if (value.empty())
			continue;
		m_paths.push_back(L_String(Utf8ToWide(value.c_str(), value.size()).c_str()));
	}
}

void RecentFileList::Save(SettingsStore& store) const
{
	// Every slot is written, unused ones as empty text, so a shortened list leaves no old paths
	// for Load to find.
	for (uint32_t i = 0; i < Capacity; ++i)
		store.WriteString(Section, KeyOf(i), i < m_paths.size() ? WideToUtf8(m_paths[i].GetText(), m_paths[i].GetLength()) : std::string());
}

void RecentFileList::Add(const L_String& path)
{
	if (path.IsEmpty())
		return;
	// A path already listed moves to the front instead of appearing twice.
	for (auto it = m_paths.begin(); it != m_paths.end(); ++it)
		if (it->Compare(path, false) == 0)
		{
			m_paths.erase(it);
			break;
		}
	m_paths.insert(m_paths.begin(), path);
	if (m_paths.size() > Capacity)
		m_paths.resize(Capacity);
}
