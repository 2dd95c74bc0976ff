// Files the user names: on a command line, in a file dialog, by dropping one on a window. Such a
// path comes in the system's form and may name anything, so it is checked where it enters, and a
// file that cannot be read is refused with the reason in the user's terms.
#pragma once

#include "L_String.h"

#include <cstddef>
#include <string>

// The program's form of a path the user named. On this system '\' is a character of a name, but
// inside the program it separates folders, and a letter and a colon at the start are a drive,
// which the program drops, so such a name would become another path: false for one, and for one
// too long to be held whole, with out empty and refusal the message that names the path as
// given. Nothing is read or written under a refused path. A path taken is opened resolved
// ignoring case, as every path is, but a file saved under it is made exactly as named
// (L_SafeSave).
bool UserProgramPath(const char* systemPath, L_String& out, std::string& refusal);

// A folder the user named (its system form) for the program to read from: the name taken by
// UserProgramPath, then the folder found by its status alone, resolved ignoring case as every
// path is, never opened, so that a pipe of that name cannot hold the caller. False, with out
// empty and refusal naming the path as given, when the name is refused, when nothing is there,
// when it is not a folder, or when the process may not list it.
bool UserReadableFolder(const char* systemPath, L_String& out, std::string& refusal);

// Saves bytes under a path the user named (its system form): the name taken by UserProgramPath,
// the file written by the safe save, exactly as named. False with failure saying why when the
// name is refused or the save fails.
bool SaveUserFile(const char* systemPath, const void* data, size_t size, std::string& failure);

// Why a disk file cannot be opened for reading (L_File::Open), as a sentence for a message: it
// does not exist, it is a folder or another kind of file that is never read (a pipe, a device),
// or the system's reason.
std::string DescribeUnreadableFile(const L_String& path);
