// The boundary between the engine's paths ('\' separators, absolute when they start with '\' or
// a drive) and the operating system's (UTF-8, '/'). Game data names are case-insensitive, so each
// component is matched exactly first and then without regard to case.
#pragma once

#include "L_String.h"

#include <string>

// "\..." or "X:\..." (or a system path "/...").
bool IsAbsoluteInternal(const L_String& path);
// Splits "folder\file" at its last '\' (or '/'); folder is empty when there is none.
void SplitFolderAndFile(const L_String& name, L_String& folder, L_String& file);
// The current directory in the engine's form, without a final '\'.
void GetCurrentDirectoryInternal(L_String& out);
// path itself when it is absolute, else the current directory, '\' and path.
void MakeAbsoluteInternal(const L_String& path, L_String& out);
// The system path of an engine path (made absolute first). Components that exist in another
// case are replaced by their name on disk; the rest are kept as given.
std::string ToOsPath(const L_String& path);
// ASCII lower case, the only folding that engine names get.
std::string LowerAscii(std::string text);
