// Files the user names: on a command line, in a file dialog, by dropping one on a window. Such a
// path comes in the system's form and may name anything, so it is checked where it enters, and a
// file that cannot be read is refused with the reason in the user's terms.
#pragma once

#include "L_String.h"

#include <string>

// The program's form of a path the user named. On this system '\' is a character of a name, but
// inside the program it separates folders, so a name that holds one would become another path:
// false for such a path, and for one too long to be held whole, with out empty and refusal the
// message that names the path as given. Nothing is read or written under a refused path.
bool UserProgramPath(const char* systemPath, L_String& out, std::string& refusal);

// Why a disk file cannot be opened for reading (L_File::Open), as a sentence for a message: it
// does not exist, it is a folder or another kind of file that is never read (a pipe, a device),
// or the system's reason.
std::string DescribeUnreadableFile(const L_String& path);
