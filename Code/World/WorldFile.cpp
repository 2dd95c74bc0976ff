// The world file as a whole: the version word, the sections in the order of the version, where
// a name is looked for, and the safe replacement of the old file on saving.
#include "L_File.h"
#include "L_Path.h"
#include "L_SafeSave.h"
#include "World.h"
#include "WorldSections.h"

#include <cstdio>

namespace
{
// The folders a relative name is looked for in, below the program's start folder, in order.
constexpr const char* LevelFolders[] = {"Levels", "Levels\\Multiplayer"};

void LevelPath(const L_String& name, const char* folder, L_String& path)
{
	path.SetStartDirectory();
	path.AddTrailingBackslash();
	path.AppendNarrow(folder);
	path.AddTrailingBackslash();
	path.Append(name);
}

std::string SectionFailure(const char* verb, WorldSection section, const char* reason)
{
	std::string message = std::string("The world file's ") + GetWorldSectionName(section) + " section could not be " + verb + ".";
	if (reason != nullptr)
		message += std::string(" ") + reason;
	return message;
}
}

bool World::Save(const L_String& name)
{
	m_fileError.clear();
	L_SafeSave save;
	if (save.Write(name, [this](L_File& file)
			{ return SaveToFile(file); }) &&
		save.Commit())
		return true;
	// The world's own reason first, then what the file system said.
	m_fileError = m_fileError.empty() ? save.GetFailure() : m_fileError + " (" + save.GetFailure() + ")";
	return false;
}

bool World::SaveToFile(L_File& file)
{
	m_fileError.clear();
	if (!file.WriteU32(WorldFileVersion))
	{
		m_fileError = "The world file's version could not be written.";
		return false;
	}
	const WorldFileLayout layout = GetWorldFileLayout(WorldFileVersion);
	for (uint32_t i = 0; i < layout.count; ++i)
	{
		const char* reason = nullptr;
		if (!WriteWorldSection(file, *this, layout.entries[i].section, reason))
		{
			m_fileError = SectionFailure("written", layout.entries[i].section, reason);
			return false;
		}
	}
	return true;
}

bool World::OpenWorldFile(const L_String& name, L_File& file, L_String& path)
{
	if (name.IsAbsolutePath())
		path.Copy(name);
	else
		LevelPath(name, LevelFolders[0], path);
	bool opened = file.Open(path);
	// The second folder holds the multiplayer maps. An absolute name has no second place to be.
	if (!opened && !name.IsAbsolutePath())
	{
		LevelPath(name, LevelFolders[1], path);
		opened = file.Open(path);
	}
	return opened;
}

bool World::Load(const L_String& name)
{
	FreeSectionArrays();
	m_fileError.clear();
	L_File file;
	L_String path;
	if (!OpenWorldFile(name, file, path))
	{
		m_fileError = "The world file could not be opened: " + ShownPath(name);
		return false;
	}
	path.GetFileName(FileTitle, false);
	const bool loaded = LoadFromFile(file);
	file.Close();
	return loaded;
}

bool World::LoadFromFile(L_File& file)
{
	FreeSectionArrays();
	m_fileError.clear();
	uint32_t version = 0;
	if (!file.IsOpen() || !file.ReadU32(version))
	{
		m_fileError = "The world file is too short to hold its version.";
		return false;
	}
	char text[160];
	if (version < OldestWorldFileVersion || version > WorldFileVersion)
	{
		std::snprintf(text, sizeof text, "The world file has version %u; versions %u to %u are known.", version,
			OldestWorldFileVersion, WorldFileVersion);
		m_fileError = text;
		return false;
	}
	const WorldFileLayout layout = GetWorldFileLayout(version);
	for (uint32_t i = 0; i < layout.count; ++i)
	{
		const char* reason = nullptr;
		if (!ReadWorldSection(file, *this, layout.entries[i], reason))
		{
			m_fileError = SectionFailure("read", layout.entries[i].section, reason != nullptr ? reason : "The file ends early.");
			return false;
		}
	}
	return true;
}
